/*
 * Tests the broker chooser that the login form's broker button opens in a popover. It covers the
 * chooser's sections (saved accounts first, then brokers grouped by initial), how a saved account
 * is named, how the keyboard resizes the chooser, and what happens when the quote link is down. It
 * also covers deleting saved accounts, with and without a writable file, and picking a broker.
 * ChooserTest registers two brokers on the fixture's gateway. Each test seeds accounts with
 * saveAccounts, shows the form, and then calls openChooser, which taps the button and takes the
 * chooser from the popover's navigation stack. Results are checked on the chooser's table, on the
 * form, in the saved file and in DataManager's stored index.
 */
#include "LoginFixture.h"
#include "UnwritableDocuments.h"

#include "Class/Module/LoginModel/SecuritiesViewController/SecuritiesViewController.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "base/NotificationCenter.h"
#include "support/Golden.h"
#include "ui/KeyboardHost.h"
#include "ui/NavigationController.h"

namespace login {
namespace {

// Builds a saved account that shares the fixture's mobile, code and branch fields, so accounts
// differ only by broker and account number.
SavedBrokerAccount saved(const char *broker, const char *account) {
    return {broker, kMobile, kCode, "上海", "上海营业部", "0101", "0", account, "YES"};
}

class ChooserTest : public LoginFormTest {
protected:
    void SetUp() override {
        // Both brokers point at the same gateway port, under the initials B and Y. Together with
        // the fixture's own broker they fill two index sections.
        setBrokers({{"北方券商", 'B', {gateway->port()}}, {"远东券商", 'Y', {gateway->port()}}});
    }
    // The chooser the form's broker button opened.
    base::Ref<SecuritiesViewController> openChooser() {
        // The popover appears only after the driver advances a step, so the lookup must come after
        // advance(1).
        form->securitiesAction();
        driver.advance(1);
        const base::Ref<ui::Popover> &popover = form->popoverController();
        // Returns null when no popover opened, so callers can ASSERT on the result instead of
        // crashing.
        if (!popover)
            return nullptr;
        // The chooser is the root, meaning the first controller, of the navigation stack shown in
        // the popover.
        auto *navigation = dynamic_cast<ui::NavigationController *>(&popover->content());
        return std::dynamic_pointer_cast<SecuritiesViewController>(navigation->viewControllers().front());
    }
    // Gives an empty string when a header is missing or is not a plain label, so comparisons fail
    // rather than crash.
    static std::string headerText(ui::TableView &table, int section) {
        auto *label = dynamic_cast<ui::Label *>(table.headerView(section));
        return label ? label->text() : std::string();
    }
};

// An account longer than four characters is shown as its last four digits after "尾号". An account
// of four or fewer is shown whole, and an empty one leaves only the broker's name. For example,
// "12345" becomes "甲券商-尾号2345".
TEST(AddedAccountCellName, TheAccountsTailFollowsTheBroker) {
    struct Case {
        const char *account, *name;
    } cases[] = {{"88000123", "甲券商-尾号0123"},
                 {"12345", "甲券商-尾号2345"},
                 {"1234", "甲券商-1234"},
                 {"7", "甲券商-7"},
                 {"", "甲券商"}};
    for (const Case &c : cases)
        EXPECT_EQ(AddedAccountCell::nameFor("甲券商", c.account), c.name) << c.account;
}

TEST_F(ChooserTest, SavedAccountsFirstThenBrokersByInitial) {
    // Two saved accounts, one with an empty account number, stored with index 9. The index reads 0
    // once the first row is picked.
    saveAccounts({saved(kBroker, "88000123"), saved("远东券商", "")}, 9);
    showForm();
    base::Ref<SecuritiesViewController> chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title(), "已添加账户和券商列表");
    ui::TableView &table = chooser->tableView();
    // Section 0 holds the saved accounts, section 1 is B and section 2 is Y.
    ASSERT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_EQ(table.numberOfRows(1), 2) << "B: 本地券商 and 北方券商";
    EXPECT_EQ(table.numberOfRows(2), 1);
    EXPECT_EQ(headerText(table, 0), "已添加账户");
    EXPECT_EQ(headerText(table, 1), "B");
    auto *cell = dynamic_cast<AddedAccountCell *>(table.cellForRow({0, 0}).get());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel().text(), "本地券商-尾号0123");
    base::Ref<ui::TableDataSource> source = table.dataSource.lock();
    // The index titles leave out the saved-accounts section. The title "Y" at index 1 therefore
    // maps to section 2, one past its index.
    EXPECT_EQ(*source->sectionIndexTitles(table), (std::vector<std::string>{"B", "Y"}));
    EXPECT_EQ(*source->sectionForIndexTitle(table, "Y", 1), 2);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/broker-chooser"));

