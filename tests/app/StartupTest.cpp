/*
 * Tests the application's start from launch to the tab bar, together with a few behaviours after
 * the handover. They cover the disclaimer and its refusal, the automatic free login, a saved name
 * waiting for its password, and failing quote and navigation servers with their retry. They also
 * cover the upgrade notice, damaged or unwritable settings, tab configuration, remote
 * notifications and the home bar's popovers. Each test writes the user configuration it needs
 * before launch() and shapes the quote server with faults or data. It then drives the app with
 * tap, advance and runUntil and checks its state, alerts and goldens. Tests that loop over cases
 * call shutDown() at the end of each case.
 */
#include "StartupFixture.h"

#include "Golden.h"
#include "UnwritableDocuments.h"

#include "Components/CMAlarmViewController/CMAlarmViewController.h"
#include "Components/CMAlertView.h"
#include "Components/CMViewController.h"
#include "EncryptorAES.h"
#include "Module/FreeFrontPage/FreeFrontPageViewController.h"
#include "Module/NavToolBarModule/BreakNewsViewController/BreakNewsViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/PropertyList.h"
#include "base/Str.h"

#include "ui/NavigationController.h"
#include "ui/Popover.h"
#include "ui/StatusBar.h"

#include <algorithm>
#include <filesystem>

namespace app {
namespace {

// The status band: in the window, above the root screen's view.
bool statusBarOnTop(ui::Window &window) {
    const auto &views = window.subviews();
    auto bar = std::find_if(views.begin(), views.end(),
                            [](const auto &v) { return dynamic_cast<ui::StatusBar *>(v.get()); });
    auto root = std::find_if(views.begin(), views.end(), [&](const auto &v) {
        return window.rootViewController() && v.get() == &window.rootViewController()->view();
    });
    // Later subviews lie over earlier ones, so the bar coming after the root's view means it is on
    // top. The frame pins it to the full 1024-point landscape width and 20 points of height.
    return bar != views.end() && root != views.end() && bar > root &&
           (*bar)->frame() == gfx::Rect{0, 0, 1024, 20} && !(*bar)->isHidden();
}

// The views of the tree whose content has been drawn.
int drawnViews(const ui::View &view) {
    // Counts this view when it has content, plus every drawn view beneath it; zero means nothing
    // in the tree has been drawn yet.
    int drawn = view.content() ? 1 : 0;
    for (const auto &sub : view.subviews())
        drawn += drawnViews(*sub);
    return drawn;
}

TEST_F(StartupTest, FirstStartAcceptsTheDisclaimerLogsInFreeAndHandsOverToTheTabs) {
    launch();
    SplashViewController &splash = *delegate->splashViewController();
    EXPECT_FALSE(splash.mainLoginView()) << "the disclaimer comes first";
    EXPECT_TRUE(quotes.received().empty()) << "nothing connects before the disclaimer is accepted";
    EXPECT_TRUE(statusBarOnTop(*delegate->window));
    EXPECT_TRUE(qvtest::matchesGolden(screen(), "app/disclaimer"));

    // The notice is taken to be the splash view's last, topmost subview.
    auto *notice = dynamic_cast<NoticeAnnounceView *>(splash.view().subviews().back().get());
    ASSERT_NE(notice, nullptr);
    tap(notice->acceptButton());
    // Accepting is saved at once, so the next start skips the disclaimer.
    EXPECT_FALSE(readUserConfig().get("IsShowNoticeAnnounce").boolValue());
    // Without a saved account the free login starts by itself: the panel never shows (it may be
    // gone already, the login being that quick).
    EXPECT_TRUE(!splash.mainLoginView() || splash.mainLoginView()->isHidden());
    // At least one login status arrived during the tap's run until idle.
    EXPECT_FALSE(statuses.empty());

    // The time of the LoginFinished status, the last one recorded, marks when the splash starts to
    // close.
    ASSERT_TRUE(runUntil([&] { return !statuses.empty() && statuses.back() == DataBase::LoginFinished; }));
    double loggedIn = statusTimes.back();
    EXPECT_FALSE(tabsShown()) << "the splash closes first";
    // Halfway through the animation the splash still owns the window, yet the tab bar's views
    // already have drawn content.
    advance(SplashViewController::AnimationDuration / 2);
    ASSERT_FALSE(tabsShown());
    EXPECT_GT(drawnViews(tabBar().view()), 0) << "the tab bar's screens are drawn while the splash closes";
    ASSERT_TRUE(runUntil([&] { return tabsShown(); }));
    // The handover comes one AnimationDuration after LoginFinished, with 0.05 s allowed for the
    // loop's steps.
    EXPECT_NEAR(host.clock().monotonic() - loggedIn, SplashViewController::AnimationDuration, 0.05);
    EXPECT_FALSE(delegate->splashViewController());
    EXPECT_TRUE(host.alerts().empty()) << "the server's version is not newer: no upgrade notice";

    std::vector<std::string> titles;
    for (const auto &tab : tabBar().viewControllers()) {
        auto *navigation = dynamic_cast<ui::NavigationController *>(tab.get());
        ASSERT_NE(navigation, nullptr) << "every tab of the configuration sits in a navigation controller";
        titles.push_back(navigation->viewControllers().front()->title());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"首页", "自选股", "行情", "资讯", "决策", "免费首页"}));
    EXPECT_EQ(tabBar().prevOrientation(), 4);
    EXPECT_TRUE(statusBarOnTop(*delegate->window));
    // The strips stand where the landscape window has them, right above the tab bar.
    float top = ui::Screen::main().applicationFrame().y();
    // The strip frames are landscape constants. Shifting them up by the application frame's top
    // gives their place in the tab bar's view.
    EXPECT_EQ(tabBar().overturnShowerView().frame(), CMTabBarController::MarqueeLandscape.offset(0, -top));
    EXPECT_EQ(tabBar().indexBannerView().frame(), CMTabBarController::IndexBannerLandscape.offset(0, -top));
    EXPECT_EQ(tabBar().boardBannerView().frame(), CMTabBarController::BoardBannerLandscape.offset(0, -top));

