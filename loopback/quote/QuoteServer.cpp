/*
 * Answers the requests of a quote connection from a synthetic market, all under stateMutex_.
 * answer() is the FrameServer handler: it locks, lets the market catch up with the day clock, then
 * switches on the message type to the builders here or to the detail, series and level-2 builders.
 * A quote list or candle whose history is not yet made gets answerLater() and no reply now; a
 * history keeper callback later rebuilds it and sends it with replyLater(). Moving the market
 * clears the cached rankings, and each login stores the rights level2() checks until its
 * connection closes.
 */
#include "loopback/quote/QuoteServer.h"

#include "DataBase/NTDataPageHead.h"
#include "base/Str.h"
#include "loopback/market/QuoteRow.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace peers {

namespace {

// Class 105 lists the boards and adds each row's member-list id. Class 106 lists by codes, and its
// request has no sort field, order or paging.
constexpr int BoardClassID = 105;
constexpr int CodeListClassID = 106;
// Request flags are masked with this, and the masked value is echoed in the list head, so the
// client learns which groups each row actually carries.
constexpr int KnownQuoteGroups = 0x3FFF;
// The group of the fund flows: a board's add up its members' days before, which only this group reads.
constexpr int FundFlowGroup = 0x1000;
constexpr int ServiceCount = 15;
// Class, flags, total and row count before a list reply's rows.
constexpr size_t ListHeadBytes = 8;

// A validity date word: start date in the low half, end date in the high half, each packed as
// year - 2000 in 7 bits, month in 4, day in 5.
uint32_t validityWord(int32_t start, int32_t end) {
    // For year - 2000 of 12, month 3 and day 5: 12 | 3 << 7 | 5 << 11 = 12 + 384 + 10240 = 10636.
    auto pack = [](int32_t date) {
        return uint32_t(date / 10000 - 2000) | uint32_t(date / 100 % 100) << 7 | uint32_t(date % 100) << 11;
    };
    return pack(start) | pack(end) << 16;
}

// One entry of the product class reply. Entries go out in array order, so a branch's child count
// must equal the direct children that follow it in the depth-first array.
struct ProductClass {
    const char *name;
    int value; // class id of a leaf, child count otherwise
    bool hasChildren;
};

// The product class tree, depth first.
const ProductClass ProductClasses[] = {
    {"上海期货", 3, true},    {"铜", 101, false},
    {"铝", 102, false},       {"锌", 103, false},
    {"大连商品", 2, true},    {"大豆", 201, false},
    {"豆粕", 202, false},     {"郑州商品", 2, true},
    {"白糖", 301, false},     {"棉花", 302, false},
    {"上海黄金", 401, false}, {"中金所", 1, true},
    {"金融期货", 2, true},    {"股指期货", QuoteServer::IndexFuturesClassID, false},
    {"国债期货", 502, false},
};
// The entries not nested under another, sent as the root's child count; it must change with
// ProductClasses.
constexpr int ProductRootChildren = 5;

base::Data compressed(const base::Data &plain) {
    // compressBound is zlib's worst case for this input; the buffer is then trimmed to the length
    // compress2 reports.
    uLongf length = compressBound(uLong(plain.length()));
    base::Data out;
    out.resize(length);
    compress2(out.mutableBytes(), &length, plain.bytes(), uLong(plain.length()), Z_BEST_COMPRESSION);
    out.resize(length);
    return out;
}

// Groups go out in ascending bit order and the client reads them in that order, so a group's
// fields and their widths must not move. A bit not set writes nothing.
void writeQuoteGroups(base::Data &out, int flags, const QuoteRow &row) {
    auto ints = [&out](std::initializer_list<int32_t> values) {
        for (int32_t value : values)
            ComAPI::WriteInt(out, value);
    };
    if (flags & 0x0001) {
        // The lot size as a short, then the volume.
        ComAPI::WriteShort(out, MarketFixture::lotShares(row.security));
        ComAPI::WriteInt(out, row.quote.volume);
    }
    if (flags & 0x0002)
        ComAPI::WriteInt(out, row.inner);
    if (flags & 0x0004)
        ComAPI::WriteInt(out, row.lastDeal);
    // Groups 0x0008 to 0x0040 are one short each, in this order.
    for (auto [bit, value] : {std::pair{0x0008, row.liangbi}, std::pair{0x0010, row.huanshou},
                              std::pair{0x0020, row.speed}, std::pair{0x0040, row.weibi}})
        if (flags & bit)
            ComAPI::WriteShort(out, value);
    if (flags & 0x0080)
        ComAPI::WriteByte(out, row.notes);
    if (flags & 0x0100)
        ints({row.pe, row.pb});
    if (flags & 0x0200)
        ints({row.sell1, row.buy1});
    if (flags & 0x0400)
        ints({row.rise7, row.transp7, row.rise30, row.transp30});
    // This group mixes widths: two shorts, three ints, two bytes.
    if (flags & 0x0800) {
        ComAPI::WriteShort(out, row.ddx);
        ComAPI::WriteShort(out, row.ddy);
        ints({row.ddz, row.ddx60, row.ddy60});
        ComAPI::WriteByte(out, row.redDays);
        ComAPI::WriteByte(out, row.redRun);
    }
    if (flags & FundFlowGroup)
        ints({row.fundIn, row.fundOut, row.fundIn5, row.fundOut5, row.fundAmount5, row.fundIn30,
              row.fundOut30, row.fundAmount30});
    if (flags & 0x2000)
        ints({row.yposition, row.ysettlement, row.position, row.settlement});
}

} // namespace

