/*
 * Runs a loopback TCP server on one thread that polls an eventfd, the listener and every
 * connection. It cuts complete requests from each input, records them, and queues the handler's
 * reply as chunks shaped by any matching Fault. Other threads reach connections only through
 * commands the server thread runs after each poll. Counters, recorded requests, faults and the
 * sleep state sit under mutex_, with changed_ waking waiters. A process-wide registry lets
 * everyServerQuiet ask every live server.
 */
#include "loopback/quote/FrameServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <future>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

namespace {

int listenOn(uint16_t &port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// The servers alive in the process, for everyServerQuiet(); never destroyed, as a server kept in a
// static may outlive anything destroyed at exit.
struct Servers {
    std::mutex lock;
    std::vector<FrameServer *> all;
};

Servers &servers() {
    static Servers *servers = new Servers;
    return *servers;
}

} // namespace

FrameServer::FrameServer(uint16_t port) {
    listener_ = listenOn(port);
    // A failed listen leaves port_ 0 and listener_ -1, so start() runs nothing and setListening()
    // returns false.
    port_ = listener_ < 0 ? 0 : port;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::lock_guard lock(servers().lock);
    servers().all.push_back(this);
}

bool FrameServer::setListening(bool listening) {
    if (port_ == 0)
        return false;
    auto apply = [this, listening] {
        if (!listening && listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        } else if (listening && listener_ < 0) {
            // Reopening binds the remembered port_, not zero.
            uint16_t port = port_;
            listener_ = listenOn(port);
        }
        return (listener_ >= 0) == listening;
    };
    // With a thread running, the change runs as a command on it and the caller blocks on the
    // promise. Calling this from the handler would block the thread that must run it.
    if (!thread_.joinable())
        return apply();
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    command([apply, done] {
        done->set_value(apply());
        return true;
    });
    return result.get();
}

FrameServer::~FrameServer() {
    {
        // Unregistered first, so everyServerQuiet stops reaching this server while it stops.
        std::lock_guard lock(servers().lock);
        std::erase(servers().all, this);
    }
    stop();
    if (listener_ >= 0)
        ::close(listener_);
    ::close(wakeFd_);
}

void FrameServer::start(Handler handler) {
    if (listener_ < 0 || thread_.joinable())
        return;
    handler_ = std::move(handler);
    thread_ = std::thread([this] { run(); });
}

void FrameServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // The eventfd write wakes a thread asleep in poll so it sees stop_; connections close only
    // after the join, when nothing else touches conns_.
    wake();
    if (thread_.joinable())
        thread_.join();
    for (auto &conn : conns_)
        closeConnection(*conn);
    conns_.clear();
}

void FrameServer::addFault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FrameServer::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void FrameServer::resume() {
    command([this] {
        // Only chunks held with a negative wait change: they get wait 0, so the next flush makes
        // them due at once.
        for (auto &conn : conns_)
            for (Chunk &chunk : conn->output)
                chunk.wait = std::max(chunk.wait, 0.0);
        return true;
    });
}

void FrameServer::push(const Frame &frame) {
    pushBytes(frame.encode());
}

void FrameServer::pushBytes(std::string bytes) {
    command([this, bytes = std::move(bytes)] {
        // Goes to the newest open connection; with none, the command returns false and stays
        // queued until one is accepted.
        Connection *conn = newest();
        if (conn)
            conn->output.push_back(Chunk(bytes));
        return conn != nullptr;
    });
}

void FrameServer::closeConnection() {
    command([this] {
        Connection *conn = newest();
        // The closing chunk queues behind pending output, so earlier output still goes out first.
        if (conn)
            conn->output.push_back(Chunk::closing());
        return conn != nullptr;
    });
}

std::vector<ReceivedFrame> FrameServer::received() const {
    std::lock_guard lock(mutex_);
    return {received_.kept().begin(), received_.kept().end()};
}

std::vector<ReceivedFrame> FrameServer::received(uint16_t type) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedFrame> frames;
    std::copy_if(received_.kept().begin(), received_.kept().end(), std::back_inserter(frames),
                 [type](const ReceivedFrame &frame) { return frame.type == type; });
    return frames;
}

size_t FrameServer::receivedCount(uint16_t type) const {
    std::lock_guard lock(mutex_);
    return size_t(std::count_if(received_.kept().begin(), received_.kept().end(),
                                [type](const ReceivedFrame &frame) { return frame.type == type; }));
}

void FrameServer::keepNoRequests() {
    std::lock_guard lock(mutex_);
    received_.keepNone();
}

void FrameServer::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

int FrameServer::acceptedConnections() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

