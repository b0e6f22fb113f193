#pragma once

#include "base/Clock.h"
#include "loopback/alarms/AlarmBook.h"
#include "loopback/market/MarketFixture.h"
#include "loopback/market/MarketSeries.h"
#include "loopback/quote/BrokerTable.h"
#include "loopback/quote/FrameServer.h"
#include "loopback/quote/HistoryKeeper.h"
#include "loopback/quote/NavigationServer.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace peers {

struct QuoteRow;

// The loopback quote server. It answers the login and start-up messages of a quote connection from
// a synthetic market (`MarketFixture`: the small standard one, or the whole market of about 5,000
// A-shares and every other kind): navigation (1000, listing itself unless told otherwise), account
// login (2936), code tables (2956, zlib-compressed when the request allows it), product classes
// (2937), breaking news (2600), quote lists (2955: each market class its own securities, class 105
// the boards, a board's list id every stock whose boards (2969) name it, sorted on any sortable field, every
// field group filled from `QuoteRow`, pages cut to what a frame can hold), open-fund pages by fund type
// (2331), product pages (2938, the market's index futures among them), server time (2963), watch-list sync
// (2912), the web pages' user key (2972), stock pools (2950: 101–108, 201–206, 301–306), price alarms (3001:
// add, delete, list, modify and the history of fired alarms, per account, watched at every minute the
// market moves to and kept on disk when given a folder) and the broker table (1003, brokers
// whose gateways are loopback trade gateways; an empty reply while none is set). Chart data: candles of every
// period (2944) over a finite history, the day's intraday minutes (2942), bit-coded whenever the request
// accepts it, and ex-rights events (2966). Detail data: base info (2939, funds 2310), the order book of ten
// levels (2940 the first five a side, 2915 levels six to ten, only after a login whose rights include
// level-2), and for level-2 sessions the order queues (2917), minute series (2922–2924) and day series
// (2918–2920, 2928, 2933). Series
// (QuoteServerExtras.cpp): an index's member counts (2206), rise/fall line (2965) and contributions (2929),
// ticks (2970, a future's with open interest), deals (2971), big orders of a stock (2976, its order-size
// rates on command hostile ones) and of a market (2977), the boards of a stock (2969) and the fund series
// (2311–2314), as `series()` makes them. The day moves when stepped or with a clock (`stepDay`, `moveWith`).
// Heartbeats (2925) get no reply; any other request gets an empty reply of its type. It pushes account errors
// (2907) and alarm frames (3001) on command; faults, pushes and the record of requests come from
// `FrameServer`.
class QuoteServer : public FrameServer {
public:
    enum MessageType : uint16_t {
        ServerAddressType = 1000,
        BrokerTableType = 1003,
        BreakingNewsType = 2600,
        AccountErrorType = 2907,
        WatchListSyncType = 2912,
        WebRightsType = 2972,
        HeartBeatType = 2925,
        AccountLoginType = 2936,
        ProductClassType = 2937,
        Level2PanType = 2915,
        FundBaseInfoType = 2310,
        BaseInfoType = 2939,
        DynamicInfoType = 2940,
        MinLineType = 2942,
        CandleType = 2944,
        ExrightType = 2966,
        QuoteListType = 2955,
        PoolListType = 2950,
        OpenFundListType = 2331,
        ProductListType = 2938,
        CodeTableType = 2956,
        ServerTimeType = 2963,
        AlarmType = 3001,
    };
    // The code-table attribute bit of a compressed body (and of a request that accepts one).
    static constexpr uint16_t CompressedAttribute = 4;
    static constexpr int64_t AllRights = 0x7FFF;
    // The rights bit that opens level-2 data.
    static constexpr int64_t Level2Right = 0x0001;
    // The client's mark of a request that accepts a bit-coded chart reply, and of such a reply.
    static constexpr uint16_t CodedAttribute = 2;
    // The bank board's member-list id and code; the other boards' ids follow ten apart.
    static constexpr int BoardID = 101;
    static constexpr const char *BoardCode = "BI000101";
    static constexpr int32_t DayPeriod = 7;
    // The product class whose page (2938) lists the market's index futures ("SF"), three levels deep
    // in the class tree; the quote list (2955) lists them under the same class.
    static constexpr int IndexFuturesClassID = 0xfffd;

