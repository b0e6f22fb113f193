/*
 * Connects the alarm screens to the network coordinator. Each alarm request goes through send,
 * which checks the link and queues an Awaiting entry keyed by the params the coordinator returns.
 * Replies come back through the notification named after this instance; DataPoolCallBack matches
 * them to their entry, and procAlarmReply and answer turn each into exactly one delegate callback.
 * Coordinator failures, link changes (CommonNotify) and the checkLink timer end entries through
 * lose, which reports Lost and, for adds, records m_doubt. While m_doubt is set, the next add
 * reads the server's list first; answerUnknownAdd then reports success, sends a change of the
 * leftover alarm, or sends the add.
 */
#include "Module/StockDataBaseMgnt/StockAlarmData.h"

#include "DataBase/DataBase.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace {

// An Awaiting entry keeps the subtype it was sent with, and procAlarmReply accepts only a reply
// carrying that same "subType", or MustReverify or ErrorNotice in place of any.
enum SubType {
    AddAlarm = 300,
    DeleteAlarm = 301,
    HistoryAlarms = 302,
    CurrentAlarms = 307,
    ModifyAlarm = 308,
    // The server's own answers in place of the one asked for: nothing was done.
    MustReverify = 309,
    ErrorNotice = 313
};

// Replies under one data source's name reach it alone, never a later one made for the same
// screen.
std::string ownName(const std::string &screenName) {
    // The counter is static, so it is shared by every instance and every screen name: creating for
    // "A" and then twice for "B" gives "A#1", "B#2" and "B#3".
    static uint64_t made = 0;
    return screenName + "#" + std::to_string(++made);
}

// A refusal without "errorMsg" is one without a reason.
bool succeeded(const base::Dict &reply) {
    // Only the exact text "YES" counts as success; a missing flag or any other value is a refusal.
    return reply.get("resultFlag").stringValue() == "YES";
}

// The message is absent when "errorMsg" is missing or not a string, and empty for an empty string,
// which reasonText turns into NoReason.
StockAlarmDataDelegate::Message messageOf(const base::Dict &reply) {
    base::Value error = reply.get("errorMsg");
    const std::string *text = error.string();
    return text ? StockAlarmDataDelegate::Message(*text) : std::nullopt;
}

// Compares the code and every condition, but not the id or the name, so an alarm built from an
// edit can match the server's row for it.
bool sameAlarm(const StockAlarmInfo &a, const StockAlarmInfo &b) {
    return a.code == b.code && a.priceGreaterThan == b.priceGreaterThan &&
           a.priceLessThan == b.priceLessThan && a.todayRise == b.todayRise && a.todayFall == b.todayFall &&
           a.todayExchange == b.todayExchange && a.todayRiseValid == b.todayRiseValid;
}

// Display field ids of the quote the edit screen shows. The turnover rate is the day's, as the
// detail screen's header shows it: the quote's volume over the circulating capital of the base
// information (the list replies' own turnover field is never filled here).
enum QuoteField { Last = 4, Change = 502, UpStop = 507, DownStop = 508, DayTurnoverRate = 519 };

// Ids 1 to 6 index the keys in order: FormatValue(1) fills "HIGH" and FormatValue(6) fills
// "LIMIT", the same keys the edit dictionaries use.
base::Dict currentAlarmDict(const StockAlarmInfo &alarm) {
    base::Dict dict{{"ALARMID", alarm.alarmID}, {"STOCKNAME", alarm.name}, {"STOCKCODE", alarm.code}};
    const char *keys[] = {"HIGH", "LOW", "UPRATE", "DOWNRATE", "TURNOVER", "LIMIT"};
    for (int id = 1; id <= 6; ++id)
        dict.set(keys[id - 1], alarm.FormatValue(id));
    return dict;
}

base::Dict historyAlarmDict(const StockHistoryAlarmInfo &alarm) {
    return {{"STOCKNAME", alarm.name}, {"STOCKCODE", alarm.code}, {"INFO", alarm.alarmDesc}};
}

// A missing or non-array "rspArray" gives an empty array, and rows that are not a Record are
// skipped, so a successful reply can report an empty list.
template <class Record> base::Array convert(const base::Dict &reply, base::Dict (*toDict)(const Record &)) {
    base::Array out;
    base::Value value = reply.get("rspArray");
    if (const base::Array *rows = value.array())
        for (const base::Value &row : *rows)
            if (auto record = row.objectAs<Record>())
                out.add(toDict(*record));
    return out;
}

} // namespace

