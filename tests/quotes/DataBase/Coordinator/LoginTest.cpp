#include "CoordinatorFixture.h"

#include "DataBase/NTDataPageHead.h"
#include "peers/TcpPeer.h"

#include <functional>

using coordinator::CoordinatorTest;
using coordinator::navigation;
using peers::Fault;

namespace {

// Every "HQConnectStatus" the coordinator announces, in order.
void recordLinkAnnouncements(const base::Ref<base::Object> &observer, std::vector<bool> &announced) {
    base::NotificationCenter::shared().addObserver(
        observer, DataBase::CommonNotify, [&announced](const base::Notification &n) {
            if (base::Value status = n.userInfo.get("HQConnectStatus"); !status.isNull())
                announced.push_back(status.boolValue());
        });
}

// The navigation list of a login that meets a quote server which never answers before ours.
peers::NavigationInfo muteFirst(const peers::QuoteServer &mute, const peers::QuoteServer &quotes) {
    peers::NavigationInfo info = peers::NavigationInfo::pointingAt(quotes.port());
    info.quoteServers = {base::str::format("127.0.0.1:%d", int(mute.port())),
                         base::str::format("127.0.0.1:%d", int(quotes.port()))};
    return info;
}

struct LoginCase {
    const char *name;
    std::function<void(peers::QuoteServer &)> arrange;
    bool withAccount;
    std::vector<int> statuses;
};

TEST_F(CoordinatorTest, LoginStatusSequences) {
    const LoginCase cases[] = {
        {"without account", nullptr, false, {1, 3, 9}},
        {"with account", [](peers::QuoteServer &q) { q.addAccount("u1", "pw"); }, true, {1, 3, 5, 9}},
        {"rejected", [](peers::QuoteServer &q) { q.addAccount("u1", "other"); }, true, {1, 3, 6}},
    };
    for (const LoginCase &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        if (c.arrange)
            c.arrange(quotes);
        int result = c.withAccount ? db->ConnectAndLoginLevel2Account(nullptr, "u1", "pw", false)
                                   : db->ConnectAndLoginWithoutAccount(nullptr, false);
        EXPECT_EQ(result, 1);
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(statuses, c.statuses);
    }
}

TEST_F(CoordinatorTest, FirstLoginLoadsCodeTablesAndProductClassesThenFinishes) {
    readyWithoutAccount();
    EXPECT_EQ(quotes.receivedCount(2956), 11u);
    EXPECT_EQ(quotes.receivedCount(2937), 1u);
    // The finish set follows: the server time.
    EXPECT_TRUE(pumpUntil([&] { return quotes.receivedCount(2963) == 1; }));
    std::vector<float> progress = delegate->loginProgress();
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_NE(delegate->reports.back().marker.find("100.00%"), std::string::npos);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(db->isHQConnected());
    EXPECT_EQ(db->m_progress(), -1);
}

TEST_F(CoordinatorTest, RefusingQuoteServerEndsTheLoginWithFour) {
    navigation().setInfo(peers::NavigationInfo::pointingAt(peers::TcpPeer::closedPort()));
    loginWithoutAccount();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses, (std::vector<int>{1, 4}));
    EXPECT_FALSE(db->isHQConnected());
}

TEST_F(CoordinatorTest, BlackHoledQuoteServerTimesOutAfterTenSeconds) {
    peers::TcpPeer hole(peers::TcpPeer::Options{.accept = false});
    hole.fillBacklog();
    navigation().setInfo(peers::NavigationInfo::pointingAt(hole.port()));
    loginWithoutAccount();
    ASSERT_TRUE(waitForStatus(1));
    ASSERT_TRUE(pumpUntil([&] { return navigation().openConnections() == 0; }));
    advance(0); // the quote server is dialled at once
    advance(9.9);
    EXPECT_EQ(statuses, (std::vector<int>{1}));
    advance(0.1);
    EXPECT_TRUE(waitForStatus(4));
    EXPECT_EQ(statuses, (std::vector<int>{1, 4}));
}

// The navigation server's list hands the login straight on to the quote server: no reconnect
// delay stands between them. The delay is the quick one for a later loss.
TEST_F(CoordinatorTest, QuoteServerIsDialedAsSoonAsTheServerListIsIn) {
    loginWithoutAccount();
    ASSERT_TRUE(waitForStatus(1));
    ASSERT_TRUE(pumpUntil([&] { return navigation().openConnections() == 0; }));
    advance(0);
    EXPECT_TRUE(pumpUntil([&] { return quotes.acceptedConnections() == 1; }));
    EXPECT_TRUE(waitForStatus(3));
    EXPECT_NEAR(db->m_ConnectTimes(), DataBase::QuickReconnect, 1e-9);
}

