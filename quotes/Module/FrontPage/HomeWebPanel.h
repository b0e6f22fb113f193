#pragma once

#include "DataBase/NetData/QuoteRequestRecord.h"
#include "Module/DetailShowPanel/WebTabView.h"
#include "Module/StockDataBaseMgnt/FirstPageState.h"
#include "ui/Label.h"

#include <optional>
#include <string>

// What the web panels of the home page share: each shows an analysis page of the news host under
// "/dbui/ipad/", whose address carries a short-lived user key that the quote server hands out
// (message 2972). The panel asks for a key when it is made and whenever its owner asks it to return
// to its own page; each key reply with the key sub-type loads the panel's page with that key,
// percent-encoded in the query. Any other reply, an empty one included, leaves the browser as it
// is. Every load the browser starts is recorded in curUrl, so that a re-selection of the tab can
// tell whether the user left the panel's own pages.
//
// Until its first page has been handed to the browser the panel is blank, and a line over it says
// why: the key is on its way, the link to the quote server is down (the key is asked for again
// when the link is back), or the key request failed or came without a key (asked for again when
// the tab is selected again). One key request at a time is on its way.
class HomeWebPanel : public ui::View, public DataPoolDelegate, public WebTabViewDelegate {
public:
    static constexpr int WebPowerType = 2972;
    static constexpr int UserKeySubType = 119;
    static constexpr const char *PanelPath = "/dbui/ipad/";
    // The line of a blank panel whose key request failed or came without a key.
    static constexpr const char *KeyFailedText = "页面加载失败，请重新选择本栏目";
    static constexpr float PageStateFontSize = 16;

    ~HomeWebPanel() override;

    // The tab was selected again; each panel decides between a reload and a fresh key.
    virtual void reloadCurrentWebPage() = 0;

    void DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) override;
    base::Opt<void> DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) override;
    base::Opt<bool> webViewShouldStartLoad(ui::WebView &webView, const base::Url &url,
                                           ui::NavigationType type) override;

    // The news host's address of the panel's page for the key.
    std::string pageAddress(const std::string &userKey) const;
    // The text with every byte but letters, digits and "-._~" as %XX.
    static std::string percentEncoded(const std::string &text);

    WebTabView &contentWebView() { return *contentWebView_; }
    const std::optional<std::string> &curUrl() const { return curUrl_; }
    // The line shown over a blank panel.
    const ui::Label &pageStateLabel() const { return *pageStateLabel_; }

protected:
    // `pageQuery` is the query before the key, "?r=zttz&userkey=" for example.
    HomeWebPanel(gfx::Rect frame, std::string pageQuery, gfx::Rect browserFrame);
    void setUp() override;

    // Asks the quote server for a fresh key, unless one is on its way; the reply loads the page.
    void requestUserKey();
    // Called after curUrl took the address of a load the browser is about to start.
    virtual void loadDecided(ui::WebView &webView, ui::NavigationType type) { (void)webView, (void)type; }

private:
    bool hasPage() const { return curUrl_.has_value(); }
    void linkChanged(bool up);
    void showPageState();

    std::string pageQuery_;
    gfx::Rect browserFrame_;
    base::Ref<WebTabView> contentWebView_;
    std::optional<std::string> curUrl_;
    FirstPageState keyState_;
    base::Ref<ui::Label> pageStateLabel_;
};
