#include "BrokerBookFixture.h"

#include "loopback/broker/TradeBookFields.h"
#include "loopback/market/QuoteRow.h"

#include <map>

namespace tradequery {
namespace {

using Book = peers::TradeAccountBook;

// The rules a broker and its exchange keep that the account book trades by, its times and books,
// read back through the trade connection as the screens read them.
class BrokerRulesTest : public BrokerBookTest {
protected:
    // The rows the list function's query shows: today's orders (11134), the cancelable ones (11132),
    // the history of orders (11136) and deals (11142) of the day `shownDay`, today's deals (11140).
    base::Array rows(int funcID, const std::string &day = {}) {
        recorder->lastRows.reset();
        auto entrusts = TradeDataLayerBase::create<EntrustQueryData>("BrokerRulesEntrusts");
        auto deals = TradeDataLayerBase::create<DealQueryData>("BrokerRulesDeals");
        entrusts->setDelegate(recorder);
        deals->setDelegate(recorder);
        std::string today = shownDay(0);
        switch (funcID) {
        case 11132:
            entrusts->SearchCanDisentrust();
            break;
        case 11134:
            entrusts->SearchEntrust(today, today);
            break;
        case 11136:
            entrusts->SearchEntrust(day, day);
            break;
        case 11140:
            deals->SearchDeal(today, today);
            break;
        case 11142:
            deals->SearchDeal(day, day);
            break;
        case 11146:
            money->reqHold();
            settle();
            return money->getDataArrayOfCurrentPage().value_or(base::Array());
        }
        settle();
        EXPECT_EQ(entrusts->getCurrentReqType() + deals->getCurrentReqType(), funcID) << "the list asked";
        return recorder->lastRows.value_or(base::Array());
    }
    // The field of the row of an order number in a list; "none" without that row.
    std::string field(int funcID, const std::string &number, const char *tag, const std::string &day = {}) {
        for (const base::Value &row : rows(funcID, day))
            if (row["1042"].stringValue() == number)
                return row[tag].stringValue();
        return "none";
    }
    // "HH:MM:SS" of a trading minute's time (HHMM).
    static std::string clockTime(int32_t hhmm, int seconds) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hhmm / 100, hhmm % 100, seconds);
        return text;
    }
    // The market moved on by `minutes` as the book moves it.
    peers::MarketFixture later(int minutes) const {
        peers::MarketFixture moved = market;
        for (int i = 0; i < minutes; ++i)
            moved.step();
        return moved;
    }
};

