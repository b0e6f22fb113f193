/*
 * Verifies a mobile number for a chosen broker before the login form may use it.
 * SetSecuritiesAddressInfo reads the broker's attribute "4" to pick one of several layouts, and
 * each layout's path ends in a phone-check handshake on the shared trade connection. Every request
 * goes through send: CheckAndConnect's gate decides whether it is written now, waits for the
 * connection, or is refused. A set m_pending flag lets OnTradeConnect resend it through
 * ContinueReq, and lets a reply be matched to it by endRequest. The kMorvane layout first runs a
 * side channel over a RunLoopSocket. One connection returns an address, and a second connection to
 * that address returns the code that the handshake carries. A successful handshake writes the
 * mobile and code into the connection's login info and hands them to the parent login form.
 */
#include "Class/Module/LoginModel/PhoneRegViewController/PhoneRegViewController.h"

#include "Class/Module/LoginModel/LoginView/LoginView.h"
#include "Class/Module/LoginModel/PhoneRegViewController/VerifyChannel.h"

#include "Common/TimeFunc.h"
#include "Common/Util.h"
#include "Common/UtilUI.h"
#include "Components/CMWaitingAlertView.h"
#include "DataBase/ComAPI.h"
#include "DataBase/WT/TradeNetCodec.h"
#include "Module/StockDataBaseMgnt/DataManager.h"

#include "base/Str.h"
#include "gfx/Font.h"

#include <algorithm>

namespace {

// Counted in UTF-16 units by validPhone and addSecuritiesAction; a shorter entry gets a hint box
// and nothing is sent.
constexpr size_t kMinPhoneLength = 10;
constexpr size_t kMinCheckLength = 4;
constexpr const char *kHint = "提示";
constexpr const char *kErrorTitle = "错误";
constexpr const char *kBadPhone = "请输入有效的手机号！";
constexpr const char *kVerifying = "正在验证...";
constexpr float kAlertFontSize = 15;

// A field of a plain reply; empty when absent.
std::string field(const TradeRspData &rsp, const char *id) {
    // Looks the id up in the reply's dictionary and returns its string value.
    const base::Value *value = rsp.dict().find(id);
    return value ? value->stringValue() : std::string();
}

std::string errorText(const TradeRspData &rsp) {
    // The gateway's error message, or empty, so failure texts can simply append it.
    return rsp.getRspErrMsg().value_or("");
}

// The registration text: what to send, then the numbers two to a line, then what to do next.
std::string registrationText(const std::string &message, const std::string &numbers) {
    // Numbers "a,b,c" give "a  b\nc  " after this heading: even positions end with two spaces, odd
    // ones with a line break.
    std::string text = base::str::format("请发送短信“%s”至以下号码进行注册:\n", message);
    std::vector<std::string> list = base::str::split(numbers, ",");
    for (size_t i = 0; i < list.size(); ++i)
        text += list[i] + (i % 2 == 0 ? "  " : "\n");
    return text + "注册成功后，在上方输入框中输入您的手机号码点击验证即可登录软件。";
}

} // namespace

// Edits of the mobile field: digits only, never more than a mobile number has.
struct PhoneRegViewController::PhoneFieldRelay : ui::TextFieldDelegate {
    // Only digits may be typed or pasted; a deletion passes because an empty text has no
    // non-digit.
    base::Opt<bool> shouldChange(ui::TextField &field, ui::Range range, const std::string &text) override {
        if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // Lengths are in code points; the field holds only digits, so text.size() in bytes equals
        // its count too.
        size_t length = base::str::codePoints(field.text()).size();
        // Clamps the replaced range to the text's end: with 10 characters, location 8 and length 5
        // replace 2, and a location past the end replaces none.
        size_t replaced = std::min(range.length, length - std::min(range.location, length));
        return length - replaced + text.size() <= kMaxPhoneLength;
    }
};

PhoneRegViewController::PhoneRegViewController() {
    setTitle("手机号验证");
    setContentSizeInPopover(kContentSize);
}

