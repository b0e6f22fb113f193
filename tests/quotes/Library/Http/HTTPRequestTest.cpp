/*
 * Exercises HTTPRequest end to end, against an nginx peer and against FaultPeer scripts that send
 * raw bytes, stay silent, close or reset. Requests run through runAsync, through startAsynchronous
 * with runMainUntil, or through startSynchronous. A RecordingDelegate logs the order of reports
 * such as started, headers, redirected, finished and failed, and whether any came off the main
 * thread. The tests cover delivery threads, cancelling, redirects, connection reuse, credentials
 * and the session store, gzip, file downloads and resuming, header parsing, cookies, fault codes
 * and progress.
 */
#include "DataDecompressor.h"
#include "HttpTestSupport.h"
#include "peers/FaultPeer.h"
#include "peers/NginxSuite.h"
#include "peers/TcpPeer.h"

#include "base/FileManager.h"
#include "base/VirtualClock.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using peers::FaultPeer;

// Registered once during static initialisation; gtest takes ownership of the environment and sets
// it up before the first test.
const auto *networkThread = ::testing::AddGlobalTestEnvironment(new NetworkThreadEnvironment);

class HTTPRequestTest : public peers::NginxSuite<true> {
protected:
};

TEST_F(HTTPRequestTest, AsynchronousGetOfJsonDeliversOnTheMainThreadWithTagAndUserInfo) {
    std::string json = R"([{"title":"沪指收涨","url":"/a","otime":"2012-05-01"}])";
    nginx->writeFile("news/index.json", json);
    auto request = HTTPRequest::requestWithURL(url(nginx->url("/news/index.json")));
    request->setTag(7);
    // The tag and userInfo pass through the run unchanged for the caller to read back.
    request->setUserInfo(base::Dict{{"envelope", "news"}});
    auto delegate = runAsync(request);

    EXPECT_EQ(delegate->log, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_FALSE(delegate->offMain);
    EXPECT_EQ(request->tag(), 7);
    EXPECT_EQ(request->userInfo().get("envelope").stringValue(), "news");
    EXPECT_EQ(request->responseStatusCode(), 200);
    // nginx sent the JSON gzipped, and responseString still yields the plain text.
    EXPECT_EQ(request->responseHeaders().get("Content-Encoding").stringValue(), "gzip");
    // 4 is the value parseMimeType reports for a utf-8 charset (see ContentTypeCharsetAndLength).
    // The JSON holds Chinese text, so it must be read as UTF-8.
    request->setResponseEncoding(4);
    EXPECT_EQ(request->responseString(), json);
    EXPECT_FALSE(request->error());
}

TEST_F(HTTPRequestTest, SynchronousPostOfAFileBodyFromAnotherThread) {
    std::string path = base::FileManager::uniqueTemporaryPath();
    // 300000 bytes of a repeating alphabet, so any lost or reordered block changes the echoed
    // text.
    std::string body(300000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    std::ofstream(path, std::ios::binary) << body;

    auto request = HTTPRequest::requestWithURL(url(nginx->url("/echo/body")));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    std::optional<std::string> reply;
    base::Ref<base::Error> error;
    bool wasInline = false;
    // startSynchronous runs on a worker thread and the results are read there. The delegate's
    // reports wait for the main loop.
    std::thread worker([&] {
        request->setRequestMethod("POST");
        request->addRequestHeader("Content-Type", "audio/x-flac; rate=16000");
        request->appendPostDataFromFile(path);
        request->startSynchronous();
        wasInline = request->complete();
        error = request->error();
        reply = request->responseString();
    });
    worker.join();
    std::filesystem::remove(path);
    EXPECT_TRUE(delegate->log.empty()) << "nothing reaches the delegate before the main loop runs";
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->log.back(), "finished");
    EXPECT_FALSE(delegate->offMain);
    // complete() was already true right after startSynchronous returned on the worker.
    EXPECT_TRUE(wasInline);
    EXPECT_FALSE(error);
    EXPECT_EQ(reply, body);
    // postLength counts the body appended from the file.
    EXPECT_EQ(request->postLength(), body.size());
}

TEST_F(HTTPRequestTest, CancelReportsOneFailureWithCodeFour) {
    FaultPeer silent({FaultPeer::silence()});
    auto request = HTTPRequest::requestWithURL(url(silent.url()));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    // Waits for the started report so the cancel reaches a transfer already talking to the silent
    // peer.
    ASSERT_TRUE(runMainUntil([&] { return delegate->count("started") > 0; }));
    request->cancel();
    // A second cancel straight after the first must not add a second failure.
    request->cancel();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended() && request->isFinished(); }));
    // settle runs before counting, so that a late duplicate report would be caught.
    settle();
    EXPECT_EQ(delegate->count("failed"), 1u);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), RequestCancelledErrorType);
    EXPECT_EQ(request->error()->localizedDescription(), "The request was cancelled");
    EXPECT_TRUE(request->isCancelled());
    request->cancel();
    settle();
    EXPECT_EQ(delegate->count("failed"), 1u) << "cancel after the end does nothing";
}

