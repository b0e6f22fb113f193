/*
 * Drives the phone verification screen, reached through the login form's broker chooser, against a
 * loopback trade gateway and a verification pair of side-channel servers. PhoneRegTest adds four
 * brokers with distinct attributes, all sharing one mobile and code, and points one of them at the
 * pair's navigation server. verify() opens the chooser, selects a broker by its cell text and
 * returns the screen pushed for it. Tests fill the mobile and code fields, press buttons by tag,
 * and check alerts, waiting state, enabled fields, what each server received, and, through
 * expectFormContinued, what the form took over.
 */
#include "LoginFixture.h"

#include "Class/Module/LoginModel/PhoneRegViewController/PhoneRegViewController.h"
#include "Class/Module/LoginModel/SecuritiesViewController/SecuritiesViewController.h"
#include "loopback/quote/VerificationPair.h"
#include "support/Golden.h"
#include "ui/KeyboardHost.h"
#include "ui/NavigationController.h"

#include <set>

namespace login {
namespace {

using Funcs = std::vector<int>;
using Tags = std::set<int>;

// Cell texts that verify() matches in the chooser.
constexpr const char *kMorvane = "乙券商";
constexpr const char *kDeroVuv = "丙券商";
constexpr const char *kDazerIve = "丁券商";
constexpr const char *kNameOnly = "戊券商";

// Lets replies be written with '|' as the separator; "21008=-1|" becomes "21008=-1\x01".
std::string fields(std::string text) {
    for (char &c : text)
        if (c == '|')
            c = '\x01';
    return text;
}

// Prefixes two length bytes, low byte first. str("2.00") is "\x04\x00" followed by "2.00", six
// bytes, which is why the login check at 833 takes substr(0, 6).
std::string str(const std::string &text) {
    std::string out{char(text.size()), char(text.size() >> 8)};
    return out + text;
}

// A whole packet of the quote framing, as the side channel's servers write it.
std::string packet(int type, const std::string &body) {
    // Seven header bytes: 99, the type's low and high bytes, two zeros, then the body length's low
    // and high bytes. packet(2939, "xyz") starts 99, 0x7B, 0x0B, 0, 0, 3, 0.
    std::string out{char(99), char(type), char(type >> 8), 0, 0, char(body.size()), char(body.size() >> 8)};
    return out + body;
}

// The gateway's brokers, one per variant beside the form's own broker (no attribute), the
// verification pair serving the Morvane broker's quote address; every broker takes the one mobile.
class PhoneRegTest : public LoginFormTest {
protected:
    // The extra brokers' accounts are added before newPair builds broker records that point at
    // this gateway.
    void SetUp() override {
        driver.watch(peers::FrameServer::everyServerQuiet);
        for (const char *name : {kMorvane, kDeroVuv, kDazerIve, kNameOnly})
            gateway->addAccount({name, kMobile, kCode, kAccount, kPassword});
        newPair(true);
    }

    // A new verification pair, knowing the mobile or not, serving the Morvane broker.
    void newPair(bool knowsMobile) {
        pair_ = std::make_unique<peers::VerificationPair>();
        // A failed ASSERT here ends only this helper, but the failure is still recorded.
        ASSERT_TRUE(pair().listening());
        if (knowsMobile)
            pair().addMobile(kMobile, kCode);
        uint16_t port = gateway->port();
        setBrokers({{kMorvane, 'B', {port}, 2, {pair().navigation().port()}},
                    {kDeroVuv, 'B', {port}, 3, {}},
                    {kDazerIve, 'Y', {port}, 4, {}},
                    {kNameOnly, 'Y', {port}, 5, {}}});
    }
    peers::VerificationPair &pair() { return *pair_; }

