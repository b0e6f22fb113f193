#include "Class/Module/ToolBarView/TradeView/TradeView.h"

#include "Common/Util.h"
#include "Common/UtilUI.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "DataBase/TradeQuery/TradeDataLayerBase.h"
#include "DataBase/TradeQuery/TradeRequestWatch.h"
#include "DataBase/WT/TradeInterface.h"
#include "Module/NavToolBarModule/SearchMyStockPopover/StockSearchRule.h"

#include "base/NotificationCenter.h"
#include "base/Str.h"
#include "base/Timer.h"
#include "gfx/Font.h"
#include "ui/NavigationController.h"

#include <charconv>
#include <climits>
#include <cstdlib>

namespace {

constexpr const char *kNone = "--";
constexpr int kBookLevels = 5;
constexpr int kPriceDecimals = 3;
// Reply fields of the security: bid and ask volumes and prices of the five levels (1159 is no bid).
constexpr int kBidVolumes[] = {1151, 1152, 1153, 1154, 1155};
constexpr int kAskVolumes[] = {1162, 1163, 1164, 1165, 1166};
constexpr int kBidPrices[] = {1156, 1157, 1158, 1160, 1161};
constexpr int kAskPrices[] = {1167, 1168, 1169, 1170, 1171};

std::string field(const base::Dict &row, int tag) {
    return row.get(std::to_string(tag)).stringValue();
}

int number(const std::string &text) {
    return std::atoi(text.c_str());
}

// Characters of UTF-8 text.
size_t characters(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

base::Ref<ui::Label> label(gfx::Rect frame, const std::string &text, base::Ref<gfx::Color> colour) {
    auto l = base::make<ui::Label>(frame);
    l->setBackgroundColor(gfx::Color::clear());
    l->setTextColor(std::move(colour));
    l->setText(text);
    return l;
}

base::Ref<ui::TextField> formField(gfx::Rect frame, int tag, const char *placeholder, bool numbers) {
    auto field = base::make<ui::TextField>(frame);
    field->tag = tag;
    field->setPlaceholder(placeholder);
    field->setBackgroundColor(gfx::Color::white());
    field->setTextColor(gfx::Color::black());
    field->setFont(gfx::Font::system(14));
    field->setContentVerticalAlignment(ui::TextField::VAlign::Center);
    if (numbers)
        field->keyboardType = ui::TextField::Keyboard::NumberPad;
    return field;
}

} // namespace

// The code field's edits: at most six characters; leaving it loads the code. Leaving the price
// field asks the buy volume again.
struct TradeView::FieldRelay : ui::TextFieldDelegate {
    base::Weak<TradeView> panel;
    base::Opt<bool> shouldChange(ui::TextField &field, ui::Range range, const std::string &text) override {
        if (field.tag != kCodeTag)
            return true;
        size_t length = characters(field.text());
        size_t replaced = std::min(range.length, length);
        return range.location < kCodeLength && length - replaced + characters(text) <= kCodeLength;
    }
    base::Opt<void> didEndEditing(ui::TextField &field) override {
        auto p = panel.lock();
        if (p && field.tag == kCodeTag)
            p->codeEditingEnded();
        else if (p && field.tag == kPriceTag)
            p->priceChanged();
        return {};
    }
};

// A popover closed by a tap outside it is released.
struct TradeView::PopoverRelay : ui::PopoverDelegate {
    base::Weak<TradeView> panel;
    base::Opt<void> didDismiss(ui::Popover &popover) override {
        if (auto p = panel.lock())
            p->popoverClosed(popover);
        return {};
    }
};

struct TradeView::AlertRelay : ui::AlertDelegate {
    base::Weak<TradeView> panel;
    base::Opt<void> clicked(ui::Alert &alert, int index) override {
        if (auto p = panel.lock(); p && alert.tag == kConfirmTag && index == 1)
            p->confirmed(alert);
        return {};
    }
    base::Opt<void> didDismiss(ui::Alert &alert, int) override {
        if (auto p = panel.lock(); p && alert.tag == kConfirmTag)
            p->confirmationClosed(alert);
        return {};
    }
    // Lines after the title read from the left.
    base::Opt<void> willPresent(ui::Alert &alert) override {
        if (alert.tag == kConfirmTag)
            alert.messageLabel().setTextAlignment(gfx::Align::Left);
        return {};
    }
};

// One order from its sending to its answer, kept by the connection with the request. Its 15 s end
// in the advice to look at today's orders; a lost answer later adds nothing, a late answer is told.
class TradeView::OrderWatch : public TradeRequestWatch {
public:
    OrderWatch(Order order, base::Weak<TradeView> panel)
        : m_order(std::move(order)), m_panel(std::move(panel)) {}
    ~OrderWatch() override { stopTimer(); }

