// Lists that read the days before today (60-day DDX, the boards' 5- and 30-day fund flows) are
// answered from a history drawn beside the serving thread: while it is drawn, every other request
// is answered as it comes, and the history grown by a day at the turn is the one drawn whole.
#include "ServerReply.h"
#include "peers/QuoteListRequest.h"
#include "peers/RawClient.h"

#include "loopback/market/MarketModel.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using peers::MarketFixture;
using peers::MarketModel;
using peers::QuoteRow;
using peers::QuoteServer;
using peers::Security;

namespace {

constexpr int Growth = 25, Boards = 105;
constexpr int DDX60Field = 13, WeekNetFlowField = 18;

// The codes of a list reply asked without field groups.
std::vector<std::string> codesOf(const std::vector<uint8_t> &frame, int classID) {
    Body reply{frame};
    reply.pos = NTDataPageHead::read(reply.bytes)->headerLength() + 6;
    std::vector<std::string> codes;
    for (int rows = reply.num(2); rows > 0; --rows) {
        codes.push_back(reply.str());
        reply.str();
        reply.pos += 2 + 6 * 4 + (classID == Boards ? 2 : 0);
    }
    return codes;
}

struct ColdList {
    const char *name;
    int classID, sortField;
};

const ColdList ColdLists[] = {
    {"growth shares by 60-day DDX", Growth, DDX60Field},
    {"boards by five days' net fund flow", Boards, WeekNetFlowField},
};

// A request for the newest 200 sixty-minute candles of a security: fifty days'.
base::Data hourChartRequest(const std::string &code) {
    constexpr int SixtyMinutes = 5;
    base::Data request;
    ComAPI::WriteString(request, code);
    ComAPI::WriteByte(request, SixtyMinutes);
    ComAPI::WriteInt(request, 0);
    ComAPI::WriteShort(request, 200);
    return request;
}

// The whole market at `date` with a history of `past` weekdays before it.
MarketFixture withPastDays(int32_t date, int past) {
    MarketFixture market = MarketFixture::whole();
    market.setQuotesDate(date);
    market.setHistoryStart(market.weekdaysBefore(market.quotesDate(), past).front());
    return market;
}

// The key a list ranks a security by, as the server works it out.
double rankKey(QuoteServer &server, const MarketFixture &market, const Security &security, int field) {
    if (std::optional<double> flow = server.fundFlowSortKey(security, field))
        return *flow;
    return *QuoteRow::of(market, security).sortKey(field);
}

} // namespace

TEST(HistoryListsTest, AnotherConnectionIsAnsweredWhileAColdHistoryListWaitsForItsDays) {
    for (const ColdList &list : ColdLists) {
        SCOPED_TRACE(list.name);
        // A server just made: no history drawn yet. Held, the history drawn is not handed out, so
        // the list stays cold for as long as the test looks.
        QuoteServer server;
        server.holdHistory(true);
        RawClient lists(server.port()), other(server.port());
        lists.send(1, QuoteServer::QuoteListType, quoteListRequest(list.classID, 0, list.sortField, 30));
        ASSERT_TRUE(server.waitForRequests(QuoteServer::QuoteListType, 1, RawClient::ReplyLimit));
        EXPECT_TRUE(askCodeRow(other, "SH600000", 0x0001)) << "a row of another connection";
        EXPECT_FALSE(lists.frame(0)) << "the list waits for its history, not the other request for it";

        server.holdHistory(false);
        std::optional<std::vector<uint8_t>> page = lists.frame();
        ASSERT_TRUE(page) << "the list once its history is drawn";
        std::vector<std::string> codes = codesOf(*page, list.classID);
        ASSERT_FALSE(codes.empty());
        MarketFixture market = server.market();
        const std::vector<Security> boards = MarketFixture::boards();
        std::vector<double> keys;
        for (const std::string &code : codes) {
            auto board = std::find_if(boards.begin(), boards.end(),
                                      [&](const Security &b) { return b.fullCode() == code; });
            const Security *security = board != boards.end() ? &*board : market.find(code);
            ASSERT_TRUE(security) << code;
            keys.push_back(rankKey(server, market, *security, list.sortField));
        }
        EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend())) << "ranked by the field, largest first";
    }
}

// An index's or a board's chart of minute candles reads its members' minutes of the days before
// today, which the history keeper draws: while they are drawn, every other request is answered as
// it comes, and the chart once they are, with as many candles as the days hold.
TEST(HistoryListsTest, AnotherConnectionIsAnsweredWhileACompositesChartWaitsForItsMembersDays) {
    constexpr int Past = 3, HourCandles = 4;
    // A history of three days before the quotes date, all of which the chart reads.
    QuoteServer server(0, withPastDays(MarketFixture::DefaultQuotesDate, Past));
    server.holdHistory(true);
    RawClient chart(server.port()), other(server.port());
    chart.send(1, QuoteServer::CandleType, hourChartRequest(QuoteServer::BoardCode));
    ASSERT_TRUE(server.waitForRequests(QuoteServer::CandleType, 1, RawClient::ReplyLimit));
    EXPECT_TRUE(askCodeRow(other, "SH600000", 0x0001)) << "a row of another connection";
    EXPECT_FALSE(chart.frame(0)) << "the chart waits for its members' days, not the other request for them";

    server.holdHistory(false);
    std::optional<std::vector<uint8_t>> reply = chart.frame();
    ASSERT_TRUE(reply) << "the chart once its members' days are drawn";
    Body candles{*reply};
    candles.pos = NTDataPageHead::read(candles.bytes)->headerLength() + 1;
    EXPECT_EQ(candles.num(2), (Past + 1) * HourCandles) << "the three days' and today's";
}

