/*
 * Drives the market screen's settings popover through the test app and checks what each screen
 * shows, posts, sends to the quote peer and leaves in the documents folder. openSettings taps the
 * bar's left item and returns the first controller of the popover's navigation stack. tapRow,
 * topAlert and answer then work on that table and on the alerts its rows raise. The constructor
 * records every AppNotify post as "MSG_ID/Data" in posted, so a test compares one vector.
 * AccountSettingsTest only turns on the fixture's account. Tree builds a documents folder with
 * files, folders and links to check which ones the cleaning removes.
 */
#include "NavToolBarFixture.h"

#include "Golden.h"
#include "Module/NavToolBarModule/SettingsViewController/AboutViewController.h"
#include "Module/NavToolBarModule/SettingsViewController/AccountPowerCell.h"
#include "Module/NavToolBarModule/SettingsViewController/AccountPowerController.h"
#include "Module/NavToolBarModule/SettingsViewController/CleanSettingsViewController.h"
#include "Module/NavToolBarModule/SettingsViewController/SettingsViewController.h"
#include "Module/NavToolBarModule/SettingsViewController/UserGuideViewController.h"

#include "base/PropertyList.h"
#include "gfx/Text.h"
#include "ui/Popover.h"

#include <filesystem>
#include <fstream>

namespace navtoolbar {
namespace {

namespace fs = std::filesystem;

// The settings popover opened from the market screen's bar, and what it asks and posts.
class SettingsTest : public NavToolBarTest {
protected:
    // The lambda captures this, so its registration is keyed to notes and the destructor removes
    // exactly it before the fixture goes away.
    SettingsTest() {
        base::NotificationCenter::shared().addObserver(
            notes, DataBase::AppNotify, [this](const base::Notification &n) {
                // A login request, for example, is recorded as "Stock_MSG/MainLogin".
                posted.push_back(n.userInfo.get("MSG_ID").stringValue() + "/" +
                                 n.userInfo.get("Data").stringValue());
            });
    }
    ~SettingsTest() override { base::NotificationCenter::shared().removeObserver(notes.get()); }

