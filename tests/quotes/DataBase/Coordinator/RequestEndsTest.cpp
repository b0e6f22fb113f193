#include "CoordinatorFixture.h"

#include <algorithm>
#include <functional>

using coordinator::CoordinatorTest;
using coordinator::navigation;
using coordinator::RecordingRequester;
using peers::Fault;
using peers::QuoteServer;

namespace {

constexpr int ServerTimeType = QuoteServer::ServerTimeType;

class RequestEndsTest : public CoordinatorTest {
protected:
    void SetUp() override {
        readyWithoutAccount();
        quotes.clearReceived();
    }

    static void askServerTime(DataBase &db, const base::Ref<RecordingRequester> &asker) {
        db.IO_NetDataCenter()->RequestServerTime(asker);
    }
    void askServerTime(const base::Ref<RecordingRequester> &asker) { askServerTime(*db, asker); }
    // A reply held after its first bytes, so that the request stays in flight until resume().
    void holdNextServerTime() { quotes.addFault(Fault::on(ServerTimeType).split(3, -1)); }
    // Each asker ended exactly once: answered or failed.
    static bool endedOnce(const RecordingRequester &asker) {
        return asker.count(ServerTimeType) + asker.failures(ServerTimeType) == 1 && asker.types.size() <= 1 &&
               asker.failedTypes.size() <= 1;
    }

    base::Ref<RecordingRequester> requester = base::make<RecordingRequester>();
    base::Ref<RecordingRequester> next = base::make<RecordingRequester>();
};

// A request the server refuses or leaves unanswered while the link goes on: it fails to its
// requester once, at once or at its deadline, the request behind it goes, and the link stays.
struct EndCase {
    const char *name;
    Fault fault;
    // Something the server says meanwhile, so that the link is not silent.
    bool pushMeanwhile;
    // Seconds from the sending to the failure.
    double failsAfter;
};

TEST_F(RequestEndsTest, UnansweredRequestsFailOnceWhileTheLinkStaysUp) {
    const EndCase cases[] = {
        {"reply of type 0", Fault::on(ServerTimeType).withType(0), false, 0},
        {"reply of type -1", Fault::on(ServerTimeType).withType(0xFFFF), false, 0},
        {"reply under another id", Fault::on(ServerTimeType).withSeqID(77), false, DataBase::IOTimeout},
        {"no reply while pushes arrive", Fault::on(ServerTimeType).silence(), true, DataBase::IOTimeout},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        requester = base::make<RecordingRequester>();
        next = base::make<RecordingRequester>();
        size_t lost = losses();
        quotes.addFault(c.fault);
        askServerTime(requester);
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) >= 1; }));
        if (c.pushMeanwhile)
            quotes.pushAlarm(1, 7);
        settle();
        // The next request waits behind it for half its own time.
        advance(c.failsAfter / 2);
        askServerTime(next);
        if (c.failsAfter > 0) {
            advance(c.failsAfter / 2 - 0.1);
            EXPECT_EQ(requester->failures(ServerTimeType), 0u);
            EXPECT_EQ(next->count(ServerTimeType), 0u) << "one request in flight at a time";
            advance(0.1);
        }
        ASSERT_TRUE(pumpUntil([&] { return next->count(ServerTimeType) == 1; }));
        EXPECT_EQ(requester->failures(ServerTimeType), 1u);
        // A late reply under the failed request's id is a stray.
        quotes.push(peers::Frame(quotes.received(ServerTimeType).front().seqID, ServerTimeType));
        advance(DataBase::IOTimeout * 2);
        EXPECT_TRUE(endedOnce(*requester));
        EXPECT_TRUE(endedOnce(*next));
        EXPECT_EQ(next->failures(ServerTimeType), 0u);
        EXPECT_TRUE(db->isHQConnected());
        EXPECT_EQ(losses(), lost);
        quotes.clearReceived();
    }
}

