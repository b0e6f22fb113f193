/*
 * A list of stock alarms with a search bar as its header and a results overlay that starts hidden.
 * Table and Search are delegate objects created in setUp; they hold the view weakly and forward
 * table and search-bar events to it. The view passes searches and add/edit requests on to its own
 * delegate. Deleting a row only records its ALARMID in m_deleteAlarmIDArray, so the row is dimmed
 * and loses its delete control. It stays until removeDeletedRows drops it; clearDeleteMarks,
 * including on entering edit mode, unmarks it.
 */
#include "Components/CMAlarmView/CMAlarmView.h"

#include "Components/CMAlarmView/CMAlarmCell.h"

#include <algorithm>

// Held by the view, so its link back is weak; every callback that finds the view gone answers with
// empty or default results.
struct CMAlarmView::Table : ui::TableDataSource, ui::TableDelegate {
    base::Weak<CMAlarmView> list;

    int numberOfRows(ui::TableView &, int section) override {
        auto l = list.lock();
        return l && section == 0 ? int(l->m_dataArray.size()) : 0;
    }
    // The accessory is set only on newly made cells, since reused cells already carry it. path.row
    // must index m_dataArray.
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        auto cell =
            std::dynamic_pointer_cast<CMAlarmCell>(table.dequeueReusableCell(CMAlarmCell::kIdentifier));
        if (!cell) {
            cell = base::make<CMAlarmCell>(gfx::Rect{0, 0, table.bounds().width(), rowHeight});
            cell->setAccessoryType(ui::TableCell::Accessory::DetailDisclosureButton);
        }
        auto l = list.lock();
        if (!l)
            return cell;
        const base::Value &alarm = l->m_dataArray.at(size_t(path.row));
        cell->setAlarmValue(alarm);
        cell->setAlpha(l->isMarked(alarm) ? kMarkedAlpha : 1);
        return cell;
    }
    base::Opt<bool> canEditRow(ui::TableView &, ui::IndexPath) override { return true; }
    // Deletion only marks the row; removeDeletedRows removes it later.
    base::Opt<void> commitEditing(ui::TableView &, ui::EditingStyle style, ui::IndexPath path) override {
        if (auto l = list.lock(); l && style == ui::EditingStyle::Delete)
            l->deleteRow(path.row);
        return {};
    }
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override { return rowHeight; }
    base::Opt<float> heightForHeader(ui::TableView &, int section) override {
        return section == 0 ? headerHeight : 0;
    }
    base::Opt<base::Ref<ui::View>> viewForHeader(ui::TableView &, int section) override {
        auto l = list.lock();
        return l && section == 0 ? base::Ref<ui::View>(l->m_searchBar) : nullptr;
    }
    // Marked rows get no delete control, so a row cannot be marked twice from the table.
    base::Opt<ui::EditingStyle> editingStyle(ui::TableView &, ui::IndexPath path) override {
        auto l = list.lock();
        bool marked = l && l->isMarked(l->m_dataArray.at(size_t(path.row)));
        return marked ? ui::EditingStyle::None : ui::EditingStyle::Delete;
    }
    base::Opt<void> accessoryButtonTapped(ui::TableView &, ui::IndexPath path) override {
        if (auto l = list.lock())
            l->editAlarmAction(path.row);
        return {};
    }
};

struct CMAlarmView::Search : ui::SearchBarDelegate {
    base::Weak<CMAlarmView> list;

    // Typing shows the overlay and hands the text to the delegate; its matches come back through
    // setResultsArray.
    base::Opt<void> textDidChange(ui::SearchBar &, const std::string &text) override {
        auto l = list.lock();
        if (!l)
            return {};
        l->showResultsList(true);
        if (auto d = l->delegate.lock())
            d->didSearchWord(text);
        return {};
    }
    base::Opt<void> cancelClicked(ui::SearchBar &) override {
        if (auto l = list.lock())
            l->showResultsList(false);
        return {};
    }
    base::Opt<void> resultsListClicked(ui::SearchBar &) override {
        if (auto l = list.lock())
            l->showResultsList(!l->isShowingResults());
        return {};
    }
    base::Opt<void> didEndEditing(ui::SearchBar &bar) override {
        if (auto l = list.lock())
            l->showResultsList(false);
        // The text is cleared even when the view is gone.
        bar.setText("");
        return {};
    }
};

