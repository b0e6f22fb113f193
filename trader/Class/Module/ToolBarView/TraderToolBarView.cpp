/*
 * Builds the bar's buttons from kButtons and turns each press into one panel opened to the bar's
 * left, remembered weakly in m_prevView with its tag in m_prevType. The panel reports its stages
 * back through the TradeBaseViewDelegate methods, which drive the message centre's lock timer: it
 * stops when a panel has finished showing and starts again when the panel is dismissed, unless the
 * bar is closing. Closing sets m_isClose first, dismisses the open panel, and only when that
 * panel's slide-out has finished does the bar slide out itself. Alert and slide callbacks, and the
 * button actions, reach the bar only through weak references, so a callback arriving after the bar
 * is gone does nothing.
 */
#include "Class/Module/ToolBarView/TraderToolBarView.h"

#include "Class/Module/ToolBarView/AccountCheckView/AccountCheckView.h"
#include "Class/Module/ToolBarView/DealQueryView/DealQueryView.h"
#include "Class/Module/ToolBarView/EntrustQueryView/EntrustQueryView.h"
#include "Class/Module/ToolBarView/TradeSettingsView/TradeSettingsView.h"
#include "Class/Module/ToolBarView/TradeView/TradeView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransAccountView.h"
#include "Common/UtilUI.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"

#include "gfx/Font.h"

namespace {

constexpr float kCaptionFontSize = 15;

// A panel still to be built by its own screen: the title bar and nothing else.
class EmptyTradePanel : public TradeBaseView {
public:
    using TradeBaseView::TradeBaseView;

protected:
    // Draws only the title bar and the background, hides the zoom button and lets the close button
    // dismiss the panel.
    void initUI(gfx::Rect frame) override {
        GenTitleBar({0, 0, frame.width(), kTitleBarHeight});
        setBackgroundColor(gfx::Color::pattern(UtilUI::imageNamed("trader_bg.png")));
        zoomInButton()->setHidden(true);
        closeButtonDismisses();
    }
};

} // namespace

// openPanel looks entries up as kButtons[tag - kFirstFunctionTag], and initUI stacks button i at y
// = i * (w + 1), so each entry's tag must equal 100 plus its index.
const TraderToolBarView::FunctionButton TraderToolBarView::kButtons[kFunctionCount] = {
    {100, "资金账户", "tab_account.png", 320, "账户信息"},
    {101, "买入", "tab_buy.png", 260, "买入"},
    {102, "卖出", "tab_sell.png", 260, "卖出"},
    {103, "撤单", "tab_withdraw.png", 320, "撤单"},
    {104, "委托查询", "tab_entrust.png", 320, "委托查询"},
    {105, "成交查询", "tab_deal.png", 320, "成交查询"},
    {106, "银证转账", "tab_transf.png", 360, "银行转账"},
};

// Holds the bar weakly, so an alert answered after the bar has been freed is dropped.
struct TraderToolBarView::AlertRelay : ui::AlertDelegate {
    base::Weak<TraderToolBarView> bar;
    base::Opt<void> clicked(ui::Alert &alert, int index) override {
        if (auto alive = bar.lock())
            alive->alertView(alert, index);
        return {};
    }
};

// Calls slideEnded when the slide-out started by DismissTraderToolBar finishes, but only if the
// bar still exists.
struct TraderToolBarView::SlideRelay : ui::TransitionDelegate {
    base::Weak<TraderToolBarView> bar;
    base::Opt<void> animationDidStop(ui::Transition &, bool) override {
        if (auto alive = bar.lock())
            alive->slideEnded();
        return {};
    }
};

TraderToolBarView::TraderToolBarView(gfx::Rect frame) : ui::View(frame) {}

TraderToolBarView::~TraderToolBarView() = default;

// The relays are created before initData and initUI; closeAction hands m_alertRelay to its alert,
// and DismissTraderToolBar hands m_slideRelay to its transition.
void TraderToolBarView::setUp() {
    ui::View::setUp();
    m_alertRelay = base::make<AlertRelay>();
    m_alertRelay->bar = weakSelf<TraderToolBarView>();
    m_slideRelay = base::make<SlideRelay>();
    m_slideRelay->bar = weakSelf<TraderToolBarView>();
    initData();
    initUI(frame());
}

