/*
 * Lists the user's saved broker accounts and the broker table in one indexed table, and starts a
 * broker's phone verification when one is picked. The table and alert relays hold the chooser
 * weakly and forward each callback to it, answering with empty results once it is gone. Section 0
 * holds saved accounts and section n holds entry n−1 of the broker table, whose brokers sit under
 * its "SubArray"; the index titles map back with the same offset. The broker table comes from the
 * quote data center: at once when its reply is already in, otherwise after a request shown with a
 * waiting alert. Deleting a saved account goes through a confirmation alert and then the login
 * form, which may restore the list.
 */
#include "Class/Module/LoginModel/SecuritiesViewController/SecuritiesViewController.h"

#include "Class/Module/LoginModel/LoginView/LoginView.h"
#include "Class/Module/LoginModel/PhoneRegViewController/PhoneRegViewController.h"
#include "Common/Util.h"
#include "Components/CMWaitingAlertView.h"
#include "DataBase/DataBase.h"
#include "DataBase/WT/WTTrader.h"

#include "base/NotificationCenter.h"
#include "gfx/Font.h"
#include "ui/KeyboardHost.h"
#include "ui/NavigationController.h"

struct SecuritiesViewController::Table : ui::TableDataSource, ui::TableDelegate {
    base::Weak<SecuritiesViewController> chooser;

    int numberOfSections(ui::TableView &) override {
        auto c = chooser.lock();
        // One section per broker-table entry plus section 0 for saved accounts; with 3 entries the
        // table shows 4 sections.
        return c ? int(c->m_securitiesArray.size()) + 1 : 0;
    }
    int numberOfRows(ui::TableView &, int section) override {
        auto c = chooser.lock();
        if (!c)
            return 0;
        // Row counts bound the indexes cellForRow uses: section 0 reads m_addedAccountArray by row
        // without its own check.
        return section == 0 ? int(c->m_addedAccountArray.size()) : c->brokerCount(section);
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        auto c = chooser.lock();
        return c ? c->cellForRow(table, path) : base::make<ui::TableCell>();
    }
    base::Opt<std::vector<std::string>> sectionIndexTitles(ui::TableView &) override {
        std::vector<std::string> titles;
        if (auto c = chooser.lock())
            for (const base::Value &section : c->m_securitiesArray)
                titles.push_back(section["Title"].stringValue());
        return titles;
    }
    base::Opt<int> sectionForIndexTitle(ui::TableView &, const std::string &, int index) override {
        // Index titles cover broker sections only, so title 0 jumps to section 1, past the saved
        // accounts.
        return index + 1;
    }
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override { return rowHeight; }
    base::Opt<float> heightForHeader(ui::TableView &, int) override { return headerHeight; }
    base::Opt<base::Ref<ui::View>> viewForHeader(ui::TableView &, int section) override {
        auto c = chooser.lock();
        // With the chooser gone, no header view is made.
        if (!c)
            return base::notImplemented;
        return c->viewForHeader(section);
    }
    base::Opt<void> didSelectRow(ui::TableView &, ui::IndexPath path) override {
        if (auto c = chooser.lock())
            c->didSelectRow(path);
        return {};
    }
};

struct SecuritiesViewController::AlertRelay : ui::AlertDelegate {
    base::Weak<SecuritiesViewController> chooser;
    base::Opt<void> clicked(ui::Alert &, int index) override {
        if (auto c = chooser.lock())
            c->alertViewClickedButtonAtIndex(index);
        return {};
    }
};

SecuritiesViewController::SecuritiesViewController() {
    setTitle("已添加账户和券商列表");
    setContentSizeInPopover(kContentSize);
}

void SecuritiesViewController::setUp() {
    ui::ViewController::setUp();
    m_table = base::make<Table>();
    m_table->chooser = weakSelf<SecuritiesViewController>();
    m_alertRelay = base::make<AlertRelay>();
    m_alertRelay->chooser = weakSelf<SecuritiesViewController>();
    // Forces loadView now, because resize, SetSecuritiesArray and loadSecurities below use
    // m_tableView and m_waitingAlert.
    view();
    base::Weak<SecuritiesViewController> weak = weakSelf<SecuritiesViewController>();
    // While the keyboard shows, the popover takes kKeyboardContentSize, and it returns to
    // kContentSize when the keyboard hides; the lambdas hold the chooser weakly so the centre does
    // not keep it alive.
    for (auto [name, size] : {std::pair{ui::KeyboardHost::WillShowNotification, kKeyboardContentSize},
                              std::pair{ui::KeyboardHost::WillHideNotification, kContentSize}})
        base::NotificationCenter::shared().addObserver(weak, name, [weak, size](const base::Notification &) {
            if (auto chooser = weak.lock())
                chooser->resize(size);
        });
    // The first callback runs loadSecurities again; the second takes a message and falls back to
    // the cached table.
    m_brokerWait = base::make<BrokerTableWait>(
        [weak] {
            if (auto chooser = weak.lock())
                chooser->loadSecurities();
        },
        [weak](const std::string &text) {
            if (auto chooser = weak.lock())
                chooser->brokerTableFailed(text);
        });
    loadSecurities();
}

