/*
 * Sets up the whole application for the start-up tests. A global test environment builds a bundle
 * directory for this process out of links to the real resources, leaving out the server list. Each
 * StartupTest then writes that list to point at its own loopback quote server and nginx, clears
 * the documents the app reads, resets the shared database and data manager, and registers idle
 * conditions with its loop driver. launch() and tap() each end with runUntilIdle, so assertions
 * see a settled app. shutDown() undoes launch() so a test may launch again, and a login-status
 * observer records every status with its virtual time.
 */
#include "StartupFixture.h"

#include "TabScreens.h"

#include "DataBase/DataBase.h"
#include "Module/FrontPage/FrontPageViewController.h"
#include "Module/Market/MarketViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/PropertyList.h"
#include "base/RunLoop.h"
#include "base/Str.h"
#include "gfx/Context.h"
#include "net/Reachability.h"
#include "ui/NavigationController.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace app {

namespace {

namespace fs = std::filesystem;

// A bundle beside the real one, made before anything reads the bundle: links to every resource
// but the server list, which each test writes for its own servers.
class BundleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // When QV_BUNDLE is set it names the real bundle; otherwise the resources directory two
        // levels above the fixtures directory is used. It must be read here, before the variable
        // is overwritten below.
        const char *real = std::getenv("QV_BUNDLE");
        fs::path source = real ? fs::path(real) : fs::path(QV_FIXTURES_DIR) / ".." / ".." / "resources";
        // The process id in the name keeps test programs running under one home from sharing or
        // deleting each other's bundle.
        dir() = fs::path(base::Paths::home()) / base::str::format("qv-startup-bundle-%d", int(getpid()));
        // Clears a directory left by an earlier process with the same id, because create_symlink
        // fails when the link already exists.
        fs::remove_all(dir());
        fs::create_directories(dir());
        // Each link points at an absolute path, so it resolves whatever the working directory.
        // ServerConfig.plist is left out so the fixture can write a real file in its place.
        for (const fs::directory_entry &entry : fs::directory_iterator(source))
            if (entry.path().filename() != "ServerConfig.plist")
                fs::create_symlink(fs::absolute(entry.path()), dir() / entry.path().filename());
        ::setenv("QV_BUNDLE", dir().c_str(), 1);
    }
    // remove_all does not follow symlinks, so only the links and the written server list go, and
    // the real resources stay.
    void TearDown() override { fs::remove_all(dir()); }
    // The shared path is empty until SetUp runs; gtest runs global environments' SetUp before any
    // test, so fixtures always see it filled.
    static fs::path &dir() {
        static fs::path path;
        return path;
    }
};

// Registering during static initialisation puts the environment in place before the tests run;
// gtest owns the object from then on.
[[maybe_unused]] ::testing::Environment *const bundleEnvironment =
    ::testing::AddGlobalTestEnvironment(new BundleEnvironment);

std::string documentsFile(const std::string &name) {
    return base::Paths::join(base::Paths::documents(), name);
}

} // namespace

gfx::Surface StartupTest::screen() {
    gfx::Surface shown = host.render();
    coverStatusBar(shown);
    return shown;
}

void StartupTest::coverStatusBar(gfx::Surface &shown) {
    gfx::Context context(shown);
    context.setFill(*gfx::Color::rgba(0.3f, 0.3f, 0.3f));
    context.fillRect({482, 1, 60, 18});
    context.fillRect({4, 2, 20, 16});
}

base::VirtualClock &StartupTest::sharedClock() {
    // Never freed, so no exit-time destructor ever runs on it.
    static auto *clock = new base::VirtualClock;
    return *clock;
}

StartupTest::StartupTest() {
    registerTabScreens();
    // Cleared in the constructor, so a writeUserConfig that a test makes after construction is not
    // undone.
    for (const char *file : {"UserConfig.plist", "MyStockList.plist"})
        base::FileManager::remove(documentsFile(file));
    base::FileManager::remove(documentsFile("code"));
    // The home page's first-start help has its own golden; here it would cover every screen of a
    // fresh home and none of one that an earlier run left behind.
    DataManager::sharedDataManager().SetHelpShowState(false, FrontPageViewController::HelpTipID);
    // Reachability always reports reachable, whatever the machine's network; the destructor clears
    // this with nullopt.
    net::ReachabilityTarget::overrideFlags(net::Reachable);
    base::Array navServers;
    // The quote server is the only navigation server. Its port is known only at run time, so the
    // list is written for each test rather than shipped in the bundle.
    navServers.add(base::Dict{{"host", "127.0.0.1"}, {"port", int(quotes.port())}});
    base::PropertyList::write(
        base::Dict{{"NavServers", navServers},
                   {"NewsServer", base::str::format("http://127.0.0.1:%d", int(nginx->port()))}},
        (BundleEnvironment::dir() / "ServerConfig.plist").string());
    // The marquee test expects the two headlines served here.
    nginx->writeFile("wap/data/ipad/news/ssxw/index.json", Headlines);

    // Drops the database and data manager left by an earlier test, so the launch builds them
    // afresh against this test's servers.
    DataBase::setSharedDataBase(nullptr);
    DataManager::resetSharedDataManager();
    // The run counts as idle only when every frame server is quiet and no news fetch runs; before
    // launch, a missing delegate counts as idle.
    driver.watch(peers::FrameServer::everyServerQuiet);
    driver.watch([this] { return !delegate || !delegate->mtabBarController->isFetchingNews(); });
    // Each login-level status is stored with the virtual monotonic time it arrived, so tests can
    // wait for LoginFinished and measure from that moment.
    base::NotificationCenter::shared().addObserver(
        observer, DataBase::LoginLevel2AccountNotify, [this](const base::Notification &n) {
            statuses.push_back(int(n.userInfo.get(DataBase::LoginLevel2AccountStatus).intValue()));
            statusTimes.push_back(host.clock().monotonic());
        });
}

