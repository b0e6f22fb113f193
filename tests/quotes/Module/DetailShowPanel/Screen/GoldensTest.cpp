/*
 * Renders the detail screen and compares each render with a stored golden image. The first test
 * runs once per kind of security: it opens the screen, lets its first data arrive and checks the
 * whole window. Where a right stock panel exists, it then walks the panel's lower and upper slide
 * menus and a board's member list, checking each step against its own golden. A second test shows
 * the pop-up window over a stock and switches it to candles. A third opens the tick pager from the
 * stock panel and checks its last full page.
 */
#include "DetailScreenFixture.h"

#include "Golden.h"

namespace detailscreen {
namespace {

// The whole 1024 × 768 window with a detail screen pushed, once its first data arrived.
TEST_F(DetailScreenTest, TheScreenOfEachKindOfSecurity) {
    // Each case pairs a golden name with the code opened and the board ID passed to open. Only the
    // board index uses a nonzero ID.
    struct Case {
        const char *golden;
        const char *code;
        int boardID;
    };
    const Case cases[] = {
        {"detail/stock", "SH600000", 0},         {"detail/index", "SH000001", 0},
        {"detail/board-index", "BI000101", 101}, {"detail/fund", "OF110022", 0},
        {"detail/foreign-index", "HKHSI", 0},    {"detail/future", "SFIF1212", 0},
        {"detail/currency", "FEUSDCNY", 0},
    };
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        auto screen = open(c.code, c.boardID);
        app.advance(1);
        settle();
        EXPECT_TRUE(qvtest::matchesGolden(app.render(), c.golden));
        // Kinds without a right stock panel return null here and skip the menu and board goldens.
        if (RightStockDetailPanel *panel = screen->rightStockDetailPanel()) {
            panel->slideMenuViewBelow().SetSelectedItemIndex(2);
            // Setting the index alone does not switch the panel; ReturnSelectedIndex is called
            // with the same menu, as the menu's own selection would call it.
            panel->ReturnSelectedIndex(2, panel->slideMenuViewBelow());
            EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/stock-fields"));
            // The ring's slices settle after their animation.
            panel->slideMenuViewTop().SetSelectedItemIndex(1);
            panel->ReturnSelectedIndex(1, panel->slideMenuViewTop());
            app.advance(2);
            EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/stock-order-sizes"));
            panel->slideMenuViewTop().SetSelectedItemIndex(2);
            panel->ReturnSelectedIndex(2, panel->slideMenuViewTop());
            EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/stock-boards"));
            // A board's members slid in over the boards.
            ElementBoardView &boards = panel->elementBoardView();
            // Row 1 of section 0 is the board tapped. The point 60 in from the table's left edge
            // at the row's middle is converted out of the table's coordinates before the tap.
            gfx::Rect row = boards.tableView().rectForRow({0, 1});
            app.tap(boards.tableView().convert(gfx::Point{60, row.midY()}, nullptr));
            settle();
            // The extra 0.1 s past SlideSeconds lets the members' slide finish before the render.
            app.advance(ElementStockView::SlideSeconds + 0.1);
            EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/stock-board-members"));
        }
        // Popping without animation and running pending work removes this screen before the next
        // case opens another.
        nav->pop(false);
        app.runPending();
    }
}

// The pop-up window over a stock's screen, on its intraday chart and on its candles.
TEST_F(DetailScreenTest, ThePopUpWindowOnBothCharts) {
    readyWithoutAccount();
    auto screen = open("SH600000");
    screen->ShowPopStockDetailView("SH600519", "贵州茅台");
    settle();
    app.advance(1);
    PopStockDetailView *pop = screen->popStockDetailView();
    ASSERT_TRUE(pop);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/pop-up-intraday"));
    pop->ReturnSelectedItem(pop->tab(PopStockDetailView::KLineTabTag));
    settle();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/pop-up-candles"));
}

// A full page of the tick pager, opened by a double tap on the stock panel's ticks.
TEST_F(DetailScreenTest, AFullPageOfTheTickPager) {
    readyWithoutAccount();
    auto screen = open("SH600000");
    RightStockDetailPanel *panel = screen->rightStockDetailPanel();
    ASSERT_TRUE(panel);
    base::Ref<StockDetailFullScreenView> pager = openTickPager(*panel);
    ASSERT_TRUE(pager);
    app.advance(StockDetailFullScreenView::ZoomSeconds);
    // maxPageNo is the newest page's index, so one less is the last page that can be full; the
    // assertion below checks that it holds 150 ticks.
    int full = pager->maxPageNo() - 1;
    ASSERT_GE(full, 0);
    // Pages lie PageWidth apart, so an offset of full × PageWidth brings that page into view.
    pager->stockDetailScrollView().setContentOffset({float(full) * StockDetailFullScreenView::PageWidth, 0});
    settle();
    ASSERT_EQ(pager->strikePageDict().getPageInfo(full)->array.size(), 150u);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/tick-pager"));
}

} // namespace
} // namespace detailscreen
