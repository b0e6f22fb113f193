/*
 * Checks StockFunc's ex-right helpers on small hand-built candle and event lists. calcExrightList
 * turns events into cumulative (multi, plus) factors. calcKLineExrightData rescales candles by
 * those factors and marks each event candle, while SetKLineExrightFlag and
 * setMultiDayKLineExrightFlag only set marks. Type 1 runs forward from a base date after the
 * events, type 2 runs backward from a base date before them, and type 0 puts the prices back.
 * Factors treat 10000 as one: a 10-for-10 bonus gives 5000 forward and 20000 backward.
 */
#include "CandlesSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using L = StockFunc::ObjectList;

// Each case seeds the list with one default StockExrightItem and then compares the whole result.
// The seed must therefore be replaced or dropped: an unknown type or a skipped event leaves the
// list empty.
TEST(ExrightFactors, DirectionAndTermsOfEachEvent) {
    struct Case {
        const char *name;
        int type, base;
        L events;
        std::vector<std::pair<int, int>> factors; // (multi, plus), oldest first
    };
    const Case cases[] = {
        {"10-for-10 bonus forward halves", 1, 20121231, listOf({event(20120605, 10000)}), {{5000, 0}}},
        {"0.50 dividend forward subtracts",
         1,
         20121231,
         listOf({event(20120605, 0, 0, 0, 5000)}),
         {{10000, -5000}}},
        {"10-for-10 bonus backward doubles", 2, 19900101, listOf({event(20120605, 10000)}), {{20000, 0}}},
        {"forward takes only events up to the base date",
         1,
         20120101,
         listOf({event(20110605, 10000), event(20120605, 10000)}),
         {{5000, 0}}},
        {"backward takes only events from the base date",
         2,
         20120101,
         listOf({event(20110605, 10000), event(20120605, 10000)}),
         {{20000, 0}}},
        {"forward factors accumulate towards the oldest",
         1,
         20121231,
         listOf({event(20110605, 10000), event(20120605, 10000)}),
         {{2500, 0}, {5000, 0}}},
        {"backward factors accumulate towards the newest",
         2,
         19900101,
         listOf({event(20110605, 10000), event(20120605, 10000)}),
         {{20000, 0}, {40000, 0}}},
        // 1 − 1 + 0 = 0 shares per share: no factor, no division by zero.
        {"hostile give of −10000 is skipped", 1, 20121231, listOf({event(20120605, -10000)}), {}},
        {"an unknown type gives nothing", 3, 20121231, listOf({event(20120605, 10000)}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StockFunc::FactorList factors{base::make<StockExrightItem>()};
        StockFunc::calcExrightList(c.events, factors, c.type, c.base);
        ASSERT_EQ(factors.size(), c.factors.size());
        for (size_t i = 0; i < factors.size(); ++i) {
            EXPECT_EQ(factors[i]->multi, c.factors[i].first);
            EXPECT_EQ(factors[i]->plus, c.factors[i].second);
        }
    }
}

// The forward factor 5000 halves prices before the event and doubles their volume, so close 1001
// becomes 500 and volume 300 becomes 600. The event day and later days keep their values.
TEST(ExrightAdjust, ForwardBonusHalvesOlderPricesAndMarksTheEventCandle) {
    L klist = listOf({day(20120101, 1001, 300), day(20120604, 1001, 300), day(20120605, 600, 300),
                      day(20120606, 610, 300)});
    L events = listOf({event(20120605, 10000)});
    ASSERT_TRUE(StockFunc::calcKLineExrightData(1, 20121231, 2, klist, events));
    EXPECT_EQ(candle(klist, 0).closeprice, 500);
    EXPECT_EQ(candle(klist, 0).vol, 600);
    EXPECT_EQ(candle(klist, 1).openprice, 500);
    // The event candle is the first one not adjusted by its event.
    EXPECT_EQ(candle(klist, 2).exrightFlag, StockFunc::ExrightForward);
    EXPECT_EQ(candle(klist, 2).closeprice, 600);
    EXPECT_EQ(candle(klist, 2).vol, 300);
    EXPECT_EQ(candle(klist, 3).closeprice, 610);
    EXPECT_EQ(candle(klist, 0).amount, 10);
}

// The plus term -5000 is in four decimal places, and with two price digits it becomes -50. The
// older close 1000 therefore reads 950, while the event day keeps 900.
TEST(ExrightAdjust, ForwardDividendSubtractsInPriceUnits) {
    L klist = listOf({day(20120101, 1000), day(20120605, 900)});
    ASSERT_TRUE(
        StockFunc::calcKLineExrightData(1, 20121231, 2, klist, listOf({event(20120605, 0, 0, 0, 5000)})));
    EXPECT_EQ(candle(klist, 0).closeprice, 950);
    EXPECT_EQ(candle(klist, 1).closeprice, 900);
}

// A backward base date before every event scales the event candle and later candles by 20000, so
// 500 becomes 1000 and 510 becomes 1020. Volume moves the other way, 301 to 150, and the candle
// before the event is neither moved nor marked.
TEST(ExrightAdjust, BackwardDoublesNewerPricesAndHalvesTheirVolumes) {
    L klist = listOf({day(20120101, 1000, 300), day(20120605, 500, 300), day(20120606, 510, 301)});
    ASSERT_TRUE(StockFunc::calcKLineExrightData(2, 19900101, 2, klist, listOf({event(20120605, 10000)})));
    EXPECT_EQ(candle(klist, 0).closeprice, 1000);
    EXPECT_EQ(candle(klist, 0).exrightFlag, 0);
    // The event candle is the first one adjusted.
    EXPECT_EQ(candle(klist, 1).closeprice, 1000);
    EXPECT_EQ(candle(klist, 1).exrightFlag, StockFunc::ExrightBackward);
    EXPECT_EQ(candle(klist, 2).closeprice, 1020);
    EXPECT_EQ(candle(klist, 2).vol, 150);
}

// Runs two forward passes, one backward pass and a type 0 pass on the same list. If any pass
// rescaled already adjusted values, the compounded prices would not match the snapshot taken here.
TEST(ExrightAdjust, EveryPassStartsFromTheUnadjustedCopies) {
    L klist = listOf({day(20110101, 1234, 1240, 1200, 1233, 777), day(20110605, 700, 705, 690, 701, 555),
                      day(20120605, 400, 410, 395, 401, 999), day(20120606, 403, 420, 399, 415, 1001)});
    L events = listOf({event(20110605, 7000, 1000, 35000, 1200), event(20120605, 10000, 0, 0, 300)});
    std::vector<std::array<int, 5>> before;
    for (size_t i = 0; i < klist.size(); ++i) {
        const KLineItem &c = candle(klist, i);
        before.push_back({c.openprice, c.highprice, c.lowprice, c.closeprice, c.vol});
    }
    ASSERT_TRUE(StockFunc::calcKLineExrightData(1, 20121231, 2, klist, events));
    ASSERT_TRUE(StockFunc::calcKLineExrightData(1, 20121231, 2, klist, events));
    ASSERT_TRUE(StockFunc::calcKLineExrightData(2, 19900101, 2, klist, events));
    // Type 0 needs no base date; it still returns true and restores the original prices.
    ASSERT_TRUE(StockFunc::calcKLineExrightData(0, 0, 2, klist, events));
    for (size_t i = 0; i < klist.size(); ++i) {
        const KLineItem &c = candle(klist, i);
        EXPECT_EQ((std::array<int, 5>{c.openprice, c.highprice, c.lowprice, c.closeprice, c.vol}), before[i]);
    }
    // Type 0 leaves every marked candle as "not shown".
    EXPECT_EQ(candle(klist, 1).exrightFlag, StockFunc::ExrightNotShown);
    EXPECT_EQ(candle(klist, 2).exrightFlag, StockFunc::ExrightNotShown);
}

TEST(ExrightAdjust, EveryEventBetweenTwoCandlesIsTakenIntoAccount) {
    // Two 10-for-10 bonuses between candles, and a list that starts after several events: a
    // candle is adjusted by exactly the events on its side of the base date.
    struct Case {
        const char *name;
        int type, base;
        L events;
        std::vector<int> closes;
    };
    const L twoBetween = listOf({event(20120601, 10000), event(20120605, 10000)});
    const L threeBefore = listOf(
        {event(20110601, 10000), event(20110605, 10000), event(20110901, 10000), event(20120605, 10000)});
    // Forward, the first candle lies before both June bonuses: 1000 × 0.5 × 0.5 = 250. Backward,
    // the later candles lie after both: 1000 × 4 = 4000. With the three 2011 events the first
    // candle reads 1000 × 8 backward, the later ones 16000, and forward only the 2012 event
    // applies, giving 500.
    const Case cases[] = {
        {"forward, two events between the first candles", 1, 20121231, twoBetween, {250, 1000, 1000}},
        {"backward, two events between the first candles", 2, 19900101, twoBetween, {1000, 4000, 4000}},
        {"forward, a list starting after three events", 1, 20121231, threeBefore, {500, 1000, 1000}},
        {"backward, a list starting after three events", 2, 19900101, threeBefore, {8000, 16000, 16000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        L klist = listOf({day(20120101, 1000), day(20120701, 1000), day(20120801, 1000)});
        ASSERT_TRUE(StockFunc::calcKLineExrightData(c.type, c.base, 2, klist, c.events));
        std::vector<int> closes;
        for (size_t i = 0; i < klist.size(); ++i)
            closes.push_back(candle(klist, i).closeprice);
        EXPECT_EQ(closes, c.closes);
    }
}

// Every case must return false and leave the shared candles untouched. A forward base of 20120101
// precedes the only event, and a backward base of 20121231 follows it, so neither side has a
// factor to apply.
TEST(ExrightAdjust, RefusalsTouchNothing) {
    L klist = listOf({day(20120101, 1000), day(20120605, 900)});
    L events = listOf({event(20120605, 10000)});
    struct Case {
        const char *name;
        int type, base;
        const L &klist, &events;
    };
    const L empty;
    const Case cases[] = {
        {"no events", 1, 20121231, klist, empty},
        {"no candles", 1, 20121231, empty, events},
        {"forward without base date", 1, 0, klist, events},
        {"backward without base date", 2, 0, klist, events},
        {"no event on the forward side", 1, 20120101, klist, events},
        {"no event on the backward side", 2, 20121231, klist, events},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(StockFunc::calcKLineExrightData(c.type, c.base, 2, c.klist, c.events));
        EXPECT_EQ(candle(klist, 0).closeprice, 1000);
        EXPECT_EQ(candle(klist, 1).exrightFlag, 0);
    }
}

// The event predates every candle, so the pass succeeds yet no candle lies before the event to
// take its factor.
TEST(ExrightAdjust, ForwardListStartingAfterEveryEventStaysUnadjusted) {
    L klist = listOf({day(20130101, 1000, 300), day(20130102, 1010, 300)});
    ASSERT_TRUE(StockFunc::calcKLineExrightData(1, 20131231, 2, klist, listOf({event(20120605, 10000)})));
    EXPECT_EQ(candle(klist, 0).closeprice, 1000);
    EXPECT_EQ(candle(klist, 1).vol, 300);
}

// Runs every type and both digit counts over give, pei, price and profit values and prices at the
// int32 limits. The return values go unchecked. Only a final type 0 pass is asserted, and it must
// still restore the first close to its maximum.
TEST(ExrightAdjust, HostileEventsAndPricesRunClean) {
    const int big = std::numeric_limits<int32_t>::max();
    L klist = listOf({day(20110101, big, big), day(20120101, -big, big), day(20120605, 1000)});
    struct Case {
        const char *name;
        L events;
    };
    const Case cases[] = {
        {"give −10000", listOf({event(20120605, -10000)})},
        {"give below −10000", listOf({event(20120605, -30000)})},
        {"huge pei and price", listOf({event(20120605, big, big, big, big)})},
        {"huge profit", listOf({event(20110605, 0, 0, 0, big), event(20120605, 0, 0, 0, -big)})},
        {"tiny multiplier", listOf({event(20120605, -9999)})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int type : {0, 1, 2})
            for (int digit : {2, 9})
                StockFunc::calcKLineExrightData(type, type == 2 ? 19900101 : 20131231, digit, klist,
                                                c.events);
    }
    StockFunc::calcKLineExrightData(0, 0, 2, klist, cases[0].events);
    EXPECT_EQ(candle(klist, 0).closeprice, big);
}

// The third argument counts trailing candles already marked: with 2, only the first two candles
// are checked, so the 20120115 event is ignored until the count is 0. A count past the list size
// still returns true. A day candle is marked only on an exact date match, so 20120107 marks
// nothing. An empty event list returns false.
TEST(ExrightMarks, EventCandlesAmongThoseNotYetMarked) {
    L klist = listOf({day(20120101, 1), day(20120105, 1), day(20120110, 1), day(20120115, 1)});
    L events = listOf({event(20111201, 1), event(20120105, 1), event(20120107, 1), event(20120115, 1)});
    // Two candles were marked before; the older ones were put in front since.
    ASSERT_TRUE(StockFunc::SetKLineExrightFlag(klist, events, 2));
    EXPECT_EQ(candle(klist, 0).exrightFlag, 0);
    EXPECT_EQ(candle(klist, 1).exrightFlag, 1);
    EXPECT_EQ(candle(klist, 1).exrightDate, 20120105);
    EXPECT_EQ(candle(klist, 2).exrightFlag, 0);
    EXPECT_EQ(candle(klist, 3).exrightFlag, 0);
    ASSERT_TRUE(StockFunc::SetKLineExrightFlag(klist, events, 0));
    EXPECT_EQ(candle(klist, 3).exrightFlag, 1);
    EXPECT_TRUE(StockFunc::SetKLineExrightFlag(klist, events, 9));
    EXPECT_FALSE(StockFunc::SetKLineExrightFlag(klist, {}, 0));
}

TEST(ExrightMarks, WeekAndMonthCandlesWhosePeriodHoldsAnEvent) {
    // Week candles dated by their last day; the event on Wednesday 2013-01-02 falls in the week
    // that began on Monday 2012-12-31.
    L weeks = listOf({day(20121228, 1), day(20130104, 1), day(20130111, 1)});
    // The 20121201 event precedes the week ending 20121228, so that candle stays unmarked.
    // exrightDate carries the event's date, not the candle's.
    StockFunc::setMultiDayKLineExrightFlag(weeks, 8, listOf({event(20121201, 1), event(20130102, 1)}));
    EXPECT_EQ(candle(weeks, 0).exrightFlag, 0);
    EXPECT_EQ(candle(weeks, 1).exrightFlag, 1);
    EXPECT_EQ(candle(weeks, 1).exrightDate, 20130102);
    EXPECT_EQ(candle(weeks, 2).exrightFlag, 0);
    L months = listOf({day(20121130, 1), day(20121231, 1)});
    // December's candle, dated 20121231, takes the 20121201 event, while November's stays
    // unmarked.
    StockFunc::setMultiDayKLineExrightFlag(months, 9, listOf({event(20121201, 1)}));
    EXPECT_EQ(candle(months, 0).exrightFlag, 0);
    EXPECT_EQ(candle(months, 1).exrightDate, 20121201);
}

} // namespace
