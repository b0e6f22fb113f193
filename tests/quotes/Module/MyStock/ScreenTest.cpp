/*
 * Drives the watch-list screen through the fixture's loopback market and checks what it asks the
 * quote server, what rows it shows and what it renders. Most tests move the fixture's clock with
 * advance, let work finish with settle, then drain the request counters, which report only frames
 * sent since their last call, so a bare codeRequests() call just sets a baseline. Sorts go through
 * resetQuotesSortId, faults are added to the quote server and cleared before reconnecting, and the
 * golden tests compare app.render() against stored images.
 */
#include "ScreenFixture.h"

#include "Golden.h"

#include "Components/CMHelpView.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "ui/TabBarController.h"

#include "base/FileManager.h"

#include <algorithm>
#include <functional>

namespace mystock {

namespace {

TEST_F(MyStockScreenTest, StartUpAsksTheFirstPageThenItsFirstTenCharts) {
    EXPECT_EQ(screen->currentModelFileName(), "MyStockList");
    EXPECT_EQ(screen->configBarView().buttonList().currentTitle(), screen->currentModelName());
    // One request of 25 codes for the first page of rows at start-up, followed by minute-line
    // requests for its first ten rows.
    EXPECT_EQ(codeRequests(), std::vector<size_t>{25});
    EXPECT_EQ(minuteRequests(), 10u);
    ASSERT_EQ(screen->myStockDataArray()->items.size(), size_t(GroupSize));
    EXPECT_TRUE(screen->myStockDataArray()->items[0]->basicInf->updateTick > 0);

    // Pages 1-3 as the offset passes 15, 40 and 65 trend rows, each once.
    for (float rows : {16.f, 17.f, 41.f, 66.f, 70.f}) {
        // Offsets of 16 and 17 rows both pass 15 and ask page 1 once, 41 asks page 2, and 66 and
        // 70 ask page 3 once, giving exactly three more requests of 25.
        screen->prereqNextPageQuotes(rows * MyStockTableView::RowHeight, MyStockTableView::RowHeight);
        settle();
    }
    EXPECT_EQ(codeRequests(), (std::vector<size_t>{25, 25, 25}));
}

TEST_F(MyStockScreenTest, ASortFromTheServerKeepsEveryRowAndALocalOneFollowsWithinFiveSeconds) {
    // Ten seconds of ticks, so the next line sees the refresh requests for the visible rows.
    advance(10);
    // The visible rows' refresh ticks while connected.
    EXPECT_FALSE(codeRequests().empty());
    // The held quotes are older than a sort may use, so the whole group is fetched as two batches
    // of 50 codes each.
    screen->resetQuotesSortId(4, 0);
    settle();
    EXPECT_EQ(codeRequests(), (std::vector<size_t>{50, 50}));
    EXPECT_EQ(screen->myStockDataArray()->items.size(), size_t(GroupSize));
    // Run right after the server sort, the reverse sort uses the held quotes and sends nothing,
    // yet still keeps all 120 rows.
    screen->resetQuotesSortId(4, 1);
    settle();
    EXPECT_TRUE(codeRequests().empty());
    EXPECT_EQ(screen->myStockDataArray()->items.size(), size_t(GroupSize));
}

TEST_F(MyStockScreenTest, ASortFromTheServerWaitsBehindACentredViewOnlyWhileConnected) {
    // Six seconds before each sort age the held quotes past five seconds, so every sort must go to
    // the server.
    advance(6);
    settle();
    gfx::Rect b = screen->view().bounds();
    // The waiting box is 140 by 100, centred in the screen's bounds with integer halving.
    const gfx::Rect centred{(b.width() - 140) / 2, (b.height() - 100) / 2, 140, 100};
    // Ended by the sorted rows, or by a reconnection when they never come.
    for (bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect);
        advance(6);
        // The case with reconnect true sorts the other way, so it cannot reuse the rows sorted by
        // the case before it.
        screen->resetQuotesSortId(4, reconnect ? 1 : 0);
        ASSERT_NE(screen->waitingAlert(), nullptr);
        EXPECT_EQ(screen->waitingAlert()->frame(), centred);
        // The post raises no settle, so the box must close on the connect notice alone, before any
        // sorted rows can arrive.
        if (reconnect)
            base::NotificationCenter::shared().post(DataBase::CommonNotify, nullptr,
                                                    base::Dict{{"HQConnectStatus", true}});
        else
            settle();
        EXPECT_EQ(screen->waitingAlert(), nullptr);
        settle();
    }
    advance(6);
    quotes.closeConnection();
    // With the link down the sort shows no waiting box at all.
    pumpUntil([&] { return !db->isHQConnected(); });
    screen->resetQuotesSortId(4, 0);
    EXPECT_EQ(screen->waitingAlert(), nullptr);
}

// A sort whose quotes cannot come, as the link goes while they are on their way or was down when the
// header was tapped, shows no box for the outage, says so, and is done once the link is back.
TEST_F(MyStockScreenTest, ASortWithoutTheLinkSaysSoAndIsDoneOnceTheLinkIsBack) {
    // Each case takes the link down its own way, and the loop below then checks the same outcome
    // for both.
    struct Case {
        const char *name;
        // Makes the sort (by its direction) without the link.
        std::function<void(int)> sortWithoutLink;
    };
    const Case cases[] = {
        {"the link goes during the sort",
         [&](int direction) {
             // The fault is armed before the sort, so its own quote requests are the ones cut off
             // while the box is up.
             quotes.addFault(peers::Fault::on(peers::QuoteServer::QuoteListType).closingAfter(10));
             screen->resetQuotesSortId(4, direction);
             ASSERT_NE(screen->waitingAlert(), nullptr);
             ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
         }},
        {"the sort is asked while the link is closed",
         [&](int direction) {
             // The link is closed first, so the sort is asked with nothing to wait for.
             db->Disconnect();
             settle();
             screen->resetQuotesSortId(4, direction);
         }},
    };
    // Alternates between 0 and 1, so the second case sorts the other way from the first.
    int direction = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Past the age up to which a sort may use the quotes held.
        advance(6);
        settle();
        // Counted before the case, so exactly one new toast, the offline tip, is expected.
        const size_t toasts = app.toasts().size();
        c.sortWithoutLink(direction);
        settle();
        EXPECT_EQ(screen->waitingAlert(), nullptr);
        ASSERT_EQ(app.toasts().size(), toasts + 1);
        EXPECT_EQ(app.toasts().back().text, MyStockViewController::SortOfflineTip);

        // Faults cleared and earlier requests drained before logging in again, so the following
        // counts hold only what the new login sets off.
        quotes.clearFaults();
        codeRequests();
        ASSERT_GT(db->ConnectAndLoginWithoutAccount(nullptr, false), 0);
        ASSERT_TRUE(waitForEnd());
        settle();
        // The new login announces the link's return, which fetches the whole group for the sort,
        // before any refresh of the rows on show.
        std::vector<size_t> asked = codeRequests();
        ASSERT_GE(asked.size(), 2u);
        // Only the first two requests are pinned; later ones are refresh ticks whose number may
        // vary.
        EXPECT_EQ(std::vector<size_t>(asked.begin(), asked.begin() + 2), (std::vector<size_t>{50, 50}));
        EXPECT_FALSE(screen->quotesData().sortUnfinished());
        EXPECT_EQ(screen->waitingAlert(), nullptr);
        EXPECT_EQ(screen->myStockDataArray()->items.size(), size_t(GroupSize));
        direction = 1 - direction;
    }
}