// A navigation server that never answers: each loss waits longer, up to 33 s.
TEST_F(CoordinatorTest, ReconnectLadderFromZero) {
    navigation().addFault(peers::Fault::on(1000, -1).silence());
    loginWithoutAccount();
    const std::vector<std::string> ladder = {"3.30",  "6.60",  "9.90",  "13.20", "16.50", "19.80",
                                             "23.10", "26.40", "29.70", "33.00", "33.00"};
    double previous = 0;
    for (size_t step = 0; step < ladder.size(); ++step) {
        SCOPED_TRACE(step);
        int accepted = navigation().acceptedConnections();
        if (step > 0) {
            advance(previous - 0.05);
            settle();
            EXPECT_EQ(navigation().acceptedConnections(), accepted);
            advance(0.05);
        }
        ASSERT_TRUE(pumpUntil([&] { return navigation().receivedCount(1000) == step + 1; }));
        advance(10); // the silent reply times out
        ASSERT_TRUE(pumpUntil([&] { return delegate->reconnectDelays().size() == step + 1; }));
        EXPECT_EQ(delegate->reconnectDelays().back(), ladder[step]);
        previous = std::stod(ladder[step]);
    }
    // Every time-out told the application.
    EXPECT_EQ(delegate->tips.size(), ladder.size());
}

TEST_F(CoordinatorTest, ActivationRestartsTheKeeperOnlyWithAnAccountName) {
    for (bool withAccount : {true, false}) {
        SCOPED_TRACE(withAccount);
        restart();
        quotes.addAccount("u1", "pw");
        withAccount ? readyWithAccount() : readyWithoutAccount();
        int accepted = quotes.acceptedConnections();
        quotes.closeConnection();
        ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
        settle();
        base::NotificationCenter::shared().post(DataBase::CommonNotify, nullptr,
                                                {{"AppActiveState", "AppDidBecomeActive"}});
        advance(0.3);
        bool redialed = pumpUntil([&] { return quotes.acceptedConnections() > accepted; });
        EXPECT_EQ(redialed, withAccount);
    }
}

TEST_F(CoordinatorTest, ActivationWhileConnectedOrResigningDoesNothing) {
    readyWithAccount();
    int accepted = quotes.acceptedConnections();
    for (const char *state : {"AppDidBecomeActive", "AppWillResignActive"})
        base::NotificationCenter::shared().post(DataBase::CommonNotify, nullptr, {{"AppActiveState", state}});
    advance(1);
    EXPECT_EQ(quotes.acceptedConnections(), accepted);
    EXPECT_TRUE(db->isHQConnected());
}

TEST_F(CoordinatorTest, ReconnectAfterLossLogsInAgainAndAnnouncesTheLossAndTheReturn) {
    readyWithAccount();
    std::vector<bool> announced;
    recordLinkAnnouncements(observer, announced);
    size_t logins = quotes.receivedCount(2936);
    size_t lost = losses();
    quotes.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return losses() == lost + 1; }));
    advance(db->m_ConnectTimes());
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(2936) == logins + 1; }))
        << delegate->reports.back().marker;
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));
    // No new status: the login had ended.
    EXPECT_EQ(statuses, (std::vector<int>{1, 3, 5, 9}));
    base::NotificationCenter::shared().removeObserver(observer.get(), DataBase::CommonNotify);
}

// A login while connected to a quote server still ends with a status.
TEST_F(CoordinatorTest, LoginWhileConnectedRunsToAnEnd) {
    quotes.addAccount("u1", "pw");
    quotes.addAccount("u2", "pw2");
    readyWithAccount();
    statuses.clear();
    EXPECT_EQ(db->ConnectAndLoginLevel2Account(nullptr, "u2", "wrong", false), DataBase::LoginSent);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses, (std::vector<int>{6}));
    statuses.clear();
    EXPECT_EQ(db->ConnectAndLoginLevel2Account(nullptr, "u2", "pw2", false), DataBase::LoginSent);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses, (std::vector<int>{5, 9}));
    statuses.clear();
    EXPECT_EQ(db->ConnectAndLoginWithoutAccount(nullptr, false), DataBase::LoginSent);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses, (std::vector<int>{9}));
}

TEST_F(CoordinatorTest, LoginDuringAPendingConnectJoinsIt) {
    int accepted = navigation().acceptedConnections();
    loginWithoutAccount();
    EXPECT_EQ(db->ConnectAndLoginWithoutAccount(nullptr, false), 1);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses, (std::vector<int>{1, 3, 9}));
    EXPECT_EQ(navigation().acceptedConnections(), accepted + 1);
}

