// The loopback market's candles of 1 to 240 minutes as an A-share chart shows them: each dated by
// the end of its run of trading minutes, those of several minutes ending on the session's marks
// (09:35 … 11:30 and 13:05 … 15:00 for five minutes) with the 09:30 slot in the first, none across
// the lunch break; they add up to the day, a forming one is dated by its end as well, and a history
// longer than one load pages back without gaps or repeats.
#include "MemberIndexes.h"
#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketFixture.h"
#include "loopback/market/MarketModel.h"
#include "loopback/quote/QuoteServer.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using peers::Candle;
using peers::MarketFixture;
using peers::MarketModel;
using peers::MinutePoint;
using peers::Security;

namespace {

struct Period {
    int ktype;
    int step;   // minutes
    int perDay; // candles of a whole day
    // The first candle's end, the last ones of the morning and the first of the afternoon, the last.
    int first, morningEnd, afternoonFirst, last;
    // At 10:33: the forming candle's end and the day's candles so far.
    int formingEnd, soFar;
};
const Period Periods[] = {
    {1, 1, 241, 930, 1130, 1301, 1500, 1033, 64}, {2, 5, 48, 935, 1130, 1305, 1500, 1035, 13},
    {3, 15, 16, 945, 1130, 1315, 1500, 1045, 5},  {4, 30, 8, 1000, 1130, 1330, 1500, 1100, 3},
    {5, 60, 4, 1030, 1130, 1400, 1500, 1130, 2},  {6, 240, 1, 1500, 0, 0, 1500, 1500, 1},
};
constexpr int Minute1033 = 63;

int32_t dateOf(int32_t packed) {
    return (packed >> 20) * 10000 + (packed >> 16 & 0xF) * 100 + (packed >> 11 & 0x1F);
}

int hhmmOf(int32_t packed) {
    return (packed >> 6 & 0x1F) * 100 + (packed & 0x3F);
}

// The day's slot of a trading minute: 0 at 09:30, 120 at 11:30, 121 at 13:01, 240 at 15:00.
int slotOf(int hhmm) {
    int minutes = hhmm / 100 * 60 + hhmm % 100;
    return minutes <= 11 * 60 + 30 ? minutes - (9 * 60 + 30) : minutes - (13 * 60 + 1) + 121;
}

std::map<int32_t, std::vector<Candle>> byDay(const std::vector<Candle> &candles) {
    std::map<int32_t, std::vector<Candle>> days;
    for (const Candle &c : candles)
        days[dateOf(c.time)].push_back(c);
    return days;
}

// The candles of one day laid over the slots they cover, the first from slot 0.
struct SlotRun {
    int first, end;
};
std::vector<SlotRun> runsOf(const std::vector<Candle> &day) {
    std::vector<SlotRun> runs;
    int next = 0;
    for (const Candle &c : day) {
        runs.push_back({next, slotOf(hhmmOf(c.time))});
        next = runs.back().end + 1;
    }
    return runs;
}

} // namespace