    // The screen the chooser pushed for the broker the user picked in it, on a new form or on the
    // one shown.
    base::Ref<PhoneRegViewController> verify(const std::string &broker, bool newForm = true) {
        if (newForm)
            showForm();
        settle();
        form->securitiesAction();
        driver.advance(1);
        auto *navigation = dynamic_cast<ui::NavigationController *>(&form->popoverController()->content());
        auto chooser =
            std::dynamic_pointer_cast<SecuritiesViewController>(navigation->viewControllers().front());
        ui::TableView &table = chooser->tableView();
        // Section 0 is skipped, and every row whose text matches is selected.
        for (int section = 1; section < table.numberOfSections(); ++section)
            for (int row = 0; row < table.numberOfRows(section); ++row)
                if (table.cellForRow({section, row})->textLabel()->text() == broker)
                    table.delegate.lock()->didSelectRow(table, {section, row});
        // A variant that verifies at once closes the popover, and the navigation with it.
        auto screen = std::dynamic_pointer_cast<PhoneRegViewController>(navigation->viewControllers().back());
        driver.advance(1);
        // Drains the traffic so that callers compare only the requests they cause.
        sent();
        return screen;
    }
    // Tags 200 to 299 mark the variant's controls, so the set shows which variant is built.
    static Tags variantTags(PhoneRegViewController &screen) {
        Tags tags;
        for (const base::Ref<ui::View> &view : screen.view().subviews())
            if (view->tag >= 200 && view->tag < 300)
                tags.insert(view->tag);
        return tags;
    }
    static void press(PhoneRegViewController &screen, int tag) {
        auto *button = dynamic_cast<ui::Button *>(screen.view().viewWithTag(tag));
        ASSERT_TRUE(button) << tag;
        button->sendActions(ui::TouchUpInside);
    }
    std::string lastTitle() const { return app.alerts().empty() ? std::string() : app.alerts().back().title; }
    // The form took the verified broker and went on with the account information alone.
    void expectFormContinued() {
        EXPECT_EQ(lastAlert(), "手机验证成功！接下来请选择地区和营业部，以及账号类别。");
        EXPECT_EQ(form->form().securitiesName, form->securitiesBtn().currentTitle());
        EXPECT_EQ(form->form().mobile, kMobile);
        EXPECT_EQ(form->form().mobileCheckNum, kCode);
        EXPECT_FALSE(form->popoverController()) << "the form closes the popover";
        const base::Ref<TradeConnectLoginInfo> &info = db->IO_ConnectLoginInfo();
        EXPECT_TRUE(info->checkSuccess);
        EXPECT_EQ(info->mobileCheckNum, kCode);
        EXPECT_EQ(gateway->received(peers::TradeGateway::kPhoneCheck).size(), 1u) << "one handshake only";
        EXPECT_EQ(gateway->received(13008).size(), 1u);
    }

private:
    std::unique_ptr<peers::VerificationPair> pair_;
};

base::Ref<WTTrader> brokerWith(std::optional<int> attribute, uint16_t port) {
    auto broker = base::make<WTTrader>();
    broker->setName("甲券商");
    if (attribute)
        broker->setAttributeList(base::Dict{{"4", *attribute}});
    auto address = base::make<WTTraderAddress>();
    address->setAddress("127.0.0.1");
    address->setPort(port);
    address->setAddressType(1);
    broker->setAddressList({address});
    return broker;
}

// One screen is reused, and each call replaces the previous variant's controls. Attributes 0, 1, 6
// and none give the default six controls; 2 adds 242; 3 shows 211 and sends 13056; 4 builds
// nothing and sends 13064 and then the phone check; 5 builds nothing and sends nothing.
TEST_F(PhoneRegTest, TheBrokersAttributeChoosesTheVariantAndReplacesTheLastOne) {
    struct Case {
        std::optional<int> attribute;
        Tags tags;
        Funcs sent;
    } cases[] = {
        {std::nullopt, {201, 202, 203, 204, 205, 206}, {}},
        {2, {201, 202, 204, 206, 242}, {}},
        {0, {201, 202, 203, 204, 205, 206}, {}},
        {3, {201, 202, 206, 211}, {13056}},
        {1, {201, 202, 203, 204, 205, 206}, {}},
        {4, {}, {13064, peers::TradeGateway::kPhoneCheck}},
        {6, {201, 202, 203, 204, 205, 206}, {}},
        {5, {}, {}},
    };
    auto screen = base::make<PhoneRegViewController>();
    EXPECT_EQ(screen->securitiesLabel().text(), "券商名称");
    EXPECT_EQ(screen->title(), "手机号验证");
    EXPECT_EQ(screen->observerName().rfind("TradePhoneRegNotify", 0), 0u);
    // Two screens made at the same clock time still get different observer names.
    EXPECT_NE(base::make<PhoneRegViewController>()->observerName(), screen->observerName())
        << "each screen hears its own replies, though the clock stands still";
    for (const Case &c : cases) {
        // An absent attribute is traced as -1.
        SCOPED_TRACE(c.attribute.value_or(-1));
        screen->SetSecuritiesAddressInfo(brokerWith(c.attribute, gateway->port()));
        settle();
        EXPECT_EQ(variantTags(*screen), c.tags);
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(screen->securitiesLabel().text(), "甲券商");
    }
}

// A nine-digit mobile is refused under each listed button with nothing sent and the field left
// enabled.
TEST_F(PhoneRegTest, ANinePlaceNumberIsRefusedByEveryVariantBeforeAnythingIsSent) {
    struct Case {
        const char *broker;
        int button;
    } cases[] = {{kBroker, 203}, {kBroker, 206}, {kMorvane, 206}, {kDeroVuv, 206}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.broker) + " " + std::to_string(c.button));
        base::Ref<PhoneRegViewController> screen = verify(c.broker);
        ASSERT_TRUE(screen);
        settle();
        sent();
        screen->phoneNumField()->setText("138001380");
        press(*screen, c.button);
        settle();
        EXPECT_EQ(lastAlert(), "请输入有效的手机号！");
        EXPECT_EQ(lastTitle(), "提示");
        EXPECT_EQ(sent(), Funcs{});
        EXPECT_TRUE(screen->phoneNumField()->isEnabled());
    }
    // The navigation server accepted nothing, so even the Morvane variant never opened its side
    // channel.
    EXPECT_EQ(pair().navigation().acceptedConnections(), 0);
}