PhoneRegViewController::~PhoneRegViewController() {
    // Drops the observer that setUp registered under m_observerName.
    base::NotificationCenter::shared().removeObserver(this);
}

void PhoneRegViewController::setUp() {
    ui::ViewController::setUp();
    // Named after the tick, at least ten microseconds on from the last screen's, so that no two
    // screens ever share a name, even when the clock stands still or goes back.
    static double lastTick = 0;
    // "%f" prints six decimals, so names that differ by 1e-5 still print differently.
    lastTick = std::max(TimeFunc::getCurTick(), lastTick + 1e-5);
    m_observerName = base::str::format("TradePhoneRegNotify%f", lastTick);
    base::Weak<PhoneRegViewController> weak = weakSelf<PhoneRegViewController>();
    // The callback holds only a weak reference, so a notification after the controller is freed
    // does nothing.
    base::NotificationCenter::shared().addObserver(weak, m_observerName, [weak](const base::Notification &n) {
        if (auto alive = weak.lock())
            alive->TradePhoneRegNotify(n);
    });
    // Calls view() so loadView runs now and the label and waiting alert exist before
    // SetSecuritiesAddressInfo uses them.
    view();
}

void PhoneRegViewController::loadView() {
    auto root = base::make<ui::View>(gfx::Rect{0, 0, kContentSize.w, kContentSize.h});
    root->setBackgroundColor(gfx::Color::gray());
    m_securitiesLabel = base::make<ui::Label>(gfx::Rect{0, 15, 320, 30});
    m_securitiesLabel->setTextColor(gfx::Color::white());
    m_securitiesLabel->setBackgroundColor(gfx::Color::clear());
    m_securitiesLabel->setFont(gfx::Font::boldSystem(18));
    m_securitiesLabel->setTextAlignment(gfx::Align::Center);
    // Shows kNoBrokerName until a broker is set.
    m_securitiesLabel->setText(kNoBrokerName);
    root->addSubview(m_securitiesLabel);
    // Sized to cover the whole screen; it is attached only while waiting, and isWaiting tests
    // exactly that.
    m_waitingAlert = base::make<CMWaitingAlertView>(root->bounds());
    setView(root);
}

// Variants ---------------------------------------------------------------------------------------

void PhoneRegViewController::SetSecuritiesAddressInfo(const base::Ref<WTTrader> &broker) {
    // A null broker leaves the screen as it was.
    if (!broker)
        return;
    m_securitiesAddressInfo = broker;
    m_securitiesName = broker->name();
    m_securitiesLabel->setText(m_securitiesName);
    // Iterates a local copy so removing views does not disturb the loop; only variant-tagged views
    // go, and the broker label stays.
    std::vector<base::Ref<ui::View>> subviews = view().subviews();
    for (const base::Ref<ui::View> &subview : subviews)
        if (subview->tag >= kFirstVariantTag && subview->tag <= kLastVariantTag)
            subview->removeFromSuperview();
    // Drops the previous broker's fields so that validPhone, enableFields and onRegText do not
    // touch views already removed.
    m_phoneNumField.reset();
    m_checkField.reset();
    m_regText.reset();
    const base::Value *attribute = broker->attributeList().find("4");
    // An absent attribute reads as 0.
    m_registerType = attribute ? int(attribute->intValue()) : 0;
    // kMorvane builds fields and later opens the side channel, and kDeroVuv builds fields and asks
    // for the registration text at once. kDazerIve builds nothing and asks for a coded check
    // number straight away. kNameOnly shows only the name.
    switch (m_registerType) {
    case kMorvane:
        buildMorvane();
        break;
    case kDeroVuv:
        buildDeroVuv();
        send(kRegText);
        break;
    case kDazerIve:
        send(kDazerIveCheckNum);
        break;
    case kNameOnly:
        break;
    default:
        buildDefault();
        break;
    }
    if (m_phoneNumField) {
        // The relay is made once and reused across brokers, and it is attached only when the
        // layout has a phone field.
        m_phoneRelay = m_phoneRelay ? m_phoneRelay : base::make<PhoneFieldRelay>();
        m_phoneNumField->delegate = m_phoneRelay;
    }
}

