/*
 * Tests the trade message centre in several areas. It checks the lock settings, which are read
 * from a property-list file or, without one, from the bundle, then saved owner-only and read back.
 * It checks the auto-lock timer: under the virtual clock it fires the chosen minutes after the
 * last start, tells the delegate to lock, posts an AppNotify note and closes the trade connection.
 * It also covers the login form over its dimming view, and how a product code or a picked holding
 * reaches the order panel or the active screen. The settings tests rewrite the shared settings
 * file and remove it when done.
 */
#include "TradeQueryFixture.h"

#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"

#include "base/FileManager.h"
#include "base/NotificationCenter.h"
#include "base/PropertyList.h"

#include <sys/stat.h>

namespace tradequery {
namespace {

// The same file TradeMsgCenter reads, so tests write exactly where create() looks.
std::string settingsPath() {
    return TradeMsgCenter::dataFilePath(TradeMsgCenter::kSettingsFile);
}

// Deletes the file first so a nullopt case really has no file; the ASSERT in this void helper
// returns only from the helper, not from the calling test.
void writeSettings(const std::optional<base::Dict> &settings) {
    std::remove(settingsPath().c_str());
    if (settings) {
        ASSERT_TRUE(base::PropertyList::write(*settings, settingsPath()));
    }
}

// Each case writes the file and then builds a fresh centre, since settings are read at creation. A
// LockTimeMin that is missing, zero, negative or text reads as -1, and a missing password reads as
// empty; only without any file do the bundle's 10 minutes apply.
TEST(TradeMsgCenterSettings, ReadFromTheDocumentsFileElseTheBundle) {
    struct Case {
        const char *name;
        std::optional<base::Dict> file;
        double minutes;
        std::string password;
    } cases[] = {
        {"no file: the bundle's", std::nullopt, 10, ""},
        {"five minutes", base::Dict{{"LockTimeMin", 5}, {"LockPassword", "8888"}}, 5, "8888"},
        {"never", base::Dict{{"LockTimeMin", -1}}, -1, ""},
        {"no minutes", base::Dict{{"LockPassword", "1"}}, -1, "1"},
        {"zero", base::Dict{{"LockTimeMin", 0}}, -1, ""},
        {"negative", base::Dict{{"LockTimeMin", -3}}, -1, ""},
        {"text", base::Dict{{"LockTimeMin", "5"}}, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.file);
        auto center = TradeMsgCenter::create();
        EXPECT_EQ(center->lockTimeMinute(), c.minutes);
        EXPECT_EQ(center->lockPassword(), c.password);
    }
    // Leaves no file, so later tests start from the bundle's values.
    writeSettings(std::nullopt);
}

TEST(TradeMsgCenterSettings, SavedSettingsAreOwnerOnlyAndReadBack) {
    writeSettings(std::nullopt);
    auto center = TradeMsgCenter::create();
    center->setLockTimeMinute(15);
    center->setLockPassword("4321");
    ASSERT_TRUE(center->SaveSettings());
    struct stat info {};
    ASSERT_EQ(::stat(settingsPath().c_str(), &info), 0);
    // Only the permission bits are compared: 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A second centre re-reads the file, so the values must have round-tripped through disk.
    auto again = TradeMsgCenter::create();
    EXPECT_EQ(again->lockTimeMinute(), 15);
    EXPECT_EQ(again->lockPassword(), "4321");
    writeSettings(std::nullopt);
}

// Counts LockToolBar calls, the delegate's sign that the timer fired.
class ToolBar : public base::Object, public TradeMsgCenterDelegate {
public:
    void LockToolBar() override { ++locks; }
    int locks = 0;
};

class AutoLockTest : public TradeQueryTest {
protected:
    // Keeps the Data text of every AppNotify post whose MSG_ID is Trader_MSG, so tests can see the
    // lock's note.
    AutoLockTest() {
        center->setDelegate(toolBar);
        base::NotificationCenter::shared().addObserver(
            observer, "AppNotify", [this](const base::Notification &n) {
                if (n.userInfo.get("MSG_ID").stringValue() == "Trader_MSG")
                    notes.push_back(n.userInfo.get("Data").stringValue());
            });
    }
    // Removes the observer before the lambda's captured this goes away.
    ~AutoLockTest() override { base::NotificationCenter::shared().removeObserver(observer.get()); }