// One batch of a sort refused while the other comes: the rows stay as they were under a lost sort,
// never half sorted from the batch that came, and the next refresh sorts them whole.
TEST_F(MyStockScreenTest, ASortWithARefusedBatchKeepsTheRowsUntilItIsDoneWhole) {
    using peers::Fault;
    const uint16_t quoteList = peers::QuoteServer::QuoteListType;
    struct Case {
        const char *name;
        std::vector<Fault> faults;
    };
    const Case cases[] = {
        {"the first batch refused", {Fault::on(quoteList).withType(0)}},
        // The first fault leaves the first batch's reply as it is.
        {"the second batch refused", {Fault::on(quoteList), Fault::on(quoteList).withType(0)}},
    };
    // The codes of all rows in screen order, compared before and after the failed sort.
    auto shownCodes = [&] {
        std::vector<std::string> codes;
        for (const auto &row : screen->myStockDataArray()->items)
            codes.push_back(*row->MarketCode);
        return codes;
    };
    // True when the first MaxRows rows have non-decreasing newprice; rows past MaxRows are
    // ignored.
    auto sortedPrices = [&] {
        std::vector<int32_t> prices;
        for (const auto &row : screen->myStockDataArray()->items)
            if (prices.size() < size_t(MyStockQuotesData::MaxRows))
                prices.push_back(row->basicInf->newprice);
        return std::is_sorted(prices.begin(), prices.end());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The group in its stored order, its quotes older than a sort may use.
        screen->ResetMyModuleAndStockArray();
        advance(6);
        settle();
        const std::vector<std::string> before = shownCodes();
        ASSERT_FALSE(sortedPrices());
        for (const Fault &fault : c.faults)
            quotes.addFault(fault);
        // Drains earlier requests so the next count holds the sort's two batches only.
        codeRequests();
        screen->resetQuotesSortId(4, 1);
        settle();
        ASSERT_EQ(codeRequests(), (std::vector<size_t>{50, 50}));
        // The rows keep the stored order even when one batch's quotes did come.
        EXPECT_EQ(shownCodes(), before);
        EXPECT_TRUE(screen->quotesData().sortUnfinished());
        EXPECT_EQ(screen->waitingAlert(), nullptr);
        ASSERT_FALSE(app.toasts().empty());
        EXPECT_EQ(app.toasts().back().text, MyStockViewController::SortFailedTip);

        // Half a second past the refresh period lets one refresh fire, and it redoes the
        // unfinished sort with two new batches of 50.
        advance(MyStockViewController::RefreshPeriod + 0.5);
        settle();
        std::vector<size_t> asked = codeRequests();
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(std::vector<size_t>(asked.begin(), asked.begin() + 2), (std::vector<size_t>{50, 50}));
        EXPECT_FALSE(screen->quotesData().sortUnfinished());
        EXPECT_TRUE(sortedPrices());
        EXPECT_EQ(screen->myStockDataArray()->items.size(), size_t(GroupSize));
    }
}