QuoteServer::QuoteServer(uint16_t port, MarketFixture market)
    : FrameServer(port), market_(std::move(market)), navigation_(NavigationInfo::pointingAt(this->port())) {
    // The handler starts only after every member is built.
    start([this](const ReceivedFrame &request) { return answer(request); });
}

QuoteServer::~QuoteServer() {
    // Stops the handler while the members it reads still exist.
    stop();
}

void QuoteServer::addAccount(const std::string &name, const std::string &password, int64_t rights) {
    std::lock_guard lock(stateMutex_);
    // operator[] makes the account if new; an existing watch list is kept.
    Account &account = accounts_[name];
    account.password = password;
    account.rights = rights;
}

void QuoteServer::setLoginResult(std::optional<int> result) {
    std::lock_guard lock(stateMutex_);
    loginResult_ = result;
}

void QuoteServer::setSyncResult(std::optional<int> result) {
    std::lock_guard lock(stateMutex_);
    syncResult_ = result;
}

std::vector<std::string> QuoteServer::watchList(const std::string &name) const {
    std::lock_guard lock(stateMutex_);
    auto it = accounts_.find(name);
    // An unknown name gives an empty list and, unlike setWatchList, makes no account.
    return it == accounts_.end() ? std::vector<std::string>{} : it->second.watchList;
}

void QuoteServer::setWatchList(const std::string &name, std::vector<std::string> codes) {
    std::lock_guard lock(stateMutex_);
    accounts_[name].watchList = std::move(codes);
}

int64_t QuoteServer::lastSessionID() const {
    std::lock_guard lock(stateMutex_);
    return lastSessionID_;
}

void QuoteServer::setNavigation(NavigationInfo info) {
    std::lock_guard lock(stateMutex_);
    navigation_ = std::move(info);
}

void QuoteServer::setBrokers(std::vector<GatewayBroker> brokers) {
    std::lock_guard lock(stateMutex_);
    brokers_ = std::move(brokers);
}

void QuoteServer::setCompressCodeTables(bool compress) {
    std::lock_guard lock(stateMutex_);
    compressCodeTables_ = compress;
}

void QuoteServer::setQuotesDate(int32_t date) {
    std::lock_guard lock(stateMutex_);
    // A new date drops every ranking and has the history follow the market to it.
    market_.setQuotesDate(date);
    rankings_.clear();
    history_.follow(market_);
}

void QuoteServer::prepareHistory() {
    std::lock_guard lock(stateMutex_);
    historyWanted_ = true;
    // With no connection open, making waits for connectionOpened, which historyWanted_ triggers.
    if (openConnections() > 0)
        history_.prepareAll(market_);
}

void QuoteServer::connectionOpened(int /*connection*/) {
    std::lock_guard lock(stateMutex_);
    // Each new connection asks again while historyWanted_ is set.
    if (historyWanted_)
        history_.prepareAll(market_);
}

void QuoteServer::holdHistory(bool held) {
    history_.hold(held);
}

void QuoteServer::holdLists(bool held) {
    history_.holdLists(held);
}

