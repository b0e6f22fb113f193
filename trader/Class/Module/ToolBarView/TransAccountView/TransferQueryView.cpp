/*
 * Shows the transfer-history tab: a bank and currency choice, a date range with a search button, a
 * page strip and a table of past transfers. The nested Table serves rows from m_dataArray.
 * Searches and paging go through the shared requests, and each answer comes back through
 * UpdateTransferArray, which replaces the rows and reloads the table. On attaching, the view takes
 * the session's bank list, selects the first bank and searches once on its own.
 */
#include "Class/Module/ToolBarView/TransAccountView/TransferQueryView.h"

#include "Class/Module/ToolBarView/TransAccountView/TransferCell.h"
#include "Class/Module/ToolBarView/TransAccountView/TransferRules.h"
#include "Common/Util.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "DataBase/TradeQuery/TradePageQueryDataBase.h"
#include "DataBase/WT/TradeInterface.h"

namespace {

// kRowY is the line of the date range's buttons and the search button; kStripY is the top of the
// page strip.
constexpr float kButtonHeight = 43, kRowY = 96, kStripY = 130;

base::Ref<TradeNetDataCenter> session() {
    return TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
}

} // namespace

// Serves as both data source and delegate, holding the view only weakly so that the table's link
// back does not keep the view alive; once the view is gone it reports no rows.
struct TransferQueryView::Table : ui::TableDataSource, ui::TableDelegate {
    base::Weak<TransferQueryView> view;

    int numberOfRows(ui::TableView &, int) override {
        auto v = view.lock();
        return v ? int(v->m_dataArray.size()) : 0;
    }
    // Reuses a cell with the shared identifier or makes a new one, and fills it only when the row
    // index is within the data and that row is a dictionary.
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        auto cell = std::dynamic_pointer_cast<TransferCell>(
            table.dequeueReusableCell(TransferCell::kReuseIdentifier));
        if (!cell)
            cell = base::make<TransferCell>(TransferCell::kReuseIdentifier);
        auto v = view.lock();
        if (v && path.row >= 0 && size_t(path.row) < v->m_dataArray.size())
            if (const base::Dict *row = v->m_dataArray[size_t(path.row)].dict())
                cell->fill(*row);
        return cell;
    }
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override { return kRowHeight; }
    base::Opt<float> heightForHeader(ui::TableView &, int) override { return kHeaderHeight; }
};

void TransferQueryView::setUp() {
    TransferTabView::setUp();
    initUI(frame());
}

void TransferQueryView::initUI(gfx::Rect frame) {
    float w = frame.width(), h = frame.height();
    base::Weak<TransferQueryView> weak = weakSelf<TransferQueryView>();
    // The same weak wiring as on the transfer forms: a tap after the view is gone does nothing.
    auto wire = [weak](ui::Button &button, const char *name, void (TransferQueryView::*act)()) {
        button.addTarget(base::Action(name,
                                      [weak, act](base::Object *) {
                                          if (auto alive = weak.lock())
                                              ((*alive).*act)();
                                      }),
                         ui::TouchUpInside);
    };
    setBackgroundColor(gfx::Color::clear());
    // The table lies behind every other control, so that an open calendar covers it.
    m_table = base::make<Table>();
    m_table->view = weak;
    m_tableView = base::make<ui::TableView>(gfx::Rect{0, kTableY, w, h - kTableY});
    m_tableView->setBackgroundColor(gfx::Color::clear());
    m_tableView->separatorStyle = ui::TableView::Separator::None;
    m_tableView->rowHeight = kRowHeight;
    m_tableView->dataSource = m_table;
    m_tableView->delegate = m_table;
    addSubview(m_tableView);

    m_bankBtn = pickerButton({10, 0, w - 20, kButtonHeight}, "选择银行");
    wire(*m_bankBtn, "changeBankAction", &TransferQueryView::changeBankAction);
    addSubview(m_bankBtn);
    m_currencyBtn = pickerButton({10, 48, w - 20, kButtonHeight}, "人民币");
    wire(*m_currencyBtn, "changeCurrAction", &TransferQueryView::changeCurrAction);
    addSubview(m_currencyBtn);
    // The search button is fixed at x 232 and is as high as the date range's buttons.
    m_searchBtn = ui::Button::custom({232, kRowY, 50, TradeDateRange::kButtonHeight});
    m_searchBtn->setTitle("查询");
    m_searchBtn->setBackgroundColor(gfx::Color::rgba(255 / 255.f, 185 / 255.f, 79 / 255.f));
    wire(*m_searchBtn, "searchAction", &TransferQueryView::searchAction);
    addSubview(m_searchBtn);

    m_pageStrip = base::make<TradePageStrip>(gfx::Rect{0, kStripY, w, TradePageStrip::kHeight}, w - 110,
                                             w - 107, w - 57);
    m_pageStrip->delegate = weakSelf<TransferQueryView>();
    m_pageStrip->pageInfoLabel().setTextColor(gfx::Color::white());
    addSubview(m_pageStrip);
    // The range is given the trading day, and the view is made its delegate for calendar toggles.
    m_dateRange = TradeDateRange::create(*this, {20, kRowY}, {126, kRowY}, {0, kStripY},
                                         TradePageQueryDataBase::tradingDay());
    m_dateRange->delegate = weakSelf<TransferQueryView>();
}

