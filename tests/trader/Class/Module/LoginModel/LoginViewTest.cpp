/*
 * Drives the trade login form against a loopback trade gateway and quote peer set up by the
 * LoginFormTest fixture. It checks button titles, alerts, the function numbers the gateway
 * received, and the saved account list and stored index left afterwards. Each test arranges saved
 * accounts or broker records, shows the form, fills fields and calls its actions, then pumps
 * events with settle() or pumpUntil() before checking. sent() is also called on its own to drop
 * earlier traffic before a comparison. Looping tests disconnect the trade server at the end of
 * each case so that the next case starts unconnected.
 */
#include "LoginFixture.h"
#include "UnwritableDocuments.h"

#include "Class/Module/LoginModel/TradeTypeViewController/TradeTypeViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "support/Golden.h"

#include "base/FileManager.h"
#include "base/Paths.h"

#include <filesystem>

#include <sys/stat.h>

namespace login {
namespace {

using Funcs = std::vector<int>;

// With no saved list, every picker shows its placeholder, the save switch starts on and no row is
// selected (-1), and merely showing the form sends nothing.
TEST_F(LoginFormTest, WithoutSavedAccountsTheFormStartsEmptyWithTheSwitchOn) {
    showForm();
    settle();
    EXPECT_EQ(form->securitiesBtn().currentTitle(), "添加券商");
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "添加区域和营业部");
    EXPECT_EQ(form->accountTypeBtn().currentTitle(), "选择账号类别");
    EXPECT_TRUE(form->isSaveAccount());
    EXPECT_EQ(form->selectedAccountIndex(), -1);
    EXPECT_EQ(sent(), Funcs{});
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/login-empty"));
}

// Each case lacks exactly one piece, so the alerts show the order of the checks: broker, branch,
// account type, account, password.
TEST_F(LoginFormTest, EachMissingPieceIsRefusedInOrderAndNothingGoesOut) {
    // noDep and noType are otherwise complete accounts with one field cleared, so only that field
    // can cause the refusal.
    SavedBrokerAccount noDep = readyAccount();
    noDep.departmentName.clear();
    SavedBrokerAccount noType = readyAccount();
    noType.accountType.clear();
    struct Case {
        const char *name;
        std::optional<SavedBrokerAccount> saved;
        const char *account, *password, *text;
    } cases[] = {
        {"no broker", std::nullopt, kAccount, kPassword, "请先选择券商！"},
        {"no branch", noDep, kAccount, kPassword, "请选择地区和营业部！"},
        {"no type", noType, kAccount, kPassword, "请选择账号类别！"},
        {"no account", readyAccount(), "", kPassword, "请输入账号！"},
        {"no password", readyAccount(), kAccount, "", "请输入交易密码！"},
    };
    // With the gateway not listening, a login that got past the checks would end in the connection
    // failure text rather than the expected refusal.
    gateway->setListening(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case saves nothing, so its form opens with no broker chosen; the later cases
        // each replace the list and select index 0.
        if (c.saved)
            saveAccounts({*c.saved}, 0);
        showForm();
        settle();
        form->accountField().setText(c.account);
        form->passwordField().setText(c.password);
        form->LoginAction();
        settle();
        EXPECT_EQ(lastAlert(), c.text);
        EXPECT_TRUE(gateway->received(11100).empty());
        EXPECT_TRUE(formShown());
    }
}

// The form is shown unconnected; pressing login connects, sends the phone check, then 11100, then
// launches and closes the form.
TEST_F(LoginFormTest, ALoginPressedWhileDisconnectedGoesOutAfterConnectAndPhoneCheck) {
    saveAccounts({readyAccount()}, 0);
    showForm();
    settle();
    EXPECT_EQ(form->securitiesBtn().currentTitle(), kBroker);
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "上海-上海营业部");
    EXPECT_EQ(form->accountTypeBtn().currentTitle(), "资金帐号");
    EXPECT_EQ(form->accountField().text(), kAccount);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/login-saved"));
    // Loading a saved account does not connect; only LoginAction below starts the connection.
    EXPECT_FALSE(db->isConnected());

