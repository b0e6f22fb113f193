// A security's day is one record of its trades, and every figure the quote server gives of it
// follows from that record, so that the figures agree with each other at every minute and across
// the day turn: 均价 with 总额 and 总手, 内盘 and 外盘 with the level-2 buy and sell series, the ticks
// with 总手, 现手 and the minutes, the order queues with their levels, 龙虎盘 with 总手, the DDE list's
// DDX with the DDX panes, 量比 with the volumes, the fund flows with 总额, and the day candle with
// the record at the close.
#include "MemberIndexes.h"
#include "ServerReply.h"
#include "peers/RawClient.h"

#include "DataBase/ComAPI.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/MarketSeries.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using peers::MarketFixture;
using peers::QuoteServer;
using peers::Security;

namespace {

// The dynamic info (2940) of a stock.
struct Dynamic {
    int32_t last = 0, volume = 0, amount = 0, inner = 0, lastDeal = 0, average = 0;
    int liangbi = 0;
};

// A list row with the volume, 内盘, 现手, 量比, DDE and fund-flow groups.
struct Row {
    int32_t amount = 0, volume = 0, inner = 0, lastDeal = 0;
    int liangbi = 0, speed = 0, ddx = 0, ddy = 0;
    int32_t ddz = 0, ddx60 = 0, ddy60 = 0;
    std::array<int32_t, 8> funds{};
};

// The minutes the checks stand at: the open, the morning, the afternoon and the close.
struct Moment {
    const char *name;
    int minute;
};
constexpr Moment Moments[] = {
    {"the open", 0}, {"the morning", 45}, {"the afternoon", 170}, {"the close", 240}};

class DayRecordTest : public ::testing::Test {
protected:
    DayRecordTest() {
        server.addAccount("l2", "pw", QuoteServer::Level2Right);
        login(client, "l2", "pw");
    }

    Body ask(uint16_t type, const base::Data &body) { return ::ask(client, type, body); }
    static base::Data codeBody(const std::string &code) {
        base::Data body;
        ComAPI::WriteString(body, code);
        return body;
    }
    Dynamic dynamic(const std::string &code) {
        Body reply = ask(2940, codeBody(code));
        reply.num(1);
        Dynamic d;
        d.last = reply.i32();
        reply.i32();
        reply.i32();
        reply.i32();
        d.volume = reply.i32();
        d.amount = reply.i32();
        d.inner = reply.i32();
        d.lastDeal = reply.i32();
        d.average = reply.i32();
        d.liangbi = reply.num(2);
        return d;
    }
    Row row(const std::string &code) {
        constexpr int Flags = 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0020 | 0x0800 | 0x1000;
        Row r;
        std::optional<Body> found = askCodeRow(client, code, Flags);
        if (!found)
            return r;
        Body &reply = *found;
        reply.str();
        reply.str();
        reply.pos += 2;
        for (int i = 0; i < 5; ++i)
            reply.i32();
        r.amount = reply.i32();
        reply.num(2);
        r.volume = reply.i32();
        r.inner = reply.i32();
        r.lastDeal = reply.i32();
        r.liangbi = reply.num(2);
        r.speed = int16_t(reply.num(2));
        r.ddx = int16_t(reply.num(2));
        r.ddy = int16_t(reply.num(2));
        r.ddz = reply.i32();
        r.ddx60 = reply.i32();
        r.ddy60 = reply.i32();
        reply.pos += 2;
        for (int32_t &fund : r.funds)
            fund = reply.i32();
        EXPECT_TRUE(reply.atEnd());
        return r;
    }
    // A level-2 minute series (2922–2924) from its first minute.
    Body minuteSeries(uint16_t type, const std::string &code) {
        base::Data body = codeBody(code);
        ComAPI::WriteInt(body, 0);
        return ask(type, body);
    }
    std::vector<std::pair<int32_t, int32_t>> daySeries(uint16_t type, const std::string &code, int count) {
        return ::daySeries(client, type, code, count);
    }
    // The stocks of the market, as the issue counts them.
    std::vector<Security> stocks() const {
        std::vector<Security> out;
        for (const Security &s : server.market().securities())
            if (s.type == MarketFixture::StockType)
                out.push_back(s);
        return out;
    }
    // The shares whose order figures must move: 贵州茅台 (whose every trade is over 100万元), 中国平安,
    // 浦发银行 and the trading share of the smallest float's worth.
    std::vector<Security> ddeSubjects() const {
        MarketFixture market = server.market();
        std::vector<Security> subjects;
        for (const char *code : {"SH600519", "SH601318", "SH600000"})
            subjects.push_back(*market.find(code));
        auto value = [&market](const Security &s) {
            return double(peers::QuoteRow::circulatedOf(s)) * market.quote(s).last;
        };
        std::vector<Security> all = stocks();
        std::erase_if(all, [](const Security &s) { return s.suspended; });
        subjects.push_back(
            *std::min_element(all.begin(), all.end(),
                              [&](const Security &a, const Security &b) { return value(a) < value(b); }));
        return subjects;
    }
    // Runs `check` for every stock at each moment of the quotes date and of the day after it.
    template <class Check> void everyMoment(Check &&check) {
        for (int day = 0; day < 2; ++day) {
            for (const Moment &moment : Moments) {
                server.setMarketMinute(moment.minute);
                SCOPED_TRACE(testing::Message() << (day ? "the day after the turn, " : "") << moment.name);
                for (const Security &s : stocks()) {
                    SCOPED_TRACE(s.fullCode());
                    check(s);
                }
            }
            server.setMarketMinute(MarketFixture::CloseMinute);
            server.stepDay();
        }
    }