    base::Ref<TradeMsgCenter> center = TradeMsgCenter::create();
    base::Ref<ToolBar> toolBar = base::make<ToolBar>();
    base::Ref<base::Object> observer = base::make<base::Object>();
    std::vector<std::string> notes;
};

// The second start at 200 s restarts the count: with 5 minutes the lock is due at 200 + 300 = 500
// s. After 499 s nothing has fired, and one more second locks.
TEST_F(AutoLockTest, FiresTheChosenMinutesAfterTheLastStart) {
    center->setLockTimeMinute(5);
    center->StartLockTimeCount();
    driver.advance(200);
    center->StartLockTimeCount(); // a panel closed again
    driver.advance(299);
    EXPECT_EQ(toolBar->locks, 0);
    EXPECT_FALSE(center->isLocked());
    EXPECT_TRUE(db->isConnected());

    // Advancing the clock alone fires the timer; the connection's close still has to be pumped
    // through before the gateway sees it.
    clock.advance(1);
    EXPECT_TRUE(center->isLocked());
    EXPECT_EQ(toolBar->locks, 1);
    EXPECT_EQ(notes, std::vector<std::string>{"TraderTimerOut"});
    EXPECT_FALSE(center->isCounting());
    EXPECT_TRUE(pumpUntil([&] { return gateway->openConnections() == 0; })) << "the gateway saw the close";
    EXPECT_FALSE(db->isConnected());
}

TEST_F(AutoLockTest, TradingStaysLockedThroughTheLocksOwnCloseUntilTheNextSession) {
    // Uses the process-wide centre and saves its minutes so they can be restored, since that
    // object outlives this test.
    TradeMsgCenter &shared = *TradeMsgCenter::sharedTradeMsgCenter();
    double minutes = shared.lockTimeMinute();
    shared.setLockTimeMinute(1);
    shared.StartLockTimeCount();
    driver.advance(60);
    EXPECT_TRUE(shared.isLocked());
    ASSERT_TRUE(pumpUntil([&] { return gateway->openConnections() == 0; }));
    settle();
    EXPECT_FALSE(db->isConnected());
    EXPECT_TRUE(shared.isLocked()) << "the lock's own close leaves trading locked";

    // A fresh login clears the lock the timer left.
    connectAndLogin();
    EXPECT_FALSE(shared.isLocked()) << "a new session starts unlocked";

    // Locked by hand rather than by the timer, so the following disconnect is not the lock's own
    // close, and it clears the lock.
    shared.setIsLocked(true); // as the trading screens lock it
    disconnect();
    EXPECT_FALSE(shared.isLocked()) << "any other close clears it";
    shared.setLockTimeMinute(minutes);
}

TEST_F(AutoLockTest, StoppedOrNeverLockingTimersDoNotFire) {
    struct Case {
        const char *name;
        double minutes;
        bool stopInBetween;
    } cases[] = {
        {"stopped when a panel opened", 5, true},
        {"never", -1, false},
        {"minutes missing", 0, false},
    };
    // All cases share one centre and fixture, so each case relies on no earlier case having locked
    // or disconnected.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        center->setLockTimeMinute(c.minutes);
        center->StartLockTimeCount();
        if (c.stopInBetween) {
            driver.advance(100);
            center->StopLockTimeCount();
        }
        // 601 s is past twice five minutes; for -1 and 0, which should start no timer, this leaves
        // ample time for a wrong one to fire.
        driver.advance(601); // twice the minutes chosen, with the heartbeat going on
        EXPECT_EQ(toolBar->locks, 0);
        EXPECT_TRUE(notes.empty());
        EXPECT_TRUE(db->isConnected());
    }

