/*
 * Builds and drives the three transfer forms of the panel from one class, with the variant
 * choosing the layout row, the prompt prefix, the password rule that applies and which buttons
 * show. setUp lays out the controls. SetTransferData then attaches the shared requests and fills
 * in the bank, currency and funds, either from what is already held or by asking for them. Each
 * answer arrives through an Update method that renews the controls, and a bank pick re-applies
 * that bank's password rules. The transfer and query buttons gather the enabled fields into an
 * entry and pass it through send, which runs its checks before anything goes out.
 */
#include "Class/Module/ToolBarView/TransAccountView/BankToAccountView.h"

#include "Common/Util.h"
#include "Common/UtilUI.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "DataBase/WT/TradeInterface.h"

#include "gfx/Font.h"

namespace {

// A caption starts at x 10 and is kCaptionWidth 70 wide, so it ends exactly where a field starts
// at kFieldX 80.
constexpr float kRowHeight = 28, kCaptionWidth = 70, kFieldX = 80, kButtonHeight = 43;
constexpr float kFontSize = 16;
constexpr float kPromptHeight = 130;

// The y of each control, by variant (to securities, to the bank, balance); a negative y: not on
// that form.
struct Layout {
    // The field order matches the aggregate initialisers below, so reordering the fields here
    // moves controls on the forms.
    float fundsLine, amount, bankPassword, fundPassword, transferButton, balanceButton, prompt;
};
// Indexed by Variant, so the rows must stay in the order kToSecurities, kToBank, kBalance. On the
// balance row the bank password sits at 96, the same y as the amount, because the amount row is
// hidden on that form.
constexpr Layout kLayouts[] = {
    {-1, 96, 129, 162, 198, 247.5f, 247.5f},
    {96, 129, 162, 195, 231, -1, 264},
    {-1, 96, 96, 129, 198, 165, 214.5f},
};

// Also indexed by Variant; applyRule appends the rule's name to the chosen prefix.
constexpr const char *kPrompts[] = {"提示信息:\n银行转证券时，", "提示信息:\n证券转银行时，",
                                    "提示信息:\n查询银行余额时，"};

// A disabled field yields an empty string whatever it shows, so a password the rule does not offer
// never goes into an entry.
std::string fieldText(const ui::TextField &field) {
    return field.isEnabled() ? field.text() : std::string();
}

} // namespace

// Cancels a pending delayed funds request so that it cannot fire for a view that is going away.
BankToAccountView::~BankToAccountView() {
    if (m_moneyTimer)
        m_moneyTimer->invalidate();
}

void BankToAccountView::setUp() {
    // The base setup runs first, then the controls are laid out in the view's own frame.
    TransferTabView::setUp();
    initUI(frame());
}

// The action holds only a weak reference, so a button does not keep the form alive, and a tap
// after the form is gone does nothing.
void BankToAccountView::wire(ui::Button &button, const char *name, void (BankToAccountView::*action)()) {
    base::Weak<BankToAccountView> weak = weakSelf<BankToAccountView>();
    button.addTarget(base::Action(name,
                                  [weak, action](base::Object *) {
                                      if (auto alive = weak.lock())
                                          ((*alive).*action)();
                                  }),
                     ui::TouchUpInside);
}

// Adds a caption label and an input field on one row at y. The caption's tag is the field's tag
// plus 100, so the amount's tag 3 gives 103, and captions are kept in m_captions in creation
// order. The field starts at 80 and is 90 points narrower than the form, which leaves a 10-point
// right margin. Only the field is returned; the caption is reachable through m_captions.
base::Ref<ui::TextField> BankToAccountView::entryRow(float y, const char *caption, int tag, bool secure) {
    float w = frame().width();
    auto label = base::make<ui::Label>(gfx::Rect{10, y, kCaptionWidth, kRowHeight});
    label->setBackgroundColor(gfx::Color::clear());
    // Light on the panel's dark backdrop.
    label->setTextColor(gfx::Color::white());
    label->setFont(gfx::Font::system(kFontSize));
    label->setText(caption);
    label->tag = 100 + tag;
    addSubview(label);
    m_captions.push_back(label);
    auto field = base::make<ui::TextField>(gfx::Rect{kFieldX, y, w - 90, kRowHeight});
    field->tag = tag;
    field->setBackground(UtilUI::imageNamed("textField_bg.png"));
    field->setTextColor(gfx::Color::black());
    field->setFont(gfx::Font::system(kFontSize));
    field->setContentVerticalAlignment(ui::TextField::VAlign::Center);
    field->setPlaceholder(caption);
    field->setSecureTextEntry(secure);
    field->autocapitalize = field->autocorrect = false;
    addSubview(field);
    return field;
}

