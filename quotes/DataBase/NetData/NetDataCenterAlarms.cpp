// Price alarms kept on the server under the market account. Every body starts with an 11-byte
// sub-header: a marker, the sub-type, the length of the rest and a value the server hands out with
// each reply and expects back with the next request. The requests carry the account password as
// the protocol demands; nothing here may log them.
#include "DataBase/NetData/NetDataCenter.h"

#include "DataBase/NTDataPageHead.h"
#include "DataBase/NetData/StockAlarmInfo.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int AlarmType = 3001;
constexpr uint32_t SubHeadSize = 11;
constexpr int RequestMarker = 2;
constexpr int AltReplyMarker = 3;

enum SubType : int {
    AddAlarm = 300,
    DeleteAlarm = 301,
    HistoryAlarms = 302,
    UploadToken = 306,
    CurrentAlarms = 307,
    ModifyAlarm = 308,
    MustReverify = 309,
    AlarmError = 313,
};

constexpr int Succeeded = 0;
constexpr int Failed = 1;
constexpr int NoResult = -1;
constexpr int HistoryPageSize = 50;
// What the pre-data tells the server about this client.
constexpr int ClientKind = 7;
constexpr const char *ClientVersion = "1.00";

void writeAlarmFields(base::Data &body, const StockAlarmInfo &alarm) {
    ComAPI::WriteString(body, alarm.code);
    ComAPI::WriteFloat(body, alarm.priceGreaterThan);
    ComAPI::WriteFloat(body, alarm.priceLessThan);
    ComAPI::WriteFloat(body, alarm.todayRise);
    ComAPI::WriteByte(body, alarm.todayRiseValid);
    ComAPI::WriteFloat(body, alarm.todayFall);
    ComAPI::WriteByte(body, alarm.todayFallValid);
    ComAPI::WriteFloat(body, alarm.todayExchange);
    ComAPI::WriteByte(body, alarm.todayExchangeValid);
    ComAPI::WriteByte(body, alarm.todayNewsValid);
}

bool holds(ByteView frame, uint32_t pos, uint32_t bytes) {
    return uint64_t(pos) + bytes <= frame.size();
}

// Reads the fields of a row in order and notes whether the reply ended before any of them.
struct RowReader {
    ByteView frame;
    uint32_t &pos;
    bool whole = true;

    template <class T> T operator()(T (*read)(ByteView, uint32_t &)) {
        whole = whole && holds(frame, pos, sizeof(T));
        return read(frame, pos);
    }
    std::string text() {
        uint32_t bytesAt = pos;
        int16_t count = ComAPI::ReadShort(frame, bytesAt);
        whole = whole && holds(frame, pos, 2 + uint32_t(std::max<int16_t>(count, 0)));
        return ComAPI::ReadString(frame, pos);
    }
};

base::Ref<StockAlarmInfo> readAlarm(RowReader &in) {
    auto alarm = base::make<StockAlarmInfo>();
    alarm->alarmID = in(ComAPI::ReadInt);
    alarm->code = in.text();
    alarm->name = in.text();
    alarm->priceGreaterThan = in(ComAPI::ReadFloat);
    alarm->priceLessThan = in(ComAPI::ReadFloat);
    alarm->todayRise = in(ComAPI::ReadFloat);
    alarm->todayRiseValid = in(ComAPI::ReadByte);
    alarm->todayFall = in(ComAPI::ReadFloat);
    alarm->todayFallValid = in(ComAPI::ReadByte);
    alarm->todayExchange = in(ComAPI::ReadFloat);
    alarm->todayExchangeValid = in(ComAPI::ReadByte);
    alarm->todayNewsValid = in(ComAPI::ReadByte);
    alarm->decimal = in(ComAPI::ReadByte);
    return alarm;
}

base::Ref<StockHistoryAlarmInfo> readHistoryAlarm(RowReader &in) {
    auto alarm = base::make<StockHistoryAlarmInfo>();
    alarm->msgType = in(ComAPI::ReadInt);
    alarm->code = in.text();
    alarm->name = in.text();
    alarm->alarmDesc = in.text();
    return alarm;
}

