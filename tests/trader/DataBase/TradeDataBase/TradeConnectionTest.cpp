#include "TradeConnectionFixture.h"

#include "peers/TcpPeer.h"
#include "support/HeapInUse.h"

namespace tradeconn {
namespace {

TEST_F(TradeConnectionTest, ConnectSequenceCodesAndTexts) {
    // The broker table has not come yet: it is asked for.
    quotes->IO_GetSecuritiesAddressRsp = false;
    EXPECT_EQ(step(), 100);
    EXPECT_EQ(msg, "正在请求券商交易地址......");
    setBrokers({});
    EXPECT_EQ(step(), -101);
    EXPECT_EQ(msg, "未能找到所有券商的交易服务器!");
    setBrokers({{kBroker, 'Z', {gateway->port()}}, {"other", 'O', {}}});
    EXPECT_EQ(step("nobody"), -1);
    EXPECT_EQ(msg, "未能找到该券商的交易服务器！");
    EXPECT_EQ(step("other"), -1);
    EXPECT_EQ(msg, "未能找到该券商的交易服务器！");

    connectAndCheck();
    EXPECT_EQ(db->IO_ConnectLoginInfo()->securitiesName, kBroker);
    EXPECT_EQ(db->IO_ConnectLoginInfo()->mobile, kMobile);
    EXPECT_EQ(gateway->received(peers::TradeGateway::kPhoneCheck).size(), 1u);
    EXPECT_EQ(step(), 0) << "a passed phone check is not sent again";
    EXPECT_EQ(gateway->received().size(), 1u);
    std::string err;
    EXPECT_FALSE(db->connectToTradeServerRandom(requester, kBroker, nullptr, err));
    EXPECT_EQ(err, "交易服务器已处于连接状态，不能再次连接！");

    // Another broker: this connection is closed first, and the caller hears the end.
    auto other = base::make<Requester>();
    EXPECT_EQ(db->ConnectAndCheckPhone(other, "elsewhere", nullptr, kMobile, kCode, msg), 10);
    EXPECT_EQ(msg, "正在断开连接......");
    ASSERT_TRUE(pumpUntil([&] { return !other->connects.empty(); }));
    EXPECT_EQ(other->connects, (std::vector<std::pair<bool, int>>{{false, 2}}));
    EXPECT_FALSE(db->isConnected());
    EXPECT_EQ(relaunches(), 0) << "a requested close is no error";
    EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
}

TEST_F(TradeConnectionTest, PhoneCheckOutcomes) {
    struct Case {
        const char *name;
        std::optional<std::string> refusal;
        std::string code;
        bool success;
        std::string errCode, errMsg;
    } cases[] = {
        {"accepted", std::nullopt, kCode, true, "", ""},
        {"refused by the gateway", "该手机号码已停用", kCode, false, "-2", "该手机号码已停用"},
        {"another check code", std::nullopt, "999999", false, "-1", "密钥验证失败"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        gateway->setPhoneCheckRefusal(c.refusal);
        ASSERT_EQ(step(kBroker, c.code), 1);
        ASSERT_TRUE(pumpUntil([&] { return !requester->connects.empty(); }));
        ASSERT_EQ(step(kBroker, c.code), 2);
        ASSERT_TRUE(pumpUntil([&] { return !requester->of(-100).empty(); }));
        const Heard heard = requester->of(-100).back();
        EXPECT_EQ(heard.success, c.success);
        EXPECT_EQ(heard.errCode, c.errCode);
        EXPECT_EQ(heard.errMsg, c.errMsg);
        EXPECT_EQ(db->IO_ConnectLoginInfo()->checkSuccess, c.success);
        EXPECT_EQ(step(kBroker, c.code), c.success ? 0 : 2);
    }
}

// The connection owns the checked state: a check that fails on a checked connection clears it though
// no screen hears the reply, and the next step checks again rather than reading as checked (and a
// login then being refused for want of a key).
TEST_F(TradeConnectionTest, AFailedCheckNobodyHearsLeavesTheConnectionUnchecked) {
    connectAndCheck();
    ASSERT_TRUE(db->IO_ConnectLoginInfo()->checkSuccess);
    ASSERT_TRUE(db->IO_TradeNetData()->requestD({}, kBroker, kMobile, "999999"));
    ASSERT_TRUE(pumpUntil([&] { return db->m_RequestGroups().empty(); }));
    EXPECT_FALSE(db->IO_ConnectLoginInfo()->checkSuccess);
    EXPECT_EQ(step(), TradeDataBase::kCheckingPhone);
    ASSERT_TRUE(pumpUntil([&] { return requester->of(-100).size() == 2; }));
    EXPECT_TRUE(requester->of(-100).back().success);
    EXPECT_EQ(step(), TradeDataBase::kReady);
    db->IO_TradeNetData()->RequestUserLogin(requester, 1, kAccount, kPassword, "0101");
    ASSERT_TRUE(pumpUntil([&] { return !requester->of(11100).empty(); }));
    EXPECT_TRUE(requester->of(11100).back().success);
}

// A request of the session made while no session stands is refused before it leaves, saying why:
// the connection is still being made, or it is down or stands without a phone check (log in again).
TEST_F(TradeConnectionTest, ARequestWithoutASessionSaysTheSessionEnded) {
    auto order = [&] {
        requester->replies.clear();
        db->IO_TradeNetData()->RequestBuySell(requester, 3, "", 1, "600000", "8.00", "100", 0);
        EXPECT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        return requester->replies.empty() ? Heard{} : requester->replies[0];
    };
    ASSERT_EQ(step(), TradeDataBase::kConnecting);
    Heard connecting = order();
    EXPECT_EQ(connecting.errMsg, "正在连接交易服务器，请稍候");
    EXPECT_FALSE(connecting.lost) << "it never left";
    ASSERT_TRUE(pumpUntil([&] { return !requester->connects.empty(); }));
    Heard unchecked = order();
    EXPECT_EQ(unchecked.type, 11116);
    EXPECT_FALSE(unchecked.success);
    EXPECT_FALSE(unchecked.lost) << "it never left";
    EXPECT_EQ(unchecked.errMsg, "交易会话已结束，请重新登录！");

    start();
    loginReady();
    gateway->closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return !db->isConnected(); }));
    Heard ended = order();
    EXPECT_FALSE(ended.lost);
    EXPECT_EQ(ended.errMsg, "交易服务器已断开，请重新登录！");
    EXPECT_TRUE(gateway->received(11116).empty());
}

