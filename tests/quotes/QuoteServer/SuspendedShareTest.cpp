// A share suspended on the quotes date trades in no history: as the day turns, the days it stands
// suspended have no candle, and everything read from past days reads the days it traded.
#include "loopback/market/MarketFixture.h"
#include "loopback/market/QuoteRow.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <vector>

using peers::Candle;
using peers::MarketFixture;
using peers::Security;

namespace {

constexpr int32_t Wednesday = 20121205, Friday = 20121207, Monday = 20121210;
// The week of the Wednesday and the Friday.
constexpr int32_t WeekStart = 20121203;
constexpr int WeekCandle = 8, MinuteCandle = 1;

const Security &suspendedShare(const MarketFixture &market) {
    for (const Security &s : market.securities())
        if (s.suspended)
            return s;
    throw std::logic_error("the whole market has a suspended share");
}

const Security &tradedShare(const MarketFixture &market) {
    return *market.find("SH600000");
}

int64_t sum(const std::vector<int32_t> &dates, const std::function<int64_t(int32_t)> &of) {
    return std::accumulate(dates.begin(), dates.end(), int64_t(0),
                           [&of](int64_t total, int32_t date) { return total + of(date); });
}

TEST(SuspendedShareTest, ItsHistoryHasNoTradeOnTheDaysItIsSuspended) {
    struct Case {
        const char *name;
        std::function<void(MarketFixture &)> move;
        int32_t quotesDate;
        int32_t suspendedFrom; // the first date without a trade
    };
    const Case cases[] = {
        {"on the day it is suspended", [](MarketFixture &m) { m.setMinute(60); }, Friday, Friday},
        {"after the turn", [](MarketFixture &m) { m.step(61); }, Monday, Friday},
        {"after the turn at the close", [](MarketFixture &m) { m.step(MarketFixture::MinutesPerDay); },
         Monday, Friday},
        {"a week on", [](MarketFixture &m) { m.setQuotesDate(Friday + 7); }, Friday + 7, Friday},
        {"made a week on, as a server starting then",
         [](MarketFixture &m) { m = MarketFixture::wholeAt(Friday + 7, 60); }, Friday + 7, Friday},
        {"set back to a Wednesday, then turned",
         [](MarketFixture &m) {
             m.setQuotesDate(Wednesday);
             m.step(1);
         },
         Wednesday + 1, Wednesday},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MarketFixture market = MarketFixture::whole();
        ASSERT_EQ(market.quotesDate(), Friday);
        c.move(market);
        ASSERT_EQ(market.quotesDate(), c.quotesDate);
        const Security &s = suspendedShare(market);
        SCOPED_TRACE(s.fullCode());
        const std::vector<int32_t> traded = market.weekdaysBefore(c.suspendedFrom, 5);
        const int32_t lastTraded = traded.back();
        const Candle lastDay = MarketFixture::dayCandle(s, lastTraded);

        EXPECT_TRUE(market.suspendedOn(s, market.quotesDate()));
        EXPECT_EQ(market.quote(s).volume, 0) << "no trade today";
        // The day candles end on the last traded day, whatever came after it.
        std::vector<Candle> days = market.dayCandles(s, 0, 5);
        ASSERT_EQ(days.size(), 5u);
        for (size_t i = 0; i < days.size(); ++i)
            EXPECT_EQ(days[i].time, traded[i]);
        EXPECT_EQ(days.back().close, lastDay.close);
        EXPECT_EQ(days.back().volume, lastDay.volume);
        EXPECT_EQ(market.dayCandles(s, c.suspendedFrom + 1, 1).back().time, lastTraded)
            << "paging back from the suspended date";
        for (const Candle &minute : market.candles(s, MinuteCandle, 0, 1))
            EXPECT_LT(minute.time >> 11, (c.suspendedFrom / 10000) << 9 | (c.suspendedFrom / 100 % 100) << 5 |
                                             c.suspendedFrom % 100)
                << "the last minute candle is of a traded day";

        // 昨收 is the last traded close, and the limits are its.
        EXPECT_EQ(market.previousClose(s), lastDay.close);
        MarketFixture::PriceLimits limits = market.limits(s);
        MarketFixture::PriceLimits expected = MarketFixture::limitsOf(lastDay.close);
        EXPECT_EQ(limits.up, expected.up);
        EXPECT_EQ(limits.down, expected.down);

        // The week candle holds the traded days of its week alone.
        std::vector<Candle> weeks = market.candles(s, WeekCandle, 0, 1);
        ASSERT_EQ(weeks.size(), 1u);
        EXPECT_EQ(weeks[0].time, lastTraded);
        std::vector<int32_t> week;
        for (int32_t date = WeekStart; date <= lastTraded; ++date)
            week.push_back(date);
        EXPECT_EQ(weeks[0].volume,
                  sum(week, [&s](int32_t d) { return MarketFixture::dayCandle(s, d).volume; }));
        EXPECT_EQ(weeks[0].close, lastDay.close);

        // 量比's five days and the fund-flow history are the five traded days.
        EXPECT_EQ(market.fiveDayVolume(s),
                  sum(traded, [&s](int32_t d) { return MarketFixture::dayVolume(s, d); }));
        std::vector<std::array<int64_t, 3>> flows = peers::QuoteRow::pastFlows(market, s, 5);
        ASSERT_EQ(flows.size(), 5u);
        for (size_t i = 0; i < flows.size(); ++i)
            EXPECT_EQ(flows[i][2], MarketFixture::dayCandle(s, traded[i]).amount) << traded[i];

        // A share that trades keeps every day.
        const Security &other = tradedShare(market);
        EXPECT_FALSE(market.suspendedOn(other, market.quotesDate()));
        EXPECT_EQ(market.dayCandles(other, market.quotesDate(), 1).back().time,
                  market.weekdaysBefore(market.quotesDate(), 1).back());
        EXPECT_EQ(market.fiveDayVolume(other),
                  sum(market.weekdaysBefore(market.quotesDate(), 5),
                      [&other](int32_t d) { return MarketFixture::dayVolume(other, d); }));
    }
}

} // namespace
