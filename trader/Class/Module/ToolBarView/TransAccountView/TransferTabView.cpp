/*
 * Shared behaviour of a transfer tab: it registers itself as the shown tab of the panel's
 * TransferRequests and presents one popover picker at a time, for banks or currencies. Any earlier
 * picker is dropped before a new one opens, and again when the tab closes or is destroyed;
 * dropPicker clears the picker's weak delegate before dismissing it. closeTab unregisters only
 * while this tab is still the shown one, so the registration of a newer tab stays in place.
 */
#include "Class/Module/ToolBarView/TransAccountView/TransferTabView.h"

#include "Common/Util.h"
#include "Common/UtilUI.h"

#include "ui/NavigationController.h"

TransferTabView::~TransferTabView() {
    dropPicker();
}

void TransferTabView::closeTab() {
    dropPicker();
    // A newer tab may already be registered; clearing it here would cut that tab off from reports.
    if (auto shared = m_requests.lock(); shared && shared->isShownTab(this))
        shared->setShownTab({});
}

void TransferTabView::dropPicker() {
    // The delegate is cleared first, then the popover is dismissed without animation, then both
    // references are dropped.
    if (m_picker)
        m_picker->delegate.reset();
    if (m_popoverController)
        m_popoverController->dismiss(false);
    m_picker.reset();
    m_popoverController.reset();
}

void TransferTabView::attach(const base::Ref<TransferRequests> &requests) {
    m_requests = requests;
    // The tab registered last is the one that hears reports.
    requests->setShownTab(weakSelf<TransferTabView>());
}

base::Ref<ui::Button> TransferTabView::pickerButton(gfx::Rect frame, const char *title) {
    auto button = ui::Button::custom(frame);
    button->setBackgroundImage(UtilUI::imageNamed("btn_gray.png"));
    button->setTitleColor(gfx::Color::white());
    button->setTitle(title);
    return button;
}

bool TransferTabView::banksRefused() const {
    auto shared = requests();
    // A refusal counts only while this tab has no selected bank, so a bank already chosen keeps
    // its title.
    return m_selectedBankCode.empty() && shared && shared->banksRefused();
}

const char *TransferTabView::noBankTitle() const {
    return banksRefused() ? TradeTransferData::kBanksFailed : kNoBankTitle;
}

void TransferTabView::noBankToOffer() {
    Util::ShowInfoBox("未能查询到转帐银行！", "错误");
    if (auto shared = requests())
        shared->askBanks();
}

void TransferTabView::openBankPicker(ui::Button &sender, const base::Array &banks) {
    dropPicker();
    // An empty list shows the error and asks for the banks again; askBanks drops the request while
    // one is already out.
    if (banks.empty()) {
        noBankToOffer();
        return;
    }
    present(sender, "选择银行", kBankPicker, banks,
            TradeTransferData::getSelectedBankIndex(banks, m_selectedBankCode));
}

void TransferTabView::openCurrencyPicker(ui::Button &sender) {
    dropPicker();
    auto data = transferData();
    if (!data)
        return;
    const base::Array &currencies = data->currencyArray();
    present(sender, "选择币种", kCurrencyPicker, currencies,
            TradeTransferData::getSelectedCurrencyIndex(currencies, m_selectedCurrency));
}

void TransferTabView::present(ui::Button &sender, const char *title, int type, const base::Array &rows,
                              int index) {
    // Records which picker is open, bank or currency, for when the selection comes back.
    m_btnType = int16_t(type);
    m_picker = base::make<BankSelViewController>();
    m_picker->setTitle(title);
    m_picker->delegate = weakSelf<TransferTabView>();
    m_picker->setSelectType(type == kBankPicker ? BankSelViewController::kBanks
                                                : BankSelViewController::kCurrencies);
    m_picker->SetDataArray(rows, index);
    m_popoverController = base::make<ui::Popover>(base::make<ui::NavigationController>(m_picker));
    // The popover points from the button's own bounds, with the arrow on the right.
    m_popoverController->presentFromRect(sender.bounds(), sender, ui::ArrowRight, true);
}