void TransferQueryView::SetTransferData(const base::Ref<TransferRequests> &requests) {
    attach(requests);
    // The bank list is taken from the trade session as it stands; this tab never asks for one
    // itself.
    UpdateBankArray(session()->IO_TransferBankArray(), false, "");
}

// A view built anew shows nothing of an earlier view's search: it asks for its own as soon as it
// has a bank to ask with.
base::Opt<void> TransferQueryView::UpdateBankArray(const base::Array &banks, bool, const std::string &) {
    // An empty list, or a first entry that is not a dictionary, clears the selected bank. The
    // automatic search happens only once, since m_asked stays set after it, and it waits until a
    // bank code is known.
    SetBankRelInfo(!banks.empty() ? banks[0].dict() : nullptr);
    if (!m_asked && !m_selectedBankCode.empty())
        search();
    return {};
}

void TransferQueryView::SetBankRelInfo(const base::Dict *bank) {
    if (!bank) {
        m_selectedBankCode.clear();
        m_bankBtn->setTitle(noBankTitle());
        return;
    }
    m_selectedBankCode = bank->get(transfer::kBankCode).stringValue();
    m_bankBtn->setTitle(transfer::bankTitle(*bank));
    const base::Value *currency = bank->find(transfer::kCurrency);
    // Here a missing currency gives 0, while the picker path gives -1; atoi also turns a
    // non-numeric string into 0.
    m_selectedCurrency = currency ? std::atoi(currency->stringValue().c_str()) : 0;
    m_currencyBtn->setTitle(TradeInterface::getCurrencyName(m_selectedCurrency));
}

void TransferQueryView::changeBankAction() {
    openBankPicker(*m_bankBtn, session()->IO_TransferBankArray());
}

void TransferQueryView::changeCurrAction() {
    openCurrencyPicker(*m_currencyBtn);
}

base::Opt<void> TransferQueryView::ReturnSelectedValueDict(const base::Dict &row) {
    if (btnType() == kCurrencyPicker) {
        const base::Value *value = row.find("KeyValue");
        // A picker row without KeyValue gives -1, which searchAction refuses with a currency
        // prompt.
        m_selectedCurrency = value ? int(value->intValue()) : -1;
        m_currencyBtn->setTitle(TradeInterface::getCurrencyName(m_selectedCurrency));
    } else if (btnType() == kBankPicker) {
        SetBankRelInfo(&row);
    }
    return {};
}

void TransferQueryView::searchAction() {
    // The checks run in order: a refused bank list, then no bank code, then no currency; a search
    // happens only after all three pass.
    if (banksRefused()) {
        noBankToOffer();
        return;
    }
    if (m_selectedBankCode.empty()) {
        Util::ShowInfoBox("没有可转帐的银行！");
        return;
    }
    if (m_selectedCurrency < 0) {
        Util::ShowInfoBox("请选择币种！");
        return;
    }
    search();
}

void TransferQueryView::search() {
    auto shared = requests();
    if (!shared)
        return;
    // Marked before the request is sent, so a later bank list does not trigger another automatic
    // search.
    m_asked = true;
    // The currency goes in the filter as a decimal string, so currency 1 is sent as "1".
    shared->search(
        m_dateRange->startDate(), m_dateRange->endDate(),
        base::Dict{{"bankCode", m_selectedBankCode}, {"currency", std::to_string(m_selectedCurrency)}});
}

// Paging is passed to the shared requests; without them it does nothing.
base::Opt<void> TransferQueryView::prevPageAction() {
    if (auto shared = requests())
        shared->prevPage();
    return {};
}

base::Opt<void> TransferQueryView::nextPageAction() {
    if (auto shared = requests())
        shared->nextPage();
    return {};
}

base::Opt<void> TransferQueryView::UpdateTransferArray(const std::optional<base::Array> &rows,
                                                       const std::string &pageInfo) {
    // The page text is shown as given, and an answer without rows gives an empty table.
    m_pageStrip->setPageInfo(pageInfo);
    m_dataArray = rows.value_or(base::Array());
    m_tableView->reloadData();
    return {};
}

base::Opt<void> TransferQueryView::dateRangeCalendarToggled(TradeDateRange &) {
    // Opening or closing the calendar clears the page text.
    m_pageStrip->setPageInfo("");
    return {};
}
