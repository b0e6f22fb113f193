/*
 * Shows a fund market list on top of BondModelView with three column sets. Exchange funds reuse
 * the bond quote columns widened, open funds show net value and growth columns, and money funds
 * show income columns. The market class ID picks the set through titleClassFor. switchTitleClass
 * rebuilds the columns and header only when the set really changes, and ReturnSelectedMarket then
 * restarts the sort. Each row is filled according to the record's runtime type: stock quotes go
 * through QuoteRows, and fund records go through local helpers that look up each column's ColID
 * with FormatValue. Header clicks turn a column's field into the sort ID and order code of the
 * current set.
 */
#include "Module/Market/FundModelView.h"

#include "Module/Market/QuoteRows.h"

#include "Common/Util.h"
#include "DataBase/NetData/FundQuoteInf.h"
#include "DataBase/NetData/StockInterface.h"
#include "Module/StockDataBaseMgnt/MarketQuotePack.h"

namespace {

using QuoteRows::column;

// Header index marked as selected whenever the column set changes.
constexpr int RiseColumn = 3;
// The start sort of every set: its first value column (rise, latest net value, income), descending.
constexpr int StartSortID = 1;

std::string listCode(const std::string &code) {
    return Util::getNumCode(code);
}

void fillOpenFundRow(GeneralCell &cell, int row, const OpenFundQuoteInf &fund, const base::Array &columns) {
    // The first two values fill the number and name columns, so the loop starts at column 2. Row 0
    // shows "1".
    base::Array values{std::to_string(row + 1),
                       base::Dict{{"StockName", fund.name}, {"StockCode", listCode(fund.code)}}};
    for (size_t i = 2; i < columns.size(); ++i)
        values.add(fund.FormatValue(int32_t(columns[i]["ColID"].intValue())));
    cell.SetValueArray(values);
    // Colours follow the open fund column order: index 3 holds 603 and index 4 holds 604, each
    // coloured by its change from the prior value; indices 8–11 hold 607–610, coloured by their
    // own rates.
    cell.SetTextColorAtIndex(3, fund.lastPrice - fund.priorLastPrice);
    cell.SetTextColorAtIndex(4, fund.finalPrice - fund.priorFinalPrice);
    cell.SetTextColorAtIndex(8, fund.dayIncRate);
    cell.SetTextColorAtIndex(9, fund.weekIncRate);
    cell.SetTextColorAtIndex(10, fund.monthIncRate);
    cell.SetTextColorAtIndex(11, fund.yearIncRate);
}

void fillMoneyFundRow(GeneralCell &cell, int row, const CurrencyFundQuoteInf &fund,
                      const base::Array &columns) {
    base::Array values{std::to_string(row + 1),
                       base::Dict{{"StockName", fund.name}, {"StockCode", listCode(fund.code)}}};
    for (size_t i = 2; i < columns.size(); ++i)
        values.add(fund.FormatValue(int32_t(columns[i]["ColID"].intValue())));
    // Money fund values get no text colours.
    cell.SetValueArray(values);
}

} // namespace

FundModelView::FundModelView(gfx::Rect frame)
    : BondModelView(frame,
                    {TabIndex, ClassID, ObserverName, ModuleName, DefaultMarketTitle, MenuFile,
                     &MarketProcessMarks::fundColumnHeaderMarked},
                    makeColumnArray(ExchangeFunds)) {}

// The header built with the page shows the exchange set and says so, so that choosing an exchange
// market keeps it, and with it the user's sort.
void FundModelView::setUp() {
    BondModelView::setUp();
    m_titleColumn->titleClass = m_curTitleClass;
}

FundModelView::TitleClass FundModelView::titleClassFor(int classID) {
    // Money funds have one class ID and open funds a class range; every other ID is treated as
    // exchange funds.
    if (classID == MoneyFundClassID)
        return MoneyFunds;
    if (classID >= MarketQuotePack::OpenFundFirstClass && classID <= MarketQuotePack::OpenFundLastClass)
        return OpenFunds;
    return ExchangeFunds;
}

base::Array FundModelView::makeColumnArray(TitleClass titleClass) {
    // Every set starts with the number column (ID -1, disabled) and the name column.
    base::Array columns{column("No.", -1, 39, false, "INDEX"), column(" 名称", 9, 91, true, "NAME")};
    if (titleClass == ExchangeFunds) {
        base::Array stocks = BondModelView::makeColumnArray();
        // Copies the bond columns from the third one onward, each set to width 95.
        for (size_t i = 2; i < stocks.size(); ++i) {
            stocks[i].dict()->set("ColWidth", 95);
            columns.add(stocks[i]);
        }
        columns.add(column("委比 ", 26, 95, true));
    } else if (titleClass == OpenFunds) {
        for (base::Value entry : {column("当期日期 ", 601, 89, false), column("最新净值 ", 603, 89, true),
                                  column("累计净值 ", 604, 89, true), column("上期日期 ", 602, 89, false),
                                  column("上期净值 ", 605, 89, false), column("上期累计 ", 606, 89, false),
                                  column("日增长率 ", 607, 89, true), column("周增长率 ", 608, 89, true),
                                  column("月增长率 ", 609, 89, true), column("年增长率 ", 610, 89, true)})
            columns.add(entry);
    } else {
        for (base::Value entry :
             {column("当期日期 ", 601, 140, false), column("万份收益 ", 611, 140, true),
              column("七日收益率 ", 612, 140, true), column("上期日期 ", 602, 140, false),
              column("上期万份收益 ", 613, 140, false), column("上期七日收益率 ", 614, 140, false)})
            columns.add(entry);
    }
    return columns;
}