// Every period over whole days of a share and of an index (trading 亿手 and 千亿元 a day): the
// labels, the count per day, no candle across the lunch break, and the candles adding up to the day
// candle; on the quotes date each candle is the intraday minutes and the trades it covers, the first
// holding 09:30's.
TEST(MinuteCandlesTest, EveryPeriodsCandlesEndOnTheSessionsMarksAndAddUpToTheDay) {
    MarketFixture market = MarketFixture::standard();
    for (const char *code : {"SH600000", "SH000001"}) {
        ASSERT_NE(market.find(code), nullptr);
        const Security &security = *market.find(code);
        const std::vector<MinutePoint> minutes = market.minutes(security);
        ASSERT_EQ(minutes.size(), size_t(MarketFixture::MinutesPerDay));
        for (const Period &p : Periods) {
            SCOPED_TRACE(testing::Message() << code << ", " << p.step << " minutes");
            auto days = byDay(market.candles(security, p.ktype, 0, 100000));
            ASSERT_EQ(days.size(), size_t(MarketFixture::MinuteHistoryDays));
            for (const auto &[date, day] : days) {
                SCOPED_TRACE(date);
                ASSERT_EQ(int(day.size()), p.perDay);
                EXPECT_EQ(hhmmOf(day.front().time), p.first);
                EXPECT_EQ(hhmmOf(day.back().time), p.last);
                const std::vector<SlotRun> runs = runsOf(day);
                for (size_t i = 0; i < day.size(); ++i) {
                    if (p.perDay > 1) {
                        EXPECT_TRUE(runs[i].end <= 120 || runs[i].first > 120)
                            << hhmmOf(day[i].time) << " spans the lunch break";
                    }
                    if (hhmmOf(day[i].time) == p.morningEnd) {
                        EXPECT_EQ(hhmmOf(day.at(i + 1).time), p.afternoonFirst);
                    }
                }

                // The day as served: on the quotes date an index's is its listed members' sums.
                const Candle whole = date == market.quotesDate() ? market.dayCandles(security, 0, 1).back()
                                                                 : MarketFixture::dayCandle(security, date);
                if (security.type == MarketFixture::IndexType && date != market.quotesDate()) {
                    EXPECT_GT(whole.volume, 30'000'000) << "an index's members trade near 亿手 a day";
                    EXPECT_GT(whole.amount, 5'000'000) << "and near 千亿元 (万)";
                }
                int64_t volume = 0, amount = 0;
                int32_t high = day.front().high, low = day.front().low;
                for (const Candle &c : day) {
                    volume += c.volume;
                    amount += c.amount;
                    high = std::max(high, c.high);
                    low = std::min(low, c.low);
                    EXPECT_GE(c.volume, 0);
                    EXPECT_GE(c.amount, 0);
                }
                EXPECT_EQ(volume, whole.volume);
                EXPECT_EQ(amount, whole.amount);
                EXPECT_EQ(day.front().open, whole.open);
                EXPECT_EQ(day.back().close, whole.close);
                EXPECT_EQ(high, whole.high);
                EXPECT_EQ(low, whole.low);

                if (date != market.quotesDate())
                    continue;
                const peers::DayRecordView record = peers::recordOf(market, security);
                for (size_t i = 0; i < day.size(); ++i) {
                    SCOPED_TRACE(hhmmOf(day[i].time));
                    const SlotRun run = runs[i];
                    int64_t before = run.first > 0 ? minutes[size_t(run.first - 1)].totalVol : 0;
                    EXPECT_EQ(day[i].volume, minutes[size_t(run.end)].totalVol - before);
                    EXPECT_EQ(day[i].close, minutes[size_t(run.end)].price);
                    std::vector<int32_t> prices;
                    for (int slot = run.first; slot <= run.end; ++slot)
                        for (const peers::Trade &trade : record.tradesOf(slot))
                            prices.push_back(trade.price);
                    ASSERT_FALSE(prices.empty());
                    EXPECT_EQ(day[i].open, prices.front()) << "the first trade's";
                    EXPECT_EQ(day[i].high, *std::max_element(prices.begin(), prices.end()));
                    EXPECT_EQ(day[i].low, *std::min_element(prices.begin(), prices.end()));
                }
            }
        }
    }
}