void BankToAccountView::initUI(gfx::Rect frame) {
    float w = frame.width();
    // m_variant indexes kLayouts and kPrompts directly, so it must be one of the three
    // enumerators.
    const Layout &at = kLayouts[m_variant];
    setBackgroundColor(gfx::Color::clear());
    m_bankBtn = pickerButton({10, 0, w - 20, kButtonHeight}, "选择银行");
    wire(*m_bankBtn, "changeBankAction", &BankToAccountView::changeBankAction);
    addSubview(m_bankBtn);
    m_currencyBtn = pickerButton({10, 48, w - 20, kButtonHeight}, "人民币");
    wire(*m_currencyBtn, "changeCurrAction", &BankToAccountView::changeCurrAction);
    addSubview(m_currencyBtn);
    // Only the securities-to-bank row has a non-negative fundsLine, so only that form gets the
    // funds label. On the other forms m_accountCashLabel stays null and the funds code returns
    // early.
    if (at.fundsLine >= 0) {
        m_accountCashLabel = base::make<ui::Label>(gfx::Rect{10, at.fundsLine, w - 20, kRowHeight});
        m_accountCashLabel->setBackgroundColor(gfx::Color::clear());
        m_accountCashLabel->setTextColor(gfx::Color::lightGray());
        m_accountCashLabel->setText("账户可转资金:0.00");
        addSubview(m_accountCashLabel);
    }
    // The amount row must be created first, because the balance form hides its caption through
    // m_captions.front().
    m_transCashField = entryRow(at.amount, "转账金额", kTransCashTag, false);
    m_bankPwdField = entryRow(at.bankPassword, "银行密码", kBankPwdTag, true);
    m_accountPwdField = entryRow(at.fundPassword, "资金密码", kAccountPwdTag, true);
    // The balance form keeps the amount field but hides it and its caption; entry() sends an empty
    // amount for this variant in any case.
    if (m_variant == kBalance) {
        m_transCashField->setHidden(true);
        m_captions.front()->setHidden(true);
    }
    // A negative y is clamped to 0. The securities-to-bank form has no balance button (y -1), so
    // that button is built at y 0 and then hidden.
    auto whiteButton = [&](float y, const char *title) {
        auto button = ui::Button::custom({10, std::max(y, 0.f), w - 20, kButtonHeight});
        button->setBackgroundImage(UtilUI::imageNamed("btn_white.png"));
        button->setTitleColor(gfx::Color::black());
        button->setTitle(title);
        addSubview(button);
        return button;
    };
    // Exactly one of the two buttons shows: the transfer button on both transfer forms, the
    // balance button on the balance form.
    m_confirmBtn = whiteButton(at.transferButton, "转账");
    m_confirmBtn->setHidden(m_variant == kBalance);
    wire(*m_confirmBtn, "confirmAction", &BankToAccountView::confirmAction);
    m_remainBtn = whiteButton(at.balanceButton, "银行余额查询");
    m_remainBtn->setHidden(m_variant != kBalance);
    wire(*m_remainBtn, "remainAction", &BankToAccountView::remainAction);

    // The prompt is text only: it is not editable, does not scroll and takes no touches.
    m_promptText = base::make<ui::TextView>(gfx::Rect{10, at.prompt, w - 20, kPromptHeight});
    m_promptText->setBackgroundColor(gfx::Color::clear());
    m_promptText->setTextColor(gfx::Color::lightGray());
    m_promptText->setFont(gfx::Font::system(kFontSize));
    m_promptText->editable = false;
    m_promptText->scrollEnabled = false;
    m_promptText->userInteractionEnabled = false;
    addSubview(m_promptText);
}

// ---------------------------------------------------------------------------------------------
// The data object

void BankToAccountView::SetTransferData(const base::Ref<TransferRequests> &requests) {
    // The requests are attached first because reqDataOnInit reads them.
    attach(requests);
    reqDataOnInit();
}

// Only the securities-to-bank form needs funds. It shows them at once if the data object already
// holds an answer, and otherwise asks for them. The bank list comes from the trade session and is
// asked for only when the session has none.
void BankToAccountView::reqDataOnInit() {
    base::Ref<TransferRequests> shared = requests();
    if (m_variant == kToBank) {
        if (shared->data()->isGetQueryMoneyRsp())
            SetAccountCashLabel();
        else
            shared->askFunds();
    }
    base::Ref<TradeNetDataCenter> session = TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
    if (session->IO_GetTransferBankArray())
        UpdateBankArray(session->IO_TransferBankArray(), false, "");
    else
        shared->askBanks();
}

