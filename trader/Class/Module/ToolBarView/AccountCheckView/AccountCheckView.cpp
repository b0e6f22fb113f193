/*
 * Builds the tool bar's funds panel and feeds it from one MoneyHoldData query object. initUI lays
 * out the holdings table, the three currency tabs and six caption/value label pairs, and creates
 * the query object with this view as its delegate; setUp needs that object, since it asks for the
 * funds and then the holdings through it. Funds come back through UpdateMoneyArray, are kept whole
 * and shown for the marked currency by SetMoneyInfo, which finds its labels by tag so it can fill
 * any parent view. Holdings pages go through showPage, and rows reach cellForRow, didSelectRow and
 * SellBtnAction by index.
 */
#include "Class/Module/ToolBarView/AccountCheckView/AccountCheckView.h"

#include "Class/Module/ToolBarView/FullScrTradeBaseView/AccountFullScreenView.h"
#include "Class/Module/ToolBarView/TraderToolBarView.h"
#include "Common/Util.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"

#include "gfx/Font.h"

#include <utility>

// Field i gives the caption, the key read from the funds row, the value label tag kFirstValueTag +
// i and the place in the two-column layout built in initUI.
const AccountCheckView::Field AccountCheckView::kFields[kFieldCount] = {
    {"资金余额", "1077"}, {"可用资金", "1078"}, {"最新市值", "1065"},
    {"总资产", "1087"},   {"浮动盈亏", "1064"}, {"可取资金", "1079"},
};

// Shared by the field block's background and the marked tab's background.
base::Ref<gfx::Color> AccountCheckView::fundsColor() {
    return gfx::Color::rgba(255 / 255.f, 218 / 255.f, 160 / 255.f);
}

base::Ref<gfx::Color> AccountCheckView::fundsTextColor() {
    return gfx::Color::rgba(7 / 255.f, 24 / 255.f, 50 / 255.f);
}

// The base setup runs first, then the funds query is sent before the holdings query.
void AccountCheckView::setUp() {
    TradeQueryPanel::setUp();
    m_moneyholdData->reqMoney();
    m_moneyholdData->reqHold();
}

// Static and given its parent, so any view can build the same tabs; the tags are fixed, so one
// parent holds at most one set.
std::vector<base::Ref<ui::Button>> AccountCheckView::MakeCurrencyTabs(ui::View &parent, const float (&xs)[3],
                                                                      const base::Weak<base::Object> &target,
                                                                      std::function<void(int)> action) {
    static const char *const names[] = {"人民币", "美元", "港元"};
    std::vector<base::Ref<ui::Button>> tabs;
    for (int i = 0; i < 3; ++i) {
        auto tab = ui::Button::custom({xs[i], 40, 66, 25});
        tab->tag = kFirstTabTag + i;
        tab->setTitle(names[i]);
        tab->setTitleColor(gfx::Color::black());
        // The tag is copied into the action, so the callback gets the tag without holding the
        // button.
        int tag = tab->tag;
        tab->addTarget(
            base::Action(target, "SwitchCurrencyTab", [action, tag](base::Object *) { action(tag); }),
            ui::TouchUpInside);
        parent.addSubview(tab);
        tabs.push_back(tab);
    }
    // Marks 人民币 at creation, matching the default m_selectedCurrency of 0.
    MarkCurrencyTab(parent, kFirstTabTag);
    return tabs;
}

void AccountCheckView::MarkCurrencyTab(ui::View &parent, int tag) {
    for (int i = 0; i < 3; ++i) {
        auto *tab = dynamic_cast<ui::Button *>(parent.viewWithTag(kFirstTabTag + i));
        if (!tab)
            continue;
        bool marked = tab->tag == tag;
        // The marked tab is disabled, so it cannot be pressed again while it is the current one.
        tab->setEnabled(!marked);
        tab->setBackgroundColor(marked ? fundsColor() : gfx::Color::white());
    }
}

