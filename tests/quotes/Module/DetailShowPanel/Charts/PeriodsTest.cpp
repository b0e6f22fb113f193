#include "DetailScreenFixture.h"

#include "Common/TimeFunc.h"
#include "DataBase/NetData/KLineItem.h"
#include "DataBase/NetData/RequestPosItem.h"
#include "DataBase/NetData/StockDetailStatus.h"

#include <climits>
#include <cstdlib>
#include <map>

namespace detailscreen {
namespace {

class ChartTest : public DetailScreenTest {
protected:
    // A stock on its candle tab, day candles loaded.
    base::Ref<StockDetailViewController> openOnCandles(const std::string &code = "SH600000") {
        DataBase::sharedDataBase()->IO_StockDetailStatus()->setIsShowKLine(true);
        auto screen = open(code);
        settle();
        return screen;
    }
    static int candles(StockDetailViewController &screen) { return candles(*screen.klineView()); }
    static int candles(KLineView &view) {
        const base::Ref<KLineList> &list = view.chart().klineList();
        return list ? int(list->size()) : 0;
    }
    int count(int type) const {
        std::vector<int> all = types();
        return int(std::count(all.begin(), all.end(), type));
    }
};

TEST(SliderTable, PeriodsAndTicksBothWays) {
    const int ktypes[] = {7, 2, 3, 5, 8, 9};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(StockDetailViewController::kTypeAtSliderIndex(i), ktypes[i]);
        EXPECT_EQ(StockDetailViewController::getSliderIndex(ktypes[i]), i);
    }
    for (int ktype : {1, 4, 6, 0, 1008})
        EXPECT_EQ(StockDetailViewController::getSliderIndex(ktype), -1) << ktype;
    EXPECT_EQ(StockDetailViewController::kTypeAtSliderIndex(6), 0);
}

TEST_F(ChartTest, TheCandleTabWithNothingLoadedAsksForTwoHundredDays) {
    readyWithoutAccount();
    DataBase::sharedDataBase()->IO_StockDetailStatus()->setIsShowKLine(false);
    auto screen = open("SH600000");
    quotes.clearReceived();
    screen->StockDetailBarSelectedIndex(1, 0, *screen->stockDetailSwitchBar());
    settle();
    EXPECT_EQ(count(2944), 1);
    EXPECT_EQ(screen->klineView()->ktype(), 7);
    EXPECT_EQ(candles(*screen), 200);
}

TEST_F(ChartTest, APeriodKeepsItsWindowAndTheShownPeriodSendsNothing) {
    readyWithoutAccount();
    auto screen = openOnCandles();
    KLineView &kview = *screen->klineView();
    ASSERT_EQ(candles(*screen), 200);
    kview.setKoffset(30);
    kview.setKsize(12);
    screen->SelectedIndicator(1);
    settle();
    EXPECT_EQ(kview.ktype(), 2);
    EXPECT_GT(candles(*screen), 0);
    kview.setKoffset(5);
    screen->SelectedIndicator(0);
    EXPECT_EQ(kview.ktype(), 7);
    EXPECT_EQ(kview.koffset(), 30);
    EXPECT_EQ(kview.ksize(), 12);
    quotes.clearReceived();
    screen->SelectedIndicator(0);
    settle();
    EXPECT_TRUE(types().empty());
    EXPECT_EQ(kview.koffset(), 30);
}

// A period shown for the first time on a screen opens on its newest candles, whatever stretch the
// day chart was paged back to, on the detail screen and in its full-screen chart; a period shown
// before gets back its own window, and so does the day chart.
TEST_F(ChartTest, APeriodShownForTheFirstTimeOpensOnItsNewestCandles) {
    struct Case {
        const char *name;
        const char *code;
        int sliderIndex;
        bool exrights, fullScreen;
    };
    const Case cases[] = {
        {"an index's weeks, built from its days", "SH000001", 4, false, false},
        {"an index's months", "SH000001", 5, false, false},
        {"an index's weeks in the full-screen chart", "SH000001", 4, false, true},
        {"a stock's weeks, the server's", "SH600000", 4, false, false},
        {"a stock's 60 minutes in the full-screen chart", "SH600000", 3, false, true},
        {"a stock's weeks built from its adjusted days", "SH600000", 4, true, false},
        {"a stock's months built from its adjusted days, full screen", "SH600000", 5, true, true},
    };
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openOnCandles(c.code);
        if (c.exrights) {
            ASSERT_TRUE(screen->stockDetailData().existExrightInfo());
            screen->changeExright(1, 20121010);
        }
        if (c.fullScreen) {
            screen->ZoomInAction();
            app.advance(0.5);
            ASSERT_NE(screen->curFullScreenVC(), nullptr);
        }
        KLineView &kview = *screen->curKLineView();
        for (int page = 0; page < 4; ++page) {
            kview.setKoffset(candles(kview) - 100);
            screen->reqForwardKLineData();
            settle();
        }
        const int dayOffset = candles(kview) - 100;
        kview.setKoffset(dayOffset);
        ASSERT_GE(dayOffset, 800);

        screen->SelectedIndicator(c.sliderIndex);
        settle();
        app.render();
        ASSERT_EQ(kview.ktype(), StockDetailViewController::kTypeAtSliderIndex(c.sliderIndex));
        ASSERT_GT(candles(kview), 0);
        EXPECT_EQ(kview.koffset(), 0);
        EXPECT_EQ(kview.chart().indexTo(), candles(kview) - 1) << "the newest candle is on screen";

        kview.setKoffset(3);
        screen->SelectedIndicator(0);
        EXPECT_EQ(kview.koffset(), dayOffset);
        screen->SelectedIndicator(c.sliderIndex);
        EXPECT_EQ(kview.koffset(), 3);

        if (FullScreenViewController *full = screen->curFullScreenVC()) {
            full->toolBar().zoomOutButton().sendActions(ui::TouchUpInside);
            app.advance(0.5);
        }
        nav->pop(false);
        app.runPending();
        settle();
    }
}

