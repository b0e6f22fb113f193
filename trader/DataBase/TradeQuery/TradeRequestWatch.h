#pragma once

#include "DataBase/TradeDataBase/TradeDataBase.h"

#include "base/Object.h"

#include <functional>
#include <string>

// A request that places or cancels an order, kept with the request rather than with the screen
// that made it: the watch is the request's requester, so the connection holds it until the request
// is answered, and the connection's queue tells whether such a request is still unanswered, whoever
// made it and whether that screen is still there.
//
// Its end is one of three: the gateway's answer (a success, or a refusal with the gateway's
// reason, possibly empty); a refusal before the request left (no session, input the builder
// refused, no connection: the reason says why); or a lost answer: the connection ended or gave up
// while the request was queued or in flight, or the reply could not be read or classified. The
// connection marks a lost answer and why it was lost (TradeRspData::loss), so no reason's text
// decides it. Nobody knows the outcome of a lost answer, so it is never reported as a failure; a
// reason its reply gave without proving itself the answer is shown beside the advice, never as the
// outcome (withUnprovenReason).
class TradeRequestWatch : public base::Object, public TradeDataDelegate {
public:
    // Opens the line that shows a lost reply's unproven reason below the advice.
    static constexpr const char *kUnprovenReasonLabel = "未经验证的应答：";

    // Runs the builder with this watch as the requester; false when the request was refused before
    // it left, whose refusal then comes on a later pass.
    bool send(const std::function<void(const TradeRequester &)> &build);

    // The first watch of type T that `match` accepts among the connection's unanswered requests.
    template <class T> static base::Ref<T> held(const std::function<bool(const T &)> &match) {
        for (const TradeRequestRecord &record : TradeDataBase::sharedTradeDataBase()->m_RequestGroups()) {
            auto object = std::get_if<base::Ref<base::Object>>(&record.delegate);
            auto watch = object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
            if (watch && match(*watch))
                return watch;
        }
        return nullptr;
    }
    // Whether the connection holds an unanswered request whose watch is a T that `match` accepts.
    template <class T> static bool outstanding(const std::function<bool(const T &)> &match) {
        return held<T>(match) != nullptr;
    }

    base::Opt<void> OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                   const std::optional<base::Dict> &params) final;

protected:
    // Each is called once, for the request's one end.
    virtual void answered(const TradeRspData &rsp) = 0;
    // The gateway's reason, or the connection's for a request that never left; possibly empty, so
    // the text shown must name the request by itself.
    virtual void refused(const std::string &reason) = 0;
    virtual void lost() = 0;

    // Why the answer was lost, while lost() runs.
    TradeRspData::Loss loss() const { return m_loss; }
    // The advice, then, on a line of its own, the reason the lost reply gave without proving itself
    // the answer ("未经验证的应答：资金不足"); the advice alone when it gave none.
    std::string withUnprovenReason(const std::string &advice) const;

private:
    TradeRspData::Loss m_loss = TradeRspData::Loss::None;
    std::string m_unprovenReason;
};
