#include "BrokerBookFixture.h"

#include "loopback/broker/TradeBookFields.h"

#include <cmath>
#include <set>

namespace tradequery {
namespace {

TEST_F(BrokerBookTest, ABuyFreezesMoneyACancelReleasesItAndAFillMovesItIntoHoldings) {
    EXPECT_EQ(available(), "100000.00");
    order("600036", "10.00", "1000", 0);
    EXPECT_EQ(available(), "90000.00") << "the buy's money is frozen";
    ASSERT_TRUE(book->order("E0"));
    db->IO_TradeNetData()->RequestDisentrust(std::monostate(), "600036", "", "0", "E0", "", "1");
    settle();
    EXPECT_EQ(available(), "100000.00") << "the cancel releases it";
    EXPECT_EQ(book->fillOpenOrders(), 0) << "a cancelled order never fills";

    order("600036", "10.00", "1000", 0);
    EXPECT_EQ(book->fillOpenOrders(), 1);
    EXPECT_EQ(available(), "90000.00");
    std::vector<std::string> held = holdings();
    EXPECT_NE(std::find(held.begin(), held.end(), "600036:1000:0:0"), held.end())
        << "held, sellable from the next trading day";

    order("600000", "12.00", "400", 1);
    held = holdings();
    EXPECT_NE(std::find(held.begin(), held.end(), "600000:5000:400:4600"), held.end())
        << "a sell freezes its shares";
    book->fillOpenOrders();
    EXPECT_EQ(available(), "94800.00") << "the sale's money arrives when it fills";
    held = holdings();
    EXPECT_NE(std::find(held.begin(), held.end(), "600000:4600:0:4600"), held.end());
}

TEST_F(BrokerBookTest, AFilledBuyAddsWhatItPaidToTheCostShownToTheNearestCent) {
    ASSERT_EQ(book->holding("600000")->volume, 5000);
    ASSERT_EQ(book->holding("600000")->paidThousandths, 5000 * 8120);
    order("600000", "8.58", "100", 0);
    EXPECT_EQ(book->fillOpenOrders(), 1);
    EXPECT_EQ(book->holding("600000")->paidThousandths, 5000 * 8120 + 100 * 8580);
    // 5000 at 8.12 and 100 at 8.58: 8.129 a share, a stock's cost shown in whole cents.
    std::vector<std::string> shown = costs();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "600000 5100 at 8.13"), shown.end());
}

TEST_F(BrokerBookTest, OrdersBeyondTheFundsOrTheSellableSharesAreRefused) {
    order("600036", "100.00", "2000", 0);
    order("600000", "8.00", "6000", 1);
    EXPECT_FALSE(book->order("E0")) << "no order was taken";
    EXPECT_EQ(gateway->received(11116).size(), 2u);
    EXPECT_EQ(available(), "100000.00");
    EXPECT_EQ(book->holding("600000")->frozen, 0);
    EXPECT_EQ(book->fillOpenOrders(), 0);
}