TEST_F(HTTPRequestTest, ClearDelegatesAndCancelLeavesNothingToRun) {
    FaultPeer silent({FaultPeer::silence()});
    auto request = HTTPRequest::requestWithURL(url(silent.url()));
    auto delegate = std::make_shared<RecordingDelegate>();
    bool blockRan = false;
    request->setDelegate(delegate);
    request->setFailedBlock([&] { blockRan = true; });
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->count("started") > 0; }));
    // Unlike cancel, this drops the delegate and the failed block first, so neither hears of the
    // cancel, though the error is still set.
    request->clearDelegatesAndCancel();
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished(); }));
    settle();
    EXPECT_EQ(delegate->count("failed"), 0u);
    EXPECT_FALSE(blockRan);
    EXPECT_EQ(request->error()->code(), RequestCancelledErrorType);
}

// The main thread may take the callbacks away while the network thread starts a transfer attempt
// outside main() (here the one that answers a challenge): ThreadSanitizer checks that the two
// never touch them at once.
TEST_F(HTTPRequestTest, ClearDelegatesAndCancelWhileAnAttemptStarts) {
    // The peer answers the first request with a Basic challenge, reads the second one, which
    // carries the credentials, and then stays silent so that attempt never ends by itself.
    FaultPeer peer({FaultPeer::send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                    "Content-Length: 0\r\n\r\n"),
                    FaultPeer::readRequest(), FaultPeer::silence()});
    auto request = HTTPRequest::requestWithURL(url(peer.url()));
    request->setUsername("user");
    request->setPassword("pass");
    int started = 0;
    request->setStartedBlock([&] { ++started; });
    request->startAsynchronous();
    // Watched without running the main loop, so that the second attempt's start report is still
    // waiting there when the callbacks go.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Spins for up to 60 seconds until the peer has seen both requests.
    while (peer.requests().size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_EQ(peer.requests().size(), 2u);
    request->clearDelegatesAndCancel();
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished(); }));
    settle();
    EXPECT_EQ(started, 0) << "reports still waiting find no callback";
}

TEST_F(HTTPRequestTest, CancelBeforeTheQueueRunsItFinishesWithoutTheNetwork) {
    FaultPeer peer({FaultPeer::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
    auto request = HTTPRequest::requestWithURL(url(peer.url()));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    // A cancel before start reports its single failure at once. A later startAsynchronous only
    // marks the request finished, and the peer accepts no connection.
    request->cancel();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->log, std::vector<std::string>{"failed"});
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished(); }));
    EXPECT_EQ(peer.accepted(), 0u);
}

TEST_F(HTTPRequestTest, SynchronousRunOnTheMainThreadDeliversInline) {
    auto request = HTTPRequest::requestWithURL(url(nginx->url("/conn")));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    // On the main thread, startSynchronous delivers every report before it returns, so the log is
    // complete without running the loop.
    request->startSynchronous();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_TRUE(request->isFinished());
}

TEST_F(HTTPRequestTest, RedirectsFollowFiveAndFailOnTheSixth) {
    // /chain/n ends at "done" after n redirects. Five are followed, and a sixth fails the request.
    auto five = HTTPRequest::requestWithURL(url(nginx->url("/chain/5")));
    auto delegate = runAsync(five);
    EXPECT_EQ(five->responseString(), "done");
    EXPECT_EQ(five->redirectCount(), 5);
    EXPECT_EQ(delegate->count("redirected"), 5u);
    // originalURL keeps the first URL while the request moves along the chain.
    EXPECT_EQ(five->originalURL()->path(), "/chain/5");

    auto six = HTTPRequest::requestWithURL(url(nginx->url("/chain/6")));
    runAsync(six);
    ASSERT_TRUE(six->error());
    EXPECT_EQ(six->error()->code(), TooMuchRedirectionErrorType);
    EXPECT_EQ(six->error()->localizedDescription(),
              "The request failed because it redirected too many times");
}