    void startTimer() {
        base::Weak<OrderWatch> weak = weakSelf<OrderWatch>();
        m_timer = base::Timer::scheduled(kOrderTimeout, false,
                                         base::Action("orderTimedOut", [weak](base::Object *) {
                                             if (auto alive = weak.lock(); alive && alive->stopTimer())
                                                 adviseTodaysOrders();
                                         }));
    }
    bool timing() const { return m_timer != nullptr; }

protected:
    void answered(const TradeRspData &rsp) override {
        stopTimer();
        std::optional<base::Dict> first = rsp.getRspInfoInArray();
        Util::ShowTipBox(successText(first ? field(*first, 1042) : std::string(), m_order));
    }
    void refused(const std::string &reason) override {
        stopTimer();
        if (auto panel = m_panel.lock())
            panel->StopWaitingAlert();
        Util::ShowTipBox(refusalText(reason, m_order));
    }
    void lost() override {
        if (auto panel = m_panel.lock())
            panel->StopWaitingAlert();
        bool unreadable = loss() == TradeRspData::Loss::Unreadable;
        if (stopTimer())
            adviseTodaysOrders(withUnprovenReason(unreadable ? kOutcomeUnknown : kUnanswered));
    }

private:
    // Whether the timer was still running.
    bool stopTimer() {
        auto timer = std::exchange(m_timer, nullptr);
        if (timer)
            timer->invalidate();
        return timer != nullptr;
    }

    const Order m_order;
    base::Weak<TradeView> m_panel;
    base::Ref<base::Timer> m_timer;
};

// One security query (11102), answering for its own code and market.
class TradeView::SecurityQuery : public base::Object, public TradeDataDelegate {
public:
    SecurityQuery(std::string code, int exchange, base::Weak<TradeView> panel)
        : m_code(std::move(code)), m_exchange(exchange), m_panel(std::move(panel)) {}

    base::Opt<void> OnTradeDataRsp(int, const base::Ref<TradeRspData> &rspData,
                                   const std::optional<base::Dict> &) override {
        auto panel = m_panel.lock();
        if (panel && rspData && panel->isStartEnd())
            panel->securityAnswered(m_code, m_exchange, *rspData);
        return {};
    }

private:
    const std::string m_code;
    const int m_exchange;
    base::Weak<TradeView> m_panel;
};

// One volume query (11110 for a buy, the holding's 11146 for a sell), answering for its own code,
// shareholder account and, for a buy, the price it was asked at.
class TradeView::VolumeQuery : public base::Object, public TradeDataDelegate {
public:
    VolumeQuery(VolumeAsked asked, base::Weak<TradeView> panel)
        : m_asked(std::move(asked)), m_panel(std::move(panel)) {}

    base::Opt<void> OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                   const std::optional<base::Dict> &) override {
        auto panel = m_panel.lock();
        if (panel && rspData && panel->isStartEnd())
            panel->volumeAnswered(m_asked, reqType, *rspData);
        return {};
    }

private:
    const VolumeAsked m_asked;
    base::Weak<TradeView> m_panel;
};

TradeView::TradeView(gfx::Rect frame) : TradeBaseView(frame) {}

TradeView::~TradeView() {
    base::NotificationCenter::shared().removeObserver(this);
    closeConfirmation();
    for (const base::Ref<ui::Popover> &popover : {m_searchPopover, m_accountPopover})
        if (popover)
            popover->dismiss(false);
}

base::Ref<TradeNetDataCenter> TradeView::netData() {
    return TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
}

int32_t TradeView::PriceThousandths(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    value *= 1000;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (int64_t scale = 100; scale > 0 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value += (text[i] - '0') * scale, scale /= 10;
        if (i < text.size() && text[i] >= '5' && text[i] <= '9')
            ++value;
    }
    value = std::min<int64_t>(value, INT32_MAX);
    return int32_t(negative ? -value : value);
}

// ---------------------------------------------------------------------------------------------
// Creation

void TradeView::initData() {
    base::Weak<TradeView> weak = weakSelf<TradeView>();
    base::NotificationCenter::shared().addObserver(weak, kObserverName, [weak](const base::Notification &n) {
        if (auto alive = weak.lock())
            TradeDataBase::ProcRecvNotify(n, *alive);
    });
    m_curStockInf = base::make<StockBasicInf>();
    m_curAccountType = m_curExchangeNum = -1;
    m_accountArray = netData()->IO_AccountArray();
    m_fieldRelay = base::make<FieldRelay>();
    m_fieldRelay->panel = weak;
    m_popoverRelay = base::make<PopoverRelay>();
    m_popoverRelay->panel = weak;
    m_alertRelay = base::make<AlertRelay>();
    m_alertRelay->panel = weak;
}

