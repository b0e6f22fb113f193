/*
 * Drives the market screen's fund tab: the exchange list it starts on, market changes fed as menu
 * dictionaries, how header taps set the sort id and type, which lists the timer refreshes, row
 * colours, and that listed funds are found by the search and open their own detail. SetUp shows
 * the screen, forgets the startup requests, opens the fund tab and lets the first page land. Two
 * channels carry requests: listRequests() for the exchange list and the server's OpenFundListType
 * messages for open-end and money pages, counted by fundPagesAsked(). pack() exposes the class,
 * sort id and sort type that the next request is made with.
 */
#include "MarketFixture.h"

#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/NavToolBarModule/SearchMyStockPopover/StockSearchRule.h"

#include "Common/Util.h"
#include "DataBase/NetData/FundQuoteInf.h"

namespace market {

namespace {

class FundListTest : public MarketScreenTest {
protected:
    void SetUp() override {
        show();
        forgetRequests();
        tapView(*screen->switchTabBarView()->buttonAt(MarketViewController::FundTab));
        settle();
        app.runPending();
        table().layoutIfNeeded();
    }
    FundModelView &funds() { return *screen->fundModelView(); }
    ui::TableView &table() { return *funds().curTableView(); }
    const MarketQuotePack &pack() { return *funds().quotesData().pack(); }
    // The server's count only grows, so tests take it before and after a step and compare.
    size_t fundPagesAsked() { return quotes.received(peers::QuoteServer::OpenFundListType).size(); }
    void choose(const char *name, int classID) {
        // The dictionary holds just the menu name and class id that ReturnSelectedMarket reads.
        funds().ReturnSelectedMarket(base::Dict{{"MENU_NAME", name}, {"CLASS_ID", classID}});
    }
    void tapHeader(int column) {
        // Layout comes first so the header view to tap exists.
        table().layoutIfNeeded();
        tapView(*funds().titleColumn().headerAt(column));
        settle();
        app.runPending();
    }
    base::Ref<GeneralCell> row(int r) {
        // The cell comes from the fund view's data source rather than from the table, so rows not
        // on screen are built too; a cell that is not a GeneralCell gives null.
        return std::dynamic_pointer_cast<GeneralCell>(funds().cellForRow(table(), {0, r}));
    }
    base::Ref<gfx::Color> colour(GeneralCell &cell, int column) {
        // The column has to be a label; any other view makes the reference cast throw.
        return dynamic_cast<ui::Label &>(*cell.columnAt(column)).textColor();
    }
};

TEST_F(FundListTest, StartsOnShanghaiFundsWithTheTwelveExchangeColumnsByRise) {
    EXPECT_EQ(funds().configMarketBarView().leftButton().titleForState(ui::Normal), "上证基金");
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{FundModelView::ClassID, 1, 0, 0, 30}}));
    EXPECT_EQ(funds().curTitleClass(), FundModelView::ExchangeFunds);
    EXPECT_EQ(funds().titleColumn().columnNum(), 12);
    // The sort icon is on header 3, the column the start sort uses.
    EXPECT_FALSE(funds().titleColumn().headerAt(3)->headerIcon().isHidden());
    ASSERT_GT(funds().rowCount(), 0);
    EXPECT_EQ(row(0)->columnNum(), 12);
}

