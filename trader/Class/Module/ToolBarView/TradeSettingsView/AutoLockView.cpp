/*
 * Loads the trade settings, shows the lock-time choices as a checked list, and saves a chosen
 * time. initData reads the settings dictionary and maps its stored time to a row; initUI then
 * builds the grouped table, whose relay reads the panel weakly. didSelectRow writes the whole
 * dictionary before it changes any state, so a failed write leaves the checked row and the time in
 * force as they were.
 */
#include "Class/Module/ToolBarView/TradeSettingsView/AutoLockView.h"

#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/StockDataBaseMgnt/DataManager.h"

#include "base/Bundle.h"
#include "base/FileManager.h"
#include "base/PropertyList.h"

#include <cmath>

namespace {

// Read and write for the file's owner only.
constexpr unsigned kOwnerOnly = 0600;
// There are seven choices; the last one, kNever, is the row for "never".
constexpr int kChoiceCount = int(std::size(AutoLockView::kChoices));

// The settings file's dictionary: the documents copy, else the bundle's; empty when neither reads.
// A documents copy that cannot be read is kept aside first; `held` tells that it could not be moved.
base::Dict readSettings(bool &held) {
    const std::string path = TradeMsgCenter::dataFilePath(TradeMsgCenter::kSettingsFile);
    std::optional<base::Value> read = base::PropertyList::read(path);
    held = false;
    // The damaged file is moved aside only when it exists but does not read as a dictionary; a
    // missing file is not damage. held is true when that move fails.
    if ((!read || !read->dict()) && base::FileManager::exists(path))
        held = !DataManager::sharedDataManager().keepDamagedFileAside(
            TradeMsgCenter::kSettingsName,
            {AutoLockView::kDamagedTitle, AutoLockView::kDamagedText, AutoLockView::kDamagedKeptText,
             AutoLockView::kDamagedNotKeptText});
    if (!read || !read->dict())
        if (auto bundled = base::Bundle::main().pathFor(TradeMsgCenter::kSettingsName, "plist"))
            read = base::PropertyList::read(*bundled);
    // A copy is returned, so edits made to the panel's dictionary stay separate from what was
    // read.
    return read && read->dict() ? read->dict()->copy() : base::Dict();
}

} // namespace

struct AutoLockView::Relay : ui::TableDataSource, ui::TableDelegate {
    base::Weak<AutoLockView> panel;

    // The row count is fixed even if the panel is gone.
    int numberOfRows(ui::TableView &, int) override { return kChoiceCount; }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        base::Ref<ui::TableCell> cell = table.dequeueReusableCell(kCellIdentifier);
        if (!cell)
            cell = base::make<ui::TableCell>(ui::TableCell::Style::Default, kCellIdentifier);
        // The guard keeps an out-of-range row from indexing kChoices.
        if (path.row >= 0 && path.row < kChoiceCount)
            cell->textLabel()->setText(kChoices[path.row].item);
        auto p = panel.lock();
        // Only m_currentSelRow gets the check mark, so -1 marks no row.
        cell->setAccessoryType(p && p->m_currentSelRow == path.row ? ui::TableCell::Accessory::Checkmark
                                                                   : ui::TableCell::Accessory::None);
        return cell;
    }
    base::Opt<float> heightForHeader(ui::TableView &, int) override { return kHeaderHeight; }
    base::Opt<void> didSelectRow(ui::TableView &, ui::IndexPath path) override {
        if (auto p = panel.lock())
            p->didSelectRow(path.row);
        return {};
    }
};

// A missing, non-numeric or non-positive value maps to the last row. An exact match picks its row,
// so 5 gives row 2; a value that is no choice, such as 7 or 5.5, gives -1.
int AutoLockView::rowOf(const base::Value *stored) {
    if (!stored || !stored->isNumber() || stored->doubleValue() <= 0)
        return kChoiceCount - 1;
    for (int row = 0; row < kChoiceCount; ++row)
        if (double(kChoices[row].minutes) == stored->doubleValue())
            return row;
    return -1;
}

void AutoLockView::initData() {
    m_settingsDict = readSettings(m_damagedFileHeld);
    const base::Value *stored = m_settingsDict.find(kLockTimeKey);
    m_currentSelRow = rowOf(stored);
    // Here stored is never null, since a null value maps to the never row. With no matching row,
    // the stored time is rounded, so 7.4 gives 7.
    m_currentLockMin =
        m_currentSelRow >= 0 ? kChoices[m_currentSelRow].minutes : int(std::lround(stored->doubleValue()));
}

void AutoLockView::initUI(gfx::Rect frame) {
    float w = frame.width(), h = frame.height();
    GenTitleBar({0, 0, w, kTitleBarHeight});
    setTitle("超时保护");
    closeButton()->addTarget(action("backAction", &AutoLockView::backAction), ui::TouchUpInside);
    zoomInButton()->setHidden(true);
    setBackgroundColor(gfx::Color::rgba(225 / 255.f, 228 / 255.f, 233 / 255.f));
    // The light grouped background takes a dark title.
    titleLabel()->setTextColor(gfx::Color::black());
    m_relay = base::make<Relay>();
    m_relay->panel = weakSelf<AutoLockView>();
    m_autoLockTableView = base::make<ui::TableView>(gfx::Rect{0, kTitleBarHeight, w, h - kTitleBarHeight},
                                                    ui::TableView::Style::Grouped);
    m_autoLockTableView->setBackgroundColor(gfx::Color::clear());
    m_autoLockTableView->dataSource = m_relay;
    m_autoLockTableView->delegate = m_relay;
    addSubview(m_autoLockTableView);
}

void AutoLockView::didSelectRow(int row) {
    if (row < 0 || row >= kChoiceCount)
        return;
    // The other keys are kept as read, so writing the lock time does not drop them.
    base::Dict chosen = m_settingsDict.copy();
    chosen.remove(kLockTimeKey);
    chosen.set(kLockTimeKey, base::Value(int64_t(kChoices[row].minutes)));
    // A security setting the next start would not find is not taken: the time in force stays, and
    // stays shown. A damaged file that could not be moved aside is never written over.
    if (m_damagedFileHeld ||
        !base::PropertyList::write(chosen, TradeMsgCenter::dataFilePath(TradeMsgCenter::kSettingsFile),
                                   kOwnerOnly)) {
        DataManager::sharedDataManager().ShowAlertView(DataManager::WriteFailedText);
        return;
    }
    // State changes only after the write succeeds: first the dictionary, then the minutes, then
    // the message centre, then the check mark.
    m_settingsDict = chosen;
    m_currentLockMin = kChoices[row].minutes;
    TradeMsgCenter::sharedTradeMsgCenter()->setLockTimeMinute(m_currentLockMin);
    m_currentSelRow = row;
    // Reloading moves the check mark to the new row.
    m_autoLockTableView->reloadData();
}
