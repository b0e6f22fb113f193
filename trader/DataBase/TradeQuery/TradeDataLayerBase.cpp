/*
 * Ties a data object to its notification name: observe registers a handler under that name, and
 * each notification is passed through TradeDataBase::ProcRecvNotify with this object as its
 * delegate. The destructor removes the registration.
 */
#include "DataBase/TradeQuery/TradeDataLayerBase.h"

#include "Common/Util.h"

#include <algorithm>

TradeDataLayerBase::~TradeDataLayerBase() {
    base::NotificationCenter::shared().removeObserver(this);
}

void TradeDataLayerBase::observe() {
    // The handler captures a weak reference, so a notification arriving after destruction does
    // nothing.
    base::Weak<TradeDataLayerBase> weak = weakSelf<TradeDataLayerBase>();
    base::NotificationCenter::shared().addObserver(weak, m_observerName,
                                                   [weak](const base::Notification &notification) {
                                                       if (auto self = weak.lock())
                                                           self->TradePageQueryNotify(notification);
                                                   });
}

void TradeDataLayerBase::TradePageQueryNotify(const base::Notification &notification) {
    TradeDataBase::ProcRecvNotify(notification, *this);
}

void TradeDataLayerBase::ShowFailureTip(const std::string &what, const std::string &reason) {
    Util::ShowTipBox(failureText(what, reason));
}

bool TradeDataLayerBase::connectionHolds(const std::string &requesterName, int funcID) {
    const auto &queue = TradeDataBase::sharedTradeDataBase()->m_RequestGroups();
    // A queued record matches when its function id is equal and its delegate is a name, not
    // another alternative, equal to requesterName.
    return std::any_of(queue.begin(), queue.end(), [&](const TradeRequestRecord &record) {
        auto name = std::get_if<std::string>(&record.delegate);
        return record.funcID == funcID && name && *name == requesterName;
    });
}

std::string TradeDataLayerBase::failureText(const std::string &what, const std::string &reason) {
    // Example: "撤单失败" with an empty reason gives "撤单失败" alone.
    return reason.empty() ? what : what + "：" + reason;
}

base::Ref<TradeNetDataCenter> TradeDataLayerBase::netData() {
    return TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
}
