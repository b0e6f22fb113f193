/*
 * Shows a table of boards ranked by money flow over a chosen period (day, week or month), and a
 * drill-down that lists one board's stocks. SVFundColumns builds each period's columns, its sort
 * code and the row colours. SVFundView asks quotesData for the first RankCount rows, sorted by the
 * day's code at first and by each chosen period's code afterwards, and rebuilds its columns
 * whenever the period menu changes. Selecting a row lays an SVFundBoardStocksView over the table
 * with the same columns, period and sort, and BackAction removes it. Taps on a row's action button
 * and the drill-down's picks are passed on to the delegate.
 */
#include "Module/Decision/SVFundView.h"

#include "Module/FrontPage/DecisionLists/AnalysisBoardStocksView.h"
#include "Module/Market/QuoteRows.h"

#include "Common/Util.h"

using QuoteRows::column;

namespace SVFundColumns {

namespace {

// Every column except No. has this width.
constexpr int ColumnWidth = 105;

// Holds one period's column codes, one for each column after the name and the latest price.
struct PeriodColumns {
    int rise, net, share, in, out, amount, turnover;
};
// By period: day, week, month.
constexpr PeriodColumns Periods[] = {
    {1, 535, 536, 527, 528, 3, 21}, {5, 537, 538, 529, 530, 531, 6}, {7, 539, 540, 532, 533, 534, 8}};

int sign(int64_t value) {
    // Gives -1, 0 or 1: sign(-250) is -1 and sign(0) is 0.
    return (value > 0) - (value < 0);
}

// Money in less money out, both packed amounts.
int netFlow(int32_t in, int32_t out) {
    // Both values are passed as unsigned 32-bit before conversion, and only the sign of the
    // difference is kept, for colouring.
    return sign(Util::convertVal(uint32_t(in)) - Util::convertVal(uint32_t(out)));
}

} // namespace

base::Array make(int period) {
    // No., name and latest price always come first, as columns 0, 1 and 2.
    base::Array columns{column("No.", -1, 39, false, "INDEX"), column(" 名称", 9, ColumnWidth, false, "NAME"),
                        column("最新 ", 4, ColumnWidth, false)};
    // A period outside day to month keeps only these three columns.
    if (period < Day || period > Month)
        return columns;
    // Indexing by period - 1 takes Day as 1, with Week and Month following in order.
    const PeriodColumns &p = Periods[period - 1];
    columns.add(column("涨幅 ", p.rise, ColumnWidth, false));
    // Only the net column is marked true, and it carries the period's sort code, which
    // ClickHeaderAction prefers over its column code.
    base::Value net = column("净额 ", p.net, ColumnWidth, true);
    net.dict()->set("SortID", sortID(period));
    columns.add(net);
    columns.add(column("占成交额 ", p.share, ColumnWidth, false));
    columns.add(column("流入 ", p.in, ColumnWidth, false));
    columns.add(column("流出 ", p.out, ColumnWidth, false));
    columns.add(column("成交额 ", p.amount, ColumnWidth, false));
    columns.add(column("换手 ", p.turnover, ColumnWidth, false));
    return columns;
}

int sortID(int period) {
    // Any other period gives 0.
    switch (period) {
    case Day:
        return 17;
    case Week:
        return 18;
    case Month:
        return 19;
    default:
        return 0;
    }
}

void colourRow(GeneralCell &cell, const StockQuoteInf &record, int period) {
    // Column 2, the latest price, is coloured by the price change.
    int32_t change = QuoteRows::priceChange(record);
    cell.SetTextColorAtIndex(2, change);
    switch (period) {
    case Day:
        // For the day, the rise column follows the price change; week and month use the signs of
        // riseRate7 and riseRate30.
        cell.SetTextColorAtIndex(3, change);
        // The net column is coloured by the sign of in minus out over the same period.
        cell.SetTextColorAtIndex(4, netFlow(record.fundIn, record.fundOut));
        break;
    case Week:
        cell.SetTextColorAtIndex(3, sign(record.riseRate7));
        cell.SetTextColorAtIndex(4, netFlow(record.fundIn5, record.fundOut5));
        break;
    case Month:
        cell.SetTextColorAtIndex(3, sign(record.riseRate30));
        cell.SetTextColorAtIndex(4, netFlow(record.fundIn30, record.fundOut30));
        break;
    default:
        break;
    }
    // Columns 6 and 7 always get the colours of a rise and a fall, whatever the period.
    cell.SetTextColorAtIndex(6, 1);
    cell.SetTextColorAtIndex(7, -1);
}

} // namespace SVFundColumns

