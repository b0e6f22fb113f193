#pragma once

#include "base/Clock.h"
#include "base/Data.h"
#include "loopback/market/TradeTotals.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace peers {

class DayRecords;
struct DaySoFar;
struct MemberTotals;
class ModelDay;

struct Security {
    std::string market; // "SH", "SZ"
    std::string code;   // exchange code without the market prefix
    std::string name;
    std::string pinyin; // initials the search keypad matches
    int type = 1;       // 0 index, 1 stock, 2 exchange fund, 3 bond, 4 currency pair, 7 future
    int decimal = 2;
    // The base price, scaled by 10^decimal: the made-up prices of every day lie around it. The
    // previous close of a day is the close of the day before (`MarketFixture::previousClose`).
    int32_t closePrice = 0;
    // Not traded on the quotes date: no quote, no minutes. A market keeps such a security suspended
    // from the first quotes date it stood at on (MarketFixture::suspendedOn).
    bool suspended = false;

    std::string fullCode() const { return market + code; }
    // The full code in the eight bytes of a number, which the market's stores look a security up
    // under as often as a minute of its day is drawn: exact for the codes a market lists (two
    // letters and at most six characters), any other one's hash with the top bit set.
    uint64_t packedCode() const;
};

// The day's quote of a security, prices scaled like its base price.
struct Quote {
    int32_t open = 0;
    int32_t last = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t volume = 0; // 手
    int32_t amount = 0; // 万
};

struct Candle {
    int32_t time = 0; // yyyymmdd
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    int32_t volume = 0;
    int32_t amount = 0;
};

// A volume and an amount added up over several securities: an index's or a board's members'.
struct TradedSum {
    int64_t volume = 0; // 手
    int64_t amount = 0; // 万: the securities' own amounts added up
};

// One ex-rights event; quantities and money per share × 10,000.
struct ExrightEvent {
    int32_t date = 0;
    int32_t give = 0;
    int32_t pei = 0;
    int32_t peiPrice = 0;
    int32_t profit = 0;
};

// One minute of the day's intraday chart.
struct MinutePoint {
    int32_t time = 0; // HHMM
    int32_t price = 0;
    int32_t totalVol = 0;
    int32_t ave = 0;
};

// The prices of a day's trading minutes: from the open to the close through a knot every 20
// minutes, wandering within the day's range and touching its high and its low. A security the
// market model draws (MarketModel.h) takes its knots from the model, so that an index is the mean
// of its members at every minute.
class DayPath {
public:
    DayPath(const Security &security, const Candle &day);
    int32_t price(int slot) const;

private:
    DayPath() = default;
    // The same path with every minute's price read out at once: an adjusted day's prices.
    static DayPath everyMinute(const Security &security, const Candle &day);
    static constexpr size_t Segments = 12;
    static constexpr int SegmentMinutes = 20;
    std::array<int32_t, Segments + 1> knots_{};
    std::shared_ptr<const ModelDay> model_; // when the model draws the prices
    std::vector<int32_t> prices_;           // every minute's, once worked out or adjusted for ex-rights
};

// The market the loopback quote server serves: real Shanghai and Shenzhen securities with their
// names, plus generated ones, and quotes and day candles made up from the code and the day, the
// same on every run. The day moves minute by minute along each security's intraday path: quotes,
// minutes, minute candles and today's candle are those of the current minute (the close unless set
// or stepped). Each day's previous close is the close of the last weekday before it that the security
// traded, and no price of the day passes the limits that close sets. Copies share the securities, so a
// copy is cheap.
class MarketFixture {
public:
    enum Kind : int {
        IndexType = 0,
        StockType = 1,
        FundType = 2,
        BondType = 3,
        CurrencyType = 4,
        FutureType = 7
    };
    // Trading minutes of a day: 09:30–11:30 and 13:01–15:00.
    static constexpr int MinutesPerDay = 241;
    static constexpr int CloseMinute = MinutesPerDay - 1;
    // The trading minutes a quote's rise speed (涨速) looks back.
    static constexpr int SpeedMinutes = 5;

