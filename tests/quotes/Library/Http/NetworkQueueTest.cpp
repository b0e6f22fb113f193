/*
 * Exercises NetworkQueue against the nginx suite, a fault peer and a port with no listener.
 * Batches of three requests run one at a time and report through the queue's finish and fail
 * callbacks into a shared log, which each test compares whole. Other tests follow the progress
 * delegates, the HEAD pre-request that an accurate-progress queue puts ahead of requests added
 * before go, and the refusal of operations that are not requests. Each test waits on the main run
 * loop with runMainUntil, and calls settle where reports posted from the network thread must
 * arrive before the counters are read.
 */
#include "NetworkQueue.h"
#include "HttpTestSupport.h"
#include "peers/FaultPeer.h"
#include "peers/NginxSuite.h"
#include "peers/TcpPeer.h"

#include "base/FileManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class NetworkQueueTest : public peers::NginxSuite<> {
protected:
    void SetUp() override {
        // The base SetUp runs first because it provides nginx, whose document root the two files
        // are written into.
        NginxSuite::SetUp();
        nginx->writeFile("a.txt", "alpha");
        nginx->writeFile("c.txt", "gamma");
    }

    // Three requests run one at a time; the second cannot connect; the third asks `last`.
    void addBatch(NetworkQueue &queue, const std::string &last) {
        // With one request at a time, log entries arrive in the order the requests were added,
        // which is what the expected vectors spell out.
        queue.setMaxConcurrent(1);
        queue.requestDidFinish = [this](HTTPRequest &r) { log.push_back("finished " + r.url().path()); };
        queue.requestDidFail = [this](HTTPRequest &r) {
            // A failure with no error object logs code 0, so a missing error shows up as a
            // mismatched entry rather than a crash.
            log.push_back("failed " + std::to_string(r.error() ? r.error()->code() : 0));
        };
        queue.queueDidFinish = [this](NetworkQueue &q) {
            // Logs how many requests the queue still counts when it reports its end; every test
            // here expects 0 by then.
            log.push_back("queue finished " + std::to_string(q.requestsCount()));
        };
        // The middle URL points at a port with no listener, so that request fails while connecting
        // and never reaches a server.
        for (std::string u :
             {nginx->url("/a.txt"), "http://127.0.0.1:" + std::to_string(peers::TcpPeer::closedPort()) + "/b",
              last}) {
            requests.push_back(HTTPRequest::requestWithURL(url(u)));
            // Each request is also kept in requests, so the fixture holds a reference of its own
            // for the whole test.
            queue.add(requests.back());
        }
    }

    std::vector<std::string> log;
    std::vector<base::Ref<HTTPRequest>> requests;
};

TEST_F(NetworkQueueTest, AFailureCancelsTheRestOfTheBatch) {
    auto queue = NetworkQueue::queue();
    // The last request waits on a server that never answers, so only the cancel that follows the
    // second one's failure can end it, however fast the queue moves on.
    peers::FaultPeer silent({peers::FaultPeer::silence()});
    addBatch(*queue, silent.url("/c.txt"));
    // All three are counted before go, while the queue has not started any of them.
    EXPECT_EQ(queue->requestsCount(), 3);
    queue->go();
    // Four entries: three request outcomes and then the queue's own end.
    ASSERT_TRUE(runMainUntil([&] { return log.size() >= 4; }));
    // The second entry is the refused request; the third is the silent one, which only the cancel
    // can end.
    EXPECT_EQ(log, (std::vector<std::string>{"finished /a.txt", "failed 1", "failed 4", "queue finished 0"}));
}

