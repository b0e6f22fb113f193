/*
 * Runs a loopback TCP trade gateway on the current run loop: it accepts links, cuts each link's
 * bytes into frames with a 22-byte header, checks every frame against the protocol and records
 * each departure as a violation rather than dropping the request, then answers. A request passes
 * readRequest for the header, then readPhoneCheck, readBlock or readText for the payload, then
 * checkSessionPairs, and answer builds the reply from a script, a built-in text or the login. Each
 * link's Session is filled in order: the phone check sets its key, cookie and sequence, and the
 * login sets the identifiers that later session pairs must repeat. Queued TradeFaults reshape
 * replies, and bytes they hold back wait in the link until resume.
 */
#include "loopback/broker/TradeGateway.h"

#include "loopback/broker/TradeFrames.h"
#include "loopback/quote/LoopbackDelivery.h"

#include "DataBase/WT/TradeCipher.h"
#include "DataBase/WT/TradeFrame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <map>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

namespace {

// Header: CRC 0-3, compressed flag 4, packet type 5, cookie 6-9, request number 10-13, raw length
// 14-17, payload length 18-21.
constexpr size_t kHeader = 22;
// Requests are small; a longer one means the cutter lost the frame boundaries.
constexpr int32_t kMaxRequest = 1 << 20;
// The highest request number accepted; 0 and negative numbers are out of range too.
constexpr int32_t kLastSynID = 0x7FFFFFFD;
// A fixed nonce, so the key of an accepted phone check depends only on the account code and the
// client's key part.
const uint8_t kNonce[16] = {0x51, 0x56, 0x4e, 0x2d, 0x47, 0x57, 0x2d, 0x4e,
                            0x4f, 0x4e, 0x43, 0x45, 0x2d, 0x30, 0x31, 0x21};
// Stands in for the session key when a fault asks for wrongKey, so the client cannot decipher that
// reply.
const uint8_t kOtherKey[16] = {0xde, 0xad, 0xbe, 0xef, 0xde, 0xad, 0xbe, 0xef,
                               0xde, 0xad, 0xbe, 0xef, 0xde, 0xad, 0xbe, 0xef};

// The functions that go without the session pairs.
const std::set<int> kPlainFunctions = {10, 12010, 12056, 12058, 13008};
// The tags the session pairs must carry at pair positions 2 to 9, right after the version and
// function pairs, in this order.
const int kSessionTags[] = {1205, 21010, 1207, 1203, 9006, 1005, 1016, 1030};
// The login request names the replies whose column titles it wants ("count,id,id,…").
constexpr int kTitleFunctions = 1325;
// The columns of the query replies, in the order the broker shows them: the fields the account
// book's rows carry, each holding what its title says (the direction's text "1027", not the flag
// "1026"; a deal's price and volume "1048" and "1047", not the order's "1041" and "1040").
const std::map<int, std::string> kColumnTitles = {
    {11105, "1028=币种,1077=资金余额,1078=可用资金,1079=可取资金,1065=证券市值,1087=总资产,1064=浮动盈亏"},
    {11133,
     "1042=委托编号,1036=证券代码,1037=证券名称,1027=买卖标志,1041=委托价格,1040=委托数量,1044=委托状态,"
     "1039=委托时间,1019=股东代码"},
    {11135,
     "1042=委托编号,1036=证券代码,1037=证券名称,1027=买卖标志,1041=委托价格,1040=委托数量,1044=委托状态,"
     "1047=成交数量,1039=委托时间,1019=股东代码"},
    {11137,
     "1038=委托日期,1042=委托编号,1036=证券代码,1037=证券名称,1027=买卖标志,1041=委托价格,1040=委托数量,"
     "1044=委托状态,1039=委托时间,1019=股东代码"},
    {11141,
     "1036=证券代码,1037=证券名称,1027=买卖标志,1048=成交价格,1047=成交数量,1046=成交时间,1042=委托编号,"
     "1019=股东代码"},
    {11143,
     "1045=成交日期,1036=证券代码,1037=证券名称,1027=买卖标志,1048=成交价格,1047=成交数量,1046=成交时间,"
     "1042=委托编号,1019=股东代码"},
    {11147, "1036=证券代码,1037=证券名称,1060=股份余额,1061=可卖数量,1052=冻结数量,1062=成本价,1181=最新价,"
            "1019=股东代码"},
};

// The title rows of the login reply for the replies the request names; all of them when it names
// none. A title text is "reply id,column count,id=caption,…".
std::string titleRows(const std::optional<std::string> &asked) {
    // The first item of the asked list is the count and is skipped; each id after it goes through
    // atoi, so a non-number becomes 0 and is skipped below as unknown.
    std::vector<int> functions;
    if (asked) {
        std::stringstream list(*asked);
        std::string item;
        std::getline(list, item, ',');
        while (std::getline(list, item, ','))
            functions.push_back(std::atoi(item.c_str()));
    } else {
        for (const auto &[function, columns] : kColumnTitles)
            functions.push_back(function);
    }
    std::string rows = "21000=2|";
    for (int function : functions) {
        auto columns = kColumnTitles.find(function);
        if (columns == kColumnTitles.end())
            continue;
        // Columns are commas plus one: 11105's title has seven fields, so its row starts
        // "1326=11105,7,".
        int count = int(std::count(columns->second.begin(), columns->second.end(), ',')) + 1;
        rows += "21002=|1326=" + std::to_string(function) + "," + std::to_string(count) + "," +
                columns->second + "|21003=|";
    }
    return rows;
}

// Pairs written with "|" for the closing 0x01.
std::string pairs(std::string text) {
    // Every '|' is turned, so a reply written this way can never carry a literal '|'.
    for (char &c : text)
        if (c == '|')
            c = '\x01';
    return text;
}

int toInt(const std::string &text) {
    char *end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Empty text or text with anything after the digits reads as 0, so a malformed tag or function
    // number becomes 0.
    return text.empty() || *end != '\0' ? 0 : int(value);
}

std::string cString(const uint8_t *bytes, size_t length) {
    const char *text = reinterpret_cast<const char *>(bytes);
    // Stops at the first zero byte, or after `length` bytes when there is none.
    return std::string(text, strnlen(text, length));
}

sockaddr_in loopback(uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

int listenOn(uint16_t &port) {
    // Non-blocking and close-on-exec, with a backlog of 16.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = loopback(port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    // Port 0 asks the system for a free port; the bound one is written back so the caller can tell
    // clients.
    port = ntohs(addr.sin_port);
    return fd;
}

// The request numbers a link wrote last, to catch one written again. A client repeats a number by
// mistake among its latest requests, those whose replies may still be on their way; keeping every
// number would grow with each request of a link that stays open for days.
class RecentNumbers {
public:
    // At most 256 numbers are kept.
    static constexpr size_t Most = 256;

    // False when `number` is one of the latest kept; kept as the newest either way.
    bool add(int32_t number) {
        // Searched before storing, so the number is not found as its own copy.
        bool fresh = std::find(kept_.begin(), kept_.end(), number) == kept_.end();
        if (kept_.size() < Most)
            kept_.push_back(number);
        else
            kept_[next_] = number;
        // A ring: once 256 are kept, next_ points at the oldest and the 257th number replaces
        // kept_[0].
        next_ = (next_ + 1) % Most;
        return fresh;
    }

private:
    std::vector<int32_t> kept_;
    size_t next_ = 0; // the oldest once all are kept
};

// Rewrites header fields of a finished frame; the checksum is made right again unless `badCRC`.
void reseal(std::string &frame, bool badCRC) {
    auto *bytes = reinterpret_cast<uint8_t *>(frame.data());
    // CRC over everything after the first four bytes, stored in them; flipping the low bit makes
    // it wrong by exactly one bit.
    uint32_t crc = crc32_crypto(bytes + 4, frame.size() - 4);
    writeInt32LE(bytes, int32_t(badCRC ? crc ^ 1 : crc));
}

} // namespace

std::optional<std::string> TradeRequest::value(int tag) const {
    // The first pair with the tag; a later duplicate is never seen.
    for (const auto &[t, v] : pairs)
        if (t == tag)
            return v;
    return std::nullopt;
}

struct TradeGateway::Session {
    // Set by the phone-check reply; 0 before it, which is what first requests must carry.
    int32_t cookie = 0;
    uint8_t key[16] = {};
    // The client's part of the key, as the last phone check carried it.
    uint8_t keyPart[16] = {};
    // The block sequence the client's next sealed request must carry.
    int32_t nextSeq = 0;
    // Counts the sequences of sealed replies, from 1, advancing on each.
    int32_t replySeq = 1;
    // Set only by an accepting phone check; session requests before it are violations.
    bool checked = false;
    std::string broker;
    std::string mobile;
    // The values the session pairs must carry.
    std::string guid, checkCode, dep, customer, password;
};

struct TradeGateway::Connection {
    int number = 0;
    int fd = -1;
    // The run-loop source watching fd; its callback drives flush and readFrom.
    base::Ref<base::FdSource> source;
    // Bytes received but not yet cut into whole frames.
    std::vector<uint8_t> input;
    std::string output;
    // Bytes a split fault held back; resume moves them to output.
    std::string held;
    // Set by a closeAfter fault: the link closes once output and held are both empty.
    bool closeWhenFlushed = false;
    RecentNumbers synIDs;
    Session session;

