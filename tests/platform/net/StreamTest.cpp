/*
 * Exercises the read/write stream pair that pairToHost returns for one TCP connection, with a
 * local TcpPeer as the far end. Pair schedules both streams on the current run loop and logs each
 * delivered event as a side prefix plus its numeric value, while runUntil spins that loop under a
 * real-time deadline. Tests check that open() returns before the host lookup, that the read side
 * reports first, that data and end arrive in order, that a large write drains across a full
 * socket, that refusal reaches both streams, that lookup and address failures fail open() itself
 * with no events, and that the shared socket lives until both streams close.
 */
#include "net/Stream.h"
#include "net/SocketAddress.h"
#include "peers/TcpPeer.h"

#include "base/RunLoop.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <netdb.h>
#include <vector>

namespace {

using base::RunLoop;

// Runs the current loop until `done` holds or `seconds` of real time have gone by (by default a
// bound that turns a hang into a failure, however slow the machine).
template <class Pred> bool runUntil(Pred done, double seconds = 60.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        // Each pass waits at most 10 ms, so the deadline is checked often and false is returned
        // once it passes.
        RunLoop::current().runOnce(RunLoop::Default, 0.01);
    }
    return true;
}

// A stream pair scheduled on the current loop that records every event as "r<event>" / "w<event>".
struct Pair {
    base::Ref<net::ReadStream> read;
    base::Ref<net::WriteStream> write;
    std::vector<std::string> events;