    explicit QuoteServer(uint16_t port = 0, MarketFixture market = MarketFixture::standard());
    ~QuoteServer() override;

    // The net fund flow (万) a fund-flow ranking sorts a security by at the current minute: field
    // 17 the day's, 18 five days', 19 thirty days'; nothing for another field.
    std::optional<double> fundFlowSortKey(const Security &security, int field) const;

    // Makes the history the lists' 60-day, 30-day and 5-day figures read, on threads of its own, from
    // the first connection on (at once if one is open), as the stand-alone server does: a server
    // started and stopped with no client (a script reading its first lines) spends nothing on it.
    // From then on it grows at each turn of the day. Without it the first list that needs it starts
    // it. A list that needs it is answered once it is made, while every other request is answered as
    // it comes.
    void prepareHistory();
    // While held, a history made is not handed out: lists that need it wait, as on a cold start.
    void holdHistory(bool held);
    // While held, the lists' history is not made: the lists wait while the charts' is drawn.
    void holdLists(bool held);
    // How many securities' list histories were made so far.
    int64_t listHistoriesMade() const;
    // The connections whose login rights the server keeps: those open that logged in.
    size_t connectionsWithRights() const;

    // A login or sync under a name not added is refused with result 1, one with a wrong password
    // with result 2.
    void addAccount(const std::string &name, const std::string &password, int64_t rights = AllRights);
    // Forces the result byte of the login (2936) or sync (2912) replies; nothing: the account check.
    void setLoginResult(std::optional<int> result);
    void setSyncResult(std::optional<int> result);
    std::vector<std::string> watchList(const std::string &name) const;
    void setWatchList(const std::string &name, std::vector<std::string> codes);
    // The session id of the last accepted login; 0 before any.
    int64_t lastSessionID() const;

    // The brokers of the broker table.
    void setBrokers(std::vector<GatewayBroker> brokers);
    // What this server answers to message 1000 itself.
    void setNavigation(NavigationInfo info);
    // When off, code tables go out plain even to requests that accept compressed ones.
    void setCompressCodeTables(bool compress);
    // The date of the newest day candle; the server date follows it unless set apart.
    void setQuotesDate(int32_t date);
    // Moves the day on by `minutes` trading minutes (from the close to the next day's open): prices,
    // volumes, ticks, minutes, books, rankings and board figures move together. The server time
    // follows the market's minute unless set apart.
    void stepDay(int minutes = 1);
    // Puts the day at a trading minute (0 the open, MarketFixture::CloseMinute the close).
    void setMarketMinute(int minute);
    // From now on the day moves one trading minute per `secondsPerMinute` of `clock`: before each
    // reply the market catches up with the time passed. A test hands its virtual clock; the
    // stand-alone server the real one. Nothing stops it.
    void moveWith(const base::Clock *clock, double secondsPerMinute);
    void setServerTime(int32_t date, int32_t hhmmss);
    // What the web pages' user key request (2972) gets: the key of the account asked for (a key
    // holding "&" and a blank, as real keys may), a reply of another sub-type, or an empty reply.
    enum class UserKeyReply { Key, OtherSubType, Empty };
    void setUserKeyReply(UserKeyReply reply);
    // Lists by code (class 106) leave this code out, as a server without its quote does; empty:
    // none.
    void withholdCode(std::string code);
    // While on, every list by class (2955) answers no rows and a total of 0, as on a day the
    // server has no rankings; lists by code still answer.
    void setEmptyLists(bool empty);
    // From now on every stock's big-order reply (2976) carries these order-size rates in place of
    // its day's own: buy medium, large and extra-large, then sell the same, each in 1/10,000 of the
    // day's volume, as a hostile server may send them (past 10,000, summing past it, below 0).
    // Nothing: the day's own again.
    using OrderSizeRates = std::array<int16_t, 6>;
    void setOrderSizeRates(std::optional<OrderSizeRates> rates);
    // Adds the newest breaking-news item and answers its id (1 for the first). Only the newest
    // MostKeptNews items are kept: a live server adds one a minute, and a reader pages back far fewer.
    static constexpr size_t MostKeptNews = 1000;
    int32_t addNews(std::string text);
    // Leaves the next `count` ids without an item, as a server that withdrew some does: a request
    // for the item before an id gets the nearest one below the gap.
    void skipNewsIds(int count);
    MarketFixture market() const;
    // The market as the next request finds it: caught up with the clock the day moves with, so that
    // a day kept while no client asks is the one the server stands on.
    MarketFixture marketNow();
    // The series the server answers with; it resolves codes through this server while it lives.
    MarketSeries series() const;

