// An index's and a board's figures as its members make them: its long history summed without
// walking every member once per date, and its volume moving with the market's days.
#include "MemberIndexes.h"
#include "ServerReply.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

using peers::Candle;
using peers::MarketFixture;
using peers::MarketModel;
using peers::Security;

namespace {

// The whole market's server, shared by the tests: its first replies are slow.
class MemberMinutesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new peers::QuoteServer(0, wholeWithMonthsHistory());
        client = new RawClient(server->port());
    }
    static void TearDownTestSuite() {
        delete client;
        delete server;
    }

    static peers::QuoteServer *server;
    static RawClient *client;
};

peers::QuoteServer *MemberMinutesTest::server = nullptr;
RawClient *MemberMinutesTest::client = nullptr;

// At each minute of the day, an index's and a board's volume and amount (its row, its intraday
// minutes, its minute candles) are what its members traded so far, so a board's inflow and outflow
// stay within its amount and the price its members' trades paid a share (加权均价) is its amount
// over its volume.
TEST_F(MemberMinutesTest, AnIndexsAndABoardsFiguresAreItsMembersAtEveryMinute) {
    for (int minute : {0, 5, 60, 121, MarketFixture::CloseMinute}) {
        server->setMarketMinute(minute);
        MarketFixture market = server->market();
        peers::MarketSeries series = server->series();
        std::map<std::string, std::array<int32_t, 8>> flows = boardFlows(*client, 100);
        int composites = 0;
        for (const Security &index : market.securities()) {
            if (!MarketModel::hasMembers(index))
                continue;
            ++composites;
            SCOPED_TRACE(testing::Message() << index.fullCode() << " at " << market.minuteTime());
            int64_t volume = 0, amount = 0;
            for (const Security &member : series.membersOf(index)) {
                volume += market.quote(member).volume;
                amount += MarketModel::inRenminbi(member, market.quotesDate(), market.quote(member).amount);
            }
            peers::Quote quote = market.quote(index);
            ASSERT_GT(volume, 0);
            EXPECT_EQ(quote.volume, volume) << "总手";
            EXPECT_EQ(quote.amount, amount) << "总额";

            std::vector<peers::MinutePoint> minutes = market.minutes(index);
            ASSERT_EQ(minutes.size(), size_t(minute + 1));
            EXPECT_EQ(minutes.back().totalVol, volume) << "the minute chart's volume so far";
            int64_t candleVolume = 0, candleAmount = 0;
            for (const Candle &candle : market.candles(index, 1, 0, MarketFixture::MinutesPerDay)) {
                int32_t date = (candle.time >> 20) * 10000 + (candle.time >> 16 & 0xF) * 100 +
                               (candle.time >> 11 & 0x1F);
                if (date != market.quotesDate())
                    continue;
                candleVolume += candle.volume;
                candleAmount += candle.amount;
            }
            EXPECT_EQ(candleVolume, volume) << "the day's minute candles";
            EXPECT_EQ(candleAmount, amount);

            std::optional<peers::MarketSeries::RiseFallCount> count = series.riseFallCount(index);
            ASSERT_TRUE(count);
            EXPECT_NEAR(count->weightingAvePrice, double(amount) * 100 / double(volume) * 100, 1)
                << "加权均价";
            if (index.market == "BI") {
                ASSERT_TRUE(flows.count(index.fullCode()));
                const std::array<int32_t, 8> &flow = flows[index.fullCode()];
                EXPECT_LE(int64_t(flow[0]) + flow[1], amount) << "流入 + 流出 within 成交额";
            }
        }
        EXPECT_GT(composites, 10);
    }
}

// A day the market stood at the close of keeps, once it turned, the candle its quote showed then.
TEST_F(MemberMinutesTest, ADaysCandleAfterTheTurnIsWhatItsQuoteShowedAtTheClose) {
    server->setMarketMinute(MarketFixture::CloseMinute);
    MarketFixture closed = server->market();
    server->stepDay();
    MarketFixture next = server->market();
    for (const char *code : {"SH000001", "SH000016", "BI000102"}) {
        SCOPED_TRACE(code);
        const Security &index = *next.find(code);
        peers::Quote quote = closed.quote(index);
        std::vector<Candle> days = next.dayCandles(index, 0, 2);
        ASSERT_EQ(days.size(), 2u);
        EXPECT_EQ(days[0].time, closed.quotesDate());
        EXPECT_EQ(days[0].volume, quote.volume);
        EXPECT_EQ(days[0].amount, quote.amount);
    }
    server->setMarketMinute(MarketFixture::CloseMinute);
}

