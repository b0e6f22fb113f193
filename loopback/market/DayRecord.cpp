#include "loopback/market/DayRecord.h"

#include "loopback/market/KeptStore.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace peers {

namespace {

constexpr int Minutes = MarketFixture::MinutesPerDay;
// Whole records kept at once per market: those whose trades a detail screen reads.
constexpr size_t MaxRecords = 64;
// Summaries of whole days kept for the process before the store starts over.
constexpr size_t MaxSummaries = 400000;
constexpr int32_t AuctionTime = 92500;

uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The shape of a day's volume by minute: the call auction, a busy first half hour, a quieter
// midday, a lively restart after the lunch break and a rising last half hour.
const std::array<int64_t, Minutes> &shape() {
    static const std::array<int64_t, Minutes> table = [] {
        std::array<int64_t, Minutes> w{};
        w[0] = 600;
        for (int m = 1; m < Minutes; ++m) {
            double x = m <= 120 ? 100 + 300 * std::exp(-(m - 1) / 10.0) + 60 * std::exp(-(120 - m) / 8.0)
                                : 100 + 150 * std::exp(-(m - 121) / 8.0) + 250 * std::exp(-(240 - m) / 12.0);
            w[size_t(m)] = int64_t(x);
        }
        return w;
    }();
    return table;
}

// The trading minute of a slot as HHMM: 09:30 to 11:30, then 13:01 to 15:00.
int slotTime(int slot) {
    int minutes = slot <= 120 ? 9 * 60 + 30 + slot : 13 * 60 + 1 + (slot - 121);
    return minutes / 60 * 100 + minutes % 60;
}

// The amounts in 元 of the orders on one side of a trade, by a draw of four bits: a private
// trader's 16 (小单 and 中单), then an institution's 16 (大单 and 特大单).
constexpr int32_t OrderAmounts[32] = {
    3000,   5000,    8000,    10000,   15000,   20000,   25000,   30000,   40000,   50000,   60000,
    80000,  100000,  120000,  150000,  190000,  200000,  250000,  300000,  400000,  500000,  600000,
    800000, 1000000, 1200000, 1500000, 2000000, 3000000, 4000000, 5000000, 8000000, 10000000};
// The odds in 128ths that a side's orders are an institution's when the day leans neither way: the
// taker's (more when its trade moves the price) and the maker's.
constexpr int TakerOdds = 28, MoverOdds = 8, MakerOdds = 20;

// a / b of two numbers not below zero, in 32 bits when they fit: most shares' minutes do.
int64_t quotient(int64_t a, int64_t b) {
    if (uint64_t(a) <= UINT32_MAX)
        return uint32_t(a) / uint32_t(b);
    return int64_t(uint64_t(a) / uint64_t(b));
}

[[maybe_unused]] bool sameDay(const Candle &a, const Candle &b) {
    return a.time == b.time && a.open == b.open && a.high == b.high && a.low == b.low && a.close == b.close &&
           a.volume == b.volume && a.amount == b.amount;
}

} // namespace

OrderSizer::OrderSizer(const Security &security)
    : lot_(MarketFixture::lotShares(security)), unit_(MarketFixture::priceScale(security.decimal)) {
    huge_ = 1000000 * unit_;
    big_ = 200000 * unit_;
    medium_ = 40000 * unit_;
}

int64_t OrderSizer::ordersOf(OrderSize size, int64_t volume, double priced) const {
    // The mean of 1 / amount over the amounts (元) each class's orders are drawn from, evenly.
    static const std::array<double, OrderSizes> perYuan = [] {
        OrderSizer yuan(Security{});
        std::array<double, OrderSizes> sum{}, count{};
        for (int32_t amount : OrderAmounts) {
            auto at = size_t(yuan.ofAmount(yuan.amountOfYuan(amount)));
            sum[at] += 1.0 / amount;
            ++count[at];
        }
        for (size_t at = 0; at < sum.size(); ++at)
            sum[at] /= count[at];
        return sum;
    }();
    return std::llround(double(volume) * priced * double(lot_) / double(unit_) * perYuan[size] * 100);
}

