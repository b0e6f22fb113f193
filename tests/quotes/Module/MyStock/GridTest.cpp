#include "ScreenFixture.h"

#include "ChartCandles.h"
#include "ChartMinutes.h"
#include "Golden.h"

#include "Common/TimeFunc.h"
#include "DataBase/NetData/StockDetailStatus.h"
#include "Module/CommonControls/KLine/KLine/KLineView.h"
#include "Module/CommonControls/MinLine/Mini/MiniViewManager.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/StockDataBaseMgnt/FirstPageState.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>

namespace mystock {

namespace {

// The watch-list screen in its grid view types: the same market and group as the table's tests.
class MyStockGridTest : public MyStockScreenTest {
protected:
    using MyStockScreenTest::MyStockScreenTest;
    MultiStocksShowView &grid() { return *screen->myMultiStockShowView(); }
    void chooseType(int index) { tapCentre(tabButton(index)); }
    void choosePeriod(int index) { tapCentre(circleButton(index)); }
    // The cell showing the row, if any.
    MultiStocksGridView *cellOf(int row) {
        for (const auto &cell : grid().cells())
            if (!cell->isHidden() && cell->gridID() == row)
                return cell.get();
        return nullptr;
    }
    int timerID() const { return DataBase::sharedDataBase()->IO_TimerCenter()->userID(); }
    // The codes of the grid entries [first, first + count).
    std::set<std::string> codes(size_t first, size_t count) const {
        std::set<std::string> out;
        for (size_t i = first; i < first + count; ++i)
            out.insert(codeAt(i));
        return out;
    }
    bool isIndex(const std::string &code) const {
        const peers::Security *security = market.find(code);
        return security && security->type == peers::MarketFixture::IndexType;
    }
    std::set<std::string> candleCodes(int period) {
        std::set<std::string> out;
        for (const auto &[code, asked] : candleRequests())
            if (asked == period)
                out.insert(code);
        return out;
    }
    // On the week and month tabs every candle of the first page's cells, the oldest too, holds the
    // volume of its days: an index's built from its days, a stock's the server's own.
    void expectWeeksAndMonthsAddUpTheirDays() {
        chooseType(2);
        for (int tab : {4, 5}) {
            const int ktype = MultiStocksGridView::getKType(tab);
            SCOPED_TRACE(ktype);
            advance(1);
            settle();
            candleRequests();
            choosePeriod(tab);
            advance(1);
            settle();
            std::map<std::string, std::set<int>> asked;
            for (const auto &[code, period] : candleRequests())
                asked[code].insert(period);
            for (int row = 0; row < 4; ++row) {
                const peers::Security &security = *market.find(codeAt(size_t(row)));
                SCOPED_TRACE(security.name);
                const bool index = isIndex(security.fullCode());
                EXPECT_EQ(asked[security.fullCode()], std::set<int>{index ? 7 : ktype});
                MultiStocksGridView *cell = cellOf(row);
                ASSERT_TRUE(cell && cell->kLineView());
                const base::Ref<KLineList> &shown = cell->kLineView()->chart().klineList();
                ASSERT_TRUE(shown && shown->size() > 20);
                std::map<int, int64_t> volumes;
                for (const peers::Candle &candle : index ? market.dayCandles(security, 0, 10000)
                                                         : market.candles(security, ktype, 0, 10000))
                    volumes[TimeFunc::getWhichPeriod(ktype, candle.time)] += candle.volume;
                std::vector<int> wrong;
                int64_t most = 0;
                for (const base::Ref<KLineItem> &candle : *shown) {
                    most = std::max(most, candle->vol);
                    if (candle->vol != volumes[TimeFunc::getWhichPeriod(ktype, candle->time)])
                        wrong.push_back(candle->time);
                }
                EXPECT_TRUE(wrong.empty())
                    << wrong.size() << " of " << shown->size() << ", the first " << wrong[0];
                if (security.code == "000001") {
                    // Its members trade near 亿手 a day: 亿 a week, tens of 亿 a month.
                    EXPECT_GT(most, ktype == 9 ? 1'000'000'000 : 300'000'000)
                        << "a main index's total is whole";
                }
            }
        }
    }
};

// The grid over a market whose days run from 2008 to a Wednesday in 2025: longer than any load.
class MyStockGridLongHistoryTest : public MyStockGridTest {
protected:
    MyStockGridLongHistoryTest() : MyStockGridTest(20251203) {}
};

TEST_F(MyStockGridTest, ViewTypesShowTheTableOrTheGridAndRefreshUnderTheirOwnScreenID) {
    EXPECT_EQ(screen->myMultiStockShowView(), nullptr);
    struct Case {
        int button, viewType, rows, cols, timerID;
        bool circlesShown;
    } cases[] = {
        {2, 2, 2, 2, 201, true},  {3, 3, 2, 3, 202, true}, {0, 0, 0, 0, 200, false},
        {1, 1, 0, 0, 200, false}, {2, 2, 2, 2, 201, true},
    };
    for (const Case &c : cases) {
        chooseType(c.button);
        SCOPED_TRACE(c.button);
        EXPECT_EQ(screen->currentViewType(), c.viewType);
        EXPECT_EQ(timerID(), c.timerID);
        EXPECT_EQ(circleButton(0).isHidden(), !c.circlesShown);
        bool gridShown = c.rows > 0;
        EXPECT_EQ(screen->myStockTableView().isHidden(), gridShown);
        ASSERT_NE(screen->myMultiStockShowView(), nullptr);
        EXPECT_EQ(grid().isHidden(), !gridShown);
        if (!gridShown)
            continue;
        EXPECT_EQ(grid().rowNum(), c.rows);
        EXPECT_EQ(grid().colNum(), c.cols);
        EXPECT_EQ(grid().frame(), MyStockViewController::QuoteFrame);
        // Every cell of the page on show holds its row, in the order shown.
        for (int i = 0; i < c.rows * c.cols; ++i)
            EXPECT_EQ(grid().pages().codeAt(i), codeAt(size_t(i)));
        EXPECT_EQ(grid().pages().entryCount(), GroupSize);
    }
}

TEST_F(MyStockGridTest, PeriodTabsChartTheCellsOfThePageInTheirPeriod) {
    chooseType(2);
    const std::set<std::string> page0 = codes(0, 4);
    const int ktypes[] = {0, 3, 5, 7, 8, 9};
    for (int tab : {3, 1, 2, 4, 5, 0}) {
        SCOPED_TRACE(tab);
        advance(1);
        settle();
        minuteRequests();
        candleRequests();
        choosePeriod(tab);
        advance(1);
        settle();
        EXPECT_EQ(grid().ktype(), ktypes[tab]);
        EXPECT_EQ(circleButton(tab).isEnabled(), false);
        if (ktypes[tab] == 0) {
            EXPECT_TRUE(candleRequests().empty());
            EXPECT_EQ(minuteRequests(), 4u);
            continue;
        }
        // An index's weeks and months are built from its days.
        std::set<std::string> own, days;
        for (const std::string &code : page0)
            (ktypes[tab] >= 8 && isIndex(code) ? days : own).insert(code);
        std::map<int, std::set<std::string>> asked;
        for (const auto &[code, period] : candleRequests())
            asked[period].insert(code);
        EXPECT_EQ(asked[ktypes[tab]], own);
        if (!days.empty()) {
            EXPECT_EQ(asked[7], days);
        }
        // The replies reached the cells.
        for (int row = 0; row < 4; ++row) {
            MultiStocksGridView *cell = cellOf(row);
            ASSERT_TRUE(cell && cell->kLineView());
            EXPECT_EQ(cell->kLineView()->chart().ktype(), ktypes[tab]);
            ASSERT_TRUE(cell->kLineView()->chart().klineList());
            EXPECT_FALSE(cell->kLineView()->chart().klineList()->empty());
            EXPECT_FALSE(cell->kLineView()->isHidden());
        }
    }
}

TEST_F(MyStockGridTest, AFirstPageReplyChartsTheFirstPageInTheGridsPeriod) {
    chooseType(3);
    choosePeriod(3);
    // A stock added to the group shows on top at once, and page 0 is asked again a second later;
    // its reply charts the first six rows in day candles, not in intraday pictures.
    const peers::Security &extra = market.securities()[size_t(GroupSize)];
    ASSERT_TRUE(DataManager::sharedDataManager().AddNewStockToModel(screen->currentModelName(), "MyStockList",
                                                                    extra.name, extra.market + extra.code));
    app.runPending();
    EXPECT_EQ(grid().pages().codeAt(0), extra.market + extra.code);
    advance(0.5);
    settle();
    candleRequests();
    minuteRequests();
    codeRequests();
    advance(0.6);
    settle();
    EXPECT_EQ(codeRequests(), std::vector<size_t>{25});
    EXPECT_EQ(candleCodes(7), codes(0, 6));
    EXPECT_EQ(minuteRequests(), 0u);
}

// A cell whose chart the server refuses stops waiting and says so; the next refresh asks for the
// chart again, and its coming takes the words away.
TEST_F(MyStockGridTest, ACellWhoseChartIsRefusedSaysSoAndIsAskedAgainOnTheNextRefresh) {
    struct Case {
        const char *name;
        uint16_t type;
        int period;
        // Cells that wait for charts they have never had.
        std::function<void()> showWaitingCells;
    };
    const Case cases[] = {
        {"day candles", peers::QuoteServer::CandleType, 0, [&] { choosePeriod(3); }},
        {"intraday pictures", peers::QuoteServer::MinLineType, 0,
         [&] {
             grid().contentView().setContentOffset({5 * grid().bounds().width(), 0});
             grid().scrollViewDidEndDecelerating();
         }},
    };
    chooseType(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        choosePeriod(c.period);
        advance(1);
        settle();
        quotes.addFault(peers::Fault::on(c.type).withType(0));
        quotes.clearReceived();
        c.showWaitingCells();
        settle();
        std::vector<peers::ReceivedFrame> asked = quotes.received(c.type);
        ASSERT_EQ(asked.size(), 4u);
        uint32_t pos = 0;
        const std::string refused = ComAPI::ReadString(asked.front().bytes(), pos);
        MultiStocksGridView *failed = nullptr;
        for (const auto &cell : grid().cells())
            if (!cell->isHidden() && cell->stockGrid().code == refused)
                failed = cell.get();
        ASSERT_NE(failed, nullptr);
        auto chart = [&]() -> KLineViewBase & {
            if (c.type == peers::QuoteServer::MinLineType)
                return failed->minLineView();
            return *failed->kLineView();
        };
        EXPECT_FALSE(chart().isShowWaitingAlert());
        EXPECT_FALSE(failed->chartFailedLabel().isHidden());
        EXPECT_EQ(failed->chartFailedLabel().text(), FirstPageState::FailedText);
        for (const auto &cell : grid().cells())
            if (!cell->isHidden() && cell.get() != failed)
                EXPECT_TRUE(cell->chartFailedLabel().isHidden());

        quotes.clearReceived();
        advance(MyStockViewController::RefreshPeriod + 0.5);
        settle();
        std::vector<std::string> again;
        for (const peers::ReceivedFrame &frame : quotes.received(c.type)) {
            pos = 0;
            again.push_back(ComAPI::ReadString(frame.bytes(), pos));
        }
        EXPECT_EQ(std::count(again.begin(), again.end(), refused), 1);
        EXPECT_TRUE(failed->chartFailedLabel().isHidden());
        EXPECT_FALSE(chart().isShowWaitingAlert());
    }
}

// The server's week and month candles carry volume in 32 bits, which a main index's month of tens
// of 亿手 comes near: an index's cells add up its days, a stock's show the server's candles.
TEST_F(MyStockGridTest, AnIndexsWeeksAndMonthsAddUpItsDaysAStocksComeFromTheServer) {
    expectWeeksAndMonthsAddUpTheirDays();
}

// The same over a history longer than one load of days: an index's oldest week or month, whose
// first days the days paged back may lack, is left out rather than shown short.
TEST_F(MyStockGridLongHistoryTest, AnIndexsWeeksAndMonthsAddUpItsDaysAStocksComeFromTheServer) {
    expectWeeksAndMonthsAddUpTheirDays();
}

// The days of an index's months may be refused: its cell says so, and the next refresh pages them
// back again.
TEST_F(MyStockGridTest, AnIndexsCellWhoseDaysAreRefusedSaysSoAndIsBuiltOnTheNextRefresh) {
    chooseType(2);
    advance(1);
    settle();
    quotes.addFault(peers::Fault::on(peers::QuoteServer::CandleType).withType(0));
    candleRequests();
    choosePeriod(5);
    settle();
    const auto asked = candleRequests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), std::make_pair(codeAt(0), 7)) << "the refused one is the index's days";
    MultiStocksGridView *cell = cellOf(0);
    ASSERT_TRUE(cell && cell->kLineView());
    EXPECT_FALSE(cell->kLineView()->isShowWaitingAlert());
    EXPECT_FALSE(cell->chartFailedLabel().isHidden());