// The broker refuses what the exchange would, with its reason, and freezes nothing for it. The limits
// are those of the quotes date's previous close, as the order panel shows them.
TEST_F(BrokerBookTest, OrdersBeyondTheDaysLimitsOrOfOddLotsAreRefusedWithTheBrokersReason) {
    const peers::Security &spdb = trade600000(peers::MarketFixture::CloseMinute);
    peers::MarketFixture::PriceLimits limits = market.limits(spdb);
    std::string last = price(market.quote(spdb).last);
    ASSERT_LT(limits.up, 9999);
    struct Case {
        const char *name;
        std::string code, price, volume;
        int side;
        const char *reason;
    } cases[] = {
        {"a sell far above the market", "600000", "99.99", "100", 1, peers::TradeAccountBook::kAboveUpLimit},
        {"a buy a tick above the 涨停", "600000", price(limits.up + 1), "100", 0,
         peers::TradeAccountBook::kAboveUpLimit},
        {"a sell a tick above the 涨停", "600000", price(limits.up + 1), "100", 1,
         peers::TradeAccountBook::kAboveUpLimit},
        {"a buy a tick below the 跌停", "600000", price(limits.down - 1), "100", 0,
         peers::TradeAccountBook::kBelowDownLimit},
        {"a sell a tick below the 跌停", "600000", price(limits.down - 1), "100", 1,
         peers::TradeAccountBook::kBelowDownLimit},
        {"a buy of an odd lot", "600000", last, "150", 0, peers::TradeAccountBook::kOddLotBuy},
        {"a code the market does not trade", "609999", "10.00", "100", 0,
         peers::TradeAccountBook::kUnknownCode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(order(c.code, c.price, c.volume, c.side), std::string("refused ") + c.reason);
        EXPECT_EQ(available(), "100000.00");
        EXPECT_EQ(book->holding("600000")->frozen, 0);
        EXPECT_EQ(book->holding("600000")->volume, 5000);
    }
    EXPECT_FALSE(book->order("E0")) << "no order was taken";
    EXPECT_EQ(book->fillOpenOrders(), 0);
}

// The order book the gateway sends with a security's data holds no price beyond the day's limits,
// however the day stands: a level the panel shows is one the broker takes. 浦发银行 touches 跌停 on
// the book's day.
TEST_F(BrokerBookTest, TheSecurityDataBookStaysWithinTheDaysLimits) {
    auto data = base::make<SecurityReplies>();
    auto cents = [&](int tag) {
        return int32_t(
            std::lround(std::strtod(data->heard[std::to_string(tag)].stringValue().c_str(), nullptr) * 100));
    };
    std::vector<std::string> beyond;
    for (int minute = 0; minute <= peers::MarketFixture::CloseMinute; ++minute) {
        trade600000(minute);
        db->IO_TradeNetData()->RequestStockInfo(data, 1, "600000");
        settle();
        ASSERT_TRUE(data->heard.dict()) << minute;
        for (int tag : {1156, 1157, 1158, 1160, 1161, 1167, 1168, 1169, 1170, 1171})
            if (int32_t level = cents(tag); level != 0 && (level > cents(1172) || level < cents(1173)))
                beyond.push_back(std::to_string(minute) + ": " + std::to_string(level));
    }
    EXPECT_TRUE(beyond.empty()) << ::testing::PrintToString(beyond);
}

// A buy below the market waits and can be cancelled, its money frozen until then; an order that
// crosses the market as it comes deals at once at the market's price, within the day's limits.
TEST_F(BrokerBookTest, AnOrderWaitsForTheMarketOrDealsAtItsPrice) {
    const peers::Security &spdb = trade600000(peers::MarketFixture::CloseMinute);
    peers::MarketFixture::PriceLimits limits = market.limits(spdb);
    int32_t last = market.quote(spdb).last;
    ASSERT_GT(last - 10, limits.down);

    EXPECT_EQ(order("600000", price(last - 10), "1000", 0), "taken E0");
    EXPECT_EQ(state("E0"), "已报:0:-") << "below the market it waits";
    EXPECT_EQ(available(), price(10000000 - (last - 10) * 1000));
    EXPECT_EQ(book->fillOpenOrders(), 0) << "the market stands above it";
    cancel("E0");
    EXPECT_EQ(state("E0"), "已撤:0:-");
    EXPECT_EQ(available(), "100000.00") << "the cancel releases its money";

    EXPECT_EQ(order("600000", price(limits.up), "1000", 0), "taken E1");
    EXPECT_EQ(state("E1"), "已成:1000:" + price(last)) << "a buy above the market pays the market's price";
    EXPECT_EQ(available(), price(10000000 - last * 1000));
    EXPECT_EQ(book->holding("600000")->volume, 6000);
    // 5000 at 8.12 and 1000 at the market's price, to the nearest cent.
    EXPECT_EQ(book->holding("600000")->paidThousandths, 5000 * 8120 + 1000 * last * 10);

    EXPECT_EQ(order("600000", price(limits.down), "2000", 1), "taken E2");
    EXPECT_EQ(state("E2"), "已成:2000:" + price(last)) << "a sell below the market gets the market's price";
    EXPECT_EQ(available(), price(10000000 + last * 1000));
    EXPECT_EQ(book->holding("600000")->volume, 4000);
    EXPECT_EQ(book->holding("600000")->frozen, 0);
}

// 可买, the money a buy freezes and what its deal charges follow one rule: a buy freezes its amount
// rounded up to the cent, 可买 counts the lots whose frozen money the funds cover, and the deal
// charges its amount to the nearest cent at its own price or a better one. The last lot 可买 allows
// never leaves the funds below zero, however many decimals the price has. Each case starts with
// funds that cover the order at its price rounded to the cent, and no more.
TEST_F(BrokerBookTest, TheLastLotCanBuyAllowsNeverOverdrawsTheFunds) {
    market = peers::MarketFixture::whole();
    struct Case {
        const char *code;
        int ticksAbove; // 0: dealt at its own price; above the market: dealt at the market's
        long volume;    // the shares the funds are made for
    } cases[] = {{"SH510300", 0, 40500}, {"SH510300", 3, 40500}, {"SZ159901", 0, 2900}, {"SZ159901", 1, 2900},
                 {"SH510050", 0, 12300}, {"SH600000", 0, 1000},  {"SZ000001", 2, 3000}};
    auto canBuy = [&](const std::string &code, int exchange, const std::string &own) {
        auto heard = base::make<SecurityReplies>();
        db->IO_TradeNetData()->RequestCanBuySellVol(heard, exchange == 1 ? 3 : 2, "", exchange, code, own,
                                                    available(), 0);
        settle();
        return std::atol(heard->heard["1061"].stringValue().c_str());
    };
    auto buy = [&](const std::string &code, int exchange, const std::string &own, long volume) {
        size_t heard = replies->heard.size();
        db->IO_TradeNetData()->RequestBuySell(replies, exchange == 1 ? 3 : 2, "", exchange, code, own,
                                              std::to_string(volume), 0);
        settle();
        return replies->heard.size() > heard ? replies->heard.back() : "unanswered";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + std::string(" ") + std::to_string(c.ticksAbove) + " ticks above");
        const peers::Security &security = *market.find(c.code);
        // A minute whose price is no whole cent, for a price of thousandths.
        market.setMinute(peers::MarketFixture::CloseMinute);
        for (int minute = peers::MarketFixture::CloseMinute;
             security.decimal == 3 && market.quote(security).last % 10 == 0;)
            market.setMinute(--minute);
        book.reset();
        book = std::make_unique<peers::TradeAccountBook>(*gateway, today);
        book->setMarket(market);
        book->trade();
        int32_t last = market.quote(security).last,
                scale = peers::MarketFixture::priceScale(security.decimal);
        int32_t own = std::min(last + c.ticksAbove, market.limits(security).up);
        char ownText[16];
        std::snprintf(ownText, sizeof ownText, "%d.%0*d", own / scale, security.decimal, own % scale);
        long funds = c.volume * ((long(own) * 100 + scale / 2) / scale);
        long move = funds - book->funds(0);
        db->IO_TradeNetData()->RequestTransfer(replies, move > 0 ? 0 : 1, "1002", "pw", "pw",
                                               price(int32_t(std::labs(move))), 0);
        settle();
        ASSERT_EQ(book->funds(0), funds);

        std::string code = std::string(c.code).substr(2);
        int exchange = c.code[1] == 'H' ? 1 : 2;
        long volume = canBuy(code, exchange, ownText);
        ASSERT_GT(volume, 0);
        EXPECT_EQ(buy(code, exchange, ownText, volume + 100),
                  std::string("refused ") + peers::TradeAccountBook::kNoFunds)
            << "the lot after the last";
        EXPECT_EQ(buy(code, exchange, ownText, volume), "taken E0");
        std::optional<std::map<int, std::string>> order = book->order("E0");
        ASSERT_TRUE(order);
        EXPECT_EQ(order->at(1044), "已成");
        int32_t dealt = std::lround(std::stod(order->at(1048)) * scale);
        EXPECT_EQ(dealt, last) << "dealt at the market's price";
        EXPECT_EQ(book->funds(0), funds - (long(dealt) * volume * 100 + scale / 2) / scale)
            << "charged its amount to the nearest cent";
        EXPECT_GE(book->funds(0), 0);
        EXPECT_NE(available().front(), '-') << "可用 shown below zero";
    }
}