TEST_F(CoordinatorTest, FailedQuoteServerMovesOnAndMalformedAddressesAreSkipped) {
    peers::NavigationInfo info = peers::NavigationInfo::pointingAt(quotes.port());
    info.quoteServers = {"127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000",
                         base::str::format("127.0.0.1:%d", int(peers::TcpPeer::closedPort())),
                         base::str::format("127.0.0.1:%d", int(quotes.port()))};
    navigation().setInfo(info);
    loginWithoutAccount();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses, (std::vector<int>{1, 4}));
    // The keeper goes on with the next server of the list.
    for (int round = 0; round < 40 && !db->isHQConnected(); ++round)
        advance(1);
    EXPECT_TRUE(db->isHQConnected());
    EXPECT_EQ(quotes.acceptedConnections(), 1);
}

TEST_F(CoordinatorTest, AfterAFullRoundOfFailedQuoteServersNavigationIsAskedAgain) {
    navigation().setInfo(peers::NavigationInfo::pointingAt(peers::TcpPeer::closedPort()));
    loginWithoutAccount();
    ASSERT_TRUE(waitForEnd());
    for (int round = 0; round < 40 && navigation().receivedCount(1000) < 2; ++round)
        advance(1);
    EXPECT_EQ(navigation().receivedCount(1000), 2u);
}

TEST_F(CoordinatorTest, DisconnectStopsReconnecting) {
    readyWithoutAccount();
    int accepted = quotes.acceptedConnections();
    int navAccepted = navigation().acceptedConnections();
    db->Disconnect();
    settle();
    advance(60);
    EXPECT_EQ(quotes.acceptedConnections(), accepted);
    EXPECT_EQ(navigation().acceptedConnections(), navAccepted);
}

// A login step whose request ends unanswered ends the login as a lost quote server does (status
// 4), and the login asked again runs to its end.
struct StepCase {
    const char *name;
    Fault fault;
    bool withAccount;
};

TEST_F(CoordinatorTest, AFailedLoginStepEndsTheLoginAndALoginAskedAgainFinishes) {
    const StepCase cases[] = {
        {"code table refused", Fault::on(2956).withType(0), false},
        {"product classes answered under another id", Fault::on(2937).withSeqID(77), false},
        {"account login refused", Fault::on(2936).withType(0), true},
        {"link closed during the load", Fault::on(2956).closingAfter(0), false},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        quotes.addAccount("u1", "pw");
        quotes.addFault(c.fault);
        c.withAccount ? loginWithAccount() : loginWithoutAccount();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(statuses.back(), DataBase::HQServerConnectFailed);
        statuses.clear();
        int again = c.withAccount ? db->ConnectAndLoginLevel2Account(nullptr, "u1", "pw", false)
                                  : db->ConnectAndLoginWithoutAccount(nullptr, false);
        EXPECT_GT(again, 0);
        ASSERT_TRUE(runUntil([&] {
            return std::find(statuses.begin(), statuses.end(), DataBase::LoginFinished) != statuses.end();
        }));
        EXPECT_TRUE(db->isHQConnected());
        EXPECT_EQ(db->m_progress(), -1);
    }
}

// A navigation server that refuses the list, leaves it unanswered or lists no quote server is
// left for the next in the list; when that one fails too, the login ends with the reason (status
// 7), and the keeper behind it logs in once navigation answers again.
TEST_F(CoordinatorTest, AFailedNavigationStepEndsTheLoginAfterTheNextServer) {
    peers::NavigationInfo empty = peers::NavigationInfo::pointingAt(quotes.port());
    empty.quoteServers.clear();
    const std::pair<const char *, std::function<void()>> failures[] = {
        {"list refused", [] { navigation().addFault(Fault::on(1000, 2).withType(0)); }},
        {"list refused as type -1", [] { navigation().addFault(Fault::on(1000, 2).withType(0xFFFF)); }},
        {"list unanswered", [] { navigation().addFault(Fault::on(1000, 2).silence()); }},
        {"no quote server listed", [&] { navigation().setInfo(empty); }},
    };
    for (const auto &[name, fail] : failures) {
        SCOPED_TRACE(name);
        restart();
        navigation().clearReceived();
        const int accepted = quotes.acceptedConnections();
        fail();
        loginWithoutAccount();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(statuses, (std::vector<int>{1, 2, 1, 2, DataBase::NavigationFailed}));
        EXPECT_EQ(navigation().receivedCount(1000), 2u);
        EXPECT_EQ(navigation().received(1000).front().seqID, NTDataPageHead::RestartSeqID);
        EXPECT_EQ(quotes.acceptedConnections(), accepted);
        navigation().setInfo(peers::NavigationInfo::pointingAt(quotes.port()));
        ASSERT_TRUE(waitForStatus(DataBase::LoginFinished));
        EXPECT_TRUE(db->isHQConnected());
        db->Disconnect();
        settle();
        quotes.clearReceived();
    }
}