// A phone check sent on a checked connection (the phone screen checking again) leaves it unchecked
// until its reply: a login, an order or the heartbeat made meanwhile would go out under the key the
// check replaces, so none goes; the requests are told to wait, and no second check is sent. Once the
// check has passed, requests go out under the new key.
TEST_F(TradeConnectionTest, WhileAPhoneCheckIsOutTheSessionIsUnchecked) {
    loginReady();
    const auto &center = db->IO_TradeNetData();
    gateway->addFault(peers::TradeFault::on(peers::TradeGateway::kPhoneCheck).split(1));
    ASSERT_TRUE(center->requestD(requester, kBroker, kMobile, kCode));
    ASSERT_TRUE(pumpUntil([&] { return gateway->received(peers::TradeGateway::kPhoneCheck).size() == 2; }));
    settle();
    EXPECT_FALSE(db->IO_ConnectLoginInfo()->checkSuccess);

    using Send = std::function<void(const TradeRequester &)>;
    struct Case {
        const char *name;
        int funcID;
        Send send;
    } cases[] = {
        {"an order", 11116,
         [&](auto &r) { center->RequestBuySell(r, 3, "", 1, "600000", "8.00", "100", 0); }},
        {"a login", 11100, [&](auto &r) { center->RequestUserLogin(r, 1, kAccount, kPassword, "0101"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        requester->replies.clear();
        size_t sent = gateway->received(c.funcID).size();
        c.send(requester);
        ASSERT_TRUE(pumpUntil([&] { return !requester->replies.empty(); }));
        EXPECT_EQ(requester->replies[0].type, c.funcID);
        EXPECT_FALSE(requester->replies[0].lost) << "it never left";
        EXPECT_EQ(requester->replies[0].errMsg, "正在验证，请稍候");
        EXPECT_EQ(gateway->received(c.funcID).size(), sent);
    }
    center->OnHeartBeatTimer();
    settle();
    EXPECT_TRUE(gateway->received(10).empty()) << "no heartbeat";
    EXPECT_EQ(step(), TradeDataBase::kCheckingPhone) << "its requester waits for it";
    // Another screen's step, for this broker or another, changes nothing: no second check, and the
    // connection is not closed under the check to connect to another broker.
    auto other = base::make<Requester>();
    for (const char *broker : {kBroker, "elsewhere"}) {
        SCOPED_TRACE(broker);
        std::string text;
        EXPECT_EQ(db->ConnectAndCheckPhone(other, broker, nullptr, kMobile, kCode, text),
                  TradeDataBase::kCheckPending);
        EXPECT_EQ(text, "正在验证，请稍候");
    }
    settle();
    EXPECT_TRUE(db->isConnected());
    EXPECT_TRUE(other->connects.empty());
    EXPECT_EQ(gateway->received(peers::TradeGateway::kPhoneCheck).size(), 2u) << "no second check";

    requester->replies.clear();
    gateway->resume();
    ASSERT_TRUE(pumpUntil([&] { return !requester->of(-100).empty(); }));
    EXPECT_TRUE(requester->of(-100)[0].success);
    EXPECT_TRUE(db->IO_ConnectLoginInfo()->checkSuccess);
    center->RequestMoneyList(requester);
    ASSERT_TRUE(pumpUntil([&] { return !requester->of(11104).empty(); }));
    EXPECT_TRUE(requester->of(11104)[0].success);
    EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
}

// A phone check made while a request is out (the phone verification checking another mobile) goes
// out behind it, and the key it replaces still opens that request's answer: the order the gateway
// accepted under the old key is told accepted, not lost. What follows the check goes under its key.
TEST_F(TradeConnectionTest, APhoneCheckBehindARequestLeavesThatRequestsAnswerReadable) {
    constexpr const char *otherMobile = "13900139000", *otherCode = "135790";
    gateway->addAccount({kBroker, otherMobile, otherCode, kAccount, kPassword});
    gateway->setReply(11116, "21004=11117\x01"
                             "21000=0\x01"
                             "21002=\x01"
                             "1042=88\x01"
                             "21003=\x01");
    loginReady();
    const auto &center = db->IO_TradeNetData();
    gateway->addFault(peers::TradeFault::on(11116).split(1));
    center->RequestBuySell(requester, 3, "", 1, "600000", "9.00", "100", 0);
    ASSERT_TRUE(pumpUntil([&] { return gateway->received(11116).size() == 1; }));
    settle();
    auto screen = base::make<Requester>();
    std::string text;
    EXPECT_EQ(db->CheckPhone(screen, kBroker, otherMobile, otherCode, text), TradeDataBase::kCheckingPhone);
    gateway->resume();
    ASSERT_TRUE(pumpUntil([&] { return !screen->of(-100).empty(); }));
    ASSERT_EQ(requester->of(11116).size(), 1u);
    EXPECT_TRUE(requester->of(11116)[0].success) << requester->of(11116)[0].errMsg;
    EXPECT_FALSE(requester->of(11116)[0].lost);
    EXPECT_TRUE(screen->of(-100)[0].success);
    EXPECT_TRUE(db->IO_ConnectLoginInfo()->checkSuccess);

    center->RequestMoneyList(requester);
    ASSERT_TRUE(pumpUntil([&] { return !requester->of(11104).empty(); }));
    EXPECT_TRUE(requester->of(11104)[0].success);
    EXPECT_EQ(funcsReceived(), (std::vector<int>{-100, 11100, 11116, -100, 11104}));
    EXPECT_EQ(gateway->received(11104)[0].value(1203), otherMobile);
    EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
}

// A request made while a phone check waits behind the request in flight is sealed when it is
// written, after the check's answer, under the key, block sequence and cookie the check handed out:
// the login form's pickers, which carry no session pairs and may go while a check is out, are read
// by the gateway and answered.
TEST_F(TradeConnectionTest, ARequestQueuedBehindAPhoneCheckIsSealedUnderItsKey) {
    using Send = std::function<void(TradeNetDataCenter &, const TradeRequester &)>;
    struct Case {
        const char *name;
        int funcID;
        Send send;
    } cases[] = {
        {"the login modes", 12010, [](auto &c, auto &r) { c.RequestLoginMode(r); }},
        {"the branches", 12056, [](auto &c, auto &r) { c.RequestAccountDep(r, kMobile, "021", 0); }},
        {"the areas", 12058, [](auto &c, auto &r) { c.RequestAccountArea(r, kMobile); }},
        {"the account types", 13008, [](auto &c, auto &r) { c.RequestAccountInfo(r, kMobile, kCode, 0); }},
    };
    loginReady();
    const auto &center = db->IO_TradeNetData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        requester->replies.clear();
        gateway->addFault(peers::TradeFault::on(11104).split(1));
        center->RequestMoneyList(requester);
        ASSERT_TRUE(pumpUntil([&] { return gateway->received(11104).size() == size_t(&c - cases + 1); }));
        settle();
        auto screen = base::make<Requester>();
        std::string text;
        ASSERT_EQ(db->CheckPhone(screen, kBroker, kMobile, kCode, text), TradeDataBase::kCheckingPhone);
        c.send(*center, requester);
        size_t before = gateway->received().size();
        gateway->resume();
        ASSERT_TRUE(pumpUntil([&] { return !requester->of(c.funcID).empty(); }));
        EXPECT_TRUE(requester->of(c.funcID)[0].success) << requester->of(c.funcID)[0].errMsg;
        EXPECT_TRUE(screen->of(-100)[0].success);
        std::vector<int> funcs = funcsReceived();
        EXPECT_EQ(std::vector<int>(funcs.begin() + long(before), funcs.end()),
                  (std::vector<int>{peers::TradeGateway::kPhoneCheck, c.funcID}));
        EXPECT_EQ(gateway->received().back().dseq, peers::TradeGateway::kStartSeq + 1);
        EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
    }
}

TEST_F(TradeConnectionTest, LoginFillsTheSessionAndLaterRequestsCarryIt) {
    struct Case {
        const char *name;
        bool identifiers, accounts;
        std::string customer, holderSH;
    } cases[] = {
        {"full reply", true, true, std::string("C") + kAccount, "A880001"},
        {"no identifier row", false, true, kAccount, "A880001"},
        {"no accounts", true, false, std::string("C") + kAccount, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        gateway->setLoginTables(c.identifiers, c.accounts);
        loginReady();
        const auto &center = db->IO_TradeNetData();
        EXPECT_TRUE(center->isLoginSuccess());
        EXPECT_EQ(center->customerNum(), c.customer);
        EXPECT_EQ(center->getStockHolderCode(3), c.holderSH);
        EXPECT_EQ(center->getExchangeStr(c.holderSH), c.accounts ? "SH" : "");
        EXPECT_EQ(center->getExchangeStr(peers::TradeGateway::holderCode(kAccount, 2)),
                  c.accounts ? "SZ" : "");
        center->RequestMoneyList(requester);
        center->RequestBuySell(requester, 3, "", 1, "600000", "10.00", "100", 1);
        ASSERT_TRUE(pumpUntil([&] { return requester->replies.size() == 2; }));
        // The gateway checks every session pair of both against the login's values.
        EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
        EXPECT_EQ(gateway->received(11116).back().value(1019), c.holderSH);
    }
}

// The login lists every shareholder account of the customer's, the B-share ones too, each with its
// type and marked as the default of its type, so that an order of a B share finds its account.
TEST_F(TradeConnectionTest, TheLoginListsEveryShareholderAccountWithItsType) {
    loginReady();
    const auto &center = db->IO_TradeNetData();
    std::vector<std::string> listed;
    for (size_t i = 0; i < center->IO_AccountArray().size(); ++i) {
        const base::Value &row = center->IO_AccountArray()[i];
        listed.push_back(row["1019"].stringValue() + " " + row["1021"].stringValue() + " " +
                         row["1394"].stringValue());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"A880001 3 1", "0880001 2 1", "C880001 5 1", "2880001 4 1"}));
    struct Case {
        int type;
        const char *holder, *exchange;
    } cases[] = {{3, "A880001", "SH"}, {2, "0880001", "SZ"}, {5, "C880001", "SH"}, {4, "2880001", "SZ"}};
    for (const Case &c : cases) {
        EXPECT_EQ(center->getStockHolderCode(c.type), c.holder);
        EXPECT_EQ(center->getExchangeStr(c.holder), c.exchange);
    }
}

TEST_F(TradeConnectionTest, RepliesReachObjectsAndNames) {
    loginReady();
    const auto &center = db->IO_TradeNetData();
    std::vector<base::Dict> posted;
    auto observer = base::make<base::Object>();
    base::NotificationCenter::shared().addObserver(observer, "DealNotify", [&](const base::Notification &n) {
        posted.push_back(n.userInfo);
        // The notification turns back into the requester's own call.
        EXPECT_TRUE(TradeDataBase::ProcRecvNotify(n, *requester));
    });
    center->RequestDealList(std::string("DealNotify"), 15, 15);
    // An object that hears no replies: its request still leaves the queue.
    center->RequestMoneyList(base::make<base::Object>());
    center->RequestBankList(requester);
    ASSERT_TRUE(pumpUntil([&] { return requester->replies.size() == 2; }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].get("TradeNetDataNotify").intValue(), 11140);
    EXPECT_TRUE(posted[0].get("RspData").objectAs<TradeRspData>());
    EXPECT_EQ(posted[0].get("ReqParams"), (base::Dict{{"Start", 15}, {"Count", 15}}));
    EXPECT_EQ(requester->replies[0].type, 11140);
    EXPECT_EQ(requester->replies[0].params, (base::Dict{{"Start", 15}, {"Count", 15}}));
    EXPECT_EQ(requester->replies[1].type, 11130);
    EXPECT_TRUE(db->m_RequestGroups().empty());
    EXPECT_TRUE(db->m_isNetIdle());
    base::NotificationCenter::shared().removeObserver(observer.get());
}

TEST_F(TradeConnectionTest, RequestsWhileDownFailOnALaterPass) {
    const auto &center = db->IO_TradeNetData();
    center->RequestAccountArea(requester, kMobile);
    center->RequestPhoneRegText(requester);
    center->RequestMoneyList(requester);
    EXPECT_TRUE(requester->replies.empty()) << "never inside the call";
    settle();
    ASSERT_EQ(requester->replies.size(), 3u);
    EXPECT_EQ(requester->replies[0].type, 12058);
    EXPECT_EQ(requester->replies[0].errMsg, "交易服务器已断开，请重新登录！");
    EXPECT_FALSE(requester->replies[0].success);
    EXPECT_FALSE(requester->replies[0].lost) << "refused: it never left";
    EXPECT_EQ(requester->replies[1].type, 13056);
    EXPECT_EQ(requester->replies[2].type, 11104);
    EXPECT_EQ(requester->replies[2].errMsg, TradeDataBase::kDisconnectedText) << "no session, no connection";
    EXPECT_FALSE(requester->replies[2].lost);
    EXPECT_EQ(gateway->acceptedConnections(), 0);
}

TEST_F(TradeConnectionTest, RequestQueuedWhileConnectingGoesOutOnConnect) {
    ASSERT_EQ(step(), 1);
    db->IO_TradeNetData()->RequestAccountArea(requester, kMobile);
    ASSERT_TRUE(pumpUntil([&] { return !requester->of(12058).empty(); }));
    EXPECT_TRUE(requester->of(12058)[0].success);
    EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];
}