StartupTest::~StartupTest() {
    // shutDown comes first so its own run until idle is covered by the stalled() check.
    shutDown();
    EXPECT_FALSE(driver.stalled()) << "a run until idle gave up after " << peers::LoopDriver::RealLimit
                                   << " real seconds";
    quotes.stop();
    net::ReachabilityTarget::overrideFlags(std::nullopt);
}

std::string StartupTest::bundleDirectory() {
    return BundleEnvironment::dir().string();
}

void StartupTest::writeUserConfig(const base::Dict &config) const {
    base::PropertyList::write(config, documentsFile("UserConfig.plist"));
}

base::Dict StartupTest::readUserConfig() const {
    std::optional<base::Value> config = base::PropertyList::read(documentsFile("UserConfig.plist"));
    // A missing file, an unreadable plist and a non-dictionary root all give an empty dictionary,
    // so callers need no check.
    return config && config->dict() ? *config->dict() : base::Dict();
}

void StartupTest::launch() {
    // The window and tab-bar controller are attached before the application launch that uses them.
    delegate = base::make<QVNSolvaneMobileAppDelegate>();
    delegate->window = host.window().self<ui::Window>();
    delegate->mtabBarController = base::make<CMTabBarController>();
    ui::Application::shared().launch(delegate);
    driver.runUntilIdle();
}

void StartupTest::shutDown() {
    // Without a launch there is nothing to undo, which also lets the destructor call this after a
    // test already has.
    if (!delegate)
        return;
    // Disconnecting and running until idle lets the quote link close before the objects handling
    // it are released.
    DataBase::sharedDataBase()->Disconnect();
    driver.runUntilIdle();
    // Alerts, the trader toolbar and the root view are process-wide or window-held state that
    // would otherwise carry into the next launch.
    ui::Alert::discardAll();
    QVNSolvaneMobileAppDelegate::traderToolBar().reset();
    host.window().setRootViewController(nullptr);
    ui::Application::shared().launch(nullptr);
    delegate.reset();
    // The same reset as in the constructor, so a relaunch within one test starts fresh.
    DataBase::setSharedDataBase(nullptr);
    DataManager::resetSharedDataManager();
}

void StartupTest::tap(ui::View &view) {
    // Converting to a null view gives window coordinates, which host.tap takes.
    gfx::Rect frame = view.convert(view.bounds(), nullptr);
    host.tap({frame.midX(), frame.midY()});
    driver.runUntilIdle();
}

bool StartupTest::tabsShown() const {
    return delegate && delegate->window->rootViewController() == delegate->mtabBarController.get();
}

MarketViewController *StartupTest::showMarketStockList() {
    auto &tabs = tabBar().viewControllers();
    // Takes the first tab whose navigation root is a market screen; tabs not wrapped in a
    // navigation controller are skipped.
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto *nav = dynamic_cast<ui::NavigationController *>(tabs[i].get());
        auto *market =
            nav ? dynamic_cast<MarketViewController *>(nav->viewControllers().front().get()) : nullptr;
        if (!market)
            continue;
        tabBar().setSelectedIndex(int(i));
        // A virtual second after each step lets the tab switch settle before the list's switch
        // button is tapped.
        advance(1);
        tap(*market->switchTabBarView()->buttonAt(StockModelView::TabIndex));
        advance(1);
        return market;
    }
    return nullptr;
}

ui::NavigationController *StartupTest::selectedTab() {
    int index = tabBar().selectedIndex();
    auto &tabs = tabBar().viewControllers();
    // A negative index, an index past the end or a tab not in a navigation controller all give
    // null.
    return index >= 0 && size_t(index) < tabs.size()
               ? dynamic_cast<ui::NavigationController *>(tabs[size_t(index)].get())
               : nullptr;
}

bool StartupTest::waitForHomePage() {
    auto *tab = dynamic_cast<ui::NavigationController *>(tabBar().viewControllers().front().get());
    auto *home =
        tab ? dynamic_cast<FrontPageViewController *>(tab->viewControllers().front().get()) : nullptr;
    if (!home || !home->synView())
        return false;
    ui::WebView &page = home->synView()->contentWebView().contentWebView();
    // The deadline is in real time because nginx answers in real time. Each pass settles the app,
    // then spins the main run loop for 10 ms so the web view's callbacks can arrive.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((page.isLoading() || !page.currentUrl()) && std::chrono::steady_clock::now() < until) {
        driver.runUntilIdle();
        base::RunLoop::main().runOnce(base::RunLoop::Default, 0.01);
    }
    // Runs the host work still pending before the final check.
    host.runPending();
    return !page.isLoading() && page.currentUrl();
}

std::vector<std::string> StartupTest::alertTitles() const {
    std::vector<std::string> titles;
    for (const host::AlertRecord &alert : host.alerts())
        titles.push_back(alert.title + "/" + alert.message);
    return titles;
}

} // namespace app