    // Market prefixes in the order of the code-table market ids (id = position + 1).
    static constexpr std::array<std::string_view, 11> Markets = {"SH", "SZ", "HK", "IX", "OF", "BI",
                                                                 "SF", "SC", "ZC", "DC", "SG"};
    static constexpr int32_t DefaultQuotesDate = 20121207;
    // The first day with candles: history is finite, so that paging back ends.
    static constexpr int32_t DefaultHistoryStart = 20080102;
    // Minute candles are kept for this many trading days up to the quotes date: the quotes date and
    // the 50 days before it, which hold the 200 candles of 60 minutes a chart asks for at any minute.
    static constexpr int MinuteHistoryDays = 51;
    // An index's or a board's members' sums at the close are kept for this many days up to the quotes
    // date as the market lives them (keptCloseDays).
    static constexpr int KeptCloseDays = 5;

    // The real securities and `generated` made-up stocks in each of Shanghai and Shenzhen.
    static MarketFixture standard(int generated = 20);
    // The whole market: about 5,000 A-shares of Shanghai, Shenzhen and the growth board with made-up
    // names (their pinyin initials as the search matches them), B-shares, bonds, exchange funds,
    // boards, Hong Kong, world indexes, index futures and currency pairs. The same seed gives the
    // same market; without a seed, the market of the seed the process serves
    // (`MarketModel::serveSeed`).
    static MarketFixture whole();
    static MarketFixture whole(uint32_t seed);
    // The securities of `whole()`, without a market made of them and its day drawn.
    static const std::vector<Security> &wholeListing();
    // The whole market of the served seed made anew standing at a minute of `date`, its quotes made
    // once there: what a server process starting on that day serves.
    static MarketFixture wholeAt(int32_t date, int minute);
    // The board indexes ("BI"), one per industry, the bank board first; the whole market lists them
    // in its code tables.
    static std::vector<Security> boards();
    // The position among `boards()` of the industry an A-share's business is in: a real share's by
    // what it is, a generated one's by the business word its name ends in (医药 or 制药 医药板块,
    // 软件 or 科技 计算机板块 …), one whose name says none (股份, 控股, 实业) spread by its code over
    // the boards but the banks'. Nothing for any other security.
    static std::optional<size_t> industryOf(const Security &stock);
    // The open-end funds of the fund pages ("OF"), FundsPerType of each fund type from 0 to
    // MoneyFundType (1 stock, 2 bond, 3 mixed, 5 money-market funds), made up from the type and the
    // row, the same on every run; the first stock fund is "110022" and the first money-market fund
    // "000009". A fund's kind is its fund type, as the fund detail reads it. They stand outside the
    // listing: no class lists them, only the fund pages do; a market that holds them (the whole
    // market does) has them in its "OF" code table.
    static constexpr int FundsPerType = 45;
    static constexpr int MoneyFundType = 5;
    static const std::vector<Security> &funds();
    // Whether a security is one of those funds, which are bought and redeemed at their net value
    // rather than traded: their fund type says nothing of a listed security's kind.
    static bool isFund(const Security &security) { return security.market == "OF"; }
    // Fund `row` of a fund type's page; nothing outside the types and rows above.
    static const Security *fund(int fundType, int row);
    // A fund by its full code, such as "OF110022"; nothing for any other code.
    static const Security *findFund(std::string_view fullCode);
    // A currency pair of the whole market by its full code, such as "FEUSDCNY"; nothing for another.
    static const Security *currencyPair(std::string_view fullCode);
    // A fund's figures on a weekday, at its decimals: an open-end fund's unit net value and its
    // accumulated value (the unit value with the dividends it paid, a quarter of its base value); a
    // money-market fund's income per 10,000 shares and its seven-day yield (the mean income of the
    // seven days up to the date over a year, percent × 10,000). The one series its page row, its value
    // chart, its day candles and its quote read. A fund moves as its kind does: a stock fund (精选,
    // 成长) with nine tenths of the 沪深300's moves, a mixed one with six, a guaranteed one (保本) with a
    // fifth and a bond fund with a twentieth, the bond and guaranteed funds gaining their coupons over
    // the years, each with a few tenths of a percent a day of its own (a bond fund's hundredths); a
    // money-market fund's income drifts slowly about its base, with up to a percent a day of its own.
    struct FundDay {
        int32_t value = 0, second = 0;
    };
    static FundDay fundDay(const Security &fund, int32_t date);
    MarketFixture(std::vector<Security> securities, int32_t quotesDate, int minute = CloseMinute);
    // The members' volume, amount and circulating shares of each index and board at the current
    // minute (MarketModel.h): an index's or a board's quote, its trades and today's candle are its
    // members' sums.
    const MemberTotals &memberTotals() const;
    // The members' volume and amount of an index or a board through each minute of a day: of the
    // quotes date up to the current minute, added up once as the market reaches each minute; of one
    // of the days before it that minute candles are kept for, through its close from each member's
    // trades of that day, made once and kept while the day is among them. Empty for a security
    // without members and for any other day. Its intraday minutes, its minute candles and the day
    // candles of those days are these.
    std::vector<TradedSum> memberMinutes(const Security &index, int32_t date) const;
    // The 大单 and 特大单 an index's or a board's listed members bought less those they sold, through
    // each minute of the quotes date up to the current one, which its minute DDX reads. Added up
    // with those minutes, and in a smaller market too, as its day's figures are its listed members'
    // in any market (memberTotals). Empty for a security without members.
    std::vector<int64_t> memberBigNets(const Security &index) const;
    // The days whose indexes' and boards' closing sums are kept (for tests: never more than
    // KeptCloseDays).
    size_t keptCloseDays() const;
    // Makes those of one index or board (every one for none) for the day `newest` weekdays before the
    // weekday before the quotes date (0: that weekday), among the days minute candles are kept for,
    // where not made yet: each member's day drawn once for all the asked ones it belongs to, so that
    // a chart asked later finds them made. A chart waits for its own composite's days alone.
    void drawPastMemberDay(int newest, const Security *composite = nullptr) const;
    // The same for every index and board and every one of those days, the newest first.
    void drawPastMemberMinutes() const;
    // How many of the newest days before the quotes date the minute candles `candles()` gives for
    // that request read their members' minutes from: 0 for a security without members.
    int pastMemberDaysRead(const Security &security, int ktype, int32_t before, int count) const;