// However the text comes (key by key, in one piece, over a selection), the mobile field never holds
// more than eleven characters, nor anything but digits.
TEST_F(PhoneRegTest, TheMobileFieldTakesAtMostElevenDigits) {
    // A piece that would pass eleven characters is dropped whole ("138001380001" leaves the field
    // empty), and non-digits are dropped character by character.
    struct Case {
        const char *what;
        std::vector<std::string> typed;
        const char *field;
    } cases[] = {
        {"key by key",
         {"1", "3", "8", "0", "0", "1", "3", "8", "0", "0", "0", "1", "2", "3", "4", "5", "6"},
         "13800138000"},
        {"a longer piece", {"138001380001"}, ""},
        {"a piece to the brim", {"1380013", "8000", "9"}, "13800138000"},
        {"letters and blanks", {"138", "a", " ", "-", "00"}, "13800"},
    };
    base::Ref<PhoneRegViewController> screen = verify(kBroker);
    ASSERT_TRUE(screen);
    ui::TextField &field = *screen->phoneNumField();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        field.setText("");
        // The field must be first responder for typeText to reach it.
        ASSERT_TRUE(field.becomeFirstResponder());
        for (const std::string &text : c.typed)
            app.typeText(text);
        EXPECT_EQ(field.text(), c.field);
    }
    field.setText("13800138000");
    // Range {0, 3} covers "138", which "139" replaces.
    field.setSelectedRange({0, 3});
    app.typeText("139");
    EXPECT_EQ(field.text(), "13900138000") << "typing over a selection replaces it";
    field.resignFirstResponder();
}

