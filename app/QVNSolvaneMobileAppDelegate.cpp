/*
 * Runs the application's start-up and its answers to application-wide messages. didFinishLaunching
 * registers the "AppNotify" observer, initialises the data singletons and makes the splash the
 * root; the splash calls back through ReturnLoginSuccess and AnimationFinished, which fill the
 * tab-bar controller from the tab configuration and make it the root. AppNotify routes each
 * message by its "MSG_ID" and "Data" to the trading tool bar, the market login or the user guide,
 * and every alert answers through the one AlertLink into alertView. Across these calls the code
 * shares splashViewController_, m_isReloginSuccess and the process-wide tool-bar reference. window
 * and mtabBarController must be set before launch, because every step dereferences them.
 */
#include "QVNSolvaneMobileAppDelegate.h"

#include "Components/CMViewController.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "DataManagement/DLDataManagement/DLDataManagement.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/RunLoop.h"
#include "base/Str.h"
#include "ui/Compositor.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"

// Answers the application delegate's alerts.
class QVNSolvaneMobileAppDelegate::AlertLink : public ui::AlertDelegate {
public:
    // The owner is held weakly because the delegate owns this link through alertLink_. A click
    // that arrives after the delegate is gone does nothing.
    explicit AlertLink(base::Weak<QVNSolvaneMobileAppDelegate> owner) : owner_(std::move(owner)) {}
    base::Opt<void> clicked(ui::Alert &alert, int index) override {
        if (auto owner = owner_.lock())
            owner->alertView(alert, index);
        return {};
    }

private:
    base::Weak<QVNSolvaneMobileAppDelegate> owner_;
};

base::Ref<TraderToolBarView> &QVNSolvaneMobileAppDelegate::traderToolBar() {
    // A function-local static is made on the first call and shared by every caller in the process.
    // It stays empty until a "LaunchTrader" makes a bar.
    static base::Ref<TraderToolBarView> bar;
    return bar;
}

bool QVNSolvaneMobileAppDelegate::didFinishLaunching(ui::Application &, const base::Dict &) {
    // Cleared so that the first AnimationFinished checks for an upgrade.
    m_isReloginSuccess = false;
    auto weak = weakSelf<QVNSolvaneMobileAppDelegate>();
    alertLink_ = base::make<AlertLink>(weak);
    // The handler captures only a weak reference, so the notification centre does not keep the
    // delegate alive. A message posted after the delegate is gone is dropped.
    base::NotificationCenter::shared().addObserver(weak, DataBase::AppNotify,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           alive->AppNotify(n);
                                                   });
    // shared_from_this requires that the delegate is already owned by a shared reference, as
    // main's base::make provides.
    DataBase::sharedDataBase()->initialize(std::dynamic_pointer_cast<DataBaseDelegate>(shared_from_this()));
    DataManager::sharedDataManager().initialize();
    DLDataManagement::sharedDLDataManagement()->initialize();
    // The result is unused; the call only reaches the shared trade message centre once during
    // launch.
    TradeMsgCenter::sharedTradeMsgCenter();

    splashViewController_ = base::make<SplashViewController>();
    // Set before the splash becomes root, so that its login callbacks and its animation's end
    // reach this object.
    splashViewController_->delegate = weak;
    window->setRootViewController(splashViewController_);
    // The band above the screens shows the time and the network activity, over every root screen.
    window->addSubview(base::make<ui::StatusBar>());
    window->makeKeyAndVisible();
    return true;
}

base::Opt<void> QVNSolvaneMobileAppDelegate::showTipMessage(const base::Value &, const std::string &marker) {
    // Tips show only while a splash exists and its animation runs. Once AnimationFinished has
    // dropped the splash, a lost connection shows nothing here.
    if (splashViewController_ && !splashViewController_->isStopAnimation())
        DataManager::sharedDataManager().ShowAlertTipInfo(marker);
    return {};
}

void QVNSolvaneMobileAppDelegate::ReturnLoginSuccess(bool isRelogin) {
    // AnimationFinished reads this later to skip the upgrade check after a re-login.
    m_isReloginSuccess = isRelogin;
    if (!isRelogin) {
        // Before anything builds the tab-bar controller's view: its strips take their frames
        // from this orientation when they are made.
        mtabBarController->setPrevOrientation(LandscapeOrientation);
        // Only the first login builds the tabs; a re-login keeps the screens that are already
        // running.
        SetControllers();
    }
    if (splashViewController_)
        splashViewController_->FinishSplashShow();
    if (!isRelogin)
        prepareTabBarScreens();
}

