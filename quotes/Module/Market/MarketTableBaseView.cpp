/*
 * Answers the table of every paged market list and keeps its rows, its empty-list line, its
 * picture cache and its paging. setUp wires a weakly held table adapter and the data source, and
 * makeListTable builds the table on top of them. Each reply of the data source replaces the held
 * row object and reloads the table. Scroll events from the table ask for the next page while
 * scrolling, and trim rows and refresh stale rows or pictures once scrolling has stopped. Rows are
 * read back through recordAt or objectAt, which are bounds-checked.
 */
#include "Module/Market/MarketTableBaseView.h"

#include "Common/TimeFunc.h"
#include "base/Bundle.h"
#include "base/PropertyList.h"

// Hands the table's questions to the list while it lives.
struct MarketTableBaseView::Table : ui::TableDataSource, ui::TableDelegate {
    // Weak, so that once the list is gone every question gets an empty default instead: no
    // sections, no rows, a blank cell, the table's own row height and no header.
    base::Weak<MarketTableBaseView> list;

    int numberOfSections(ui::TableView &) override {
        auto l = list.lock();
        return l ? l->numberOfSections() : 0;
    }
    int numberOfRows(ui::TableView &, int section) override {
        auto l = list.lock();
        return l ? l->numberOfRows(section) : 0;
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        auto l = list.lock();
        return l ? l->cellForRow(table, path) : base::make<ui::TableCell>();
    }
    base::Opt<float> heightForRow(ui::TableView &table, ui::IndexPath path) override {
        auto l = list.lock();
        return l ? l->heightForRow(path) : table.rowHeight;
    }
    base::Opt<float> heightForHeader(ui::TableView &, int section) override {
        auto l = list.lock();
        return l ? l->heightForHeader(section) : 0;
    }
    base::Opt<base::Ref<ui::View>> viewForHeader(ui::TableView &, int section) override {
        auto l = list.lock();
        base::Ref<ui::View> header = l ? l->viewForHeader(section) : nullptr;
        // A null header view is reported as not implemented rather than handed to the table.
        if (!header)
            return base::notImplemented;
        return header;
    }
    base::Opt<void> didSelectRow(ui::TableView &, ui::IndexPath path) override {
        if (auto l = list.lock())
            l->didSelectRow(path);
        return {};
    }
    base::Opt<void> didScroll(ui::ScrollView &scrollView) override {
        if (auto l = list.lock())
            l->scrollViewDidScroll(scrollView);
        return {};
    }
    base::Opt<void> didEndDragging(ui::ScrollView &scrollView, bool decelerate) override {
        if (auto l = list.lock())
            l->scrollViewDidEndDragging(scrollView, decelerate);
        return {};
    }
    base::Opt<void> didEndDecelerating(ui::ScrollView &scrollView) override {
        if (auto l = list.lock())
            l->scrollViewDidEndDecelerating(scrollView);
        return {};
    }
};

// Keeps, in order, only the points that are StkMinLineItem and drops the rest, so a reply with no
// such point gives an empty list, not nothing.
base::Ref<MinLineList> toMinLineList(const MinutePoints &points) {
    auto list = std::make_shared<MinLineList>();
    for (const auto &point : points)
        if (auto minute = std::dynamic_pointer_cast<StkMinLineItem>(point))
            list->push_back(minute);
    return list;
}

base::Array loadBundleList(const std::string &name) {
    std::optional<std::string> path = base::Bundle::main().pathFor(name, "plist");
    std::optional<base::Value> list = path ? base::PropertyList::read(*path) : std::nullopt;
    return list && list->array() ? *list->array() : base::Array{};
}

MarketTableBaseView::MarketTableBaseView(gfx::Rect frame) : ui::View(frame) {}

// Must run before makeListTable, which hands m_table to the table, and before any reply, which
// reaches this list through the data source's weak delegate.
void MarketTableBaseView::setUp() {
    ui::View::setUp();
    m_table = base::make<Table>();
    m_table->list = self<MarketTableBaseView>();
    m_mviews = base::make<MiniViewManager>();
    m_quotesData = base::make<StockQuotesData>();
    m_quotesData->setDelegate(weakSelf<MarketTableBaseView>());
    // The data source and this list share one cache object, the one that UpdateMinLine and
    // showMView read.
    m_quotesData->setMviews(m_mviews);
}

base::Ref<ui::TableView> MarketTableBaseView::makeTable(gfx::Rect frame) {
    auto table = base::make<ui::TableView>(frame);
    table->dataSource = m_table;
    table->delegate = m_table;
    return table;
}

void MarketTableBaseView::makeListTable(gfx::Rect frame) {
    m_curTableView = makeTable(frame);
    m_curTableView->setBackgroundColor(gfx::Color::clear());
    m_curTableView->opaque = false;
    m_curTableView->separatorStyle = ui::TableView::Separator::None;
    m_curTableView->showsVerticalScrollIndicator = false;
    addSubview(m_curTableView);
    m_pageStateLabel = base::make<ui::Label>();
    m_pageStateLabel->setBackgroundColor(gfx::Color::clear());
    m_pageStateLabel->setTextColor(gfx::Color::lightGray());
    m_pageStateLabel->setFont(gfx::Font::system(PageStateFontSize));
    m_pageStateLabel->setTextAlignment(gfx::Align::Center);
    m_curTableView->setBackgroundView(m_pageStateLabel);
    showPageState();
}