TEST_F(PhoneRegTest, DefaultVariantAsksForTheCodeThenVerifiesAndTheFormLogsIn) {
    base::Ref<PhoneRegViewController> screen = verify(kBroker);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/verify-default"));
    // The keyboard's show notification brings the popover height from 500 to 275, and the hide
    // notification restores it.
    base::NotificationCenter::shared().post(ui::KeyboardHost::WillShowNotification, nullptr, {});
    EXPECT_EQ(screen->contentSizeInPopover(), (gfx::Size{320, 275})) << "the keyboard shortens the popover";
    base::NotificationCenter::shared().post(ui::KeyboardHost::WillHideNotification, nullptr, {});
    EXPECT_EQ(screen->contentSizeInPopover(), (gfx::Size{320, 500}));
    screen->phoneNumField()->setText(kMobile);
    // Getting a code disables the phone field and waits until the 13028 reply, whose field 2002
    // carries the mobile.
    press(*screen, PhoneRegViewController::kGetCodeTag);
    EXPECT_FALSE(screen->phoneNumField()->isEnabled());
    EXPECT_TRUE(screen->isWaiting());
    settle();
    EXPECT_EQ(sent(), Funcs{13028});
    EXPECT_EQ(gateway->received(13028).front().value(2002), kMobile);
    EXPECT_EQ(lastAlert(), "获取手机验证码成功！请查看手机短信，并把验证码填入下面框中。");
    EXPECT_EQ(lastTitle(), "申请成功");
    EXPECT_TRUE(screen->phoneNumField()->isEnabled());
    EXPECT_FALSE(screen->isWaiting());

    screen->checkField()->setText("123");
    // A three-character code is refused with an alert.
    press(*screen, PhoneRegViewController::kVerifyTag);
    EXPECT_EQ(lastAlert(), "请输入有效的验证码！");
    screen->checkField()->setText(kCode);
    press(*screen, PhoneRegViewController::kVerifyTag);
    // The code field stays disabled while the check is out.
    EXPECT_FALSE(screen->checkField()->isEnabled());
    settle();
    expectFormContinued();
    // No branch is needed here, so the area picker shows the fixed centre name.
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "证券交易中心");

    form->accountField().setText(kAccount);
    form->passwordField().setText(kPassword);
    form->LoginAction();
    settle();
    EXPECT_EQ(launches(), 1);
    ASSERT_EQ(AccountList::load().size(), 1u);
    // The saved entry keeps the verified code as mobileCheckNum.
    EXPECT_EQ(AccountList::load().front().mobileCheckNum, kCode);
}

TEST_F(PhoneRegTest, RefusalsOfTheGatewayShowItsReasonAndFreeTheFields) {
    base::Ref<PhoneRegViewController> screen = verify(kBroker);
    ASSERT_TRUE(screen);
    // With 21008=-1, the alert appends the 21009 text to its own prefix.
    gateway->setReply(13028, fields("21004=13028|21008=-1|21009=短信通道繁忙|"));
    screen->phoneNumField()->setText(kMobile);
    press(*screen, PhoneRegViewController::kGetCodeTag);
    settle();
    EXPECT_EQ(lastAlert(), "未能得到手机验证码！短信通道繁忙");
    EXPECT_EQ(lastTitle(), "错误");

    screen->checkField()->setText("654321");
    press(*screen, PhoneRegViewController::kVerifyTag);
    settle();
    // Only the prefix is fixed; the reason comes from the gateway.
    EXPECT_EQ(lastAlert().rfind("手机验证失败！原因: ", 0), 0u) << lastAlert();
    EXPECT_EQ(lastTitle(), "错误");
    EXPECT_TRUE(screen->phoneNumField()->isEnabled());
    EXPECT_TRUE(screen->checkField()->isEnabled());
    EXPECT_FALSE(screen->isWaiting());
    // A failed check hands no broker to the form.
    EXPECT_TRUE(form->form().securitiesName.empty()) << "nothing reaches the form";
}

// A second verification on a connection whose check had passed fails: the connection has no key
// left, and a login with the saved account picked next checks again with its code and passes
// instead of being refused.
TEST_F(PhoneRegTest, AFailedCheckOnACheckedConnectionLeavesTheNextLoginToCheckAgain) {
    saveAccounts({readyAccount()}, 0);
    base::Ref<PhoneRegViewController> screen = verify(kBroker);
    ASSERT_TRUE(screen);
    screen->phoneNumField()->setText(kMobile);
    screen->checkField()->setText(kCode);
    press(*screen, PhoneRegViewController::kVerifyTag);
    settle();
    expectFormContinued();

    // Reopening on the shown form reuses its connection, whose check has already passed.
    screen = verify(kBroker, false);
    ASSERT_TRUE(screen);
    screen->phoneNumField()->setText(kMobile);
    screen->checkField()->setText("654321");
    press(*screen, PhoneRegViewController::kVerifyTag);
    settle();
    EXPECT_EQ(lastAlert().rfind("手机验证失败！原因: ", 0), 0u) << lastAlert();
    // The failed check clears checkSuccess.
    EXPECT_FALSE(db->IO_ConnectLoginInfo()->checkSuccess);

    form->ReturnSelectedAccount(readyAccount(), 0);
    form->passwordField().setText(kPassword);
    form->LoginAction();
    ASSERT_TRUE(pumpUntil([&] { return launches() > 0; }));
    // The failed screen check, the login's fresh check, then 11100; verify() drained everything
    // earlier.
    EXPECT_EQ(sent(), (Funcs{peers::TradeGateway::kPhoneCheck, peers::TradeGateway::kPhoneCheck, 11100}));
}