TEST_F(HTTPRequestTest, RedirectMethodRules) {
    struct Case {
        int status;
        bool rfc2616;
        const char *method;
    };
    // 301, 302 and 303 turn the POST into a GET, and 307 keeps it. With RFC 2616 behaviour a 301
    // keeps POST, while a 303 still becomes GET. The target answers with the method it saw.
    const Case cases[] = {{301, false, "GET"},  {302, false, "GET"}, {303, false, "GET"},
                          {307, false, "POST"}, {301, true, "POST"}, {303, true, "GET"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        auto request = HTTPRequest::requestWithURL(url(nginx->url("/redirect/" + std::to_string(c.status))));
        request->appendPostData(base::Data::fromString("x=1"));
        request->addRequestHeader("X-Dropped", "1");
        request->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        runAsync(request);
        EXPECT_EQ(request->responseString(), c.method);
        // X-Dropped survives only while the method stays POST; the switch to GET drops it.
        EXPECT_EQ(request->requestHeaders().has("X-Dropped"), std::string(c.method) == "POST");
    }
}

TEST_F(HTTPRequestTest, ConnectionsAreReusedInSequenceAndSeparateAtOnce) {
    auto first = HTTPRequest::requestWithURL(url(nginx->url("/conn")));
    runAsync(first);
    auto second = HTTPRequest::requestWithURL(url(nginx->url("/conn")));
    runAsync(second);
    EXPECT_EQ(first->responseString(), second->responseString());
    // Two requests in sequence to the same host share one connection ID.
    EXPECT_EQ(first->connectionID(), second->connectionID());
    EXPECT_TRUE(second->connectionCanBeReused());

    FaultPeer slow({FaultPeer::silence()});
    auto a = HTTPRequest::requestWithURL(url(nginx->url("/slow/")));
    auto b = HTTPRequest::requestWithURL(url(nginx->url("/conn")));
    nginx->writeFile("slow/big.bin", std::string(3000, 's'));
    a = HTTPRequest::requestWithURL(url(nginx->url("/slow/big.bin")));
    auto da = std::make_shared<RecordingDelegate>();
    a->setDelegate(da);
    a->startAsynchronous();
    // Once a has its headers, its connection is still busy with the 3000-byte body when b starts.
    ASSERT_TRUE(runMainUntil([&] { return da->count("headers") > 0; }));
    runAsync(b);
    EXPECT_NE(a->connectionID(), b->connectionID());
    EXPECT_NE(b->responseString(), first->responseString()) << "a connection in use is not shared";
    // a is cancelled with no reports and waited out, so its transfer does not outlive the test.
    a->clearDelegatesAndCancel();
    runMainUntil([&] { return a->isFinished(); });
}

TEST_F(HTTPRequestTest, BasicCredentialsAndTheSessionStore) {
    // Empties the session store so nothing kept from earlier tests is sent.
    HTTPRequest::clearSession();
    auto denied = HTTPRequest::requestWithURL(url(nginx->url("/basic/x")));
    denied->startSynchronous();
    ASSERT_TRUE(denied->error()) << denied->responseStatusCode() << " "
                                 << denied->responseString().value_or("-");
    EXPECT_EQ(denied->error()->code(), AuthenticationErrorType);
    EXPECT_EQ(denied->error()->localizedDescription(), "Authentication needed");

    auto first = HTTPRequest::requestWithURL(url(nginx->url("/basic/x")));
    first->setUsername("user");
    first->setPassword("pass");
    // With the scheme named, the credentials go on the first request, and the success records them
    // in the session.
    first->setAuthenticationScheme("Basic");
    runAsync(first);
    EXPECT_FALSE(first->error());
    EXPECT_EQ(first->responseString(), "welcome");

    auto again = HTTPRequest::requestWithURL(url(nginx->url("/basic/x")));
    auto delegate = runAsync(again);
    EXPECT_EQ(again->responseString(), "welcome") << "the session record is sent before any challenge";
    EXPECT_EQ(again->responseStatusCode(), 200);

    // Each round clears the session first, so the Authorization header comes only from the
    // credentials set on that request; the empty password must still produce a header.
    for (auto [password, header] :
         {std::pair{"pass", "Basic dXNlcjpwYXNz"}, std::pair{"", "Basic dXNlcjo="}}) {
        HTTPRequest::clearSession();
        auto echo = HTTPRequest::requestWithURL(url(nginx->url("/echo/headers")));
        echo->setUsername("user");
        echo->setPassword(password);
        echo->setAuthenticationScheme("Basic");
        runAsync(echo);
        EXPECT_NE(echo->responseString()->find(std::string("Authorization: ") + header + "\r\n"),
                  std::string::npos);
    }

    HTTPRequest::clearSession();
    // No scheme is set, so the first attempt goes without credentials; the Basic challenge is then
    // answered with them.
    auto challenged = HTTPRequest::requestWithURL(url(nginx->url("/basic/x")));
    challenged->setUsername("user");
    challenged->setPassword("pass");
    runAsync(challenged);
    EXPECT_EQ(challenged->responseString(), "welcome") << "credentials answer the challenge";

    auto wrong = HTTPRequest::requestWithURL(url(nginx->url("/basic/x")));
    HTTPRequest::clearSession();
    // A wrong password ends in the authentication error.
    wrong->setUsername("user");
    wrong->setPassword("nope");
    runAsync(wrong);
    ASSERT_TRUE(wrong->error());
    EXPECT_EQ(wrong->error()->code(), AuthenticationErrorType);
}

TEST_F(HTTPRequestTest, GzipBodiesKeptCompressedOrInflatedOnTheWay) {
    std::string text(100000, 'z');
    nginx->writeFile("big.txt", text);
    auto kept = HTTPRequest::requestWithURL(url(nginx->url("/big.txt")));
    runAsync(kept);
    // By default the gzip body stays compressed and is inflated when read, so responseData still
    // yields the text.
    EXPECT_TRUE(kept->isResponseCompressed());
    EXPECT_EQ(kept->responseData()->toString(), text);

    auto inflated = HTTPRequest::requestWithURL(url(nginx->url("/big.txt")));
    inflated->setShouldWaitToInflateCompressedResponses(false);
    runAsync(inflated);
    EXPECT_EQ(inflated->responseData()->toString(), text);
    // When the body is inflated as it arrives, totalBytesRead counts the compressed bytes, fewer
    // than the 100000 of text.
    EXPECT_LT(inflated->totalBytesRead(), text.size()) << "counts the bytes as received";

    auto plain = HTTPRequest::requestWithURL(url(nginx->url("/big.txt")));
    // Without compression allowed the server sends plain text, so contentLength is the full
    // 100000.
    plain->setAllowCompressedResponse(false);
    runAsync(plain);
    EXPECT_FALSE(plain->isResponseCompressed());
    EXPECT_EQ(plain->contentLength(), text.size());
}

TEST_F(HTTPRequestTest, DataDelegateTakesTheBodyInsteadOfStoringIt) {
    std::string text(70000, 'd');
    nginx->writeFile("data.bin", text);
    auto request = HTTPRequest::requestWithURL(url(nginx->url("/data.bin")));
    auto delegate = std::make_shared<RecordingDelegate>();
    // takesData makes the delegate take the body as it arrives, so the request stores none of it.
    delegate->takesData = true;
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->data, text);
    EXPECT_TRUE(request->responseData()->empty());
}