    // Turning the lock off stops a timer already running.
    center->setLockTimeMinute(1);
    center->StartLockTimeCount();
    // Setting -1 and starting again must cancel the 1-minute timer already running; the 120 s that
    // follow are twice that minute.
    center->setLockTimeMinute(-1);
    center->StartLockTimeCount();
    driver.advance(120);
    EXPECT_EQ(toolBar->locks, 0);
}

TEST(TradeMsgCenterScreens, TheLoginFormIsMadeOnceOverItsDimmingView) {
    host::TestApp app;
    auto center = TradeMsgCenter::create();
    ui::View &screen = app.window();
    // One call adds two subviews: the dimming view at index 0, with tag 240 and half alpha, and
    // the login form above it. A second call reuses the form and only changes whether cancel is
    // shown.
    center->NeedShowLoginInParent(screen, true);
    ASSERT_EQ(screen.subviews().size(), 2u);
    ui::View &dim = *screen.subviews()[0];
    EXPECT_EQ(dim.tag, 240);
    EXPECT_FLOAT_EQ(dim.alpha(), 0.5f);
    EXPECT_EQ(dim.frame(), (gfx::Rect{0, 64, 1024, 660}));
    auto login = center->loginView();
    ASSERT_TRUE(login);
    EXPECT_EQ(screen.subviews()[1].get(), login.get());
    EXPECT_EQ(login->frame(), (gfx::Rect{332, 64, 360, 320}));
    EXPECT_FALSE(login->cancelBtn().isHidden());

    center->NeedShowLoginInParent(screen, false);
    EXPECT_EQ(screen.subviews().size(), 2u);
    EXPECT_EQ(center->loginView(), login);
    EXPECT_TRUE(login->cancelBtn().isHidden());

    // Cancel removes both views and drops the centre's form, so the next call builds a new pair.
    login->cancelBtn().sendActions(ui::TouchUpInside);
    EXPECT_TRUE(screen.subviews().empty()) << "the form goes with its dimming view";
    EXPECT_FALSE(center->loginView());
    center->NeedShowLoginInParent(screen, true);
    EXPECT_EQ(screen.subviews().size(), 2u) << "a new form after the cancel";
}

TEST(TradeMsgCenterScreens, TheDetailScreensCodeReachesTheOrderPanel) {
    auto center = TradeMsgCenter::create();
    // With no panel set, the code is only stored, market prefix included.
    center->SetCurrentProductInTradeView("SH600000");
    EXPECT_EQ(center->currentProdCode(), "SH600000") << "kept with its market";

    auto panel = base::make<TradeView>(gfx::Rect{0, 0, 400, 300});
    center->setTradeViewHandle(panel);
    // The panel gets the stored code by hand. Later calls reach its code field without the prefix,
    // so SZ000001 shows as 000001.
    panel->SetTradeProdCode(center->currentProdCode()); // as the panel presets itself
    center->SetCurrentProductInTradeView("SZ000001");
    EXPECT_EQ(panel->codeField().text(), "000001");
    center->ClearCurrentProduct();
    EXPECT_EQ(center->currentProdCode(), "");
    // After the panel is released, the centre only stores codes and must not reach the freed
    // panel.
    panel.reset();
    center->SetCurrentProductInTradeView("SH600036");
    EXPECT_EQ(center->currentProdCode(), "SH600036") << "a closed panel is not reached";
}

// Top-level screens by the names the centre knows them by, noting the codes they are asked to open.
template <int> struct NotingScreen : CMViewController {
    // The int parameter only makes each screen a distinct type; pushed records every code that
    // screen was asked to open.
    std::vector<std::string> pushed;
    void PushStockVC(const std::string &code) override { pushed.push_back(code); }
};
struct FrontPageViewController : NotingScreen<0> {};
struct MarketViewController : NotingScreen<1> {};
struct MyStockViewController : NotingScreen<2> {};
struct NewsViewController : NotingScreen<3> {};
struct DecisionViewController : NotingScreen<4> {};

TEST(TradeMsgCenterScreens, APickedHoldingOpensFromTheScreensThatShowSecurities) {
    auto center = TradeMsgCenter::create();
    center->SwitchToStock("SH600000"); // no screen yet: nothing

    // Makes the screen active, switches to SH600000 and compares what that screen pushed; typed
    // reaches the concrete screen's record.
    auto check = [&](base::Ref<CMViewController> screen, const std::vector<std::string> &pushed,
                     auto *typed) {
        SCOPED_TRACE(screen->className());
        center->setCurrentActiveVCHandle(screen);
        center->SwitchToStock("SH600000");
        EXPECT_EQ(typed->pushed, pushed);
    };
    auto front = base::make<FrontPageViewController>();
    auto market = base::make<MarketViewController>();
    auto mine = base::make<MyStockViewController>();
    auto news = base::make<NewsViewController>();
    auto decision = base::make<DecisionViewController>();
    check(front, {"SH600000"}, front.get());
    check(market, {"SH600000"}, market.get());
    check(mine, {"SH600000"}, mine.get());
    // News and decision screens are not asked to open the code.
    check(news, {}, news.get());
    check(decision, {}, decision.get());

    auto detail = base::make<StockDetailViewController>();
    center->setCurrentActiveVCHandle(detail);
    center->SwitchToStock("SZ000001");
    EXPECT_EQ(detail->stockCode(), "SZ000001") << "the detail screen changes security";

    detail.reset();
    // The centre holds the active screen weakly: dropping the last Ref clears its handle, and the
    // switch that follows must do nothing harmful.
    EXPECT_EQ(center->currentActiveVCHandle(), nullptr) << "not retained";
    center->SwitchToStock("SH600036");
}

TEST(TradeMsgCenterScreens, EnterTradeBarAsksForTheTradingScreens) {
    auto observer = base::make<base::Object>();
    std::vector<base::Dict> posted;
    base::NotificationCenter::shared().addObserver(
        observer, "AppNotify", [&](const base::Notification &n) { posted.push_back(n.userInfo); });
    TradeMsgCenter::EnterTradeBar();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (base::Dict{{"MSG_ID", "Trader_MSG"}, {"Data", "LaunchTrader"}}));
    base::NotificationCenter::shared().removeObserver(observer.get());
}

} // namespace
} // namespace tradequery