void TradeView::initUI(gfx::Rect frame) {
    GenTitleBar({0, 0, frame.width(), kTitleBarHeight});
    zoomInButton()->setHidden(true);
    titleLabel()->setFrame({40, 3, 180, 34});
    closeButtonDismisses();
    setBackgroundColor(gfx::Color::pattern(UtilUI::imageNamed("trader_bg.png")));
    buildForm();
    SetTradeType(m_buySellType);
    askFunds();
    if (!m_accountArray.empty())
        chooseAccount(0);
    base::Ref<TradeMsgCenter> center = TradeMsgCenter::sharedTradeMsgCenter();
    if (!center->currentProdCode().empty())
        loadCode(center->currentProdCode());
    center->setTradeViewHandle(weakSelf<TradeView>());
}

void TradeView::buildForm() {
    base::Weak<TradeView> weak = weakSelf<TradeView>();
    auto wire = [&](ui::Button &button, const char *name, std::function<void(TradeView &)> act) {
        button.addTarget(base::Action(name,
                                      [weak, act](base::Object *) {
                                          if (auto alive = weak.lock())
                                              act(*alive);
                                      }),
                         ui::TouchUpInside);
    };
    m_accountBtn = ui::Button::custom({10, 51, 240, 43});
    m_accountBtn->setBackgroundImage(UtilUI::imageNamed("btn_gray.png"));
    m_accountBtn->setTitleColor(gfx::Color::white());
    wire(*m_accountBtn, "accountAction", [](TradeView &p) { p.accountAction(); });

    m_codeField = formField({10, 102, 120, 28}, kCodeTag, "股票代码/简拼", false);
    m_codeField->delegate = m_fieldRelay;
    m_nameLabel = label({140, 102, 110, 28}, kNone, gfx::Color::white());
    m_nameLabel->setTextAlignment(gfx::Align::Center);
    m_priceField = formField({10, 138, 240, 28}, kPriceTag, "委托价格", true);
    m_priceField->delegate = m_fieldRelay;
    m_volumeLine = label({10, 174, 240, 28}, "", gfx::Color::darkGray());
    m_volumeLine->tag = kVolumeLineTag;
    m_volumeField = formField({41, 210, 178, 28}, kVolumeTag, "委托数量", true);
    base::NotificationCenter::shared().addObserver(
        weak, ui::TextField::TextDidChangeNotification, [weak](const base::Notification &n) {
            auto alive = weak.lock();
            auto field = std::dynamic_pointer_cast<ui::TextField>(n.object);
            if (alive && field)
                alive->fieldChanged(*field);
        });
    m_subBtn = ui::Button::custom({10, 210, 28, 28});
    m_subBtn->tag = kSubTag;
    m_subBtn->setBackgroundImage(UtilUI::imageNamed("subVol.png"));
    wire(*m_subBtn, "volumeStepAction", [](TradeView &p) { p.volumeStepAction(kSubTag); });
    m_addBtn = ui::Button::custom({222, 210, 28, 28});
    m_addBtn->tag = kAddTag;
    m_addBtn->setBackgroundImage(UtilUI::imageNamed("addVol.png"));
    wire(*m_addBtn, "volumeStepAction", [](TradeView &p) { p.volumeStepAction(kAddTag); });
    m_fundsLine = label({10, 246, 240, 28}, "可用资金: --", gfx::Color::darkGray());
    m_fundsLine->tag = kFundsLineTag;
    m_tradeBtn = ui::Button::custom({10, 282, 240, 28});
    m_tradeBtn->tag = kOrderTag;
    m_tradeBtn->setTitleColor(gfx::Color::white());
    wire(*m_tradeBtn, "tradeAction", [](TradeView &p) { p.tradeAction(); });

    m_buySellPanelView = base::make<BuySellPanelView>(gfx::Rect{10, 354, 240, 177});
    m_buySellPanelView->SetBuySellNum(kBookLevels);
    m_buySellPanelView->delegate = weak;
    m_buySellPanelView->clearView();

    m_upLimitLabel = label({58, 539, 72, 28}, kNone, gfx::Color::red());
    m_downLimitLabel = label({178, 539, 72, 28}, kNone, gfx::Color::green());
    for (const base::Ref<ui::View> &view : std::initializer_list<base::Ref<ui::View>>{
             m_accountBtn, m_codeField, m_nameLabel, m_priceField, m_volumeLine, m_subBtn, m_volumeField,
             m_addBtn, m_fundsLine, m_tradeBtn, m_buySellPanelView,
             label({10, 539, 48, 28}, "涨停:", gfx::Color::white()), m_upLimitLabel,
             label({130, 539, 48, 28}, "跌停:", gfx::Color::white()), m_downLimitLabel})
        addSubview(view);
}