TEST_F(HTTPRequestTest, DownloadsToAFileReplaceTheDestination) {
    std::string text(50000, 'f');
    nginx->writeFile("file.txt", text);
    for (bool inflateOnTheWay : {false, true}) {
        std::string destination = base::FileManager::uniqueTemporaryPath();
        // The destination already holds other bytes. The download must replace them, whether the
        // body is inflated on the way or kept compressed until the end.
        std::ofstream(destination) << "old contents";
        auto request = HTTPRequest::requestWithURL(url(nginx->url("/file.txt")));
        request->setDownloadDestinationPath(destination);
        request->setShouldWaitToInflateCompressedResponses(!inflateOnTheWay);
        runAsync(request);
        EXPECT_FALSE(request->error()) << request->error()->description();
        std::ifstream in(destination);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
        std::filesystem::remove(destination);
    }
}

// A resumed download appends a 206 at its offset, keeps a file the server says is whole (416 naming
// the held size) and starts again from nothing when the refused range shows the held bytes are wrong.
TEST_F(HTTPRequestTest, ResumedDownloadsAppendKeepOrRestart) {
    std::string text;
    // Comma-separated counters up to at least 3000 bytes, so any misplaced offset shows as wrong
    // text.
    for (int i = 0; text.size() < 3000; ++i)
        text += std::to_string(i) + ",";
    nginx->writeFile("resume.bin", text);
    // The held bytes sit in the temporary file, and status is that of the last answer. 1000 held
    // bytes resume with a 206, and the whole file ends on 416 with its bytes kept. The longer file
    // ends on a full 200, as does the empty one.
    const struct {
        const char *name;
        std::string held;
        int status;
    } cases[] = {
        {"partial file continues", text.substr(0, 1000), 206},
        {"whole file stays", text, 416},
        {"longer file restarts", text + "stale tail", 200},
        {"empty held file downloads whole", "", 200},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string destination = base::FileManager::uniqueTemporaryPath();
        std::string partial = base::FileManager::uniqueTemporaryPath();
        std::ofstream(partial) << c.held;
        auto request = HTTPRequest::requestWithURL(url(nginx->url("/resume.bin")));
        request->setDownloadDestinationPath(destination);
        request->setTemporaryFileDownloadPath(partial);
        request->setAllowResumeForFileDownloads(true);
        auto delegate = runAsync(request);
        EXPECT_EQ(delegate->count("finished"), 1u);
        EXPECT_FALSE(request->error());
        EXPECT_EQ(request->responseStatusCode(), c.status);
        std::ifstream in(destination);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
        // The temporary file no longer exists after the request ends, in every case.
        EXPECT_FALSE(std::filesystem::exists(partial));
        std::filesystem::remove(destination);
    }
}

