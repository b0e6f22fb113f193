/*
 * Implements the shared list body and the two twins' hooks. Each twin supplies a Kind (field
 * group, observer names, menu file, price width, header flag, columns, colouring) and passes the
 * list's events to its own weak delegate. Once the owning page is gone, those events are dropped.
 * The list reads from two sources: the base view's paged market data and m_ddeData's watch-list
 * data. m_isMyStockMode chooses which one the table questions, the refresh tick and the scroll
 * handlers use. Choosing a menu row switches the source. A tap on a board row makes a drill-down
 * that the twin creates and starts, and the list holds it only weakly.
 */
#include "Module/FrontPage/DecisionLists/AnalysisListView.h"

#include "Module/Market/QuoteRows.h"
#include "Module/StockDataBaseMgnt/DataManager.h"

#include "Common/FileFunc.h"
#include "base/FileManager.h"
#include "base/PropertyList.h"

using QuoteRows::column;

namespace {

// Colours the latest price and the rise by the change: white while the security has not traded.
void colourPrices(GeneralCell &cell, const StockQuoteInf &record) {
    // The sign of the change picks the colour; indexes 2 and 3 are the latest price and the rise,
    // which follow No. and the name.
    int32_t change = QuoteRows::priceChange(record);
    cell.SetTextColorAtIndex(2, change);
    cell.SetTextColorAtIndex(3, change);
}

} // namespace

// --- The twins

base::Array DDEDecisionView::analysisColumns() {
    // These entries follow the four common columns, so their cells take indexes 4 to 10.
    return {column("当日DDX", 10, 90, true),      column("当日DDY", 11, 90, true),
            column("当日DDZ ", 12, 90, true),     column("60日DDX", 13, 90, true),
            column("60日DDY", 14, 90, true),      column("10日飘红天数", 15, 120, true),
            column("10日连续飘红", 16, 120, true)};
}

// The red-day counts keep the row's own colour.
void DDEDecisionView::colourRow(GeneralCell &cell, const StockQuoteInf &record) {
    colourPrices(cell, record);
    // The five values are in column order, so signs[i] colours cell 4 + i; for example, a negative
    // ddz1 colours index 6, and the loop stops at index 8.
    const int32_t signs[] = {record.ddx1, record.ddy1, record.ddz1, record.ddx60, record.ddy60};
    for (int i = 0; i < 5; ++i)
        cell.SetTextColorAtIndex(4 + i, signs[i]);
}

// The fields are in Kind's declaration order: field group 2048, the two observer names, the menu
// file, a width of 85 for each price column, the shared header flag, then the two functions.
const AnalysisListView::Kind DDEDecisionView::TheKind{ExtendedFieldsFlag, ObserverName, MyStockObserverName,
                                                      MenuFile,           85,           &headerMarked,
                                                      &analysisColumns,   &colourRow};

void DDEDecisionView::tellOpen(const std::string &code, int index, const base::Array &rows) {
    if (auto d = delegate.lock())
        d->ReturnDDEStockCodeMarket(code, ModuleName, index, rows);
}

void DDEDecisionView::tellEnter(const base::Ref<StockQuoteInf> &board) {
    if (auto d = delegate.lock())
        d->EnterDDEBoardStocks(board);
}

void DDEDecisionView::tellBack() {
    if (auto d = delegate.lock())
        d->BackToDDEBoardAction();
}

void DDEDecisionView::tellScroll(int tabIndex) {
    if (auto d = delegate.lock())
        d->resetTimerCenterOnScroll(tabIndex);
}

base::Ref<AnalysisBoardStocksView> DDEDecisionView::makeBoardStocksView(gfx::Rect frame) {
    // The drill-down gets this list's columns and the same colouring, so a board's members look
    // like the list's rows.
    return base::make<DDEBoardStocksView>(frame, columnArray(), &colourRow);
}

void DDEDecisionView::startBoardStocksView(AnalysisBoardStocksView &view,
                                           const base::Ref<StockQuoteInf> &board) {
    // The request carries the same field group, so the members also get the analysis columns.
    view.reqDDEDataFirst(board, ExtendedFieldsFlag);
}

