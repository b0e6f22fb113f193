/*
 * Checks HTTPRequest timing on a virtual clock: time-outs and retries against a peer set to stay
 * silent, a zero time-out, the delayed hiding of the network activity indicator, reachability
 * status derived from flag sets, and bandwidth throttling of upload reads. The fixture makes one
 * process-wide virtual clock current before each test and clears it afterwards. Tests start a
 * request asynchronously, use runMainUntil to wait until the peer has seen it, and then drive time
 * with runUntilEnded, which steps the clock and calls settle between steps. The throttling test
 * installs its own clock and resets the shared bandwidth settings before it finishes.
 */
#include "HTTPInputStream.h"
#include "HttpTestSupport.h"
#include "Reachability.h"
#include "peers/FaultPeer.h"
#include "peers/NginxPeer.h"

#include "base/VirtualClock.h"
#include "ui/Application.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

using peers::FaultPeer;

// Time-outs, retries and the activity indicator on the virtual clock.
class HTTPRequestTimingTest : public ::testing::Test {
protected:
    // The network thread may still read the clock after a test: it is never destroyed.
    HTTPRequestTimingTest() : clock(sharedClock()) {}
    // The clock is allocated once and never freed, so every test shares it and its time carries
    // over between tests; tests therefore measure durations from a start reading, never from
    // absolute times.
    static base::VirtualClock &sharedClock() {
        static auto *clock = new base::VirtualClock;
        return *clock;
    }
    void SetUp() override { base::Clock::setCurrent(&clock); }
    void TearDown() override { base::Clock::setCurrent(nullptr); }

    // Advances virtual time in status-timer steps until the request ends, letting both threads act
    // on each moment before time moves on; answers the time taken.
    double runUntilEnded(const base::Ref<HTTPRequest> &request, const std::shared_ptr<RecordingDelegate> &d,
                         double limit) {
        const double start = clock.monotonic();
        // settle runs before the first check and after each step. The loop stops when both the
        // delegate and the request report the end, or when the limit is used up. The measured time
        // can pass the real end by up to one statusInterval step, which is why each case allows a
        // window.
        for (settle(); !(d->ended() && request->isFinished()) && clock.monotonic() - start < limit; settle())
            clock.advance(HTTPRequest::statusInterval);
        return clock.monotonic() - start;
    }

    // This refers to the leaked shared clock, so it stays valid for the fixture's whole lifetime.
    base::VirtualClock &clock;
};

TEST_F(HTTPRequestTimingTest, SilentServersTimeOutAfterTheirLimit) {
    struct Case {
        const char *name;
        bool body;
        double timeOut;
        int retries;
        double earliest, latest;
        size_t accepts;
    };
    // With a body, the time-out becomes 1.5 times as long: 10 s gives 15–16. With 2 retries of 2 s
    // each, there are three transfers, taking at least 6 s, and three accepted connections (1 +
    // retries).
    const Case cases[] = {
        {"GET", false, 10, 0, 10, 11, 1},
        {"POST gets half as long again", true, 10, 0, 15, 16, 1},
        {"two retries, three transfers", false, 2, 2, 6, 8, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FaultPeer silent({FaultPeer::silence()});
        auto request = HTTPRequest::requestWithURL(url(silent.url()));
        if (c.body)
            request->appendPostData(base::Data::fromString("payload"));
        request->setTimeOutSeconds(c.timeOut);
        request->setNumberOfTimesToRetryOnTimeout(c.retries);
        auto d = std::make_shared<RecordingDelegate>();
        request->setDelegate(d);
        request->startAsynchronous();
        // Time moves only once the peer has recorded a request, so the measured duration starts
        // with a request that has reached the peer.
        ASSERT_TRUE(runMainUntil([&] { return silent.requests().size() >= 1; }));
        double took = runUntilEnded(request, d, 60);
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code(), RequestTimedOutErrorType);
        EXPECT_EQ(request->error()->localizedDescription(), "The request timed out");
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
        // The last connection may still wait in the peer's backlog.
        runMainUntil([&] { return silent.accepted() >= c.accepts; });
        EXPECT_EQ(silent.accepted(), c.accepts);
        EXPECT_EQ(d->count("failed"), 1u);
    }
}

// Thirty virtual seconds pass without an end. The request is then cancelled and awaited, so it
// finishes while the peer is still in scope.
TEST_F(HTTPRequestTimingTest, ZeroTimeOutNeverTimesOut) {
    FaultPeer silent({FaultPeer::silence()});
    auto request = HTTPRequest::requestWithURL(url(silent.url()));
    request->setTimeOutSeconds(0);
    auto d = std::make_shared<RecordingDelegate>();
    request->setDelegate(d);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return silent.requests().size() >= 1; }));
    runUntilEnded(request, d, 30);
    EXPECT_FALSE(d->ended());
    request->cancel();
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished(); }));
}