    const std::vector<Security> &securities() const { return listing_->securities; }
    std::vector<Security> market(std::string_view prefix) const;
    // A full code such as "SH600000"; nothing for an unknown one.
    const Security *find(std::string_view fullCode) const;

    int32_t quotesDate() const { return quotesDate_; }
    // Another quotes date; one before the first the market stood at moves its suspensions' start there.
    void setQuotesDate(int32_t date);
    int32_t historyStart() const { return historyStart_; }
    void setHistoryStart(int32_t date);

    // The securities of a market's code table: the market's own, and for "OF" the funds when it holds
    // them.
    std::vector<Security> codeTableSecurities(std::string_view prefix) const;
    bool holdsFunds() const { return holdsFunds_; }
    void setHoldsFunds(bool holds) { holdsFunds_ = holds; }
    // A market's code-table records as the code-table reply carries them (code, name, pinyin
    // strings each), and the checksum of those bytes, never 0 (0 is the client's "no table").
    base::Data codeTable(std::string_view prefix) const;
    static uint32_t checksum(const base::Data &records);

    // A number made from a text and a salt (a day, an index), the same on every run: the source of
    // every made-up value of the market.
    static uint32_t noise(std::string_view text, int32_t salt);
    // 10^decimal: what a price of `decimal` decimals is scaled by.
    static int32_t priceScale(int decimal);
    // The units in one 手: an exchange bond's is ten bonds of 100元 face, any other's 100 shares.
    static int32_t lotShares(const Security &security);
    // An index future's contract multiplier: the 元 one contract gains on a point of its price (300 for
    // the 沪深300 contracts); 0 for any other security.
    static int32_t contractMultiplier(const Security &security);

    // The trading minute the day stands at (0 the open's minute, CloseMinute the close), its time
    // (HHMM), and moving it. A step moves one minute on; from the close it opens the next weekday.
    // Several steps at once make the quotes of the last minute only.
    int minute() const { return minute_; }
    int32_t minuteTime() const;
    // The time (HHMM) of a trading minute, and the trading minute of a time; nothing for a time no
    // trading minute has (12:00, 13:00, 09:29, 10:61).
    static int32_t timeOfMinute(int minute);
    static std::optional<int> minuteAtTime(int32_t hhmm);
    void setMinute(int minute);
    void step(int minutes = 1);

    // Whether a security is suspended on a date: a suspended one has not traded since the first quotes
    // date the market stood at (the default day when that is earlier), and stays suspended as the day
    // turns. Its history has no candle for those dates, and what reads past days (昨收, 量比's five
    // days, week and month candles, the list rows' past days, DDX and fund flows) reads the days it
    // traded.
    bool suspendedOn(const Security &security, int32_t date) const;