int64_t QuoteServer::listHistoriesMade() const {
    return history_.securitiesMade();
}

size_t QuoteServer::connectionsWithRights() const {
    std::lock_guard lock(stateMutex_);
    return sessionRights_.size();
}

void QuoteServer::connectionClosed(int connection) {
    std::lock_guard lock(stateMutex_);
    // Dropping the rights here means a later connection with the same number starts without any.
    sessionRights_.erase(connection);
}

std::optional<HistoryKeeper::Securities> QuoteServer::historyRead(ByteView request) const {
    // Reads the same head as quoteList: class, masked flags and, except for class 106, the sort
    // field.
    uint32_t pos = 0;
    int classID = uint16_t(ComAPI::ReadShort(request, pos));
    int flags = ComAPI::ReadShort(request, pos) & KnownQuoteGroups;
    int sortField = classID == CodeListClassID ? 0 : uint8_t(ComAPI::ReadByte(request, pos));
    // A board's fund flows add up every member's days; a list by codes reads its few rows' own days
    // as it answers.
    bool boardFlows = classID == CodeListClassID
                          ? (flags & FundFlowGroup) != 0
                          : classID == BoardClassID &&
                                ((flags & FundFlowGroup) || (sortField >= QuoteRow::DayNetFlowSortID &&
                                                             sortField <= QuoteRow::MonthNetFlowSortID));
    // Class 106 never reads its own rows' history. Other classes do when the sort field or a field
    // group needs it.
    bool rows = classID != CodeListClassID &&
                (QuoteRow::sortsByHistory(sortField) || QuoteRow::groupsNeedHistory(flags));
    if (!boardFlows && !rows)
        return std::nullopt;
    HistoryKeeper::Securities read;
    if (rows)
        read = classMembers(classID);
    // Each board's members are appended in turn, so a stock on several boards appears once per
    // board.
    for (const Security &board : boardFlows ? boards() : std::vector<Security>{}) {
        const std::vector<const Security *> &members = classMembers(boardListID(board));
        read.insert(read.end(), members.begin(), members.end());
    }
    return read;
}

// Answers a list once the history it reads is made for the market's date.
void QuoteServer::listOnceHistoryMade(const ReceivedFrame &request, HistoryKeeper::Securities read) {
    // Starts making what the list reads, then waits for it at the current quotes date.
    history_.prepare(market_, read);
    history_.whenReady(market_.quotesDate(), std::move(read),
                       [this, request] { listWhenHistoryMade(request); });
}

// On the keeper's thread: the list once the history is made, or waiting again for the date the
// market moved to meanwhile.
void QuoteServer::listWhenHistoryMade(const ReceivedFrame &request) {
    std::lock_guard lock(stateMutex_);
    // The request is parsed again under the lock because the quotes date may have moved meanwhile;
    // if its history is not ready for the new date, it waits again.
    HistoryKeeper::Securities read = historyRead(request.bytes()).value_or(HistoryKeeper::Securities{});
    if (!history_.ready(market_.quotesDate(), read))
        return listOnceHistoryMade(request, std::move(read));
    // The reply keeps the request's seqID and type, as answer() would have.
    Frame reply{request.seqID, request.type};
    reply.body = quoteList(request.bytes());
    replyLater(request.connection, request.type, reply);
}

void QuoteServer::stepDay(int minutes) {
    std::lock_guard lock(stateMutex_);
    stepLocked(minutes);
}

// The caller holds stateMutex_. Zero or negative minutes change nothing, not even the rankings.
void QuoteServer::stepLocked(int minutes) {
    if (minutes <= 0)
        return;
    // The alarms are watched at every minute passed, not only the last; with none to watch, the
    // market moves to the last minute at once.
    if (alarmBook_.watching()) {
        // One minute at a time, so an alarm met at a minute in between is not passed over.
        for (int i = 0; i < minutes; ++i) {
            market_.step();
            alarmBook_.watch(market_);
        }
    } else {
        market_.step(minutes);
    }
    rankings_.clear();
    history_.follow(market_);
}

void QuoteServer::setMarketMinute(int minute) {
    std::lock_guard lock(stateMutex_);
    market_.setMinute(minute);
    // Alarms are checked once, at the minute set; minutes jumped over are not watched.
    alarmBook_.watch(market_);
    rankings_.clear();
}

