#include "CoordinatorFixture.h"

#include "Class/Module/LoginModel/LoginView/LoginView.h"
#include "Class/Module/LoginModel/SecuritiesViewController/SecuritiesViewController.h"
#include "Common/FileFunc.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "loopback/broker/TradeGateway.h"
#include "ui/NavigationController.h"

namespace {

constexpr const char *kBroker = "本地券商";
constexpr const char *kMobile = "13800138000";
constexpr const char *kCode = "123456";
constexpr const char *kAccount = "880001";
constexpr const char *kPassword = "123456";
// Longer than the wait for the broker table may last.
constexpr double kWaitLimit = 16;
constexpr const char *kLinkDownText = "行情连接已断开，暂时无法获取券商列表！连接恢复后将自动重新获取。";
constexpr const char *kTimeoutText = "获取券商列表超时，请稍后重试！";

// A finished quote login on the loopback quote server, as the process-wide quote connection, whose
// broker table lists the loopback trade gateway and has not been asked for yet; a login form in the
// offscreen window with a saved account of that broker.
class BrokerTableLinkTest : public coordinator::CoordinatorTest {
protected:
    void SetUp() override {
        driver.watch([weak = std::weak_ptr<peers::TradeGateway>(gateway)] {
            auto alive = weak.lock();
            return !alive || alive->quiet();
        });
        gateway->addAccount({kBroker, kMobile, kCode, kAccount, kPassword});
        quotes.setBrokers({{kBroker, 'B', {gateway->port()}}});
        freshLink();
        trade->setRandomIndex([](int) { return 0; });
        ASSERT_TRUE(AccountList::save(
            {{kBroker, kMobile, kCode, "上海", "上海营业部", "0101", "0", kAccount, "YES"}}));
        DataManager::sharedDataManager().SetTradeAddedAccountIndex(0);
        form = base::make<LoginView>(TradeMsgCenter::kLoginFrame);
        app.window().addSubview(form);
        base::NotificationCenter::shared().addObserver(
            observer, "AppNotify", [this](const base::Notification &n) {
                if (n.userInfo.get("Data").stringValue() == "LaunchTrader")
                    ++launches;
            });
    }
    void TearDown() override {
        base::NotificationCenter::shared().removeObserver(observer.get(), "AppNotify");
        form->close();
        form.reset();
        trade->disconnectTradeServer({});
        settle();
        base::FileManager::remove(AccountList::path());
        DataBase::setSharedDataBase(nullptr);
    }

    // A new quote connection, logged in and shared, that has not asked for the broker table yet.
    void freshLink() {
        restart();
        DataBase::setSharedDataBase(db);
        readyWithoutAccount();
        forgetBrokerTable();
        trade->setQuoteLayer(db->IO_NetDataCenter());
    }
    // Neither in memory nor in the cache file: the next request has to bring it.
    void forgetBrokerTable() {
        db->IO_NetDataCenter()->ReadTradeAddressInfo({}, 0);
        db->IO_NetDataCenter()->IO_GetSecuritiesAddressRsp = false;
        base::FileManager::remove(FileFunc::getFilePath("data/trade/tradeaddr.dat"));
    }
    // The quote server stops taking connections and drops the one it has.
    void linkDown() {
        ASSERT_TRUE(quotes.setListening(false));
        quotes.closeConnection();
        ASSERT_TRUE(runUntil([&] { return !db->isHQConnected(); }));
    }
    void linkBack() { ASSERT_TRUE(quotes.setListening(true)); }

    base::Ref<SecuritiesViewController> openChooser() {
        form->securitiesAction();
        advance(1);
        auto *navigation = dynamic_cast<ui::NavigationController *>(&form->popoverController()->content());
        return std::dynamic_pointer_cast<SecuritiesViewController>(navigation->viewControllers().front());
    }
    size_t alertCount() const { return app.alerts().size(); }
    std::string lastAlert() const {
        return app.alerts().empty() ? std::string() : app.alerts().back().message;
    }

