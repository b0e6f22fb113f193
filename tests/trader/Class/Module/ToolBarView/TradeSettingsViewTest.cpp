/*
 * Tests the auto-lock part of the settings panel that button 130 opens. Its only row opens a
 * seven-row lock-time list, and a choice there sets the trade message centre's lock minutes and
 * writes the settings property list. SettingsTest counts "TraderTimerOut" posts so tests can see
 * when the lock fires. openLockList, choose and closeAll walk the two lists as a user would. The
 * tests compare the stored file with expected dictionaries, check the checkmarks a stored value
 * gives, and cover a file that cannot be written or cannot be read.
 */
#include "ToolBarFixture.h"

#include "Class/Module/ToolBarView/TradeSettingsView/AutoLockView.h"
#include "Class/Module/ToolBarView/TradeSettingsView/TradeSettingsView.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "UnwritableDocuments.h"
#include "support/Golden.h"

#include "base/FileManager.h"
#include "base/NotificationCenter.h"
#include "base/PropertyList.h"

#include <sys/stat.h>

namespace toolbar {
namespace {

std::string settingsPath() {
    return TradeMsgCenter::dataFilePath(TradeMsgCenter::kSettingsFile);
}

// Returns nullopt both when the file is missing or unreadable and when its root is not a
// dictionary.
std::optional<base::Dict> storedSettings() {
    std::optional<base::Value> read = base::PropertyList::read(settingsPath());
    if (!read || !read->dict())
        return std::nullopt;
    return *read->dict();
}

class SettingsTest : public ToolBarTest {
protected:
    // Counts lock time-outs. The destructor removes the observer before the counter it writes goes
    // away.
    SettingsTest() {
        base::NotificationCenter::shared().addObserver(
            observer, "AppNotify", [this](const base::Notification &n) {
                if (n.userInfo.get("Data").stringValue() == "TraderTimerOut")
                    ++timerOuts;
            });
    }
    ~SettingsTest() override { base::NotificationCenter::shared().removeObserver(observer.get()); }

    // The settings panel open, and its lock-time list over it.
    base::Ref<AutoLockView> openLockList() {
        // Tag 130 is the settings button. Its slide must end before the open panel is read.
        press(130);
        settleSlides();
        settings = panel<TradeSettingsView>();
        // Returns nullptr when the open panel is not a settings view, so callers assert on
        // settings or on the returned list.
        if (!settings)
            return nullptr;
        // Laying out first lets cellForRow find row (0,0), the panel's only item. Tapping it opens
        // the lock list, which is then returned, or null if none opened.
        settings->settingTableView().layoutIfNeeded();
        base::Ref<ui::TableCell> row = settings->settingTableView().cellForRow({0, 0});
        if (row)
            tap(*row);
        return settings->autoLockView();
    }
    // The layout is needed before cellForRow finds the row. A failed ASSERT returns only from
    // choose, so the test itself carries on.
    void choose(AutoLockView &list, int row) {
        list.autoLockTableView().layoutIfNeeded();
        base::Ref<ui::TableCell> cell = list.autoLockTableView().cellForRow({0, row});
        ASSERT_TRUE(cell);
        tap(*cell);
    }
    // Both lists closed by their close buttons.
    void closeAll(AutoLockView &list) {
        // The lock list is closed first, then the settings panel, and then the panel's slide is
        // let finish.
        tap(*list.closeButton());
        tap(*settings->closeButton());
        settleSlides();
    }

    base::Ref<TradeSettingsView> settings;
    int timerOuts = 0;
    base::Ref<base::Object> observer = base::make<base::Object>();
};

TEST_F(SettingsTest, OneGroupWithOneRowOpensTheSevenLockTimes) {
    showBar();
    base::Ref<AutoLockView> list = openLockList();
    ASSERT_TRUE(settings);
    // One section with one item: the auto-lock row is all the settings panel lists.
    EXPECT_EQ(settings->sectionArray(), std::vector<std::string>{"安全"});
    EXPECT_EQ(settings->itemArray(), std::vector<std::string>{"超时保护"});
    EXPECT_TRUE(settings->zoomInButton()->isHidden());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->superview(), settings.get());
    // The list is a subview of the settings panel and takes its full 320×654 frame.
    EXPECT_EQ(list->frame(), (gfx::Rect{0, 0, 320, 654})) << "covering the whole panel";
    EXPECT_EQ(list->titleLabel()->text(), "超时保护");
    list->autoLockTableView().layoutIfNeeded();
    // Rows 0 to 6 map to 1, 2, 5, 10, 15 and 30 minutes and never. The other tests choose by these
    // indexes: 2 is five minutes, 4 is fifteen, 6 is never.
    const char *items[] = {"1 分钟", "2 分钟", "5 分钟", "10 分钟", "15 分钟", "30 分钟", "永 不"};
    for (int row = 0; row < 7; ++row) {
        base::Ref<ui::TableCell> cell = list->autoLockTableView().cellForRow({0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), items[row]);
        // Only row 3, ten minutes, is marked. No file is in the documents, so the bundle's value
        // is shown.
        EXPECT_EQ(cell->accessoryType() == ui::TableCell::Accessory::Checkmark, row == 3)
            << "the bundle's 10";
    }
    // The rendered window is compared with the stored "trade/lock-time-list" image.
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/lock-time-list"));