    advance(MyStockViewController::RefreshPeriod + 0.5);
    settle();
    for (auto &[c, p] : candleRequests())
        EXPECT_TRUE(cell->chartFailedLabel().isHidden());
    const base::Ref<KLineList> &shown = cell->kLineView()->chart().klineList();
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->size(), 50u) << "more months than the newest page of days makes";
}

TEST_F(MyStockGridTest, EditModeHidesThePeriodTabsOfAGridType) {
    chooseType(2);
    ui::Button &edit = screen->configBarView().editButton();
    screen->BtnEditMyStockAction(edit);
    EXPECT_TRUE(circleButton(0).isHidden());
    EXPECT_TRUE(tabButton(0).isHidden());
    screen->BtnEditMyStockAction(edit);
    EXPECT_FALSE(circleButton(0).isHidden());
    EXPECT_FALSE(tabButton(0).isHidden());
}

TEST_F(MyStockGridTest, PagingTheGridPrefetchesQuotePagesAheadOfIt) {
    // A four-cell grid reaches quote pages 1, 2, 3 at grid pages 3, 9, 15; a six-cell one at 2, 6, 10.
    struct Case {
        int pageSize, gridPage, quotePage;
    } cases[] = {
        {4, 2, -1}, {4, 3, 1}, {4, 8, 1}, {4, 9, 2}, {4, 14, 2}, {4, 15, 3}, {4, 29, 3},
        {6, 1, -1}, {6, 2, 1}, {6, 5, 1}, {6, 6, 2}, {6, 9, 2},  {6, 10, 3},
    };
    for (const Case &c : cases) {
        screen->quotesData().clearPageQuotesArray();
        screen->ReturnCurrentSelectedPageNum(c.gridPage, c.pageSize);
        for (int page = 0; page < MyStockQuotesData::PageCount; ++page)
            EXPECT_EQ(screen->quotesData().pageQuotesArray()[size_t(page)]->isReq, page == c.quotePage)
                << c.pageSize << " cells, page " << c.gridPage;
    }
    settle();

    // Swiping the four-cell grid to its fourth page asks quote page 1 once.
    screen->quotesData().clearPageQuotesArray();
    chooseType(2);
    codeRequests();
    for (int page : {3, 4}) {
        grid().contentView().setContentOffset({float(page) * grid().bounds().width(), 0});
        grid().scrollViewDidEndDecelerating();
        settle();
    }
    std::vector<size_t> asked = codeRequests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), MyStockQuotesData::PageSize), 1);
    EXPECT_EQ(grid().pages().currentPage(), 4);
}