// Each market shows the columns of its kind, empty until its first page; a change of kind starts on
// the kind's first value column, descending in its own order code, with one request.
TEST_F(FundListTest, AMarketShowsTheColumnsOfItsKindAndStartsOnItsFirstValueColumn) {
    // Sorting the exchange list by turnover first shows that a change of kind drops the user's
    // sort and starts on sort id 1.
    tapHeader(5); // the exchange list by turnover
    struct Case {
        const char *name;
        int classID, titleClass, columns, sortType;
    } cases[] = {
        {"货币型基金", 2305, FundModelView::MoneyFunds, 8, 1},
        {"股票型基金", 2301, FundModelView::OpenFunds, 12, 1},
        {"全部开放式", 2300, FundModelView::OpenFunds, 12, 1},
        {"上证基金", 14, FundModelView::ExchangeFunds, 12, 0},
        {"货币型基金", 2305, FundModelView::MoneyFunds, 8, 1},
    };
    for (const Case &c : cases) {
        size_t pagesBefore = fundPagesAsked();
        forgetRequests();
        choose(c.name, c.classID);
        // The rows are cleared at once, before any reply.
        EXPECT_EQ(funds().rowCount(), 0) << c.name;
        EXPECT_EQ(funds().curTitleClass(), c.titleClass) << c.name;
        EXPECT_EQ(funds().titleColumn().columnNum(), c.columns) << c.name;
        EXPECT_FALSE(funds().titleColumn().headerAt(3)->headerIcon().isHidden()) << c.name;
        // Sort type is 1 for the open-end and money kinds but 0 when the exchange kind comes back
        // after them.
        EXPECT_EQ(pack().sortID, 1) << c.name;
        EXPECT_EQ(pack().sortType, c.sortType) << c.name;
        settle();
        app.runPending();
        // Both channels are summed, so one request in total, whichever one it went through.
        size_t sent = fundPagesAsked() - pagesBefore + listRequests().size();
        EXPECT_EQ(sent, 1u) << c.name;
        EXPECT_GT(funds().rowCount(), 0) << c.name;
        table().layoutIfNeeded();
        EXPECT_EQ(row(0)->columnNum(), c.columns) << c.name;
    }
}

TEST_F(FundListTest, ASecondMarketOfTheSameKindKeepsTheHeader) {
    choose("股票型基金", 2301);
    settle();
    GeneralColumn *header = &funds().titleColumn();
    choose("债券型基金", 2302);
    settle();
    // Two open-end markets keep the very same header object; only the class in the pack changes.
    EXPECT_EQ(&funds().titleColumn(), header);
    EXPECT_EQ(pack().classID, 2302);
}

// The header the page starts with already shows the exchange set: choosing the exchange market
// reloads the list in the user's sort under the same header.
TEST_F(FundListTest, ChoosingTheExchangeMarketFirstKeepsTheHeaderAndTheSort) {
    tapHeader(5); // by turnover
    // Turnover on the exchange list is sort id 21 with type 0.
    ASSERT_EQ(pack().sortID, 21);
    GeneralColumn *header = &funds().titleColumn();
    choose("上证基金", FundModelView::ClassID);
    settle();
    app.runPending();
    EXPECT_EQ(&funds().titleColumn(), header);
    EXPECT_EQ(pack().sortID, 21);
    EXPECT_EQ(pack().sortType, 0);
    // The icon moved to the sorted header 5 and left header 3.
    EXPECT_FALSE(funds().titleColumn().headerAt(5)->headerIcon().isHidden());
    EXPECT_TRUE(funds().titleColumn().headerAt(3)->headerIcon().isHidden());
}

TEST_F(FundListTest, OpenEndAndMoneyColumnsSortByTheirOwnIdsWithInvertedOrderCodes) {
    struct Step {
        int classID, column, sortID, sortType;
        bool sends;
    } steps[] = {
        {2301, 3, 1, 1, false}, // "最新净值 " once: its start sort is in force
        {2301, 3, 1, 0, true},  // again: reversed
        {2301, 8, 3, 1, true},  // "日增长率 "
        {2301, 2, 3, 1, false}, // a date column
        {2301, 6, 3, 1, false}, // a prior column
        {2305, 4, 2, 1, true},  // "七日收益率 "
        {2305, 5, 2, 1, false}, // the prior date
    };
    // Starts on the exchange class, so the first step switches market.
    int shown = FundModelView::ClassID;
    for (const Step &step : steps) {
        if (step.classID != shown) {
            // The same menu name serves for every class id here.
            choose("基金", step.classID);
            settle();
            shown = step.classID;
        }
        size_t before = fundPagesAsked();
        tapHeader(step.column);
        EXPECT_EQ(pack().sortID, step.sortID) << step.column;
        EXPECT_EQ(pack().sortType, step.sortType) << step.column;
        // Date and prior columns change neither the sort nor the server's count.
        EXPECT_EQ(fundPagesAsked() > before, step.sends) << step.column;
    }
}

