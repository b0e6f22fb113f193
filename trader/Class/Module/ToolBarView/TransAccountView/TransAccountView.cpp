/*
 * Runs the bank-transfer panel: it builds a title bar and four tab buttons and keeps one tab view
 * on show beneath them. initData makes the shared data object and the requests before any tab
 * exists. Each tab switch closes and removes the shown view, builds the pressed tab's view afresh
 * in a frame below the tabs, and hands it the same requests. The destructor ends the shown view
 * the same way.
 */
#include "Class/Module/ToolBarView/TransAccountView/TransAccountView.h"

#include "Class/Module/ToolBarView/TransAccountView/BankToAccountView.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferQueryView.h"
#include "Common/UtilUI.h"

namespace {

constexpr const char *kCaptions[TransAccountView::kTabCount] = {"银行转证券", "证券转银行", "转账查询",
                                                                "银行余额"};

// The channels are scaled from 0–255 to 0–1.
base::Ref<gfx::Color> selectedTabColour() {
    return gfx::Color::rgba(255 / 255.f, 218 / 255.f, 160 / 255.f);
}

} // namespace

TransAccountView::~TransAccountView() {
    // Lets the shown tab stop its work, such as a pending funds request, before the panel goes
    // away.
    endShownTab();
}

void TransAccountView::initData() {
    // The data object is registered under kObserverName, and the requests hold the panel only
    // weakly alongside that data object.
    m_transferData = TradeDataLayerBase::create<TradeTransferData>(kObserverName);
    m_requests = base::make<TransferRequests>(weakSelf<TradeBaseView>(), m_transferData);
}

void TransAccountView::initUI(gfx::Rect frame) {
    float w = frame.width();
    GenTitleBar({0, 0, w, kTitleBarHeight});
    closeButton()->addTarget(action("CloseAction", &TransAccountView::CloseAction), ui::TouchUpInside);
    zoomInButton()->setHidden(true);
    setBackgroundColor(gfx::Color::pattern(UtilUI::imageNamed("trader_bg.png")));
    // The tabs split the width evenly. At w 320 each tab is 80 wide and tab i starts at x 80·i,
    // with tag 500+i following the kCaptions order.
    for (int i = 0; i < kTabCount; ++i) {
        m_tabs[size_t(i)] = GenTabItem(kCaptions[i], kFirstTabTag + i, {i * w / 4, kTabY, w / 4, kTabHeight});
        addSubview(m_tabs[size_t(i)]);
    }
    // m_shownTab starts at 0, which is not a tab tag, so this first call is not skipped and shows
    // the bank-to-securities tab.
    ItemTabAction(kBankToAccount);
}

base::Ref<ui::Button> TransAccountView::GenTabItem(const char *caption, int tag, gfx::Rect frame) {
    auto button = ui::Button::custom(frame);
    button->tag = tag;
    button->setTitle(caption);
    button->setTitleColor(gfx::Color::black());
    button->setBackgroundColor(gfx::Color::white());
    base::Weak<TransAccountView> weak = weakSelf<TransAccountView>();
    button->addTarget(base::Action("ItemTabAction",
                                   [weak, tag](base::Object *) {
                                       if (auto alive = weak.lock())
                                           alive->ItemTabAction(tag);
                                   }),
                      ui::TouchUpInside);
    return button;
}

void TransAccountView::CloseAction() {
    DismissView();
}

void TransAccountView::ItemTabAction(int tag) {
    // Unknown tags and the tab already shown are ignored, so a repeated press does not rebuild the
    // view.
    if (tag < kFirstTabTag || tag >= kFirstTabTag + kTabCount || tag == m_shownTab)
        return;
    // The pressed tab is marked selected, coloured and disabled; every other tab is reset to white
    // and enabled.
    for (const base::Ref<ui::Button> &tab : m_tabs) {
        bool pressed = tab->tag == tag;
        tab->setSelected(pressed);
        tab->setEnabled(!pressed);
        tab->setBackgroundColor(pressed ? selectedTabColour() : gfx::Color::white());
    }
    endShownTab();
    showTab(tag);
}

void TransAccountView::endShownTab() {
    if (!m_prevContentView)
        return;
    // The view is closed before it is removed and released.
    m_prevContentView->closeTab();
    m_prevContentView->removeFromSuperview();
    m_prevContentView.reset();
}

void TransAccountView::showTab(int tag) {
    m_shownTab = tag;
    switch (tag) {
    case kBankToAccount:
        m_prevContentView = GenBankToAccount();
        break;
    case kAccountToBank:
        m_prevContentView = GenAccountToBank();
        break;
    case kTransferQuery:
        m_prevContentView = TransferQuery();
        break;
    default:
        // The default branch serves kBankBalance.
        m_prevContentView = GenBankBalance();
        break;
    }
    addSubview(m_prevContentView);
    // The requests are handed over after the view is in the hierarchy.
    m_prevContentView->SetTransferData(m_requests);
}

namespace {

gfx::Rect tabFrame(gfx::Rect panel, bool history) {
    // Every tab view starts at y kContentY. The history keeps the full height below that point and
    // the forms get 30 points less, so on a 400-point panel the history is 310 high and each form
    // 280.
    float below = history ? TransAccountView::kContentY : TransAccountView::kContentY + 30;
    return {0, TransAccountView::kContentY, panel.width(), panel.height() - below};
}

} // namespace

base::Ref<TransferTabView> TransAccountView::GenBankToAccount() {
    return base::make<BankToAccountView>(tabFrame(frame(), false));
}

base::Ref<TransferTabView> TransAccountView::GenAccountToBank() {
    return base::make<AccountToBankView>(tabFrame(frame(), false));
}

base::Ref<TransferTabView> TransAccountView::TransferQuery() {
    return base::make<TransferQueryView>(tabFrame(frame(), true));
}

base::Ref<TransferTabView> TransAccountView::GenBankBalance() {
    return base::make<BankBalanceView>(tabFrame(frame(), false));
}