TEST_F(TradeConnectionTest, HeartbeatAfterLoginBehindTheRequestInFlight) {
    advance(45);
    connectAndCheck();
    advance(30);
    EXPECT_TRUE(gateway->received(10).empty()) << "no login yet";

    db->IO_TradeNetData()->RequestUserLogin(requester, 1, kAccount, kPassword, "");
    ASSERT_TRUE(pumpUntil([&] { return !requester->of(11100).empty(); }));
    // Ticks at 90 and 120: one heartbeat each.
    advance(60);
    EXPECT_TRUE(pumpUntil([&] { return gateway->received(10).size() == 2; }));

    // The tick at 150 while a request waits for its reply: the heartbeat queues behind it.
    advance(14);
    gateway->addFault(peers::TradeFault::on(11104).split(1));
    db->IO_TradeNetData()->RequestMoneyList(requester);
    advance(1);
    EXPECT_EQ(gateway->received(10).size(), 2u);
    gateway->resume();
    EXPECT_TRUE(pumpUntil([&] { return gateway->received(10).size() == 3; }));
    EXPECT_EQ(requester->of(11104).size(), 1u);
    EXPECT_EQ(funcsReceived().back(), 10);
    EXPECT_TRUE(gateway->violations().empty()) << gateway->violations()[0];

    // After the connection dropped, the ticks send nothing.
    gateway->closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.back() == std::make_pair(false, 0); }));
    EXPECT_FALSE(db->IO_TradeNetData()->isLoginSuccess());
    advance(90);
    EXPECT_EQ(gateway->received(10).size(), 3u);
}