    // Picking a saved account closes the popover, fills the broker button and account field, and
    // stores that row's index.
    table.delegate.lock()->didSelectRow(table, {0, 0});
    settle();
    EXPECT_FALSE(form->popoverController()) << "a saved account closes the chooser";
    EXPECT_EQ(form->securitiesBtn().currentTitle(), kBroker);
    EXPECT_EQ(form->accountField().text(), "88000123");
    EXPECT_EQ(DataManager::sharedDataManager().GetTradeAddedAccountIndex(), 0);
}

// The saved-accounts header is kept even with zero rows, so the broker sections keep their
// numbers.
TEST_F(ChooserTest, WithoutSavedAccountsTheirHeaderStays) {
    showForm();
    base::Ref<SecuritiesViewController> chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->tableView().numberOfRows(0), 0);
    EXPECT_EQ(headerText(chooser->tableView(), 0), "已添加账户");
}

TEST_F(ChooserTest, TheKeyboardShortensTheChooser) {
    showForm();
    base::Ref<SecuritiesViewController> chooser = openChooser();
    ASSERT_TRUE(chooser);
    // The keyboard notification alone shortens both the popover content and the table to 275.
    // Hiding the keyboard brings both back to 500.
    base::NotificationCenter::shared().post(ui::KeyboardHost::WillShowNotification, nullptr, {});
    EXPECT_EQ(chooser->contentSizeInPopover(), (gfx::Size{320, 275}));
    EXPECT_EQ(chooser->tableView().frame().height(), 275);
    base::NotificationCenter::shared().post(ui::KeyboardHost::WillHideNotification, nullptr, {});
    EXPECT_EQ(chooser->contentSizeInPopover(), (gfx::Size{320, 500}));
    EXPECT_EQ(chooser->tableView().frame().height(), 500);
}

// The quote link drops a request made while it is down: the chooser says so at once, with the
// table it has from before, instead of waiting without end.
TEST_F(ChooserTest, WithTheQuoteLinkDownTheChooserSaysSoAndShowsTheTableItHas) {
    // With this flag off, the stubbed address request gets no reply, so the chooser must report
    // the dropped link itself.
    quotes->IO_GetSecuritiesAddressRsp = false;
    showForm();
    base::Ref<SecuritiesViewController> chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(chooser->isWaiting());
    EXPECT_EQ(lastAlert(), kLinkDownText);
    EXPECT_EQ(chooser->tableView().numberOfSections(), 3);
    quotes->IO_GetSecuritiesAddressRsp = true;
    // A late callback with no data neither starts the chooser waiting again nor changes the table
    // it shows.
    chooser->DataPoolCallBack(1003, nullptr);
    EXPECT_FALSE(chooser->isWaiting());
    EXPECT_EQ(chooser->tableView().numberOfSections(), 3);
}