base::Ref<ui::Label> PhoneRegViewController::addLabel(int tag, gfx::Rect frame, std::string text) {
    auto label = base::make<ui::Label>(frame);
    // The variant tag lets the next SetSecuritiesAddressInfo remove this view.
    label->tag = tag;
    label->setTextColor(gfx::Color::white());
    label->setBackgroundColor(gfx::Color::clear());
    label->setText(std::move(text));
    view().addSubview(label);
    return label;
}

base::Ref<ui::TextField> PhoneRegViewController::addField(int tag, gfx::Rect frame, const char *placeholder,
                                                          const char *background) {
    auto field = base::make<ui::TextField>(frame);
    field->tag = tag;
    field->setPlaceholder(placeholder);
    field->setBackground(UtilUI::imageNamed(background));
    field->setFont(gfx::Font::system(18));
    field->setTextColor(gfx::Color::black());
    field->setContentVerticalAlignment(ui::TextField::VAlign::Center);
    field->keyboardType = ui::TextField::Keyboard::NumberPad;
    view().addSubview(field);
    return field;
}

void PhoneRegViewController::addButton(int tag, gfx::Rect frame, const char *title,
                                       void (PhoneRegViewController::*action)()) {
    auto button = ui::Button::custom(frame);
    button->tag = tag;
    button->setBackgroundImage(UtilUI::imageNamed("btn_black.png"));
    button->setTitleColor(gfx::Color::white());
    button->setTitle(title);
    // The action holds a weak reference, so a press after the controller is gone does nothing.
    base::Weak<PhoneRegViewController> weak = weakSelf<PhoneRegViewController>();
    button->addTarget(base::Action(title,
                                   [weak, action](base::Object *) {
                                       if (auto alive = weak.lock())
                                           ((*alive).*action)();
                                   }),
                      ui::TouchUpInside);
    view().addSubview(button);
}

void PhoneRegViewController::buildDefault() {
    // Step one asks for a text-message code; step two sends the handshake with it.
    addLabel(kStepOneTag, {23, 60, 240, 28}, "1. 请输入手机号");
    m_phoneNumField = addField(kPhoneTag, {40, 93, 240, 28}, "手机号", "textField_bg.png");
    addButton(kGetCodeTag, {40, 126, 240, 35}, "获取验证码", &PhoneRegViewController::getCheckNumAction);
    addLabel(kStepTwoTag, {23, 159, 240, 28}, "2. 请输入获得的验证码");
    m_checkField = addField(kCheckTag, {40, 192, 240, 28}, "验证码", "textField_bg.png");
    addButton(kVerifyTag, {40, 225, 240, 35}, "添加券商", &PhoneRegViewController::addSecuritiesAction);
}

void PhoneRegViewController::buildMorvane() {
    addLabel(kStepTwoTag, {23, 50, 240, 28}, "1. 请发短信8到95555开通，");
    addLabel(kSecondLineTag, {23, 83, 240, 28}, "    或拨打95555按8再按1开通。");
    addLabel(kStepOneTag, {23, 116, 240, 28}, "2. 请输入手机号，进行验证:");
    m_phoneNumField = addField(kPhoneTag, {40, 149, 240, 28}, "手机号", "search_bg.png");
    addButton(kVerifyTag, {40, 182, 240, 28}, "验证", &PhoneRegViewController::verifyAction);
}

void PhoneRegViewController::buildDeroVuv() {
    addLabel(kStepOneTag, {23, 50, 240, 28}, "手机号码:");
    m_phoneNumField = addField(kPhoneTag, {40, 83, 240, 28}, "手机号", "search_bg.png");
    addButton(kVerifyTag, {40, 116, 240, 28}, "验证", &PhoneRegViewController::verifyAction);
    // A read-only text view that onRegText fills.
    m_regText = base::make<ui::TextView>(gfx::Rect{23, 149, 257, 250});
    m_regText->tag = kRegTextTag;
    m_regText->setFont(gfx::Font::system(16));
    m_regText->setTextColor(gfx::Color::white());
    m_regText->setBackgroundColor(gfx::Color::clear());
    m_regText->scrollEnabled = false;
    m_regText->editable = false;
    view().addSubview(m_regText);
}