    tap(*list->closeButton());
    EXPECT_EQ(list->superview(), nullptr) << "back to the settings list";
    EXPECT_EQ(settings->superview(), &host->view());
}

TEST_F(SettingsTest, FiveMinutesLockTheSessionFiveMinutesAfterTheSettingsClose) {
    logIn();
    showBar();
    base::Ref<AutoLockView> list = openLockList();
    ASSERT_TRUE(list);
    // Row 2 sets five minutes at once. The countdown, though, waits until both lists are closed.
    choose(*list, 2);
    EXPECT_EQ(list->currentSelRow(), 2);
    EXPECT_EQ(TradeMsgCenter::sharedTradeMsgCenter()->lockTimeMinute(), 5);
    EXPECT_FALSE(lockCounting()) << "not while the settings are open";
    closeAll(*list);
    EXPECT_TRUE(lockCounting());
    // Five minutes is 300 s of virtual time. At 299 s nothing has fired; at 300.5 s exactly one
    // time-out has been posted.
    driver.advance(299);
    EXPECT_EQ(timerOuts, 0);
    driver.advance(1.5);
    EXPECT_EQ(timerOuts, 1);
    // After the time-out, the bar hides and the gateway has no open connection left.
    settle();
    EXPECT_TRUE(bar->isToolBarHidden());
    EXPECT_EQ(gateway->openConnections(), 0) << "the gateway sees the close";
}

TEST_F(SettingsTest, NeverLeavesNoTimerAndIsStored) {
    showBar();
    base::Ref<AutoLockView> list = openLockList();
    ASSERT_TRUE(list);
    // Row 6, never, starts no countdown and is stored as -1.
    choose(*list, 6);
    closeAll(*list);
    EXPECT_FALSE(lockCounting());
    std::optional<base::Dict> stored = storedSettings();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get("LockTimeMin").intValue(), -1);
}

TEST_F(SettingsTest, AChoiceWritesTheWholeDictionaryOwnerOnly) {
    struct Case {
        const char *name;
        std::optional<base::Dict> before; // none: the bundle's copy is read
        base::Dict after;
    } cases[] = {
        {"from the bundle copy", std::nullopt, {{"LockTimeMin", int64_t(15)}, {"LockPassword", ""}}},
        {"the documents copy keeps its keys",
         base::Dict{{"LockTimeMin", int64_t(2)}, {"LockPassword", "p4ss"}, {"Other", "x"}},
         {{"LockTimeMin", int64_t(15)}, {"LockPassword", "p4ss"}, {"Other", "x"}}},
    };
    showBar();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file, so the first case writes a fresh one from the bundle's
        // copy.
        std::remove(settingsPath().c_str());
        if (c.before) {
            ASSERT_TRUE(base::PropertyList::write(*c.before, settingsPath()));
        }
        base::Ref<AutoLockView> list = openLockList();
        ASSERT_TRUE(list);
        // Row 4 is fifteen minutes, which both expected dictionaries hold.
        choose(*list, 4);
        std::optional<base::Dict> stored = storedSettings();
        ASSERT_TRUE(stored);
        // Every expected key must match, and the sizes must be equal, so no extra key is written
        // either.
        for (const auto &[key, value] : c.after.entries())
            EXPECT_EQ(stored->get(key), value) << key;
        EXPECT_EQ(stored->size(), c.after.size());
        struct stat info {};
        ASSERT_EQ(stat(settingsPath().c_str(), &info), 0);
        // Only the permission bits are kept: 0600 is read and write for the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        closeAll(*list);
    }
}

