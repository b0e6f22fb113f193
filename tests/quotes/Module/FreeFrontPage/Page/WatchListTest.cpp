/*
 * Checks the free home page's stock list panel, which switches between a watch list, a ranking by
 * rise and the recently browsed stocks. Each test deletes the saved list files and rebuilds the
 * shared DataManager, so every panel starts from the same groups. The fixture places the panel in
 * a fixed frame, sends its row taps to a recording delegate, and reads row codes, cell labels and
 * header marks. Tests can therefore check what is shown against the quote requests the fixture
 * recorded. Teardown dismisses popovers, removes and frees the panel, settles, then resets the
 * manager.
 */
#include "Module/FreeFrontPage/MyStockListView.h"

#include "PanelFixture.h"

#include "Module/NewsViewController/InfoBombViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/PropertyList.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

#include <gtest/gtest.h>

namespace freefront {
namespace {

// The panel's frame in window coordinates, used for every panel a test makes.
const gfx::Rect PanelFrame{240, 260, 500, 374};

// Each call appends to all four vectors, so the same index gives one call's code, module, row
// index and row count.
class Opened : public base::Object, public MyStockListViewDelegate {
public:
    base::Opt<void> ReturnStockCodeMarket(const std::string &code, const std::string &module, int index,
                                          const base::Array &rows) override {
        codes.push_back(code);
        modules.push_back(module);
        indexes.push_back(index);
        rowCounts.push_back(rows.size());
        return {};
    }
    std::vector<std::string> codes, modules;
    std::vector<int> indexes;
    std::vector<size_t> rowCounts;
};

class WatchListTest : public PanelTest {
protected:
    WatchListTest() {
        // Deleting these documents keeps lists saved by an earlier test from changing this test's
        // groups.
        for (const char *file : {"MyStockModuleList.plist", "MyStockList.plist", "LatestBrowseViewed.plist"})
            base::FileManager::remove(documentsFile(file));
        DataManager::resetSharedDataManager();
        DataManager::sharedDataManager().initialize();
    }
    ~WatchListTest() override {
        // Popovers are dismissed first, because they can outlive the panel that opened them.
        for (auto &popover : ui::Popover::visiblePopovers())
            popover->dismiss(false);
        if (panel)
            panel->removeFromSuperview();
        panel.reset();
        // Settling after the panel is freed lets its pending work run out before the data manager
        // is replaced.
        settle();
        DataManager::resetSharedDataManager();
    }
    void make() {
        // Clearing first means listRequests() reports only what this panel sends while it is being
        // made.
        quotes.clearReceived();
        panel = base::make<MyStockListView>(PanelFrame);
        panel->delegate = opened;
        app.window().addSubview(panel);
        settle();
        app.runPending();
    }
    // Acts as the market menu's answer, a dict with the mode under "MENU_NAME".
    void choose(const char *mode) { panel->ReturnSelectedMarket(base::Dict{{"MENU_NAME", mode}}); }
    void sortBy(int column, int status) {
        GeneralHeaderView *header = panel->titleColumn().headerAt(column);
        // An ASSERT inside this helper returns only from the helper, and the test goes on after a
        // missing header.
        ASSERT_TRUE(header);
        panel->ClickHeaderAction(*header, column, status);
    }
    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        for (int i = 0; i < panel->rowCount(); ++i)
            out.push_back(panel->recordAt(i) ? panel->recordAt(i)->code : "");
        return out;
    }
    FrontPageQuoteCell *cell(int row) {
        return dynamic_cast<FrontPageQuoteCell *>(panel->tableView().cellForRow({0, row}).get());
    }
    std::string text(int row, int column) {
        auto *label = dynamic_cast<ui::Label *>(cell(row)->columnAt(column));
        // A column that is not a label reads as empty.
        return label ? label->text() : "";
    }
    // A column counts as marked while its header's icon is visible.
    bool marked(int column) { return !panel->titleColumn().headerAt(column)->headerIcon().isHidden(); }