void QuoteServer::moveWith(const base::Clock *clock, double secondsPerMinute) {
    std::lock_guard lock(stateMutex_);
    dayClock_ = DayClock(clock, secondsPerMinute);
}

void QuoteServer::catchUpWithClock() {
    // The caller holds stateMutex_. The market steps the minutes dayClock_ reports as due.
    stepLocked(dayClock_.minutesDue());
}

void QuoteServer::setServerTime(int32_t date, int32_t hhmmss) {
    std::lock_guard lock(stateMutex_);
    serverDate_ = date;
    serverTime_ = hhmmss;
}

int32_t QuoteServer::addNews(std::string text) {
    std::lock_guard lock(stateMutex_);
    // Ids rise by one per item. Past MostKeptNews items the lowest id goes, so the 1001st item
    // drops item 1.
    news_[++lastNewsID_] = std::move(text);
    if (news_.size() > MostKeptNews)
        news_.erase(news_.begin());
    return lastNewsID_;
}

void QuoteServer::skipNewsIds(int count) {
    std::lock_guard lock(stateMutex_);
    // The clamp to 0 through INT32_MAX - 1 keeps a negative count from going below 0 and the ++ in
    // addNews from overflowing.
    lastNewsID_ = int32_t(std::clamp<int64_t>(int64_t(lastNewsID_) + count, 0, INT32_MAX - 1));
}

MarketFixture QuoteServer::market() const {
    std::lock_guard lock(stateMutex_);
    return market_;
}

MarketFixture QuoteServer::marketNow() {
    std::lock_guard lock(stateMutex_);
    // Catches up under the lock, so the copy is the market the next request would find.
    catchUpWithClock();
    return market_;
}

void QuoteServer::pushAccountError(int reason) {
    push(accountErrorFrame(reason));
}

void QuoteServer::pushAlarm(uint16_t subType, uint32_t serverValue, const base::Data &payload,
                            uint8_t seqID) {
    push(alarmFrame(seqID, subType, serverValue, payload));
}

Frame QuoteServer::accountErrorFrame(int reason, uint8_t seqID) {
    Frame frame{seqID, AccountErrorType};
    ComAPI::WriteByte(frame.body, reason);
    return frame;
}

Frame QuoteServer::alarmFrame(uint8_t seqID, uint16_t subType, uint32_t serverValue,
                              const base::Data &payload) {
    Frame frame{seqID, AlarmType};
    // Body: a byte 2, the sub-type, a zero short, the payload length as a short, the server value,
    // then the payload.
    ComAPI::WriteByte(frame.body, 2);
    ComAPI::WriteShort(frame.body, subType);
    ComAPI::WriteShort(frame.body, 0);
    ComAPI::WriteShort(frame.body, int32_t(payload.length()));
    ComAPI::WriteInt(frame.body, int32_t(serverValue));
    frame.body.append(payload);
    return frame;
}

