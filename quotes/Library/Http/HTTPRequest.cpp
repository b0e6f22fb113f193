/*
 * Runs one HTTP request per object. It builds a message from the URL, method, headers and body,
 * and opens a stream on a shared background thread, or on the caller's run loop for synchronous
 * use. It reads the response into memory, into a file or out to a delegate, and reports start,
 * headers, data, redirects, finish or failure on the main thread. Class-wide state lives in one
 * never-destroyed object guarded by classLock, connectionsLock and progressLock: the shared
 * errors, the default time-out, the kept-alive connection table and the count of running streams.
 * A start goes through main, buildRequestMessage and startRequest. Stream events then arrive at
 * handleNetworkEvent, a repeating status timer polls for time-outs, and success, failure and
 * cancel each end in markAsFinished.
 */
#include "HTTPRequest.h"

#include "DataDecompressor.h"
#include "HTTPInputStream.h"
#include "HTTPRequestState.h"

#include "base/Clock.h"
#include "base/FileManager.h"
#include "base/RunLoop.h"
#include "base/Str.h"
#include "base/Thread.h"
#include "net/StreamError.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <future>

namespace {

// Activity times, time-outs and connection expiry all come from this one clock, so they can be
// compared with each other.
double now() {
    return base::Clock::current().monotonic();
}

// Body bytes are read in pieces sized by the announced length, so large bodies take few passes.
size_t readBufferSize(unsigned long long contentLength) {
    // The size is then passed through throttledReadSize. Worked values: a length of 1,000,000
    // gives 262144, 100,000 gives 65536, and 0 (no length announced yet) gives 16384. The largest
    // size equals the stack buffer in handleBytesAvailable.
    if (contentLength > 262144)
        return 262144;
    if (contentLength > 65536)
        return 65536;
    return 16384;
}

} // namespace

HTTPRequestClassState &HTTPRequestClassState::shared() {
    // Never destroyed: the network thread may still use it while the process exits.
    static HTTPRequestClassState *state = [] {
        auto *s = new HTTPRequestClassState;
        s->bandwidthUsageTracker.reserve(5);
        s->timedOut = HTTPRequest::makeError(RequestTimedOutErrorType, "The request timed out");
        s->authenticationNeeded = HTTPRequest::makeError(AuthenticationErrorType, "Authentication needed");
        s->cancelled = HTTPRequest::makeError(RequestCancelledErrorType, "The request was cancelled");
        s->badURL =
            HTTPRequest::makeError(UnableToCreateRequestErrorType, "Unable to create request (bad url?)");
        s->tooManyRedirects = HTTPRequest::makeError(
            TooMuchRedirectionErrorType, "The request failed because it redirected too many times");
        return s;
    }();
    return *state;
}

// The description goes under the localized-description key. An underlying error is stored only
// when non-null, so a null one leaves that key absent.
base::Ref<base::Error> HTTPRequest::makeError(long code, std::string description,
                                              base::Ref<base::Error> underlying) {
    base::Dict info;
    info.set(base::Error::LocalizedDescriptionKey, std::move(description));
    if (underlying)
        info.set("NSUnderlyingError", base::Value(underlying));
    return base::make<base::Error>(NetworkRequestErrorDomain, code, info);
}

// Creation and class-wide settings.

HTTPRequest::HTTPRequest(const base::Url &url) : url_(url) {
    // The class default is copied at construction, so a later setDefaultTimeOutSeconds does not
    // change requests that already exist.
    timeOutSeconds_ = defaultTimeOutSeconds();
    // Touching the shared state here makes sure it is built before any request work starts on
    // another thread.
    HTTPRequestClassState::shared();
    // By default the three selectors call the delegate's own started, finished and failed methods;
    // the report functions call a selector only while it is set.
    didStartSelector_ = [](HTTPRequestDelegate &d, HTTPRequest &r) { return d.requestStarted(r); };
    didFinishSelector_ = [](HTTPRequestDelegate &d, HTTPRequest &r) { return d.requestFinished(r); };
    didFailSelector_ = [](HTTPRequestDelegate &d, HTTPRequest &r) { return d.requestFailed(r); };
}

base::Ref<HTTPRequest> HTTPRequest::requestWithURL(const base::Url &url) {
    return base::make<HTTPRequest>(url);
}

// Releases the status timer, both streams and any post-body files this request wrote. The
// error_code overload of remove does not throw, so a file that is already gone is ignored.
HTTPRequest::~HTTPRequest() {
    if (statusTimer_)
        statusTimer_->invalidate();
    if (readStream_)
        readStream_->close();
    if (postBodyReadStream_)
        postBodyReadStream_->close();
    if (didCreateTemporaryPostDataFile_) {
        std::error_code ignored;
        std::filesystem::remove(postBodyFilePath_, ignored);
        if (!compressedPostBodyFilePath_.empty())
            std::filesystem::remove(compressedPostBodyFilePath_, ignored);
    }
}

// The default is read and written under classLock because requests are made on several threads.
double HTTPRequest::defaultTimeOutSeconds() {
    auto &s = HTTPRequestClassState::shared();
    std::lock_guard guard(s.classLock);
    return s.defaultTimeOutSeconds;
}

void HTTPRequest::setDefaultTimeOutSeconds(double seconds) {
    auto &s = HTTPRequestClassState::shared();
    std::lock_guard guard(s.classLock);
    s.defaultTimeOutSeconds = seconds;
}

base::OperationQueue &HTTPRequest::sharedQueue() {
    // Like the class state, the queue is never destroyed. cancelLoad lowers its concurrency limit
    // by one when it drops a PAC request.
    static base::OperationQueue *queue = new base::OperationQueue(4);
    return *queue;
}

namespace {
// Set only by stopNetworkThreadForTesting; the network loop checks it after each pass.
std::atomic<bool> networkThreadStopping{false};
// Made ready by the network thread as it exits, which can be while the process runs its exit
// handlers: never destroyed, so that no exit handler releases it under the exiting thread.
std::promise<void> &networkThreadStopped() {
    static auto *stopped = new std::promise<void>;
    return *stopped;
}
// Requests come in bursts: a screen asks for several at once, and a reply often leads to the next
// request. A few dozen looks, some tens of microseconds, keep the thread awake across such gaps.
constexpr int networkThreadIdlePolls = 32;
} // namespace