// --- The drill-down

base::Ref<ui::TableCell> SVFundBoardStocksView::cellForRow(ui::TableView &table, ui::IndexPath path) {
    base::Ref<GeneralCell> cell = AnalysisRows::dequeue(table, columnArray());
    cell->indexPath = path;
    if (base::Ref<StockQuoteInf> record = recordOfRow(path.row)) {
        AnalysisRows::fill(*cell, path.row, *record, columnArray(), false);
        // curTitleClass is copied from the parent when the drill-down opens, so its rows keep that
        // period's colours.
        SVFundColumns::colourRow(*cell, *record, curTitleClass);
    }
    return cell;
}

bool SVFundBoardStocksView::getVisibleIndex(int &first, int &count) {
    // The drill-down always refreshes the first RankCount rows.
    first = 0;
    count = SVFundView::RankCount;
    return true;
}

// --- Making

SVFundView::SVFundView(gfx::Rect frame, int tabIndex) : MarketTableBaseView(frame) {
    curTabIndex = tabIndex;
    modeType = 1;
    // A single list without pages, with fixed row and header heights.
    isPagesMode = false;
    m_tableGenRowHeight = RowHeight;
    m_tableHeaderHeight = HeaderHeight;
}

SVFundView::~SVFundView() {
    AnalysisRows::forget(m_popover, m_menu, boardStocksModelView());
}

void SVFundView::setUp() {
    MarketTableBaseView::setUp();
    // The data source is fully set up (observer, fields, the day's sort and the row count) before
    // the first request.
    quotesData().SetObserverName(ObserverName, curTabIndex, ClassID);
    quotesData().SetExtendedFieldsFlag(ExtendedFieldsFlag);
    quotesData().SetSortID(SVFundColumns::sortID(SVFundColumns::Day));
    quotesData().SetReqCount(RankCount);
    quotesData().reqDataFirst();

    // The bar takes the top BarHeight of the view and the table takes the rest.
    float w = bounds().width(), h = bounds().height();
    setBackgroundColor(gfx::Color::clear());
    makeListTable({0, BarHeight, w, h - BarHeight});
    AnalysisRows::styleTable(*m_curTableView);
    m_configMarketBarView = base::make<ConfigMarketBarView>(gfx::Rect{0, 0, w, BarHeight});
    m_configMarketBarView->delegate = weakSelf<SVFundView>();
    m_configMarketBarView->SetLeftButtonListTitle(m_currentSelMarketTitle);
    m_configMarketBarView->SetModeButtonShow(0);
    addSubview(m_configMarketBarView);
    // Runs after the table is made, because the header's width comes from the table.
    reloadTitleColumns(SVFundColumns::Day);
}

void SVFundView::reloadTitleColumns(int titleClass) {
    // The period is recorded even when the columns stay, so cells and the drill-down follow it.
    m_curTitleClass = titleClass;
    // The same period keeps the current header and column array.
    if (m_titleColumn && m_titleColumn->titleClass == titleClass)
        return;
    m_columnArray = SVFundColumns::make(titleClass);
    m_titleColumn = base::make<GeneralColumn>(gfx::Rect{0, 0, m_curTableView->bounds().width(), HeaderHeight},
                                              m_columnArray);
    m_titleColumn->delegate = weakSelf<SVFundView>();
    m_titleColumn->titleClass = titleClass;
}

// --- Rows

base::Array SVFundView::dataArray() const {
    base::Array rows;
    // Collects every row's record; the delegate receives it as the list around a chosen board.
    for (int i = 0; i < rowCount(); ++i)
        rows.add(base::Value(recordAt(i)));
    return rows;
}

