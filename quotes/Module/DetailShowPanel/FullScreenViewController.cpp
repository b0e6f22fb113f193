/*
 * A modal, full-screen, landscape-only controller holding an intraday chart, a candle chart, a
 * period slider and a tool bar, all built once when its view loads. It fetches no data. Tool-bar
 * selections, search text, reset and zoom-out are forwarded to a weakly held delegate. While the
 * view is visible, the controller registers as the shared timer center's controller, so each timer
 * notification reaches that delegate. The market code decides fund handling: a fund never shows
 * the slider and gets taller chart frames.
 */
#include "Module/DetailShowPanel/FullScreenViewController.h"

#include "DataBase/DataBase.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"
#include "gfx/Image.h"

namespace {

const std::vector<std::string> kSliderTags = {"日线", "5分钟", "15分钟", "60分钟", "周线", "月线"};

} // namespace

FullScreenViewController::FullScreenViewController() {
    presentation = Presentation::FullScreen;
    transition = Transition::CrossDissolve;
    modalInPopover = true;
}

void FullScreenViewController::setUp() {
    ui::ViewController::setUp();
    // view() is called to load the view, and with it buildView, so the chart accessors are set
    // once setUp returns.
    view();
}

void FullScreenViewController::loadView() {
    ui::ViewController::loadView();
    buildView();
}

void FullScreenViewController::buildView() {
    // The tool bar is created last, so its presence shows the build has already run; a second load
    // adds no duplicate views.
    if (m_stockDetailSwitchBar)
        return;
    ui::View &root = view();
    root.setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    m_trendLineView = base::make<MinLineView>(kTrendFrame, 0);
    root.addSubview(m_trendLineView);
    m_klineView = KLineView::create(kKLineFrame, 0);
    root.addSubview(m_klineView);
    m_sliderView = CMSliderView::create(kSliderFrame);
    m_sliderView->SetTagArray(kSliderTags);
    root.addSubview(m_sliderView);
    m_stockDetailSwitchBar = base::make<FullScreenToolBarView>(kToolBarFrame);
    m_stockDetailSwitchBar->delegate = weakSelf<FullScreenViewController>();
    // The tool bar starts on item 0, the intraday tab.
    m_stockDetailSwitchBar->SetSelectedItemIndex(0, 0);
    root.addSubview(m_stockDetailSwitchBar);
}

bool FullScreenViewController::shouldAutorotateTo(ui::Orientation orientation) {
    bool landscape =
        orientation == ui::Orientation::LandscapeLeft || orientation == ui::Orientation::LandscapeRight;
    // Only landscape orientations are accepted, and the tool bar is laid out again for the new
    // one.
    if (landscape && m_stockDetailSwitchBar)
        m_stockDetailSwitchBar->reLayout(int(orientation));
    return landscape;
}

void FullScreenViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (const base::Ref<TimerCenter> &timer = DataBase::sharedDataBase()->IO_TimerCenter())
        timer->setController(weakSelf<FullScreenViewController>());
}

void FullScreenViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Clears the controller only if it is still this one, so a controller that has since taken
    // over stays registered. The cast gives the base-class address that the timer center stores.
    if (const base::Ref<TimerCenter> &timer = DataBase::sharedDataBase()->IO_TimerCenter())
        if (timer->controller().get() == static_cast<TimerCenterDelegate *>(this))
            timer->setController({});
}

base::Opt<void> FullScreenViewController::OnTimerCenterNotify(int32_t userID) {
    if (auto d = delegate.lock())
        d->FullScreenTimerNotify(userID);
    return {};
}

bool FullScreenViewController::isFund() const {
    return StockFunc::isOFCode(m_marketCode);
}

void FullScreenViewController::UpdateBasicInf(const StockBasicInf &record) {
    // Before the view is built there is no tool bar, and the record is dropped.
    if (!m_stockDetailSwitchBar)
        return;
    m_stockDetailSwitchBar->codeLabel().setText(record.code);
    m_stockDetailSwitchBar->nameLabel().setText(record.name);
    m_stockDetailSwitchBar->lastLabel().setText(record.FormatValue(4));
    m_stockDetailSwitchBar->rangeLabel().setText(record.FormatValue(1));
}

void FullScreenViewController::SetCurrentViewType(int type) {
    bool candles = type == 1;
    // Type 1 is candles. The slider is hidden for the intraday chart and for every fund.
    m_sliderView->setHidden(!candles || isFund());
    m_stockDetailSwitchBar->SetSelectedItemIndex(candles ? 1 : 0, 0);
    if (isFund()) {
        // Only fund charts are resized to the taller frame.
        m_klineView->setFrame(kFundChartFrame);
        m_trendLineView->setFrame(kFundChartFrame);
    }
}

void FullScreenViewController::showMinLineOrKLineView(bool showMinLine) {
    m_sliderView->setHidden(showMinLine || isFund());
}

void FullScreenViewController::startWaitingAlert() {
    // At most one waiting alert shows at a time.
    if (m_waitingAlert)
        return;
    m_waitingAlert = base::make<CMWaitingAlertView>(kWaitingFrame);
    view().addSubview(m_waitingAlert);
    m_waitingAlert->StartAlertWithInfo("", kWaitingFontSize);
}

void FullScreenViewController::stopWaitingAlert() {
    if (!m_waitingAlert)
        return;
    m_waitingAlert->StopWaitingAlert();
    m_waitingAlert->removeFromSuperview();
    // Releasing it lets the next startWaitingAlert create a fresh one.
    m_waitingAlert.reset();
}

base::Opt<void> FullScreenViewController::StockDetailBarSelectedIndex(int index, int group,
                                                                      ui::View &sender) {
    // Tab 1, candles, shows the slider unless the code is a fund, and tab 0 hides it. Any other
    // index leaves the slider as it was.
    if (index == 1)
        m_sliderView->setHidden(isFund());
    else if (index == 0)
        m_sliderView->setHidden(true);
    if (auto d = delegate.lock())
        d->FullScreenStockDetailBarSelectedIndex(index, group, sender);
    return {};
}

base::Opt<void> FullScreenViewController::ReturnSearchFieldText(const std::string &code) {
    if (auto d = delegate.lock())
        d->ReturnSearchFieldText(code);
    return {};
}

base::Opt<void> FullScreenViewController::ResetTechGraphicState() {
    if (auto d = delegate.lock())
        d->ResetTechGraphicState();
    return {};
}

base::Opt<void> FullScreenViewController::ZoomOutAction(ui::Button &) {
    // The delegate hears of the zoom-out before the modal is dismissed.
    if (auto d = delegate.lock())
        d->dismissModalFullScreen();
    dismissModal(true);
    return {};
}