    bool open() const { return fd >= 0; }
};

TradeGateway::TradeGateway(uint16_t port) : port_(port) {
    // Listening failed: port 0 tells the caller there is no gateway.
    if (!setListening(true))
        port_ = 0;
}

TradeGateway::~TradeGateway() {
    setListening(false);
    for (auto &conn : conns_)
        close(*conn);
}

bool TradeGateway::setListening(bool listening) {
    // Any current listener is dropped first, so setListening(true) rebinds on port_, the port the
    // previous socket got.
    if (listener_ >= 0) {
        base::RunLoop::current().removeSource(*listenSource_);
        ::close(listener_);
        listener_ = -1;
        listenSource_.reset();
    }
    if (!listening)
        return true;
    listener_ = listenOn(port_);
    if (listener_ < 0)
        return false;
    listenSource_ =
        base::make<base::FdSource>(listener_, base::FdSource::Read, [this](unsigned) { acceptOne(); });
    base::RunLoop::current().addSource(listenSource_);
    return true;
}

void TradeGateway::addAccount(GatewayAccount account) {
    accounts_.push_back(std::move(account));
}

void TradeGateway::setReply(int funcID, std::string text) {
    // Stored as a script, so it replaces any built-in reply for that function.
    setScript(funcID, [text = std::move(text)](const TradeRequest &) { return text; });
}

std::vector<TradeRequest> TradeGateway::received(int funcID) const {
    std::vector<TradeRequest> out;
    // Only the requests received_ still keeps are searched.
    for (const auto &request : received_.kept())
        if (request.funcID == funcID)
            out.push_back(request);
    return out;
}

std::string TradeGateway::holderCode(const std::string &account, int type) {
    // Type 3 gives 'A', 5 'C', 4 '2' and any other '0': holderCode("880001", 2) is "0880001".
    char board = type == 3 ? 'A' : type == 5 ? 'C' : type == 4 ? '2' : '0';
    return board + account;
}

// --- Connections

void TradeGateway::acceptOne() {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    auto conn = std::make_unique<Connection>();
    // Link numbers start at 1 and also make the cookie (0x5100 plus the number) and the login
    // identifiers.
    conn->number = ++accepted_;
    conn->fd = fd;
    Connection *raw = conn.get();
    // The run loop holds the source while this runs, so the link may be forgotten at its end.
    conn->source = base::make<base::FdSource>(fd, base::FdSource::Read, [this, raw](unsigned events) {
        // Pending output goes out first; a link closed by flush or readFrom is then removed from
        // conns_.
        if (events & base::FdSource::Write)
            flush(*raw);
        if (raw->open() && (events & (base::FdSource::Read | base::FdSource::HangUp | base::FdSource::Error)))
            readFrom(*raw);
        if (!raw->open())
            forgetClosed();
    });
    base::RunLoop::current().addSource(conn->source);
    conns_.push_back(std::move(conn));
}

void TradeGateway::readFrom(Connection &conn) {
    uint8_t chunk[4096];
    for (;;) {
        ssize_t n = recv(conn.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            conn.input.insert(conn.input.end(), chunk, chunk + n);
            continue;
        }
        // 0 is the peer's close; any error but EAGAIN also ends the link, after the whole frames
        // already buffered are answered.
        if (n == 0 || errno != EAGAIN) {
            cutRequests(conn);
            close(conn);
            return;
        }
        break;
    }
    cutRequests(conn);
}

void TradeGateway::close(Connection &conn) {
    if (!conn.open())
        return;
    // The source is removed before its fd is closed and marked -1.
    base::RunLoop::current().removeSource(*conn.source);
    ::close(conn.fd);
    conn.fd = -1;
}

void TradeGateway::closeConnection() {
    // Closes the most recently accepted open link.
    if (Connection *conn = newest())
        close(*conn);
    forgetClosed();
}

void TradeGateway::forgetClosed() {
    std::erase_if(conns_, [](const auto &conn) { return !conn->open(); });
}

int TradeGateway::openConnections() const {
    return int(std::count_if(conns_.begin(), conns_.end(), [](const auto &conn) { return conn->open(); }));
}

bool TradeGateway::quiet() const {
    for (const auto &conn : conns_) {
        if (!conn->open())
            continue;
        // Bytes sent but not yet acknowledged are already the client's to read: waiting for the
        // acknowledgement would wait out the peer's delayed ACK on every reply.
        int unread = 0, unsent = 0;
        ioctl(conn->fd, SIOCINQ, &unread);
        ioctl(conn->fd, SIOCOUTQNSD, &unsent);
        // Held bytes do not count: a split fault's link can be quiet while it waits for resume.
        if (unread > 0 || unsent > 0 || !conn->output.empty() || bytesInFlight(conn->fd))
            return false;
    }
    return true;
}

TradeGateway::Connection *TradeGateway::newest() {
    // Searches backwards, so the last accepted link still open.
    for (auto it = conns_.rbegin(); it != conns_.rend(); ++it)
        if ((*it)->open())
            return it->get();
    return nullptr;
}

void TradeGateway::resume() {
    for (auto &conn : conns_) {
        if (!conn->open() || conn->held.empty())
            continue;
        // Held bytes go after any output still unsent, keeping their order.
        conn->output += conn->held;
        conn->held.clear();
        flush(*conn);
    }
    forgetClosed();
}

void TradeGateway::write(Connection &conn, const std::string &bytes, const TradeFault *fault) {
    std::string out = bytes;
    // closeAfter cuts the reply and closes once it is out; splitAfter then holds back the rest:
    // 100 bytes with closeAfter 60 and splitAfter 20 send 20, hold 40 and close after resume sends
    // them.
    if (fault && fault->closeAfter && *fault->closeAfter < out.size()) {
        out.resize(*fault->closeAfter);
        conn.closeWhenFlushed = true;
    }
    if (fault && fault->splitAfter > 0 && fault->splitAfter < out.size()) {
        conn.held += out.substr(fault->splitAfter);
        out.resize(fault->splitAfter);
    }
    conn.output += out;
    flush(conn);
}

void TradeGateway::flush(Connection &conn) {
    while (conn.open() && !conn.output.empty()) {
        // MSG_NOSIGNAL turns a peer that has gone into an error here instead of SIGPIPE.
        ssize_t n = ::send(conn.fd, conn.output.data(), conn.output.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        conn.output.erase(0, size_t(n));
    }
    if (!conn.open())
        return;
    // Write interest only while output remains, so the run loop does not wake on a writable idle
    // socket.
    conn.source->setInterest(base::FdSource::Read |
                             (conn.output.empty() ? 0u : unsigned(base::FdSource::Write)));
    if (conn.output.empty() && conn.held.empty() && conn.closeWhenFlushed)
        close(conn);
}

void TradeGateway::violation(const Connection &conn, const std::string &what) {
    // At most kMostViolations entries, then one kLaterViolations marker; later ones are dropped.
    if (violations_.size() < kMostViolations)
        violations_.push_back("connection " + std::to_string(conn.number) + ": " + what);
    else if (violations_.size() == kMostViolations)
        violations_.push_back(kLaterViolations);
}

// --- Reading requests

bool TradeGateway::cutRequests(Connection &conn) {
    while (conn.open() && conn.input.size() >= kHeader) {
        int32_t datalen = readInt32LE(conn.input.data() + 18);
        // Checked before waiting for the body, so a corrupt length closes the link instead of
        // waiting for up to 2 GB.
        if (datalen < 0 || datalen > kMaxRequest) {
            violation(conn, "impossible length " + std::to_string(datalen));
            close(conn);
            return false;
        }
        size_t total = kHeader + size_t(datalen);
        if (conn.input.size() < total)
            break;
        std::optional<TradeRequest> request = readRequest(conn, conn.input.data(), total);
        // The frame leaves the input whatever readRequest found.
        conn.input.erase(conn.input.begin(), conn.input.begin() + long(total));
        if (request) {
            received_.add(*request);
            answer(conn, *request);
        }
    }
    // False once the link was closed while cutting.
    return conn.open();
}

std::optional<TradeRequest> TradeGateway::readRequest(Connection &conn, const uint8_t *frame, size_t length) {
    TradeRequest request;
    request.connection = conn.number;
    request.packtype = char(frame[5]);
    request.cookie = readInt32LE(frame + 6);
    request.synID = readInt32LE(frame + 10);
    int32_t rawLength = readInt32LE(frame + 14);
    int32_t datalen = readInt32LE(frame + 18);
    // Each header check records a violation and goes on, so the request is still answered.
    if (uint32_t(readInt32LE(frame)) != crc32_crypto(frame + 4, length - 4))
        violation(conn, "checksum");
    if (frame[4] != 0)
        violation(conn, "compressed flag set");
    if (rawLength != datalen)
        violation(conn, "raw length differs from the payload length");
    if (request.synID < 1 || request.synID > kLastSynID)
        violation(conn, "request number out of range");
    if (!conn.synIDs.add(request.synID))
        violation(conn, "request number " + std::to_string(request.synID) + " written twice");
    // Before the phone check the session cookie is 0.
    if (request.cookie != conn.session.cookie)
        violation(conn, "cookie");
    const uint8_t *payload = frame + kHeader;
    size_t payloadLength = length - kHeader;
    switch (request.packtype) {
    case kTradePackD:
        readPhoneCheck(conn, request, payload, payloadLength);
        break;
    case kTradePackC:
        if (!readBlock(conn, request, payload, payloadLength))
            return request;
        break;
    case kTradePackF:
        readText(conn, request, std::string(reinterpret_cast<const char *>(payload), payloadLength));
        break;
    default:
        violation(conn, "packet type " + std::to_string(int(request.packtype)));
    }
    return request;
}

void TradeGateway::readPhoneCheck(Connection &conn, TradeRequest &request, const uint8_t *payload,
                                  size_t length) {
    request.funcID = kPhoneCheck;
    // 64 bytes: broker 0-19, zero word 20-23, mobile 24-43, key part 44-59, zero word 60-63.
    if (length != 64) {
        violation(conn, "phone check of " + std::to_string(length) + " bytes");
        return;
    }
    request.broker = cString(payload, 20);
    request.mobile = cString(payload + 24, 20);
    // Kept even when the padding is wrong; the phone-check reply derives the key from it.
    std::memcpy(conn.session.keyPart, payload + 44, 16);
    if (readInt32LE(payload + 20) != 0 || readInt32LE(payload + 60) != 0)
        violation(conn, "phone check padding");
}

bool TradeGateway::readBlock(Connection &conn, TradeRequest &request, const uint8_t *payload, size_t length) {
    // At least the digest and one 16-byte block for the head.
    if (length < 32 || length % 16 != 0) {
        violation(conn, "block of " + std::to_string(length) + " bytes");
        return false;
    }
    std::vector<uint8_t> block(length);
    // Deciphered with the session key, all zeros before any phone check.
    dec_aes(payload, length, conn.session.key, 16, block.data());
    uint8_t digest[16];
    md5(block.data() + 16, length - 16, digest);
    if (std::memcmp(digest, block.data(), 16) != 0) {
        violation(conn, "digest");
        return false;
    }
    request.dseq = readInt32LE(block.data() + 16);
    if (request.dseq != conn.session.nextSeq)
        violation(conn, "block sequence " + std::to_string(request.dseq) + ", expected " +
                            std::to_string(conn.session.nextSeq));
    // Follows the received sequence, so one slip is reported once rather than on every later
    // block.
    conn.session.nextSeq = request.dseq + 1;
    int32_t textLength = readInt32LE(block.data() + 21);
    int32_t storedLength = readInt32LE(block.data() + 25);
    if (block[20] != 0)
        violation(conn, "block flags");
    // The client may not send compressed text: its flags must be 0 and both lengths equal.
    if (textLength != storedLength || storedLength < 0 || 29 + size_t(storedLength) > length) {
        violation(conn, "block lengths");
        return false;
    }
    size_t end = 29 + size_t(storedLength);
    // Mirrors sealBlock's layout: the stored text must end in the last 16-byte block and the rest
    // be zeros.
    if ((end + 15) / 16 * 16 != length ||
        std::any_of(block.begin() + long(end), block.end(), [](uint8_t b) { return b != 0; }))
        violation(conn, "fill");
    readText(conn, request,
             std::string(reinterpret_cast<const char *>(block.data()) + 29, size_t(storedLength)));
    return true;
}

void TradeGateway::readText(Connection &conn, TradeRequest &request, const std::string &text) {
    if (!text.empty() && text.back() != '\x01')
        violation(conn, "text without its closing 0x01");
    size_t start = 0;
    while (start < text.size()) {
        // "8=QVN1.0\x0121004=11104\x01" gives pairs (8, "QVN1.0") and (21004, "11104"); a missing
        // closing 0x01 is reported but the last item is still read.
        size_t end = text.find('\x01', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            violation(conn, "item without '='");
        else
            request.pairs.emplace_back(toInt(item.substr(0, eq)), item.substr(eq + 1));
        start = end + 1;
    }
    // Every request must open with the version pair 8 and the function pair 21004.
    if (request.pairs.size() < 2 || request.pairs[0].first != 8 || request.pairs[1].first != 21004) {
        violation(conn, "no version and function pairs");
        return;
    }
    request.funcID = toInt(request.pairs[1].second);
    // Function 10 carries "CTRL1.0", every other "QVN1.0".
    if (request.pairs[0].second != (request.funcID == 10 ? "CTRL1.0" : "QVN1.0"))
        violation(conn,
                  "version " + request.pairs[0].second + " for function " + std::to_string(request.funcID));
    checkSessionPairs(conn, request);
}

void TradeGateway::checkSessionPairs(Connection &conn, const TradeRequest &request) {
    const std::string func = " (function " + std::to_string(request.funcID) + ")";
    // Session pairs belong only in sealed blocks of functions outside kPlainFunctions; elsewhere
    // the trade password 1030 must not appear.
    bool withSession = request.packtype == kTradePackC && !kPlainFunctions.count(request.funcID);
    if (!withSession) {
        if (request.value(1030))
            violation(conn, "trade password outside the session pairs" + func);
        return;
    }
    if (!conn.session.checked)
        violation(conn, "session request before the phone check" + func);
    // Version and function pairs plus the eight session pairs.
    bool inOrder = request.pairs.size() >= 10;
    for (size_t i = 0; inOrder && i < 8; ++i)
        inOrder = request.pairs[2 + i].first == kSessionTags[i];
    if (!inOrder) {
        violation(conn, "session pairs out of order" + func);
        return;
    }
    Session &s = conn.session;
    auto at = [&](size_t i) { return request.pairs[2 + i].second; };
    if (request.funcID == 11100) {
        // The login brings the account, password and branch; the identifiers are not given yet.
        s.guid.clear();
        s.checkCode.clear();
        // Positions 5 to 7 are tags 1005, 1016 and 1030, so the comparison below always matches
        // them for the login; its guid and check code must be empty.
        s.dep = at(5);
        s.customer = at(6);
        s.password = at(7);
        if (request.value(1019) != s.customer)
            violation(conn, "login account differs from the customer pair");
    }
    // "15" for 1205, the login's identifiers for 21010 and 1207, the phone check's mobile for
    // 1203, empty for 9006, then branch, customer and password.
    const std::string expected[] = {"15", s.guid, s.checkCode, s.mobile, "", s.dep, s.customer, s.password};
    for (size_t i = 0; i < 8; ++i)
        if (at(i) != expected[i])
            violation(conn, "session pair " + std::to_string(kSessionTags[i]) + " = '" + at(i) + "'" + func);
}

// --- Answering

std::vector<TradeFault>::iterator TradeGateway::findFault(int funcID) {
    return std::find_if(faults_.begin(), faults_.end(), [funcID](const TradeFault &fault) {
        // A fault with function 0 matches every function; the first match in queue order wins.
        return fault.funcID == 0 || fault.funcID == funcID;
    });
}

std::optional<TradeFault> TradeGateway::takeFault(int funcID) {
    auto it = findFault(funcID);
    if (it == faults_.end())
        return std::nullopt;
    TradeFault fault = *it;
    // times 0 keeps the fault for good; a positive count drops it after that many replies: 2
    // shapes two replies.
    if (it->times > 0 && --it->times == 0)
        faults_.erase(it);
    return fault;
}

TradeRequest TradeGateway::answeredAs(const TradeRequest &request) {
    auto fault = findFault(request.funcID);
    // Only the reply text follows answerAs; the fault is looked up without being used and still
    // taken by the request's own function.
    if (fault == faults_.end() || !fault->answerAs)
        return request;
    TradeRequest other = request;
    other.funcID = *fault->answerAs;
    return other;
}

void TradeGateway::answer(Connection &conn, const TradeRequest &request) {
    std::optional<std::string> text;
    if (request.funcID != kPhoneCheck) {
        text = replyText(conn, answeredAs(request));
        if (!text)
            return;
        std::string day = tradingDay_ ? tradingDay_() : std::string();
        if (size_t head = text->find('\x01');
            !day.empty() && text->starts_with("21004=") && head != std::string::npos)
            text->insert(head + 1, std::to_string(kTradingDayTag) + "=" + day + "\x01");
    }
    std::optional<TradeFault> fault = takeFault(request.funcID);
    // A silent fault swallows the reply but is still counted down.
    if (fault && fault->silent)
        return;
    const TradeFault *f = fault ? &*fault : nullptr;
    // Bytes before, an optional plain frame ahead, the reply, an optional clean repeat and bytes
    // after, all written together so closeAfter and splitAfter count over the whole.
    std::string bytes = f ? f->before : std::string();
    if (f && f->plainAhead)
        bytes += replyFrame(kTradePackF, base::Data::fromString(*f->plainAhead), request.synID,
                            conn.session.cookie)
                     .toString();
    if (request.funcID == kPhoneCheck) {
        bytes += phoneCheckReply(conn, request, f);
        if (f && f->thenReply)
            bytes += phoneCheckReply(conn, request, nullptr);
    } else {
        bytes += shape(conn, request, *text, f);
        if (f && f->thenReply)
            bytes += shape(conn, request, *text, nullptr);
    }
    if (f)
        bytes += f->after;
    write(conn, bytes, f);
}

std::optional<std::string> TradeGateway::replyText(Connection &conn, const TradeRequest &request) {
    auto script = scripts_.find(request.funcID);
    // Scripts come first, ahead of every built-in reply and the login.
    if (script != scripts_.end())
        return script->second(request);
    switch (request.funcID) {
    case 10:
        return pairs("21004=11|");
    case 11100:
        return login(conn, request);
    case 12010:
        return pairs(
            "21004=12011|21000=0|21002=|1021=0|1208=资金帐号|21003=|21002=|1021=3|1208=上海A股东|21003=|");
    case 12056:
        return pairs("21004=12057|21000=0|21002=|1296=021|1006=上海营业部|1005=0101|21003=|");
    case 12058:
        return pairs("21004=12059|21000=0|21002=|1295=021|1296=上海|21003=|");
    case 13008:
        return pairs("21004=13009|32003=1|");
    case 11104:
        return pairs("21004=11105|21000=0|21002=|1028=0|1078=100000.00|1415=1|21003=|");
    case 13028:
        return pairs("21004=13029|");
    case 13054: {
        // Finds the account by the mobile in pair 2002.
        std::string mobile = request.value(2002).value_or("");
        for (const auto &account : accounts_)
            if (account.mobile == mobile)
                return pairs("21004=13055|2007=" + codedCheckNum(account.code, mobile) + "|");
        return pairs(std::string("21004=13054|21008=-1|21009=") + kUnknownMobile + "|");
    }
    case 13056:
        return pairs("21004=13057|1208=ZC|2007=10658888,10659999,10657777|");
    case 13064:
        if (accounts_.empty())
            return pairs(std::string("21004=13064|21008=-1|21009=") + kUnknownMobile + "|");
        return pairs("21004=13065|2002=" + accounts_.front().mobile +
                     "|2007=" + codedCheckNum(accounts_.front().code, accounts_.front().mobile) + "|");
    default:
        // An unknown function gets an error reply under its own number.
        return pairs("21004=" + std::to_string(request.funcID) + "|21008=-1|21009=功能暂不支持|");
    }
}

std::string TradeGateway::codedCheckNum(const std::string &code, const std::string &mobile) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string coded;
    for (size_t k = 0; k < code.size(); ++k) {
        // Each code digit is XORed with the mobile digit in the same place (0 where the mobile is
        // shorter or not a digit) and written as two uppercase hex digits: code "12", mobile "13"
        // give "0001".
        int digit = k < mobile.size() && std::isdigit(uint8_t(mobile[k])) ? mobile[k] - '0' : 0;
        int value = (code[k] - '0') ^ digit;
        coded += kHex[value >> 4 & 15];
        coded += kHex[value & 15];
    }
    return coded;
}

std::string TradeGateway::login(Connection &conn, const TradeRequest &request) {
    Session &s = conn.session;
    std::string account = request.value(1019).value_or("");
    bool known = false;
    for (const auto &a : accounts_)
        known = known || (a.broker == s.broker && a.account == account && a.password == s.password);
    if (!known)
        return pairs(std::string("21004=11100|21008=-1|21009=") + kWrongPassword + "|");
    std::string reply = "21004=11101|21000=0|";
    if (loginIdentifiers_) {
        // Built from the link number, so each link gets its own and later session pairs must
        // repeat them.
        s.guid = "G" + std::to_string(conn.number);
        s.checkCode = "K" + std::to_string(conn.number);
        s.customer = "C" + account;
        s.dep = "0755";
        reply += "21002=|1207=" + s.checkCode + "|21010=" + s.guid + "|1016=" + s.customer +
                 "|1005=" + s.dep + "|21003=|";
    }
    if (loginAccounts_ && loginAccountRows_)
        reply += "21000=1|" + *loginAccountRows_;
    else if (loginAccounts_) {
        reply += "21000=1|";
        for (int type : kHolderTypes)
            reply += "21002=|1021=" + std::to_string(type) + "|1019=" + holderCode(account, type) +
                     "|1394=1|21003=|";
    }
    return pairs(reply + titleRows(request.value(kTitleFunctions)));
}

std::string TradeGateway::phoneCheckReply(Connection &conn, const TradeRequest &request,
                                          const TradeFault *fault) {
    Session &s = conn.session;
    // Set even when the check is refused.
    s.cookie = 0x5100 + conn.number;
    const GatewayAccount *account = nullptr;
    for (const auto &a : accounts_)
        if (a.broker == request.broker && a.mobile == request.mobile)
            account = &a;
    base::Data payload;
    // A set refusal refuses every check, known accounts included.
    if (refusal_ || !account) {
        std::string reason = refusal_.value_or(kUnknownMobile);
        payload = refuseReply(reason);
        if (fault && fault->unterminated)
            payload = payload.subdata(0, payload.length() - 1);
    } else {
        std::vector<uint8_t> key = deriveKey(kNonce, account->code, s.keyPart);
        std::memcpy(s.key, key.data(), 16);
        s.checked = true;
        // The client's first sealed block must carry one past the start sequence the reply sends.
        s.nextSeq = kStartSeq + 1;
        s.broker = request.broker;
        s.mobile = request.mobile;
        // wrongKey enciphers the nonce under another key while the session keeps the real one.
        payload = acceptReply(kNonce, fault && fault->wrongKey ? kOtherKey : s.key, kStartSeq);
    }
    if (fault && fault->payloadBytes)
        payload = payload.subdata(0, std::min(payload.length(), *fault->payloadBytes));
    std::string frame = replyFrame(fault && fault->packtype ? *fault->packtype : char(kTradePackD), payload,
                                   fault && fault->synID ? *fault->synID : request.synID, s.cookie)
                            .toString();
    if (fault && (fault->datalen || fault->badCRC)) {
        // The length is rewritten after the frame is built and the CRC made right, so only the
        // length is wrong unless badCRC.
        if (fault->datalen)
            writeInt32LE(reinterpret_cast<uint8_t *>(frame.data()) + 18, *fault->datalen);
        reseal(frame, fault->badCRC);
    }
    return frame;
}

std::string TradeGateway::shape(Connection &conn, const TradeRequest &request, const std::string &text,
                                const TradeFault *fault) {
    Session &s = conn.session;
    base::Data payload;
    char packtype = fault && fault->packtype ? *fault->packtype : request.packtype;
    // Sealed when the fault forces type C, or the request came as C and the fault does not force
    // F.
    bool sealed =
        packtype == kTradePackF ? false : packtype == kTradePackC || request.packtype == kTradePackC;
    if (sealed) {
        const uint8_t *key = fault && fault->wrongKey ? kOtherKey : s.key;
        // replySeq advances for each sealed reply, the clean repeat after thenReply included.
        payload = sealBlock(text, key, s.replySeq++, compressBlock_);
        if (fault && (fault->storedLength || fault->textLength)) {
            uint8_t *block = payload.mutableBytes();
            // The lengths change inside the plain block, then digest and cipher are redone, so
            // only the lengths disagree with the text.
            dec_aes(block, payload.length(), key, 16, block);
            if (fault->textLength)
                writeInt32LE(block + 21, *fault->textLength);
            if (fault->storedLength)
                writeInt32LE(block + 25, *fault->storedLength);
            md5(block + 16, payload.length() - 16, block);
            enc_aes(block, payload.length(), key, 16, block);
        }
        if (fault && fault->badDigest)
            payload.mutableBytes()[payload.length() - 1] ^= 0x20;
    } else {
        payload = base::Data::fromString(text);
    }
    if (fault && fault->payloadBytes)
        payload = payload.subdata(0, std::min(payload.length(), *fault->payloadBytes));
    int32_t synID = fault && fault->synID ? *fault->synID : request.synID;
    std::string frame;
    if (fault && fault->badZlib) {
        CommPackInfo header;
        // Flagged compressed though the payload was never deflated, with a raw length 16 bytes
        // longer than it.
        header.compressed = 1;
        header.packtype = packtype;
        header.cookie = s.cookie;
        header.synID = synID;
        header.rawLength = int32_t(payload.length() + 16);
        frame = makeTradeFrame(header, payload.bytes(), payload.length()).toString();
    } else {
        frame = replyFrame(packtype, payload, synID, s.cookie, compressFrame_).toString();
    }
    if (fault && (fault->datalen || fault->badCRC)) {
        if (fault->datalen)
            writeInt32LE(reinterpret_cast<uint8_t *>(frame.data()) + 18, *fault->datalen);
        reseal(frame, fault->badCRC);
    }
    return frame;
}

} // namespace peers