// The future must be taken before the flag is set, and std::promise allows get_future only once,
// so this can run once per process. The empty post wakes the loop so that it sees the flag, and
// the wait returns only after the thread has fully exited.
void HTTPRequest::stopNetworkThreadForTesting() {
    std::future<void> stopped = networkThreadStopped().get_future();
    networkThreadStopping = true;
    threadForRequest().runLoop().post([] {});
    stopped.wait();
}

// Uses double-checked creation: the fast path is a lock-free load, and the slow path re-checks
// under classLock so that only one thread is ever made. `kept` holds the thread object for the
// life of the process.
base::Thread &HTTPRequest::threadForRequest() {
    static std::atomic<base::Thread *> made{nullptr};
    static base::Ref<base::Thread> kept;
    if (base::Thread *thread = made.load())
        return *thread;
    std::lock_guard guard(HTTPRequestClassState::shared().classLock);
    if (!made.load()) {
        // Serves every asynchronous request for the life of the process.
        auto thread = base::Thread::detach([] {
            {
                base::RunLoop &loop = base::RunLoop::current();
                loop.addKeepAliveSource();
                loop.setIdlePolls(networkThreadIdlePolls);
                while (!networkThreadStopping)
                    loop.runOnce(base::RunLoop::Default, 1e10);
            }
            // The promise becomes ready only after the thread's locals have been destroyed, which
            // is what the test stop waits for.
            networkThreadStopped().set_value_at_thread_exit();
        });
        kept = thread;
        made.store(thread.get());
    }
    return *made.load();
}

// Counts busy and idle entries alike; idle ones stay until expirePersistentConnections removes
// them.
size_t HTTPRequest::connectionCount() {
    auto &s = HTTPRequestClassState::shared();
    std::lock_guard guard(s.connectionsLock);
    return s.connections.size();
}

bool HTTPRequest::isNetworkInUse() {
    auto &s = HTTPRequestClassState::shared();
    std::lock_guard guard(s.connectionsLock);
    // runningStreams is raised by scheduleReadStream and lowered by unscheduleReadStream.
    return s.runningStreams > 0;
}

void HTTPRequest::setShouldUpdateNetworkActivityIndicator(bool update) {
    auto &s = HTTPRequestClassState::shared();
    std::lock_guard guard(s.connectionsLock);
    s.shouldUpdateNetworkActivityIndicator = update;
}

// Fields read from several threads.

base::Url HTTPRequest::url() const {
    // These fields are also read from the main thread, so each accessor takes cancelledLock_.
    std::lock_guard guard(cancelledLock_);
    return url_;
}

void HTTPRequest::setURL(const base::Url &url) {
    std::lock_guard guard(cancelledLock_);
    // Setting the same URL is a no-op and keeps the built message and any challenges.
    if (url == url_)
        return;
    url_ = url;
    // The built message is dropped so that the next main rebuilds it for the new URL.
    request_.reset();
    redirectURL_.reset();
    // A challenge belongs to the server (or the proxy's answer) that made it.
    requestAuthentication_.reset();
    proxyAuthentication_.reset();
}

std::string HTTPRequest::requestMethod() const {
    std::lock_guard guard(cancelledLock_);
    return requestMethod_;
}

void HTTPRequest::setRequestMethod(std::string method) {
    std::lock_guard guard(cancelledLock_);
    if (method == requestMethod_)
        return;
    requestMethod_ = std::move(method);
    // A body or an unsafe method must not go out on a connection the server may close under it.
    if (requestMethod_ == "POST" || requestMethod_ == "PUT" || !postBody_.empty() ||
        !postBodyFilePath_.empty())
        shouldAttemptPersistentConnection_ = false;
}

base::Weak<HTTPRequestDelegate> HTTPRequest::delegate() const {
    std::lock_guard guard(cancelledLock_);
    return delegate_;
}

void HTTPRequest::setDelegate(base::Weak<HTTPRequestDelegate> delegate) {
    std::lock_guard guard(cancelledLock_);
    delegate_ = std::move(delegate);
}

base::Ref<HTTPRequestDelegate> HTTPRequest::queue() const {
    std::lock_guard guard(cancelledLock_);
    return queue_;
}

void HTTPRequest::setQueue(base::Ref<HTTPRequestDelegate> queue) {
    std::lock_guard guard(cancelledLock_);
    queue_ = std::move(queue);
}

void HTTPRequest::setUploadProgressDelegate(base::Weak<HTTPProgressDelegate> receiver) {
    std::lock_guard guard(cancelledLock_);
    uploadProgressDelegate_ = std::move(receiver);
}

void HTTPRequest::setDownloadProgressDelegate(base::Weak<HTTPProgressDelegate> receiver) {
    std::lock_guard guard(cancelledLock_);
    downloadProgressDelegate_ = std::move(receiver);
}

// error_ has its own lock because failWithError sets it from the request thread while callers read
// it elsewhere.
base::Ref<base::Error> HTTPRequest::error() const {
    std::lock_guard guard(errorLock_);
    return error_;
}

bool HTTPRequest::isCancelled() const {
    std::lock_guard guard(cancelledLock_);
    return cancelled_;
}

// Start paths.

void HTTPRequest::startAsynchronous() {
    // The request is handed to the shared queue instead of being started here.
    sharedQueue().add(self<HTTPRequest>());
}

void HTTPRequest::start() {
    // A second start, or a start after finishing, does nothing.
    if (inProgress_ || isFinished())
        return;
    inProgress_ = true;
    setExecuting(true);
    // Capturing a strong reference keeps the request alive until main has run. requestLoop_ is set
    // on the network thread so that later scheduling uses that thread's loop.
    auto self = this->self<HTTPRequest>();
    threadForRequest().runLoop().post([self] {
        self->requestLoop_ = &base::RunLoop::current();
        self->main();
    });
}

