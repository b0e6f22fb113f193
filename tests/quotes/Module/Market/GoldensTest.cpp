/*
 * Renders the market screen's tabs and compares each picture with a stored golden image under
 * market/, over the loopback market that MarketScreenTest builds. Each test opens a tab through
 * chooseTab, then works one control (the mode button, the market menu, a column header's
 * pull-down, a board row or a fund menu choice) and checks the render again. Where a picture
 * depends on a popover or menu level, the test asserts that state first, so a mismatch points at
 * the screen and not at a tap that missed.
 */
#include "MarketFixture.h"

#include "Golden.h"

#include "ui/Popover.h"

namespace market {

namespace {

// The screens as users see them, on the loopback market at the close.
class GoldensTest : public MarketScreenTest {
protected:
    // Every test starts with the market screen already on show in the window.
    void SetUp() override { show(); }
    // Taps the tab's strip button, then settles, lets one second of clock pass and settles again,
    // so the picture is taken after the clock has moved on from the tap.
    void chooseTab(int tab) {
        tapView(*screen->switchTabBarView()->buttonAt(tab));
        settle();
        app.advance(1);
        settle();
    }
    // Renders the whole window and compares it with the golden of that name in the market folder.
    bool matches(const std::string &name) { return qvtest::matchesGolden(app.render(), "market/" + name); }
};

// The index tab is the one shown at start, so only the clock moves before the picture.
TEST_F(GoldensTest, TheIndexTabWithItsCharts) {
    app.advance(1);
    settle();
    EXPECT_TRUE(matches("index-tab"));
}

TEST_F(GoldensTest, TheStockTabInBothModes) {
    chooseTab(MarketViewController::StockTab);
    EXPECT_TRUE(matches("stock-tab-trends"));
    // The same list is pictured again after its mode button switches it from trend rows to column
    // rows.
    tapView(stockList().configMarketBarView().changeModeButton());
    app.advance(1);
    EXPECT_TRUE(matches("stock-tab-columns"));
}

// A list opened while the quote link is down says so in place of its rows.
TEST_F(GoldensTest, TheStockTabWithoutItsFirstPage) {
    // The link is dropped, and the database is waited on to report it down, before the tab is
    // first chosen, so the list never gets its first page.
    quotes.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
    chooseTab(MarketViewController::StockTab);
    EXPECT_TRUE(matches("stock-tab-offline"));
}

TEST_F(GoldensTest, TheMarketMenuAtItsSecondLevel) {
    chooseTab(MarketViewController::StockTab);
    tapView(stockList().configMarketBarView().leftButton());
    app.advance(1);
    // The popover holds a navigation controller whose first controller is the market menu.
    auto &nav =
        dynamic_cast<ui::NavigationController &>(stockList().switchMarketMenuPopoverController()->content());
    auto &menu = dynamic_cast<SwitchMarketMenuController &>(*nav.viewControllers().front());
    // Lays the category table out first, so that the cell for row 0 of section 0 exists when it is
    // looked up and tapped.
    menu.cmTableView()->categoryTableView().layoutIfNeeded();
    tapView(*menu.cmTableView()->categoryTableView().cellForRow({0, 0}));
    app.advance(1);
    // The picture is only worth comparing once the tap has pushed the second level, whose title is
    // checked here.
    ASSERT_EQ(nav.top()->title(), "分类");
    EXPECT_TRUE(matches("menu-second-level"));
}

TEST_F(GoldensTest, AFieldPullDown) {
    chooseTab(MarketViewController::StockTab);
    // The fourth column header (index 3), converted to window coordinates so the tap lands at 110
    // points right of and 15 points below its top-left corner.
    DefaultHeaderView &cell = *stockList().defaultColumn().headerAt(3);
    gfx::Rect r = cell.convert(cell.bounds(), nullptr);
    app.tap({r.x() + 110, r.y() + 15});
    app.advance(1);
    ASSERT_TRUE(cell.fieldTablePopoverController() && cell.fieldTablePopoverController()->isVisible());
    EXPECT_TRUE(matches("field-pull-down"));
}

TEST_F(GoldensTest, TheBoardTabInBothModesAndDrilledDown) {
    chooseTab(MarketViewController::BoardTab);
    EXPECT_TRUE(matches("board-tab-trends"));
    BoardModelView &boards = *screen->boardModelView();
    tapView(boards.configMarketBarView().changeModeButton());
    app.advance(1);
    EXPECT_TRUE(matches("board-tab-columns"));
    boards.boardTableView().layoutIfNeeded();
    tapView(*boards.boardTableView().cellForRow({0, 0}));
    settle();
    app.advance(1);
    settle();
    EXPECT_TRUE(matches("board-drilled-down"));
}

TEST_F(GoldensTest, TheBondTab) {
    chooseTab(MarketViewController::BondTab);
    EXPECT_TRUE(matches("bond-tab"));
}

TEST_F(GoldensTest, TheFundTabInEachColumnSet) {
    chooseTab(MarketViewController::FundTab);
    EXPECT_TRUE(matches("fund-tab-exchange"));
    struct Market {
        const char *name;
        int classID;
        const char *golden;
    } markets[] = {{"股票型基金", 2301, "fund-tab-open-end"}, {"货币型基金", 2305, "fund-tab-money"}};
    for (const Market &m : markets) {
        // Calls the fund list's menu callback directly rather than opening the menu and tapping.
        screen->fundModelView()->ReturnSelectedMarket(
            base::Dict{{"MENU_NAME", m.name}, {"CLASS_ID", m.classID}});
        settle();
        app.advance(1);
        settle();
        EXPECT_TRUE(matches(m.golden)) << m.name;
    }
}

TEST_F(GoldensTest, TheCurrencyTabWithTheDollarIndexTile) {
    chooseTab(MarketViewController::CurrTab);
    EXPECT_TRUE(matches("currency-tab"));
}

TEST_F(GoldensTest, TheCommodityTabWithItsClassMenuOpen) {
    chooseTab(MarketViewController::ProdTab);
    EXPECT_TRUE(matches("commodity-tab-trends"));
    ProdModelView &products = *screen->prodModelView();
    tapView(products.configMarketBarView().changeModeButton());
    app.advance(1);
    tapView(products.configMarketBarView().leftButton());
    app.advance(1);
    ASSERT_TRUE(products.switchMarketMenuPopoverController()->isVisible());
    EXPECT_TRUE(matches("commodity-tab-columns-menu"));
}

} // namespace

} // namespace market