TEST_F(RequestEndsTest, ANamedRequesterHearsTheFailureAsItsNotification) {
    const std::string name = "RequestEndsTestNotify";
    std::vector<base::Dict> notes;
    base::NotificationCenter::shared().addObserver(
        observer, name, [&](const base::Notification &n) { notes.push_back(n.userInfo); });
    quotes.addFault(Fault::on(ServerTimeType).withType(0));
    db->IO_NetDataCenter()->RequestServerTime(name);
    ASSERT_TRUE(pumpUntil([&] { return !notes.empty(); }));
    settle();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].get(DataBase::NetDataFailed).boolValue());
    base::Notification note{name, nullptr, notes[0]};
    EXPECT_TRUE(DataBase::ProcRecvNotify(note, *requester));
    EXPECT_EQ(requester->failedTypes, (std::vector<int32_t>{ServerTimeType}));
    EXPECT_TRUE(requester->types.empty());
}

// The same request asked again while one waits to be sent is not queued twice: one goes out and
// answers them all. One asked while it is in flight is sent after it, for fresher data; another
// requester's is its own.
TEST_F(RequestEndsTest, IdenticalRequestsAreQueuedOnce) {
    holdNextServerTime();
    askServerTime(requester);
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
    for (int i = 0; i < 3; ++i) {
        askServerTime(requester);
        askServerTime(next);
    }
    EXPECT_EQ(db->m_RequestGroups().size(), 2u);
    quotes.resume();
    ASSERT_TRUE(pumpUntil([&] { return next->count(ServerTimeType) == 3; }));
    settle();
    EXPECT_EQ(quotes.receivedCount(ServerTimeType), 3u);
    EXPECT_EQ(requester->count(ServerTimeType), 4u);
    EXPECT_TRUE(next->failedTypes.empty());
    EXPECT_TRUE(requester->failedTypes.empty());
}

// A request whose place a refresh took ends with it, in its own parameters, however that one
// ends: answered by the same reply (parsed into its own rows, or into rows it shares without
// adding them twice), refused or lost with the link. Identical requests of two requesters are
// each their own.
TEST_F(RequestEndsTest, ARequestARefreshReplacedEndsWithIt) {
    constexpr int ListType = 2955;
    enum class End { Reply, Refusal, LinkEnd };
    struct ReplaceCase {
        const char *name;
        bool twoRequesters;
        bool sharedRows;
        End end;
    };
    const ReplaceCase cases[] = {
        {"one requester, own rows, reply", false, false, End::Reply},
        {"one requester, shared rows, reply", false, true, End::Reply},
        {"one requester, refusal", false, false, End::Refusal},
        {"two requesters, reply", true, false, End::Reply},
        {"two requesters, refusal", true, false, End::Refusal},
        {"one requester, link ends", false, false, End::LinkEnd},
    };
    NetDataCenter &center = *db->IO_NetDataCenter();
    for (const ReplaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        quotes.clearReceived();
        auto holder = base::make<RecordingRequester>();
        std::vector<base::Ref<RecordingRequester>> askers{base::make<RecordingRequester>()};
        askers.push_back(c.twoRequesters ? base::make<RecordingRequester>() : askers.front());
        auto shared = base::make<StockQuoteList>();
        std::vector<base::Ref<StockQuoteList>> rows;
        // The link is busy with another request meanwhile; one the server never answers when the
        // link is to end, as a held reply would keep it open.
        if (c.end == End::LinkEnd)
            quotes.addFault(Fault::on(ServerTimeType).silence());
        else
            holdNextServerTime();
        askServerTime(holder);
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
        if (c.end == End::Refusal)
            quotes.addFault(Fault::on(ListType, 2).withType(0));
        for (const auto &asker : askers) {
            rows.push_back(c.sharedRows ? shared : base::make<StockQuoteList>());
            center.RequestStockListCom(asker, 1, 1, 0, 0, 0, 10, rows.back(), 7, 0, 0);
        }
        EXPECT_EQ(db->m_RequestGroups().size(), c.twoRequesters ? 2u : 1u);
        if (c.end == End::LinkEnd)
            quotes.closeConnection();
        else
            quotes.resume();
        ASSERT_TRUE(pumpUntil([&] {
            return askers.back()->types.size() + askers.back()->failedTypes.size() ==
                   (c.twoRequesters ? 1u : 2u);
        }));
        settle();
        EXPECT_EQ(quotes.receivedCount(ListType), c.end == End::LinkEnd ? 0u : c.twoRequesters ? 2u : 1u);
        // Each request ended once, in its own parameters, in the order asked.
        std::vector<base::Ref<ReqParams>> ended;
        for (const auto &asker : askers) {
            if (!ended.empty() && asker == askers.front())
                break;
            const auto &mine = c.end == End::Reply ? asker->replies : asker->failedParams;
            ended.insert(ended.end(), mine.begin(), mine.end());
            EXPECT_EQ((c.end == End::Reply ? asker->failedTypes : asker->types).size(), 0u);
        }
        ASSERT_EQ(ended.size(), 2u);
        EXPECT_NE(ended[0], ended[1]);
        for (size_t i = 0; i < ended.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(ended[i]);
            EXPECT_EQ(ended[i]->object<StockQuoteList>("rspArray"), rows[i]);
            if (c.end == End::Reply) {
                EXPECT_FALSE(rows[i]->items.empty());
                EXPECT_EQ(rows[i]->items.size(), rows[0]->items.size());
                EXPECT_EQ(ended[i]->get("totalCount"), ended[0]->get("totalCount"));
            }
        }
        quotes.clearFaults();
    }
}

