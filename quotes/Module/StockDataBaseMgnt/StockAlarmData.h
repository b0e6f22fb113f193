#pragma once

#include "DataBase/NetData/NetDataCenter.h"
#include "DataBase/NetData/StockAlarmInfo.h"
#include "DataBase/NetData/StockQuoteInf.h"
#include "base/NotificationCenter.h"
#include "base/Object.h"
#include "base/Timer.h"
#include "base/Value.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// The alarm requests, by what they ask.
enum class AlarmRequest { Add, Delete, History, Current, Modify };

// Why a request ends without an answer from the server: never sent, as the quote link was down;
// or sent and its answer lost (the link went while it was out, or the reply could not be read,
// was cut short or gave a result this client does not know), so that whether the server acted on
// it is unknown.
enum class AlarmUnanswered { NotSent, Lost };

// What the alarm screens implement; every operation is optional. Every request ends in exactly one
// of them: its success, its failure, or `updateAlarmUnanswered`. Failure messages are the
// server's: empty for a refusal without a reason, absent for an error notice or a demand to verify
// again.
class StockAlarmDataDelegate {
public:
    using Message = std::optional<std::string>;
    virtual ~StockAlarmDataDelegate() = default;
    virtual base::Opt<void> updateCurrentAlarmArray(const base::Array &alarms) { return none(alarms); }
    virtual base::Opt<void> updateCurrentAlarmFail(const Message &message) { return none(message); }
    virtual base::Opt<void> updateHistoryAlarmArray(const base::Array &alarms) { return none(alarms); }
    virtual base::Opt<void> updateHistoryAlarmFail(const Message &message) { return none(message); }
    virtual base::Opt<void> updateAddAlarmSuccess() { return base::notImplemented; }
    virtual base::Opt<void> updateAddAlarmFail(const Message &message) { return none(message); }
    virtual base::Opt<void> updateModifyAlarmSuccess() { return base::notImplemented; }
    virtual base::Opt<void> updateModifyAlarmFail(const Message &message) { return none(message); }
    virtual base::Opt<void> updateDeleteAlarmSuccess() { return base::notImplemented; }
    virtual base::Opt<void> updateDeleteAlarmFail(const Message &message) { return none(message); }
    virtual base::Opt<void> updateStockQuoteDict(const base::Dict &quote) { return none(quote); }
    virtual base::Opt<void> updateAlarmUnanswered(AlarmRequest request, AlarmUnanswered why) {
        (void)request, (void)why;
        return base::notImplemented;
    }

private:
    template <class T> static base::Opt<void> none(const T &) { return base::notImplemented; }
};

// Between the price-alarm screens and the server's alarm messages: turns the edit screen's
// dictionaries into alarm requests, the replies into display dictionaries, and fetches the quote
// the edit screen shows. Requests go out and replies come back under a notification name of this
// data source's own, made from the screen's: the replies to an earlier screen's requests never
// reach a later one made for the same screen.
//
// It keeps its alarm requests that await their answer, each with the parameters its reply or
// failure comes back with, so that every outcome ends the request that asked, and a reply the
// parser could make nothing of still ends its own. A list of one kind is not asked for again while
// it is on its way. A request is not sent while the quote link is down; one whose link goes, or is
// replaced by a new one, or that the coordinator reports failed, is lost; while any is out the link
// is checked every `LinkCheckInterval` seconds, and one that nothing on the link can answer any
// more is lost.
//
// An add whose answer was lost may have been kept by the server. The next add first reads the
// server's list: when that holds the alarm this add asks for, the add is reported done, nothing
// sent again; when it holds the earlier alarm instead, that alarm is changed to this one (a modify,
// whose outcome is the add's), so that the user's change leaves one alarm, not two; otherwise the
// add goes out. A change of that kind refused, or whose answer is lost, leaves that alarm for the
// next add to change in turn. Should the list hold the earlier alarm more than once (the user had
// set it before), the one the server made last is taken.
class StockAlarmData : public base::Object, public DataPoolDelegate {
public:
    static constexpr int AlarmType = 3001;
    static constexpr int BaseInfoType = 2939;
    static constexpr int DynamicInfoType = 2940;
    static constexpr double LinkCheckInterval = 0.5;
    static constexpr const char *Permanent = "永久";
    // Why an edit is refused before it is sent: the server would misread it.
    static constexpr const char *NotANumber = "预警条件须为数字";
    static constexpr const char *Negative = "预警条件不能为负数";
    static constexpr const char *TooLarge = "预警条件数值过大";
    static constexpr const char *HighBelowLow = "价格高于的值不能小于价格低于的值";
    static constexpr const char *NoCondition = "请至少设置一项预警条件";
    // What the screens say in place of a reason the server did not give, and of a request not
    // sent as the link is down.
    static constexpr const char *NoReason = "服务器未说明原因";
    static constexpr const char *LinkDown = "行情服务器未连接";
    // The server's reason, or NoReason.
    static std::string reasonText(const StockAlarmDataDelegate::Message &message) {
        return message && !message->empty() ? *message : NoReason;
    }