TEST_F(ChartTest, WeekAndMonthInExrightsWaitForEnoughDays) {
    struct Case {
        int sliderIndex, ktype;
        size_t daysAfter; // 0: every day the server has
    };
    // 300 days held: the week asks 700 more, which come in four batches of 200; the month more than
    // the server has.
    const Case cases[] = {{4, 8, 1100}, {5, 9, 0}};
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ktype);
        auto screen = openOnCandles();
        KLineView &kview = *screen->klineView();
        screen->stockDetailData().reqCurKLine(true, 100);
        settle();
        ASSERT_EQ(screen->stockDetailData().getDayKList()->size(), 300u);
        ASSERT_TRUE(screen->stockDetailData().existExrightInfo());
        screen->changeExright(1, 20121010);
        EXPECT_TRUE(kview.isExrightMode());
        EXPECT_EQ(kview.exrightButton()->currentTitle(), "前复权");
        quotes.clearReceived();
        screen->SelectedIndicator(c.sliderIndex);
        ASSERT_NE(screen->waitingAlert(), nullptr);
        EXPECT_EQ(screen->waitingAlert()->frame(), (gfx::Rect{0, 80, 768, 600}));
        settle();
        base::Ref<KLinePack> days = screen->stockDetailData().klineLib()->getKLinePack("SH600000", 7);
        if (c.daysAfter)
            EXPECT_EQ(days->rspArray.size(), c.daysAfter);
        else
            EXPECT_TRUE(days->isGetFirstKLine);
        EXPECT_EQ(screen->waitingAlert(), nullptr);
        EXPECT_EQ(kview.ktype(), c.ktype);
        EXPECT_GT(candles(*screen), 0);
        EXPECT_LT(size_t(candles(*screen)), days->rspArray.size() / 4);
        nav->pop(false);
        app.runPending();
        settle();
    }
}