// Both observers capture only a weak reference, so the notification center does not keep the data
// source alive; a notification after release finds lock() empty and is dropped.
base::Ref<StockAlarmData> StockAlarmData::create(const std::string &observerName) {
    auto data = base::make<StockAlarmData>();
    data->m_observerName = ownName(observerName);
    base::Weak<StockAlarmData> weak = data;
    base::NotificationCenter::shared().addObserver(weak, data->m_observerName,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           alive->StockPoolDataNotify(n);
                                                   });
    base::NotificationCenter::shared().addObserver(weak, DataBase::CommonNotify,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           alive->CommonNotify(n);
                                                   });
    return data;
}

// Removing by this drops both observers added in create. The timer is invalidated so that it stops
// firing once the data source is gone.
StockAlarmData::~StockAlarmData() {
    base::NotificationCenter::shared().removeObserver(this);
    if (m_linkCheck)
        m_linkCheck->invalidate();
}

base::Ref<NetDataCenter> StockAlarmData::center() const {
    return DataBase::sharedDataBase()->IO_NetDataCenter();
}

template <class Build>
void StockAlarmData::send(AlarmRequest request, int subType, Build &&build, base::Ref<StockAlarmInfo> alarm,
                          base::Ref<StockAlarmInfo> earlier) {
    // When the center is null or the link is down, build is never called, so a NotSent request
    // leaves nothing queued.
    auto c = center();
    if (!c || !DataBase::sharedDataBase()->isHQConnected()) {
        unanswered(request, AlarmUnanswered::NotSent);
        return;
    }
    // The coordinator reports a failure on a later pass, never inside the request's making.
    m_awaiting.push_back({request, subType, build(*c), std::move(alarm), std::move(earlier)});
    // A single repeating timer serves every outstanding request. It is started by the first send
    // after the queue empties and removed by checkLink once the queue is empty again.
    if (!m_linkCheck) {
        base::Weak<StockAlarmData> weak = self<StockAlarmData>();
        m_linkCheck =
            base::Timer::scheduled(LinkCheckInterval, true, base::Action("checkLink", [weak](base::Object *) {
                                       if (auto alive = weak.lock())
                                           alive->checkLink();
                                   }));
    }
}

// Returns end() for params that match no entry, such as quote replies or requests already ended.
std::deque<StockAlarmData::Awaiting>::iterator
StockAlarmData::awaitingOf(const base::Ref<ReqParams> &params) {
    return std::find_if(m_awaiting.begin(), m_awaiting.end(),
                        [&](const Awaiting &awaiting) { return awaiting.params == params; });
}

bool StockAlarmData::isAwaiting(AlarmRequest request) const {
    return std::any_of(m_awaiting.begin(), m_awaiting.end(),
                       [request](const Awaiting &awaiting) { return awaiting.request == request; });
}

// Lost once nothing is out on the link any more: then no reply can come.
void StockAlarmData::checkLink() {
    if (m_awaiting.empty()) {
        m_linkCheck->invalidate();
        m_linkCheck = nullptr;
        return;
    }
    base::Ref<DataBase> db = DataBase::sharedDataBase();
    // The link is taken as unable to answer when the network is idle and no request group is
    // pending; every outstanding entry is then lost at once.
    if (db->m_isNetIdle() && db->m_RequestGroups().empty())
        loseAll();
}

// The link's loss takes every request out on it along; a new link means the old one went.
void StockAlarmData::CommonNotify(const base::Notification &notification) {
    // Any notification carrying this key ends everything outstanding, whatever status it reports.
    if (notification.userInfo.has("HQConnectStatus"))
        loseAll();
}

void StockAlarmData::loseAll() {
    // The screens may send again from their callbacks; those requests are on the new link.
    std::deque<Awaiting> lost = std::exchange(m_awaiting, {});
    for (const Awaiting &asked : lost)
        lose(asked);
}

void StockAlarmData::lose(const Awaiting &asked) {
    // A lost plain add may have created its alarm under an unknown id. A lost add sent as a change
    // may have left alarm earlier with either its old or its new values. Every other lost request
    // leaves m_doubt as it was.
    if (asked.subType == AddAlarm)
        m_doubt = Doubt{{asked.alarm}, std::nullopt};
    else if (asked.request == AlarmRequest::Add && asked.subType == ModifyAlarm)
        m_doubt = Doubt{{asked.earlier, asked.alarm}, asked.earlier->alarmID};
    // Each entry is reported under its original request kind, so a list read ahead of an add, or
    // an add sent as a change, still ends as Add.
    unanswered(asked.request, AlarmUnanswered::Lost);
}