TEST_F(HTTPRequestTest, ResponseWithoutLengthEndsWithTheBytesRead) {
    FaultPeer peer(
        {FaultPeer::send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello"), FaultPeer::close()});
    auto request = HTTPRequest::requestWithURL(url(peer.url()));
    runAsync(request);
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->contentLength(), 5u);
    EXPECT_EQ(request->responseString(), "hello");
}

TEST_F(HTTPRequestTest, KeepAliveRules) {
    struct Case {
        const char *head;
        bool reusable;
        double timeout;
    };
    // max=5 makes the connection not reusable while max=6 leaves it reusable. A connection that
    // cannot be reused reports the 60-second default even when timeout=15 was sent. HTTP/1.0 is
    // reused only with Connection: keep-alive, and HTTP/1.1 unless it says close.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=6\r\n", true, 15},
        {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=5\r\n", false, 60},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n", false, 60},
        {"HTTP/1.0 200 OK\r\n", false, 60},
        {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n", true, 60},
        {"HTTP/1.1 200 OK\r\n", true, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        FaultPeer peer({FaultPeer::send(std::string(c.head) + "Content-Length: 2\r\n\r\nok")});
        auto request = HTTPRequest::requestWithURL(url(peer.url()));
        runAsync(request);
        EXPECT_EQ(request->responseString(), "ok");
        EXPECT_EQ(request->connectionCanBeReused(), c.reusable);
        EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), c.timeout);
    }
}

TEST_F(HTTPRequestTest, ContentTypeCharsetAndLength) {
    struct Case {
        const char *contentType;
        std::optional<uint32_t> encoding;
    };
    // The charset name and value match without regard to case and may be quoted. An unknown or
    // missing charset gives no encoding, and the mime type never includes the parameters.
    const Case cases[] = {{"text/html; charset=utf-8", 4},
                          {"text/html", std::nullopt},
                          {"text/html; Charset=UTF-8", 4},
                          {"text/html; charset=\"utf-8\"", 4},
                          {"text/html; charset=klingon", std::nullopt},
                          {"text/html;", std::nullopt}};
    for (const Case &c : cases) {
        std::string mime;
        std::optional<uint32_t> encoding;
        HTTPRequest::parseMimeType(&mime, &encoding, c.contentType);
        EXPECT_EQ(mime, "text/html") << c.contentType;
        EXPECT_EQ(encoding, c.encoding) << c.contentType;
    }
    // Only plain decimal digits parse: "010" gives 10, while hex, empty and negative text give
    // nothing.
    EXPECT_EQ(HTTPRequest::parseContentLength("010"), 10u);
    EXPECT_EQ(HTTPRequest::parseContentLength("0x10"), std::nullopt);
    EXPECT_EQ(HTTPRequest::parseContentLength(""), std::nullopt);
    EXPECT_EQ(HTTPRequest::parseContentLength("-1"), std::nullopt);
}