// The client's month chart of an index over a history from 2008 to 2025 asks the server for every
// day, a page of a thousand at a time back to the first: the members' sums behind those 4,500 days
// are made in a few passes over the members, each for a block of weekdays, not once per day.
TEST(IndexHistoryTest, AnIndexsLongHistoryIsSummedInAFewPassesOverItsMembers) {
    MarketFixture market = MarketFixture::standard(0);
    market.setQuotesDate(20251203);
    peers::QuoteServer server(0, market);
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    const int64_t passesBefore = MarketModel::memberPasses();
    int days = 0;
    int32_t oldest = 0;
    for (int page = 0; page < 10; ++page) {
        base::Data body;
        ComAPI::WriteString(body, "SH000001");
        ComAPI::WriteByte(body, 7);
        ComAPI::WriteInt(body, oldest);
        ComAPI::WriteShort(body, 1000);
        Body reply = ask(client, peers::QuoteServer::CandleType, body);
        reply.num(1);
        int count = reply.num(2);
        for (int i = 0; i < count; ++i) {
            int32_t time = reply.i32();
            oldest = i == 0 ? time : oldest;
            for (int field = 0; field < 6; ++field)
                reply.i32();
        }
        days += count;
        if (count < 1000)
            break;
    }
    EXPECT_GT(days, 4500);
    EXPECT_LE(MarketModel::memberPasses() - passesBefore, days / 64 + 2);
}

// The A and B shares each index and board adds up, read once: membership does not change with the
// day.
struct MemberShares {
    std::vector<const Security *> shares;
    std::vector<std::pair<Security, std::vector<size_t>>> indexes; // each one's members among `shares`
};

MemberShares memberShares(const MarketFixture &market) {
    MemberShares out;
    for (const Security &s : market.securities())
        if (!s.suspended && s.type == MarketFixture::StockType && (s.market == "SH" || s.market == "SZ"))
            out.shares.push_back(&s);
    for (const Security &index : indexesWithMembers(market)) {
        std::vector<size_t> members;
        for (size_t at = 0; at < out.shares.size(); ++at)
            if (MarketModel::isMember(index, *out.shares[at]))
                members.push_back(at);
        out.indexes.emplace_back(index, std::move(members));
    }
    return out;
}

// Every share's own day candle of a past day as its index adds it up: B shares' amounts in renminbi
// at the day's dollar and Hong Kong dollar rates as the market serves them (their pairs' opens).
std::vector<peers::TradedSum> sharesDay(const MemberShares &members, int32_t date) {
    double usd = MarketFixture::drawnDayCandle(*MarketFixture::currencyPair("FEUSDCNY"), date).open / 10000.0,
           hkd = MarketFixture::drawnDayCandle(*MarketFixture::currencyPair("FEHKDCNY"), date).open / 10000.0;
    std::vector<peers::TradedSum> out;
    for (const Security *s : members.shares) {
        Candle day = MarketFixture::dayCandle(*s, date);
        bool dollars = s->market == "SH" && s->code.starts_with("9"),
             hongKongDollars = s->market == "SZ" && s->code.starts_with("2");
        out.push_back({day.volume, std::llround(day.amount * (dollars ? usd : hongKongDollars ? hkd : 1))});
    }
    return out;
}

peers::TradedSum membersDay(const std::vector<size_t> &members, const std::vector<peers::TradedSum> &shares) {
    peers::TradedSum sum;
    for (size_t at : members) {
        sum.volume += shares[at].volume;
        sum.amount += shares[at].amount;
    }
    return sum;
}