void StockAlarmData::unanswered(AlarmRequest request, AlarmUnanswered why) {
    if (auto delegate = m_delegate.lock())
        delegate->updateAlarmUnanswered(request, why);
}

void StockAlarmData::reqCurrentAlarmArray() {
    // While a list of this kind is out, a second call sends nothing and gets no callback of its
    // own.
    if (isAwaiting(AlarmRequest::Current))
        return;
    send(AlarmRequest::Current, CurrentAlarms,
         [&](NetDataCenter &c) { return c.RequestCurrentAlarmArray(m_observerName); });
}

void StockAlarmData::reqHistoryAlarmArray() {
    if (isAwaiting(AlarmRequest::History))
        return;
    send(AlarmRequest::History, HistoryAlarms,
         [&](NetDataCenter &c) { return c.RequestHistoryAlarmArray(m_observerName); });
}

void StockAlarmData::reqAddAlarm(const base::Dict &edit) {
    reqEditAlarm(edit, true, 0);
}

void StockAlarmData::reqModifyAlarm(const base::Dict &edit, int32_t alarmID) {
    reqEditAlarm(edit, false, alarmID);
}

// Examples: "" gives -1.0 (not set) and "12.5" gives 12.5. "12x" gives nothing because end stops
// at 'x'. "1e400" overflows with ERANGE and gives infinity, which readEdit refuses as TooLarge.
// "inf" gives infinity without ERANGE, so it gives nothing. errno is cleared first so that an
// earlier ERANGE cannot pass "inf".
std::optional<double> StockAlarmData::getAlarmFieldValue(const base::Value &value) {
    const std::string *string = value.string();
    if (!string || string->empty())
        return -1.0;
    const char *begin = string->c_str();
    char *end = nullptr;
    errno = 0;
    double number = std::strtod(begin, &end);
    // "inf" and "nan" are words, not numbers; a number too large for a double is one all the same.
    if (end == begin || *end != '\0' || std::isnan(number) || (std::isinf(number) && errno != ERANGE))
        return std::nullopt;
    return number;
}

// The first bad field returns at once and leaves the alarm partly filled; reqEditAlarm then
// discards it. An unset field is stored as -1.
const char *StockAlarmData::readEdit(const base::Dict &edit, StockAlarmInfo &alarm) {
    alarm.code = edit.get("STOCKCODE").stringValue();
    alarm.name = edit.get("STOCKNAME").stringValue();
    std::pair<const char *, float *> fields[] = {{"HIGH", &alarm.priceGreaterThan},
                                                 {"LOW", &alarm.priceLessThan},
                                                 {"UPRATE", &alarm.todayRise},
                                                 {"DOWNRATE", &alarm.todayFall},
                                                 {"TURNOVER", &alarm.todayExchange}};
    bool anySet = false;
    for (auto [key, field] : fields) {
        base::Value text = edit.get(key);
        std::optional<double> value = getAlarmFieldValue(text);
        if (!value)
            return NotANumber;
        // Whether a field is set comes from the text, not the value. An empty field gives -1 and
        // passes, while the text "-1" is refused as Negative.
        const bool set = text.string() && !text.string()->empty();
        if (set && *value < 0)
            return Negative;
        // This also catches infinity from an overflow, and "1e39" as well, since it lies beyond
        // the float maximum of about 3.4e38.
        if (*value > double(std::numeric_limits<float>::max()))
            return TooLarge;
        *field = float(*value);
        anySet = anySet || set;
    }
    if (!anySet)
        return NoCondition;
    // Applies only when both prices are set. HIGH 10 with LOW 12 is refused; HIGH 10 with LOW
    // empty (-1) is accepted.
    if (alarm.priceGreaterThan >= 0 && alarm.priceLessThan >= 0 &&
        alarm.priceGreaterThan < alarm.priceLessThan)
        return HighBelowLow;
    // Only a LIMIT equal to Permanent gives flag 1; any other text, or none, gives 0.
    alarm.setValidFlag(edit.get("LIMIT").stringValue() == Permanent ? 1 : 0);
    return nullptr;
}

