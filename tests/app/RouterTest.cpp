/*
 * Runs the launched application at its tabs and posts application messages on DataBase::AppNotify,
 * as the app's own parts post them, then checks where each lands. The routes covered are the
 * trader tool bar and its panels over a loopback trade gateway, the broker login view, the splash
 * re-login, banner taps, and the timed quote and headline requests. The fixture adds one account
 * to the gateway and launches to the tabs. It then feeds the net data center a broker table naming
 * the gateway's port, so trade connections reach the gateway. logInBroker walks the connect, phone
 * check and user login; tests that need the bar call it before LaunchTrader.
 */
#include "StartupFixture.h"

#include "Class/Module/ToolBarView/FullScrTradeBaseView/FullScrTradeBaseView.h"
#include "Class/Module/ToolBarView/TradeBaseView/TradeQueryPanel.h"
#include "Class/Module/ToolBarView/TradeView/TradeView.h"
#include "DataBase/ComAPI.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/Market/MarketViewController.h"
#include "Module/NavToolBarModule/SettingsViewController/UserGuideViewController.h"
#include "loopback/broker/TradeAccountBook.h"
#include "loopback/broker/TradeGateway.h"
#include "loopback/quote/BrokerTable.h"
#include "ui/NavigationController.h"

namespace app {
namespace {

// Broker name shared by the gateway account, the broker table and each ConnectAndCheckPhone call.
constexpr const char *Broker = "本地券商";

// Hears the trade connection's results.
struct TradeListener : base::Object, TradeDataDelegate {
    int connects = 0, replies = 0;
    base::Opt<void> OnTradeConnect(bool, int) override { return ++connects, base::Opt<void>{}; }
    base::Opt<void> OnTradeDataRsp(int, const base::Ref<TradeRspData> &,
                                   const std::optional<base::Dict> &) override {
        return ++replies, base::Opt<void>{};
    }
};

// The running application with its tabs, a loopback trade gateway in the broker table, and the
// application messages posted as any part of the system posts them.
class RouterTest : public StartupTest {
protected:
    RouterTest() {
        // Holds the phone and code logInBroker checks, plus the 880001/123456 pair its user login
        // sends.
        gateway->addAccount({Broker, "13800138000", "123456", "880001", "123456"});
        // The base's clean-up runs after the gateway is gone.
        driver.watch([weak = std::weak_ptr(gateway)] {
            auto alive = weak.lock();
            return !alive || alive->quiet();
        });
        writeUserConfig({{"IsShowNoticeAnnounce", false}, {"MainLoginName", ""}});
        launch();
        EXPECT_TRUE(runUntil([&] { return tabsShown(); }));
        driver.runUntilIdle();
        // The broker table has one entry pointing at the gateway's port. The flag records that the
        // address reply has arrived, as if the quote server had sent it.
        base::Data table = peers::brokerTableBody({{Broker, 'Z', {gateway->port()}}});
        const base::Ref<NetDataCenter> &layer = DataBase::sharedDataBase()->IO_NetDataCenter();
        layer->ReadTradeAddressInfo(table.span(), 0);
        layer->IO_GetSecuritiesAddressRsp = true;
    }
    ~RouterTest() override {
        // Closes any broker login view still open and disconnects the trade link, draining so
        // nothing carries into the next test.
        if (auto login = TradeMsgCenter::sharedTradeMsgCenter()->loginView())
            login->close();
        TradeDataBase::sharedTradeDataBase()->disconnectTradeServer({});
        driver.runUntilIdle();
    }
    // Draining after each post makes the message's effects visible at the next line.
    void post(const base::Dict &message) {
        base::NotificationCenter::shared().post(DataBase::AppNotify, nullptr, message);
        driver.runUntilIdle();
    }
    void trader(const char *data) { post({{"MSG_ID", "Trader_MSG"}, {"Data", data}}); }
    void logInBroker() {
        auto trade = TradeDataBase::sharedTradeDataBase();
        auto listener = base::make<TradeListener>();
        std::string msg;
        // ConnectAndCheckPhone is called again at each stage and reports how far it got:
        // kConnecting at first, kCheckingPhone after OnTradeConnect, and kReady after a reply.
        // Only then is the user login sent.
        auto step = [&] {
            return trade->ConnectAndCheckPhone(listener, Broker, nullptr, "13800138000", "123456", msg);
        };
        ASSERT_EQ(step(), TradeDataBase::kConnecting);
        ASSERT_TRUE(runUntil([&] { return listener->connects > 0; }));
        ASSERT_EQ(step(), TradeDataBase::kCheckingPhone);
        ASSERT_TRUE(runUntil([&] { return listener->replies > 0; }));
        ASSERT_EQ(step(), TradeDataBase::kReady);
        trade->IO_TradeNetData()->RequestUserLogin(listener, 1, "880001", "123456", "0101");
        ASSERT_TRUE(runUntil([&] { return trade->IO_TradeNetData()->isLoginSuccess(); }));
    }
    // A reference to the delegate's own slot, so tests see the bar being created, replaced or
    // cleared.
    base::Ref<TraderToolBarView> &bar() { return QVNSolvaneMobileAppDelegate::traderToolBar(); }
    // A null target converts into window coordinates, so frames compare across different parents.
    static gfx::Rect inWindow(const ui::View &view) { return view.convert(view.bounds(), nullptr); }
    // Alerts pile up over a test, so checks count by message text rather than by position.
    size_t alertCount(const std::string &message) const {
        return size_t(std::count_if(host.alerts().begin(), host.alerts().end(),
                                    [&](const host::AlertRecord &a) { return a.message == message; }));
    }

