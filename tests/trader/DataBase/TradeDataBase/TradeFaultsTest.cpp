#include "TradeConnectionFixture.h"

#include <algorithm>

namespace tradeconn {
namespace {

using peers::TradeFault;

enum class Outcome {
    Delivered, // the reply reaches the requester and the line serves the next request
    Lost,      // the requester hears a failure marked lost with `errMsg`; the line serves the next
               // request
    Closed,    // the connection ends as an error: status 0, "ReLaunchTrader", the request is lost
};

constexpr const char *kPlainRefusal = "21004=11104\x01"
                                      "21009=资金不足\x01";

TEST_F(TradeConnectionTest, MisshapenRepliesAreAnsweredOnceOrCloseTheLink) {
    struct Case {
        const char *name;
        TradeFault fault;
        Outcome outcome;
        std::string errMsg = {};
        // The reason a plain reply ahead of the lost one gave, told beside the loss.
        std::string unproven = {};
        // Clock seconds before the held bytes go out, and after.
        std::optional<double> resumeAfter = {};
        double wait = 0;
        bool compressBlock = false, compressFrame = false;
    } cases[] = {
        {"plain reply", TradeFault::on(1, 0), Outcome::Delivered},
        {"text compressed in its block", TradeFault::on(1, 0), Outcome::Delivered, "", "", {}, 0, true},
        {"frame compressed as a whole", TradeFault::on(1, 0), Outcome::Delivered, "", "", {}, 0, false, true},
        {"1 byte, then the rest", TradeFault::on(11104).split(1), Outcome::Delivered, "", "", 1.0},
        {"21 bytes, then the rest", TradeFault::on(11104).split(21), Outcome::Delivered, "", "", 0.0},
        {"header alone, then the payload", TradeFault::on(11104).split(22), Outcome::Delivered, "", "", 0.0},
        {"a piece, the rest 9 s later", TradeFault::on(11104).split(30), Outcome::Delivered, "", "", 9.0},
        {"a piece and never the rest", TradeFault::on(11104).split(30), Outcome::Closed, "", "", {}, 10.1},
        {"a reply for no request first", TradeFault::on(11104).withSynID(999).followedByReply(),
         Outcome::Delivered},
        {"a damaged frame for no request first",
         TradeFault::on(11104).withSynID(999).withBadCRC().followedByReply(), Outcome::Delivered},
        {"only a reply for no request", TradeFault::on(11104).withSynID(999), Outcome::Closed, "", "",
         std::nullopt, 10.1},
        // A reply that came damaged is no more readable than one under another key, and ends its
        // request as soon: the true reply behind it finds no request.
        {"a damaged checksum", TradeFault::on(11104).withBadCRC(), Outcome::Lost,
         TradeDataBase::kUnknownReplyText},
        {"an empty frame", TradeFault::on(11104).cutPayload(0), Outcome::Lost,
         TradeDataBase::kUnknownReplyText},
        {"a payload that does not inflate", TradeFault::on(11104).withBadZlib(), Outcome::Lost,
         TradeDataBase::kUnknownReplyText},
        {"a damaged checksum, then the reply", TradeFault::on(11104).withBadCRC().followedByReply(),
         Outcome::Lost, TradeDataBase::kUnknownReplyText},
        // A plain refusal proves nothing and leaves the request waiting; the damaged reply behind it
        // ends it, and what the plain one said goes with the loss.
        {"a plain refusal, then a damaged checksum",
         TradeFault::on(11104).withPlainAhead(kPlainRefusal).withBadCRC(), Outcome::Lost,
         TradeDataBase::kUnknownReplyText, "资金不足"},
        {"a plain refusal, then a reply under another key",
         TradeFault::on(11104).withPlainAhead(kPlainRefusal).withWrongKey(), Outcome::Lost, "密钥验证失败",
         "资金不足"},
        {"wrong key", TradeFault::on(11104).withWrongKey(), Outcome::Lost, "密钥验证失败"},
        {"wrong digest", TradeFault::on(11104).withBadDigest(), Outcome::Lost, "密钥验证失败"},
        {"stored length past the block", TradeFault::on(11104).withStoredLength(4000), Outcome::Lost,
         "密钥验证失败"},
        {"text length other than the stored one", TradeFault::on(11104).withTextLength(5), Outcome::Lost,
         "密钥验证失败"},
        {"unknown packet type", TradeFault::on(11104).withPacktype(14), Outcome::Lost,
         TradeDataBase::kUnknownReplyText},
        {"a phone-check packet", TradeFault::on(11104).withPacktype(13), Outcome::Lost,
         TradeDataBase::kUnknownReplyText},
        {"negative length", TradeFault::on(11104).announcing(-1), Outcome::Closed},
        {"huge length", TradeFault::on(11104).announcing(0x7FFFFFF0), Outcome::Closed},
        {"length beyond what comes", TradeFault::on(11104).announcing(5000), Outcome::Closed, "", "",
         std::nullopt, 10.1},
        {"silence", TradeFault::on(11104).silence(), Outcome::Closed, "", "", {}, 10.1},
        {"close in the middle of the reply", TradeFault::on(11104).closingAfter(30), Outcome::Closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        gateway->setCompression(c.compressBlock, c.compressFrame);
        loginReady();
        int relaunchesBefore = relaunches();
        gateway->addFault(c.fault);
        const auto &center = db->IO_TradeNetData();
        center->RequestMoneyList(requester);
        ASSERT_TRUE(pumpUntil([&] { return gateway->received(11104).size() == 1; }));
        settle();
        if (c.resumeAfter) {
            advance(*c.resumeAfter);
            EXPECT_TRUE(requester->replies.empty());
            gateway->resume();
            settle();
        }
        if (c.wait > 0) {
            advance(c.wait - 0.2);
            EXPECT_TRUE(requester->replies.empty()) << "nothing before the 10 s are up";
            advance(0.2);
        }
        ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        ASSERT_EQ(requester->replies.size(), 1u);
        const Heard &heard = requester->replies[0];
        EXPECT_EQ(heard.type, 11104);
        EXPECT_EQ(heard.success, c.outcome == Outcome::Delivered);
        EXPECT_EQ(heard.lost, c.outcome == Outcome::Lost || c.outcome == Outcome::Closed);
        if (c.outcome == Outcome::Lost)
            EXPECT_EQ(heard.loss, TradeRspData::Loss::Unreadable);
        EXPECT_EQ(heard.unproven, c.unproven);
        EXPECT_EQ(gateway->received(11104).size(), 1u) << "no request is written twice";
        EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
        if (c.outcome == Outcome::Closed) {
            EXPECT_EQ(heard.errMsg, "交易服务器已断开，请重新登录！");
            EXPECT_EQ(requester->connects.back(), std::make_pair(false, 0));
            EXPECT_EQ(relaunches(), relaunchesBefore + 1);
            EXPECT_FALSE(db->isConnected());
            continue;
        }
        if (c.outcome == Outcome::Lost)
            EXPECT_EQ(heard.errMsg, c.errMsg);
        EXPECT_EQ(relaunches(), relaunchesBefore);
        // The line is free again for the next request.
        center->RequestMoneyList(requester);
        ASSERT_TRUE(pumpUntil([&] { return requester->replies.size() == 2; }));
        EXPECT_TRUE(requester->replies[1].success);
        EXPECT_TRUE(db->m_RequestGroups().empty());
    }
}

// Whether a failure is an answer is the connection's mark, never the reason's text: a refusal keeps
// the gateway's reason (none, or one that reads like ours) and is not lost; a reply without a
// function is no answer, and its reason is only the unproven one, never the failure's.
TEST_F(TradeConnectionTest, OnlyTheConnectionMarksAnAnswerLost) {
    struct Case {
        const char *name, *reply;
        bool lost;
        std::string errMsg, unproven = {};
    } cases[] = {
        {"refused with a reason",
         "21004=11104\x01"
         "21009=资金不足\x01",
         false, "资金不足"},
        {"refused without one", "21004=11104\x01", false, ""},
        {"refused with our own text",
         "21004=11104\x01"
         "21009=交易服务器已断开，请重新登录！\x01",
         false, TradeDataBase::kDisconnectedText},
        {"refused with the unreadable text",
         "21004=11104\x01"
         "21009=密钥验证失败\x01",
         false, "密钥验证失败"},
        {"no function", "21000=0\x01", true, TradeDataBase::kUnknownReplyText},
        {"no function, a reason", "21009=资金不足\x01", true, TradeDataBase::kUnknownReplyText, "资金不足"},
    };
    loginReady();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        requester->replies.clear();
        gateway->setReply(11104, c.reply);
        db->IO_TradeNetData()->RequestMoneyList(requester);
        ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        const Heard &heard = requester->replies[0];
        EXPECT_EQ(heard.type, 11104);
        EXPECT_FALSE(heard.success);
        EXPECT_EQ(heard.lost, c.lost);
        EXPECT_EQ(heard.errMsg, c.errMsg);
        EXPECT_EQ(heard.unproven, c.unproven);
        EXPECT_TRUE(db->isConnected());
    }
}

// The request's 10 s run from its writing: bytes arriving meanwhile (here a frame for no request,
// its last part at 9 s) do not put its end off.
TEST_F(TradeConnectionTest, ARequestHasTenSecondsFromItsWritingWhateverArrives) {
    loginReady();
    int relaunchesBefore = relaunches();
    gateway->addFault(TradeFault::on(11104).withSynID(999).split(1));
    db->IO_TradeNetData()->RequestMoneyList(requester);
    ASSERT_TRUE(pumpUntil([&] { return gateway->received(11104).size() == 1; }));
    settle();
    advance(9);
    gateway->resume();
    settle();
    EXPECT_TRUE(requester->replies.empty());
    advance(1.2);
    ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
    EXPECT_TRUE(requester->replies[0].lost);
    EXPECT_EQ(requester->replies[0].errMsg, TradeDataBase::kDisconnectedText);
    EXPECT_EQ(relaunches(), relaunchesBefore + 1);
    EXPECT_FALSE(db->isConnected());
}

// Pairs written with "|" for the closing 0x01.
std::string pairs(std::string text) {
    std::replace(text.begin(), text.end(), '|', '\x01');
    return text;
}

// A reply proves only what it says: under a request's number, a reply of another function, success
// or refusal, or a phone-check reply, is no answer to that request. Its requester hears a lost answer
// under its own function with nothing of the reply, the session keeps nothing of it (no login
// identifiers, no bank list), and the line serves the next request under the same key.
TEST_F(TradeConnectionTest, AReplyOfAnotherFunctionOrPacketTypeIsALostAnswer) {
    using Send = std::function<void(TradeNetDataCenter &, const TradeRequester &)>;
    const std::string funds = "21004=11105|21000=0|21002=|1028=0|1078=100.00|1415=1|21003=|";
    struct Case {
        const char *name;
        int funcID;
        Send send;
        std::string reply;
        std::optional<char> packtype = {};
    } cases[] = {
        {"an order answered by the funds query", 11116,
         [](auto &c, auto &r) { c.RequestBuySell(r, 3, "", 1, "600000", "8.00", "100", 0); }, funds},
        {"an order refused under another function", 11116,
         [](auto &c, auto &r) { c.RequestBuySell(r, 3, "", 1, "600000", "8.00", "100", 0); },
         "21004=11104|21009=资金不足|"},
        {"an order answered by a phone-check packet", 11116,
         [](auto &c, auto &r) { c.RequestBuySell(r, 3, "", 1, "600000", "8.00", "100", 0); },
         "21004=11117|21000=0|21002=|1042=88|21003=|", kTradePackD},
        {"a cancel answered by the funds query", 11114,
         [](auto &c, auto &r) { c.RequestDisentrust(r, "600000", "浦发银行", "0", "88", "A1", "1"); }, funds},
        {"a transfer answered by the bank list", 11122,
         [](auto &c, auto &r) { c.RequestTransfer(r, 1, "1001", "", "", "100.00", 0); },
         "21004=11131|21000=0|21002=|1186=B9|21003=|"},
        {"the bank list answered by the login", 11130, [](auto &c, auto &r) { c.RequestBankList(r); },
         "21004=11101|21000=0|21002=|21010=G9|1207=X9|1016=C9|21003=|21000=0|"},
    };
    loginReady();
    const auto &center = db->IO_TradeNetData();
    std::string guid = center->guid();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        requester->replies.clear();
        gateway->setReply(c.funcID, pairs(c.reply));
        if (c.packtype)
            gateway->addFault(TradeFault::on(c.funcID).withPacktype(*c.packtype));
        c.send(*center, requester);
        ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        const Heard &heard = requester->replies[0];
        EXPECT_EQ(heard.type, c.funcID);
        EXPECT_FALSE(heard.success);
        EXPECT_TRUE(heard.lost);
        EXPECT_EQ(heard.errMsg, TradeDataBase::kUnknownReplyText);
        EXPECT_EQ(heard.dict, (base::Dict{{"ErrMsg", TradeDataBase::kUnknownReplyText}}))
            << "nothing of the reply";
    }
    EXPECT_EQ(center->guid(), guid);
    EXPECT_FALSE(center->IO_GetTransferBankArray());
    requester->replies.clear();
    center->RequestMoneyList(requester);
    ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
    EXPECT_TRUE(requester->replies[0].success);
    EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
    EXPECT_TRUE(db->isConnected());
}

// Only the enciphered block proves a reply the gateway's answer to an enciphered request, and only the
// nonce under the new key a phone check's: a plain one under its number, whatever it says, is not its
// answer. A plain refusal ahead of the answer leaves a query, the login, an order and a phone check to
// hear the answer alone; their requesters never read the plain reason as their failure.
TEST_F(TradeConnectionTest, APlainReplyAheadOfTheAnswerIsNotTheAnswer) {
    using Send = std::function<void(TradeNetDataCenter &, const TradeRequester &)>;
    struct Case {
        const char *name;
        int funcID;
        Send send;
    } cases[] = {
        {"the buy volume", 11110,
         [](auto &c, auto &r) { c.RequestCanBuySellVol(r, 3, "", 1, "600000", "9.00", "100000.00", 0); }},
        {"today's orders", 11134, [](auto &c, auto &r) { c.RequestEntrustList(r, false, 0, 15); }},
        {"an order", 11116,
         [](auto &c, auto &r) { c.RequestBuySell(r, 3, "", 1, "600000", "9.00", "100", 0); }},
        {"a phone check", peers::TradeGateway::kPhoneCheck,
         [this](auto &, auto &r) {
             std::string text;
             db->CheckPhone(r, kBroker, kMobile, kCode, text);
         }},
        {"the login", 11100, [](auto &c, auto &r) { c.RequestUserLogin(r, 1, kAccount, kPassword, "0101"); }},
    };
    gateway->setReply(11110, pairs("21004=11111|21000=0|21002=|1061=11100|21003=|"));
    gateway->setReply(11134, pairs("21004=11135|21000=0|"));
    gateway->setReply(11116, pairs("21004=11117|21000=0|21002=|1042=88|21003=|"));
    loginReady();
    const auto &center = db->IO_TradeNetData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        requester->replies.clear();
        std::string refusal = "21004=" + std::to_string(c.funcID) + "|21008=-1|21009=委托价格超出涨跌停限制|";
        gateway->addFault(TradeFault::on(c.funcID).withPlainAhead(pairs(refusal)));
        size_t sent = gateway->received(c.funcID).size();
        c.send(*center, requester);
        ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        settle();
        ASSERT_EQ(requester->replies.size(), 1u);
        const Heard &heard = requester->replies[0];
        EXPECT_EQ(heard.type, c.funcID);
        EXPECT_TRUE(heard.success) << heard.errMsg;
        EXPECT_FALSE(heard.lost);
        EXPECT_EQ(heard.unproven, "");
        EXPECT_EQ(gateway->received(c.funcID).size(), sent + 1);
    }
    EXPECT_TRUE(center->isLoginSuccess());
    EXPECT_TRUE(db->IO_ConnectLoginInfo()->checkSuccess);
    EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
}

