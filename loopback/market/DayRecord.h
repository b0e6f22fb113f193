#pragma once

#include "loopback/market/MarketFixture.h"
#include "loopback/market/TradeTotals.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace peers {

// How a day's trades are drawn, the same on every run: the day's volume (the day candle's) split
// over the 241 trading minutes along the day's shape (heavy at the open, after the lunch break and
// towards the close) with a per-minute wobble, every minute with a trade while the day has volume
// enough; in each minute one to four trades along the day's path (DayPath) from the minute before's
// price to the minute's own, the last one at it; the opening minute one trade at the open (the call
// auction at 09:25). A trade above the one before is bought at the ask, one below sold at the bid,
// one at the same price either. Each side of a trade is filled by orders of a size of their own, a
// private trader's or an institution's, classed by their amounts (orderSizeOf): one order at least
// the trade or many smaller ones. The institutions lean with the day, buying more of a rising one,
// and take more often when a trade moves the price, so that the big orders' net (DDX) follows the
// money that moves it. Each minute is drawn from the day's seed and the minute alone, so a record
// grows minute by minute.
class DayTrades {
public:
    static constexpr int MaxTradesPerMinute = 4;
    static constexpr int MaxTrades = 1 + (MarketFixture::MinutesPerDay - 1) * MaxTradesPerMinute;

    // The day as its whole day candle gives it (prices and volume).
    DayTrades(const Security &security, const Candle &day);

    // A cursor through the day: the weights and the volume of the minutes drawn.
    struct Cursor {
        int next = 0;       // the minute drawn next
        int64_t weight = 0; // the weights of the minutes drawn
        int64_t volume = 0; // their volume
        int32_t price = 0;  // the path's price at the last minute drawn
    };
    using MinuteTrades = std::array<Trade, MaxTradesPerMinute>;
    // Draws the next minute's trades into `out`, answers how many, and moves the cursor on; none past
    // the close. Without `orders` the trades' order classes are left unset: the same times, prices
    // and volumes, for a reader of those alone.
    int draw(Cursor &cursor, MinuteTrades &out, bool orders = true) const;
    // The trades of one minute alone (a cursor moved up to it first).
    int minute(int minute, MinuteTrades &out) const;
    // The totals of the trades through `minute` (-1: none), drawn from the open.
    TradeTotals through(int minute) const;
    // The price of a minute on the day's path: the last trade of a minute is at it.
    int32_t price(int minute) const { return path_.price(minute); }

    const Candle &day() const { return day_; }
    // Whether a day's amount is its trades' (shares, funds and bonds) rather than the candle's
    // (indexes, futures and currency pairs, whose turnover their own drawing gives).
    static bool tradesAmount(const Security &security);
    // 总额 in 万 of the trades so far: their money, or for a security whose amount is the candle's,
    // its share of the whole day candle's by volume.
    static int32_t amount(const Security &security, const Candle &day, const TradeTotals &totals);
    int32_t amount(const TradeTotals &totals) const;

private:
    int64_t weight(int minute) const { return weights_[size_t(minute)]; }
    // What a minute after the opening one draws its trades from: its draws of 64 bits, its volume,
    // the price it moves from and by, and the HHMM its trades happen in.
    struct MinuteDraw {
        uint64_t h, more, sizes;
        int64_t volume;
        int32_t from, delta;
        int start;
    };
    // Draws a minute's `Count` trades into `out`.
    template <int Count> void drawTrades(const MinuteDraw &minute, MinuteTrades &out, bool orders) const;
    // Gives a trade the classes of its buying and selling orders: the taker's and the maker's odds
    // of being an institution's from 7 bits each of `oddsDraw`, their amounts from 4 bits each of
    // `amountDraw`. Drawn for every trade, in the loop that draws it rather than by a call.
    [[gnu::always_inline]] void drawOrders(Trade &trade, bool moves, uint64_t oddsDraw,
                                           uint64_t amountDraw) const;

    Candle day_;
    DayPath path_;
    uint64_t seed_ = 0;
    int64_t totalWeight_ = 0;
    std::array<int32_t, MarketFixture::MinutesPerDay> weights_{};
    OrderSizer sizer_;
    // The odds in 128ths that a side's orders are an institution's, by taker (2) and buyer (1).
    std::array<uint8_t, 4> odds_{};
    // The classes of the orders a side may draw: a private trader's 16, then an institution's 16.
    std::array<OrderSize, 32> orderSizes_{};
    Security kind_; // the type and decimals
};

// A day's record of trades as it stands at a minute: every trade up to it and the totals through
// each minute. Made once per security and quotes date, and extended as the minute moves.
class DayRecord {
public:
    DayRecord(const Security &security, const Candle &day);
    // Draws the minutes up to `minute`. Callers hold the store's lock.
    void extendTo(int minute);
    int built() const { return built_; } // the minutes drawn

    const DayTrades &drawing() const { return drawing_; }

private:
    friend class DayRecordView;
    DayTrades drawing_;
    DayTrades::Cursor cursor_;
    // Room for the whole day, so that a reader of the minutes drawn never meets a reallocation.
    std::unique_ptr<Trade[]> trades_;
    std::array<int32_t, MarketFixture::MinutesPerDay + 1> firstTrade_{};
    std::array<TradeTotals, MarketFixture::MinutesPerDay> totals_{};
    int built_ = 0;
    TradeTotals running_;
};