base::Array SectionAnalysView::analysisColumns() {
    // These sit at cell indexes 4 to 7; this twin colours rows with colourPrices, which touches
    // only indexes 2 and 3.
    return {column("7日涨幅", 5, 139, true), column("7日换手", 6, 139, true),
            column("30日涨幅 ", 7, 139, true), column("30日换手", 8, 139, true)};
}

const AnalysisListView::Kind SectionAnalysView::TheKind{ExtendedFieldsFlag, ObserverName, MyStockObserverName,
                                                        MenuFile,           149,          &headerMarked,
                                                        &analysisColumns,   &colourPrices};

void SectionAnalysView::tellOpen(const std::string &code, int index, const base::Array &rows) {
    if (auto d = delegate.lock())
        d->ReturnSectionStockCodeMarket(code, ModuleName, index, rows);
}

void SectionAnalysView::tellEnter(const base::Ref<StockQuoteInf> &board) {
    if (auto d = delegate.lock())
        d->EnterSectionBoardStocks(board);
}

void SectionAnalysView::tellBack() {
    if (auto d = delegate.lock())
        d->BackToSectionBoardAction();
}

void SectionAnalysView::tellScroll(int tabIndex) {
    if (auto d = delegate.lock())
        d->resetTimerCenterOnScroll(tabIndex);
}

base::Ref<AnalysisBoardStocksView> SectionAnalysView::makeBoardStocksView(gfx::Rect frame) {
    return base::make<SectionBoardStocksView>(frame, columnArray(), &colourPrices);
}

void SectionAnalysView::startBoardStocksView(AnalysisBoardStocksView &view,
                                             const base::Ref<StockQuoteInf> &board) {
    view.reqSectionAnalysDataFirst(board, ExtendedFieldsFlag);
}

// --- Making

AnalysisListView::AnalysisListView(gfx::Rect frame, int tabIndex, const Kind &kind)
    : MarketTableBaseView(frame), m_kind(kind) {
    // The list runs in paged mode, with its own row and header heights; the drill-down in
    // openBoard gets the same modeType of 1.
    isPagesMode = true;
    curTabIndex = tabIndex;
    modeType = 1;
    m_tableGenRowHeight = RowHeight;
    m_tableHeaderHeight = HeaderHeight;
}

AnalysisListView::~AnalysisListView() {
    AnalysisRows::forget(m_popover, m_menu, boardStocksModelView());
}

void AnalysisListView::setUp() {
    MarketTableBaseView::setUp();
    // The market source registers under the kind's observer name and this tab index, takes the
    // field group, and asks for its first page here.
    quotesData().SetObserverName(m_kind.observerName, curTabIndex, 0);
    quotesData().SetExtendedFieldsFlag(m_kind.extendedFieldsFlag);
    quotesData().reqDataFirst();

    // The watch-list source uses its own observer name, so its replies stay apart from the market
    // pages; it reports back to this list as its delegate.
    m_ddeData = DDEQuotesData::create(m_kind.myStockObserverName, m_kind.extendedFieldsFlag);
    m_ddeData->setDelegate(weakSelf<AnalysisListView>());
    m_columnArray = makeColumnArray();
    // Each group becomes a menu row: MENU_ID is MyStockMenuID, which ReturnSelectedMarket checks
    // to switch mode, and CLASS_ID carries the group's model file name, not a class number.
    for (const base::Value &group : DataManager::sharedDataManager().GetCurrentModelsArray())
        m_myStockModelArray.add(base::Dict{{"CLASS_ID", group["ModelFileName"].stringValue()},
                                           {"MENU_ID", MyStockMenuID},
                                           {"MENU_NAME", group["ModelName"].stringValue()}});

    float w = bounds().width(), h = bounds().height();
    setBackgroundColor(gfx::Color::clear());
    // The table starts under the bar; for example, with a height of 600 it spans 36 to 600, which
    // is 564 points.
    makeListTable({0, BarHeight, w, h - BarHeight});
    AnalysisRows::styleTable(*m_curTableView);
    // Over the table and a drill-down, so that the back button always takes taps.
    m_configMarketBarView = base::make<ConfigMarketBarView>(gfx::Rect{0, 0, w, BarHeight});
    m_configMarketBarView->delegate = weakSelf<AnalysisListView>();
    m_configMarketBarView->SetLeftButtonListTitle(m_currentSelMarketTitle);
    m_configMarketBarView->SetModeButtonShow(0);
    addSubview(m_configMarketBarView);
    // The header row is made once and reattached by each viewForHeader call, so its selected mark
    // carries across reloads.
    m_titleColumn = base::make<GeneralColumn>(gfx::Rect{0, 0, w, HeaderHeight}, m_columnArray);
    m_titleColumn->delegate = weakSelf<AnalysisListView>();
}