TEST_F(HTTPRequestTest, RequestHeadersAndBodyRules) {
    auto get = HTTPRequest::requestWithURL(url(nginx->url("/echo/headers")));
    runAsync(get);
    std::string head = get->responseString().value_or("");
    // Requests offer gzip by default; this echo shows the headers the server received.
    EXPECT_NE(head.find("Accept-Encoding: gzip"), std::string::npos) << head;
    EXPECT_EQ(head.find("Content-Length"), std::string::npos) << "an empty body sends no length";

    // /echo/method answers with the method the server saw.
    auto withBody = HTTPRequest::requestWithURL(url(nginx->url("/echo/method")));
    withBody->appendPostData(base::Data::fromString("a"));
    runAsync(withBody);
    EXPECT_EQ(withBody->responseString(), "POST") << "a GET with a body goes as POST";
}

TEST_F(HTTPRequestTest, CookiesFromResponsesGoBackAndStayOnceInTheSession) {
    HTTPRequest::clearSession();
    // Both visits get the same cookie. The store holds it once, and it goes back on a later
    // request to the same host.
    runAsync(HTTPRequest::requestWithURL(url(nginx->url("/cookie"))));
    runAsync(HTTPRequest::requestWithURL(url(nginx->url("/cookie"))));
    auto sessions = HTTPRequest::sessionCookies();
    EXPECT_EQ(std::count_if(sessions.begin(), sessions.end(), [](auto &c) { return c.name == "a"; }), 1);
    auto echo = HTTPRequest::requestWithURL(url(nginx->url("/echo/headers")));
    runAsync(echo);
    EXPECT_NE(echo->responseString()->find("Cookie: a=1"), std::string::npos);
    HTTPRequest::clearSession();
}

TEST_F(HTTPRequestTest, AChunkedReplyWithTrailersEndsWithoutThem) {
    // Chunks of 5 and 6 bytes, then a zero chunk followed by trailer lines. The body is the two
    // chunks joined, and the trailers stay out of the response headers.
    FaultPeer peer({FaultPeer::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Sum\r\n\r\n"
                                    "5\r\nhello\r\n6\r\n world\r\n0\r\nX-Sum: 42\r\nX-More: 1\r\n\r\n"),
                    FaultPeer::close()});
    auto request = HTTPRequest::requestWithURL(url(peer.url()));
    auto delegate = runAsync(request);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(request->responseString(), "hello world");
    EXPECT_FALSE(request->responseHeaders().has("X-Sum"));
}

TEST_F(HTTPRequestTest, SessionCookieListIsExtendedOrReplacedByTheClass) {
    HTTPRequest::clearSession();
    runAsync(HTTPRequest::requestWithURL(url(nginx->url("/cookie"))));
    ASSERT_EQ(HTTPRequest::sessionCookies().size(), 1u);
    net::Cookie received = HTTPRequest::sessionCookies()[0];
    net::Cookie other = received;
    other.name = "b";
    net::Cookie replaced = received;
    replaced.value = "9";
    // A cookie with a new name is appended. One with an existing name replaces the old one and
    // lands at the end, so the order becomes b, then a with the value 9.
    HTTPRequest::addSessionCookie(other);
    HTTPRequest::addSessionCookie(replaced);
    auto names = [] {
        std::string text;
        for (auto &c : HTTPRequest::sessionCookies())
            text += c.name + "=" + c.value + ";";
        return text;
    };
    EXPECT_EQ(names(), "b=1;a=9;");

    // setSessionCookies replaces the whole list, and a cookie left out is no longer sent.
    HTTPRequest::setSessionCookies({other});
    EXPECT_EQ(names(), "b=1;");
    auto echo = HTTPRequest::requestWithURL(url(nginx->url("/echo/headers")));
    runAsync(echo);
    EXPECT_EQ(echo->responseString()->find("a=1"), std::string::npos)
        << "the replaced list's cookies leave the store";
    HTTPRequest::setSessionCookies({});
    EXPECT_TRUE(HTTPRequest::sessionCookies().empty());
}