    std::shared_ptr<peers::TradeGateway> gateway = std::make_shared<peers::TradeGateway>();
    base::Ref<TradeDataBase> trade = TradeDataBase::sharedTradeDataBase();
    base::Ref<LoginView> form;
    int launches = 0;
};

// However the broker table fails to come (the link down when asked, lost while the reply is out, a
// reply of another kind, a server that never answers), the chooser's indicator stops
// with the reason said, or the table is asked again; the table shows once the link is back.
TEST_F(BrokerTableLinkTest, TheChoosersWaitEndsOnEveryOutcome) {
    size_t alerts = 0;
    struct Case {
        const char *name;
        std::function<void()> before; // before the chooser opens
        std::function<void()> during; // while it waits, if it does
        bool waits;
        // The text said when the wait had to end; none when the table came.
        const char *told;
        std::function<void()> recover;
    } cases[] = {
        {"held reply", [&] { quotes.addFault(peers::Fault::on(1003).split(5, -1)); },
         [&] { quotes.resume(); }, true, nullptr, [] {}},
        // A reply of another kind answers nothing and leaves the link up: the wait ends at its
        // time-out, and the link's next return asks again.
        {"reply of another kind", [&] { quotes.addFault(peers::Fault::on(1003).withType(1004)); },
         [&] { EXPECT_TRUE(runUntil([&] { return alertCount() > alerts; }, kWaitLimit)); }, true,
         kTimeoutText,
         [&] {
             linkDown();
             linkBack();
         }},
        {"link down when asked", [&] { linkDown(); }, [] {}, false, kLinkDownText, [&] { linkBack(); }},
        {"link lost with the request out", [&] { quotes.addFault(peers::Fault::on(1003).silence()); },
         [&] {
             linkDown();
             EXPECT_TRUE(runUntil([&] { return alertCount() > alerts; }, kWaitLimit));
         },
         true, kLinkDownText, [&] { linkBack(); }},
        // The link ends itself after a silence and comes back, the request is sent again and is not
        // answered either: the wait ends at its time-out, and the next return of the link asks again.
        {"a server that never answers", [&] { quotes.addFault(peers::Fault::on(1003, -1).silence()); },
         [&] { EXPECT_TRUE(runUntil([&] { return alertCount() > alerts; }, kWaitLimit)); }, true,
         kTimeoutText, [&] { quotes.clearFaults(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshLink();
        alerts = alertCount();
        c.before();
        base::Ref<SecuritiesViewController> chooser = openChooser();
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->isWaiting(), c.waits);
        c.during();
        if (c.told) {
            EXPECT_FALSE(chooser->isWaiting());
            EXPECT_EQ(lastAlert(), c.told);
        }
        c.recover();
        EXPECT_TRUE(runUntil([&] {
            return db->IO_NetDataCenter()->IO_GetSecuritiesAddressRsp && !chooser->isWaiting() &&
                   chooser->tableView().numberOfSections() == 2;
        }));
        EXPECT_EQ(alertCount(), alerts + (c.told ? 1 : 0));
    }
}

// The form's broker step: with the link down the login says so at once and sends nothing; the table
// is fetched by itself once the link is back, and the next tap logs in.
TEST_F(BrokerTableLinkTest, TheFormsBrokerStepSaysTheLinkIsDownAndAsksAgainWhenItIsBack) {
    linkDown();
    form->passwordField().setText(kPassword);
    form->LoginAction();
    settle();
    EXPECT_FALSE(form->isWaiting());
    EXPECT_EQ(lastAlert(), kLinkDownText);
    EXPECT_EQ(gateway->acceptedConnections(), 0);

    size_t asked = quotes.receivedCount(1003);
    linkBack();
    ASSERT_TRUE(runUntil([&] { return db->IO_NetDataCenter()->IO_GetSecuritiesAddressRsp; }));
    EXPECT_EQ(quotes.receivedCount(1003), asked + 1);
    EXPECT_EQ(launches, 0) << "nothing went out by itself";

    form->LoginAction();
    ASSERT_TRUE(runUntil([&] { return launches > 0; }));
    EXPECT_EQ(gateway->received(11100).size(), 1u);
    EXPECT_EQ(app.alerts().size(), 1u);
}

} // namespace