// The server's week and month candles carry volume and amount in 32 bits, which an index's month
// of tens of 亿手 comes near: an index's months are built from its days, not in ex-rights mode either, on the
// first load, each refresh, older pages and the comparison candles; the cross-hair reads a month's whole
// volume. A stock's months stay the server's.
TEST_F(ChartTest, AnIndexsMonthsAddUpItsDaysAStocksComeFromTheServer) {
    struct Case {
        const char *code;
        bool fromDays;
        const char *comparison;
    };
    const Case cases[] = {{"SH000001", true, "SH600000"}, {"SH600000", false, "SH601398"}};
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        auto screen = openOnCandles(c.code);
        StockDetailData &data = screen->stockDetailData();
        KLineView &kview = *screen->klineView();
        ASSERT_FALSE(kview.isExrightMode());
        quotes.clearReceived();
        screen->SelectedIndicator(5);
        settle();
        ASSERT_EQ(kview.ktype(), 9);
        screen->reqForwardKLineData();
        settle();
        ASSERT_TRUE(data.AddStocks_AddCode(c.comparison));
        settle();
        advance(5.5);
        settle();
        EXPECT_EQ(candlePeriods(c.code), c.fromDays ? std::set<int>{7} : std::set<int>{9});

        const base::Ref<KLineList> &shown = kview.chart().klineList();
        ASSERT_TRUE(shown && !shown->empty());
        EXPECT_EQ(data.getCurKList(9)->back(), shown->back());
        auto overlay = std::dynamic_pointer_cast<AddStockKLines>(shown->back()->addStockInfo);
        EXPECT_TRUE(overlay && overlay->items.count(c.comparison))
            << "the comparison sits on the shown months";
        if (!c.fromDays) {
            EXPECT_EQ(shown->back(), data.klineLib()->getKLineRspArray(c.code, 9)->back());
        } else {
            std::map<int, int64_t> dayVolumes;
            for (const auto &item : *data.getDayKList())
                if (auto day = std::dynamic_pointer_cast<KLineItem>(item))
                    dayVolumes[TimeFunc::getWhichPeriod(9, day->time)] += day->vol;
            std::vector<int> notTheirDays;
            for (const base::Ref<KLineItem> &month : *shown)
                if (month->vol != dayVolumes[TimeFunc::getWhichPeriod(9, month->time)])
                    notTheirDays.push_back(month->time);
            EXPECT_TRUE(notTheirDays.empty())
                << notTheirDays.size() << " months, the first " << notTheirDays[0];

            // The chart lays its panes out when drawn.
            app.render();
            const gfx::Rect main = kview.chart().m_rtMain;
            app.tap(kview.convert(gfx::Point{main.midX(), main.midY()}, nullptr));
            app.advance(0.2);
            app.render();
            ASSERT_FALSE(kview.cursorView().isHidden());
            const KLineItem &month = *shown->at(size_t(kview.chart().curIndex()));
            EXPECT_GT(month.vol, 1'000'000'000) << "a main index's month is its members' tens of 亿手";
            const KLineClass::FloatPanel &panel = kview.chart().floatPanel();
            auto title = std::find(panel.titles.begin(), panel.titles.end(), "量:");
            ASSERT_NE(title, panel.titles.end());
            const std::string &text = panel.values.at(size_t(title - panel.titles.begin()));
            char *unit = nullptr;
            const double yi = std::strtod(text.c_str(), &unit);
            EXPECT_STREQ(unit, "亿");
            EXPECT_NEAR(yi, double(month.vol) / 1e8, 0.051) << text;
        }
        nav->pop(false);
        app.runPending();
        settle();
    }
}

