/*
 * The broker login form: buttons open popover pickers for broker, area and branch, and account
 * type, and two fields take the account and password. Every request goes through send, which
 * passes checkGate (connect and phone check) and marks it in m_pending. Replies arrive by
 * notification, end their mark and fill m_traderInfo, the form and any open picker. ContinueReq
 * re-sends what waited once the connection, check or broker table is ready, and OnAllReqEnd drops
 * everything. A successful login stores the account through AccountList and closes the form.
 */
#include "Class/Module/LoginModel/LoginView/LoginView.h"

#include "Class/Module/LoginModel/DepListViewController/DepListViewController.h"
#include "Class/Module/LoginModel/SecuritiesViewController/SecuritiesViewController.h"
#include "Class/Module/LoginModel/TradeTypeViewController/TradeTypeViewController.h"

#include "Common/Util.h"
#include "Common/UtilUI.h"
#include "Components/CMProgressWaitingView.h"
#include "DataBase/DataBase.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "DataBase/TradeQuery/TradeDataLayerBase.h"
#include "DataBase/WT/TradeInterface.h"
#include "Module/StockDataBaseMgnt/DataManager.h"

#include "base/NotificationCenter.h"
#include "gfx/Font.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"

namespace {

constexpr const char *kAddBrokerTitle = "添加券商";
constexpr const char *kAddAreaDepTitle = "添加区域和营业部";
constexpr const char *kChooseTypeTitle = "选择账号类别";
constexpr const char *kNoBrokerText = "请先选择券商！";
constexpr const char *kErrorTitle = "错误";

base::Ref<ui::Button> grayButton(gfx::Rect frame, const char *title) {
    auto button = ui::Button::custom(frame);
    button->setBackgroundImage(UtilUI::imageNamed("btn_gray.png"));
    button->setTitleColor(gfx::Color::white());
    button->setTitle(title);
    return button;
}

base::Ref<ui::TextField> formField(gfx::Rect frame, const char *placeholder, const char *icon) {
    auto field = base::make<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setBackground(UtilUI::imageNamed("textField_bg.png"));
    field->setFont(gfx::Font::system(18));
    field->setTextColor(gfx::Color::black());
    field->setContentVerticalAlignment(ui::TextField::VAlign::Center);
    field->setLeftView(base::make<ui::ImageView>(gfx::Rect{0, 0, 28, 28}, UtilUI::imageNamed(icon)),
                       ui::TextField::ViewMode::Always);
    field->keyboardType = ui::TextField::Keyboard::NumberPad;
    return field;
}

std::string text(const base::Value &value) {
    return value.stringValue();
}

// The branch rows of an area row; none when it has none.
const base::Array *depsOf(const base::Value &area) {
    const base::Dict *dict = area.dict();
    const base::Value *deps = dict ? dict->find("DepArray") : nullptr;
    return deps ? deps->array() : nullptr;
}

// The rows of the reply's first table as mutable copies; none when the reply has no table.
std::optional<base::Array> rows(const TradeRspData &rsp) {
    std::optional<base::Array> table = rsp.getRspArray();
    // A table comes back as a deep copy, so callers can edit rows without touching the reply.
    if (table)
        return table->deepCopy();
    return table;
}

} // namespace

// Forgets the pickers when the user closes their popover by tapping outside it.
struct LoginView::PopoverRelay : ui::PopoverDelegate {
    base::Weak<LoginView> form;
    base::Opt<void> didDismiss(ui::Popover &) override {
        if (auto f = form.lock())
            f->popoverClosed();
        return {};
    }
};

LoginView::LoginView(gfx::Rect frame) : ui::View(frame) {}

LoginView::~LoginView() {
    // Matches the observer added in setUp.
    base::NotificationCenter::shared().removeObserver(this);
}

void LoginView::setUp() {
    ui::View::setUp();
    base::Weak<LoginView> weak = weakSelf<LoginView>();
    // Every connection change and trade reply for kObserverName reaches TradeLoginNotify, through
    // a weak reference.
    base::NotificationCenter::shared().addObserver(weak, kObserverName, [weak](const base::Notification &n) {
        if (auto alive = weak.lock())
            alive->TradeLoginNotify(n);
    });
    m_popoverRelay = base::make<PopoverRelay>();
    m_popoverRelay->form = weak;
    // askBrokerTableAgain runs when the quote link returns; brokerTableFailed ends the form's wait
    // with the text to show.
    m_brokerWait = base::make<BrokerTableWait>(
        [weak] {
            if (auto alive = weak.lock())
                alive->askBrokerTableAgain();
        },
        [weak](const std::string &text) {
            if (auto alive = weak.lock())
                alive->brokerTableFailed(text);
        });
    // initUI must come first: LoadLastLoginAccount writes into the buttons and fields it makes.
    initUI();
    LoadLastLoginAccount();
}