// The record read at a minute: what was drawn up to it, shared with the store.
class DayRecordView {
public:
    DayRecordView() = default;
    DayRecordView(std::shared_ptr<const DayRecord> record, int minute);

    // -1 for a security without trades today.
    int minute() const { return minute_; }
    bool empty() const { return minute_ < 0; }
    // Every trade through the minute, oldest first, and those of one minute.
    std::span<const Trade> trades() const;
    std::span<const Trade> tradesOf(int minute) const;
    // The totals through a minute up to the view's own (the view's minute when -1 is not given).
    const TradeTotals &totals(int minute) const;
    const TradeTotals &totals() const { return totals(minute_); }
    int32_t amount(int minute) const;
    const DayTrades *drawing() const { return record_ ? &record_->drawing() : nullptr; }

private:
    std::shared_ptr<const DayRecord> record_;
    int minute_ = -1;
};

// A day's figures as its whole record gives them, kept per security and date for the history:
// past days' candles, DDE figures and fund flows read them without drawing the day again.
struct DaySummary {
    int32_t amount = 0; // 万
    int64_t priced = 0, buyPriced = 0;
    OrderFlow orders;
    // The totals as far as the fund flows read them: what was paid and what was bought at the ask.
    TradeTotals totals() const;
};

// The days before a day as the list rows read them: their candles, each one's inflow and outflow
// (万) and the sums of their DDX and DDY. They do not change while the day goes on.
struct PastDays {
    std::vector<Candle> candles;
    std::vector<std::pair<int32_t, int32_t>> flows;
    int64_t ddx = 0, ddy = 0;
};

// A day as it stands at a minute: the candle so far and the trades that made it, with the five days
// before's volume once kept (-1 before) and the drawing of its trades.
struct DaySoFar {
    Candle candle;
    TradeTotals traded;
    int64_t fiveDays = -1;
    std::shared_ptr<const DayTrades> drawing;
};

// The records of a market's securities: the totals of each at the minute quotes ask for, extended
// minute by minute (all the market's quotes move together), and the whole record of the few
// securities whose trades are read (ticks, big orders, level-2 series, minutes). Shared by the
// copies of a market; safe across threads.
class DayRecords {
public:
    DayRecords() = default;
    // Records of their own that start from what `other` drew so far: its days, their totals and the
    // history kept with them, without its whole records of trades (each set of records extends its
    // own).
    DayRecords(const DayRecords &other);
    DayRecords &operator=(const DayRecords &) = delete;

    // The whole day candle of a security's `date` (MarketFixture::dayCandle), kept with its record.
    Candle day(const Security &security, int32_t date);
    // The price of a minute on the day's path (DayTrades::price), read from the drawing kept with
    // its record rather than a path made anew.
    int32_t price(const Security &security, int32_t date, int minute);
    // The totals of a security's trades on `date` through `minute`.
    TradeTotals totals(const Security &security, int32_t date, int minute);
    // The same through each minute from `from` to `to`, one after the other, from one look at its
    // record.
    void eachMinute(const Security &security, int32_t date, int from, int to,
                    const std::function<void(int minute, const TradeTotals &totals)> &read);
    // A day through a minute before its close, from one look at its record: what a quote of every
    // security reads at each move of the market.
    DaySoFar soFar(const Security &security, int32_t date, int minute);
    // The record of a security's day through `minute`.
    DayRecordView record(const Security &security, int32_t date, int minute);
    // The volume of the five days before the day, kept with the day's totals.
    int64_t fiveDayVolume(const Security &security, int32_t date, const std::function<int64_t()> &sum);
    // What the list rows read of the days before the day (made by `make`), kept with it.
    std::shared_ptr<const PastDays> pastDays(const Security &security, int32_t date,
                                             const std::function<PastDays()> &make);

    // The whole day's figures of a past (or any) day, from a store for the whole process.
    static DaySummary summary(const Security &security, const Candle &day);

private:
    // The highest and the lowest price of a day's path through a minute, moved on with it.
    struct PathRange {
        int through = -1; // none yet
        int32_t high = 0, low = 0;
        void extendTo(const DayTrades &drawing, int minute);
    };
    struct Entry {
        int32_t date = 0; // none yet
        // Drawn (MarketFixture::drawnDayCandle) without the day's range until the whole day is asked
        // for: working out every minute and adding up a whole day's trades wait until then, not done
        // for every security as the day turns.
        Candle day;
        bool whole = false;
        // Drawn when the trades or the whole day's amount are first read.
        std::shared_ptr<DayTrades> drawing;
        DayTrades::Cursor cursor;
        TradeTotals totals; // through cursor.next - 1
        PathRange range;
        int64_t fiveDays = -1;
        std::shared_ptr<const PastDays> past;
        std::shared_ptr<DayRecord> record;
        uint64_t used = 0;
    };
    Entry &entry(const Security &security, int32_t date);
    static const Candle &wholeDay(const Security &security, Entry &e);
    static TradeTotals totalsOf(const Security &security, Entry &e, int minute);
    static const DayTrades &drawingOf(const Security &security, Entry &e);

    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, Entry> entries_; // by packed code
    uint64_t uses_ = 0;
    size_t records_ = 0;
};

// A security's record of its day at its market's minute (MarketFixture::records()); none for a
// suspended security.
DayRecordView recordOf(const MarketFixture &market, const Security &security);

} // namespace peers
