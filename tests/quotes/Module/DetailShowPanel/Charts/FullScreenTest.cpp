/*
 * Tests the full-screen chart presented from the detail screen. Zooming in copies the shown
 * chart's state (period, window offset and size, ex-rights, slider and tab) into the full-screen
 * views. While it shows, the screen's current chart pointers lead there, so period choices, candle
 * replies and refreshes land in it. Zooming out hands that state, plus any candles loaded
 * meanwhile, back to the screen and returns the refresh timer to it. Further tests cover a fund's
 * layout, the tool bar before its first update, and the tool bar's search adding overlay stocks.
 */
#include "DetailScreenFixture.h"

#include "DataBase/NetData/StockDetailStatus.h"

namespace detailscreen {
namespace {

// Helpers for the steps every test repeats. Each presentation change is followed by half a second
// of app time, so its animation completes before anything is checked.
class FullScreenTest : public DetailScreenTest {
protected:
    // The candle-or-intraday flag is set before `open`, so the screen starts on the tab under
    // test.
    base::Ref<StockDetailViewController> openOn(const std::string &code, bool candles) {
        DataBase::sharedDataBase()->IO_StockDetailStatus()->setIsShowKLine(candles);
        auto screen = open(code);
        settle();
        return screen;
    }
    // The chart as presented; the presentation keeps it while it shows.
    FullScreenViewController *zoomIn(StockDetailViewController &screen) {
        screen.ZoomInAction();
        app.advance(0.5);
        return screen.curFullScreenVC();
    }
    // Closes through the tool bar's own zoom-out button, the path a user takes.
    void zoomOut(FullScreenViewController &full) {
        full.toolBar().zoomOutButton().sendActions(ui::TouchUpInside);
        app.advance(0.5);
    }
    // Counts the loaded candles, with a view that has no list counting 0.
    static int candles(KLineView &view) {
        const base::Ref<KLineList> &list = view.chart().klineList();
        return list ? int(list->size()) : 0;
    }
};

TEST_F(FullScreenTest, CandlesGoFullScreenOnTheirPeriodAndComeBack) {
    readyWithoutAccount();
    auto screen = openOn("SH600000", true);
    // Slider index 2 is the period 3.
    screen->SelectedIndicator(2);
    settle();
    KLineView &own = *screen->klineView();
    // A non-default offset and size make the copy into the full-screen chart observable.
    own.setKoffset(12);
    own.setKsize(10);
    auto full = zoomIn(*screen);
    ASSERT_NE(full, nullptr);
    // While presented, the screen's current views are the full-screen ones; this is how later
    // replies reach them.
    EXPECT_EQ(screen->curKLineView(), full->klineView().get());
    EXPECT_EQ(screen->curTrendLineView(), full->trendLineView().get());
    EXPECT_TRUE(full->toolBar().tab(1).isPressed());
    EXPECT_FALSE(full->sliderView()->isHidden());
    EXPECT_EQ(full->sliderView()->currentSelIndex(), 2);
    KLineView &big = *full->klineView();
    EXPECT_FALSE(big.isHidden());
    EXPECT_TRUE(full->trendLineView()->isHidden());
    EXPECT_EQ(big.ktype(), 3);
    EXPECT_EQ(big.koffset(), own.koffset());
    EXPECT_EQ(big.ksize(), 10);
    EXPECT_EQ(candles(big), candles(own));
    // With a slider shown, the candle chart is 650 high below a 50-point tool bar. A fund, which
    // has no slider, gets 686.
    EXPECT_EQ(big.frame(), (gfx::Rect{0, 50, 1024, 650}));
    EXPECT_EQ(full->toolBar().nameLabel().text(), "浦发银行");
    EXPECT_EQ(full->toolBar().codeLabel().text(), "SH600000");

    // Meanwhile the period and its replies land in the full-screen chart.
    screen->SelectedIndicator(0);
    settle();
    EXPECT_EQ(big.ktype(), 7);
    EXPECT_EQ(own.ktype(), 3);
    // This offset is set only on the full-screen chart; zooming out must copy it back.
    big.setKoffset(4);
    // Portrait is refused.
    EXPECT_FALSE(full->shouldAutorotateTo(ui::Orientation::Portrait));
    EXPECT_TRUE(full->shouldAutorotateTo(ui::Orientation::LandscapeRight));

    // Zooming out clears the presented controller and copies back period 7 and offset 4, the
    // candle tab and slider index 0.
    zoomOut(*full);
    EXPECT_EQ(screen->curFullScreenVC(), nullptr);
    EXPECT_EQ(screen->curKLineView(), &own);
    EXPECT_EQ(own.ktype(), 7);
    EXPECT_EQ(own.koffset(), 4);
    EXPECT_TRUE(screen->stockDetailSwitchBar()->tab(1).isPressed());
    EXPECT_FALSE(screen->sliderView()->isHidden());
    EXPECT_EQ(screen->sliderView()->currentSelIndex(), 0);
    EXPECT_EQ(screen->presentedController(), nullptr);
}

// Ex-rights go over and back with the chart; a period without a tick puts the marker on none.
TEST_F(FullScreenTest, ExrightsAndATicklessPeriodGoBothWays) {
    readyWithoutAccount();
    DataBase::sharedDataBase()->IO_StockDetailStatus()->setIsShowKLine(true);
    // Period 4 has no slider index, so the slider starts unselected (-1).
    DataBase::sharedDataBase()->IO_StockDetailStatus()->setShowKType(4);
    auto screen = open("SH600000");
    settle();
    ASSERT_EQ(screen->klineView()->ktype(), 4);
    EXPECT_EQ(screen->sliderView()->currentSelIndex(), -1);
    screen->SelectedIndicator(0);
    settle();
    screen->changeExright(2, 19900101);
    auto *full = zoomIn(*screen);
    ASSERT_NE(full, nullptr);
    KLineView &big = *full->klineView();
    EXPECT_EQ(big.exrightType(), 2);
    EXPECT_EQ(big.exrightDate(), 19900101);
    EXPECT_TRUE(big.isExrightMode());
    EXPECT_EQ(big.exrightButton()->currentTitle(), "后复权");
    // With the full-screen chart shown, an ex-rights change goes to it, and the screen's own view
    // keeps type 2 until the zoom-out copies the new type back.
    screen->changeExright(0, 0);
    EXPECT_EQ(screen->klineView()->exrightType(), 2);
    zoomOut(*full);
    KLineView &own = *screen->klineView();
    EXPECT_EQ(own.exrightType(), 0);
    EXPECT_FALSE(own.isExrightMode());
    EXPECT_EQ(own.exrightButton()->currentTitle(), "不复权");
}

TEST_F(FullScreenTest, IntradayGoesFullScreenWithoutASliderAndTheTabsSwitchThere) {
    readyWithoutAccount();
    auto screen = openOn("SH600000", false);
    auto full = zoomIn(*screen);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->toolBar().tab(0).isPressed());
    EXPECT_TRUE(full->sliderView()->isHidden());
    EXPECT_FALSE(full->trendLineView()->isHidden());
    EXPECT_EQ(full->trendLineView()->frame(), (gfx::Rect{0, 50, 1024, 656}));
    // Its candle tab asks for candles, which land there.
    full->toolBar().ReturnSelectedItem(full->toolBar().tab(1));
    settle();
    EXPECT_FALSE(full->klineView()->isHidden());
    EXPECT_FALSE(full->sliderView()->isHidden());
    EXPECT_EQ(candles(*full->klineView()), 200);
    EXPECT_EQ(candles(*screen->klineView()), 0);
    zoomOut(*full);
    EXPECT_TRUE(screen->stockDetailSwitchBar()->tab(1).isPressed());
    EXPECT_FALSE(screen->klineView()->isHidden());
    EXPECT_EQ(candles(*screen->klineView()), 200);
    // Back on the candle tab, the deal-queue panel is hidden.
    EXPECT_TRUE(screen->dealQueuePanelView()->isHidden());
}

// Presenting the full-screen chart makes the screen disappear; its refresh goes on all the same,
// into the full-screen header and chart, and comes back to the screen as the chart closes.
TEST_F(FullScreenTest, TheFullScreenChartMovesWithTheMarketAndHandsTheRefreshBack) {
    readyWithoutAccount();
    // Starts the market at minute 60, so later steps add minutes to an existing line.
    quotes.setMarketMinute(60);
    auto screen = openOn("SH600000", false);
    auto full = zoomIn(*screen);
    ASSERT_NE(full, nullptr);
    const peers::Security &stock = *quotes.market().find("SH600000");
    int32_t price = quotes.market().minutes(stock).back().price;
    app.render();
    size_t minutes = full->trendLineView()->mobj()->minLineXPosList().size();
    std::string last = full->toolBar().lastLabel().text();
    // The market moves by 5 minutes; the refresh must bring exactly those 5 minute points into the
    // full-screen trend line.
    quotes.stepDay(5);
    ASSERT_NE(quotes.market().minutes(stock).back().price, price) << "the market has moved";

    quotes.clearReceived();
    // One refresh period after the move, the screen's tick asks for 2939, 2940 and 2942 even
    // though the screen is covered.
    advance(StockDetailViewController::RefreshPeriod + 0.5);
    std::set<int> asked = typeSet();
    for (int type : {2939, 2940, 2942})
        EXPECT_TRUE(asked.contains(type)) << type;
    app.render();
    EXPECT_EQ(full->trendLineView()->mobj()->minLineXPosList().size(), minutes + 5);
    EXPECT_NE(full->toolBar().lastLabel().text(), last);
    // The full-screen last price is the screen's basic record value 4, formatted the same way.
    EXPECT_EQ(full->toolBar().lastLabel().text(), screen->getCurrentBasicInf()->FormatValue(4));

    // Back on the screen: not at once, since the data are fresh, but on its own tick.
    zoomOut(*full);
    // Two settles with the received list cleared between them show that zoom-out itself sends
    // nothing.
    settle();
    quotes.clearReceived();
    settle();
    EXPECT_TRUE(types().empty());
    advance(StockDetailViewController::RefreshPeriod + 0.5);
    EXPECT_TRUE(typeSet().contains(2940));
    // The timer center's controller is the screen again, so later ticks drive the screen.
    EXPECT_EQ(DataBase::sharedDataBase()->IO_TimerCenter()->controller().get(),
              static_cast<TimerCenterDelegate *>(screen.get()));
}

TEST_F(FullScreenTest, AFundsChartsTakeTheWholeHeightAndNoSlider) {
    readyWithoutAccount();
    // Fund OF110022 opens on candles; both charts take the full 686 height, with no slider even
    // after the candle tab is chosen.
    auto screen = openOn("OF110022", true);
    auto full = zoomIn(*screen);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->sliderView()->isHidden());
    EXPECT_EQ(full->klineView()->frame(), (gfx::Rect{0, 50, 1024, 686}));
    EXPECT_EQ(full->trendLineView()->frame(), (gfx::Rect{0, 50, 1024, 686}));
    full->toolBar().ReturnSelectedItem(full->toolBar().tab(1));
    EXPECT_TRUE(full->sliderView()->isHidden());
    zoomOut(*full);
}