void LoginView::initUI() {
    setBackgroundColor(gfx::Color::pattern(UtilUI::imageNamed("trader_bg.png")));
    auto title = base::make<ui::Label>(gfx::Rect{0, 0, 360, 50});
    title->setText("交易登录");
    title->setFont(gfx::Font::boldSystem(21));
    // The panel art under it is dark: black would not read.
    title->setTextColor(gfx::Color::white());
    title->setBackgroundColor(gfx::Color::clear());
    title->setTextAlignment(gfx::Align::Center);
    addSubview(title);

    m_securitiesBtn = grayButton({60, 50, 240, 43}, kAddBrokerTitle);
    m_areaDepBtn = grayButton({60, 97, 240, 43}, kAddAreaDepTitle);
    m_accountTypeBtn = grayButton({60, 144, 240, 43}, kChooseTypeTitle);
    m_accountField = formField({60, 195, 240, 28}, "账号", "account.png");
    m_passwordField = formField({60, 227, 240, 28}, "交易密码", "password.png");
    m_passwordField->setSecureTextEntry(true);
    m_saveBtn = ui::Button::custom({306, 197, 25, 25});
    m_loginBtn = ui::Button::custom({60, 271, 116, 28});
    m_loginBtn->setBackgroundImage(UtilUI::imageNamed("btn_login.png"));
    m_loginBtn->setTitle("登录");
    m_cancelBtn = ui::Button::custom({184, 271, 116, 28});
    m_cancelBtn->setBackgroundImage(UtilUI::imageNamed("btn_cancel.png"));
    m_cancelBtn->setTitle("取消");
    // Gives the save button its first image from m_isSaveAccount's initial value.
    showSaveSwitch();

    base::Weak<LoginView> weak = weakSelf<LoginView>();
    // Each button calls its member through a weak reference, so a tap that lands after the form is
    // gone does nothing.
    auto wire = [&](ui::Button &button, const char *name, void (LoginView::*action)()) {
        button.addTarget(base::Action(name,
                                      [weak, action](base::Object *) {
                                          if (auto alive = weak.lock())
                                              ((*alive).*action)();
                                      }),
                         ui::TouchUpInside);
    };
    wire(*m_securitiesBtn, "securitiesAction", &LoginView::securitiesAction);
    wire(*m_areaDepBtn, "areaDepAction", &LoginView::areaDepAction);
    wire(*m_accountTypeBtn, "accountTypeAction", &LoginView::accountTypeAction);
    wire(*m_saveBtn, "saveSwitchAction", &LoginView::saveSwitchAction);
    wire(*m_loginBtn, "LoginAction", &LoginView::LoginAction);
    wire(*m_cancelBtn, "cancelAction", &LoginView::cancelAction);
    for (const base::Ref<ui::View> &view : std::initializer_list<base::Ref<ui::View>>{
             m_securitiesBtn, m_areaDepBtn, m_accountTypeBtn, m_accountField, m_saveBtn, m_passwordField,
             m_loginBtn, m_cancelBtn})
        addSubview(view);

    // Made but not added: StartWaiting lays the clear cover over the top 253 points, across the
    // picker buttons and fields, above the login and cancel row at 271. The bar goes at 325.
    m_progressWaitingView = base::make<CMProgressWaitingView>(gfx::Rect{0, 325, 360, 3});
    m_coveredView = base::make<ui::View>(gfx::Rect{0, 0, 360, 253});
    m_coveredView->setBackgroundColor(gfx::Color::clear());
}

void LoginView::LoadLastLoginAccount() {
    // Selects the entry whose index the data manager stored last. An index outside the list, as
    // after a reset file, selects nothing.
    m_accountsArray = AccountList::load();
    int stored = DataManager::sharedDataManager().GetTradeAddedAccountIndex();
    if (stored < 0 || stored >= int(m_accountsArray.size()))
        return;
    m_selectedAccountIndex = stored;
    UpdateAccountInfoFromDict(m_accountsArray[size_t(stored)]);
}

void LoginView::lookUpTraderInfo() {
    m_traderInfo =
        DataBase::sharedDataBase()->IO_NetDataCenter()->getSecuritiesAddressInfo(m_form.securitiesName);
}