    base::Ref<MyStockListView> panel;
    base::Ref<Opened> opened = base::make<Opened>();
};

TEST_F(WatchListTest, StartsOnTheFirstGroupWithOnePagedRequest) {
    make();
    // The first group, "自选股", is shown at start with its five saved codes in order.
    EXPECT_EQ(panel->currentModelName(), "自选股");
    EXPECT_EQ(codes(),
              (std::vector<std::string>{"SH000001", "SZ399001", "SH600000", "SZ000001", "SH600519"}));
    std::vector<ListRequest> requests = listRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The watch list is asked in a single request, and the first column numbers rows from 1.
    EXPECT_EQ(requests[0].flags, 129);
    EXPECT_EQ(text(0, 0), "1");
    EXPECT_EQ(text(4, 0), "5");
    EXPECT_EQ(panel->leftButton()->titleForState(ui::Normal), "自选股");
    EXPECT_FALSE(panel->menu());
}

TEST_F(WatchListTest, TheRankingAsksTwentyByRiseAndShowsThemAtTheReply) {
    make();
    std::vector<std::string> watched = codes();
    quotes.clearReceived();
    choose("涨跌排行");
    // Switching to the ranking changes nothing shown until the reply, but it marks the header of
    // column 3 at once.
    EXPECT_EQ(codes(), watched) << "the rows stay until the reply";
    EXPECT_TRUE(marked(3));
    settle();
    app.runPending();
    // The ranking asks for 20 rows, with sort id 1 and sort type 0.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{0, 129, 1, 0, 0, 20}}));
    ASSERT_EQ(panel->rowCount(), 20);
    // Rise is (new − close) / close, or 0 when either price is not positive. With close 10.00 and
    // new 11.00 it is 0.1. Rows must not increase going down.
    auto rise = [&](int row) {
        const StockQuoteInf &r = *panel->recordAt(row);
        return r.closeprice > 0 && r.newprice > 0 ? double(r.newprice - r.closeprice) / r.closeprice : 0;
    };
    for (int i = 1; i < 20; ++i)
        EXPECT_GE(rise(i - 1), rise(i)) << i;

    // The latest price, ascending.
    quotes.clearReceived();
    // Sorting column 2 with status 1 sends sort id 4 with sort type 1, and moves the mark to
    // column 2.
    sortBy(2, 1);
    settle();
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{0, 129, 4, 1, 0, 20}}));
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(panel->currentSortId(), 4);

    // The change cannot be ranked: nothing goes out and nothing changes.
    std::vector<std::string> ranked = codes();
    quotes.clearReceived();
    // Column 4 has no ranking, so the request, the sort settings and the marks must all stay as
    // they were.
    sortBy(4, 0);
    settle();
    EXPECT_TRUE(listRequests().empty());
    EXPECT_EQ(panel->currentSortId(), 4);
    EXPECT_EQ(panel->currentSortType(), 1);
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(4));
    EXPECT_EQ(codes(), ranked);

    // The page's refresh asks the ranking again.
    quotes.clearReceived();
    // The time event repeats the ranking with the current sort id and type.
    panel->NotifyTimeEvent();
    settle();
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{0, 129, 4, 1, 0, 20}}));
}

TEST_F(WatchListTest, EachListTakesOnlyItsOwnDeliveries) {
    make();
    std::vector<std::string> watched = codes();
    // A ranking that comes after the user went back changes nothing.
    choose("涨跌排行");
    // Going back before the ranking's reply means that reply must not replace the watch-list rows.
    choose("自选股");
    settle();
    app.runPending();
    EXPECT_EQ(codes(), watched);
    EXPECT_FALSE(marked(3));

    // Watch-list quotes that come while the ranking shows change nothing either.
    choose("涨跌排行");
    settle();
    std::vector<std::string> ranked = codes();
    ASSERT_EQ(ranked.size(), 20u);
    auto rows = base::make<MyStockRowList>();
    // An empty watch-list delivery while the ranking shows must not touch the ranked rows.
    panel->UpdateMyStockArray(rows, false);
    EXPECT_EQ(codes(), ranked);
}

TEST_F(WatchListTest, TwoStocksAddedWithinASecondGiveOneRequestASecondAfterTheSecond) {
    make();
    quotes.clearReceived();
    DataManager &data = DataManager::sharedDataManager();
    data.AddNewStockToModel("我的自选", "MyStockList", "中国银行", "SH601988");
    EXPECT_EQ(panel->rowCount(), 6) << "the rows follow at once";
    // Adds at 0 s and 0.5 s. At 1.4 s, 0.9 s after the second add, nothing is sent; at 1.6 s
    // exactly one request has gone out.
    advance(0.5);
    data.AddNewStockToModel("我的自选", "MyStockList", "农业银行", "SH601288");
    EXPECT_EQ(panel->rowCount(), 7);
    advance(0.9);
    EXPECT_TRUE(listRequests().empty());
    advance(0.2);
    EXPECT_EQ(listRequests().size(), 1u);
}