TEST_F(MyStockGridTest, TheGridRefreshesItsPageOnlyWhileConnectedAndNotEditing) {
    chooseType(3);
    advance(6);
    codeRequests();
    advance(5.5);
    settle();
    // The six cells on show, and their panels show the fresh quotes.
    EXPECT_EQ(codeRequests(), std::vector<size_t>{6});
    const StockQuoteInf &first = *screen->myStockDataArray()->items[0]->basicInf;
    EXPECT_EQ(grid().cells()[0]->stockGrid().lastLabel->text(), first.FormatValue(4));

    ui::Button &edit = screen->configBarView().editButton();
    screen->BtnEditMyStockAction(edit);
    advance(11);
    EXPECT_TRUE(codeRequests().empty());
    screen->BtnEditMyStockAction(edit);
    settle();
    codeRequests();

    quotes.closeConnection();
    pumpUntil([&] { return !db->isHQConnected(); });
    screen->OnTimerCenterNotify(MyStockViewController::FirstTimerID + 2);
    settle();
    EXPECT_TRUE(codeRequests().empty());
}

TEST_F(MyStockGridTest, ACellOpensTheDetailScreenInTheGridsPeriod) {
    struct Case {
        int tab;
        bool kline;
        int ktype;
    } cases[] = {{3, true, 7}, {0, false, 0}, {1, true, 3}};
    chooseType(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        choosePeriod(c.tab);
        const base::Ref<StockDetailStatus> &status = DataBase::sharedDataBase()->IO_StockDetailStatus();
        status->setIsShowKLine(!c.kline);
        status->setShowKType(5);
        tapCentre(*grid().cells()[2]);
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        auto detail = std::dynamic_pointer_cast<StockDetailViewController>(nav->viewControllers().back());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->stockCode(), codeAt(2));
        EXPECT_EQ(detail->currentStocksIndex(), 2);
        EXPECT_EQ(detail->checkStocksArray()[2]["MarketCode"].stringValue(), codeAt(2));
        // The detail screen opens on the grid's chart.
        EXPECT_EQ(status->isShowKLine(), c.kline);
        ASSERT_NE(detail->curKLineView(), nullptr);
        EXPECT_EQ(detail->curKLineView()->isHidden(), !c.kline);
        if (c.kline) {
            EXPECT_EQ(detail->klineView()->ktype(), c.ktype);
        }
        nav->pop(false);
        settle();
    }
}

