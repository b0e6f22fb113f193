/*
 * Sets up and tears down the shared trade session used by the toolbar tests. The constructor
 * points the process-wide net data centre's broker table at a loopback gateway, routes the trade
 * database through it and removes any settings file. It then hosts a 1024×768 root controller in
 * the offscreen window. The helpers drive that setup: logIn connects and logs in, showBar slides
 * the bar in, and tap, settle and settleSlides run the main loop and virtual clock. The rest read
 * what the app showed and what the gateway received. The destructor undoes these steps in reverse
 * order, so the next test starts from the same state.
 */
#include "ToolBarFixture.h"

#include "DataBase/DataBase.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "loopback/quote/BrokerTable.h"

#include "base/NotificationCenter.h"

#include <cstdio>

namespace toolbar {

namespace {

// Hears the trade connection's results.
struct Listener : base::Object, TradeDataDelegate {
    // Counters that logIn's waits poll: connects rises on each connect callback and replies on
    // each data reply. Each comma expression counts first and then returns an empty Opt.
    int connects = 0, replies = 0;
    base::Opt<void> OnTradeConnect(bool, int) override { return ++connects, base::Opt<void>{}; }
    base::Opt<void> OnTradeDataRsp(int, const base::Ref<TradeRspData> &,
                                   const std::optional<base::Dict> &) override {
        return ++replies, base::Opt<void>{};
    }
};

} // namespace

ToolBarTest::ToolBarTest() {
    // Message boxes get the offscreen window as their parent. The destructor resets this handle
    // last.
    DataManager::sharedDataManager().msgboxParentHandle = app.window().weakSelf<ui::View>();
    // The watch is registered before the gateway exists, so its condition must hold when the
    // gateway is null. Otherwise it holds only once the gateway is quiet.
    driver.watch([this] { return !gateway || gateway->quiet(); });
    gateway = std::make_unique<peers::TradeGateway>();
    gateway->addAccount({kBroker, kMobile, kCode, kAccount, kPassword});
    // The net data centre is process-wide. Only a test that finds none initializes it; later tests
    // reuse the same one.
    if (!DataBase::sharedDataBase()->IO_NetDataCenter())
        DataBase::sharedDataBase()->initialize({});
    base::Ref<NetDataCenter> quotes = DataBase::sharedDataBase()->IO_NetDataCenter();
    // A one-row broker table names kBroker with the gateway's port, so any connection made for
    // kBroker goes to the loopback gateway.
    quotes->ReadTradeAddressInfo(peers::brokerTableBody({{kBroker, 'B', {gateway->port()}}}).span(), 0);
    quotes->IO_GetSecuritiesAddressRsp = true;
    db = TradeDataBase::sharedTradeDataBase();
    db->setQuoteLayer(quotes);
    // Every random address pick returns index 0, the only row read above, so each connect goes to
    // the same address.
    db->setRandomIndex([](int) { return 0; });
    // No settings file from an earlier test or run survives into this one. The destructor removes
    // it again.
    std::remove(TradeMsgCenter::dataFilePath(TradeMsgCenter::kSettingsFile).c_str());
    TradeMsgCenter::sharedTradeMsgCenter()->setLockTimeMinute(10);
    host = base::make<ui::ViewController>();
    host->view().setFrame({0, 0, 1024, 768});
    app.window().addSubview(host->viewRef());
    // Counts "LaunchTrader" posts. The destructor removes this observer first, so the lambda that
    // holds this never runs after the fixture is gone.
    base::NotificationCenter::shared().addObserver(
        observer_, "AppNotify", [this](const base::Notification &n) {
            if (n.userInfo.get("Data").stringValue() == "LaunchTrader")
                ++launches_;
        });
}

ToolBarTest::~ToolBarTest() {
    base::NotificationCenter::shared().removeObserver(observer_.get());
    TradeMsgCenter::sharedTradeMsgCenter()->StopLockTimeCount();
    // The bar is dismissed while it still exists. The slides then get their 0.2 s of virtual time
    // before the fixture releases the bar.
    if (bar)
        bar->DismissTraderToolBarWithSubiew();
    settleSlides();
    bar.reset();
    // The lock countdown is stopped once more after the bar is released, and the current product
    // is cleared, so the next test starts with neither.
    TradeMsgCenter::sharedTradeMsgCenter()->StopLockTimeCount();
    TradeMsgCenter::sharedTradeMsgCenter()->ClearCurrentProduct();
    ui::Alert::discardAll();
    // A live connection is closed and settled while the gateway still exists, so the gateway sees
    // the close. The second settle drains whatever resetting the gateway left on the loop.
    if (db->isConnected())
        db->disconnectTradeServer({});
    settle();
    gateway.reset();
    settle();
    std::remove(TradeMsgCenter::dataFilePath(TradeMsgCenter::kSettingsFile).c_str());
    DataManager::sharedDataManager().msgboxParentHandle.reset();
}

// ConnectAndCheckPhone is called three times as a state machine. The first call starts connecting;
// after a connect callback the second starts the phone check; after its reply the third reports
// kReady. Only then is the user login sent. Each wait gives up after 5, and any failed ASSERT
// returns from logIn at once.
void ToolBarTest::logIn() {
    auto listener = base::make<Listener>();
    std::string msg;
    auto step = [&] { return db->ConnectAndCheckPhone(listener, kBroker, nullptr, kMobile, kCode, msg); };
    ASSERT_EQ(step(), TradeDataBase::kConnecting);
    ASSERT_TRUE(driver.runUntil([&] { return listener->connects > 0; }, 5));
    ASSERT_EQ(step(), TradeDataBase::kCheckingPhone);
    ASSERT_TRUE(driver.runUntil([&] { return listener->replies > 0; }, 5));
    ASSERT_EQ(step(), TradeDataBase::kReady);
    db->IO_TradeNetData()->RequestUserLogin(listener, 1, kAccount, kPassword, "0101");
    ASSERT_TRUE(driver.runUntil([&] { return db->IO_TradeNetData()->isLoginSuccess(); }, 5));
}

base::Ref<TraderToolBarView> ToolBarTest::showBar() {
    // The bar gets the host as its parent handler and is unhidden before ShowTraderToolBar. Its
    // slide-in is then let finish, so callers can press its buttons at once.
    bar = base::make<TraderToolBarView>(kBarFrame);
    bar->setParentHandler(host);
    bar->setIsHidden(false);
    bar->ShowTraderToolBar();
    settleSlides();
    return bar;
}

void ToolBarTest::tap(ui::View &view) {
    // Converting to a null target gives the view's bounds in window coordinates, and the centre of
    // that rectangle is tapped.
    gfx::Rect frame = view.convert(view.bounds(), nullptr);
    app.tap({frame.midX(), frame.midY()});
    driver.runUntilIdle();
}

void ToolBarTest::settle() {
    // At most 200 rounds. Each round runs the driver until idle and, when it is not yet idle,
    // spins the main run loop once for up to 0.005 before trying again.
    for (int round = 0; round < 200 && !driver.runUntilIdle(); ++round)
        base::RunLoop::main().runOnce(base::RunLoop::Default, 0.005);
}

bool ToolBarTest::lockCounting() const {
    return TradeMsgCenter::sharedTradeMsgCenter()->isCounting();
}

std::vector<std::string> ToolBarTest::alertTexts() const {
    std::vector<std::string> out;
    for (const auto &alert : app.alerts())
        out.push_back(alert.message);
    return out;
}

// seen is both input and output. It starts at the caller's mark and ends at the received count, so
// repeated calls return only new requests. Requests with funcID 10 are skipped.
std::vector<int> ToolBarTest::sentSince(size_t &seen) const {
    std::vector<int> out;
    for (; seen < gateway->received().size(); ++seen)
        if (gateway->received()[seen].funcID != 10)
            out.push_back(gateway->received()[seen].funcID);
    return out;
}

std::vector<std::string> ToolBarTest::tipTexts() const {
    std::vector<std::string> out;
    for (const auto &toast : app.toasts())
        out.push_back(toast.text);
    return out;
}

} // namespace toolbar