base::Array AnalysisListView::makeColumnArray() const {
    // The four common columns come first, so the twin's columns start at index 4 and RiseColumn 3
    // is 涨幅.
    base::Array columns{column("No.", -1, 39, false, "INDEX"), column(" 名称", 9, 91, false, "NAME"),
                        column("最新 ", 4, m_kind.priceWidth, true),
                        column("涨幅 ", 1, m_kind.priceWidth, true)};
    for (const base::Value &entry : m_kind.analysisColumns())
        columns.add(entry);
    return columns;
}

base::Array AnalysisListView::menuRows() const {
    base::Array rows;
    std::string documentsCopy = FileFunc::getFilePath(m_kind.menuFile);
    // When a documents copy exists, it is used alone: if it doesn't read as an array, the menu
    // gets no board rows and the bundle list isn't tried.
    if (base::FileManager::exists(documentsCopy)) {
        // A damaged copy leaves the watch-list groups alone.
        std::optional<base::Value> copy = base::PropertyList::read(documentsCopy);
        if (copy && copy->array())
            rows = copy->array()->copy();
    } else {
        rows = loadBundleList(BundleMenu);
    }
    // Groups are appended after the board rows.
    for (const base::Value &group : m_myStockModelArray)
        rows.add(group);
    return rows;
}

// --- Rows

AnalysisListView::Row AnalysisListView::rowAt(int row) const {
    // In watch-list mode rows come from m_myRows and are bounds-checked; with 3 rows, row 3 or -1
    // gives the empty state.
    if (m_isMyStockMode) {
        if (!m_myRows || row < 0 || row >= int(m_myRows->items.size()))
            return {};
        return m_myRows->items[size_t(row)];
    }
    // Otherwise the row is the base view's record; a row without one also gives the empty state.
    if (base::Ref<StockQuoteInf> record = recordAt(row))
        return record;
    return {};
}

base::Ref<StockQuoteInf> AnalysisListView::recordOfRow(int row) const {
    Row shown = rowAt(row);
    if (auto *record = std::get_if<base::Ref<StockQuoteInf>>(&shown))
        return *record;
    if (auto *mine = std::get_if<base::Ref<MyStockRow>>(&shown))
        return (*mine)->basicInf;
    return nullptr;
}

base::Array AnalysisListView::dataArray() const {
    base::Array rows;
    if (m_isMyStockMode) {
        // Watch-list rows give only code and name, with empty strings where these are missing;
        // market rows give the records themselves.
        if (m_myRows)
            for (const auto &row : m_myRows->items)
                rows.add(base::Dict{{"MarketCode", row->MarketCode.value_or("")},
                                    {"StockName", row->StockName.value_or("")}});
        return rows;
    }
    // There is one entry per table row, null records included, so a row's index here matches its
    // index in the table.
    for (int i = 0; i < rowCount(); ++i)
        rows.add(base::Value(recordAt(i)));
    return rows;
}

int AnalysisListView::numberOfRows(int) {
    // This is zero until the first watch-list rows are set.
    if (m_isMyStockMode)
        return m_myRows ? int(m_myRows->items.size()) : 0;
    return rowCount();
}

