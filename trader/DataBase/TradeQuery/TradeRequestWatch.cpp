#include "DataBase/TradeQuery/TradeRequestWatch.h"

#include "DataBase/WT/TradeNetCodec.h"

#include <algorithm>

bool TradeRequestWatch::answerLost(const std::string &reason) {
    return reason == TradeDataBase::kDisconnectedText || reason == TradeNetCodec::kUnreadableReply;
}

bool TradeRequestWatch::send(const std::function<void(const TradeRequester &)> &build) {
    build(self<base::Object>());
    const auto &queue = TradeDataBase::sharedTradeDataBase()->m_RequestGroups();
    m_left = std::any_of(queue.begin(), queue.end(), [this](const TradeRequestRecord &record) {
        auto object = std::get_if<base::Ref<base::Object>>(&record.delegate);
        return object && object->get() == this;
    });
    return m_left;
}

base::Opt<void> TradeRequestWatch::OnTradeDataRsp(int, const base::Ref<TradeRspData> &rspData,
                                                  const std::optional<base::Dict> &) {
    if (!rspData)
        return {};
    if (rspData->successRsp()) {
        answered(*rspData);
        return {};
    }
    // Once queued, the request may have reached the gateway: the connection's end or an unreadable
    // reply says nothing of what the gateway did with it.
    std::string reason = rspData->getRspErrMsg().value_or("");
    if (m_left && answerLost(reason))
        lost();
    else
        refused(reason);
    return {};
}