// However its days are summed, an index's or a board's past day is exactly its members' days: its
// volume the sum of their day volumes, its amount the sum of what their own candles say their trades
// paid that day (before a later bonus or rights issue), a B share's in renminbi at the day's rate, on
// days across the whole history the market keeps: its first, days before 浦发银行's bonus and 万科A's
// rights issue, days years after the default quotes date and the last day kept.
TEST(IndexHistoryTest, AnIndexsPastDayIsExactlyItsMembersDaysAcrossTheHistory) {
    MarketFixture market = MarketFixture::whole();
    MemberShares members = memberShares(market);
    for (int32_t date : {20080102, 20110516, 20120711, 20160104, 20251201, 20261231}) {
        std::vector<peers::TradedSum> shares = sharesDay(members, date);
        for (const auto &[index, itsMembers] : members.indexes) {
            SCOPED_TRACE(testing::Message() << index.fullCode() << " on " << date);
            peers::TradedSum day = membersDay(itsMembers, shares);
            std::optional<MarketModel::MemberDay> sums = MarketModel::memberDay(index, date);
            ASSERT_TRUE(sums);
            EXPECT_EQ(sums->volume, day.volume);
            EXPECT_EQ(sums->amount, day.amount);
        }
    }
}

// A day past the history the market keeps its members' amounts for is still its members' volumes,
// and its amount each one's volume at its close as that day traded it, a B share's in renminbi at the
// day's rate, on days across blocks of weekdays and their first and last days.
TEST(IndexHistoryTest, ADayPastTheKeptHistoryIsItsMembersVolumesAtTheirCloses) {
    std::vector<Security> shares = MarketModel::wholeMarketShares();
    MarketFixture market = MarketFixture::standard(0);
    const Security indexes[] = {*market.find("SH000001"), *market.find("SZ399006"),
                                MarketFixture::boards().front()};
    const Security &dollar = *MarketFixture::currencyPair("FEUSDCNY");
    for (int32_t date : {20270104, 20270329, 20270330, 20271231}) {
        double rate = MarketFixture::drawnDayCandle(dollar, date).open / 10000.0;
        for (const Security &index : indexes) {
            SCOPED_TRACE(testing::Message() << index.fullCode() << " on " << date);
            int64_t volume = 0, yuan = 0;
            for (const Security &s : shares) {
                if (s.suspended || !MarketModel::isMember(index, s))
                    continue;
                int64_t day = *MarketModel::dayVolume(s, date);
                volume += day;
                int32_t close = MarketFixture::drawnDayCandle(s, date, false).close;
                yuan += std::llround(double(day) * 100 * close / MarketFixture::priceScale(s.decimal) *
                                     (s.market == "SH" && s.code.starts_with("9") ? rate : 1));
            }
            std::optional<MarketModel::MemberDay> sums = MarketModel::memberDay(index, date);
            ASSERT_TRUE(sums);
            EXPECT_EQ(sums->volume, volume);
            EXPECT_EQ(sums->amount, (yuan + 5000) / 10000);
        }
    }
}

// A past day's 总手 and 总额 of every index and board are its members' own days summed, each member's
// amount as its own candle gives it at that day's prices, also before a member's bonus or rights
// issue: on the days before the quotes date a market stood at the close of, and the same from a
// second market made on the next day (a restart), on the days the market stood at and on days
// further back.
TEST(IndexHistoryTest, APastDaysAmountIsItsMembersAmountsBeforeAndAfterARestart) {
    MarketFixture lived = MarketFixture::whole();
    lived.setMinute(MarketFixture::CloseMinute);
    lived.step();
    MarketFixture restarted = MarketFixture::wholeAt(lived.quotesDate(), 0);
    std::vector<int32_t> days = lived.weekdaysBefore(lived.quotesDate(), MarketFixture::KeptCloseDays - 1);
    // Before 浦发银行's bonus and 万科A's rights issue, and the day the bonus goes ex.
    days.insert(days.end(), {20110516, 20110603, 20120711});
    MemberShares members = memberShares(lived);
    for (int32_t date : days) {
        std::vector<peers::TradedSum> shares = sharesDay(members, date);
        for (const auto &[index, itsMembers] : members.indexes) {
            SCOPED_TRACE(testing::Message() << index.fullCode() << " on " << date);
            peers::TradedSum day = membersDay(itsMembers, shares);
            Candle before = lived.dayCandles(index, MarketFixture::weekdayAfter(date), 1).at(0);
            Candle after = restarted.dayCandles(index, MarketFixture::weekdayAfter(date), 1).at(0);
            EXPECT_EQ(before.volume, day.volume);
            EXPECT_EQ(before.amount, day.amount) << "总额";
            EXPECT_EQ(std::tie(after.volume, after.amount), std::tie(before.volume, before.amount))
                << "after a restart";
        }
    }
}