OrderFlow OrderFlow::of(const Security &security, const TradeTotals &traded) {
    OrderFlow flow;
    flow.volume = traded.volume;
    flow.bigBought = traded.buyers[BigSize] + traded.buyers[HugeSize];
    flow.bigSold = traded.sellers[BigSize] + traded.sellers[HugeSize];
    if (traded.volume <= 0)
        return flow;
    OrderSizer sizer(security);
    double priced = double(traded.priced) / double(traded.volume);
    for (int size = 0; size < OrderSizes; ++size) {
        int64_t bought = sizer.ordersOf(OrderSize(size), traded.buyers[size_t(size)], priced),
                sold = sizer.ordersOf(OrderSize(size), traded.sellers[size_t(size)], priced);
        flow.buyOrders += bought;
        flow.sellOrders += sold;
        if (size >= BigSize) {
            flow.bigBuyOrders += bought;
            flow.bigSellOrders += sold;
        }
    }
    return flow;
}

OrderFlow &OrderFlow::operator+=(const OrderFlow &other) {
    volume += other.volume;
    bigBought += other.bigBought;
    bigSold += other.bigSold;
    buyOrders += other.buyOrders;
    sellOrders += other.sellOrders;
    bigBuyOrders += other.bigBuyOrders;
    bigSellOrders += other.bigSellOrders;
    return *this;
}

void TradeTotals::add(const Trade &trade) {
    int64_t money = int64_t(trade.price) * trade.volume;
    volume += trade.volume;
    priced += money;
    // Without a branch: a trade is at the ask or at the bid as a coin falls, which no predictor
    // foresees.
    int64_t atAsk = trade.buy;
    buyVolume += atAsk * trade.volume;
    buyPriced += atAsk * money;
    buyers[trade.buyer] += trade.volume;
    sellers[trade.seller] += trade.volume;
    ++trades;
    lastVolume = trade.volume;
    lastPrice = trade.price;
}

DayTrades::DayTrades(const Security &security, const Candle &day)
    : day_(day), path_(security, day),
      seed_(uint64_t(MarketFixture::noise(security.fullCode(), day.time ^ 0x7265636F)) << 32 |
            MarketFixture::noise(security.fullCode(), day.close)),
      sizer_(security) {
    kind_.type = security.type;
    kind_.decimal = security.decimal;
    // The institutions lean with the day's move from its open and a mood of the day's own: buying
    // more of a rising day and selling more of a falling one, from both sides of the book.
    double move = day.open > 0 ? double(day.close - day.open) / day.open : 0;
    double mood = double(int(mix(seed_ ^ 0x6D6F6F64ull) % 81) - 40) / 1000;
    double lean = std::clamp(move * 6 + mood, -0.35, 0.35);
    for (bool taker : {false, true})
        for (bool buys : {false, true})
            odds_[size_t(taker) * 2 + size_t(buys)] =
                uint8_t(std::lround((taker ? TakerOdds : MakerOdds) * (buys ? 1 + lean : 1 - lean)));
    for (size_t i = 0; i < orderSizes_.size(); ++i)
        orderSizes_[i] = sizer_.ofAmount(sizer_.amountOfYuan(OrderAmounts[i]));
    // Half to one and a half times the day's shape.
    for (int m = 0; m < Minutes; ++m) {
        weights_[size_t(m)] =
            int32_t(shape()[size_t(m)] * int64_t(64 + mix(seed_ ^ uint64_t(m) * 0x51ED27ull) % 129));
        totalWeight_ += weights_[size_t(m)];
    }
}

bool DayTrades::tradesAmount(const Security &security) {
    return security.type != MarketFixture::IndexType && security.type != MarketFixture::FutureType &&
           security.type != MarketFixture::CurrencyType;
}