void MarketTableBaseView::showPageState() {
    if (!m_pageStateLabel)
        return;
    ListPageState state = m_quotesData->pageState();
    m_pageStateLabel->setText(FirstPageState::text(state));
    // The line shows only while the first page is awaited, no row is held and the table shows
    // quote rows. One arriving row hides it again.
    m_pageStateLabel->setHidden(!waitsForFirstPage(state) || rowCount() > 0 || !showsQuoteRows());
}

base::Opt<void> MarketTableBaseView::UpdatePageState(ListPageState) {
    showPageState();
    return {};
}

base::Ref<GeneralCell> MarketTableBaseView::dequeueColumnRow(ui::TableView &table, const base::Array &columns,
                                                             bool *made) {
    auto cell = std::dynamic_pointer_cast<GeneralCell>(table.dequeueReusableCell(ColumnRowIdentifier));
    // made is true only when nothing could be reused.
    if (made)
        *made = !cell;
    if (!cell) {
        cell = base::make<GeneralCell>(ui::TableCell::Style::Default, ColumnRowIdentifier,
                                       gfx::Rect{0, 0, bounds().width(), m_tableGenRowHeight});
        // Columns are set only on a new cell, so a reused cell keeps the columns it was built
        // with.
        cell->SetFormatArray(columns);
    }
    return cell;
}

// Only the two known list kinds count; a null or any other object counts as 0 rows.
int MarketTableBaseView::rowCount() const {
    if (auto quotes = std::dynamic_pointer_cast<StockQuoteList>(m_dataArray))
        return int(quotes->items.size());
    if (auto objects = std::dynamic_pointer_cast<NetDataCenter::ObjectList>(m_dataArray))
        return int(objects->items.size());
    return 0;
}

// Only quote lists yield records, so a fund object list gives nothing here and needs objectAt.
base::Ref<StockQuoteInf> MarketTableBaseView::recordAt(int row) const {
    auto quotes = std::dynamic_pointer_cast<StockQuoteList>(m_dataArray);
    if (!quotes || row < 0 || row >= int(quotes->items.size()))
        return nullptr;
    return quotes->items[size_t(row)];
}

base::Ref<base::Object> MarketTableBaseView::objectAt(int row) const {
    if (auto objects = std::dynamic_pointer_cast<NetDataCenter::ObjectList>(m_dataArray))
        return row >= 0 && row < int(objects->items.size()) ? objects->items[size_t(row)] : nullptr;
    return recordAt(row);
}

base::Ref<ui::TableCell> MarketTableBaseView::cellForRow(ui::TableView &, ui::IndexPath) {
    return base::make<ui::TableCell>();
}

base::Opt<void> MarketTableBaseView::UpdateTableDataSource(const base::Ref<base::Object> &rows,
                                                           bool isFirstGetQuotes) {
    m_dataArray = rows;
    showPageState();
    if (!m_curTableView)
        return {};
    m_curTableView->reloadData();
    // Only the first page scrolls back to the top; later replies keep the user's position.
    if (isFirstGetQuotes)
        m_curTableView->setContentOffset({0, 0}, true);
    return {};
}

// Matches on the code that showMView gave the row; the first visible match wins.
ModelCellBaseView *MarketTableBaseView::visibleTrendRow(const std::string &code) const {
    if (!m_curTableView)
        return nullptr;
    for (const auto &cell : m_curTableView->visibleCells())
        if (auto *row = dynamic_cast<ModelCellBaseView *>(cell.get()); row && row->code == code)
            return row;
    return nullptr;
}

base::Opt<void> MarketTableBaseView::UpdateMinLine(const std::string &code, const MinutePoints &points) {
    // The picture is 80% of the trend row height, 70 × 0.8 = 56 by default. It is created even for
    // a code not on screen, so the row finds it when it scrolls in.
    base::Ref<MiniMinLineView> mview = m_mviews->getMViewWithCreate(code, float(m_tableRowHeight) * 0.8f);
    if (mview->basicInf()) {
        mview->updateTick = TimeFunc::getCurTick();
        mview->Update(mview->basicInf(), toMinLineList(points));
    }
    // Column mode shows no pictures; an off-screen row picks up the updated picture in showMView
    // instead.
    if (modeType == 0)
        if (ModelCellBaseView *row = visibleTrendRow(code))
            row->showMView(mview);
    return {};
}

void MarketTableBaseView::showMView(ModelCellBaseView &row, const StockQuoteInf &record) {
    row.code = record.code;
    row.showMView(m_mviews->getMView(record.code));
}