// A requester that has no failure callback keeps hearing a refusal as a reply of that type, by
// its callback or by its notification.
TEST_F(RequestEndsTest, ARequesterWithoutAFailureCallbackHearsARefusalAsAReply) {
    struct ReplyOnly : base::Object, DataPoolDelegate {
        void DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &) override {
            types.push_back(reqType);
        }
        std::vector<int32_t> types;
    };
    const std::string name = "ReplyOnlyNotify";
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "object");
        auto plain = base::make<ReplyOnly>();
        base::NotificationCenter::shared().addObserver(
            observer, name, [&](const base::Notification &n) { DataBase::ProcRecvNotify(n, *plain); });
        quotes.addFault(Fault::on(ServerTimeType).withType(0xFFFF));
        if (named)
            db->IO_NetDataCenter()->RequestServerTime(name);
        else
            db->IO_NetDataCenter()->RequestServerTime(plain);
        ASSERT_TRUE(pumpUntil([&] { return !plain->types.empty(); }));
        settle();
        EXPECT_EQ(plain->types, (std::vector<int32_t>{-1}));
        base::NotificationCenter::shared().removeObserver(observer.get(), name);
    }
}

// A request that looks the same but carries other parameters is its own, and one withdrawn
// answers nobody: the detail asked again under a new number is sent and answered.
TEST_F(RequestEndsTest, ARequestAskedAgainUnderANewDetailNumberIsItsOwn) {
    constexpr int DetailType = 2939;
    NetDataCenter &center = *db->IO_NetDataCenter();
    holdNextServerTime();
    askServerTime(requester);
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
    center.addStockDetailReqNo(41);
    center.RequestByStkCode(next, DetailType, "SH600000", 41, nullptr);
    center.removeStockDetailReqNo(41);
    center.addStockDetailReqNo(42);
    center.RequestByStkCode(next, DetailType, "SH600000", 42, nullptr);
    EXPECT_EQ(db->m_RequestGroups().size(), 2u);
    quotes.resume();
    ASSERT_TRUE(pumpUntil([&] { return next->count(DetailType) == 1; }));
    settle();
    EXPECT_EQ(quotes.receivedCount(DetailType), 1u);
    EXPECT_EQ(next->replies.back()->get("stockDetailReqNo").intValue(), 42);
}