    QuoteServer server{0, MarketFixture::standard()};
    RawClient client{server.port()};
};

// 均价 is 总额 over 总手 (in shares) at every minute, not a path's average beside an amount priced at
// the day's close: the two differ only by the rounding of 总额 to 万 and of 均价 to the tick.
TEST_F(DayRecordTest, TheAveragePriceIsTheAmountOverTheVolume) {
    everyMoment([&](const Security &s) {
        Dynamic d = dynamic(s.fullCode());
        ASSERT_GT(d.volume, 0);
        double scale = MarketFixture::priceScale(s.decimal);
        double fromAverage = double(d.average) / scale * d.volume * 100; // 元
        double slack = 5000 + 0.5 / scale * d.volume * 100;
        EXPECT_NEAR(double(d.amount) * 10000, fromAverage, slack)
            << "总额 " << d.amount << "万, 总手 " << d.volume << ", 均价 " << d.average;
        std::vector<peers::MinutePoint> minutes = server.market().minutes(s);
        EXPECT_EQ(minutes.back().ave, d.average) << "the intraday chart's average line ends at 均价";
    });
}

// 内盘 and 外盘 only grow with 总手: each minute's trades add to one or the other.
TEST_F(DayRecordTest, TheInnerAndOuterVolumesNeverFallAsTheVolumeGrows) {
    for (int day = 0; day < 2; ++day) {
        server.setMarketMinute(0);
        std::map<std::string, peers::QuoteRow> before;
        int falls = 0;
        for (int minute = 0; minute <= MarketFixture::CloseMinute; ++minute) {
            MarketFixture market = server.market();
            for (const Security &s : stocks()) {
                peers::QuoteRow now = peers::QuoteRow::of(market, *market.find(s.fullCode()), false);
                EXPECT_LE(now.inner, now.quote.volume);
                EXPECT_GE(now.inner, 0);
                auto last = before.find(s.fullCode());
                if (last != before.end()) {
                    falls += now.inner < last->second.inner;
                    falls += now.quote.volume - now.inner < last->second.quote.volume - last->second.inner;
                }
                before.insert_or_assign(s.fullCode(), now);
            }
            server.stepDay();
        }
        EXPECT_EQ(falls, 0) << "内盘 or 外盘 fell while 总手 grew";
        EXPECT_EQ(server.market().minute(), 0) << "the next day opened";
    }
}

// The level-2 总买/总卖 series add up to 外盘 and 内盘 at every minute; the 成交单差 series is their
// difference; the list row and the detail agree on 内盘, 现手 and 量比.
TEST_F(DayRecordTest, TheLevelTwoBuyAndSellSeriesAddUpToTheOuterAndInnerVolumes) {
    everyMoment([&](const Security &s) {
        Dynamic d = dynamic(s.fullCode());
        Row r = row(s.fullCode());
        EXPECT_EQ(r.volume, d.volume);
        EXPECT_EQ(r.inner, d.inner);
        EXPECT_EQ(r.lastDeal, d.lastDeal);
        EXPECT_EQ(r.liangbi, d.liangbi);
        Body volumes = minuteSeries(2924, s.fullCode()), differ = minuteSeries(2923, s.fullCode());
        int n = volumes.num(2);
        ASSERT_EQ(differ.num(2), n);
        EXPECT_EQ(n, server.market().minute() + 1);
        int64_t buy = 0, sell = 0;
        for (int i = 0; i < n; ++i) {
            int32_t b = volumes.i32(), v = volumes.i32();
            EXPECT_EQ(differ.i24(), b - v);
            buy += b;
            sell += v;
        }
        EXPECT_EQ(buy, d.volume - d.inner) << "总买 adds up to 外盘";
        EXPECT_EQ(sell, d.inner) << "总卖 adds up to 内盘";
    });
}

// The ticks are the record's trades: they add up to 总手, the last is 现手 at the last price, each
// minute's add up to the intraday chart's volume, and 内盘 is the volume of those sold at the bid.
TEST_F(DayRecordTest, TheTicksAreTheTradesBehindTheVolumeTheLastDealAndTheMinutes) {
    everyMoment([&](const Security &s) {
        Dynamic d = dynamic(s.fullCode());
        peers::MarketSeries series = server.series();
        std::vector<peers::MarketSeries::Deal> ticks = series.ticks(s);
        ASSERT_FALSE(ticks.empty());
        int64_t volume = 0, inner = 0;
        for (const auto &tick : ticks) {
            volume += tick.volume;
            inner += tick.outer ? 0 : tick.volume;
        }
        EXPECT_EQ(volume, d.volume);
        EXPECT_EQ(inner, d.inner);
        EXPECT_EQ(ticks.back().volume, d.lastDeal) << "现手 is the last tick's";
        EXPECT_EQ(ticks.back().price, d.last);
        std::vector<peers::MinutePoint> minutes = series.market().minutes(s);
        int64_t dealt = 0;
        for (const auto &deal : series.deals(s))
            dealt += deal.volume;
        EXPECT_EQ(dealt, minutes.back().totalVol);
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_LE(ticks[i - 1].time, ticks[i].time);
    });
}

// Each order of a queue is a whole number of lots, and the orders add up to the level's volume.
TEST_F(DayRecordTest, TheOrderQueuesAreWholeLotsAddingUpToTheirLevels) {
    everyMoment([&](const Security &s) {
        MarketFixture market = server.market();
        peers::OrderBook book = peers::QuoteRow::book(market, *market.find(s.fullCode()));
        Body queue = ask(2917, codeBody(s.fullCode()));
        queue.i32();
        ASSERT_EQ(queue.num(1), 2);
        for (int side = 0; side < 2; ++side) {
            bool sell = queue.num(1) != 0;
            int32_t price = queue.i32();
            EXPECT_EQ(price, sell ? book.askPrice[0] : book.bidPrice[0]);
            int orders = queue.i32();
            EXPECT_EQ(queue.num(2), orders);
            int64_t shares = 0;
            for (int i = 0; i < orders; ++i) {
                int32_t order = queue.i32();
                EXPECT_EQ(order % 100, 0) << "whole lots";
                EXPECT_GE(order, 100);
                shares += order;
            }
            EXPECT_EQ(shares, 100 * int64_t(sell ? book.askVolume[0] : book.bidVolume[0]));
        }
    });
}

// 龙虎盘: the client shows each class's volume as rate × 总手 / 10,000 rounded, the small orders' rate
// the rest of 10,000; each side's four volumes add up to 总手 as the detail gives it.
TEST_F(DayRecordTest, TheOrderSizeRingOfEachSideAddsUpToTheVolume) {
    everyMoment([&](const Security &s) {
        Dynamic d = dynamic(s.fullCode());
        base::Data body = codeBody(s.fullCode());
        ComAPI::WriteShort(body, 0);
        ComAPI::WriteShort(body, 1);
        Body reply = ask(2976, body);
        std::array<int, 10> ratios{};
        for (int &ratio : ratios)
            ratio = int16_t(reply.num(2));
        for (int side = 0; side < 2; ++side) {
            int32_t small = 10000 - ratios[size_t(3 * side)] - ratios[size_t(3 * side + 1)] -
                            ratios[size_t(3 * side + 2)];
            EXPECT_GE(small, 0);
            double sum = std::nearbyint(double(small) * d.volume / 10000);
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(ratios[size_t(3 * side + i)], 0);
                sum += std::nearbyint(double(ratios[size_t(3 * side + i)]) * d.volume / 10000);
            }
            EXPECT_EQ(sum, d.volume) << (side ? "the sell side" : "the buy side");
        }
    });
}