// Every fault ends in exactly one failure, with its code and text.
TEST_F(HTTPRequestTest, FaultTable) {
    struct Case {
        const char *name;
        std::vector<FaultPeer::Step> script;
        long code;
        const char *text;
        // Kept compressed until read, as every caller in the application keeps it.
        bool keptCompressed = false;
    };
    // A single header line of 200000 bytes.
    const std::string huge = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(200000, 'h') + "\r\n\r\n";
    // A gzip body whose stream stops early, with a length that matches what is sent.
    std::string gzip =
        DataCompressor::compressData(base::Data::fromString(std::string(5000, 'g')), nullptr)->toString();
    // Halving the compressed bytes cuts the stream short, while the Content-Length still matches
    // what is sent. The transfer ends cleanly and only inflating fails.
    gzip.resize(gzip.size() / 2);
    const std::string cutGzip =
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(gzip.size()) +
        "\r\n\r\n" + gzip;
    // Every transport fault reports code 1 with the connection text. A cut gzip stream reports
    // code 11 with the decompressor's message, whether it is inflated on the way or kept until
    // read.
    const Case cases[] = {
        {"reset mid-body",
         {FaultPeer::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"), FaultPeer::reset()},
         1,
         "A connection failure occurred"},
        {"short body",
         {FaultPeer::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"), FaultPeer::close()},
         1,
         "A connection failure occurred"},
        {"malformed status line",
         {FaultPeer::send("HTTX/1.1 200 OK\r\n\r\n"), FaultPeer::close()},
         1,
         "A connection failure occurred"},
        {"oversized headers",
         {FaultPeer::send(huge), FaultPeer::close()},
         1,
         "A connection failure occurred"},
        {"bad chunk",
         {FaultPeer::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n"),
          FaultPeer::close()},
         1,
         "A connection failure occurred"},
        {"gzip cut short",
         {FaultPeer::send(cutGzip), FaultPeer::close()},
         11,
         "Decompression of data failed with code -5"},
        {"gzip cut short, kept compressed",
         {FaultPeer::send(cutGzip), FaultPeer::close()},
         11,
         "Decompression of data failed with code -5",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FaultPeer peer(c.script);
        auto request = HTTPRequest::requestWithURL(url(peer.url()));
        // false inflates the body as it arrives, and true keeps it compressed until read.
        request->setShouldWaitToInflateCompressedResponses(c.keptCompressed);
        auto delegate = runAsync(request);
        EXPECT_EQ(delegate->count("failed"), 1u);
        EXPECT_EQ(delegate->count("finished"), 0u);
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code(), c.code);
        EXPECT_EQ(request->error()->localizedDescription(), c.text);
    }

    auto refused = HTTPRequest::requestWithURL(
        url("http://127.0.0.1:" + std::to_string(peers::TcpPeer::closedPort()) + "/"));
    runAsync(refused);
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), ConnectionFailureErrorType);

    // The reserved top-level name never resolves, so no name server can make this pass by accident.
    auto unresolvable = HTTPRequest::requestWithURL(url("http://quotes.no-such-host.invalid/"));
    auto lookup = runAsync(unresolvable);
    EXPECT_EQ(lookup->count("failed"), 1u);
    ASSERT_TRUE(unresolvable->error());
    EXPECT_EQ(unresolvable->error()->code(), ConnectionFailureErrorType);
    EXPECT_EQ(unresolvable->error()->localizedDescription(), "A connection failure occurred");

    // These URLs are refused while the request is built, with a single failed report and nothing
    // before it.
    for (const char *other : {"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(other);
        auto request = HTTPRequest::requestWithURL(url(other));
        auto delegate = runAsync(request);
        EXPECT_EQ(delegate->log, std::vector<std::string>{"failed"}) << "no transfer starts";
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code(), UnableToCreateRequestErrorType);
        EXPECT_EQ(request->error()->localizedDescription(), "Unable to create request (bad url?)");
    }

    // The TLS URL's certificate fails validation, which gives a connection failure whose text
    // carries the SSL explanation. With validation off, the same URL loads.
    auto untrusted = HTTPRequest::requestWithURL(url(nginx->tlsUrl("/conn")));
    runAsync(untrusted);
    ASSERT_TRUE(untrusted->error());
    EXPECT_EQ(untrusted->error()->code(), ConnectionFailureErrorType);
    EXPECT_NE(untrusted->error()->localizedDescription().find(": SSL problem (Possible causes may include"),
              std::string::npos);

    auto trusted = HTTPRequest::requestWithURL(url(nginx->tlsUrl("/conn")));
    trusted->setValidatesSecureCertificate(false);
    runAsync(trusted);
    EXPECT_FALSE(trusted->error());
}

