/*
 * Exercises the shell screen's navigation bar, search, popovers and waiting indicator by driving a
 * test app. Most tests build a screen with `makeScreen` from a set of bar flags and place it with
 * `show`, which hands back the navigation controller it sits in. They then tap, type or move the
 * virtual clock through `app` and check the resulting view tree. Some popovers are kept on the
 * `DataManager` singleton, so several tests check that a later screen gets back the same object
 * rather than a new one.
 */
#include "ShellFixture.h"

#include "Golden.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/NavToolBarModule/BreakNewsViewController/BreakNewsViewController.h"

#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"

namespace shell {
namespace {

using Bar = ShellScreen::Bar;

// The bar's views of a screen, by what they show.
struct Shown {
    // Each flag is true only when the view both exists and sits in a view tree. A button that was
    // made but never attached counts as not shown. Logo and settings are read from the navigation
    // item's title view and left item instead.
    bool logo, settings, help, trader, news, alarm, search;
    // The trade button's x position, or -1 when the screen has no trade button at all.
    float traderX;
};

Shown shownOn(ShellScreen &screen) {
    ui::Button *trader = screen.traderButton();
    // The braced values must follow the field order of `Shown`: logo, settings, help, trader,
    // news, alarm, search, traderX.
    return {screen.navigationItem().titleView() != nullptr,
            screen.navigationItem().leftItem() != nullptr,
            screen.helpButton() && screen.helpButton()->superview(),
            trader && trader->superview(),
            screen.breakingNewsButton() && screen.breakingNewsButton()->superview(),
            screen.stockAlarmButton() && screen.stockAlarmButton()->superview(),
            screen.searchBarTextField() && screen.searchBarTextField()->superview(),
            trader ? trader->frame().x() : -1};
}

// Each case pairs the bar flags a screen asks for with the views expected once it shows. The trade
// button sits at 770 unless help is shown beside it, which moves it to 724. With all flags false
// only the logo remains, and traderX is -1 because no trade button exists.
TEST_F(ShellTest, ScreensGetTheButtonsTheyAskFor) {
    struct Case {
        const char *name;
        Bar bar;
        Shown shown;
    } cases[] = {
        {"home", {true, false, true, true, true, true}, {true, true, false, true, true, true, true, 770}},
        {"market and the other tabs",
         {true, false, true, true, false, true},
         {true, true, false, true, true, false, true, 770}},
        {"stock detail",
         {false, false, true, true, false, false},
         {true, false, false, true, true, false, false, 770}},
        {"help beside the trade button",
         {false, true, true, false, false, false},
         {true, false, true, true, false, false, false, 724}},
        {"nothing but the logo",
         {false, false, false, false, false, false},
         {true, false, false, false, false, false, false, -1}},
    };
    for (const Case &c : cases) {
        // Tags any failure with the case name, since all cases share one test.
        SCOPED_TRACE(c.name);
        auto screen = makeScreen(c.bar);
        show(screen);
        Shown s = shownOn(*screen);
        EXPECT_EQ(s.logo, c.shown.logo);
        EXPECT_EQ(s.settings, c.shown.settings);
        EXPECT_EQ(s.help, c.shown.help);
        EXPECT_EQ(s.trader, c.shown.trader);
        EXPECT_EQ(s.news, c.shown.news);
        EXPECT_EQ(s.alarm, c.shown.alarm);
        EXPECT_EQ(s.search, c.shown.search);
        // An exact float comparison; the expected positions are whole numbers.
        EXPECT_EQ(s.traderX, c.shown.traderX);
    }
}

TEST_F(ShellTest, TheTradeButtonReachesOnlyAScreenThatAnswersIt) {
    auto screen = makeScreen({false, false, true, false, false, false});
    show(screen);
    // The test screen counts each tap of the trade button in `trades`.
    app.tap(centre(*screen->traderButton()));
    EXPECT_EQ(screen->trades, 1);

    // A screen without the operation keeps a button that does nothing.
    auto silent = base::make<CMViewController>();
    // The plain screen is wrapped in a navigation controller so its bar buttons have a bar to go
    // on. `runPending` lets the appearance finish before the bar is set.
    auto nav = base::make<ui::NavigationController>(silent);
    app.window().setRootViewController(nav);
    app.runPending();
    // The trade button tapped on the next line has to exist after this call.
    silent->SetNavigationWithShowSettings(false, false, true);
    app.tap(centre(*silent->traderButton()));
    // The tap is ignored quietly: no alert reports the missing operation.
    EXPECT_TRUE(app.alerts().empty());
}

TEST_F(ShellTest, APushedScreenLaysItsButtonsOverTheRootsAndTakesThemAlong) {
    auto home = makeScreen({true, false, true, true, true, true});
    auto nav = show(home);
    ui::View &bar = nav->navigationBar();
    // The root's bar view count, kept so the check after the pop can show that the detail screen
    // took its own views with it.
    size_t rootViews = bar.subviews().size();
    {
        auto detail = base::make<StockDetailViewController>();
        detail->SetStockCodeMarket("SH600000");
        nav->push(detail, false);
        app.runPending();
        EXPECT_EQ(detail->traderButton()->superview(), &bar);
        EXPECT_EQ(detail->breakingNewsButton()->superview(), &bar);
        EXPECT_EQ(nav->pop(false), detail);
        app.runPending();
    }
    // The pop restores the root's count, so none of the detail screen's buttons stay behind on the
    // shared bar.
    EXPECT_EQ(bar.subviews().size(), rootViews);
    EXPECT_EQ(home->traderButton()->superview(), &bar) << "the root's own buttons stay";
}

TEST_F(ShellTest, DataIsStaleOnlyMoreThanFiveSecondsAfterLeaving) {
    auto screen = makeScreen({});
    struct Case {
        const char *name;
        bool left;
        double after;
        bool stale;
    } cases[] = {
        {"never left", false, 100, false},
        {"just left", true, 0, false},
        {"exactly five seconds", true, 5.0, false},
        {"a little later", true, 5.001, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the leave time to zero before each case. The first case shows that zero means
        // "not left": even 100 seconds later the data is not stale. The call with no argument
        // records the current clock time.
        screen->setViewDisappearTick(0.0);
        if (c.left)
            screen->setViewDisappearTick();
        app.advance(c.after);
        // The boundary is strict. Leaving and then advancing exactly 5.0 s gives not stale, while
        // 5.001 s gives stale.
        EXPECT_EQ(screen->dataHasOverTime(), c.stale);
    }
}

TEST_F(ShellTest, ASearchResultPushesADetailScreenOrReTargetsTheOneOnTop) {
    auto market = makeScreen({true, false, true, true, false, true});
    auto nav = show(market);

    market->ReturnSelectedStock("浦发银行", "SH600000");
    // The push that follows a pick happens later, so the clock must move before the stack is
    // checked.
    app.advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto *detail = dynamic_cast<StockDetailViewController *>(nav->top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->stockCode(), "SH600000");

    market->ReturnSelectedStock("平安银行", "SZ000001");
    app.advance(1);
    // A detail screen is already on top, so the pick changes its code instead of pushing a second
    // one.
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "re-targeted, not stacked";
    EXPECT_EQ(detail->stockCode(), "SZ000001");

    // Something else on top: a new detail screen goes over it.
    nav->push(base::make<ui::ViewController>(), false);
    market->ReturnSelectedStock("上证指数", "SH000001");
    app.advance(1);
    // Four controllers: the root, the first detail, the plain controller, and the new detail
    // pushed over it.
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    EXPECT_EQ(dynamic_cast<StockDetailViewController &>(*nav->top()).stockCode(), "SH000001");
}

TEST_F(ShellTest, WithoutANavigationControllerAPickOnlyClosesTheSearch) {
    auto loose = makeScreen({true, false, true, true, false, true});
    app.window().setRootViewController(loose);
    app.runPending();
    // With no navigation bar, the trade button is never attached.
    EXPECT_EQ(loose->traderButton()->superview(), nullptr);
    loose->SearchMyStockPopoverShow();
    loose->searchBarTextField()->setText("600");
    loose->ReturnSelectedStock("浦发银行", "SH600000");
    loose->PushStockVC("SH600000");
    app.advance(1);
    EXPECT_EQ(loose->searchBarTextField()->text(), "");
    // Neither the pick nor `PushStockVC` replaces the root when there is no navigation controller
    // to push on.
    EXPECT_EQ(app.window().rootViewController(), loose.get());
    EXPECT_TRUE(ui::Popover::visiblePopovers().empty());
}

TEST_F(ShellTest, TypingReachesOnlyTheSearchOfTheFieldBeingEdited) {
    auto home = makeScreen({true, false, true, true, true, true});
    show(home);
    // Another screen's field and search exist, but that screen is not editing.
    auto other = makeScreen({true, false, true, true, false, true});
    // Loads the other screen's view so that its field and search popover really exist.
    other->view();
    other->SearchMyStockPopoverShow();

    app.tap(centre(*home->searchBarTextField()));
    EXPECT_TRUE(home->searchBarTextFieldEditing());
    ASSERT_TRUE(home->searchPopoverController());
    EXPECT_TRUE(home->searchPopoverController()->isVisible());
    app.typeText("60");
    // Results are shown only by the screen whose field is being edited, not by the other screen
    // that also has a search open.
    EXPECT_TRUE(searchOf(*home).isShowingResults());
    EXPECT_FALSE(searchOf(*other).isShowingResults());

    // Emptying the field goes back to the recent list.
    app.pressBackspace();
    // Two backspaces erase both typed characters. An empty field brings back the recent list
    // rather than results.
    app.pressBackspace();
    EXPECT_FALSE(searchOf(*home).isShowingResults());
}

TEST_F(ShellTest, ATapOutsideTheSearchEmptiesTheFieldAndTheNextOpeningShowsTheRecentList) {
    auto home = makeScreen({true, false, true, true, true, true});
    show(home);
    app.tap(centre(*home->searchBarTextField()));
    app.typeText("pf");
    ui::Popover *search = home->searchPopoverController().get();
    ASSERT_TRUE(search->isVisible());

    // A tap on a point outside the popover. The clock advance lets the dismissal finish.
    app.tap({500, 700});
    app.advance(1);
    EXPECT_FALSE(search->isVisible());
    EXPECT_EQ(home->searchBarTextField()->text(), "");
    EXPECT_FALSE(home->searchBarTextField()->isEditing());
    EXPECT_FALSE(home->searchBarTextFieldEditing());

    app.tap(centre(*home->searchBarTextField()));
    // Reopening reuses the popover made on the first tap rather than building another.
    EXPECT_EQ(home->searchPopoverController().get(), search) << "made once";
    EXPECT_TRUE(search->isVisible());
    EXPECT_FALSE(searchOf(*home).isShowingResults());
}

TEST_F(ShellTest, VoiceTextFillsTheFieldAndSearches) {
    auto home = makeScreen({true, false, true, true, true, true});
    show(home);
    // A speech result is handled like typing: it fills the field, opens the popover and shows
    // results.
    home->ReturnSpeechSearchResult("浦发");
    EXPECT_EQ(home->searchBarTextField()->text(), "浦发");
    ASSERT_TRUE(home->searchPopoverController());
    EXPECT_TRUE(home->searchPopoverController()->isVisible());
    EXPECT_TRUE(searchOf(*home).isShowingResults());
}

TEST_F(ShellTest, SettingsPopoverIsOneForEveryScreen) {
    auto home = makeScreen({true, false, true, true, true, true});
    auto nav = show(home);
    home->settingsButtonAction(settingsControl(*home));
    // The settings popover is kept on the `DataManager` singleton, not on the screen.
    base::Ref<ui::Popover> first = DataManager::sharedDataManager().gSettingsPopoverVC;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(navOf(*first).viewControllers().front()->contentSizeInPopover(), (gfx::Size{320, 400}));
    // Logging out closes the popover once the clock moves.
    home->ReturnLogoutAction();
    app.advance(1);
    EXPECT_FALSE(first->isVisible());

    auto second = makeScreen({true, false, true, true, false, true});
    show(second);
    second->settingsButtonAction(settingsControl(*second));
    // A second screen opens the same popover object again.
    EXPECT_EQ(DataManager::sharedDataManager().gSettingsPopoverVC, first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(ShellTest, TheBreakingNewsPopoverIsMarkedWhileItShows) {
    auto home = makeScreen({true, false, true, true, true, true});
    show(home);
    breakingNews().array = {"旧闻", "", "新闻"};
    app.tap(centre(*home->breakingNewsButton()));
    base::Ref<ui::Popover> news = DataManager::sharedDataManager().gBreakingNewsPopoverVC;
    ASSERT_TRUE(news);
    EXPECT_TRUE(news->isVisible());
    EXPECT_TRUE(breakingNews().isShowingPopover);
    auto &list = dynamic_cast<BreakNewsViewController &>(*navOf(*news).viewControllers().front());
    // Of the three entries, the empty one is dropped and the rest are reversed, so the last entry
    // comes first.
    EXPECT_EQ(list.newsArray(), (std::vector<std::string>{"新闻", "旧闻"})) << "newest first, no gaps";

    app.tap({500, 700});
    app.advance(1);
    EXPECT_FALSE(news->isVisible());
    // The flag is cleared when the popover is dismissed, not only when it is reopened.
    EXPECT_FALSE(breakingNews().isShowingPopover) << "the next breaking news shows as a tip";

    // Shown again, it carries the newest list.
    breakingNews().array = {"更新"};
    app.tap(centre(*home->breakingNewsButton()));
    EXPECT_EQ(DataManager::sharedDataManager().gBreakingNewsPopoverVC, news);
    // The same popover and list controller are reused, and the list is refilled from the current
    // array.
    EXPECT_EQ(list.newsArray(), std::vector<std::string>{"更新"});
}

TEST_F(ShellTest, TheBreakingNewsPopoverAnswersToTheScreenThatShowedItLast) {
    auto home = makeScreen({true, false, true, true, true, true});
    auto nav = show(home);
    app.tap(centre(*home->breakingNewsButton()));
    app.tap({500, 700});
    app.advance(1);

    base::Ref<ui::Popover> news = DataManager::sharedDataManager().gBreakingNewsPopoverVC;
    {
        auto detail = base::make<StockDetailViewController>();
        nav->push(detail, false);
        app.runPending();
        app.tap(centre(*detail->breakingNewsButton()));
        EXPECT_TRUE(breakingNews().isShowingPopover);
        // The screen goes while its popover shows: the popover closes with it, unmarked.
        nav->pop(false);
        app.runPending();
    }
    EXPECT_FALSE(news->isVisible());
    EXPECT_FALSE(breakingNews().isShowingPopover);

    // The root shows it again and hears its dismissal.
    app.tap(centre(*home->breakingNewsButton()));
    app.tap({500, 700});
    app.advance(1);
    EXPECT_FALSE(breakingNews().isShowingPopover);
}

TEST_F(ShellTest, EveryAlarmPressOpensANewPopover) {
    auto home = makeScreen({true, false, true, true, true, true});
    show(home);
    app.tap(centre(*home->stockAlarmButton()));
    ASSERT_EQ(ui::Popover::visiblePopovers().size(), 1u);
    base::Ref<ui::Popover> first = ui::Popover::visiblePopovers().front();
    // Without a quote link the list says it could not ask for the alarms.
    while (app.pressAlertButton(0))
        app.advance(1);
    app.tap({500, 700});
    app.advance(1);
    app.tap(centre(*home->stockAlarmButton()));
    ASSERT_EQ(ui::Popover::visiblePopovers().size(), 1u);
    // Unlike the settings and news popovers, each press builds a new alarm popover.
    EXPECT_NE(ui::Popover::visiblePopovers().front(), first);
}

TEST_F(ShellTest, OneWaitingIndicatorAtATime) {
    auto screen = makeScreen({});
    show(screen);
    // Stopping before any indicator exists has no effect.
    screen->stopWaitingAlert(); // none yet: harmless
    screen->startWaitingAlert({100, 100, 200, 100});
    CMWaitingAlertView *first = screen->waitingAlert();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->infoLabel()->text(), "加载中...");
    screen->startWaitingAlert({0, 0, 50, 50});
    // A second start while one is up keeps the first indicator and its original frame, ignoring
    // the new rectangle.
    EXPECT_EQ(screen->waitingAlert(), first);
    EXPECT_EQ(first->frame(), (gfx::Rect{100, 100, 200, 100}));
    screen->stopWaitingAlert();
    EXPECT_EQ(screen->waitingAlert(), nullptr);
    // Stopping removes the indicator from the screen's view, which is left with no subviews.
    EXPECT_EQ(screen->view().subviews().size(), 0u);
}

TEST_F(ShellTest, NavigationBarLooksRight) {
    auto home = makeScreen({true, false, true, true, true, true});
    show(home);
    // Compares a render of the whole window against a stored golden image.
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/navigation-bar"));
}

} // namespace
} // namespace shell
