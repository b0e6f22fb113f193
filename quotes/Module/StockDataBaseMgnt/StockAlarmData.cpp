#include "Module/StockDataBaseMgnt/StockAlarmData.h"

#include "DataBase/DataBase.h"
#include "DataBase/NetData/StockAlarmInfo.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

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

AlarmRequest requestOf(int subType) {
    switch (subType) {
    case AddAlarm:
        return AlarmRequest::Add;
    case DeleteAlarm:
        return AlarmRequest::Delete;
    case HistoryAlarms:
        return AlarmRequest::History;
    case CurrentAlarms:
        return AlarmRequest::Current;
    default:
        return AlarmRequest::Modify;
    }
}

// Display field ids of the quote the edit screen shows.
enum QuoteField { Last = 4, Change = 502, UpStop = 507, DownStop = 508, Turnover = 21 };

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

base::Ref<StockAlarmData> StockAlarmData::create(std::string observerName) {
    auto data = base::make<StockAlarmData>();
    data->m_observerName = std::move(observerName);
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

StockAlarmData::~StockAlarmData() {
    base::NotificationCenter::shared().removeObserver(this);
    if (m_linkCheck)
        m_linkCheck->invalidate();
}

base::Ref<NetDataCenter> StockAlarmData::center() const {
    return DataBase::sharedDataBase()->IO_NetDataCenter();
}

template <class Build> void StockAlarmData::send(int subType, Build &&build) {
    auto c = center();
    if (!c || !DataBase::sharedDataBase()->isHQConnected()) {
        unanswered(subType, AlarmUnanswered::NotSent);
        return;
    }
    m_awaiting.push_back(subType);
    build(*c);
    if (!m_linkCheck) {
        base::Weak<StockAlarmData> weak = self<StockAlarmData>();
        m_linkCheck =
            base::Timer::scheduled(LinkCheckInterval, true, base::Action("checkLink", [weak](base::Object *) {
                                       if (auto alive = weak.lock())
                                           alive->checkLink();
                                   }));
    }
}

bool StockAlarmData::isAwaiting(AlarmRequest request) const {
    return std::any_of(m_awaiting.begin(), m_awaiting.end(),
                       [request](int subType) { return requestOf(subType) == request; });
}

// Lost once nothing is out on the link any more: then no reply can come (one came that answered
// another request, say).
void StockAlarmData::checkLink() {
    if (m_awaiting.empty()) {
        m_linkCheck->invalidate();
        m_linkCheck = nullptr;
        return;
    }
    base::Ref<DataBase> db = DataBase::sharedDataBase();
    if (db->m_isNetIdle() && db->m_RequestGroups().empty())
        loseAll();
}

// The link's loss takes every request out on it along; a new link means the old one went.
void StockAlarmData::CommonNotify(const base::Notification &notification) {
    if (notification.userInfo.has("HQConnectStatus"))
        loseAll();
}

void StockAlarmData::loseAll() {
    // The screens may send again from their callbacks; those requests are on the new link.
    std::deque<int> lost = std::exchange(m_awaiting, {});
    for (int subType : lost)
        unanswered(subType, AlarmUnanswered::Lost);
}

void StockAlarmData::unanswered(int subType, AlarmUnanswered why) {
    if (auto delegate = m_delegate.lock())
        delegate->updateAlarmUnanswered(requestOf(subType), why);
}

void StockAlarmData::reqCurrentAlarmArray() {
    send(CurrentAlarms, [&](NetDataCenter &c) { c.RequestCurrentAlarmArray(m_observerName); });
}

void StockAlarmData::reqHistoryAlarmArray() {
    send(HistoryAlarms, [&](NetDataCenter &c) { c.RequestHistoryAlarmArray(m_observerName); });
}

void StockAlarmData::reqAddAlarm(const base::Dict &edit) {
    reqEditAlarm(edit, true, 0);
}

void StockAlarmData::reqModifyAlarm(const base::Dict &edit, int32_t alarmID) {
    reqEditAlarm(edit, false, alarmID);
}

std::optional<double> StockAlarmData::getAlarmFieldValue(const base::Value &value) {
    const std::string *string = value.string();
    if (!string || string->empty())
        return -1.0;
    const char *begin = string->c_str();
    char *end = nullptr;
    errno = 0;
    double number = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(number))
        return std::nullopt;
    return number;
}