void StockAlarmData::reqEditAlarm(const base::Dict &edit, bool isAddAlarm, int32_t alarmID) {
    auto alarm = base::make<StockAlarmInfo>();
    // A refusal goes to the add or modify failure with the constant text as its message, and
    // nothing is queued.
    if (const char *refusal = readEdit(edit, *alarm)) {
        if (auto delegate = m_delegate.lock())
            isAddAlarm ? delegate->updateAddAlarmFail(refusal) : delegate->updateModifyAlarmFail(refusal);
        return;
    }
    // A modify goes straight out. An add made while m_doubt is set goes out as a list request,
    // recorded as Add with subtype CurrentAlarms and carrying the alarm, which answer routes to
    // answerUnknownAdd. This read is not held back by isAwaiting(Current).
    if (!isAddAlarm)
        send(AlarmRequest::Modify, ModifyAlarm,
             [&](NetDataCenter &c) { return c.RequestModifyAlarm(m_observerName, alarmID, *alarm); });
    else if (m_doubt)
        send(
            AlarmRequest::Add, CurrentAlarms,
            [&](NetDataCenter &c) { return c.RequestCurrentAlarmArray(m_observerName); }, alarm);
    else
        sendAdd(alarm);
}

void StockAlarmData::sendAdd(const base::Ref<StockAlarmInfo> &alarm) {
    // The lambdas capture by reference; this holds only because send calls build before it
    // returns.
    send(
        AlarmRequest::Add, AddAlarm,
        [&](NetDataCenter &c) { return c.RequestAddAlarm(m_observerName, *alarm); }, alarm);
}

// The change targets earlier's id. Keeping earlier in the entry lets answer and lose record the
// doubt again if the change is refused or lost.
void StockAlarmData::sendAddAsChange(const base::Ref<StockAlarmInfo> &alarm,
                                     const base::Ref<StockAlarmInfo> &earlier) {
    send(
        AlarmRequest::Add, ModifyAlarm,
        [&](NetDataCenter &c) { return c.RequestModifyAlarm(m_observerName, earlier->alarmID, *alarm); },
        alarm, earlier);
}

void StockAlarmData::reqDeleteAlarmArray(const std::vector<int32_t> &alarmIDs) {
    send(AlarmRequest::Delete, DeleteAlarm,
         [&](NetDataCenter &c) { return c.RequestDeleteAlarm(m_observerName, alarmIDs); });
}

void StockAlarmData::reqStockQuoteInf(const std::optional<std::string> &code) {
    if (!code)
        return;
    // The record is reused but cleared. A late reply for the previous code is dropped by the code
    // check in DataPoolCallBack, and each matching reply gives the delegate one update.
    m_code = *code;
    if (!m_record)
        m_record = base::make<StockBasicInf>();
    m_record->clear();
    if (auto c = center()) {
        c->RequestStkBaseInfo(m_observerName, m_code, 0, m_record);
        c->RequestDynamicInfo(m_observerName, m_code, 0, m_record);
    }
}

void StockAlarmData::StockPoolDataNotify(const base::Notification &notification) {
    DataBase::ProcRecvNotify(notification, *this);
}

void StockAlarmData::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (!params)
        return;
    // The entry is copied before erase because answer may send new requests that push onto the
    // deque. A reply whose "rspDict" is not a dictionary reaches procAlarmReply as null.
    if (auto asked = awaitingOf(params); asked != m_awaiting.end()) {
        Awaiting answered = *asked;
        m_awaiting.erase(asked);
        base::Value reply = params->get("rspDict");
        procAlarmReply(answered, reply.dict());
        return;
    }
    if (reqType != BaseInfoType && reqType != DynamicInfoType)
        return;
    if (params->get("code").stringValue() != m_code || !m_record)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->updateStockQuoteDict(quoteDict());
}

// Failures for params that match no entry, such as quote requests, are ignored.
base::Opt<void> StockAlarmData::DataPoolFailed(int32_t, const base::Ref<ReqParams> &params) {
    if (!params)
        return {};
    if (auto asked = awaitingOf(params); asked != m_awaiting.end()) {
        Awaiting failed = *asked;
        m_awaiting.erase(asked);
        lose(failed);
    }
    return {};
}

void StockAlarmData::procAlarmReply(Awaiting asked, const base::Dict *reply) {
    // A null reply gives subType 0, which matches no sent subtype, so the request is lost.
    // MustReverify and ErrorNotice become a refusal with no "errorMsg", so their message is
    // absent. A reply of the right subtype but without "resultFlag" is lost rather than read as a
    // refusal.
    int subType = reply ? int(reply->get("subType").intValue()) : 0;
    if (subType == MustReverify || subType == ErrorNotice)
        answer(asked, base::Dict{{"resultFlag", "NO"}});
    else if (subType == asked.subType && reply->has("resultFlag"))
        answer(asked, *reply);
    else
        // Nothing could be read, it answers something else, it was cut short or its result is none
        // this client knows: the server may or may not have acted.
        lose(asked);
}