    Pair(const std::string &host, uint16_t port) {
        // Both streams share one underlying connection, which is why an outcome on one shows on
        // the other.
        std::tie(read, write) = net::pairToHost(host, port);
        // Subscribing to all five kinds lets tests assert the full order of events, not just the
        // ones they wait for.
        const unsigned all = net::OpenCompleted | net::HasBytesAvailable | net::CanAcceptBytes |
                             net::ErrorOccurred | net::EndEncountered;
        read->setClient(all, [this](net::Event e) { events.push_back("r" + std::to_string(e)); });
        write->setClient(all, [this](net::Event e) { events.push_back("w" + std::to_string(e)); });
        read->schedule(RunLoop::current(), RunLoop::Default);
        write->schedule(RunLoop::current(), RunLoop::Default);
    }
    // Closing in the destructor releases the socket even when an assertion ends a test early.
    ~Pair() {
        read->close();
        write->close();
    }
    // Short-circuits, so the write side is opened only when the read side's open succeeded.
    bool open() { return read->open() && write->open(); }
    bool saw(const std::string &e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    std::string readAll() {
        std::string out;
        uint8_t chunk[256];
        // Drains in 256-byte reads until nothing is buffered, returning an empty string when no
        // data is waiting.
        while (read->hasBytesAvailable())
            out.append(reinterpret_cast<char *>(chunk), size_t(read->read(chunk, sizeof chunk)));
        return out;
    }
};

TEST(StreamTest, OpensBothStreamsReadSideFirst) {
    peers::TcpPeer peer;
    Pair pair("127.0.0.1", peer.port());
    ASSERT_TRUE(pair.open());
    EXPECT_FALSE(pair.read->open()) << "a stream opens once";
    // open() must return before resolution, so no native socket exists yet and nativeSocket()
    // reports -1.
    EXPECT_EQ(pair.read->status(), net::Status::Opening) << "the lookup must not run inside open()";
    EXPECT_EQ(pair.read->nativeSocket(), -1);

    ASSERT_TRUE(runUntil([&] { return pair.events.size() >= 2; }));
    // The read stream's event must come before the write stream's.
    EXPECT_EQ(pair.events[0], "r1");
    EXPECT_EQ(pair.events[1], "w1");
    EXPECT_EQ(pair.read->status(), net::Status::Open);
    EXPECT_EQ(pair.write->status(), net::Status::Open);

    // Wrapping the native descriptor lets the test inspect the connected addresses directly.
    auto socket = net::Socket::wrap(pair.read->nativeSocket());
    ASSERT_TRUE(socket->peer());
    EXPECT_EQ(socket->peer()->numericHost(), "127.0.0.1");
    EXPECT_EQ(socket->peer()->port(), peer.port());
    EXPECT_EQ(socket->local()->numericHost(), "127.0.0.1");
}

TEST(StreamTest, ReadsWhatThePeerSendsThenItsEnd) {
    peers::TcpPeer peer;
    Pair pair("localhost", peer.port());
    pair.open();
    ASSERT_TRUE(runUntil([&] { return pair.saw("r1"); }));
    // Waiting for the peer to accept ensures "hello" goes down this connection.
    ASSERT_TRUE(peer.waitForConnections(1));
    peer.send("hello");
    ASSERT_TRUE(runUntil([&] { return pair.saw("r2"); }));
    EXPECT_EQ(pair.readAll(), "hello");

    peer.send(" world");
    peer.closeConnection();
    std::string rest;
    ASSERT_TRUE(runUntil([&] {
        // Reading inside the predicate drains data as it arrives until the read side's end event
        // is seen.
        rest += pair.readAll();
        return pair.saw("r16");
    }));
    EXPECT_EQ(rest, " world");
    EXPECT_EQ(pair.read->status(), net::Status::AtEnd);
    EXPECT_FALSE(pair.read->error().isError());
}

TEST(StreamTest, WritesEverythingAcrossAFullConnection) {
    peers::TcpPeer peer;
    Pair pair("127.0.0.1", peer.port());
    pair.open();
    ASSERT_TRUE(runUntil([&] { return pair.write->status() == net::Status::Open; }));

    // 8 << 20 is 8388608 bytes; the repeating a to z pattern makes any lost or reordered byte
    // change the compared string.
    std::string payload(8 << 20, 'x');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char('a' + i % 26);
    size_t done = 0;
    ASSERT_TRUE(runUntil([&] {
        // Writes only while the stream accepts bytes and advances by the count actually written,
        // so partial writes resume where they stopped.
        while (done < payload.size() && pair.write->canAcceptBytes()) {
            long n = pair.write->write(reinterpret_cast<const uint8_t *>(payload.data()) + done,
                                       payload.size() - done);
            EXPECT_GE(n, 0);
            done += size_t(std::max(n, 0L));
        }
        return done == payload.size();
    }));
    EXPECT_EQ(peer.waitForBytes(payload.size()), payload);
}

TEST(StreamTest, RefusalReachesBothOpenedStreams) {
    Pair pair("127.0.0.1", peers::TcpPeer::closedPort());
    EXPECT_TRUE(pair.open());
    ASSERT_TRUE(runUntil([&] { return pair.events.size() >= 2; }));
    // Exactly two events: the same error reaches the read side, then the write side.
    EXPECT_EQ(pair.events, (std::vector<std::string>{"r8", "w8"}));
    EXPECT_EQ(pair.read->status(), net::Status::Error);
    EXPECT_EQ(pair.read->error(), (net::StreamError{net::StreamError::Posix, ECONNREFUSED}));
}

TEST(StreamTest, WhatFailsBeforeAConnectStartsFailsTheOpen) {
    struct Case {
        std::string host;
        net::StreamError error;
    } const cases[] = {
        {"no-such-host.invalid", {net::StreamError::NetDb, EAI_NONAME}},
        {std::string(64, 'a') + ".example.com", {net::StreamError::NetDb, EAI_NONAME}},
        {"tab\there", {net::StreamError::NetDb, EAI_NONAME}},
        {"224.0.0.1", {net::StreamError::Posix, ENETUNREACH}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        Pair pair(c.host, 80);
        EXPECT_FALSE(pair.read->open());
        EXPECT_EQ(pair.read->status(), net::Status::Error);
        EXPECT_EQ(pair.read->error(), c.error);
        EXPECT_FALSE(pair.write->open()) << "the other stream shares the failed connection";
        // Runs the loop until it has nothing left, proving no event was queued for a failed open.
        while (RunLoop::current().runOnce(RunLoop::Default, 0)) {
        }
        EXPECT_TRUE(pair.events.empty());
    }
}

TEST(StreamTest, ClosedStreamsStayQuietAndCloseTheSocket) {
    peers::TcpPeer peer;
    Pair pair("127.0.0.1", peer.port());
    pair.open();
    ASSERT_TRUE(runUntil([&] { return pair.events.size() >= 2; }));
    pair.read->close();
    pair.events.clear();
    peer.send("ignored");
    // Once the peer is quiet and the loop has nothing left, a close would have reached the peer.
    ASSERT_TRUE(runUntil([&] { return peer.quiet() && !RunLoop::current().runOnce(RunLoop::Default, 0); }));
    EXPECT_FALSE(peer.waitForClientClose(0)) << "the socket outlives one closed stream";
    pair.write->close();
    EXPECT_TRUE(peer.waitForClientClose());
    EXPECT_EQ(pair.read->nativeSocket(), -1);
    // A further 0.1 s gives late read events a chance to appear before checking none did.
    runUntil([] { return false; }, 0.1);
    for (const auto &e : pair.events)
        EXPECT_NE(e[0], 'r') << e;
}

} // namespace
