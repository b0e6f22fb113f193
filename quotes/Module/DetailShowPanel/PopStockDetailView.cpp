/*
 * Builds and runs the pop-up detail window. The constructor lays out the header, the quote grid,
 * the ten-level book, two tabs and two stacked charts inside a content view, which sits in a
 * background view centred on the screen. setUp wires the delegates and the close button through
 * weak references, dims the backdrop and pushes the window in from the top. Replies arrive through
 * UpdatePriceData, and the first tap on the candle tab asks the delegate for candles. The close
 * button pushes the window out to the bottom, after which Relay calls windowDidHide, which
 * detaches the view and tells the delegate.
 */
#include "Module/DetailShowPanel/PopStockDetailView.h"

#include "Common/StylePool.h"
#include "Common/Util.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailValues.h"
#include "Module/StockDataBaseMgnt/DataManager.h"
#include "gfx/Image.h"
#include "ui/Animator.h"
#include "ui/ImageView.h"

namespace {

// The book is told this row count before any data arrives.
constexpr int kBookLevels = 10;
// Modes passed to StockDetailValues::fieldNames to get the captions for futures and for codes that
// Util::isSHSZCode accepts.
constexpr int kStockMode = 0, kFutureMode = 2;

// Each tab starts unpressed with both state images set, and the caller presses the trend tab
// afterwards; ReturnSelectedItem tells the tabs apart by the tag.
base::Ref<CMSlideMenuItem> makeTab(gfx::Rect frame, const char *title, int tag) {
    auto tab = CMSlideMenuItem::create(frame);
    tab->normalImage().setImage(gfx::Image::named("configbar_normal.png"));
    tab->pressedImage().setImage(gfx::Image::named("configbar_highlight.png"));
    tab->titleLabel().setText(title);
    tab->tag = tag;
    tab->SetPressed(0);
    return tab;
}

// A push lasting SlideSeconds from the given side; ShowWindow uses Top and HideWindow uses Bottom.
base::Ref<ui::Transition> push(ui::Transition::From from) {
    auto transition = base::make<ui::Transition>();
    transition->type = ui::Transition::Type::Push;
    transition->subtype = from;
    transition->duration = PopStockDetailView::SlideSeconds;
    return transition;
}

} // namespace

// Hears the end of the slide-out.
struct PopStockDetailView::Relay : ui::TransitionDelegate {
    // Weak, so the relay, owned by the view, does not keep the view alive; if the view has already
    // gone, the end of the slide does nothing.
    base::Weak<PopStockDetailView> view;
    // The finished flag is ignored, so the window is removed whenever the slide-out stops, even if
    // it stops early.
    base::Opt<void> animationDidStop(ui::Transition &, bool) override {
        if (auto v = view.lock())
            v->windowDidHide();
        return {};
    }
};

// Kinds are tested in order: type 0 has its own fixed captions, then futures, then codes
// isSHSZCode accepts. Any other kind gets empty lists, and UpdatePriceData then leaves the grid as
// it is.
PopStockDetailView::Fields PopStockDetailView::FieldsFor(const StockBasicInf &record) {
    if (record.type == 0)
        return {{3, 503, 504, 505, 506, 518}, {"总额", "昨收", "今开", "最高", "最低", "市值"}};
    if (Util::isQHType(record.type))
        return {{22, 504, 505, 509, 506, 3}, StockDetailValues::fieldNames(kFutureMode)};
    if (Util::isSHSZCode(record.code))
        return {{519, 20, 3, 2, 510, 511}, StockDetailValues::fieldNames(kStockMode)};
    return {};
}

