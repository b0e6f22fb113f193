/*
 * Supplies the shared setup for the news bus tests. A global test environment installs the scratch
 * bundle and the virtual clock once for the whole run, and on teardown it stops the HTTP network
 * thread before it unsets the clock. Each NewsBusTest serves the news root from nginx, writes that
 * address into the server config, resets and initialises the hub, and lets the loop driver watch
 * the fetcher's pending count. Requester takes a fresh ControllerID and records every reply
 * dictionary posted under it.
 */
#include "NewsBusFixture.h"

#include "HTTPRequest.h"

#include "base/RunLoop.h"

#include <chrono>
#include <future>
#include <memory>

namespace newsbus {

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        qvtest::ScratchBundle::install();
        base::Clock::setCurrent(&NewsBusTest::sharedClock());
    }
    void TearDown() override {
        // The network thread reads the clock, so it must stop before the clock is cleared.
        HTTPRequest::stopNetworkThreadForTesting();
        base::Clock::setCurrent(nullptr);
        qvtest::ScratchBundle::remove();
    }
};

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

void Requester::setUp() {
    controllerID = DLDataManagement::sharedDLDataManagement()->getNewNotifyID();
    base::Weak<Requester> weak = weakSelf<Requester>();
    base::NotificationCenter::shared().addObserver(weak, controllerID, [weak](const base::Notification &n) {
        if (auto self = weak.lock())
            self->replies.push_back(n.userInfo);
    });
}

base::Dict Requester::post(base::Dict reqData, const std::string &dataSource) {
    // The requester's controllerID goes into the envelope, so replies are posted under the name
    // setUp observes.
    base::Dict envelope =
        DLMsgData::encapMsg("", controllerID, "400", dataSource, std::move(reqData), base::Dict());
    base::NotificationCenter::shared().post(DLDataManagement::MsgCenterNotify, nullptr, envelope);
    return envelope;
}

base::VirtualClock &NewsBusTest::sharedClock() {
    // The HTTP client's thread reads the clock in its passes: it outlives every test.
    static auto *clock = new base::VirtualClock;
    return *clock;
}

NewsBusTest::NewsBusTest() {
    nginx->serveNewsRoot();
    qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("")}});
    // The reset comes before initialize so each test starts on a fresh hub rather than one left by
    // an earlier test.
    DLDataManagement::resetSharedForTesting();
    DLDataManagement::sharedDLDataManagement()->initialize();
    driver.watch([] {
        auto hub = DLDataManagement::sharedDLDataManagement();
        return !hub->newsDataManagement() || hub->newsDataManagement()->pendingRequestCount() == 0;
    });
}

NewsBusTest::~NewsBusTest() {
    runUntilIdle();
    EXPECT_FALSE(driver.stalled());
}

bool NewsBusTest::runPastTimeOut(const std::function<bool()> &done) {
    // The clock moves by statusInterval for at most three times the default timeout. With a
    // timeout of t, that is at most 3t/statusInterval steps.
    const double limit = 3 * HTTPRequest::defaultTimeOutSeconds();
    for (double waited = 0; !done() && waited < limit; waited += HTTPRequest::statusInterval) {
        sharedClock().advance(HTTPRequest::statusInterval);
        // Twice: the network thread acts on the new moment, then on what that moment started.
        for (int round = 0; round < 2; ++round) {
            // The promise runs on the network thread's loop, so once it is set, everything posted
            // to that loop before it has already run.
            auto reached = std::make_shared<std::promise<void>>();
            std::shared_future<void> back = reached->get_future().share();
            HTTPRequest::threadForRequest().runLoop().post([reached] { reached->set_value(); });
            runUntilIdle([&] {
                return done() || back.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
        }
        // This drains the main loop with zero wait, so no callback the network thread queued is
        // left for the next step.
        while (base::RunLoop::current().runOnce(base::RunLoop::Default, 0)) {
        }
    }
    return done();
}

base::Dict NewsBusTest::replyTo(base::Dict reqData) {
    auto asker = requester();
    asker->post(std::move(reqData));
    runUntilIdle();
    // Exactly one reply is required. A missing or duplicated reply yields an empty dictionary
    // rather than a partial result.
    return asker->replies.size() == 1 ? *asker->replies[0].get(DLMsgData::RspData).dict() : base::Dict();
}

} // namespace newsbus
