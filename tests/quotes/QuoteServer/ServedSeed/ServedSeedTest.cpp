// A market served from another seed than the default: its generated names and base prices differ, and
// the indexes' and boards' members, their ranking and their sums are that market's.
#include "../MemberIndexes.h"
#include "../ServerReply.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/MarketSeries.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using peers::MarketFixture;
using peers::MarketModel;
using peers::Security;

namespace {

constexpr uint32_t Seed = 2;

// Chosen before main, as the quote server's main chooses it before it makes its market.
const bool served = (MarketModel::serveSeed(Seed), true);

class ServedSeedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new peers::QuoteServer(0, MarketFixture::whole()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    static peers::QuoteServer *server;
};

peers::QuoteServer *ServedSeedTest::server = nullptr;

TEST_F(ServedSeedTest, TheMarketServedIsTheSeedsOwn) {
    ASSERT_TRUE(served);
    MarketFixture market = server->market();
    std::vector<Security> shares = MarketModel::wholeMarketShares();
    ASSERT_FALSE(shares.empty());
    std::vector<std::string> apart;
    for (const Security &share : shares) {
        const Security *listed = market.find(share.fullCode());
        if (!listed || listed->name != share.name || listed->closePrice != share.closePrice)
            apart.push_back(share.fullCode() + " " + share.name);
    }
    EXPECT_TRUE(apart.empty()) << apart.size() << " of the model's shares are not the market's, the first "
                               << apart.front();
}

// An index's or a board's 总手 is what its members in the market served traded, and its 总额 what
// they paid, within the gap between a day's close and the prices it traded at.
TEST_F(ServedSeedTest, AnIndexOrABoardTradesWhatItsMembersTrade) {
    MarketFixture market = server->market();
    peers::MarketSeries series = server->series();
    for (const Security &index : indexesWithMembers(market)) {
        SCOPED_TRACE(index.fullCode());
        std::vector<Security> members = series.membersOf(index);
        std::erase_if(members, [](const Security &s) { return s.suspended; });
        ASSERT_GT(members.size(), 5u);
        peers::Candle day = market.dayCandles(index, 0, 1).back();
        int64_t volume = 0, amount = 0;
        for (const Security &s : members) {
            peers::Candle own = MarketFixture::dayCandle(s, day.time);
            volume += own.volume;
            amount += own.amount;
        }
        EXPECT_EQ(day.volume, volume) << "总手 in 手";
        EXPECT_NEAR(double(day.amount), double(amount), 0.01 * double(amount)) << "总额 in 万";
    }
}

// 上证50 holds the 50 Shanghai A-shares worth most at this market's base prices.
TEST_F(ServedSeedTest, TheRankingIsByThisMarketsPrices) {
    MarketFixture market = server->market();
    std::vector<std::pair<double, std::string>> ranking;
    for (const Security &s : market.securities())
        if (s.type == MarketFixture::StockType && s.market == "SH" && s.code.starts_with("6") && !s.suspended)
            ranking.emplace_back(-double(MarketModel::circulatedLots(s)) * s.closePrice, s.fullCode());
    std::sort(ranking.begin(), ranking.end());
    ASSERT_GE(ranking.size(), 50u);
    std::set<std::string> largest, members;
    for (size_t i = 0; i < 50; ++i)
        largest.insert(ranking[i].second);
    for (const Security &s : server->series().membersOf(*market.find("SH000016")))
        members.insert(s.fullCode());
    EXPECT_EQ(members, largest);
}

// Today an index's or a board's DDX is its members' orders in this market over their circulating
// shares. The kept history of the members' orders is the default market's alone: its days before have
// none, and their DDX is 0.
TEST_F(ServedSeedTest, ACompositesDDXIsItsMembersTodayAndNoneOnTheDaysBefore) {
    server->addAccount("l2", "pw", peers::QuoteServer::Level2Right);
    RawClient client(server->port());
    login(client, "l2", "pw");
    MarketFixture market = server->market();
    for (const char *code : {"SH000001", peers::QuoteServer::BoardCode}) {
        SCOPED_TRACE(code);
        const Security &index = *market.find(code);
        peers::OrderFlow orders;
        for (const Security &s : market.securities())
            if (!s.suspended && MarketModel::isMember(index, s))
                orders += peers::OrderFlow::of(s, market.traded(s));
        int16_t today = peers::QuoteRow::dde(orders, MarketModel::memberCirculated(index).value_or(0)).ddx;
        EXPECT_NE(today, 0);
        std::vector<std::pair<int32_t, int32_t>> days = daySeries(client, 2918, code, 5);
        ASSERT_EQ(days.size(), 5u);
        EXPECT_EQ(days.back().second, today);
        for (size_t i = 0; i + 1 < days.size(); ++i)
            EXPECT_EQ(days[i].second, 0) << days[i].first;
    }
}

} // namespace
