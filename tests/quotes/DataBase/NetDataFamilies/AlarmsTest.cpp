/*
 * Tests the alarm messages. Frames built by alarmReply are parsed under the params of a
 * current-alarm request, and the dictionary left in those params under "rspDict" is compared by
 * sub-type. A four-byte server value taken from replies goes out in the next request's body, where
 * nextServerValue reads it back. Sub-type 309, whether answered or pushed, resets that value to
 * zero. Other tests cover parsing of current and history alarm rows and the token-upload flag.
 */
#include "FamiliesTestSupport.h"

#include "DataBase/NetData/StockAlarmInfo.h"

namespace {

// A 3001 reply: marker, sub-type, the server value and what follows the sub-header.
Bytes alarmReply(int subType, uint32_t serverValue, const Bytes &rest = {}, int marker = 2) {
    // Layout: the marker byte, the sub-type, a zero short, the length of `rest`, the server value
    // as four bytes, then `rest`.
    return Body()
        .i8(marker)
        .i16(subType)
        .i16(0)
        .i16(int32_t(rest.size()))
        .i32(int32_t(serverValue))
        .raw(rest)
        .frame(3001);
}

class AlarmsTest : public FamilyTest {
protected:
    // Sends the current-alarm request and answers it with `reply`; the reply dictionary.
    base::Dict answer(const Bytes &reply) {
        // Sending a request first supplies params for the parser to write "rspDict" into.
        center->RequestCurrentAlarmArray({});
        auto params = lastRecord().reqParams;
        center->ParseAlarmData(reply, params);
        return *params->get("rspDict").dict();
    }
    // The server value the next request carries.
    uint32_t nextServerValue() {
        center->RequestCurrentAlarmArray({});
        Bytes body = lastBody();
        // Reads body bytes 7 to 10 low byte first, so bytes 04 03 02 01 give 0x01020304.
        return uint32_t(body[7] | body[8] << 8 | body[9] << 16 | uint32_t(body[10]) << 24);
    }
};

// Value 0x01020304 from a 301 reply goes out next, and an unknown 303 still passes its value on. A
// 309 reply zeroes it. Pushed 307 and 313 leave it alone, while a pushed 309 zeroes it.
TEST_F(AlarmsTest, ServerValuePassesFromReplyToRequestUntilReverify) {
    EXPECT_EQ(nextServerValue(), 0u);
    answer(alarmReply(301, 0x01020304, {0}));
    EXPECT_EQ(nextServerValue(), 0x01020304u);
    // Unknown sub-types still hand out their value.
    answer(alarmReply(303, 0x0A0B0C0D));
    EXPECT_EQ(nextServerValue(), 0x0A0B0C0Du);

    base::Dict dict = answer(alarmReply(309, 0x55555555));
    EXPECT_EQ(dict.get("subType").intValue(), 309);
    EXPECT_EQ(nextServerValue(), 0u);

    answer(alarmReply(301, 0x01020304, {0}));
    center->ParseAlarmPushData(alarmReply(307, 0x77777777, Body().i8(0).i16(0).bytes()));
    center->ParseAlarmPushData(alarmReply(313, 0x77777777, Body().i32(5).str("x").bytes()));
    EXPECT_EQ(nextServerValue(), 0x01020304u);
    center->ParseAlarmPushData(alarmReply(309, 0x77777777));
    EXPECT_EQ(nextServerValue(), 0u);
}

// A wrong marker, an empty frame or a short sub-header gives an empty dictionary. Cut-short
// bodies, odd result codes and negative counts leave only the sub-type, and marker 3 is read like
// 2.
TEST_F(AlarmsTest, RepliesFillTheDictionaryBySubType) {
    struct Case {
        const char *name;
        Bytes reply;
        base::Dict expected;
    };
    const Case cases[] = {
        {"added",
         alarmReply(300, 0, Body().i8(0).i32(42).bytes()),
         {{"subType", 300}, {"resultFlag", "YES"}, {"alarmID", 42}}},
        {"add refused",
         alarmReply(300, 0, Body().i8(1).str("满了").bytes()),
         {{"subType", 300}, {"resultFlag", "NO"}, {"errorMsg", "满了"}}},
        {"add odd result", alarmReply(300, 0, Body().i8(4).i32(42).bytes()), {{"subType", 300}}},
        // Cut short: what is missing could have said anything.
        {"add cut after its sub-header", alarmReply(300, 0), {{"subType", 300}}},
        {"added, cut inside the new id",
         alarmReply(300, 0, Body().i8(0).i16(42).bytes()),
         {{"subType", 300}}},
        {"delete cut after its sub-header", alarmReply(301, 0), {{"subType", 301}}},
        {"modify cut after its sub-header", alarmReply(308, 0), {{"subType", 308}}},
        {"list cut before its count", alarmReply(307, 0, Body().i8(0).bytes()), {{"subType", 307}}},
        {"history cut after its sub-header", alarmReply(302, 0), {{"subType", 302}}},
        {"history cut before its count", alarmReply(302, 0, Body().i16(1).bytes()), {{"subType", 302}}},
        {"list cut inside a row",
         alarmReply(307, 0, Body().i8(0).i16(1).i32(17).str("SH600000").str("浦发银行").f32(9.5f).bytes()),
         {{"subType", 307}}},
        {"list short of a row it announces",
         alarmReply(307, 0, Body().i8(0).i16(1).bytes()),
         {{"subType", 307}}},
        // A count below zero is no list, not an empty one.
        {"list with a negative count", alarmReply(307, 0, Body().i8(0).i16(-1).bytes()), {{"subType", 307}}},
        {"history with a negative count",
         alarmReply(302, 0, Body().i16(1).i16(-3).bytes()),
         {{"subType", 302}}},
        {"history cut inside a text",
         alarmReply(302, 0, Body().i16(1).i16(1).i32(3).str("SZ000001").i16(6).raw({0xE5, 0xB9}).bytes()),
         {{"subType", 302}}},
        {"deleted", alarmReply(301, 0, Body().i8(0).bytes()), {{"subType", 301}, {"resultFlag", "YES"}}},
        {"modify refused",
         alarmReply(308, 0, Body().i8(1).str("no").bytes()),
         {{"subType", 308}, {"resultFlag", "NO"}, {"errorMsg", "no"}}},
        {"no current alarms",
         alarmReply(307, 0, Body().i8(0).i16(0).bytes()),
         {{"subType", 307}, {"resultFlag", "YES"}, {"rspArray", base::Array()}}},
        {"history refused",
         alarmReply(302, 0, Body().i16(0).str("无").bytes()),
         {{"subType", 302}, {"resultFlag", "NO"}, {"errorMsg", "无"}}},
        {"error notice", alarmReply(313, 0, Body().i32(9).str("err").bytes()), {{"subType", 313}}},
        {"reply marker 3",
         alarmReply(301, 0, Body().i8(0).bytes(), 3),
         {{"subType", 301}, {"resultFlag", "YES"}}},
        {"wrong marker", alarmReply(301, 0, Body().i8(0).bytes(), 4), {}},
        {"empty", emptyFrame(3001), {}},
        {"short sub-header", Body().i8(2).i16(301).i16(0).frame(3001), {}},
    };
    // Each case goes through a fresh request, so no dictionary carries over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer(c.reply), c.expected);
    }
}