int FrameServer::openConnections() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool FrameServer::waitForRequests(uint16_t type, size_t count, double seconds) {
    // The predicate runs under mutex_ and is rechecked at each notify, such as answer()'s after
    // recording.
    return waitUntil(seconds, [&] {
        return size_t(std::count_if(received_.kept().begin(), received_.kept().end(),
                                    [type](const ReceivedFrame &frame) { return frame.type == type; })) >=
               count;
    });
}

bool FrameServer::waitForConnections(int accepted, double seconds) {
    return waitUntil(seconds, [&] { return accepted_ >= accepted; });
}

bool FrameServer::waitForOpenConnections(int open, double seconds) {
    return waitUntil(seconds, [&] { return open_ == open; });
}

// Asked of the sleeping server rather than through its commands: waking its thread for the answer
// and back cost two thread switches a question, and a test's driver asks at every step. A round in
// hand is waited for, as a question queued behind it would be.
bool FrameServer::quiet() {
    if (!thread_.joinable())
        return true;
    std::vector<pollfd> fds;
    uint64_t round = 0;
    {
        std::unique_lock lock(mutex_);
        // Waits until the thread sleeps in poll, so the resting state read next is what it
        // published before sleeping.
        changed_.wait(lock, [this] { return asleep_ || stop_; });
        if (answersLater_ > 0 || !resting_)
            return false;
        round = round_;
        for (int fd : restingFds_)
            fds.push_back({fd, POLLIN, 0});
    }
    // Nothing readable while it still sleeps: the thread counts a wake-up before it reads anything.
    if (poll(fds.data(), fds.size(), 0) != 0)
        return false;
    std::lock_guard lock(mutex_);
    // round_ moves on each wake-up, so a change means the thread woke between the two locks.
    return round_ == round;
}

bool FrameServer::everyServerQuiet() {
    std::lock_guard lock(servers().lock);
    // The registry lock is held through every quiet() call, so a destructor unregistering waits.
    return std::all_of(servers().all.begin(), servers().all.end(),
                       [](FrameServer *server) { return server->quiet(); });
}

// The question waits among the server's commands until a round ends with nothing to do, so the
// server's own poll does the waiting.
bool FrameServer::waitForQuiet(double seconds) {
    if (!thread_.joinable())
        return true;
    auto answer = std::make_shared<std::promise<void>>();
    std::future<void> result = answer->get_future();
    command([this, answer] {
        // Returning false keeps the command queued for each later serviceCommands pass; the
        // shared_ptr keeps the promise alive if the caller timed out.
        if (!nothingToDo())
            return false;
        answer->set_value();
        return true;
    });
    return result.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

// On the server thread, after the reads and commands of its current round: a reply queued in that
// round and not flushed yet counts as work, as does one waiting for its time.
bool FrameServer::nothingToDo() const {
    {
        std::lock_guard lock(mutex_);
        if (answersLater_ > 0)
            return false;
    }
    if (!resting())
        return false;
    std::vector<pollfd> fds;
    if (listener_ >= 0)
        fds.push_back({listener_, POLLIN, 0});
    for (const auto &conn : conns_)
        if (conn->fd >= 0)
            fds.push_back({conn->fd, POLLIN, 0});
    // A zero-timeout poll counts a pending accept or unread bytes as work.
    return poll(fds.data(), fds.size(), 0) == 0;
}

bool FrameServer::resting() const {
    return std::all_of(conns_.begin(), conns_.end(), [](const auto &conn) {
        const std::deque<Chunk> &out = conn->output;
        // A chunk waiting for a future due time is still work; only one held by a negative wait
        // rests.
        return conn->fd < 0 || out.empty() || (out.front().wait < 0 && !out.front().due);
    });
}

bool FrameServer::waitUntil(double seconds, const std::function<bool()> &pred) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), pred);
}