// One phone check at a time, whoever sends it and for whichever broker: the screen's handshake
// pressed while the login form's check is out is not sent, leaves the form's connection standing
// (another broker's screen would close it to connect to its own), and says to wait. The form's check
// passes, and its login goes under the key of that check, the one the gateway holds.
TEST_F(PhoneRegTest, AHandshakeWhileTheFormsCheckIsOutWaitsAndTheLoginGoesUnderItsKey) {
    saveAccounts({readyAccount()}, 0);
    for (bool sameBroker : {true, false}) {
        SCOPED_TRACE(sameBroker ? "the form's broker" : "another broker");
        // Each pass starts unconnected, so the form's login has to connect and check.
        if (db->isConnected())
            db->disconnectTradeServer({});
        base::Ref<PhoneRegViewController> screen = verify(kBroker);
        ASSERT_TRUE(screen);
        if (!sameBroker) {
            // A standalone screen for "甲券商" on the same gateway port stands for another broker.
            screen = base::make<PhoneRegViewController>();
            screen->SetSecuritiesAddressInfo(brokerWith(std::nullopt, gateway->port()));
        }
        int launched = launches();
        size_t checks = gateway->received(peers::TradeGateway::kPhoneCheck).size();
        // Holds the reply to the form's phone check so that it stays out.
        gateway->addFault(peers::TradeFault::on(peers::TradeGateway::kPhoneCheck).split(1));
        form->ReturnSelectedAccount(readyAccount(), 0);
        form->passwordField().setText(kPassword);
        form->LoginAction();
        // Waits until the form's check has reached the gateway.
        ASSERT_TRUE(pumpUntil(
            [&] { return gateway->received(peers::TradeGateway::kPhoneCheck).size() == checks + 1; }));
        settle();
        int connections = gateway->acceptedConnections();

        screen->phoneNumField()->setText(kMobile);
        screen->checkField()->setText(kCode);
        press(*screen, PhoneRegViewController::kVerifyTag);
        settle();
        EXPECT_EQ(lastAlert(), "正在验证，请稍候");
        EXPECT_EQ(lastTitle(), "提示");
        EXPECT_FALSE(screen->isWaiting());
        EXPECT_TRUE(screen->checkField()->isEnabled()) << "the user may press again";
        EXPECT_TRUE(db->isConnected());
        // The screen's press neither closed the form's connection nor opened one of its own.
        EXPECT_EQ(gateway->openConnections(), 1);

        gateway->resume();
        ASSERT_TRUE(pumpUntil([&] { return launches() > launched; }));
        settle();
        EXPECT_EQ(sent(), (Funcs{peers::TradeGateway::kPhoneCheck, 11100}));
        // No connection was opened after the form's check.
        EXPECT_EQ(gateway->acceptedConnections(), connections);
        EXPECT_TRUE(db->IO_ConnectLoginInfo()->checkSuccess);
        // The streamed message is evaluated only when the check fails, that is, when violations is
        // not empty.
        EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
    }
}

// Opening the screen asks 13056 and shows the registration text from its reply; verifying sends
// 13054 and hands the broker to the form.
TEST_F(PhoneRegTest, DeroVuvShowsTheRegistrationTextThenDecodesTheGatewaysCode) {
    base::Ref<PhoneRegViewController> screen = verify(kDeroVuv);
    ASSERT_TRUE(screen);
    settle();
    EXPECT_EQ(gateway->received(13056).size(), 1u);
    ASSERT_TRUE(screen->regText());
    EXPECT_EQ(screen->regText()->text(), "请发送短信“ZC”至以下号码进行注册:\n10658888  10659999\n10657777  "
                                         "注册成功后，在上方输入框中输入您的手机号码点击验证即可登录软件。");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/verify-derovuv"));

    screen->phoneNumField()->setText(kMobile);
    press(*screen, PhoneRegViewController::kVerifyTag);
    settle();
    EXPECT_EQ(gateway->received(13054).size(), 1u);
    expectFormContinued();
}