int DayTrades::draw(Cursor &cursor, MinuteTrades &out, bool orders) const {
    int m = cursor.next;
    if (m >= Minutes)
        return 0;
    ++cursor.next;
    cursor.weight += weight(m);
    int64_t total = std::max<int64_t>(day_.volume, 0);
    // Every minute has a lot of its own while the day has as many lots as minutes.
    int64_t through = total >= Minutes ? (m + 1) + (total - Minutes) * cursor.weight / totalWeight_
                                       : total * cursor.weight / totalWeight_;
    int64_t volume = through - cursor.volume;
    cursor.volume = through;
    if (volume <= 0)
        return 0;
    // Three draws of 64 bits a minute: the trade count and the volume parts, then 24 bits a trade,
    // and the amounts of the trades' orders (8 bits a trade).
    uint64_t h = mix(seed_ + uint64_t(m) * 0x9E3779B97F4A7C15ull), sizes = mix(h ^ 0x73697A6573ull);
    int32_t to = path_.price(m), from = m > 0 ? cursor.price : to;
    cursor.price = to;
    if (m == 0) {
        // The call auction: one trade at the open.
        bool buy = h & 1;
        out[0] = {AuctionTime, to, int32_t(volume), buy};
        if (orders)
            drawOrders(out[0], false, h >> 8, sizes);
        return 1;
    }
    int count = int(std::min<int64_t>(1 + int64_t(h % MaxTradesPerMinute), volume));
    MinuteDraw minute{h, mix(h), sizes, volume, from, to - from, slotTime(m)};
    // The minute labelled HH:MM trades in the minute before it.
    minute.start = minute.start % 100 == 0 ? minute.start - 100 + 59 : minute.start - 1;
    // One branch on the drawn count a minute, rather than several a trade that no predictor foresees:
    // each count's trades are drawn by a loop of its own fixed length.
    switch (count) {
    case 1:
        drawTrades<1>(minute, out, orders);
        break;
    case 2:
        drawTrades<2>(minute, out, orders);
        break;
    case 3:
        drawTrades<3>(minute, out, orders);
        break;
    default:
        drawTrades<4>(minute, out, orders);
        break;
    }
    return count;
}

template <int Count>
void DayTrades::drawTrades(const MinuteDraw &minute, MinuteTrades &out, bool orders) const {
    const uint64_t h = minute.h;
    // The volume's parts through each trade: one lot each and the rest shared by drawn parts.
    std::array<int64_t, Count> partsThrough{};
    for (size_t j = 0, sum = 0; j < size_t(Count); ++j)
        partsThrough[j] = int64_t(sum += 1 + ((h >> (2 + 3 * j)) & 7) % 7);
    const int64_t partSum = partsThrough[Count - 1], spare = minute.volume - Count;
    constexpr int Span = 60 / Count;
    int64_t before = 0;
    int32_t previous = minute.from;
    for (int j = 0; j < Count; ++j) {
        uint64_t n = (j < 2 ? h >> (14 + 24 * j) : minute.more >> (24 * (j - 2))) & 0xFFFFFF;
        int64_t upTo = quotient(spare * partsThrough[size_t(j)], partSum);
        Trade &trade = out[size_t(j)];
        trade.volume = int32_t(1 + upTo - before);
        before = upTo;
        // Along the straight line from the minute before's price, the last trade at the minute's.
        trade.price =
            minute.from + (j + 1 == Count ? minute.delta : int32_t(int64_t(minute.delta) * (j + 1) / Count));
        trade.time = minute.start * 100 + Span * j + int((n & 63) % Span);
        trade.buy = (trade.price > previous) | ((trade.price == previous) & bool(n >> 6 & 1));
        if (orders)
            drawOrders(trade, trade.price != previous, n >> 7, minute.sizes >> (8 * j));
        previous = trade.price;
    }
}

