/*
 * Builds a future's right-hand panel once its bounds are known: the book on top, the value grid
 * under it and the tick list below. It also tracks the full-screen tick pager that the list opens.
 * clearView resets all three parts and closes the pager. The pager's dismissal callback drops the
 * weak reference.
 */
#include "Module/DetailShowPanel/RightProdDetailPanel.h"

#include "Module/DetailShowPanel/RightForeignIndexDetailPanel.h"

namespace {

constexpr int kBookLevels = 5;

} // namespace

// A function-local static built on first use, so setUp and clearView both size the placeholder
// values from the same eight captions.
const std::vector<std::string> &RightProdDetailPanel::FieldCaptions() {
    static const std::vector<std::string> captions{"持仓", "结算", "增仓", "前结",
                                                   "日增", "总手", "涨停", "跌停"};
    return captions;
}

RightProdDetailPanel::RightProdDetailPanel(gfx::Rect frame) : ui::View(frame) {
    setBackgroundColor(RightPanelBackground());
}

void RightProdDetailPanel::setUp() {
    ui::View::setUp();
    // Widths follow the bounds. The book and grid take 290, and the tick list starts at 292 and is
    // 314 shorter than the panel, so a 600-high panel gives it 286.
    float w = bounds().width(), h = bounds().height();
    m_buySellPanelView = base::make<BuySellPanelView>(gfx::Rect{0, 0, w, BookHeight});
    m_buySellPanelView->clearView();
    m_buySellPanelView->SetBuySellNum(kBookLevels);
    addSubview(m_buySellPanelView);
    m_valuePanelView = base::make<ValuePanelView>(gfx::Rect{0, BookHeight, w, GridHeight});
    m_valuePanelView->SetFieldArray(FieldCaptions());
    // One placeholder per caption keeps values and captions the same length until data comes.
    m_valuePanelView->SetValueArray(RepeatedValues(FieldCaptions().size()));
    addSubview(m_valuePanelView);
    m_futureStrikeDetailView = base::make<FutureStrikeDetailView>(gfx::Rect{}, weakSelf());
    m_futureStrikeDetailView->setFrame({0, 292, w, h - 314});
    m_futureStrikeDetailView->setTableViewBaseViewDelegate(weakSelf<RightProdDetailPanel>());
    addSubview(m_futureStrikeDetailView);
}

void RightProdDetailPanel::clearView() {
    m_buySellPanelView->clearView();
    m_futureStrikeDetailView->clearView();
    m_valuePanelView->SetValueArray(RepeatedValues(FieldCaptions().size()));
    // The pager is held weakly; if it has already gone, nothing is dismissed.
    if (auto pager = m_strikeFullScreenView.lock())
        pager->Dismiss();
}

base::Opt<void> RightProdDetailPanel::ZoomInAction(TableBaseView &table) {
    // Opens the pager at the tick list's last position and keeps only a weak reference, so the
    // pager's own lifetime decides when it goes.
    m_strikeFullScreenView =
        StockDetailFullScreenView::Open(*this, table.frame(), m_futureStrikeDetailView->strikeLastPos(),
                                        parentTarget, false, weakSelf<RightProdDetailPanel>());
    return {};
}

base::Opt<void> RightProdDetailPanel::ReturnStrikeFullScreenViewDismiss() {
    m_strikeFullScreenView.reset();
    return {};
}
