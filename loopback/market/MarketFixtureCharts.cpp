// Chart data of the synthetic market: week, month and minute candles, the day's intraday minutes
// and the ex-rights events whose gaps the day candles show.
#include "loopback/market/MarketFixture.h"

#include "loopback/market/CivilDate.h"
#include "loopback/market/DayRecord.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <span>

namespace peers {

namespace {

using namespace std::chrono;

constexpr int WeekPeriod = 8;
constexpr int MonthPeriod = 9;
// Weekdays from the history start to any quotes date the tests use.
constexpr int AllDays = 1 << 14;

// The ISO week (with its week-based year) or the month a date belongs to.
int32_t periodOf(int ktype, int32_t date) {
    if (ktype == MonthPeriod)
        return date / 100;
    sys_days d = toDays(date);
    sys_days thursday = d + days{4 - int(weekday{d}.iso_encoding())};
    year y = year_month_day{thursday}.year();
    return int(y) * 100 + int((thursday - sys_days{y / January / 1}).count() / 7 + 1);
}

int32_t packedTime(int32_t date, int hhmm) {
    return (date / 10000) << 20 | (date / 100 % 100) << 16 | (date % 100) << 11 | (hhmm / 100) << 6 |
           hhmm % 100;
}

// The trading minute of slot i: 09:30 to 11:30, then 13:01 to 15:00.
int slotTime(int i) {
    int minutes = i <= 120 ? 9 * 60 + 30 + i : 13 * 60 + 1 + (i - 121);
    return minutes / 60 * 100 + minutes % 60;
}

// The last slot of the candle of `step` minutes that slot `slot` falls in. Candles of several
// minutes end on the session's marks (09:35 … 11:30 and 13:05 … 15:00 for five minutes, the close
// for 240), the 09:30 slot (the call auction and the first trades) joining the first of them: a day
// holds 240 / step of them and none spans the lunch break, every step dividing the morning's 120
// minutes. One-minute candles are the day's 241 slots, one for each minute of the intraday chart.
int candleEnd(int slot, int step) {
    return step == 1 ? slot : std::max(slot - 1, 0) / step * step + step;
}

int minutesPerCandle(int ktype) {
    static constexpr int steps[] = {0, 1, 5, 15, 30, 60, 240};
    return ktype >= 1 && ktype <= 6 ? steps[ktype] : 1;
}

// A week's or month's total in a 32-bit wire field: an index's month passes its top, and goes out
// at the bound.
int32_t addCapped(int32_t total, int32_t day) {
    return int32_t(std::clamp<int64_t>(int64_t(total) + day, INT32_MIN, INT32_MAX));
}

std::vector<Candle> groupDays(int ktype, const std::vector<Candle> &days) {
    std::vector<Candle> out;
    int32_t current = 0;
    for (const Candle &d : days) {
        int32_t period = periodOf(ktype, d.time);
        if (out.empty() || period != current) {
            out.push_back(d);
            current = period;
            continue;
        }
        Candle &c = out.back();
        c.time = d.time;
        c.high = std::max(c.high, d.high);
        c.low = std::min(c.low, d.low);
        c.close = d.close;
        c.volume = addCapped(c.volume, d.volume);
        c.amount = addCapped(c.amount, d.amount);
    }
    return out;
}

// A trading minute as its trades make it: the totals through it, and the first, highest and lowest
// prices it traded at (its price on the day's path when it had no trade).
struct TradedMinute {
    TradeTotals through;
    int32_t open = 0, high = 0, low = 0;
};

TradedMinute tradedMinute(const TradeTotals &through, std::span<const Trade> trades, int32_t price) {
    TradedMinute m{through, price, price, price};
    if (!trades.empty())
        m.open = m.high = m.low = trades.front().price;
    for (const Trade &trade : trades) {
        m.high = std::max(m.high, trade.price);
        m.low = std::min(m.low, trade.price);
    }
    return m;
}

// A day's minutes up to `lastSlot` as its trades make them: the quotes date's from the market's
// record, a day before it drawn again.
std::vector<TradedMinute> tradedMinutes(const MarketFixture &market, const Security &security,
                                        const Candle &day, const DayPath &path, int lastSlot) {
    std::vector<TradedMinute> out;
    if (day.time == market.quotesDate()) {
        DayRecordView record = recordOf(market, security);
        for (int slot = 0; slot <= std::min(lastSlot, record.minute()); ++slot)
            out.push_back(tradedMinute(record.totals(slot), record.tradesOf(slot), path.price(slot)));
        return out;
    }
    DayTrades drawing(security, day);
    DayTrades::Cursor cursor;
    DayTrades::MinuteTrades trades;
    TradeTotals running;
    while (cursor.next <= lastSlot) {
        int slot = cursor.next;
        std::span<const Trade> drawn(trades.data(), size_t(drawing.draw(cursor, trades)));
        for (const Trade &trade : drawn)
            running.add(trade);
        out.push_back(tradedMinute(running, drawn, path.price(slot)));
    }
    return out;
}

// The volume and amount of a day's trades through each of its minutes up to `lastSlot`: an index's
// or a board's its members' (MarketFixture::memberMinutes), else the day's own.
struct MinuteSums {
    std::vector<TradedSum> through;
    bool members = false;
};

MinuteSums sumsThrough(const MarketFixture &market, const Security &security, const Candle &day,
                       const std::vector<TradedMinute> &minutes) {
    MinuteSums out;
    out.through = market.memberMinutes(security, day.time);
    out.members = !out.through.empty();
    if (out.members) {
        out.through.resize(std::min(out.through.size(), minutes.size()));
        return out;
    }
    for (const TradedMinute &minute : minutes)
        out.through.push_back({minute.through.volume, DayTrades::amount(security, day, minute.through)});
    return out;
}

// The candles of `step` minutes of one day up to its slot `lastSlot`, each dated by the end of its
// run of minutes (candleEnd), also while the run is still forming: its open the first trade's, its
// close the last minute's price, its volume and amount those of the day's trades in the run (an
// index's its members').
std::vector<Candle> dayMinuteCandles(const MarketFixture &market, const Security &security, const Candle &day,
                                     int step, int lastSlot) {
    std::vector<Candle> out;
    DayPath path(security, day);
    std::vector<TradedMinute> minutes = tradedMinutes(market, security, day, path, lastSlot);
    std::vector<TradedSum> sums = sumsThrough(market, security, day, minutes).through;
    auto volumeThrough = [&](int slot) { return slot < 0 ? 0 : sums[size_t(slot)].volume; };
    auto amountThrough = [&](int slot) { return slot < 0 ? 0 : sums[size_t(slot)].amount; };
    for (int first = 0, end = 0; first < int(minutes.size()); first = end + 1) {
        end = candleEnd(first, step);
        int last = std::min(end, int(minutes.size()) - 1);
        Candle c;
        c.time = packedTime(day.time, slotTime(end));
        c.open = minutes[size_t(first)].open;
        c.close = path.price(last);
        c.high = c.low = c.open;
        for (int slot = first; slot <= last; ++slot) {
            c.high = std::max(c.high, minutes[size_t(slot)].high);
            c.low = std::min(c.low, minutes[size_t(slot)].low);
        }
        c.volume = int32_t(volumeThrough(last) - volumeThrough(first - 1));
        c.amount = int32_t(amountThrough(last) - amountThrough(first - 1));
        out.push_back(c);
    }
    return out;
}

} // namespace

std::vector<Candle> MarketFixture::candles(const Security &security, int ktype, int32_t before,
                                           int count) const {
    if (ktype == 7)
        return dayCandles(security, before, count);
    if (ktype == WeekPeriod || ktype == MonthPeriod) {
        std::vector<Candle> all = groupDays(ktype, dayCandles(security, 0, AllDays));
        auto end = before > 0 ? std::lower_bound(all.begin(), all.end(), before,
                                                 [](const Candle &c, int32_t t) { return c.time < t; })
                              : all.end();
        auto begin = end - std::min<std::ptrdiff_t>(std::max(count, 0), end - all.begin());
        return std::vector<Candle>(begin, end);
    }
    std::vector<Candle> out;
    if (ktype < 1 || ktype > 6)
        return out;
    // Back from the newest day, only as many days as the count asks for: a day's candles are drawn
    // from its trades.
    std::vector<int32_t> days = minuteDays(security);
    for (auto date = days.rbegin(); date != days.rend() && int(out.size()) < count; ++date) {
        if (before > 0 && packedTime(*date, 0) >= before)
            continue;
        bool today = *date == quotesDate_;
        std::vector<Candle> day = dayMinuteCandles(
            *this, security, today ? dayCandle(security, *date) : servedDayCandle(security, *date),
            minutesPerCandle(ktype), today ? minute_ : CloseMinute);
        if (before > 0)
            std::erase_if(day, [before](const Candle &c) { return c.time >= before; });
        auto take = std::min<std::ptrdiff_t>(std::ptrdiff_t(day.size()), count - std::ptrdiff_t(out.size()));
        out.insert(out.begin(), day.end() - take, day.end());
    }
    return out;
}

int MarketFixture::pastMemberDaysRead(const Security &security, int ktype, int32_t before, int count) const {
    if (!sumsMembers(security) || ktype < 1 || ktype > 6 || count <= 0)
        return 0;
    const int past = MinuteHistoryDays - 1;
    if (before > 0)
        return past;
    int step = minutesPerCandle(ktype);
    int today = candleEnd(minute_, step) / step + (step == 1 ? 1 : 0);
    int perDay = step == 1 ? MinutesPerDay : CloseMinute / step;
    return std::min(past, std::max(count - today, 0) / perDay + (std::max(count - today, 0) % perDay != 0));
}

std::vector<MinutePoint> MarketFixture::minutes(const Security &security) const {
    std::vector<Candle> today = dayCandles(security, 0, 1);
    std::vector<MinutePoint> out;
    if (today.empty() || security.suspended)
        return out;
    int32_t date = today.front().time;
    Candle day = date == quotesDate_ ? dayCandle(security, date) : today.front();
    DayPath path(security, day);
    std::vector<TradedMinute> traded =
        tradedMinutes(*this, security, day, path, date == quotesDate_ ? minute_ : CloseMinute);
    MinuteSums sums = sumsThrough(*this, security, day, traded);
    // Each minute's price is its last trade's; the total volume and the average price those of the
    // day's trades so far: the average Σ price × volume over the volume, rounded, an index's members'
    // volume of each minute taken at the index's price of the minute.
    int64_t volume = 0, priced = 0;
    for (size_t slot = 0; slot < sums.through.size(); ++slot) {
        int32_t price = path.price(int(slot));
        int64_t through = sums.through[slot].volume;
        priced = sums.members ? priced + (through - volume) * price : traded[slot].through.priced;
        volume = through;
        int32_t ave = volume > 0 ? int32_t((2 * priced + volume) / (2 * volume)) : price;
        out.push_back({slotTime(int(slot)), price, int32_t(volume), ave});
    }
    return out;
}

std::vector<ExrightEvent> MarketFixture::exrights(const Security &security) {
    // A 10-for-10 bonus, and a cash dividend of 0.50 a share with a 3-for-10 rights issue at 4.00.
    if (security.fullCode() == "SH600000")
        return {{20110603, 10000, 0, 0, 0}, {20120605, 0, 0, 0, 5000}};
    if (security.fullCode() == "SZ000002")
        return {{20120712, 0, 3000, 40000, 0}};
    return {};
}

} // namespace peers
