/*
 * Tells whether bytes are still travelling on a loopback TCP connection by comparing the socket's
 * own TCP_INFO counts with its peer's. The peer's counts come from the kernel's socket table
 * through a netlink sock_diag query. Each reader returns nothing when the kernel cannot be read,
 * and then bytesInFlight answers false.
 */
#include "loopback/quote/LoopbackDelivery.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

namespace {

// What one end has sent (retransmissions left out) and taken in.
struct Counts {
    uint64_t sent = 0;
    uint64_t received = 0;
};

Counts countsOf(const tcp_info &info) {
    // The byte count sent includes retransmitted bytes, so those are taken off: 1500 sent with 500
    // retransmitted counts as 1000.
    return {info.tcpi_bytes_sent - info.tcpi_bytes_retrans, info.tcpi_bytes_received};
}

std::optional<Counts> ownCounts(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return std::nullopt;
    return countsOf(info);
}

// The socket whose local address is `local` and remote address `remote`, as the kernel's socket
// table has it.
std::optional<Counts> tableCounts(const sockaddr_in &local, const sockaddr_in &remote) {
    // Opened for a single query and closed after its one reply.
    int diag = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    // Asks for sockets in any state and for the tcp_info attribute. The ports and addresses are
    // already in network order in sockaddr_in, and no cookie is matched.
    ask.request.idiag_states = ~0u;
    ask.request.idiag_ext = 1 << (INET_DIAG_INFO - 1);
    ask.request.id.idiag_sport = local.sin_port;
    ask.request.id.idiag_dport = remote.sin_port;
    ask.request.id.idiag_src[0] = local.sin_addr.s_addr;
    ask.request.id.idiag_dst[0] = remote.sin_addr.s_addr;
    ask.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    // Without NLM_F_DUMP the exact lookup returns one message, and this buffer holds it.
    alignas(nlmsghdr) char reply[8192];
    ssize_t length = -1;
    if (send(diag, &ask, sizeof ask, 0) == ssize_t(sizeof ask))
        length = recv(diag, reply, sizeof reply, 0);
    close(diag);
    std::optional<Counts> found;
    auto *header = reinterpret_cast<nlmsghdr *>(reply);
    // An error reply, or a message too short for inet_diag_msg, gives nothing.
    if (length <= 0 || !NLMSG_OK(header, size_t(length)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return found;
    auto *message = static_cast<inet_diag_msg *>(NLMSG_DATA(header));
    int left = int(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
    for (auto *attribute = reinterpret_cast<rtattr *>(message + 1); RTA_OK(attribute, left);
         attribute = RTA_NEXT(attribute, left)) {
        if (attribute->rta_type != INET_DIAG_INFO)
            continue;
        tcp_info info{};
        // Copies no more than the attribute holds, so a shorter tcp_info from the kernel leaves
        // the rest zero.
        std::memcpy(&info, RTA_DATA(attribute), std::min(sizeof info, size_t(RTA_PAYLOAD(attribute))));
        found = countsOf(info);
    }
    return found;
}

} // namespace

bool bytesInFlight(int fd) {
    sockaddr_in local{}, remote{};
    socklen_t localLength = sizeof local, remoteLength = sizeof remote;
    // Only IPv4 sockets are looked up.
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr *>(&remote), &remoteLength) != 0 ||
        local.sin_family != AF_INET)
        return false;
    // The peer's local address is this socket's remote address, so the pair is swapped for the
    // table lookup.
    std::optional<Counts> own = ownCounts(fd), peer = tableCounts(remote, local);
    // For example, 100 bytes sent here and 80 received by the peer means 20 are still on their
    // way.
    return own && peer && (own->sent > peer->received || peer->sent > own->received);
}

} // namespace peers