    // Price alarms per account, watched at every minute the market moves to (loopback/alarms/AlarmBook.h).
    using Alarm = peers::Alarm;
    using FiredAlarm = peers::FiredAlarm;
    std::vector<Alarm> alarms(const std::string &name) const;
    // The account's fired alarms, newest first.
    std::vector<FiredAlarm> alarmHistory(const std::string &name) const;
    // Keeps the alarms of every account in `folder` from now on, reading those kept there first (in
    // place of any the server holds); false when the folder cannot be made. Without it they live as
    // long as the server.
    bool keepAlarmsIn(const std::string &folder);
    // The next alarm reply of that sub-type carries `result` (1 with `message`) whatever it asks;
    // result 1 refuses as every refusal does, the history's with the status 0 before the reason.
    void failNextAlarm(int subType, int result, std::string message = "");
    // The next alarm request of that sub-type is not acted on and is answered as `replySubType`:
    // 313 (an error notice: a code and a message) or 309 (must re-verify: no body).
    void answerNextAlarmAs(int subType, uint16_t replySubType);
    // The next alarm request of that sub-type is answered with `body` behind the sub-header (a
    // reply misshapen as no fault of the framing can make it), after it was acted on when `done`.
    void answerNextAlarmWith(int subType, base::Data body, bool done = false);

    void pushAccountError(int reason);
    void pushAlarm(uint16_t subType, uint32_t serverValue, const base::Data &payload = {}, uint8_t seqID = 0);
    // The same frames, for faults that write them together with a reply.
    static Frame accountErrorFrame(int reason, uint8_t seqID = 0);
    static Frame alarmFrame(uint8_t seqID, uint16_t subType, uint32_t serverValue,
                            const base::Data &payload = {});

private:
    struct Account {
        std::string password;
        int64_t rights = AllRights;
        std::vector<std::string> watchList;
    };