TEST_F(MyStockGridTest, AMemoryWarningDropsTheGridOnlyUnderATableType) {
    chooseType(2);
    screen->didReceiveMemoryWarning();
    EXPECT_NE(screen->myMultiStockShowView(), nullptr);
    chooseType(1);
    screen->didReceiveMemoryWarning();
    EXPECT_EQ(screen->myMultiStockShowView(), nullptr);
    chooseType(3);
    ASSERT_NE(screen->myMultiStockShowView(), nullptr);
    EXPECT_EQ(grid().pages().codeAt(5), codeAt(5));
}

// Out of the window a memory warning lets the view go; back in it, the screen is whole again.
TEST_F(MyStockGridTest, AViewLoadedAgainOpensInEditModeAndMakesItsGridAgain) {
    chooseType(3);
    tapCentre(screen->configBarView().editButton());
    app.window().setRootViewController(base::make<ui::ViewController>());
    app.runPending();
    ui::Application::shared().simulateMemoryWarning();
    ASSERT_FALSE(screen->isViewLoaded());
    EXPECT_EQ(screen->myMultiStockShowView(), nullptr);

    app.window().setRootViewController(nav);
    app.runPending();
    settle();
    EXPECT_FALSE(screen->configView().isHidden());
    EXPECT_EQ(screen->configBarView().editButton().currentTitle(), "完成");
    tapCentre(screen->configBarView().editButton());
    EXPECT_TRUE(screen->configView().isHidden());
    chooseType(3);
    ASSERT_NE(screen->myMultiStockShowView(), nullptr);
    EXPECT_EQ(grid().superview(), &screen->view());
    EXPECT_FALSE(grid().isHidden());
    ASSERT_NE(cellOf(5), nullptr);
    EXPECT_EQ(cellOf(5)->stockGrid().code, codeAt(5));
}