// The outcome of the request.
void StockAlarmData::answer(const Awaiting &asked, const base::Dict &reply) {
    // A list read ahead of an add ends as that add, not as a list update.
    if (asked.request == AlarmRequest::Add && asked.subType == CurrentAlarms) {
        answerUnknownAdd(asked, reply);
        return;
    }
    bool success = succeeded(reply);
    // A change refused leaves the alarm the earlier add left as it was, and the next add changes it.
    if (asked.earlier && !success)
        m_doubt = Doubt{{asked.earlier}, asked.earlier->alarmID};
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    StockAlarmDataDelegate::Message message = messageOf(reply);
    switch (asked.subType) {
    case AddAlarm:
        success ? delegate->updateAddAlarmSuccess() : delegate->updateAddAlarmFail(message);
        break;
    case DeleteAlarm:
        success ? delegate->updateDeleteAlarmSuccess() : delegate->updateDeleteAlarmFail(message);
        break;
    case HistoryAlarms:
        success ? delegate->updateHistoryAlarmArray(convert<StockHistoryAlarmInfo>(reply, historyAlarmDict))
                : delegate->updateHistoryAlarmFail(message);
        break;
    case CurrentAlarms:
        success ? delegate->updateCurrentAlarmArray(convert<StockAlarmInfo>(reply, currentAlarmDict))
                : delegate->updateCurrentAlarmFail(message);
        break;
    case ModifyAlarm:
        // An add that changed the alarm an earlier add in doubt left ends as the add it is.
        if (asked.request == AlarmRequest::Add)
            success ? delegate->updateAddAlarmSuccess() : delegate->updateAddAlarmFail(message);
        else
            success ? delegate->updateModifyAlarmSuccess() : delegate->updateModifyAlarmFail(message);
        break;
    default:
        break;
    }
}

// Without an id, any row with matching values counts. With one, only that id counts. For a lost
// change of alarm 42 from A to B, rows 42:A and 42:B match but 7:A does not.
bool StockAlarmData::Doubt::left(const StockAlarmInfo &row) const {
    return (!alarmID || row.alarmID == *alarmID) &&
           std::any_of(values.begin(), values.end(),
                       [&](const auto &value) { return sameAlarm(row, *value); });
}

// The server's list, read ahead of an add while an earlier one is in doubt: holding the alarm
// this add asks for, it says the add is done; holding what the earlier add left, that alarm is
// changed to this one, as the user changed the form after the earlier add; holding neither, the
// add goes out.
void StockAlarmData::answerUnknownAdd(const Awaiting &asked, const base::Dict &reply) {
    // A refused list fails the add and keeps m_doubt, so the next add reads the list again.
    if (!succeeded(reply)) {
        if (auto delegate = m_delegate.lock())
            delegate->updateAddAlarmFail(messageOf(reply));
        return;
    }
    base::Value rows = reply.get("rspArray");
    bool kept = false;
    base::Ref<StockAlarmInfo> left;
    if (const base::Array *list = rows.array())
        for (const base::Value &row : *list) {
            auto alarm = row.objectAs<StockAlarmInfo>();
            if (!alarm)
                continue;
            kept = kept || sameAlarm(*alarm, *asked.alarm);
            // Among the matching rows, the highest id wins: with rows 12 and 30 both matching, 30
            // is taken.
            if (m_doubt && m_doubt->left(*alarm) && (!left || alarm->alarmID > left->alarmID))
                left = alarm;
        }
    // m_doubt is cleared before the follow-up send, so if that send is lost, lose can record a
    // fresh doubt.
    m_doubt.reset();
    if (kept) {
        if (auto delegate = m_delegate.lock())
            delegate->updateAddAlarmSuccess();
    } else if (left) {
        sendAddAsChange(asked.alarm, left);
    } else {
        sendAdd(asked.alarm);
    }
}

base::Dict StockAlarmData::quoteDict() const {
    // m_record must be non-null here; DataPoolCallBack checks it before calling.
    const StockBasicInf &r = *m_record;
    return {{"STOCKCODE", r.code},
            {"STOCKNAME", r.name},
            {"LAST", r.FormatValue(Last)},
            {"UPDOWN", r.FormatValue(Change)},
            {"RATE", r.FormatValue(Change)},
            {"UPSTOP", r.FormatValue(UpStop)},
            {"DOWNSTOP", r.FormatValue(DownStop)},
            {"TURNOVER", r.FormatValue(DayTurnoverRate)}};
}