    std::shared_ptr<peers::TradeGateway> gateway = std::make_shared<peers::TradeGateway>();
};

TEST_F(RouterTest, WithoutABrokerLoginTradeMessagesOfferTheLogin) {
    // Without a broker login, LaunchTrader offers the login view with a cancel button instead of
    // opening the bar.
    trader("LaunchTrader");
    base::Ref<LoginView> login = TradeMsgCenter::sharedTradeMsgCenter()->loginView();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->superview(), &tabBar().view()) << "over the tab bar";
    EXPECT_FALSE(login->cancelBtn().isHidden());
    EXPECT_FALSE(bar());
    login->close();

    // Without a bar, a timeout raises no auto-exit alert, while ReLaunchTrader reports the request
    // timeout and offers the login again.
    trader("TraderTimerOut");
    EXPECT_EQ(alertCount("超时保护，已自动退出委托!"), 0u);
    trader("CloseTraderToolBar");
    trader("ReLaunchTrader");
    EXPECT_EQ(alertCount("请求超时,请重新登录!"), 1u);
    EXPECT_TRUE(TradeMsgCenter::sharedTradeMsgCenter()->loginView());

    size_t alerts = host.alerts().size();
    // None of these acts on its own, each with a reason: an unknown MSG_ID, a Data value with the
    // wrong letter case, an unrouted Stock_MSG, and an empty dict. None raises an alert or opens a
    // splash.
    for (const base::Dict &ignored : {base::Dict{{"MSG_ID", "Other_MSG"}, {"Data", "LaunchTrader"}},
                                      base::Dict{{"MSG_ID", "Trader_MSG"}, {"Data", "launchtrader"}},
                                      base::Dict{{"MSG_ID", "Stock_MSG"}, {"Data", "Other"}}, base::Dict{}})
        post(ignored);
    EXPECT_EQ(host.alerts().size(), alerts);
    EXPECT_FALSE(delegate->splashViewController());
}

TEST_F(RouterTest, LoggedInTheToolBarOpensAsksBeforeClosingAndTimesOut) {
    logInBroker();
    trader("LaunchTrader");
    ASSERT_TRUE(bar());
    // Half a second lets the bar's slide-in end before its frame is compared.
    advance(0.5);
    EXPECT_EQ(inWindow(*bar()), QVNSolvaneMobileAppDelegate::ToolBarFrame) << inWindow(*bar()).description();
    EXPECT_EQ(bar()->superview(), &tabBar().view());

    trader("TraderTimerOut");
    EXPECT_EQ(alertCount("超时保护，已自动退出委托!"), 1u);

    // Asked again while shown: "取消" keeps everything, "确定" closes bar and link.
    trader("LaunchTrader");
    ASSERT_EQ(host.alerts().back().message, "确定要退出委托?");
    // Alert button 0 cancels; button 1, pressed below, confirms.
    ASSERT_TRUE(host.pressAlertButton(0));
    EXPECT_TRUE(bar());
    EXPECT_TRUE(TradeDataBase::sharedTradeDataBase()->isConnected());
    trader("LaunchTrader");
    ASSERT_TRUE(host.pressAlertButton(1));
    EXPECT_FALSE(bar());
    // The disconnect completes on the run loop, so the link is checked only after draining.
    driver.runUntilIdle();
    EXPECT_FALSE(TradeDataBase::sharedTradeDataBase()->isConnected());
}

// The bar runs from under the screens' navigation bar down to just above the index and board
// banners, and each panel it opens stands beside it as high: the lock button at the bar's foot and
// the panels' feet leave the board's name readable.
TEST_F(RouterTest, TheToolBarAndItsPanelsEndAboveTheBanners) {
    logInBroker();
    trader("LaunchTrader");
    ASSERT_TRUE(bar());
    advance(0.5);
    const ui::View &board = tabBar().boardBannerView();
    // The board banner must sit at its landscape frame before the bar and panels are measured
    // against it.
    ASSERT_EQ(inWindow(board), CMTabBarController::BoardBannerLandscape) << inWindow(board).description();
    const ui::View *banners[] = {&tabBar().indexBannerView(), &board};
    auto clearOfBanners = [&](const ui::View &view) {
        gfx::Rect shown = inWindow(view);
        for (const ui::View *banner : banners)
            if (shown.intersects(inWindow(*banner)))
                return testing::AssertionFailure()
                       << shown.description() << " covers " << inWindow(*banner).description();
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(clearOfBanners(*bar()));
    EXPECT_TRUE(clearOfBanners(*bar()->button(-1)));

    // Each button opens its panel as prevView, with top and bottom level with the bar and its
    // right edge touching the bar's left.
    for (int tag : {100, 101, 102, 103, 104, 105, 106, TraderToolBarView::kSettingsTag}) {
        SCOPED_TRACE(tag);
        tap(*bar()->button(tag));
        advance(0.5);
        base::Ref<TradeBaseView> panel = bar()->prevView();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(clearOfBanners(*panel));
        EXPECT_EQ(inWindow(*panel).y(), inWindow(*bar()).y());
        EXPECT_EQ(inWindow(*panel).maxY(), inWindow(*bar()).maxY());
        EXPECT_EQ(inWindow(*panel).maxX(), inWindow(*bar()).x());
    }
}

// The query panels' full-screen view covers the screen below the status bar however far down the
// panel's parent starts: no strip of the navigation bar above it, nothing past the screen's foot.
TEST_F(RouterTest, TheQueryPanelsFullScreenViewCoversTheScreenBelowTheStatusBar) {
    logInBroker();
    trader("LaunchTrader");
    ASSERT_TRUE(bar());
    advance(0.5);
    for (int tag : {100, 104, 105}) { // 资金账户, 委托查询, 成交查询
        SCOPED_TRACE(tag);
        tap(*bar()->button(tag));
        advance(0.5);
        auto panel = std::dynamic_pointer_cast<TradeQueryPanel>(bar()->prevView());
        ASSERT_TRUE(panel);
        tap(*panel->zoomInButton());
        auto full = std::dynamic_pointer_cast<FullScrTradeBaseView>(panel->fullScreenView());
        ASSERT_TRUE(full);
        // 1024 wide and 748 high from y=20 reaches exactly the foot of the 768-high screen.
        EXPECT_EQ(inWindow(*full), (gfx::Rect{0, 20, 1024, 748})) << inWindow(*full).description();
        // It covers the bar; closing it lets the next button be pressed.
        tap(*full->closeButton());
    }
}

// An order the gateway never answers: the connection gives up after 10 s and the bar closes with
// "请求超时,请重新登录!", and the user also reads that the order may have gone out.
TEST_F(RouterTest, AnOrderLostWithTheConnectionSendsTheUserToTodaysOrders) {
    peers::TradeAccountBook book(*gateway, "20121207");
    book.trade();
    book.setMarket(peers::MarketFixture::standard());
    logInBroker();
    trader("LaunchTrader");
    ASSERT_TRUE(bar());
    advance(0.5);
    tap(*bar()->button(101));
    advance(0.5);
    auto order = std::dynamic_pointer_cast<TradeView>(bar()->prevView());
    ASSERT_TRUE(order);
    order->codeField().setText("600000");
    order->codeEditingEnded();
    // The security's name appears only after its lookup completes, so the order has a priced
    // security before it is sent.
    ASSERT_TRUE(runUntil([&] { return order->nameLabel().text() == "浦发银行"; }));
    order->volumeField().setText("100");
    tap(order->tradeButton());
    // The fault is installed after the order tap and before the confirm press, so only the sent
    // order meets the gateway's silence on message 11116.
    gateway->addFault(peers::TradeFault::on(11116).silence());
    ASSERT_TRUE(host.pressAlertButton(1));
    // 10.5 s passes the 10 s limit; another 10 s later the unanswered-order alert must still
    // appear only once.
    advance(10.5);
    EXPECT_EQ(alertCount("请求超时,请重新登录!"), 1u);
    EXPECT_EQ(alertCount(TradeView::kUnanswered), 1u);
    advance(10);
    EXPECT_EQ(alertCount(TradeView::kUnanswered), 1u);
}

TEST_F(RouterTest, TheAutoLockClosesTheBarAndTheLinkAndSaysSo) {
    logInBroker();
    base::Ref<TradeMsgCenter> center = TradeMsgCenter::sharedTradeMsgCenter();
    // The lock time belongs to the shared TradeMsgCenter, so the old value is restored at the end.
    double minutes = center->lockTimeMinute();
    center->setLockTimeMinute(1);
    trader("LaunchTrader");
    ASSERT_TRUE(bar());
    // At 59 s the one-minute lock has not fired; two more seconds pass it.
    advance(59);
    EXPECT_FALSE(bar()->isToolBarHidden());
    advance(2);
    EXPECT_EQ(alertCount("超时保护，已自动退出委托!"), 1u);
    EXPECT_TRUE(bar()->isToolBarHidden());
    EXPECT_EQ(bar()->superview(), nullptr);
    driver.runUntilIdle();
    EXPECT_FALSE(TradeDataBase::sharedTradeDataBase()->isConnected());
    EXPECT_EQ(gateway->openConnections(), 0);
    center->setLockTimeMinute(minutes);
}

TEST_F(RouterTest, ResigningActiveDismissesTheBarAndTheNextLaunchMakesAFreshOne) {
    logInBroker();
    trader("LaunchTrader");
    base::Ref<TraderToolBarView> first = bar();
    ASSERT_TRUE(first);
    advance(0.5);
    ui::Application::shared().simulateResignActive();
    advance(0.5);
    // The slot still holds the dismissed bar, hidden and detached, while the trade link closes.
    EXPECT_EQ(bar(), first) << "the dismissed bar stays referenced";
    EXPECT_TRUE(first->isToolBarHidden());
    EXPECT_EQ(first->superview(), nullptr);
    driver.runUntilIdle();
    EXPECT_FALSE(TradeDataBase::sharedTradeDataBase()->isConnected());

    trader("TraderTimerOut");
    // A timeout aimed at the dismissed bar stays silent. After a fresh broker login the next
    // launch builds a new bar.
    EXPECT_EQ(alertCount("超时保护，已自动退出委托!"), 0u) << "the bar is dismissed";
    logInBroker();
    trader("LaunchTrader");
    ASSERT_TRUE(bar());
    EXPECT_NE(bar(), first);
    EXPECT_FALSE(bar()->isToolBarHidden());
}

TEST_F(RouterTest, TheGuideMessageShowsTheUserGuideWithOrWithoutData) {
    for (const base::Dict &message :
         {base::Dict{{"MSG_ID", "Guide_MSG"}}, base::Dict{{"MSG_ID", "Guide_MSG"}, {"Data", "x"}}}) {
        post(message);
        ASSERT_NE(dynamic_cast<UserGuideViewController *>(tabBar().presentedController()), nullptr);
        // Dismissed without animation, so draining is enough for the modal slot to clear.
        tabBar().dismissModal(false);
        driver.runUntilIdle();
        EXPECT_EQ(tabBar().presentedController(), nullptr);
    }
}

TEST_F(RouterTest, MainLoginRunsTheLoginAgainOverTheTabsOnce) {
    std::vector<ui::ViewController *> tabs;
    for (const auto &tab : tabBar().viewControllers())
        tabs.push_back(tab.get());
    // Shows the splash in re-login mode over the tab bar's view, with the login panel visible.
    post({{"MSG_ID", "Stock_MSG"}, {"Data", "MainLogin"}});
    base::Ref<SplashViewController> splash = delegate->splashViewController();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isRelogin);
    EXPECT_EQ(splash->view().superview(), &tabBar().view());
    ASSERT_TRUE(splash->mainLoginView());
    EXPECT_FALSE(splash->mainLoginView()->isHidden()) << "a re-login never falls back to free use by itself";

    // A second request while the splash is up reuses it instead of stacking another.
    post({{"MSG_ID", "Stock_MSG"}, {"Data", "MainLogin"}});
    EXPECT_EQ(delegate->splashViewController(), splash) << "the splash shown is reused";

    statuses.clear();
    // The panel's reg button ends the re-login, removing the splash while the same tab controllers
    // stay in place.
    tap(splash->mainLoginView()->regButton());
    ASSERT_TRUE(runUntil([&] { return !delegate->splashViewController(); }));
    EXPECT_EQ(splash->view().superview(), nullptr);
    EXPECT_TRUE(tabsShown());
    std::vector<ui::ViewController *> after;
    for (const auto &tab : tabBar().viewControllers())
        after.push_back(tab.get());
    EXPECT_EQ(after, tabs) << "a re-login keeps the tabs";
}

TEST_F(RouterTest, BannerTapsOpenTheDetailScreenOrTheMarketsBoardList) {
    auto *home = dynamic_cast<ui::NavigationController *>(tabBar().selectedController());
    ASSERT_NE(home, nullptr);
    // An index banner tap pushes a detail screen for that code on the home navigation stack.
    tabBar().ReturnSelectedIndex("上证指数", "SH000001");
    ASSERT_EQ(home->viewControllers().size(), 2u);
    auto *detail = dynamic_cast<StockDetailViewController *>(home->viewControllers().back().get());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->stockCode(), "SH000001");
    advance(1);
    // A second tap while the detail is open retargets it instead of pushing another.
    tabBar().ReturnSelectedIndex("深证成指", "SZ399001");
    EXPECT_EQ(home->viewControllers().size(), 2u) << "the open detail screen changes security";
    EXPECT_EQ(detail->stockCode(), "SZ399001");