    // Advancing one step after the tap lets the popover appear before DataManager's
    // gSettingsPopoverVC is read. A dynamic_cast to a reference throws std::bad_cast when the
    // content has another type, so a changed layout fails the test at once.
    SettingsViewController &openSettings() {
        auto &control = *screen->navigationItem().leftItem()->customView();
        app.tap(centre(control));
        app.advance(1);
        base::Ref<ui::Popover> popover = DataManager::sharedDataManager().gSettingsPopoverVC;
        EXPECT_TRUE(popover && popover->isVisible());
        auto &content = dynamic_cast<ui::NavigationController &>(popover->content());
        return dynamic_cast<SettingsViewController &>(*content.viewControllers().front());
    }
    // Reads the same popover again without tapping, so it can be used after a row has pushed a
    // screen, to reach the top controller.
    ui::NavigationController &settingsNav() {
        return dynamic_cast<ui::NavigationController &>(
            DataManager::sharedDataManager().gSettingsPopoverVC->content());
    }
    // The row is scrolled to the middle without animation, and pending work and layout are run
    // before the cell is asked for. A row off screen has no cell, and the tap would miss.
    void tapRow(ui::TableView &table, ui::IndexPath path) {
        table.scrollToRow(path, ui::ScrollPosition::Middle, false);
        app.runPending();
        table.layoutIfNeeded();
        base::Ref<ui::TableCell> cell = table.cellForRow(path);
        // An ASSERT in a void helper only leaves the helper, so the calling test goes on after a
        // missing cell.
        ASSERT_TRUE(cell);
        app.tap(centre(*cell));
        app.advance(1);
    }
    // The last of the visible alerts is taken as the one on top; the result is null when none is
    // shown.
    base::Ref<ui::Alert> topAlert() {
        auto alerts = ui::Alert::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // Presses a button of the alert on top and lets the answer run.
    void answer(int index) {
        ASSERT_TRUE(app.pressAlertButton(index));
        app.advance(1);
    }

    // A plain object used only as the key under which the observer is registered and removed.
    base::Ref<base::Object> notes = base::make<base::Object>();
    // Posts are kept in arrival order and are never cleared, so each test sees only what it
    // caused.
    std::vector<std::string> posted;
};

class AccountSettingsTest : public SettingsTest {
protected:
    // The tests built on this expect the user u1 to be logged in.
    bool withAccount() const override { return true; }
};

// The rows are taller than the popover: a drag brings the last ones, "风险提示" and "关于", whole
// into the popover, where a finger reaches them.
TEST_F(SettingsTest, TheTableScrollsItsLastRowsIntoThePopover) {
    // The popover is shorter than the table's content size, and the table's bottom edge stays
    // inside the popover, so the last rows are only reached by scrolling.
    SettingsViewController &settings = openSettings();
    ui::TableView &table = settings.mTableView();
    // Converting to nullptr gives window coordinates, so the popover, the table and the cells are
    // compared in one space.
    gfx::Rect popover = settings.view().convert(settings.view().bounds(), nullptr);
    EXPECT_LT(popover.height(), SettingsTableController::kContentSize.h);
    EXPECT_LE(table.convert(table.bounds(), nullptr).maxY(), popover.maxY());
    gfx::Point middle{popover.midX(), popover.midY()};
    // A drag of 300 points upward from the popover's middle.
    app.dragAndRest(middle, {middle.x, middle.y - 300});
    app.advance(2);
    table.layoutIfNeeded();
    for (const char *text : {"风险提示", "关于"}) {
        base::Ref<ui::TableCell> found;
        for (const auto &cell : table.visibleCells())
            if (cell->textLabel()->text() == text)
                found = cell;
        // Only visible cells are searched, so a row still scrolled out fails here.
        ASSERT_TRUE(found) << text;
        gfx::Rect frame = found->convert(found->bounds(), nullptr);
        EXPECT_GE(frame.y(), popover.y()) << text;
        EXPECT_LE(frame.maxY(), popover.maxY()) << text;
    }
}

// Without an account the first row is the login, and the two sections hold 5 and 4 rows.
TEST_F(SettingsTest, WithoutAnAccountTheFirstRowLogsIn) {
    SettingsViewController &settings = openSettings();
    EXPECT_EQ(settings.title(), "通用设置");
    EXPECT_EQ(settings.sectionArray, (std::vector<std::string>{"用户", "信息"}));
    EXPECT_EQ(settings.mTableView().cellForRow({0, 0})->textLabel()->text(), "登录");
    EXPECT_EQ(settings.mTableView().numberOfRows(0), 5);
    EXPECT_EQ(settings.mTableView().numberOfRows(1), 4);
}

TEST_F(AccountSettingsTest, WithAnAccountTheFirstRowSwitchesUser) {
    SettingsViewController &settings = openSettings();
    // The first section's title carries the account name after the section's own title.
    EXPECT_EQ(settings.sectionArray[0], "用户: u1");
    EXPECT_EQ(settings.mTableView().cellForRow({0, 0})->textLabel()->text(), "切换用户");
}

// Saving with the remember flag puts the password into the configuration first, so the test can
// see the log-out empty LoginPwd. The same tap also posts one login request, drops the quote link
// and closes the popover.
TEST_F(AccountSettingsTest, LoggingOutClosesTheLinksForgetsTheLoginAndAsksForTheMarketLogin) {
    DataManager::sharedDataManager().SaveLoginNamePwd("u1", "pw", true);
    SettingsViewController &settings = openSettings();
    tapRow(settings.mTableView(), {0, 0});
    settle();
    EXPECT_EQ(posted, std::vector<std::string>{"Stock_MSG/MainLogin"});
    EXPECT_FALSE(db->isHQConnected());
    EXPECT_FALSE(DataManager::sharedDataManager().gSettingsPopoverVC->isVisible());
    std::optional<base::Value> config = base::PropertyList::read(documentsFile("UserConfig.plist"));
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["LoginPwd"].stringValue(), "");
}

// All cases run on one popover and each starts from the lists the previous case left. Trace: the
// server holds 2 codes and the local list holds the 5 bundled ones. Cancelling and an unconfirmed
// merge send nothing. The merge sends 1 request and makes the local list the 5 plus the 2, leaving
// the server alone. The upload then makes the server equal to those 7. The download keeps 7 on
// both sides, since they already match.
TEST_F(AccountSettingsTest, SyncChoicesReachTheQuoteServerOnlyWhenConfirmed) {
    quotes.setWatchList("u1", {"SH600036", "SZ000002"});
    // Reads the MyStockList model afresh on each call, so it shows the current local list.
    auto local = [] {
        std::vector<std::string> codes;
        for (const base::Value &stock :
             DataManager::sharedDataManager().GetCurrentMyStockArrayByModelName("MyStockList"))
            codes.push_back(stock["MarketCode"].stringValue());
        return codes;
    };
    const std::vector<std::string> bundled = local();
    ASSERT_EQ(bundled.size(), 5u);
    std::vector<std::string> merged = bundled;
    merged.insert(merged.end(), {"SH600036", "SZ000002"});
    struct Case {
        const char *name;
        int choice; // button of the first alert; 0 cancels it
        bool confirm;
        size_t requests;
        std::vector<std::string> localAfter, serverAfter;
    } cases[] = {
        {"cancelled at once", 0, false, 0, bundled, {"SH600036", "SZ000002"}},
        {"merge not confirmed", 2, false, 0, bundled, {"SH600036", "SZ000002"}},
        {"merge", 2, true, 1, merged, {"SH600036", "SZ000002"}},
        {"upload", 3, true, 1, merged, merged},
        {"download and replace", 1, true, 1, merged, merged},
    };
    SettingsViewController &settings = openSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Request counts grow across cases, so each case measures only its own.
        size_t before = quotes.receivedCount(peers::QuoteServer::WatchListSyncType);
        tapRow(settings.mTableView(), {0, 4});
        base::Ref<ui::Alert> first = topAlert();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->tag, SettingsViewController::kSyncAlertTag);
        const std::vector<std::string> buttons = {"取 消", "下载自选股", "同步自选股", "上传自选股"};
        // The index picks the action: 1 downloads, 2 merges, 3 uploads.
        EXPECT_EQ(first->buttonTitle(c.choice), buttons[size_t(c.choice)]);
        answer(c.choice);
        // Any choice but 0 opens a confirmation whose tag is 10040 plus the choice, e.g. 10042 for
        // a merge. Its button 1 confirms and button 0 declines.
        if (c.choice) {
            ASSERT_TRUE(topAlert());
            EXPECT_EQ(topAlert()->tag, 10040 + c.choice);
            answer(c.confirm ? 1 : 0);
        }
        // The sync's answer, however long the server takes, then its result box.
        ASSERT_TRUE(pumpUntil([&] { return !db->isDownloadingMyStock(); }));
        settle();
        // The result box is dismissed only if one is shown, so a case that raises none does not
        // fail here.
        if (auto box = topAlert())
            answer(0);
        EXPECT_EQ(quotes.receivedCount(peers::QuoteServer::WatchListSyncType) - before, c.requests);
        EXPECT_EQ(local(), c.localAfter);
        EXPECT_EQ(quotes.watchList("u1"), c.serverAfter);
    }
}

