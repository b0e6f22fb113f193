/*
 * Shows the multi-stock grid as a horizontally paged scroll view with page dots, acting as the
 * page model's listener and as the cells' delegate. Scroll events go through the Scrolling adapter
 * into the model, which answers with cellFilled and cellFreed calls that configure the pooled
 * cells at the same indexes as the model's cells. Chart and quote data come from the weak
 * parentControllerTarget: from its cached lists when a cell is filled, or through the Update and
 * ChartFailed calls. Those calls find the cell by code and drop replies for another period. ktype_
 * holds the selected period, and a value below 1 selects intraday.
 */
#include "Module/DetailShowPanel/MultiStocksShowView.h"

#include "gfx/Image.h"

struct MultiStocksShowView::Scrolling : ui::ScrollViewDelegate {
    // Weak, so events that arrive after the grid is gone are dropped.
    base::Weak<MultiStocksShowView> grid;

    base::Opt<void> didScroll(ui::ScrollView &) override {
        if (auto g = grid.lock())
            g->scrollViewDidScroll();
        return {};
    }
    base::Opt<void> didEndDecelerating(ui::ScrollView &) override {
        if (auto g = grid.lock())
            g->scrollViewDidEndDecelerating();
        return {};
    }
};

MultiStocksShowView::MultiStocksShowView(gfx::Rect frame)
    : ui::View(frame), scrolling_(base::make<Scrolling>()) {
    setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    contentView_ = base::make<ui::ScrollView>(gfx::Rect{0, 0, frame.width(), frame.height()});
    contentView_->setBackgroundColor(gfx::Color::clear());
    contentView_->pagingEnabled = true;
    contentView_->showsHorizontalScrollIndicator = false;
    contentView_->showsVerticalScrollIndicator = false;
    contentView_->decelerationRate = DecelerationRate;
    addSubview(contentView_);
    pageControl_ = base::make<ui::PageControl>(
        gfx::Rect{0, frame.height() - PageControlBottom, frame.width(), PageControlHeight});
    pageControl_->setBackgroundColor(gfx::Color::clear());
    // The dots only follow the pages: a tap beside them would move them off the page on show.
    pageControl_->userInteractionEnabled = false;
    addSubview(pageControl_);
    // The model's size follows the frame here, and again at each layout pass and list change.
    model_.setViewSize(frame.s);
}

void MultiStocksShowView::setUp() {
    ui::View::setUp();
    scrolling_->grid = weakSelf<MultiStocksShowView>();
    // Scroll events reach the model only once setUp has attached this delegate.
    contentView_->delegate = scrolling_;
}

void MultiStocksShowView::layoutSubviews() {
    const float w = bounds().width(), h = bounds().height();
    model_.setViewSize({w, h});
    contentView_->setFrame({0, 0, w, h});
    pageControl_->setFrame({0, h - PageControlBottom, w, PageControlHeight});
}

void MultiStocksShowView::SetGridDataArray(base::Array list, bool loadFirstPage) {
    // The size is refreshed first because setList derives the cell sizes and page count from it.
    model_.setViewSize(bounds().s);
    model_.setList(std::move(list), loadFirstPage);
}

void MultiStocksShowView::listReset(bool makePool) {
    pageControl_->setNumberOfPages(model_.pageCount());
    contentView_->setContentSize(model_.contentSize());
    if (!makePool)
        return;
    // The pool is created only for the first list, and cells_ index i matches the model's cell i.
    for (int i = 0; i < MultiStocksPageModel::CellCount; ++i) {
        auto cell = base::make<MultiStocksGridView>();
        cell->delegate = weakSelf<MultiStocksShowView>();
        cell->setHidden(true);
        contentView_->addSubview(cell);
        cells_.push_back(cell);
    }
}

void MultiStocksShowView::pageWillFill(int) {
    // Reports the model's current page and page size, not the page argument.
    if (auto d = delegate.lock())
        d->ReturnCurrentSelectedPageNum(model_.currentPage(), model_.pageSize());
}

void MultiStocksShowView::cellFilled(int i) {
    const MultiStocksPageModel::Cell &state = model_.cell(i);
    MultiStocksGridView &cell = *cells_[size_t(i)];
    cell.tag = state.tag;
    cell.setGridID(state.gridID);
    cell.setHidden(false);
    cell.setFrame(state.frame);
    // Both charts are cleared before the new security's chart loads, so a reused cell keeps no old
    // chart. The code must be set before updateGridKLineOrMinLine runs, because that method reads
    // it from the panel.
    cell.clearMinLineView();
    cell.clearKLineView();
    cell.SetStockCodeMarket(state.code);
    // A reused cell shows the figures of its own security or none, never those it showed before.
    auto record = model_.recordOfCell(i);
    if (record)
        resetGridItem(cell, *record);
    else
        cell.stockGrid().clearView();
    cell.setIsShowMinLineView(ktype_ < 1);
    updateGridKLineOrMinLine(cell, record);
}

void MultiStocksShowView::cellFreed(int i) {
    MultiStocksGridView &cell = *cells_[size_t(i)];
    cell.tag = 0;
    cell.setGridID(-1);
    // The cell keeps its frame and content; it is hidden only when a new list freed it.
    cell.setHidden(model_.cell(i).hidden);
}

void MultiStocksShowView::scrollContent(float x) {
    contentView_->setContentOffset({x, contentView_->contentOffset().y});
}

