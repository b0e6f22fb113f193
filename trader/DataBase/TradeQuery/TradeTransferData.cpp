/*
 * Bank transfer screen data. The bank list, funds, bank balance and transfer requests are single
 * calls whose replies OnTradeDataRsp hands to the matching Proc method, and each Proc method
 * informs the weakly held delegate if it is still alive. The transfer history runs through the
 * inherited paging, with the bank and currency kept in m_searchParams. Both the today and history
 * requests send the same list request over the current date range.
 */
#include "DataBase/TradeQuery/TradeTransferData.h"

#include "Common/Util.h"

namespace {

std::string errText(const TradeRspData &rsp) {
    return rsp.getRspErrMsg().value_or("");
}

} // namespace

// getSelectedCurrencyIndex matches these KeyValue codes. For example, currency 2 is found at index
// 2.
TradeTransferData::TradeTransferData(std::string observerName)
    : TradePageQueryDataBase(std::move(observerName)),
      m_currencyArray{base::Dict{{"KeyName", "人民币"}, {"KeyValue", 0}},
                      base::Dict{{"KeyName", "美元"}, {"KeyValue", 1}},
                      base::Dict{{"KeyName", "港元"}, {"KeyValue", 2}}} {}

void TradeTransferData::reqBankList() {
    netData()->RequestBankList(observerName());
}

void TradeTransferData::reqMoneyList() {
    // The flag stays false until a funds reply succeeds.
    m_isGetQueryMoneyRsp = false;
    netData()->RequestMoneyList(observerName());
}

void TradeTransferData::reqBankBalance(const std::string &bankCode, const std::string &moneyPsw,
                                       const std::string &bankPsw, int currencyType) {
    netData()->RequestBankBalance(observerName(), bankCode, moneyPsw, bankPsw, currencyType);
}

void TradeTransferData::reqTransfer(const TradeRequester &requester, int transferType,
                                    const std::string &bankCode, const std::string &moneyPsw,
                                    const std::string &bankPsw, const std::string &transferMoney,
                                    int currencyType) {
    netData()->RequestTransfer(requester, transferType, bankCode, moneyPsw, bankPsw, transferMoney,
                               currencyType);
}

void TradeTransferData::reqTodayList(int start, int count, const base::Dict &params) {
    // Today's list uses the same request as the history, over the current start and end dates.
    reqHistoryList(start, count, params);
}

// The params argument is ignored. The bank and currency come from m_searchParams, and searchTag
// stamps the request with this search's generation.
void TradeTransferData::reqHistoryList(int start, int count, const base::Dict &) {
    netData()->RequestTransferList(observerName(), currentStartDate().value_or(""),
                                   currentEndDate().value_or(""), start, count,
                                   m_searchParams.get("bankCode").stringValue(),
                                   m_searchParams.get("currency").stringValue(), searchTag());
}

int TradeTransferData::SearchTransfer(const std::string &startDate, const std::string &endDate,
                                      const base::Dict &params) {
    // The new params are set before SearchData because the first page request reads them in
    // reqHistoryList. A refused search (-1) restores the old ones, so later pages keep the earlier
    // search's choices.
    base::Dict kept = m_searchParams;
    m_searchParams = base::Dict{{"bankCode", params.get("bankCode")}, {"currency", params.get("currency")}};
    int type = SearchData(startDate, endDate, m_searchParams);
    if (type < 0)
        m_searchParams = kept;
    return type;
}

std::string TradeTransferData::getAvailableMoney(int currency) const {
    if (!m_moneyArray)
        return kQuerying;
    // For example, currency 1 matches the first row whose "1028" text is "1".
    for (const base::Value &row : *m_moneyArray) {
        const base::Dict *fields = row.dict();
        const base::Value *code = fields ? fields->find("1028") : nullptr;
        if (!code || code->stringValue() != std::to_string(currency))
            continue;
        const base::Value *money = fields->find("1078");
        return money ? money->stringValue() : kNoValue;
    }
    return kNoValue;
}

