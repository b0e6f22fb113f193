/*
 * Drives a loopback quote server's frame layer through a raw client. Each test sends request
 * frames and compares the raw bytes that come back, after optionally arming faults that reshape,
 * hold, split or delay the next matching replies. The fixture's 2963 request gives a 14-byte
 * reference reply that fault cases are derived from. Other tests cover recording requests cut
 * across arbitrary writes, pushes and closes aimed at the newest connection, turning listening off
 * and on, a bounded request log under heavy load, and a verification pair told to keep no
 * requests.
 */
#include "peers/RawClient.h"
#include "support/HeapInUse.h"

#include "DataBase/ComAPI.h"
#include "loopback/quote/QuoteServer.h"
#include "loopback/quote/VerificationPair.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using peers::Fault;
using peers::QuoteServer;

namespace {

// Sequence id put on test requests; a reply echoes it in its first byte, which the id-rewriting
// fault cases replace.
constexpr uint8_t SeqID = 9;

// What arrives until `length` bytes are in, and anything beyond them that the server sent.
std::string collect(QuoteServer &server, RawClient &client, size_t length) {
    client.waitForBytes(length);
    // Waiting for quiet after the first length bytes lets anything the reply overruns with, such
    // as a fault's extra frame, arrive before the zero-timeout read drains the buffer.
    server.waitForQuiet();
    return client.readFor(0);
}

// Each int is cut to one char, so byte values up to 0xFF can be written as plain literals.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values)
        out += char(value);
    return out;
}

class FrameServerTest : public ::testing::Test {
protected:
    // The server-time reply as it goes out without a fault: 7-byte header, 7-byte body.
    std::string intactReply() {
        client.send(SeqID, 2963);
        return collect(server, client, 14);
    }

    QuoteServer server;
    RawClient client{server.port()};
};

} // namespace

