/*
 * Builds the right-hand stock panel from two tab strips, each over three pages that share one rect
 * and differ only in visibility. The panel is the delegate of both strips, the board page, the
 * tick table and the tick pager. setUp creates every subview, and ReturnSelectedIndex, clearView
 * and ZoomInAction use members only setUp assigns, so it must run first. A double tap on the tick
 * list reaches ZoomInAction, which opens the pager and keeps only a weak handle to it; the handle
 * is cleared when the pager reports its dismissal.
 */
#include "Module/DetailShowPanel/RightStockDetailPanel.h"

#include "Module/DetailShowPanel/RightForeignIndexDetailPanel.h"
#include "gfx/Image.h"

namespace {

// Tab widths of the top and bottom strips, and the top space passed to SetMenuItemWidth for both.
constexpr float kTopItemWidth = 85, kBelowItemWidth = 85.3f, kItemTopSpace = 1;
constexpr int kBookLevels = 10;

} // namespace

base::Ref<CMSlideMenuView> MakeRightPanelStrip(gfx::Rect frame, const std::vector<std::string> &titles,
                                               float itemWidth) {
    auto strip = CMSlideMenuView::create(frame);
    strip->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("title_bg.png")));
    strip->normalImage = nullptr;
    strip->pressedImage = gfx::Image::named("title_btn_bg.png");
    strip->SetMenuItemArray(titles);
    strip->SetSelectedItemIndex(0);
    strip->SetMenuItemWidth(itemWidth, kItemTopSpace, 0, 0);
    return strip;
}

// A function-local static, built once and shared, so the grid's captions and the count of
// placeholder values always come from the same list of sixteen.
const std::vector<std::string> &RightStockDetailPanel::FieldCaptions() {
    static const std::vector<std::string> captions{"最新", "均价", "涨跌", "换手", "涨幅", "今开",
                                                   "总手", "最高", "现手", "最低", "总额", "量比",
                                                   "涨停", "跌停", "内盘", "外盘"};
    return captions;
}

RightStockDetailPanel::RightStockDetailPanel(gfx::Rect frame) : ui::View(frame) {
    setBackgroundColor(RightPanelBackground());
}

void RightStockDetailPanel::setUp() {
    ui::View::setUp();
    float w = bounds().width(), h = bounds().height();
    m_slideMenuViewTop =
        MakeRightPanelStrip({0, 0, w, StripHeight}, {"买卖", "龙虎盘", "板块"}, kTopItemWidth);
    m_slideMenuViewTop->delegate = weakSelf<RightStockDetailPanel>();
    addSubview(m_slideMenuViewTop);

    // The three top pages all take y 30 to 385 under the top strip; only the order book starts
    // visible.
    m_buySellPanelView = base::make<BuySellPanelView>(gfx::Rect{0, StripHeight, w, BookHeight});
    m_buySellPanelView->clearView();
    m_buySellPanelView->SetBuySellNum(kBookLevels);
    addSubview(m_buySellPanelView);
    m_tigerSubDetailView = base::make<TigerSubDetailView>(gfx::Rect{0, StripHeight, w, BookHeight});
    m_tigerSubDetailView->setHidden(true);
    addSubview(m_tigerSubDetailView);
    m_elementBoardView = base::make<ElementBoardView>(gfx::Rect{0, StripHeight, w, BookHeight});
    m_elementBoardView->setHidden(true);
    m_elementBoardView->delegate = weakSelf<RightStockDetailPanel>();
    addSubview(m_elementBoardView);

    // 30 + 355 = 385, where the bottom strip starts.
    float below = StripHeight + BookHeight;
    m_slideMenuViewBelow =
        MakeRightPanelStrip({0, below, w, StripHeight}, {"分笔", "大单", "盘口"}, kBelowItemWidth);
    m_slideMenuViewBelow->delegate = weakSelf<RightStockDetailPanel>();
    addSubview(m_slideMenuViewBelow);

    // The bottom pages start at 385 + 30 = 415, and a height of h − 430 ends them 15 points above
    // the panel's bottom.
    gfx::Rect tables{0, below + StripHeight, w, h - 430};
    m_strikeDetailView = base::make<StrikeDetailView>(gfx::Rect{}, weakSelf());
    m_strikeDetailView->setFrame(tables);
    // The tick table's double tap comes back through this delegate to ZoomInAction.
    m_strikeDetailView->setTableViewBaseViewDelegate(weakSelf<RightStockDetailPanel>());
    addSubview(m_strikeDetailView);
    m_stockDDDetailView = base::make<StockDDDetailView>(gfx::Rect{}, weakSelf());
    m_stockDDDetailView->setFrame(tables);
    m_stockDDDetailView->setHidden(true);
    addSubview(m_stockDDDetailView);
    m_valuePanelView = base::make<ValuePanelView>(tables);
    m_valuePanelView->setHidden(true);
    m_valuePanelView->SetFieldArray(FieldCaptions());
    // The values start as one placeholder per caption, the same reset clearView does.
    m_valuePanelView->SetValueArray(RepeatedValues(FieldCaptions().size()));
    addSubview(m_valuePanelView);
}

base::Opt<void> RightStockDetailPanel::ReturnSelectedIndex(int index, CMSlideMenuView &sender) {
    // The sender is matched by address; each index shows one page and hides the other two, so an
    // index outside 0–2 hides all three pages of that strip.
    if (&sender == m_slideMenuViewTop.get()) {
        m_buySellPanelView->setHidden(index != 0);
        m_tigerSubDetailView->setHidden(index != 1);
        m_elementBoardView->setHidden(index != 2);
    } else if (&sender == m_slideMenuViewBelow.get()) {
        m_strikeDetailView->setHidden(index != 0);
        m_stockDDDetailView->setHidden(index != 1);
        m_valuePanelView->setHidden(index != 2);
    }
    return {};
}

void RightStockDetailPanel::clearView() {
    m_buySellPanelView->clearView();
    m_tigerSubDetailView->clearView();
    m_strikeDetailView->clearView();
    m_stockDDDetailView->clearView();
    m_valuePanelView->SetValueArray(RepeatedValues(FieldCaptions().size()));
    // If the pager has already gone, lock yields null and nothing is dismissed.
    if (auto pager = m_strikeFullScreenView.lock())
        pager->Dismiss();
}

base::Opt<void> RightStockDetailPanel::ReturnTlineStock(const std::string &code, const std::string &name) {
    if (auto d = delegate.lock())
        d->ReturnTlineStock(code, name);
    return {};
}

base::Opt<void> RightStockDetailPanel::ZoomInAction(TableBaseView &table) {
    // The pager starts over the tick table and opens on the table's newest position, reading the
    // code and record from parentTarget; true puts the name in its title. Only a weak handle is
    // kept, since the superview holds the pager.
    m_strikeFullScreenView =
        StockDetailFullScreenView::Open(*this, table.frame(), m_strikeDetailView->strikeLastPos(),
                                        parentTarget, true, weakSelf<RightStockDetailPanel>());
    return {};
}

base::Opt<void> RightStockDetailPanel::ReturnStrikeFullScreenViewDismiss() {
    // Called from the pager's Dismiss, so strikeFullScreenView() returns null from then on.
    m_strikeFullScreenView.reset();
    return {};
}