void TradeView::SetTradeType(uint16_t type) {
    m_buySellType = type == kSell ? kSell : kBuy;
    if (!m_tradeBtn)
        return;
    bool buy = m_buySellType == kBuy;
    m_tradeBtn->setTitle(buy ? "买入" : "卖出");
    m_tradeBtn->setBackgroundColor(buy ? gfx::Color::rgba(255 / 255.f, 85 / 255.f, 61 / 255.f)
                                       : gfx::Color::rgba(75 / 255.f, 163 / 255.f, 255 / 255.f));
    showVolume(kNone);
}

// Every change of account comes here, whichever way (the login's first, the security's type, a
// holding handed over, the picker): the volume line shown for a security was that of the account
// before, and is asked again for this one.
bool TradeView::chooseAccount(int index) {
    if (index < 0 || size_t(index) >= m_accountArray.size())
        return false;
    m_cruSelAccount = index;
    std::string before = std::exchange(m_accountStr, field(*m_accountArray[size_t(index)].dict(), 1019));
    m_accountStrType = number(field(*m_accountArray[size_t(index)].dict(), 1021));
    m_accountBtn->setTitle(m_accountStr);
    if (m_accountStr == before || m_shownCode.empty())
        return false;
    m_volumePrice.clear();
    showVolume(kNone);
    requestVolume();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The security

void TradeView::SetTradeProdCode(const std::string &code) {
    closeConfirmation();
    loadCode(code);
}

void TradeView::SetTradeCode(const std::string &code, const std::string &name, const std::string &price,
                             const std::string &, const std::string &holder) {
    closeConfirmation();
    m_nameLabel->setText(name);
    // A holding without a price ("--") leaves the field to the security's reply.
    m_priceField->setText(TradeUtil::isPositiveDecimal(price, kPriceDecimals) ? price : std::string());
    loadCode(code);
    m_heldIn = {m_codeField->text(), holder};
    // The security may be on show already, in which case no reply will pick the account.
    if (!m_shownCode.empty())
        pickAccountFor(m_curAccountType);
}

void TradeView::codeTextChanged() {
    const std::string &text = m_codeField->text();
    if (characters(text) < kCodeLength)
        forgetSecurity();
    if (text.empty()) {
        closeSearchPopover();
        return;
    }
    m_searchResultArray = StockSearchRule::search(text, StockSearchRule::OverlaySearch);
    if (!m_searchList) {
        m_searchList = base::make<SearchStockListController>();
        m_searchList->delegate = weakSelf<TradeView>();
    }
    m_searchList->SetTableDataArray(m_searchResultArray);
    if (!m_searchPopover) {
        m_searchPopover = base::make<ui::Popover>(m_searchList);
        m_searchPopover->delegate = m_popoverRelay;
    }
    m_searchPopover->presentFromRect(m_codeField->frame(), *this, ui::ArrowUp, true);
}

void TradeView::codeEditingEnded() {
    changeStockCode(m_codeField->text());
}

base::Opt<void> TradeView::ReturnSelectedStock(const std::string &code) {
    closeSearchPopover();
    loadCode(code);
    return {};
}

// A handed-over code keeps its market: "SH000001" is the Shanghai index, not the Shenzhen stock
// "000001". The field shows the digits after the market; a bare code, or one of another market,
// is asked without an exchange.
void TradeView::loadCode(const std::string &code) {
    bool marked = code.size() > kCodeLength;
    std::string market = marked ? Util::getMarketCode(code) : std::string();
    std::optional<int> exchange;
    if (market == "SH" || market == "SZ")
        exchange = market == "SH" ? 1 : 2;
    m_codeField->setText(marked ? Util::getNumCode(code) : code);
    changeStockCode(m_codeField->text(), exchange);
}

// Full-width digits become the digits they are, in the field itself, so that what is checked,
// confirmed and sent is what the field shows.
void TradeView::fieldChanged(ui::TextField &field) {
    if (&field != m_codeField.get() && &field != m_priceField.get() && &field != m_volumeField.get())
        return;
    std::string digits = TradeUtil::asciiDigits(field.text());
    if (digits != field.text())
        field.setText(digits);
    if (&field == m_codeField.get())
        codeTextChanged();
}

void TradeView::closeSearchPopover() {
    if (auto popover = std::exchange(m_searchPopover, nullptr))
        popover->dismiss(true);
    m_searchList.reset();
}

void TradeView::popoverClosed(ui::Popover &popover) {
    if (m_searchPopover.get() == &popover) {
        m_searchPopover.reset();
        m_searchList.reset();
    } else if (m_accountPopover.get() == &popover) {
        m_accountPopover.reset();
    }
}

void TradeView::changeStockCode(const std::string &code, std::optional<int> exchange) {
    if (code.size() != kCodeLength || characters(code) != kCodeLength) {
        forgetSecurity();
        return;
    }
    if (code == m_curInputCode && (!exchange || *exchange == m_curInputExchange))
        return;
    // The shown security is not this one: no order may carry its exchange or type, and no volume
    // line speaks for it.
    m_curInputCode = code;
    m_curInputExchange = exchange.value_or(0);
    m_shownCode.clear();
    m_curAccountType = m_curExchangeNum = -1;
    showVolume(kNone);
    netData()->RequestStockInfo(base::make<SecurityQuery>(code, m_curInputExchange, weakSelf<TradeView>()),
                                m_curInputExchange, code);
}

// Only the query for the code now asked speaks. Its failure, or a reply without a row for the
// code, leaves the code unloaded so that it is asked again; a security of another market than the
// one picked is not loaded at all.
void TradeView::securityAnswered(const std::string &code, int exchange, const TradeRspData &rsp) {
    if (code != m_curInputCode || exchange != m_curInputExchange || !m_shownCode.empty())
        return;
    std::optional<base::Dict> first = rsp.successRsp() ? rsp.getRspInfoInArray() : std::nullopt;
    if (!first || field(*first, 1036).find(code) == std::string::npos) {
        m_curInputCode.clear();
        Util::ShowTipBox(TradeDataLayerBase::failureText(kSecurityFailed, rsp.getRspErrMsg().value_or("")));
        return;
    }
    if (exchange != 0 && number(field(*first, 1003)) != exchange) {
        m_codeField->setText("");
        forgetSecurity();
        Util::ShowTipBox(TradeDataLayerBase::failureText(kSecurityFailed, kOtherMarket));
        return;
    }
    showSecurity(*first);
}

void TradeView::forgetSecurity() {
    m_curInputCode.clear();
    m_curInputExchange = 0;
    m_volumePrice.clear();
    m_shownCode.clear();
    m_curAccountType = m_curExchangeNum = -1;
    m_nameLabel->setText(kNone);
    m_priceField->setText("");
    m_upLimitLabel->setText(kNone);
    m_downLimitLabel->setText(kNone);
    showVolume(kNone);
    m_curStockInf->clear();
    m_buySellPanelView->clearView();
}

void TradeView::clearForm() {
    forgetSecurity();
    m_codeField->setText("");
    m_volumeField->setText("");
}

std::string TradeView::priceText(int32_t thousandths) const {
    return Util::FormatPrice(thousandths, kPriceDecimals);
}

void TradeView::showSecurity(const base::Dict &row) {
    StockBasicInf &record = *m_curStockInf;
    record.clear();
    record.code = field(row, 1036);
    std::string name = field(row, 1037);
    record.name = name.empty() ? kNone : name;
    record.decimal = kPriceDecimals;
    for (int level = 0; level < kBookLevels; ++level) {
        record.buyVol[size_t(level)] = number(field(row, kBidVolumes[level]));
        record.sellVol[size_t(level)] = number(field(row, kAskVolumes[level]));
        record.buyPrice[size_t(level)] = PriceThousandths(field(row, kBidPrices[level]));
        record.sellPrice[size_t(level)] = PriceThousandths(field(row, kAskPrices[level]));
    }
    record.highprice = PriceThousandths(field(row, 1172));
    record.lowprice = PriceThousandths(field(row, 1173));
    record.closeprice = PriceThousandths(field(row, 1178));
    record.newprice = PriceThousandths(field(row, 1181));
    m_curExchangeNum = number(field(row, 1003));
    m_curAccountType = number(field(row, 1021));
    m_shownCode = m_curInputCode;

    m_nameLabel->setText(record.name);
    // A suspended security may have neither: the field is left to the user.
    int32_t best = m_buySellType == kBuy ? record.sellPrice[0] : record.buyPrice[0];
    int32_t price = best > 0 ? best : record.newprice;
    m_priceField->setText(price > 0 ? priceText(price) : std::string());
    m_upLimitLabel->setText(priceText(record.highprice));
    m_downLimitLabel->setText(priceText(record.lowprice));
    m_buySellPanelView->SetBuySellData(m_curStockInf);
    // Another account asks the volume itself, at the price now in the field.
    if (!pickAccountFor(m_curAccountType))
        requestVolume();
}

// The account type is the market an account trades in: two types of one exchange (A and B shares)
// trade different securities.
bool TradeView::accountFits(int accountType) const {
    return m_shownCode.empty() || m_curAccountType == -1 || accountType == m_curAccountType;
}

int TradeView::heldAccountIndex() const {
    if (m_heldIn.account.empty() || m_heldIn.code != m_shownCode)
        return -1;
    return accountIndex(m_heldIn.account);
}

int TradeView::accountIndex(const std::string &holderCode) const {
    for (size_t i = 0; i < m_accountArray.size(); ++i) {
        const base::Dict *account = m_accountArray[i].dict();
        if (account && field(*account, 1019) == holderCode && accountFits(number(field(*account, 1021))))
            return int(i);
    }
    return -1;
}

bool TradeView::pickAccountFor(int accountType) {
    if (int held = heldAccountIndex(); held >= 0)
        return chooseAccount(held);
    int firstOfType = -1;
    for (size_t i = 0; i < m_accountArray.size(); ++i) {
        const base::Dict *account = m_accountArray[i].dict();
        if (!account || number(field(*account, 1021)) != accountType || field(*account, 1021).empty())
            continue;
        if (field(*account, 1394) == "1")
            return chooseAccount(int(i));
        if (firstOfType < 0)
            firstOfType = int(i);
    }
    return chooseAccount(firstOfType);
}

// The buy volume depends on the price: a price other than the one it was asked for asks again. A
// volume whose query failed is asked again at the next price, the same one too (a book row tapped).
void TradeView::priceChanged() {
    if (m_shownCode.empty())
        return;
    if (m_buySellType == kBuy ? m_priceField->text() == m_volumePrice : !m_volumeFailed)
        return;
    showVolume(kNone);
    requestVolume();
}

// The volume is that of the account the order goes with: the sellable shares of that shareholder
// account, not the first holding of the code in any of the customer's accounts. The buy volume is
// asked only at a price a broker takes: never at "--" or an empty field. Without funds the price is
// not taken as asked: the funds are asked for, and their answer asks again.
void TradeView::requestVolume() {
    m_volumeFailed = false;
    if (m_curInputCode.empty() || m_accountStr.empty())
        return;
    // The account follows the security's market whenever the login has one of it, so an account of
    // another market means there is none: no figure answered for it would hold for an order.
    if (!accountFits(m_accountStrType)) {
        m_volumeLine->setText(kNoMarketAccount);
        return;
    }
    if (m_buySellType == kSell) {
        netData()->RequestHoldList(
            base::make<VolumeQuery>(VolumeAsked{m_curInputCode, m_accountStr, ""}, weakSelf<TradeView>()),
            m_accountStr, m_curInputCode);
        return;
    }
    if (!m_curAvailableMoney) {
        askFunds();
        return;
    }
    m_volumePrice = m_priceField->text();
    if (m_curAccountType == -1 || m_curExchangeNum == -1 ||
        !TradeUtil::isPositiveDecimal(m_volumePrice, kPriceDecimals))
        return;
    netData()->RequestCanBuySellVol(
        base::make<VolumeQuery>(VolumeAsked{m_curInputCode, m_accountStr, m_volumePrice},
                                weakSelf<TradeView>()),
        m_curAccountType, m_accountStr, m_curExchangeNum, m_curInputCode, m_volumePrice, *m_curAvailableMoney,
        kBuy);
}

// A reply for a code no longer shown, another account than the chosen one, or a buy volume for a
// price no longer in the field, says nothing of what is shown. A failed query leaves "--", tips what
// failed with the gateway's reason, and is asked again at the next price or account. A sell volume
// is read from the row of the code held in the account asked (a row without a holder is the
// account's: the gateway answered for the account asked); an answer without one holds none.
void TradeView::volumeAnswered(const VolumeAsked &asked, int reqType, const TradeRspData &rsp) {
    if (asked.code != m_shownCode || asked.account != m_accountStr ||
        (m_buySellType == kBuy && asked.price != m_volumePrice))
        return;
    if (!rsp.successRsp()) {
        showVolume(kNone);
        m_volumeFailed = true;
        m_volumePrice.clear();
        Util::ShowTipBox(TradeDataLayerBase::failureText(
            reqType == TradeNetDataCenter::kCanBuySellVol ? kBuyVolumeFailed : kSellVolumeFailed,
            rsp.getRspErrMsg().value_or("")));
        return;
    }
    if (m_buySellType == kBuy) {
        if (std::optional<base::Dict> first = rsp.getRspInfoInArray())
            showVolume(field(*first, 1061));
        return;
    }
    std::string held = "0";
    if (std::optional<base::Array> rows = rsp.getRspArray())
        for (const base::Value &row : *rows) {
            const base::Dict *holding = row.dict();
            if (!holding || field(*holding, 1036) != asked.code)
                continue;
            if (std::string holder = field(*holding, 1019); holder.empty() || holder == asked.account) {
                held = field(*holding, 1061);
                break;
            }
        }
    showVolume(held);
}

void TradeView::askFunds() {
    if (TradeDataLayerBase::connectionHolds(kObserverName, TradeNetDataCenter::kMoneyList))
        return;
    netData()->RequestMoneyList(std::string(kObserverName));
    StartWaitingAlert();
}

void TradeView::showVolume(const std::string &volume) {
    m_volumeLine->setText(base::str::format("可%@数量: %@", m_buySellType == kBuy ? "买" : "卖", volume));
}

// ---------------------------------------------------------------------------------------------
// The form's controls

base::Opt<void> TradeView::ReturnSelBuySellValue(const std::string &price) {
    if (price == kNone)
        return {};
    m_priceField->setText(price);
    priceChanged();
    return {};
}

// Only a whole number (or nothing, read as 0) steps; other text stays for the order's check to name.
void TradeView::volumeStepAction(int tag) {
    std::string text = m_volumeField->text();
    long volume = 0;
    if (!text.empty()) {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), volume);
        if (error != std::errc() || end != text.data() + text.size() || volume < 0 || volume > INT32_MAX)
            return;
    }
    volume += tag == kAddTag ? kVolumeStep : -kVolumeStep;
    m_volumeField->setText(std::to_string(std::clamp(volume, 0L, long(INT32_MAX))));
}