// Buttons ----------------------------------------------------------------------------------------

std::optional<std::string> PhoneRegViewController::validPhone() {
    // Layouts without a phone field yield an empty string, which is refused. Ten digits pass and
    // nine do not.
    std::string phone = m_phoneNumField ? m_phoneNumField->text() : std::string();
    if (base::str::utf16Length(phone) < kMinPhoneLength) {
        Util::ShowInfoBox(kBadPhone, kHint);
        return std::nullopt;
    }
    return phone;
}

// The waiting alert takes no touches: a button pressed again while its request is out does nothing,
// so that no second text message or handshake goes out.
void PhoneRegViewController::getCheckNumAction() {
    if (m_pending[kCheckNum])
        return;
    std::optional<std::string> phone = validPhone();
    if (!phone)
        return;
    // The field stays disabled until enableFields runs when the request ends.
    m_phoneNumField->setEnabled(false);
    m_mobile = *phone;
    // Clears any earlier code so that a stale one is never handshaken.
    m_mobileCheckNum.clear();
    send(kCheckNum);
}

void PhoneRegViewController::addSecuritiesAction() {
    if (m_pending[kHandshake])
        return;
    std::optional<std::string> phone = validPhone();
    if (!phone)
        return;
    // Only the default layout has both this field and the button calling this method.
    if (base::str::utf16Length(m_checkField->text()) < kMinCheckLength) {
        Util::ShowInfoBox("请输入有效的验证码！", kHint);
        return;
    }
    m_mobile = *phone;
    m_mobileCheckNum = m_checkField->text();
    SendHandshake();
    // send may already have ended the handshake (gate refused it or writeHandshake failed) and
    // re-enabled the fields. Disabling them then would leave them locked with nothing to unlock
    // them.
    if (m_pending[kHandshake]) {
        m_phoneNumField->setEnabled(false);
        m_checkField->setEnabled(false);
    }
}

void PhoneRegViewController::verifyAction() {
    // A press is ignored while any side-channel stage runs or a request of this button is out.
    bool channelBusy =
        m_isInitLogining || m_isQueryingComPasword || m_isOpeningComServer || m_isReqingComPassword;
    if (channelBusy || m_pending[kDeroVuvCheckNum] || m_pending[kHandshake])
        return;
    std::optional<std::string> phone = validPhone();
    if (!phone)
        return;
    m_phoneNumField->setEnabled(false);
    m_mobile = *phone;
    m_mobileCheckNum.clear();
    // The side channel eventually supplies the code and sends the handshake; the other layout gets
    // it from the coded check-number reply.
    if (m_registerType == kMorvane)
        startChannel();
    else
        send(kDeroVuvCheckNum);
}

// The gate and the requests ----------------------------------------------------------------------

int PhoneRegViewController::CheckAndConnect() {
    // Returns -1 when the connection cannot start, and kCheckPending while another screen's check
    // is out; send ends the request on either. It returns 0 to write now; any other value keeps
    // the request pending until OnTradeConnect resends it.
    const base::Ref<TradeDataBase> &db = TradeDataBase::sharedTradeDataBase();
    if (db->isConnected()) {
        // Another screen's phone check is out: this screen's steps wait for it, and above all do not
        // close its connection for another broker.
        std::string text;
        if (db->waitForPhoneCheck(m_observerName, text) == TradeDataBase::kCheckPending)
            return TradeDataBase::kCheckPending;
        // CheckSecuritiesConnect's answer decides: true holds the request pending, false lets it
        // be written now.
        return db->CheckSecuritiesConnect(m_observerName, m_securitiesName) ? 10 : 0;
    }
    // An attempt or a close under way reports to its requester; starting another would clear it.
    // That requester may be a screen already gone (a broker picked and left before its connection
    // was made): this screen hears the end instead, so that its request does not wait for ever.
    const TradeConnectLoginInfo &info = *db->IO_ConnectLoginInfo();
    if (info.isConnecting || info.isDisconnecting) {
        // Makes this screen the connection's delegate so its OnTradeConnect hears how the attempt
        // or close ends.
        db->setConnectDelegate(m_observerName);
        return 1;
    }
    // Clears the connection's failure flags before a fresh attempt from the broker's address list.
    db->CheckAndResetConnectFailFlags();
    std::string error;
    if (db->connectToTradeServerRandom(m_observerName, m_securitiesName,
                                       &m_securitiesAddressInfo->addressList(), error))
        return 1;
    Util::ShowInfoBox(error);
    return -1;
}