std::deque<FrameServer::Chunk> FrameServer::shape(const Frame &reply, const std::optional<Fault> &fault) {
    // Without a fault the reply goes out whole; a silent fault sends nothing.
    if (!fault)
        return std::deque<Chunk>{Chunk(reply.encode())};
    if (fault->silent)
        return {};
    Frame altered = reply;
    altered.seqID = fault->seqID.value_or(reply.seqID);
    altered.type = fault->replyType.value_or(reply.type);
    if (fault->bodyBytes && *fault->bodyBytes < altered.body.length())
        altered.body.resize(*fault->bodyBytes);
    // Wire order: `before`, the altered reply, the unaltered reply when thenReply, then `after`;
    // closeAfter truncates the whole string.
    std::string bytes = fault->before + altered.encode(fault->announcedLength);
    if (fault->thenReply)
        bytes += reply.encode();
    bytes += fault->after;
    if (fault->closeAfter && *fault->closeAfter < bytes.size())
        bytes.resize(*fault->closeAfter);

    std::deque<Chunk> chunks;
    // Example: 20 bytes with splitAfter 7 give a 7-byte chunk after `delay` and a 13-byte one
    // after `pause`. Any closeAfter adds a closing chunk, even when it cut nothing.
    if (fault->splitAfter > 0 && fault->splitAfter < bytes.size()) {
        chunks.push_back(Chunk(bytes.substr(0, fault->splitAfter), fault->delay));
        chunks.push_back(Chunk(bytes.substr(fault->splitAfter), fault->pause));
    } else {
        chunks.push_back(Chunk(bytes, fault->delay));
    }
    if (fault->closeAfter)
        chunks.push_back(Chunk::closing());
    return chunks;
}

std::optional<Fault> FrameServer::takeFault(uint16_t type) {
    std::lock_guard lock(mutex_);
    // The first fault added whose type is 0 or the request's type wins.
    auto it = std::find_if(faults_.begin(), faults_.end(),
                           [type](const Fault &fault) { return fault.type == 0 || fault.type == type; });
    if (it == faults_.end())
        return std::nullopt;
    Fault fault = *it;
    // A positive `times` counts down and the fault is removed at zero; otherwise it stays.
    if (it->times > 0 && --it->times == 0)
        faults_.erase(it);
    return fault;
}

void FrameServer::run() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        // Index 0 is the eventfd, 1 the listener (ignored by poll while -1), and i from 2 is
        // conns_[i - 2]. POLLOUT is asked only for a front chunk already due.
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (auto &conn : conns_) {
            bool ready = !conn->output.empty() && conn->output.front().due &&
                         *conn->output.front().due <= std::chrono::steady_clock::now();
            fds.push_back({conn->fd, short(POLLIN | (ready ? POLLOUT : 0)), 0});
        }
        {
            std::lock_guard lock(mutex_);
            // Published for quiet(), which reads it while this thread sleeps.
            asleep_ = true;
            resting_ = resting();
            restingFds_.clear();
            for (const pollfd &fd : fds)
                if (fd.fd >= 0)
                    restingFds_.push_back(fd.fd);
        }
        changed_.notify_all();
        poll(fds.data(), fds.size(), pollTimeout());
        {
            std::lock_guard lock(mutex_);
            asleep_ = false;
            // Counted before anything is read, so quiet() sees every wake-up.
            ++round_;
        }
        uint64_t count;
        // Draining the nonblocking eventfd resets its counter so the next poll can sleep.
        [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
        // Reads come before accepting, which appends to conns_, so indexes still match fds.
        for (size_t i = 2; i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                readFrom(*conns_[i - 2]);
        if (fds[1].revents & POLLIN)
            acceptOne();
        // Commands run after the accept, so a push finds a connection just accepted.
        serviceCommands();
        for (auto &conn : conns_)
            flush(*conn);
        std::erase_if(conns_, [](const auto &conn) { return conn->fd < 0; });
        // Commands still waiting look again at what the flush left, before the poll sleeps.
        serviceCommands();
    }
}

// Until the earliest chunk that waits for its time; chunks already due wait for room to write.
int FrameServer::pollTimeout() const {
    auto now = std::chrono::steady_clock::now();
    std::optional<TimePoint> earliest;
    for (const auto &conn : conns_) {
        // Chunks without a due time get one in flush; those already due wait on POLLOUT instead.
        if (conn->output.empty() || !conn->output.front().due || *conn->output.front().due <= now)
            continue;
        TimePoint due = *conn->output.front().due;
        earliest = earliest ? std::min(*earliest, due) : due;
    }
    if (!earliest)
        return -1;
    // Rounded up so poll does not wake early and spin. Example: due in 2.3 ms gives 3; with
    // nothing timed, -1 sleeps until an event.
    return int(std::chrono::ceil<std::chrono::milliseconds>(*earliest - now).count());
}

void FrameServer::acceptOne() {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto conn = std::make_unique<Connection>();
    conn->fd = fd;
    {
        std::lock_guard lock(mutex_);
        // Numbers start at 1 in accept order; the counters change under the lock before waiters
        // are notified.
        conn->number = ++accepted_;
        ++open_;
    }
    int number = conn->number;
    conns_.push_back(std::move(conn));
    connectionOpened(number);
    changed_.notify_all();
}