// The DDE list's 当日DDX is the DDX pane's day (its last row) and the running minute DDX's last
// value; its 60日DDX the mean of the pane's last 60 days.
TEST_F(DayRecordTest, TheListsDDXIsThePanesAndItsSixtyDayDDXTheirMean) {
    everyMoment([&](const Security &s) {
        Row r = row(s.fullCode());
        std::vector<std::pair<int32_t, int32_t>> days = daySeries(2918, s.fullCode(), 60);
        ASSERT_EQ(days.size(), 60u);
        EXPECT_EQ(days.back().first, server.market().quotesDate());
        EXPECT_EQ(r.ddx, days.back().second) << "当日DDX";
        Body minutes = minuteSeries(2922, s.fullCode());
        int n = minutes.num(2);
        int32_t running = 0;
        for (int i = 0; i < n; ++i)
            running = int16_t(minutes.num(2));
        EXPECT_EQ(running, r.ddx) << "the running minute DDX ends at the day's";
        int64_t sum = 0;
        for (const auto &[date, ddx] : days)
            sum += ddx;
        EXPECT_NEAR(double(r.ddx60), double(sum) / 60, 0.5) << "60日DDX";
        std::vector<std::pair<int32_t, int32_t>> ddy = daySeries(2919, s.fullCode(), 60);
        EXPECT_EQ(r.ddy, ddy.back().second) << "当日DDY";
        int64_t ddySum = 0;
        for (const auto &[date, value] : ddy)
            ddySum += value;
        EXPECT_NEAR(double(r.ddy60), double(ddySum) / 60, 0.5) << "60日DDY";
    });
}