TEST_F(MyStockGridTest, GoldenGrids) {
    chooseType(2);
    choosePeriod(3);
    advance(1);
    settle();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/grid-day"));
    chooseType(3);
    choosePeriod(0);
    advance(1);
    settle();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "mystock/grid-today"));
}

// The server's trading day turns while the grid is open: the market stands at 11:10 when the period
// is chosen and at 10:30 of the next trading day at the refresh after it, as on a tablet that slept
// through the close. The cell holds every candle it held and the new day's, an index's weeks and
// months the whole of their days.
struct DayTurnCase {
    const char *name;
    int tab, row;
    bool fromDays;
};

// The watch-list open on a Wednesday at 11:10 (minute 100 of the trading day) while the server's
// day turns to the Thursday.
class DayTurnGridTest : public MyStockGridTest {
protected:
    static constexpr int32_t Today = 20251203, NextDay = 20251204;
    static constexpr int OpenedAt = 100, BackAt = 60;
    DayTurnGridTest() : MyStockGridTest(Today) {}
    // The server's day moves on to the next day's minute `backAt`.
    void turnTheDay(int backAt = BackAt) {
        quotes.stepDay(peers::MarketFixture::CloseMinute - OpenedAt + 1 + backAt);
        ASSERT_EQ(quotes.market().quotesDate(), NextDay);
    }
};