TEST_F(SettingsTest, TheMarkShowsWhatTheTimerWillDoAndTheValueStaysUntilChosen) {
    struct Case {
        const char *name;
        std::optional<base::Value> stored; // none: the key is missing
        int row;                           // -1: no row marked
    } cases[] = {
        {"missing", std::nullopt, 6},
        {"not a number", base::Value("5"), 6},
        {"zero", base::Value(int64_t(0)), 6},
        {"never", base::Value(int64_t(-1)), 6},
        {"negative", base::Value(int64_t(-7)), 6},
        {"a choice", base::Value(int64_t(30)), 5},
        {"no choice", base::Value(int64_t(7)), -1},
        {"a fraction", base::Value(2.5), -1},
    };
    showBar();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::Dict before{{"LockPassword", ""}};
        if (c.stored)
            before.set("LockTimeMin", *c.stored);
        // Every case writes a file with an empty LockPassword, plus LockTimeMin when the case has
        // one, before the list opens.
        ASSERT_TRUE(base::PropertyList::write(before, settingsPath()));
        base::Ref<AutoLockView> list = openLockList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->currentSelRow(), c.row);
        list->autoLockTableView().layoutIfNeeded();
        // Each visible cell is checked, so with -1 no cell may carry a checkmark.
        for (const auto &cell : list->autoLockTableView().visibleCells())
            EXPECT_EQ(cell->accessoryType() == ui::TableCell::Accessory::Checkmark,
                      list->autoLockTableView().indexPathForCell(*cell)->row == c.row);
        closeAll(*list);
        std::optional<base::Dict> after = storedSettings();
        ASSERT_TRUE(after);
        // Opening and closing without a choice must leave the file equal to what was written, odd
        // values included.
        EXPECT_EQ(*after, before) << "unchanged until the user chooses";
    }
}

// A lock time that cannot be saved would be gone at the next start: it is said and not taken, and
// the list keeps marking the time in force.
TEST_F(SettingsTest, ALockTimeThatCannotBeSavedIsSaidAndNotTaken) {
    logIn();
    showBar();
    base::Ref<AutoLockView> list = openLockList();
    ASSERT_TRUE(list);
    // The row and minutes in force are recorded before the failing choice. Requiring a row other
    // than 0 makes choosing row 0 a real change.
    const int inForce = list->currentSelRow();
    const double minutes = TradeMsgCenter::sharedTradeMsgCenter()->lockTimeMinute();
    ASSERT_NE(inForce, 0);
    {
        // The documents are unwritable only inside this block. runPending lets the failure's toast
        // be posted before write access returns.
        qvtest::UnwritableDocuments aside;
        choose(*list, 0);
        app.runPending();
    }
    ASSERT_FALSE(app.toasts().empty());
    EXPECT_EQ(app.toasts().back().text, DataManager::WriteFailedText);
    // The list's row, its lock minutes and the message centre's minutes all keep the values
    // recorded before the choice.
    EXPECT_EQ(list->currentSelRow(), inForce);
    EXPECT_EQ(list->currentLockMin(), int(minutes));
    EXPECT_EQ(TradeMsgCenter::sharedTradeMsgCenter()->lockTimeMinute(), minutes);
    list->autoLockTableView().layoutIfNeeded();
    for (int row : {0, inForce})
        EXPECT_EQ(list->autoLockTableView().cellForRow({0, row})->accessoryType() ==
                      ui::TableCell::Accessory::Checkmark,
                  row == inForce)
            << row;

    closeAll(*list);
    // 61 s after closing, a one-minute lock would have fired had the unsaved choice been taken.
    driver.advance(61);
    EXPECT_EQ(timerOuts, 0) << "no lock after the minute that was not saved";
}

// A settings file that cannot be read (it may hold the lock password) is kept aside and said once;
// the next choice writes a new one beside it.
TEST_F(SettingsTest, ADamagedSettingsFileIsKeptAsideAndSaidOnce) {
    // The aside copy's path is cleared before the test and removed again at its end.
    const std::string aside = TradeMsgCenter::dataFilePath("TradeSettings.damaged.plist");
    std::remove(aside.c_str());
    // The settings path holds the bytes "damaged", which are not a property list, so reading the
    // settings fails.
    ASSERT_TRUE(base::FileManager::writeAtomically(settingsPath(), base::Data::fromString("damaged")));
    showBar();
    base::Ref<AutoLockView> list = openLockList();
    ASSERT_TRUE(list);
    // The aside copy keeps the exact bytes, and like the settings file it is readable and writable
    // by its owner only.
    std::optional<base::Data> kept = base::FileManager::read(aside);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->bytes(), kept->bytes() + kept->length()), "damaged");
    struct stat info {};
    ASSERT_EQ(stat(aside.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Exactly one alert: kDamagedText followed by a sentence naming the aside file.
    ASSERT_EQ(app.alerts().size(), 1u);
    EXPECT_EQ(app.alerts().back().message,
              std::string(AutoLockView::kDamagedText) + "原设置文件已另存为TradeSettings.damaged.plist。");

    // Once the alert is dismissed, choosing row 4 writes a new file beside the aside copy, holding
    // 15.
    ASSERT_TRUE(app.pressAlertButton(0));
    choose(*list, 4);
    std::optional<base::Dict> stored = storedSettings();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get("LockTimeMin").intValue(), 15);
    closeAll(*list);
    // Opening the lock list again after closing brings no second alert.
    openLockList();
    EXPECT_EQ(app.alerts().size(), 1u) << "said once";
    std::remove(aside.c_str());
}

} // namespace
} // namespace toolbar