void PhoneRegViewController::send(Request request) {
    // Indexed by request, so the entries follow the enum's order.
    static constexpr const char *kWaitTexts[kRequestCount] = {
        "正在申请验证码...", kVerifying, "请求注册信息...", "正在申请验证码...", "正在申请验证码..."};
    int gate = CheckAndConnect();
    if (gate < 0 || gate == TradeDataBase::kCheckPending) {
        // A refused request is ended here as endRequest would end it; a handshake also gets its
        // code field back.
        m_pending[request] = false;
        stopWaiting();
        enableFields(request == kHandshake);
        if (gate == TradeDataBase::kCheckPending)
            Util::ShowInfoBox(TradeDataBase::kVerifyingText, kHint);
        return;
    }
    // The alert starts only when the flag was clear, so a resend through ContinueReq does not
    // start it again.
    if (!std::exchange(m_pending[request], true))
        startWaiting(kWaitTexts[request]);
    if (gate == 0)
        write(request);
}

void PhoneRegViewController::write(Request request) {
    const base::Ref<TradeNetDataCenter> &net = TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
    // Replies are addressed by the observer name and so come back through TradePhoneRegNotify.
    TradeRequester me = m_observerName;
    switch (request) {
    case kCheckNum:
        net->RequestPhoneCheckNum(me, m_mobile);
        break;
    case kHandshake:
        writeHandshake();
        break;
    case kRegText:
        net->RequestPhoneRegText(me);
        break;
    case kDeroVuvCheckNum:
        net->RequestDeroVuvCheckNum(me, m_mobile);
        break;
    case kDazerIveCheckNum:
        net->RequestDazerIveCheckNum(me);
        break;
    case kRequestCount:
        break;
    }
}

// Through the connection's one way to check (another screen's check out has stopped it at the gate).
// A number or code the handshake cannot carry gets no reply: end here instead of waiting, and say why.
void PhoneRegViewController::writeHandshake() {
    std::string text;
    // Any result but kCheckingPhone means no reply will come, so the request ends now with the
    // reason CheckPhone wrote into text.
    int result = TradeDataBase::sharedTradeDataBase()->CheckPhone(m_observerName, m_securitiesName, m_mobile,
                                                                  m_mobileCheckNum, text);
    if (result == TradeDataBase::kCheckingPhone)
        return;
    endRequest(kHandshake);
    Util::ShowInfoBox("手机验证失败！原因: " + text, kErrorTitle);
}

void PhoneRegViewController::SendHandshake() {
    // Shared by addSecuritiesAction, onCodedCheckNum and onPasswordReply.
    send(kHandshake);
}

void PhoneRegViewController::ContinueReq() {
    // Resends every pending request in enum order; each passes the gate again.
    for (int request = kCheckNum; request < kRequestCount; ++request)
        if (m_pending[request])
            send(Request(request));
}

bool PhoneRegViewController::endRequest(Request request) {
    // False when the request was not out; the reply handlers use this to drop late replies.
    if (!std::exchange(m_pending[request], false))
        return false;
    stopWaiting();
    enableFields(request == kHandshake);
    return true;
}

void PhoneRegViewController::endAllRequests() {
    for (int request = kCheckNum; request < kRequestCount; ++request)
        endRequest(Request(request));
}