// One current row: id 17, code, name, then the figures the checks below pick out, ending with
// decimal 2. History replies start with a short where 1 means success; the "history refused" case
// shows that 0 gives "NO".
TEST_F(AlarmsTest, CurrentAndHistoryRows) {
    Bytes alarms = Body()
                       .i8(0)
                       .i16(1)
                       .i32(17)
                       .str("SH600000")
                       .str("浦发银行")
                       .f32(9.5f)
                       .f32(-1)
                       .f32(3)
                       .i8(1)
                       .f32(-1)
                       .i8(0)
                       .f32(2.5f)
                       .i8(1)
                       .i8(1)
                       .i8(2)
                       .bytes();
    base::Dict dict = answer(alarmReply(307, 0, alarms));
    ASSERT_EQ(dict.get("rspArray").array()->size(), 1u);
    auto alarm = (*dict.get("rspArray").array())[0].objectAs<StockAlarmInfo>();
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->alarmID, 17);
    EXPECT_EQ(alarm->name, "浦发银行");
    EXPECT_EQ(alarm->priceGreaterThan, 9.5f);
    EXPECT_EQ(alarm->priceLessThan, -1.0f);
    EXPECT_EQ(alarm->todayRiseValid, 1);
    EXPECT_EQ(alarm->todayExchange, 2.5f);
    EXPECT_EQ(alarm->todayNewsValid, 1);
    EXPECT_EQ(alarm->decimal, 2);

    Bytes history = Body().i16(1).i16(1).i32(3).str("SZ000001").str("平安").str("涨到 10.00").bytes();
    dict = answer(alarmReply(302, 0, history));
    EXPECT_EQ(dict.get("resultFlag").stringValue(), "YES");
    auto fired = (*dict.get("rspArray").array())[0].objectAs<StockHistoryAlarmInfo>();
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->msgType, 3);
    EXPECT_EQ(fired->alarmDesc, "涨到 10.00");
}

// Result 0 sets the flag and result 7 leaves it set; only result 1, sent with a message, clears
// it.
TEST_F(AlarmsTest, TokenUploadResultSetsTheFlag) {
    EXPECT_FALSE(center->isUploadTokenSuccess());
    answer(alarmReply(306, 0, Body().i8(0).bytes()));
    EXPECT_TRUE(center->isUploadTokenSuccess());
    answer(alarmReply(306, 0, Body().i8(7).bytes()));
    EXPECT_TRUE(center->isUploadTokenSuccess());
    answer(alarmReply(306, 0, Body().i8(1).str("x").bytes()));
    EXPECT_FALSE(center->isUploadTokenSuccess());
}

// Without a dictionary to fill, the reply is dropped and its server value 0x99 is not taken up.
TEST_F(AlarmsTest, ReplyWithoutItsDictionaryIsIgnored) {
    center->ParseAlarmData(alarmReply(301, 0x99, {0}), nullptr);
    center->ParseAlarmData(alarmReply(301, 0x99, {0}), base::make<ReqParams>());
    EXPECT_EQ(nextServerValue(), 0u);
}

} // namespace