    form->passwordField().setText(kPassword);
    form->LoginAction();
    // LoginAction turns on waiting before any event is pumped.
    EXPECT_TRUE(form->isWaiting());
    ASSERT_TRUE(pumpUntil([&] { return launches() > 0; }));
    // The phone check goes out before 11100, and nothing else is sent.
    EXPECT_EQ(sent(), (Funcs{peers::TradeGateway::kPhoneCheck, 11100}));
    std::vector<peers::TradeRequest> logins = gateway->received(11100);
    ASSERT_EQ(logins.size(), 1u);
    // Field 1019 of the 11100 request carries the saved account number.
    EXPECT_EQ(logins[0].value(1019), std::optional<std::string>(kAccount));
    EXPECT_FALSE(formShown());
    EXPECT_FALSE(dim->superview()) << "the dimming view goes with the form";
    EXPECT_EQ(launches(), 1);
    EXPECT_TRUE(alertTexts().empty());
    // Logging in with the account already at index 0 leaves the list at one entry.
    EXPECT_EQ(AccountList::load(), SavedBrokerAccounts{readyAccount()}) << "the same login adds nothing";
}

// Field 32003 of the 13008 reply decides the branch step. With "1" or no field, need is "NO", the
// area title is the fixed centre name, and only 13008 and 12010 go out. With "0", need is "YES",
// 12058 and 12056 are also asked, and the saved branch title appears.
TEST_F(LoginFormTest, TheAccountInformationDecidesWhetherABranchIsNeeded) {
    struct Case {
        const char *name;
        std::optional<std::string> field32003;
        Funcs asked;
        const char *need, *areaTitle, *typeTitle;
    } cases[] = {
        {"non-zero", "1", {13008, 12010}, "NO", "证券交易中心", "资金帐号"},
        {"absent", std::nullopt, {13008, 12010}, "NO", "证券交易中心", "资金帐号"},
        {"zero", "0", {13008, 12058, 12010, 12056}, "YES", "上海-上海营业部", "资金帐号"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply =
            "21004=13009\x01" + (c.field32003 ? "32003=" + *c.field32003 + "\x01" : std::string());
        gateway->setReply(13008, reply);
        // The broker record keeps what an earlier form learnt of the broker.
        base::Ref<WTTrader> record = quotes->getSecuritiesAddressInfo(kBroker);
        record->setNeedSelectDep("");
        record->setAreaDepArray({});
        record->setAccountTypeArray({});
        // The verified account holds only broker, mobile and code, so the form must fetch the
        // account information itself.
        SavedBrokerAccount verified{kBroker, kMobile, kCode};
        saveAccounts({verified}, 0);
        showForm();
        // The type list filling in marks the end of the information requests.
        ASSERT_TRUE(
            pumpUntil([&] { return !form->isWaiting() && !form->traderInfo()->accountTypeArray().empty(); }));
        settle();
        Funcs asked = sent();
        // The phone check is removed so that the comparison covers only the information requests
        // and their order.
        asked.erase(std::remove(asked.begin(), asked.end(), peers::TradeGateway::kPhoneCheck), asked.end());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(form->form().needSelectDep, c.need);
        EXPECT_EQ(form->traderInfo()->needSelectDep(), c.need);
        EXPECT_EQ(form->areaDepBtn().currentTitle(), c.areaTitle);
        EXPECT_EQ(form->accountTypeBtn().currentTitle(), c.typeTitle);
        // Disconnecting makes the next case connect and ask again.
        db->disconnectTradeServer({});
        settle();
    }
    // Across all three cases 12056 goes out once, from the zero case only.
    std::vector<peers::TradeRequest> deps = gateway->received(12056);
    ASSERT_EQ(deps.size(), 1u);
    EXPECT_EQ(deps[0].value(1295), std::optional<std::string>("021"));
}

// Each failure leaves the form shown, stops waiting, launches nothing, and ends in its own alert
// text.
TEST_F(LoginFormTest, FailuresShowTheirTextsAndStopTheIndicator) {
    struct Case {
        const char *name;
        std::function<void(peers::TradeGateway &)> arrange;
        std::string text;
    } cases[] = {
        {"phone check refused", [](peers::TradeGateway &g) { g.setPhoneCheckRefusal("号码未登记"); },
         "手机号验证失败！原因：号码未登记。\n在“选择券商”中可以进行重新验证！"},
        {"wrong password", [](peers::TradeGateway &) {}, "登录失败 :(\n 交易密码错误"},
        {"gateway away", [](peers::TradeGateway &g) { g.setListening(false); }, "所有交易服务器连接失败!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh gateway per case keeps one case's refusal or closed listener from carrying into
        // the next; setBrokers follows so that the broker records match the new gateway.
        gateway = std::make_unique<peers::TradeGateway>();
        // The gateway's account holds kPassword, so the "000000" typed below is wrong unless an
        // earlier failure ends the login first.
        gateway->addAccount({kBroker, kMobile, kCode, kAccount, kPassword});
        c.arrange(*gateway);
        setBrokers();
        saveAccounts({readyAccount()}, 0);
        showForm();
        form->passwordField().setText("000000");
        form->LoginAction();
        ASSERT_TRUE(pumpUntil([&] { return !form->isWaiting(); }));
        settle();
        EXPECT_EQ(lastAlert(), c.text);
        EXPECT_TRUE(formShown());
        EXPECT_EQ(launches(), 0);
        db->disconnectTradeServer({});
        settle();
    }
}

// The broker name matches no broker record, so the connection fails before anything is sent. The
// alert is whatever text the connection reports, so the test only requires that it is not empty.
TEST_F(LoginFormTest, ABrokerWithoutAddressShowsTheConnectionsOwnText) {
    saveAccounts({{"无此券商", kMobile, kCode, "", "", "", "0", kAccount, "NO"}}, 0);
    showForm();
    form->passwordField().setText(kPassword);
    form->LoginAction();
    settle();
    EXPECT_FALSE(form->isWaiting());
    ASSERT_FALSE(alertTexts().empty());
    EXPECT_FALSE(lastAlert().empty());
    EXPECT_EQ(sent(), Funcs{});
}

// With the switch off, the login is saved without its account number. It goes in at index 0 ahead
// of the other broker's entry, the file is owner-only, and the next form opens on that entry with
// an empty account field and the switch off.
TEST_F(LoginFormTest, WithTheSwitchOffTheAccountIsNotKeptAndTheNextFormStartsWithout) {
    SavedBrokerAccount other = readyAccount();
    other.securitiesName = "别家券商";
    // Stored index 5 lies outside the one-entry list, so nothing is preselected.
    saveAccounts({other}, 5);
    // The expected saved entry: the entered account with its number cleared.
    SavedBrokerAccount entry = readyAccount();
    entry.account.clear();
    showForm();
    // Index -1 marks an account that was not picked from the list.
    form->ReturnSelectedAccount(readyAccount(), -1);
    settle();
    EXPECT_TRUE(form->isSaveAccount());
    form->passwordField().setText(kPassword);
    // The switch starts on, so this one call turns it off before the login.
    form->saveSwitchAction();
    form->LoginAction();
    ASSERT_TRUE(pumpUntil([&] { return launches() > 0; }));
    SavedBrokerAccounts saved = AccountList::load();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], entry);
    EXPECT_EQ(DataManager::sharedDataManager().GetTradeAddedAccountIndex(), 0);
    struct stat info {};
    // 0600 in the permission bits means read and write for the owner only.
    ASSERT_EQ(::stat(AccountList::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    showForm();
    settle();
    EXPECT_EQ(form->securitiesBtn().currentTitle(), kBroker);
    EXPECT_EQ(form->accountField().text(), "");
    EXPECT_FALSE(form->isSaveAccount());
}

// Indices 1 and 5 are past the end of a one-entry list and -1 is before it; each leaves the form
// unselected with the placeholder title.
TEST_F(LoginFormTest, AStoredIndexOutsideTheListLoadsNothing) {
    for (int index : {1, 5, -1}) {
        SCOPED_TRACE(index);
        saveAccounts({readyAccount()}, index);
        showForm();
        EXPECT_EQ(form->selectedAccountIndex(), -1);
        EXPECT_EQ(form->securitiesBtn().currentTitle(), "添加券商");
    }
}

// The area title joins area and branch with "-". It shows the name once when both are equal and
// falls back to the placeholder when both are empty. Choosing a type rewrites the account field:
// "A" or "C" for the two Shanghai types, empty otherwise.
TEST_F(LoginFormTest, ButtonTitlesAndTheAccountFieldReset) {
    showForm();
    struct Title {
        const char *area, *dep, *title;
    } titles[] = {{"", "", "添加区域和营业部"},
                  {"总部", "总部", "总部"},
                  {"上海", "上海营业部", "上海-上海营业部"},
                  {"北京", "", "北京-"}};
    for (const Title &t : titles) {
        form->SetAreaDepartmentBtnName(t.area, t.dep);
        EXPECT_EQ(form->areaDepBtn().currentTitle(), t.title);
    }
    struct Type {
        const char *name, *title, *field;
    } types[] = {{"上海A股东", "上海A股东", "A"},
                 {"上海B股东", "上海B股东", "C"},
                 {"深圳A股东", "深圳A股东", ""},
                 {"", "选择账号类别", ""}};
    for (const Type &t : types) {
        // The field is refilled before each type so that every reset is visible.
        form->accountField().setText("12345");
        form->SetAccountTypeBtnName(t.name);
        EXPECT_EQ(form->accountTypeBtn().currentTitle(), t.title);
        EXPECT_EQ(form->accountField().text(), t.field);
    }
}

// The waiting cover stops short of the login button (the cancel button beside it stays usable), so
// a second tap reaches it while the first login is out: it must send nothing.
TEST_F(LoginFormTest, ATapWhileTheLoginIsOutSendsNoSecondLogin) {
    saveAccounts({readyAccount()}, 0);
    showForm();
    settle();
    form->passwordField().setText(kPassword);
    // The fault holds the gateway's 11100 reply until resume(), keeping the first login out.
    gateway->addFault(peers::TradeFault::on(11100).split(1));
    tapLogin();
    ASSERT_TRUE(pumpUntil([&] { return !gateway->received(11100).empty(); }));
    settle();
    EXPECT_TRUE(form->isWaiting());
    // The second tap arrives while isWaiting() is still true.
    tapLogin();
    settle();
    EXPECT_EQ(gateway->received(11100).size(), 1u);
    gateway->resume();
    ASSERT_TRUE(pumpUntil([&] { return launches() > 0; }));
    settle();
    EXPECT_EQ(launches(), 1);
    // Even after the launch, only the first login ever reached the gateway.
    EXPECT_EQ(gateway->received(11100).size(), 1u);
}

// "登录" and the account-type picker both wait on the connect: one phone check goes out and both
// follow its outcome, which is said once. A refused check leaves the next try to check again.
TEST_F(LoginFormTest, RequestsWaitingOnTheConnectShareOnePhoneCheck) {
    const std::string refusedText = "手机号验证失败！原因：验证码错误。\n在“选择券商”中可以进行重新验证！";
    struct Case {
        const char *name;
        std::optional<std::string> refusal;
        Funcs sent;
        std::vector<std::string> alerts;
    } cases[] = {
        {"passed", std::nullopt, {peers::TradeGateway::kPhoneCheck, 11100, 12010}, {}},
        {"refused", "验证码错误", {peers::TradeGateway::kPhoneCheck}, {refusedText}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        saveAccounts({readyAccount()}, 0);
        // An empty type list makes accountTypeAction ask the gateway (12010) once connected, so
        // both actions wait on the same connect.
        quotes->getSecuritiesAddressInfo(kBroker)->setAccountTypeArray({});
        showForm();
        settle();
        // Drains the traffic from showing the form.
        sent();
        // Only alerts raised after this point are compared.
        size_t alerts = app.alerts().size();
        gateway->setPhoneCheckRefusal(c.refusal);
        form->passwordField().setText(kPassword);
        form->LoginAction();
        form->accountTypeAction();
        ASSERT_FALSE(db->isConnected()) << "both wait on the connect";
        ASSERT_TRUE(pumpUntil([&] { return !form->isWaiting(); }));
        settle();
        EXPECT_EQ(sent(), c.sent);
        std::vector<std::string> shown = alertTexts();
        // The passed case raises no alert. The refused case raises the refusal once, although two
        // requests waited on it.
        EXPECT_EQ(std::vector<std::string>(shown.begin() + long(alerts), shown.end()), c.alerts);
        // checkSuccess holds exactly when no refusal was set.
        EXPECT_EQ(db->IO_ConnectLoginInfo()->checkSuccess, !c.refusal);
        if (c.refusal) {
            ASSERT_TRUE(form->selectAccTypeVC());
            EXPECT_FALSE(form->selectAccTypeVC()->isWaiting()) << "the picker follows the outcome";
            // The next login sends a fresh phone check before 11100 instead of reusing the refused
            // outcome.
            gateway->setPhoneCheckRefusal(std::nullopt);
            int launched = launches();
            form->LoginAction();
            ASSERT_TRUE(pumpUntil([&] { return launches() > launched; }));
            EXPECT_EQ(sent(), (Funcs{peers::TradeGateway::kPhoneCheck, 11100})) << "the next try passes";
        }
        EXPECT_FALSE(formShown());
        db->disconnectTradeServer({});
        settle();
    }
}

// A login whose account cannot be written is said; the index in use stays on the list the file
// holds, so the next form fills in no other broker's account.
TEST_F(LoginFormTest, AnAccountThatCannotBeSavedIsSaidAndTheIndexStaysOnTheFile) {
    // The other broker's entry sits under stored index 5, outside its one-entry list.
    SavedBrokerAccount other = readyAccount();
    other.securitiesName = "别家券商";
    saveAccounts({other}, 5);
    showForm();
    form->ReturnSelectedAccount(readyAccount(), -1);
    form->passwordField().setText(kPassword);
    {
        // While aside lives, the account list cannot be written; the scope closes it before the
        // file is read back.
        qvtest::UnwritableDocuments aside;
        form->LoginAction();
        // A failed save still lets the login go on and launch.
        ASSERT_TRUE(pumpUntil([&] { return launches() > 0; }));
        settle();
        EXPECT_EQ(lastAlert(), kSaveFailedText);
        // The form keeps the list as the file holds it, with no selection, rather than the unsaved
        // new entry.
        EXPECT_EQ(form->accountsArray(), SavedBrokerAccounts{other}) << "the list the file holds";
        EXPECT_EQ(form->selectedAccountIndex(), -1);
    }
    EXPECT_EQ(AccountList::load(), SavedBrokerAccounts{other});
    // The stored index is now -1, so the next form (333-334) fills in no entry of the file.
    EXPECT_EQ(DataManager::sharedDataManager().GetTradeAddedAccountIndex(), -1);
    showForm();
    settle();
    EXPECT_EQ(form->securitiesBtn().currentTitle(), "添加券商");
    EXPECT_EQ(form->accountField().text(), "");
}

// A damaged list is kept aside, owner-only, and said once; nothing writes over it, and the next
// login starts a new list beside it.
TEST_F(LoginFormTest, ADamagedAccountListIsKeptAsideAndSaidOnce) {
    // Removing the copy first keeps a leftover from an earlier run from passing the checks below.
    const std::string aside = base::Paths::documents() + "/AccountList.damaged.plist";
    std::remove(aside.c_str());
    // A missing file reads as an empty string.
    auto contents = [](const std::string &path) {
        std::optional<base::Data> data = base::FileManager::read(path);
        return data ? std::string(data->bytes(), data->bytes() + data->length()) : std::string();
    };
    // Bytes that are not a valid list stand in the list's place.
    ASSERT_TRUE(base::FileManager::writeAtomically(AccountList::path(), base::Data::fromString("damaged")));
    // save refuses to write over them, and the file keeps its bytes.
    EXPECT_FALSE(AccountList::save({readyAccount()})) << "never over a damaged file";
    EXPECT_EQ(contents(AccountList::path()), "damaged");

    // Showing the form moves the damaged file to the copy path.
    showForm();
    settle();
    EXPECT_EQ(contents(aside), "damaged");
    struct stat info {};
    ASSERT_EQ(::stat(aside.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A single alert is raised: kDamagedText followed by the copy's file name.
    EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string(AccountList::kDamagedText) +
                                                     "原文件已另存为AccountList.damaged.plist。"});
    EXPECT_EQ(form->securitiesBtn().currentTitle(), "添加券商");

    form->ReturnSelectedAccount(readyAccount(), -1);
    form->passwordField().setText(kPassword);
    // The login writes a new list at the list path while the copy stays as it was.
    form->LoginAction();
    ASSERT_TRUE(pumpUntil([&] { return launches() > 0; }));
    EXPECT_EQ(AccountList::load(), SavedBrokerAccounts{readyAccount()});
    EXPECT_EQ(contents(aside), "damaged");
    showForm();
    settle();
    // A later form raises no second alert about the damage.
    EXPECT_EQ(alertTexts().size(), 1u) << "said once";
    std::remove(aside.c_str());
}

// The index cannot be written after the list was: the list is put back, so that the stored index
// still names the account in use, and the next start fills in no other broker's account.
TEST_F(LoginFormTest, AListWhoseIndexCannotBeSavedIsPutBack) {
    SavedBrokerAccount other = readyAccount();
    other.securitiesName = "别家券商";
    SavedBrokerAccount inUse = readyAccount();
    inUse.account = "88880001";
    // Index 1 names inUse, whose account 88880001 the form fills in.
    saveAccounts({other, inUse}, 1);
    showForm();
    settle();
    ASSERT_EQ(form->accountField().text(), "88880001");
    // A different account number makes the login change the list.
    form->accountField().setText(kAccount);
    form->passwordField().setText(kPassword);

    // A directory where the configuration was: it cannot be written, and comes back as it was.
    const std::string config = DataManager::sharedDataManager().dataFilePath("UserConfig.plist");
    std::optional<base::Data> kept = base::FileManager::read(config);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(base::FileManager::remove(config));
    // A directory at the file's path makes the index write fail after the list was written.
    ASSERT_TRUE(std::filesystem::create_directory(config));
    form->LoginAction();
    ASSERT_TRUE(pumpUntil([&] { return launches() > 0; }));
    settle();
    EXPECT_EQ(lastAlert(), kSaveFailedText);
    // The list is restored to its earlier two entries, so stored index 1 still names inUse.
    EXPECT_EQ(AccountList::load(), (SavedBrokerAccounts{other, inUse}));
    ASSERT_TRUE(base::FileManager::remove(config));
    // The configuration's bytes are put back before the reload.
    ASSERT_TRUE(base::FileManager::writeAtomically(config, *kept));

    // Rereading the files makes the next form use what is on disk.
    DataManager::sharedDataManager().reloadUserFiles();
    showForm();
    settle();
    EXPECT_EQ(form->securitiesBtn().currentTitle(), kBroker);
    EXPECT_EQ(form->accountField().text(), "88880001");
}

// With the quote link down the broker table cannot come: the form says so at once instead of
// waiting without end, and sends nothing.
TEST_F(LoginFormTest, WithTheQuoteLinkDownTheBrokerStepSaysSoAndStops) {
    saveAccounts({readyAccount()}, 0);
    showForm();
    settle();
    // With this flag false, the broker step ends at once with kLinkDownText instead of waiting.
    quotes->IO_GetSecuritiesAddressRsp = false;
    form->passwordField().setText(kPassword);
    form->LoginAction();
    settle();
    EXPECT_FALSE(form->isWaiting());
    EXPECT_EQ(lastAlert(), kLinkDownText);
    EXPECT_EQ(sent(), Funcs{});
    // Advancing the clock by 30 would expose a late timeout as a second alert.
    driver.advance(30);
    settle();
    EXPECT_EQ(alertTexts().size(), 1u) << "said once";
}

} // namespace
} // namespace login