// The rows behind their count, or nothing when the reply ends before the count, before a row it
// announces or inside one: part of a list says nothing of the rest. A count below zero counts no
// list at all, not an empty one.
template <class ReadRow>
std::optional<base::Array> readAlarmRows(ByteView frame, uint32_t &pos, ReadRow &&readRow) {
    RowReader in{frame, pos};
    int16_t count = in(ComAPI::ReadShort);
    if (count < 0)
        return std::nullopt;
    base::Array rows;
    int64_t read = ComAPI::ReadRows(frame, pos, count, [&](int64_t) { rows.add(readRow(in)); });
    if (!in.whole || read < count)
        return std::nullopt;
    return rows;
}

// A success's rows; when they are cut short, no result at all.
void keepRows(base::Dict &dict, std::optional<base::Array> rows) {
    if (rows)
        dict.set("rspArray", std::move(*rows));
    else
        dict.remove("resultFlag");
}

// The result byte of most replies: "resultFlag" YES on success, NO with the server's message on
// failure. Nothing for any other result, nor for a reply that ends before its result or, on
// success, before the `successBytes` a success carries next: neither says what the server did.
// Answers the result; NoResult when the reply ends too soon.
int readResult(ByteView frame, uint32_t &pos, base::Dict &dict, uint32_t successBytes = 0) {
    if (!holds(frame, pos, 1))
        return NoResult;
    int result = ComAPI::ReadByte(frame, pos);
    if (result == Succeeded) {
        if (!holds(frame, pos, successBytes))
            return NoResult;
        dict.set("resultFlag", "YES");
    } else if (result == Failed) {
        dict.set("resultFlag", "NO");
        dict.set("errorMsg", ComAPI::ReadString(frame, pos));
    }
    return result;
}

// The history's status in place of a result: below 1 a refusal with the server's message, 1 or
// more the rows behind their count. Nothing when the reply ends before the status or its rows.
void readHistory(ByteView frame, uint32_t &pos, base::Dict &dict) {
    if (!holds(frame, pos, 2))
        return;
    if (ComAPI::ReadShort(frame, pos) < 1) {
        dict.set("resultFlag", "NO");
        dict.set("errorMsg", ComAPI::ReadString(frame, pos));
    } else {
        dict.set("resultFlag", "YES");
        keepRows(dict, readAlarmRows(frame, pos, readHistoryAlarm));
    }
}

// The sub-header of a reply: marker 2 or 3 and all ten bytes behind it.
bool readAlarmSubHead(ByteView frame, uint32_t &pos, int &subType, uint32_t &serverValue) {
    if (NetDataCenter::IsEmptyPack(frame))
        return false;
    int marker = int(ComAPI::ReadNum(frame, pos, 1));
    if (marker != RequestMarker && marker != AltReplyMarker)
        return false;
    if (!holds(frame, pos, SubHeadSize - 1))
        return false;
    subType = int(ComAPI::ReadNum(frame, pos, 2));
    ComAPI::ReadNum(frame, pos, 2);
    ComAPI::ReadNum(frame, pos, 2);
    serverValue = ComAPI::ReadNum(frame, pos, 4);
    return true;
}

} // namespace

void NetDataCenter::WriteAlarmSubHead(base::Data &buf) {
    ComAPI::WriteByte(buf, RequestMarker);
    const uint8_t zeros[SubHeadSize - 1] = {};
    buf.append(zeros, sizeof zeros);
}

void NetDataCenter::WriteAlarmPreData(base::Data &buf) const {
    ComAPI::WriteString(buf, IO_L2UserName);
    ComAPI::WriteString(buf, IO_L2Password);
    ComAPI::WriteString(buf, "");
    ComAPI::WriteString(buf, "");
    ComAPI::WriteString(buf, deviceID());
    ComAPI::WriteByte(buf, ClientKind);
    ComAPI::WriteString(buf, ClientVersion);
}

void NetDataCenter::ResetAlarmSubHead(base::Data &buf, int subType) const {
    if (buf.length() < SubHeadSize)
        return;
    base::Data head;
    ComAPI::WriteShort(head, subType);
    ComAPI::WriteShort(head, 0);
    ComAPI::WriteShort(head, int32_t(buf.length() - SubHeadSize));
    ComAPI::WriteInt(head, int32_t(m_alarmSubExtension));
    buf.replace(1, head.length(), head.bytes(), head.length());
}

base::Ref<ReqParams> NetDataCenter::sendAlarm(const QuoteRequester &requester, base::Data &body,
                                              int subType) {
    ResetAlarmSubHead(body, subType);
    auto params = base::make<ReqParams>(ReqParams{{"rspDict", base::Dict()}});
    sendRequest(AlarmType, body, requester, params);
    return params;
}