// The link is dropped and settled before the row is tapped, so the merge (button 2) is confirmed
// (button 1) while offline. No request arrives, and the last message is the offline text.
TEST_F(AccountSettingsTest, SyncWhileTheQuoteLinkIsDownTellsTheUser) {
    SettingsViewController &settings = openSettings();
    db->Disconnect();
    settle();
    tapRow(settings.mTableView(), {0, 4});
    answer(2);
    answer(1);
    settle();
    EXPECT_EQ(quotes.receivedCount(peers::QuoteServer::WatchListSyncType), 0u);
    ASSERT_FALSE(app.alerts().empty());
    EXPECT_EQ(app.alerts().back().message, SettingsViewController::kSyncOfflineText);
}

// The second row hands the registration page to the browser instead of opening a screen.
TEST_F(SettingsTest, RegistrationOpensOurAccountHostInTheBrowser) {
    SettingsViewController &settings = openSettings();
    tapRow(settings.mTableView(), {0, 1});
    EXPECT_EQ(app.openedUrls(), std::vector<std::string>{"http://127.0.0.1:21382/register.jsp"});
}

// Without an account the sync row raises only a message, so no alert is answered and nothing is
// sent.
TEST_F(SettingsTest, SyncWithoutAnAccountOnlyTellsTheUser) {
    SettingsViewController &settings = openSettings();
    tapRow(settings.mTableView(), {0, 4});
    ASSERT_FALSE(app.alerts().empty());
    EXPECT_EQ(app.alerts().back().message, "对不起，请先登录或注册，才能进行自选股同步。");
    EXPECT_EQ(quotes.receivedCount(peers::QuoteServer::WatchListSyncType), 0u);
}