std::optional<Frame> QuoteServer::answer(const ReceivedFrame &request) {
    std::lock_guard lock(stateMutex_);
    // Every request, of any type, first moves the market to the minute the clock has reached.
    catchUpWithClock();
    Frame reply{request.seqID, request.type};
    switch (request.type) {
    case HeartBeatType:
        return std::nullopt;
    case ServerAddressType:
        // This server answers 1000 itself, from navigation_, which setNavigation can change.
        return navigation_.reply(request.seqID);
    case AccountLoginType:
        reply.body = login(request);
        break;
    case CodeTableType:
        return codeTable(request);
    case ProductClassType:
        // Root node: a zero short, its name, a zero short, a has-children byte of 1 and its child
        // count. Each entry follows as name, two zero bytes, has-children byte and value.
        ComAPI::WriteShort(reply.body, 0);
        ComAPI::WriteString(reply.body, "商品");
        ComAPI::WriteShort(reply.body, 0);
        ComAPI::WriteByte(reply.body, 1);
        ComAPI::WriteShort(reply.body, ProductRootChildren);
        for (const ProductClass &entry : ProductClasses) {
            ComAPI::WriteString(reply.body, entry.name);
            ComAPI::WriteByte(reply.body, 0);
            ComAPI::WriteByte(reply.body, 0);
            ComAPI::WriteByte(reply.body, entry.hasChildren ? 1 : 0);
            ComAPI::WriteShort(reply.body, entry.value);
        }
        break;
    case BreakingNewsType:
        reply.body = breakingNews(request.bytes());
        break;
    case CandleType:
        // A candle whose members' past days are not drawn is deferred like a list: answerLater()
        // and no reply now.
        if (MembersRead read = memberDaysRead(request.bytes()); !membersDrawn(read)) {
            answerLater();
            chartOnceMembersDrawn(request, read);
            return std::nullopt;
        }
        return candleReply(request);
    case MinLineType:
        return minLineReply(request);
    case ExrightType:
        reply.body = exrightReply(request.bytes());
        break;
    case QuoteListType:
        // A list reading history not yet made for the quotes date is answered later through
        // listWhenHistoryMade. One that reads none, or whose history is ready, is answered now.
        if (auto read = historyRead(request.bytes()); read && !history_.ready(market_.quotesDate(), *read)) {
            answerLater();
            listOnceHistoryMade(request, std::move(*read));
            return std::nullopt;
        }
        reply.body = quoteList(request.bytes());
        break;
    case ServerTimeType:
        reply.body = serverTime();
        break;
    case WatchListSyncType:
        reply.body = syncWatchList(request.bytes());
        break;
    case WebRightsType:
        reply.body = webRights(request.bytes());
        break;
    case BrokerTableType:
        // With no brokers set, the reply body stays empty.
        if (!brokers_.empty())
            reply.body = brokerTableBody(brokers_);
        break;
    case PoolListType:
        reply.body = poolList(request.bytes());
        break;
    case OpenFundListType:
        reply.body = openFundList(request.bytes());
        break;
    case ProductListType:
        reply.body = productList(request.bytes());
        break;
    case AlarmType:
        return alarmReply(request);
    default:
        // Other types try the detail, series and level-2 builders in turn. The first body found
        // wins, and if none has one the type gets an empty reply.
        if (auto body = detailReply(request))
            reply.body = std::move(*body);
        else if (auto series = seriesReply(request))
            reply.body = std::move(*series);
        else if (auto level2 = level2Reply(request))
            reply.body = std::move(*level2);
        break;
    }
    return reply;
}

// Gives 0 for a match, 1 for a name not added and 2 for a wrong password; the caller holds the
// lock.
int QuoteServer::accountCheck(const std::string &name, const std::string &password) const {
    auto it = accounts_.find(name);
    if (it == accounts_.end())
        return 1;
    return it->second.password == password ? 0 : 2;
}

bool QuoteServer::level2(const ReceivedFrame &request) const {
    auto rights = sessionRights_.find(request.connection);
    // A connection that never logged in has no entry, so it gets no level-2.
    return rights != sessionRights_.end() && (rights->second & Level2Right);
}

// Request: Int 0, String "", String name, String password.
base::Data QuoteServer::login(const ReceivedFrame &frame) {
    ByteView request = frame.bytes();
    uint32_t pos = 0;
    ComAPI::ReadInt(request, pos);
    ComAPI::ReadString(request, pos);
    std::string name = ComAPI::ReadString(request, pos);
    std::string password = ComAPI::ReadString(request, pos);
    // A forced result replaces the check, whatever name and password came.
    int result = loginResult_.value_or(accountCheck(name, password));
    // Results 0, 6, 7 and 9 count as accepted; any other refuses.
    bool accepted = result == 0 || result == 6 || result == 7 || result == 9;

    base::Data body;
    ComAPI::WriteByte(body, result);
    if (!accepted) {
        // A refused login still records rights 0, replacing what an earlier login on this
        // connection opened.
        sessionRights_[frame.connection] = 0;
        ComAPI::WriteShort(body, 0);
        ComAPI::WriteShort(body, 0);
        return body;
    }
    auto account = accounts_.find(name);
    // The first accepted login gets 0x10000001, and each later one the next number.
    lastSessionID_ = lastSessionID_ ? lastSessionID_ + 1 : 0x10000001;
    ComAPI::WriteLongLong(body, lastSessionID_);
    // A name not added but accepted by a forced result gets AllRights.
    int64_t rights = account == accounts_.end() ? AllRights : account->second.rights;
    sessionRights_[frame.connection] = rights;
    ComAPI::WriteLongLong(body, rights);
    ComAPI::WriteShort(body, ServiceCount);
    for (int i = 0; i < ServiceCount; ++i)
        ComAPI::WriteInt(body, int32_t(validityWord(20120305, 20301231)));
    ComAPI::WriteShort(body, 0);
    return body;
}