TEST(FrameServer, FaultsShapeTheReply) {
    // Push frames as they should reach the wire: type little-endian in bytes 1–2, body length in
    // 5–6; the alarm's 0x35, 0x01 is the 309 passed to alarmFrame below.
    const std::string accountError = bytes({0, 0x5B, 0x0B, 0, 0, 1, 0, 1});
    const std::string alarm = bytes({0, 0xB9, 0x0B, 0, 0, 11, 0, 2, 0x35, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
    // expected maps the intact 14-byte reply to exactly the bytes the faulted reply must produce;
    // closes says the server must drop the connection after it.
    struct Case {
        const char *name;
        Fault fault;
        std::function<std::string(std::string)> expected;
        bool closes = false;
    } cases[] = {
        {"silence", Fault().silence(), [](std::string) { return std::string(); }},
        {"id 0", Fault().withSeqID(0), [](std::string r) { return r.replace(0, 1, 1, '\0'); }},
        {"id 125 then the right one", Fault().withSeqID(125).followedByReply(),
         [](std::string r) { return std::string(1, char(125)) + r.substr(1) + r; }},
        {"another type under the same id", Fault().withType(2955),
         [](std::string r) {
             // Bytes 1–2 hold the type little-endian: 2955 is 0x0B8B, sent as 0x8B, 0x0B.
             return r.replace(1, 2, bytes({0x8B, 0x0B}));
         }},
        {"a length beyond the body", Fault().announcing(0xFFFF),
         [](std::string r) {
             // Bytes 5–6 are the body length; 0xFFFF is announced while the 7-byte body stays
             // unchanged.
             return r.replace(5, 2, bytes({0xFF, 0xFF}));
         }},
        {"a body shorter than its layout", Fault().cutBody(2),
         [](std::string r) {
             // Announcing 2 and keeping 7 + 2 = 9 bytes leaves the header and the first two body
             // bytes.
             return r.replace(5, 2, bytes({2, 0})).substr(0, 9);
         }},
        {"coalesced with pushes",
         Fault()
             .withBefore(QuoteServer::accountErrorFrame(1).encode())
             .withAfter(QuoteServer::alarmFrame(0, 309, 0).encode()),
         [&](std::string r) { return accountError + r + alarm; }},
        {"closed mid-reply", Fault().closingAfter(4), [](std::string r) { return r.substr(0, 4); }, true},
        {"closed after the reply", Fault().closingAfter(100), [](std::string r) { return r; }, true},
        {"split", Fault().split(3, 0.05), [](std::string r) { return r; }},
        {"delayed", Fault().delayed(0.05), [](std::string r) { return r; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuoteServer server;
        RawClient client(server.port());
        client.send(SeqID, 2963);
        // A fresh server per case keeps one case's fault or closed socket out of the next; this
        // first reply is the reference.
        std::string intact = collect(server, client, 14);
        ASSERT_EQ(intact.size(), 14u);

        server.addFault(c.fault);
        client.send(SeqID, 2963);
        std::string expected = c.expected(intact);
        EXPECT_EQ(collect(server, client, expected.size()), expected);
        EXPECT_EQ(client.closedByServer(), c.closes);
        if (c.closes)
            continue;
        // The fault was for one reply only.
        client.send(SeqID, 2963);
        EXPECT_EQ(collect(server, client, 14), intact);
    }
}

// The rest of a split reply goes out no sooner than the pause after its first piece: a bound that a
// machine however slow meets (HeldBytesWaitForResume shows the pieces apart).
TEST_F(FrameServerTest, SplitReplyEndsNoSoonerThanThePause) {
    // Three bytes go out, then a 0.3 s pause; frame() blocks until the whole reply is in.
    server.addFault(Fault().split(3, 0.3));
    const auto sent = std::chrono::steady_clock::now();
    client.send(SeqID, 2963);
    EXPECT_TRUE(client.frame());
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
}

TEST_F(FrameServerTest, HeldBytesWaitForResume) {
    // A code-table reply stopping after 8 of the 9 header bytes.
    base::Data body("SH", 2);
    ComAPI::WriteInt(body, 0);
    // A negative pause holds the rest of the reply until resume().
    server.addFault(Fault::on(2956).split(8, -1));
    client.send(SeqID, 2956, body, QuoteServer::CompressedAttribute);
    EXPECT_EQ(client.waitForBytes(8).size(), 8u);
    ASSERT_TRUE(server.waitForQuiet());
    // The zero-timeout wait shows the ninth byte is held, not merely late.
    EXPECT_EQ(client.waitForBytes(9, 0).size(), 8u);
    EXPECT_FALSE(client.frame(0));

    // A held reply also holds back what comes after it on that connection.
    client.send(SeqID + 1, 2963);
    ASSERT_TRUE(server.waitForQuiet());
    EXPECT_EQ(client.waitForBytes(9, 0).size(), 8u);

    server.resume();
    auto table = client.frame();
    ASSERT_TRUE(table);
    EXPECT_EQ(NTDataPageHead::read(*table)->headerLength(), NTDataPageHead::LongSize);
    EXPECT_TRUE(client.frame());
}

TEST_F(FrameServerTest, HeldDelayAndLongHeaderOversizedLength) {
    base::Data body("SZ", 2);
    ComAPI::WriteInt(body, 0);
    // delayed(-1) holds the whole reply until resume(); the announced length needs more than 16
    // bits and so fills the long header's four length bytes.
    server.addFault(Fault::on(2956).announcing(0x7FFFFFF0).delayed(-1));
    client.send(SeqID, 2956, body);
    ASSERT_TRUE(server.waitForQuiet());
    EXPECT_EQ(client.readFor(0), "");
    server.resume();
    std::string head = client.waitForBytes(9);
    ASSERT_GE(head.size(), 9u);
    // 0x7FFFFFF0 written little-endian.
    EXPECT_EQ(head.substr(5, 4), bytes({0xF0, 0xFF, 0xFF, 0x7F}));
}

TEST_F(FrameServerTest, FaultsPickTheirRequestTypeAndCount) {
    std::string intact = intactReply();
    ASSERT_EQ(intact.size(), 14u);
    // A fault matches a type, 0 for any, and a count; the first serves the first two 2963 replies,
    // and the catch-all with count -1 then takes every later reply here.
    server.addFault(Fault::on(2963, 2).withSeqID(77));
    server.addFault(Fault::on(0, -1).withSeqID(88));

    // A heartbeat gets no reply and so uses up no fault.
    client.send(1, 2925, base::Data(std::vector<uint8_t>(8)));
    std::vector<int> ids;
    for (uint16_t type : {2963, 2963, 2963, 2207, 2207}) {
        client.send(SeqID, type);
        auto frame = client.frame();
        ASSERT_TRUE(frame);
        ids.push_back((*frame)[0]);
    }
    // Two ids from the 2963 fault, then the third 2963 and both 2207 replies from the catch-all.
    EXPECT_EQ(ids, (std::vector<int>{77, 77, 88, 88, 88}));

    server.clearFaults();
    client.send(SeqID, 2963);
    EXPECT_EQ(collect(server, client, 14), intact);
}

TEST_F(FrameServerTest, RecordsRequestsCutFromAnyWrites) {
    base::Data news;
    ComAPI::WriteString(news, "test");
    ComAPI::WriteShort(news, 0);
    ComAPI::WriteInt(news, 0);
    base::Data stream;
    NTDataPageHead::append(stream, 1, 2963, 0, {});
    NTDataPageHead::append(stream, 2, 2600, 0, news.span());
    NTDataPageHead::append(stream, 3, 2937, 2, {});
    std::string all = stream.toString();
    // Two requests in one write, the third cut inside its header.
    client.sendBytes(all.substr(0, 7 + 17 + 3));
    ASSERT_TRUE(server.waitForRequests(2600, 1));
    EXPECT_EQ(server.receivedCount(2937), 0u);
    client.sendBytes(all.substr(7 + 17 + 3));
    ASSERT_TRUE(server.waitForRequests(2937, 1));

    std::vector<peers::ReceivedFrame> frames = server.received();
    ASSERT_EQ(frames.size(), 3u);
    // Connections are numbered from 1, and each frame keeps the seqID, type, body and attribute it
    // was sent with.
    EXPECT_EQ(frames[1].connection, 1);
    EXPECT_EQ(frames[1].seqID, 2);
    EXPECT_EQ(frames[1].type, 2600);
    EXPECT_EQ(frames[1].body, news.vector());
    EXPECT_EQ(frames[2].attribute, 2);
    // Replies come back in request order.
    for (uint16_t type : {2963, 2600, 2937}) {
        auto reply = client.frame();
        ASSERT_TRUE(reply);
        EXPECT_EQ(NTDataPageHead::read(*reply)->type, type);
    }
    server.clearReceived();
    EXPECT_TRUE(server.received().empty());
}

TEST_F(FrameServerTest, PushesAndClosingGoToTheNewestConnection) {
    // Waiting for each accept fixes which connection counts as newest.
    ASSERT_TRUE(server.waitForConnections(1));
    RawClient newer(server.port());
    ASSERT_TRUE(server.waitForConnections(2));

    server.pushAccountError(2);
    server.pushAlarm(313, 0x01020304, base::Data("ab", 2), 5);
    // The account error's body is the 2 passed; the alarm starts with its seqID 5, and 4, 3, 2, 1
    // is 0x01020304 little-endian.
    EXPECT_EQ(newer.frame(), (std::vector<uint8_t>{0, 0x5B, 0x0B, 0, 0, 1, 0, 2}));
    EXPECT_EQ(newer.frame(), (std::vector<uint8_t>{5, 0xB9, 0x0B, 0, 0, 13, 0, 2, 0x39, 0x01,
                                                   0, 0,    2,    0, 4, 3,  2, 1, 'a',  'b'}));
    ASSERT_TRUE(server.waitForQuiet());
    // The older connection receives none of the pushes.
    EXPECT_EQ(client.readFor(0), "");

    server.closeConnection();
    EXPECT_EQ(newer.readFor(RawClient::ReplyLimit), "");
    EXPECT_TRUE(newer.closedByServer());
    // Closing drops only the newest connection; the first stays open, still answers, and no new
    // accept is counted.
    EXPECT_TRUE(server.waitForOpenConnections(1));
    EXPECT_EQ(server.acceptedConnections(), 2);
    EXPECT_EQ(intactReply().size(), 14u);
}

TEST(FrameServer, PushesWaitForAClientAndAPortInUseIsRefused) {
    QuoteServer server;
    // A push and a close issued before any client connects reach the first client to arrive, in
    // that order.
    server.pushAccountError(1);
    server.closeConnection();
    RawClient client(server.port());
    EXPECT_EQ(client.frame(), (std::vector<uint8_t>{0, 0x5B, 0x0B, 0, 0, 1, 0, 1}));
    EXPECT_EQ(client.readFor(RawClient::ReplyLimit), "");
    EXPECT_TRUE(client.closedByServer());

    QuoteServer second(server.port());
    // A second server on a taken port reports port 0.
    EXPECT_EQ(second.port(), 0);
}

TEST(FrameServer, RefusesWhileNotListeningAndListensAgainOnItsPort) {
    QuoteServer server;
    RawClient first(server.port());
    ASSERT_TRUE(server.waitForConnections(1));

    ASSERT_TRUE(server.setListening(false));
    // While not listening, a new connection fails and is not counted by acceptedConnections.
    EXPECT_FALSE(RawClient(server.port()).connected());
    // The open connection is still served.
    first.send(SeqID, 2963);
    EXPECT_TRUE(first.frame());

    ASSERT_TRUE(server.setListening(true));
    RawClient again(server.port());
    ASSERT_TRUE(again.connected());
    again.send(SeqID, 2963);
    EXPECT_TRUE(again.frame());
    EXPECT_EQ(server.acceptedConnections(), 2);
}

// A server left running keeps no record of every request: after a long run of them, its heap has
// grown by no more than a bounded log, and what it still holds is the newest requests.
TEST(FrameServer, ALongRunOfRequestsKeepsItsMemoryBounded) {
    // 200 writes of 1000 frames each.
    constexpr size_t Requests = 200000;
    constexpr size_t PerWrite = 1000;
    std::mutex mutex;
    std::condition_variable handled;
    size_t count = 0;
    peers::FrameServer server;
    // The handler only counts and notifies; returning nullopt sends no reply frame.
    server.start([&](const peers::ReceivedFrame &) -> std::optional<peers::Frame> {
        std::lock_guard lock(mutex);
        ++count;
        handled.notify_all();
        return std::nullopt;
    });
    RawClient client(server.port());
    base::Data batch;
    for (size_t i = 0; i < PerWrite; ++i)
        NTDataPageHead::append(batch, uint8_t(i), 2963, 0, {});
    std::string bytes = batch.toString();

    size_t before = heapInUse();
    for (size_t sent = 0; sent < Requests; sent += PerWrite)
        client.sendBytes(bytes);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(handled.wait_for(lock, std::chrono::seconds(120), [&] { return count == Requests; }));
    lock.unlock();
    // min(before, now) keeps the unsigned difference from wrapping if the heap shrank; the bound 2
    // << 20 is 2 MiB.
    EXPECT_LT(heapInUse() - std::min(before, heapInUse()), size_t(2) << 20);

    std::vector<peers::ReceivedFrame> kept = server.received();
    // After far more requests, the log holds exactly its cap, RequestLog::Most.
    ASSERT_EQ(kept.size(), peers::RequestLog<peers::ReceivedFrame>::Most);
    EXPECT_EQ(kept.back().seqID, uint8_t(PerWrite - 1));
}

// The verification pair the quote server's program starts serves for days too: told so, neither of
// its servers keeps the requests it answers.
TEST(VerificationPair, ToldToKeepNoRequestsKeepsNoneOnEitherServer) {
    peers::VerificationPair pair;
    pair.addMobile("13800138000", "246810");
    // Set before any client connects, so neither server records even the first requests.
    pair.keepNoRequests();
    RawClient navigation(pair.navigation().port()), codes(pair.codes().port());
    navigation.send(1, peers::NavigationServer::ServerAddressType);
    base::Data mobile;
    ComAPI::WriteString(mobile, "13800138000");
    codes.send(2, peers::VerificationPair::PasswordType, mobile);
    // Waiting for both replies makes sure the requests were handled before the logs are checked.
    ASSERT_TRUE(navigation.frame());
    ASSERT_TRUE(codes.frame());
    EXPECT_TRUE(pair.navigation().received().empty());
    EXPECT_TRUE(pair.codes().received().empty());
}