    base::Dict saved = readUserConfig();
    // A free login saves an empty name and turns automatic login on.
    EXPECT_EQ(saved.get("MainLoginName").stringValue(), "");
    EXPECT_TRUE(saved.get("IsAutoMainLogin").boolValue());

    // The banners fill from their first replies; the marquee still greets until its first flip.
    ASSERT_TRUE(runUntil(
        [&] {
            // Within one virtual second, the index banner must be on its first item with its name
            // shown, and the board banner must show some board name.
            return tabBar().indexBannerView().iIndex() == 0 &&
                   tabBar().indexBannerView().shownFace().indexNameLbl().text() == "上证指数" &&
                   !tabBar().boardBannerView().shownFace().boardNameLbl().text().empty();
        },
        1));
    // Settles the remaining replies before reading the marquee. Its label still greets, while its
    // titles already hold the two headlines from nginx.
    driver.runUntilIdle();
    EXPECT_EQ(tabBar().overturnShowerView().switchTitleLabel().text(),
              " " + CMTabBarController::welcomeText());
    EXPECT_EQ(tabBar().overturnShowerView().titleArray().size(), 2u)
        << "the headline file replaced the greeting";
    // The first tab is the home screen; its page comes from nginx.
    ASSERT_TRUE(waitForHomePage());
    EXPECT_TRUE(qvtest::matchesGolden(screen(), "app/first-tab"));
}

// A settings file that cannot be read is not overwritten by the defaults the start saves: it is
// kept next to them and the user is told once, over the splash.
TEST_F(StartupTest, ADamagedSettingsFileIsKeptAsideAndTheResetSaidOnce) {
    const std::string configFile = base::Paths::join(base::Paths::documents(), "UserConfig.plist");
    const std::string asideFile = base::Paths::join(base::Paths::documents(), "UserConfig.damaged.plist");
    base::FileManager::remove(asideFile);
    // An unterminated plist that cannot be parsed, so the start must move it aside instead of
    // overwriting it.
    ASSERT_TRUE(base::FileManager::writeAtomically(configFile, base::Data::fromString("<plist><dict>")));
    launch();
    // The aside file holds the original bytes unchanged.
    EXPECT_EQ(base::FileManager::read(asideFile).value_or(base::Data()).toString(), "<plist><dict>");
    // The defaults saved in the damaged file's place have needReadOldVersionConfig false.
    EXPECT_FALSE(readUserConfig().get("needReadOldVersionConfig").boolValue());
    // Exactly one alert: the reset is told once, not once for each save.
    ASSERT_EQ(host.alerts().size(), 1u);
    EXPECT_EQ(host.alerts()[0].title, "设置已重置");
    EXPECT_NE(host.alerts()[0].message.find("UserConfig.damaged.plist"), std::string::npos);
    // Removed both before and after, since the fixture's constructor does not clear this name.
    base::FileManager::remove(asideFile);
}

