/*
 * Fills the login panel from the saved user configuration, sends button taps and DataBase login
 * statuses to the account or the free login, and hides or shows the panel around each attempt.
 * setUp registers the status observer and then builds the subviews, so TryDirectLogin can only run
 * after setUp has filled the fields. The observer and every button action capture only a weak
 * reference, so a destroyed panel is never called. A login has two stages: the login call's
 * immediate result goes to loginStarted, and the final outcome comes later as a notification that
 * ends in DidLoginSuccess or DidLoginFail.
 */
#include "MainLoginView.h"

#include "Common/Util.h"
#include "Common/UtilUI.h"
#include "DataBase/DataBase.h"
#include "EncryptorAES.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "gfx/Font.h"
#include "ui/Alert.h"

namespace {

// A saved text of the user configuration, deciphered; empty when absent, empty or not decipherable.
std::string savedText(const char *key) {
    // An empty stored text returns at once without deciphering. A decipher that yields no value
    // also gives an empty string, so callers cannot tell an absent entry from an unreadable one.
    std::string stored = DataManager::sharedDataManager().gUserConfigDict.get(key).stringValue();
    if (stored.empty())
        return {};
    return EncryptorAES::decryptBase64String(stored, EncryptorAES::LoginKeyString).value_or("");
}

base::Ref<ui::Button> panelButton(gfx::Rect frame, int tag, const char *title) {
    auto button = ui::Button::custom(frame);
    button->tag = tag;
    button->titleLabel().setFont(gfx::Font::boldSystem(18));
    button->setTitle(title);
    button->setBackgroundImage(gfx::Image::named("login_button.png"));
    return button;
}

} // namespace

MainLoginView::MainLoginView(gfx::Rect frame) : ui::View(frame) {}

void MainLoginView::setUp() {
    ui::View::setUp();
    // Both the observer and the lambda hold the panel weakly. A status posted while the panel is
    // being destroyed finds nothing to lock and is dropped.
    base::Weak<MainLoginView> weak = weakSelf<MainLoginView>();
    base::NotificationCenter::shared().addObserver(weak, DataBase::LoginLevel2AccountNotify,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           alive->LoginLevel2AccountNotify(n);
                                                   });
    build();
}

MainLoginView::~MainLoginView() {
    // Removes every registration of this panel, so no later post reaches a freed object.
    base::NotificationCenter::shared().removeObserver(this);
}

void MainLoginView::build() {
    // The artwork comes when the panel first shows (showPanel).
    background_ = base::make<ui::ImageView>(gfx::Rect{0, 0, 1024, 768}, nullptr);
    addSubview(background_);

    nameField_ = base::make<ui::TextField>(gfx::Rect{402, 198, 267, 25});
    nameField_->setBackgroundColor(gfx::Color::clear());
    nameField_->setText(savedText("MainLoginName"));
    addSubview(nameField_);
    pwdField_ = base::make<ui::TextField>(gfx::Rect{402, 243, 267, 25});
    pwdField_->setBackgroundColor(gfx::Color::clear());
    pwdField_->setSecureTextEntry(true);
    pwdField_->setText(savedText("MainLoginPwd"));
    addSubview(pwdField_);

    checkButton_ = ui::Button::custom({551, 295, 19, 19});
    checkButton_->tag = SavePwdTag;
    // This must be read before showCheck, which draws the box from this flag.
    checkPwdStatus_ = DataManager::sharedDataManager().gUserConfigDict.get("IsSaveMainLoginPwd").boolValue();
    showCheck();
    regButton_ = panelButton({369, 339, 120, 39}, FreeLoginTag, "免费使用");
    loginButton_ = panelButton({539, 339, 120, 39}, AccountLoginTag, "登录");
    base::Weak<MainLoginView> weak = weakSelf<MainLoginView>();
    // Each action captures only the tag and a weak view. The tap then goes through
    // mainLoginAction, which chooses the action by that tag.
    for (const base::Ref<ui::Button> &button : {checkButton_, regButton_, loginButton_}) {
        int tag = button->tag;
        button->addTarget(base::Action("mainLoginAction:",
                                       [weak, tag](base::Object *) {
                                           if (auto alive = weak.lock())
                                               alive->mainLoginAction(tag);
                                       }),
                          ui::TouchUpInside);
        addSubview(button);
    }
}

void MainLoginView::showCheck() {
    checkButton_->setBackgroundImage(checkPwdStatus_ ? gfx::Image::named("login_checked.png") : nullptr);
}

