/*
 * Sets up a test program for the `DataBase` coordinator against loopback servers. A global
 * environment first builds a bundle of symlinks to the real resources, with `ServerConfig.plist`
 * rewritten so that its `NavServers` list names only the program's one navigation server. It then
 * sets `QV_BUNDLE` to point at that bundle. Each `CoordinatorTest` clears stored user files,
 * forces reachability, resets that shared navigation server and points it at its own quote server.
 * It then listens for login status notifications and makes a fresh coordinator. The recording
 * delegate's helpers pull the reconnect delays and progress values out of the reports.
 */
#include "CoordinatorFixture.h"

#include "DataBase/ComAPI.h"
#include "base/PropertyList.h"

#include <cstdlib>
#include <filesystem>

namespace coordinator {

namespace {

// A bundle beside the real one: the same resources, and a server list naming the navigation
// server of this program besides the real list's other hosts. Made before anything reads the bundle, in the
// test's home, and removed at the end.
class BundleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        namespace fs = std::filesystem;
        const char *real = std::getenv("QV_BUNDLE");
        // Uses the bundle named by `QV_BUNDLE` when it is set, and otherwise the resources found
        // relative to the fixtures directory.
        fs::path source = real ? fs::path(real) : fs::path(QV_FIXTURES_DIR) / ".." / ".." / "resources";
        // The process id in the name keeps test programs that run at the same time from sharing a
        // directory.
        dir_ = fs::path(base::Paths::home()) / base::str::format("qv-coordinator-bundle-%d", int(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Links every resource except the server list, which is written out separately below.
        for (const fs::directory_entry &entry : fs::directory_iterator(source))
            if (entry.path().filename() != "ServerConfig.plist")
                fs::create_symlink(fs::absolute(entry.path()), dir_ / entry.path().filename());
        // The first call to `navigation()` creates the server, so its port is known from here on.
        base::Dict server{{"host", "127.0.0.1"}, {"port", int(navigation().port())}};
        base::Array servers;
        servers.add(server);
        // The real list's other hosts stay.
        std::optional<base::Value> shipped =
            base::PropertyList::read((source / "ServerConfig.plist").string());
        // A missing or non-dictionary file gives an empty config. Either way `NavServers` is
        // replaced by the one-entry list.
        base::Dict config = shipped && shipped->dict() ? shipped->dict()->copy() : base::Dict();
        config.set("NavServers", servers);
        ASSERT_TRUE(base::PropertyList::write(config, (dir_ / "ServerConfig.plist").string()));
        ::setenv("QV_BUNDLE", dir_.c_str(), 1);
    }
    // `remove_all` deletes the symlinks themselves, not the resources they point to.
    void TearDown() override { std::filesystem::remove_all(dir_); }

private:
    std::filesystem::path dir_;
};

// Registered during static initialisation so that the environment runs before any test. gtest
// takes ownership of the object.
[[maybe_unused]] ::testing::Environment *const bundleEnvironment =
    ::testing::AddGlobalTestEnvironment(new BundleEnvironment);

constexpr const char *LostMarker = "网络连接已经中断!!!";

} // namespace

peers::NavigationServer &navigation() {
    // A function-local static made on first use and shared by every test in the program. It points
    // at port 0 until a test calls `setInfo`.
    static peers::NavigationServer server(peers::NavigationInfo::pointingAt(0));
    return server;
}

std::vector<std::string> RecordingDelegate::reconnectDelays() const {
    std::vector<std::string> delays;
    const std::string key = "重连延时:";
    for (const Report &report : reports)
        if (size_t at = report.marker.find(key); at != std::string::npos)
            delays.push_back(
                report.marker.substr(at + key.size(), report.marker.size() - at - key.size() - 1));
    return delays;
}

std::vector<float> RecordingDelegate::loginProgress() const {
    std::vector<float> values;
    for (const Report &report : reports)
        if (report.progress != -1)
            values.push_back(report.progress);
    return values;
}

CoordinatorTest::CoordinatorTest() : CoordinatorTest(peers::MarketFixture::standard()) {}

CoordinatorTest::CoordinatorTest(peers::MarketFixture market) : quotes(0, std::move(market)) {
    // Removes the saved stock list, user config and code file so that each test starts without
    // stored state.
    for (const char *file : {"MyStockList.plist", "UserConfig.plist"})
        base::FileManager::remove(documentsFile(file));
    base::FileManager::remove(documentsFile("code"));
    // Forced reachable for the whole test; the destructor removes the override.
    net::ReachabilityTarget::overrideFlags(net::Reachable);
    // The navigation server outlives each test, so its faults and received requests are cleared
    // here.
    navigation().clearFaults();
    navigation().clearReceived();
    navigation().setInfo(peers::NavigationInfo::pointingAt(quotes.port()));
    driver.watch(peers::FrameServer::everyServerQuiet);
    DataManager::sharedDataManager().msgboxParentHandle = app.window().self<ui::View>();
    base::NotificationCenter::shared().addObserver(
        observer, DataBase::LoginLevel2AccountNotify, [this](const base::Notification &n) {
            statuses.push_back(int(n.userInfo.get(DataBase::LoginLevel2AccountStatus).intValue()));
        });
    // Called last so that the observer is in place before the coordinator starts.
    restart();
}

void CoordinatorTest::restart() {
    // On the first call there is no coordinator yet. Later calls disconnect and settle first, so
    // the old one's traffic does not mix with the new one's.
    if (db) {
        db->Disconnect();
        settle();
    }
    statuses.clear();
    delegate->reports.clear();
    delegate->tips.clear();
    db = base::make<DataBase>();
    db->initialize(delegate);
}

CoordinatorTest::~CoordinatorTest() {
    db->Disconnect();
    settle();
    EXPECT_FALSE(driver.stalled()) << "a run until idle gave up after " << peers::LoopDriver::RealLimit
                                   << " real seconds";
    // The coordinator is released before the quote server stops, and the reachability override is
    // removed last.
    db.reset();
    quotes.stop();
    net::ReachabilityTarget::overrideFlags(std::nullopt);
}

void CoordinatorTest::loginWithoutAccount() {
    ASSERT_EQ(db->ConnectAndLoginWithoutAccount(nullptr, false), 1);
}

void CoordinatorTest::loginWithAccount(const std::string &name, const std::string &password) {
    ASSERT_EQ(db->ConnectAndLoginLevel2Account(nullptr, name, password, false), 1);
}

bool CoordinatorTest::waitForStatus(int status) {
    return runUntil([&] { return std::find(statuses.begin(), statuses.end(), status) != statuses.end(); });
}

bool CoordinatorTest::waitForEnd() {
    // Any one of these four statuses, when it is the latest, ends a login attempt, whether it
    // succeeded or failed.
    return runUntil([&] {
        return !statuses.empty() &&
               (statuses.back() == DataBase::HQServerConnectFailed ||
                statuses.back() == DataBase::AccountRejected ||
                statuses.back() == DataBase::NavigationFailed || statuses.back() == DataBase::LoginFinished);
    });
}

void CoordinatorTest::readyWithoutAccount() {
    loginWithoutAccount();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(statuses.back(), 9);
    settle();
}

void CoordinatorTest::readyWithAccount() {
    // The account matches the default name and password used by `loginWithAccount`.
    quotes.addAccount("u1", "pw");
    loginWithAccount();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(statuses.back(), 9);
    settle();
}

size_t CoordinatorTest::losses() const {
    return size_t(std::count_if(delegate->reports.begin(), delegate->reports.end(),
                                [](const RecordingDelegate::Report &r) { return r.marker == LostMarker; }));
}

std::set<int> CoordinatorTest::candlePeriods(const std::string &code) const {
    std::set<int> periods;
    for (const peers::ReceivedFrame &frame : quotes.received(2944)) {
        uint32_t pos = 0;
        // Each frame begins with the code string and then the period byte. `ReadString` moves
        // `pos` past the string, so the byte is read right after it.
        if (ComAPI::ReadString(frame.bytes(), pos) == code)
            periods.insert(ComAPI::ReadByte(frame.bytes(), pos));
    }
    return periods;
}

} // namespace coordinator