// The background view is kWindowSize centred in the frame; on a 1024×768 frame its origin is
// (164.5, 136.5). The close button sits on it just past the content view's right edge (17.5 + 640
// = 657.5).
PopStockDetailView::PopStockDetailView(gfx::Rect frame) : ui::View(frame), m_relay(base::make<Relay>()) {
    setBackgroundColor(gfx::Color::clear());
    gfx::Point centre{frame.width() / 2, frame.height() / 2};
    m_backgroundView = base::make<ui::View>(
        gfx::Rect{centre.x - kWindowSize.w / 2, centre.y - kWindowSize.h / 2, kWindowSize.w, kWindowSize.h});
    m_backgroundView->setBackgroundColor(gfx::Color::clear());

    m_contentView = base::make<ui::View>(kContentFrame);
    m_contentView->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    ui::Layer &layer = m_contentView->layer();
    layer.borderWidth = 1;
    layer.borderColor = gfx::Color::rgba(0.29f, 0.29f, 0.29f, 0.7f);
    layer.shadowColor = gfx::Color::rgba(0.5f, 0.5f, 0.5f);
    layer.shadowOffset = {1, 1};
    m_backgroundView->addSubview(m_contentView);
    m_goBackButton = ui::Button::custom({657, -3, 26, 26});
    m_goBackButton->setBackgroundImage(gfx::Image::named("close_pop.png"));
    m_backgroundView->addSubview(m_goBackButton);

    m_contentView->addSubview(
        base::make<ui::ImageView>(gfx::Rect{0, 0, 640, 80}, gfx::Image::named("popWindow_bg.png")));
    m_stockInfoShowView = base::make<StockInfoShowView>(gfx::Rect{0, 0, 320, 80});
    // Starts empty and without page-turn controls, since the pop-up shows a single security.
    m_stockInfoShowView->clearView();
    m_stockInfoShowView->SetTurnPageShow(false);
    m_contentView->addSubview(m_stockInfoShowView);
    m_stockPriceShowView = base::make<StockPriceShowView>(gfx::Rect{340, 0, 300, 80});
    m_contentView->addSubview(m_stockPriceShowView);
    m_buySellPanelView = base::make<BuySellPanelView>(gfx::Rect{440, 80, 200, 360});
    m_buySellPanelView->SetBuySellNum(kBookLevels);
    // An empty record gives the book data to draw before the first reply.
    m_buySellPanelView->SetBuySellData(base::make<StockBasicInf>());
    m_contentView->addSubview(m_buySellPanelView);
    m_trendTab = makeTab({6, 78, 80, 35}, "走势", TrendTabTag);
    m_klineTab = makeTab({92, 78, 80, 35}, "K线", KLineTabTag);
    m_contentView->addSubview(m_trendTab);
    m_contentView->addSubview(m_klineTab);
    // Trend is pressed first, matching the intraday chart shown and the candle chart hidden.
    m_trendTab->SetPressed(1);

    // Both charts share kChartFrame and are stacked; ReturnSelectedItem toggles which one is
    // hidden.
    m_trendLineView = base::make<MinLineView>(kChartFrame, ChartViewMode);
    m_trendLineView->setBackgroundColor(StylePool::Instance().clChartBG);
    m_contentView->addSubview(m_trendLineView);
    m_klineView = KLineView::create(kChartFrame, ChartViewMode);
    m_klineView->setBackgroundColor(StylePool::Instance().clChartBG);
    m_klineView->setHidden(true);
    m_contentView->addSubview(m_klineView);
}

PopStockDetailView::~PopStockDetailView() = default;

void PopStockDetailView::setUp() {
    ui::View::setUp();
    // Every callback holds a weak reference, so the relay, tabs and button never keep the window
    // alive; the button's lambda does nothing once the window is gone.
    auto weak = weakSelf<PopStockDetailView>();
    m_relay->view = weak;
    m_stockInfoShowView->delegate = weak;
    m_trendTab->delegate = weak;
    m_klineTab->delegate = weak;
    m_goBackButton->addTarget(base::Action(weak, "GoBackAction",
                                           [weak](base::Object *) {
                                               if (auto self = weak.lock())
                                                   self->GoBackAction();
                                           }),
                              ui::TouchUpInside);
    // The dim starts after DimDelay and lasts DimSeconds, so it ends at 0.5 s, before the 0.6 s
    // slide-in ends.
    ui::View::animate(DimSeconds, DimDelay, ui::Curve::EaseIn,
                      [&] { setBackgroundColor(gfx::Color::rgba(0, 0, 0, DimAlpha)); });
    ShowWindow();
}

void PopStockDetailView::ShowWindow() {
    addSubview(m_backgroundView);
    auto transition = push(ui::Transition::From::Top);
    // Keeps the layer at the transition's end state once the push is over.
    transition->fillForwards = true;
    m_backgroundView->layer().addTransition(transition, "animation");
}

