/*
 * Tests the trade message layer end to end against a recording parent. Each request the center
 * builds is framed through the center, cut open again, deciphered under the key the fixture
 * derived in the phone check, and compared pair by pair with the expected text. The fixture
 * installs a virtual clock before creating the center and wires center and parent both ways, so
 * every request lands in `parent->records` already framed. The helpers depend on order:
 * passPhoneCheck sets `key`, which login, textOf and every later reply need, and loginFully runs
 * both with a login reply of three tables. Further tests cover refusals, what the login reply
 * leaves in the center, replies matched to the wrong function, and the heartbeat timer.
 */
#include "TradeTestFrames.h"

#include "DataBase/WT/TradeCipher.h"
#include "DataBase/WT/TradeConnectLoginInfo.h"
#include "DataBase/WT/TradeNetDataCenter.h"

#include "base/Str.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tradetest;

namespace {

// Nonce for the phone-check reply; the same array feeds both acceptReply and deriveKey, so the
// reply opens under the derived key.
const uint8_t kNonce[16] = {7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0};
// Zero key: textOf deciphers with it while `key` is still empty, and deriveKey takes it as its
// third argument.
const uint8_t kZero[16] = {};
constexpr const char *kMobile = "13800138000";
constexpr const char *kCode = "246810";

// Pairs written with "|" for the closing 0x01.
std::string msg(std::string text) {
    // Each '|' becomes 0x01 in place, so "1=a|" turns into "1=a\x01"; a test value can never hold
    // a literal '|'.
    for (char &c : text)
        if (c == '|')
            c = '\x01';
    return text;
}

// What the recording parent files a refusal for want of a session under.
constexpr const char *kNoSession = "(no session)";

// Stands in for the connection owner: it keeps each framed request, and each refusal with its
// message, for the tests to inspect.
class RecordingParent : public base::Object, public TradeNetDataTarget {
public:
    // Written at once, as on an idle connection.
    void MakeRequestGroup(TradeRequestRecord record) override {
        // Framing through the center makes `record.data` the whole frame that textOf reads; with
        // the center gone the record is kept unframed.
        if (auto codec = writer.lock())
            codec->frameForWriting(record);
        records.push_back(std::move(record));
    }
    void RefuseRequest(TradeRequestRecord record, const std::string &errMsg) override {
        // Kept with its message so tests can check both which function was refused and why.
        refused.emplace_back(std::move(record), errMsg);
    }
    void RefuseWithoutSession(TradeRequestRecord record) override {
        // Refusals for lack of a session get kNoSession instead of a message, so tests can tell
        // them from other refusals.
        refused.emplace_back(std::move(record), kNoSession);
    }
    // Each call returns the same login-info object, made with the parent.
    base::Ref<TradeConnectLoginInfo> IO_ConnectLoginInfo() const override { return info; }

    // Weak, so the parent holds no ownership of the center; the fixture sets it right after
    // creating the center.
    base::Weak<TradeNetCodec> writer;
    std::vector<TradeRequestRecord> records;
    std::vector<std::pair<TradeRequestRecord, std::string>> refused;
    base::Ref<TradeConnectLoginInfo> info = base::make<TradeConnectLoginInfo>();
};

// A message layer on a virtual clock whose requests land in a recording parent; it can pass the
// phone check and log in as a gateway would answer.
class TradeNetDataCenterTest : public ::testing::Test {
protected:
    // The clock is installed before the center is created, so the heartbeat timer it starts is
    // driven only by clock.advance.
    TradeNetDataCenterTest() {
        base::Clock::setCurrent(&clock);
        center = TradeNetDataCenter::create();
        center->setParentTarget(parent);
        parent->writer = center;
    }
    ~TradeNetDataCenterTest() override {
        // The heartbeat is stopped before the clock is detached, so no pending timer is left on a
        // clock that is going away.
        center->stopHeartbeat();
        base::Clock::setCurrent(nullptr);
    }

    // Opens a reply to a request of `funcID`.
    int open(const base::Data &frame, int32_t funcID) {
        // Returns the reply type processRspData reports, opening the payload as the answer to a
        // request of `funcID` sent with that function's default packet type.
        TradeFrameCut cut = cutTradeFrame(frame.bytes(), frame.length());
        return center->processRspData(cut.payload.bytes(), cut.payload.length(), cut.header, funcID,
                                      requestPacktype(funcID));
    }