// The tab bar's screens are laid out and drawn while the splash closes, at the size the window
// will give them, so that the frame that shows them when the animation ends only composes them.
void QVNSolvaneMobileAppDelegate::prepareTabBarScreens() {
    base::Weak<QVNSolvaneMobileAppDelegate> weak = weakSelf<QVNSolvaneMobileAppDelegate>();
    // For example, with TabBarPreparationDelay at 0.05, the layout runs 0.05 s after
    // FinishSplashShow, while the fade has barely begun.
    base::RunLoop::main().performAfter(
        TabBarPreparationDelay, base::Action("prepareTabBar", [weak](base::Object *) {
            auto alive = weak.lock();
            // Nothing is done if the delegate is gone or AnimationFinished has already made the
            // tab bar the root.
            if (!alive || alive->window->rootViewController() == alive->mtabBarController.get())
                return;
            ui::View &screens = alive->mtabBarController->view();
            screens.setFrame(ui::Screen::main().applicationFrame());
            ui::compositor::prepare(screens);
        }));
}

void QVNSolvaneMobileAppDelegate::SetControllers() {
    std::vector<base::Ref<ui::ViewController>> tabs;
    // Each configuration entry becomes one tab, in order. An entry whose "Tab_ViewController"
    // names no registered view controller is skipped, so there can be fewer tabs than entries.
    for (const base::Value &entry : DataBase::sharedDataBase()->nlMobileConfigFileArray()) {
        auto screen = std::dynamic_pointer_cast<ui::ViewController>(
            base::ClassRegistry::create(entry["Tab_ViewController"].stringValue()));
        if (!screen)
            continue;
        screen->setTitle(entry["Tab_Name"].stringValue());
        screen->tabBarItem().title = screen->title();
        screen->tabBarItem().image = gfx::Image::named(entry["Tab_Image"].stringValue());
        base::Ref<ui::ViewController> tab = screen;
        if (entry["IsShowNav"].boolValue()) {
            // Only CMViewController screens take "Next". An entry without a "Next" dictionary
            // gives them an empty one.
            if (auto *base = dynamic_cast<CMViewController *>(screen.get()))
                base->navDic = entry["Next"].dict() ? entry["Next"].dict()->copy() : base::Dict();
            // The navigation controller shows its root's tab item, as the platform's does.
            tab = base::make<ui::NavigationController>(screen);
            // The copy is needed because the tab bar holds the navigation controller, not the
            // screen, and reads the item of the controller it holds.
            tab->tabBarItem() = screen->tabBarItem();
        }
        tabs.push_back(tab);
    }
    mtabBarController->setViewControllers(std::move(tabs), false);
    // From here on, message boxes open over the tab-bar controller's view.
    DataManager::sharedDataManager().msgboxParentHandle = mtabBarController->viewRef();
}

void QVNSolvaneMobileAppDelegate::AnimationFinished() {
    if (splashViewController_) {
        splashViewController_->view().removeFromSuperview();
        // Resetting makes a later "MainLogin" build a new splash instead of reusing this one. It
        // also stops showTipMessage.
        splashViewController_.reset();
    }
    window->setRootViewController(mtabBarController);
    // Only the first login shows the upgrade notice.
    if (!m_isReloginSuccess)
        DataBase::sharedDataBase()->AlertUpgrade(true);
}

// ---------------------------------------------------------------------------------------------
// Application messages

void QVNSolvaneMobileAppDelegate::AppNotify(const base::Notification &notification) {
    std::string msgID = notification.userInfo.get("MSG_ID").stringValue();
    std::string data = notification.userInfo.get("Data").stringValue();
    // A "Stock_MSG" with any "Data" other than "MainLogin" is ignored.
    if (msgID == "Trader_MSG")
        routeTrader(data);
    else if (msgID == "Stock_MSG" && data == "MainLogin")
        showMainLogin();
    else if (msgID == "Guide_MSG")
        showUserGuide();
}

void QVNSolvaneMobileAppDelegate::showUserGuide() {
    // The guide is found by its class name, as the tab screens are.
    auto guide =
        std::dynamic_pointer_cast<ui::ViewController>(base::ClassRegistry::create("UserGuideViewController"));
    if (guide)
        mtabBarController->presentModal(guide, false);
}

bool QVNSolvaneMobileAppDelegate::traderLoggedIn() {
    return TradeDataBase::sharedTradeDataBase()->IO_TradeNetData()->isLoginSuccess();
}