base::Ref<ui::TableCell> AnalysisListView::cellForRow(ui::TableView &table, ui::IndexPath path) {
    base::Ref<GeneralCell> cell = AnalysisRows::dequeue(table, m_columnArray);
    cell->delegate = weakSelf<AnalysisListView>();
    cell->indexPath = path;
    // The small action button shows only while the boards menu is chosen.
    cell->ShowAccelerateButton(m_currentModelName == BoardMenuName ? 1 : 0, ActionImage);
    // A row without a record leaves the cell unfilled and uncoloured.
    if (base::Ref<StockQuoteInf> record = recordOfRow(path.row)) {
        AnalysisRows::fill(*cell, path.row, *record, m_columnArray, true);
        m_kind.colourRow(*cell, *record);
    }
    return cell;
}

base::Ref<ui::View> AnalysisListView::viewForHeader(int) {
    float w = m_curTableView->bounds().width();
    auto header = base::make<ui::View>(gfx::Rect{0, 0, w, HeaderHeight});
    // Colour components are written as 0–255 values divided by 255.
    m_titleColumn->setBackgroundColor(gfx::Color::rgba(5 / 255.f, 8 / 255.f, 10 / 255.f));
    header->addSubview(m_titleColumn);
    // The first list of its kind marks the default order; later ones keep the user's marks.
    if (!*m_kind.headerMarked) {
        *m_kind.headerMarked = true;
        m_titleColumn->SetSelectedHeader(RiseColumn);
    }
    return header;
}

// --- Refresh and replies

void AnalysisListView::NotifyTimeEvent(int index) {
    // Under the list's own index, watch-list mode asks the watch-list source for the visible rows'
    // quotes; otherwise the base view pages as usual. The drill-down is refreshed only outside
    // watch-list mode.
    if (index == curTabIndex) {
        if (m_isMyStockMode)
            m_ddeData->MyStock_ReqCurScreenQuotes(visibleRows());
        else
            MarketTableBaseView::NotifyTimeEvent();
    } else if (index == curBoardStocksTabIndex && !m_isMyStockMode) {
        if (AnalysisBoardStocksView *stocks = boardStocksModelView())
            stocks->NotifyTimeEvent();
    }
}

std::vector<int> AnalysisListView::visibleRows() const {
    std::vector<int> rows;
    // A hidden table reports no visible rows, so no quotes are asked for it.
    if (!m_curTableView->isHidden())
        for (ui::IndexPath path : m_curTableView->indexPathsForVisibleRows())
            rows.push_back(path.row);
    return rows;
}

bool AnalysisListView::getVisibleIndex(int &first, int &count) {
    // Reporting nothing while hidden stops the base view from requesting pages for a table nobody
    // sees.
    if (m_curTableView->isHidden())
        return false;
    return MarketTableBaseView::getVisibleIndex(first, count);
}

base::Opt<void> AnalysisListView::UpdateTableDataSource(const base::Ref<base::Object> &rows,
                                                        bool isFirstGetQuotes) {
    // Market replies are dropped in watch-list mode and while the table is hidden, so they can't
    // overwrite the group's rows.
    if (m_isMyStockMode || (m_curTableView && m_curTableView->isHidden()))
        return {};
    return MarketTableBaseView::UpdateTableDataSource(rows, isFirstGetQuotes);
}

base::Opt<void> AnalysisListView::UpdateMyStockArray(const base::Ref<MyStockRowList> &rows,
                                                     bool isScrollToTop) {
    // Watch-list replies that arrive after leaving watch-list mode are ignored.
    if (m_isMyStockMode)
        showMyStockRows(rows, isScrollToTop);
    return {};
}

void AnalysisListView::showMyStockRows(const base::Ref<MyStockRowList> &rows, bool scrollToTop) {
    m_myRows = rows;
    // The table scrolls to the top only when asked and when there is a row to show.
    if (scrollToTop && m_myRows && !m_myRows->items.empty())
        m_curTableView->setContentOffset({0, 0});
    m_curTableView->reloadData();
}

// --- Scrolling

void AnalysisListView::resetTimerCenterOnScroll() {
    // This passes the list's own tab index, whichever scroll triggered it.
    tellScroll(curTabIndex);
}

