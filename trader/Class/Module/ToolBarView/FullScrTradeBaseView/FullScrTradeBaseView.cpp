/*
 * Builds a full-screen paged query table whose columns, rows and page text come from the
 * subclass's query object. setUp paints the background, then calls initData and initUI with the
 * frame. The builders add the title bar, the page strip with the table, and the date row; each
 * control calls back through a weak reference. buildTable must run before ResetTableColumns,
 * showPage or showTakenOver, because those use the strip, scroll view and table without checking.
 * showTakenOver copies the query object's dates, columns and current page into the view, and the
 * Relay feeds m_dataArray to the table.
 */
#include "Class/Module/ToolBarView/FullScrTradeBaseView/FullScrTradeBaseView.h"

#include "Common/UtilUI.h"
#include "Components/CMProgressWaitingView.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "DataBase/WT/TradeInterface.h"
#include "Module/CommonControls/GeneralCell/GeneralCell.h"
#include "Module/CommonControls/GeneralColumn/GeneralColumn.h"

#include "gfx/Font.h"

#include <algorithm>

// The view keeps this relay in m_relay, but the relay holds the view only weakly, so it does not
// keep the view alive. Once the view is gone, the table sees no rows, blank cells and an empty
// header.
struct FullScrTradeBaseView::Relay : ui::TableDataSource, ui::TableDelegate {
    base::Weak<FullScrTradeBaseView> view;

    int numberOfRows(ui::TableView &, int) override {
        auto v = view.lock();
        return v ? int(v->m_dataArray.size()) : 0;
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        auto v = view.lock();
        if (!v)
            return base::make<ui::TableCell>();
        return v->cellForRow(table, path);
    }
    // Fixed heights that match the rowHeight and sectionHeaderHeight set in buildTable.
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override { return kRowHeight; }
    base::Opt<float> heightForHeader(ui::TableView &, int) override { return kHeaderHeight; }
    base::Opt<base::Ref<ui::View>> viewForHeader(ui::TableView &, int) override {
        auto v = view.lock();
        return v ? v->headerView() : base::make<ui::View>();
    }
};

FullScrTradeBaseView::FullScrTradeBaseView(gfx::Rect frame) : ui::View(frame) {}

FullScrTradeBaseView::~FullScrTradeBaseView() = default;

void FullScrTradeBaseView::setUp() {
    ui::View::setUp();
    setBackgroundColor(gfx::Color::pattern(UtilUI::imageNamed("trader_bg.png")));
    initData();
    initUI(frame());
}

// The bar's controls are sized from s = height - 6. For a 40-high rect, s = 34: the close button
// is 34x32 at (3,3), the title starts at x = 2*34+9 = 77 and is w-80 wide, and the 3-high progress
// strip sits at y = 37 below them.
void FullScrTradeBaseView::GenTitleBar(gfx::Rect rect) {
    float s = rect.height() - 6;
    m_closeButton = ui::Button::custom({3, 3, s, s - 2});
    m_closeButton->setBackgroundImage(UtilUI::imageNamed("close_trade.png"));
    // The tap action holds the view weakly, so the button does not keep it alive; a tap after
    // release does nothing.
    base::Weak<FullScrTradeBaseView> weak = weakSelf<FullScrTradeBaseView>();
    m_closeButton->addTarget(base::Action("CloseAction",
                                          [weak](base::Object *) {
                                              if (auto alive = weak.lock())
                                                  alive->CloseAction();
                                          }),
                             ui::TouchUpInside);
    m_titleLabel = base::make<ui::Label>(gfx::Rect{2 * s + 9, 3, rect.width() - 2 * s - 12, s});
    m_titleLabel->setBackgroundColor(gfx::Color::clear());
    m_titleLabel->setFont(gfx::Font::boldSystem(21));
    m_titleLabel->setTextColor(gfx::Color::white());
    m_titleLabel->setTextAlignment(gfx::Align::Center);
    m_progressView = base::make<CMProgressWaitingView>(gfx::Rect{0, s + 3, rect.width(), 3});
    addSubview(m_closeButton);
    addSubview(m_titleLabel);
    addSubview(m_progressView);
}

void FullScrTradeBaseView::CloseAction() {
    // This strong reference keeps the view alive during removeFromSuperview, in case the superview
    // held its last reference.
    base::Ref<FullScrTradeBaseView> keep = self<FullScrTradeBaseView>();
    removeFromSuperview();
}