// The start-up's own saves come before the tab bar: a save that fails there still shows its
// message box, on the window the splash is in.
TEST_F(StartupTest, ASaveThatFailsAtStartIsShownOnTheWindow) {
    qvtest::UnwritableDocuments unwritable;
    launch();
    std::vector<std::string> toasts;
    for (const host::ToastRecord &toast : host.toasts())
        toasts.push_back(toast.text);
    // The failure shows both as a toast with WriteFailedText and as at least one CMAlertView
    // placed straight on the host window.
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), DataManager::WriteFailedText), toasts.end());
    auto boxes = std::count_if(host.window().subviews().begin(), host.window().subviews().end(),
                               [](const auto &view) { return dynamic_cast<CMAlertView *>(view.get()); });
    EXPECT_GE(boxes, 1);
    // Shuts down explicitly, so it happens before unwritable goes out of scope.
    shutDown();
}

TEST_F(StartupTest, RefusingTheDisclaimerEndsTheProcessWithStatusZero) {
    launch();
    auto *notice =
        dynamic_cast<NoticeAnnounceView *>(delegate->splashViewController()->view().subviews().back().get());
    ASSERT_NE(notice, nullptr);
    tap(notice->refuseButton());
    // The host records the exit status the app asked for, and it must be 0.
    EXPECT_EQ(host.terminatedWith(), 0);
    // No request ever reached the quote server.
    EXPECT_TRUE(quotes.received().empty());
}

TEST_F(StartupTest, ASavedNameWithoutPasswordWaitsOnThePanel) {
    // The name is saved encrypted with the login key, as the app stores it. With no saved
    // password, the panel shows the decrypted name and waits for the user.
    writeUserConfig(
        {{"IsShowNoticeAnnounce", false},
         {"MainLoginName", *EncryptorAES::encryptBase64String("u1", EncryptorAES::LoginKeyString, false)},
         {"MainLoginPwd", ""},
         {"IsSaveMainLoginPwd", false}});
    launch();
    const base::Ref<MainLoginView> &panel = delegate->splashViewController()->mainLoginView();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->nameField().text(), "u1");
    EXPECT_EQ(panel->pwdField().text(), "");
    // Nothing is sent to the quote server until the user logs in.
    EXPECT_TRUE(quotes.received().empty());
    EXPECT_TRUE(qvtest::matchesGolden(screen(), "app/login-panel"));
    // The box ticked, a password typed: both show on the panel's artwork.
    tap(panel->checkButton());
    tap(panel->pwdField());
    host.typeText("pw");
    advance(1);
    EXPECT_TRUE(qvtest::matchesGolden(screen(), "app/login-panel-ticked"));
}

TEST_F(StartupTest, TheSplashShowsWhileAStartLogsInByItself) {
    writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}, {"MainLoginPwd", ""}});
    // The code tables are held back: the login is caught under way.
    peers::Fault hold = peers::Fault::on(2956, -1);
    // A delay of -1 holds the matched replies back, so the login stays under way while the golden
    // is taken.
    hold.delay = -1;
    quotes.addFault(hold);
    launch();
    ASSERT_TRUE(delegate->splashViewController()->mainLoginView());
    // The panel exists but stays hidden while the automatic login runs.
    EXPECT_TRUE(delegate->splashViewController()->mainLoginView()->isHidden());
    EXPECT_TRUE(qvtest::matchesGolden(screen(), "app/splash"));
}