// The delayed funds request is cancelled and dropped before the base tab closes, so
// isMoneyRequestPending reads false afterwards.
void BankToAccountView::closeTab() {
    if (m_moneyTimer)
        m_moneyTimer->invalidate();
    m_moneyTimer.reset();
    TransferTabView::closeTab();
}

base::Opt<void> BankToAccountView::UpdateBankArray(const base::Array &banks, bool errRsp,
                                                   const std::string &) {
    // Any earlier list is dropped first. An error answer leaves the list empty. An empty list, or
    // one whose first entry is not a dictionary, shows the no-bank title; otherwise the first bank
    // is selected, which also sets its currency and password rules.
    m_bankArray.reset();
    if (!errRsp)
        m_bankArray = banks.copy();
    if (m_bankArray && !m_bankArray->empty() && (*m_bankArray)[0].dict())
        SetBankRelInfo(*(*m_bankArray)[0].dict());
    else
        showNoBank();
    return {};
}

base::Opt<void> BankToAccountView::UpdateMoneyArray(const std::optional<base::Array> &, bool errRsp,
                                                    const std::string &) {
    // Forms without the funds line ignore funds answers.
    if (!m_accountCashLabel)
        return {};
    // On an error the line says the funds were not found; otherwise it is rebuilt from the data
    // object for the selected currency.
    if (errRsp)
        m_accountCashLabel->setText("账户可转资金: (未查到)");
    else
        SetAccountCashLabel();
    return {};
}

base::Opt<void> BankToAccountView::UpdateBankBalance(const std::optional<std::string> &, bool,
                                                     const std::string &, const base::Dict &) {
    // After every balance report, error or not, both passwords are emptied; the amount is left as
    // typed.
    m_bankPwdField->setText("");
    m_accountPwdField->setText("");
    return {};
}

base::Opt<void> BankToAccountView::UpdateTransfer(bool, const std::string &) {
    // All three entries are emptied after every transfer report, whatever its outcome.
    clearEntries();
    // On the securities-to-bank form the funds are asked for again once, kMoneyDelay (1.5) seconds
    // later. A timer already pending is cancelled first, so two quick reports give only one
    // request, and the timer's action holds only a weak reference to the form.
    if (m_variant == kToBank) {
        if (m_moneyTimer)
            m_moneyTimer->invalidate();
        base::Weak<BankToAccountView> weak = weakSelf<BankToAccountView>();
        m_moneyTimer = base::Timer::scheduled(kMoneyDelay, false,
                                              base::Action("delayReqMoneyList", [weak](base::Object *) {
                                                  if (auto alive = weak.lock())
                                                      alive->delayReqMoneyList();
                                              }));
    }
    return {};
}

void BankToAccountView::delayReqMoneyList() {
    // Clearing the timer first marks the request as no longer pending; without a data object
    // nothing is asked.
    m_moneyTimer.reset();
    if (auto data = transferData())
        data->reqMoneyList();
}

void BankToAccountView::clearEntries() {
    m_bankPwdField->setText("");
    m_accountPwdField->setText("");
    m_transCashField->setText("");
}

// ---------------------------------------------------------------------------------------------
// Bank and currency

void BankToAccountView::showNoBank() {
    // With no bank, the code is emptied and the title is reset; the currency and the password
    // rules keep their earlier values.
    m_selectedBankCode.clear();
    m_bankBtn->setTitle(noBankTitle());
}

// Takes the bank's code and title and its currency, then one password rule per operation, passing
// each rule's default to transfer::ruleOf. applyRule then fits the fields to the rule of this
// form.
void BankToAccountView::SetBankRelInfo(const base::Dict &bank) {
    m_selectedBankCode = bank.get(transfer::kBankCode).stringValue();
    m_bankBtn->setTitle(transfer::bankTitle(bank));
    SetCurrencyInfo(bank.find(transfer::kCurrency));
    m_pswTypeOfBankToAccount =
        transfer::ruleOf(bank, transfer::kRuleToSecurities, transfer::kDefaultToSecurities);
    m_pswTypeOfAccountToBank = transfer::ruleOf(bank, transfer::kRuleToBank, transfer::kDefaultToBank);
    m_pswTypeOfQueryBankBalance = transfer::ruleOf(bank, transfer::kRuleBalance, transfer::kDefaultBalance);
    applyRule();
}

int BankToAccountView::formRule() const {
    // kBalance reaches the default branch.
    switch (m_variant) {
    case kToSecurities:
        return m_pswTypeOfBankToAccount;
    case kToBank:
        return m_pswTypeOfAccountToBank;
    default:
        return m_pswTypeOfQueryBankBalance;
    }
}