// A market living day after day keeps its indexes' and boards' closing sums only for the days a
// restarted market also serves from its members' minutes, so what it keeps stays bounded however many
// days turn, and it serves every past day it lived as a market made fresh on its quotes date does.
TEST(IndexHistoryTest, ALiveMarketKeepsClosesOnlyWhileARestartServesTheSame) {
    MarketFixture lived = MarketFixture::whole();
    std::vector<int32_t> livedDays;
    for (int turn = 0; turn < MarketFixture::KeptCloseDays + 2; ++turn) {
        lived.setMinute(MarketFixture::CloseMinute);
        livedDays.push_back(lived.quotesDate());
        lived.step();
        EXPECT_LE(lived.keptCloseDays(), size_t(MarketFixture::KeptCloseDays)) << "after turn " << turn;
    }
    MarketFixture restarted = MarketFixture::wholeAt(lived.quotesDate(), lived.minute());
    for (int32_t date : livedDays)
        for (const Security &index : indexesWithMembers(lived)) {
            SCOPED_TRACE(testing::Message() << index.fullCode() << " on " << date);
            Candle live = lived.dayCandles(index, MarketFixture::weekdayAfter(date), 1).at(0);
            Candle fresh = restarted.dayCandles(index, MarketFixture::weekdayAfter(date), 1).at(0);
            EXPECT_EQ(std::tie(live.time, live.volume, live.amount),
                      std::tie(fresh.time, fresh.volume, fresh.amount));
        }
}

// Serving a history longer than the model keeps weekdays of (from 1990 on) keeps no more of them,
// and a day made again after its factors were let go closes where it did.
TEST(IndexHistoryTest, TheModelKeepsItsWeekdaysBoundedHoweverLongAHistoryIsServed) {
    const Security &share = MarketModel::wholeMarketShares().front();
    const int32_t first = 19900102;
    const int32_t firstClose = MarketModel::close(share, first);
    size_t weekdays = 0;
    for (int32_t date = first; date <= 20261231; date = MarketFixture::weekdayAfter(date), ++weekdays)
        MarketModel::close(share, date);
    EXPECT_GT(weekdays, MarketModel::MaxFactorDays * 2);
    EXPECT_LE(MarketModel::keptFactorDays(), MarketModel::MaxFactorDays);
    EXPECT_EQ(MarketModel::close(share, first), firstClose);
}

// 上证指数's amount holds the Shanghai B shares' US-dollar amounts in renminbi, at the open of the
// dollar's rate the market serves that day, and 深证成指's the Shenzhen B shares' Hong Kong dollars.
TEST_F(MemberMinutesTest, AnIndexsAmountHoldsItsBSharesInRenminbi) {
    server->setMarketMinute(120);
    MarketFixture market = server->market();
    struct Case {
        const char *index, *pair, *prefix;
    };
    for (const Case &c : {Case{"SH000001", "FEUSDCNY", "9"}, Case{"SZ399001", "FEHKDCNY", "2"}}) {
        SCOPED_TRACE(c.index);
        const Security &index = *market.find(c.index);
        double rate = market.quote(*market.find(c.pair)).open / 10000.0;
        double amount = 0;
        int foreign = 0;
        for (const Security &s : market.securities()) {
            if (!MarketModel::isMember(index, s))
                continue;
            bool b = s.code.starts_with(c.prefix);
            foreign += b ? 1 : 0;
            amount += market.quote(s).amount * (b ? rate : 1);
        }
        ASSERT_GT(foreign, 10);
        EXPECT_NEAR(market.quote(index).amount, amount, foreign) << "总额";
    }
    server->setMarketMinute(MarketFixture::CloseMinute);
}

