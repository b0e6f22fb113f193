// A trade's buying and selling orders are classed by their amounts (小单 under 4万元, 中单 to 20万, 大单
// to 100万, 特大单 over), each side by its own orders, and the big-order lists, a stock's and a
// market's, list only trades that are big by their own amount: no "大笔卖出 19手".
#include "ServerReply.h"
#include "peers/RawClient.h"

#include "DataBase/ComAPI.h"
#include "loopback/market/DayRecord.h"
#include "loopback/quote/QuoteServer.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using peers::MarketFixture;
using peers::QuoteServer;
using peers::Security;

namespace {

// The least amount in 元 of each class (an order of 特大单 is over it).
constexpr double MediumOrder = 40000, BigOrder = 200000, HugeOrder = 1000000;

int classOf(double amount) {
    return amount > HugeOrder      ? peers::HugeSize
           : amount >= BigOrder    ? peers::BigSize
           : amount >= MediumOrder ? peers::MediumSize
                                   : peers::SmallSize;
}

// What a trade of `volume` 手 at a scaled price moves, in 元.
double amountOf(const Security &security, int32_t price, int64_t volume) {
    return double(price) / MarketFixture::priceScale(security.decimal) * double(volume) * 100;
}

// A listed big order: its kind, minute (HHMM) and volume.
struct Listed {
    std::string code;
    int kind = 0, time = 0;
    int32_t volume = 0;
};

class OrderSizeTest : public ::testing::Test {
protected:
    OrderSizeTest() {
        server.addAccount("l2", "pw", QuoteServer::Level2Right);
        login(client, "l2", "pw");
        server.setMarketMinute(MarketFixture::CloseMinute);
    }

    Body ask(uint16_t type, const base::Data &body) { return ::ask(client, type, body); }

    // 浦发银行, 平安银行 and the share that trades the most money of the day, whose trades are an
    // index heavyweight's.
    std::vector<Security> subjects() {
        MarketFixture market = server.market();
        std::vector<Security> out;
        const Security *heaviest = nullptr;
        for (const Security &s : market.securities())
            if (s.type == MarketFixture::StockType && !s.suspended &&
                (!heaviest || market.quote(s).amount > market.quote(*heaviest).amount))
                heaviest = &s;
        for (const char *code : {"SH600000", "SZ000001"})
            out.push_back(*market.find(code));
        out.push_back(*heaviest);
        return out;
    }

    // The day's ticks of a stock by minute (HHMM): price and volume.
    std::multimap<int, std::pair<int32_t, int32_t>> ticks(const std::string &code) {
        base::Data body;
        ComAPI::WriteString(body, code);
        ComAPI::WriteInt(body, 0);
        ComAPI::WriteShort(body, 30000);
        Body reply = ask(2970, body);
        reply.num(1);
        reply.i32();
        std::multimap<int, std::pair<int32_t, int32_t>> out;
        for (int i = 0, n = reply.num(2); i < n; ++i) {
            int32_t time = reply.i32(), price = int32_t(uint32_t(reply.i32()) & 0x7FFFFFFF),
                    volume = reply.i32();
            out.emplace(time / 100, std::pair{price, volume});
        }
        return out;
    }

    std::vector<Listed> stockOrders(const std::string &code) {
        base::Data body;
        ComAPI::WriteString(body, code);
        ComAPI::WriteShort(body, 0);
        ComAPI::WriteShort(body, 30000);
        Body reply = ask(2976, body);
        reply.pos += 14 * 2 + 2;
        std::vector<Listed> out;
        for (int i = 0, n = reply.num(2); i < n; ++i) {
            Listed order{code, reply.num(1)};
            order.time = reply.num(2);
            order.volume = reply.i32();
            out.push_back(order);
        }
        return out;
    }

    std::vector<Listed> marketOrders(const char *prefix) {
        base::Data body;
        ComAPI::WriteString(body, prefix);
        ComAPI::WriteShort(body, 0);
        ComAPI::WriteShort(body, 30000);
        Body reply = ask(2977, body);
        std::vector<Listed> out;
        if (reply.atEnd())
            return out;
        reply.num(2);
        for (int i = 0, n = reply.num(2); i < n; ++i) {
            Listed order{reply.str()};
            reply.str();
            order.kind = reply.num(1);
            order.time = reply.num(2);
            order.volume = reply.i32();
            out.push_back(order);
        }
        return out;
    }