TEST_F(PhoneRegTest, DeroVuvWithoutARegistrationTextSendsTheUserToTheBroker) {
    // A 13057 reply with only field 2007 carries no registration text, so the screen shows the
    // contact-the-broker text.
    gateway->setReply(13056, fields("21004=13057|2007=10658888|"));
    base::Ref<PhoneRegViewController> screen = verify(kDeroVuv);
    ASSERT_TRUE(screen);
    settle();
    EXPECT_EQ(screen->regText()->text(), "未能获取注册信息，请与您的券商联系！");
    gateway->setReply(13054, fields("21004=13054|21008=-1|21009=未注册|"));
    screen->phoneNumField()->setText(kMobile);
    press(*screen, PhoneRegViewController::kVerifyTag);
    settle();
    EXPECT_EQ(lastAlert(), "验证失败！原因: 未注册");
    // A refused 13054 ends it: no phone check follows.
    EXPECT_EQ(sent(), Funcs{13054}) << "no handshake";
}

// No controls are built; the screen sends 13064 with field 1205 set to "15", then a phone check
// with the mobile, which was never typed here.
TEST_F(PhoneRegTest, DazerIveVerifiesWithTheGatewaysMobileAtOnce) {
    base::Ref<PhoneRegViewController> screen = verify(kDazerIve);
    ASSERT_TRUE(screen);
    EXPECT_EQ(variantTags(*screen), Tags{});
    settle();
    EXPECT_EQ(gateway->received(13064).front().value(1205), "15");
    EXPECT_EQ(gateway->received(peers::TradeGateway::kPhoneCheck).front().mobile, kMobile);
    expectFormContinued();
}

// The navigation server gets a 1000 whose body opens with str("2.00") and contains str("ipad").
// The code server, reached at the address the navigation reply lists, gets a 1904 whose body is
// str(kMobile).
TEST_F(PhoneRegTest, MorvaneFetchesTheCodeOverTheSideChannel) {
    base::Ref<PhoneRegViewController> screen = verify(kMorvane);
    ASSERT_TRUE(screen);
    screen->phoneNumField()->setText(kMobile);
    press(*screen, PhoneRegViewController::kVerifyTag);
    EXPECT_TRUE(screen->isWaiting());
    settle();
    ASSERT_EQ(pair().navigation().received(1000).size(), 1u);
    std::vector<uint8_t> first = pair().navigation().received(1000).front().body;
    std::string login(first.begin(), first.end());
    EXPECT_EQ(login.substr(0, 6), str("2.00"));
    EXPECT_NE(login.find(str("ipad")), std::string::npos);
    ASSERT_EQ(pair().codes().received(1904).size(), 1u);
    std::vector<uint8_t> asked = pair().codes().received(1904).front().body;
    EXPECT_EQ(std::string(asked.begin(), asked.end()), str(kMobile));
    expectFormContinued();
}