double mean(const std::vector<double> &values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

double correlation(const std::vector<double> &a, const std::vector<double> &b) {
    double ma = mean(a), mb = mean(b), ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// A market's volume swings with its days: busy on days of big moves, quiet on still ones, with
// weeks of more and of less trading. So a main index's day volume spans at least a quarter either
// side of its mean over a quarter and over a year, and follows the size of its day's move.
TEST(IndexVolumeTest, AnIndexsVolumeSwingsWithTheSizeOfItsDaysMoves) {
    MarketFixture market = MarketFixture::standard(0);
    for (const char *code : {"SH000001", "SZ399001", "SH000300"}) {
        for (int count : {60, 250}) {
            SCOPED_TRACE(std::string(code) + " over " + std::to_string(count) + " days");
            std::vector<Candle> days = market.dayCandles(*market.find(code), 0, count + 1);
            ASSERT_EQ(days.size(), size_t(count + 1));
            std::vector<double> volumes, moves;
            for (size_t d = 1; d < days.size(); ++d) {
                volumes.push_back(days[d].volume);
                moves.push_back(std::abs(double(days[d].close) / days[d - 1].close - 1));
            }
            double average = mean(volumes);
            auto [low, high] = std::minmax_element(volumes.begin(), volumes.end());
            EXPECT_LT(*low, 0.75 * average);
            EXPECT_GT(*high, 1.25 * average);
            EXPECT_GT(correlation(volumes, moves), 0.3);
        }
    }
}

} // namespace

namespace {

// A list row's DDE figures as the rows of a list asked with the DDE group alone carry them; a row of
// the boards' list carries its board's list id before them.
struct DDERow {
    std::string code;
    int ddx = 0, ddy = 0;
    int32_t ddz = 0, ddx60 = 0, ddy60 = 0;
};

DDERow readDDERow(Body &reply, bool boardList = false) {
    DDERow row;
    row.code = reply.str();
    reply.str();
    reply.pos += 2;
    for (int i = 0; i < 6; ++i)
        reply.i32();
    if (boardList)
        reply.num(2);
    row.ddx = int16_t(reply.num(2));
    row.ddy = int16_t(reply.num(2));
    row.ddz = reply.i32();
    row.ddx60 = reply.i32();
    row.ddy60 = reply.i32();
    reply.num(1);
    reply.num(1);
    return row;
}

constexpr int DDEGroup = 0x0800;

} // namespace

// An index's and a board's DDX, DDY, DDZ and 主力资金 are its members' orders added up over their
// circulating shares added up, wherever they show: on the boards' list, on its own row and in its
// panes at the open, in the morning and at the close; the day after, its panes' day before is what
// the close gave and its 60-day DDX and DDY the means of its panes' last 60 days, and its DDX is off
// 0 on most of 200 days. Every board and the five market indexes.
TEST(CompositeDDETest, ACompositesFiguresAreItsMembersOrdersOverTheirCirculatingShares) {
    constexpr int Days = 200;
    peers::QuoteServer server(0, MarketFixture::whole());
    server.addAccount("l2", "pw", peers::QuoteServer::Level2Right);
    RawClient client(server.port());
    login(client, "l2", "pw");
    MarketFixture market = server.market();
    std::vector<Security> composites = indexesWithMembers(market);
    std::map<std::string, std::array<int32_t, 4>> closing;
    for (int minute : {0, 60, MarketFixture::CloseMinute}) {
        server.setMarketMinute(minute);
        market = server.market();
        Body list = ask(client, 2955, quoteListRequest(105, DDEGroup, 10, 100));
        list.pos += 6;
        std::map<std::string, DDERow> boards;
        for (int n = list.num(2); n > 0; --n) {
            DDERow row = readDDERow(list, true);
            boards[row.code] = row;
        }
        ASSERT_EQ(boards.size(), MarketFixture::boards().size());
        for (const Security &index : composites) {
            std::string code = index.fullCode();
            SCOPED_TRACE(testing::Message() << code << " at " << market.minuteTime());
            peers::OrderFlow orders;
            for (const Security &s : market.securities())
                if (!s.suspended && MarketModel::isMember(index, s))
                    orders += peers::OrderFlow::of(s, market.traded(s));
            std::optional<int64_t> circulated = MarketModel::memberCirculated(index);
            ASSERT_TRUE(circulated);
            peers::QuoteRow::DayDDE dde = peers::QuoteRow::dde(orders, *circulated);
            std::array<int32_t, 4> expected = {dde.ddx, dde.ddy, dde.ddz,
                                               peers::QuoteRow::mainFundsOf(orders.bigNet(), orders.volume)};
            std::optional<Body> found = askCodeRow(client, code, DDEGroup);
            ASSERT_TRUE(found);
            DDERow own = readDDERow(*found);
            EXPECT_EQ((std::array<int32_t, 3>{own.ddx, own.ddy, own.ddz}),
                      (std::array<int32_t, 3>{dde.ddx, dde.ddy, dde.ddz}))
                << "its own row";
            if (index.market == "BI") {
                EXPECT_EQ((std::array<int32_t, 3>{boards[code].ddx, boards[code].ddy, boards[code].ddz}),
                          (std::array<int32_t, 3>{dde.ddx, dde.ddy, dde.ddz}))
                    << "the boards' list";
            }
            std::array<int32_t, 4> panes{};
            for (size_t i = 0; i < panes.size(); ++i)
                panes[i] =
                    daySeries(client, uint16_t(std::array{2918, 2919, 2920, 2928}[i]), code, 1).back().second;
            EXPECT_EQ(panes, expected) << "the DDX, DDY, DDZ and 主力资金 panes' today";
            closing[code] = expected;
        }
    }
    int32_t closed = market.quotesDate();
    server.stepDay();
    for (const Security &index : composites) {
        std::string code = index.fullCode();
        SCOPED_TRACE(code);
        std::array<std::vector<std::pair<int32_t, int32_t>>, 4> series;
        for (size_t i = 0; i < series.size(); ++i) {
            series[i] = daySeries(client, uint16_t(std::array{2918, 2919, 2920, 2928}[i]), code, Days);
            ASSERT_EQ(series[i].size(), size_t(Days));
            EXPECT_EQ(series[i][Days - 2].first, closed);
            EXPECT_EQ(series[i][Days - 2].second, closing[code][i])
                << "the day before is its close's, series " << i;
        }
        int zero = 0;
        int64_t ddx = 0, ddy = 0;
        for (int i = 0; i < Days; ++i) {
            zero += series[0][size_t(i)].second == 0;
            ddx += i >= Days - 60 ? series[0][size_t(i)].second : 0;
            ddy += i >= Days - 60 ? series[1][size_t(i)].second : 0;
        }
        EXPECT_LT(zero, Days / 10) << "DDX is 0.000 on few days";
        std::optional<Body> found = askCodeRow(client, code, DDEGroup);
        ASSERT_TRUE(found);
        DDERow row = readDDERow(*found);
        EXPECT_NEAR(double(row.ddx60), double(ddx) / 60, 0.5) << "60日DDX";
        EXPECT_NEAR(double(row.ddy60), double(ddy) / 60, 0.5) << "60日DDY";
    }
}

namespace {

// The running minute DDX (2922) of the quotes date from its first minute.
std::vector<int32_t> minuteDDX(RawClient &client, const std::string &code) {
    base::Data request;
    ComAPI::WriteString(request, code);
    ComAPI::WriteInt(request, 0);
    Body reply = ask(client, 2922, request);
    std::vector<int32_t> ddx(size_t(reply.num(2)));
    for (int32_t &minute : ddx)
        minute = int16_t(reply.num(2));
    EXPECT_TRUE(reply.atEnd());
    return ddx;
}

} // namespace

// The running minute DDX is at each minute what the day's DDX (the DDX pane's today, the list row's
// 当日DDX) was at that minute, its last today's: a composite's too, its members' big orders over
// their circulating shares, as its day's are.
TEST(CompositeDDETest, TheMinuteDDXRunsThroughWhatTheDaysDDXWasAtEachMinute) {
    peers::QuoteServer server(0, MarketFixture::whole());
    server.addAccount("l2", "pw", peers::QuoteServer::Level2Right);
    RawClient client(server.port());
    login(client, "l2", "pw");
    struct Case {
        const char *name, *code;
    };
    const Case cases[] = {
        {"a share", "SH600000"},
        {"an index", "SH000001"},
        {"a board", peers::QuoteServer::BoardCode},
    };
    std::map<std::string, std::map<int, int32_t>> dayAt; // by code and minute
    for (int minute : {0, 60, MarketFixture::CloseMinute}) {
        server.setMarketMinute(minute);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << server.market().minuteTime());
            int32_t day = daySeries(client, 2918, c.code, 1).back().second;
            std::optional<Body> row = askCodeRow(client, c.code, DDEGroup);
            ASSERT_TRUE(row);
            EXPECT_EQ(readDDERow(*row).ddx, day) << "the list row's 当日DDX is the pane's";
            dayAt[c.code][minute] = day;
            std::vector<int32_t> running = minuteDDX(client, c.code);
            ASSERT_EQ(running.size(), size_t(minute + 1));
            for (const auto &[then, ddx] : dayAt[c.code])
                EXPECT_EQ(running[size_t(then)], ddx) << "at minute " << then;
        }
    }
    for (const Case &c : cases)
        EXPECT_NE(dayAt[c.code][MarketFixture::CloseMinute], 0) << c.name << ": a day's DDX the test can see";
}