base::Ref<ReqParams> NetDataCenter::RequestEditAlarm(const QuoteRequester &requester, bool isAddAlarm,
                                                     int32_t alarmID, const StockAlarmInfo &alarmInfo) {
    base::Data body;
    WriteAlarmSubHead(body);
    WriteAlarmPreData(body);
    if (!isAddAlarm)
        ComAPI::WriteInt(body, alarmID);
    writeAlarmFields(body, alarmInfo);
    return sendAlarm(requester, body, isAddAlarm ? AddAlarm : ModifyAlarm);
}

base::Ref<ReqParams> NetDataCenter::RequestAddAlarm(const QuoteRequester &requester,
                                                    const StockAlarmInfo &alarmInfo) {
    return RequestEditAlarm(requester, true, 0, alarmInfo);
}

base::Ref<ReqParams> NetDataCenter::RequestModifyAlarm(const QuoteRequester &requester, int32_t alarmID,
                                                       const StockAlarmInfo &alarmInfo) {
    return RequestEditAlarm(requester, false, alarmID, alarmInfo);
}

base::Ref<ReqParams> NetDataCenter::RequestDeleteAlarm(const QuoteRequester &requester,
                                                       const std::vector<int32_t> &alarmIDArray) {
    base::Data body;
    WriteAlarmSubHead(body);
    WriteAlarmPreData(body);
    ComAPI::WriteShort(body, int32_t(alarmIDArray.size()));
    for (int32_t alarmID : alarmIDArray)
        ComAPI::WriteInt(body, alarmID);
    return sendAlarm(requester, body, DeleteAlarm);
}

base::Ref<ReqParams> NetDataCenter::RequestHistoryAlarmArray(const QuoteRequester &requester) {
    base::Data body;
    WriteAlarmSubHead(body);
    WriteAlarmPreData(body);
    ComAPI::WriteShort(body, 0);
    ComAPI::WriteShort(body, HistoryPageSize);
    return sendAlarm(requester, body, HistoryAlarms);
}

base::Ref<ReqParams> NetDataCenter::RequestCurrentAlarmArray(const QuoteRequester &requester) {
    base::Data body;
    WriteAlarmSubHead(body);
    WriteAlarmPreData(body);
    return sendAlarm(requester, body, CurrentAlarms);
}

base::Ref<ReqParams> NetDataCenter::RequestUploadToken(const QuoteRequester &requester,
                                                       const std::string &pushToken) {
    base::Data body;
    WriteAlarmSubHead(body);
    WriteAlarmPreData(body);
    ComAPI::WriteString(body, pushToken);
    return sendAlarm(requester, body, UploadToken);
}

void NetDataCenter::ParseAlarmData(ByteView frame, const base::Ref<ReqParams> &reqParams) {
    base::Value value = reqParams ? reqParams->get("rspDict") : base::Value();
    base::Dict *dict = value.dict();
    if (!dict)
        return;
    dict->clear();
    uint32_t pos = NTDataPageHead::Size;
    int subType = 0;
    uint32_t serverValue = 0;
    if (!readAlarmSubHead(frame, pos, subType, serverValue))
        return;
    // The next request echoes what the server handed out last.
    m_alarmSubExtension = serverValue;
    dict->set("subType", subType);
    switch (subType) {
    case AddAlarm:
        if (readResult(frame, pos, *dict, 4) == Succeeded)
            dict->set("alarmID", ComAPI::ReadInt(frame, pos));
        break;
    case DeleteAlarm:
    case ModifyAlarm:
        readResult(frame, pos, *dict);
        break;
    case UploadToken: {
        int result = readResult(frame, pos, *dict);
        if (result == Succeeded || result == Failed)
            m_tokenUploaded = result == Succeeded;
        break;
    }
    case CurrentAlarms:
        if (readResult(frame, pos, *dict) == Succeeded)
            keepRows(*dict, readAlarmRows(frame, pos, readAlarm));
        break;
    case HistoryAlarms:
        readHistory(frame, pos, *dict);
        break;
    case MustReverify:
        m_alarmSubExtension = 0;
        break;
    default:
        break;
    }
}

void NetDataCenter::ParseAlarmPushData(ByteView frame) {
    uint32_t pos = NTDataPageHead::Size;
    int subType = 0;
    uint32_t serverValue = 0;
    // A push never hands out a value of its own; it can only take the current one back.
    if (readAlarmSubHead(frame, pos, subType, serverValue) && subType == MustReverify)
        m_alarmSubExtension = 0;
}
