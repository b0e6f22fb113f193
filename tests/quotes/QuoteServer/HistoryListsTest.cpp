// Lists that read the days before today (60-day DDX, the boards' 5- and 30-day fund flows) are
// answered from a history drawn beside the serving thread: while it is drawn, every other request
// is answered as it comes, and the history grown by a day at the turn is the one drawn whole.
#include "ServerReply.h"
#include "peers/QuoteListRequest.h"
#include "peers/RawClient.h"

#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using peers::MarketFixture;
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
    constexpr int Past = 3, SixtyMinutes = 5, HourCandles = 4;
    // A history of three days before the quotes date, all of which the chart reads.
    MarketFixture market = MarketFixture::whole();
    market.setHistoryStart(market.weekdaysBefore(market.quotesDate(), Past).front());
    QuoteServer server(0, market);
    server.holdHistory(true);
    RawClient chart(server.port()), other(server.port());
    base::Data request;
    ComAPI::WriteString(request, QuoteServer::BoardCode);
    ComAPI::WriteByte(request, SixtyMinutes);
    ComAPI::WriteInt(request, 0);
    ComAPI::WriteShort(request, 200);
    chart.send(1, QuoteServer::CandleType, request);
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