// The days an index's months are built from may be refused: the chart stops waiting, the tip says
// so, and the months come on a later refresh.
TEST_F(ChartTest, AnIndexsMonthsWhoseDaysAreRefusedStopWaitingAndComeLater) {
    readyWithoutAccount();
    auto screen = openOnCandles("SH000001");
    KLineView &kview = *screen->klineView();
    auto tips = [&] {
        return std::count_if(app.toasts().begin(), app.toasts().end(), [](const auto &t) {
            return t.text == StockDetailViewController::kLoadFailedText;
        });
    };
    const auto tipsBefore = tips();
    quotes.clearReceived();
    quotes.addFault(peers::Fault::on(KLineNetData::CandleReplyType).withType(0));
    screen->SelectedIndicator(5);
    settle();
    ASSERT_EQ(kview.ktype(), 9);
    EXPECT_EQ(candlePeriods("SH000001"), std::set<int>{7});
    EXPECT_FALSE(screen->waitingAlert()) << "the chart stops waiting";
    EXPECT_EQ(tips(), tipsBefore + 1);

    advance(StockDetailViewController::RefreshPeriod * 3);
    settle();
    const auto *months = screen->stockDetailData().getCurKList(9);
    ASSERT_TRUE(months && !months->empty());
    EXPECT_EQ(kview.chart().klineList()->back(), months->back());
    EXPECT_GT(kview.chart().klineList()->size(), 10u) << "more months than the first page of days makes";
    base::Ref<KLinePack> days = screen->stockDetailData().klineLib()->getKLinePack("SH000001", 7);
    EXPECT_TRUE(days->isGetFirstKLine || days->rspArray.size() >= 2000) << days->rspArray.size();
}

// A period chosen before the base info has come: whether an index's months are the server's or
// built from its days is not known yet, so nothing is asked until the base info says so; a base info
// that comes late, is refused or is lost leads to the months built from days all the same.
TEST_F(ChartTest, APeriodChosenBeforeTheBaseInfoWaitsForItToAskItsCandles) {
    struct Case {
        const char *name;
        peers::Fault fault;
    };
    const Case cases[] = {
        {"the base info comes late", peers::Fault::on(2939).delayed(-1)},
        {"the base info is refused", peers::Fault::on(2939).withType(0)},
        {"the base info is lost", peers::Fault::on(2939).silence()},
    };
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StockDetailStatus &status = *DataBase::sharedDataBase()->IO_StockDetailStatus();
        status.setIsShowKLine(true);
        status.setShowKType(7);
        quotes.clearReceived();
        quotes.addFault(c.fault);
        auto screen = make("SH000001");
        push(screen);
        settle();
        ASSERT_EQ(quotes.receivedCount(2939), 1u);
        ASSERT_FALSE(screen->stockDetailData().stockDetailLib()->IO_isGetBasicInf());
        screen->SelectedIndicator(5);
        settle();
        KLineView &kview = *screen->klineView();
        EXPECT_EQ(kview.ktype(), 9);
        EXPECT_EQ(candlePeriods("SH000001"), std::set<int>{}) << "nothing asked before the base info";

        quotes.resume();
        settle();
        if (!screen->stockDetailData().stockDetailLib()->IO_isGetBasicInf()) {
            // Asked again on a later tick. The link goes on talking, so that a lost one fails alone
            // at its deadline.
            advance(DataBase::IOTimeout / 2);
            quotes.pushAlarm(1, 7);
            advance(DataBase::IOTimeout / 2 + StockDetailViewController::RefreshPeriod);
            settle();
        }
        ASSERT_TRUE(screen->stockDetailData().stockDetailLib()->IO_isGetBasicInf());
        EXPECT_EQ(candlePeriods("SH000001"), std::set<int>{7});
        const auto *months = screen->stockDetailData().getCurKList(9);
        ASSERT_TRUE(months && !months->empty());
        ASSERT_TRUE(kview.chart().klineList() && !kview.chart().klineList()->empty());
        EXPECT_EQ(kview.chart().klineList()->back(), months->back());
        EXPECT_EQ(screen->waitingAlert(), nullptr);
        nav->pop(false);
        app.runPending();
        settle();
    }
}