// DDX and 主力资金 of every share, however high its price or small its float, move from day to day:
// the big orders of a day do not cancel out, and their net leans with the day's move. The series of
// 200 days of 贵州茅台 (whose every trade is over 100万元), 中国平安, 浦发银行 and the smallest share.
TEST_F(DayRecordTest, DDXAndMainFundsMoveWithTheMoneyOfEveryShare) {
    constexpr int Days = 200, Quarter = 60;
    MarketFixture market = server.market();
    std::vector<Security> subjects = ddeSubjects();
    for (const Security &s : subjects) {
        SCOPED_TRACE(s.fullCode());
        std::vector<std::pair<int32_t, int32_t>> ddx = daySeries(2918, s.fullCode(), Days),
                                                 funds = daySeries(2928, s.fullCode(), Days);
        std::vector<peers::Candle> candles = market.dayCandles(s, 0, Days);
        ASSERT_EQ(ddx.size(), size_t(Days));
        ASSERT_EQ(funds.size(), size_t(Days));
        ASSERT_EQ(candles.size(), size_t(Days));
        int zero = 0, along = 0, moved = 0;
        for (size_t i = 0; i < ddx.size(); ++i) {
            ASSERT_EQ(ddx[i].first, candles[i].time);
            zero += ddx[i].second == 0;
            // A day's DDX and 主力资金 are one net: over the float and over the day's volume.
            EXPECT_GE(ddx[i].second * funds[i].second, 0) << ddx[i].first;
            int move = candles[i].close - candles[i].open;
            if (move != 0 && ddx[i].second != 0) {
                ++moved;
                along += (move > 0) == (ddx[i].second > 0);
            }
        }
        EXPECT_LT(zero, Days / 10) << "DDX is 0.000 on few days";
        EXPECT_GT(along * 3, moved * 2) << "the big orders' net mostly goes the day's way";
        for (size_t from = 0; from + Quarter <= funds.size(); from += Quarter) {
            auto [low, high] =
                std::minmax_element(funds.begin() + long(from), funds.begin() + long(from + Quarter),
                                    [](const auto &a, const auto &b) { return a.second < b.second; });
            EXPECT_GE(high->second - low->second, 600)
                << "主力资金 swings over six points in the quarter from " << funds[from].first;
        }
    }
}