// The table's own separator colour is saved so showResultsList can restore it. The overlay lies
// inside the table below the header's height.
CMAlarmView::CMAlarmView(gfx::Rect frame) : ui::View(frame) {
    const float w = frame.width(), h = frame.height();
    m_tableView = base::make<ui::TableView>(gfx::Rect{0, 0, w, h});
    m_tableView->rowHeight = rowHeight;
    m_separatorColor = m_tableView->separatorColor;
    addSubview(m_tableView);

    m_searchBar = base::make<ui::SearchBar>(gfx::Rect{0, 0, w, headerHeight});
    m_searchBar->setBarStyle(ui::SearchBar::Style::Black);
    m_searchBar->setPlaceholder(kPlaceholder);
    m_searchBar->setShowsCancelButton(true);
    m_searchBar->setShowsSearchResultsButton(true);
    m_searchBar->textField().setClearButtonMode(ui::TextField::ViewMode::Never);

    m_alarmResultsView = base::make<CMAlarmResultsView>(gfx::Rect{0, headerHeight, w, h - headerHeight});
    m_alarmResultsView->setHidden(true);
    m_tableView->addSubview(m_alarmResultsView);
}

// The delegates need weakSelf, so they are wired here; until setUp runs the table and search bar
// have no delegates.
void CMAlarmView::setUp() {
    ui::View::setUp();
    m_table = base::make<Table>();
    m_table->list = weakSelf<CMAlarmView>();
    m_tableView->dataSource = m_table;
    m_tableView->delegate = m_table;
    m_search = base::make<Search>();
    m_search->list = weakSelf<CMAlarmView>();
    m_searchBar->delegate = m_search;
    m_alarmResultsView->delegate = weakSelf<CMAlarmView>();
}

// A value that is not an array leaves the list empty.
void CMAlarmView::setDataArray(const base::Value &rows) {
    m_dataArray.clear();
    if (const base::Array *array = rows.array())
        m_dataArray = array->copy();
    m_tableView->reloadData();
}

void CMAlarmView::setResultsArray(base::Array rows, const base::Value &otherKeys) {
    m_alarmResultsView->setResultsArray(std::move(rows), otherKeys);
    showResultsList(true);
}

// Entering edit mode forgets earlier marks.
void CMAlarmView::setEditMode(bool editing) {
    if (editing)
        clearDeleteMarks();
    m_tableView->setEditing(editing, true);
}

bool CMAlarmView::isMarkedForDeletion(int32_t alarmID) const {
    return std::find(m_deleteAlarmIDArray.begin(), m_deleteAlarmIDArray.end(), alarmID) !=
           m_deleteAlarmIDArray.end();
}

bool CMAlarmView::isMarked(const base::Value &alarm) const {
    return isMarkedForDeletion(int32_t(alarm["ALARMID"].intValue()));
}

// Unmarked rows are kept in order; the marks are cleared before reloading.
void CMAlarmView::removeDeletedRows() {
    base::Array kept;
    for (const base::Value &alarm : m_dataArray)
        if (!isMarked(alarm))
            kept.add(alarm);
    m_deleteAlarmIDArray.clear();
    setDataArray(kept);
}

void CMAlarmView::clearDeleteMarks() {
    m_deleteAlarmIDArray.clear();
    m_tableView->reloadData();
}

// Separators are hidden while the overlay shows, and hiding it also dismisses the keyboard.
void CMAlarmView::showResultsList(bool shown) {
    m_alarmResultsView->setHidden(!shown);
    if (shown) {
        m_tableView->separatorColor = gfx::Color::clear();
        m_tableView->bringSubviewToFront(m_alarmResultsView.get());
    } else {
        m_tableView->separatorColor = m_separatorColor;
        m_searchBar->textField().resignFirstResponder();
    }
    m_tableView->setNeedsDisplay();
}

// An existing alarm is edited: false, with its ALARMID and the whole row.
void CMAlarmView::editAlarmAction(int row) {
    if (row < 0 || size_t(row) >= m_dataArray.size())
        return;
    base::Value alarm = m_dataArray.at(size_t(row));
    if (auto d = delegate.lock())
        d->addStockAlarmAction(alarm["STOCKCODE"].stringValue(), false, int32_t(alarm["ALARMID"].intValue()),
                               alarm);
}

void CMAlarmView::deleteRow(int row) {
    if (row < 0 || size_t(row) >= m_dataArray.size() || isMarked(m_dataArray.at(size_t(row))))
        return;
    m_deleteAlarmIDArray.push_back(int32_t(m_dataArray.at(size_t(row))["ALARMID"].intValue()));
    m_tableView->reloadData();
}

// A new alarm for code: true, with ID 0 and an empty value.
base::Opt<void> CMAlarmView::addStockAlarmAction(const std::string &code) {
    showResultsList(false);
    if (auto d = delegate.lock())
        d->addStockAlarmAction(code, true, 0, base::Value());
    return {};
}
