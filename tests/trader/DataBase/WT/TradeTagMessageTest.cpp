/*
 * Tests both halves of the tag message. TradeReqData writes the version, the function and then
 * each pair in the order added, each closed by 0x01, and refuses a value that would end or forge a
 * pair. The parser, run through RecordingCodec's parseC, files pairs into a dict: header tags keep
 * names at the top level, other tags keep their number as key, and tables become arrays of row
 * dicts. The last test opens sealed replies as answers to a funds query and checks the returned
 * type, the success flag, which functions are bookkept as succeeded, and whether the fields stay.
 */
#include "TradeTestFrames.h"

#include "DataBase/WT/TradeReqData.h"

#include <gtest/gtest.h>

using namespace tradetest;

namespace {

TEST(TradeReqData, WritesVersionFunctionAndPairsInOrder) {
    // Function 11104 writes version QVN1.0; the heartbeat's function 10 below writes CTRL1.0.
    TradeReqData req(11104);
    req.addIntValue(1028, 9);
    EXPECT_EQ(req.getReqStr(), "8=QVN1.0\x01"
                               "21004=11104\x01"
                               "1028=9\x01");

    TradeReqData heartbeat(10);
    EXPECT_EQ(heartbeat.getReqStr(), "8=CTRL1.0\x01"
                                     "21004=10\x01");

    TradeReqData text(11100);
    // An '=' and non-ASCII UTF-8 are allowed in a value; only the pair-ending bytes are refused.
    EXPECT_TRUE(text.addStrValue(1016, "A=B 中文"));
    // Negative integers are written with their sign.
    text.addIntValue(1021, -3);
    EXPECT_FALSE(text.refused());
    EXPECT_EQ(text.getReqStr(), "8=QVN1.0\x01"
                                "21004=11100\x01"
                                "1016=A=B 中文\x01"
                                "1021=-3\x01");
}

TEST(TradeReqData, RefusesValuesThatWouldForgePairs) {
    // Both 0x01 and an embedded NUL are refused. refused() is set, and none of the pair is
    // written, so the text keeps only version and function.
    for (std::string value : {std::string("x\x01"
                                          "1016=999"),
                              std::string("x\0y", 3)}) {
        TradeReqData req(11100);
        EXPECT_FALSE(req.addStrValue(1016, value));
        EXPECT_TRUE(req.refused());
        EXPECT_EQ(req.getReqStr(), "8=QVN1.0\x01"
                                   "21004=11100\x01");
    }
}

struct ParseCase {
    const char *name;
    std::string text;
    base::Dict expected;
};

base::Dict parse(const std::string &text) {
    RecordingCodec codec;
    // Cleared first so the returned dict holds only this text's pairs.
    codec.IO_RspData()->clear();
    codec.parseC(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    return codec.IO_RspData()->dict();
}

TEST(TradeTagParser, FilesPairsByTheirRules) {
    base::Array oneRow{base::Dict{{"1078", "100.00"}}};
    // One shared row dict for the first case's expected table.
    ParseCase cases[] = {
        {"a table with one row",
         "21004=11105\x01"
         "21000=0\x01"
         "21002=\x01"
         "1078=100.00\x01"
         "21003=\x01",
         {{"FuncID", "11105"}, {"TableCount", 1}, {"Table0", oneRow}}},
        {"header tags stay at the top even inside a row",
         "21000=\x01"
         "21002=\x01"
         "8=QVN1.0\x01"
         "1289=42\x01"
         "21008=-1\x01"
         "21009=no\x01"
         "1036=600000\x01"
         "21003=\x01",
         {{"Ver", "QVN1.0"},
          {"TotalNum", "42"},
          {"ErrCode", "-1"},
          {"ErrMsg", "no"},
          {"TableCount", 1},
          {"Table0", base::Array{base::Dict{{"1036", "600000"}}}}}},
        {"an equals sign inside a value is kept", "1037=A=B\x01", {{"1037", "A=B"}}},
        {"a last pair without its closing byte keeps its whole value", "21009=abc", {{"ErrMsg", "abc"}}},
        {"a last pair ending at its equals sign is empty", "1037=", {{"1037", ""}}},
        {"items without an equals sign and ignored tags file nothing",
         "junk\x01"
         "21001=x\x01"
         "1=2\x01"
         "tail",
         {{"1", "2"}}},
        {"a tag that is not a number is tag 0", "abc=1\x01", {{"0", "1"}}},
        {"a value that is not UTF-8 is dropped",
         "1037=\xff\xfe\x01"
         "1036=ok\x01",
         {{"1036", "ok"}}},
        {"a later pair replaces an earlier one",
         "1036=a\x01"
         "1036=b\x01",
         {{"1036", "b"}}},
        {"a row ending outside any table is lost",
         "21002=\x01"
         "1=x\x01"
         "21003=\x01"
         "2=y\x01",
         {{"2", "y"}}},
        {"rows go to the table opened last",
         "21000=\x01"
         "21002=\x01"
         "1=a\x01"
         "21003=\x01"
         "21000=\x01"
         "21002=\x01"
         "1=b\x01"
         "21003=\x01"
         "21002=\x01"
         "1=c\x01"
         "21003=\x01",
         {{"TableCount", 2},
          {"Table0", base::Array{base::Dict{{"1", "a"}}}},
          {"Table1", base::Array{base::Dict{{"1", "b"}}, base::Dict{{"1", "c"}}}}}},
        {"a new row does not keep the fields of the last one",
         "21000=\x01"
         "21002=\x01"
         "1=a\x01"
         "2=b\x01"
         "21003=\x01"
         "21002=\x01"
         "1=c\x01"
         "21003=\x01",
         {{"TableCount", 1},
          {"Table0", base::Array{base::Dict{{"1", "a"}, {"2", "b"}}, base::Dict{{"1", "c"}}}}}},
        {"empty text", "", {}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        base::Dict got = parse(c.text);
        // On failure, prints the whole parsed dict.
        EXPECT_EQ(got, c.expected) << base::Value(got).description();
    }
}

// A reply answers a funds query only under the funds query's function; one of another function,
// success or refusal, or naming none, answers nothing, and nothing of it is kept.
TEST(TradeTagParser, ReplyTypeIsTheRequestsFunctionAndOddMeansSuccess) {
    // `type` is what open returns and `bookkept` the functions passed to onReplySucceeded. `kept`
    // false means the reply's fields were dropped.
    struct Case {
        std::string text;
        int type;
        bool success;
        std::vector<int> bookkept;
        bool kept = true; // the reply's fields stay for the requester
    } cases[] = {
        {"21004=11105\x01", 11104, true, {11105}},
        {"21004=11104\x01"
         "21009=bad\x01",
         11104,
         false,
         {}},
        {"1=2\x01", 0, false, {}, false},
        {"21004=x\x01", 0, false, {}, false},
        {"21004=11101\x01"
         "21000=\x01",
         0,
         false,
         {},
         false},
        {"21004=11131\x01", 0, false, {}, false},
        {"21004=11116\x01"
         "21009=bad\x01",
         0,
         false,
         {},
         false},
        {"21004=11103\x01", 0, false, {}, false},
    };
    // A reply of 11105 to 11104 succeeds and is bookkept. One of 11104 with an error message is a
    // refusal whose fields stay. Replies naming no function, a non-number, or another request's
    // function (11101, 11131, 11116, 11103) return 0 and keep nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        RecordingCodec codec;
        const uint8_t zeroKey[16] = {};
        // Every case is sealed under the same zero key into a C frame, so only the text differs
        // between cases.
        base::Data frame = replyFrame(kTradePackC, sealBlock(c.text, zeroKey, 0), 3);
        EXPECT_EQ(codec.open(frame, 11104), c.type);
        EXPECT_EQ(codec.IO_RspData()->successRsp(), c.success);
        EXPECT_EQ(codec.succeeded, c.bookkept);
        EXPECT_EQ(codec.IO_RspData()->dict().empty(), !c.kept);
    }
}

} // namespace