// Replies ----------------------------------------------------------------------------------------

void PhoneRegViewController::TradePhoneRegNotify(const base::Notification &notification) {
    // Keeps the controller alive while the handlers run.
    auto keep = self<PhoneRegViewController>();
    // Connection notifications are handled first; anything else is treated as a reply.
    if (TradeDataBase::ProcConnectNotify(notification, *this))
        return;
    TradeDataBase::ProcRecvNotify(notification, *this);
}

base::Opt<void> PhoneRegViewController::OnTradeConnect(bool success, int status) {
    // On success or a plain disconnect, the pending requests go again, and the gate reconnects
    // when needed.
    if (success || status == TradeDataBase::kDisconnected) {
        ContinueReq();
        return {};
    }
    // Noted before ending, so the failure is only shown when something was waiting.
    bool waiting = std::find(std::begin(m_pending), std::end(m_pending), true) != std::end(m_pending);
    // A failed attempt tries the next server and the requests stay pending.
    if (status == TradeDataBase::kConnectAttempt &&
        TradeDataBase::sharedTradeDataBase()->connectToNextTradeServer()) {
        DataManager::sharedDataManager().ShowAlertView("尝试连接下一个交易服务器......");
        return {};
    }
    endAllRequests();
    if (waiting)
        Util::ShowInfoBox(status == TradeDataBase::kConnectAttempt ? "所有交易服务器连接失败!"
                                                                   : "交易服务器断开!",
                          kErrorTitle);
    return {};
}

// A reply to a request already ended (say by the connection's failure, already shown) is dropped.
base::Opt<void> PhoneRegViewController::OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                                       const std::optional<base::Dict> &) {
    const TradeRspData &rsp = *rspData;
    switch (reqType) {
    case 13028:
        if (endRequest(kCheckNum))
            onCheckNum(rsp);
        break;
    case TradeNetCodec::kPhoneCheckReply:
        if (endRequest(kHandshake))
            onHandshake(rsp);
        break;
    case 13056:
        if (endRequest(kRegText))
            onRegText(rsp);
        break;
    case 13054:
        if (endRequest(kDeroVuvCheckNum))
            onCodedCheckNum(rsp, m_mobile);
        break;
    case 13064:
        // The reply itself carries the mobile in field "2002".
        if (endRequest(kDazerIveCheckNum))
            onCodedCheckNum(rsp, field(rsp, "2002"));
        break;
    default:
        break;
    }
    return {};
}

void PhoneRegViewController::onCheckNum(const TradeRspData &rsp) {
    if (rsp.successRsp())
        Util::ShowInfoBox("获取手机验证码成功！请查看手机短信，并把验证码填入下面框中。", "申请成功");
    else
        Util::ShowInfoBox("未能得到手机验证码！" + errorText(rsp), kErrorTitle);
}

void PhoneRegViewController::onRegText(const TradeRspData &rsp) {
    // A reply after the layout changed has nowhere to go and is dropped.
    if (!m_regText)
        return;
    std::string message = field(rsp, "1208");
    // A success without field "1208" counts as a failure; field "2007" is split into the numbers
    // list.
    if (rsp.successRsp() && !message.empty())
        m_regText->setText(registrationText(message, field(rsp, "2007")));
    else
        m_regText->setText("未能获取注册信息，请与您的券商联系！");
}

void PhoneRegViewController::onCodedCheckNum(const TradeRspData &rsp, const std::string &mobile) {
    std::string coded = field(rsp, "2007");
    // A missing coded value or mobile is reported with the gateway's reason, if any.
    if (!rsp.successRsp() || coded.empty() || mobile.empty()) {
        Util::ShowInfoBox("验证失败！原因: " + errorText(rsp), kErrorTitle);
        return;
    }
    m_mobile = mobile;
    // The decoded code and the mobile become the handshake's inputs.
    m_mobileCheckNum = VerifyChannel::DecodeCheckNum(coded, mobile);
    SendHandshake();
}

