#include "StartupFixture.h"

#include "DataBase/ComAPI.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/MyStock/MyStockViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "ui/NavigationController.h"

namespace app {
namespace {

// The class of a quote list asked by its codes.
constexpr int CodeListClassID = 106;

// The detail screen of SH600000 opened from the watch-list tab of the running application, and
// its full-screen chart opened with the zoom button, covering the tabs and their strips.
class FullScreenChartTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}});
        // No first-use help over the watch-list and the zoom button.
        for (int help : {MyStockViewController::HelpID, StockDetailViewController::kHelpID})
            DataManager::sharedDataManager().SetHelpShowState(false, help);
        launch();
        ASSERT_TRUE(runUntil([&] { return tabsShown(); }, 60));
        driver.runUntilIdle();
        tabBar().setSelectedIndex(WatchListTab);
        advance(1);
        auto detail = base::make<StockDetailViewController>();
        detail->SetStockCodeMarket("SH600000");
        detail->setCurrentModelName("我的自选");
        detail->setCurrentModelFileName("MyStockList");
        watchList().push(detail, false);
        advance(1);
        screen = detail;
    }
    ui::NavigationController &watchList() {
        return dynamic_cast<ui::NavigationController &>(*tabBar().viewControllers()[WatchListTab]);
    }
    FullScreenViewController *zoomIn() {
        tap(screen->stockDetailSwitchBar()->zoomButton());
        advance(1);
        return screen->curFullScreenVC();
    }
    void zoomOut(FullScreenViewController &full) {
        tap(full.toolBar().zoomOutButton());
        advance(1);
    }
    // The tab bar's own quote requests: the three banner indexes and the five boards by rise.
    size_t bannerRequests() const {
        size_t count = 0;
        for (const peers::ReceivedFrame &frame : quotes.received(2955)) {
            uint32_t pos = 0;
            int classID = ComAPI::ReadShort(frame.bytes(), pos);
            ComAPI::ReadShort(frame.bytes(), pos);
            bool indexes = classID == CodeListClassID && ComAPI::ReadShort(frame.bytes(), pos) == 3 &&
                           ComAPI::ReadString(frame.bytes(), pos) == CMTabBarController::indexCodes().front();
            count += indexes || classID == CMTabBarController::BoardClassID ? 1 : 0;
        }
        return count;
    }
    std::vector<std::string> headlines() {
        std::vector<std::string> titles;
        for (const base::Value &item : tabBar().overturnShowerView().titleArray())
            titles.push_back(item["title"].stringValue());
        return titles;
    }

    static constexpr int WatchListTab = 1;
    base::Ref<StockDetailViewController> screen;
};

// The full-screen chart follows the market as the screen under it did, while the strips it covers
// rest: no banner quotes and no headline fetch until the chart closes, and then at once.
TEST_F(FullScreenChartTest, TheChartMovesWhileTheStripsItCoversRest) {
    ASSERT_TRUE(screen->isShowing());
    FullScreenViewController *full = zoomIn();
    ASSERT_NE(full, nullptr);
    ASSERT_FALSE(full->trendLineView()->isHidden());
    std::string last = full->toolBar().lastLabel().text();
    quotes.clearReceived();
    nginx->writeFile("wap/data/ipad/news/ssxw/index.json", R"([{"title":"全屏时的新闻"}])");
    std::vector<std::string> before = headlines();
    for (int step = 0; step < 8; ++step) {
        quotes.stepDay(10);
        advance(50);
    }
    EXPECT_NE(full->toolBar().lastLabel().text(), last) << "the price moved in 400 s";
    EXPECT_GE(quotes.received(2942).size(), 60u) << "the chart's minutes every 5.5 s";
    EXPECT_EQ(bannerRequests(), 0u);
    EXPECT_EQ(headlines(), before);

    zoomOut(*full);
    driver.runUntilIdle();
    EXPECT_EQ(bannerRequests(), 2u) << "the banners ask at once";
    EXPECT_EQ(headlines(), std::vector<std::string>{"全屏时的新闻"});
    advance(CMTabBarController::QuoteInterval);
    EXPECT_EQ(bannerRequests(), 4u) << "and every 5 s again";
}

// Leaving, the screen hands the tab bar the orientation it was last asked about.
TEST_F(FullScreenChartTest, TheTabBarGetsTheOrientationOfTheScreenThatLeft) {
    ASSERT_EQ(tabBar().prevOrientation(), int(ui::Orientation::LandscapeLeft));
    ASSERT_TRUE(host.window().rotate(ui::Orientation::LandscapeRight));
    watchList().pop(false);
    advance(1);
    EXPECT_EQ(tabBar().prevOrientation(), int(ui::Orientation::LandscapeRight));
    host.window().rotate(ui::Orientation::LandscapeLeft);
}

} // namespace
} // namespace app