TEST_F(HTTPRequestTimingTest, ActivityIndicatorShowsWhileStreamsRunAndHidesHalfASecondAfter) {
    peers::NginxPeer nginx;
    auto &app = ui::Application::shared();
    app.setNetworkActivityIndicatorVisible(false);
    auto request = HTTPRequest::requestWithURL(url(nginx.url("/conn")));
    auto d = std::make_shared<RecordingDelegate>();
    request->setDelegate(d);
    bool seenVisible = false;
    // The indicator may already be visible when the started block runs, or it may only be seen
    // after the end, so the check below accepts either.
    request->setStartedBlock([&] { seenVisible |= app.networkActivityIndicatorVisible(); });
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return d->ended(); }));
    settle();
    EXPECT_TRUE(seenVisible || app.networkActivityIndicatorVisible());
    // No stream is running any more, yet the indicator stays visible during the grace period.
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    clock.advance(0.3);
    EXPECT_TRUE(app.networkActivityIndicatorVisible()) << "still shown within half a second";

    // The half second counts from the last stream to stop, not the first.
    auto second = HTTPRequest::requestWithURL(url(nginx.url("/conn")));
    auto d2 = std::make_shared<RecordingDelegate>();
    second->setDelegate(d2);
    second->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return d2->ended(); }));
    settle();
    // At this point 0.6 s have passed since the first request stopped, but only 0.3 s since the
    // second, so the indicator is still shown.
    clock.advance(0.3);
    EXPECT_TRUE(app.networkActivityIndicatorVisible()) << "a second request stopped 0.3 s ago";
    clock.advance(0.3);
    EXPECT_FALSE(app.networkActivityIndicatorVisible());
}

TEST(ReachabilityTest, StatusFromFlags) {
    using namespace net;
    auto internet = Reachability::reachabilityForInternetConnection();
    // Reachable alone means WiFi. A required connection that is transient, or one made on traffic,
    // counts as not reachable. IsWWAN without Reachable is not reachable.
    const std::pair<uint32_t, NetworkStatus> cases[] = {
        {Reachable | IsWWAN, ReachableViaWWAN},
        {Reachable, ReachableViaWiFi},
        {Reachable | ConnectionRequired | TransientConnection, NotReachable},
        {Reachable | ConnectionRequired, ReachableViaWiFi},
        {Reachable | ConnectionOnTraffic, NotReachable},
        {IsWWAN, NotReachable},
    };
    for (auto [flags, status] : cases)
        EXPECT_EQ(internet->networkStatusForFlags(flags), status) << flags;
    auto wifi = Reachability::reachabilityForLocalWiFi();
    EXPECT_EQ(wifi->key(), "LocalWiFiConnection");
    EXPECT_EQ(wifi->networkStatusForFlags(Reachable | IsWWAN | TransientConnection), NotReachable);
    EXPECT_EQ(wifi->networkStatusForFlags(Reachable | IsDirect), ReachableViaWiFi);
    // htonl puts the address in network byte order; its bytes 0A 00 01 02 read as 10.0.1.2.
    EXPECT_EQ(Reachability::makeAddressKey(htonl(0x0A000102)), "10.0.1.2");

    ReachabilityTarget::overrideFlags(Reachable | IsWWAN);
    EXPECT_TRUE(internet->isReachableViaWWAN());
    // Clearing the override lets later code see real flags again.
    ReachabilityTarget::overrideFlags(std::nullopt);
}

TEST(ThrottlingTest, OvershootSleepsPastTheSecondAndUploadReadsShrink) {
    // Starts past any period the other tests opened on the real clock, and a repeated run past the
    // one it opened itself.
    static auto *clock = new base::VirtualClock(base::RealClock().now() + 100);
    // Each run moves 10 s on, so a repeated run starts after the period the previous run opened.
    clock->advance(10);
    const double start = clock->now();
    base::Clock::setCurrent(clock);
    EXPECT_FALSE(HTTPRequest::isBandwidthThrottled());
    HTTPRequest::setMaxBandwidthPerSecond(1000);
    EXPECT_TRUE(HTTPRequest::isBandwidthThrottled());
    HTTPRequest::measureBandwidthUsage(); // opens a period ending a second from now
    HTTPRequest::incrementBandwidthUsedInLastSecond(1500);
    HTTPRequest::measureBandwidthUsage();
    ASSERT_TRUE(HTTPRequest::throttleWakeUpTime());
    // 1500 bytes used against a limit of 1000 overshoots by 500, which costs 0.5 s beyond the
    // one-second period.
    EXPECT_DOUBLE_EQ(*HTTPRequest::throttleWakeUpTime(), start + 1.5);

    auto stream = HTTPInputStream::inputStreamWithData(base::Data(std::vector<uint8_t>(4000, 'u')), nullptr);
    stream->open();
    uint8_t buffer[4000];
    // Even after the allowance is used up, a read returns one byte, not zero.
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 1) << "nothing left of this second: one byte";
    clock->advance(1.0);
    HTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 250) << "a quarter of the limit";

    HTTPRequest::setMaxBandwidthPerSecond(0);
    // The remainder is 4000 − 1 − 250 = 3749 bytes.
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 3749) << "unthrottled: the whole request";
    HTTPRequest::setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(HTTPRequest::maxBandwidthPerSecond(), 14800u);
    EXPECT_FALSE(HTTPRequest::isBandwidthThrottled()) << "not on a mobile network";
    // Resetting WWAN throttling and the clock leaves later tests unthrottled and with no installed
    // clock.
    HTTPRequest::setShouldThrottleBandwidthForWWAN(false);
    base::Clock::setCurrent(nullptr);
}

} // namespace