// An entry without a broker is ignored. Otherwise the saved entry replaces the form, and the
// broker's cached info overrides its branch rule. The cache also fills the first area and branch
// when either name is missing, and the first account type when none is set.
void LoginView::UpdateAccountInfoFromDict(const SavedBrokerAccount &account) {
    if (account.securitiesName.empty())
        return;
    m_form = account;
    // An entry saved without an account turns the save switch off.
    m_isSaveAccount = !account.account.empty();
    lookUpTraderInfo();
    if (m_traderInfo) {
        if (!m_traderInfo->needSelectDep().empty())
            m_form.needSelectDep = m_traderInfo->needSelectDep();
        const base::Array &areas = m_traderInfo->areaDepArray();
        const base::Array *deps = areas.empty() ? nullptr : depsOf(areas[0]);
        // Area and branch defaults are taken together, and only when the first area already has
        // branches cached.
        if ((m_form.areaName.empty() || m_form.departmentName.empty()) && deps && !deps->empty()) {
            m_form.areaName = text(areas[0]["1296"]);
            m_form.departmentName = text((*deps)[0]["1006"]);
            m_form.departmentCode = text((*deps)[0]["1005"]);
        }
        const base::Array &types = m_traderInfo->accountTypeArray();
        if (m_form.accountType.empty() && !types.empty())
            m_form.accountType = text(types[0]["1021"]);
    }
    m_securitiesBtn->setTitle(m_form.securitiesName);
    // "YES" shows the area and branch names; "NO" shows the no-branch title; anything else,
    // including empty, shows the add prompt.
    if (m_form.needSelectDep == "YES")
        SetAreaDepartmentBtnName(m_form.areaName, m_form.departmentName);
    else
        m_areaDepBtn->setTitle(m_form.needSelectDep == "NO" ? kNoDepTitle : kAddAreaDepTitle);
    m_accountTypeBtn->setTitle(m_form.accountType.empty() ? kChooseTypeTitle
                                                          : TradeInterface::getAccountTypeName(
                                                                std::atoi(m_form.accountType.c_str())));
    m_accountField->setText(m_form.account);
    showSaveSwitch();
    // Whatever is still unknown is fetched by one account-info request. Its reply asks for areas
    // when needed and for account types. send does nothing without the phone fields.
    if (m_form.needSelectDep.empty() || (m_form.needSelectDep == "YES" && m_form.departmentCode.empty()) ||
        m_form.accountType.empty())
        send(kAccountInfo);
}

void LoginView::showSaveSwitch() {
    m_saveBtn->setBackgroundImage(
        UtilUI::imageNamed(m_isSaveAccount ? "saveBtn_img.png" : "disSaveBtn_img.png"));
}

void LoginView::saveSwitchAction() {
    m_isSaveAccount = !m_isSaveAccount;
    showSaveSwitch();
}

void LoginView::SetCancelTarget(base::Weak<base::Object> target, std::function<void()> cancelAction) {
    m_cancelTarget = std::move(target);
    m_cancelAction = std::move(cancelAction);
}

void LoginView::close() {
    // Holds the form alive through removeFromSuperview, which may drop the last reference to it.
    auto keep = self<LoginView>();
    closePopover();
    StopWaiting();
    if (auto bg = m_bgView.lock())
        bg->removeFromSuperview();
    removeFromSuperview();
}

void LoginView::cancelAction() {
    auto keep = self<LoginView>();
    // Cancel drops the trade connection before closing. The owner's action runs only while its
    // target is still alive.
    TradeDataBase::sharedTradeDataBase()->disconnectTradeServer({});
    close();
    if (m_cancelAction && m_cancelTarget.lock())
        m_cancelAction();
}

void LoginView::SetAreaDepartmentBtnName(const std::string &areaName, const std::string &depName) {
    // Both empty show the prompt, and equal names show once. Otherwise the title is "area-branch":
    // area "A" and branch "B" give "A-B".
    if (areaName.empty() && depName.empty())
        m_areaDepBtn->setTitle(kAddAreaDepTitle);
    else if (areaName == depName)
        m_areaDepBtn->setTitle(depName);
    else
        m_areaDepBtn->setTitle(areaName + "-" + depName);
}

void LoginView::SetAccountTypeBtnName(const std::string &name) {
    m_accountTypeBtn->setTitle(name.empty() ? kChooseTypeTitle : name);
    // Two type names prefill the account field with a letter; any other name clears it.
    m_accountField->setText(name == "上海A股东" ? "A" : name == "上海B股东" ? "C" : "");
}

void LoginView::ReturnSelectedAccount(const SavedBrokerAccount &account, int accountIndex) {
    // The pick becomes the stored index before the form fills, so a later login stores against
    // that entry.
    m_selectedAccountIndex = accountIndex;
    DataManager::sharedDataManager().SetTradeAddedAccountIndex(accountIndex);
    UpdateAccountInfoFromDict(account);
    closePopover();
}

void LoginView::ClearAccountInfoAndControls() {
    m_form = {};
    // Dropping the cached info keeps nothing of the old broker in the cleared form.
    m_traderInfo.reset();
    m_selectedAccountIndex = -1;
    m_isSaveAccount = true;
    m_securitiesBtn->setTitle(kAddBrokerTitle);
    m_areaDepBtn->setTitle(kAddAreaDepTitle);
    m_accountTypeBtn->setTitle(kChooseTypeTitle);
    m_accountField->setText("");
    m_passwordField->setText("");
    showSaveSwitch();
}

bool LoginView::SaveAccountFile(const SavedBrokerAccounts &accounts) {
    if (!AccountList::save(accounts)) {
        Util::ShowInfoBox(kSaveFailedText);
        return false;
    }
    // The list is read back from the file, so m_accountsArray matches what is on disk.
    m_accountsArray = AccountList::load();
    return true;
}