    Quote quote(const Security &security) const;
    // The quotes date's previous close (昨收): the close of the last weekday before it that the
    // security traded, as the history serves it, with an ex-rights event of the quotes date taken
    // off; a security's base price when the history has no such day.
    int32_t previousClose(const Security &security) const;
    // The day's price limits (涨停, 跌停): a previous close × 1.1 and × 0.9, each rounded half up to
    // the price's tick. No price of a day passes those of its previous close.
    struct PriceLimits {
        int32_t up = 0;
        int32_t down = 0;
    };
    static PriceLimits limitsOf(int32_t previousClose);
    // The trading day after a date: the next weekday.
    static int32_t weekdayAfter(int32_t date);
    // Whether a yyyymmdd number is a day the market can stand on: a real calendar date of the years
    // a market date can hold (1990–9999) that is a weekday. 20121232, 20120230 and a Saturday are not.
    static bool isTradingDate(int32_t date);
    PriceLimits limits(const Security &security) const;
    // The whole day's candle of a date, whatever the minute: the volume and amount of a share's, fund's
    // or bond's day are those its record of trades adds up to (DayRecord.h).
    static Candle dayCandle(const Security &security, int32_t date);
    // That candle before its trades are added up: a share's, fund's or bond's amount is still a rough
    // one, which its trades then give exactly. Enough to draw the trades from. Without `wholeRange`, a
    // model day's high and low reach only as far as its open and close (ModelDay::ends).
    static Candle drawnDayCandle(const Security &security, int32_t date, bool wholeRange = true);
    // That candle's volume alone, which needs no drawing of the day's trades.
    static int32_t dayVolume(const Security &security, int32_t date);
    // The records of the day's trades of the market's securities, shared by its copies (DayRecord.h).
    DayRecords &records() const { return *records_; }
    // A security's day at the market's minute: the totals of its trades so far (none while
    // suspended), the volume of the five weekdays traded before (量比's base) and its price SpeedMinutes
    // before (涨速's). A move to a minute before the close makes them with the listed securities'
    // quotes, so that a list's rows read them together; at the close, where a quote needs the day
    // candle alone, they are read from the records when asked for.
    TradeTotals traded(const Security &security) const;
    int64_t fiveDayVolume(const Security &security) const;
    int32_t speedBase(const Security &security) const;
    // Up to `count` day candles on the weekdays the security traded from the history start, oldest
    // first, ending at the quotes date, or on the last weekday before `before` when that is above 0.
    // Prices before an ex-rights event show its gap.
    std::vector<Candle> dayCandles(const Security &security, int32_t before, int count) const;
    // The last `count` weekdays of the history before a date, oldest first.
    std::vector<int32_t> weekdaysBefore(int32_t before, int count) const;
    // The same for week (8) and month (9) candles built from the days, each dated by its last day,
    // and for minute candles (1–6) of the last few days, each dated by the packed time of its end:
    // those of several minutes end on the session's marks, none across the lunch break.
    std::vector<Candle> candles(const Security &security, int ktype, int32_t before, int count) const;
    // The quotes date's intraday minutes up to the current one: at the close 241 of them,
    // 09:30–11:30 and 13:01–15:00. The last one's price and total volume are the quote's.
    std::vector<MinutePoint> minutes(const Security &security) const;
    // The ex-rights events of a security, oldest first (a few stocks have them).
    static std::vector<ExrightEvent> exrights(const Security &security);
    // A price the model made for a date as that day traded it: each ex-rights event after the date
    // undone, so that it shows the event's gap.
    static int32_t tradedPrice(const Security &security, int32_t date, int32_t price);

private:
    struct Listing {
        std::vector<Security> securities;
        std::unordered_map<std::string, size_t> byCode;
        // Whether it lists every share the indexes' days are summed over (the whole market served
        // does): only then are its indexes' and boards' minutes its listed members' sums. A smaller
        // market's indexes keep the whole market's day, spread over the minutes, so that today and
        // their history agree.
        bool composites = false;
    };
    struct MemberSums;
    // What the day holds for a listed security, kept until the market moves.
    struct SecurityDay {
        Quote quote;
        int32_t previousClose = 0;
    };
    // What a move to a minute before the close made with a listed security's quote (see traded()),
    // none for a suspended one: kept apart from the quotes, which a ranking reads all of.
    struct MovedDay {
        TradeTotals traded;
        int64_t fiveDays = 0;
        int32_t speedBase = 0;
    };
    const MovedDay *movedDay(const Security &security) const;
    int64_t recordedFiveDayVolume(const Security &security) const;
    // The date before which a security's history of trades runs: the quotes date, or the start of
    // its suspension.
    int32_t tradedUntil(const Security &security) const;
    // Today through the current minute: its candle so far and the trades that made it (none at the
    // close, whose candle is the whole day's); zeros for a suspended security.
    DaySoFar today(const Security &security) const;
    Candle todayCandle(const Security &security) const;
    static Quote quoteOf(const Candle &today);
    int32_t computePreviousClose(const Security &security) const;
    std::optional<size_t> positionOf(const Security &security) const;
    void refreshQuotes();
    // Adds up the members' minutes of the quotes date through `through` where not done yet.
    void addMemberMinutes(int through) const;
    // Keeps the members' sums of each index and board at the close of the quotes date, which its
    // day candle shows after the day turns, and drops those of days no longer among the last
    // KeptCloseDays.
    void keepMemberCloses() const;
    // Whether a date is one of the days before the quotes date that minute candles are kept for.
    bool inMinuteHistory(int32_t date) const;
    // A past day's candle as served: an index's or a board's day with its members' sums at its close,
    // kept when the market stood there, else as the kept history of their amounts holds them (their
    // own trades', MemberHistory.h), else on a day among those minute candles are kept for made from
    // its members' trades of that day.
    Candle servedDayCandle(const Security &security, int32_t date) const;
    // An index's or a board's members' minutes on a day before the quotes date that minute candles
    // are kept for, made when first asked for; empty for any other day.
    std::vector<TradedSum> pastMemberMinutes(const Security &index, int32_t date) const;
    // The same for several on a day among those (in their order), the ones not made yet drawn
    // together.
    std::vector<std::vector<TradedSum>> pastMemberMinutes(const std::vector<const Security *> &indexes,
                                                          int32_t date) const;
    // The days before the quotes date whose minute candles are kept.
    std::vector<int32_t> pastMinuteDays() const;
    // The days a security's minute candles are served for, oldest first: the last MinuteHistoryDays
    // weekdays up to the quotes date that it traded.
    std::vector<int32_t> minuteDays(const Security &security) const;
    // Whether an index's or a board's minutes are its listed members' sums.
    bool sumsMembers(const Security &security) const;