void TraderToolBarView::initData() {
    m_isHidden = false;
    m_prevType = -1;
    m_isClose = false;
    // Registering as delegate is what lets the centre's lock reach LockToolBar. The timer starts
    // now because no panel is open yet.
    base::Ref<TradeMsgCenter> center = TradeMsgCenter::sharedTradeMsgCenter();
    center->setDelegate(weakSelf<TraderToolBarView>());
    center->StartLockTimeCount();
}

void TraderToolBarView::initUI(gfx::Rect frame) {
    float w = frame.width(), h = frame.height();
    setBackgroundColor(gfx::Color::rgba(4 / 255.f, 20 / 255.f, 52 / 255.f));
    // The scroll view leaves 3w at the bottom: for w = 60 and h = 600 it spans 0–420, 420–480
    // stays empty, settings takes 480–540 and exit 540–600.
    m_toolBarScrollView = base::make<ui::ScrollView>(gfx::Rect{0, 0, w, h - 3 * w});
    m_toolBarScrollView->setContentSize({w, kFunctionCount * w});
    addSubview(m_toolBarScrollView);
    // The actions capture a weak reference, so the buttons they are attached to never keep the bar
    // alive.
    base::Weak<TraderToolBarView> weak = weakSelf<TraderToolBarView>();
    for (int i = 0; i < kFunctionCount; ++i) {
        const FunctionButton &entry = kButtons[i];
        auto button = ui::Button::custom({0, i * (w + 1), w, w});
        button->tag = entry.tag;
        button->setBackgroundImage(UtilUI::imageNamed(entry.image));
        auto caption = base::make<ui::Label>(gfx::Rect{w / 8, 0, 3 * w / 4, w});
        caption->setBackgroundColor(gfx::Color::clear());
        caption->setTextColor(gfx::Color::white());
        caption->setFont(gfx::Font::boldSystem(kCaptionFontSize));
        caption->setTextAlignment(gfx::Align::Center);
        caption->setNumberOfLines(0);
        caption->setText(entry.caption);
        button->addSubview(caption);
        // The tag is copied into the lambda so the action does not depend on the table entry.
        int tag = entry.tag;
        button->addTarget(base::Action("traderButtonAction",
                                       [weak, tag](base::Object *) {
                                           if (auto alive = weak.lock())
                                               alive->traderButtonAction(tag);
                                       }),
                          ui::TouchUpInside);
        m_toolBarScrollView->addSubview(button);
        m_buttons.push_back(button);
    }
    m_settingsButton = ui::Button::custom({0, h - 2 * w, w, w});
    m_settingsButton->tag = kSettingsTag;
    m_settingsButton->setBackgroundImage(UtilUI::imageNamed("settings_trader.png"));
    m_settingsButton->addTarget(base::Action("setttingsAction",
                                             [weak](base::Object *) {
                                                 if (auto alive = weak.lock())
                                                     alive->setttingsAction();
                                             }),
                                ui::TouchUpInside);
    m_exitButton = ui::Button::custom({0, h - w, w, w});
    m_exitButton->setBackgroundImage(UtilUI::imageNamed("lockon.png"));
    m_exitButton->addTarget(base::Action("closeAction",
                                         [weak](base::Object *) {
                                             if (auto alive = weak.lock())
                                                 alive->closeAction();
                                         }),
                            ui::TouchUpInside);
    addSubview(m_settingsButton);
    addSubview(m_exitButton);
}

// The panel's right edge meets the bar's left edge: with the bar at x = 964 and a 260-wide panel,
// the panel spans x = 704–964 at the bar's y and height.
gfx::Rect TraderToolBarView::panelFrame(float width) const {
    return {frame().x() - width, frame().y(), width, frame().height()};
}