// The history of a day grown from the weekday before's: the same as one drawn whole on a market
// that never stood at the day before.
TEST(HistoryListsTest, TheHistoryGrownAtTheTurnIsTheOneDrawnWhole) {
    // A Friday whose 59 days before hold 万科A's rights issue of 2012-07-12; the turn is to Monday.
    MarketFixture before = MarketFixture::whole();
    before.setQuotesDate(20120831);
    MarketFixture turned = before;
    turned.setQuotesDate(MarketFixture::weekdayAfter(before.quotesDate()));
    // Another market that stood at the close of the day before (an index's day is then the members'
    // sums it kept), its records moved on without the history.
    MarketFixture fresh = MarketFixture::whole();
    fresh.setQuotesDate(before.quotesDate());
    fresh.setQuotesDate(turned.quotesDate());
    struct Case {
        const char *name, *code;
    };
    auto suspended = std::find_if(fresh.securities().begin(), fresh.securities().end(),
                                  [](const Security &s) { return s.suspended; });
    ASSERT_NE(suspended, fresh.securities().end());
    const std::string suspendedCode = suspended->fullCode();
    const Case cases[] = {
        {"a share", "SH600000"},
        {"a share with an ex-rights event in its window", "SZ000002"},
        {"a growth share", "SZ300001"},
        {"an index", "SH000001"},
        {"a board", QuoteServer::BoardCode},
        {"a share suspended on both days, whose last traded days stand still", suspendedCode.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Security *security = fresh.find(c.code);
        ASSERT_TRUE(security);
        auto grown = QuoteRow::pastDays(turned, *security, QuoteRow::pastDays(before, *security).get());
        auto whole = QuoteRow::pastDays(fresh, *security);
        ASSERT_EQ(grown->candles.size(), whole->candles.size());
        for (size_t d = 0; d < whole->candles.size(); ++d) {
            EXPECT_EQ(grown->candles[d].time, whole->candles[d].time) << d;
            EXPECT_EQ(grown->candles[d].amount, whole->candles[d].amount) << d;
        }
        EXPECT_EQ(grown->flows, whole->flows);
        EXPECT_EQ(grown->ddx, whole->ddx);
        EXPECT_EQ(grown->ddy, whole->ddy);
    }
}

// What a fresh server's first client waits for is drawn before anything else: a composite's chart
// its own members' days alone (not every index's and board's), a list its own securities' history
// before the rest of the market's, which the server draws ahead from its first connection.
TEST(HistoryListsTest, WhatAFreshServersFirstClientWaitsForIsDrawnFirst) {
    // Dates no other test stands at: the composites' past minutes drawn are shared by every copy of
    // the whole market.
    constexpr int32_t Served = 20120615, Elsewhere = 20120518;
    constexpr int Past = 5;
    struct Case {
        const char *name, *code;
    };
    const Case charts[] = {{"上证指数", "SH000001"}, {"a board", QuoteServer::BoardCode}};
    for (const Case &c : charts) {
        SCOPED_TRACE(c.name);
        // Its members: those a day of it alone draws, on a market standing elsewhere.
        MarketFixture alone = withPastDays(Elsewhere, Past);
        int64_t before = MarketModel::pastMemberDays();
        alone.drawPastMemberDay(0, alone.find(c.code));
        const int64_t members = MarketModel::pastMemberDays() - before;
        ASSERT_GT(members, 0);

        before = MarketModel::pastMemberDays();
        QuoteServer server(0, withPastDays(Served, Past));
        RawClient chart(server.port());
        chart.send(1, QuoteServer::CandleType, hourChartRequest(c.code));
        ASSERT_TRUE(chart.frame()) << "the chart";
        EXPECT_EQ(MarketModel::pastMemberDays() - before, members * Past) << "its own members' days alone";
    }

    // A list of a few hundred shares, on a server that draws the whole market's history ahead from
    // its first connection.
    // The lists' drawing is paused until the list waits, so that nothing drawn ahead comes before it
    // however slowly the server reads the request.
    QuoteServer server(0, withPastDays(Served, Past));
    server.prepareHistory();
    server.holdLists(true);
    RawClient lists(server.port()), other(server.port());
    lists.send(1, QuoteServer::QuoteListType, quoteListRequest(Growth, 0, DDX60Field, 30));
    ASSERT_TRUE(server.waitForRequests(QuoteServer::QuoteListType, 1, RawClient::ReplyLimit));
    ASSERT_TRUE(askCodeRow(other, "SH600000", 0x0001)) << "answered after the list was taken in";
    server.holdLists(false);
    ASSERT_TRUE(lists.frame()) << "the list";
    // Its own shares first, not the market's drawn ahead.
    EXPECT_LT(server.listHistoriesMade(), int64_t(server.market().securities().size() / 2));
}

// A composite's chart is drawn beside a list's history, not after it: with the lists' drawing
// paused, the chart is still answered; the list once the drawing goes on.
TEST(HistoryListsTest, ACompositesChartIsAnsweredWhileAListWaitsForItsHistory) {
    QuoteServer server(0, withPastDays(MarketFixture::DefaultQuotesDate, 3));
    server.holdLists(true);
    RawClient lists(server.port()), chart(server.port());
    lists.send(1, QuoteServer::QuoteListType, quoteListRequest(Growth, 0, DDX60Field, 30));
    ASSERT_TRUE(server.waitForRequests(QuoteServer::QuoteListType, 1, RawClient::ReplyLimit));
    chart.send(1, QuoteServer::CandleType, hourChartRequest("SH000001"));
    EXPECT_TRUE(chart.frame()) << "the chart while the list waits";
    EXPECT_FALSE(lists.frame(0)) << "the list waits for its history";
    server.holdLists(false);
    EXPECT_TRUE(lists.frame()) << "the list once its history is made";
}