// With nothing behind the plain reply, the request waits for its answer to its 10 s from the writing,
// then is given up as one whose reply could not prove itself: its outcome unknown, the reason the
// plain reply gave beside it (none when that reply named another function), never as its failure.
TEST_F(TradeConnectionTest, ARequestAnsweredOnlyInPlainIsLostAtItsTenSeconds) {
    struct Case {
        const char *name, *reply, *unproven;
    } cases[] = {
        {"a plain refusal", "21004=11116|21008=-1|21009=资金不足|", "资金不足"},
        {"a plain success", "21004=11117|21000=0|21002=|1042=88|21003=|", ""},
        {"a plain refusal of another function", "21004=11104|21008=-1|21009=资金不足|", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        loginReady();
        gateway->setReply(11116, pairs(c.reply));
        gateway->addFault(TradeFault::on(11116).withPacktype(kTradePackF));
        db->IO_TradeNetData()->RequestBuySell(requester, 3, "", 1, "600000", "9.00", "100", 0);
        ASSERT_TRUE(pumpUntil([&] { return gateway->received(11116).size() == 1; }));
        settle();
        advance(9.8);
        EXPECT_TRUE(requester->replies.empty()) << "the answer may still come";
        advance(0.4);
        ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        const Heard &heard = requester->replies[0];
        EXPECT_EQ(heard.type, 11116);
        EXPECT_FALSE(heard.success);
        EXPECT_EQ(heard.loss, TradeRspData::Loss::Unreadable);
        EXPECT_EQ(heard.errMsg, TradeDataBase::kDisconnectedText);
        EXPECT_EQ(heard.unproven, c.unproven);
        EXPECT_EQ(gateway->received(11116).size(), 1u) << "never written twice";
    }
}

TEST_F(TradeConnectionTest, DamagedPhoneCheckRepliesAreFailures) {
    struct Case {
        const char *name;
        TradeFault fault;
        std::optional<std::string> refusal;
        std::string errCode, errMsg;
    } cases[] = {
        {"accepting reply cut short", TradeFault::on(peers::TradeGateway::kPhoneCheck).cutPayload(20),
         std::nullopt, "-1", "密钥验证失败"},
        {"nonce under another key", TradeFault::on(peers::TradeGateway::kPhoneCheck).withWrongKey(),
         std::nullopt, "-1", "密钥验证失败"},
        {"reason without its terminator",
         TradeFault::on(peers::TradeGateway::kPhoneCheck).withoutTerminator(), "未开通", "-2", "未开通"},
        {"refusal cut inside its header", TradeFault::on(peers::TradeGateway::kPhoneCheck).cutPayload(10),
         "未开通", "-2", ""},
        {"an enciphered message packet",
         TradeFault::on(peers::TradeGateway::kPhoneCheck).withPacktype(kTradePackC), std::nullopt, "",
         TradeDataBase::kUnknownReplyText},
        {"a damaged checksum", TradeFault::on(peers::TradeGateway::kPhoneCheck).withBadCRC(), std::nullopt,
         "", TradeDataBase::kUnknownReplyText},
        {"an empty payload", TradeFault::on(peers::TradeGateway::kPhoneCheck).cutPayload(0), std::nullopt, "",
         TradeDataBase::kUnknownReplyText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        gateway->setPhoneCheckRefusal(c.refusal);
        gateway->addFault(c.fault);
        ASSERT_EQ(step(), 1);
        ASSERT_TRUE(pumpUntil([&] { return !requester->connects.empty(); }));
        ASSERT_EQ(step(), 2);
        ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        ASSERT_EQ(requester->replies.size(), 1u);
        EXPECT_EQ(requester->replies[0].type, -100);
        EXPECT_FALSE(requester->replies[0].success);
        EXPECT_EQ(requester->replies[0].errCode, c.errCode);
        EXPECT_EQ(requester->replies[0].errMsg, c.errMsg);
        EXPECT_FALSE(db->IO_ConnectLoginInfo()->checkSuccess);
        EXPECT_TRUE(db->isConnected());
    }
}

} // namespace
} // namespace tradeconn