void PhoneRegViewController::onHandshake(const TradeRspData &rsp) {
    const base::Ref<TradeConnectLoginInfo> &info =
        TradeDataBase::sharedTradeDataBase()->IO_ConnectLoginInfo();
    // The connection has marked the check's outcome; a failed one leaves it to check again.
    if (!rsp.successRsp()) {
        Util::ShowInfoBox("手机验证失败！原因: " + errorText(rsp), kErrorTitle);
        return;
    }
    // Only a successful check writes the mobile and code into the connection's login info.
    info->mobile = m_mobile;
    info->mobileCheckNum = m_mobileCheckNum;
    // The parent form is held weakly; when it is gone, only the message is shown.
    if (auto form = m_parentLoginHdl.lock())
        form->ReturnSelectedSecurities(m_securitiesName, m_mobile, m_mobileCheckNum);
    Util::ShowInfoBox("手机验证成功！接下来请选择地区和营业部，以及账号类别。", "成功");
}

// The side channel -------------------------------------------------------------------------------

void PhoneRegViewController::startChannel() {
    // Only the first address is tried.
    const WTTraderAddressList &addresses = m_securitiesAddressInfo->addressHQList();
    if (addresses.empty()) {
        channelFailed("未能得到验证服务器地址！");
        return;
    }
    // One socket is made and reused for both connections; its delegate is this controller, held
    // weakly.
    if (!m_regRunLoopSocket)
        m_regRunLoopSocket = base::make<RunLoopSocket>(weakSelf<RunLoopSocketDelegate>());
    m_regRecvData = {};
    const WTTraderAddress &first = *addresses.front();
    // The range check comes before narrowing to uint16_t, so a port such as 70000 cannot wrap into
    // another one.
    if (first.port() <= 0 || first.port() > 65535 ||
        !m_regRunLoopSocket->connectToHost(first.address(), uint16_t(first.port()))) {
        channelFailed("连接验证服务器失败！");
        return;
    }
    // This flag marks the first stage, so the connect callback writes the init-login packet.
    m_isInitLogining = true;
    startWaiting(kVerifying);
}

void PhoneRegViewController::writeChannel(base::Data packet, int32_t tag) {
    // Every write is followed by a read with the same tag and timeout.
    m_regRunLoopSocket->writeData(std::move(packet), kChannelTimeout, tag);
    readChannel(tag);
}

void PhoneRegViewController::readChannel(int32_t tag) {
    m_regRunLoopSocket->readDataWithTimeout(kChannelTimeout, tag);
}

base::Opt<void> PhoneRegViewController::onSocket(RunLoopSocket &, const std::string &, uint16_t) {
    // Each connection starts with an empty buffer.
    m_regRecvData = {};
    if (m_isInitLogining) {
        writeChannel(VerifyChannel::initLoginPacket(ComAPI::getDeviceID()), VerifyChannel::kInitLoginType);
    } else if (m_isOpeningComServer) {
        m_isOpeningComServer = false;
        // Third stage: once the second connection is up, it asks for the password.
        m_isReqingComPassword = true;
        writeChannel(VerifyChannel::passwordPacket(m_mobile), VerifyChannel::kPasswordType);
    }
    return {};
}

base::Opt<void> PhoneRegViewController::onSocket(RunLoopSocket &, const base::Data &data, int32_t tag) {
    auto keep = self<PhoneRegViewController>();
    // Bytes gather until nextPacket finds a whole packet; a header plus a 20-byte body removes
    // kHeaderSize + 20 bytes.
    m_regRecvData.append(data);
    while (std::optional<VerifyChannel::Packet> packet = VerifyChannel::nextPacket(m_regRecvData.span())) {
        size_t used = VerifyChannel::kHeaderSize + packet->body.size();
        // The body is copied before removeFront so that handling it does not rely on the buffer.
        std::vector<uint8_t> body(packet->body.begin(), packet->body.end());
        m_regRecvData.removeFront(used);
        // A packet counts only when its stage is active; others are skipped.
        if (packet->type == VerifyChannel::kInitLoginType && m_isInitLogining)
            onAddressReply(body);
        else if (packet->type == VerifyChannel::kPasswordType && m_isReqingComPassword)
            onPasswordReply(body);
    }
    // Packets of other types may come before the reply: read on while one is awaited.
    if (m_isInitLogining || m_isReqingComPassword)
        readChannel(tag);
    return {};
}