bool LoginView::AccountDeleted(const SavedBrokerAccounts &accounts, int index) {
    // The stored index and the selection shift by the same rule. For example, deleting entry 0
    // while entry 2 is selected leaves entry 1.
    int stored =
        AccountList::indexAfterDeletion(DataManager::sharedDataManager().GetTradeAddedAccountIndex(), index);
    if (!saveAccountsAndIndex(accounts, stored))
        return false;
    m_selectedAccountIndex = AccountList::indexAfterDeletion(m_selectedAccountIndex, index);
    return true;
}

bool LoginView::saveAccountsAndIndex(const SavedBrokerAccounts &accounts, int storedIndex) {
    // Writes the list, only when it differs, and then the index. If the index cannot be stored,
    // the old list is written back so list and index agree, and the message says whether that
    // worked.
    const SavedBrokerAccounts before = m_accountsArray;
    const bool listChanges = accounts != before;
    if (listChanges && !SaveAccountFile(accounts))
        return false;
    if (DataManager::sharedDataManager().SetTradeAddedAccountIndex(storedIndex))
        return true;
    const bool putBack = !listChanges || AccountList::save(before);
    if (putBack)
        m_accountsArray = before;
    Util::ShowInfoBox(putBack ? kSaveFailedText : kIndexLostText);
    return false;
}

void LoginView::ReturnSelectedSecurities(const std::string &securitiesName, const std::string &mobile,
                                         const std::string &mobileCheckNum) {
    // A new broker leaves any saved entry, so the login merges or adds afresh. Account info is
    // marked pending and requested directly, not through send.
    m_selectedAccountIndex = -1;
    m_form.securitiesName = securitiesName;
    m_form.mobile = mobile;
    m_form.mobileCheckNum = mobileCheckNum;
    m_securitiesBtn->setTitle(securitiesName);
    lookUpTraderInfo();
    m_pending[kAccountInfo] = true;
    StartWaiting();
    TradeDataBase::sharedTradeDataBase()->IO_TradeNetData()->RequestAccountInfo(std::string(kObserverName),
                                                                                mobile, mobileCheckNum, 2);
    closePopover();
}

void LoginView::securitiesAction() {
    auto chooser = base::make<SecuritiesViewController>();
    chooser->setParentLoginHdl(weakSelf<LoginView>());
    chooser->SetAccountArray(m_accountsArray);
    showPopover(chooser, *m_securitiesBtn);
}

void LoginView::showPopover(base::Ref<ui::ViewController> root, const ui::Button &from) {
    // Any open popover closes first, so at most one picker is referenced.
    closePopover();
    m_popoverController = base::make<ui::Popover>(base::make<ui::NavigationController>(std::move(root)));
    m_popoverController->delegate = m_popoverRelay;
    m_popoverController->presentFromRect(from.frame(), *this, ui::ArrowLeft, true);
}

void LoginView::closePopover() {
    // Picker references go before the dismissal, so replies during the fade no longer update the
    // closing picker.
    popoverClosed();
    if (auto popover = std::exchange(m_popoverController, nullptr))
        popover->dismiss(true);
}

void LoginView::popoverClosed() {
    m_selectDepVC.reset();
    m_selectAccTypeVC.reset();
}

void LoginView::LoginAction() {
    // The cover leaves the button free, so that the cancel button beside it stays usable.
    if (m_pending[kLogin])
        return;
    // The first missing item in form order is the one reported.
    const char *refusal = nullptr;
    if (m_form.securitiesName.empty())
        refusal = kNoBrokerText;
    else if (m_form.needSelectDep == "YES" && m_form.departmentName.empty())
        refusal = "请选择地区和营业部！";
    else if (m_form.accountType.empty())
        refusal = "请选择账号类别！";
    else if (m_accountField->text().empty())
        refusal = "请输入账号！";
    else if (m_passwordField->text().empty())
        refusal = "请输入交易密码！";
    if (refusal) {
        Util::ShowInfoBox(refusal);
        return;
    }
    // The typed account enters the form only now, so the login and the stored entry use exactly
    // that text.
    m_form.account = m_accountField->text();
    send(kLogin);
}