void AnalysisListView::scrollViewDidScroll(ui::ScrollView &scrollView) {
    // Outside watch-list mode only the base view's handling runs.
    if (!m_isMyStockMode) {
        MarketTableBaseView::scrollViewDidScroll(scrollView);
        return;
    }
    resetTimerCenterOnScroll();
    // The next page's quotes are prefetched from the offset and the 44-point row height; an offset
    // of 440 is ten rows down.
    m_ddeData->MyStock_PrereqNextPageQuotes(scrollView.contentOffset().y, RowHeight);
}

void AnalysisListView::scrollViewDidEndDragging(ui::ScrollView &scrollView, bool decelerate) {
    if (!m_isMyStockMode) {
        MarketTableBaseView::scrollViewDidEndDragging(scrollView, decelerate);
        return;
    }
    // Quotes are asked for only once scrolling has fully stopped; a drag that ends with
    // deceleration leaves this to scrollViewDidEndDecelerating.
    if (!decelerate && !scrollView.isDragging() && !scrollView.isDecelerating())
        m_ddeData->MyStock_ReqCurScreenQuotes(visibleRows());
}

void AnalysisListView::scrollViewDidEndDecelerating(ui::ScrollView &scrollView) {
    if (!m_isMyStockMode) {
        MarketTableBaseView::scrollViewDidEndDecelerating(scrollView);
        return;
    }
    if (!scrollView.isDragging() && !scrollView.isDecelerating())
        m_ddeData->MyStock_ReqCurScreenQuotes(visibleRows());
}

// --- The menu

base::Opt<void> AnalysisListView::PerformAction(ui::Button &button) {
    // The mode button only reloads the table.
    if (button.tag == ConfigMarketBarView::MenuButtonTag)
        openMarketMenu(button);
    else if (button.tag == ConfigMarketBarView::ModeButtonTag)
        m_curTableView->reloadData();
    return {};
}

void AnalysisListView::openMarketMenu(ui::Button &button) {
    // menuRows, which reads files, is built only when no popover exists yet.
    AnalysisRows::presentMenu(m_popover, m_menu, weakSelf<AnalysisListView>(),
                              m_popover ? base::Array() : menuRows(), button, ui::ArrowAny);
}

base::Opt<void> AnalysisListView::ReturnSelectedMarket(const base::Value &row) {
    // Any open menu popover closes before the list switches.
    if (m_popover)
        m_popover->dismiss(true);
    m_currentSelMenuID = row["MENU_ID"].stringValue();
    m_currentModelName = row["MENU_NAME"].stringValue();
    m_currentSelMarketTitle = m_currentModelName;
    m_configMarketBarView->SetLeftButtonListTitle(m_currentSelMarketTitle);
    // For a watch-list group, the group's stocks are loaded by the model file name and shown at
    // once without quotes, and only then are their quotes requested.
    if (m_currentSelMenuID == MyStockMenuID) {
        m_isMyStockMode = true;
        m_currentModelFileName = row["CLASS_ID"].stringValue();
        m_myStockArray =
            DataManager::sharedDataManager().GetCurrentMyStockArrayByModelName(m_currentModelFileName);
        m_ddeData->createMyStockDataArray(m_myStockArray);
        showMyStockRows(m_ddeData->getMyStockDataArray(), false);
        showPageState();
        m_ddeData->MyStock_RereqMyStockQuotes();
        return {};
    }
    // Any other row is a market class: the watch-list state is cleared, and CLASS_ID, a number
    // here, becomes the class.
    m_isMyStockMode = false;
    m_myRows.reset();
    m_currentModelFileName.clear();
    resetQuotesClassId(int(row["CLASS_ID"].intValue()));
    // The new class's rows are empty until its first page comes: the table empties at once.
    MarketTableBaseView::UpdateTableDataSource(quotesData().pack()->rspArray(), false);
    return {};
}

// --- Sorting

