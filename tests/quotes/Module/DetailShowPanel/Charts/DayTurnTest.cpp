#include "ChartCandles.h"
#include "ChartMinutes.h"
#include "DetailScreenFixture.h"

#include "Module/StockDataBaseMgnt/StockFunc.h"

namespace detailscreen {
namespace {

// The server's trading day turns while a candle chart is open. The market stands at 11:10 when the
// chart opens and at 10:30 of the next trading day at the refresh after it, as on a tablet that
// slept through the close.
class DayTurnTest : public DetailScreenTest {
protected:
    // A Wednesday and the Thursday after it: the history from 2008 is longer than any load.
    static constexpr int32_t Today = 20251203, NextDay = 20251204;
    static constexpr int OpenedAt = 100, BackAt = 60;

    void startToday() {
        quotes.setQuotesDate(Today);
        quotes.setMarketMinute(OpenedAt);
        restart();
        DataBase::setSharedDataBase(db);
        readyWithoutAccount();
    }
    void turnTheDay(int backAt = BackAt) {
        quotes.stepDay(peers::MarketFixture::CloseMinute - OpenedAt + 1 + backAt);
        ASSERT_EQ(quotes.market().quotesDate(), NextDay);
    }
};

// The chart holds every candle it held and the new day's, every week or month the whole of its days;
// the full-screen chart shows the screen's own candles.
TEST_F(DayTurnTest, ACandleChartKeepsItsHistoryAndAddsTheNewDay) {
    struct Case {
        const char *name;
        std::string code;
        int ktype;
        bool fromDays, fullScreen;
    };
    const Case cases[] = {
        {"a stock's days", "SH600000", 7, false, false},
        {"a stock's days full-screen", "SH600000", 7, false, true},
        {"a stock's hours", "SH600000", 5, false, false},
        {"a stock's weeks, the server's own", "SH600000", 8, false, false},
        {"an index's weeks", "SH000001", 8, true, false},
        {"an index's months", "SH000001", 9, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startToday();
        base::FileManager::remove(documentsFile("data"));
        base::Ref<StockDetailViewController> screen = openOnPeriod(c.code, c.ktype);
        if (c.fullScreen) {
            screen->ZoomInAction();
            app.advance(0.5);
            ASSERT_NE(screen->curFullScreenVC(), nullptr);
        }
        KLineView &view = *screen->curKLineView();
        ASSERT_EQ(view.ktype(), c.ktype);
        const std::vector<qvtest::ChartCandle> before = qvtest::chartCandles(view.chart().klineList().get());
        // Candles of the days before today: more than four whole days of hours hold.
        ASSERT_GT(before.size(), 16u);

        turnTheDay();
        advance(StockDetailViewController::RefreshPeriod + 0.5);
        const std::vector<qvtest::ChartCandle> after = qvtest::chartCandles(view.chart().klineList().get());
        qvtest::expectKeptAndCurrent(before, after,
                                     qvtest::marketCandles(quotes.market(), c.code, c.ktype, c.fromDays));
        EXPECT_TRUE(!after.empty() && StockFunc::getKLineFullDate(after.back().time, c.ktype) >= NextDay);
        if (FullScreenViewController *full = screen->curFullScreenVC()) {
            full->toolBar().zoomOutButton().sendActions(ui::TouchUpInside);
            app.advance(0.5);
        }
        close(screen);
    }
}

// Under 后复权 every day the refreshes place across the turn, the new day's and those between, is
// adjusted as choosing 后复权 again then adjusts it: at the first refresh after the turn and 30 s on,
// on the screen and full-screen, and in the weeks built from the days.
TEST_F(DayTurnTest, ABackwardAdjustedChartAdjustsEveryDayItPlaces) {
    constexpr int32_t Backward = 2, BackwardBase = 19900101;
    struct Case {
        const char *name;
        int ktype;
        bool fullScreen;
        double later;
    };
    const Case cases[] = {
        {"days at the first refresh", 7, false, 0},
        {"days 30 s on", 7, false, 30},
        {"days full-screen 30 s on", 7, true, 30},
        {"weeks at the first refresh", 8, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startToday();
        base::FileManager::remove(documentsFile("data"));
        base::Ref<StockDetailViewController> screen = openOnPeriod("SH600000", c.ktype);
        if (c.fullScreen) {
            screen->ZoomInAction();
            app.advance(0.5);
            ASSERT_NE(screen->curFullScreenVC(), nullptr);
        }
        screen->changeExright(Backward, BackwardBase);
        settle();
        KLineView &view = *screen->curKLineView();
        ASSERT_EQ(view.exrightType(), Backward);

        turnTheDay();
        advance(StockDetailViewController::RefreshPeriod + 0.5 + c.later);
        const std::vector<qvtest::ChartCandle> shown = qvtest::chartCandles(view.chart().klineList().get());
        ASSERT_TRUE(!shown.empty() && StockFunc::getKLineFullDate(shown.back().time, c.ktype) >= NextDay);
        screen->changeExright(0, 0);
        screen->changeExright(Backward, BackwardBase);
        settle();
        const std::vector<qvtest::ChartCandle> afresh = qvtest::chartCandles(view.chart().klineList().get());
        ASSERT_EQ(shown.size(), afresh.size());
        std::vector<std::string> differ;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != afresh[i])
                differ.push_back(std::to_string(shown[i].time) + " shows " + std::to_string(shown[i].close) +
                                 ", afresh " + std::to_string(afresh[i].close));
        EXPECT_TRUE(differ.empty()) << ::testing::PrintToString(differ);
        if (FullScreenViewController *full = screen->curFullScreenVC()) {
            full->toolBar().zoomOutButton().sendActions(ui::TouchUpInside);
            app.advance(0.5);
        }
        close(screen);
    }
}

// The intraday chart is left for the candles before the close and shown again on the next day,
// earlier or later in it than when it was left: it holds the new day's minutes only, and so does a
// screen opened again on that day from the intraday cache.
TEST_F(DayTurnTest, AnIntradayChartShownAgainHoldsTheNewDayOnly) {
    struct Case {
        const char *name;
        int backAt;
    };
    const Case cases[] = {{"fewer minutes than were held", 40}, {"more minutes than were held", 150}};
    const std::string code = "SH600000";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startToday();
        base::FileManager::remove(documentsFile("data"));
        DataBase::sharedDataBase()->IO_StockDetailStatus()->setIsShowKLine(false);
        base::Ref<StockDetailViewController> screen = open(code);
        const MinLineClassBase &chart = *screen->curTrendLineView()->mobj();
        ASSERT_EQ(qvtest::chartMinutes(chart), qvtest::marketMinutes(quotes.market(), code));
        ASSERT_EQ(qvtest::chartMinutes(chart).size(), size_t(OpenedAt + 1));

        screen->showKLineView();
        settle();
        turnTheDay(c.backAt);
        // Long enough for the client to hear of the new quotes date.
        advance(40);
        screen->showMinLineView();
        settle();
        EXPECT_EQ(qvtest::chartMinutes(chart), qvtest::marketMinutes(quotes.market(), code));

        close(screen);
        screen = open(code);
        EXPECT_EQ(qvtest::chartMinutes(*screen->curTrendLineView()->mobj()),
                  qvtest::marketMinutes(quotes.market(), code));
        close(screen);
    }
}

} // namespace
} // namespace detailscreen