// Each way the side channel can break ends with its own text, the indicator stopped and the phone
// field free again; the whole-but-unusual deliveries still verify.
TEST_F(PhoneRegTest, TheSideChannelsDeliveriesAndFaults) {
    // A whole packet of a type the client does not ask for, used to test skipping.
    const std::string foreign = packet(2939, "xyz");
    struct Case {
        const char *name;
        std::function<void()> arrange;
        // Cases left null end verified; the others expect exactly one new alert with this title.
        const char *text; // nothing: verified
        const char *title = "提示";
        // Held cases keep part of a reply back until both servers resume.
        bool held = false;
    } cases[] = {
        {"reply in pieces", [&] { pair().navigation().addFault(peers::Fault::on(1000).split(5, -1)); },
         nullptr, "", true},
        {"foreign packet first",
         [&] { pair().navigation().addFault(peers::Fault::on(1000).withBefore(foreign)); }, nullptr},
        {"two packets in one read",
         [&] { pair().codes().addFault(peers::Fault::on(1904).withAfter(foreign)); }, nullptr},
        {"code in pieces", [&] { pair().codes().addFault(peers::Fault::on(1904).split(8, -1)); }, nullptr, "",
         true},
        {"address count past the body",
         [&] { pair().navigation().addFault(peers::Fault::on(1000).cutBody(3)); },
         "未能得到验证服务器地址，验证失败！"},
        {"address without a colon",
         [&] {
             peers::NavigationInfo info = pair().navigation().info();
             info.quoteServers = {"127.0.0.1"};
             pair().navigation().setInfo(info);
         },
         "未能得到验证服务器地址，验证失败！"},
        {"port out of range",
         [&] {
             peers::NavigationInfo info = pair().navigation().info();
             info.quoteServers = {"127.0.0.1:65536"};
             pair().navigation().setInfo(info);
         },
         "未能得到验证服务器地址，验证失败！"},
        {"closed before the address",
         [&] { pair().navigation().addFault(peers::Fault::on(1000).closingAfter(0)); },
         "连接验证服务器失败！"},
        {"code server refusing", [&] { pair().codes().setListening(false); }, "连接行情验证服务器失败！"},
        {"closed before the code", [&] { pair().codes().addFault(peers::Fault::on(1904).closingAfter(0)); },
         "未能取得通信密码，验证失败！"},
        {"code reply cut", [&] { pair().codes().addFault(peers::Fault::on(1904).cutBody(2)); },
         "验证失败！未能获取通信密码。", "错误"},
        {"unknown mobile", [&] { newPair(false); }, "验证失败！该手机号码未开通手机委托", "错误"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pair per case keeps faults from carrying over; "unknown mobile" replaces it once
        // more with a pair that lacks the mobile.
        newPair(true);
        c.arrange();
        size_t alerts = app.alerts().size();
        base::Ref<PhoneRegViewController> screen = verify(kMorvane);
        ASSERT_TRUE(screen);
        screen->phoneNumField()->setText(kMobile);
        press(*screen, PhoneRegViewController::kVerifyTag);
        settle();
        if (c.held) {
            EXPECT_TRUE(screen->isWaiting()) << "half a reply is waited for";
            pair().navigation().resume();
            pair().codes().resume();
            settle();
        }
        if (!c.text) {
            EXPECT_EQ(lastAlert(), "手机验证成功！接下来请选择地区和营业部，以及账号类别。");
        } else {
            // Exactly one alert per failure, with no second alert from a later step.
            ASSERT_EQ(app.alerts().size(), alerts + 1);
            EXPECT_EQ(lastAlert(), c.text);
            EXPECT_EQ(lastTitle(), c.title);
            EXPECT_FALSE(screen->isWaiting());
            EXPECT_TRUE(screen->phoneNumField()->isEnabled());
        }
        db->disconnectTradeServer({});
        settle();
    }
}

// A request waiting on the trade connection goes on at the next server, or ends with the
// connection's failure text, the indicator stopped and the field free again.
TEST_F(PhoneRegTest, TheTradeConnectionsFailuresEndTheWaitingRequest) {
    // A gateway that does not listen still owns a port that refuses connections.
    peers::TradeGateway dead;
    ASSERT_TRUE(dead.setListening(false));
    struct Case {
        const char *name;
        std::vector<uint16_t> ports;
        bool drop;
        const char *text;
        const char *tip;
    } cases[] = {
        {"next server",
         {dead.port(), gateway->port()},
         false,
         "获取手机验证码成功！请查看手机短信，并把验证码填入下面框中。",
         "尝试连接下一个交易服务器......"},
        {"all failed", {dead.port()}, false, "所有交易服务器连接失败!", nullptr},
        {"dropped", {gateway->port()}, true, "交易服务器断开!", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 'G' with no attribute gives the default variant on the listed ports, in order.
        setBrokers({{"故障券商", 'G', c.ports, std::nullopt, {}}});
        base::Ref<PhoneRegViewController> screen = verify("故障券商");
        ASSERT_TRUE(screen);
        size_t alerts = app.alerts().size(), tips = app.toasts().size();
        // Silencing 13028 keeps the request waiting until the connection is closed at 950.
        if (c.drop)
            gateway->addFault(peers::TradeFault::on(13028).silence());
        screen->phoneNumField()->setText(kMobile);
        press(*screen, PhoneRegViewController::kGetCodeTag);
        settle();
        if (c.drop) {
            EXPECT_TRUE(screen->isWaiting());
            gateway->closeConnection();
            settle();
        }
        ASSERT_EQ(app.alerts().size(), alerts + 1) << "one text, no second for the failed request";
        EXPECT_EQ(lastAlert(), c.text);
        std::vector<std::string> newTips = tipTexts();
        // Only tips raised during this case are compared: one for moving to the next server, none
        // otherwise.
        newTips.erase(newTips.begin(), newTips.begin() + long(tips));
        EXPECT_EQ(newTips, c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        EXPECT_FALSE(screen->isWaiting());
        EXPECT_TRUE(screen->phoneNumField()->isEnabled());
        db->disconnectTradeServer({});
        settle();
    }
}

// The waiting alert takes no touches, so a button can be pressed again while its request is out:
// no second text message and no second handshake go out.
TEST_F(PhoneRegTest, AButtonPressedAgainWhileItsRequestIsOutSendsNothingMore) {
    base::Ref<PhoneRegViewController> screen = verify(kBroker);
    ASSERT_TRUE(screen);
    screen->phoneNumField()->setText(kMobile);
    press(*screen, PhoneRegViewController::kGetCodeTag);
    settle();
    ASSERT_EQ(gateway->received(13028).size(), 1u);
    screen->checkField()->setText(kCode);
    struct Case {
        // The get-code button pairs with 13028 and the verify button with the phone check.
        int tag, func;
    } cases[] = {{PhoneRegViewController::kGetCodeTag, 13028},
                 {PhoneRegViewController::kVerifyTag, peers::TradeGateway::kPhoneCheck}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.func);
        size_t before = gateway->received(c.func).size();
        // Holding the reply keeps the first press waiting while the second arrives.
        gateway->addFault(peers::TradeFault::on(c.func).split(1));
        press(*screen, c.tag);
        settle();
        ASSERT_TRUE(screen->isWaiting());
        press(*screen, c.tag);
        settle();
        gateway->resume();
        settle();
        // The second press added nothing; after resume() only one more request of that function
        // was received.
        EXPECT_EQ(gateway->received(c.func).size(), before + 1);
        EXPECT_FALSE(screen->isWaiting());
    }
    // After both cases the verify has passed and the form has taken the broker.
    expectFormContinued();
}

// A broker left before its connection was made: the next broker's screen hears the end of that
// connection in its place and goes on, instead of waiting for a report that goes to no one.
TEST_F(PhoneRegTest, AScreenOpenedWhileAnotherOnesConnectIsUnderWayGoesOn) {
    base::Ref<PhoneRegViewController> first = verify(kBroker);
    ASSERT_TRUE(first);
    first->phoneNumField()->setText(kMobile);
    // The get-code press starts a connect that is still under way when the screen is popped.
    press(*first, PhoneRegViewController::kGetCodeTag);
    ASSERT_TRUE(first->isWaiting());
    auto *navigation = dynamic_cast<ui::NavigationController *>(&form->popoverController()->content());
    navigation->pop(false);
    // Dropping the last reference removes the first screen before its connect ends.
    first.reset();
    auto chooser = std::dynamic_pointer_cast<SecuritiesViewController>(navigation->viewControllers().front());
    ui::TableView &table = chooser->tableView();
    for (int section = 1; section < table.numberOfSections(); ++section)
        for (int row = 0; row < table.numberOfRows(section); ++row)
            if (table.cellForRow({section, row})->textLabel()->text() == kDazerIve)
                table.delegate.lock()->didSelectRow(table, {section, row});
    auto second = std::dynamic_pointer_cast<PhoneRegViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(second);
    // The DazerIve screen starts its request at once and waits on that same connect.
    EXPECT_TRUE(second->isWaiting());
    settle();
    // It hears that connection's end in the first screen's place and goes on to send 13064.
    EXPECT_FALSE(second->isWaiting());
    EXPECT_EQ(gateway->received(13064).size(), 1u);
    expectFormContinued();
}

} // namespace
} // namespace login