// As the day moves, an order that waited deals at its own price in the minute the market reaches it.
TEST_F(BrokerBookTest, AnOrderThatWaitedDealsAtItsOwnPriceWhenTheMarketReachesIt) {
    struct Case {
        const char *name;
        int side;
        int direction; // of the market's move that reaches the order
    } cases[] = {{"a buy below the market", 0, -1}, {"a sell above it", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->trade();
        // The first minute from the live start after which the day goes a tick beyond both that
        // minute's price and the next one's: the order is placed there at that price, and `minutes`
        // later the market reaches it.
        int start = peers::DayClock::LiveStartMinute - 1, minutes = 0;
        int32_t own = 0;
        while (minutes == 0 && ++start < peers::MarketFixture::CloseMinute - 2) {
            peers::MarketFixture now = market, ahead = market;
            now.setMinute(start);
            ahead.setMinute(start + 1);
            const peers::Security &spdb = *now.find("SH600000");
            own = c.direction *
                      std::max(c.direction * now.quote(spdb).last, c.direction * ahead.quote(spdb).last) +
                  c.direction;
            for (int m = 2; start + m <= peers::MarketFixture::CloseMinute && minutes == 0; ++m) {
                ahead.step();
                if ((ahead.quote(spdb).last - own) * c.direction >= 0)
                    minutes = m;
            }
        }
        ASSERT_GT(minutes, 0) << "the day never goes beyond its price";
        const peers::Security &spdb = trade600000(start);
        book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
        peers::MarketFixture ahead = market;
        for (int m = 0; m < minutes; ++m)
            ahead.step();

        ASSERT_GT(minutes, 1) << "it waits a minute at least";
        long funds = book->funds(0);
        EXPECT_EQ(order("600000", price(own), "100", c.side), "taken E0");
        driver.advance((minutes - 1) * peers::DayClock::LiveSecondsPerMinute);
        available();
        EXPECT_EQ(state("E0"), "已报:0:-") << "not reached in " << minutes - 1 << " minutes";
        driver.advance(peers::DayClock::LiveSecondsPerMinute);
        available();
        EXPECT_EQ(state("E0"), "已成:100:" + price(own))
            << "reached in the minute quoting " << price(ahead.quote(spdb).last);
        EXPECT_EQ(book->funds(0), funds + (c.side == 0 ? -own : own) * 100);
        book->moveWith(nullptr, 0);
    }
}

// The gateway's day is the market's: when it turns, the order open at the close is cancelled and
// releases its money, it never deals on the new day, today's lists start empty and the day before's
// orders and deals are found in the history of their date.
TEST_F(BrokerBookTest, TheDayTurnsWithTheMarketEndingWhatIsOpen) {
    const peers::Security &spdb = trade600000(peers::MarketFixture::CloseMinute - 1);
    book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
    peers::MarketFixture::PriceLimits limits = market.limits(spdb);
    int32_t last = market.quote(spdb).last;
    ASSERT_EQ(order("600000", price(limits.up), "100", 0), "taken E0");
    ASSERT_EQ(order("600000", price(limits.down), "1000", 0), "taken E1");
    ASSERT_EQ(state("E1"), "已报:0:-");
    std::string closed = std::to_string(market.quotesDate());
    std::string shownClosed = closed.substr(0, 4) + "-" + closed.substr(4, 2) + "-" + closed.substr(6, 2);

    auto entrusts = TradeDataLayerBase::create<EntrustQueryData>("EntrustQueryNotify");
    auto deals = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
    entrusts->setDelegate(recorder);
    deals->setDelegate(recorder);
    // The numbers of the rows the last query showed, each with its state or deal price.
    auto shown = [&](const char *field) {
        settle();
        std::vector<std::string> rows;
        for (const base::Value &row : recorder->lastRows.value_or(base::Array()))
            rows.push_back(row["1042"].stringValue() + ":" + row[field].stringValue());
        recorder->lastRows.reset();
        return rows;
    };
    using Rows = std::vector<std::string>;
    entrusts->SearchEntrust(shownDay(0), shownDay(0));
    EXPECT_EQ(shown("1043"), (Rows{"E0:已成", "E1:已报"}));

    // The close's minute, then the next weekday's opening minute.
    driver.advance(2 * peers::DayClock::LiveSecondsPerMinute);
    EXPECT_EQ(available(), price(10000000 - last * 100)) << "the open buy's money is released";
    EXPECT_EQ(state("E1"), "none") << "no longer today's";
    entrusts->SearchEntrust(shownDay(0), shownDay(0));
    EXPECT_EQ(shown("1043"), Rows{});
    deals->SearchDeal(shownDay(0), shownDay(0));
    EXPECT_EQ(shown("1048"), Rows{});
    entrusts->SearchEntrust(shownClosed, shownClosed);
    EXPECT_EQ(shown("1043"), (Rows{"E0:已成", "E1:已撤"}));
    deals->SearchDeal(shownClosed, shownClosed);
    EXPECT_EQ(shown("1048"), Rows{"E0:" + price(last)});

    // An hour into the new day, whatever its prices.
    driver.advance(60 * peers::DayClock::LiveSecondsPerMinute);
    EXPECT_EQ(available(), price(10000000 - last * 100));
    EXPECT_EQ(book->holding("600000")->volume, 5100) << "the ended order never deals";
    deals->SearchDeal(shownDay(0), shownDay(0));
    EXPECT_EQ(shown("1048"), Rows{});
    entrusts->SearchEntrust(shownClosed.substr(0, 8) + "01", shownClosed); // not the history on show
    EXPECT_EQ(shown("1043"), (Rows{"E0:已成", "E1:已撤"}));
}

// The holdings are worth what the market quotes: their latest price, market value and floating profit
// follow the quote server's price model minute by minute as the day moves with the clock.
TEST_F(BrokerBookTest, HoldingsAreValuedAtTheMovingMarketsPrices) {
    peers::MarketFixture quotes = peers::MarketFixture::standard();
    quotes.setMinute(peers::DayClock::LiveStartMinute);
    book->setMarket(quotes);
    book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
    auto cents = [](const base::Value &text) { return std::lround(std::stod(text.stringValue()) * 100); };
    std::vector<long> floating;
    for (int minutes : {0, 1, 40}) {
        SCOPED_TRACE(minutes);
        driver.advance(minutes * peers::DayClock::LiveSecondsPerMinute);
        for (int i = 0; i < minutes; ++i)
            quotes.step();
        money->reqHold();
        settle();
        long value = 0, cost = 0;
        std::optional<base::Array> rows = money->getDataArrayOfCurrentPage();
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 4u);
        for (const base::Value &row : *rows) {
            std::string code = row["1036"].stringValue();
            const peers::Security *security = quotes.find((code[0] == '6' ? "SH" : "SZ") + code);
            ASSERT_TRUE(security) << code;
            long last = quotes.quote(*security).last;
            EXPECT_EQ(cents(row["1181"]), last) << code << " at the quote, not at its cost";
            value += last * std::stol(row["1060"].stringValue());
            cost += cents(row["1062"]) * std::stol(row["1060"].stringValue());
        }
        available();
        const base::Value &rmb = (*recorder->funds)[0];
        EXPECT_EQ(cents(rmb["1065"]), value);
        EXPECT_EQ(cents(rmb["1064"]), value - cost);
        EXPECT_EQ(cents(rmb["1087"]), cents(rmb["1077"]) + value);
        floating.push_back(value - cost);
    }
    EXPECT_NE(floating.front(), 0);
    EXPECT_NE(floating.front(), floating.back()) << "the profit moves with the day";
}