TEST_F(TradeConnectionTest, FailOverAcrossTheBrokersAddresses) {
    peers::TradeGateway second;
    uint16_t refused = peers::TcpPeer::closedPort();
    setBrokers(
        {{"three", 'T', {gateway->port(), second.port(), refused}}, {"other", 'O', {gateway->port()}}});
    WTTraderAddressList three = quotes->getSecuritiesAddressInfo("three")->addressList();
    db->setRandomIndex([](int) { return 1; });

    // The pick (1) is flagged: the attempt goes to 2, which refuses; the next is 0.
    three[1]->setConnectFail(true);
    ASSERT_EQ(step("three"), 1);
    ASSERT_TRUE(pumpUntil([&] { return !requester->connects.empty(); }));
    EXPECT_EQ(requester->connects.back(), std::make_pair(false, 1));
    EXPECT_TRUE(three[2]->connectFail());
    ASSERT_TRUE(db->connectToNextTradeServer());
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 2; }));
    EXPECT_EQ(requester->connects.back(), std::make_pair(true, 1));
    EXPECT_EQ(db->IO_ConnectLoginInfo()->connectIndex, 0);
    EXPECT_TRUE(pumpUntil([&] { return gateway->acceptedConnections() == 1; }));
    EXPECT_EQ(second.acceptedConnections(), 0);

    // Every address flagged: kept while another broker is tried, cleared for this one.
    db->disconnectTradeServer(requester);
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 3; }));
    three[0]->setConnectFail(true);
    ASSERT_EQ(step("other"), 1);
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 4; }));
    EXPECT_TRUE(three[0]->connectFail() && three[1]->connectFail() && three[2]->connectFail());
    db->disconnectTradeServer(requester);
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 5; }));
    ASSERT_EQ(step("three"), 1);
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 6; }));
    EXPECT_FALSE(three[0]->connectFail());
    EXPECT_EQ(requester->connects.back(), std::make_pair(true, 1));
    EXPECT_TRUE(pumpUntil([&] { return second.acceptedConnections() == 1; }))
        << "the pick went to index 1 again";
    EXPECT_EQ(relaunches(), 0) << "the refused connect had addresses left to fail over to";
}

