/*
 * Shared fixture for the home screen tests. It points the news server entry of the bundled
 * ServerConfig.plist at a local nginx peer, clears stored help and user settings, and resets the
 * shared DataManager around the test data base; the destructor undoes this in reverse. show()
 * builds the tab bar with the home screen's navigation stack, and the request helpers read frames
 * received by the quote peer since the last forgetRequests().
 */
#include "FrontPageFixture.h"

#include "Common/ServerConfig.h"
#include "DataBase/ComAPI.h"
#include "base/Bundle.h"
#include "base/PropertyList.h"
#include "ui/Popover.h"

#include <chrono>

namespace frontpage {

namespace {

// Stands for the news screen, which the home page finds by its class name.
class NewsViewController : public ui::ViewController {};

} // namespace

// One nginx peer, created on first use and shared by every test in the process, serving company
// pages.
peers::NginxPeer &nginx() {
    static peers::NginxPeer server{peers::NginxPeer::Options{.companyPages = true}};
    return server;
}

peers::NginxPeer &FrontPageTest::nginx() {
    return frontpage::nginx();
}

// Keeps the shipped config so the destructor can write it back unchanged after the news host was
// rewritten to nginx.
FrontPageTest::FrontPageTest() : configPath_(base::Bundle::main().resourcePath() + "/ServerConfig.plist") {
    shippedConfig_ = *base::PropertyList::read(configPath_);
    base::Dict config = shippedConfig_.dict()->copy();
    std::string host = nginx().url("");
    // Drops a trailing slash from the nginx address so news URLs built from the key do not get a
    // double slash.
    if (!host.empty() && host.back() == '/')
        host.pop_back();
    config.set(std::string(ServerConfig::NewsServerKey), host);
    base::PropertyList::write(config, configPath_);
    // The headline page the home pages link to comes from our news host's documents.
    nginx().serveNewsRoot();
    // Removes stored help and user settings so each test starts like a first launch.
    for (const char *file : {"TipHelpSettings.plist", "UserConfig.plist"})
        base::FileManager::remove(documentsFile(file));
    DataManager::resetSharedDataManager();
    DataManager::sharedDataManager().initialize();
    // Message boxes open over the test window.
    DataManager::sharedDataManager().msgboxParentHandle = app.window().self<ui::View>();
    DataBase::setSharedDataBase(db);
    readyWithoutAccount();
}

FrontPageTest::~FrontPageTest() {
    // Teardown runs in reverse of setup: popovers are dismissed and the controllers released and
    // settled while the shared data base is still set, and only then are the data base, data
    // manager and config reset.
    for (auto &popover : ui::Popover::visiblePopovers())
        popover->dismiss(false);
    app.window().setRootViewController(nullptr);
    tabs.reset();
    nav.reset();
    screen.reset();
    settle();
    DataBase::setSharedDataBase(nullptr);
    DataManager::resetSharedDataManager();
    base::PropertyList::write(shippedConfig_, configPath_);
}

void FrontPageTest::show() {
    // With helpSeen set, the home screen's help tip is marked as already shown, so no overlay
    // covers it.
    if (helpSeen)
        DataManager::sharedDataManager().SetHelpShowState(false, FrontPageViewController::HelpTipID);
    nav = base::make<ui::NavigationController>(screen);
    tabs = base::make<ui::TabBarController>();
    tabs->setViewControllers({nav, base::make<ui::NavigationController>(base::make<NewsViewController>())},
                             false);
    app.window().setRootViewController(tabs);
    app.runPending();
    settle();
    app.runPending();
}

// Tab tags start at FrontPageViewController::FirstTabTag; the strip takes zero-based indices.
void FrontPageTest::chooseTab(int tag) {
    screen->frontSwitchTabBarView().SetCurrSelectedTab(tag - FrontPageViewController::FirstTabTag);
    settle();
    app.runPending();
}

bool FrontPageTest::waitForPage(WebTabView &tab) {
    // Polls the main run loop in 10 ms steps while the page loads, and gives up after 60 s of
    // wall-clock time.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    settle();
    while (tab.contentWebView().isLoading()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        base::RunLoop::main().runOnce(base::RunLoop::Default, 0.01);
    }
    app.runPending();
    return true;
}

std::string FrontPageTest::shownAddress(WebTabView &tab) {
    std::optional<base::Url> url = tab.contentWebView().currentUrl();
    return url ? url->absoluteString() : "";
}

// Counts web rights requests received since the last forgetRequests().
size_t FrontPageTest::keyRequests() {
    return quotes.received(peers::QuoteServer::WebRightsType).size() - keysSeen_;
}

std::vector<int> FrontPageTest::poolRequests() {
    std::vector<peers::ReceivedFrame> frames = quotes.received(peers::QuoteServer::PoolListType);
    std::vector<int> ids;
    // Each pool list frame starts with three shorts: pool id, start and count. Every request must
    // ask for rows 0 to 50, and only the ids are returned.
    for (size_t i = poolsSeen_; i < frames.size(); ++i) {
        uint32_t pos = 0;
        ByteView body = frames[i].bytes();
        int id = ComAPI::ReadShort(body, pos);
        int start = ComAPI::ReadShort(body, pos);
        int count = ComAPI::ReadShort(body, pos);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(count, 50);
        ids.push_back(id);
    }
    return ids;
}

// Marks everything received so far as seen, so the counting helpers then count only later
// requests.
void FrontPageTest::forgetRequests() {
    keysSeen_ = quotes.received(peers::QuoteServer::WebRightsType).size();
    poolsSeen_ = quotes.received(peers::QuoteServer::PoolListType).size();
}

gfx::Point FrontPageTest::centre(const ui::View &view) {
    // Converts the view's bounds to window coordinates, with nullptr standing for the window, so
    // taps land on the view's centre.
    gfx::Rect r = view.convert(view.bounds(), nullptr);
    return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

std::string FrontPageTest::newsUrl(const std::string &path) const {
    return ServerConfig::urlFor(ServerConfig::NewsServerKey, path);
}

} // namespace frontpage