TEST_F(FundListTest, OpenEndAndMoneyListsAreNotRefreshedOnTheTimer) {
    // The exchange list does refresh on the timer.
    EXPECT_TRUE(funds().NotifyTimeEvent());
    for (int classID : {2301, 2305}) {
        choose("基金", classID);
        settle();
        app.runPending();
        table().layoutIfNeeded();
        ASSERT_GT(funds().rowCount(), 0);
        size_t before = fundPagesAsked();
        forgetRequests();
        // Open-end and money lists refuse the timer event and send nothing on either channel.
        EXPECT_FALSE(funds().NotifyTimeEvent()) << classID;
        settle();
        EXPECT_EQ(fundPagesAsked(), before) << classID;
        EXPECT_TRUE(listRequests().empty()) << classID;
    }
}

// Whichever way the day and the year took the funds: red up, green down, white unchanged.
TEST_F(FundListTest, OpenEndRowsColourTheirMovesBySign) {
    choose("股票型基金", 2301);
    settle();
    app.runPending();
    table().layoutIfNeeded();
    ASSERT_GT(funds().rowCount(), 0);
    // Positive is red, negative green, zero white; e.g. a lastPrice of 1020 over a priorLastPrice
    // of 1000 gives +20, red.
    auto bySign = [](int64_t value) {
        return value > 0 ? gfx::Color::red() : value < 0 ? gfx::Color::green() : gfx::Color::white();
    };
    for (int r = 0; r < funds().rowCount(); ++r) {
        auto fund = std::dynamic_pointer_cast<OpenFundQuoteInf>(funds().objectAt(r));
        ASSERT_NE(fund, nullptr);
        // The Ref keeps the cell alive while it is used through a plain reference.
        base::Ref<GeneralCell> held = row(r);
        GeneralCell &cell = *held;
        // Column 3 is coloured by the move from the prior value, column 11 by yearIncRate.
        EXPECT_EQ(*colour(cell, 3), *bySign(fund->lastPrice - fund->priorLastPrice)) << fund->code;
        EXPECT_EQ(*colour(cell, 11), *bySign(fund->yearIncRate)) << fund->code;
    }
}

// The funds of the open-end and money pages are in the code tables: the search finds each by its
// code, and a row opens a detail screen that names its fund.
TEST_F(FundListTest, ListedFundsAreFoundByTheSearchAndOpenTheirOwnDetail) {
    for (int classID : {2301, 2305}) {
        SCOPED_TRACE(classID);
        choose("基金", classID);
        settle();
        app.runPending();
        table().layoutIfNeeded();
        ASSERT_GT(funds().rowCount(), 0);
        std::vector<std::pair<std::string, std::string>> listed;
        for (int r = 0; r < funds().rowCount(); ++r) {
            base::Ref<base::Object> row = funds().objectAt(r);
            // A row is either an open-end or a money fund record; any other kind is left out, and
            // the size check below fails.
            if (auto open = std::dynamic_pointer_cast<OpenFundQuoteInf>(row))
                listed.emplace_back(open->code, open->name);
            else if (auto money = std::dynamic_pointer_cast<CurrencyFundQuoteInf>(row))
                listed.emplace_back(money->code, money->name);
        }
        ASSERT_EQ(int(listed.size()), funds().rowCount());
        for (const auto &[code, name] : listed) {
            base::Array found =
                StockSearchRule::search(Util::getNumCode(code), StockSearchRule::NavigationSearch);
            bool named = std::any_of(found.begin(), found.end(), [&](const base::Value &hit) {
                return hit["code"].stringValue() == code && hit["name"].stringValue() == name;
            });
            EXPECT_TRUE(named) << code;
        }

        // Row 0 opens a detail screen whose code and name are those of the first listed fund.
        tapView(*table().cellForRow({0, 0}));
        settle();
        app.runPending();
        auto *detail = dynamic_cast<StockDetailViewController *>(nav->top());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->stockCode(), listed[0].first);
        EXPECT_EQ(detail->stockInfoShowView()->nameLabel().text(), listed[0].second);
        // Popped without animation and settled, so the next class starts on the fund list.
        nav->pop(false);
        settle();
    }
}

} // namespace

} // namespace market