void LoginView::areaDepAction() {
    if (m_form.securitiesName.empty()) {
        Util::ShowInfoBox(kNoBrokerText);
        return;
    }
    if (m_form.needSelectDep == "NO") {
        Util::ShowInfoBox("无需选择营业部！");
        return;
    }
    // asked tells whether a reply is now awaited. With areas cached, only the first area's
    // branches are fetched, and only when it has none. With no areas, areas are asked when
    // branches are known to be needed; otherwise account info is asked, which decides that.
    bool asked = false;
    const base::Array *areas = m_traderInfo ? &m_traderInfo->areaDepArray() : nullptr;
    if (areas && !areas->empty()) {
        const base::Array *deps = depsOf((*areas)[0]);
        if (!deps || deps->empty())
            asked = reqAccountDep(0);
    } else {
        asked = ask(m_form.needSelectDep == "YES" ? kArea : kAccountInfo);
    }
    auto picker = base::make<DepListViewController>();
    picker->setTitle("请选择地区和营业部");
    picker->setParentLoginHdl(weakSelf<LoginView>());
    picker->setSelectedAreaName(m_form.areaName);
    picker->setSelectedDepCode(m_form.departmentCode);
    picker->setSelectedDepName(m_form.departmentName);
    if (areas) {
        // The current area is the first whose name matches the form's; its cached branches fill
        // column 1.
        int current = -1;
        for (size_t i = 0; i < areas->size() && current < 0; ++i)
            if (text((*areas)[i]["1296"]) == m_form.areaName)
                current = int(i);
        picker->UpdateAreaArray(*areas, current);
        if (current >= 0)
            if (const base::Array *deps = depsOf((*areas)[size_t(current)]))
                picker->UpdateDepArray(*deps, m_form.departmentCode, current);
    }
    // The alert shows only when a request is actually out, so a picker built from cached data
    // never waits.
    if (asked)
        picker->StartWaitingAlert();
    showPopover(picker, *m_areaDepBtn);
    // Set after showPopover, because its closePopover clears the picker references.
    m_selectDepVC = picker;
}

void LoginView::accountTypeAction() {
    if (m_form.securitiesName.empty()) {
        Util::ShowInfoBox(kNoBrokerText);
        return;
    }
    bool asked = false;
    // Types are asked only when none are cached. checkGate starts no progress bar for them; the
    // picker's alert shows the wait instead.
    if (!m_traderInfo || m_traderInfo->accountTypeArray().empty())
        asked = ask(kAccountType);
    auto picker = base::make<TradeTypeViewController>();
    picker->setTitle("请选择交易类型");
    picker->setParentLoginHdl(weakSelf<LoginView>());
    if (m_traderInfo)
        picker->SetAccountTypeArray(m_traderInfo->accountTypeArray());
    if (asked)
        picker->StartWaitingAlert();
    showPopover(picker, *m_accountTypeBtn);
    m_selectAccTypeVC = picker;
}

bool LoginView::reqAccountDep(int areaIndex) {
    // A second ask for the same area while its request is out just reports waiting. Another area
    // replaces m_reqDepAreaIndex and sends.
    if (m_pending[kDep] && m_reqDepAreaIndex == areaIndex)
        return true;
    m_reqDepAreaIndex = areaIndex;
    send(kDep);
    // send may end the request at once when the area cannot be asked for, so the mark is read
    // again here.
    return m_pending[kDep];
}

// The gate ---------------------------------------------------------------------------------------

bool LoginView::checkGate(Request request) {
    std::string msg;
    // One phone check per connection: a request that finds the form's check still out waits for it
    // and follows its outcome. A second check would fail (the first answer used up its key inputs)
    // and leave the connection without a key.
    int result = TradeDataLayerBase::connectionHolds(kObserverName, TradeNetCodec::kPhoneCheckReply)
                     ? int(TradeDataBase::kCheckingPhone)
                     : TradeDataBase::sharedTradeDataBase()->ConnectAndCheckPhone(
                           std::string(kObserverName), m_form.securitiesName, nullptr, m_form.mobile,
                           m_form.mobileCheckNum, msg);
    // Each state on the way to a ready connection marks the request and waits; only kReady lets
    // send go on now. ContinueReq re-sends when the connection or check answers.
    switch (result) {
    case TradeDataBase::kReady:
    case TradeDataBase::kConnecting:
    case TradeDataBase::kCheckingPhone:
    case TradeDataBase::kDisconnecting:
    case TradeDataBase::kRequestingBrokers:
        // The progress bar starts with a request's first marking, never for account types.
        if (!m_pending[request] && request != kAccountType)
            StartWaiting();
        m_pending[request] = true;
        // A broker-table fetch is handed to the wait, which times it out and re-asks when the link
        // returns.
        if (result == TradeDataBase::kRequestingBrokers)
            m_brokerWait->sent();
        return result == TradeDataBase::kReady;
    default:
        // The connection's own text says why no connection can be made (no broker, no address).
        OnAllReqEnd();
        if (!msg.empty())
            Util::ShowInfoBox(msg);
        return false;
    }
}

bool LoginView::hasPhone() const {
    return !m_form.securitiesName.empty() && !m_form.mobile.empty() && !m_form.mobileCheckNum.empty();
}

bool LoginView::anyPending() const {
    return std::find(std::begin(m_pending), std::end(m_pending), true) != std::end(m_pending);
}

bool LoginView::ask(Request request) {
    // A request already out is not sent twice; the return tells whether one is now awaited.
    if (!m_pending[request])
        send(request);
    return m_pending[request];
}