base::Ref<ui::TableCell> SVFundView::cellForRow(ui::TableView &table, ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<GeneralCell>(table.dequeueReusableCell("genneralCell"));
    if (!cell) {
        cell = base::make<GeneralCell>(ui::TableCell::Style::Default, "genneralCell",
                                       gfx::Rect{0, 0, bounds().width(), RowHeight});
        // The delegate is set only once, when the cell is created.
        cell->delegate = weakSelf<SVFundView>();
    }
    // Columns are reset on every use, since a reused cell may come from another period.
    cell->ResetFormatArray(m_columnArray, m_curTitleClass);
    cell->indexPath = path;
    // The action button sits in column 1; its tap reaches ReturnSelectedCell.
    cell->ShowAccelerateButton(1, ActionImage);
    if (base::Ref<StockQuoteInf> record = recordAt(path.row)) {
        AnalysisRows::fill(*cell, path.row, *record, m_columnArray, true);
        SVFundColumns::colourRow(*cell, *record, m_curTitleClass);
    }
    return cell;
}

base::Ref<ui::View> SVFundView::viewForHeader(int) {
    // A new container is made on each call, and the single title column is moved into it.
    auto header = base::make<ui::View>(gfx::Rect{0, 0, m_curTableView->bounds().width(), HeaderHeight});
    m_titleColumn->setBackgroundColor(gfx::Color::rgba(0.02f, 0.0314f, 0.0392f));
    header->addSubview(m_titleColumn);
    // Set after a period change: the first header built after it selects the net column, with one
    // direction when the sort type is 1 and the other otherwise.
    if (m_needResetHeaderSortFlag) {
        m_needResetHeaderSortFlag = false;
        m_titleColumn->SetSelectedHeader(SVFundColumns::NetFlowColumn,
                                         quotesData().getSortType() == 1 ? 1 : 0);
    }
    return header;
}

// --- Refresh and replies

void SVFundView::NotifyTimeEvent(int index) {
    // The timer's index decides which list to refresh: this table, or the drill-down when one is
    // open.
    if (index == curTabIndex)
        MarketTableBaseView::NotifyTimeEvent();
    else if (index == curBoardStocksTabIndex)
        if (SVFundBoardStocksView *stocks = boardStocksModelView())
            stocks->NotifyTimeEvent();
}

bool SVFundView::getVisibleIndex(int &first, int &count) {
    // A hidden table is not refreshed.
    if (m_curTableView->isHidden())
        return false;
    first = 0;
    count = RankCount;
    return true;
}

base::Opt<void> SVFundView::UpdateTableDataSource(const base::Ref<base::Object> &rows,
                                                  bool isFirstGetQuotes) {
    // Replies that arrive while the table is hidden are dropped.
    if (m_curTableView && m_curTableView->isHidden())
        return {};
    return MarketTableBaseView::UpdateTableDataSource(rows, isFirstGetQuotes);
}

void SVFundView::resetTimerCenterOnScroll() {
    if (auto d = delegate.lock())
        d->resetTimerCenterOnScroll(curTabIndex);
}

// --- The period menu

base::Opt<void> SVFundView::PerformAction(ui::Button &button) {
    // Only the bar's menu button opens the period menu; other buttons do nothing.
    if (button.tag == ConfigMarketBarView::MenuButtonTag)
        openMenu(button);
    return {};
}

void SVFundView::openMenu(ui::Button &button) {
    AnalysisRows::presentMenu(m_popover, m_menu, weakSelf<SVFundView>(), loadBundleList(MenuFile), button,
                              ui::ArrowUp);
}

base::Opt<void> SVFundView::ReturnSelectedMarket(const base::Value &row) {
    // The menu closes before the selection is applied.
    if (m_popover)
        m_popover->dismiss(true);
    m_currentSelMenuID = row["MENU_ID"].stringValue();
    // The row's CLASS_ID gives the period.
    int period = int(row["CLASS_ID"].intValue());
    m_currentSelMarketTitle = row["MENU_NAME"].stringValue();
    m_configMarketBarView->SetLeftButtonListTitle(m_currentSelMarketTitle);
    // Columns are rebuilt before reloadData, so the cells use the new period.
    reloadTitleColumns(period);
    quotesData().SetSortID(SVFundColumns::sortID(period));
    resetQuotesClassId(ClassID);
    // viewForHeader consumes this flag during the reload below.
    m_needResetHeaderSortFlag = true;
    m_curTableView->reloadData();
    return {};
}

