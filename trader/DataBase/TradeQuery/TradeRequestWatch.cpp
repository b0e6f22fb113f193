/*
 * Tracks one order request through the connection: it sends the request as its own requester, then
 * turns the reply into exactly one of answered, lost or refused.
 */
#include "DataBase/TradeQuery/TradeRequestWatch.h"

#include <algorithm>

// The result is true only when a record in the connection's queue has this watch as its delegate
// object.
bool TradeRequestWatch::send(const std::function<void(const TradeRequester &)> &build) {
    build(self<base::Object>());
    const auto &queue = TradeDataBase::sharedTradeDataBase()->m_RequestGroups();
    return std::any_of(queue.begin(), queue.end(), [this](const TradeRequestRecord &record) {
        auto object = std::get_if<base::Ref<base::Object>>(&record.delegate);
        return object && object->get() == this;
    });
}

base::Opt<void> TradeRequestWatch::OnTradeDataRsp(int, const base::Ref<TradeRspData> &rspData,
                                                  const std::optional<base::Dict> &) {
    if (!rspData)
        return {};
    if (rspData->successRsp()) {
        answered(*rspData);
        return {};
    }
    // The lost case is tested before refusal, so a lost reply's text is never reported as a
    // refusal. The stored loss and reason are set before lost() so that it can read them.
    if (rspData->answerLost()) {
        m_loss = rspData->loss();
        m_unprovenReason = rspData->unprovenReason();
        lost();
        return {};
    }
    refused(rspData->getRspErrMsg().value_or(""));
    return {};
}

std::string TradeRequestWatch::withUnprovenReason(const std::string &advice) const {
    // An empty reason leaves the advice unchanged.
    return m_unprovenReason.empty() ? advice : advice + "\n" + kUnprovenReasonLabel + m_unprovenReason;
}