void PhoneRegViewController::onAddressReply(std::span<const uint8_t> body) {
    // With m_isQueryingComPasword set, onSocketDidDisconnect then connects to the address stored
    // here.
    m_isInitLogining = false;
    std::optional<VerifyChannel::Address> address = VerifyChannel::readAddress(body);
    m_regRunLoopSocket->disconnect();
    m_regRecvData = {};
    if (!address) {
        channelFailed("未能得到验证服务器地址，验证失败！");
        return;
    }
    // Stored as "host:port" and split back at the last colon, so "h:8000" gives host "h" and port
    // 8000.
    m_regHQAddress = address->host + ":" + std::to_string(address->port);
    m_isQueryingComPasword = true;
}

void PhoneRegViewController::onPasswordReply(std::span<const uint8_t> body) {
    m_isReqingComPassword = false;
    std::optional<VerifyChannel::PasswordReply> reply = VerifyChannel::readPassword(body);
    m_regRunLoopSocket->disconnect();
    m_regRecvData = {};
    if (!reply) {
        channelFailed("验证失败！未能获取通信密码。", kErrorTitle);
        return;
    }
    // Result 1 means text is the code; otherwise text is the reason shown.
    if (reply->result != 1) {
        channelFailed("验证失败！" + reply->text, kErrorTitle);
        return;
    }
    m_mobileCheckNum = reply->text;
    SendHandshake();
}

base::Opt<void> PhoneRegViewController::onSocketDidDisconnect(RunLoopSocket &) {
    auto keep = self<PhoneRegViewController>();
    // Each stage flag is exchanged to false, so only the stage in progress reacts. A drop during
    // the first stage before its reply is a failure.
    if (std::exchange(m_isInitLogining, false)) {
        channelFailed("连接验证服务器失败！");
    } else if (std::exchange(m_isQueryingComPasword, false)) {
        size_t colon = m_regHQAddress.rfind(':');
        std::string host = m_regHQAddress.substr(0, colon);
        // Text after the colon that is not a number gives port 0.
        int port = std::atoi(m_regHQAddress.c_str() + colon + 1);
        if (m_regRunLoopSocket->connectToHost(host, uint16_t(port)))
            m_isOpeningComServer = true;
        else
            channelFailed("连接行情验证服务器失败！");
    } else if (std::exchange(m_isOpeningComServer, false)) {
        channelFailed("连接行情验证服务器失败！");
    } else if (std::exchange(m_isReqingComPassword, false)) {
        channelFailed("未能取得通信密码，验证失败！");
    }
    return {};
}

void PhoneRegViewController::channelFailed(const std::string &text, const std::string &title) {
    // Re-enables only the phone field, since the side channel never disabled the code field.
    stopWaiting();
    enableFields(false);
    Util::ShowInfoBox(text, title);
}

// Waiting ----------------------------------------------------------------------------------------

bool PhoneRegViewController::isWaiting() const {
    // Waiting means the alert is attached to the view.
    return m_waitingAlert && m_waitingAlert->superview();
}

void PhoneRegViewController::startWaiting(const std::string &text) {
    // Added last, so it lies above every other subview.
    view().addSubview(m_waitingAlert);
    m_waitingAlert->StartAlertWithInfo(text, kAlertFontSize);
}

void PhoneRegViewController::stopWaiting() {
    m_waitingAlert->StopWaitingAlert();
    m_waitingAlert->removeFromSuperview();
}

void PhoneRegViewController::enableFields(bool check) {
    // The phone field always comes back; the code field only when a handshake ended.
    if (m_phoneNumField)
        m_phoneNumField->setEnabled(true);
    if (check && m_checkField)
        m_checkField->setEnabled(true);
}