    auto *market = dynamic_cast<ui::NavigationController *>(tabBar().viewControllers()[2].get());
    ASSERT_NE(market, nullptr);
    // An extra screen is pushed on the market tab first. The board tap must switch to tab 2, pop
    // back to its root and set module index 1.
    market->push(base::make<StockDetailViewController>(), false);
    tabBar().ReturnSelectedBoard("银行板块", "BI000101");
    advance(1);
    EXPECT_EQ(tabBar().selectedIndex(), 2);
    EXPECT_EQ(market->viewControllers().size(), 1u) << "back at the market screen";
    auto *screen = dynamic_cast<MarketViewController *>(market->viewControllers().front().get());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->currentModuleIndex(), 1);
}

TEST_F(RouterTest, QuotesAreAskedEveryFiveSecondsOnlyWhileConnected) {
    // The tab bar's lists; the home screen's index column asks for its five indexes on its own.
    auto listRequests = [&] {
        size_t count = 0;
        for (const peers::ReceivedFrame &frame : quotes.received(2955)) {
            uint32_t pos = 0;
            int classID = ComAPI::ReadShort(frame.bytes(), pos);
            ComAPI::ReadShort(frame.bytes(), pos);
            bool homeColumn = classID == 106 && ComAPI::ReadShort(frame.bytes(), pos) == 5;
            count += homeColumn ? 0 : 1;
        }
        return count;
    };
    advance(0.1);
    size_t before = listRequests();
    advance(15);
    // 15 s at a 5 s interval gives three rounds of two lists each, six requests.
    EXPECT_EQ(listRequests(), before + 6) << "indexes and boards, three times";
    DataBase::sharedDataBase()->Disconnect();
    driver.runUntilIdle();
    before = listRequests();
    advance(15);
    // After the quote link is disconnected, no list requests are sent.
    EXPECT_EQ(listRequests(), before);

    // The headline file is fetched every 360 s all the same.
    nginx->writeFile("wap/data/ipad/news/ssxw/index.json", R"([{"title":"断线时的新闻"}])");
    advance(CMTabBarController::NewsInterval);
    driver.runUntilIdle();
    ASSERT_EQ(tabBar().overturnShowerView().titleArray().size(), 1u);
    EXPECT_EQ(tabBar().overturnShowerView().titleArray()[0]["title"].stringValue(), "断线时的新闻");
}

