/*
 * A table cell for one board member, and the sliding member-list view that uses it. The view owns
 * a Relay that serves as both the table's data source and its delegate, and reaches back to the
 * view weakly. Row counts, cells, heights, taps and scrolls all pass through it. Rows come from
 * BoardElementsData through UpdateBoardElementArray, which replaces the held list and reloads the
 * table. Scrolling near the end asks for the next page once per list size, and the refresh tick
 * asks again for the rows in view. Until setUp wires the relay, the data delegate and the title
 * button, the table shows no rows.
 */
#include "Module/DetailShowPanel/ElementStockView.h"

#include "Common/StylePool.h"
#include "Common/Util.h"
#include "Module/DetailShowPanel/ElementBoardView.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "ui/ImageView.h"

namespace {

// Field indexes handed to StockQuoteInf::FormatValue, one for the last price and one for the
// change.
constexpr int kLastField = 4, kRangeField = 1;

// The labels are made without a frame; layoutSubviews places them.
base::Ref<ui::Label> makeLabel(base::Ref<gfx::Font> font, base::Ref<gfx::Color> colour,
                               gfx::Align alignment = gfx::Align::Left) {
    auto label = base::make<ui::Label>();
    label->setFont(std::move(font));
    label->setTextColor(std::move(colour));
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

ElementStockCell::ElementStockCell(const std::string &identifier)
    : ui::TableCell(Style::Default, identifier) {
    m_background = base::make<ui::View>();
    setBackgroundView(m_background);
    m_SNLabel = makeLabel(gfx::Font::boldSystem(9), gfx::Color::white(), gfx::Align::Center);
    // Unlimited lines let the serial number wrap down the 7-point strip, one character per line.
    m_SNLabel->setNumberOfLines(0);
    m_SNLabel->setBackgroundColor(gfx::Color::rgba(23 / 255.f, 107 / 255.f, 184 / 255.f));
    m_nameLabel = makeLabel(gfx::Font::system(14), gfx::Color::white());
    m_codeLabel = makeLabel(gfx::Font::boldSystem(11), gfx::Color::rgba(1, 1, 0));
    m_lastLabel = makeLabel(gfx::Font::system(14), gfx::Color::white(), gfx::Align::Right);
    m_rangeLabel = makeLabel(gfx::Font::system(14), gfx::Color::white(), gfx::Align::Right);
    for (const auto &label : {m_SNLabel, m_nameLabel, m_codeLabel, m_lastLabel, m_rangeLabel})
        contentView().addSubview(label);
}

void ElementStockCell::layoutSubviews() {
    ui::TableCell::layoutSubviews();
    float w = bounds().width(), h = bounds().height();
    // For example, with w = 316: a = 300 and c = 100. The number strip spans 0–7, name and code
    // start at 9, the last price at 109, and the change at 209.
    float a = w - 16, c = a / 3, d = h / 2;
    m_SNLabel->setFrame({0, 0, 7, h});
    m_nameLabel->setFrame({9, 2, c, d});
    m_codeLabel->setFrame({9, d, c, d});
    m_lastLabel->setFrame({c + 9, 0, c, h});
    m_rangeLabel->setFrame({2 * a / 3 + 9, 0, c, h});
}

void ElementStockCell::SetCellBgColor(base::Ref<gfx::Color> colour) {
    m_background->setBackgroundColor(std::move(colour));
}

struct ElementStockView::Relay : ui::TableDataSource, ui::TableDelegate {
    base::Weak<ElementStockView> view;

    int numberOfRows(ui::TableView &, int) override {
        auto v = view.lock();
        // Reports 0 rows before setUp links the view, or once the view is gone.
        return v ? int(v->m_dataArray->items.size()) : 0;
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        // A reused cell is refilled in full by fill, so no stale text survives when the row is in
        // range.
        auto cell = std::dynamic_pointer_cast<ElementStockCell>(table.dequeueReusableCell(CellIdentifier));
        if (!cell)
            cell = base::make<ElementStockCell>(CellIdentifier);
        if (auto v = view.lock())
            v->fill(*cell, path.row);
        return cell;
    }
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override {
        auto v = view.lock();
        // Every row has the same height, a screen's share under the title.
        return v ? v->m_rowHeight : 0;
    }
    base::Opt<float> heightForHeader(ui::TableView &, int) override { return 0; }
    base::Opt<void> didSelectRow(ui::TableView &, ui::IndexPath path) override {
        if (auto v = view.lock())
            v->tapped(path.row);
        return {};
    }
    base::Opt<void> didScroll(ui::ScrollView &) override {
        if (auto v = view.lock())
            v->scrolled();
        return {};
    }
};

// Row height is (height − 30) / 8; for example, 430 gives 50. m_oldFrame is the parked frame one
// width to the right, where Show starts and Hide ends.
ElementStockView::ElementStockView(gfx::Rect frame)
    : ui::View(frame), m_relay(base::make<Relay>()),
      m_boardElementData(BoardElementsData::create(ObserverName)),
      m_rowHeight((frame.height() - TitleHeight) / RowsPerScreen), m_oldFrame{frame.x() + frame.width(),
                                                                              frame.y(), frame.width(),
                                                                              frame.height()} {
    setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    auto titleImage = gfx::Image::named("bdNameBg.png");
    auto title = base::make<ui::ImageView>(titleImage);
    // When the title image is missing, the title takes the full width and TitleHeight.
    gfx::Rect titleFrame{{0, 0}, titleImage ? titleImage->size() : gfx::Size{frame.width(), TitleHeight}};
    title->setFrame(titleFrame);
    addSubview(title);
    m_boardNameBtn = base::make<ui::Button>(titleFrame);
    m_boardNameBtn->titleLabel().setFont(gfx::Font::boldSystem(18));
    m_boardNameBtn->setTitleColor(gfx::Color::white(), ui::Normal);
    m_boardNameBtn->setTitleColor(gfx::Color::white(), ui::Highlighted);
    addSubview(m_boardNameBtn);

    float top = titleFrame.height();
    m_tableView = base::make<ui::TableView>(gfx::Rect{0, top, frame.width(), frame.height() - top});
    m_tableView->setBackgroundColor(gfx::Color::clear());
    m_tableView->separatorStyle = ui::TableView::Separator::None;
    m_tableView->separatorColor = gfx::Color::clear();
    m_tableView->showsVerticalScrollIndicator = false;
    m_tableView->dataSource = m_relay;
    m_tableView->delegate = m_relay;
    addSubview(m_tableView);
    m_pageStateLabel =
        makeLabel(gfx::Font::system(PageStateFontSize), gfx::Color::lightGray(), gfx::Align::Center);
    m_pageStateLabel->setNumberOfLines(0);
    // As the table's background, the page-state line shows through while there are no rows.
    m_tableView->setBackgroundView(m_pageStateLabel);
    // m_dataArray already holds an empty list from its default initializer, so the check in
    // showPageState is safe here.
    showPageState();
}

ElementStockView::~ElementStockView() {
    // The table lets go of the relay, so it keeps no callbacks into this view once the view is
    // gone.
    m_tableView->dataSource.reset();
    m_tableView->delegate.reset();
}

void ElementStockView::setUp() {
    ui::View::setUp();
    // Until these weak links are set, the relay reports no rows and ignores taps and scrolls.
    m_relay->view = weakSelf<ElementStockView>();
    m_boardElementData->setDelegate(weakSelf<ElementStockView>());
    auto weak = weakSelf<ElementStockView>();
    m_boardNameBtn->addTarget(base::Action(weak, "backAction",
                                           [weak](base::Object *) {
                                               if (auto self = weak.lock())
                                                   self->Hide();
                                           }),
                              ui::TouchUpInside);
}

void ElementStockView::SetBoardName(const std::string &name, int boardID) {
    m_boardNameBtn->setTitle(name, ui::Normal);
    m_currentBoardID = boardID;
}

void ElementStockView::reqDataFirst() {
    // Resets the paging guard so the new board can ask for its second page.
    m_pageAskedAt = 0;
    m_boardElementData->reqBoardStocksFirst(m_currentBoardID);
}

void ElementStockView::reqDataOnTimer() {
    // A true result ends the tick here, so the rows in view are not also asked for in the same
    // tick.
    if (m_boardElementData->reqLostFirstPage())
        return;
    if (!m_tableView->isDragging() && !m_tableView->isDecelerating())
        reqCurScreenData();
}

void ElementStockView::reqCurScreenData() {
    std::vector<ui::IndexPath> visible = m_tableView->indexPathsForVisibleRows();
    // Asks for quotes on exactly the visible span: its first row and its row count.
    if (!visible.empty())
        m_boardElementData->reqStockQuotes(visible.front().row, int(visible.size()));
}

void ElementStockView::UpdateBoardElementArray(const base::Ref<StockQuoteList> &rows, bool) {
    // A null list becomes an empty one, so every reader of m_dataArray can dereference it.
    m_dataArray = rows ? rows : base::make<StockQuoteList>();
    showPageState();
    m_tableView->reloadData();
}

base::Opt<void> ElementStockView::UpdatePageState(ListPageState) {
    showPageState();
    return {};
}

void ElementStockView::showPageState() {
    ListPageState state = m_boardElementData->pageState();
    m_pageStateLabel->setText(FirstPageState::text(state));
    // The line shows only while the first page is awaited and no rows are held.
    m_pageStateLabel->setHidden(!waitsForFirstPage(state) || !m_dataArray->items.empty());
}

void ElementStockView::fill(ElementStockCell &cell, int row) {
    // Rows outside the held list are left as the cell already was.
    if (row < 0 || size_t(row) >= m_dataArray->items.size())
        return;
    const StockQuoteInf &quote = *m_dataArray->items[size_t(row)];
    cell.SetCellBgColor(ElementBoardView::RowColor(row));
    // Serial numbers are 1-based.
    cell.SNLabel().setText(Util::FormatSerialNumberVertical(row + 1));
    cell.nameLabel().setText(quote.name);
    cell.codeLabel().setText(quote.code);
    cell.lastLabel().setText(quote.FormatValue(kLastField));
    cell.rangeLabel().setText(quote.FormatValue(kRangeField));
    // Both price labels take the colour for new price against close.
    const auto &colour = StylePool::Instance().getPriceColor(quote.closeprice, quote.newprice);
    cell.lastLabel().setTextColor(colour);
    cell.rangeLabel().setTextColor(colour);
}

void ElementStockView::tapped(int row) {
    auto d = delegate.lock();
    if (d && row >= 0 && size_t(row) < m_dataArray->items.size())
        d->ReturnStockMarketCode(m_dataArray->items[size_t(row)]->code,
                                 m_dataArray->items[size_t(row)]->name);
}

void ElementStockView::scrolled() {
    size_t held = m_dataArray->items.size();
    float y = m_tableView->contentOffset().y;
    // Asks when fewer than 1.5 table heights remain below the view. For example, with height 400
    // and content 1600, it asks once y passes 600. The held count must exceed the last-asked
    // count, so an empty list never asks.
    if (held > m_pageAskedAt &&
        y + NextPageScreens * m_tableView->frame().height() > m_tableView->contentSize().h) {
        // Later scroll events stay quiet until the next page has grown the list.
        m_pageAskedAt = held;
        m_boardElementData->gotoQuotesNextPage();
    }
}

void ElementStockView::Show() {
    m_isShowing = true;
    // For example, with x = 300 and width 300 parked, the view jumps to x = 300 and glides to x =
    // 0.
    setFrame(m_oldFrame);
    slide({m_oldFrame.x() - m_oldFrame.width(), m_oldFrame.y(), m_oldFrame.width(), m_oldFrame.height()});
}

void ElementStockView::Hide() {
    m_isShowing = false;
    slide(m_oldFrame);
}

void ElementStockView::slide(gfx::Rect to) {
    ui::View::animate(SlideSeconds, 0, ui::Curve::EaseInOut, [&] { setFrame(to); });
}
