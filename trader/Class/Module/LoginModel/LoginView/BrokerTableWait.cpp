/*
 * Keeps the single time-out and link watch behind a broker-table request. sent starts a timer
 * unless one is running, and arrived clears both the timer and the re-ask mark. A quote-link
 * notification that reports the link up re-asks through the owner's callback, but only while a
 * wait runs or a failed one is remembered. A failure, by time-out or a down link, stops the timer,
 * sets m_askOnReturn and passes the text to the owner.
 */
#include "Class/Module/LoginModel/LoginView/BrokerTableWait.h"

#include "DataBase/DataBase.h"

BrokerTableWait::BrokerTableWait(std::function<void()> askAgain,
                                 std::function<void(const std::string &)> failed)
    : m_askAgain(std::move(askAgain)), m_failed(std::move(failed)) {}

BrokerTableWait::~BrokerTableWait() {
    // The observer is registered against this object in setUp, so it is removed here along with
    // the timer.
    base::NotificationCenter::shared().removeObserver(this);
    stopTimer();
}

void BrokerTableWait::setUp() {
    base::Weak<BrokerTableWait> weak = weakSelf<BrokerTableWait>();
    // The block holds the wait weakly, so a notification that arrives after the owner dropped it
    // does nothing.
    base::NotificationCenter::shared().addObserver(weak, DataBase::CommonNotify,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           alive->linkChanged(n);
                                                   });
}

void BrokerTableWait::sent() {
    if (!DataBase::sharedDataBase()->isHQConnected()) {
        fail(kLinkDownText);
        return;
    }
    // For example, sent at 0 s and again at 10 s after the link returned: the first timer stands
    // and the wait still fails at 15 s.
    if (m_timer)
        return;
    base::Weak<BrokerTableWait> weak = weakSelf<BrokerTableWait>();
    m_timer =
        base::Timer::scheduled(kTimeout, false, base::Action("brokerTableTimeout", [weak](base::Object *) {
                                   if (auto alive = weak.lock())
                                       alive->timedOut();
                               }));
}

void BrokerTableWait::arrived() {
    stopTimer();
    m_askOnReturn = false;
}

// Only a link that came back is news: the request it carried, if any, went with the old one.
void BrokerTableWait::linkChanged(const base::Notification &notification) {
    if (!notification.userInfo.get("HQConnectStatus").boolValue() || !(m_timer || m_askOnReturn))
        return;
    // Cleared before the callback, so a re-send that fails at once can set it again.
    m_askOnReturn = false;
    m_askAgain();
}

void BrokerTableWait::timedOut() {
    // The timer has fired, so it is dropped before fail's stopTimer. The text follows the link's
    // state at that moment.
    m_timer = nullptr;
    fail(DataBase::sharedDataBase()->isHQConnected() ? kTimeoutText : kLinkDownText);
}

void BrokerTableWait::fail(const std::string &text) {
    stopTimer();
    m_askOnReturn = true;
    m_failed(text);
}

void BrokerTableWait::stopTimer() {
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->invalidate();
}