// A documents tree with the kinds of entries the cleaning meets.
struct Tree {
    // What a save cut short before its rename leaves beside the file (here the configuration, with
    // the saved password), and the like for a file that is not cleaned.
    static constexpr const char *kInterruptedSave = ".UserConfig.plist.1B4E28BA-2FA1-41D2-883F-0016D3CCA427";
    static constexpr const char *kInterruptedOther = ".cache.dat.1B4E28BA-2FA1-41D2-883F-0016D3CCA427";
    // Shares the configuration file's prefix but not the form of an interrupted save, so the
    // cleaning keeps it.
    static constexpr const char *kNotASave = ".UserConfig.plist.old";

    // outside is a temporary folder beyond the documents, reached only through the two links.
    fs::path documents{base::Paths::documents()}, outside;
    Tree() {
        outside = fs::path(base::Paths::temporary()) / "outside-documents";
        // Clears anything an earlier run left, so the folder starts out holding only kept.plist.
        fs::remove_all(outside);
        fs::create_directories(outside);
        touch(outside / "kept.plist");
        for (const char *name : {"a.plist", "UserConfig.plist", "p.png", "P.PNG", "j.jpg", "J.JPG", "e.jpeg",
                                 "E.JPEG", "sub/deep/g.plist", "mixed.Png", "cache.dat", "noext", "plist",
                                 kInterruptedSave, kInterruptedOther, kNotASave})
            touch(documents / name);
        fs::create_directories(documents / "dir.plist");
        // One link points at a folder and one at a single .plist, both outside the documents.
        fs::create_symlink(outside, documents / "linked");
        fs::create_symlink(outside / "kept.plist", documents / "link.plist");
    }
    // Removes only the entries the cleaning should keep; the test expects it to have deleted the
    // rest already.
    ~Tree() {
        for (const char *name : {"mixed.Png", "cache.dat", "noext", "plist", "sub", "dir.plist", "linked",
                                 "link.plist", kInterruptedOther, kNotASave})
            fs::remove_all(documents / name);
        fs::remove_all(outside);
    }
    // Parent folders are created first, so nested names such as sub/deep/g.plist work; each file
    // gets one byte.
    static void touch(const fs::path &path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    // symlink_status looks at the link itself, so a link counts as present whatever its target is.
    bool has(const char *name) const { return fs::exists(fs::symlink_status(documents / name)); }
};

// The cleaning must delete .plist, .png, .jpg and .jpeg in all lower or all upper case, in nested
// folders too, along with the interrupted configuration save. It must keep mixed-case "mixed.Png",
// other extensions, names with no extension, a folder named dir.plist, both links and the file
// they reach.
TEST_F(SettingsTest, CleaningDeletesPicturesAndPropertyListsOfTheDocumentsOnly) {
    Tree tree;
    CleanSettingsViewController::cleanDirectory(tree.documents.string());
    for (const char *gone : {"a.plist", "UserConfig.plist", "p.png", "P.PNG", "j.jpg", "J.JPG", "e.jpeg",
                             "E.JPEG", "sub/deep/g.plist", Tree::kInterruptedSave})
        EXPECT_FALSE(tree.has(gone)) << gone;
    for (const char *kept : {"mixed.Png", "cache.dat", "noext", "plist", "dir.plist", "linked", "link.plist",
                             Tree::kInterruptedOther, Tree::kNotASave})
        EXPECT_TRUE(tree.has(kept)) << kept;
    EXPECT_TRUE(fs::exists(tree.outside / "kept.plist")) << "no link is followed out of the documents";
}

// A favourite, a recent view and a Stale key are saved before clearing, so the test can show they
// are gone afterwards both in memory and in the saved configuration.
TEST_F(SettingsTest, ClearingTheAccountStartsFromTheBundlesDefaultsBeforeAnythingWrites) {
    DataManager &files = DataManager::sharedDataManager();
    files.AddNewStockToModel("我的自选", "MyStockList", "中国石化", "SH600028");
    files.AddLatestRecentViewed("浦发银行", "SH600000");
    files.gUserConfigDict.set("Stale", true);
    ASSERT_TRUE(files.SaveUserConfigFile());

    SettingsViewController &settings = openSettings();
    tapRow(settings.mTableView(), {0, 3});
    auto *clean = dynamic_cast<CleanSettingsViewController *>(settingsNav().top());
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->title(), "清除用户信息");
    tapRow(clean->mTableView(), {0, 0});
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->tag, CleanSettingsViewController::kAccountTag);
    // Button 1 confirms the clearing; button 0 would cancel it.
    answer(1);
    settle();

    EXPECT_EQ(posted, std::vector<std::string>{"Stock_MSG/MainLogin"});
    EXPECT_FALSE(files.IsStockInMyStock("SH600028", "MyStockList"));
    EXPECT_TRUE(files.gLatestRecentViewedArray.empty());
    EXPECT_FALSE(files.gUserConfigDict.has("Stale"));
    // The log-out saved the login into the configuration: the defaults, not the old one.
    std::optional<base::Value> config = base::PropertyList::read(documentsFile("UserConfig.plist"));
    ASSERT_TRUE(config && config->dict());
    EXPECT_FALSE(config->dict()->has("Stale"));
}

