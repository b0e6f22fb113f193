/*
 * Assembles one grid cell from a background image, the price panel across the top, an intraday
 * chart and, once needed, a candle chart in the same frame below, plus a hidden failure label
 * above them. Callers fill it through the setters and the Update calls. Showing either chart hides
 * the other and the failure label. The candle chart is created lazily by createKLineView, which
 * UpdateKLine and StartKLineWaitingAlert call themselves. Taps go to the weak delegate, which gets
 * the cell back and reads its gridID and panel.
 */
#include "Module/DetailShowPanel/MultiStocksGridView.h"

#include "Common/StylePool.h"
#include "Module/StockDataBaseMgnt/FirstPageState.h"
#include "gfx/Image.h"

#include <array>

MultiStocksGridView::MultiStocksGridView(gfx::Rect frame) : ui::View(frame) {
    backgroundImageView = base::make<ui::ImageView>(gfx::Rect{}, gfx::Image::named("gridItem_bg.png"));
    addSubview(backgroundImageView);
    stockGrid_ = base::make<MultiStocksGridPricePanel>();
    addSubview(stockGrid_);
    minView = base::make<MinLineView>(gfx::Rect{}, CompactViewMode);
    minView->SetChartBackgroundColor(StylePool::Instance().clChartBG);
    addSubview(minView);
    failedLabel_ = base::make<ui::Label>();
    failedLabel_->setText(FirstPageState::FailedText);
    failedLabel_->setBackgroundColor(gfx::Color::clear());
    failedLabel_->setTextColor(gfx::Color::lightGray());
    failedLabel_->setFont(gfx::Font::system(FailedFontSize));
    failedLabel_->setTextAlignment(gfx::Align::Center);
    // The failure text takes no touches of its own.
    failedLabel_->userInteractionEnabled = false;
    failedLabel_->setHidden(true);
    addSubview(failedLabel_);
}

void MultiStocksGridView::setUp() {
    ui::View::setUp();
    // Added only after the base setUp has run, so a cell that was never set up has no tap
    // handling.
    tapRecognizer = base::make<ui::TapRecognizer>(BASE_ACTION(this, tapped));
    addGestureRecognizer(tapRecognizer);
}

int MultiStocksGridView::getKType(int circleID) {
    // Indexed by tab: circleID 2 gives 5, while -1 or 6 fall outside the table and give 0.
    static constexpr std::array<int, 6> ktypes{0, 3, 5, 7, 8, 9};
    return circleID >= 0 && circleID < int(ktypes.size()) ? ktypes[size_t(circleID)] : 0;
}

gfx::Rect MultiStocksGridView::chartFrame() const {
    // For a 200 by 150 cell the chart frame is {1, 59, 198, 85}.
    const float w = bounds().width(), h = bounds().height();
    return {ChartInset, ChartTop, w - 2 * ChartInset, h - ChartTop - ChartBottom};
}

void MultiStocksGridView::layoutSubviews() {
    const float w = bounds().width(), h = bounds().height();
    // A zero-size cell keeps its subviews' previous frames.
    if (w <= 0 || h <= 0)
        return;
    backgroundImageView->setFrame({0, 0, w, h});
    stockGrid_->setFrame({0, 0, w, PanelHeight});
    minView->setFrame(chartFrame());
    if (kview)
        kview->setFrame(chartFrame());
    failedLabel_->setFrame(chartFrame());
}

void MultiStocksGridView::tapped() {
    if (auto d = delegate.lock())
        d->ReturnSelectedGrid(*this);
}

void MultiStocksGridView::SetStockCodeMarket(const std::string &code) {
    stockGrid_->code = code;
    stockGrid_->codeLabel->setText(StockQuoteInf::FormatDisplayCode(code));
}

void MultiStocksGridView::SetStockName(const std::string &name) {
    stockGrid_->nameLabel->setText(name);
}

void MultiStocksGridView::setIsShowMinLineView(bool show) {
    isShowMinLineView_ = show;
    minView->setHidden(!show);
    // Before the candle chart exists only the flag is kept, and createKLineView sets the new
    // chart's visibility from that flag.
    if (kview)
        kview->setHidden(show);
}

void MultiStocksGridView::createKLineView() {
    if (kview)
        return;
    // Only the first call creates the chart. It is inserted below the intraday chart, so the
    // failure label and the panel stay above both charts.
    kview = KLineView::create(chartFrame(), CompactViewMode);
    kview->SetChartBackgroundColor(StylePool::Instance().clChartBG);
    kview->delegate = weakSelf<MultiStocksGridView>();
    kview->setHidden(isShowMinLineView_);
    insertSubviewBelow(kview, minView.get());
}

void MultiStocksGridView::UpdateMinLine(const base::Ref<StockQuoteInf> &record, base::Ref<MinLineList> list) {
    failedLabel_->setHidden(true);
    setIsShowMinLineView(true);
    minView->Update(record, std::move(list));
}

void MultiStocksGridView::UpdateKLine(const base::Ref<StockQuoteInf> &record, base::Ref<KLineList> list,
                                      int ktype) {
    failedLabel_->setHidden(true);
    // The chart must exist before setIsShowMinLineView runs, so that it is the chart made visible.
    createKLineView();
    setIsShowMinLineView(false);
    // The candle chart reads the detail snapshot; a list row's quote fills its common part.
    auto basic = std::dynamic_pointer_cast<StockBasicInf>(record);
    // A plain StockQuoteInf is copied into a new StockBasicInf through its base part, and the
    // other fields keep what a new StockBasicInf holds. A null record stays null.
    if (!basic && record) {
        basic = base::make<StockBasicInf>();
        static_cast<StockQuoteInf &>(*basic) = *record;
    }
    kview->Update(basic, std::move(list), ktype, 0);
}

void MultiStocksGridView::clearMinLineView() {
    failedLabel_->setHidden(true);
    minView->clearView();
}

void MultiStocksGridView::clearKLineView() {
    failedLabel_->setHidden(true);
    if (kview)
        kview->clearView();
}

void MultiStocksGridView::StartMinLineWaitingAlert() {
    // From the cell's own size: the chart is laid out only on the next layout pass.
    minView->StartWaitingAlert(chartFrame());
}

void MultiStocksGridView::StopMinLineWaitingAlert() {
    minView->StopWaitingAlert();
}

void MultiStocksGridView::StartKLineWaitingAlert() {
    createKLineView();
    kview->StartWaitingAlert(chartFrame());
}

void MultiStocksGridView::StopKLineWaitingAlert() {
    if (kview)
        kview->StopWaitingAlert();
}

// Returns null when candles are selected but no candle chart has been made yet.
KLineViewBase *MultiStocksGridView::shownChart() const {
    if (isShowMinLineView_)
        return minView.get();
    return kview.get();
}

void MultiStocksGridView::ShowChartFailed() {
    KLineViewBase *chart = shownChart();
    if (!chart || !chart->isShowWaitingAlert())
        return;
    chart->StopWaitingAlert();
    // The frame is set here as well because the failure can arrive before the next layout pass.
    failedLabel_->setFrame(chartFrame());
    failedLabel_->setHidden(false);
}