    // A data source observing a name made from `observerName` from now until it is released.
    static base::Ref<StockAlarmData> create(const std::string &observerName);
    ~StockAlarmData() override;

    void reqCurrentAlarmArray();
    void reqHistoryAlarmArray();
    // Edit dictionaries hold texts under "STOCKCODE", "STOCKNAME", "HIGH", "LOW", "UPRATE",
    // "DOWNRATE", "TURNOVER" and "LIMIT"; an empty threshold means not set. An edit the server
    // would misread is refused with the add or modify failure and one of the texts above, and
    // nothing is sent: a threshold that is not a number, is negative (-1 would read as not set) or
    // beyond what the protocol's 32-bit real holds, a price above lower than the price below, or
    // no threshold at all. An add or modify awaiting its outcome does not stop another.
    void reqAddAlarm(const base::Dict &edit);
    void reqModifyAlarm(const base::Dict &edit, int32_t alarmID);
    void reqEditAlarm(const base::Dict &edit, bool isAddAlarm, int32_t alarmID);
    void reqDeleteAlarmArray(const std::vector<int32_t> &alarmIDs);
    void reqDeleteAlarm(int32_t alarmID) { reqDeleteAlarmArray({alarmID}); }
    // Nothing for an absent code; otherwise forgets the previous security's record and asks for
    // the base info and the quote of this one.
    void reqStockQuoteInf(const std::optional<std::string> &code);

    // Whether a request of that kind has been sent and its outcome is still to come.
    bool isAwaiting(AlarmRequest request) const;

    // -1.0 for a missing or empty text, the number it holds (infinite when no double holds it),
    // or nothing when it holds none.
    static std::optional<double> getAlarmFieldValue(const base::Value &text);

    void DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) override;
    base::Opt<void> DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) override;

    // Not retained: a screen that is gone is not called.
    void setDelegate(base::Weak<StockAlarmDataDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string &observerName() const { return m_observerName; }
    const base::Ref<StockBasicInf> &record() const { return m_record; }

private:
    struct Awaiting {
        AlarmRequest request;
        int subType;
        // Null while the request is being handed to the coordinator.
        base::Ref<ReqParams> params;
        // An add's alarm; for the list read ahead of an add, the alarm that add will send.
        base::Ref<StockAlarmInfo> alarm;
        // For an add sent as a change of the alarm an earlier add in doubt left, that alarm as the
        // server's list showed it.
        base::Ref<StockAlarmInfo> earlier;
    };
    // What an add whose answer was lost may have left on the server: an alarm with one of these
    // values, under that id when it is known (a change of a kept alarm: its old values or its new).
    struct Doubt {
        std::vector<base::Ref<StockAlarmInfo>> values;
        std::optional<int32_t> alarmID;
        bool left(const StockAlarmInfo &row) const;
    };

    void StockPoolDataNotify(const base::Notification &notification);
    void CommonNotify(const base::Notification &notification);
    // Sends through `build` when the link is up, or answers NotSent.
    template <class Build>
    void send(AlarmRequest request, int subType, Build &&build, base::Ref<StockAlarmInfo> alarm = nullptr,
              base::Ref<StockAlarmInfo> earlier = nullptr);
    void sendAdd(const base::Ref<StockAlarmInfo> &alarm);
    // The add of `alarm` sent as a change of the alarm `earlier` an earlier add left.
    void sendAddAsChange(const base::Ref<StockAlarmInfo> &alarm, const base::Ref<StockAlarmInfo> &earlier);
    // The alarm an edit asks for, or why it cannot go out.
    static const char *readEdit(const base::Dict &edit, StockAlarmInfo &alarm);
    std::deque<Awaiting>::iterator awaitingOf(const base::Ref<ReqParams> &params);
    void procAlarmReply(Awaiting asked, const base::Dict *reply);
    void answer(const Awaiting &asked, const base::Dict &reply);
    void answerUnknownAdd(const Awaiting &asked, const base::Dict &reply);
    void lose(const Awaiting &asked);
    void unanswered(AlarmRequest request, AlarmUnanswered why);
    void checkLink();
    void loseAll();
    base::Dict quoteDict() const;
    base::Ref<NetDataCenter> center() const;

    std::string m_observerName;
    std::string m_code;
    base::Ref<StockBasicInf> m_record;
    base::Weak<StockAlarmDataDelegate> m_delegate;
    // The alarm requests awaiting their answer, oldest first.
    std::deque<Awaiting> m_awaiting;
    // Set when an add's answer was lost, until the server's list is next read ahead of an add.
    std::optional<Doubt> m_doubt;
    base::Ref<base::Timer> m_linkCheck;
};