TEST_F(MyStockScreenTest, TheTradeButtonLaunchesTheTrader) {
    std::vector<std::string> launched;
    // The observer is keyed to this object and is removed before the check, so the callback never
    // outlives the local vector it writes to.
    base::Ref<base::Object> listener = base::make<base::Object>();
    base::NotificationCenter::shared().addObserver(
        listener, DataBase::AppNotify,
        [&](const base::Notification &n) { launched.push_back(n.userInfo.get("Data").stringValue()); });
    screen->traderButtonAction(screen->view());
    base::NotificationCenter::shared().removeObserver(listener.get());
    EXPECT_EQ(launched, std::vector<std::string>{"LaunchTrader"});
}

TEST_F(MyStockScreenTest, EditModeStopsTheTicksAndLeavingItReadsTheFileAndAsksThePageAgain) {
    codeRequests();
    // The same button toggles edit mode on and off, and its title changes with it.
    ui::Button &edit = screen->configBarView().editButton();
    screen->BtnEditMyStockAction(edit);
    EXPECT_EQ(edit.currentTitle(), "完成");
    EXPECT_FALSE(screen->configView().isHidden());
    EXPECT_TRUE(tabButton(0).isHidden());
    // Twelve seconds in edit mode with no requests shows the refresh ticks are stopped.
    advance(12);
    EXPECT_TRUE(codeRequests().empty());

    ui::TableView &list = screen->configView().configTableView();
    // Moves the third row to the top through the editor's data source, as a drag would.
    list.dataSource.lock()->moveRow(list, {0, 2}, {0, 0});
    // Leaving edit mode reloads the group, so the moved stock is first on screen and one page of
    // 25 is asked again.
    screen->BtnEditMyStockAction(edit);
    settle();
    EXPECT_EQ(edit.currentTitle(), "编辑");
    EXPECT_EQ(*screen->myStockDataArray()->items[0]->MarketCode, group[2]["MarketCode"].stringValue());
    EXPECT_EQ(codeRequests(), std::vector<size_t>{25});
}