    static MarketFixture makeWhole(uint32_t seed, int32_t date = DefaultQuotesDate, int minute = CloseMinute);

    std::shared_ptr<const Listing> listing_;
    std::shared_ptr<const std::vector<SecurityDay>> days_; // by position in the listing
    std::shared_ptr<const std::vector<MovedDay>> moved_;   // the same; empty at the close
    std::shared_ptr<DayRecords> records_;
    std::shared_ptr<const MemberTotals> memberTotals_;
    std::shared_ptr<MemberSums> memberSums_; // shared by the copies, as the records are
    int32_t quotesDate_;
    // The first quotes date the market stood at, or the default day before it (where a market made
    // at a later day is counted from, so that it suspends from the same day on every start): its
    // suspended securities have not traded since.
    int32_t suspendedSince_;
    int32_t historyStart_ = DefaultHistoryStart;
    // The quotes date and history start the previous closes in days_ were made for.
    int32_t closesDate_ = 0, closesHistoryStart_ = 0;
    int minute_ = CloseMinute;
    bool holdsFunds_ = false;
};

// How a day moves with a clock: one trading minute per `secondsPerMinute` of it, counted from its
// start. The quote server and the trade gateway's account book each keep one over the same market
// model, so that a stand-alone pair started together trades at the prices it quotes.
class DayClock {
public:
    // The stand-alone servers' live day: where it starts unless a minute is given (10:30), and the
    // real seconds each trading minute lasts.
    static constexpr int LiveStartMinute = 60;
    static constexpr double LiveSecondsPerMinute = 3.0;

    // A day that stands still.
    DayClock() = default;
    DayClock(const base::Clock *clock, double secondsPerMinute);
    // The whole minutes passed since the start or the last call; 0 while the day stands still.
    int minutesDue();

private:
    const base::Clock *clock_ = nullptr;
    double secondsPerMinute_ = 0;
    double movedUntil_ = 0;
};

} // namespace peers
