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

// Its list row's figures of past days read the days it last traded, the last of them standing for
// today, which it has none of: its 60-day DDX and DDY are the means of its DDX and DDY panes' last 60
// days, its rises, turnovers and fund flows those of its last 7, 30 or 5 traded days.
TEST(SuspendedShareTest, ItsListRowsHistoryReadsTheDaysItLastTraded) {
    struct Moment {
        const char *name;
        std::function<void(MarketFixture &)> move;
    };
    const Moment moments[] = {
        {"on the day it is suspended", [](MarketFixture &m) { m.setMinute(60); }},
        {"a week on", [](MarketFixture &m) { m.setQuotesDate(Friday + 7); }},
    };
    for (const Moment &moment : moments) {
        SCOPED_TRACE(moment.name);
        MarketFixture market = MarketFixture::whole();
        moment.move(market);
        const Security &s = suspendedShare(market);
        SCOPED_TRACE(s.fullCode());
        const std::vector<Candle> days = market.dayCandles(s, 0, peers::QuoteRow::HistoryDays);
        ASSERT_EQ(days.size(), size_t(peers::QuoteRow::HistoryDays));
        int64_t ddx = 0, ddy = 0;
        for (const Candle &day : days) {
            peers::QuoteRow::DDEBasis basis = peers::QuoteRow::pastDDE(s, day);
            peers::QuoteRow::DayDDE dde = peers::QuoteRow::dde(basis.orders, basis.circulated);
            ddx += dde.ddx;
            ddy += dde.ddy;
        }
        // The rise since the close `back` traded days before the last, in 0.01 %.
        auto rise = [&days](size_t back) {
            int64_t last = days.back().close, then = days[days.size() - 1 - back].close;
            return double((last - then) * 10000 / then);
        };
        auto turnover = [&](size_t count) {
            std::vector<int32_t> volumes;
            for (size_t i = days.size() - count; i < days.size(); ++i)
                volumes.push_back(days[i].volume);
            return double(
                peers::QuoteRow::turnoverOf(std::accumulate(volumes.begin(), volumes.end(), int64_t(0)),
                                            peers::QuoteRow::circulatedOf(s)));
        };
        const std::vector<std::array<int64_t, 3>> flows = peers::QuoteRow::pastFlows(market, s, 30);
        auto flow = [&flows](size_t count, size_t field) {
            int64_t sum = 0;
            for (size_t i = flows.size() - count; i < flows.size(); ++i)
                sum += flows[i][field];
            return double(sum);
        };

        const peers::QuoteRow row = peers::QuoteRow::of(market, s);
        EXPECT_EQ(row.quote.last, 0) << "no price today";
        struct Field {
            const char *name;
            double shown, expected, slack; // a mean is rounded
        };
        const Field fields[] = {
            {"60日DDX", double(row.ddx60), double(ddx) / 60, 0.5},
            {"60日DDY", double(row.ddy60), double(ddy) / 60, 0.5},
            {"7日涨幅", double(row.rise7), rise(7), 0},
            {"30日涨幅", double(row.rise30), rise(30), 0},
            {"7日换手", double(row.transp7), turnover(7), 0},
            {"30日换手", double(row.transp30), turnover(30), 0},
            {"5日流入", double(row.fundIn5), flow(5, 0), 0},
            {"5日流出", double(row.fundOut5), flow(5, 1), 0},
            {"5日成交额", double(row.fundAmount5), flow(5, 2), 0},
            {"30日流入", double(row.fundIn30), flow(30, 0), 0},
            {"30日流出", double(row.fundOut30), flow(30, 1), 0},
            {"30日成交额", double(row.fundAmount30), flow(30, 2), 0},
        };
        for (const Field &field : fields) {
            EXPECT_NEAR(field.shown, field.expected, field.slack) << field.name;
            EXPECT_NE(field.expected, 0) << field.name << " is a figure the row shows";
        }
    }
}

} // namespace