void LoginView::send(Request request) {
    // Every request but login needs the broker's phone fields; without them nothing is sent or
    // marked.
    if (request != kLogin && !hasPhone())
        return;
    if (!checkGate(request))
        return;
    const base::Ref<TradeNetDataCenter> &net = TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
    TradeRequester me = std::string(kObserverName);
    switch (request) {
    case kLogin:
        // The password is read from the field at send time and never enters m_form, so no stored
        // entry holds it.
        net->RequestUserLogin(me, std::atoi(m_form.accountType.c_str()), m_form.account,
                              m_passwordField->text(), m_form.departmentCode);
        break;
    case kAccountInfo:
        net->RequestAccountInfo(me, m_form.mobile, m_form.mobileCheckNum, 2);
        break;
    case kArea:
        net->RequestAccountArea(me, m_form.mobile);
        break;
    case kDep:
        // A branch request that cannot go out, for a bad index or an area without a code, is ended
        // at once and its picker stops waiting.
        if (!RequestAccountDep(m_reqDepAreaIndex)) {
            endRequest(kDep);
            stopDepPicker();
        }
        break;
    case kAccountType:
        net->RequestLoginMode(me);
        break;
    case kRequestCount:
        break;
    }
}

bool LoginView::RequestAccountDep(int areaIndex) {
    if (!m_traderInfo || areaIndex < 0 || size_t(areaIndex) >= m_traderInfo->areaDepArray().size())
        return false;
    base::Value &area = m_traderInfo->areaDepArray()[size_t(areaIndex)];
    std::string code = text(area["1295"]);
    if (code.empty() || !area.dict())
        return false;
    // HasReq is set at send time, so the picker uses the cached, possibly still empty, branches
    // instead of asking again; depsRefused clears it on a refusal.
    area.dict()->set("HasReq", true);
    TradeDataBase::sharedTradeDataBase()->IO_TradeNetData()->RequestAccountDep(
        std::string(kObserverName), m_form.mobile, code, areaIndex);
    return true;
}

void LoginView::ContinueReq() {
    // Re-sends each marked request in enum order, each through the gate again. A request answered
    // meanwhile is no longer marked.
    for (int request = kLogin; request < kRequestCount; ++request)
        if (m_pending[request])
            send(Request(request));
}

void LoginView::OnAllReqEnd() {
    // Ends every wait together: the marks, the branch area, the progress bar and both pickers'
    // alerts.
    for (bool &pending : m_pending)
        pending = false;
    m_reqDepAreaIndex = -1;
    StopWaiting();
    stopDepPicker();
    stopTypePicker();
}

// The link is back: what waited for the table goes on; with nothing waiting the table is fetched
// all the same, so that the next tap finds it.
void LoginView::askBrokerTableAgain() {
    if (anyPending()) {
        ContinueReq();
        return;
    }
    const base::Ref<NetDataCenter> &quotes = DataBase::sharedDataBase()->IO_NetDataCenter();
    // While the quote centre holds IO_GetSecuritiesAddressRsp, nothing is requested again.
    if (quotes->IO_GetSecuritiesAddressRsp)
        return;
    quotes->RequestSecuritiesAddressInfo(std::string(kObserverName));
    m_brokerWait->sent();
}

void LoginView::brokerTableFailed(const std::string &text) {
    // A failure with nothing waiting is not shown.
    if (!anyPending())
        return;
    OnAllReqEnd();
    Util::ShowInfoBox(text);
}

bool LoginView::endRequest(Request request) {
    // Returns whether the request was marked. The progress bar stops on any answer except account
    // types, even while other requests still wait.
    bool was = m_pending[request];
    m_pending[request] = false;
    if (request == kDep)
        m_reqDepAreaIndex = -1;
    if (was && request != kAccountType)
        StopWaiting();
    return was;
}

// Replies ----------------------------------------------------------------------------------------

void LoginView::TradeLoginNotify(const base::Notification &notification) {
    auto keep = self<LoginView>();
    // Connection notices come first, then trade replies, then quote data; each Proc call's result
    // tells whether to stop here.
    if (TradeDataBase::ProcConnectNotify(notification, *this))
        return;
    if (TradeDataBase::ProcRecvNotify(notification, *this))
        return;
    DataBase::ProcRecvNotify(notification, *this);
}

base::Opt<void> LoginView::OnTradeConnect(bool success, int status) {
    // A connect success or a disconnection report retries what waited, and checkGate reads the
    // connection's state again.
    if (success || status == TradeDataBase::kDisconnected) {
        ContinueReq();
        return {};
    }
    bool waiting = anyPending();
    // A failed attempt moves on to the next trade server while one is left. Only then, or on
    // another failure, do all waits end, and the user is told only if something waited.
    if (status == TradeDataBase::kConnectAttempt &&
        TradeDataBase::sharedTradeDataBase()->connectToNextTradeServer())
        return {};
    OnAllReqEnd();
    if (waiting)
        Util::ShowInfoBox(status == TradeDataBase::kConnectAttempt ? "所有交易服务器连接失败!"
                                                                   : "交易服务器断开!",
                          kErrorTitle);
    return {};
}