// Blocks the caller. The request runs on the caller's own loop in SynchronousRunLoopMode until it
// completes.
void HTTPRequest::startSynchronous() {
    isSynchronous_ = true;
    runLoopMode_ = SynchronousRunLoopMode;
    requestLoop_ = &base::RunLoop::current();
    inProgress_ = true;
    setExecuting(true);
    auto keep = self<HTTPRequest>();
    if (!isCancelled() && !complete_) {
        main();
        // A redirect waiting to be followed (one served from the cache is followed on a later
        // pass) is not the end.
        while (!complete_ || (needsRedirect_ && !error()))
            requestLoop_->runOnce(runLoopMode_, 1e10);
    }
    inProgress_ = false;
    setExecuting(false);
}

// A synchronous request posts to the caller's loop in its own mode, so the work runs inside the
// blocking loop of startSynchronous. Any other request goes to the network thread. The captured
// self keeps the request alive even when fn captures a raw pointer.
void HTTPRequest::performOnRequestThread(std::function<void()> fn) {
    auto self = this->self<HTTPRequest>();
    auto run = [self, fn = std::move(fn)] { fn(); };
    if (isSynchronous_ && requestLoop_)
        requestLoop_->post(std::move(run), runLoopMode_);
    else
        threadForRequest().runLoop().post(std::move(run));
}

// cancelledLock_ stays held through the whole build. isCancelled and the accessors lock it again
// beneath this guard, so it is taken re-entrantly.
void HTTPRequest::main() {
    std::lock_guard guard(cancelledLock_);
    try {
        // An error set before the start, such as one passed on from a HEAD pre-request, finishes
        // the request without any network work.
        if (error()) {
            complete_ = true;
            markAsFinished();
            return;
        }
        complete_ = false;
        didUseCachedResponse_ = false;
        if (!buildRequestMessage())
            return;
        // startRequest runs here only when configureProxies reports true.
        if (configureProxies())
            startRequest();
    } catch (const std::exception &e) {
        // Any std::exception becomes an UnhandledExceptionError carrying what() as its failure
        // reason.
        base::Dict info;
        info.set(base::Error::LocalizedDescriptionKey, std::string("std::exception"));
        info.set("NSLocalizedFailureReason", std::string(e.what()));
        failWithError(base::make<base::Error>(NetworkRequestErrorDomain, UnhandledExceptionError, info));
    }
}

bool HTTPRequest::buildRequestMessage() {
    // A HEAD pre-request sends no body, so none is built for it.
    if (!isHEADPreRequest_)
        buildPostBody();
    if (error())
        return false;
    // Only the web's own schemes are spoken; anything else is a bad URL, not a connection failure.
    request_.reset();
    // Example: an "ftp" URL leaves request_ empty and fails with the shared badURL error.
    if (url_.scheme() == "http" || url_.scheme() == "https")
        request_ = net::HttpMessage::request(requestMethod_, url_, useHTTPVersionOne_);
    if (!request_) {
        failWithError(HTTPRequestClassState::shared().badURL);
        return false;
    }
    buildRequestHeaders();
    // A response answered from the cache ends the build here, and no stream is opened.
    if (error() || answeredFromCacheBeforeSending())
        return false;
    applyAuthorizationHeader();
    for (auto &[name, value] : requestHeaders_)
        request_->setHeader(name, value.stringValue());
    return true;
}

// One transfer attempt.

void HTTPRequest::startRequest() {
    if (isCancelled())
        return;
    requestStarted();
    downloadComplete_ = false;
    complete_ = false;
    totalBytesRead_ = 0;
    lastBytesRead_ = 0;
    // originalURL_ is recorded only before the first redirect, so later redirects keep the very
    // first URL.
    if (redirectCount_ == 0)
        originalURL_ = url_;
    // Upload progress reported by an earlier attempt is taken back before the body is sent again.
    if (lastBytesSent_ > 0)
        removeUploadProgressSoFar();
    lastBytesSent_ = 0;
    contentLength_ = 0;
    hasContentLength_ = false;
    responseHeaders_ = base::Dict();
    haveResponseHeaders_ = false;
    responseHead_.reset();
    dataDecompressor_.reset();
    // When the response goes to a download file, the in-memory data is left untouched.
    if (downloadDestinationPath_.empty())
        rawResponseData_ = base::Data();
    readStreamIsScheduled_ = false;
    applyProxySessionCredentials();

    base::Ref<base::InputStream> body;
    // The body comes from the file on disk when one exists, using its compressed copy if that
    // exists too. Otherwise it comes from memory, compressed only when compression is on and a
    // compressed copy exists. With neither, no body is sent.
    if (shouldStreamPostDataFromDisk_ && !postBodyFilePath_.empty() &&
        std::filesystem::exists(postBodyFilePath_)) {
        bool compressed =
            !compressedPostBodyFilePath_.empty() && std::filesystem::exists(compressedPostBodyFilePath_);
        postBodyReadStream_ = HTTPInputStream::inputStreamWithFileAtPath(
            compressed ? compressedPostBodyFilePath_ : postBodyFilePath_, self<HTTPRequest>());
    } else if (!postBody_.empty()) {
        bool compressed = shouldCompressRequestBody_ && !compressedPostBody_.empty();
        postBodyReadStream_ = HTTPInputStream::inputStreamWithData(
            compressed ? compressedPostBody_ : postBody_, self<HTTPRequest>());
    } else {
        postBodyReadStream_.reset();
    }
    auto stream = base::make<net::HttpReadStream>(request_, postBodyReadStream_);

    net::HttpTlsSettings tls;
    // TLS settings are filled only for https; other schemes get default settings.
    if (url_.scheme() == "https") {
        tls.validateChain = validatesSecureCertificate_;
        tls.clientIdentity = clientCertificateIdentity_;
    }
    stream->setTls(tls);
    // A proxy is used only with both a host and a non-zero port. Types other than SOCKS, SOCKS4
    // and HTTPS keep the default proxy type.
    if (!proxyHost_.empty() && proxyPort_ != 0) {
        net::HttpProxy proxy;
        proxy.host = proxyHost_;
        proxy.port = uint16_t(proxyPort_);
        if (proxyType_ == "SOCKS")
            proxy.type = net::HttpProxy::Socks5;
        else if (proxyType_ == "SOCKS4")
            proxy.type = net::HttpProxy::Socks4;
        else if (proxyType_ == "HTTPS")
            proxy.type = net::HttpProxy::Https;
        stream->setProxy(proxy);
    }
    readStream_ = stream;
    // On a reused table entry this returns the stream that used the entry before. It is closed
    // only after the new stream has opened.
    base::Ref<net::HttpReadStream> older = useConnectionTable();

    // While a throttle wake-up is pending, scheduling is left to the throttle.
    if (!readStreamIsScheduled_ && !throttleWakeUpPending())
        scheduleReadStream();
    // The stream holds only a weak reference, so it never keeps the request alive, and events that
    // come after the request is gone are dropped.
    base::Weak<HTTPRequest> weak = self<HTTPRequest>();
    stream->setClient(net::HasBytesAvailable | net::ErrorOccurred | net::EndEncountered,
                      [weak](net::Event event) {
                          if (auto request = weak.lock())
                              request->handleNetworkEvent(event);
                      });
    bool opened = stream->open();
    if (older && older != stream)
        older->close();
    // A stream that fails to open is closed outright instead of being left for reuse.
    if (!opened) {
        connectionCanBeReused_ = false;
        destroyReadStream();
        failWithError(makeError(InternalErrorWhileBuildingRequestType, "Unable to start HTTP connection"));
        return;
    }
    // With accurate progress the upload size grows by the body length; otherwise it grows by one
    // unit for the whole request.
    if (shouldResetUploadProgress_ && !isHEADPreRequest_) {
        incrementUploadSizeBy(showAccurateProgress_ ? (long long)postLength_ : 1);
        deliverProgressFraction(true, 0, 1);
    }
    if (shouldResetDownloadProgress_ && partialDownloadSize_ == 0 && !isHEADPreRequest_)
        deliverProgressFraction(false, 0, 1);

    lastActivityTime_ = now();
    hasActivityTime_ = true;
    if (statusTimer_)
        statusTimer_->invalidate();
    // The repeating timer drives updateStatus. If it fires after the request is gone, it
    // invalidates itself.
    statusTimer_ =
        base::Timer::make(statusInterval, true, base::Action("updateStatus", [weak](base::Object *timer) {
                              auto request = weak.lock();
                              if (!request) {
                                  if (auto *t = dynamic_cast<base::Timer *>(timer))
                                      t->invalidate();
                                  return;
                              }
                              request->updateStatus();
                          }));
    // The timer goes on the same loop and mode as the stream, so time-out checks and stream events
    // never run at the same time.
    requestLoop_->addTimer(statusTimer_, runLoopMode_);
}