// The page strip gets a 200-wide text area, with its prev and next controls at w-117 and w-67. The
// table sits inside a scroll view, so that once createColumnArray widens it past the view, it
// scrolls sideways.
void FullScrTradeBaseView::buildTable(float stripY, float tableY, float height) {
    float w = frame().width();
    m_pageStrip =
        base::make<TradePageStrip>(gfx::Rect{0, stripY, w, TradePageStrip::kHeight}, 200, w - 117, w - 67);
    m_pageStrip->delegate = std::static_pointer_cast<TradePageStripDelegate>(self<FullScrTradeBaseView>());
    addSubview(m_pageStrip);
    m_scrollView = base::make<ui::ScrollView>(gfx::Rect{0, tableY, w, height});
    m_scrollView->setBackgroundColor(gfx::Color::clear());
    m_relay = base::make<Relay>();
    m_relay->view = weakSelf<FullScrTradeBaseView>();
    // The table starts at the view's width until createColumnArray sums the column widths.
    m_tableWidth = w;
    m_table = base::make<ui::TableView>(gfx::Rect{0, 0, w, height}, ui::TableView::Style::Plain);
    m_table->separatorStyle = ui::TableView::Separator::None;
    m_table->setBackgroundColor(gfx::Color::pattern(UtilUI::imageNamed("trader_bg.png")));
    m_table->rowHeight = kRowHeight;
    m_table->sectionHeaderHeight = kHeaderHeight;
    m_table->allowsSelection = false;
    m_table->dataSource = m_relay;
    m_table->delegate = m_relay;
    m_scrollView->addSubview(m_table);
    addSubview(m_scrollView);
}

// The calendar is centred: x = (frame width - CMCalendarMonthView::Width) / 2. The two date
// buttons sit at x 0 and 115 and the search button at x 230, all on y 43. The dates default to the
// trading day.
void FullScrTradeBaseView::buildDateRow(float calendarY) {
    float x = (frame().width() - CMCalendarMonthView::Width) / 2;
    m_dateRange = TradeDateRange::create(*this, {0, 43}, {115, 43}, {x, calendarY},
                                         TradePageQueryDataBase::tradingDay());
    m_dateRange->delegate = std::static_pointer_cast<TradeDateRangeDelegate>(self<FullScrTradeBaseView>());
    m_searchBtn = ui::Button::custom({230, 43, 80, TradeDateRange::kButtonHeight});
    m_searchBtn->setTitle("查询");
    m_searchBtn->setBackgroundColor(gfx::Color::rgba(255 / 255.f, 185 / 255.f, 79 / 255.f));
    base::Weak<FullScrTradeBaseView> weak = weakSelf<FullScrTradeBaseView>();
    m_searchBtn->addTarget(base::Action("searchAction",
                                        [weak](base::Object *) {
                                            if (auto alive = weak.lock())
                                                alive->searchAction();
                                        }),
                           ui::TouchUpInside);
    addSubview(m_searchBtn);
}

// Paging only moves the query object; neither the table nor the strip changes here.
base::Opt<void> FullScrTradeBaseView::prevPageAction() {
    queryData().GotoPrevPage();
    return {};
}

base::Opt<void> FullScrTradeBaseView::nextPageAction() {
    queryData().GotoNextPage();
    return {};
}

// Toggling a calendar blanks the page text shown on the strip.
base::Opt<void> FullScrTradeBaseView::dateRangeCalendarToggled(TradeDateRange &) {
    m_pageStrip->setPageInfo("");
    return {};
}

// Column 0 is always the serial column, "No", kSerialWidth wide and not enabled. The title group
// for funcID appends the rest and is handed the running width. With no net data centre, only the
// serial column exists.
void FullScrTradeBaseView::createColumnArray(int funcID) {
    m_columnArray = base::Array();
    m_columnArray.add(base::Dict{{"ColName", "No"},
                                 {"ColWidth", int64_t(kSerialWidth)},
                                 {"Enabled", false},
                                 {"SpecialName", "INDEX"}});
    float width = kSerialWidth;
    if (base::Ref<TradeNetDataCenter> net = TradeDataBase::sharedTradeDataBase()->IO_TradeNetData())
        net->IO_TableTitleGroup()->AddToColumnArray(m_columnArray, funcID, width);
    // The table is as wide as the column width the title group leaves plus kTailWidth, but never
    // narrower than the scroll view. With a 1024 scroll view, 900 + tail stays 1024, while 1200 +
    // a tail of 20 becomes 1220. Before buildTable, the columns alone decide.
    m_tableWidth = std::max(width + kTailWidth, m_scrollView ? m_scrollView->frame().width() : 0.f);
}