// DDY and DDZ come from the day's orders as DDX does: moving with the minutes as the day's orders
// add up (the list and the DDY and DDZ panes alike), on each day before
// what its close gave, and leaning the big orders' way: a day whose big orders bought on balance had
// many small orders selling to them (DDY above 0) and more big buying orders than selling ones (DDZ
// above 0). The shares of the DDX test: the dearest, two heavy ones and the smallest.
TEST_F(DayRecordTest, DDYAndDDZComeFromTheDaysOrdersAndMoveWithTheMinutes) {
    constexpr int Days = 200;
    MarketFixture market = server.market();
    std::vector<Security> subjects = ddeSubjects();
    // Each share's DDY and DDZ at the last minute, and how many minutes moved each.
    struct Track {
        int32_t ddy = 0, ddz = 0;
        int ddyMoves = 0, ddzMoves = 0;
    };
    std::map<std::string, Track> tracks;
    for (int minute = 0; minute <= MarketFixture::CloseMinute; ++minute) {
        server.setMarketMinute(minute);
        for (const Security &s : subjects) {
            SCOPED_TRACE(testing::Message() << s.fullCode() << " at minute " << minute);
            Row r = row(s.fullCode());
            EXPECT_EQ(r.ddy, daySeries(2919, s.fullCode(), 1).back().second) << "the DDY pane's today";
            EXPECT_EQ(r.ddz, daySeries(2920, s.fullCode(), 1).back().second) << "the DDZ pane's today";
            Track &track = tracks[s.fullCode()];
            track.ddyMoves += minute > 0 && r.ddy != track.ddy;
            track.ddzMoves += minute > 0 && r.ddz != track.ddz;
            track.ddy = r.ddy;
            track.ddz = r.ddz;
        }
    }
    for (const Security &s : subjects) {
        SCOPED_TRACE(s.fullCode());
        EXPECT_GT(tracks[s.fullCode()].ddyMoves, MarketFixture::CloseMinute / 2)
            << "DDY moves with most minutes";
        EXPECT_GT(tracks[s.fullCode()].ddzMoves, MarketFixture::CloseMinute / 2)
            << "DDZ moves with most minutes";
    }
    server.stepDay();
    for (const Security &s : subjects) {
        SCOPED_TRACE(s.fullCode());
        std::vector<std::pair<int32_t, int32_t>> ddx = daySeries(2918, s.fullCode(), Days),
                                                 ddy = daySeries(2919, s.fullCode(), Days),
                                                 ddz = daySeries(2920, s.fullCode(), Days);
        ASSERT_EQ(ddy.size(), size_t(Days));
        ASSERT_EQ(ddz.size(), size_t(Days));
        EXPECT_EQ(ddy[Days - 2].second, tracks[s.fullCode()].ddy) << "the day before's DDY is its close's";
        EXPECT_EQ(ddz[Days - 2].second, tracks[s.fullCode()].ddz) << "the day before's DDZ is its close's";
        int ddyAlong = 0, ddzAlong = 0, leaning = 0;
        std::set<int32_t> ddys, ddzs;
        for (size_t i = 0; i < ddx.size(); ++i) {
            ASSERT_EQ(ddy[i].first, ddx[i].first);
            ASSERT_EQ(ddz[i].first, ddx[i].first);
            ddys.insert(ddy[i].second);
            ddzs.insert(ddz[i].second);
            if (ddx[i].second == 0)
                continue;
            ++leaning;
            ddyAlong += (ddy[i].second > 0) == (ddx[i].second > 0) && ddy[i].second != 0;
            ddzAlong += (ddz[i].second > 0) == (ddx[i].second > 0) && ddz[i].second != 0;
            // Within what a real market's shares show: DDY within ±5, DDZ within ±100.
            EXPECT_LE(std::abs(ddy[i].second), 5000) << ddy[i].first;
            EXPECT_LE(std::abs(ddz[i].second), 100000) << ddz[i].first;
        }
        EXPECT_GT(ddyAlong * 3, leaning * 2) << "DDY mostly leans with the big orders";
        EXPECT_GT(ddzAlong * 5, leaning * 4) << "DDZ leans with the big orders";
        EXPECT_GT(ddys.size(), size_t(Days) / 2) << "DDY differs from day to day";
        EXPECT_GT(ddzs.size(), size_t(Days) / 2) << "DDZ differs from day to day";
    }
}