// A first login whose code tables the server refuses ends on the panel with the reason, as a
// lost quote server does, and the login tapped again hands over to the tabs.
TEST_F(StartupTest, AFirstLoginWhoseStepFailsEndsOnThePanelAndItsRetryGoesThrough) {
    writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}, {"MainLoginPwd", ""}});
    // Every code table request gets a type-0 reply, which the description calls a refusal.
    quotes.addFault(peers::Fault::on(peers::QuoteServer::CodeTableType).withType(0));
    launch();
    base::Ref<MainLoginView> panel = delegate->splashViewController()->mainLoginView();
    ASSERT_TRUE(panel);
    // The panel reappears once the login gives up, with an alert carrying HQServerFailText.
    ASSERT_TRUE(runUntil([&] { return !panel->isHidden(); }));
    ASSERT_FALSE(host.alerts().empty());
    EXPECT_EQ(host.alerts().back().title, MainLoginView::ErrorTitle);
    EXPECT_EQ(host.alerts().back().message, MainLoginView::HQServerFailText);
    EXPECT_FALSE(tabsShown());
    // The alert is dismissed first, so the panel's login button can be tapped.
    ASSERT_TRUE(host.pressAlertButton(0));
    tap(panel->regButton());
    EXPECT_TRUE(runUntil([&] { return tabsShown(); }));
}

// A first login whose navigation server refuses the quote servers' list or leaves it unanswered,
// twice, ends on the panel with the reason instead of a splash that never ends, and the login
// tapped again hands over to the tabs.
TEST_F(StartupTest, AFirstLoginWhoseNavigationFailsEndsOnThePanelAndItsRetryGoesThrough) {
    struct Case {
        const char *name;
        peers::Fault fault;
        // The user taps the login again, or leaves the reconnecting behind the panel to finish it.
        bool retried;
    };
    // Both faults hit the server-address request; the 2 covers the two attempts in the
    // description. A refused request gets a type-0 reply, while an unanswered one gets none, so
    // the app must give up on its own.
    const Case cases[] = {
        {"list refused", peers::Fault::on(peers::QuoteServer::ServerAddressType, 2).withType(0), true},
        {"list unanswered", peers::Fault::on(peers::QuoteServer::ServerAddressType, 2).silence(), false},
    };
    for (const auto &[name, fault, retried] : cases) {
        SCOPED_TRACE(name);
        writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}, {"MainLoginPwd", ""}});
        quotes.addFault(fault);
        // Alerts from earlier cases stay in the host's record, so the check is only that the count
        // grows past this one.
        size_t alerts = host.alerts().size();
        launch();
        base::Ref<MainLoginView> panel = delegate->splashViewController()->mainLoginView();
        ASSERT_TRUE(panel);
        // The limit is longer than the default 30 s, since the unanswered case only ends after the
        // app's own waits.
        ASSERT_TRUE(runUntil([&] { return !panel->isHidden(); }, 60));
        ASSERT_GT(host.alerts().size(), alerts);
        EXPECT_EQ(host.alerts().back().title, MainLoginView::ErrorTitle);
        EXPECT_EQ(host.alerts().back().message, MainLoginView::NavServerFailText);
        EXPECT_FALSE(tabsShown());
        if (retried) {
            ASSERT_TRUE(host.pressAlertButton(0));
            tap(panel->regButton());
        }
        EXPECT_TRUE(runUntil([&] { return tabsShown(); }, 60));
        // The retry or the finished reconnect must leave no alert visible over the tabs.
        EXPECT_TRUE(ui::Alert::visibleAlerts().empty()) << "no failure left over the tabs";
        shutDown();
    }
}

TEST_F(StartupTest, OnlyANewerServerVersionBringsTheUpgradeNoticeAfterTheHandOver) {
    const std::string notice = "系统提示";
    // Of the three versions only 3.10 may bring the notice. It is looked for as the last alert
    // once the tabs show.
    for (const char *version : {"2.90", "3.00", "3.10"}) {
        SCOPED_TRACE(version);
        // The navigation info is replaced for each case but keeps pointing at this quote server.
        peers::NavigationInfo info = peers::NavigationInfo::pointingAt(quotes.port());
        info.version = version;
        quotes.setNavigation(info);
        writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}});
        launch();
        ASSERT_TRUE(runUntil([&] { return tabsShown(); }));
        bool upgrade = !host.alerts().empty() && host.alerts().back().title == notice;
        EXPECT_EQ(upgrade, std::string(version) == "3.10");
        shutDown();
    }
}

} // namespace
} // namespace app