TEST_F(MyStockScreenTest, QuickChangesToTheGroupGiveOneRequestASecondAfterTheLast) {
    codeRequests();
    DataManager &dm = DataManager::sharedDataManager();
    const peers::Security &extra = market.securities()[size_t(GroupSize)];
    ASSERT_TRUE(dm.AddNewStockToModel(screen->currentModelName(), "MyStockList", extra.name,
                                      extra.market + extra.code));
    // The add at time zero and the delete half a second later come close together and are merged
    // into one reload.
    advance(0.5);
    ASSERT_TRUE(dm.DelNewStockToModel(screen->currentModelName(), "MyStockList", extra.name,
                                      extra.market + extra.code));
    // At 1.4 seconds, under a second after the delete, nothing has been asked.
    advance(0.9);
    EXPECT_TRUE(codeRequests().empty());
    // At 1.6 seconds the second after the delete has passed, so exactly one page of 25 is asked.
    advance(0.2);
    settle();
    EXPECT_EQ(codeRequests(), std::vector<size_t>{25});
    advance(2);
    EXPECT_TRUE(codeRequests().empty());

    // A change to another group leaves this one alone: no page is asked again (the refresh of
    // the visible rows goes on).
    ASSERT_TRUE(dm.AddNewStockToModel("重点关注", "MyFocusList", extra.name, extra.market + extra.code));
    // The other group's change is given two seconds, longer than the delay above, before its
    // requests are counted.
    advance(2);
    settle();
    std::vector<size_t> asked = codeRequests();
    // Refresh requests may still come, but none has the page size of a reload.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), size_t(MyStockQuotesData::PageSize)), 0);
    EXPECT_EQ(screen->myStockDataArray()->items.size(), size_t(GroupSize));
}

TEST_F(MyStockScreenTest, AfterASortARowOpensTheDetailScreenOnTheRowsAsShown) {
    advance(6);
    screen->resetQuotesSortId(4, 1);
    settle();
    std::vector<std::string> shown;
    for (const auto &row : screen->myStockDataArray()->items)
        shown.push_back(*row->MarketCode);
    // Guards the test's meaning: row 3 must differ from the stored order, or the checks below
    // could pass without the sort.
    ASSERT_NE(shown[3], group[3]["MarketCode"].stringValue()) << "the sort moved the rows";
    // Opens row 3 by its shown code and index, as a tap on that row does.
    screen->ReturnStockName("", shown[3], 3);
    app.runPending();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto detail = std::dynamic_pointer_cast<StockDetailViewController>(nav->viewControllers().back());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->stockCode(), shown[3]);
    // The detail screen gets the index in the shown order together with the whole list, so paging
    // in it follows the sorted rows.
    EXPECT_EQ(detail->currentStocksIndex(), 3);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(detail->checkStocksArray()[i]["MarketCode"].stringValue(), shown[i]) << i;
}

TEST_F(MyStockScreenTest, TheResetAfterTheUsersFilesAreGoneShowsTheBundlesFirstGroup) {
    // Another group is selected first, so the reset has to switch back to the first one.
    screen->configBarView().SetSelectedCircleTabIndex(3, 0);
    base::FileManager::remove(documentsFile("MyStockList.plist"));
    // With the user's file gone the shared data manager supplies the group, which holds fewer than
    // the 120 stocks written by the fixture.
    screen->ResetMyModuleAndStockArray();
    EXPECT_EQ(screen->currentModelFileName(), "MyStockList");
    EXPECT_EQ(screen->myStockDataArray()->items.size(),
              DataManager::sharedDataManager().GetCurrentMyStockArrayByModelName("MyStockList").size());
    EXPECT_LT(screen->myStockDataArray()->items.size(), size_t(GroupSize));
    // The first circle button is disabled and the fourth enabled again after the switch back.
    EXPECT_FALSE(screen->configBarView().circleButton(0)->isEnabled());
    EXPECT_TRUE(screen->configBarView().circleButton(3)->isEnabled());
}

// A group file that cannot be read shows no rows and says so where they would be, from the load
// and on every reload, not only at the first edit; the file itself is kept.
TEST_F(MyStockScreenTest, ADamagedGroupFileIsSaidWhereTheRowsWouldBe) {
    EXPECT_TRUE(screen->emptyStateLabel().isHidden());
    // A plist cut off after its opening tags, which cannot be parsed.
    const std::string damaged = "<plist><array><dict>";
    ASSERT_TRUE(base::FileManager::writeAtomically(documentsFile("MyStockList.plist"),
                                                   base::Data::fromString(damaged)));
    // Announces an edit of the current group through the shared notification, as the data manager
    // does after an add, and the screen reloads from the file.
    auto announceChange = [&] {
        base::NotificationCenter::shared().post(
            DataManager::MyStockSwitchCenter, nullptr,
            {{"MSG_ID", "AddedNewStock"},
             {"Data",
              base::Dict{{"ModelName", screen->currentModelName()}, {"ModelFileName", "MyStockList"}}}});
        settle();
    };
    announceChange();
    EXPECT_TRUE(screen->myStockDataArray()->items.empty());
    EXPECT_FALSE(screen->emptyStateLabel().isHidden());
    EXPECT_EQ(screen->emptyStateLabel().text(), DataManager::UnreadableGroupText);
    // The label is the last subview, so it is drawn above anything else on the screen.
    EXPECT_EQ(screen->view().subviews().back().get(), &screen->emptyStateLabel());
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/damaged-group"));

    // A screen built afresh shows the label as soon as its view loads, without any announce.
    auto loaded = base::make<MyStockViewController>();
    loaded->view();
    EXPECT_FALSE(loaded->emptyStateLabel().isHidden());
    // Loading the damaged file leaves its bytes exactly as written.
    EXPECT_EQ(base::FileManager::read(documentsFile("MyStockList.plist")).value_or(base::Data()).toString(),
              damaged);

    // Writing the fixture's group back and announcing again hides the label and brings all 120
    // rows back.
    ASSERT_TRUE(base::PropertyList::write(group, documentsFile("MyStockList.plist")));
    announceChange();
    EXPECT_TRUE(screen->emptyStateLabel().isHidden());
    EXPECT_EQ(screen->myStockDataArray()->items.size(), size_t(GroupSize));
}