// A slow link never builds a backlog: past the bound a request fails to its requester, once its
// call has returned; those queued are answered in turn.
TEST_F(RequestEndsTest, AFullQueueFailsTheOverflowToItsRequester) {
    holdNextServerTime();
    std::vector<base::Ref<RecordingRequester>> askers;
    for (size_t i = 0; i < DataBase::MaxQueuedRequests + 2; ++i) {
        askers.push_back(base::make<RecordingRequester>());
        askServerTime(askers.back());
    }
    EXPECT_EQ(db->m_RequestGroups().size(), DataBase::MaxQueuedRequests);
    EXPECT_EQ(askers.back()->failures(ServerTimeType), 0u) << "not inside its own call";
    settle();
    EXPECT_EQ(askers.back()->failures(ServerTimeType), 1u);
    quotes.resume();
    ASSERT_TRUE(pumpUntil([&] { return askers[DataBase::MaxQueuedRequests]->count(ServerTimeType) == 1; }));
    settle();
    for (size_t i = 0; i < askers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(endedOnce(*askers[i]));
        EXPECT_EQ(askers[i]->count(ServerTimeType), i <= DataBase::MaxQueuedRequests ? 1u : 0u);
    }
}

// A request takes its id when it is sent: those merged into one still waiting take none, so
// the requests sent carry ids in turn.
TEST_F(RequestEndsTest, OnlyRequestsSentTakeAnId) {
    holdNextServerTime();
    askServerTime(requester);
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
    for (int i = 0; i < 100; ++i)
        askServerTime(next);
    auto late = base::make<RecordingRequester>();
    askServerTime(late);
    ASSERT_EQ(db->m_RequestGroups().size(), 2u);
    quotes.resume();
    ASSERT_TRUE(pumpUntil([&] { return late->count(ServerTimeType) == 1; }));
    settle();
    for (const auto &asker : {requester, late})
        EXPECT_TRUE(endedOnce(*asker));
    EXPECT_EQ(next->count(ServerTimeType), 100u);
    EXPECT_TRUE(next->failedTypes.empty());
    std::vector<uint8_t> ids;
    for (const peers::ReceivedFrame &frame : quotes.received(ServerTimeType))
        ids.push_back(frame.seqID);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);
}

// A request failed at its deadline keeps its id while its reply may still come. Once the ids
// have come round, its late reply or refusal answers nobody; a frame of another type under the
// id of the request in flight is a stray. Neither drops the link, and the request in flight is
// answered by its own reply alone.
TEST_F(RequestEndsTest, ALateOrStrayReplyNeverAnswersAnotherRequest) {
    const std::pair<const char *, uint16_t> lateTypes[] = {{"late reply", ServerTimeType},
                                                           {"late refusal", 0}};
    for (const auto &[name, lateType] : lateTypes) {
        SCOPED_TRACE(name);
        auto failed = base::make<RecordingRequester>();
        quotes.clearReceived();
        quotes.addFault(Fault::on(ServerTimeType).silence());
        askServerTime(failed);
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
        quotes.pushAlarm(1, 7);
        advance(DataBase::IOTimeout);
        ASSERT_EQ(failed->failures(ServerTimeType), 1u);
        const uint8_t lateID = quotes.received(ServerTimeType).front().seqID;
        // The ids come round: others go by, one after the other, until the next id in turn is the
        // failed request's.
        auto filler = base::make<RecordingRequester>();
        auto nextInTurn = [&] {
            int id = db->IO_NetDataCenter()->m_seqID() + 1;
            id += id == 125;
            return id >= 250 ? 1 : id;
        };
        for (size_t asked = 1; nextInTurn() != lateID; ++asked) {
            ASSERT_LT(asked, 300u);
            askServerTime(filler);
            ASSERT_TRUE(pumpUntil([&] { return filler->count(ServerTimeType) == asked; }));
        }
        auto current = base::make<RecordingRequester>();
        quotes.addFault(Fault::on(ServerTimeType).silence());
        const size_t sent = quotes.receivedCount(ServerTimeType) + 1;
        askServerTime(current);
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == sent; }));
        const uint8_t currentID = quotes.received(ServerTimeType).back().seqID;
        EXPECT_NE(currentID, lateID);

        size_t lost = losses();
        quotes.push(peers::Frame(lateID, lateType));
        quotes.push(peers::Frame(currentID, 2939));
        settle();
        EXPECT_TRUE(current->types.empty());
        EXPECT_TRUE(current->failedTypes.empty());
        EXPECT_TRUE(db->isHQConnected());
        EXPECT_EQ(losses(), lost);
        quotes.push(peers::Frame(currentID, ServerTimeType));
        ASSERT_TRUE(pumpUntil([&] { return current->count(ServerTimeType) == 1; }));
        settle();
        EXPECT_TRUE(endedOnce(*current));
        EXPECT_TRUE(endedOnce(*failed));
    }
}