// A security quoted in thousandths (a fund, a Shanghai B share) keeps them in its holding's cost and
// price, and its value counts them: a buy or a sell dealt at the market's price moves money into or
// out of the holding and leaves the total assets of its currency as they were.
TEST_F(BrokerBookTest, ThousandthsStayInTheCostPriceAndValueOfAHolding) {
    using peers::bookfields::decimalText;
    struct Case {
        const char *code, *holder;
        int accountType, currency;
    } cases[] = {{"510050", "A880001", 3, 0}, {"900901", "C880001", 5, 1}};
    peers::MarketFixture whole = peers::MarketFixture::whole();
    auto cents = [](const base::Value &text) { return std::lround(std::stod(text.stringValue()) * 100); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const peers::Security &security = *whole.find(std::string("SH") + c.code);
        ASSERT_EQ(security.decimal, 3);
        // A minute whose price is no whole number of cents.
        int minute = peers::MarketFixture::CloseMinute;
        whole.setMinute(minute);
        while (whole.quote(security).last % 10 == 0)
            whole.setMinute(--minute);
        const int32_t last = whole.quote(security).last;
        book->setMarket(whole);
        book->setBanks({{"1001", "工商银行", 0, 0, 0, 0}, {"1003", "中国银行", 1, 0, 0, 0}});
        book->trade();
        // 2000 shares held from before today, bought 3 thousandths below the market.
        book->setHolding(c.holder, c.code, {security.name, 2000, 0, 2000L * (last - 3), 0});

        // The holding as 持仓 shows it, and the available funds, market value and total assets of its
        // currency as 资金股份 does, in cents.
        struct Shown {
            std::string held;
            long available = 0, value = 0, total = 0;
        };
        auto shown = [&] {
            Shown out;
            money->reqHold();
            settle();
            for (const base::Value &row : money->getDataArrayOfCurrentPage().value_or(base::Array()))
                if (row["1036"].stringValue() == c.code)
                    out.held = row["1060"].stringValue() + " at cost " + row["1062"].stringValue() +
                               ", price " + row["1181"].stringValue();
            available();
            for (const base::Value &row : recorder->funds.value_or(base::Array()))
                if (row["1028"].stringValue() == std::to_string(c.currency))
                    out = {out.held, cents(row["1078"]), cents(row["1065"]), cents(row["1087"])};
            return out;
        };
        auto held = [&](int volume, int32_t cost) {
            return std::to_string(volume) + " at cost " + decimalText(cost, 3) + ", price " +
                   decimalText(last, 3);
        };
        const long amount = peers::bookfields::amountCents(last, 3, 1000);
        Shown before = shown();
        EXPECT_EQ(before.held, held(2000, last - 3));

        // A buy above the market deals at once at the market's price.
        ASSERT_EQ(placed(c.accountType, c.holder, 1, c.code, decimalText(last + 1, 3), "1000", 0),
                  "taken E0");
        EXPECT_EQ(state("E0"), "已成:1000:" + decimalText(last, 3));
        Shown bought = shown();
        EXPECT_EQ(bought.held, held(3000, last - 2)) << "2000 at 3 thousandths below, 1000 at the price";
        EXPECT_EQ(bought.available, before.available - amount);
        EXPECT_EQ(bought.value, before.value + amount);
        EXPECT_EQ(bought.total, before.total) << "paid what the shares are worth";

        // A sell below the market deals at once at the market's price too.
        ASSERT_EQ(placed(c.accountType, c.holder, 1, c.code, decimalText(last - 1, 3), "1000", 1),
                  "taken E1");
        EXPECT_EQ(state("E1"), "已成:1000:" + decimalText(last, 3));
        Shown sold = shown();
        EXPECT_EQ(sold.held, held(2000, last - 2)) << "a sell leaves the cost";
        EXPECT_EQ(sold.available, before.available);
        EXPECT_EQ(sold.value, before.value);
        EXPECT_EQ(sold.total, before.total);
    }
}

