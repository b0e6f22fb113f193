/*
 * Runs a loopback TCP server on one background thread that tests steer from their own thread. The
 * constructor binds the listener, creates an eventfd and starts run(); send and closeConnection
 * queue closures in commands_ under mutex_ and write the eventfd to wake the thread. Each round of
 * run polls the eventfd, listener and connections, accepts, reads or echoes, then runs queued
 * commands while a connection exists. Every change made under the mutex notifies changed_, on
 * which the wait methods block. The destructor stops and joins the thread before closing any
 * descriptor.
 */
#include "TcpPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// A negative backlog binds without listening; the chosen port comes back through `port`, and any
// failure to create, bind or listen throws.
int boundSocket(int backlog, uint16_t &port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback(0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        (backlog >= 0 && listen(fd, backlog) != 0))
        throw std::runtime_error("peer: cannot bind a loopback socket");
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Writes everything, waiting for room; the peer's own thread may block here.
void writeAll(int fd, const char *bytes, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than SIGPIPE;
        // zero or any error other than EAGAIN gives up on the remaining bytes.
        ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            length -= size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            // Waits at most 100 ms for room, then tries again, so a stalled reader is rechecked
            // rather than waited on forever.
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

} // namespace

TcpPeer::TcpPeer(Options options) : options_(options) {
    // A peer that does not accept listens with backlog 0.
    listener_ = boundSocket(options_.accept ? 16 : 0, port_);
    // Non-blocking, so run() can drain it without stalling; several wakes add up into one readable
    // count.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

TcpPeer::~TcpPeer() {
    {
        std::lock_guard lock(mutex_);
        // stop_ is set under the lock because run() checks it under the same lock; wake() then
        // breaks its indefinite poll.
        stop_ = true;
    }
    wake();
    thread_.join();
    // After the join no other thread touches conns_, so it is walked without the lock.
    for (int fd : conns_)
        ::close(fd);
    for (int fd : fillers_)
        ::close(fd);
    ::close(listener_);
    ::close(wakeFd_);
}

void TcpPeer::send(std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        // The closure picks conns_.back() when it runs, not when queued; serviceCommands runs
        // commands only while conns_ is not empty, so back() exists.
        commands_.push_back(
            [this, bytes = std::move(bytes)] { writeAll(conns_.back(), bytes.data(), bytes.size()); });
    }
    wake();
}

void TcpPeer::closeConnection() {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back([this] {
            ::close(conns_.back());
            conns_.pop_back();
        });
    }
    wake();
}

// Three non-blocking connects that return at once; their results are not checked, and the
// descriptors stay open until destruction.
void TcpPeer::fillBacklog() {
    for (int i = 0; i < 3; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr = loopback(port_);
        connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        fillers_.push_back(fd);
    }
}

template <class Pred> bool TcpPeer::waitUntil(double seconds, Pred pred) {
    std::unique_lock lock(mutex_);
    // The predicate is rechecked under the lock on each wake; at time-out its current value is
    // returned.
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), pred);
}

bool TcpPeer::waitForConnections(size_t count, double seconds) {
    return waitUntil(seconds, [&] { return conns_.size() >= count; });
}

std::string TcpPeer::waitForBytes(size_t length, double seconds) {
    // The wait's result is ignored: on time-out the bytes so far are returned, possibly fewer than
    // `length`.
    waitUntil(seconds, [&] { return received_.size() >= length; });
    return received();
}

bool TcpPeer::waitForClientClose(double seconds) {
    return waitUntil(seconds, [&] { return clientClosed_; });
}

std::string TcpPeer::received() {
    std::lock_guard lock(mutex_);
    return received_;
}

size_t TcpPeer::connections() {
    std::lock_guard lock(mutex_);
    return conns_.size();
}

// The descriptors are polled under the lock, which the thread takes before it reads anything: bytes
// it has not seen yet are either still readable here or it is busy with them.
bool TcpPeer::quiet() {
    std::lock_guard lock(mutex_);
    // Queued commands count only with a connection open, since without one serviceCommands leaves
    // them waiting.
    if (busy_ || (!commands_.empty() && !conns_.empty()))
        return false;
    std::vector<pollfd> fds;
    if (options_.accept)
        fds.push_back({listener_, POLLIN, 0});
    for (int fd : conns_)
        fds.push_back({fd, POLLIN, 0});
    // A zero time-out poll: no descriptor ready means nothing left to accept or read. The eventfd
    // is left out.
    return poll(fds.data(), fds.size(), 0) == 0;
}

// The socket stays bound, never listening, until the process ends: a port found free and closed
// again could be taken meanwhile by any other socket of a busy machine, which may then answer.
uint16_t TcpPeer::closedPort() {
    uint16_t port = 0;
    boundSocket(-1, port);
    return port;
}

void TcpPeer::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void TcpPeer::run() {
    for (;;) {
        // The poll set is rebuilt from conns_ each round; the eventfd sits at index 0, which the
        // dispatch loop below skips.
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
            if (options_.accept)
                fds.push_back({listener_, POLLIN, 0});
            for (int fd : conns_)
                fds.push_back({fd, POLLIN, 0});
        }
        poll(fds.data(), fds.size(), -1);
        {
            std::lock_guard lock(mutex_);
            // Set before any descriptor is read, so quiet() sees either data still readable or
            // busy_ true.
            busy_ = true;
        }
        uint64_t count;
        // Drains the eventfd count so the next poll blocks again; non-blocking, so it returns at
        // once when no wake was written.
        [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == listener_)
                acceptOne();
            else
                readFrom(fds[i].fd);
        }
        // Runs after accepting, so commands queued before the first connection go out in the same
        // round that accepts it.
        serviceCommands();
        std::lock_guard lock(mutex_);
        busy_ = false;
    }
}

void TcpPeer::serviceCommands() {
    for (;;) {
        std::function<void()> command;
        {
            std::lock_guard lock(mutex_);
            if (commands_.empty() || conns_.empty())
                return;
            // Taken out under the lock but run without it, so a blocking writeAll does not hold
            // the mutex while test threads wait.
            command = std::move(commands_.front());
            commands_.pop_front();
        }
        command();
        changed_.notify_all();
    }
}

void TcpPeer::acceptOne() {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    std::lock_guard lock(mutex_);
    conns_.push_back(fd);
    // A new connection clears the flag, so waitForClientClose concerns the connections accepted
    // since.
    clientClosed_ = false;
    changed_.notify_all();
}

void TcpPeer::readFrom(int fd) {
    char buffer[65536];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EAGAIN)
        return;
    // In echo mode the data goes straight back on the same connection and is not appended to
    // received_.
    if (n > 0 && options_.echo) {
        writeAll(fd, buffer, size_t(n));
        return;
    }
    std::lock_guard lock(mutex_);
    // Zero (end of stream) or any error other than EAGAIN closes the connection, drops it from
    // conns_ and sets clientClosed_.
    if (n > 0) {
        received_.append(buffer, size_t(n));
    } else {
        ::close(fd);
        std::erase(conns_, fd);
        clientClosed_ = true;
    }
    changed_.notify_all();
}

} // namespace peers