    void passPhoneCheck() {
        // The phone check must be sent first so the center expects its reply; the key derived from
        // the nonce and the code is the one the accept reply is sealed with, and the test keeps it
        // for textOf.
        ASSERT_TRUE(center->requestD({}, "zira", kMobile, kCode));
        key = deriveKey(kNonce, kCode, kZero);
        ASSERT_EQ(open(replyFrame(kTradePackD, acceptReply(kNonce, key.data(), 100), 1, 77), -100), -100);
        ASSERT_TRUE(center->phoneCheckSucceeded());
        // Cleared so each test counts only its own requests.
        parent->records.clear();
    }
    void login(const std::string &tables) {
        // The login reply carries function 11101 and the given table text and is opened as the
        // answer to 11100; it must return 11100.
        center->RequestUserLogin({}, 1, "acct", "pw", "D0");
        ASSERT_EQ(
            open(replyFrame(kTradePackC, sealBlock(msg("21004=11101|" + tables), key.data(), 1), 2), 11100),
            11100);
        parent->records.clear();
    }
    void loginFully() {
        passPhoneCheck();
        // The first table gives the values kSession repeats (CK, G1, C1, D1), the second three
        // account rows (type 3 with A001, type 2 with 0002, and X9 with no type), the third a
        // table title for function 11147.
        login("21000=|21002=|1207=CK|21010=G1|1016=C1|1005=D1|21003=|"
              "21000=|21002=|1021=3|1019=A001|21003=|21002=|1021=2|1019=0002|21003=|21002=|1019=X9|21003=|"
              "21000=|21002=|1326=11147,2,1036=代码,1040=数量|21003=|");
    }

    // The message text of a request frame: a C block deciphered under the session key, or the F text.
    std::string textOf(const TradeRequestRecord &record) const {
        // Header from the first kSize bytes; the payload is everything after it.
        CommPackInfo header = CommPackInfo::read(record.data.bytes());
        base::Data payload =
            record.data.subdata(CommPackInfo::kSize, record.data.length() - CommPackInfo::kSize);
        // F packets carry their text unciphered.
        if (header.packtype == kTradePackF)
            return payload.toString();
        // Before any phone check the requests go under the zero key, as the login-support requests
        // in the refusal test do.
        const uint8_t *k = key.empty() ? kZero : key.data();
        dec_aes(payload.bytes(), payload.length(), k, 16, payload.mutableBytes());
        // The message text starts at byte 29 of the deciphered block, and its length is the
        // little-endian int32 at byte 21.
        return payload.subdata(29, size_t(readInt32LE(payload.bytes() + 21))).toString();
    }