// What the book holds from before it are trades a broker recorded: securities of the market under
// their names, whole lots at prices within their day's range and on the tick, newest day first, the
// orders and their deals alike, adding up to the holdings the account starts with at their cost; and
// transfers with the banks the account has linked.
TEST_F(BrokerBookTest, TheHistoryBeforeTheBookIsTheTradesThatMadeItsHoldings) {
    market.setMinute(peers::MarketFixture::CloseMinute);
    book->setMarket(market);
    std::vector<peers::TradeAccountBook::BankRow> banks = {{"1001", "工商银行", 0, 1, 2, 1},
                                                           {"1003", "中国银行", 1, 0, 2, 1}};
    book->setBanks(banks);
    book->trade();
    std::vector<std::map<int, std::string>> orders = book->rows(11136), deals = book->rows(11142);
    ASSERT_FALSE(deals.empty());
    ASSERT_EQ(orders.size(), deals.size());
    std::vector<std::string> faults;
    std::map<std::string, long> shares, bought, boughtCents;
    std::string newer = std::to_string(market.quotesDate());
    for (size_t i = 0; i < deals.size(); ++i) {
        std::map<int, std::string> deal = deals[i];
        std::string code = deal[1036], date = deal[peers::TradeAccountBook::kDealDate], dealt = deal[1048];
        std::string seen = code + " " + date + " " + deal[1040] + " at " + dealt + ": ";
        const peers::Security *security = market.find((code[0] == '6' ? "SH" : "SZ") + code);
        if (!security) {
            faults.push_back(seen + "not of the market");
            continue;
        }
        if (deal[1037] != security->name)
            faults.push_back(seen + "named " + deal[1037]);
        long volume = std::stol(deal[1040]);
        if (volume <= 0 || volume % 100 != 0 || deal[1047] != deal[1040])
            faults.push_back(seen + "not whole lots, or not all dealt");
        if (date > newer || date == std::to_string(market.quotesDate()))
            faults.push_back(seen + "not before " + newer);
        newer = date;
        peers::Candle day = peers::MarketFixture::dayCandle(*security, std::stoi(date));
        int32_t price = int32_t(std::lround(std::stod(dealt) * 100));
        if (dealt.size() != dealt.find('.') + 3 || price < day.low || price > day.high || day.volume <= 0)
            faults.push_back(seen + "beyond the day's " + BrokerBookTest::price(day.low) + "–" +
                             BrokerBookTest::price(day.high));
        std::map<int, std::string> order = orders[i];
        if (order[1042] != deal[1042] || order[1041] != dealt || order[1044] != "已成" ||
            order[peers::TradeAccountBook::kOrderDate] != date)
            faults.push_back(seen + "its order is not the deal's");
        bool buy = deal[1026] == "0";
        shares[code] += buy ? volume : -volume;
        if (buy) {
            bought[code] += volume;
            boughtCents[code] += price * volume;
        }
    }
    std::string later = std::to_string(market.quotesDate());
    std::vector<std::map<int, std::string>> transfers = book->rows(11124);
    EXPECT_FALSE(transfers.empty());
    for (std::map<int, std::string> transfer : transfers) {
        std::string date = transfer[peers::TradeAccountBook::kDealDate];
        std::string seen = "transfer " + date + " with " + transfer[1186] + " " + transfer[1187] + ": ";
        auto bank = std::find_if(banks.begin(), banks.end(),
                                 [&](const auto &bank) { return bank.code == transfer[1186]; });
        if (bank == banks.end() || bank->name != transfer[1187] ||
            std::to_string(*bank->currency) != transfer[1028])
            faults.push_back(seen + "not a linked bank in its currency");
        if (date > later || date == std::to_string(market.quotesDate()))
            faults.push_back(seen + "not before " + later);
        later = date;
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    ASSERT_EQ(shares.size(), 4u);
    for (const auto &[code, volume] : shares) {
        SCOPED_TRACE(code);
        std::optional<peers::TradeAccountBook::Holding> held = book->holding(code);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->volume, volume);
        EXPECT_EQ(held->sellable(), volume);
        // The average of what the buys paid: a sell takes its shares' part of it to the thousandth.
        EXPECT_NEAR(double(held->paidThousandths) / double(volume),
                    double(boughtCents[code]) * 10 / double(bought[code]), 1.0);
    }
}