void StockAlarmData::reqEditAlarm(const base::Dict &edit, bool isAddAlarm, int32_t alarmID) {
    StockAlarmInfo alarm;
    alarm.code = edit.get("STOCKCODE").stringValue();
    alarm.name = edit.get("STOCKNAME").stringValue();
    std::pair<const char *, float *> fields[] = {{"HIGH", &alarm.priceGreaterThan},
                                                 {"LOW", &alarm.priceLessThan},
                                                 {"UPRATE", &alarm.todayRise},
                                                 {"DOWNRATE", &alarm.todayFall},
                                                 {"TURNOVER", &alarm.todayExchange}};
    for (auto [key, field] : fields) {
        auto value = getAlarmFieldValue(edit.get(key));
        if (!value) {
            if (auto delegate = m_delegate.lock())
                isAddAlarm ? delegate->updateAddAlarmFail(NotANumber)
                           : delegate->updateModifyAlarmFail(NotANumber);
            return;
        }
        *field = float(*value);
    }
    alarm.setValidFlag(edit.get("LIMIT").stringValue() == Permanent ? 1 : 0);
    if (isAddAlarm)
        send(AddAlarm, [&](NetDataCenter &c) { c.RequestAddAlarm(m_observerName, alarm); });
    else
        send(ModifyAlarm, [&](NetDataCenter &c) { c.RequestModifyAlarm(m_observerName, alarmID, alarm); });
}

void StockAlarmData::reqDeleteAlarmArray(const std::vector<int32_t> &alarmIDs) {
    send(DeleteAlarm, [&](NetDataCenter &c) { c.RequestDeleteAlarm(m_observerName, alarmIDs); });
}

void StockAlarmData::reqStockQuoteInf(const std::optional<std::string> &code) {
    if (!code)
        return;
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
    if (reqType == BaseInfoType || reqType == DynamicInfoType) {
        if (params->get("code").stringValue() != m_code || !m_record)
            return;
        if (auto delegate = m_delegate.lock())
            delegate->updateStockQuoteDict(quoteDict());
        return;
    }
    // Alarm requests alone carry "rspDict"; a reply under another type still answers one.
    base::Value reply = params->get("rspDict");
    if (const base::Dict *dict = reply.dict())
        procAlarmReply(*dict);
}

void StockAlarmData::procAlarmReply(const base::Dict &reply) {
    if (m_awaiting.empty())
        return;
    int asked = m_awaiting.front();
    int subType = int(reply.get("subType").intValue());
    switch (subType) {
    case 0:
        // Nothing could be read: the server may or may not have acted.
        m_awaiting.pop_front();
        unanswered(asked, AlarmUnanswered::Lost);
        return;
    case MustReverify:
    case ErrorNotice:
        m_awaiting.pop_front();
        answer(asked, base::Dict());
        return;
    default:
        // The answer to a request of a screen gone before it, sent under the same name.
        if (subType != asked)
            return;
        m_awaiting.pop_front();
        answer(asked, reply);
    }
}

// The outcome of the request of that sub-type; a reply without "resultFlag" is a refusal.
void StockAlarmData::answer(int subType, const base::Dict &reply) {
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    bool success = reply.get("resultFlag").stringValue() == "YES";
    StockAlarmDataDelegate::Message message;
    base::Value error = reply.get("errorMsg");
    if (const std::string *text = error.string())
        message = *text;
    switch (subType) {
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
        success ? delegate->updateModifyAlarmSuccess() : delegate->updateModifyAlarmFail(message);
        break;
    default:
        break;
    }
}

base::Dict StockAlarmData::quoteDict() const {
    const StockBasicInf &r = *m_record;
    return {{"STOCKCODE", r.code},
            {"STOCKNAME", r.name},
            {"LAST", r.FormatValue(Last)},
            {"UPDOWN", r.FormatValue(Change)},
            {"RATE", r.FormatValue(Change)},
            {"UPSTOP", r.FormatValue(UpStop)},
            {"DOWNSTOP", r.FormatValue(DownStop)},
            {"TURNOVER", r.FormatValue(Turnover)}};
}