    QuoteServer server{0, MarketFixture::standard()};
    RawClient client{server.port()};
};

// Each side of a trade is one order at least the trade (larger when it goes on filling over other
// trades) or many orders each smaller than it, classed by their own amount: a big buy filled against
// many small sells and the other way, so that a share whose every trade is over 100万 does not fill
// two 特大单 each time. The classes of a side are its own: neither bounded by the other's nor by the
// trade's.
TEST_F(OrderSizeTest, EachSideOfATradeIsClassedByItsOwnOrders) {
    for (const Security &s : subjects()) {
        SCOPED_TRACE(s.fullCode());
        peers::DayRecordView record = peers::recordOf(server.market(), s);
        ASSERT_FALSE(record.trades().empty());
        int smallerSide = 0, largerSide = 0, unlike = 0;
        for (const peers::Trade &trade : record.trades()) {
            double amount = amountOf(s, trade.price, trade.volume);
            int own = classOf(amount);
            SCOPED_TRACE(testing::Message()
                         << trade.time << ": " << trade.volume << "手, " << amount << "元");
            std::pair<peers::OrderSize, bool> sides[] = {{trade.buyer, trade.buyerLarger},
                                                         {trade.seller, trade.sellerLarger}};
            for (auto [size, larger] : sides) {
                if (larger)
                    EXPECT_GE(int(size), own) << "one order larger than the trade";
                else
                    EXPECT_LE(int(size), own) << "the trade's own order or many smaller ones";
                smallerSide += int(size) < own;
                largerSide += int(size) > own;
            }
            unlike += trade.buyer != trade.seller;
        }
        EXPECT_GT(smallerSide, 0) << "a side of many orders smaller than their trade";
        EXPECT_GT(largerSide, 0) << "a side of an order larger than its trade";
        EXPECT_GT(unlike * 4, int(record.trades().size())) << "the sides' classes differ often";
    }
}

// Every order a stock's big-order list (2976) and a market's (2977) name, whatever its kind, is a
// trade of over 100万元: its price from the ticks of its minute with its volume.
TEST_F(OrderSizeTest, EveryListedBigOrderIsBigByItsAmount) {
    MarketFixture market = server.market();
    std::vector<Listed> listed;
    for (const Security &s : subjects())
        for (const Listed &order : stockOrders(s.fullCode()))
            listed.push_back(order);
    size_t stocks = listed.size();
    for (const char *prefix : {"SH", "SZ"})
        for (const Listed &order : marketOrders(prefix))
            listed.push_back(order);
    std::map<std::string, std::multimap<int, std::pair<int32_t, int32_t>>> ticksOf;
    for (const Listed &order : listed) {
        SCOPED_TRACE(testing::Message() << order.code << " kind " << order.kind << " at " << order.time
                                        << ", " << order.volume << "手");
        if (!ticksOf.count(order.code))
            ticksOf[order.code] = ticks(order.code);
        auto [first, end] = ticksOf[order.code].equal_range(order.time);
        bool found = false;
        for (auto it = first; it != end; ++it) {
            if (it->second.second != order.volume)
                continue;
            found = true;
            EXPECT_GT(amountOf(*market.find(order.code), it->second.first, order.volume), HugeOrder);
        }
        EXPECT_TRUE(found) << "a trade of the minute with the order's volume";
    }
    EXPECT_GT(stocks, 0u) << "the stocks' lists name big orders";
    EXPECT_GT(listed.size(), stocks) << "the markets' lists name big orders";
}

// A market's list is a big order in up to one minute of four from the open on (fewer on a quiet
// day), picked among the members whose trades reach one: not a list that stays empty through the
// morning.
TEST_F(OrderSizeTest, AMarketsBigOrdersComeFromTheOpenOn) {
    struct Case {
        int minute;
        size_t least;
    } cases[] = {{30, 4}, {MarketFixture::CloseMinute, 20}};
    for (const Case &c : cases)
        for (const char *prefix : {"SH", "SZ"}) {
            SCOPED_TRACE(testing::Message() << prefix << " at minute " << c.minute);
            server.setMarketMinute(c.minute);
            EXPECT_GE(marketOrders(prefix).size(), c.least);
        }
}

} // namespace