TEST_F(FullScreenTest, TheToolBarShowsNoChangeBeforeTheFirstUpdate) {
    // A controller made alone shows "-.--%" and its intraday tab until `UpdateBasicInf` is called.
    auto full = base::make<FullScreenViewController>();
    EXPECT_EQ(full->toolBar().rangeLabel().text(), "-.--%");
    EXPECT_TRUE(full->toolBar().tab(0).isPressed());
    StockBasicInf record;
    record.code = "SH600000";
    record.name = "浦发银行";
    record.decimal = 2;
    record.closeprice = 800;
    record.newprice = 780;
    // Close 800 and new 780 at 2 decimals give "7.80" and (780 - 800) / 800 = -2.50%.
    full->UpdateBasicInf(record);
    EXPECT_EQ(full->toolBar().lastLabel().text(), "7.80");
    EXPECT_EQ(full->toolBar().rangeLabel().text(), "-2.50%");
    EXPECT_EQ(*full->toolBar().lastLabel().textColor(), *gfx::Color::white());
}

// The full-screen search has no board list: an empty text shows no rows, and a pick closes the
// keypad and the popover before the code becomes an overlay.
TEST_F(FullScreenTest, TheToolBarSearchAddsOverlaysWithoutABoardList) {
    readyWithoutAccount();
    auto screen = openOn("SH600000", false);
    // Feeds a 2969 reply for the stock to the screen before it zooms in.
    screen->DataPoolCallBack(2969, params("SH600000"));
    auto full = zoomIn(*screen);
    ASSERT_NE(full, nullptr);
    FullScreenToolBarView &bar = full->toolBar();
    app.tap(centre(bar.addSearchButton()));
    ASSERT_TRUE(bar.addSearchButton().searchField().isFirstResponder());
    app.typeText("6");
    // Typing one digit and deleting it leaves empty text; the popover's list exists but holds no
    // rows.
    app.pressBackspace();
    ASSERT_NE(bar.searchPopover().list(), nullptr);
    EXPECT_TRUE(bar.searchPopover().list()->stockArray().empty());
    // Picking a code resigns the search field, hides the popover, adds one overlay stock and puts
    // the chart into add-stocks mode.
    bar.ReturnSelectedStock("SZ000002");
    EXPECT_FALSE(bar.addSearchButton().searchField().isFirstResponder());
    EXPECT_FALSE(bar.searchPopover().popover()->isVisible());
    ASSERT_EQ(screen->stockDetailData().multiStockList().size(), 1u);
    EXPECT_TRUE(full->klineView()->isAddStocksMode());
    // Reset empties the overlay list.
    bar.resetButton().sendActions(ui::TouchUpInside);
    EXPECT_TRUE(screen->stockDetailData().multiStockList().empty());
    zoomOut(*full);
}

} // namespace
} // namespace detailscreen