// The user is told to log in again once, when the broker's last address has failed, and not at
// all when a later address answers.
TEST_F(TradeConnectionTest, OnlyTheLastFailedAddressAsksForANewLogin) {
    const uint16_t dead1 = peers::TcpPeer::closedPort(), dead2 = peers::TcpPeer::closedPort();
    setBrokers({{"two dead", 'T', {dead1, dead2, gateway->port()}}, {"all dead", 'A', {dead1, dead2}}});
    db->setRandomIndex([](int) { return 0; });

    ASSERT_EQ(step("two dead"), 1);
    for (size_t attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == attempt; }));
        EXPECT_EQ(requester->connects.back(), std::make_pair(false, 1));
        ASSERT_TRUE(db->connectToNextTradeServer());
    }
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 3; }));
    EXPECT_EQ(requester->connects.back(), std::make_pair(true, 1));
    EXPECT_EQ(relaunches(), 0);

    db->disconnectTradeServer(requester);
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 4; }));
    ASSERT_EQ(step("all dead"), 1);
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 5; }));
    EXPECT_EQ(relaunches(), 0) << "one address is left";
    ASSERT_TRUE(db->connectToNextTradeServer());
    ASSERT_TRUE(pumpUntil([&] { return requester->connects.size() == 6; }));
    EXPECT_EQ(requester->connects.back(), std::make_pair(false, 1));
    EXPECT_EQ(relaunches(), 1) << "the last address failed";
    EXPECT_FALSE(db->connectToNextTradeServer());
}