// A candle still forming is dated by the end of its run, holds the minutes so far from its first
// and closes at the current price; as minutes come it keeps its date and open and grows.
TEST(MinuteCandlesTest, AFormingCandleIsDatedByItsEndAndGrowsWithTheMinutes) {
    struct Case {
        int minute;
        int fiveEnd, sixtyEnd; // the forming five- and sixty-minute candles' ends
    } cases[] = {
        {0, 935, 1030},    {3, 935, 1030},    {61, 1035, 1130},  {64, 1035, 1130},
        {120, 1130, 1130}, {121, 1305, 1400}, {178, 1400, 1400},
    };
    MarketFixture market = MarketFixture::standard();
    ASSERT_NE(market.find("SH600000"), nullptr);
    const Security &security = *market.find("SH600000");
    Candle earlier;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minute);
        market.setMinute(c.minute);
        const std::vector<MinutePoint> minutes = market.minutes(security);
        ASSERT_EQ(minutes.size(), size_t(c.minute + 1));
        for (auto [ktype, end] : {std::pair{2, c.fiveEnd}, {5, c.sixtyEnd}, {6, 1500}}) {
            SCOPED_TRACE(ktype);
            std::vector<Candle> today = byDay(market.candles(security, ktype, 0, 1000))[market.quotesDate()];
            ASSERT_FALSE(today.empty());
            const Candle &forming = today.back();
            EXPECT_EQ(hhmmOf(forming.time), end);
            const SlotRun run = runsOf(today).back();
            int64_t before = run.first > 0 ? minutes[size_t(run.first - 1)].totalVol : 0;
            EXPECT_EQ(forming.volume, minutes.back().totalVol - before);
            EXPECT_EQ(forming.close, minutes.back().price);
        }
        Candle five = market.candles(security, 2, 0, 1).front();
        if (c.minute == 64) {
            EXPECT_EQ(five.time, earlier.time) << "the 10:35 candle still forming";
            EXPECT_EQ(five.open, earlier.open);
            EXPECT_GT(five.volume, earlier.volume);
        }
        earlier = five;
    }
}