class MyStockGridDayTurnTest : public DayTurnGridTest, public ::testing::WithParamInterface<DayTurnCase> {};

TEST_P(MyStockGridDayTurnTest, ACellsChartKeepsItsHistoryAndAddsTheNewDay) {
    const DayTurnCase &c = GetParam();
    chooseType(2);
    quotes.setMarketMinute(OpenedAt);
    choosePeriod(c.tab);
    advance(1);
    settle();
    const int ktype = MultiStocksGridView::getKType(c.tab);
    const std::string code = codeAt(size_t(c.row));
    MultiStocksGridView *cell = cellOf(c.row);
    ASSERT_TRUE(cell && cell->kLineView());
    ASSERT_EQ(cell->kLineView()->chart().ktype(), ktype);
    const std::vector<qvtest::ChartCandle> before =
        qvtest::chartCandles(cell->kLineView()->chart().klineList().get());
    // Candles of the days before today: more than four whole days of hours hold.
    ASSERT_GT(before.size(), 16u);

    turnTheDay();
    advance(MyStockViewController::RefreshPeriod + 0.5);
    const std::vector<qvtest::ChartCandle> after =
        qvtest::chartCandles(cell->kLineView()->chart().klineList().get());
    qvtest::expectKeptAndCurrent(before, after,
                                 qvtest::marketCandles(quotes.market(), code, ktype, c.fromDays));
}

INSTANTIATE_TEST_SUITE_P(Periods, MyStockGridDayTurnTest,
                         ::testing::Values(DayTurnCase{"AStocksDays", 3, 3, false},
                                           DayTurnCase{"AStocksHours", 2, 3, false},
                                           DayTurnCase{"AStocksWeeks", 4, 3, false},
                                           DayTurnCase{"AnIndexsWeeks", 4, 0, true},
                                           DayTurnCase{"AnIndexsMonths", 5, 0, true}),
                         [](const ::testing::TestParamInfo<DayTurnCase> &info) { return info.param.name; });

struct TodayCase {
    const char *name;
    bool grid;
    int row, backAt;
};

class MyStockTodayDayTurnTest : public DayTurnGridTest, public ::testing::WithParamInterface<TodayCase> {
protected:
    // The intraday chart of the row: its grid cell's, or the mini chart of its table row.
    const MinLineClassBase *chartOf(const TodayCase &c) {
        if (!c.grid) {
            base::Ref<MiniMinLineView> mini = screen->mviews()->getMView(codeAt(size_t(c.row)));
            return mini ? &mini->mobj() : nullptr;
        }
        MultiStocksGridView *cell = cellOf(c.row);
        return cell ? cell->minLineView().mobj().get() : nullptr;
    }
};