base::Opt<void> AnalysisListView::ClickHeaderAction(GeneralHeaderView &, int column, int status) {
    // The header mark moves even when the column can't sort.
    m_titleColumn->SetSelectedHeader(column);
    // Columns that are out of range, disabled or without a ColID stop here.
    if (column < 0 || column >= int(m_columnArray.size()))
        return {};
    base::Value entry = m_columnArray[size_t(column)];
    if (!entry["Enabled"].boolValue() || entry["ColID"].isNull())
        return {};
    // A nonzero status gives direction 1; zero gives 0.
    int id = int(entry["ColID"].intValue()), direction = status ? 1 : 0;
    if (!m_isMyStockMode) {
        // A market class is re-requested in the new order.
        resetQuotesSortId(id, direction);
        return {};
    }
    // Sorted at once when the group's quotes are fresh; else the sorted rows follow the replies.
    if (m_ddeData->MyStock_SortQuotes(id, direction))
        showMyStockRows(m_ddeData->getMyStockDataArray(), true);
    return {};
}

// --- Taps

void AnalysisListView::didSelectRow(ui::IndexPath path) {
    // On the boards menu, a tap drills into the board instead of opening a detail screen.
    if (!m_isMyStockMode && m_currentModelName == BoardMenuName) {
        openBoard(recordAt(path.row));
        return;
    }
    base::Ref<StockQuoteInf> record = recordOfRow(path.row);
    // Rows without a record or a code are ignored; the detail screen gets all rows so it can step
    // through them.
    if (!record || record->code.empty())
        return;
    tellOpen(record->code, path.row, dataArray());
}

base::Opt<void> AnalysisListView::ReturnSelectedCell(ui::Button *, ui::IndexPath indexPath) {
    // Only market rows count; in watch-list mode a tap on this button does nothing.
    base::Ref<StockQuoteInf> board = m_isMyStockMode ? nullptr : recordAt(indexPath.row);
    if (board && !board->code.empty())
        tellOpen(board->code, indexPath.row, dataArray());
    return {};
}

base::Opt<void> AnalysisListView::ReturnStockCodeMarket(const std::string &code, const std::string &,
                                                        int stockIndex, const base::Array &dataArray) {
    // A member chosen in the drill-down is passed up unchanged through the twin's own delegate
    // call.
    tellOpen(code, stockIndex, dataArray);
    return {};
}

// --- The drill-down

bool AnalysisListView::isBoardStocksShowing() const {
    AnalysisBoardStocksView *stocks = boardStocksModelView();
    // The weak reference is empty once the view is removed, so this is false after leaveDrillDown.
    return stocks && !stocks->isHidden();
}

void AnalysisListView::openBoard(const base::Ref<StockQuoteInf> &board) {
    if (!board)
        return;
    // The bar and table switch with the board's name first; the view is then made 30 below the
    // top, 586 high and as wide as the table.
    AnalysisRows::showDrillDown(*m_configMarketBarView, *m_curTableView, board->name, true);
    base::Ref<AnalysisBoardStocksView> stocks =
        makeBoardStocksView({0, DrillDownTop, m_curTableView->frame().width(), DrillDownHeight});
    // The drill-down reports to this list and refreshes on the drill-down tab index.
    stocks->parentControllerTarget = parentControllerTarget;
    stocks->delegate = weakSelf<AnalysisListView>();
    stocks->modeType = 1;
    stocks->curTabIndex = curBoardStocksTabIndex;
    startBoardStocksView(*stocks, board);
    // It is placed above the table; the list keeps only a weak reference, so the superview owns
    // it.
    insertSubviewAbove(stocks, m_curTableView.get());
    m_boardStocksModelView = stocks;
    // The owner is told only after the view is in place.
    tellEnter(board);
}

void AnalysisListView::leaveDrillDown() {
    AnalysisRows::showDrillDown(*m_configMarketBarView, *m_curTableView, {}, false);
    // The delegate is cleared before removal, so the departing view can't call back into the list.
    if (auto stocks = m_boardStocksModelView.lock()) {
        stocks->delegate.reset();
        stocks->removeFromSuperview();
    }
    m_boardStocksModelView.reset();
}

base::Opt<void> AnalysisListView::BackAction(ui::Button &) {
    leaveDrillDown();
    // The table reloads once the drill-down is gone, and only then is the owner told.
    m_curTableView->reloadData();
    tellBack();
    return {};
}