TEST_F(ChartTest, ExrightsNeedDaysEventsAndAChange) {
    readyWithoutAccount();
    auto screen = openOnCandles();
    KLineView &kview = *screen->klineView();
    std::string title = kview.exrightButton()->currentTitle();
    // Another type than the three leaves the button's title.
    screen->changeExright(7, 20121010);
    EXPECT_EQ(kview.exrightButton()->currentTitle(), title);
    screen->changeExright(2, 19900101);
    EXPECT_EQ(kview.exrightButton()->currentTitle(), "后复权");
    screen->changeExright(0, 0);
    EXPECT_EQ(kview.exrightButton()->currentTitle(), "不复权");
    EXPECT_FALSE(kview.isExrightMode());
    // Below day candles, or the same choice again, nothing changes.
    screen->SelectedIndicator(1);
    settle();
    EXPECT_FALSE(*screen->changeExright(1, 20121010));
    EXPECT_EQ(kview.exrightType(), 0);
    screen->SelectedIndicator(0);
    screen->changeExright(1, 20121010);
    kview.exrightButton()->setTitle("x");
    screen->changeExright(1, 20121010);
    EXPECT_EQ(kview.exrightButton()->currentTitle(), "x");
}

TEST_F(ChartTest, AStockWithoutEventsKeepsItsCandles) {
    readyWithoutAccount();
    auto screen = openOnCandles("SH601398");
    if (screen->stockDetailData().existExrightInfo())
        GTEST_SKIP() << "the market gives this stock ex-rights";
    EXPECT_FALSE(*screen->changeExright(1, 20121010));
    EXPECT_EQ(screen->klineView()->exrightType(), 0);
}

// Replies the chart cannot take are dropped; a comparison stock's candles go to its overlay.
TEST_F(ChartTest, CandleRepliesGoToTheViewAnOverlayOrNowhere) {
    readyWithoutAccount();
    auto screen = openOnCandles();
    ASSERT_EQ(candles(*screen), 200);
    auto reply = [&](base::Ref<KLinePack> pack, std::optional<bool> forward) {
        auto p = base::make<ReqParams>();
        if (pack)
            p->setObject("pack", pack);
        if (forward)
            p->set("isForwardReq", *forward);
        screen->DataPoolCallBack(2944, p);
    };
    auto shortPack = [](const std::string &code) {
        auto pack = base::make<KLinePack>(code, 7);
        pack->rspArray.push_back(base::make<KLineItem>());
        return pack;
    };
    auto refused = shortPack("SH600000");
    refused->reqMode = 2;
    refused->notifyOnGetAllData = true;
    refused->reqForwardCount = 200;
    reply(nullptr, false);
    reply(shortPack("SH600000"), std::nullopt);
    reply(shortPack(""), false);
    reply(refused, true);
    reply(shortPack("SZ000002"), false);
    EXPECT_EQ(candles(*screen), 200);
    reply(shortPack("SH600000"), false);
    EXPECT_EQ(candles(*screen), 1);
}

TEST_F(ChartTest, LevelTwoCandleSeriesFollowDayReplies) {
    readyWithAccount();
    quotes.clearReceived();
    auto screen = openOnCandles();
    ASSERT_TRUE(screen->stockDetailData().canShowLevel2());
    // The forward day reply asks for the level-2 series of the shown days, which arrive.
    EXPECT_GE(count(2918), 1);
    const auto *series = screen->stockDetailData().stockDetailLib()->getStockRspArray(2918);
    ASSERT_NE(series, nullptr);
    EXPECT_GE(series->size(), 100u);
    // A refresh asks for the newest day of the series again.
    quotes.clearReceived();
    advance(5.5);
    EXPECT_GE(count(2944), 1);
    EXPECT_GE(count(2918), 1);
    // A reply marked empty is dropped: no further request follows it.
    settle();
    quotes.clearReceived();
    screen->DataPoolCallBack(2918, base::make<ReqParams>(ReqParams{{"IsEmptyPack", "YES"}}));
    settle();
    EXPECT_EQ(count(2918), 0);
}

} // namespace
} // namespace detailscreen
