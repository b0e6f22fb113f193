#pragma once

#include "peers/QuoteListRequest.h"
#include "peers/RawClient.h"

#include "DataBase/ComAPI.h"
#include "DataBase/NTDataPageHead.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A reply body of the loopback quote server read field by field, from behind its frame header.
struct Body {
    std::vector<uint8_t> bytes;
    uint32_t pos = 0;
    int num(int width) { return int(ComAPI::ReadNum(bytes, pos, width)); }
    int32_t i32() { return ComAPI::ReadInt(bytes, pos); }
    int32_t i24() { return ComAPI::ReadInt24(bytes, pos); }
    std::string str() { return ComAPI::ReadString(bytes, pos); }
    bool atEnd() const { return pos >= bytes.size(); }
};

// Sends one request and reads its reply; a missing reply fails the test and reads as empty.
inline Body ask(RawClient &client, uint16_t type, const base::Data &body) {
    client.send(1, type, body);
    std::optional<std::vector<uint8_t>> frame = client.frame();
    EXPECT_TRUE(frame) << "no reply to " << type;
    Body reply{frame.value_or(std::vector<uint8_t>(NTDataPageHead::Size))};
    reply.pos = NTDataPageHead::read(reply.bytes)->headerLength();
    return reply;
}

// Logs in as the account `name` (the server adds it with the rights the test needs): requests of
// level-2 data are answered only after it.
inline void login(RawClient &client, const std::string &name, const std::string &password) {
    base::Data body;
    ComAPI::WriteInt(body, 0);
    ComAPI::WriteString(body, "");
    ComAPI::WriteString(body, name);
    ComAPI::WriteString(body, password);
    ask(client, 2936, body);
}

// Asks the list row of one code (class 106) with the field groups `flags` and reads its reply up to
// the row's code; a reply without the row fails the test and reads as nothing.
inline std::optional<Body> askCodeRow(RawClient &client, const std::string &code, int flags) {
    base::Data body;
    for (int field : {106, flags, 1})
        ComAPI::WriteShort(body, field);
    ComAPI::WriteString(body, code);
    Body reply = ask(client, 2955, body);
    reply.pos += 6; // class, flags and total
    if (reply.num(2) != 1) {
        ADD_FAILURE() << "no row for " << code;
        return std::nullopt;
    }
    return reply;
}

// The newest `count` rows of a level-2 day series (2918 DDX, 2919 DDY, 2920 DDZ, 2928 主力资金) of a
// code: date and value (DDZ's band left out). The client must have logged in with level-2 rights.
inline std::vector<std::pair<int32_t, int32_t>> daySeries(RawClient &client, uint16_t type,
                                                          const std::string &code, int count) {
    base::Data body;
    ComAPI::WriteString(body, code);
    ComAPI::WriteInt(body, 0);
    ComAPI::WriteShort(body, count);
    Body reply = ask(client, type, body);
    std::vector<std::pair<int32_t, int32_t>> rows;
    int n = reply.num(2);
    for (int i = 0; i < n; ++i) {
        int32_t date = reply.i32();
        if (type == 2920) {
            rows.push_back({date, reply.i24()});
            reply.num(1);
        } else
            rows.push_back({date, int16_t(reply.num(2))});
    }
    return rows;
}

// Every board's fund-flow figures (万: the day's inflow and outflow, then those of 5 days and 30
// days, in and out) as the boards' fund-flow list (class 105, sorted by field 17) sends them.
inline std::map<std::string, std::array<int32_t, 8>> boardFlows(RawClient &client, int count) {
    Body reply = ask(client, 2955, quoteListRequest(105, 0x1000, 17, count));
    reply.pos += 6; // class, flags and total
    std::map<std::string, std::array<int32_t, 8>> flows;
    int rows = reply.num(2);
    for (int i = 0; i < rows; ++i) {
        std::string code = reply.str();
        reply.str();
        reply.pos += 2;
        for (int k = 0; k < 6; ++k)
            reply.i32();
        reply.num(2);
        for (int32_t &fund : flows[code])
            fund = reply.i32();
    }
    return flows;
}