void TradeView::accountAction() {
    if (auto popover = std::exchange(m_accountPopover, nullptr))
        popover->dismiss(false);
    if (m_accountArray.empty()) {
        Util::ShowInfoBox("未能查询到股东账号！", "提示");
        return;
    }
    // The accounts of the security's exchange first, each group in the login's order.
    m_pickerOrder.clear();
    for (bool fitting : {true, false})
        for (size_t i = 0; i < m_accountArray.size(); ++i) {
            const base::Dict *account = m_accountArray[i].dict();
            if (account && accountFits(number(field(*account, 1021))) == fitting)
                m_pickerOrder.push_back(int(i));
        }
    base::Array rows;
    int selected = 0;
    for (size_t row = 0; row < m_pickerOrder.size(); ++row) {
        rows.add(m_accountArray[size_t(m_pickerOrder[row])]);
        if (m_pickerOrder[row] == m_cruSelAccount)
            selected = int(row);
    }
    auto picker = base::make<AccountSelViewController>();
    picker->setTitle("选择账号");
    picker->delegate = weakSelf<TradeView>();
    picker->SetDataArray(rows, selected);
    m_accountPicker = picker;
    m_accountPopover = base::make<ui::Popover>(base::make<ui::NavigationController>(picker));
    m_accountPopover->delegate = m_popoverRelay;
    m_accountPopover->presentFromRect(m_accountBtn->frame(), *this, ui::ArrowRight, true);
}