bool FundModelView::switchTitleClass(TitleClass titleClass) {
    // The current class is always recorded. The result is false when the header already shows that
    // set, so callers keep the existing sort.
    m_curTitleClass = titleClass;
    if (m_titleColumn && m_titleColumn->titleClass == titleClass)
        return false;
    m_columnArray = makeColumnArray(titleClass);
    makeTitleColumn();
    // Stamping the class on the new header makes a repeat call with the same class return false.
    m_titleColumn->titleClass = titleClass;
    return true;
}

base::Ref<ui::TableCell> FundModelView::cellForRow(ui::TableView &table, ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<GeneralCell>(table.dequeueReusableCell(ColumnRowIdentifier));
    if (!cell)
        cell = base::make<GeneralCell>(ui::TableCell::Style::Default, ColumnRowIdentifier,
                                       gfx::Rect{0, 0, bounds().width(), m_tableGenRowHeight});
    // Reset on every use, since a reused cell may still carry another set's format.
    cell->ResetFormatArray(m_columnArray, m_curTitleClass);
    base::Ref<base::Object> record = objectAt(path.row);
    if (auto stock = std::dynamic_pointer_cast<StockQuoteInf>(record)) {
        QuoteRows::fillColumnRow(*cell, path.row, *stock, m_columnArray, false);
        return cell;
    }
    // Stock rows are fully handled by fillColumnRow; fund rows need the striped background set
    // here first.
    QuoteRows::fillBackground(*cell, path.row);
    if (auto open = std::dynamic_pointer_cast<OpenFundQuoteInf>(record))
        fillOpenFundRow(*cell, path.row, *open, m_columnArray);
    else if (auto money = std::dynamic_pointer_cast<CurrencyFundQuoteInf>(record))
        fillMoneyFundRow(*cell, path.row, *money, m_columnArray);
    return cell;
}

void FundModelView::didSelectRow(ui::IndexPath path) {
    base::Ref<base::Object> record = objectAt(path.row);
    auto d = delegate.lock();
    if (!record || !d)
        return;
    std::string code;
    // Any other record type leaves code empty, but the delegate is still called.
    if (auto stock = std::dynamic_pointer_cast<StockQuoteInf>(record))
        code = stock->code;
    else if (auto open = std::dynamic_pointer_cast<OpenFundQuoteInf>(record))
        code = open->code;
    else if (auto money = std::dynamic_pointer_cast<CurrencyFundQuoteInf>(record))
        code = money->code;
    base::Array rows;
    // The whole list goes to the delegate together with the tapped row's index.
    for (int i = 0; i < rowCount(); ++i)
        rows.add(base::Value(objectAt(i)));
    d->ReturnStockCodeMarket(code, ModuleName, path.row, rows);
}

bool FundModelView::getVisibleIndex(int &first, int &count) {
    // Visible rows are reported only while the current screen needs refreshing.
    return needRefreshCurScreen() && MarketTableBaseView::getVisibleIndex(first, count);
}

// A change of column set starts the new list on its own first value column, descending in the
// set's own order code, so that no list asks with a field of another kind; the sort is set before
// the class so that a single request goes out.
base::Opt<void> FundModelView::ReturnSelectedMarket(const base::Value &row) {
    if (switchMarketMenuPopoverController())
        switchMarketMenuPopoverController()->dismiss(true);
    int classID = int(row["CLASS_ID"].intValue());
    SetCurrentSelectedMarketTitle(row["MENU_NAME"].stringValue(), classID);
    if (switchTitleClass(titleClassFor(classID))) {
        quotesData().SetSortID(StartSortID);
        // Exchange lists use 0 for descending and fund lists use 1, matching the reversed status
        // mapping in ClickHeaderAction.
        quotesData().SetSortType(m_curTitleClass == ExchangeFunds ? 0 : 1);
        m_titleColumn->SetSelectedHeader(RiseColumn);
    }
    // Called after the sort fields are set, so that one request carries both the class and the
    // sort.
    resetQuotesClassId(classID);
    if (auto target = parentControllerTarget.lock())
        target->SetCurrMarket(row, curTabIndex);
    return {};
}

base::Opt<void> FundModelView::ClickHeaderAction(GeneralHeaderView &, int column, int status) {
    // The header highlights the tapped column even when that column cannot sort.
    m_titleColumn->SetSelectedHeader(column);
    if (column < 0 || column >= int(m_columnArray.size()))
        return {};
    base::Value entry = m_columnArray[size_t(column)];
    // The number column has an ID but is disabled, so a tap on it sorts nothing.
    if (!entry["Enabled"].boolValue() || entry["ColID"].isNull())
        return {};
    int32_t field = int32_t(entry["ColID"].intValue());
    if (m_curTitleClass == ExchangeFunds)
        resetQuotesSortId(field, status ? 1 : 0);
    else if (m_curTitleClass == OpenFunds)
        resetQuotesSortId(StockInterface::GetOpenFundSortID(field), status ? 0 : 1);
    else
        resetQuotesSortId(StockInterface::GetCurrFundSortID(field), status ? 0 : 1);
    return {};
}
