// Stock pools (2950) and price alarms (3001) of the loopback quote server. The alarms live in the
// server's alarm book (loopback/alarms/AlarmBook.h), which watches them as the market moves and
// keeps them on disk; here they travel on the wire as the client sends and reads them.
#include "loopback/quote/QuoteServer.h"

#include <algorithm>

namespace peers {

namespace {

constexpr int AlarmSubHeadSize = 11;
constexpr int AlarmMarker = 2;
constexpr int AlarmSucceeded = 0;
constexpr int AlarmFailed = 1;
constexpr uint16_t AlarmErrorNotice = 313;
constexpr int AlarmHistory = 302;
// The history status of a success (1 or more), and the rows a request asking for none gets.
constexpr int HistoryListed = 1;
constexpr int HistoryPageRows = 50;

bool isPool(int id) {
    return (id >= 101 && id <= 108) || (id >= 201 && id <= 206) || (id >= 301 && id <= 306);
}

// The pre-data every alarm request carries: name, password, two empty texts, device id, client
// kind, version. Answers the name and password.
std::pair<std::string, std::string> readAlarmPreData(ByteView request, uint32_t &pos) {
    std::string name = ComAPI::ReadString(request, pos);
    std::string password = ComAPI::ReadString(request, pos);
    ComAPI::ReadString(request, pos);
    ComAPI::ReadString(request, pos);
    ComAPI::ReadString(request, pos);
    ComAPI::ReadByte(request, pos);
    ComAPI::ReadString(request, pos);
    return {name, password};
}

QuoteServer::Alarm readAlarmFields(ByteView request, uint32_t &pos) {
    QuoteServer::Alarm alarm;
    alarm.code = ComAPI::ReadString(request, pos);
    alarm.high = ComAPI::ReadFloat(request, pos);
    alarm.low = ComAPI::ReadFloat(request, pos);
    alarm.rise = ComAPI::ReadFloat(request, pos);
    alarm.riseValid = ComAPI::ReadByte(request, pos);
    alarm.fall = ComAPI::ReadFloat(request, pos);
    alarm.fallValid = ComAPI::ReadByte(request, pos);
    alarm.exchange = ComAPI::ReadFloat(request, pos);
    alarm.exchangeValid = ComAPI::ReadByte(request, pos);
    alarm.newsValid = ComAPI::ReadByte(request, pos);
    return alarm;
}

// A refusal with its reason: the history says it with a status below 1 (0), every other reply with
// the result byte 1.
void writeFailure(base::Data &body, int subType, const std::string &message) {
    if (subType == AlarmHistory)
        ComAPI::WriteShort(body, 0);
    else
        ComAPI::WriteByte(body, AlarmFailed);
    ComAPI::WriteString(body, message);
}

} // namespace

void QuoteServer::failNextAlarm(int subType, int result, std::string message) {
    std::lock_guard lock(stateMutex_);
    alarmFailures_[subType] = {result, std::move(message)};
}

void QuoteServer::answerNextAlarmAs(int subType, uint16_t replySubType) {
    std::lock_guard lock(stateMutex_);
    alarmReplacements_[subType] = replySubType;
}

void QuoteServer::answerNextAlarmWith(int subType, base::Data body, bool done) {
    std::lock_guard lock(stateMutex_);
    alarmBodies_[subType] = {std::move(body), done};
}

std::vector<QuoteServer::Alarm> QuoteServer::alarms(const std::string &name) const {
    std::lock_guard lock(stateMutex_);
    return alarmBook_.alarms(name);
}

std::vector<QuoteServer::FiredAlarm> QuoteServer::alarmHistory(const std::string &name) const {
    std::lock_guard lock(stateMutex_);
    return alarmBook_.history(name);
}

bool QuoteServer::keepAlarmsIn(const std::string &folder) {
    std::lock_guard lock(stateMutex_);
    return alarmBook_.keepIn(folder);
}

// Request: Short pool, Short start, Short count. Reply: Short pool, Short total, Int date, Short n
// and n rows; an unknown pool gets an empty reply. Every third stock from a place set by the pool
// id belongs to the pool. Members enter on the quotes date at 09:35 at the previous close, except
// every fourth, which entered on 3-7 at 09:05, and every fifth, which has no entry price.
base::Data QuoteServer::poolList(ByteView request) const {
    uint32_t pos = 0;
    int poolID = ComAPI::ReadShort(request, pos);
    size_t start = size_t(std::max<int>(ComAPI::ReadShort(request, pos), 0));
    size_t count = size_t(std::max<int>(ComAPI::ReadShort(request, pos), 0));
    base::Data body;
    if (!isPool(poolID))
        return body;
    std::vector<Security> members;
    size_t index = 0;
    for (const Security &security : market_.securities())
        if (security.type == 1 && (index++ + size_t(poolID)) % 3 == 0)
            members.push_back(security);
    size_t end = std::min(members.size(), start + count);
    ComAPI::WriteShort(body, poolID);
    ComAPI::WriteShort(body, int32_t(members.size()));
    ComAPI::WriteInt(body, market_.quotesDate());
    ComAPI::WriteShort(body, int32_t(end > start ? end - start : 0));
    int32_t date = market_.quotesDate();
    auto packed = [](int32_t month, int32_t day, int32_t hour, int32_t minute) {
        return (month << 16) | (day << 11) | (hour << 6) | minute;
    };
    for (size_t i = start; i < end; ++i) {
        const Security &security = members[i];
        Quote quote = market_.quote(security);
        int32_t entered = i % 4 == 3 ? packed(3, 7, 9, 5) : packed(date / 100 % 100, date % 100, 9, 35);
        int32_t close = market_.previousClose(security);
        MarketFixture::PriceLimits limits = MarketFixture::limitsOf(close);
        int32_t entryPrice = i % 5 == 4 ? 0 : close;
        ComAPI::WriteString(body, security.fullCode());
        ComAPI::WriteString(body, security.name);
        ComAPI::WriteByte(body, security.type);
        ComAPI::WriteByte(body, security.decimal);
        ComAPI::WriteShort(body, 100);
        for (int32_t field : {close, limits.up, limits.down, 50000, 100000, quote.last, entered, entryPrice})
            ComAPI::WriteInt(body, field);
    }
    return body;
}

Frame QuoteServer::alarmReply(const ReceivedFrame &request) {
    ByteView bytes = request.bytes();
    uint32_t pos = 1;
    int subType = uint16_t(ComAPI::ReadShort(bytes, pos));
    pos = AlarmSubHeadSize;
    auto [name, password] = readAlarmPreData(bytes, pos);

    base::Data body;
    if (auto replaced = alarmReplacements_.find(subType); replaced != alarmReplacements_.end()) {
        uint16_t replySubType = replaced->second;
        alarmReplacements_.erase(replaced);
        if (replySubType == AlarmErrorNotice) {
            ComAPI::WriteInt(body, 17);
            ComAPI::WriteString(body, "系统错误");
        }
        return alarmFrame(request.seqID, replySubType, ++alarmServerValue_, body);
    }
    auto failure = alarmFailures_.find(subType);
    if (auto given = alarmBodies_.find(subType); given != alarmBodies_.end()) {
        if (given->second.second && accountCheck(name, password) == 0)
            alarmBody(subType, name, bytes, pos);
        body = std::move(given->second.first);
        alarmBodies_.erase(given);
    } else if (failure != alarmFailures_.end()) {
        if (failure->second.first == AlarmFailed)
            writeFailure(body, subType, failure->second.second);
        else
            ComAPI::WriteByte(body, failure->second.first);
        alarmFailures_.erase(failure);
    } else if (accountCheck(name, password) != 0) {
        writeFailure(body, subType, "账号或密码错误");
    } else {
        body = alarmBody(subType, name, bytes, pos);
    }
    Frame reply = alarmFrame(request.seqID, uint16_t(subType), ++alarmServerValue_, body);
    return reply;
}

base::Data QuoteServer::alarmBody(int subType, const std::string &name, ByteView request, uint32_t pos) {
    base::Data body;
    switch (subType) {
    case 300:
    case 308: {
        int32_t id = subType == 308 ? ComAPI::ReadInt(request, pos) : 0;
        Alarm alarm = readAlarmFields(request, pos);
        const Security *security = market_.find(alarm.code);
        if (!security) {
            writeFailure(body, subType, "证券代码不存在");
            break;
        }
        if (subType == 308 && !alarmBook_.has(name, id)) {
            writeFailure(body, subType, "预警不存在");
            break;
        }
        alarm.id = id;
        alarm.name = security->name;
        alarm.decimal = security->decimal;
        if (subType == 300)
            id = alarmBook_.add(name, alarm, market_);
        else
            alarmBook_.modify(name, alarm, market_);
        ComAPI::WriteByte(body, AlarmSucceeded);
        if (subType == 300)
            ComAPI::WriteInt(body, id);
        break;
    }
    case 301: {
        int count = ComAPI::ReadShort(request, pos);
        std::vector<int32_t> ids;
        for (int i = 0; i < count && pos < request.size(); ++i)
            ids.push_back(ComAPI::ReadInt(request, pos));
        if (!alarmBook_.remove(name, ids)) {
            writeFailure(body, subType, "预警不存在");
            break;
        }
        ComAPI::WriteByte(body, AlarmSucceeded);
        break;
    }
    case 302: {
        // Short first row, Short row count, of the history newest first. An empty history is an
        // empty list.
        size_t first = size_t(std::max<int>(ComAPI::ReadShort(request, pos), 0));
        int asked = ComAPI::ReadShort(request, pos);
        size_t count = size_t(asked > 0 ? asked : HistoryPageRows);
        std::vector<FiredAlarm> history = alarmBook_.history(name);
        size_t end = std::min(history.size(), first + count);
        ComAPI::WriteShort(body, HistoryListed);
        ComAPI::WriteShort(body, int32_t(end > first ? end - first : 0));
        for (size_t i = first; i < end; ++i) {
            const FiredAlarm &fired = history[i];
            ComAPI::WriteInt(body, int32_t(fired.condition));
            ComAPI::WriteString(body, fired.code);
            ComAPI::WriteString(body, fired.name);
            ComAPI::WriteString(body, fired.description);
        }
        break;
    }
    case 307: {
        std::vector<Alarm> alarms = alarmBook_.alarms(name);
        ComAPI::WriteByte(body, AlarmSucceeded);
        ComAPI::WriteShort(body, int32_t(alarms.size()));
        for (const Alarm &alarm : alarms) {
            ComAPI::WriteInt(body, alarm.id);
            ComAPI::WriteString(body, alarm.code);
            ComAPI::WriteString(body, alarm.name);
            ComAPI::WriteFloat(body, alarm.high);
            ComAPI::WriteFloat(body, alarm.low);
            ComAPI::WriteFloat(body, alarm.rise);
            ComAPI::WriteByte(body, alarm.riseValid);
            ComAPI::WriteFloat(body, alarm.fall);
            ComAPI::WriteByte(body, alarm.fallValid);
            ComAPI::WriteFloat(body, alarm.exchange);
            ComAPI::WriteByte(body, alarm.exchangeValid);
            ComAPI::WriteByte(body, alarm.newsValid);
            ComAPI::WriteByte(body, alarm.decimal);
        }
        break;
    }
    default:
        break;
    }
    return body;
}

} // namespace peers