void MultiStocksShowView::requestPageData(const MultiStocksPageModel::PageRequest &request) {
    if (auto target = parentControllerTarget.lock())
        target->reqCurScreenData(request.records, request.startid, request.needReqBasicInf, ktype_);
}

void MultiStocksShowView::resetGridItem(MultiStocksGridView &cell, const StockQuoteInf &record) {
    MultiStocksGridPricePanel &panel = cell.stockGrid();
    cell.SetStockName(record.name);
    panel.lastLabel->setText(record.FormatValue(4));
    panel.rangeLabel->setText(record.FormatValue(1));
    // The arrow and colours come from the price against the previous close: 10.5 against 10.0
    // gives 0.5 and the up arrow.
    panel.SetUpDown(float(record.newprice - record.closeprice));
    panel.exchangeLabel->setText(record.FormatValue(21));
    panel.volLabel->setText(record.FormatValue(2));
}

void MultiStocksShowView::updateGridKLineOrMinLine(MultiStocksGridView &cell,
                                                   const base::Ref<StockQuoteInf> &record) {
    auto target = parentControllerTarget.lock();
    if (!target)
        return;
    const std::string &code = cell.stockGrid().code;
    if (ktype_ < 1) {
        auto list = target->getMinLineList(code);
        // A cached list draws at once. Otherwise the indicator runs until an Update or ChartFailed
        // call arrives for the code.
        if (list)
            cell.UpdateMinLine(record, list);
        else
            cell.StartMinLineWaitingAlert();
    } else {
        auto list = target->getKLineList(code, ktype_);
        if (list)
            cell.UpdateKLine(record, list, ktype_);
        else
            cell.StartKLineWaitingAlert();
    }
}

void MultiStocksShowView::scrollViewDidScroll() {
    if (auto d = delegate.lock())
        d->resetTimerCenterOnScroll(model_.pageSize() == SixCellPage ? 2 : 1);
    model_.didScroll(contentView_->contentOffset().x);
    pageControl_->setCurrentPage(model_.currentPage());
}

void MultiStocksShowView::scrollViewDidEndDecelerating() {
    const gfx::Point offset = contentView_->contentOffset();
    // Snaps to the nearest page with animation, then asks for that page's data.
    contentView_->setContentOffset({model_.restOffset(offset.x), offset.y}, true);
    model_.requestCurrentPage();
}

base::Opt<void> MultiStocksShowView::ReturnSelectedGrid(MultiStocksGridView &grid) {
    if (auto d = delegate.lock())
        d->ReturnSelectedGridStockName(grid.stockGrid().nameLabel->text(), grid.stockGrid().code,
                                       grid.gridID());
    return {};
}

void MultiStocksShowView::reqCurScreenQuotes() {
    // The model stamps the records even when there is no owner to send the request to.
    auto request = model_.quotesRequest();
    auto target = parentControllerTarget.lock();
    if (request && target)
        target->reqCurScreenQuotes(request->codes, request->startid, ktype_);
}

void MultiStocksShowView::UpdateQuotes(int first, int count) {
    // Each record in range that has a code refreshes the cell showing that code. Records with no
    // cell in use are skipped.
    for (const auto &t : model_.quoteTargets(first, count))
        resetGridItem(*cells_[size_t(t.cell)], *t.record);
}

void MultiStocksShowView::UpdateMinLine(const std::string &code, base::Ref<MinLineList> list) {
    // A late intraday reply under a candle period would turn the cell's chart over.
    auto t = ktype_ < 1 ? model_.chartTarget(code) : std::nullopt;
    if (!t)
        return;
    MultiStocksGridView &cell = *cells_[size_t(t->cell)];
    cell.UpdateMinLine(t->record, std::move(list));
    // The indicator is stopped only after the chart has been given its list.
    cell.StopMinLineWaitingAlert();
}

void MultiStocksShowView::UpdateKLine(const std::string &code, base::Ref<KLineList> list, int ktype) {
    // A reply for a period other than the one selected, for example after SwitchCircle, is
    // dropped.
    auto t = ktype == ktype_ ? model_.chartTarget(code) : std::nullopt;
    if (!t)
        return;
    MultiStocksGridView &cell = *cells_[size_t(t->cell)];
    cell.UpdateKLine(t->record, std::move(list), ktype);
    cell.StopKLineWaitingAlert();
}

void MultiStocksShowView::ChartFailed(const std::string &code, int ktype) {
    auto t = ktype == ktype_ ? model_.chartTarget(code) : std::nullopt;
    // Only a cell whose chart is still waiting shows the failure.
    if (t)
        cells_[size_t(t->cell)]->ShowChartFailed();
}

void MultiStocksShowView::SwitchCircle(int circleID) {
    ktype_ = MultiStocksGridView::getKType(circleID);
    for (size_t i = 0; i < cells_.size(); ++i) {
        // Free cells are skipped; cellFilled picks their chart from ktype_ when they are reused.
        if (!model_.cell(int(i)).inUse())
            continue;
        MultiStocksGridView &cell = *cells_[i];
        // Every cell in use gets a candle chart, even when switching to intraday.
        cell.createKLineView();
        cell.setIsShowMinLineView(ktype_ < 1);
        // Both charts are cleared so that no cell keeps a chart of the old period. Cells with no
        // record stay empty and get no indicator.
        cell.clearKLineView();
        cell.clearMinLineView();
        if (auto record = model_.recordOfCell(int(i)))
            updateGridKLineOrMinLine(cell, record);
    }
    // Asks for the page on show again, now with the new period.
    model_.requestCurrentPage();
}