// The row is one of the login's accounts, found in its list by its shareholder code. An account of
// another exchange than the security's is refused, and the picker goes back to the chosen one.
base::Opt<void> TradeView::ReturnSelectedValueDict(const base::Dict &row, int) {
    if (!accountFits(number(field(row, 1021)))) {
        Util::ShowInfoBox(kAccountMismatch);
        auto chosen = std::find(m_pickerOrder.begin(), m_pickerOrder.end(), m_cruSelAccount);
        if (auto picker = m_accountPicker.lock(); picker && chosen != m_pickerOrder.end())
            picker->SetDataArray(picker->dataArray(), int(chosen - m_pickerOrder.begin()));
        return {};
    }
    m_curAccountType = number(field(row, 1021));
    chooseAccount(accountIndex(field(row, 1019)));
    return {};
}

// ---------------------------------------------------------------------------------------------
// Placing an order

std::string TradeView::badPriceText(int decimals) {
    return "委托价格须为正数，最多 " + std::to_string(decimals) + " 位小数。";
}

std::optional<std::string> TradeView::orderRefusal() const {
    int decimals = m_curStockInf->decimal > 0 ? m_curStockInf->decimal : kPriceDecimals;
    // Said first: while an order is unanswered the connection holds every other request behind it,
    // so no security can load meanwhile either.
    if (TradeRequestWatch::outstanding<OrderWatch>([](const OrderWatch &) { return true; }))
        return kOrderPending;
    if (m_accountStr.empty())
        return "没有股东账号不能交易。";
    if (characters(m_codeField->text()) != kCodeLength)
        return "股票代码须为完整 6 位。";
    if (m_priceField->text().empty())
        return "委托价格必须填写。";
    if (m_volumeField->text().empty())
        return "委托数量必须填写。";
    if (m_codeField->text() != m_shownCode || m_curExchangeNum == -1 || m_curAccountType == -1)
        return kNotReady;
    if (!accountFits(m_accountStrType))
        return kAccountMismatch;
    if (!TradeUtil::isPositiveDecimal(m_priceField->text(), decimals))
        return badPriceText(decimals);
    if (!TradeUtil::isPositiveWhole(m_volumeField->text()))
        return kBadVolume;
    return std::nullopt;
}