// Scans the function buttons linearly; nullptr for any tag it does not know.
ui::Button *TraderToolBarView::button(int tag) const {
    if (tag == kSettingsTag)
        return m_settingsButton.get();
    if (tag == -1)
        return m_exitButton.get();
    for (const auto &b : m_buttons)
        if (b->tag == tag)
            return b.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sliding

void TraderToolBarView::ShowTraderToolBar() {
    // Without a parent controller there is nowhere to add the bar, so nothing happens.
    auto parent = m_parentHandler.lock();
    if (!parent)
        return;
    parent->view().addSubview(self<ui::View>());
    setHidden(false);
    auto transition = base::make<ui::Transition>();
    transition->type = ui::Transition::Type::Push;
    transition->subtype = ui::Transition::From::Right;
    transition->duration = kSlideDuration;
    layer().addTransition(transition, TradeBaseView::kAnimationKey);
}

void TraderToolBarView::DismissTraderToolBar() {
    // m_dismissing is never cleared, so only the first call slides the bar out; every later call
    // returns at once.
    if (m_dismissing)
        return;
    m_dismissing = true;
    auto transition = base::make<ui::Transition>();
    transition->type = ui::Transition::Type::Push;
    transition->subtype = ui::Transition::From::Left;
    transition->duration = kSlideDuration;
    transition->delegate = m_slideRelay;
    // The bar is hidden before the push transition is added, so the transition animates it from
    // shown to hidden.
    setHidden(true);
    layer().addTransition(transition, TradeBaseView::kAnimationKey);
}

void TraderToolBarView::slideEnded() {
    // A strong reference held for the rest of the call, because removeFromSuperview may drop a
    // reference that keeps the bar alive.
    base::Ref<TraderToolBarView> keep = self<TraderToolBarView>();
    m_isHidden = true;
    removeFromSuperview();
}

void TraderToolBarView::DismissTraderToolBarWithSubiew() {
    // The timer is stopped first so it cannot fire LockToolBar while the close is under way.
    TradeMsgCenter::sharedTradeMsgCenter()->StopLockTimeCount();
    closeAll();
}

void TraderToolBarView::closeAll() {
    // m_isClose must be set before DismissView: DismissResponse reads it to leave the timer
    // stopped, and DismissFinishedAnimationResponse reads it to slide the bar out after the panel.
    m_isClose = true;
    if (auto panel = m_prevView.lock())
        panel->DismissView();
    else
        DismissTraderToolBar();
}

// ---------------------------------------------------------------------------------------------
// Panels

void TraderToolBarView::dismissOpenPanel() {
    if (auto panel = m_prevView.lock())
        panel->DismissView();
}

void TraderToolBarView::traderButtonAction(int tag) {
    // Tags outside 100–106 are ignored. Pressing the button of the panel already open closes that
    // panel instead of reopening it.
    if (tag < kFirstFunctionTag || tag >= kFirstFunctionTag + kFunctionCount)
        return;
    if (tag == m_prevType) {
        dismissOpenPanel();
        return;
    }
    openPanel(tag, true);
}

void TraderToolBarView::PopSpecialTradeModel(int index) {
    // Index 2 gives tag 102, the sell panel. Unlike a press, this passes false, so with the
    // connection down the lock timer is left as it is.
    int tag = kFirstFunctionTag + index;
    if (tag == m_prevType || index < 0 || index >= kFunctionCount)
        return;
    openPanel(tag, false);
}

void TraderToolBarView::openPanel(int tag, bool stopLockWhenDown) {
    // Any open panel is dismissed first, so a panel opened here replaces it rather than stacking
    // beside it.
    dismissOpenPanel();
    // Function panels need the trade connection: without it the bar closes and EnterTradeBar is
    // called instead of opening a panel.
    if (!TradeDataBase::sharedTradeDataBase()->isConnected()) {
        if (stopLockWhenDown)
            TradeMsgCenter::sharedTradeMsgCenter()->StopLockTimeCount();
        m_isClose = true;
        DismissTraderToolBar();
        TradeMsgCenter::EnterTradeBar();
        return;
    }
    const FunctionButton &entry = kButtons[tag - kFirstFunctionTag];
    const gfx::Rect frame = panelFrame(entry.panelWidth);
    base::Ref<TradeBaseView> panel;
    if (tag == 101 || tag == 102) {
        auto order = base::make<TradeView>(frame);
        order->SetTradeType(tag == 101 ? TradeView::kBuy : TradeView::kSell);
        panel = order;
    } else if (tag == kTransferTag) {
        panel = base::make<TransAccountView>(frame);
    } else if (tag == 100) {
        panel = base::make<AccountCheckView>(frame);
    } else if (tag == 103 || tag == 104) {
        auto entrusts = base::make<EntrustQueryView>(frame);
        entrusts->SetQueryType(tag == 103);
        panel = entrusts;
    } else if (tag == 105) {
        panel = base::make<DealQueryView>(frame);
    } else {
        panel = base::make<EmptyTradePanel>(frame);
    }
    showPanel(panel, tag, entry.panelTitle);
}

void TraderToolBarView::setttingsAction() {
    // The timer is stopped even when this press only closes the settings panel; DismissResponse
    // then starts it again. Settings never checks the connection.
    TradeMsgCenter::sharedTradeMsgCenter()->StopLockTimeCount();
    if (m_prevType == kSettingsTag) {
        dismissOpenPanel();
        return;
    }
    dismissOpenPanel();
    showPanel(base::make<TradeSettingsView>(panelFrame(kSettingsWidth)), kSettingsTag, "交易设置");
}

void TraderToolBarView::showPanel(base::Ref<TradeBaseView> panel, int tag, const char *title) {
    // The panel gets the parent controller's view as its host only while that controller still
    // exists; the bar and its delegate role are passed as weak references.
    if (auto parent = m_parentHandler.lock())
        panel->parentView = parent->viewRef();
    panel->toolBarView = weakSelf<ui::View>();
    panel->delegate = weakSelf<TraderToolBarView>();
    panel->setTitle(title);
    panel->ShowView();
    m_prevView = panel;
    m_prevType = int16_t(tag);
}

void TraderToolBarView::SetTradeCode(const std::string &code, const std::string &name,
                                     const std::string &price, const std::string &vol,
                                     const std::string &holder) {
    // The holding is handed over only when the open panel is an order panel; otherwise it is
    // dropped.
    if (auto order = std::dynamic_pointer_cast<TradeView>(m_prevView.lock()))
        order->SetTradeCode(code, name, price, vol, holder);
}

// ---------------------------------------------------------------------------------------------
// Exit and lock

void TraderToolBarView::closeAction() {
    // "取消" is button 0 and "确定" is button 1, which is the only index alertView acts on.
    auto alert = base::make<ui::Alert>("提示", kExitQuestion, m_alertRelay, std::string("取消"),
                                       std::vector<std::string>{"确定"});
    alert->tag = kExitAlertTag;
    alert->show();
}

void TraderToolBarView::alertView(ui::Alert &alert, int buttonIndex) {
    // The tag check matters because this method receives every alert made with m_alertRelay.
    if (alert.tag != kExitAlertTag || buttonIndex != 1)
        return;
    TradeMsgCenter::sharedTradeMsgCenter()->StopLockTimeCount();
    closeAll();
    // The disconnect comes after closeAll has begun sliding the panel or the bar out.
    TradeDataBase::sharedTradeDataBase()->disconnectTradeServer({});
}

void TraderToolBarView::LockToolBar() {
    // Called when the message centre's lock timer fires; it closes the bar just as the exit button
    // does.
    closeAll();
}

// ---------------------------------------------------------------------------------------------
// Panel stages

base::Opt<void> TraderToolBarView::ShowFinishedAnimationResponse() {
    // A panel has finished showing, so the lock timer stops for as long as that panel stays open.
    TradeMsgCenter::sharedTradeMsgCenter()->StopLockTimeCount();
    return {};
}

base::Opt<void> TraderToolBarView::DismissResponse() {
    // The bar forgets the panel, so the next press of the same button opens a new panel.
    m_prevView.reset();
    m_prevType = -1;
    // A closing bar keeps the timer stopped: it would lock a session already ended.
    if (!m_isClose)
        TradeMsgCenter::sharedTradeMsgCenter()->StartLockTimeCount();
    return {};
}

base::Opt<void> TraderToolBarView::DismissFinishedAnimationResponse() {
    // Only a closing bar follows its panel out; an ordinary panel dismissal leaves the bar on
    // screen.
    if (m_isClose)
        DismissTraderToolBar();
    return {};
}