// Open across the turn, a grid's 今日 cell and a row's mini chart hold the new day's minutes
// only, whether the new day has fewer or more minutes than they held: at the first refresh after
// the turn, and still once the client has heard of the new quotes date.
TEST_P(MyStockTodayDayTurnTest, TodaysChartHoldsTheNewDayOnly) {
    const TodayCase &c = GetParam();
    quotes.setMarketMinute(OpenedAt);
    if (c.grid) {
        chooseType(2);
        choosePeriod(0);
    }
    advance(MyStockViewController::RefreshPeriod + 0.5);
    const std::string code = codeAt(size_t(c.row));
    const MinLineClassBase *chart = chartOf(c);
    ASSERT_TRUE(chart);
    ASSERT_EQ(qvtest::chartMinutes(*chart), qvtest::marketMinutes(quotes.market(), code));
    ASSERT_EQ(qvtest::chartMinutes(*chart).size(), size_t(OpenedAt + 1));

    turnTheDay(c.backAt);
    for (double wait : {MyStockViewController::RefreshPeriod + 0.5, 35.0}) {
        advance(wait);
        chart = chartOf(c);
        ASSERT_TRUE(chart);
        EXPECT_EQ(qvtest::chartMinutes(*chart), qvtest::marketMinutes(quotes.market(), code))
            << "after " << wait << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, MyStockTodayDayTurnTest,
                         ::testing::Values(TodayCase{"AnIndexsCellFewerMinutes", true, 0, 40},
                                           TodayCase{"AnIndexsCellMoreMinutes", true, 0, 150},
                                           TodayCase{"AStocksRowFewerMinutes", false, 3, 40},
                                           TodayCase{"AStocksRowMoreMinutes", false, 3, 150}),
                         [](const ::testing::TestParamInfo<TodayCase> &info) { return info.param.name; });

class MyStockCrossHairDayTurnTest : public DayTurnGridTest, public ::testing::WithParamInterface<int> {};

// A cross-hair left on a grid cell across the turn reads the new day's chart under it, as a
// cross-hair placed there afresh does.
TEST_P(MyStockCrossHairDayTurnTest, ACrossHairLeftOnACellReadsTheNewDay) {
    const int tab = GetParam();
    quotes.setMarketMinute(OpenedAt);
    chooseType(2);
    choosePeriod(tab);
    advance(MyStockViewController::RefreshPeriod + 0.5);
    MultiStocksGridView *cell = cellOf(0);
    ASSERT_TRUE(cell);
    KLineViewBase *chart = tab == 0 ? static_cast<KLineViewBase *>(&cell->minLineView()) : cell->kLineView();
    ASSERT_TRUE(chart);
    app.render();
    const gfx::Point at{chart->bounds().width() * 0.3f, chart->bounds().height() * 0.4f};
    ui::View *cursor = nullptr;
    if (tab == 0) {
        cell->minLineView().cursorView()->showView(at);
        cursor = cell->minLineView().cursorView().get();
    } else {
        cell->kLineView()->cursorView().showView(at);
        cursor = &cell->kLineView()->cursorView();
    }
    app.render();
    ASSERT_FALSE(cursor->isHidden());

    turnTheDay(150);
    advance(MyStockViewController::RefreshPeriod + 0.5);
    ASSERT_FALSE(cursor->isHidden());
    const gfx::Surface shown = app.render().copy();
    cursor->setNeedsDisplay();
    EXPECT_TRUE(qvtest::identical(shown, app.render()));
}

INSTANTIATE_TEST_SUITE_P(Charts, MyStockCrossHairDayTurnTest, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? "Today" : "Days";
                         });

} // namespace

} // namespace mystock