void FrameServer::readFrom(Connection &conn) {
    if (conn.fd < 0)
        return;
    uint8_t buffer[65536];
    // Zero bytes means the peer closed; any error but EAGAIN or EINTR also closes the connection.
    ssize_t n = recv(conn.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        closeConnection(conn);
        return;
    }
    // Acknowledged at once rather than after the delayed-acknowledgement wait: a client that wrote
    // a second small request behind an unacknowledged one holds it back until then, and a test
    // that drives its client until both sides are quiet would take that real wait for silence.
    int on = 1;
    setsockopt(conn.fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    conn.input.insert(conn.input.end(), buffer, buffer + n);
    // Every complete request is answered in order; a partial one stays buffered.
    while (auto request = takeRequest(conn.input)) {
        request->connection = conn.number;
        answer(conn, *request);
    }
}

void FrameServer::answer(Connection &conn, const ReceivedFrame &request) {
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so waiters see requests that get no reply now.
        received_.add(request);
    }
    changed_.notify_all();
    if (std::optional<Frame> reply = handler_(request)) {
        // A fault is taken only for a reply, so a request answered with nothing uses none up.
        std::deque<Chunk> chunks = shape(*reply, takeFault(request.type));
        std::move(chunks.begin(), chunks.end(), std::back_inserter(conn.output));
    }
}

void FrameServer::answerLater() {
    std::lock_guard lock(mutex_);
    // Matched by replyLater's decrement; until then quiet() and waitForQuiet() report work.
    ++answersLater_;
}

void FrameServer::replyLater(int connection, uint16_t requestType, const Frame &reply) {
    command([this, connection, requestType, reply] {
        // If the connection closed, the reply is dropped, but the count still falls and the
        // command never waits.
        auto conn = std::find_if(conns_.begin(), conns_.end(), [connection](const auto &c) {
            return c->number == connection && c->fd >= 0;
        });
        if (conn != conns_.end()) {
            std::deque<Chunk> chunks = shape(reply, takeFault(requestType));
            std::move(chunks.begin(), chunks.end(), std::back_inserter((*conn)->output));
        }
        {
            std::lock_guard lock(mutex_);
            --answersLater_;
        }
        changed_.notify_all();
        return true;
    });
}

void FrameServer::flush(Connection &conn) {
    while (conn.fd >= 0 && !conn.output.empty()) {
        Chunk &chunk = conn.output.front();
        auto now = std::chrono::steady_clock::now();
        // The due time is set when the chunk first reaches the front; a negative wait holds it and
        // everything behind it until resume().
        if (!chunk.due) {
            if (chunk.wait < 0)
                return;
            chunk.due = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(chunk.wait));
        }
        if (*chunk.due > now)
            return;
        // `sent` keeps partial writes, so after EAGAIN the next round continues from there.
        while (chunk.sent < chunk.bytes.size()) {
            ssize_t n = ::send(conn.fd, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (n <= 0) {
                closeConnection(conn);
                return;
            }
            chunk.sent += size_t(n);
        }
        // A closing chunk closes after its bytes are out; a chunk is popped only once sent whole.
        if (chunk.close) {
            closeConnection(conn);
            return;
        }
        conn.output.pop_front();
    }
}

void FrameServer::closeConnection(Connection &conn) {
    // A second close does nothing. Output is dropped, and the connection stays in conns_ with fd
    // -1 until run() erases it.
    if (conn.fd < 0)
        return;
    ::close(conn.fd);
    conn.fd = -1;
    conn.output.clear();
    connectionClosed(conn.number);
    {
        std::lock_guard lock(mutex_);
        --open_;
    }
    changed_.notify_all();
}

FrameServer::Connection *FrameServer::newest() {
    for (auto it = conns_.rbegin(); it != conns_.rend(); ++it)
        if ((*it)->fd >= 0)
            return it->get();
    return nullptr;
}

void FrameServer::command(std::function<bool()> action) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(action));
    }
    wake();
}

// Runs the queued commands; those that need a connection while none is open wait, in order.
void FrameServer::serviceCommands() {
    std::deque<std::function<bool()>> waiting;
    for (;;) {
        std::function<bool()> action;
        {
            std::lock_guard lock(mutex_);
            if (commands_.empty()) {
                // Commands that returned false go back in order once the queue is empty; those
                // queued during the pass run in the same pass.
                commands_ = std::move(waiting);
                return;
            }
            action = std::move(commands_.front());
            commands_.pop_front();
        }
        if (!action())
            waiting.push_back(std::move(action));
    }
}

void FrameServer::wake() {
    uint64_t one = 1;
    // Makes the eventfd readable so a sleeping poll returns; a failed write is ignored.
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

} // namespace peers