void DayTrades::drawOrders(Trade &trade, bool moves, uint64_t oddsDraw, uint64_t amountDraw) const {
    int64_t amount = sizer_.amountOf(int64_t(trade.price) * trade.volume);
    // One side's orders: an institution's by the odds of its side, else a private trader's.
    auto side = [&](bool buys, bool taker, uint64_t odds, uint64_t draw) {
        int chance = odds_[size_t(taker) * 2 + size_t(buys)] + MoverOdds * int(taker & moves);
        size_t drawn = size_t(int(odds & 127) < chance) * 16 + (draw & 15);
        return std::pair{orderSizes_[drawn], sizer_.amountOfYuan(OrderAmounts[drawn]) > amount};
    };
    std::tie(trade.buyer, trade.buyerLarger) = side(true, trade.buy, oddsDraw, amountDraw);
    std::tie(trade.seller, trade.sellerLarger) = side(false, !trade.buy, oddsDraw >> 7, amountDraw >> 4);
}

int DayTrades::minute(int minute, MinuteTrades &out) const {
    Cursor cursor;
    cursor.price = minute > 0 ? path_.price(minute - 1) : 0;
    int64_t total = std::max<int64_t>(day_.volume, 0);
    for (int m = 0; m < minute; ++m)
        cursor.weight += weight(m);
    cursor.next = minute;
    if (minute > 0)
        cursor.volume = total >= Minutes ? minute + (total - Minutes) * cursor.weight / totalWeight_
                                         : total * cursor.weight / totalWeight_;
    return draw(cursor, out);
}

TradeTotals DayTrades::through(int minute) const {
    TradeTotals totals;
    Cursor cursor;
    MinuteTrades trades;
    while (cursor.next <= std::min(minute, Minutes - 1)) {
        int count = draw(cursor, trades);
        for (int j = 0; j < count; ++j)
            totals.add(trades[size_t(j)]);
    }
    return totals;
}

int32_t DayTrades::amount(const Security &security, const Candle &day, const TradeTotals &totals) {
    if (!tradesAmount(security))
        return day.volume > 0 ? int32_t((int64_t(day.amount) * totals.volume + day.volume / 2) / day.volume)
                              : 0;
    // Σ price × 手 × the units of a 手 over the price scale, in 万 rounded half up.
    int64_t unit =
        int64_t(MarketFixture::priceScale(security.decimal)) * 10000 / MarketFixture::lotShares(security);
    return int32_t((totals.priced + unit / 2) / unit);
}

int32_t DayTrades::amount(const TradeTotals &totals) const {
    return amount(kind_, day_, totals);
}

DayRecord::DayRecord(const Security &security, const Candle &day)
    : drawing_(security, day), trades_(std::make_unique<Trade[]>(size_t(DayTrades::MaxTrades))) {}

void DayRecord::extendTo(int minute) {
    DayTrades::MinuteTrades trades;
    while (built_ <= std::min(minute, Minutes - 1)) {
        int count = drawing_.draw(cursor_, trades);
        for (int j = 0; j < count; ++j) {
            trades_[size_t(firstTrade_[size_t(built_)] + j)] = trades[size_t(j)];
            running_.add(trades[size_t(j)]);
        }
        totals_[size_t(built_)] = running_;
        firstTrade_[size_t(built_) + 1] = firstTrade_[size_t(built_)] + count;
        ++built_;
    }
}

DayRecordView::DayRecordView(std::shared_ptr<const DayRecord> record, int minute)
    : record_(std::move(record)), minute_(record_ ? std::min(minute, record_->built() - 1) : -1) {}

std::span<const Trade> DayRecordView::trades() const {
    if (minute_ < 0)
        return {};
    return {record_->trades_.get(), size_t(record_->firstTrade_[size_t(minute_) + 1])};
}

std::span<const Trade> DayRecordView::tradesOf(int minute) const {
    if (minute < 0 || minute > minute_)
        return {};
    int32_t first = record_->firstTrade_[size_t(minute)], end = record_->firstTrade_[size_t(minute) + 1];
    return {record_->trades_.get() + first, size_t(end - first)};
}