// Request: two bytes of the market prefix, Int checksum held. The reply has the long header: u32
// records size, u32 checksum, u16 count, records. An unchanged table comes back without records.
Frame QuoteServer::codeTable(const ReceivedFrame &request) const {
    ByteView body = request.bytes();
    uint32_t pos = 0;
    char prefix[2] = {};
    ComAPI::ReadData(body, pos, prefix, 2);
    uint32_t held = uint32_t(ComAPI::ReadInt(body, pos));
    std::string_view title(prefix, 2);

    base::Data records = market_.codeTable(title);
    uint32_t crc = MarketFixture::checksum(records);
    auto count = int32_t(market_.codeTableSecurities(title).size());
    Frame reply{request.seqID, CodeTableType};
    // For an unchanged table the checksum still goes out, with zero length, zero count and no
    // records.
    if (held == crc) {
        records = {};
        count = 0;
    } else if (compressCodeTables_ && (request.attribute & CompressedAttribute) && count > 0) {
        reply.attribute = CompressedAttribute;
    }
    // The length written is the plain records' length, before any compression.
    ComAPI::WriteInt(reply.body, int32_t(records.length()));
    ComAPI::WriteInt(reply.body, int32_t(crc));
    ComAPI::WriteShort(reply.body, count);
    reply.body.append(reply.attribute ? compressed(records) : records);
    return reply;
}

// Request: String "test", Short 0, Int id (0: the newest item; above 0: the item before that id,
// ids without an item passed over).
// Reply: Int id, String content; id 0 when there is no such item.
base::Data QuoteServer::breakingNews(ByteView request) const {
    uint32_t pos = 0;
    ComAPI::ReadString(request, pos);
    ComAPI::ReadShort(request, pos);
    int32_t wanted = ComAPI::ReadInt(request, pos);
    // The newest item, or the nearest one below the id asked for.
    auto found = wanted > 0 ? news_.lower_bound(wanted) : news_.end();
    base::Data body;
    // With nothing below, the reply is id 0 and an empty content.
    if (found == news_.begin()) {
        ComAPI::WriteInt(body, 0);
        ComAPI::WriteString(body, "");
    } else {
        --found;
        ComAPI::WriteInt(body, found->first);
        ComAPI::WriteString(body, found->second);
    }
    return body;
}