// 量比 is the day's volume per minute so far over the five days before's per minute, uncapped.
TEST_F(DayRecordTest, TheVolumeRatioIsTheVolumePerMinuteOverTheFiveDaysBefore) {
    int above = 0;
    std::set<int> ratios;
    everyMoment([&](const Security &s) {
        Dynamic d = dynamic(s.fullCode());
        MarketFixture market = server.market();
        int64_t fiveDays = 0;
        for (const peers::Candle &day : market.dayCandles(s, market.quotesDate(), 5))
            fiveDays += day.volume;
        ASSERT_GT(fiveDays, 0);
        double expected = double(d.volume) / (market.minute() + 1) / (double(fiveDays) / (5 * 241)) * 100;
        EXPECT_NEAR(d.liangbi, expected, 0.5);
        above += d.liangbi > 299;
        ratios.insert(d.liangbi);
    });
    EXPECT_GT(above, 0) << "no cap at 2.99: the open trades far more than a day's average minute";
    EXPECT_GT(ratios.size(), 100u) << "a ranking by 量比 is not all ties";
}

// 涨速 is the rise over the price five minutes before, as the intraday line has both.
TEST_F(DayRecordTest, TheRiseSpeedIsTheMoveOverTheLastFiveMinutes) {
    everyMoment([&](const Security &s) {
        std::vector<peers::MinutePoint> minutes = server.market().minutes(s);
        ASSERT_FALSE(minutes.empty());
        int32_t before = minutes[minutes.size() - 1 - std::min<size_t>(5, minutes.size() - 1)].price;
        ASSERT_GT(before, 0);
        EXPECT_EQ(row(s.fullCode()).speed, int(int64_t(minutes.back().price - before) * 10000 / before));
    });
}