base::Opt<void> LoginView::OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                          const std::optional<base::Dict> &params) {
    TradeRspData &rsp = *rspData;
    switch (reqType) {
    case TradeNetCodec::kPhoneCheckReply:
        if (rsp.successRsp()) {
            ContinueReq();
        } else {
            // The failed check took the connection's key with it, and the connection marks it: the
            // next try checks again.
            OnAllReqEnd();
            Util::ShowInfoBox("手机号验证失败！原因：" + rsp.getRspErrMsg().value_or("") +
                              "。\n在“选择券商”中可以进行重新验证！");
        }
        break;
    // Each reply ends its own request first, then its handler reads it.
    case 11100:
        endRequest(kLogin);
        onLogin(rsp);
        break;
    case 13008:
        endRequest(kAccountInfo);
        onAccountInfo(rsp);
        break;
    case 12058:
        endRequest(kArea);
        onAreas(rsp);
        break;
    case 12056:
        endRequest(kDep);
        onDeps(rsp, params);
        break;
    case 12010:
        endRequest(kAccountType);
        onAccountTypes(rsp);
        break;
    default:
        break;
    }
    return {};
}

void LoginView::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &) {
    // Only one quote data type matters here: its arrival ends the broker-table wait, refreshes the
    // broker's cached info and resumes what waited.
    if (reqType != 1003)
        return;
    m_brokerWait->arrived();
    lookUpTraderInfo();
    ContinueReq();
}

void LoginView::onLogin(TradeRspData &rsp) {
    if (!rsp.successRsp()) {
        Util::ShowInfoBox("登录失败 :(\n " + rsp.getRspErrMsg().value_or(""));
        return;
    }
    // With the save switch off, the entry is stored without its account.
    if (!m_isSaveAccount)
        m_form.account.clear();
    SaveCurAccountInfoToAccountsArray();
    auto keep = self<LoginView>();
    close();
    TradeMsgCenter::sharedTradeMsgCenter()->LoginSuccess();
    TradeMsgCenter::EnterTradeBar();
}

void LoginView::SaveCurAccountInfoToAccountsArray() {
    SavedBrokerAccounts accounts = m_accountsArray;
    AccountList::StoreResult result = AccountList::store(accounts, m_selectedAccountIndex, m_form);
    // For example, with nothing selected and a same-branch entry holding "123" while the login
    // kept no account, store returns {-1, false}, and the stored index stays as it was.
    int stored =
        result.inUse >= 0 ? result.inUse : DataManager::sharedDataManager().GetTradeAddedAccountIndex();
    if (!saveAccountsAndIndex(accounts, stored))
        return;
    // The selection follows the store only when both list and index were saved.
    m_selectedAccountIndex = result.inUse;
}

void LoginView::onAccountInfo(TradeRspData &rsp) {
    const base::Ref<TradeNetDataCenter> &net = TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
    bool needDep = false;
    if (rsp.successRsp()) {
        const base::Value *field = rsp.dict().find("32003");
        // A missing field, or any value but 0, means no branch is needed; 0 asks for areas
        // straight away.
        needDep = field && field->intValue() == 0;
        m_form.needSelectDep = needDep ? "YES" : "NO";
        if (m_traderInfo)
            m_traderInfo->setNeedSelectDep(m_form.needSelectDep);
        if (needDep)
            net->RequestAccountArea(std::string(kObserverName), m_form.mobile);
        else
            m_areaDepBtn->setTitle(kNoDepTitle);
    } else {
        tipRefusal(kAccountInfoFailed, rsp);
    }
    // An open branch picker waited for this answer; only the areas now asked for keep it waiting.
    if (!needDep)
        stopDepPicker();
    // Account types are asked after every account-info reply, success or not, directly and without
    // a mark.
    net->RequestLoginMode(std::string(kObserverName));
}

void LoginView::onAreas(TradeRspData &rsp) {
    if (!rsp.successRsp()) {
        stopDepPicker();
        tipRefusal(kAreasFailed, rsp);
        return;
    }
    if (!m_traderInfo) {
        stopDepPicker();
        return;
    }
    base::Array &areas = m_traderInfo->areaDepArray();
    // The cache empties before the table is read, so a reply without a table leaves no areas.
    areas.clear();
    std::optional<base::Array> table = rows(rsp);
    if (!table) {
        if (m_selectDepVC)
            m_selectDepVC->UpdateAreaArray(areas, -1);
        stopDepPicker();
        return;
    }
    // With no saved area the first row is current. Otherwise it is the first row whose name
    // matches, or -1 when none does, in which case no branches are asked.
    int current = m_form.areaName.empty() ? 0 : -1;
    for (const base::Value &row : *table) {
        // Each area starts with no cached branches and not asked for.
        base::Dict area = row.dict() ? *row.dict() : base::Dict();
        area.set("DepArray", base::Array());
        area.set("HasReq", false);
        if (current < 0 && text(area.get("1296")) == m_form.areaName)
            current = int(areas.size());
        areas.add(area);
    }
    bool askedDeps = RequestAccountDep(current);
    if (m_selectDepVC)
        m_selectDepVC->UpdateAreaArray(areas, table->empty() ? -1 : current);
    if (!askedDeps)
        stopDepPicker();
}