const TradeTotals &DayRecordView::totals(int minute) const {
    static const TradeTotals None;
    if (minute < 0 || minute_ < 0)
        return None;
    return record_->totals_[size_t(std::min(minute, minute_))];
}

int32_t DayRecordView::amount(int minute) const {
    return record_ ? record_->drawing().amount(totals(minute)) : 0;
}

DayRecords::DayRecords(const DayRecords &other) {
    std::lock_guard lock(other.mutex_);
    entries_ = other.entries_;
    for (auto &[code, e] : entries_)
        e.record.reset();
    uses_ = other.uses_;
}

DayRecords::Entry &DayRecords::entry(const Security &security, int32_t date) {
    Entry &e = entries_[security.packedCode()];
    e.used = ++uses_;
    if (e.date != date) {
        if (e.record)
            --records_;
        e = Entry{};
        e.date = date;
        e.day = MarketFixture::drawnDayCandle(security, date, false);
        e.used = uses_;
    }
    return e;
}

const DayTrades &DayRecords::drawingOf(const Security &security, Entry &e) {
    if (!e.drawing)
        e.drawing = std::make_shared<DayTrades>(security, e.day);
    return *e.drawing;
}

const Candle &DayRecords::wholeDay(const Security &security, Entry &e) {
    if (e.whole)
        return e.day;
    Candle drawn = MarketFixture::drawnDayCandle(security, e.date);
    e.day.high = drawn.high;
    e.day.low = drawn.low;
    // The running totals reach the close from where the day stands, as summary() would from the open.
    if (DayTrades::tradesAmount(security))
        e.day.amount = drawingOf(security, e).amount(totalsOf(security, e, Minutes - 1));
    e.whole = true;
    return e.day;
}

Candle DayRecords::day(const Security &security, int32_t date) {
    std::lock_guard lock(mutex_);
    return wholeDay(security, entry(security, date));
}

int32_t DayRecords::price(const Security &security, int32_t date, int minute) {
    std::lock_guard lock(mutex_);
    return drawingOf(security, entry(security, date)).price(minute);
}

TradeTotals DayRecords::totals(const Security &security, int32_t date, int minute) {
    if (minute < 0)
        return {};
    std::lock_guard lock(mutex_);
    return totalsOf(security, entry(security, date), minute);
}

void DayRecords::eachMinute(const Security &security, int32_t date, int from, int to,
                            const std::function<void(int minute, const TradeTotals &totals)> &read) {
    std::lock_guard lock(mutex_);
    Entry &e = entry(security, date);
    for (int minute = std::max(from, 0); minute <= to; ++minute)
        read(minute, totalsOf(security, e, minute));
}

DaySoFar DayRecords::soFar(const Security &security, int32_t date, int minute) {
    std::lock_guard lock(mutex_);
    Entry &e = entry(security, date);
    const DayTrades &drawing = drawingOf(security, e);
    DaySoFar out{e.day, totalsOf(security, e, minute), e.fiveDays, e.drawing};
    e.range.extendTo(drawing, minute);
    out.candle.high = e.range.high;
    out.candle.low = e.range.low;
    out.candle.close = drawing.price(minute);
    out.candle.volume = int32_t(out.traded.volume);
    out.candle.amount = drawing.amount(out.traded);
    return out;
}

void DayRecords::PathRange::extendTo(const DayTrades &drawing, int minute) {
    if (minute < through)
        through = -1;
    for (int m = through + 1; m <= minute; ++m) {
        int32_t price = drawing.price(m);
        high = m == 0 ? price : std::max(high, price);
        low = m == 0 ? price : std::min(low, price);
    }
    through = std::max(through, minute);
}

