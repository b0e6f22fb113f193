#include "TradeConnectionFixture.h"

#include "support/HeapInUse.h"

#include "DataBase/WT/TradeFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <numeric>
#include <sys/socket.h>
#include <unistd.h>

namespace tradeconn {
namespace {

using peers::TradeGateway;

constexpr int32_t kLastNumber = 0x7FFFFFFD;

// A link of the test's own to the gateway: it writes the plain question a client may ask before its
// phone check under whatever request numbers the test gives, and counts the whole replies.
class PlainLink {
public:
    explicit PlainLink(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    }
    ~PlainLink() { ::close(fd_); }
    PlainLink(const PlainLink &) = delete;
    PlainLink &operator=(const PlainLink &) = delete;

    // One request a number, all in one write.
    void ask(const std::vector<int32_t> &numbers) {
        static const std::string text = "8=QVN1.0\x01"
                                        "21004=13008\x01";
        std::string bytes;
        for (int32_t number : numbers) {
            CommPackInfo header;
            header.packtype = kTradePackF;
            header.synID = number;
            header.rawLength = int32_t(text.size());
            bytes += makeTradeFrame(header, reinterpret_cast<const uint8_t *>(text.data()), text.size())
                         .toString();
        }
        EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // The replies that came whole so far, taking what has arrived without waiting for more. What came is
    // acknowledged at once: the gateway writes its replies one by one, and would hold the next ones
    // back for the acknowledgement of the first, waiting out a delayed one.
    size_t replies() {
        uint8_t chunk[65536];
        for (ssize_t n; (n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
            input_.insert(input_.end(), chunk, chunk + n);
        int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        for (TradeFrameCut cut;
             (cut = cutTradeFrame(input_.data(), input_.size())).kind == TradeFrameCut::Kind::Deliver;) {
            input_.erase(input_.begin(), input_.begin() + long(cut.consumed));
            ++replies_;
        }
        return replies_;
    }

private:
    int fd_;
    std::vector<uint8_t> input_;
    size_t replies_ = 0;
};

// The gateway itself, as its clients' mistakes and its days of serving try it.
class TradeGatewayTest : public TradeConnectionTest {
protected:
    // Asks on `link` under `numbers` and waits for every reply.
    void askAndWait(PlainLink &link, const std::vector<int32_t> &numbers) {
        size_t heard = link.replies() + numbers.size();
        link.ask(numbers);
        ASSERT_TRUE(pumpUntil([&] { return link.replies() == heard; }));
    }
};

std::vector<int32_t> counting(int32_t from, int32_t count) {
    std::vector<int32_t> numbers(static_cast<size_t>(count));
    std::iota(numbers.begin(), numbers.end(), from);
    return numbers;
}

std::vector<int32_t> operator+(std::vector<int32_t> numbers, const std::vector<int32_t> &more) {
    numbers.insert(numbers.end(), more.begin(), more.end());
    return numbers;
}

// A number a link wrote among its latest requests, written again, is a breach noted once a repeat;
// the same numbers on another link, or counting on from the last number to 1, are none.
TEST_F(TradeGatewayTest, ARequestNumberWrittenAgainIsNoted) {
    struct Case {
        const char *name;
        std::vector<std::vector<int32_t>> links;
        std::vector<std::string> noted;
    } cases[] = {
        {"numbers counting up", {counting(1, 3)}, {}},
        {"the number just written", {{1, 2, 2}}, {"connection 1: request number 2 written twice"}},
        {"a number some requests back", {{5, 6, 7, 8, 5}}, {"connection 1: request number 5 written twice"}},
        {"a number two hundred requests back",
         {counting(1, 200) + std::vector<int32_t>{1}},
         {"connection 1: request number 1 written twice"}},
        {"written three times",
         {{9, 9, 9}},
         {"connection 1: request number 9 written twice", "connection 1: request number 9 written twice"}},
        {"the same numbers on two links", {counting(4, 2), counting(4, 2)}, {}},
        {"counting on past the last number", {counting(kLastNumber - 1, 2) + counting(1, 2)}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        std::vector<std::unique_ptr<PlainLink>> links;
        for (const std::vector<int32_t> &numbers : c.links) {
            links.push_back(std::make_unique<PlainLink>(gateway->port()));
            askAndWait(*links.back(), numbers);
        }
        EXPECT_EQ(gateway->violations(), c.noted);
    }
}

// What the gateway notes of a client that misbehaves for days is bounded: the first breaches, then
// one line saying that later ones went unnoted.
TEST_F(TradeGatewayTest, WhatItNotesOfAMisbehavingClientIsBounded) {
    PlainLink link(gateway->port());
    askAndWait(link, std::vector<int32_t>(2 * TradeGateway::kMostViolations + 2, 7));
    const std::vector<std::string> &noted = gateway->violations();
    ASSERT_EQ(noted.size(), TradeGateway::kMostViolations + 1);
    EXPECT_EQ(noted.front(), "connection 1: request number 7 written twice");
    EXPECT_EQ(noted[TradeGateway::kMostViolations - 1], noted.front());
    EXPECT_EQ(noted.back(), TradeGateway::kLaterViolations);
}

// A gateway serves for days: it holds nothing more for the links it served and closed, nor for the
// long run of requests of a link still open, however the client numbers them. The heap is measured
// with the last link open.
TEST_F(TradeGatewayTest, ItsMemoryStaysBoundedOverLinksAndLongRuns) {
    struct Case {
        const char *name;
        int links;
        int requests; // on each link
        bool oneNumber;
    } cases[] = {
        {"many links opened and closed", 1000, 20, false},
        {"a long run on one link", 1, 100000, false},
        {"one number over and over", 1, 20000, true},
    };
    constexpr int Batch = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        gateway->keepNoRequests();
        size_t before = heapInUse();
        std::unique_ptr<PlainLink> link;
        for (int i = 0; i < c.links; ++i) {
            link.reset();
            link = std::make_unique<PlainLink>(gateway->port());
            for (int sent = 0; sent < c.requests; sent += Batch) {
                std::vector<int32_t> numbers = counting(sent + 1, std::min(Batch, c.requests - sent));
                if (c.oneNumber)
                    std::fill(numbers.begin(), numbers.end(), 7);
                askAndWait(*link, numbers);
            }
        }
        ASSERT_TRUE(pumpUntil([&] { return gateway->openConnections() == 1; }));
        // Kept for each would be some 2 kB a closed link, 48 bytes a request number, 100 bytes a repeat.
        EXPECT_LT(heapInUse() - std::min(before, heapInUse()), size_t(512) << 10);
    }
}

} // namespace
} // namespace tradeconn