int TradeTransferData::getSelectedBankIndex(const base::Array &banks, const std::string &bankCode) {
    // The result is -1 when no row has a "1186" text equal to bankCode.
    for (size_t i = 0; i < banks.size(); ++i)
        if (const base::Dict *row = banks[i].dict();
            row && row->has("1186") && row->get("1186").stringValue() == bankCode)
            return int(i);
    return -1;
}

int TradeTransferData::getSelectedCurrencyIndex(const base::Array &currencies, int currencyType) {
    for (size_t i = 0; i < currencies.size(); ++i) {
        const base::Dict *row = currencies[i].dict();
        const base::Value *value = row ? row->find("KeyValue") : nullptr;
        // Only a numeric KeyValue can match.
        if (value && value->isNumber() && value->intValue() == currencyType)
            return int(i);
    }
    return -1;
}

base::Opt<void> TradeTransferData::OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                                  const std::optional<base::Dict> &params) {
    // Transfer history replies go to the paging code, and request types not listed here are
    // ignored.
    switch (reqType) {
    case TradeNetDataCenter::kMoneyList:
        ProcMoneyList(*rspData);
        break;
    case TradeNetDataCenter::kTransfer:
        ProcTransfer(*rspData);
        break;
    case TradeNetDataCenter::kTransferList:
        ProcRspData(*rspData, params);
        break;
    case TradeNetDataCenter::kBankBalance:
        ProcBankBalance(*rspData, params);
        break;
    case TradeNetDataCenter::kBankList:
        ProcBankList(*rspData);
        break;
    default:
        break;
    }
    return {};
}

void TradeTransferData::ProcBankList(const TradeRspData &rsp) {
    if (!rsp.successRsp())
        Util::ShowInfoBox(failureText(kBanksFailed, errText(rsp)));
    // A failed list still ends the shown view's wait: it then has no banks to offer.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (rsp.successRsp())
        delegate->UpdateBankArray(netData()->IO_TransferBankArray().deepCopy(), false, errText(rsp));
    else
        delegate->UpdateBankArray(base::Array(), true, errText(rsp));
}

void TradeTransferData::ProcMoneyList(const TradeRspData &rsp) {
    // A failed reply leaves no table, so getAvailableMoney answers "查询中..." again.
    m_moneyArray.reset();
    if (rsp.successRsp()) {
        m_isGetQueryMoneyRsp = true;
        if (std::optional<base::Array> rows = rsp.getRspArray())
            m_moneyArray = rows->deepCopy();
    }
    if (auto delegate = m_delegate.lock())
        delegate->UpdateMoneyArray(m_moneyArray, !rsp.successRsp(), errText(rsp));
}

void TradeTransferData::ProcBankBalance(const TradeRspData &rsp, const std::optional<base::Dict> &params) {
    std::optional<std::string> balance;
    // There is a balance only on success with "1194" present. Otherwise the delegate gets nullopt.
    if (rsp.successRsp())
        if (std::optional<base::Dict> info = rsp.getRspInfoInArray(); info && info->has("1194"))
            balance = info->get("1194").stringValue();
    if (auto delegate = m_delegate.lock())
        delegate->UpdateBankBalance(balance, !rsp.successRsp(), errText(rsp), params.value_or(base::Dict()));
}

void TradeTransferData::ProcTransfer(const TradeRspData &rsp) {
    if (auto delegate = m_delegate.lock())
        delegate->UpdateTransfer(!rsp.successRsp(), errText(rsp));
}

void TradeTransferData::QueryBegin() {
    // The querying flag is changed before the delegate's alert starts.
    TradePageQueryDataBase::QueryBegin();
    if (auto delegate = m_delegate.lock())
        delegate->StartWaitingAlert();
}

void TradeTransferData::QueryEnd() {
    // The querying flag is changed before the delegate's alert stops.
    TradePageQueryDataBase::QueryEnd();
    if (auto delegate = m_delegate.lock())
        delegate->StopWaitingAlert();
}

void TradeTransferData::UpdateViewWithArray(const std::optional<base::Array> &rows,
                                            const std::string &pageInfo) {
    // With no delegate alive, the page is computed but not shown.
    if (auto delegate = m_delegate.lock())
        delegate->UpdateTransferArray(rows, pageInfo);
}