// The connection table: requests share kept-alive connections per host, scheme and port.
base::Ref<net::HttpReadStream> HTTPRequest::useConnectionTable() {
    expirePersistentConnections();
    auto &s = HTTPRequestClassState::shared();
    std::lock_guard guard(s.connectionsLock);
    if (url_.host().empty() || url_.scheme().empty()) {
        connectionInfo_.reset();
        shouldAttemptPersistentConnection_ = false;
    }
    if (!shouldAttemptPersistentConnection_)
        return nullptr;
    const int port = url_.port().value_or(0);
    if (connectionInfo_) {
        auto &c = *connectionInfo_;
        if (c.host != url_.host() || c.scheme != url_.scheme() || c.port != port) {
            connectionInfo_.reset();
        } else if (c.expires && *c.expires <= now()) {
            std::erase(s.connections, connectionInfo_);
            connectionInfo_.reset();
        } else if (c.request) {
            connectionInfo_.reset();
        }
    }
    if (!connectionInfo_) {
        // The loop does not stop at the first match, so the last idle match in the table wins.
        for (auto &c : s.connections)
            if (!c->request && c->host == url_.host() && c->scheme == url_.scheme() && c->port == port)
                connectionInfo_ = c;
    }
    base::Ref<net::HttpReadStream> older = connectionInfo_ ? connectionInfo_->stream : nullptr;
    if (!connectionInfo_) {
        auto c = base::make<Connection>();
        c->id = ++s.connectionCounter;
        c->host = url_.host();
        c->port = port;
        c->scheme = url_.scheme();
        s.connections.push_back(c);
        connectionInfo_ = c;
    }
    // The ID is given once and kept across retries and redirects, so the entry stays marked with
    // the same request.
    if (requestID_ == 0)
        requestID_ = ++s.requestIdCounter;
    // Marking the entry busy and clearing its expiry stops other requests from taking it and stops
    // expirePersistentConnections from removing it while in use.
    connectionInfo_->request = requestID_;
    connectionInfo_->stream = readStream_;
    connectionInfo_->expires.reset();
    connectionID_ = connectionInfo_->id;
    readStream_->setConnectionCache(connectionInfo_->cache);
    return older;
}