    base::VirtualClock clock;
    base::Ref<RecordingParent> parent = base::make<RecordingParent>();
    base::Ref<TradeNetDataCenter> center;
    // Empty until passPhoneCheck runs.
    std::vector<uint8_t> key;
};

// The pairs each session request carries right after its function, as loginFully leaves them: the
// mobile from the phone check, 1030=pw from the login call, the rest from the login reply's first
// table.
const std::string kSession = "1205=15|21010=G1|1207=CK|1203=13800138000|9006=|1005=D1|1016=C1|1030=pw|";

// After a full login, each builder must write one record with the expected packet type, text,
// function and params, and refuse nothing. Empty account arguments are filled from the login
// tables: type 2 takes 0002 and type 3 takes A001, while type 5, absent from the tables, stays
// empty.
TEST_F(TradeNetDataCenterTest, EveryBuilderWritesItsPairsInOrder) {
    using Build = std::function<void(TradeNetDataCenter &, const TradeRequester &)>;
    struct Case {
        const char *name;
        Build build;
        char packtype;
        std::string text;
        // Defaults to empty; compared with `reqParams`, or with an empty dict when that is unset.
        base::Dict params{};
    } cases[] = {
        {"stock info", [](auto &c, auto &r) { c.RequestStockInfo(r, 1, "600000"); }, kTradePackC,
         "8=QVN1.0|21004=11102|" + kSession + "1003=1|1036=600000|"},
        {"money list", [](auto &c, auto &r) { c.RequestMoneyList(r); }, kTradePackC,
         "8=QVN1.0|21004=11104|" + kSession + "1028=9|"},
        {"change password", [](auto &c, auto &r) { c.RequestChangeTradePassword(r, "pw", "new"); },
         kTradePackC, "8=QVN1.0|21004=11106|" + kSession + "1032=new|"},
        {"affordable volume with an account",
         [](auto &c, auto &r) { c.RequestCanBuySellVol(r, 2, "S77", 0, "000001", "10.5", "1000.00", 1); },
         kTradePackC,
         "8=QVN1.0|21004=11110|" + kSession +
             "1021=2|1019=S77|1003=0|1036=000001|1041=10.5|1078=1000.00|1026=1|"},
        {"affordable volume looking up the account",
         [](auto &c, auto &r) { c.RequestCanBuySellVol(r, 2, "", 0, "000001", "10.5", "1000.00", 1); },
         kTradePackC,
         "8=QVN1.0|21004=11110|" + kSession +
             "1021=2|1019=0002|1003=0|1036=000001|1041=10.5|1078=1000.00|1026=1|"},
        {"cancel without a name",
         [](auto &c, auto &r) { c.RequestDisentrust(r, "600000", "", "1", "N42", "A001", "1"); }, kTradePackC,
         "8=QVN1.0|21004=11114|" + kSession + "1212=1|1036=600000|1037=|1026=1|1042=N42|1019=A001|1003=1|"},
        {"order with an empty shareholder code of type 3",
         [](auto &c, auto &r) { c.RequestBuySell(r, 3, "", 1, "600000", "9.99", "100", 2); }, kTradePackC,
         "8=QVN1.0|21004=11116|" + kSession +
             "1026=2|1021=3|1019=A001|1003=1|1036=600000|1041=9.99|1029=1|1040=100|"},
        {"order of a type without an account",
         [](auto &c, auto &r) { c.RequestBuySell(r, 5, "", 1, "900901", "0.5", "100", 1); }, kTradePackC,
         "8=QVN1.0|21004=11116|" + kSession +
             "1026=1|1021=5|1019=|1003=1|1036=900901|1041=0.5|1029=1|1040=100|"},
        {"transfer", [](auto &c, auto &r) { c.RequestTransfer(r, 1, "B1", "mp", "bp", "500", 0); },
         kTradePackC, "8=QVN1.0|21004=11122|" + kSession + "1193=1|1186=B1|1031=mp|1189=bp|1192=500|1028=0|"},
        {"transfer list",
         [](auto &c, auto &r) { c.RequestTransferList(r, "20240101", "20240131", 15, 15, "B1", "0"); },
         kTradePackC,
         "8=QVN1.0|21004=11124|" + kSession + "1186=B1|1022=20240101|1023=20240131|1206=15|1277=15|1028=0|",
         base::Dict{{"Start", 15}, {"Count", 15}}},
        {"bank balance", [](auto &c, auto &r) { c.RequestBankBalance(r, "B1", "mp", "bp", 2); }, kTradePackC,
         "8=QVN1.0|21004=11126|" + kSession + "1186=B1|1031=mp|1189=bp|1028=2|",
         base::Dict{{"bankCode", "B1"}, {"currency", 2}}},
        {"bank list", [](auto &c, auto &r) { c.RequestBankList(r); }, kTradePackC,
         "8=QVN1.0|21004=11130|" + kSession},
        {"cancelable orders", [](auto &c, auto &r) { c.RequestEntrustList(r, true, 0, 15); }, kTradePackC,
         "8=QVN1.0|21004=11132|" + kSession + "1206=0|1277=15|1036=|1026=2|",
         base::Dict{{"Start", 0}, {"Count", 15}}},
        {"today's orders", [](auto &c, auto &r) { c.RequestEntrustList(r, false, 30, 15); }, kTradePackC,
         "8=QVN1.0|21004=11134|" + kSession + "1206=30|1277=15|1036=|1026=2|",
         base::Dict{{"Start", 30}, {"Count", 15}}},
        {"past orders",
         [](auto &c, auto &r) { c.RequestHistoryEntrustList(r, "20240101", "20240105", 0, 15); }, kTradePackC,
         "8=QVN1.0|21004=11136|" + kSession + "1022=20240101|1023=20240105|1206=0|1277=15|",
         base::Dict{{"Start", 0}, {"Count", 15}}},
        {"today's deals", [](auto &c, auto &r) { c.RequestDealList(r, 0, 15); }, kTradePackC,
         "8=QVN1.0|21004=11140|" + kSession + "1206=0|1277=15|1217=0|1036=|1026=2|",
         base::Dict{{"Start", 0}, {"Count", 15}}},
        {"past deals", [](auto &c, auto &r) { c.RequestHistoryDealList(r, "20240101", "20240105", 15, 15); },
         kTradePackC,
         "8=QVN1.0|21004=11142|" + kSession +
             "1022=20240101|1023=20240105|1206=15|1277=15|1217=1|1036=|1026=2|",
         base::Dict{{"Start", 15}, {"Count", 15}}},
        {"holdings page", [](auto &c, auto &r) { c.RequestHoldList(r, 15, 15); }, kTradePackC,
         "8=QVN1.0|21004=11146|" + kSession + "1019=|1036=|1206=15|1277=15|",
         base::Dict{{"Start", 15}, {"Count", 15}}},
        {"holdings of a stock in an account",
         [](auto &c, auto &r) { c.RequestHoldList(r, std::string("A880002"), std::string("600000")); },
         kTradePackC, "8=QVN1.0|21004=11146|" + kSession + "1019=A880002|1036=600000|1206=0|1277=10|",
         base::Dict{{"Start", 0}, {"Count", 10}}},
        {"account types", [](auto &c, auto &r) { c.RequestLoginMode(r); }, kTradePackC,
         "8=QVN1.0|21004=12010|1205=15|1208=0|"},
        {"branches", [](auto &c, auto &r) { c.RequestAccountDep(r, kMobile, "021", 4); }, kTradePackC,
         "8=QVN1.0|21004=12056|1206=0|1277=100|1203=13800138000|1295=021|", base::Dict{{"AreaIndex", 4}}},
        {"areas", [](auto &c, auto &r) { c.RequestAccountArea(r, kMobile); }, kTradePackC,
         "8=QVN1.0|21004=12058|1206=0|1277=100|1203=13800138000|"},
        {"account information", [](auto &c, auto &r) { c.RequestAccountInfo(r, kMobile, "1357", 2); },
         kTradePackC, "8=QVN1.0|21004=13008|1205=15|2002=13800138000|2007=1357|32003=2|"},
        {"check code by SMS", [](auto &c, auto &r) { c.RequestPhoneCheckNum(r, kMobile); }, kTradePackF,
         "8=QVN1.0|21004=13028|2002=13800138000|"},
        {"second check code", [](auto &c, auto &r) { c.RequestDeroVuvCheckNum(r, kMobile); }, kTradePackF,
         "8=QVN1.0|21004=13054|2002=13800138000|"},
        {"registration text", [](auto &c, auto &r) { c.RequestPhoneRegText(r); }, kTradePackF,
         "8=QVN1.0|21004=13056|"},
        {"registration numbers", [](auto &c, auto &r) { c.RequestDazerIveCheckNum(r); }, kTradePackF,
         "8=QVN1.0|21004=13064|1205=15|"},
        {"heartbeat", [](auto &c, auto &) { c.RequestHeartBeat(); }, kTradePackC, "8=CTRL1.0|21004=10|"},
    };
    loginFully();
    for (const Case &c : cases) {
        // Names the failing case in gtest's output.
        SCOPED_TRACE(c.name);
        // Cleared per case so records[0] is this builder's request.
        parent->records.clear();
        // The requester is passed as a plain string.
        c.build(*center, std::string("Requester"));
        ASSERT_EQ(parent->records.size(), 1u);
        const TradeRequestRecord &record = parent->records[0];
        EXPECT_EQ(CommPackInfo::read(record.data.bytes()).packtype, c.packtype);
        EXPECT_EQ(textOf(record), msg(c.text));
        // The expected function is the number after "21004=" in the expected text, e.g. 11102 for
        // stock info.
        EXPECT_EQ(record.funcID, base::str::toInt(msg(c.text).substr(msg(c.text).find("21004=") + 6)));
        EXPECT_EQ(record.reqParams.value_or(base::Dict()), c.params);
        EXPECT_TRUE(parent->refused.empty());
    }
}

// Before any login reply, the login request fills the session pairs only from its own arguments:
// account into 1016 and 1019, branch into 1005, password into 1030, and the mobile from the phone
// check; the pairs a reply would fill stay empty.
TEST_F(TradeNetDataCenterTest, LoginSetsTheSessionValuesBeforeItsPairs) {
    passPhoneCheck();
    center->RequestUserLogin(std::string("Login"), 2, "880001", "secret", "0101");
    ASSERT_EQ(parent->records.size(), 1u);
    EXPECT_EQ(
        textOf(parent->records[0]),
        msg("8=QVN1.0|21004=11100|1205=15|21010=|1207=|1203=13800138000|9006=|1005=0101|1016=880001|"
            "1030=secret|1021=2|1019=880001|1324=|1332=|1325=7,11105,11133,11135,11137,11141,11143,11147|"
            "1329=|1330=1|"));
}

// Without a session, the zero-key area request goes out, while the login and deal requests are
// refused under kNoSession.
TEST_F(TradeNetDataCenterTest, RefusedRequestsSendNothingAndTellTheRequester) {
    // Before the phone check: the zero-key login-support requests go, the session functions do not.
    center->RequestAccountArea(std::string("Area"), kMobile);
    ASSERT_EQ(parent->records.size(), 1u);
    EXPECT_EQ(textOf(parent->records[0]), msg("8=QVN1.0|21004=12058|1206=0|1277=100|1203=13800138000|"));
    center->RequestUserLogin(std::string("Login"), 1, "a", "pw", "");
    center->RequestDealList(std::string("Deals"), 0, 15);
    EXPECT_EQ(parent->records.size(), 1u);
    // The refused login stores no password.
    EXPECT_EQ(center->tradePwd(), "");
    ASSERT_EQ(parent->refused.size(), 2u);
    EXPECT_EQ(parent->refused[0].first.funcID, 11100);
    EXPECT_EQ(parent->refused[0].second, kNoSession);
    EXPECT_EQ(parent->refused[1].first.funcID, 11140);
    EXPECT_EQ(parent->refused[1].first.reqParams, (base::Dict{{"Start", 0}, {"Count", 15}}));
    // The refused deal request keeps its params but has no frame data.
    EXPECT_TRUE(parent->refused[1].first.data.empty());

    loginFully();
    parent->refused.clear();
    // A value that would end its pair early, and a wrong old password.
    center->RequestStockInfo(std::string("Stock"), 1,
                             "600000\x01"
                             "1030=x");
    center->RequestPhoneCheckNum(std::string("Reg"), std::string("138\0", 4));
    EXPECT_FALSE(center->RequestChangeTradePassword(std::string("Pwd"), "wrong", "new"));
    EXPECT_TRUE(parent->records.empty());
    ASSERT_EQ(parent->refused.size(), 2u);
    EXPECT_EQ(parent->refused[0].first.funcID, 11102);
    // The refusal message for a value holding a forbidden byte.
    EXPECT_EQ(parent->refused[0].second, "输入内容包含无效字符！");
    EXPECT_EQ(parent->refused[1].first.funcID, 13028);
}

// The login reply's tables fill identifiers, stock-holder codes, exchanges and table titles; a
// connection failure then clears all of them.
TEST_F(TradeNetDataCenterTest, LoginReplyLeavesAccountsTitlesAndIdentifiers) {
    loginFully();
    EXPECT_TRUE(center->isLoginSuccess());
    EXPECT_EQ(center->guid(), "G1");
    EXPECT_EQ(center->customerNum(), "C1");
    EXPECT_EQ(center->getStockHolderCode(3), "A001");
    // No account row of type 7.
    EXPECT_EQ(center->getStockHolderCode(7), "");
    EXPECT_EQ(center->getExchangeStr("A001"), "SH");
    EXPECT_EQ(center->getExchangeStr("0002"), "SZ");
    // Without an account type the row gives no exchange.
    EXPECT_EQ(center->getExchangeStr("X9"), "") << "a row without an account type";
    EXPECT_EQ(center->getExchangeStr(""), "");
    ASSERT_TRUE(center->IO_TableTitleGroup()->getTableTitle(11147));

    // The password change keeps the session's password, before and after its reply.
    center->RequestChangeTradePassword({}, "pw", "new");
    // The reply to the password change, under function 11107, is opened as the answer to 11106.
    open(replyFrame(kTradePackC, sealBlock(msg("21004=11107|"), key.data(), 2), 3), 11106);
    EXPECT_EQ(center->tradePwd(), "pw");

    // The end of the connection takes everything, the mobile too.
    center->OnTradeConnectFail();
    EXPECT_FALSE(center->isLoginSuccess());
    EXPECT_EQ(center->phoneNum(), "");
    EXPECT_EQ(center->tradePwd(), "");
    EXPECT_TRUE(center->IO_AccountArray().empty());
    EXPECT_TRUE(center->IO_TableTitleGroup()->tableTitleArray().empty());
}

// With no tables in the reply, the session keeps the account and branch the login request sent,
// and the reply-only values stay empty.
TEST_F(TradeNetDataCenterTest, LoginReplyWithoutTablesKeepsTheRequestValues) {
    passPhoneCheck();
    login("");
    EXPECT_TRUE(center->isLoginSuccess());
    EXPECT_EQ(center->customerNum(), "acct");
    EXPECT_EQ(center->guid(), "");
    EXPECT_EQ(center->getStockHolderCode(3), "");
    center->RequestMoneyList({});
    ASSERT_EQ(parent->records.size(), 1u);
    EXPECT_EQ(
        textOf(parent->records[0]),
        msg("8=QVN1.0|21004=11104|1205=15|21010=|1207=|1203=13800138000|9006=|1005=D0|1016=acct|1030=pw|"
            "1028=9|"));
}

// The bank list and the login's identifiers are kept from the replies to their own requests only:
// under another request's number they answer nothing.
TEST_F(TradeNetDataCenterTest, BankListAndLoginAreKeptOnlyFromTheirOwnReplies) {
    // Opened as the answer to the funds query 11104, both replies return 0 and change nothing. The
    // bank reply counts only when opened under 11130, even though it carries 11131.
    loginFully();
    base::Data banks = replyFrame(
        kTradePackC, sealBlock(msg("21004=11131|21000=|21002=|1186=B1|1303=1|21003=|"), key.data(), 2), 3);
    base::Data login = replyFrame(
        kTradePackC,
        sealBlock(msg("21004=11101|21000=|21002=|1207=X|21010=G2|21003=|21000=|"), key.data(), 3), 4);
    EXPECT_EQ(open(banks, 11104), 0);
    EXPECT_EQ(open(login, 11104), 0);
    EXPECT_FALSE(center->IO_GetTransferBankArray());
    EXPECT_EQ(center->guid(), "G1");
    EXPECT_EQ(center->getStockHolderCode(3), "A001");

    EXPECT_EQ(open(banks, 11130), 11130);
    EXPECT_TRUE(center->IO_GetTransferBankArray());
    ASSERT_EQ(center->IO_TransferBankArray().size(), 1u);
    EXPECT_EQ(center->IO_TransferBankArray()[0]["1186"].stringValue(), "B1");
}

// Nothing is sent before login, however long the clock runs. After login, nothing is sent in the
// first 14 seconds and two records exist by 45 seconds, the first a CTRL heartbeat with function
// 10. After a connection failure no more are sent.
TEST_F(TradeNetDataCenterTest, HeartbeatEveryThirtySecondsOnlyWhileLoggedIn) {
    clock.advance(45);
    EXPECT_TRUE(parent->records.empty());
    loginFully();
    clock.advance(14);
    EXPECT_TRUE(parent->records.empty());
    clock.advance(31);
    ASSERT_EQ(parent->records.size(), 2u);
    EXPECT_EQ(textOf(parent->records[0]), msg("8=CTRL1.0|21004=10|"));
    EXPECT_EQ(parent->records[0].funcID, 10);
    center->OnTradeConnectFail();
    clock.advance(90);
    EXPECT_EQ(parent->records.size(), 2u);
}

} // namespace