// A frame under the id of the request in flight that is cut across the request's deadline decides
// once it is whole, while pushes keep the link talking: the request's own reply answers it late;
// a frame of another type fails it then, once, and the requests behind it go on.
TEST_F(RequestEndsTest, AFrameCutAcrossTheDeadlineDecidesOnceItIsWhole) {
    struct CutCase {
        const char *name;
        uint16_t type;
        bool answers;
    };
    const CutCase cases[] = {
        {"frame of another type", 2955, false},
        {"its own reply", ServerTimeType, true},
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        requester = base::make<RecordingRequester>();
        next = base::make<RecordingRequester>();
        size_t lost = losses();
        quotes.clearReceived();
        quotes.addFault(Fault::on(ServerTimeType).silence());
        askServerTime(requester);
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
        const std::string frame =
            peers::Frame(quotes.received(ServerTimeType).front().seqID, c.type).encode();
        quotes.pushAlarm(1, 7);
        advance(2);
        askServerTime(next);
        advance(3);
        quotes.pushAlarm(1, 7);
        advance(4);
        quotes.pushBytes(frame.substr(0, 3));
        advance(1.5);
        EXPECT_TRUE(requester->types.empty());
        EXPECT_TRUE(requester->failedTypes.empty()) << "its frame is still coming in";
        quotes.pushBytes(frame.substr(3));
        settle();
        EXPECT_EQ(requester->count(ServerTimeType), c.answers ? 1u : 0u);
        EXPECT_EQ(requester->failures(ServerTimeType), c.answers ? 0u : 1u);
        EXPECT_EQ(next->count(ServerTimeType), 1u);
        for (int pushes = 0; pushes < 120; ++pushes) {
            quotes.pushAlarm(1, 7);
            advance(5);
        }
        EXPECT_TRUE(endedOnce(*requester));
        EXPECT_TRUE(endedOnce(*next));
        EXPECT_TRUE(db->isHQConnected());
        EXPECT_EQ(losses(), lost);
        auto later = base::make<RecordingRequester>();
        askServerTime(later);
        EXPECT_TRUE(pumpUntil([&] { return later->count(ServerTimeType) == 1; }));
    }
}

// A request withdrawn by its requester (a detail screen that moved to another security) ends
// silently at its deadline, as its reply would be dropped.
TEST_F(RequestEndsTest, AWithdrawnRequestEndsSilentlyAtItsDeadline) {
    constexpr int DetailType = 2939;
    NetDataCenter &center = *db->IO_NetDataCenter();
    quotes.addFault(Fault::on(DetailType).silence());
    center.addStockDetailReqNo(51);
    center.RequestByStkCode(requester, DetailType, "SH600000", 51, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(DetailType) == 1; }));
    center.removeStockDetailReqNo(51);
    quotes.pushAlarm(1, 7);
    advance(DataBase::IOTimeout * 2);
    EXPECT_TRUE(requester->failedTypes.empty());
    EXPECT_TRUE(requester->types.empty());
    EXPECT_TRUE(db->isHQConnected());
    askServerTime(next);
    EXPECT_TRUE(pumpUntil([&] { return next->count(ServerTimeType) == 1; }));
}