TEST_F(WatchListTest, ADelayedRequestEndsWithThePanel) {
    make();
    DataManager::sharedDataManager().AddNewStockToModel("我的自选", "MyStockList", "中国银行", "SH601988");
    quotes.clearReceived();
    choose("涨跌排行"); // a reply on its way
    panel->removeFromSuperview();
    base::Weak<MyStockListView> gone = panel;
    // The pending delayed request must not keep the panel alive once the fixture drops it.
    panel.reset();
    EXPECT_TRUE(gone.expired());
    advance(2);
    // The ranking asked before still goes out; its reply reaches nobody.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{0, 129, 1, 0, 0, 20}}));
}

TEST_F(WatchListTest, AStockWithNotesShowsTheButtonThatOpensThem) {
    make();
    choose("涨跌排行");
    settle();
    app.runPending();
    int withNotes = -1, without = -1;
    // Only the first seven rows are searched for one stock with notes and one without.
    for (int i = 0; i < panel->rowCount() && i < 7; ++i) {
        if (panel->recordAt(i)->noteCount > 0 && withNotes < 0)
            withNotes = i;
        if (panel->recordAt(i)->noteCount == 0 && without < 0)
            without = i;
    }
    ASSERT_GE(withNotes, 0) << "the server gives some stocks notes";
    ASSERT_GE(without, 0);
    EXPECT_TRUE(cell(without)->infoButton().isHidden());
    FrontPageQuoteCell &row = *cell(withNotes);
    ASSERT_FALSE(row.infoButton().isHidden());
    // Tapping the info button opens a popover pointing left. Its navigation controller shows the
    // notes of that row's stock.
    app.tap(centre(row.infoButton()));
    app.runPending();
    ASSERT_TRUE(row.infoAlertPopoverController());
    EXPECT_EQ(row.infoAlertPopoverController()->arrowDirection(), ui::ArrowLeft);
    auto *nav = dynamic_cast<ui::NavigationController *>(&row.infoAlertPopoverController()->content());
    ASSERT_TRUE(nav);
    auto *notes = dynamic_cast<InfoBombViewController *>(nav->top());
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->stockCode(), panel->recordAt(withNotes)->code);
    EXPECT_TRUE(opened->codes.empty()) << "the button is no row tap";
}

TEST_F(WatchListTest, ARowTapOpensItsStockWithTheRows) {
    make();
    // The row's rect is converted to window coordinates and tapped at its centre.
    app.tap(centre(panel->tableView().convert(panel->tableView().rectForRow({0, 2}), nullptr)));
    app.runPending();
    ASSERT_EQ(opened->codes.size(), 1u);
    EXPECT_EQ(opened->codes[0], "SH600000");
    EXPECT_EQ(opened->modules[0], "StockModel");
    EXPECT_EQ(opened->indexes[0], 2);
    // The delegate gets the row's code, the module name, the row index and all five rows.
    EXPECT_EQ(opened->rowCounts[0], 5u);
}

TEST_F(WatchListTest, EmptyListsShowNoRowsAndAskNothing) {
    // No browsed stock yet.
    make();
    quotes.clearReceived();
    // With no browsed stock yet, neither the switch nor the later time event may send a request.
    choose("最新浏览");
    settle();
    EXPECT_EQ(panel->rowCount(), 0);
    EXPECT_TRUE(listRequests().empty());
    panel->NotifyTimeEvent();
    settle();
    EXPECT_TRUE(listRequests().empty());

    // No group at all.
    panel->removeFromSuperview();
    panel.reset();
    ASSERT_TRUE(
        base::PropertyList::write(base::Value(base::Array{}), documentsFile("MyStockModuleList.plist")));
    make();
    EXPECT_EQ(panel->rowCount(), 0);
    EXPECT_TRUE(listRequests().empty());
}

TEST_F(WatchListTest, TheMenuListsTheThreeListsAndSwitches) {
    make();
    // The left button opens the menu titled "切换类别" in a popover pointing up.
    panel->leftButtonAction(panel->leftButton());
    app.runPending();
    ASSERT_TRUE(panel->menu());
    EXPECT_EQ(panel->menu()->title(), "切换类别");
    EXPECT_EQ(panel->switchMarketMenuPopoverController()->arrowDirection(), ui::ArrowUp);
    // Choosing in the menu switches the panel, sets the button's title and brings the 20 ranked
    // rows.
    panel->menu()->selectedAction(base::Dict{{"MENU_NAME", "涨跌排行"}});
    app.runPending();
    settle();
    EXPECT_EQ(panel->currentModelName(), "涨跌排行");
    EXPECT_EQ(panel->leftButton()->titleForState(ui::Normal), "涨跌排行");
    EXPECT_EQ(panel->rowCount(), 20);
}

} // namespace
} // namespace freefront