// m_currentReqType is set first because styleCell formats every cell with it. The content keeps
// the scroll view's height, so only horizontal scrolling appears.
void FullScrTradeBaseView::ResetTableColumns(int funcID) {
    m_currentReqType = funcID;
    createColumnArray(funcID);
    float height = m_scrollView->frame().height();
    m_scrollView->setContentSize({m_tableWidth, height});
    gfx::Rect frame = m_table->frame();
    m_table->setFrame({frame.x(), frame.y(), m_tableWidth, frame.height()});
    m_table->reloadData();
}

// A page with no rows shows an empty table but still shows its page text.
void FullScrTradeBaseView::showPage(const std::optional<base::Array> &rows, const std::string &pageInfo) {
    m_pageStrip->setPageInfo(pageInfo);
    m_dataArray = rows ? *rows : base::Array();
    m_table->reloadData();
}

// Dates are copied only if this view built a date row and the query has a start date; a missing
// end date is displayed from "". Columns are reset before the page is shown, so the reloaded cells
// format against the new columns.
void FullScrTradeBaseView::showTakenOver(int funcID) {
    TradePageQueryDataBase &data = queryData();
    if (m_dateRange && data.currentStartDate())
        m_dateRange->setDates(TradeUtil::getDisplayDate(*data.currentStartDate()),
                              TradeUtil::getDisplayDate(data.currentEndDate().value_or("")));
    ResetTableColumns(funcID);
    showPage(data.getDataArrayOfCurrentPage(), data.currentPageInfo());
}

// The header is rebuilt on each call at the table's current width, so it spans every column after
// a reset.
base::Ref<ui::View> FullScrTradeBaseView::headerView() {
    auto header = base::make<ui::View>(gfx::Rect{0, 0, m_table->frame().width(), kHeaderHeight});
    auto column =
        base::make<GeneralColumn>(gfx::Rect{0, 0, m_table->frame().width(), kHeaderHeight}, m_columnArray);
    column->setBackgroundColor(gfx::Color::rgba(30 / 255.f, 6 / 255.f, 70 / 255.f));
    header->addSubview(column);
    return header;
}

// Each cell, reused or fresh, gets the current columns again, because a reused cell may still
// carry another request's format.
void FullScrTradeBaseView::styleCell(GeneralCell &cell, bool fresh, int row) {
    (void)fresh;
    cell.ResetFormatArray(m_columnArray, m_currentReqType);
    stripe(cell, row);
}

// Rows alternate in colour, starting with row 0 in the (12,33,51) shade.
void FullScrTradeBaseView::stripe(GeneralCell &cell, int row) {
    if (row % 2 == 0)
        cell.SetCellBgColor(12, 33, 51, 1);
    else
        cell.SetCellBgColor(14, 21, 26, 1);
}

// A dequeued cell that is not a GeneralCell counts as absent, and a fresh one is made. The first
// value is the serial number counted from the current page. A row past m_dataArray, or one that is
// not a dictionary, shows only that number.
base::Ref<GeneralCell> FullScrTradeBaseView::cellForRow(ui::TableView &table, ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<GeneralCell>(table.dequeueReusableCell(kCellIdentifier));
    bool fresh = !cell;
    if (fresh)
        cell = base::make<GeneralCell>(ui::TableCell::Style::Default, kCellIdentifier,
                                       gfx::Rect{0, 0, frame().width(), kRowHeight});
    styleCell(*cell, fresh, path.row);
    cell->indexPath = path;
    base::Array values;
    values.add(std::to_string(TradePageStrip::SerialNumber(queryData().currentPageNo(), path.row)));
    if (size_t(path.row) < m_dataArray.size())
        if (const base::Dict *row = m_dataArray[size_t(path.row)].dict())
            TradeTableTitleGroup::AddToCellArray(values, m_columnArray, *row);
    cell->SetValueArray(values);
    return cell;
}