base::Opt<void> SVFundView::ClickHeaderAction(GeneralHeaderView &, int column, int status) {
    // The header is highlighted even when the column then turns out not to be sortable.
    m_titleColumn->SetSelectedHeader(column);
    if (column < 0 || column >= int(m_columnArray.size()))
        return {};
    base::Value entry = m_columnArray[size_t(column)];
    // The sort code wins over the column code: the net column sorts by the period's code, and the
    // other columns by their own column code.
    base::Value key = entry["SortID"].isNull() ? entry["ColID"] : entry["SortID"];
    if (!entry["Enabled"].boolValue() || key.isNull())
        return {};
    // Any non-zero status sorts with type 1; zero sorts with type 0.
    resetQuotesSortId(int(key.intValue()), status ? 1 : 0);
    return {};
}

// --- Taps and the drill-down

base::Opt<void> SVFundView::ReturnSelectedCell(ui::Button *, ui::IndexPath indexPath) {
    base::Ref<StockQuoteInf> board = recordAt(indexPath.row);
    // A row with no record does nothing; otherwise the board, its row and every row go to the
    // delegate.
    if (!board)
        return {};
    if (auto d = delegate.lock())
        d->ReturnSVFundStockCodeMarket(board->code, ModuleName, indexPath.row, dataArray());
    return {};
}

base::Opt<void> SVFundView::ReturnStockCodeMarket(const std::string &code, const std::string &moduleName,
                                                  int stockIndex, const base::Array &dataArray) {
    // The drill-down's stock picks go on to the delegate unchanged.
    if (auto d = delegate.lock())
        d->ReturnSVFundStockCodeMarket(code, moduleName, stockIndex, dataArray);
    return {};
}

void SVFundView::didSelectRow(ui::IndexPath path) {
    // A row without a record opens nothing.
    openBoard(recordAt(path.row));
}

bool SVFundView::isBoardStocksShowing() const {
    SVFundBoardStocksView *stocks = boardStocksModelView();
    // True only while a drill-down exists and is not hidden.
    return stocks && !stocks->isHidden();
}

void SVFundView::openBoard(const base::Ref<StockQuoteInf> &board) {
    if (!board)
        return;
    AnalysisRows::showDrillDown(*m_configMarketBarView, *m_curTableView, board->name, true);
    auto stocks = base::make<SVFundBoardStocksView>(
        gfx::Rect{0, DrillDownTop, m_curTableView->frame().width(), DrillDownHeight}, m_columnArray);
    stocks->parentControllerTarget = parentControllerTarget;
    stocks->delegate = weakSelf<SVFundView>();
    stocks->curTabIndex = curBoardStocksTabIndex;
    stocks->curTitleClass = m_curTitleClass;
    // The stocks are requested with this table's sort code and sort type.
    stocks->reqSVFundDataFirst(board, ExtendedFieldsFlag, quotesData().getSortID(),
                               quotesData().getSortType(), SVFundColumns::NetFlowColumn);
    // Placed above the table. This view keeps only a weak reference, so the drill-down lives only
    // as long as it stays a subview.
    insertSubviewAbove(stocks, m_curTableView.get());
    m_boardStocksModelView = stocks;
    if (auto d = delegate.lock())
        d->EnterSVFundBoardStocks(board);
}

base::Opt<void> SVFundView::BackAction(ui::Button &) {
    AnalysisRows::showDrillDown(*m_configMarketBarView, *m_curTableView, {}, false);
    if (auto stocks = m_boardStocksModelView.lock()) {
        // The delegate link is cut before removal, so the removed view no longer calls back into
        // this one.
        stocks->delegate.reset();
        stocks->removeFromSuperview();
    }
    m_boardStocksModelView.reset();
    m_curTableView->reloadData();
    if (auto d = delegate.lock())
        d->BackToSVFundBoardAction();
    return {};
}
