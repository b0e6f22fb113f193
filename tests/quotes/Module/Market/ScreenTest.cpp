/*
 * Drives the market screen's tab switching, refresh timer, connection handling and list lifecycle,
 * checking the list requests that reach the loopback quote server. Tests call forgetRequests
 * before an action so listRequests shows only what that action sent. Here chooseTab settles and
 * runs pending work without moving the clock, so any request seen comes from the tap and not from
 * a timer tick. The last two tests run the same steps over each list tab through a table of cases,
 * with SCOPED_TRACE naming the case in failures.
 */
#include "MarketFixture.h"

#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"

#include "Module/StockDataBaseMgnt/MLineNetData.h"
#include "Module/StockDataBaseMgnt/Requesters.h"

namespace market {

namespace {

class ScreenTest : public MarketScreenTest {
protected:
    void SetUp() override { show(); }
    void chooseTab(int tab) {
        tapView(*screen->switchTabBarView()->buttonAt(tab));
        settle();
        app.runPending();
    }
    // The database's shared timer center, whose user ID names the screen it refreshes for.
    const base::Ref<TimerCenter> &timer() { return db->IO_TimerCenter(); }
};

TEST_F(ScreenTest, AListIsMadeOnFirstChoiceAndLaterBroughtBackWithItsCountDownRestarted) {
    forgetRequests();
    chooseTab(MarketViewController::StockTab);
    StockModelView *first = screen->stockModelView();
    ASSERT_NE(first, nullptr);
    // The first choice of the stock tab makes its list, which asks for exactly one page.
    EXPECT_EQ(listRequests().size(), 1u);
    EXPECT_EQ(screen->currentSelectedView(), first);
    EXPECT_TRUE(screen->indexModelView()->isHidden());

    chooseTab(0);
    EXPECT_TRUE(first->isHidden());
    // Three seconds away is short enough that coming back sends no request; it only restarts the
    // count-down.
    advance(3);
    forgetRequests();
    chooseTab(MarketViewController::StockTab);
    EXPECT_EQ(screen->stockModelView(), first);
    EXPECT_TRUE(listRequests().empty());
    // The shared timer now counts for this screen's ID 302, restarted to a full refresh period.
    EXPECT_EQ(timer()->userID(), 302);
    EXPECT_DOUBLE_EQ(timer()->countDown(), MarketViewController::RefreshPeriod);

    // Every tab has its list, shown alone.
    for (int tab = 0; tab < MarketViewController::TabCount; ++tab) {
        chooseTab(tab);
        ASSERT_NE(screen->currentSelectedView(), nullptr) << tab;
        // Tab 0 is the index view; every other tab is expected to show its market table and no
        // other.
        ui::View *expected = tab == 0 ? static_cast<ui::View *>(screen->indexModelView())
                                      : static_cast<ui::View *>(screen->getMarketTable(tab));
        EXPECT_EQ(screen->currentSelectedView(), expected) << tab;
        int shown = 0;
        for (const auto &subview : screen->view().subviews())
            shown += dynamic_cast<MarketTableBaseView *>(subview.get()) && !subview->isHidden();
        // Only list views are counted, so on the index tab none may be showing.
        EXPECT_EQ(shown, tab == 0 ? 0 : 1) << tab;
    }
}

TEST_F(ScreenTest, TheHighlightSlidesToTheChosenTab) {
    SwitchTabBarView &strip = *screen->switchTabBarView();
    chooseTab(3);
    app.advance(1);
    // The strip's selected index is the tab index plus 1001: tab 3 gives 1004, tab 1 below gives
    // 1002. The highlight image takes the chosen button's frame.
    EXPECT_EQ(strip.selIndex(), 1004);
    EXPECT_EQ(strip.buttonImage().frame(), strip.buttonAt(3)->frame());
    strip.layoutIfNeeded();
    // Title colours are read after layout: the chosen title turns white and the others stay grey.
    EXPECT_EQ(*strip.buttonAt(3)->titleLabel().textColor(), *gfx::Color::white());
    EXPECT_EQ(*strip.buttonAt(0)->titleLabel().textColor(), *gfx::Color::gray());
    screen->SetCurrentModuleAtIndex(1);
    app.advance(1);
    EXPECT_EQ(strip.selIndex(), 1002);
    EXPECT_EQ(strip.buttonImage().frame(), strip.buttonAt(1)->frame());
}

TEST_F(ScreenTest, TicksRefreshOnlyTheirOwnIdsAndOnlyWhileConnected) {
    chooseTab(MarketViewController::StockTab);
    struct Tick {
        int id;
        bool refreshes;
    } ticks[] = {{299, false}, {308, false}, {300, true}, {307, true}};
    for (const Tick &tick : ticks) {
        forgetRequests();
        screen->OnTimerCenterNotify(tick.id);
        settle();
        EXPECT_EQ(!listRequests().empty(), tick.refreshes) << tick.id;
    }
    // With the link down, even a refreshing ID (302) sends nothing.
    quotes.closeConnection();
    pumpUntil([&] { return !db->isHQConnected(); });
    forgetRequests();
    screen->OnTimerCenterNotify(302);
    settle();
    EXPECT_TRUE(listRequests().empty());
}

TEST_F(ScreenTest, AReturningConnectionIdlesChartRequestsAndActivationClearsThem) {
    chooseTab(MarketViewController::StockTab);
    for (MLineNetData *lib : {screen->stockModelView()->mviews().minLineLib().get(),
                              screen->indexModelView()->mviews().minLineLib().get()}) {
        // Each minute-line library must hold pending requests, all marked busy first so the
        // notification's effect shows.
        ASSERT_FALSE(lib->m_reqMinLineList().empty());
        for (const auto &pack : lib->m_reqMinLineList())
            pack->isIdle = false;
    }
    // A connection-status notification saying the link is up leaves every pending chart request of
    // both views idle.
    base::NotificationCenter::shared().post(DataBase::CommonNotify, nullptr,
                                            base::Dict{{"HQConnectStatus", true}});
    for (MLineNetData *lib : {screen->stockModelView()->mviews().minLineLib().get(),
                              screen->indexModelView()->mviews().minLineLib().get()})
        for (const auto &pack : lib->m_reqMinLineList())
            EXPECT_TRUE(pack->isIdle);
    // The app-became-active notification then empties both views' pending chart requests.
    base::NotificationCenter::shared().post(DataBase::CommonNotify, nullptr,
                                            base::Dict{{"AppActiveState", "AppDidBecomeActive"}});
    EXPECT_TRUE(screen->stockModelView()->mviews().minLineLib()->m_reqMinLineList().empty());
    EXPECT_TRUE(screen->indexModelView()->mviews().minLineLib()->m_reqMinLineList().empty());
}

TEST_F(ScreenTest, AMemoryWarningKeepsOnlyTheShownListAndADroppedListsReplyReachesNobody) {
    chooseTab(MarketViewController::StockTab);
    base::Weak<StockModelView> dropped = screen->stockModelView()->weakSelf<StockModelView>();
    chooseTab(0);
    // A refresh of the stock list is started while it is hidden, so its reply is still on its way
    // when the list is dropped.
    screen->stockModelView()->NotifyTimeEvent(); // a refresh on its way
    screen->didReceiveMemoryWarning();
    // The memory warning released the hidden stock list but kept the index view that is on show.
    EXPECT_TRUE(dropped.expired());
    EXPECT_NE(screen->indexModelView(), nullptr);
    // Settling delivers the dropped list's reply, which must reach no view.
    settle();
    forgetRequests();
    chooseTab(MarketViewController::StockTab);
    // The list made anew sends exactly one request, a fresh list's first page.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{0, 1, 0, 0, 30}}));
}

TEST_F(ScreenTest, ARowOpensTheDetailScreenWithTheListsRowsAlsoAfterAScroll) {
    chooseTab(MarketViewController::StockTab);
    StockModelView &list = *screen->stockModelView();
    for (bool columns : {false, true}) {
        // The second pass calls RefreshTable before using the current table, and failures report
        // it as the column rows.
        if (columns)
            list.RefreshTable();
        ui::TableView &table = *list.curTableView();
        table.layoutIfNeeded();
        gfx::Point middle = centre(table);
        // A fling of 200 points up, then two seconds of clock, so the visible cells are no longer
        // the first rows.
        app.fling(middle, {middle.x, middle.y - 200});
        advance(2);
        table.layoutIfNeeded();
        // The row is read from the tapped cell itself, so the check holds wherever the scroll
        // stopped.
        base::Ref<ui::TableCell> chosen = table.visibleCells().at(2);
        int row = table.indexPathForCell(*chosen)->row;
        tapView(*chosen);
        app.advance(1);
        auto *detail = dynamic_cast<StockDetailViewController *>(nav->top());
        ASSERT_NE(detail, nullptr) << (columns ? "column rows" : "trend rows");
        // The detail screen gets the tapped record, board 0, the row as its position and every row
        // of the list to page through.
        EXPECT_EQ(detail->stockCode(), list.recordAt(row)->code);
        EXPECT_EQ(detail->currentBoardID(), 0);
        EXPECT_EQ(detail->currentStocksIndex(), row);
        EXPECT_EQ(int(detail->checkStocksArray().size()), list.rowCount());
        nav->pop(false);
        settle();
    }
}

TEST_F(ScreenTest, TheTradeButtonLaunchesTheTrader) {
    std::vector<std::string> launched;
    base::Ref<base::Object> listener = base::make<base::Object>();
    // Collects the "Data" of each app notification, to see that the button posts exactly one
    // request to launch the trader.
    base::NotificationCenter::shared().addObserver(
        listener, DataBase::AppNotify,
        [&](const base::Notification &n) { launched.push_back(n.userInfo.get("Data").stringValue()); });
    screen->traderButtonAction(screen->view());
    base::NotificationCenter::shared().removeObserver(listener.get());
    EXPECT_EQ(launched, std::vector<std::string>{"LaunchTrader"});
}

TEST_F(ScreenTest, BackAfterMoreThanFiveSecondsRefreshesAtOnce) {
    chooseTab(MarketViewController::StockTab);
    struct Case {
        double away;
        bool refreshes;
    } cases[] = {{2, false}, {6, true}};
    for (const Case &c : cases) {
        auto detail = base::make<StockDetailViewController>();
        detail->SetStockCodeMarket("SH600000");
        nav->push(detail, false);
        app.runPending();
        advance(c.away);
        forgetRequests();
        nav->pop(false);
        // The clock is not moved, so any request seen comes from the return itself.
        settle(); // the clock stands: no tick comes
        EXPECT_EQ(!listRequests().empty(), c.refreshes) << c.away << " s away";
    }
}

// The line an empty list shows in place of its rows; empty while it shows none.
std::string emptyLine(const MarketTableBaseView &list) {
    // Returns the label's text only while it is visible, and an empty string when there is no
    // label or it is hidden.
    const ui::Label *line = list.pageStateLabel();
    return line && !line->isHidden() ? line->text() : "";
}

TEST_F(ScreenTest, AListWithoutItsFirstPageSaysWhyAndAsksAgainUntilItComes) {
    using Screen = MarketViewController;
    struct Case {
        int tab;
        // The class its first page asks for; commodities ask for their block of products instead.
        int classID;
    };
    // A class ID of -1 marks the commodity tab, whose first page is a product-list request rather
    // than a quote-list request of a class.
    const Case cases[] = {{Screen::StockTab, 0}, {Screen::BoardTab, 105}, {Screen::FundTab, 14},
                          {Screen::ProdTab, -1}, {Screen::BondTab, 13},   {Screen::CurrTab, 104}};
    // Counts the requests for the case's first page: product-list frames of all time, or
    // quote-list requests of its class since the last forgetRequests. Callers compare counts with
    // a count taken before, since the product count is never reset.
    auto pageRequests = [&](const Case &c) {
        if (c.classID < 0)
            return quotes.receivedCount(peers::QuoteServer::ProductListType);
        std::vector<ListRequest> asked = listRequests();
        return size_t(std::count_if(asked.begin(), asked.end(),
                                    [&](const ListRequest &r) { return r.classID == c.classID; }));
    };
    auto linkUp = [&] { return db->isHQConnected(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        // The frame type the fault in the second half holds back.
        uint16_t type =
            c.classID < 0 ? peers::QuoteServer::ProductListType : peers::QuoteServer::QuoteListType;

        // Opened while the link is down: the list says so, and asks once the link is back.
        quotes.closeConnection();
        // The tab is opened only once the database reports the link down.
        ASSERT_TRUE(pumpUntil([&] { return !linkUp(); }));
        forgetRequests();
        size_t before = pageRequests(c);
        chooseTab(c.tab);
        MarketTableBaseView *list = screen->getMarketTable(c.tab);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(emptyLine(*list), FirstPageState::OfflineText);
        // Up to 60 seconds of clock for the coordinator to reconnect; exactly one first-page
        // request must follow, and its rows replace the offline line.
        ASSERT_TRUE(runUntil(linkUp, 60));
        settle();
        EXPECT_EQ(pageRequests(c), before + 1);
        EXPECT_GT(list->rowCount(), 0);
        EXPECT_EQ(emptyLine(*list), "");

        // Made again on a live link, whose answer does not come: the list says it is loading and
        // waits through the refresh ticks, asking nothing twice; once the coordinator gives up on
        // the silent link the list says it is down, and it asks again once the link is back.
        chooseTab(Screen::IndexTab);
        // Dropping the hidden list makes the next choice build it anew.
        screen->didReceiveMemoryWarning();
        // From here the server never answers frames of this type, while the link itself stays up.
        quotes.addFault(peers::Fault::on(type).delayed(-1));
        forgetRequests();
        before = pageRequests(c);
        chooseTab(c.tab);
        list = screen->getMarketTable(c.tab);
        EXPECT_EQ(emptyLine(*list), FirstPageState::LoadingText);
        // Through a full refresh period plus one second the link stays up, the first page is asked
        // only once, and the list still says it is loading.
        advance(Screen::RefreshPeriod + 1);
        EXPECT_TRUE(linkUp());
        EXPECT_EQ(pageRequests(c), before + 1);
        EXPECT_EQ(emptyLine(*list), FirstPageState::LoadingText);
        // Within the IO timeout the coordinator gives the silent link up, and the list switches to
        // the offline line.
        ASSERT_TRUE(runUntil([&] { return !linkUp(); }, DataBase::IOTimeout));
        EXPECT_EQ(emptyLine(*list), FirstPageState::OfflineText);
        ASSERT_TRUE(runUntil(linkUp, 60));
        settle();
        // On reconnection the page is asked a second time, and the answer now comes since the
        // fault only held back earlier replies.
        EXPECT_EQ(pageRequests(c), before + 2);
        EXPECT_GT(list->rowCount(), 0);
        EXPECT_EQ(emptyLine(*list), "");
        // Faults are cleared and the list dropped again, so the next case starts from a fresh list
        // on a live link.
        quotes.clearFaults();
        chooseTab(Screen::IndexTab);
        screen->didReceiveMemoryWarning();
    }
}

TEST_F(ScreenTest, AListSwitchedToAnotherMarketWhileTheLinkIsDownEmptiesSaysSoAndFillsOnItsReturn) {
    using Screen = MarketViewController;
    struct Case {
        int tab;
        const char *market;
        int classID;
        // Commodities ask for their block of products instead of a class page.
        bool products;
    };
    // Each case is a tab, the menu name and class ID to switch to, and whether the tab asks for
    // products rather than a class page.
    const Case cases[] = {{Screen::StockTab, "深证A股", 21, false},
                          {Screen::BondTab, "其他债券", 2001, false},
                          {Screen::CurrTab, "人民币汇率", 1041, false},
                          {Screen::ProdTab, "铜", 101, true}};
    auto linkUp = [&] { return db->isHQConnected(); };
    // The rows the table shows in its last section (the currency list's tile stays above it).
    auto shownRows = [](ui::TableView &table) {
        table.layoutIfNeeded();
        std::vector<base::Ref<ui::TableCell>> cells = table.visibleCells();
        return std::count_if(cells.begin(), cells.end(), [&](const base::Ref<ui::TableCell> &cell) {
            std::optional<ui::IndexPath> path = table.indexPathForCell(*cell);
            return path && path->section == table.numberOfSections() - 1;
        });
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.market);
        chooseTab(c.tab);
        MarketTableBaseView *list = screen->getMarketTable(c.tab);
        ASSERT_NE(list, nullptr);
        // The list must have rows before the switch, so the emptying afterwards is the switch's
        // doing.
        ASSERT_GT(list->rowCount(), 0);
        quotes.closeConnection();
        ASSERT_TRUE(pumpUntil([&] { return !linkUp(); }));

        // The market change goes straight to the list's menu callback while the link is down.
        dynamic_cast<SwitchMarketMenuControllerDelegate &>(*list).ReturnSelectedMarket(
            base::Dict{{"MENU_NAME", c.market}, {"CLASS_ID", c.classID}});
        app.runPending();
        ui::TableView &table = *list->curTableView();
        // The old market's rows are gone from the model and the table, and the offline line is
        // shown in their place.
        EXPECT_EQ(list->rowCount(), 0);
        EXPECT_EQ(shownRows(table), 0);
        EXPECT_EQ(emptyLine(*list), FirstPageState::OfflineText);

        forgetRequests();
        size_t productsBefore = quotes.receivedCount(peers::QuoteServer::ProductListType);
        ASSERT_TRUE(runUntil(linkUp, 60));
        settle();
        app.runPending();
        // After reconnection, a commodity list must have sent more product-list frames, and any
        // other list a quote-list request of the new class.
        if (c.products) {
            EXPECT_GT(quotes.receivedCount(peers::QuoteServer::ProductListType), productsBefore);
        } else {
            std::vector<ListRequest> asked = listRequests();
            EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                                    [&](const ListRequest &r) { return r.classID == c.classID; }));
        }
        EXPECT_GT(list->rowCount(), 0);
        EXPECT_GT(shownRows(table), 0);
        EXPECT_EQ(emptyLine(*list), "");
    }
}

} // namespace

} // namespace market