void AccountCheckView::initUI(gfx::Rect frame) {
    float w = frame.width();
    buildPanel(frame, 160, w - 110, w - 103, w - 53, 192, kRowHeight);
    // Captured weakly so the tabs do not keep the panel alive; a tap after the panel is gone does
    // nothing.
    base::Weak<AccountCheckView> weak = weakSelf<AccountCheckView>();
    MakeCurrencyTabs(*this, {0, 66, 132}, weakSelf<base::Object>(), [weak](int tag) {
        if (auto alive = weak.lock())
            alive->SwitchCurrencyTab(tag);
    });
    auto block = base::make<ui::View>(gfx::Rect{0, 65, w, 90});
    block->setBackgroundColor(fundsColor());
    addSubview(block);
    // Two fields per row: caption x is 0 or w/2, row y is 65 + 30 × (i / 2). For i = 3: x = w/2, y
    // = 95. Three rows fill y 65–155, the block's 90 height.
    for (int i = 0; i < kFieldCount; ++i)
        GenerateValueField({w / 4 * 2 * float(i % 2), 65 + 30 * float(i / 2), w / 4, 30}, kFields[i].caption,
                           kFirstValueTag + i);
    // Creating the query here with this view as delegate is what routes UpdateMoneyArray and
    // UpdateHoldArray back to this panel.
    m_moneyholdData = TradeDataLayerBase::create<MoneyHoldData>(kObserverName);
    m_moneyholdData->setDelegate(std::static_pointer_cast<MoneyHoldDataDelegate>(self<AccountCheckView>()));
}

void AccountCheckView::GenerateValueField(gfx::Rect rect, const char *fieldName, int tag) {
    auto caption = base::make<ui::Label>(rect);
    caption->setText(fieldName);
    caption->setFont(gfx::Font::boldSystem(14));
    caption->setTextAlignment(gfx::Align::Center);
    caption->setBackgroundColor(gfx::Color::clear());
    caption->setTextColor(fundsTextColor());
    // The value sits right of its caption at the same size; only the value gets a tag, so
    // SetMoneyInfo touches only values.
    auto value =
        base::make<ui::Label>(gfx::Rect{rect.x() + rect.width(), rect.y(), rect.width(), rect.height()});
    value->tag = tag;
    value->setText("0.00");
    value->setFont(gfx::Font::system(11));
    value->setTextAlignment(gfx::Align::Left);
    value->setBackgroundColor(gfx::Color::clear());
    value->setTextColor(fundsTextColor());
    addSubview(caption);
    addSubview(value);
}

void AccountCheckView::SetMoneyInfo(const base::Array &moneyArray, int currency, ui::View &parentView) {
    const base::Dict *match = nullptr;
    // The first row whose "1028" equals the currency index (0–2) wins; an empty array or no match
    // leaves match null.
    for (const base::Value &row : moneyArray)
        if (const base::Dict *dict = row.dict(); dict && dict->get("1028").intValue() == currency) {
            match = dict;
            break;
        }
    for (int i = 0; i < kFieldCount; ++i) {
        auto *label = dynamic_cast<ui::Label *>(parentView.viewWithTag(kFirstValueTag + i));
        if (!label)
            continue;
        // A missing row makes all six fields "--"; a row lacking one key makes only that field
        // "--". Untagged or missing labels are skipped.
        const base::Value *value = match ? match->find(kFields[i].key) : nullptr;
        label->setText(value ? value->stringValue() : "--");
    }
}

void AccountCheckView::SwitchCurrencyTab(int tag) {
    // Ignores tags outside 211–213.
    if (tag < kFirstTabTag || tag >= kFirstTabTag + 3)
        return;
    MarkCurrencyTab(*this, tag);
    m_selectedCurrency = tag - kFirstTabTag;
    SetMoneyInfo(m_moneyArray, m_selectedCurrency, *this);
    // Clears the failure flag as it asks, so one failure triggers one new funds query, not one per
    // tap.
    if (std::exchange(m_fundsFailed, false))
        m_moneyholdData->reqMoney();
}

base::Opt<void> AccountCheckView::UpdateMoneyArray(const std::optional<base::Array> &funds) {
    // A failed query (no array) empties the kept funds, so every field shows "--" until a later
    // success.
    m_fundsFailed = !funds;
    m_moneyArray = funds ? *funds : base::Array();
    // The user may have marked another currency while the funds were on their way.
    SetMoneyInfo(m_moneyArray, m_selectedCurrency, *this);
    return {};
}