// The history before the book is the whole story of the account's money: in every currency, what
// the transfers brought in less what they took out, less what the trades paid and plus what they
// brought, is what its funds hold. A currency no linked bank is in holds nothing.
TEST_F(BrokerBookTest, EveryCurrencysSeededHistoryAddsUpToItsFunds) {
    market.setMinute(peers::MarketFixture::CloseMinute);
    book->setMarket(market);
    struct Case {
        const char *name;
        std::vector<peers::TradeAccountBook::BankRow> banks;
    } cases[] = {
        {"a bank in each currency",
         {{"1003", "中国银行", 1, 0, 2, 1},
          {"1004", "汇丰银行", 2, 0, 2, 1},
          {"1001", "工商银行", 0, 1, 2, 1}}},
        {"the stand-alone gateway's banks", peers::TradeAccountBook::linkedBanks()},
        {"renminbi banks only", peers::TradeAccountBook::standardBanks()},
    };
    auto cents = [](const std::string &amount) { return std::lround(std::stod(amount) * 100); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->setBanks(c.banks);
        book->trade();
        std::map<int, long> history{{0, 0}, {1, 0}, {2, 0}};
        for (std::map<int, std::string> transfer : book->rows(11124))
            history[std::stoi(transfer[1028])] += (transfer[1193] == "0" ? 1 : -1) * cents(transfer[1192]);
        for (std::map<int, std::string> deal : book->rows(11142))
            history[0] += (deal[1026] == "0" ? -1 : 1) * cents(deal[1048]) * std::stol(deal[1047]);
        std::set<int> banked;
        for (const auto &bank : c.banks)
            banked.insert(bank.currency.value_or(0));
        for (const auto &[currency, added] : history) {
            SCOPED_TRACE("currency " + std::to_string(currency));
            EXPECT_EQ(added, book->funds(currency));
            if (banked.count(currency)) {
                EXPECT_GT(book->funds(currency), 0);
            }
        }
    }
}

