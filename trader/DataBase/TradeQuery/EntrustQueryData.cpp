/*
 * Pages the order lists and cancels single orders, following each cancel from its sending to its
 * answer. The query type picks the request builder (today, history or cancelable list) and the
 * function id reported to the delegate. Replies to the three list functions go to the paging base
 * through ProcRspData. A cancel is a CancelWatch: while one for an order is outstanding, or after
 * its acceptance is recorded in m_acceptedCancels, whyNoCancel blocks another cancel of that
 * order. A later list still showing the order cancelable removes it from the set again. The
 * delegate is held weakly, and each call is skipped once it is gone.
 */
#include "DataBase/TradeQuery/EntrustQueryData.h"

#include "DataBase/TradeQuery/TradeRequestWatch.h"

#include "Common/Util.h"

// One cancel, from its sending to its answer.
class EntrustQueryData::CancelWatch : public TradeRequestWatch {
public:
    // The order data is held weakly, so the answer's tip still shows after the panel has gone;
    // only the recording and the refresh are skipped then.
    CancelWatch(std::string entrustNo, base::Weak<EntrustQueryData> orders)
        : entrustNo(std::move(entrustNo)), m_orders(std::move(orders)) {}

    const std::string entrustNo;

protected:
    void answered(const TradeRspData &rsp) override {
        std::optional<base::Dict> info = rsp.getRspInfoInArray();
        // The server's "1208" text from the reply info when it has one, else kCancelSent.
        std::string text = info && info->has("1208") ? info->get("1208").stringValue() : kCancelSent;
        if (auto orders = m_orders.lock())
            orders->cancelAccepted(entrustNo);
        Util::ShowTipBox(text);
    }
    void refused(const std::string &reason) override { Util::ShowTipBox(failureText("撤单失败", reason)); }
    // A reply that came but could not be read or prove itself the answer says no more than none.
    void lost() override {
        // A reply that came but could not be read gets kCancelUnconfirmed; any other loss gets
        // kCancelUnknown.
        bool unreadable = loss() == TradeRspData::Loss::Unreadable;
        Util::ShowInfoBox(withUnprovenReason(unreadable ? kCancelUnconfirmed : kCancelUnknown));
    }

private:
    base::Weak<EntrustQueryData> m_orders;
};

// Maps the paging base's query type to the function id passed to the delegate; 0 before any
// search.
int EntrustQueryData::getCurrentReqType() const {
    switch (queryType()) {
    case kToday:
        return TradeNetDataCenter::kEntrustList;
    case kHistory:
        return TradeNetDataCenter::kHistoryEntrustList;
    case kList3:
        return TradeNetDataCenter::kCanDisentrustList;
    default:
        return 0;
    }
}

bool EntrustQueryData::reqDisEntrust(const base::Dict &row) {
    std::string entrustNo = row.get("1042").stringValue();
    // Covers both a cancel still outstanding and one already accepted.
    if (isCancelling(entrustNo))
        return false;
    // weakSelf keeps the watch from holding this object alive.
    auto watch = base::make<CancelWatch>(entrustNo, weakSelf<EntrustQueryData>());
    watch->send([&](const TradeRequester &requester) {
        netData()->RequestDisentrust(requester, row.get("1036").stringValue(), row.get("1037").stringValue(),
                                     row.get("1026").stringValue(), entrustNo, row.get("1019").stringValue(),
                                     row.get("1003").stringValue());
    });
    return true;
}

std::optional<std::string> EntrustQueryData::whyNoCancel(const std::string &entrustNo) const {
    // Searches every outstanding CancelWatch, not only this object's, so a cancel sent from
    // another panel also blocks. An awaited cancel is reported before an accepted one.
    if (TradeRequestWatch::outstanding<CancelWatch>(
            [&](const CancelWatch &watch) { return watch.entrustNo == entrustNo; }))
        return kCancelAwaited;
    if (m_acceptedCancels.count(entrustNo))
        return kCancelAccepted;
    return std::nullopt;
}

void EntrustQueryData::cancelAccepted(const std::string &entrustNo) {
    m_acceptedCancels.insert(entrustNo);
    if (auto delegate = m_delegate.lock())
        delegate->RefreshEntrustTableView();
}

// The connection answers one request at a time, in order: a list that arrives after a cancel's
// acceptance was made by the broker after it, whatever search it belongs to.
void EntrustQueryData::forgetCancelsStillOpen(int reqType, const TradeRspData &rsp) {
    // A failed reply, or no accepted cancels, leaves nothing to forget.
    if (!rsp.successRsp() || m_acceptedCancels.empty())
        return;
    for (const base::Value &row : rsp.getRspArray().value_or(base::Array())) {
        const base::Dict *fields = row.dict();
        if (!fields)
            continue;
        // On the cancelable list every row counts; on today's list only rows whose "1214" is "1".
        // Example: accepted {A, B}, today's list shows A with "1" and B with "0": A is erased and
        // can be cancelled again, B stays blocked.
        bool cancelable =
            reqType == TradeNetDataCenter::kCanDisentrustList || fields->get("1214").stringValue() == "1";
        if (cancelable)
            m_acceptedCancels.erase(fields->get("1042").stringValue());
    }
}

base::Opt<void> EntrustQueryData::OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                                 const std::optional<base::Dict> &params) {
    switch (reqType) {
    case TradeNetDataCenter::kCanDisentrustList:
    case TradeNetDataCenter::kEntrustList:
        forgetCancelsStillOpen(reqType, *rspData);
        ProcRspData(*rspData, params);
        break;
    // History lists do not clear accepted cancels.
    case TradeNetDataCenter::kHistoryEntrustList:
        ProcRspData(*rspData, params);
        break;
    default:
        break;
    }
    // Replies to other functions are ignored.
    return {};
}

void EntrustQueryData::reqTodayList(int start, int count) {
    netData()->RequestEntrustList(observerName(), false, start, count, searchTag());
}

void EntrustQueryData::reqHistoryList(int start, int count) {
    // Missing dates are sent as empty strings.
    netData()->RequestHistoryEntrustList(observerName(), currentStartDate().value_or(""),
                                         currentEndDate().value_or(""), start, count, searchTag());
}

void EntrustQueryData::reqList3(int start, int count) {
    // The same builder as today's list, with the flag set for the cancelable orders.
    netData()->RequestEntrustList(observerName(), true, start, count, searchTag());
}

// The base's bookkeeping runs first, then the waiting alert starts.
void EntrustQueryData::QueryBegin() {
    TradePageQueryDataBase::QueryBegin();
    if (auto delegate = m_delegate.lock())
        delegate->StartWaitingAlert();
}

void EntrustQueryData::QueryEnd() {
    TradePageQueryDataBase::QueryEnd();
    if (auto delegate = m_delegate.lock())
        delegate->StopWaitingAlert();
}

void EntrustQueryData::UpdateViewWithArray(const std::optional<base::Array> &rows,
                                           const std::string &pageInfo) {
    // Passes the current function id so the delegate knows which list the rows belong to.
    if (auto delegate = m_delegate.lock())
        delegate->UpdateEntrustArray(rows, pageInfo, getCurrentReqType());
}