// Silent links are counted per quote server: one reached after another was left starts afresh.
TEST_F(CoordinatorTest, SilentLinksAreCountedAfreshOnEveryMoveToAnotherServer) {
    peers::QuoteServer mute;
    mute.addFault(Fault::on(0, -1).silence());
    navigation().setInfo(muteFirst(mute, quotes));
    // The second server's first link is silent too.
    quotes.addFault(Fault::on(0).silence());
    size_t lost = losses();
    loginWithoutAccount();
    // The navigation link's end, then two silent links to the mute server; it then refuses.
    ASSERT_TRUE(runUntil([&] { return losses() == lost + 3; }, 60));
    ASSERT_TRUE(mute.setListening(false));
    ASSERT_TRUE(runUntil([&] { return db->isHQConnected() && quotes.acceptedConnections() == 2; }, 120));
    ASSERT_TRUE(waitForStatus(DataBase::LoginFinished));
    EXPECT_EQ(navigation().receivedCount(1000), 1u) << "the second server was not left after one silent link";
    mute.stop();
}

// A quote server that takes the connection and never answers is tried a few times, then left
// for the next in the list.
TEST_F(CoordinatorTest, AQuoteServerThatNeverAnswersIsLeftForTheNext) {
    peers::QuoteServer mute;
    mute.addFault(Fault::on(0, -1).silence());
    navigation().setInfo(muteFirst(mute, quotes));
    loginWithoutAccount();
    ASSERT_TRUE(runUntil([&] { return db->isHQConnected() && quotes.acceptedConnections() == 1; }, 120));
    EXPECT_EQ(mute.acceptedConnections(), DataBase::SilentTriesPerServer);
    ASSERT_TRUE(waitForStatus(DataBase::LoginFinished));
    EXPECT_EQ(statuses, (std::vector<int>{1, 3, 4, 9}));
    mute.stop();
}

// A login over the link that stayed up (an account login over the free session) announces no
// return: nothing was lost, and the screens' requests in flight must not be asked twice.
TEST_F(CoordinatorTest, ALoginOverALiveLinkAnnouncesNoReturn) {
    quotes.addAccount("u1", "pw");
    readyWithoutAccount();
    std::vector<bool> announced;
    recordLinkAnnouncements(observer, announced);
    statuses.clear();
    EXPECT_EQ(db->ConnectAndLoginLevel2Account(nullptr, "u1", "pw", false), DataBase::LoginSent);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses, (std::vector<int>{DataBase::AccountAccepted, DataBase::LoginFinished}));
    settle();
    EXPECT_TRUE(announced.empty());
    base::NotificationCenter::shared().removeObserver(observer.get(), DataBase::CommonNotify);
}

// The link's return is announced after a login that follows a loss: after a logout in the
// settings or the account-error alert, the new login tells the screens the link is back.
TEST_F(CoordinatorTest, ANewLoginAfterTheLinkWasClosedAnnouncesItsReturn) {
    const std::pair<const char *, std::function<void()>> closes[] = {
        {"logout", [&] { db->Disconnect(); }},
        {"account error", [&] { quotes.pushAccountError(1); }},
    };
    for (const auto &[name, close] : closes) {
        SCOPED_TRACE(name);
        restart();
        readyWithoutAccount();
        std::vector<bool> announced;
        base::NotificationCenter::shared().addObserver(
            observer, DataBase::CommonNotify, [&](const base::Notification &n) {
                if (base::Value status = n.userInfo.get("HQConnectStatus"); !status.isNull())
                    announced.push_back(status.boolValue());
            });
        close();
        ASSERT_TRUE(pumpUntil([&] { return announced.size() == 1; }));
        advance(60);
        EXPECT_FALSE(db->isHQConnected()) << "no reconnect behind the login";
        statuses.clear();
        EXPECT_GT(db->ConnectAndLoginWithoutAccount(nullptr, true), 0);
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(statuses.back(), DataBase::LoginFinished);
        settle();
        EXPECT_EQ(announced, (std::vector<bool>{false, true}));
        base::NotificationCenter::shared().removeObserver(observer.get(), DataBase::CommonNotify);
    }
}

} // namespace