void BankToAccountView::applyRule() {
    int rule = formRule();
    // The prompt is the variant's prefix, then the rule's name, then a trailing space.
    m_promptText->setText(kPrompts[m_variant] + TradeInterface::getTransferPswTypeName(rule) + " ");
    transfer::PasswordRule offered = transfer::passwordRule(rule);
    // A field the rule does not offer is disabled, shows the not-needed placeholder and is
    // emptied. An offered field gets its caption back as placeholder and is re-enabled, so
    // switching banks restores fields that an earlier rule had turned off.
    auto offer = [](ui::TextField &field, bool offers, const char *caption) {
        field.setPlaceholder(offers ? caption : kNotNeeded);
        field.setEnabled(offers);
        if (!offers)
            field.setText("");
    };
    offer(*m_bankPwdField, offered.offersBank, "银行密码");
    offer(*m_accountPwdField, offered.offersFund, "资金密码");
}

void BankToAccountView::SetCurrencyInfo(const base::Value *value) {
    // A missing currency gives -1. A present value is parsed with atoi, so "1" gives 1 and a
    // non-numeric string gives 0.
    m_selectedCurrency = value ? std::atoi(value->stringValue().c_str()) : -1;
    m_currencyBtn->setTitle(TradeInterface::getCurrencyName(m_selectedCurrency));
    // Only the securities-to-bank form shows funds, and they depend on the currency.
    if (m_variant == kToBank)
        SetAccountCashLabel();
}

void BankToAccountView::SetAccountCashLabel() {
    auto data = transferData();
    if (!m_accountCashLabel || !data)
        return;
    // For example, with the data object reporting 100.00 for the selected currency, the line shows
    // the caption, 100.00 and the currency's name in parentheses.
    m_accountCashLabel->setText("账户可转资金:" + data->getAvailableMoney(m_selectedCurrency) + " (" +
                                TradeInterface::getCurrencyName(m_selectedCurrency) + ")");
}

void BankToAccountView::changeBankAction() {
    // Without a bank list the picker gets an empty array.
    openBankPicker(*m_bankBtn, m_bankArray.value_or(base::Array()));
}

void BankToAccountView::changeCurrAction() {
    openCurrencyPicker(*m_currencyBtn);
}

base::Opt<void> BankToAccountView::ReturnSelectedValueDict(const base::Dict &row) {
    // btnType() tells which picker answered. A currency row carries its code under KeyValue; a
    // bank row is taken whole as a bank entry.
    if (btnType() == kCurrencyPicker)
        SetCurrencyInfo(row.find("KeyValue"));
    else if (btnType() == kBankPicker)
        SetBankRelInfo(row);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Transfer and balance

transfer::Entry BankToAccountView::entry(int rule) const {
    // The amount is empty on the balance form, and each password is empty where its field is
    // disabled.
    return {m_selectedBankCode,
            m_selectedCurrency,
            rule,
            fieldText(*m_bankPwdField),
            fieldText(*m_accountPwdField),
            m_variant == kBalance ? std::string() : m_transCashField->text()};
}

void BankToAccountView::send(
    const transfer::Entry &entry, const std::optional<std::string> &refusal,
    const std::function<void(TransferRequests &, const std::string &, const std::string &)> &request) {
    // The checks run in a fixed order: a refused bank list first, then the entry's refusal. The
    // request goes out only if both pass and the requests are still attached; the callback takes
    // the fund password before the bank password.
    if (banksRefused()) {
        noBankToOffer();
        return;
    }
    if (refusal) {
        Util::ShowInfoBox(*refusal);
        return;
    }
    // The entry holds what the enabled fields hold: a rule the client does not know offers both
    // fields, and what the user typed for the broker goes out.
    if (auto shared = requests())
        request(*shared, entry.fundPassword, entry.bankPassword);
}

void BankToAccountView::confirmAction() {
    transfer::Entry typed = entry(formRule());
    // The direction code is 0 from bank to securities and 1 from securities to bank, and
    // isBankToAccount is true on every form except kToBank. The lambda captures sent by reference,
    // which holds because send calls it before returning.
    TransferRequests::Transfer sent{isBankToAccount() ? 0 : 1, typed.bankCode, typed.amount, typed.currency};
    send(typed, transfer::transferRefusal(typed),
         [&](TransferRequests &shared, const std::string &fund, const std::string &bank) {
             shared.sendTransfer(sent, fund, bank);
         });
}

void BankToAccountView::remainAction() {
    // The balance query always uses the balance rule, which on the balance form is also what
    // formRule() returns.
    transfer::Entry typed = entry(m_pswTypeOfQueryBankBalance);
    send(typed, transfer::balanceRefusal(typed),
         [&](TransferRequests &shared, const std::string &fund, const std::string &bank) {
             shared.sendBalanceQuery(typed.bankCode, fund, bank, typed.currency);
         });
}