// The first row of sections 0 and 1 is tapped, and each alert is declined with button 0. The
// recent-view file must survive, and nothing may be posted.
TEST_F(SettingsTest, CancellingTheClearingChangesNothing) {
    DataManager::sharedDataManager().AddLatestRecentViewed("浦发银行", "SH600000");
    SettingsViewController &settings = openSettings();
    tapRow(settings.mTableView(), {0, 3});
    auto *clean = dynamic_cast<CleanSettingsViewController *>(settingsNav().top());
    ASSERT_TRUE(clean);
    for (int row : {0, 1}) {
        tapRow(clean->mTableView(), {row, 0});
        answer(0);
    }
    EXPECT_TRUE(fs::exists(documentsFile("LatestRecentViewed.plist")));
    EXPECT_TRUE(posted.empty());
}

// The rights screen sits at row 2 of the first section. Its records appear in section 1, one row
// each, with the name and a validity word.
TEST_F(AccountSettingsTest, TheRightsScreenKeepsItsOwnCopyOfTheRecords) {
    SettingsViewController &settings = openSettings();
    tapRow(settings.mTableView(), {0, 2});
    auto *rights = dynamic_cast<AccountPowerController *>(settingsNav().top());
    ASSERT_TRUE(rights);
    EXPECT_EQ(rights->userArray,
              (std::vector<std::string>{"用户名称:          u1", "登录状态:          登录成功"}));
    size_t shown = rights->powerArray.size();
    ASSERT_GT(shown, 0u);
    rights->mTableView().layoutIfNeeded();
    auto &cell = dynamic_cast<AccountPowerCell &>(*rights->mTableView().cellForRow({1, 0}));
    EXPECT_EQ(cell.nameLabel().text(), rights->powerArray.at(0)["PowerName"].stringValue());
    EXPECT_EQ(cell.validLabel().text(), rights->powerArray.at(0)["IsValid"].boolValue() ? "有效" : "无效");
    // The validity column shows whole inside the row.
    const ui::Label &valid = cell.validLabel();
    // The text is measured in the label's own font. It must fit inside the label, and the label
    // must end inside the cell's content view.
    float text = gfx::measure(valid.text(), *valid.font()).w;
    EXPECT_LE(valid.frame().x() + text, valid.frame().maxX());
    EXPECT_LE(valid.frame().maxX(), cell.contentView().bounds().width());

    // Dropping the link empties the live record list. The screen's own array keeps its size, and a
    // reload still shows as many rows, so the screen holds its own copy.
    db->Disconnect(); // empties the live list
    settle();
    ASSERT_TRUE(db->IO_NetDataCenter()->IO_AccountPowerArray().empty());
    EXPECT_EQ(rights->powerArray.size(), shown);
    rights->mTableView().reloadData();
    app.runPending();
    EXPECT_EQ(rights->mTableView().numberOfRows(1), int(shown));
}