SecuritiesViewController::~SecuritiesViewController() {
    // The keyboard observers were registered under this chooser, so they are dropped before it
    // goes.
    base::NotificationCenter::shared().removeObserver(this);
}

// The popover follows the screen on top: a verification pushed over the chooser shrinks with it.
void SecuritiesViewController::resize(gfx::Size size) {
    setContentSizeInPopover(size);
    m_tableView->setFrame({0, 0, size.w, size.h});
    if (ui::NavigationController *navigation = navigationController();
        navigation && navigation->top() != this)
        navigation->top()->setContentSizeInPopover(size);
}

void SecuritiesViewController::loadView() {
    auto root = base::make<ui::View>(gfx::Rect{0, 0, kContentSize.w, kContentSize.h});
    m_tableView = base::make<ui::TableView>(root->bounds(), ui::TableView::Style::Plain);
    m_tableView->rowHeight = rowHeight;
    m_tableView->sectionHeaderHeight = headerHeight;
    m_tableView->dataSource = m_table;
    m_tableView->delegate = m_table;
    root->addSubview(m_tableView);
    m_waitingAlert = base::make<CMWaitingAlertView>(root->bounds());
    setView(root);
}

void SecuritiesViewController::loadSecurities() {
    const base::Ref<NetDataCenter> &quotes = DataBase::sharedDataBase()->IO_NetDataCenter();
    // A reply already received means the table is in the data center, so neither a request nor the
    // waiting alert is needed.
    if (quotes->IO_GetSecuritiesAddressRsp) {
        m_brokerWait->arrived();
        SetSecuritiesArray(quotes->IO_SecuritiesTableArray());
        return;
    }
    // The waiting alert is a subview only while a request is out, which is what isWaiting tests.
    view().addSubview(m_waitingAlert);
    m_waitingAlert->StartAlert();
    quotes->RequestSecuritiesAddressInfo(base::Ref<DataPoolDelegate>(self<SecuritiesViewController>()));
    m_brokerWait->sent();
}

// The table the request read from the cache, if any, is still there to choose from.
void SecuritiesViewController::brokerTableFailed(const std::string &text) {
    SetSecuritiesArray(DataBase::sharedDataBase()->IO_NetDataCenter()->IO_SecuritiesTableArray());
    stopWaiting();
    Util::ShowInfoBox(text);
}

void SecuritiesViewController::stopWaiting() {
    m_waitingAlert->StopWaitingAlert();
    m_waitingAlert->removeFromSuperview();
}

bool SecuritiesViewController::isWaiting() const {
    return m_waitingAlert && m_waitingAlert->superview();
}

void SecuritiesViewController::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &) {
    // Other request types reported to this delegate are ignored; only 1003 completes the
    // broker-table wait.
    if (reqType != 1003)
        return;
    m_brokerWait->arrived();
    SetSecuritiesArray(DataBase::sharedDataBase()->IO_NetDataCenter()->IO_SecuritiesTableArray());
    stopWaiting();
}

void SecuritiesViewController::SetAccountArray(const SavedBrokerAccounts &accounts) {
    // Appends rather than replaces, so passing the same accounts twice lists them twice.
    m_addedAccountArray.insert(m_addedAccountArray.end(), accounts.begin(), accounts.end());
    m_tableView->reloadData();
}

void SecuritiesViewController::SetSecuritiesArray(const base::Array &sections) {
    m_securitiesArray = sections;
    m_tableView->reloadData();
}

int SecuritiesViewController::brokerCount(int section) const {
    // Section 0 and sections past the table have no brokers; with 3 entries, section 3 reads entry
    // 2 and section 4 gives 0.
    if (section < 1 || size_t(section) > m_securitiesArray.size())
        return 0;
    const base::Dict *dict = m_securitiesArray[size_t(section - 1)].dict();
    const base::Value *brokers = dict ? dict->find("SubArray") : nullptr;
    // An entry that is not a dictionary or lacks an array under SubArray counts as empty.
    return brokers && brokers->array() ? int(brokers->array()->size()) : 0;
}