    std::optional<Frame> answer(const ReceivedFrame &request);
    void connectionOpened(int connection) override;
    void connectionClosed(int connection) override;
    // The securities whose history a list request reads (by its sort field or its field groups);
    // nothing for one that reads none. While that is not made for the quotes date, the list is
    // answered once it is, off the answering thread.
    std::optional<HistoryKeeper::Securities> historyRead(ByteView request) const;
    void listOnceHistoryMade(const ReceivedFrame &request, HistoryKeeper::Securities read);
    void listWhenHistoryMade(const ReceivedFrame &request);
    // The index or board a candle request asks for and how many of the newest past days' member
    // minutes it reads (none: a security without members, or a chart that reads none). While those
    // are not drawn, the chart is answered once they are, off the answering thread, as the history
    // keeper draws them, its own first (QuoteServerCharts.cpp).
    struct MembersRead {
        const Security *composite = nullptr;
        int days = 0;
    };
    MembersRead memberDaysRead(ByteView request) const;
    bool membersDrawn(const MembersRead &read) const;
    void chartOnceMembersDrawn(const ReceivedFrame &request, const MembersRead &read);
    void chartWhenMembersDrawn(const ReceivedFrame &request);
    void stepLocked(int minutes);
    void catchUpWithClock();
    int accountCheck(const std::string &name, const std::string &password) const;
    base::Data login(const ReceivedFrame &frame);
    // Whether the connection the request came on logged in with level-2 rights.
    bool level2(const ReceivedFrame &request) const;
    Frame codeTable(const ReceivedFrame &request) const;
    base::Data breakingNews(ByteView request) const;
    // Chart replies (QuoteServerCharts.cpp).
    Frame candleReply(const ReceivedFrame &request) const;
    Frame minLineReply(const ReceivedFrame &request) const;
    base::Data exrightReply(ByteView request) const;
    // A security of the market or one of the few outside its code tables (QuoteServerDetail.cpp).
    const Security *findAnywhere(std::string_view code) const;
    // Per-security replies (QuoteServerDetail.cpp); nothing for other types.
    std::optional<base::Data> detailReply(const ReceivedFrame &request) const;
    // Series replies (QuoteServerExtras.cpp); nothing for other types.
    MarketSeries makeSeries() const;
    std::optional<base::Data> seriesReply(const ReceivedFrame &request) const;
    // Level-2 queues, minute and day series (QuoteServerLevel2.cpp); nothing for other types.
    std::optional<base::Data> level2Reply(const ReceivedFrame &request) const;
    base::Data quoteList(ByteView request) const;
    base::Data serverTime() const;
    base::Data syncWatchList(ByteView request);
    // The user key (QuoteServerHome.cpp).
    base::Data webRights(ByteView request) const;
    // The boards that class 105 lists, the member-list id of a board, and the securities the
    // shell asks for outside the code tables (QuoteServerBoards.cpp).
    static std::vector<Security> boards();
    static int boardListID(const Security &board);
    static const Security *shellSecurity(std::string_view code);
    // The boards' fund flows, their members' added up, and the net flows lists sort by (fields 17,
    // 18, 19: the day, five and thirty days), for boards and other securities alike
    // (QuoteServerFundFlow.cpp).
    struct BoardFlows {
        int32_t date = 0, minute = -1;
        // In, out and amount (万) of the day, five days and thirty days.
        std::array<int64_t, 3> day{}, week{}, month{};
    };
    void fillBoardFundFlow(QuoteRow &row) const;
    const BoardFlows *boardFlows(const Security &board) const;
    void addUpPastFlows() const;
    // A class's members as ranked by one field and order: the first `sorted` in order, the rest in
    // no particular order.
    struct Ranked {
        double key = 0;
        const Security *security = nullptr;
    };
    struct Ranking {
        std::vector<Ranked> rows;
        size_t sorted = 0;
    };
    // The securities of a list class, and their ranking in order at least up to `upTo`
    // (QuoteServerLists.cpp).
    const std::vector<const Security *> &classMembers(int classID) const;
    const Ranking &ranking(int classID, int sortField, int order, size_t upTo) const;
    // Open-fund pages by fund type (2331) and product pages by class (2938).
    base::Data openFundList(ByteView request) const;
    base::Data productList(ByteView request) const;
    // Stock pools and alarms (QuoteServerAlarms.cpp).
    base::Data poolList(ByteView request) const;
    Frame alarmReply(const ReceivedFrame &request);
    base::Data alarmBody(int subType, const std::string &name, ByteView request, uint32_t pos);

    mutable std::mutex stateMutex_;
    MarketFixture market_;
    NavigationInfo navigation_;
    std::map<std::string, Account> accounts_;
    std::optional<int> loginResult_;
    std::optional<int> syncResult_;
    int64_t lastSessionID_ = 0;
    // The rights of each connection's last login: a login on one connection opens nothing on another.
    std::unordered_map<int, int64_t> sessionRights_;
    bool compressCodeTables_ = true;
    std::optional<int32_t> serverDate_;
    int32_t serverTime_ = 150000;
    // Breaking news by id, and the id of the newest (or of the last one skipped).
    std::map<int32_t, std::string> news_;
    int32_t lastNewsID_ = 0;
    std::vector<GatewayBroker> brokers_;
    std::map<int, std::pair<int, std::string>> alarmFailures_;
    std::map<int, uint16_t> alarmReplacements_;
    std::map<int, std::pair<base::Data, bool>> alarmBodies_;
    UserKeyReply userKeyReply_ = UserKeyReply::Key;
    std::string withheldCode_;
    std::optional<OrderSizeRates> orderSizeRates_;
    uint32_t alarmServerValue_ = 0;
    AlarmBook alarmBook_;
    // Class members by class, and rankings by (class, sort field, ascending), dropped whenever the
    // market moves.
    mutable std::map<int, std::vector<const Security *>> members_;
    mutable std::map<std::tuple<int, int, bool>, Ranking> rankings_;
    // Each board's flows at the market's minute, and those of the days before its quotes date.
    mutable std::map<std::string, BoardFlows> boardFlows_, pastBoardFlows_;
    mutable int32_t pastFlowsDate_ = 0;
    std::atomic<bool> emptyLists_ = false;
    DayClock dayClock_;
    bool historyWanted_ = false; // prepareHistory() was called: made from the first connection on
    // Last, so that its thread stops before what its replies read goes.
    HistoryKeeper history_;
};

} // namespace peers
