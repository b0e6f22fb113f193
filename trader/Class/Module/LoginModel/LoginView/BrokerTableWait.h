#pragma once

#include "base/NotificationCenter.h"
#include "base/Object.h"
#include "base/Timer.h"

#include <functional>
#include <string>

// The wait for the broker table, which only the quote link brings. The link drops a request made
// while it is down, and the one it carries when it goes, without a word to the requester; so the
// broker chooser and the login form, which both ask for the table, wait through this instead. A
// request made while the link is down fails at once; one that brings no table within the time-out
// fails then; the owner tells the user and stops its indicator. When the link comes back during a
// wait (which lost the request) or after a failed one, the owner is asked to send the request again;
// the time-out of a wait under way stands, so that a link that keeps failing ends the wait too.
class BrokerTableWait : public base::Object {
public:
    static constexpr double kTimeout = 15;
    static constexpr const char *kLinkDownText =
        "行情连接已断开，暂时无法获取券商列表！连接恢复后将自动重新获取。";
    static constexpr const char *kTimeoutText = "获取券商列表超时，请稍后重试！";

    // `askAgain` sends the request again; `failed` ends the owner's wait with the text to tell.
    BrokerTableWait(std::function<void()> askAgain, std::function<void(const std::string &)> failed);
    ~BrokerTableWait() override;
    void setUp() override;

    // The request has just been handed to the quote link.
    void sent();
    // The table arrived: nothing left to wait for or to ask again.
    void arrived();

private:
    void linkChanged(const base::Notification &notification);
    void timedOut();
    void fail(const std::string &text);
    void stopTimer();

    std::function<void()> m_askAgain;
    std::function<void(const std::string &)> m_failed;
    base::Ref<base::Timer> m_timer;
    // A wait failed: the link's return asks again.
    bool m_askOnReturn = false;
};