TEST_F(NetworkQueueTest, WithoutCancelOnFailureTheOthersCarryOnAndProgressCountsWholeRequests) {
    struct Progress : HTTPProgressDelegate {
        std::vector<float> values;
        base::Opt<void> setProgress(float p) override {
            values.push_back(p);
            return {};
        }
    };
    auto download = std::make_shared<Progress>();
    auto queue = NetworkQueue::queue();
    // With cancelling off, the refused request fails alone and /c.txt still runs and finishes.
    queue->shouldCancelAllRequestsOnFailure = false;
    queue->setDownloadProgressDelegate(download);
    // Setting the delegate reports 0 at once, before any request is added.
    EXPECT_EQ(download->values, std::vector<float>{0.0f});
    addBatch(*queue, nginx->url("/c.txt"));
    // Without showAccurateProgress each request counts as one unit in both directions, so three
    // requests total 3 even though none sends a body.
    EXPECT_EQ(queue->totalBytesToDownload(), 3u);
    EXPECT_EQ(queue->totalBytesToUpload(), 3u);
    queue->go();
    ASSERT_TRUE(runMainUntil([&] { return log.size() >= 4; }));
    EXPECT_EQ(log, (std::vector<std::string>{"finished /a.txt", "failed 1", "finished /c.txt",
                                             "queue finished 0"}));
    // Two units done, /a.txt and /c.txt; the refused request adds none, so download progress ends
    // at 2/3 rather than 1.
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 2u);
    ASSERT_FALSE(download->values.empty());
    EXPECT_FLOAT_EQ(download->values.back(), 2.0f / 3.0f);
}

TEST_F(NetworkQueueTest, HeadRequestsPrecedeGetsOnlyWhileTheQueueIsSuspended) {
    auto queue = NetworkQueue::queue();
    queue->showAccurateProgress = true;
    queue->setMaxConcurrent(1);
    std::vector<std::string> started;
    queue->requestDidFinish = [&](HTTPRequest &r) { started.push_back(r.requestMethod()); };
    auto first = HTTPRequest::requestWithURL(url(nginx->url("/a.txt")));
    queue->add(first);
    // Accurate progress on a queue not yet started makes add put a HEAD request ahead of the GET,
    // hence 2 for one added request.
    EXPECT_EQ(queue->count(), 2u);
    queue->go();
    ASSERT_TRUE(runMainUntil([&] { return started.size() == 1 && queue->count() == 0; }));
    auto second = HTTPRequest::requestWithURL(url(nginx->url("/c.txt")));
    queue->add(second);
    // A running queue starts the request at once, so it may already have finished.
    EXPECT_LE(queue->count(), 1u) << "no HEAD request goes first";
    ASSERT_TRUE(runMainUntil([&] { return started.size() == 2 && queue->count() == 0; }));
    // requestDidFinish fires for the GETs only; the HEAD finishes without reaching the callback.
    EXPECT_EQ(started, (std::vector<std::string>{"GET", "GET"}));
    EXPECT_EQ(queue->requestsCount(), 0);
}

// Records every progress value reported, in order, so a test can check both the first and the
// last.
struct Progress : HTTPProgressDelegate {
    std::vector<float> values;
    base::Opt<void> setProgress(float p) override {
        values.push_back(p);
        return {};
    }
};

// Each upload counts once in the total, whether progress counts bytes or whole requests.
TEST_F(NetworkQueueTest, UploadsCountOnceSoProgressReachesTheWhole) {
    // In bytes the total is the 1000-byte body; in whole requests it is 1 for the single request.
    for (bool accurate : {true, false}) {
        SCOPED_TRACE(accurate ? "bytes" : "whole requests");
        auto upload = std::make_shared<Progress>();
        auto queue = NetworkQueue::queue();
        queue->showAccurateProgress = accurate;
        queue->setUploadProgressDelegate(upload);
        // An answer of known length: one without leaves the request counting whole requests.
        peers::FaultPeer server({peers::FaultPeer::send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
                                 peers::FaultPeer::close()});
        auto request = HTTPRequest::requestWithURL(url(server.url("/upload")));
        request->appendPostData(base::Data::fromString(std::string(1000, 'u')));
        queue->add(request);
        queue->go();
        ASSERT_TRUE(runMainUntil([&] { return request->isFinished() && queue->requestsCount() == 0; }));
        // Lets the last upload progress posted by the network thread reach the main loop before
        // the totals are read.
        settle();
        EXPECT_FALSE(request->error());
        EXPECT_EQ(queue->totalBytesToUpload(), accurate ? 1000u : 1u);
        EXPECT_EQ(queue->bytesUploadedSoFar(), queue->totalBytesToUpload());
        ASSERT_FALSE(upload->values.empty());
        // Progress reaches exactly 1 in both modes, since the upload is counted once and completed
        // once.
        EXPECT_FLOAT_EQ(upload->values.back(), 1.0f);
    }
}