void MainLoginView::TryDirectLogin() {
    base::Value autoLogin = DataManager::sharedDataManager().gUserConfigDict.get("IsAutoMainLogin");
    // An unset key counts as on: a configuration that never stored IsAutoMainLogin still logs in
    // by itself once both fields are filled.
    bool autoOn = autoLogin.isNull() || autoLogin.boolValue();
    if (autoOn && !nameField_->text().empty() && !pwdField_->text().empty()) {
        showPanel(false);
        reqLoginLevel2Account();
    } else if (!isRelogin && nameField_->text().empty()) {
        showPanel(false);
        reqLoginWithoutAccount();
    } else {
        showPanel(true);
    }
}

// A start that logs in by itself keeps the panel hidden until the login ends: its full-screen
// artwork is read only once the panel shows, so that the splash's first frame never waits for it.
void MainLoginView::showPanel(bool shown) {
    // The image is loaded only on the first show. Later shows reuse it, and hiding never loads it.
    if (shown && !background_->image())
        background_->setImage(UtilUI::imageNamed("login_bg.png"));
    setHidden(!shown);
}

void MainLoginView::mainLoginAction(int tag) {
    switch (tag) {
    case SavePwdTag:
        // The toggle changes only the flag in memory. Nothing is saved until DidLoginSuccess
        // passes this flag to SaveLoginNamePwd.
        checkPwdStatus_ = !checkPwdStatus_;
        showCheck();
        break;
    case FreeLoginTag:
        reqLoginWithoutAccount();
        break;
    case AccountLoginTag:
        reqLoginLevel2Account();
        break;
    default:
        break;
    }
}

void MainLoginView::reqLoginLevel2Account() {
    // The panel is shown before the message so the user can fill the field. No connection is
    // attempted.
    if (Util::isEmptyStr(nameField_->text())) {
        showPanel(true);
        Util::ShowInfoBox(NoNameText, ErrorTitle);
        return;
    }
    if (Util::isEmptyStr(pwdField_->text())) {
        showPanel(true);
        Util::ShowInfoBox(NoPasswordText, ErrorTitle);
        return;
    }
    // isRelogin goes to DataBase with the credentials, and the returned code decides whether the
    // panel stays up.
    loginStarted(DataBase::sharedDataBase()->ConnectAndLoginLevel2Account(self(), nameField_->text(),
                                                                          pwdField_->text(), isRelogin));
}

void MainLoginView::reqLoginWithoutAccount() {
    loginStarted(DataBase::sharedDataBase()->ConnectAndLoginWithoutAccount(self(), isRelogin));
}

void MainLoginView::loginStarted(int32_t result) {
    // Only these two codes count as immediate failures. Any other value, zero included, hides the
    // panel until a status notification arrives.
    if (result == -1 || result == -2) {
        showPanel(true);
        Util::ShowInfoBox(result == -1 ? NavServerFailText : HQServerFailText, ErrorTitle);
        return;
    }
    showPanel(false);
}

void MainLoginView::LoginLevel2AccountNotify(const base::Notification &notification) {
    // A status value outside these four cases leaves the panel and the saved settings unchanged.
    switch (notification.userInfo.get(DataBase::LoginLevel2AccountStatus).intValue()) {
    case DataBase::LoginFinished:
        DidLoginSuccess();
        break;
    case DataBase::AccountRejected:
        DidLoginFail(AccountRefusedText);
        break;
    case DataBase::HQServerConnectFailed:
        DidLoginFail(HQServerFailText);
        break;
    case DataBase::NavigationFailed:
        DidLoginFail(NavServerFailText);
        break;
    default:
        break;
    }
}

void MainLoginView::DidLoginSuccess() {
    // Reconnecting goes on after a failed login and may complete it: the failure told is past.
    if (auto alert = failureAlert_.lock(); alert && alert->isVisible())
        alert->dismiss(alert->cancelIndex(), false);
    DataManager &manager = DataManager::sharedDataManager();
    manager.SaveLoginNamePwd(nameField_->text(), pwdField_->text(), checkPwdStatus_);
    manager.SetAutoLogin(true);
    if (auto listener = delegate.lock())
        listener->ReturnLoginSuccess(isRelogin);
}

void MainLoginView::DidLoginFail(const std::string &message) {
    // The account is cleared before the panel reappears, so the next attempt starts without it.
    DataBase::sharedDataBase()->IO_NetDataCenter()->ClearLevel2Account();
    showPanel(true);
    auto alert = base::make<ui::Alert>(ErrorTitle, message, base::Weak<ui::AlertDelegate>(), "关闭",
                                       std::vector<std::string>{});
    alert->show();
    // The alert is held weakly, so its lifetime is its own. A dismissed alert simply fails to lock
    // in DidLoginSuccess.
    failureAlert_ = alert;
}