base::Ref<WTTrader> SecuritiesViewController::broker(ui::IndexPath path) const {
    // brokerCount also rejects section 0 and missing entries, so a row that passes guarantees the
    // dictionary and SubArray dereferenced below exist.
    if (path.row < 0 || path.row >= brokerCount(path.section))
        return nullptr;
    const base::Value *brokers = m_securitiesArray[size_t(path.section - 1)].dict()->find("SubArray");
    return (*brokers->array())[size_t(path.row)].objectAs<WTTrader>();
}

base::Ref<ui::TableCell> SecuritiesViewController::cellForRow(ui::TableView &table, ui::IndexPath path) {
    if (path.section == 0) {
        // Each cell, new or reused, gets this chooser as delegate and its current path, so a
        // delete reaches this chooser with the row shown now.
        auto cell = std::dynamic_pointer_cast<AddedAccountCell>(
            table.dequeueReusableCell(AddedAccountCell::kReuseIdentifier));
        if (!cell)
            cell = base::make<AddedAccountCell>();
        cell->delegate = weakSelf<SecuritiesViewController>();
        cell->indexPath = path;
        const SavedBrokerAccount &account = m_addedAccountArray[size_t(path.row)];
        cell->nameLabel().setText(AddedAccountCell::nameFor(account.securitiesName, account.account));
        return cell;
    }
    base::Ref<ui::TableCell> cell = table.dequeueReusableCell("commonCell");
    if (!cell)
        cell = base::make<ui::TableCell>(ui::TableCell::Style::Default, "commonCell");
    base::Ref<WTTrader> record = broker(path);
    // A row without a broker record shows an empty name.
    cell->textLabel()->setText(record ? record->name() : std::string());
    return cell;
}

base::Ref<ui::View> SecuritiesViewController::viewForHeader(int section) const {
    auto label = base::make<ui::Label>(gfx::Rect{0, 0, m_tableView->bounds().width(), headerHeight});
    label->setTextColor(gfx::Color::white());
    label->setBackgroundColor(gfx::Color::rgba(30.f / 255, 6.f / 255, 70.f / 255));
    label->setFont(gfx::Font::boldSystem(15));
    label->setText(section == 0 ? kSavedTitle
                                : m_securitiesArray[size_t(section - 1)]["Title"].stringValue());
    return label;
}

void SecuritiesViewController::didSelectRow(ui::IndexPath path) {
    // Without a live login form, a selection does nothing.
    auto form = m_parentLoginHdl.lock();
    if (!form)
        return;
    if (path.section == 0) {
        // The saved account goes back to the form together with its row.
        if (size_t(path.row) < m_addedAccountArray.size())
            form->ReturnSelectedAccount(m_addedAccountArray[size_t(path.row)], path.row);
        return;
    }
    base::Ref<WTTrader> record = broker(path);
    if (!record)
        return;
    // The form's account fields are cleared before the verification for the new broker is pushed.
    form->ClearAccountInfoAndControls();
    auto verification = base::make<PhoneRegViewController>();
    verification->setParentLoginHdl(m_parentLoginHdl);
    // The broker is set before the push, so the verification builds its variant and sends its
    // first request right away.
    verification->SetSecuritiesAddressInfo(record);
    if (ui::NavigationController *navigation = navigationController())
        navigation->push(verification, true);
}

base::Opt<void> SecuritiesViewController::DeleteCell(ui::Button &, ui::IndexPath indexPath) {
    // The row is kept until the alert answers, since the alert reports only the button index.
    m_deletedIndexPath = indexPath;
    base::make<ui::Alert>("删除", "确定要删除该帐号？", m_alertRelay, "确 定",
                          std::vector<std::string>{"取 消"})
        ->show();
    return {};
}

void SecuritiesViewController::alertViewClickedButtonAtIndex(int buttonIndex) {
    // Taking the path clears it, so every answer, cancel included, ends this deletion, and a
    // second answer finds no path.
    std::optional<ui::IndexPath> path = std::exchange(m_deletedIndexPath, std::nullopt);
    // Only button index 0 deletes; a row that is no longer in the list is ignored.
    if (buttonIndex != 0 || !path || path->row < 0 || size_t(path->row) >= m_addedAccountArray.size())
        return;
    m_addedAccountArray.erase(m_addedAccountArray.begin() + path->row);
    m_tableView->deleteRows({*path}, ui::RowAnimation::Fade);
    m_tableView->reloadData();
    auto form = m_parentLoginHdl.lock();
    // When the form reports the deletion done, or no form is left, the list keeps its removal.
    if (!form || form->AccountDeleted(m_addedAccountArray, path->row))
        return;
    // The file still holds the entry: so does the list.
    m_addedAccountArray = form->accountsArray();
    // The table is reloaded after the list is replaced, so the restored row shows again.
    m_tableView->reloadData();
}