void PopStockDetailView::SetStockCode(const std::string &code) {
    m_code = code;
    // The watch-list is queried on every call, so the button shows what the file holds now;
    // AddNewStockAction relies on this to resync.
    m_stockInfoShowView->SetAddMyStockStatus(
        DataManager::sharedDataManager().IsStockInMyStock(code, MyStockFileName));
}

void PopStockDetailView::UpdatePriceData(const StockBasicInf &record) {
    // A record that names no security (an empty first reply) leaves the window on its own.
    if (!record.code.empty())
        m_code = record.code;
    if (!record.name.empty())
        m_stockName = record.name;
    // The header labels are filled even for a nameless record; only m_code and m_stockName keep
    // their earlier values.
    StockInfoShowView &info = *m_stockInfoShowView;
    info.nameLabel().setText(record.name);
    info.codeLabel().setText(Util::getNumCode(record.code));
    info.lastLabel().setText(record.FormatValue(4));
    info.changeLabel().setText(record.FormatValue(502));
    info.rangeLabel().setText(record.FormatValue(1));
    // The sign of newprice − closeprice sets the up/down state; 10.5 against 10.0 gives +0.5.
    info.SetUpDown(float(record.newprice - record.closeprice));
    Fields fields = FieldsFor(record);
    if (fields.ids.empty())
        return;
    // Values follow the order of the ids, so each one lines up with the caption at the same index.
    std::vector<std::string> values;
    for (int id : fields.ids)
        values.push_back(record.FormatValue(id));
    m_stockPriceShowView->SetFieldNameArray(fields.captions);
    m_stockPriceShowView->SetFieldValueArray(values);
}

void PopStockDetailView::StopKLineWaitingAlert() {
    m_klineView->StopWaitingAlert();
}

base::Opt<void> PopStockDetailView::ReturnSelectedItem(CMSlideMenuItem &item) {
    if (item.tag != TrendTabTag && item.tag != KLineTabTag)
        return {};
    bool candles = item.tag == KLineTabTag;
    m_trendTab->SetPressed(candles ? 0 : 1);
    m_klineTab->SetPressed(candles ? 1 : 0);
    m_trendLineView->setHidden(candles);
    m_klineView->setHidden(!candles);
    // Candles are requested only on the first switch to them. m_hasReqKLine stays set, so later
    // switches only change which chart is visible.
    if (candles && !m_hasReqKLine) {
        m_hasReqKLine = true;
        m_klineView->StartWaitingAlert(m_klineView->bounds());
        if (auto d = delegate.lock())
            d->RequestPopStockKLine(m_code);
    }
    return {};
}

base::Opt<void> PopStockDetailView::AddNewStockAction(ui::Button &sender) {
    DataManager &data = DataManager::sharedDataManager();
    // Adding waits until a price reply has supplied a name; removing goes ahead with the name
    // held, even an empty one.
    if (sender.tag == StockInfoShowView::AddTag && !m_stockName.empty())
        data.AddNewStockToModel(MyStockModelName, MyStockFileName, m_stockName, m_code);
    else if (sender.tag == StockInfoShowView::RemoveTag)
        data.DelNewStockToModel(MyStockModelName, MyStockFileName, m_stockName, m_code);
    // What the group holds now, so that a change that could not be saved is not shown as made.
    SetStockCode(m_code);
    return {};
}

void PopStockDetailView::GoBackAction() {
    HideWindow();
}

void PopStockDetailView::HideWindow() {
    // The background view is hidden at once and the push animates that change; when the push
    // stops, Relay calls windowDidHide while the dim fades back to clear.
    auto transition = push(ui::Transition::From::Bottom);
    transition->delegate = m_relay;
    m_backgroundView->layer().addTransition(transition, "animation");
    m_backgroundView->setHidden(true);
    ui::View::animate(DimSeconds, DimDelay, ui::Curve::EaseIn,
                      [&] { setBackgroundColor(gfx::Color::clear()); });
}

void PopStockDetailView::windowDidHide() {
    // A strong reference held for the rest of the call, so removing the view from its possibly
    // last owner does not free it before the delegate is told.
    auto keep = self<PopStockDetailView>();
    m_backgroundView->removeFromSuperview();
    removeFromSuperview();
    if (auto d = delegate.lock())
        d->OnClosePopStockDetailView();
}