bool MarketTableBaseView::getVisibleIndex(int &first, int &count) {
    if (!m_curTableView)
        return false;
    count = 0;
    // Counts every visible row that shows a record, skipping rows mapped to -1. first is the first
    // such index and is left untouched when none is found. Example: visible rows 3–12 give first 3
    // and count 10.
    for (ui::IndexPath path : m_curTableView->indexPathsForVisibleRows()) {
        int index = recordIndexOfRow(path);
        if (index < 0)
            continue;
        if (count++ == 0)
            first = index;
    }
    return count > 0;
}

void MarketTableBaseView::reqCurScreenData(bool) {
    if (!isPagesMode || !needRefreshCurScreen() || !m_curTableView)
        return;
    double now = TimeFunc::getCurTick();
    int firstStale = -1, lastStale = -1;
    std::vector<base::Ref<StockQuoteInf>> collected;
    for (ui::IndexPath path : m_curTableView->indexPathsForVisibleRows()) {
        // In tab 6 only section 1 holds quote rows.
        if (curTabIndex == 6 && path.section != 1)
            continue;
        int index = recordIndexOfRow(path);
        base::Ref<StockQuoteInf> record = recordAt(index);
        if (!record)
            continue;
        // The stale range runs from the first to the last stale visible index, fresh rows between
        // them included. Example: rows 20–29 on show, with 22 and 27 older than 5 s, stamp rows
        // 22–27 and send one request for (22, 6).
        if (now - record->updateTick > StaleSeconds) {
            if (firstStale < 0)
                firstStale = index;
            lastStale = index;
        }
        if (modeType == 0 && !record->code.empty())
            collected.push_back(record);
    }
    if (firstStale >= 0) {
        // Stamping before the reply arrives keeps the next end of scroll within 5 s from asking
        // again.
        for (int row = firstStale; row <= lastStale; ++row)
            if (base::Ref<StockQuoteInf> record = recordAt(row))
                record->updateTick = now;
        m_quotesData->reqStockQuotes(firstStale, lastStale - firstStale + 1);
        // A refresh round asks for no pictures; they are asked for only when nothing visible is
        // stale.
        return;
    }
    if (!collected.empty())
        m_mviews->reqMinLinesWithQuotesArray(collected, m_quotesData->observerName(), curTabIndex + 1);
}

bool MarketTableBaseView::NotifyTimeEvent() {
    if (m_quotesData->reqLostFirstPage())
        return false;
    int first = 0, count = 0;
    if (!getVisibleIndex(first, count))
        return false;
    m_quotesData->reqStockQuotes(first, count);
    return true;
}

void MarketTableBaseView::setMinLineAllIdle() {
    m_mviews->minLineLib()->setAllIdle();
}

void MarketTableBaseView::clearAllMinLinesData() {
    m_mviews->minLineLib()->clearAllMinLinesData();
}

void MarketTableBaseView::scrollViewDidScroll(ui::ScrollView &scrollView) {
    resetTimerCenterOnScroll();
    float y = scrollView.contentOffset().y, h = scrollView.bounds().height();
    // With a 600-point screen and 6000 points of content, this fires at every scroll event once y
    // passes 4500, that is, once the screen's bottom edge is within 900 points of the end.
    if (isPagesMode && y + NextPageScreens * h > scrollView.contentSize().h)
        m_quotesData->gotoQuotesNextPage();
}

void MarketTableBaseView::scrollViewDidEndDragging(ui::ScrollView &scrollView, bool) {
    // Acts only when scrolling has fully stopped. A drag that ends with deceleration still to come
    // leaves the work to didEndDecelerating.
    if (!scrollView.isDragging() && !scrollView.isDecelerating())
        procOnEndScroll(scrollView);
}

void MarketTableBaseView::scrollViewDidEndDecelerating(ui::ScrollView &scrollView) {
    if (!scrollView.isDragging() && !scrollView.isDecelerating())
        procOnEndScroll(scrollView);
}

void MarketTableBaseView::procOnEndScroll(ui::ScrollView &scrollView) {
    int first = 0, count = 0;
    // Trims only tables in pages mode. Example: 250 rows held with row 120 first on show leaves
    // 130 > 100 below it, so rows from 220 on are dropped.
    if (isPagesMode && dynamic_cast<ui::TableView *>(&scrollView) && getVisibleIndex(first, count) &&
        rowCount() - first > KeepBelowFirst)
        m_quotesData->DelBottomRows(first + KeepBelowFirst);
    // Runs after any trim, whatever the mode, so that unpaged lists still refresh here.
    reqCurScreenData(false);
}

void MarketTableBaseView::resetQuotesSortId(int sortID, int sortType) {
    m_quotesData->resetQuotesSortId(sortID, sortType);
}

void MarketTableBaseView::resetQuotesClassId(int classID) {
    m_quotesData->resetQuotesClassId(classID);
}

int MarketTableBaseView::getSortColumnIndex(const base::Array &columns, int columnID) {
    for (size_t i = 0; i < columns.size(); ++i) {
        base::Value id = columns[i]["ColID"];
        // Entries with no ColID are skipped rather than read as 0.
        if (!id.isNull() && id.intValue() == columnID)
            return int(i);
    }
    return -1;
}
