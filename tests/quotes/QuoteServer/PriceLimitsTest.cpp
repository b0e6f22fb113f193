// 涨停 and 跌停 as the exchanges set them: 昨收 × 1.1 and × 0.9 rounded half up to the price's tick,
// in the quotes (base info, list rows, the order book) as in the fixture's own limits, which the
// broker takes.
#include "peers/RawClient.h"

#include "DataBase/ComAPI.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <gtest/gtest.h>

using peers::MarketFixture;

namespace {

TEST(PriceLimitsTest, ThePreviousCloseTimesElevenAndNineTenthsRoundedHalfUpToTheTick) {
    struct Case {
        const char *name;
        int32_t close, up, down; // scaled by the price's decimals
    } cases[] = {
        {"8.26: the issue's stock", 826, 909, 743},
        {"招商银行 at 11.57", 1157, 1273, 1041},
        {"10.00: exact tenths", 1000, 1100, 900},
        {"8.25: 10 % lands on half a tick (9.075, 7.425), rounded up", 825, 908, 743},
        {"11.55: half a tick again (12.705, 10.395)", 1155, 1271, 1040},
        {"a fund at 1.617 (three decimals): 1.7787, 1.4553", 1617, 1779, 1455},
        {"a fund at 1.005: 1.1055, 0.9045, both half a tick", 1005, 1106, 905},
        {"a fund at 2.345: 2.5795, 2.1105", 2345, 2580, 2111},
        {"0.01, the smallest price: 0.011 and 0.009 round to 0.01", 1, 1, 1},
        {"0.05: 0.055 and 0.045 round half up", 5, 6, 5},
        {"上证指数 at 2156.32", 215632, 237195, 194069},
        {"深证成指 at 8627.45", 862745, 949020, 776471},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MarketFixture::PriceLimits limits = MarketFixture::limitsOf(c.close);
        EXPECT_EQ(limits.up, c.up) << "涨停";
        EXPECT_EQ(limits.down, c.down) << "跌停";
    }
}

// The server's 昨收 of a day, its limits in the base info (2939), the list row's and the book's.
TEST(PriceLimitsTest, TheQuotesBookAndBrokerLimitsAreTheRoundedOnes) {
    peers::QuoteServer server(0, MarketFixture::standard());
    RawClient client(server.port());
    MarketFixture market = server.market();
    int rounded = 0;
    for (const peers::Security &security : market.securities()) {
        SCOPED_TRACE(security.fullCode());
        base::Data body;
        ComAPI::WriteString(body, security.fullCode());
        client.send(1, 2939, body);
        std::optional<std::vector<uint8_t>> frame = client.frame();
        ASSERT_TRUE(frame);
        uint32_t pos = NTDataPageHead::read(*frame)->headerLength();
        ComAPI::ReadString(*frame, pos);
        ComAPI::ReadString(*frame, pos);
        pos += 4;
        int32_t close = ComAPI::ReadInt(*frame, pos);
        int32_t up = ComAPI::ReadInt(*frame, pos), down = ComAPI::ReadInt(*frame, pos);
        int64_t wide = close;
        EXPECT_EQ(close, market.previousClose(security));
        EXPECT_EQ(up, int32_t((wide * 11 + 5) / 10)) << "涨停 of 昨收 " << close;
        EXPECT_EQ(down, int32_t((wide * 9 + 5) / 10)) << "跌停 of 昨收 " << close;
        rounded += up != close + close / 10 || down != close - close / 10;
        MarketFixture::PriceLimits limits = market.limits(security);
        EXPECT_EQ(limits.up, up) << "the broker's 涨停 is the quotes'";
        EXPECT_EQ(limits.down, down);
        peers::QuoteRow row = peers::QuoteRow::of(market, security, false);
        EXPECT_EQ(row.upLimit, up);
        EXPECT_EQ(row.downLimit, down);
        // The book offers no level beyond the limits, and reaches them when the last price is near.
        peers::OrderBook book = peers::QuoteRow::book(market, security);
        for (int i = 0; i < peers::OrderBook::Levels; ++i) {
            EXPECT_LE(book.askPrice[size_t(i)], up);
            if (book.bidPrice[size_t(i)] > 0) {
                EXPECT_GE(book.bidPrice[size_t(i)], down);
            }
        }
        int32_t last = market.quote(security).last;
        if (last > 0 && last < up && up - last <= peers::OrderBook::Levels) {
            EXPECT_EQ(book.askPrice[size_t(up - last - 1)], up) << "the 涨停 itself is a level";
        }
    }
    EXPECT_GT(rounded, 10) << "many of the market's closes are a tick off when cut rather than rounded";
}

} // namespace