void TradeView::tradeAction() {
    changeStockCode(m_codeField->text());
    if (std::optional<std::string> refusal = orderRefusal()) {
        Util::ShowInfoBox(*refusal);
        return;
    }
    closeConfirmation();
    m_confirmedOrder = {m_curAccountType,    m_curExchangeNum,     m_accountStr,          m_nameLabel->text(),
                        m_codeField->text(), m_priceField->text(), m_volumeField->text(), m_buySellType};
    m_confirmation = base::make<ui::Alert>(m_buySellType == kBuy ? "委托买入" : "委托卖出",
                                           confirmationText(m_confirmedOrder), m_alertRelay,
                                           std::string("返回"), std::vector<std::string>{"确定"});
    m_confirmation->tag = kConfirmTag;
    m_confirmation->show();
}

std::string TradeView::confirmationText(const Order &order) {
    return "    股东帐号：" + order.account + "\n" + "    股票名称：" + order.name + "\n" + "    股票代码：" +
           order.code + "\n" + "    委托数量：" + order.volume + "\n" + "    委托价格：" + order.price +
           "\n" + "        是否交易？\n";
}

// "确定" on the open confirmation sends what it showed; an alert the panel has let go sends nothing.
void TradeView::confirmed(ui::Alert &alert) {
    if (m_confirmation.get() != &alert)
        return;
    m_confirmation.reset();
    sendOrder(m_confirmedOrder);
}

