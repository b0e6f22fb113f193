/*
 * Runs a home page web panel. setUp builds a browser and a state line over the same frame, then
 * asks the data center for a user key. DataPoolCallBack turns the key reply into the page address
 * and hands it to the browser. keyState_ follows the request through asked, answered, failed and
 * link lost, and its onChange hook redraws the line. A connect-status notification drives
 * linkChanged. Each load the browser starts is stored in curUrl_, which hides the line for good
 * and is passed to subclasses through loadDecided.
 */
#include "Module/FrontPage/HomeWebPanel.h"

#include "Common/ServerConfig.h"
#include "DataBase/DataBase.h"
#include "DataBase/NetData/NetDataCenter.h"
#include "base/NotificationCenter.h"
#include "gfx/Font.h"

#include <cctype>

HomeWebPanel::HomeWebPanel(gfx::Rect frame, std::string pageQuery, gfx::Rect browserFrame)
    : ui::View(frame), pageQuery_(std::move(pageQuery)), browserFrame_(browserFrame) {
    setBackgroundColor(gfx::Color::clear());
    opaque = false;
}

HomeWebPanel::~HomeWebPanel() {
    base::NotificationCenter::shared().removeObserver(this);
}

void HomeWebPanel::setUp() {
    ui::View::setUp();
    contentWebView_ = base::make<WebTabView>(browserFrame_);
    // Weak, so the browser does not keep the panel alive.
    contentWebView_->delegate = weakSelf<HomeWebPanel>();
    addSubview(contentWebView_);
    pageStateLabel_ = base::make<ui::Label>(browserFrame_);
    pageStateLabel_->setBackgroundColor(gfx::Color::clear());
    pageStateLabel_->setTextColor(gfx::Color::lightGray());
    pageStateLabel_->setFont(gfx::Font::system(PageStateFontSize));
    pageStateLabel_->setTextAlignment(gfx::Align::Center);
    // The label is added after the browser in the same frame, so it draws on top, and touches pass
    // through it to the browser.
    pageStateLabel_->userInteractionEnabled = false;
    addSubview(pageStateLabel_);
    base::Weak<HomeWebPanel> weak = weakSelf<HomeWebPanel>();
    keyState_.onChange = [weak](ListPageState) {
        if (auto alive = weak.lock())
            alive->showPageState();
    };
    base::NotificationCenter::shared().addObserver(
        weak, DataBase::CommonNotify, [weak](const base::Notification &n) {
            // CommonNotify also carries other events; only those with a connect status reach
            // linkChanged.
            base::Value status = n.userInfo.get("HQConnectStatus");
            if (auto alive = weak.lock(); alive && !status.isNull())
                alive->linkChanged(status.boolValue());
        });
    requestUserKey();
    showPageState();
}

void HomeWebPanel::requestUserKey() {
    // Keeps one key request in flight; a call made while the state is Loading is dropped.
    if (keyState_.state() == ListPageState::Loading)
        return;
    if (const base::Ref<DataBase> &db = DataBase::sharedDataBase())
        if (auto center = db->IO_NetDataCenter()) {
            center->RequestWebPower(self<HomeWebPanel>());
            // The state is marked asked only once a request really went out; without a database or
            // data center it is left as it was.
            keyState_.asked();
        }
}

// A key on its way went with the link, also when the link came back without a word of its loss
// (a new login); a blank panel asks for its key again once the link is back.
void HomeWebPanel::linkChanged(bool up) {
    keyState_.linkLost();
    if (up && !hasPage())
        requestUserKey();
}

void HomeWebPanel::showPageState() {
    ListPageState state = keyState_.state();
    bool failed = state == ListPageState::Failed || state == ListPageState::Empty;
    pageStateLabel_->setText(failed ? KeyFailedText : FirstPageState::text(state));
    pageStateLabel_->setHidden(hasPage() || !waitsForFirstPage(state));
}

std::string HomeWebPanel::percentEncoded(const std::string &text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Example: "a b/" becomes "a%20b%2F". Because c is unsigned, each UTF-8 byte above 0x7F is
        // encoded on its own.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HomeWebPanel::pageAddress(const std::string &userKey) const {
    return ServerConfig::urlFor(ServerConfig::NewsServerKey,
                                std::string(PanelPath) + pageQuery_ + percentEncoded(userKey));
}

void HomeWebPanel::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (reqType != WebPowerType || !params)
        return;
    base::Value held = params->get("rspDict");
    const base::Dict *reply = held.dict();
    // A missing reply dictionary or any other sub-type counts as an answer without a key.
    if (!reply || !reply->has("subType") || reply->get("subType").intValue() != UserKeySubType) {
        keyState_.answered(false);
        return;
    }
    std::string address = pageAddress(reply->get("userKey").stringValue());
    if (!address.empty())
        contentWebView_->setContentURL(address);
    // An empty address from urlFor is recorded as a failed answer, and the browser is left as it
    // is.
    keyState_.answered(!address.empty());
}

base::Opt<void> HomeWebPanel::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &) {
    if (reqType == WebPowerType)
        keyState_.failed();
    return {};
}

base::Opt<bool> HomeWebPanel::webViewShouldStartLoad(ui::WebView &webView, const base::Url &url,
                                                     ui::NavigationType type) {
    // Stored before showPageState so the first load hides the line, and before loadDecided so
    // subclasses see the new address. Every load is allowed to start.
    curUrl_ = url.absoluteString();
    showPageState();
    loadDecided(webView, type);
    return true;
}