// The A-share market settles T+1: shares bought on a day are sellable from the next trading day on.
// Until then the sellable shares leave them out and a sell beyond those is refused with the broker's
// reason, freezing nothing; once the market turns they can be sold.
TEST_F(BrokerRulesTest, SharesBoughtTodayAreSellableFromTheNextTradingDay) {
    struct Case {
        const char *name;
        int minutesLater; // from the buy to the sell
        std::string sellable;
        std::string reply; // to a sell of all 6000 shares
    } cases[] = {
        {"the same day", 1, "600000:6000:0:5000", std::string("refused ") + Book::kNotSellable},
        {"the next trading day", 4, "600000:6000:0:6000", "taken E1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->trade();
        const peers::Security &spdb = trade600000(peers::MarketFixture::CloseMinute - 3);
        book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
        ASSERT_EQ(order("600000", price(market.limits(spdb).up), "1000", 0), "taken E0");
        ASSERT_TRUE(state("E0").starts_with("已成:1000:")) << state("E0");

        driver.advance(c.minutesLater * peers::DayClock::LiveSecondsPerMinute);
        peers::MarketFixture now = later(c.minutesLater);
        std::vector<std::string> held = holdings();
        EXPECT_NE(std::find(held.begin(), held.end(), c.sellable), held.end())
            << ::testing::PrintToString(held);
        long funds = book->funds(0);
        // At the day's 跌停 the sell crosses the market: taken, it deals at once.
        EXPECT_EQ(order("600000", price(now.limits(spdb).down), "6000", 1), c.reply);
        if (c.reply.starts_with("refused")) {
            EXPECT_EQ(book->funds(0), funds) << "nothing moved";
            EXPECT_EQ(book->holding("600000")->frozen, 0) << "nothing frozen";
            EXPECT_EQ(book->holding("600000")->volume, 6000);
            EXPECT_EQ(order("600000", price(now.limits(spdb).down), "5000", 1), "taken E1")
                << "the shares held before today sell";
        } else {
            EXPECT_EQ(state("E1"), "已成:6000:" + price(now.quote(spdb).last));
            EXPECT_FALSE(book->holding("600000")) << "all sold";
            EXPECT_EQ(book->funds(0), funds + 6000L * now.quote(spdb).last);
        }
        book->moveWith(nullptr, 0);
    }
}

// What the exchange would not take the broker refuses with its reason, freezing nothing: a sell that
// leaves an odd lot (the odd shares go all at once), a price off the 0.01 tick, a suspended stock.
// The odd lot sold whole is taken.
TEST_F(BrokerRulesTest, OrdersTheExchangeWouldNotTakeAreRefusedWithTheBrokersReason) {
    // 贵州茅台 does not trade today.
    std::vector<peers::Security> securities = market.securities();
    for (peers::Security &security : securities)
        security.suspended = security.suspended || security.fullCode() == "SH600519";
    market = peers::MarketFixture(securities, market.quotesDate());
    const peers::Security &spdb = trade600000(peers::DayClock::LiveStartMinute);
    const peers::Security &moutai = *market.find("SH600519");
    std::string last = price(market.quote(spdb).last);
    std::string closed = price(market.previousClose(moutai));
    struct Case {
        const char *name;
        long held; // shares of 浦发银行 held before today
        std::string code, price, volume;
        int side;
        std::string reply;
    } cases[] = {
        {"a sell of 150 of 5800 leaving an odd lot", 5800, "600000", last, "150", 1,
         std::string("refused ") + Book::kOddLotSell},
        {"a sell of 5099 of 5100 leaving an odd lot", 5100, "600000", last, "5099", 1,
         std::string("refused ") + Book::kOddLotSell},
        {"a buy off the tick", 5000, "600000", last + "5", "100", 0,
         std::string("refused ") + Book::kOffTick},
        {"a sell off the tick", 5000, "600000", last + "5", "100", 1,
         std::string("refused ") + Book::kOffTick},
        {"a buy of a suspended stock", 5000, "600519", closed, "100", 0,
         std::string("refused ") + Book::kSuspended},
        {"a sell of a suspended stock", 5000, "600519", closed, "200", 1,
         std::string("refused ") + Book::kSuspended},
        {"a sell of 5050 of 5050, the odd lot with it", 5050, "600000", last, "5050", 1, "taken"},
        {"a sell of 150 of 5050, the odd lot with a lot", 5050, "600000", last, "150", 1, "taken"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->trade();
        book->setMarket(market);
        book->setHolding("A880001", "600000", {"浦发银行", c.held, 0, c.held * 8120});
        std::string reply = order(c.code, c.price, c.volume, c.side);
        if (c.reply == "taken") {
            EXPECT_EQ(reply, "taken E0");
            EXPECT_EQ(state("E0"), "已成:" + c.volume + ":" + last) << "at the market's price";
            continue;
        }
        EXPECT_EQ(reply, c.reply);
        EXPECT_FALSE(book->order("E0")) << "no order was taken";
        EXPECT_EQ(available(), "100000.00") << "no money frozen";
        EXPECT_EQ(book->holding("600000")->frozen, 0) << "no shares frozen";
        EXPECT_EQ(book->holding("600519")->frozen, 0);
    }
}

// An order names the customer's shareholder code of its security's exchange and board, and the
// security's own exchange: the account's A880001 for Shanghai A shares, 0880001 for Shenzhen's,
// C880001 and 2880001 for the B shares, or another account of the customer's holding shares there.
// Anything else is refused with the broker's reason and moves nothing. A B share is paid for in its
// own currency, Shanghai's in US dollars and Shenzhen's in Hong Kong dollars, from those funds alone:
// 可买 counts them, the deal pays from them, and the holding is shown under the B-share code.
TEST_F(BrokerRulesTest, AnOrderNamesTheCustomersCodeOfItsSecuritysExchangeAndIsPaidInItsCurrency) {
    std::vector<peers::Security> securities = market.securities();
    securities.push_back({"SH", "900901", "电子B股", "DZBG", peers::MarketFixture::StockType, 3, 650});
    securities.push_back({"SZ", "200011", "深物业B", "SWYB", peers::MarketFixture::StockType, 2, 560});
    market = peers::MarketFixture(securities, market.quotesDate());
    market.setMinute(peers::DayClock::LiveStartMinute);
    // An account with funds in each currency, brought in from a bank in each.
    book.reset();
    book = std::make_unique<Book>(*gateway, today);
    book->setMarket(market);
    book->setBanks({{"1001", "工商银行", 0, 1, 2, 1},
                    {"1002", "中国银行", 1, 0, 2, 1},
                    {"1003", "汇丰银行", 2, 0, 2, 1}});
    auto refused = [](const char *reason) { return std::string("refused ") + reason; };
    struct Case {
        const char *name;
        int accountType;
        std::string holder;
        int exchange;
        std::string code, volume;
        int side;
        std::string reply;
        int currency; // of a taken order's money
    } cases[] = {
        {"a Shanghai A share on the Shanghai code", 3, "A880001", 1, "600000", "100", 0, "taken E0", 0},
        {"a Shenzhen A share on the Shenzhen code", 2, "0880001", 2, "000001", "100", 0, "taken E0", 0},
        {"a Shanghai B share on the Shanghai B code", 5, "C880001", 1, "900901", "100", 0, "taken E0", 1},
        {"a Shenzhen B share on the Shenzhen B code", 4, "2880001", 2, "200011", "100", 0, "taken E0", 2},
        {"a sell from another Shanghai account of the customer's", 3, "A880002", 1, "600000", "100", 1,
         "taken E0", 0},
        {"a code that is no account's", 3, "ZZZ999", 1, "600000", "100", 0, refused(Book::kWrongHolder)},
        {"the Shenzhen code on a Shanghai share", 2, "0880001", 1, "600000", "100", 0,
         refused(Book::kWrongHolder)},
        {"the Shanghai code on a Shenzhen share", 3, "A880001", 2, "000001", "100", 0,
         refused(Book::kWrongHolder)},
        {"another Shanghai account on a Shenzhen share", 3, "A880002", 2, "000001", "100", 0,
         refused(Book::kWrongHolder)},
        {"the Shanghai A code on a Shanghai B share", 3, "A880001", 1, "900901", "100", 0,
         refused(Book::kWrongHolder)},
        {"the Shanghai B code on a Shanghai A share", 5, "C880001", 1, "600000", "100", 0,
         refused(Book::kWrongHolder)},
        {"the Shenzhen A code on a Shenzhen B share", 2, "0880001", 2, "200011", "100", 0,
         refused(Book::kWrongHolder)},
        {"a Shanghai share on exchange 2", 3, "A880001", 2, "600000", "100", 0,
         refused(Book::kWrongExchange)},
        {"a Shenzhen share on exchange 1", 2, "0880001", 1, "000001", "100", 0,
         refused(Book::kWrongExchange)},
        {"a Shanghai B share on exchange 2", 5, "C880001", 2, "900901", "100", 0,
         refused(Book::kWrongExchange)},
        // 65,000 dollars' worth: beyond the dollar funds, not beyond the renminbi ones.
        {"a Shanghai B share beyond the dollar funds", 5, "C880001", 1, "900901", "100000", 0,
         refused(Book::kNoFunds)},
    };
    auto data = base::make<SecurityReplies>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->trade();
        book->setHolding("A880002", "600000", {"浦发银行", 100, 0, 100 * 8120});
        // The security traded under the code: Shanghai's, else Shenzhen's (000001 is an index there).
        const peers::Security *security = market.find("SH" + c.code);
        if (!security || security->type == peers::MarketFixture::IndexType)
            security = market.find("SZ" + c.code);
        ASSERT_TRUE(security && !security->suspended);
        int32_t last = market.quote(*security).last;
        std::string own = peers::bookfields::decimalText(last, security->decimal);
        std::map<int, long> funds;
        for (int currency : {0, 1, 2})
            funds[currency] = book->funds(currency);
        std::vector<std::string> held = holdings();

        EXPECT_EQ(placed(c.accountType, c.holder, c.exchange, c.code, own, c.volume, c.side), c.reply);
        if (!c.reply.starts_with("taken")) {
            EXPECT_FALSE(book->order("E0")) << "no order was taken";
            for (int currency : {0, 1, 2})
                EXPECT_EQ(book->funds(currency), funds[currency]) << "nothing moved in " << currency;
            EXPECT_EQ(holdings(), held) << "nothing moved";
            continue;
        }
        // Crossing the market as it comes, it deals at once at the market's price, in its currency.
        long amount = peers::bookfields::amountCents(last, security->decimal, std::stol(c.volume));
        for (int currency : {0, 1, 2})
            EXPECT_EQ(book->funds(currency), funds[currency] + (currency != c.currency ? 0
                                                                : c.side == 0          ? -amount
                                                                                       : amount))
                << "currency " << currency;
        EXPECT_EQ(state("E0"), "已成:" + c.volume + ":" + own);
        bool shown = false;
        for (const base::Value &row : rows(11146))
            shown = shown || (row["1036"].stringValue() == c.code && row["1019"].stringValue() == c.holder &&
                              row["1003"].stringValue() == std::to_string(c.exchange));
        EXPECT_EQ(shown, c.side == 0) << "a buy held in the account it names, a sell all gone from it";
        if (c.side == 1)
            continue;
        // The order panel is told the security's exchange and account type, and 可买 counts the lots
        // its currency's funds cover.
        db->IO_TradeNetData()->RequestStockInfo(data, c.exchange, c.code);
        settle();
        EXPECT_EQ(data->heard["1003"].stringValue(), std::to_string(c.exchange));
        EXPECT_EQ(data->heard["1021"].stringValue(), std::to_string(c.accountType));
        db->IO_TradeNetData()->RequestCanBuySellVol(data, c.accountType, c.holder, c.exchange, c.code, own,
                                                    "", 0);
        settle();
        long canBuy = std::stol(data->heard["1061"].stringValue());
        long lotCents = peers::bookfields::amountCeilingCents(last, security->decimal, 100);
        EXPECT_LE(canBuy / 100 * lotCents, book->funds(c.currency));
        EXPECT_GT((canBuy / 100 + 1) * lotCents, book->funds(c.currency));
    }
}

// An order carries the market's time when it was placed, seconds into the live minute included, in
// the cancelable and today's orders; its deal the time it filled, at once or in the minute the market
// reached it.
TEST_F(BrokerRulesTest, OrdersAndDealsCarryTheMarketsTimesOfPlacingAndFilling) {
    struct Case {
        const char *name;
        int minute;
    } cases[] = {{"in the morning", peers::DayClock::LiveStartMinute + 1}, {"in the afternoon", 190}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->trade();
        const peers::Security &spdb = trade600000(c.minute);
        book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
        // Half a minute in.
        driver.advance(peers::DayClock::LiveSecondsPerMinute / 2);
        std::string placed = clockTime(market.minuteTime(), 30);
        // A buy at the lowest price of the next half hour waits for its first minute there.
        int32_t low = market.quote(spdb).last;
        int reached = 0;
        for (int minutes = 1; minutes <= 30; ++minutes)
            if (int32_t at = later(minutes).quote(spdb).last; at < low)
                low = at, reached = minutes;
        ASSERT_GT(reached, 0) << "the market goes lower";
        ASSERT_EQ(order("600000", price(market.limits(spdb).up), "100", 0), "taken E0");
        ASSERT_EQ(order("600000", price(low), "100", 0), "taken E1");

        EXPECT_EQ(field(11132, "E1", "1039"), placed) << "撤单";
        EXPECT_EQ(field(11134, "E0", "1039"), placed) << "委托查询";
        EXPECT_EQ(field(11140, "E0", "1046"), placed) << "dealt as placed";
        driver.advance(reached * peers::DayClock::LiveSecondsPerMinute);
        EXPECT_EQ(field(11134, "E1", "1039"), placed);
        EXPECT_EQ(field(11140, "E1", "1046"), clockTime(later(reached).minuteTime(), 0))
            << "dealt in the minute the market reached it";
        book->moveWith(nullptr, 0);
    }
}

// Every column of every table the full screen shows holds what the login's title names: the deal's
// price and volume, the direction's text, the dates and times, after the day's close as during it.
TEST_F(BrokerRulesTest, EveryColumnHoldsWhatItsTitleSays) {
    const peers::Security &spdb = trade600000(peers::MarketFixture::CloseMinute - 1);
    book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
    peers::MarketFixture::PriceLimits limits = market.limits(spdb);
    std::string last = price(market.quote(spdb).last);
    ASSERT_NE(price(limits.up), last);
    ASSERT_EQ(order("600000", price(limits.up), "100", 0), "taken E0");
    ASSERT_EQ(order("600000", price(limits.down), "200", 0), "taken E1");
    std::string date = std::to_string(market.quotesDate());
    std::string shownDate = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    std::string time = clockTime(market.minuteTime(), 0);
    using Fields = std::map<std::string, std::string>;
    Fields common{
        {"证券代码", "600000"}, {"证券名称", "浦发银行"}, {"买卖标志", "买入"}, {"股东代码", "A880001"}};
    auto with = [&](Fields more) {
        more.insert(common.begin(), common.end());
        return more;
    };
    // By order number, what each caption shows of the order, and of its deal.
    std::map<std::string, Fields> orders{
        {"E0", with({{"委托编号", "E0"},
                     {"委托价格", price(limits.up)},
                     {"委托数量", "100"},
                     {"委托状态", "已成"},
                     {"成交数量", "100"},
                     {"委托日期", date},
                     {"委托时间", time}})},
        {"E1", with({{"委托编号", "E1"},
                     {"委托价格", price(limits.down)},
                     {"委托数量", "200"},
                     {"委托状态", "已报"},
                     {"成交数量", "0"},
                     {"委托日期", date},
                     {"委托时间", time}})},
    };
    std::map<std::string, Fields> deals{
        {"E0", with({{"委托编号", "E0"},
                     {"成交价格", last},
                     {"成交数量", "100"},
                     {"成交日期", date},
                     {"成交时间", time}})},
    };
    auto check = [&](int funcID, const std::map<std::string, Fields> &expected, const base::Array &shown) {
        SCOPED_TRACE(funcID);
        auto columns = db->IO_TradeNetData()->IO_TableTitleGroup()->getTableColumnArray(funcID + 1);
        ASSERT_TRUE(columns);
        ASSERT_FALSE(shown.empty());
        for (const base::Value &row : shown) {
            std::string number = row["1042"].stringValue();
            ASSERT_TRUE(expected.count(number)) << number;
            for (const TradeColumnInfo &column : *columns) {
                auto caption = expected.at(number).find(column.columnName);
                ASSERT_NE(caption, expected.at(number).end()) << "a column titled " << column.columnName;
                EXPECT_EQ(row[column.columnID].stringValue(), caption->second)
                    << number << "'s " << column.columnName << " (" << column.columnID << ")";
            }
        }
    };
    check(11132, {{"E1", orders["E1"]}}, rows(11132));
    check(11134, orders, rows(11134));
    check(11140, deals, rows(11140));

    // The day closes: the open order ends cancelled, and the history shows the day. The funds reply
    // tells the client the new day.
    driver.advance(2 * peers::DayClock::LiveSecondsPerMinute);
    available();
    orders["E1"]["委托状态"] = "已撤";
    check(11136, orders, rows(11136, shownDate));
    check(11142, deals, rows(11142, shownDate));

    // The holdings: the shares held and bought, the price the market quotes on the new day.
    peers::MarketFixture now = later(2);
    auto columns = db->IO_TradeNetData()->IO_TableTitleGroup()->getTableColumnArray(11147);
    ASSERT_TRUE(columns);
    Fields spdbHeld{{"证券代码", "600000"},
                    {"证券名称", "浦发银行"},
                    {"股份余额", "5100"},
                    {"可卖数量", "5100"},
                    {"冻结数量", "0"},
                    {"成本价", price((5000 * 812 + 100 * market.quote(spdb).last + 2550) / 5100)},
                    {"最新价", price(now.quote(spdb).last)},
                    {"股东代码", "A880001"}};
    bool found = false;
    for (const base::Value &row : rows(11146)) {
        if (row["1036"].stringValue() != "600000")
            continue;
        found = true;
        for (const TradeColumnInfo &column : *columns) {
            ASSERT_TRUE(spdbHeld.count(column.columnName)) << "a column titled " << column.columnName;
            EXPECT_EQ(row[column.columnID].stringValue(), spdbHeld[column.columnName]) << column.columnName;
        }
    }
    EXPECT_TRUE(found);
}

// The order panel's book is the quote's at that moment: the quote server's own order book, its first
// five levels, moving with the market.
TEST_F(BrokerRulesTest, TheSecurityDataBookIsTheQuotesBook) {
    auto data = base::make<SecurityReplies>();
    constexpr int bidPrices[] = {1156, 1157, 1158, 1160, 1161}, askPrices[] = {1167, 1168, 1169, 1170, 1171};
    constexpr int bidVolumes[] = {1151, 1152, 1153, 1154, 1155},
                  askVolumes[] = {1162, 1163, 1164, 1165, 1166};
    std::vector<std::vector<std::string>> books;
    for (int minute : {peers::DayClock::LiveStartMinute, 200}) {
        SCOPED_TRACE(minute);
        const peers::Security &spdb = trade600000(minute);
        peers::OrderBook quoted = peers::QuoteRow::book(market, spdb);
        db->IO_TradeNetData()->RequestStockInfo(data, 1, "600000");
        settle();
        ASSERT_TRUE(data->heard.dict());
        auto shown = [&](int tag) { return data->heard[std::to_string(tag)].stringValue(); };
        std::vector<std::string> book;
        for (size_t level = 0; level < 5; ++level) {
            SCOPED_TRACE(level);
            EXPECT_EQ(shown(bidPrices[level]), price(quoted.bidPrice[level]));
            EXPECT_EQ(shown(askPrices[level]), price(quoted.askPrice[level]));
            EXPECT_EQ(shown(bidVolumes[level]), std::to_string(quoted.bidVolume[level]));
            EXPECT_EQ(shown(askVolumes[level]), std::to_string(quoted.askVolume[level]));
            book.push_back(shown(bidVolumes[level]) + "/" + shown(askVolumes[level]));
        }
        books.push_back(book);
    }
    EXPECT_NE(books.front(), books.back()) << "the book moves with the market";
}

} // namespace
} // namespace tradequery
