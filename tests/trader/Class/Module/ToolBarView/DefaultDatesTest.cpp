#include "QueryPanelFixture.h"

#include "Class/Module/ToolBarView/DealQueryView/DealQueryView.h"
#include "Class/Module/ToolBarView/EntrustQueryView/EntrustQueryView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransAccountView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferQueryView.h"
#include "DataBase/TradeQuery/TradeTransferData.h"
#include "DataBase/WT/TradeInterface.h"
#include "loopback/market/MarketFixture.h"

namespace toolbar {
namespace {

// A price of two decimals as the order panel sends it.
std::string priceText(int32_t cents) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
    return text;
}

// One field of every row, in order.
std::vector<std::string> column(const base::Array &rows, const char *tag) {
    std::vector<std::string> out;
    for (const base::Value &row : rows)
        out.push_back(row[tag].stringValue());
    return out;
}

// What a trader just did is found by the query screens' default dates, in every history query: they
// are the broker's trading day as its replies tell it, the device's for a broker on the calendar's
// day, the made-up market's for one on the market's day, the new day once that has turned since the
// login.
TEST_F(QueryPanelTest, WhatWasJustDoneIsFoundByTheDefaultDates) {
    using Market = peers::MarketFixture;
    struct Case {
        const char *name;
        bool market;
        int minutesToTurn; // before the trader acts; 0: the day stands
    } cases[] = {
        {"a broker on the device's day", false, 0},
        {"a broker on the market's day", true, 0},
        {"a broker whose market day turned since the login", true, 2},
    };
    logIn();
    showBar();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string deviceDay = TradeUtil::getRequestDate(today());
        book = std::make_unique<peers::TradeAccountBook>(*gateway, deviceDay);
        book->trade();
        Market market = Market::standard();
        market.setMinute(Market::CloseMinute - 1);
        if (c.market)
            book->setMarket(market);
        if (c.minutesToTurn > 0) {
            book->moveWith(&clock, peers::DayClock::LiveSecondsPerMinute);
            advance(c.minutesToTurn * peers::DayClock::LiveSecondsPerMinute);
            ASSERT_NE(book->today(), std::to_string(market.quotesDate())) << "the day turned";
            book->moveWith(nullptr, 0);
        }
        std::string day = TradeUtil::getDisplayDate(book->daysBefore(0));
        for (int minute = 0; minute < c.minutesToTurn; ++minute)
            market.step();

        // A transfer from the bank, and a buy that deals.
        auto transfer = TradeDataLayerBase::create<TradeTransferData>("DefaultDatesTransfer");
        transfer->reqTransfer(std::monostate(), 0, "1001", "", "", "1000", 0);
        // At the 涨停 the buy crosses the market and deals at once; without a market it deals below.
        std::string price = c.market ? priceText(market.limits(*market.find("SH600000")).up) : "10.00";
        db->IO_TradeNetData()->RequestBuySell(std::monostate(), 3, "", 1, "600000", price, "100", 0);
        settle();
        if (!c.market)
            book->fillOpenOrders();
        ASSERT_TRUE(book->order("E0"));
        ASSERT_EQ(book->order("E0")->at(peers::TradeAccountBook::kOrderState), "已成");

        auto orders = open<EntrustQueryView>(104);
        ASSERT_TRUE(orders);
        EXPECT_EQ(orders->dateRange()->startDate(), day);
        EXPECT_EQ(orders->dateRange()->endDate(), day);
        EXPECT_EQ(column(orders->dataArray(), "1042"), std::vector<std::string>{"E0"}) << "委托查询";
        press(104);
        settleSlides();

        auto deals = open<DealQueryView>(105);
        ASSERT_TRUE(deals);
        EXPECT_EQ(deals->dateRange()->startDate(), day);
        EXPECT_EQ(column(deals->dataArray(), "1042"), std::vector<std::string>{"E0"}) << "成交查询";
        press(105);
        settleSlides();

        auto transfers = open<TransAccountView>(TraderToolBarView::kTransferTag);
        ASSERT_TRUE(transfers);
        tap(transfers->tabButton(502));
        settle();
        auto history = std::dynamic_pointer_cast<TransferQueryView>(transfers->prevContentView());
        ASSERT_TRUE(history);
        EXPECT_EQ(history->dateRange().startDate(), day);
        EXPECT_EQ(column(history->dataArray(), "1192"), std::vector<std::string>{"1000.00"}) << "转账查询";
        press(TraderToolBarView::kTransferTag);
        settleSlides();
        settle();
    }
}

} // namespace
} // namespace toolbar
