/*
 * Drives the main login panel through the shared startup fixture. Each test seeds the saved user
 * settings, builds a MainLoginView in the host window and lets TryDirectLogin decide whether to
 * log in by itself. The tests then check the login statuses the fixture collects, the alerts the
 * host records and the frames the loopback quote server receives. The fixture registers one
 * account and initializes the shared DataBase before any panel exists. Looping tests detach the
 * panel and disconnect after each case, so the next case starts with no live login.
 */
#include "StartupFixture.h"

#include "EncryptorAES.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/PropertyList.h"

namespace app {
namespace {

// Builds the text the panel expects under MainLoginName or MainLoginPwd: the plain text encrypted
// with the login key and Base64-encoded, as a saved setting would be.
std::string enciphered(const std::string &text) {
    return *EncryptorAES::encryptBase64String(text, EncryptorAES::LoginKeyString, false);
}

// The login panel on its own, over the application's quote connection.
class LoginPanelTest : public StartupTest {
protected:
    LoginPanelTest() {
        // u1 with pw is the login the quote server accepts; the refused case below logs in as u1
        // with a different password and gets AccountRejected.
        quotes.addAccount("u1", "pw");
        DataBase::sharedDataBase()->initialize({});
    }
    ~LoginPanelTest() override {
        // The panel is released before the link is closed, and running until idle lets queued
        // disconnect work finish before the base fixture's own teardown.
        panel.reset();
        DataBase::sharedDataBase()->Disconnect();
        driver.runUntilIdle();
    }
    // The settings and isRelogin must be in place before TryDirectLogin, which reads them. The
    // config is copied into the global settings, so the panel's later writes never reach the
    // caller's dict.
    void makePanel(const base::Dict &config, bool relogin = false) {
        DataManager::sharedDataManager().gUserConfigDict = config.copy();
        panel = base::make<MainLoginView>(gfx::Rect{0, 0, 1024, 768});
        panel->isRelogin = relogin;
        host.window().addSubview(panel);
        panel->TryDirectLogin();
    }
    // Points the navigation list at `host` and starts the quote connection afresh over it.
    void useNavigationHost(const std::string &host) {
        // One navigation entry naming `host` with the loopback quote server's port is written into
        // the bundle's ServerConfig.plist. Clearing the shared DataBase makes the next
        // sharedDataBase() call give one that is initialized over this list.
        base::Array servers;
        servers.add(base::Dict{{"host", host}, {"port", int(quotes.port())}});
        base::PropertyList::write(base::Dict{{"NavServers", servers}},
                                  bundleDirectory() + "/ServerConfig.plist");
        DataBase::setSharedDataBase(nullptr);
        DataBase::sharedDataBase()->initialize({});
    }
    bool loginEnded() {
        // Waits for one of the three statuses that end a login; progress statuses such as
        // NavServerConnected keep it waiting.
        return runUntil([&] {
            return !statuses.empty() && (statuses.back() == DataBase::LoginFinished ||
                                         statuses.back() == DataBase::AccountRejected ||
                                         statuses.back() == DataBase::HQServerConnectFailed);
        });
    }
    base::Ref<MainLoginView> panel;
};

TEST_F(LoginPanelTest, TryDirectLoginFollowsTheSavedSettings) {
    // None: the panel stays shown and nothing connects. Free: the panel hides and logs in without
    // the account. Account: the panel hides and also sends message 2936 to the quote server.
    enum Login { None, Free, Account };
    struct Case {
        const char *name;
        base::Dict config;
        bool relogin;
        Login login;
    };
    const std::string name = enciphered("u1"), password = enciphered("pw");
    // With a saved name and password, an absent IsAutoMainLogin behaves like true and false keeps
    // the panel. A re-login with empty fields stays on the panel, while a first start with nothing
    // saved falls back to Free. Texts that do not decipher count as nothing saved.
    const Case cases[] = {
        {"first start, nothing saved", {}, false, Free},
        {"saved account, auto-login unset",
         {{"MainLoginName", name}, {"MainLoginPwd", password}},
         false,
         Account},
        {"saved account, auto-login on",
         {{"MainLoginName", name}, {"MainLoginPwd", password}, {"IsAutoMainLogin", true}},
         false,
         Account},
        {"saved account, auto-login off",
         {{"MainLoginName", name}, {"MainLoginPwd", password}, {"IsAutoMainLogin", false}},
         false,
         None},
        {"name without password", {{"MainLoginName", name}, {"MainLoginPwd", ""}}, false, None},
        {"re-login after logging out", {{"MainLoginName", ""}, {"MainLoginPwd", ""}}, true, None},
        {"re-login with a saved account",
         {{"MainLoginName", name}, {"MainLoginPwd", password}},
         true,
         Account},
        {"saved texts that do not decipher",
         {{"MainLoginName", "####"}, {"MainLoginPwd", "@@"}},
         false,
         Free},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Per-case reset, so the statuses and frame counts below belong to this panel only.
        statuses.clear();
        quotes.clearReceived();
        makePanel(c.config, c.relogin);
        EXPECT_EQ(panel->isHidden(), c.login != None);
        EXPECT_EQ(panel->background().image() != nullptr, c.login == None)
            << "only a panel that shows reads its artwork";
        if (c.login == None) {
            driver.runUntilIdle();
            EXPECT_TRUE(statuses.empty());
        } else {
            ASSERT_TRUE(loginEnded());
            EXPECT_EQ(statuses.back(), DataBase::LoginFinished);
            // Free and Account logins both end in LoginFinished; only the frame count tells them
            // apart.
            EXPECT_EQ(quotes.receivedCount(2936) > 0, c.login == Account);
        }
        // The panel member is replaced by the next makePanel; detaching and disconnecting here
        // keep this case's login from leaking into the next.
        panel->removeFromSuperview();
        DataBase::sharedDataBase()->Disconnect();
        driver.runUntilIdle();
    }
}

TEST_F(LoginPanelTest, StatusesEndTheLoginOrBringThePanelBackWithTheReason) {
    struct Case {
        const char *name;
        std::string password;

        int status;
        std::string message;
    };
    // An empty message marks the accepted case; any other message is the alert text the refusal
    // must show.
    const Case cases[] = {
        {"accepted", "pw", DataBase::LoginFinished, ""},
        {"refused", "wrong", DataBase::AccountRejected, MainLoginView::AccountRefusedText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        statuses.clear();
        size_t alerts = host.alerts().size();
        // IsSaveMainLoginPwd true asks the panel to keep the password when the login succeeds.
        makePanel({{"MainLoginName", enciphered("u1")},
                   {"MainLoginPwd", enciphered(c.password)},
                   {"IsSaveMainLoginPwd", true}});
        ASSERT_TRUE(loginEnded());
        EXPECT_EQ(statuses.back(), c.status);
        if (c.message.empty()) {
            EXPECT_EQ(host.alerts().size(), alerts);
            // After success the settings hold the password enciphered again with the login key,
            // and auto-login is switched on.
            base::Dict saved = DataManager::sharedDataManager().gUserConfigDict;
            EXPECT_EQ(EncryptorAES::decryptBase64String(saved.get("MainLoginPwd").stringValue(),
                                                        EncryptorAES::LoginKeyString),
                      "pw");
            EXPECT_TRUE(saved.get("IsAutoMainLogin").boolValue());
        } else {
            // On refusal the panel reappears with exactly one new alert and keeps the typed name,
            // while the net data center's account name is cleared.
            EXPECT_FALSE(panel->isHidden());
            ASSERT_EQ(host.alerts().size(), alerts + 1);
            EXPECT_EQ(host.alerts().back().title, "错误");
            EXPECT_EQ(host.alerts().back().message, c.message);
            EXPECT_EQ(panel->nameField().text(), "u1") << "the fields stay as they were";
            EXPECT_TRUE(DataBase::sharedDataBase()->IO_NetDataCenter()->IO_L2UserName.empty())
                << "the account is forgotten";
        }
        panel->removeFromSuperview();
        DataBase::sharedDataBase()->Disconnect();
        driver.runUntilIdle();
    }
}

TEST_F(LoginPanelTest, AQuoteServerLostDuringTheLoginBringsThePanelBack) {
    makePanel({{"MainLoginName", enciphered("u1")}, {"MainLoginPwd", enciphered("pw")}});
    ASSERT_TRUE(panel->isHidden());
    // Non-terminal statuses are posted straight on the login notification, without any network,
    // and must leave the hidden panel untouched.
    for (int progress : {DataBase::NavServerConnected, DataBase::NavServerConnectFailed,
                         DataBase::HQServerConnected, DataBase::AccountAccepted})
        base::NotificationCenter::shared().post(DataBase::LoginLevel2AccountNotify, nullptr,
                                                base::Dict{{DataBase::LoginLevel2AccountStatus, progress}});
    EXPECT_TRUE(panel->isHidden()) << "progress changes nothing";
    // The raw status 4 is answered like a lost quote server: the panel returns with
    // HQServerFailText and its password field filled from the saved setting.
    base::NotificationCenter::shared().post(DataBase::LoginLevel2AccountNotify, nullptr,
                                            base::Dict{{DataBase::LoginLevel2AccountStatus, 4}});
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(panel->background().image()) << "the panel comes back with its artwork";
    EXPECT_EQ(host.alerts().back().message, MainLoginView::HQServerFailText);
    EXPECT_EQ(panel->pwdField().text(), "pw");
}

// A navigation host no name server can resolve fails the login call itself (result -1): the panel
// stays with the reason, whichever login it tried, and nothing goes on trying behind it.
TEST_F(LoginPanelTest, AnUnresolvableNavigationHostIsReportedAtOnce) {
    // Names under the reserved .invalid domain never resolve, so the login call fails before any
    // status is posted.
    useNavigationHost("nav.no-such-host.invalid");
    struct Case {
        const char *name;
        base::Dict config;
    };
    const Case cases[] = {
        {"automatic account login",
         {{"MainLoginName", enciphered("u1")}, {"MainLoginPwd", enciphered("pw")}}},
        {"first start's free login", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t alerts = host.alerts().size();
        makePanel(c.config);
        EXPECT_FALSE(panel->isHidden());
        ASSERT_EQ(host.alerts().size(), alerts + 1);
        EXPECT_EQ(host.alerts().back().title, "错误");
        EXPECT_EQ(host.alerts().back().message, MainLoginView::NavServerFailText);
        // Sixty seconds of test time pass with no statuses, no second alert and no frame at the
        // quote server, so no retry runs after the failure.
        advance(60);
        EXPECT_TRUE(statuses.empty());
        EXPECT_EQ(host.alerts().size(), alerts + 1) << "no reconnect ladder behind the panel";
        EXPECT_TRUE(quotes.received().empty());
        panel->removeFromSuperview();
    }
}

// The navigation server hands over quote servers that cannot be reached and closes its link: the
// login ends with the quote server's reason (status 4), and a login tried again at once is refused
// by its call (result -2) with the same reason.
TEST_F(LoginPanelTest, QuoteServersThatCannotBeReachedEndTheLoginAndRefuseTheNext) {
    peers::NavigationInfo info;
    info.quoteServers = {"hq1.no-such-host.invalid:1", "hq2.no-such-host.invalid:2"};
    // The navigation reply lists two unreachable quote servers, so the login gets past navigation
    // and then fails at the quote servers.
    quotes.setNavigation(info);
    makePanel({{"MainLoginName", enciphered("u1")}, {"MainLoginPwd", enciphered("pw")}});
    EXPECT_TRUE(panel->isHidden()) << "the navigation server is reached";
    ASSERT_TRUE(loginEnded());
    // Exactly these two statuses arrive, in this order; HQServerConnected never does.
    EXPECT_EQ(statuses, (std::vector<int>{DataBase::NavServerConnected, DataBase::HQServerConnectFailed}));
    // The server address request is counted once, so the navigation exchange is not repeated.
    EXPECT_EQ(quotes.receivedCount(peers::QuoteServer::ServerAddressType), 1u);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(host.alerts().back().message, MainLoginView::HQServerFailText);

    size_t alerts = host.alerts().size();
    panel->pwdField().setText("pw");
    // A manual account login straight after the failure is refused synchronously with the same
    // reason, and no account-login frame reaches the server.
    panel->mainLoginAction(MainLoginView::AccountLoginTag);
    EXPECT_FALSE(panel->isHidden());
    ASSERT_EQ(host.alerts().size(), alerts + 1);
    EXPECT_EQ(host.alerts().back().title, "错误");
    EXPECT_EQ(host.alerts().back().message, MainLoginView::HQServerFailText);
    EXPECT_EQ(quotes.receivedCount(peers::QuoteServer::AccountLoginType), 0u);
}

TEST_F(LoginPanelTest, MissingNameOrPasswordIsRefusedBeforeAnythingConnects) {
    // Only a name is saved, so the panel stays shown with an empty password.
    makePanel({{"MainLoginName", enciphered("u1")}});
    // An empty name gives NoNameText; a name with an empty password gives NoPasswordText. Both are
    // checked before anything connects.
    for (auto [name, message] :
         {std::pair{"", MainLoginView::NoNameText}, {"u1", MainLoginView::NoPasswordText}}) {
        panel->nameField().setText(name);
        panel->pwdField().setText("");
        panel->mainLoginAction(MainLoginView::AccountLoginTag);
        EXPECT_EQ(host.alerts().back().message, message);
    }
    // Ticking and unticking the box stores nothing.
    panel->mainLoginAction(MainLoginView::SavePwdTag);
    // The first tap ticks the box; the second unticks it.
    EXPECT_TRUE(panel->checkPwdStatus());
    panel->mainLoginAction(MainLoginView::SavePwdTag);
    driver.runUntilIdle();
    EXPECT_TRUE(quotes.received().empty());
    // The key is still absent, so toggling changes only the box and writes nothing to the
    // settings.
    EXPECT_FALSE(DataManager::sharedDataManager().gUserConfigDict.has("IsSaveMainLoginPwd"));
}

} // namespace
} // namespace app
