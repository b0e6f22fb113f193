#pragma once

#include "Class/Module/ToolBarView/TransAccountView/BankSelViewController.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferRequests.h"

#include "ui/Button.h"
#include "ui/Popover.h"
#include "ui/View.h"

#include <cstdint>
#include <string>

// What the four tab views of the bank-transfer panel share: the panel's requests, through which
// they ask the gateway and whose reports they hear while shown, the chosen bank code and currency,
// and the bank and currency picker they open next to their buttons.
//
// A tab view ends when the panel switches tabs or closes (a lock time-out closes it at any moment):
// it then closes its picker and clears the picker's delegate, stops hearing the reports and drops
// any call it still had pending, so that nothing it started reaches it later. What it asked the
// gateway stays with the panel's requests.
class TransferTabView : public ui::View,
                        public TradeTransferDataDelegate,
                        public BankSelViewControllerDelegate {
public:
    enum PickerType : int16_t { kNoPicker = -1, kBankPicker = 0, kCurrencyPicker = 1 };
    static constexpr const char *kNoBankTitle = "没有转帐银行";

    explicit TransferTabView(gfx::Rect frame) : ui::View(frame) {}
    ~TransferTabView() override;

    // Takes the panel's requests (not owned), hears their reports and asks for what it lacks.
    virtual void SetTransferData(const base::Ref<TransferRequests> &requests) = 0;
    // The panel lets the view go: see above.
    virtual void closeTab();

    const std::string &selectedBankCode() const { return m_selectedBankCode; }
    void setSelectedBankCode(const std::string &code) { m_selectedBankCode = code; }
    int selectedCurrency() const { return m_selectedCurrency; }
    void setSelectedCurrency(int currency) { m_selectedCurrency = currency; }
    int16_t btnType() const { return m_btnType; }
    const base::Ref<ui::Popover> &popoverController() const { return m_popoverController; }
    const base::Ref<BankSelViewController> &picker() const { return m_picker; }

protected:
    base::Ref<TransferRequests> requests() const { return m_requests.lock(); }
    base::Ref<TradeTransferData> transferData() const {
        auto requests = m_requests.lock();
        return requests ? requests->data() : nullptr;
    }
    void attach(const base::Ref<TransferRequests> &requests);
    // Opens the bank picker over `banks` (when there are none: an alert, and the list is asked for
    // again) or the currency picker over the data object's currencies, next to `sender`.
    void openBankPicker(ui::Button &sender, const base::Array &banks);
    void openCurrencyPicker(ui::Button &sender);
    // Whether no bank is chosen because the bank list was refused.
    bool banksRefused() const;
    // The bank button's title without a bank: the list's refusal, or that the account has none.
    const char *noBankTitle() const;
    // No bank to offer: says so and asks for the list again.
    void noBankToOffer();
    // A button in the forms' and history's look: white title on the grey image.
    static base::Ref<ui::Button> pickerButton(gfx::Rect frame, const char *title);

    std::string m_selectedBankCode;
    int m_selectedCurrency = 0;

private:
    void present(ui::Button &sender, const char *title, int type, const base::Array &rows, int index);
    void dropPicker();

    base::Weak<TransferRequests> m_requests;
    base::Ref<ui::Popover> m_popoverController;
    base::Ref<BankSelViewController> m_picker;
    int16_t m_btnType = kNoPicker;
};
