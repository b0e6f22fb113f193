/*
 * Sets up the trade login form against a loopback trade gateway for each test. The constructor
 * registers the gateway account, puts the gateway first in the broker table, and clears the saved
 * accounts. Helpers show the form over a dimming view, tap its button, and pump the run loop. They
 * also collect the function IDs the gateway received, alerts, toasts and trader launches. The
 * destructor closes the form and disconnects, settling the loop before and after the gateway goes,
 * and removes the saved accounts again.
 */
#include "LoginFixture.h"

#include "DataBase/DataBase.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/StockDataBaseMgnt/DataManager.h"

#include "base/NotificationCenter.h"

#include <algorithm>
#include <cstdio>

namespace login {

LoginFormTest::LoginFormTest() {
    DataManager::sharedDataManager().msgboxParentHandle = app.window().weakSelf<ui::View>();
    // Registered before the gateway exists, so the condition also holds while there is no gateway,
    // including after the destructor resets it.
    driver.watch([this] { return !gateway || gateway->quiet(); });
    gateway = std::make_unique<peers::TradeGateway>();
    gateway->addAccount({kBroker, kMobile, kCode, kAccount, kPassword});
    // The shared database is initialized only once; later tests reuse its quote layer.
    if (!DataBase::sharedDataBase()->IO_NetDataCenter())
        DataBase::sharedDataBase()->initialize({});
    quotes = DataBase::sharedDataBase()->IO_NetDataCenter();
    setBrokers();
    db = TradeDataBase::sharedTradeDataBase();
    db->setQuoteLayer(quotes);
    // Every random pick returns index 0, so choices repeat from run to run.
    db->setRandomIndex([](int) { return 0; });
    std::remove(AccountList::path().c_str());
    DataManager::sharedDataManager().SetTradeAddedAccountIndex(0);
    base::NotificationCenter::shared().addObserver(
        observer_, "AppNotify", [this](const base::Notification &n) {
            // Counts only AppNotify posts whose Data is "LaunchTrader".
            if (n.userInfo.get("Data").stringValue() == "LaunchTrader")
                ++launches_;
        });
}

LoginFormTest::~LoginFormTest() {
    base::NotificationCenter::shared().removeObserver(observer_.get());
    if (form)
        form->close();
    form.reset();
    if (db->isConnected())
        db->disconnectTradeServer({});
    // Settling between each step lets pending callbacks run while the objects they touch still
    // exist.
    settle();
    gateway.reset();
    settle();
    std::remove(AccountList::path().c_str());
    DataManager::sharedDataManager().msgboxParentHandle.reset();
}

void LoginFormTest::setBrokers(std::vector<peers::GatewayBroker> more) {
    more.insert(more.begin(), {kBroker, 'B', {gateway->port()}});
    quotes->ReadTradeAddressInfo(peers::brokerTableBody(more).span(), 0);
    quotes->IO_GetSecuritiesAddressRsp = true;
}

base::Ref<LoginView> LoginFormTest::showForm() {
    if (form)
        form->close();
    // The dimming view is added first so that the form lies above it.
    dim = base::make<ui::View>(TradeMsgCenter::kDimFrame);
    dim->tag = TradeMsgCenter::kDimTag;
    dim->setBackgroundColor(gfx::Color::black());
    dim->setAlpha(0.5f);
    app.window().addSubview(dim);
    form = base::make<LoginView>(TradeMsgCenter::kLoginFrame);
    form->setBgView(dim);
    app.window().addSubview(form);
    return form;
}

void LoginFormTest::tapLogin() {
    gfx::Rect button = form->loginBtn().frame();
    gfx::Rect frame = form->frame();
    // The button centre in window coordinates: with the form at (10,20) and the button at (5,5)
    // sized 100x40, the tap lands at (65,45).
    app.tap({frame.x() + button.x() + button.width() / 2, frame.y() + button.y() + button.height() / 2});
}

void LoginFormTest::saveAccounts(const SavedBrokerAccounts &accounts, int index) {
    ASSERT_TRUE(AccountList::save(accounts));
    DataManager::sharedDataManager().SetTradeAddedAccountIndex(index);
}

SavedBrokerAccount LoginFormTest::readyAccount() {
    return {kBroker, kMobile, kCode, "上海", "上海营业部", "0101", "0", kAccount, "YES"};
}

void LoginFormTest::settle() {
    // At most 200 rounds of a 5 ms run-loop pass, stopping early once the driver reports idle.
    for (int round = 0; round < 200 && !driver.runUntilIdle(); ++round)
        base::RunLoop::main().runOnce(base::RunLoop::Default, 0.005);
}

bool LoginFormTest::pumpUntil(const std::function<bool()> &done) {
    for (int round = 0; round < 200 && !driver.runUntilIdle(done);)
        round += base::RunLoop::main().runOnce(base::RunLoop::Default, 0.005) ? 0 : 1;
    return done();
}

std::vector<int> LoginFormTest::sent() {
    const auto &all = gateway->received();
    std::vector<int> out;
    // min keeps the start in range if the received list is shorter than what was seen; function 10
    // is left out as a heartbeat.
    for (size_t i = std::min(seen_, all.size()); i < all.size(); ++i)
        if (all[i].funcID != 10)
            out.push_back(all[i].funcID);
    seen_ = all.size();
    return out;
}

std::vector<std::string> LoginFormTest::alertTexts() const {
    std::vector<std::string> out;
    for (const auto &alert : app.alerts())
        out.push_back(alert.message);
    return out;
}

std::vector<std::string> LoginFormTest::tipTexts() const {
    std::vector<std::string> out;
    for (const auto &toast : app.toasts())
        out.push_back(toast.text);
    return out;
}

} // namespace login