namespace app {
namespace {

TEST_F(StartupTest, ConnectionTipsShowOnlyWhileTheSplashRunsItsLogin) {
    launch();
    // While the splash runs, the tip is stored as the data manager's alert tip info.
    delegate->showTipMessage({}, "网络连接已经中断!!!");
    ASSERT_TRUE(DataManager::sharedDataManager().alertTipInfo());
    EXPECT_EQ(DataManager::sharedDataManager().alertTipInfo()->message(), "网络连接已经中断!!!");
    // The stored tip is cleared before the splash is made to finish.
    DataManager::sharedDataManager().removeShowAlertTipInfo();
    delegate->splashViewController()->FinishSplashShow();
    size_t alerts = host.alerts().size();
    delegate->showTipMessage({}, "网络连接已经中断!!!");
    // After FinishSplashShow, the same tip adds no alert.
    EXPECT_EQ(host.alerts().size(), alerts) << "the splash is closing";
}

TEST_F(StartupTest, RemoteNotificationsStoreTheTokenAndShowTheirAlert) {
    launch();
    ui::Application &application = ui::Application::shared();
    // A raw five-byte token; the stored form must be non-empty and hold no '<', '>' or space.
    application.deliverDeviceToken(base::Data::fromString(std::string("\x0a\x1b\x2c\x3d\x4e", 5)));
    const std::string &token = DataBase::sharedDataBase()->IO_DeviceToken;
    EXPECT_EQ(token.find_first_of("<> "), std::string::npos);
    EXPECT_FALSE(token.empty());
    size_t alerts = host.alerts().size();
    // An aps entry that is not a dictionary is ignored without an alert.
    application.deliverRemoteNotification({{"aps", "not a dictionary"}});
    EXPECT_EQ(host.alerts().size(), alerts);
    application.deliverRemoteNotification({{"aps", base::Dict{{"alert", "平安银行涨停"}}}});
    ASSERT_EQ(host.alerts().size(), alerts + 1);
    EXPECT_EQ(host.alerts().back().title, "接收到推送消息");
    EXPECT_EQ(host.alerts().back().message, "平安银行涨停");
    // The push alert offers a single close button.
    EXPECT_EQ(host.alerts().back().buttons, (std::vector<std::string>{"关闭"}));
}

} // namespace
} // namespace app

namespace app {
namespace {

TEST_F(StartupTest, TabsWithoutNavigationGetNoNavigationControllerAndNoNavigationEntry) {
    namespace fs = std::filesystem;
    // The bundle's configfile.plist is a link. It is replaced by a two-tab file, and its target is
    // read here so the link can be restored.
    fs::path config = fs::path(bundleDirectory()) / "configfile.plist";
    fs::path real = fs::read_symlink(config);
    fs::remove(config);
    base::Array tabs;
    // IsShowNav is false, so the first tab's Next entry must be ignored.
    tabs.add(base::Dict{{"Tab_ViewController", "FrontPageViewController"},
                        {"Tab_Name", "首页"},
                        {"Tab_Image", "tabbar_home.png"},
                        {"IsShowNav", false},
                        {"Next", base::Dict{{"Nav_Name", "不用"}}}});
    tabs.add(base::Dict{
        {"Tab_ViewController", "MarketViewController"},
        {"Tab_Name", "行情"},
        {"Tab_Image", "tabbar_market.png"},
        {"IsShowNav", true},
        {"Next", base::Dict{{"Nav_ViewController", "MarketViewController"}, {"Nav_Name", "板块"}}}});
    base::PropertyList::write(tabs, config.string());
    writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}});
    launch();
    // The result is kept and the link restored before asserting, so a failed launch does not leave
    // the two-tab file for later tests.
    bool shown = runUntil([&] { return tabsShown(); });
    fs::remove(config);
    fs::create_symlink(real, config);
    ASSERT_TRUE(shown);

    ASSERT_EQ(tabBar().viewControllers().size(), 2u);
    auto *plain = dynamic_cast<CMViewController *>(tabBar().viewControllers()[0].get());
    ASSERT_NE(plain, nullptr) << "the screen itself is the tab";
    // The bare tab's navDic stays empty even though its Next dictionary was given.
    EXPECT_TRUE(plain->navDic.empty());
    EXPECT_EQ(plain->tabBarItem().title, "首页");
    auto *navigation = dynamic_cast<ui::NavigationController *>(tabBar().viewControllers()[1].get());
    ASSERT_NE(navigation, nullptr);
    auto *market = dynamic_cast<CMViewController *>(navigation->viewControllers().front().get());
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(market->navDic.get("Nav_Name").stringValue(), "板块");
    // The wrapped tab carries its image on the navigation controller's item.
    EXPECT_TRUE(navigation->tabBarItem().image) << "the tab shows its image";
}

