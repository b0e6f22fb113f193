#include "DataBase/TradeQuery/TradeDataLayerBase.h"

#include "Common/Util.h"

TradeDataLayerBase::~TradeDataLayerBase() {
    base::NotificationCenter::shared().removeObserver(this);
}

void TradeDataLayerBase::observe() {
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

void TradeDataLayerBase::ShowFailureTip(const std::string &reason) {
    if (!reason.empty())
        Util::ShowTipBox(reason);
}

std::string TradeDataLayerBase::failureText(const std::string &what, const std::string &reason) {
    return reason.empty() ? what : what + "：" + reason;
}

base::Ref<TradeNetDataCenter> TradeDataLayerBase::netData() {
    return TradeDataBase::sharedTradeDataBase()->IO_TradeNetData();
}