// Each case is the stored index, the deleted row, the expected index and whether the deletion was
// confirmed. Deleting row 0 while using index 2 shifts the index to 1. Deleting the row in use
// gives -1. Deleting a row after the one in use leaves the index alone. Declining the deletion
// keeps everything as it was.
TEST_F(ChooserTest, ADeletionAsksFirstAndTheIndexInUseFollowsItsAccount) {
    struct Case {
        int stored, deleted, after;
        bool confirmed;
    } cases[] = {{2, 0, 1, true}, {1, 1, -1, true}, {0, 2, 0, true}, {1, 0, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.deleted));
        SavedBrokerAccounts accounts{saved(kBroker, "1"), saved(kBroker, "2"), saved(kBroker, "3")};
        saveAccounts(accounts, c.stored);
        showForm();
        base::Ref<SecuritiesViewController> chooser = openChooser();
        ASSERT_TRUE(chooser);
        auto cell =
            std::dynamic_pointer_cast<AddedAccountCell>(chooser->tableView().cellForRow({0, c.deleted}));
        ASSERT_TRUE(cell);
        cell->delBtn().sendActions(ui::TouchUpInside);
        settle();
        ASSERT_EQ(lastAlert(), "确定要删除该帐号？");
        // Alert button 0 confirms the deletion and button 1 cancels it.
        ASSERT_TRUE(app.pressAlertButton(c.confirmed ? 0 : 1));
        settle();
        if (c.confirmed)
            accounts.erase(accounts.begin() + c.deleted);
        // The file, the table, the stored index and the form's array must all agree after each
        // outcome.
        EXPECT_EQ(AccountList::load(), accounts);
        EXPECT_EQ(chooser->tableView().numberOfRows(0), int(accounts.size()));
        EXPECT_EQ(DataManager::sharedDataManager().GetTradeAddedAccountIndex(),
                  c.confirmed ? c.after : c.stored);
        EXPECT_EQ(form->accountsArray(), accounts);
    }
}

// A deletion that cannot be written is said; the list and the index in use follow the file, which
// still holds the entry, so it neither comes back later nor shifts the account in use.
TEST_F(ChooserTest, ADeletionThatCannotBeSavedIsSaidAndTheListFollowsTheFile) {
    SavedBrokerAccounts accounts{saved(kBroker, "1"), saved(kBroker, "2"), saved(kBroker, "3")};
    saveAccounts(accounts, 2);
    showForm();
    base::Ref<SecuritiesViewController> chooser = openChooser();
    ASSERT_TRUE(chooser);
    {
        // Documents stay unwritable only while this object lives, so the checks after the block
        // run with writes working again.
        qvtest::UnwritableDocuments aside;
        auto cell = std::dynamic_pointer_cast<AddedAccountCell>(chooser->tableView().cellForRow({0, 0}));
        ASSERT_TRUE(cell);
        cell->delBtn().sendActions(ui::TouchUpInside);
        settle();
        ASSERT_TRUE(app.pressAlertButton(0));
        settle();
        EXPECT_EQ(lastAlert(), kSaveFailedText);
        EXPECT_EQ(chooser->addedAccountArray(), accounts);
        EXPECT_EQ(chooser->tableView().numberOfRows(0), 3);
        EXPECT_EQ(form->accountsArray(), accounts);
        // The form keeps index 2 because the file still lists the entry that was meant to be
        // deleted.
        EXPECT_EQ(form->selectedAccountIndex(), 2);
    }
    EXPECT_EQ(AccountList::load(), accounts);
    EXPECT_EQ(DataManager::sharedDataManager().GetTradeAddedAccountIndex(), 2);
    // Showing the form again reloads it from the file, so account "3" at index 2 fills the field.
    showForm();
    settle();
    EXPECT_EQ(form->accountField().text(), "3");
}

// Picking a broker row (section 2 is Y) clears the form to its placeholder titles and deselects
// any saved account (-1). The save switch, toggled before the chooser opened, still reads on
// afterwards.
TEST_F(ChooserTest, ABrokerStartsAFreshForm) {
    saveAccounts({saved(kBroker, "88000123")}, 0);
    showForm();
    settle();
    form->saveSwitchAction();
    base::Ref<SecuritiesViewController> chooser = openChooser();
    ASSERT_TRUE(chooser);
    chooser->tableView().delegate.lock()->didSelectRow(chooser->tableView(), {2, 0});
    EXPECT_EQ(form->securitiesBtn().currentTitle(), "添加券商");
    EXPECT_EQ(form->areaDepBtn().currentTitle(), "添加区域和营业部");
    EXPECT_EQ(form->accountTypeBtn().currentTitle(), "选择账号类别");
    EXPECT_EQ(form->accountField().text(), "");
    EXPECT_TRUE(form->isSaveAccount());
    EXPECT_EQ(form->selectedAccountIndex(), -1);
}

} // namespace
} // namespace login