void LoginView::onDeps(TradeRspData &rsp, const std::optional<base::Dict> &params) {
    // The area is found by the reply's "AreaIndex"; a missing value gives -1, which drops the
    // reply.
    int index = params && params->has("AreaIndex") ? int(params->get("AreaIndex").intValue()) : -1;
    if (!rsp.successRsp()) {
        depsRefused(index);
        tipRefusal(kDepsFailed, rsp);
        return;
    }
    if (!m_traderInfo || index < 0 || size_t(index) >= m_traderInfo->areaDepArray().size()) {
        stopDepPicker();
        return;
    }
    base::Array &areas = m_traderInfo->areaDepArray();
    base::Array deps = rows(rsp).value_or(base::Array());
    if (base::Dict *area = areas[size_t(index)].dict())
        area->set("DepArray", deps);
    // With no area chosen yet, area 0 and its first branch become the choice. An area 0 without
    // branches shows a placeholder name and clears the code.
    if (m_form.areaName.empty()) {
        m_form.areaName = text(areas[0]["1296"]);
        const base::Array *first = depsOf(areas[0]);
        if (first && !first->empty()) {
            m_form.departmentName = text((*first)[0]["1006"]);
            m_form.departmentCode = text((*first)[0]["1005"]);
        } else {
            m_form.departmentName = "(无)";
            m_form.departmentCode.clear();
        }
        SetAreaDepartmentBtnName(m_form.areaName, m_form.departmentName);
    }
    if (m_selectDepVC)
        m_selectDepVC->UpdateDepArray(deps, m_form.departmentCode, index);
}

// The area's branches were refused: choosing the area again asks for them again.
void LoginView::depsRefused(int areaIndex) {
    stopDepPicker();
    if (!m_traderInfo || areaIndex < 0 || size_t(areaIndex) >= m_traderInfo->areaDepArray().size())
        return;
    if (base::Dict *area = m_traderInfo->areaDepArray()[size_t(areaIndex)].dict())
        area->set("HasReq", false);
}

void LoginView::tipRefusal(const char *what, const TradeRspData &rsp) {
    Util::ShowTipBox(TradeDataLayerBase::failureText(what, rsp.getRspErrMsg().value_or("")));
}

void LoginView::onAccountTypes(TradeRspData &rsp) {
    if (!rsp.successRsp()) {
        stopTypePicker();
        tipRefusal(kAccountTypesFailed, rsp);
        return;
    }
    if (!m_traderInfo) {
        stopTypePicker();
        return;
    }
    base::Array &types = m_traderInfo->accountTypeArray();
    types.clear();
    std::optional<base::Array> table = rows(rsp);
    // A reply without a table leaves the cache and the picker empty, but the form's chosen type is
    // untouched.
    if (!table) {
        if (m_selectAccTypeVC)
            m_selectAccTypeVC->UpdateAccountTypeArray(types);
        return;
    }
    for (const base::Value &row : *table)
        types.add(row);
    if (m_selectAccTypeVC)
        m_selectAccTypeVC->UpdateAccountTypeArray(types);
    // A chosen type is kept. Otherwise the first row's "1021" becomes it, or the button shows a
    // placeholder when the table is empty.
    if (!m_form.accountType.empty())
        return;
    if (types.empty()) {
        SetAccountTypeBtnName("(无)");
        return;
    }
    m_form.accountType = text(types[0]["1021"]);
    SetAccountTypeBtnName(TradeInterface::getAccountTypeName(std::atoi(m_form.accountType.c_str())));
}

// Waiting ----------------------------------------------------------------------------------------

bool LoginView::isWaiting() const {
    // The bar's presence in this view is the wait's only state, so StartWaiting and StopWaiting
    // can each be called any number of times.
    return m_progressWaitingView->superview() == this;
}

void LoginView::StartWaiting() {
    if (isWaiting())
        return;
    // The cover goes in first and the bar on top of it.
    addSubview(m_coveredView);
    addSubview(m_progressWaitingView);
    m_progressWaitingView->StartAnimating();
}

void LoginView::stopDepPicker() {
    if (m_selectDepVC)
        m_selectDepVC->StopWaitingAlert();
}

void LoginView::stopTypePicker() {
    if (m_selectAccTypeVC)
        m_selectAccTypeVC->StopWaitingAlert();
}

void LoginView::StopWaiting() {
    if (!isWaiting())
        return;
    m_progressWaitingView->StopAnimating();
    m_progressWaitingView->removeFromSuperview();
    m_coveredView->removeFromSuperview();
}