// The fund flows of a row add up to its 总额; a board's are its members' added up and move with the
// day, as the free home page shows them.
TEST_F(DayRecordTest, FundFlowsComeFromTheTradesAndTheBoardsMoveWithTheDay) {
    everyMoment([&](const Security &s) {
        Row r = row(s.fullCode());
        EXPECT_EQ(r.funds[0] + r.funds[1], r.amount) << "the day's inflow and outflow make 总额";
        EXPECT_EQ(r.funds[2] + r.funds[3], r.funds[4]) << "five days";
        EXPECT_EQ(r.funds[5] + r.funds[6], r.funds[7]) << "thirty days";
    });
    QuoteServer whole(0, wholeWithMonthsHistory());
    RawClient wholeClient(whole.port());
    auto boardFlows = [&] { return ::boardFlows(wholeClient, int(MarketFixture::boards().size())); };
    whole.setMarketMinute(60);
    auto morning = boardFlows();
    whole.setMarketMinute(200);
    auto afternoon = boardFlows();
    ASSERT_EQ(morning.size(), MarketFixture::boards().size());
    MarketFixture market = whole.market();
    std::vector<Security> boards = MarketFixture::boards();
    for (size_t b = 0; b < boards.size(); ++b) {
        std::string code = boards[b].fullCode();
        SCOPED_TRACE(code);
        EXPECT_GT(afternoon[code][0], morning[code][0]) << "the inflow grows through the day";
        EXPECT_GT(afternoon[code][1], morning[code][1]) << "and so does the outflow";
        // As the list sends them: the day's, then five days' and thirty days' with their amounts,
        // those over days before for a few boards (each member's row reads the history's days, up
        // to sixty). A suspended member's row shows none of its days before, which its board still
        // counts.
        std::array<int64_t, 8> members{};
        bool history = b < 4, suspended = false;
        for (const Security &s : market.securities())
            if (s.type == MarketFixture::StockType && (s.market == "SH" || s.market == "SZ") &&
                peers::MarketModel::boardOf(s) == b) {
                peers::QuoteRow member = peers::QuoteRow::of(market, s, history);
                int32_t fields[] = {member.fundIn,    member.fundOut,     member.fundIn5,
                                    member.fundOut5,  member.fundAmount5, member.fundIn30,
                                    member.fundOut30, member.fundAmount30};
                for (size_t f = 0; f < members.size(); ++f)
                    members[f] += fields[f];
                suspended = suspended || s.suspended;
            }
        for (size_t f = 0; f < (history && !suspended ? members.size() : 2); ++f)
            EXPECT_EQ(afternoon[code][f], members[f]) << "the members' figures, field " << f;
    }
}

// The day candle is the record at the close: its volume and amount are the quote's at the close,
// and after the turn the history's candle of the day before is what the record gave that day.
TEST_F(DayRecordTest, TheDayCandleIsTheRecordAtTheCloseAlsoAfterTheTurn) {
    server.setMarketMinute(MarketFixture::CloseMinute);
    MarketFixture friday = server.market();
    peers::MarketSeries series = server.series();
    std::map<std::string, peers::Quote> closing;
    for (const Security &s : stocks()) {
        SCOPED_TRACE(s.fullCode());
        closing[s.fullCode()] = friday.quote(s);
        // 总额 is what the day's trades cost, in 万 rounded.
        double money = 0;
        for (const auto &tick : series.ticks(s))
            money += double(tick.price) / MarketFixture::priceScale(s.decimal) * tick.volume * 100;
        EXPECT_NEAR(friday.quote(s).amount, money / 10000, 0.5);
    }
    server.stepDay(31);
    MarketFixture monday = server.market();
    ASSERT_GT(monday.quotesDate(), friday.quotesDate());
    for (const Security &s : stocks()) {
        SCOPED_TRACE(s.fullCode());
        std::vector<peers::Candle> days = monday.dayCandles(s, 0, 2);
        ASSERT_EQ(days.size(), 2u);
        const peers::Quote &quote = closing[s.fullCode()];
        EXPECT_EQ(days[0].time, friday.quotesDate());
        EXPECT_EQ(days[0].volume, quote.volume);
        EXPECT_EQ(days[0].amount, quote.amount);
        EXPECT_EQ(days[0].close, quote.last);
        EXPECT_EQ(days[1].volume, monday.quote(s).volume) << "today's candle so far is the quote's";
        EXPECT_EQ(days[1].amount, monday.quote(s).amount);
        // The minute candles of the day before add up to its candle.
        int32_t date = days[0].time;
        int32_t packedDay = (date / 10000) << 9 | (date / 100 % 100) << 5 | date % 100;
        int64_t volume = 0, amount = 0;
        for (const peers::Candle &c : monday.candles(s, 1, 0, 2 * MarketFixture::MinutesPerDay))
            if (c.time >> 11 == packedDay) {
                volume += c.volume;
                amount += c.amount;
            }
        EXPECT_EQ(volume, days[0].volume);
        EXPECT_EQ(amount, days[0].amount);
    }
}

} // namespace