TEST_F(TradeConnectionTest, BlackHoledAddressFailsAfterTenSeconds) {
    peers::TcpPeer hole(peers::TcpPeer::Options{false});
    hole.fillBacklog();
    setBrokers({{kBroker, 'Z', {hole.port()}}});
    ASSERT_EQ(step(), 1);
    advance(9.9);
    EXPECT_TRUE(requester->connects.empty());
    // A request made meanwhile waits for the connection, and fails with it.
    db->IO_TradeNetData()->RequestLoginMode(requester);
    advance(0.2);
    ASSERT_TRUE(pumpUntil([&] { return !requester->connects.empty(); }));
    EXPECT_EQ(requester->connects.back(), std::make_pair(false, 1));
    EXPECT_TRUE(quotes->getSecuritiesAddressInfo(kBroker)->addressList()[0]->connectFail());
    EXPECT_FALSE(db->connectToNextTradeServer());
    settle();
    ASSERT_EQ(requester->of(12010).size(), 1u);
    EXPECT_EQ(requester->of(12010)[0].errMsg, "交易服务器已断开，请重新登录！");
}

// A gateway left running keeps no record of every request: past its bounded log, a long run of
// funds queries grows the heap by nothing like a record of each, and the log holds the newest.
TEST_F(TradeConnectionTest, ALongRunOfQueriesKeepsTheGatewaysMemoryBounded) {
    loginReady();
    const auto &center = db->IO_TradeNetData();
    int funds = 0;
    auto query = [&](size_t times) {
        for (size_t i = 0; i < times; ++i) {
            center->RequestMoneyList(requester);
            ASSERT_TRUE(pumpUntil([&] { return requester->replies.size() == 1; }));
            funds = requester->replies[0].type;
            requester->replies.clear();
        }
    };
    constexpr size_t Kept = peers::RequestLog<peers::TradeRequest>::Most;
    query(Kept);
    size_t before = heapInUse();
    query(3000);
    // A record of each would be some 600 bytes a query.
    EXPECT_LT(heapInUse() - std::min(before, heapInUse()), size_t(600) * 1000);
    EXPECT_EQ(gateway->received().size(), Kept);
    EXPECT_EQ(gateway->received().back().funcID, funds);
}

} // namespace
} // namespace tradeconn
