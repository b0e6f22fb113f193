#pragma once

#include "DataBase/TradeDataBase/TradeDataBase.h"

#include "base/Object.h"

#include <string>

// A trade data object addressed by a notification name: it passes its name to every request
// builder as the requester, and turns the notifications posted under that name back into
// OnTradeDataRsp. Made through create<T>(name), which starts the observation; the object stops
// observing when it goes.
class TradeDataLayerBase : public base::Object, public TradeDataDelegate {
public:
    template <class T> static base::Ref<T> create(const std::string &observerName) {
        auto object = base::make<T>(observerName);
        object->observe();
        return object;
    }

    explicit TradeDataLayerBase(std::string observerName) : m_observerName(std::move(observerName)) {}
    ~TradeDataLayerBase() override;
    TradeDataLayerBase(const TradeDataLayerBase &) = delete;
    TradeDataLayerBase &operator=(const TradeDataLayerBase &) = delete;

    const std::string &observerName() const { return m_observerName; }
    void TradePageQueryNotify(const base::Notification &notification);
    // A failure as a passing tip in failureText's wording.
    static void ShowFailureTip(const std::string &what, const std::string &reason);
    // Whether the trade connection holds, queued or in flight, a request of the function whose
    // answer goes to the notification name: its answer is still to come, whoever sent it.
    static bool connectionHolds(const std::string &requesterName, int funcID);
    // "委托失败：资金不足": what failed, then the reason when there is one, so that a failure
    // without a reason still says what failed and one with a reason says what it is the reason for.
    // Every panel words its refusals through this one helper.
    static std::string failureText(const std::string &what, const std::string &reason);

protected:
    // The requests' builders, on the process-wide trade connection.
    static base::Ref<TradeNetDataCenter> netData();

private:
    void observe();

    std::string m_observerName;
};