void TradeView::confirmationClosed(ui::Alert &alert) {
    if (m_confirmation.get() == &alert)
        m_confirmation.reset();
}

void TradeView::closeConfirmation() {
    if (auto alert = std::exchange(m_confirmation, nullptr))
        alert->dismiss(alert->cancelIndex(), false);
}

// An order refused before it left gets no timer: its refusal is its answer.
void TradeView::sendOrder(const Order &order) {
    auto watch = base::make<OrderWatch>(order, weakSelf<TradeView>());
    bool left = watch->send([&](const TradeRequester &requester) {
        netData()->RequestBuySell(requester, order.accountType, order.account, order.exchange, order.code,
                                  order.price, order.volume, order.side);
    });
    clearForm();
    if (left)
        watch->startTimer();
    m_orderWatch = watch;
}

bool TradeView::isOrderTimerRunning() const {
    auto watch = m_orderWatch.lock();
    return watch && watch->timing();
}

namespace {

// "（买入 600000，100股）": the order a tip speaks of.
std::string orderNote(const TradeView::Order &order) {
    return base::str::format("（%@ %@，%@股）", order.side == TradeView::kBuy ? "买入" : "卖出", order.code,
                             order.volume);
}

} // namespace

std::string TradeView::successText(const std::string &entrustNo, const Order &order) {
    return "委托成功，委托编号：" + entrustNo + orderNote(order);
}

std::string TradeView::refusalText(const std::string &reason, const Order &order) {
    return TradeDataLayerBase::failureText("委托失败", reason) + orderNote(order);
}

void TradeView::adviseTodaysOrders(const std::string &advice) {
    auto alert = base::make<ui::Alert>(kUnansweredTitle, advice, base::Weak<ui::AlertDelegate>(),
                                       std::string("确定"), std::vector<std::string>{});
    alert->show();
}

// ---------------------------------------------------------------------------------------------
// Replies

base::Opt<void> TradeView::OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                          const std::optional<base::Dict> &) {
    if (!rspData)
        return {};
    // A panel sliding out hears nothing more: its successor may already be asking under the same name.
    if (!isStartEnd())
        return {};
    if (reqType != TradeNetDataCenter::kMoneyList)
        return {};
    if (!rspData->successRsp()) {
        StopWaitingAlert();
        Util::ShowTipBox(TradeDataLayerBase::failureText(kFundsFailed, rspData->getRspErrMsg().value_or("")));
        return {};
    }
    showFunds(*rspData);
    return {};
}

void TradeView::showFunds(const TradeRspData &rsp) {
    StopWaitingAlert();
    std::optional<base::Array> rows = rsp.getRspArray();
    m_curAvailableMoney.reset();
    if (rows && !rows->empty()) {
        const base::Value *chosen = &(*rows)[0];
        for (const base::Value &row : *rows)
            if (row.dict() && field(*row.dict(), 1028) == "0") {
                chosen = &row;
                break;
            }
        if (chosen->dict())
            m_curAvailableMoney = field(*chosen->dict(), 1078);
    }
    m_fundsLine->setText(base::str::format("可用资金: %@", m_curAvailableMoney.value_or(kNone)));
    // A buy volume that waited for the funds.
    if (m_buySellType == kBuy && m_curAvailableMoney && !m_shownCode.empty())
        requestVolume();
}