// The columns the login reply titles for a reply that no row of `rows` carries.
std::vector<std::string> untitledColumns(TradeNetDataCenter &center, int replyID, const base::Array &rows) {
    std::vector<std::string> missing;
    auto columns = center.IO_TableTitleGroup()->getTableColumnArray(replyID);
    if (!columns)
        return {"no title for " + std::to_string(replyID)};
    for (const TradeColumnInfo &column : *columns)
        for (const base::Value &row : rows)
            if (!row.dict() || !row.dict()->has(column.columnID))
                missing.push_back(column.columnID);
    return missing;
}

TEST_F(BrokerBookTest, TheLoginTitlesTheColumnsOfEveryQueryAndTheRowsCarryThem) {
    TradeNetDataCenter &center = *db->IO_TradeNetData();
    for (int reply : {11105, 11133, 11135, 11137, 11141, 11143, 11147})
        EXPECT_TRUE(center.IO_TableTitleGroup()->getTableTitle(reply)) << reply;

    order("600036", "10.00", "1000", 0);
    EXPECT_EQ(book->fillOpenOrders(), 1);
    order("600016", "5.00", "1000", 0);
    available();
    ASSERT_TRUE(recorder->funds);
    EXPECT_EQ(untitledColumns(center, 11105, *recorder->funds), std::vector<std::string>{});
    money->reqHold();
    settle();
    EXPECT_EQ(untitledColumns(center, 11147, money->getDataArrayOfCurrentPage().value_or(base::Array())),
              std::vector<std::string>{});

    // The funds add up: the balance holds the frozen buy, the total the holdings at cost.
    const base::Value &rmb = (*recorder->funds)[0];
    auto amount = [&](const char *field) { return std::stod(rmb[field].stringValue()); };
    EXPECT_EQ(rmb["1028"].stringValue(), "0");
    EXPECT_DOUBLE_EQ(amount("1077"), amount("1078") + 5000) << "the open buy's money is frozen";
    EXPECT_DOUBLE_EQ(amount("1087"), amount("1077") + amount("1065"));
    EXPECT_GT(amount("1065"), 10000.0);

    auto transfer = TradeDataLayerBase::create<TradeTransferData>("BrokerBookTransfer");
    transfer->setDelegate(recorder);
    transfer->reqBankList();
    settle();
    ASSERT_FALSE(recorder->banks.empty());
    for (const base::Value &bank : recorder->banks)
        EXPECT_EQ(bank["1028"].stringValue(), "0") << bank["1186"].stringValue();
}

} // namespace
} // namespace tradequery