// A history longer than one load of 200 pages back by the oldest time held: the pages together are
// the whole history once, whole days of 240 / N candles and today's so far.
TEST(MinuteCandlesTest, AHistoryLongerThanOneLoadPagesBackWithoutGapsOrRepeats) {
    constexpr int Load = 200;
    MarketFixture market = MarketFixture::standard();
    market.setMinute(Minute1033);
    ASSERT_NE(market.find("SZ000002"), nullptr);
    const Security &security = *market.find("SZ000002");
    for (const Period &p : Periods) {
        SCOPED_TRACE(p.step);
        const std::vector<Candle> all = market.candles(security, p.ktype, 0, 100000);
        std::vector<Candle> paged = market.candles(security, p.ktype, 0, Load);
        for (std::vector<Candle> page = paged; int(page.size()) == Load;) {
            page = market.candles(security, p.ktype, paged.front().time, Load);
            paged.insert(paged.begin(), page.begin(), page.end());
        }
        ASSERT_EQ(paged.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(paged[i].time, all[i].time) << i;
        EXPECT_TRUE(std::adjacent_find(all.begin(), all.end(), [](const Candle &a, const Candle &b) {
                        return a.time >= b.time;
                    }) == all.end());
        auto days = byDay(all);
        ASSERT_EQ(days.size(), size_t(MarketFixture::MinuteHistoryDays));
        for (const auto &[date, day] : days) {
            if (date != market.quotesDate()) {
                EXPECT_EQ(int(day.size()), p.perDay) << date;
            }
        }
        const std::vector<Candle> &today = days[market.quotesDate()];
        ASSERT_EQ(int(today.size()), p.soFar);
        EXPECT_EQ(hhmmOf(today.back().time), p.formingEnd);
    }
}

// A chart's 200 candles of 15, 30 or 60 minutes, of a share and of a board (its members' sums),
// at the close and after the day turned to the next open: as many past days as the 200 need, each
// whole but the oldest (its last candles), adding up to its day candle as served; after the turn
// every day the two share is the same.
TEST(MinuteCandlesTest, AChartsTwoHundredCandlesReachBackAsManyDaysAsTheyNeed) {
    constexpr int Asked = 200;
    struct Case {
        int ktype, perDay;
    } const cases[] = {{3, 16}, {4, 8}, {5, 4}};
    MarketFixture market = MarketFixture::whole();
    market.setMinute(MarketFixture::CloseMinute);
    MarketFixture turned = market;
    turned.step();
    for (const char *code : {"SH600000", peers::QuoteServer::BoardCode}) {
        const Security &security = *market.find(code);
        for (const Case &c : cases) {
            std::map<int32_t, std::vector<Candle>> atClose;
            size_t compared = 0;
            for (const MarketFixture *at : {&market, &turned}) {
                SCOPED_TRACE(testing::Message() << code << ", period " << c.ktype << ", on "
                                                << at->quotesDate() << " at minute " << at->minute());
                const std::vector<Candle> candles = at->candles(security, c.ktype, 0, Asked);
                ASSERT_EQ(candles.size(), size_t(Asked));
                std::map<int32_t, std::vector<Candle>> days = byDay(candles);
                const int today = int(days[at->quotesDate()].size());
                const int past = (Asked - today + c.perDay - 1) / c.perDay;
                ASSERT_EQ(days.size(), size_t(past + 1));
                std::vector<int32_t> dates = at->weekdaysBefore(at->quotesDate(), past), served;
                dates.push_back(at->quotesDate());
                for (const auto &[date, day] : days)
                    served.push_back(date);
                EXPECT_EQ(served, dates) << "the weekdays up to the quotes date";
                for (const auto &[date, day] : days) {
                    SCOPED_TRACE(date);
                    if (date == at->quotesDate())
                        continue;
                    EXPECT_EQ(hhmmOf(day.back().time), 1500);
                    if (date == dates.front())
                        continue;
                    ASSERT_EQ(int(day.size()), c.perDay);
                    const Candle whole = at->dayCandles(security, MarketFixture::weekdayAfter(date), 1).at(0);
                    int64_t volume = 0, amount = 0;
                    for (const Candle &candle : day) {
                        volume += candle.volume;
                        amount += candle.amount;
                    }
                    EXPECT_EQ(std::tie(volume, amount), std::tie(whole.volume, whole.amount))
                        << "the day candle's";
                    if (at == &market) {
                        atClose[date] = day;
                        continue;
                    }
                    // The oldest day at the close was served in part.
                    if (!atClose.contains(date))
                        continue;
                    ++compared;
                    const std::vector<Candle> &before = atClose[date];
                    ASSERT_EQ(before.size(), day.size()) << "as served before the turn";
                    for (size_t i = 0; i < day.size(); ++i)
                        EXPECT_EQ(
                            std::tie(day[i].time, day[i].open, day[i].close, day[i].volume, day[i].amount),
                            std::tie(before[i].time, before[i].open, before[i].close, before[i].volume,
                                     before[i].amount))
                            << "after the turn, candle " << i;
                }
            }
            EXPECT_EQ(compared, atClose.size()) << "every whole past day of the close served again";
        }
    }
}

// A past day's minute candles of an index or a board are its members' sums: the same while the
// market stands at that day's close, after it turned to the next day, and from a second market made
// on the next day (a restart), adding up to the day's candle.
TEST(MinuteCandlesTest, ACompositesPastDaysMinuteCandlesAreItsMembersBeforeAndAfterTheTurn) {
    MarketFixture market = MarketFixture::whole();
    market.setMinute(MarketFixture::CloseMinute);
    const int32_t day = market.quotesDate();
    auto candlesOf = [day](const MarketFixture &at, const Security &index) {
        return byDay(at.candles(index, 2, 0, 5 * 48))[day];
    };
    std::vector<Security> indexes = indexesWithMembers(market);
    std::map<std::string, std::vector<Candle>> atClose;
    for (const Security &index : indexes)
        atClose[index.fullCode()] = candlesOf(market, index);
    market.step();
    MarketFixture restarted = MarketFixture::wholeAt(market.quotesDate(), 0);
    for (const Security &index : indexes) {
        SCOPED_TRACE(index.fullCode());
        const std::vector<Candle> &before = atClose[index.fullCode()];
        ASSERT_EQ(before.size(), 48u);
        Candle whole = market.dayCandles(index, market.quotesDate(), 1).at(0);
        int64_t volume = 0, amount = 0;
        for (const Candle &c : before) {
            volume += c.volume;
            amount += c.amount;
        }
        EXPECT_EQ(std::tie(volume, amount), std::tie(whole.volume, whole.amount)) << "the day's candle";
        for (const MarketFixture *after : {&market, &restarted}) {
            std::vector<Candle> candles = candlesOf(*after, index);
            ASSERT_EQ(candles.size(), before.size());
            for (size_t i = 0; i < candles.size(); ++i)
                EXPECT_EQ(std::tie(candles[i].time, candles[i].volume, candles[i].amount),
                          std::tie(before[i].time, before[i].volume, before[i].amount))
                    << (after == &market ? "after the turn" : "after a restart") << ", candle " << i;
        }
    }
}

// The past days' member minutes of every index and board drawn ahead (as the server does from its
// start), a day at a time, the newest first, are those an index's chart draws when first asked, each
// member's day drawn once however many indexes and boards it is in, and a chart that reads only
// those days draws none.
TEST(MinuteCandlesTest, ACompositesPastMinutesDrawnAheadAreThoseDrawnWhenAsked) {
    constexpr int Drawn = 4; // the past days 240 five-minute candles read at the close
    auto make = [] {
        return MarketFixture::wholeAt(MarketFixture::DefaultQuotesDate, MarketFixture::CloseMinute);
    };
    MarketFixture ahead = make(), asked = make();
    std::vector<Security> indexes = indexesWithMembers(ahead);
    auto pastCandles = [](const MarketFixture &market, const Security &index) {
        std::map<int32_t, std::vector<Candle>> days = byDay(market.candles(index, 2, 0, 5 * 48));
        days.erase(market.quotesDate());
        return days;
    };
    const int64_t before = MarketModel::pastMemberDays();
    ahead.drawPastMemberDay(0);
    const int64_t firstDay = MarketModel::pastMemberDays() - before;
    for (int newest = 0; newest < Drawn; ++newest)
        ahead.drawPastMemberDay(newest);
    const int64_t drawn = MarketModel::pastMemberDays() - before;
    EXPECT_GT(firstDay, 0);
    EXPECT_EQ(drawn, firstDay * Drawn) << "each day drawn once";
    EXPECT_LE(drawn, int64_t(MarketModel::wholeMarketShares().size()) * Drawn);
    std::map<std::string, std::map<int32_t, std::vector<Candle>>> madeAhead;
    for (const Security &index : indexes) {
        EXPECT_EQ(ahead.pastMemberDaysRead(index, 2, 0, 5 * 48), Drawn);
        madeAhead[index.fullCode()] = pastCandles(ahead, index);
    }
    EXPECT_EQ(MarketModel::pastMemberDays() - before, drawn) << "charts asked after the drawing";
    for (const Security &index : indexes) {
        SCOPED_TRACE(index.fullCode());
        std::map<int32_t, std::vector<Candle>> whenAsked = pastCandles(asked, index);
        const std::map<int32_t, std::vector<Candle>> &days = madeAhead[index.fullCode()];
        ASSERT_EQ(days.size(), size_t(Drawn));
        ASSERT_EQ(whenAsked.size(), days.size());
        for (const auto &[date, candles] : days) {
            const std::vector<Candle> &other = whenAsked[date];
            ASSERT_EQ(other.size(), candles.size()) << date;
            for (size_t i = 0; i < candles.size(); ++i)
                EXPECT_EQ(std::tie(candles[i].volume, candles[i].amount),
                          std::tie(other[i].volume, other[i].amount))
                    << date << ", candle " << i;
        }
    }
}