// The HEAD pre-request learns the size before the batch starts, tells it to its main request and
// the queue, and nobody hears of it otherwise.
TEST_F(NetworkQueueTest, TheHeadPreRequestServesItsMainRequestSilently) {
    nginx->writeFile("big.bin", std::string(3000, 'b'));
    auto request = HTTPRequest::requestWithURL(url(nginx->url("/big.bin")));
    const std::string destination = base::FileManager::uniqueTemporaryPath();
    request->setDownloadDestinationPath(destination);
    request->setTemporaryFileDownloadPath(destination + ".part");
    // HEADRequest builds the pre-request straight from its main request: it links back to it but
    // carries no file paths, so it never writes the download.
    auto head = request->HEADRequest();
    EXPECT_EQ(head->requestMethod(), "HEAD");
    EXPECT_EQ(head->mainRequest(), request);
    EXPECT_TRUE(head->temporaryFileDownloadPath().empty());
    EXPECT_TRUE(head->downloadDestinationPath().empty());

    auto download = std::make_shared<Progress>();
    auto queue = NetworkQueue::queue();
    queue->showAccurateProgress = true;
    queue->setDownloadProgressDelegate(download);
    std::vector<std::string> started;
    uint64_t totalAtStart = 0;
    // Records each start the queue reports and the download total seen at that moment.
    queue->requestDidStart = [&](HTTPRequest &r) {
        started.push_back(r.requestMethod());
        totalAtStart = queue->totalBytesToDownload();
    };
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    queue->add(request);
    queue->go();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended() && queue->count() == 0; }));
    settle();
    EXPECT_FALSE(request->error());
    // The delegate hears no data (takesData is off, so didReceiveData is not implemented) and none
    // of the HEAD's events.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(started, std::vector<std::string>{"GET"});
    EXPECT_EQ(totalAtStart, 3000u) << "the size is known when the GET starts";
    EXPECT_EQ(queue->totalBytesToDownload(), 3000u) << "counted once";
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 3000u);
    ASSERT_FALSE(download->values.empty());
    EXPECT_FLOAT_EQ(download->values.back(), 1.0f);
    // The 3000 bytes end up at the destination path, not only in the .part file.
    EXPECT_EQ(std::filesystem::file_size(destination), 3000u);
    std::filesystem::remove(destination);

    // A pre-request that fails fails its main request, which is the one reported.
    auto refused = HTTPRequest::requestWithURL(
        url("http://127.0.0.1:" + std::to_string(peers::TcpPeer::closedPort()) + "/x.bin"));
    auto failing = NetworkQueue::queue();
    failing->showAccurateProgress = true;
    failing->requestDidFail = [this](HTTPRequest &r) {
        log.push_back("failed " + r.requestMethod() + " " +
                      std::to_string(r.error() ? r.error()->code() : 0));
    };
    failing->add(refused);
    failing->go();
    ASSERT_TRUE(runMainUntil([&] { return refused->isFinished() && failing->count() == 0; }));
    settle();
    // Only the GET's failure is reported, with the refused connection's code; the HEAD's own
    // failure is not logged.
    EXPECT_EQ(log, std::vector<std::string>{"failed GET 1"});
}

TEST_F(NetworkQueueTest, AddingAnythingButARequestIsRefused) {
    auto queue = NetworkQueue::queue();
    // add throws for a plain operation and leaves the queue's request count at 0.
    EXPECT_THROW(queue->add(base::make<base::Operation>()), std::logic_error);
    EXPECT_EQ(queue->requestsCount(), 0);
}

} // namespace