TEST_F(HTTPRequestTest, ALostReusedConnectionIsRetriedSilentlyOnce) {
    // The peer closes without answering. The request tries once more on a new connection, then
    // fails with retryCount 1 and one failure report.
    FaultPeer peer({FaultPeer::close()});
    auto request = HTTPRequest::requestWithURL(url(peer.url()));
    auto delegate = runAsync(request);
    EXPECT_EQ(peer.accepted(), 2u) << "one silent retry on a new connection";
    EXPECT_EQ(delegate->count("failed"), 1u);
    EXPECT_EQ(request->retryCount(), 1);
    EXPECT_EQ(request->error()->code(), ConnectionFailureErrorType);
}

} // namespace

namespace {

// Keeps every fraction given to setProgress, and sums the byte counts the request reports as
// received and as expected.
class ProgressRecorder : public HTTPProgressDelegate {
public:
    std::vector<float> fractions;
    long long received = 0, expected = 0;
    base::Opt<void> setProgress(float f) override {
        fractions.push_back(f);
        return {};
    }
    base::Opt<void> requestDidReceiveBytes(HTTPRequest &, long long n) override {
        received += n;
        return {};
    }
    base::Opt<void> requestIncrementDownloadSizeBy(HTTPRequest &, long long n) override {
        expected += n;
        return {};
    }
};

TEST_F(HTTPRequestTest, DownloadProgressIsExactCoarseOrWholeNeverZeroOfZero) {
    struct Case {
        const char *name;
        std::string path;
        bool accurate;
        long long received, expected;
    };
    nginx->writeFile("progress.bin", std::string(200000, 'p'));
    FaultPeer chunked(
        {FaultPeer::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")});
    FaultPeer empty({FaultPeer::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
    // A known length is counted exactly. Without a length, or with a 204, progress is not accurate
    // and both totals are 1, so the end still reads as one of one. An announced empty body counts
    // 1 received against 0 expected.
    const Case cases[] = {
        {"known length", nginx->url("/progress.bin"), true, 200000, 200000},
        {"unknown length", chunked.url(), false, 1, 1},
        {"announced empty body", empty.url(), true, 1, 0},
        {"no content", nginx->url("/status/204"), false, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto request = HTTPRequest::requestWithURL(url(c.path));
        auto progress = std::make_shared<ProgressRecorder>();
        request->setDownloadProgressDelegate(progress);
        runAsync(request);
        settle();
        EXPECT_FALSE(request->error());
        EXPECT_EQ(request->showAccurateProgress(), c.accurate);
        EXPECT_EQ(progress->received, c.received);
        EXPECT_EQ(progress->expected, c.expected);
        ASSERT_FALSE(progress->fractions.empty());
        // Every fraction lies between 0 and 1, and the last one is 1 whenever anything was
        // received.
        for (float f : progress->fractions)
            EXPECT_TRUE(f >= 0 && f <= 1) << f;
        if (c.received > 0) {
            EXPECT_EQ(progress->fractions.back(), 1.0f);
        }
    }
}

TEST_F(HTTPRequestTest, AClearedProgressReceiverHearsNothingMore) {
    nginx->writeFile("progress2.bin", std::string(100000, 'q'));
    auto request = HTTPRequest::requestWithURL(url(nginx->url("/progress2.bin")));
    auto progress = std::make_shared<ProgressRecorder>();
    request->setDownloadProgressDelegate(progress);
    // The started block removes the progress receiver before any body arrives, so the recorder
    // counts no bytes.
    request->setStartedBlock([&] { request->setDownloadProgressDelegate({}); });
    runAsync(request);
    settle();
    EXPECT_EQ(progress->received, 0);
}

} // namespace