// Time spent waiting to be sent counts toward a request's deadline: behind a request the server
// never answers, one that has waited its whole time fails unsent, and a refresh of it (the same
// requester, type and values, in new rows) takes its place and its time instead of queueing
// behind it.
TEST_F(RequestEndsTest, ARequestsTimeRunsFromItsQueueingAndARefreshTakesItsPlace) {
    constexpr int ListType = 2955;
    NetDataCenter &center = *db->IO_NetDataCenter();
    auto ask = [&](const base::Ref<StockQuoteList> &rows) {
        center.RequestStockListCom(requester, 1, 1, 0, 0, 0, 10, rows, 7, 0, 0);
    };
    auto queuedLists = [&] {
        const auto &queue = db->m_RequestGroups();
        return std::count_if(queue.begin(), queue.end(),
                             [](const QuoteRequestRecord &r) { return r.reqType == ListType; });
    };
    quotes.addFault(Fault::on(ServerTimeType).silence());
    askServerTime(next);
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
    quotes.pushAlarm(1, 7);
    settle();
    ask(base::make<StockQuoteList>());
    advance(DataBase::IOTimeout / 2);
    auto refreshed = base::make<StockQuoteList>();
    ask(refreshed);
    EXPECT_EQ(queuedLists(), 1);
    advance(DataBase::IOTimeout / 2);
    settle();
    EXPECT_EQ(next->failures(ServerTimeType), 1u);
    EXPECT_EQ(requester->failedTypes, (std::vector<int32_t>{ListType, ListType}));
    EXPECT_EQ(quotes.receivedCount(ListType), 0u) << "it waited its time: no answer would be current";
    EXPECT_TRUE(db->isHQConnected());

    // Refreshed while waiting, it is sent once and both are answered, the rows asked last last.
    holdNextServerTime();
    askServerTime(next);
    ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 2; }));
    ask(base::make<StockQuoteList>());
    ask(refreshed);
    EXPECT_EQ(queuedLists(), 1);
    quotes.resume();
    ASSERT_TRUE(pumpUntil([&] { return requester->count(ListType) == 2; }));
    settle();
    EXPECT_EQ(quotes.receivedCount(ListType), 1u);
    EXPECT_EQ(requester->replies.back()->object<StockQuoteList>("rspArray"), refreshed);
    EXPECT_EQ(requester->types.size(), 2u);
}

// Every request queued or awaiting its reply fails once when the link ends, whoever ends it.
TEST_F(RequestEndsTest, EveryRequestFailsOnceWhenTheLinkEnds) {
    const std::pair<const char *, std::function<void()>> ends[] = {
        {"server closes", [&] { quotes.closeConnection(); }},
        {"client disconnects", [&] { db->Disconnect(); }},
    };
    for (const auto &[name, end] : ends) {
        SCOPED_TRACE(name);
        if (!db->isHQConnected()) {
            restart();
            readyWithoutAccount();
        }
        std::vector<base::Ref<RecordingRequester>> askers(3);
        quotes.addFault(Fault::on(ServerTimeType).silence());
        for (auto &asker : askers) {
            asker = base::make<RecordingRequester>();
            askServerTime(asker);
        }
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(ServerTimeType) == 1; }));
        end();
        ASSERT_TRUE(pumpUntil([&] { return askers.back()->failures(ServerTimeType) == 1; }));
        advance(DataBase::IOTimeout * 2);
        for (const auto &asker : askers) {
            EXPECT_TRUE(endedOnce(*asker));
            EXPECT_EQ(asker->failures(ServerTimeType), 1u);
        }
        quotes.clearFaults();
        quotes.clearReceived();
    }
}

// Requests made while only the navigation link is up fail when it closes after the server list:
// the quote link they waited for was never theirs.
TEST_F(CoordinatorTest, RequestsQueuedOnTheNavigationLinkFailWhenItCloses) {
    auto requester = base::make<RecordingRequester>();
    navigation().addFault(Fault::on(QuoteServer::ServerAddressType).split(3, -1));
    loginWithoutAccount();
    ASSERT_TRUE(pumpUntil([&] { return navigation().receivedCount(QuoteServer::ServerAddressType) == 1; }));
    db->IO_NetDataCenter()->RequestServerTime(requester);
    ASSERT_EQ(db->m_RequestGroups().size(), 1u);
    navigation().resume();
    ASSERT_TRUE(pumpUntil([&] { return requester->failures(ServerTimeType) == 1; }));
    EXPECT_EQ(requester->count(ServerTimeType), 0u);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statuses.back(), DataBase::LoginFinished);
    EXPECT_EQ(requester->failedTypes.size(), 1u);
}

} // namespace