TEST_F(RouterTest, AHeadlineReplyReplacesTheItemsOnlyWhenItIsAList) {
    CMOverturnShowerView &marquee = tabBar().overturnShowerView();
    // The web fixture starts with a two-item headline file.
    ASSERT_EQ(marquee.titleArray().size(), 2u);
    struct Case {
        const char *name;
        std::string body;
        std::vector<std::string> titles;
    };
    // A reply that is not a list, or not JSON, keeps the previous titles. A list drops items
    // without a text title, and an empty list clears the marquee.
    const Case cases[] = {
        {"not a list", R"({"title":"x"})", {"沪指收复年线", "券商板块领涨"}},
        {"not JSON", "<html>", {"沪指收复年线", "券商板块领涨"}},
        {"items without a text title dropped", R"([{"title":"甲"},{"title":3},"乙",{"url":"u"}])", {"甲"}},
        {"an empty list", "[]", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nginx->writeFile("wap/data/ipad/news/ssxw/index.json", c.body);
        // Each case waits one full headline interval so the marquee fetches its file again.
        advance(CMTabBarController::NewsInterval);
        driver.runUntilIdle();
        std::vector<std::string> titles;
        for (const base::Value &item : marquee.titleArray())
            titles.push_back(item["title"].stringValue());
        EXPECT_EQ(titles, c.titles);
    }
}

} // namespace
} // namespace app
