/*
 * Drives the front page's web panels against a running nginx and the loopback quote server,
 * checking which address each panel loads, when a key request goes out and what the line over a
 * blank panel says. Each test calls show() from the FrontPageTest fixture and then steers panels
 * through chooseTab, reloadCurrentWebPage and direct loads into their web views. serverKey() sends
 * a key request of its own and settles, so every test that counts key requests calls
 * forgetRequests() after reading the key, or reads the key only once counting is done.
 */
#include "FrontPageFixture.h"

#include "Common/ServerConfig.h"
#include "base/Log.h"

namespace frontpage {

namespace {

using Tab = FrontPageViewController::Tab;
using KeyReply = peers::QuoteServer::UserKeyReply;

// The analysis and home pages come from nginx; the key from the loopback quote server, whose keys
// hold "&" and a blank.
class WebPanelsTest : public FrontPageTest {
protected:
    // Every test here loads pages from nginx, so a stopped server fails each test at the start
    // instead of midway.
    void SetUp() override { ASSERT_TRUE(nginx().running()); }

    // A reference dynamic_cast throws std::bad_cast when the tab at `tag` is not a HomeWebPanel,
    // so a wrong tag fails loudly rather than giving a null panel.
    HomeWebPanel &panel(int tag) { return dynamic_cast<HomeWebPanel &>(*screen->tabView(tag)); }
    // The line over a blank panel, "" while hidden.
    static std::string blankLine(const HomeWebPanel &panel) {
        const ui::Label &line = panel.pageStateLabel();
        // A hidden label yields "" whatever text it still holds, so a test comparing with ""
        // checks that the line is hidden.
        return line.isHidden() ? "" : line.text();
    }
    void choose(int tag) {
        chooseTab(tag);
        // An ASSERT inside a void helper only returns from the helper, so a caller of choose()
        // goes on even when the page never came.
        ASSERT_TRUE(waitForPage(panel(tag).contentWebView()));
    }
    // The key the server gives the market account.
    std::string serverKey() {
        // Each call sends a fresh request through the net data center and waits for it, so it adds
        // one to the key request count.
        const base::Value dict = lastKeyReply();
        return dict["userKey"].stringValue();
    }
    base::Value lastKeyReply() {
        auto requester = base::make<coordinator::RecordingRequester>();
        db->IO_NetDataCenter()->RequestWebPower(requester);
        settle();
        // The first recorded reply is used; no reply at all gives a default base::Value.
        return requester->replies.empty() ? base::Value() : requester->replies[0]->get("rspDict");
    }
    // Follows the page's link whose address ends with `tail` as a tap does.
    bool tapLink(WebTabView &tab, const std::string &tail) {
        ui::WebView &web = tab.contentWebView();
        web.layoutIfNeeded();
        // The first link whose absolute address ends with `tail` is tapped; later matches are
        // ignored.
        for (const ui::WebView::Link &link : web.links()) {
            const std::string &address = link.url.absoluteString();
            // The size check keeps `address.size() - tail.size()` from wrapping below zero;
            // compare() returns nonzero on any difference, so only an exact suffix gets past, e.g.
            // ".../news/jrtt/1.html" for the tail "/jrtt/1.html".
            if (address.size() < tail.size() ||
                address.compare(address.size() - tail.size(), tail.size(), tail))
                continue;
            // The link's frame is converted out of the web view with a null target view and tapped
            // at its centre: a frame at x 100 with width 40 is tapped at x 120.
            gfx::Rect r = web.convert(link.frame, nullptr);
            app.tap({r.x() + r.width() / 2, r.y() + r.height() / 2});
            // Pending work runs before returning so the tap's navigation has started when the
            // caller waits for the page.
            app.runPending();
            return true;
        }
        // No matching link: nothing is tapped, and callers assert on the result.
        return false;
    }
};

TEST_F(WebPanelsTest, EachPanelLoadsItsPageWithThePercentEncodedKey) {
    // Both "&" and the blank are encoded, the two characters the server's keys hold.
    EXPECT_EQ(HomeWebPanel::percentEncoded("a&b c"), "a%26b%20c");
    show();
    std::string key = serverKey();
    // The address checks below only test encoding if the key really holds these characters.
    ASSERT_NE(key.find("&k "), std::string::npos);
    std::string encoded = HomeWebPanel::percentEncoded(key);
    ASSERT_TRUE(waitForPage(screen->synView()->contentWebView()));
    // The home view's address carries only the userkey query.
    EXPECT_EQ(shownAddress(screen->synView()->contentWebView()), newsUrl("/dbui/ipad/?userkey=" + encoded));
    struct Case {
        int tag;
        const char *query;
    } cases[] = {{Tab::SubjectTab, "?r=zttz&userkey="},
                 {Tab::DiscoverTab, "?r=jzfx.first&userkey="},
                 {Tab::ProfitTab, "?r=yzyq.consistencylist&userkey="}};
    // Each analysis tab loads on its first selection, and curUrl() agrees with what the browser
    // shows.
    for (const Case &c : cases) {
        choose(c.tag);
        EXPECT_EQ(shownAddress(panel(c.tag).contentWebView()),
                  newsUrl(std::string("/dbui/ipad/") + c.query + encoded));
        EXPECT_EQ(*panel(c.tag).curUrl(), shownAddress(panel(c.tag).contentWebView()));
    }
}

TEST_F(WebPanelsTest, ReselectingReloadsOrFetchesAKeyByWhereTheBrowserIs) {
    // With an empty key reply every panel stays blank with KeyFailedText, which the "no page"
    // cases below need.
    quotes.setUserKeyReply(KeyReply::Empty); // the panels stay without a page at first
    show();
    chooseTab(Tab::DiscoverTab);
    settle();
    quotes.setUserKeyReply(KeyReply::Key);
    // Both keys are read before the loop's forgetRequests(), so these requests never enter a
    // case's count.
    std::string index =
        newsUrl("/dbui/ipad/?r=jzfx.first&userkey=" + HomeWebPanel::percentEncoded(serverKey()));
    std::string home = newsUrl("/dbui/ipad/?userkey=" + HomeWebPanel::percentEncoded(serverKey()));
    struct Case {
        const char *name;
        int tag;
        std::string at; // "" for no page yet
        bool key;       // a fresh key, else a reload of the page shown
        std::string after;
    } cases[] = {
        {"home, no page", Tab::HomeTab, "", true, home},
        {"home, off the panel path", Tab::HomeTab, newsUrl("/wap/data/ipad/news/jrtt/1.html"), false,
         newsUrl("/wap/data/ipad/news/jrtt/1.html")},
        {"home, on the panel path", Tab::HomeTab, newsUrl("/dbui/ipad/?r=zttz.detail&id=1"), true, home},
        {"analysis, no page", Tab::DiscoverTab, "", true, index},
        {"analysis, detail page", Tab::DiscoverTab, newsUrl("/dbui/ipad/?r=jzfx.yxgs&id=3"), false,
         newsUrl("/dbui/ipad/?r=jzfx.yxgs&id=3")},
        {"analysis, index page", Tab::DiscoverTab, newsUrl("/dbui/ipad/?r=jzfx.first"), true, index},
        {"analysis, elsewhere", Tab::DiscoverTab, newsUrl("/wap/data/ipad/news/jrtt/1.html"), true, index},
    };
    // The cases show the rule: the home panel takes a fresh key when blank or on the "/dbui/ipad/"
    // path and reloads anywhere else; the analysis panel reloads only on a detail page and takes a
    // fresh key everywhere else. A tab's "" case has to come first, since each later case leaves a
    // page loaded.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HomeWebPanel &p = panel(c.tag);
        if (!c.at.empty()) {
            // Loading the address straight into the web view puts the browser there without any
            // key request.
            p.contentWebView().setContentURL(c.at);
            ASSERT_TRUE(waitForPage(p.contentWebView()));
        } else {
            ASSERT_FALSE(p.curUrl().has_value());
            EXPECT_EQ(blankLine(p), HomeWebPanel::KeyFailedText);
        }
        // Requests are forgotten just before the reload so the count holds only what the reload
        // sends.
        forgetRequests();
        p.reloadCurrentWebPage();
        settle();
        ASSERT_TRUE(waitForPage(p.contentWebView()));
        EXPECT_EQ(keyRequests(), c.key ? 1u : 0u);
        EXPECT_EQ(shownAddress(p.contentWebView()), c.after);
        // Once a page has loaded, the state line is hidden.
        EXPECT_EQ(blankLine(p), "");
    }
}

TEST_F(WebPanelsTest, PanelsMadeWhileTheLinkIsDownSaySoAndLoadOnceItIsBack) {
    // The lambda reads the connection each time it is called, so pumpUntil and runUntil see it
    // change.
    auto linkUp = [&] { return db->isHQConnected(); };
    quotes.closeConnection();
    // The panels are made only after the app sees the link down, so all of them start offline.
    ASSERT_TRUE(pumpUntil([&] { return !linkUp(); }));
    show();
    const int analysisTabs[] = {Tab::SubjectTab, Tab::DiscoverTab, Tab::ProfitTab};
    for (int tag : analysisTabs) {
        chooseTab(tag);
        // Reselecting while offline loads nothing and leaves the offline line.
        panel(tag).reloadCurrentWebPage(); // selected again: still nothing to load with
        EXPECT_FALSE(panel(tag).curUrl().has_value()) << tag;
        EXPECT_EQ(blankLine(panel(tag)), FirstPageState::OfflineText) << tag;
    }
    EXPECT_EQ(blankLine(*screen->synView()), FirstPageState::OfflineText);

    forgetRequests();
    // Waits for the reconnection, with 60 as the bound given to runUntil.
    ASSERT_TRUE(runUntil(linkUp, 60));
    settle();
    // Four requests: the three analysis panels and the home view, one each.
    EXPECT_EQ(keyRequests(), 4u); // each blank panel once, the home page's included
    std::string key = HomeWebPanel::percentEncoded(serverKey());
    const std::pair<int, std::string> pages[] = {{Tab::SubjectTab, "?r=zttz&userkey="},
                                                 {Tab::DiscoverTab, "?r=jzfx.first&userkey="},
                                                 {Tab::ProfitTab, "?r=yzyq.consistencylist&userkey="}};
    for (const auto &[tag, query] : pages) {
        ASSERT_TRUE(waitForPage(panel(tag).contentWebView()));
        EXPECT_EQ(shownAddress(panel(tag).contentWebView()), newsUrl("/dbui/ipad/" + query + key));
        EXPECT_EQ(blankLine(panel(tag)), "") << tag;
    }
    ASSERT_TRUE(waitForPage(screen->synView()->contentWebView()));
    EXPECT_EQ(blankLine(*screen->synView()), "");
}

// A failed key request shows KeyFailedText, a retry shows LoadingText, and retries sent while one
// is pending do not add requests.
TEST_F(WebPanelsTest, AKeyRequestThatFailsIsSaidAndAskedAgainOnReselectionOneAtATime) {
    quotes.setUserKeyReply(KeyReply::Empty);
    show();
    chooseTab(Tab::SubjectTab);
    HomeWebPanel &p = panel(Tab::SubjectTab);
    EXPECT_EQ(blankLine(p), HomeWebPanel::KeyFailedText);

    // Asked again, and the coordinator ends the request without an answer.
    p.reloadCurrentWebPage();
    EXPECT_EQ(blankLine(p), FirstPageState::LoadingText);
    // Ending the request through DataPoolFailed with a null argument stands for the coordinator
    // giving up; the line goes back from loading to key failed.
    p.DataPoolFailed(HomeWebPanel::WebPowerType, nullptr);
    EXPECT_EQ(blankLine(p), HomeWebPanel::KeyFailedText);
    // The retry's real reply is let in before requests are forgotten, so it does not reach the
    // count below.
    settle();

    // Selected twice while the key is on its way: one request.
    quotes.setUserKeyReply(KeyReply::Key);
    forgetRequests();
    p.reloadCurrentWebPage();
    // The second reload comes while the first one's request is still pending and sends nothing
    // more.
    p.reloadCurrentWebPage();
    ASSERT_TRUE(waitForPage(p.contentWebView()));
    EXPECT_EQ(keyRequests(), 1u);
    EXPECT_EQ(shownAddress(p.contentWebView()),
              newsUrl("/dbui/ipad/?r=zttz&userkey=" + HomeWebPanel::percentEncoded(serverKey())));
    EXPECT_EQ(blankLine(p), "");
}

TEST_F(WebPanelsTest, AReplyWithoutAKeyLeavesTheBrowser) {
    show();
    SynthesizedView &syn = *screen->synView();
    ASSERT_TRUE(waitForPage(syn.contentWebView()));
    std::string shown = shownAddress(syn.contentWebView());
    // Each of these replies still costs one request, but the browser neither starts loading nor
    // moves, and curUrl() keeps the shown address.
    for (KeyReply reply : {KeyReply::OtherSubType, KeyReply::Empty}) {
        quotes.setUserKeyReply(reply);
        forgetRequests();
        syn.reloadCurrentWebPage();
        settle();
        EXPECT_EQ(keyRequests(), 1u);
        EXPECT_FALSE(syn.contentWebView().contentWebView().isLoading());
        EXPECT_EQ(shownAddress(syn.contentWebView()), shown);
        EXPECT_EQ(*syn.curUrl(), shown);
    }
}

TEST_F(WebPanelsTest, OnlyATappedHeadlineLinkOfTheWholeAddressOpensTheNewsTab) {
    show();
    WebTabView &browser = screen->synView()->contentWebView();
    ASSERT_TRUE(waitForPage(browser));
    std::string home = shownAddress(browser);
    // The same page by a program's load, or with another query by a tap, loads as any other.
    browser.setContentURL(newsUrl(SynthesizedView::HeadlinePage));
    ASSERT_TRUE(waitForPage(browser));
    EXPECT_EQ(shownAddress(browser), newsUrl(SynthesizedView::HeadlinePage));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    browser.setContentURL(home);
    ASSERT_TRUE(waitForPage(browser));
    // A tapped link to another page loads in place, also without switching tabs.
    ASSERT_TRUE(tapLink(browser, "/jrtt/1.html"));
    ASSERT_TRUE(waitForPage(browser));
    EXPECT_EQ(shownAddress(browser), newsUrl("/wap/data/ipad/news/jrtt/1.html"));
    EXPECT_EQ(tabs->selectedIndex(), 0);

    browser.setContentURL(home);
    ASSERT_TRUE(waitForPage(browser));
    // Only the tapped link ending in "?openNews=1" selects tab 1, and the browser stays on the
    // home page.
    ASSERT_TRUE(tapLink(browser, "?openNews=1"));
    ASSERT_TRUE(waitForPage(browser));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(shownAddress(browser), home);
}

TEST_F(WebPanelsTest, TheBackButtonStepsBackInThePanelsHistory) {
    show();
    choose(Tab::SubjectTab);
    auto &subject = dynamic_cast<AnalysisWebPanel &>(panel(Tab::SubjectTab));
    // The back button sits at the frame the panel class gives.
    EXPECT_EQ(subject.backButton().frame(), AnalysisWebPanel::BackButtonFrame);
    std::string index = shownAddress(subject.contentWebView());
    ASSERT_TRUE(tapLink(subject.contentWebView(), "?r=zttz.detail&id=1"));
    ASSERT_TRUE(waitForPage(subject.contentWebView()));
    // The detail link puts DetailMarker into curUrl(), so the back button has a page to step back
    // from.
    EXPECT_NE(subject.curUrl()->find(SubjectInvestView::DetailMarker), std::string::npos);
    tapView(subject.backButton());
    ASSERT_TRUE(waitForPage(subject.contentWebView()));
    EXPECT_EQ(shownAddress(subject.contentWebView()), index);
}

TEST_F(WebPanelsTest, TheLevel2AccountOfAKeyRequestIsNeverLogged) {
    // The server is given a Level2 account, and the net data center is given the same name and
    // password for its key request.
    quotes.addAccount("l2name", "l2secret", peers::QuoteServer::Level2Right);
    NetDataCenter &center = *db->IO_NetDataCenter();
    center.IO_L2UserName = "l2name";
    center.IO_L2Password = "l2secret";
    base::LogLevel before = base::logThreshold();
    // Debug is the lowest threshold here, so any line that could hold the account is written while
    // stderr is captured.
    base::setLogThreshold(base::LogLevel::Debug);
    ::testing::internal::CaptureStderr();
    show();
    ASSERT_TRUE(waitForPage(screen->synView()->contentWebView()));
    std::string logged = ::testing::internal::GetCapturedStderr();
    // The earlier threshold is put back once capturing ends, so later tests log as before.
    base::setLogThreshold(before);
    // At least one web rights request reached the server, so the account was really used while the
    // log was being read.
    EXPECT_GE(quotes.received(peers::QuoteServer::WebRightsType).size(), 1u);
    EXPECT_EQ(logged.find("l2name"), std::string::npos);
    EXPECT_EQ(logged.find("l2secret"), std::string::npos);
}

} // namespace

} // namespace frontpage