TradeTotals DayRecords::totalsOf(const Security &security, Entry &e, int minute) {
    if (e.record && e.record->built() > minute)
        return DayRecordView(e.record, minute).totals();
    const DayTrades &drawing = drawingOf(security, e);
    if (minute < e.cursor.next - 1) {
        // Asked for an earlier minute (the market stood back): the running totals start over from
        // the open, so that the next asks at that minute find them.
        e.cursor = {};
        e.totals = {};
    }
    DayTrades::MinuteTrades trades;
    while (e.cursor.next <= std::min(minute, Minutes - 1)) {
        int count = drawing.draw(e.cursor, trades);
        for (int j = 0; j < count; ++j)
            e.totals.add(trades[size_t(j)]);
    }
    return e.totals;
}

DayRecordView DayRecords::record(const Security &security, int32_t date, int minute) {
    if (minute < 0)
        return {};
    std::lock_guard lock(mutex_);
    Entry &e = entry(security, date);
    if (!e.record) {
        if (records_ >= MaxRecords) {
            // The record read longest ago makes room; readers holding it keep it.
            Entry *oldest = nullptr;
            for (auto &[code, other] : entries_)
                if (other.record && (!oldest || other.used < oldest->used))
                    oldest = &other;
            if (oldest) {
                oldest->record.reset();
                --records_;
            }
        }
        e.record = std::make_shared<DayRecord>(security, e.day);
        ++records_;
    }
    e.record->extendTo(minute);
    return DayRecordView(e.record, minute);
}

int64_t DayRecords::fiveDayVolume(const Security &security, int32_t date,
                                  const std::function<int64_t()> &sum) {
    {
        std::lock_guard lock(mutex_);
        Entry &e = entry(security, date);
        if (e.fiveDays >= 0)
            return e.fiveDays;
    }
    int64_t volume = sum();
    std::lock_guard lock(mutex_);
    entry(security, date).fiveDays = volume;
    return volume;
}

std::shared_ptr<const PastDays> DayRecords::pastDays(const Security &security, int32_t date,
                                                     const std::function<PastDays()> &make) {
    {
        std::lock_guard lock(mutex_);
        Entry &e = entry(security, date);
        if (e.past)
            return e.past;
    }
    auto past = std::make_shared<const PastDays>(make());
    std::lock_guard lock(mutex_);
    entry(security, date).past = past;
    return past;
}

TradeTotals DaySummary::totals() const {
    TradeTotals totals;
    totals.priced = priced;
    totals.buyPriced = buyPriced;
    return totals;
}

DaySummary DayRecords::summary(const Security &security, const Candle &day) {
    // Keyed by the packed code, the kind, the listing's base price (which the model's path of the
    // day is made from) and the day's prices and volume: all the drawing reads.
    struct Key {
        uint64_t code = 0;
        int32_t kind = 0; // the type and the decimals
        int32_t base = 0;
        std::array<int32_t, 6> day{};
        bool operator==(const Key &other) const = default;
    };
    struct Hash {
        size_t operator()(const Key &key) const {
            uint64_t h = mix(key.code ^ uint32_t(key.kind) ^ uint64_t(uint32_t(key.base)) << 32);
            for (int32_t field : key.day)
                h = mix(h ^ uint32_t(field));
            return size_t(h);
        }
    };
    static KeptStore<Key, DaySummary, Hash> summaries(MaxSummaries);
    Key key{security.packedCode(),
            security.type << 8 | security.decimal,
            security.closePrice,
            {day.time, day.open, day.high, day.low, day.close, day.volume}};
    return summaries.get(key, [&] {
        DayTrades drawing(security, day);
        TradeTotals totals = drawing.through(Minutes - 1);
        return DaySummary{drawing.amount(totals), totals.priced, totals.buyPriced,
                          OrderFlow::of(security, totals)};
    });
}

DayRecordView recordOf(const MarketFixture &market, const Security &security) {
    if (security.suspended)
        return {};
    return market.records().record(security, market.quotesDate(), market.minute());
}

} // namespace peers
