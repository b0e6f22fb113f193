/*
 * Drives HttpReadStream end to end against the suite's local server: each Exchange builds a
 * request, schedules its stream on the main run loop, opens it and spins the loop until the stream
 * reports end or error, appending every readable chunk to a body string. The tests then check the
 * status, body and headers, that a connection cache is reused only by exchanges holding that same
 * cache, that TLS chain validation can be switched off and on, and that connection failures arrive
 * as exact StreamError domain and code pairs.
 */
#include "net/HttpReadStream.h"
#include "peers/NginxSuite.h"
#include "peers/TcpPeer.h"

#include "base/RunLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

namespace {

using net::HttpReadStream;

// One exchange run on the main loop until it ends or fails.
struct Exchange {
    base::Ref<HttpReadStream> stream;
    std::string body;
    bool ended = false, failed = false;
    int bytesEvents = 0;

    // Chain validation is turned off here so TLS URLs open without validating the chain; a test
    // can call setTls again before run() to restore it, as the strict case does.
    Exchange(const std::string &method, const std::string &url,
             base::Ref<net::HttpConnectionCache> cache = nullptr,
             base::Ref<base::InputStream> upload = nullptr, std::string length = {}) {
        auto message = net::HttpMessage::request(method, *base::Url::parse(url), false);
        // The header is set only when a length is given, e.g. "100000" for the POST test,
        // declaring the size of what the upload stream will supply.
        if (!length.empty())
            message->setHeader("Content-Length", length);
        stream = base::make<HttpReadStream>(message, upload);
        stream->setConnectionCache(std::move(cache));
        net::HttpTlsSettings lax;
        lax.validateChain = false;
        stream->setTls(lax);
        stream->setClient(net::HasBytesAvailable | net::ErrorOccurred | net::EndEncountered,
                          [this](net::Event e) {
                              if (e == net::HasBytesAvailable) {
                                  ++bytesEvents;
                                  // One read of at most 16384 bytes per event; a negative return
                                  // is clamped to 0 so it appends nothing.
                                  uint8_t buf[16384];
                                  long n = stream->read(buf, sizeof buf);
                                  body.append(reinterpret_cast<char *>(buf), size_t(std::max(n, 0L)));
                              } else if (e == net::EndEncountered) {
                                  ended = true;
                              } else {
                                  failed = true;
                              }
                          });
    }

    Exchange &run() {
        stream->schedule(base::RunLoop::main(), base::RunLoop::Default);
        EXPECT_TRUE(stream->open());
        // The 60-second bound turns a hang into a failed assertion, and each runOnce waits at most
        // half a second so the deadline is checked regularly.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && !failed && std::chrono::steady_clock::now() < until)
            base::RunLoop::main().runOnce(base::RunLoop::Default, 0.5);
        stream->close();
        return *this;
    }
    // Yields 0 when no response header arrived, as on a refused connection.
    int status() const { return stream->responseHeader() ? stream->responseHeader()->statusCode() : 0; }
};

class HttpReadStreamTest : public peers::NginxSuite<true> {
protected:
};

TEST_F(HttpReadStreamTest, GetsAFileWithItsHeadAndNoHeaderOfItsOwn) {
    // At 300000 bytes the body needs at least 19 reads of 16384 bytes, so it spans many events.
    std::string big(300000, 'x');
    nginx->writeFile("big.bin", big);
    Exchange file("GET", nginx->url("/big.bin"));
    file.run();
    ASSERT_TRUE(file.ended);
    EXPECT_EQ(file.status(), 200);
    EXPECT_EQ(file.body, big);
    EXPECT_EQ(file.stream->responseHeader()->header("content-length"), "300000");

    Exchange head("GET", nginx->url("/echo/headers"));
    head.run();
    // The echoed request must carry Host but no Accept or Expect header added by the stream.
    EXPECT_EQ(head.body.find("Accept"), std::string::npos) << head.body;
    EXPECT_EQ(head.body.find("Expect"), std::string::npos);
    EXPECT_NE(head.body.find("Host: 127.0.0.1"), std::string::npos);
}

TEST_F(HttpReadStreamTest, SendsABodyFromAStreamWithItsDeclaredLength) {
    std::string payload(100000, 'p');
    Exchange post("POST", nginx->url("/echo/body"), nullptr,
                  base::InputStream::withData(base::Data::fromString(payload)),
                  std::to_string(payload.size()));
    post.run();
    ASSERT_TRUE(post.ended);
    EXPECT_EQ(post.body, payload);
    EXPECT_EQ(post.stream->bodyBytesWritten(), payload.size());

    Exchange put("PUT", nginx->url("/echo/method"), nullptr,
                 base::InputStream::withData(base::Data::fromString("x")), "1");
    put.run();
    EXPECT_EQ(put.body, "PUT");
}

TEST_F(HttpReadStreamTest, ConnectionsAreSharedWithinACacheOnly) {
    auto cache = base::make<net::HttpConnectionCache>();
    // The /conn body is compared as an identity of the server-side connection: equal for two
    // exchanges on one cache, different for a fresh cache or none.
    std::string first = Exchange("GET", nginx->url("/conn"), cache).run().body;
    std::string again = Exchange("GET", nginx->url("/conn"), cache).run().body;
    std::string other =
        Exchange("GET", nginx->url("/conn"), base::make<net::HttpConnectionCache>()).run().body;
    std::string none = Exchange("GET", nginx->url("/conn")).run().body;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_NE(other, none);
}

TEST_F(HttpReadStreamTest, TlsWithAndWithoutChainValidation) {
    Exchange lax("GET", nginx->tlsUrl("/conn"));
    lax.run();
    EXPECT_TRUE(lax.ended);
    EXPECT_EQ(lax.status(), 200);

    Exchange strict("GET", nginx->tlsUrl("/conn"));
    // Default settings validate the chain, so the same URL must now fail with this exact OS status
    // pair.
    strict.stream->setTls({});
    strict.run();
    ASSERT_TRUE(strict.failed);
    EXPECT_EQ(strict.stream->error(), (net::StreamError{net::StreamError::OsStatus, -9807}));
}

TEST_F(HttpReadStreamTest, FailuresArriveAsTheIdentitiesCallersBranchOn) {
    // closedPort gives a port nothing listens on, so the connect is refused.
    Exchange refused("GET", "http://127.0.0.1:" + std::to_string(peers::TcpPeer::closedPort()) + "/");
    refused.run();
    ASSERT_TRUE(refused.failed);
    EXPECT_EQ(refused.stream->error(), (net::StreamError{net::StreamError::Posix, ECONNREFUSED}));

    peers::TcpPeer peer;
    // The peer declares 10 body bytes but sends only 5 before closing, so the body ends short.
    peer.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort");
    peer.closeConnection();
    Exchange cut("GET", "http://127.0.0.1:" + std::to_string(peer.port()) + "/");
    cut.run();
    ASSERT_TRUE(cut.failed);
    // Cut short, or reset when the peer closes with our request unread: a lost connection either way.
    const net::StreamError lost[] = {{net::StreamError::Network, -1005}, {net::StreamError::Posix, ENOTCONN}};
    EXPECT_TRUE(cut.stream->error() == lost[0] || cut.stream->error() == lost[1]);
}

} // namespace