void QVNSolvaneMobileAppDelegate::routeTrader(const std::string &data) {
    base::Ref<TraderToolBarView> &bar = traderToolBar();
    // False when there is no bar or the bar has been dismissed.
    bool barShown = bar && !bar->isToolBarHidden();
    if (data == "LaunchTrader") {
        if (!traderLoggedIn()) {
            showTraderLogin();
        } else if (barShown) {
            // alertView acts only on this tag with button index 1.
            showAlert("提示", "确定要退出委托?", "取消", {"确定"}, QuitTradeAlertTag);
        } else {
            // Laid out in screen coordinates, as the tab bar's strips under it are.
            bar = base::make<TraderToolBarView>(CMTabBarController::inView(ToolBarFrame));
            bar->setParentHandler(mtabBarController);
            bar->setIsHidden(false);
            bar->ShowTraderToolBar();
        }
    } else if (data == "CloseTraderToolBar") {
        dismissToolBar();
    } else if (data == "ReLaunchTrader") {
        dismissToolBar();
        // Tag 0 makes alertView ignore this alert.
        showAlert("提示", "请求超时,请重新登录!", "确定", {}, 0);
        showTraderLogin();
    } else if (data == "TraderTimerOut") {
        // Only the message is shown here; the bar and the link are left as they are.
        if (traderLoggedIn() && barShown)
            showAlert("提示", "超时保护，已自动退出委托!", "确定", {}, 0);
    }
}

void QVNSolvaneMobileAppDelegate::showTraderLogin() {
    TradeMsgCenter::sharedTradeMsgCenter()->NeedShowLoginInParent(mtabBarController->view(), true);
}

void QVNSolvaneMobileAppDelegate::dismissToolBar() {
    base::Ref<TraderToolBarView> &bar = traderToolBar();
    if (!bar)
        return;
    bar->DismissTraderToolBarWithSubiew();
    // After the reset, barShown is false, so the next "LaunchTrader" builds a new bar.
    bar.reset();
}

void QVNSolvaneMobileAppDelegate::showMainLogin() {
    // A splash that is already there (a login under way, or its panel waiting) is reused with its
    // panel shown: a second one would run a second login over the first.
    if (splashViewController_) {
        if (const base::Ref<MainLoginView> &panel = splashViewController_->mainLoginView())
            panel->setHidden(false);
        return;
    }
    splashViewController_ = base::make<SplashViewController>();
    splashViewController_->delegate = weakSelf<QVNSolvaneMobileAppDelegate>();
    splashViewController_->isRelogin = true;
    // The splash is added over the tab-bar view rather than made root, so the tabs stay root
    // underneath. AnimationFinished later removes it.
    mtabBarController->view().addSubview(splashViewController_->viewRef());
}

void QVNSolvaneMobileAppDelegate::showAlert(const std::string &title, const std::string &message,
                                            std::optional<std::string> cancel,
                                            std::vector<std::string> others, int tag) {
    // Every alert shares alertLink_, so alertView tells them apart by tag alone.
    auto alert = base::make<ui::Alert>(title, message, alertLink_, std::move(cancel), std::move(others));
    alert->tag = tag;
    alert->show();
}

void QVNSolvaneMobileAppDelegate::alertView(ui::Alert &alert, int buttonIndex) {
    // Any other alert or button changes nothing.
    if (alert.tag != QuitTradeAlertTag || buttonIndex != 1)
        return;
    dismissToolBar();
    TradeDataBase::sharedTradeDataBase()->disconnectTradeServer({});
}

// ---------------------------------------------------------------------------------------------
// Activity and remote notifications

base::Opt<void> QVNSolvaneMobileAppDelegate::willResignActive(ui::Application &) {
    const base::Ref<TraderToolBarView> &bar = traderToolBar();
    // A bar that is present but hidden means the bar was already dismissed, so the trade link is
    // left alone. With no bar at all, the link is still disconnected.
    if (bar && bar->isToolBarHidden())
        return {};
    // The reference stays: the next "LaunchTrader" finds the bar dismissed and replaces it.
    if (bar)
        bar->DismissTraderToolBarWithSubiew();
    TradeDataBase::sharedTradeDataBase()->disconnectTradeServer({});
    return {};
}

base::Opt<void> QVNSolvaneMobileAppDelegate::didBecomeActive(ui::Application &) {
    base::NotificationCenter::shared().post(DataBase::CommonNotify, nullptr,
                                            base::Dict{{"AppActiveState", "AppDidBecomeActive"}});
    return {};
}

base::Opt<void> QVNSolvaneMobileAppDelegate::didRegisterForRemoteNotifications(ui::Application &,
                                                                               const base::Data &token) {
    std::string text = token.description();
    // For example, the description "<0a1b 2c3d>" is stored as "0a1b2c3d".
    std::erase_if(text, [](char c) { return c == '<' || c == '>' || c == ' '; });
    DataBase::sharedDataBase()->IO_DeviceToken = text;
    return {};
}

base::Opt<void> QVNSolvaneMobileAppDelegate::didReceiveRemoteNotification(ui::Application &,
                                                                          const base::Dict &payload) {
    base::Value aps = payload.get("aps");
    // A payload whose "aps" is missing or not a dictionary shows nothing.
    if (aps.dict())
        showAlert("接收到推送消息", base::str::format("%@", aps["alert"].description()), "关闭", {}, 0);
    return {};
}