// Request by class: Short class, Short flags, Byte sort field, Byte order, Short start, Short count.
// By codes: Short 106, Short flags, Short n, n Strings. Class pages are ranked by ranking().
base::Data QuoteServer::quoteList(ByteView request) const {
    uint32_t pos = 0;
    int classID = uint16_t(ComAPI::ReadShort(request, pos));
    int flags = ComAPI::ReadShort(request, pos) & KnownQuoteGroups;
    std::vector<const Security *> rows;
    size_t total = 0;
    if (classID == CodeListClassID) {
        int count = ComAPI::ReadShort(request, pos);
        // Stops early if the request ends before n codes. Unfound codes and the withheld code are
        // skipped, so total counts only rows found.
        for (int i = 0; i < count && pos < request.size(); ++i) {
            std::string code = ComAPI::ReadString(request, pos);
            const Security *security = findAnywhere(code);
            if (security && code != withheldCode_)
                rows.push_back(security);
        }
        total = rows.size();
    } else {
        int sortField = uint8_t(ComAPI::ReadByte(request, pos));
        int order = uint8_t(ComAPI::ReadByte(request, pos));
        // A negative start or count becomes 0.
        size_t start = size_t(std::max<int>(ComAPI::ReadShort(request, pos), 0));
        size_t count = size_t(std::max<int>(ComAPI::ReadShort(request, pos), 0));
        // The ranking is sorted at least through start + count, so the page's rows come from its
        // sorted part.
        const Ranking &ranked = ranking(classID, sortField, order, start + count);
        // total is the whole class, so the client can page; emptyLists_ makes it 0 and the page
        // empty.
        total = emptyLists_ ? 0 : ranked.rows.size();
        for (size_t i = start; i < ranked.sorted && rows.size() < count && !emptyLists_; ++i)
            rows.push_back(ranked.rows[i].security);
    }

    // Rows that would take the body past what a frame's length can say are left for the next page.
    base::Data rowBytes;
    size_t written = 0;
    for (; written < rows.size(); ++written) {
        const Security &security = *rows[written];
        // The row reads history only when a requested group needs it.
        QuoteRow row = QuoteRow::of(market_, security, QuoteRow::groupsNeedHistory(flags));
        if (flags & FundFlowGroup)
            fillBoardFundFlow(row);
        const Quote &quote = row.quote;
        size_t before = rowBytes.length();
        ComAPI::WriteString(rowBytes, security.fullCode());
        ComAPI::WriteString(rowBytes, security.name);
        ComAPI::WriteByte(rowBytes, security.decimal);
        ComAPI::WriteByte(rowBytes, security.type);
        for (int32_t field : {row.previousClose, quote.open, quote.last, quote.high, quote.low, quote.amount})
            ComAPI::WriteInt(rowBytes, field);
        // Board lists add each board's member-list id after the prices.
        if (classID == BoardClassID)
            ComAPI::WriteShort(rowBytes, boardListID(security));
        writeQuoteGroups(rowBytes, flags, row);
        // If the row at index 40 would push the body past MaxBodyLength with the 8-byte head, its
        // bytes are cut. The count sent is then 40, while total is unchanged.
        if (rowBytes.length() + ListHeadBytes > NTDataPageHead::MaxBodyLength) {
            rowBytes.resize(before);
            break;
        }
    }
    base::Data body;
    // Head: class, masked flags, total, then the rows in this page; four shorts, as ListHeadBytes
    // counts.
    ComAPI::WriteShort(body, classID);
    ComAPI::WriteShort(body, flags);
    ComAPI::WriteShort(body, int32_t(total));
    ComAPI::WriteShort(body, int32_t(written));
    body.append(rowBytes);
    return body;
}

// Short year, Byte month, Byte day, Byte hour, Byte minute, Byte second.
base::Data QuoteServer::serverTime() const {
    int32_t date = serverDate_.value_or(market_.quotesDate());
    // A set date, or the close minute, gives serverTime_, which is 150000 unless set. Otherwise
    // minuteTime() is read as hhmm and gets seconds 00: 930 becomes 93000, sent as 9, 30, 0.
    int32_t time = serverDate_ || market_.minute() == MarketFixture::CloseMinute ? serverTime_
                                                                                 : market_.minuteTime() * 100;
    base::Data body;
    ComAPI::WriteShort(body, date / 10000);
    for (int32_t field : {date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100})
        ComAPI::WriteByte(body, field);
    return body;
}

// Request: Byte direction (1 upload, 0 download), String password, String name, and for an upload
// Short n and n codes. Reply: Byte result, and for a download accepted Short n and n codes.
base::Data QuoteServer::syncWatchList(ByteView request) {
    uint32_t pos = 0;
    bool upload = ComAPI::ReadByte(request, pos) == 1;
    std::string password = ComAPI::ReadString(request, pos);
    std::string name = ComAPI::ReadString(request, pos);
    // A forced sync result replaces the account check.
    int result = syncResult_.value_or(accountCheck(name, password));

    base::Data body;
    ComAPI::WriteByte(body, result);
    // A refusal sends only the result byte.
    if (result != 0)
        return body;
    // operator[] makes the account when a forced result accepted an unknown name.
    std::vector<std::string> &stored = accounts_[name].watchList;
    if (upload) {
        int count = ComAPI::ReadShort(request, pos);
        // An upload replaces the whole list, stopping early if the request ends before n codes.
        stored.clear();
        for (int i = 0; i < count && pos < request.size(); ++i)
            stored.push_back(ComAPI::ReadString(request, pos));
        return body;
    }
    ComAPI::WriteShort(body, int32_t(stored.size()));
    for (const std::string &code : stored)
        ComAPI::WriteString(body, code);
    return body;
}

// Request: Byte 2, Short 119, Short 0, Short length, String name, String password. Reply: the same
// sub-header and String user key. The key is made from the account, so that one account always gets
// the same key; the free login (no name) gets a guest key of its own. A wrong password, an unknown
// account or another sub-type gets the empty reply: no key.

} // namespace peers