// Removes every idle entry whose expiry has passed or was never set. Busy entries are always kept.
void HTTPRequest::expirePersistentConnections() {
    auto &s = HTTPRequestClassState::shared();
    std::vector<base::Ref<Connection>> gone;
    {
        std::lock_guard guard(s.connectionsLock);
        const double t = now();
        for (auto it = s.connections.begin(); it != s.connections.end();) {
            auto &c = *it;
            if (!c->request && (!c->expires || *c->expires <= t)) {
                gone.push_back(c);
                it = s.connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Closing a stream must happen on its own thread; an idle entry's stream is already done, and
    // its connections go with its cache.
    for (auto &c : gone)
        c->stream.reset();
}

// readStreamIsScheduled_ makes sure each stream adds to runningStreams only once, so the count
// stays matched with unscheduleReadStream.
void HTTPRequest::scheduleReadStream() {
    if (!readStream_ || readStreamIsScheduled_)
        return;
    auto &s = HTTPRequestClassState::shared();
    {
        std::lock_guard guard(s.connectionsLock);
        ++s.runningStreams;
        if (s.shouldUpdateNetworkActivityIndicator)
            showNetworkActivityIndicator();
    }
    lastActivityTime_ = now();
    hasActivityTime_ = true;
    readStream_->schedule(*requestLoop_, runLoopMode_);
    readStreamIsScheduled_ = true;
}

void HTTPRequest::unscheduleReadStream() {
    if (!readStream_ || !readStreamIsScheduled_)
        return;
    auto &s = HTTPRequestClassState::shared();
    {
        std::lock_guard guard(s.connectionsLock);
        // The indicator is hidden only when the last running stream stops, and then only after a
        // delay.
        --s.runningStreams;
        if (s.runningStreams == 0 && s.shouldUpdateNetworkActivityIndicator)
            hideNetworkActivityIndicatorAfterDelay();
    }
    readStream_->unschedule(*requestLoop_, runLoopMode_);
    readStreamIsScheduled_ = false;
}

// A reusable connection is not closed: its stream stays in the connection table entry for the next
// request.
void HTTPRequest::destroyReadStream() {
    if (!readStream_)
        return;
    unscheduleReadStream();
    if (!connectionCanBeReused_)
        readStream_->close();
    readStream_.reset();
}

// Stream events.

void HTTPRequest::handleNetworkEvent(net::Event event) {
    // Holds a strong reference so the request survives delegate callbacks during this event.
    auto keep = self<HTTPRequest>();
    {
        std::lock_guard guard(cancelledLock_);
        if (complete_ || isCancelled())
            return;
        switch (event) {
        case net::HasBytesAvailable:
            handleBytesAvailable();
            break;
        case net::ErrorOccurred:
            handleStreamError();
            break;
        case net::EndEncountered:
            handleStreamComplete();
            break;
        default:
            break;
        }
        performThrottling();
    }
    // Redirect, authentication and restart are checked in that order, outside the guard, after the
    // event has been handled.
    if (downloadComplete_ && needsRedirect_) {
        if (!willAskDelegateToConfirmRedirect())
            performRedirect();
    } else if (downloadComplete_ && authenticationNeeded_ != 0) {
        attemptToApplyCredentialsAndResume();
    } else if (downloadComplete_ && restartingDownload_) {
        restartDownloadFromStart();
    }
}

void HTTPRequest::handleBytesAvailable() {
    // Headers are read before any body bytes. Reading them can complete the request, for example
    // from the cache, and then no body is read.
    if (!haveResponseHeaders_) {
        readResponseHeaders();
        if (complete_)
            return;
    }
    if (!readStream_ || !readStream_->hasBytesAvailable())
        return;
    size_t size = throttledReadSize(readBufferSize(contentLength_));
    uint8_t buffer[262144];
    long n = readStream_->read(buffer, size);
    // A negative count is a stream error; zero bytes do nothing.
    if (n < 0) {
        handleStreamError();
        return;
    }
    if (n == 0)
        return;
    std::optional<base::Data> inflated;
    // Bytes are inflated as they arrive unless inflation waits for the end. A chunk may inflate to
    // nothing until more input comes.
    const bool inflating = isResponseCompressed() && !shouldWaitToInflateCompressedResponses_;
    if (inflating) {
        if (!dataDecompressor_)
            dataDecompressor_ = DataDecompressor::decompressor();
        base::Ref<base::Error> inflateError;
        inflated = dataDecompressor_->uncompressBytes(buffer, size_t(n), &inflateError);
        if (inflateError) {
            failWithError(inflateError);
            return;
        }
    }
    // totalBytesRead_ and the bandwidth count use the bytes received on the wire, before
    // inflation.
    totalBytesRead_ += (unsigned long long)n;
    lastActivityTime_ = now();
    incrementBandwidthUsedInLastSecond((unsigned long)n);
    // The body of a redirect that will be followed, or of a download being restarted, is counted
    // but not kept.
    if ((needsRedirect_ && shouldRedirect_ && allowResumeForFileDownloads_) || restartingDownload_)
        return;
    // Data goes to a data receiver first, then to a download file, and only otherwise to memory. A
    // queue alone never counts as a data receiver.
    if (delegateImplements(HTTPRequestDelegate::didReceiveData) || dataReceivedBlock_) {
        // An empty inflated chunk is not passed on.
        base::Data chunk = inflating ? inflated.value_or(base::Data()) : base::Data(buffer, size_t(n));
        if (!chunk.empty())
            passOnReceivedData(std::move(chunk));
        return;
    }
    if (!downloadDestinationPath_.empty()) {
        writeToDownloadFile(buffer, size_t(n), inflated ? &*inflated : nullptr);
        return;
    }
    if (inflating) {
        if (inflated)
            rawResponseData_.append(*inflated);
    } else {
        rawResponseData_.append(buffer, size_t(n));
    }
}

// Stops the status timer first, so no time-out check runs during the completion steps.
void HTTPRequest::handleStreamComplete() {
    if (statusTimer_)
        statusTimer_->invalidate();
    statusTimer_.reset();
    downloadComplete_ = true;
    if (!haveResponseHeaders_)
        readResponseHeaders();
    // A response already served from the cache has been reported, so nothing more is done here.
    if (didUseCachedResponse_)
        return;
    base::Ref<base::Error> fileError;
    {
        auto &s = HTTPRequestClassState::shared();
        std::lock_guard guard(s.progressLock);
        lastBytesSent_ = totalBytesSent_;
        totalBytesSent_ = readStream_ ? readStream_->bodyBytesWritten() : totalBytesSent_;
        complete_ = true;
        // Without a Content-Length, the length becomes the bytes read, so progress can reach its
        // full value.
        if (!hasContentLength_ && contentLength_ == 0)
            contentLength_ = totalBytesRead_;
        updateProgressIndicators();
        if (postBodyReadStream_)
            postBodyReadStream_->close();
        postBodyReadStream_.reset();
        // A body cut short or an inflation that never reached its end must not pass as complete.
        if (dataDecompressor_ && !dataDecompressor_->streamEnded() && totalBytesRead_ > 0 &&
            !needsRedirect_ && authenticationNeeded_ == 0)
            fileError = DataDecompressor::inflateErrorWithCode(-5);
        dataDecompressor_.reset();
        if (!fileError && !needsRedirect_ && authenticationNeeded_ == 0)
            fileError = keptCompressedBodyError();
        // The temporary post-body files are kept while authentication is pending, because the body
        // will be sent again.
        if (didCreateTemporaryPostDataFile_ && authenticationNeeded_ == 0) {
            removeTemporaryFile(postBodyFilePath_);
            removeTemporaryFile(compressedPostBodyFilePath_);
            didCreateTemporaryPostDataFile_ = false;
        }
        // The downloaded file is moved into place only when no error was found; on an error the
        // files are only closed.
        if (!fileError && !temporaryFileDownloadPath_.empty())
            fileError = placeDownloadedFile();
        else if (fileError && !temporaryFileDownloadPath_.empty())
            closeDownloadFiles();
        // Only a response with no file error is stored in the download cache.
        if (!fileError && downloadCache_)
            downloadCache_->storeResponseForRequest(*this, secondsToCache_);
    }
    {
        auto &s = HTTPRequestClassState::shared();
        std::lock_guard guard(s.connectionsLock);
        if (!connectionCanBeReused_)
            unscheduleReadStream();
        if (connectionInfo_) {
            connectionInfo_->request.reset();
            // The entry becomes idle with a fresh expiry. If the connection cannot be reused, it
            // is taken out of the table.
            connectionInfo_->expires = now() + persistentConnectionTimeoutSeconds_;
            // An entry whose server will not keep the connection is of no further use.
            if (!connectionCanBeReused_)
                std::erase(s.connections, connectionInfo_);
        }
    }
    // The stream is kept while authentication is pending.
    if (authenticationNeeded_ == 0)
        destroyReadStream();
    // The final report is made only when no redirect, authentication or restart follows. In that
    // case it is always followed by markAsFinished.
    if (!needsRedirect_ && authenticationNeeded_ == 0 && !restartingDownload_) {
        if (fileError)
            failWithError(fileError);
        else
            requestFinished();
        markAsFinished();
    }
}

// A gzip body kept compressed in memory is inflated once at its end, so that one cut short or
// damaged fails here rather than reading as an empty success later.
base::Ref<base::Error> HTTPRequest::keptCompressedBodyError() const {
    // Returns null when inflation is not deferred, the response is not compressed, no data was
    // kept, or the body went to a file.
    if (!shouldWaitToInflateCompressedResponses_ || !isResponseCompressed() || rawResponseData_.empty() ||
        !downloadDestinationPath_.empty())
        return nullptr;
    base::Ref<base::Error> failure;
    // The inflated result is thrown away; only a failure matters here.
    DataDecompressor::uncompressData(rawResponseData_, &failure);
    return failure;
}

void HTTPRequest::handleStreamError() {
    net::StreamError streamError = readStream_ ? readStream_->error() : net::StreamError{};
    // An error already recorded needs only the teardown; the request is not reported a second
    // time.
    if (error()) {
        cancelLoad();
        checkRequestStatus();
        return;
    }
    // These codes are the ones treated as a lost connection, which earns one retry on a fresh
    // connection.
    const bool lost = (streamError.domain == net::StreamError::Posix &&
                       (streamError.code == ENOTCONN || streamError.code == EPIPE)) ||
                      (streamError.domain == net::StreamError::Network && streamError.code == -1005);
    if (lost && retryUsingNewConnection())
        return;
    auto underlying = net::toError(streamError);
    std::string description = "A connection failure occurred";
    // Codes in this OS-status range get the SSL explanation added in front of the underlying
    // description.
    if (streamError.domain == net::StreamError::OsStatus && streamError.code >= -9818 &&
        streamError.code <= -9800)
        description =
            base::str::format("%@: SSL problem (Possible causes may include a bad/expired/self-signed "
                              "certificate, clock set to wrong date)",
                              underlying->localizedDescription());
    // The stream is torn down before the failure is recorded.
    cancelLoad();
    failWithError(makeError(ConnectionFailureErrorType, description, underlying));
    checkRequestStatus();
}

bool HTTPRequest::retryUsingNewConnection() {
    // retryCount_ is shared with time-out retries, so after any earlier retry a lost connection is
    // not tried again.
    if (retryCount_ != 0)
        return false;
    // willRetryRequest_ is true only during this cancelLoad, which stops cancelLoad from removing
    // the temporary post-body files the retry will send again.
    willRetryRequest_ = true;
    cancelLoad();
    willRetryRequest_ = false;
    forgetConnection();
    ++retryCount_;
    startRequest();
    return true;
}

// The entry is taken out of the table, so no other request can reuse the broken connection.
void HTTPRequest::forgetConnection() {
    auto &s = HTTPRequestClassState::shared();
    std::lock_guard guard(s.connectionsLock);
    if (connectionInfo_) {
        connectionInfo_->request.reset();
        std::erase(s.connections, connectionInfo_);
    }
    connectionInfo_.reset();
}

// Status timer, time-outs and retries.

void HTTPRequest::updateStatus() {
    checkRequestStatus();
    if (!inProgress_ && statusTimer_) {
        statusTimer_->invalidate();
        statusTimer_.reset();
    }
}

void HTTPRequest::checkRequestStatus() {
    // A unique_lock so that the guard can be released before startRequest on the retry path.
    std::unique_lock guard(cancelledLock_);
    if (isCancelled() || complete_)
        return;
    performThrottling();
    if (shouldTimeOut()) {
        if (retryCount_ < numberOfTimesToRetryOnTimeout_) {
            updatePartialDownloadSize();
            // Example: with 40000 bytes already downloaded, the retry asks for "bytes=40000-" and
            // resumes from there.
            if (partialDownloadSize_ > 0)
                request_->setHeader("Range", base::str::format("bytes=%llu-", partialDownloadSize_));
            ++retryCount_;
            // The stalled connection is given up: the next attempt opens a fresh one.
            forgetConnection();
            connectionCanBeReused_ = false;
            destroyReadStream();
            guard.unlock();
            startRequest();
            return;
        }
        // Once the retries are used up, the shared time-out error is recorded first, and only then
        // is the load torn down.
        failWithError(HTTPRequestClassState::shared().timedOut);
        cancelLoad();
        complete_ = true;
        return;
    }
    if (readStream_) {
        // Upload progress is polled from the stream. Bytes newly sent count as activity, which
        // pushes the time-out back.
        if (postLength_ > 0) {
            lastBytesSent_ = totalBytesSent_;
            totalBytesSent_ = readStream_->bodyBytesWritten();
            if (totalBytesSent_ > lastBytesSent_) {
                lastActivityTime_ = now();
                incrementBandwidthUsedInLastSecond((unsigned long)(totalBytesSent_ - lastBytesSent_));
            }
        }
        updateProgressIndicators();
    }
}

bool HTTPRequest::shouldTimeOut() const {
    if (!readStream_ || !readStreamIsScheduled_ || !hasActivityTime_ || timeOutSeconds_ <= 0)
        return false;
    // Example: with a 10-second time-out, 12 idle seconds time out a request with no body. A
    // request whose body has not yet gone past the upload buffer size times out only after 15 idle
    // seconds.
    const double idle = now() - lastActivityTime_;
    if (idle <= timeOutSeconds_)
        return false;
    // A body still filling the send buffer gets half as long again.
    return postLength_ == 0 || (uploadBufferSize_ > 0 && totalBytesSent_ > uploadBufferSize_) ||
           idle > timeOutSeconds_ * 1.5;
}

// Cancellation.

void HTTPRequest::cancel() {
    // Cancelling always happens on the request's own thread or loop. The strong self held by
    // performOnRequestThread keeps `this` alive.
    performOnRequestThread([this] { cancelOnRequestThread(); });
}

void HTTPRequest::cancelOnRequestThread() {
    std::lock_guard guard(cancelledLock_);
    if (isCancelled() || complete_)
        return;
    auto keep = self<HTTPRequest>();
    // The error must be recorded before cancelled_ is set, because failWithError ignores failures
    // once cancelled_ is true.
    failWithError(HTTPRequestClassState::shared().cancelled);
    complete_ = true;
    cancelLoad();
    cancelled_ = true;
    base::Operation::cancel();
}

// After the delegates, queue and callbacks are cleared, a cancel reports to no one.
void HTTPRequest::clearDelegatesAndCancel() {
    {
        std::lock_guard guard(cancelledLock_);
        delegate_.reset();
        queue_.reset();
        uploadProgressDelegate_.reset();
        downloadProgressDelegate_.reset();
        releaseBlocksOnMainThread();
    }
    cancel();
}

void HTTPRequest::cancelLoad() {
    ++proxyWait_;
    // The PAC request's callbacks are cleared before it is cancelled, so it cannot call back into
    // this request.
    if (PACFileRequest_) {
        PACFileRequest_->setCompletionBlock({});
        PACFileRequest_->setFailedBlock({});
        PACFileRequest_->cancel();
        PACFileRequest_.reset();
        std::lock_guard guard(HTTPRequestClassState::shared().connectionsLock);
        sharedQueue().setMaxConcurrent(sharedQueue().maxConcurrent() - 1);
    }
    if (proxyWaitTimer_)
        proxyWaitTimer_->invalidate();
    proxyWaitTimer_.reset();
    destroyReadStream();
    if (postBodyReadStream_)
        postBodyReadStream_->close();
    postBodyReadStream_.reset();
    // A response that never completed does not keep partial data in memory.
    if (!complete_)
        rawResponseData_ = base::Data();
    if (!temporaryFileDownloadPath_.empty()) {
        closeDownloadFiles();
        // An unfinished download keeps its partial file only when resuming is allowed. The
        // uncompressed temporary file is always removed.
        if (!complete_) {
            if (!allowResumeForFileDownloads_)
                removeTemporaryFile(temporaryFileDownloadPath_);
            removeTemporaryFile(temporaryUncompressedDataDownloadPath_);
        }
    }
    // The post-body files stay while authentication is pending or a retry is about to resend them.
    if (authenticationNeeded_ == 0 && !willRetryRequest_ && didCreateTemporaryPostDataFile_) {
        removeTemporaryFile(postBodyFilePath_);
        removeTemporaryFile(compressedPostBodyFilePath_);
        didCreateTemporaryPostDataFile_ = false;
    }
}

// Failure and success.

void HTTPRequest::failWithError(base::Ref<base::Error> failure) {
    complete_ = true;
    const long code = failure ? failure->code() : 0;
    // Authentication and too-many-redirects failures keep the stream and table entry; every other
    // failure drops both.
    if (code != AuthenticationErrorType && code != TooMuchRedirectionErrorType) {
        {
            auto &s = HTTPRequestClassState::shared();
            std::lock_guard guard(s.connectionsLock);
            if (connectionInfo_) {
                connectionInfo_->request.reset();
                std::erase(s.connections, connectionInfo_);
            }
        }
        destroyReadStream();
    }
    if (connectionCanBeReused_ && connectionInfo_)
        connectionInfo_->expires = now() + persistentConnectionTimeoutSeconds_;
    // A failure answered from the cache is not recorded or reported.
    if (failure && answeredFromCacheAfterFailure(*failure))
        return;
    {
        // cancelled_ itself, not isCancelled(): the request's lock is taken before errorLock_, never
        // after it.
        std::lock_guard guard(errorLock_);
        // Only the first error is kept, and none is kept once the request is cancelled.
        if (cancelled_ || error_)
            return;
        error_ = failure;
    }
    // The pre-request's failure is copied to the main request, which reports it, unless the main
    // request already has an error of its own.
    if (isHEADPreRequest_) {
        // The main request fails with it, and is the one reported; it ends when its turn comes.
        if (auto main = mainRequest()) {
            std::lock_guard guard(main->errorLock_);
            if (!main->error_) {
                main->error_ = failure;
                main->onMain([](HTTPRequest &r) { r.reportFailure(); });
            }
        }
    } else {
        onMain([](HTTPRequest &r) { r.reportFailure(); });
    }
    // markAsFinished is called only while the request is in progress, so a failure before start
    // leaves the finish to main.
    if (inProgress_)
        markAsFinished();
}

// Nothing is reported after an error or for a HEAD pre-request.
void HTTPRequest::requestFinished() {
    if (error() || isHEADPreRequest_)
        return;
    onMain([](HTTPRequest &r) { r.reportFinished(); });
}

// The order is: delegate selector, then completion block, then queue.
void HTTPRequest::reportFinished() {
    if (auto d = delegate().lock(); d && didFinishSelector_)
        didFinishSelector_(*d, *this);
    if (completionBlock_)
        completionBlock_();
    if (auto q = queue())
        q->requestFinished(*this);
}

void HTTPRequest::reportFailure() {
    if (auto d = delegate().lock(); d && didFailSelector_)
        didFailSelector_(*d, *this);
    if (failureBlock_)
        failureBlock_();
    if (auto q = queue())
        q->requestFailed(*this);
}

// The exchange makes sure executing is cleared once, even if two paths finish the request.
// Dropping request_ means a later start rebuilds the message.
void HTTPRequest::markAsFinished() {
    auto keep = self<HTTPRequest>();
    request_.reset();
    const bool wasInProgress = inProgress_.exchange(false);
    if (wasInProgress)
        setExecuting(false);
    if (!isFinished())
        setFinished(true);
}

// Main-thread delivery. A report nobody listens to when it is made is not sent: waking the main
// thread for nothing costs a busy client more than the report itself.

void HTTPRequest::onMain(std::function<void(HTTPRequest &)> step) {
    // The strong self keeps the request alive until the step runs. The second argument tells the
    // call whether the caller is already on the main thread.
    auto self = this->self<HTTPRequest>();
    base::performOnMain([self, step = std::move(step)] { step(*self); }, base::Thread::isMain());
}

bool HTTPRequest::delegateImplements(std::string_view operation) const {
    auto d = delegate().lock();
    if (d && d->implements(operation))
        return true;
    auto q = queue();
    // A queue never counts for received data, so a queue alone does not stop the body from being
    // kept in memory or written to a file.
    return q && operation != HTTPRequestDelegate::didReceiveData && q->implements(operation);
}

void HTTPRequest::requestStarted() {
    {
        // clearDelegatesAndCancel may take the callbacks away on the main thread meanwhile.
        std::lock_guard guard(cancelledLock_);
        // With no block, no queue and no live delegate with a selector, no report is queued at
        // all.
        if (isHEADPreRequest_ || (!startedBlock_ && !queue_ && (delegate_.expired() || !didStartSelector_)))
            return;
    }
    onMain([](HTTPRequest &r) {
        // Each report checks error() when it runs, so a request that failed meanwhile does not
        // report that it started.
        if (r.error())
            return;
        if (auto d = r.delegate().lock(); d && r.didStartSelector_)
            r.didStartSelector_(*d, r);
        if (r.startedBlock_)
            r.startedBlock_();
        if (auto q = r.queue())
            q->requestStarted(r);
    });
}

void HTTPRequest::requestReceivedResponseHeaders(base::Dict headers) {
    {
        std::lock_guard guard(cancelledLock_);
        if (isHEADPreRequest_ || (!headersReceivedBlock_ && !queue_ && delegate_.expired()))
            return;
    }
    onMain([headers = std::move(headers)](HTTPRequest &r) {
        if (r.error())
            return;
        if (auto d = r.delegate().lock())
            d->request(r, headers);
        if (r.headersReceivedBlock_)
            r.headersReceivedBlock_(headers);
        if (auto q = r.queue())
            q->request(r, headers);
    });
}

void HTTPRequest::requestWillRedirectToURL(base::Url url) {
    if (isHEADPreRequest_)
        return;
    onMain([url = std::move(url)](HTTPRequest &r) {
        if (r.error())
            return;
        // A delegate that implements willRedirect takes the report. The queue gets it only
        // otherwise.
        if (auto d = r.delegate().lock(); d && d->implements(HTTPRequestDelegate::willRedirect)) {
            d->request(r, url);
            return;
        }
        if (auto q = r.queue())
            q->request(r, url);
    });
}

void HTTPRequest::requestRedirected() {
    if (isHEADPreRequest_)
        return;
    onMain([](HTTPRequest &r) {
        if (r.error())
            return;
        if (auto d = r.delegate().lock())
            d->requestRedirected(r);
        if (r.requestRedirectedBlock_)
            r.requestRedirectedBlock_();
    });
}

void HTTPRequest::passOnReceivedData(base::Data data) {
    // Unlike the other reports, data is delivered without checking error().
    onMain([data = std::move(data)](HTTPRequest &r) {
        if (auto d = r.delegate().lock())
            d->request(r, data);
        if (r.dataReceivedBlock_)
            r.dataReceivedBlock_(data);
    });
}

// Each callback is moved into one shared holder, which is released on the main thread, so the
// callbacks are destroyed there.
void HTTPRequest::releaseBlocksOnMainThread() {
    // The callbacks may own objects that belong to the main thread: they are let go there.
    struct Blocks {
        Block a, b, c, d;
        HeadersBlock h;
        DataBlock data;
        ProgressBlock p1, p2;
        SizeBlock s1, s2;
    };
    auto held = std::make_shared<Blocks>(
        Blocks{std::move(completionBlock_), std::move(failureBlock_), std::move(startedBlock_),
               std::move(requestRedirectedBlock_), std::move(headersReceivedBlock_),
               std::move(dataReceivedBlock_), std::move(bytesReceivedBlock_), std::move(bytesSentBlock_),
               std::move(downloadSizeIncrementedBlock_), std::move(uploadSizeIncrementedBlock_)});
    // A moved-from std::function is left in an unspecified state, so each member is set to empty
    // explicitly.
    completionBlock_ = failureBlock_ = startedBlock_ = requestRedirectedBlock_ = nullptr;
    headersReceivedBlock_ = nullptr;
    dataReceivedBlock_ = nullptr;
    bytesReceivedBlock_ = bytesSentBlock_ = nullptr;
    downloadSizeIncrementedBlock_ = uploadSizeIncrementedBlock_ = nullptr;
    base::performOnMain([held]() mutable { held.reset(); }, base::Thread::isMain());
}