// The first-run help shows once over the tab bar, its five tips where the screen shows them.
TEST_F(MyStockScreenTest, TheHelpShowsOnceOverTheTabBar) {
    // Marks the help as due, so the first screen that appears shows it.
    DataManager::sharedDataManager().SetHelpShowState(true, MyStockViewController::HelpID);
    auto tabs = base::make<ui::TabBarController>();
    auto helps = [&] {
        std::vector<CMHelpView *> found;
        for (const auto &view : tabs->view().subviews())
            if (auto *help = dynamic_cast<CMHelpView *>(view.get()))
                found.push_back(help);
        return found;
    };
    std::vector<base::Ref<MyStockViewController>> screens;
    // A second screen under the same tab bar must not add a second help view.
    for (int i = 0; i < 2; ++i) {
        screens.push_back(base::make<MyStockViewController>());
        tabs->setViewControllers({base::make<ui::NavigationController>(screens.back())});
        app.window().setRootViewController(tabs);
        app.runPending();
        settle();
        if (i == 0) {
            EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/help"));
        }
    }
    std::vector<CMHelpView *> shown = helps();
    ASSERT_EQ(shown.size(), 1u);
    CMHelpView &help = *shown[0];
    // Five tips, found by tags counted up from beginHelpBtnTag.
    ASSERT_EQ(help.countMaskBtn(), 5);
    const gfx::Rect tips[] = {
        {948, 65, 76, 33}, {0, 65, 191, 33}, {104, 642, 21, 21}, {443, 104, 33, 27}, {821, 63, 127, 33}};
    for (int i = 0; i < 5; ++i) {
        ui::View *tip = help.viewWithTag(help.beginHelpBtnTag() + i);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->convert(tip->bounds(), nullptr), tips[i]) << i;
    }
    // Showing the help once clears its first-show state, which is what keeps the second screen
    // from showing it.
    EXPECT_FALSE(DataManager::sharedDataManager().IsFirstShowHelp(MyStockViewController::HelpID));
    // Puts the fixture's navigation controller back as the root before teardown.
    app.window().setRootViewController(nav);
    app.runPending();
}

// The editor over the trend rows, then a row's delete control asking for confirmation.
TEST_F(MyStockScreenTest, GoldenEditMode) {
    advance(1);
    settle();
    ui::Button &edit = screen->configBarView().editButton();
    // Goes through a real tap at the button's centre rather than calling the action directly.
    tapCentre(edit);
    ASSERT_FALSE(screen->configView().isHidden());
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/edit-mode"));
    // Takes the second row of the editor's table, which must have a delete control.
    base::Ref<ui::TableCell> row = screen->configView().configTableView().cellForRow({0, 1});
    ASSERT_TRUE(row && row->deleteControl());
    tapCentre(*row->deleteControl());
    ASSERT_TRUE(row->isShowingDeleteConfirmation());
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/edit-delete"));
}

TEST_F(MyStockScreenTest, GoldenTrendAndPlainRows) {
    advance(1);
    settle();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/trend-rows"));
    // Taps the second tab button at its window-space centre, which switches the screen to view
    // type 1 before the second render.
    gfx::Rect plain = tabButton(1).convert(tabButton(1).bounds(), nullptr);
    app.tap({plain.x() + plain.width() / 2, plain.y() + plain.height() / 2});
    app.runPending();
    EXPECT_EQ(screen->currentViewType(), 1);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/plain-rows"));
}

} // namespace

} // namespace mystock