TEST_F(StartupTest, TheSixthTabIsTheFreeHomePageWhoseFirstLoadShowsTheGuideOnce) {
    writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}});
    launch();
    ASSERT_TRUE(runUntil([&] { return tabsShown(); }));
    ASSERT_EQ(tabBar().viewControllers().size(), 6u);
    // Until the sixth tab's page loads, nothing is presented and no IsShowUserGuide is saved.
    EXPECT_FALSE(tabBar().presentedController()) << "no guide before the page loads";
    EXPECT_FALSE(readUserConfig().has("IsShowUserGuide"));

    // Index 5 is the sixth tab, the free home page.
    tabBar().setSelectedIndex(5);
    driver.runUntilIdle();
    host.runPending();
    auto *navigation = dynamic_cast<ui::NavigationController *>(tabBar().viewControllers()[5].get());
    ASSERT_NE(navigation, nullptr);
    auto *page = dynamic_cast<FreeFrontPageViewController *>(navigation->viewControllers().front().get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "首页");
    ASSERT_NE(tabBar().presentedController(), nullptr);
    EXPECT_EQ(tabBar().presentedController()->className(), "UserGuideViewController");
    // Showing the guide saves IsShowUserGuide as false.
    EXPECT_FALSE(readUserConfig().get("IsShowUserGuide").boolValue());
    tabBar().dismissModal(false);
    host.runPending();

    // The fund flow comes with the page; going away and back asks for no guide again.
    ASSERT_TRUE(
        runUntil([&] { return page->svCapitalSideBarV()->svCapitalChartV().barLooks().size() == 8; }, 5));
    // Going to tab 2 and back must not present the guide again.
    tabBar().setSelectedIndex(2);
    host.runPending();
    tabBar().setSelectedIndex(5);
    driver.runUntilIdle();
    host.runPending();
    EXPECT_FALSE(tabBar().presentedController());
}

TEST_F(StartupTest, TheHomeBarOpensTheBreakingNewsListAndTheAlarmList) {
    // One breaking-news item is queued before launch, and the list must show it first.
    quotes.addNews("沪指午后翻红");
    writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}});
    launch();
    ASSERT_TRUE(runUntil([&] { return tabsShown(); }));
    auto &home = dynamic_cast<CMViewController &>(
        *dynamic_cast<ui::NavigationController &>(*tabBar().viewControllers().front())
             .viewControllers()
             .front());
    ASSERT_TRUE(home.breakingNewsButton() && home.stockAlarmButton());

    tap(*home.breakingNewsButton());
    ASSERT_TRUE(runUntil([&] { return !ui::Popover::visiblePopovers().empty(); }, 2));
    auto &newsNav =
        dynamic_cast<ui::NavigationController &>(ui::Popover::visiblePopovers().front()->content());
    auto &news = dynamic_cast<BreakNewsViewController &>(*newsNav.viewControllers().front());
    ASSERT_TRUE(runUntil([&] { return !news.newsArray().empty(); }, 5));
    EXPECT_EQ(news.newsArray().front(), "沪指午后翻红");
    // A tap elsewhere and a virtual second clear the news popover, so the next visible popover
    // found is the alarm list's.
    host.tap({900, 700});
    advance(1);

    tap(*home.stockAlarmButton());
    ASSERT_TRUE(runUntil([&] { return !ui::Popover::visiblePopovers().empty(); }, 2));
    auto &alarmNav =
        dynamic_cast<ui::NavigationController &>(ui::Popover::visiblePopovers().front()->content());
    auto &alarms = dynamic_cast<CMAlarmViewController &>(*alarmNav.viewControllers().front());
    EXPECT_EQ(alarms.title(), "预警列表");
    // Opening the list sends at least one alarm request to the quote server.
    EXPECT_TRUE(runUntil([&] { return quotes.receivedCount(peers::QuoteServer::AlarmType) > 0; }, 2))
        << "it asks for the current alarms";
}

} // namespace
} // namespace app
