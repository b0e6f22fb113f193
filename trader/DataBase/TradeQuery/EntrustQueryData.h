#pragma once

#include "DataBase/TradeQuery/TradePageQueryDataBase.h"

#include <set>

// What the order panels hear; every operation optional.
class EntrustQueryDataDelegate {
public:
    virtual ~EntrustQueryDataDelegate() = default;
    virtual base::Opt<void> UpdateEntrustArray(const std::optional<base::Array> &rows,
                                               const std::string &pageInfo, int reqType) {
        (void)rows, (void)pageInfo, (void)reqType;
        return base::notImplemented;
    }
    // A cancel was accepted: the list is to be asked for again.
    virtual base::Opt<void> RefreshEntrustTableView() { return base::notImplemented; }
    virtual base::Opt<void> StartWaitingAlert() { return base::notImplemented; }
    virtual base::Opt<void> StopWaitingAlert() { return base::notImplemented; }
};

// Today's orders (11134), the cancelable ones (11132) or those of a date range (11136), paged; and
// the cancel of an order (11114). An accepted cancel asks the delegate to refresh the list and tips
// the server's "1208" text, "撤单已提交！" without one; a refused cancel tips the server's reason; a
// cancel whose answer is lost says that its outcome is unknown (no answer came, or the result could
// not be confirmed) and sends the user to the orders.
// An order is cancelled once: while its cancel is unanswered (whoever sent it) or after this
// object saw it accepted, another cancel of it sends nothing. An accepted cancel is not yet a carried
// out one (the exchange may refuse cancels for a while): a list received after the acceptance that
// still shows the order cancelable lets it be cancelled again. The answers are told also after the
// panel has gone.
class EntrustQueryData : public TradePageQueryDataBase {
public:
    static constexpr const char *kCancelSent = "撤单已提交！";
    static constexpr const char *kQueryFailedText = "委托查询失败";
    // The advice for a cancel whose answer never came, and for one whose reply came but could not be
    // read or did not prove itself the answer.
    static constexpr const char *kCancelUnknown =
        "撤单未得到应答，结果未知，请查询当日委托，确认是否已撤单。";
    static constexpr const char *kCancelUnconfirmed = "无法确认撤单结果，请查询当日委托，确认是否已撤单。";
    // Why a cancel of an order sends nothing now.
    static constexpr const char *kCancelAwaited = "该委托的撤单尚未收到答复，请稍候。";
    static constexpr const char *kCancelAccepted = "该委托已提交撤单，请等待委托列表刷新后再试。";

    using TradePageQueryDataBase::TradePageQueryDataBase;

    void SearchEntrust(const std::string &startDate, const std::string &endDate) {
        SearchData(startDate, endDate);
    }
    void SearchCanDisentrust() { SearchData3(); }
    // Cancels the order of a row of the order list; false, sending nothing, while that order is
    // being cancelled.
    bool reqDisEntrust(const base::Dict &row);
    bool isCancelling(const std::string &entrustNo) const { return whyNoCancel(entrustNo).has_value(); }
    // Why the order cannot be cancelled now (kCancelAwaited, kCancelAccepted); none when it can.
    std::optional<std::string> whyNoCancel(const std::string &entrustNo) const;
    int getCurrentReqType() const;

    base::Opt<void> OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                   const std::optional<base::Dict> &params) override;

    void setDelegate(base::Weak<EntrustQueryDataDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    void reqTodayList(int start, int count) override;
    void reqHistoryList(int start, int count) override;
    void reqList3(int start, int count) override;
    void QueryBegin() override;
    void QueryEnd() override;
    void UpdateViewWithArray(const std::optional<base::Array> &rows, const std::string &pageInfo) override;
    const char *failedText() const override { return kQueryFailedText; }

private:
    class CancelWatch;
    void cancelAccepted(const std::string &entrustNo);
    // A list as the broker has it now: its cancelable orders may be cancelled again.
    void forgetCancelsStillOpen(int reqType, const TradeRspData &rsp);

    base::Weak<EntrustQueryDataDelegate> m_delegate;
    std::set<std::string> m_acceptedCancels;
};