TEST_F(SettingsTest, TheRightsScreenWithoutAnAccount) {
    // Made directly, without opening the popover, so no account is set: both lines show "--" and
    // there are no records.
    auto rights = base::make<AccountPowerController>();
    EXPECT_EQ(rights->userArray,
              (std::vector<std::string>{"用户名称:          --", "登录状态:          --"}));
    EXPECT_TRUE(rights->powerArray.empty());
}

TEST_F(SettingsTest, AboutAndRiskPages) {
    struct Case {
        int type;
        const char *title;
        const char *contains;
    } cases[] = {{AboutViewController::About, "关于", "V3.00"},
                 {AboutViewController::RiskWarning, "风险提示", "风险提醒："},
                 {7, "", ""}};
    for (const Case &c : cases) {
        auto about = base::make<AboutViewController>();
        about->aboutType = c.type;
        // Loading the view fills the title and the text view.
        about->view();
        EXPECT_EQ(about->title(), c.title);
        EXPECT_NE(about->textView()->text().find(c.contains), std::string::npos);
        EXPECT_EQ(about->textView()->text().empty(), *c.contains == '\0');
    }
}

// The guide's row closes the popover and presents the guide. A tap on the start button's spot does
// nothing on the first page. Flings from right to left then step through every page, one each. On
// the last page the same tap dismisses the guide.
TEST_F(SettingsTest, TheGuidesStartButtonWorksOnItsFourthPageOnly) {
    SettingsViewController &settings = openSettings();
    tapRow(settings.mTableView(), {1, 0});
    EXPECT_FALSE(DataManager::sharedDataManager().gSettingsPopoverVC->isVisible());
    auto *guide =
        dynamic_cast<UserGuideViewController *>(app.window().rootViewController()->presentedController());
    ASSERT_TRUE(guide);
    UserGuideView &pages = *guide->guideView();
    EXPECT_EQ(pages.pageCtrl().currentPage(), 0);

    app.tap({880, 690}); // where the start button sits on the last page
    app.advance(1);
    EXPECT_EQ(app.window().rootViewController()->presentedController(), guide);

    for (int page = 1; page < UserGuideView::kPageCount; ++page) {
        app.fling({900, 300}, {300, 300});
        app.advance(2);
        EXPECT_EQ(pages.pageCtrl().currentPage(), page);
    }
    app.tap({880, 690});
    app.advance(1);
    EXPECT_EQ(app.window().rootViewController()->presentedController(), nullptr);
}

// Compares the rendered screen with the stored golden image "shell/settings".
TEST_F(SettingsTest, SettingsLookRight) {
    openSettings();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/settings"));
}

} // namespace
} // namespace navtoolbar