base::Opt<void> AccountCheckView::UpdateHoldArray(const std::optional<base::Array> &rows,
                                                  const std::string &pageInfo) {
    // Holdings pages go straight to the base paging.
    showPage(rows, pageInfo);
    return {};
}

base::Opt<void> AccountCheckView::StartWaitingAlert() {
    // Forwarded to the base; the Opt return only meets the delegate signature.
    TradeBaseView::StartWaitingAlert();
    return {};
}

base::Opt<void> AccountCheckView::StopWaitingAlert() {
    TradeBaseView::StopWaitingAlert();
    return {};
}

base::Ref<ui::TableCell> AccountCheckView::cellForRow(ui::TableView &table, ui::IndexPath path) {
    // The delegate is set only on a new cell; reused cells keep theirs. Every label is reset each
    // time because a reused cell still shows its old row.
    auto cell = std::dynamic_pointer_cast<AccountCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = base::make<AccountCell>(kCellIdentifier);
        cell->delegate = std::static_pointer_cast<AccountCellDelegate>(self<AccountCheckView>());
    }
    base::Dict row = rowAt(path.row);
    cell->indexPath = path;
    cell->noLabel->setText(serialText(path.row));
    cell->nameLabel->setText(row.get("1037").stringValue());
    cell->codeLabel->setText(row.get("1036").stringValue());
    cell->valueLabel->setText(Util::objectForKey("1181", row).stringValue());
    cell->amountLabel->setText(Util::objectForKey("1060", row).stringValue());
    cell->blockLabel->setText(Util::objectForKey("1052", row).stringValue());
    cell->sellLabel->setText(Util::objectForKey("1061", row).stringValue());
    cell->costLabel->setText(Util::objectForKey("1062", row).stringValue());
    return cell;
}

// The holding's code with the market of its holder account ("SH000001"), bare when the account
// is not known.
std::string AccountCheckView::marketCode(const base::Dict &row) {
    std::string market;
    // Without the trade net data the prefix stays empty and the bare code is returned.
    if (base::Ref<TradeNetDataCenter> net = TradeDataBase::sharedTradeDataBase()->IO_TradeNetData())
        market = net->getExchangeStr(row.get("1019").stringValue());
    return market + row.get("1036").stringValue();
}

void AccountCheckView::didSelectRow(ui::IndexPath path) {
    TradeMsgCenter::sharedTradeMsgCenter()->SwitchToStock(marketCode(rowAt(path.row)));
}

base::Opt<void> AccountCheckView::SellBtnAction(ui::Button *, ui::IndexPath indexPath) {
    // Keeps the panel alive across PopSpecialTradeModel, which swaps this panel for the sell
    // panel.
    base::Ref<AccountCheckView> keep = self<AccountCheckView>();
    auto bar = std::dynamic_pointer_cast<TraderToolBarView>(toolBarView.lock());
    // Does nothing when the tool bar is gone or is not a TraderToolBarView.
    if (!bar)
        return {};
    // The row is copied before the pop, so it is still readable after the panel is replaced.
    base::Dict row = rowAt(indexPath.row);
    bar->PopSpecialTradeModel(kSellPanelIndex);
    bar->SetTradeCode(marketCode(row), row.get("1037").stringValue(),
                      Util::objectForKey("1181", row).stringValue(),
                      Util::objectForKey("1061", row).stringValue(), row.get("1019").stringValue());
    return {};
}

void AccountCheckView::FullScreenAction() {
    auto view = base::make<AccountFullScreenView>(kFullScreenFrame);
    view->ownerViewHandler = weakSelf<TradeBaseView>();
    view->titleLabel()->setText(titleLabel() ? titleLabel()->text() : std::string());
    // The full-screen view gets the kept funds and shares this panel's query object.
    view->SetMoneyArray(m_moneyArray);
    view->initHoldData(*m_moneyholdData);
    presentFullScreen(view);
}

base::Ref<AccountFullScreenView> AccountCheckView::accountFullScrView() const {
    // Null when no full-screen view is open or it is of another type.
    return std::dynamic_pointer_cast<AccountFullScreenView>(fullScreenView());
}
