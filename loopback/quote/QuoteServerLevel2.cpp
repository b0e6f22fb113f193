// Level-2 replies of the loopback quote server, for a session whose rights include level-2: the
// order queues at the best prices (2917), the per-minute big-order series of the intraday chart
// (2922 DDX, 2923 buy/sell difference, 2924 total buy and sell volumes) and the daily series of the
// candle chart (2918 DDX, 2919 DDY, 2920 DDZ, 2928 main funds, 2933 buy/sell points), one row per
// day candle before the asked date (or up to the newest), oldest first, each from the day's record
// of trades or its candles. Without those rights, or for
// an unknown code, the reply is empty.
#include "loopback/market/BuySellPoint.h"
#include "loopback/market/QuoteRow.h"
#include "loopback/quote/QuoteServer.h"

#include <algorithm>
#include <array>

namespace peers {

namespace {

constexpr uint16_t EntrustQueueType = 2917;
constexpr uint16_t MinuteDDXType = 2922;
constexpr uint16_t MinuteDifferType = 2923;
constexpr uint16_t MinuteBuySellType = 2924;
constexpr uint16_t DayDDXType = 2918, DayDDYType = 2919, DayDDZType = 2920, DayFundsType = 2928,
                   DayBSType = 2933;
constexpr int QueueOrders = 12;
// Day rows in one reply at most.
constexpr int MaxDayRows = 1000;
constexpr int32_t LotShares = 100;

void writeInt24(base::Data &body, int32_t value) {
    for (int shift : {0, 8, 16})
        ComAPI::WriteByte(body, uint8_t(uint32_t(value) >> shift));
}

// One side of the queue: Byte side (1 the asks), Int price, Int orders, Short n, n order volumes in
// shares, each a whole number of lots, adding up to the level's volume.
void writeQueueSide(base::Data &body, bool sell, int32_t price, int32_t volume, uint32_t noise) {
    int orders = price > 0 && volume > 0 ? int(std::min<int64_t>(1 + noise % QueueOrders, volume)) : 0;
    ComAPI::WriteByte(body, sell ? 1 : 0);
    ComAPI::WriteInt(body, price);
    ComAPI::WriteInt(body, orders);
    ComAPI::WriteShort(body, orders);
    // Each order one lot and a share of the rest by its own weight.
    std::array<int64_t, QueueOrders> weights{};
    int64_t total = 0;
    for (int i = 0; i < orders; ++i)
        total += weights[size_t(i)] = 1 + MarketFixture::noise("queue", int32_t(noise) + i) % 9;
    int64_t spare = volume - orders, before = 0, weighed = 0;
    for (int i = 0; i < orders; ++i) {
        weighed += weights[size_t(i)];
        int64_t upTo = spare * weighed / total;
        ComAPI::WriteInt(body, int32_t((1 + upTo - before) * LotShares));
        before = upTo;
    }
}

bool isDaySeries(uint16_t type) {
    return type == DayDDXType || type == DayDDYType || type == DayDDZType || type == DayFundsType ||
           type == DayBSType;
}

// One day of a candle series: Int date, then DDZ Int24 and Byte, the others Short: DDX, DDY and DDZ
// × 1000 as the day's orders give them (QuoteRow::dde), 主力资金 as QuoteRow::mainFundsOf; today's
// so far.
void writeDayRow(base::Data &body, uint16_t type, const Candle &day, const QuoteRow::DDEBasis &basis) {
    QuoteRow::DayDDE dde = QuoteRow::dde(basis.orders, basis.circulated);
    ComAPI::WriteInt(body, day.time);
    switch (type) {
    case DayDDYType:
        ComAPI::WriteShort(body, dde.ddy);
        break;
    case DayDDZType:
        writeInt24(body, dde.ddz);
        ComAPI::WriteByte(body, dde.ddzRank);
        break;
    case DayFundsType:
        ComAPI::WriteShort(body, QuoteRow::mainFundsOf(basis.orders.bigNet(), basis.orders.volume));
        break;
    default: // DDX
        ComAPI::WriteShort(body, dde.ddx);
        break;
    }
}

// The buy/sell points of up to `count` days before `before` (or up to the newest), oldest first: a
// row of 19 bytes each, Byte flags, Int the trend's and the short term's next-day levels (below,
// above, below, above) and Short the energy level × 100, the day's 量比 (today's so far). The rows
// carry no date: they belong to the candles they end with.
void writeBuySellRows(base::Data &body, const MarketFixture &market, const Security &security, int32_t before,
                      int count) {
    constexpr size_t VolumeDays = 5;
    std::vector<Candle> days = market.dayCandles(security, before, count + BuySellPoint::Lookback);
    size_t first = days.size() > size_t(count) ? days.size() - size_t(count) : 0;
    ComAPI::WriteShort(body, int32_t(days.size() - first));
    for (size_t i = first; i < days.size(); ++i) {
        int64_t fiveDays = 0;
        for (size_t j = i >= VolumeDays ? i - VolumeDays : i; j < i; ++j)
            fiveDays += days[j].volume;
        int minutes =
            days[i].time == market.quotesDate() ? market.minute() + 1 : MarketFixture::MinutesPerDay;
        BuySellPoint point = BuySellPoint::of(std::span<const Candle>(days).first(i + 1),
                                              QuoteRow::liangbiOf(days[i].volume, fiveDays, minutes));
        ComAPI::WriteByte(body, point.flags);
        for (int32_t level : {point.sellBelow, point.buyAbove, point.shortSellBelow, point.shortBuyAbove})
            ComAPI::WriteInt(body, level);
        ComAPI::WriteShort(body, point.energy);
    }
}

} // namespace

std::optional<base::Data> QuoteServer::level2Reply(const ReceivedFrame &request) const {
    if (request.type != EntrustQueueType && request.type != MinuteDDXType &&
        request.type != MinuteDifferType && request.type != MinuteBuySellType && !isDaySeries(request.type))
        return std::nullopt;
    ByteView bytes = request.bytes();
    uint32_t pos = 0;
    const Security *security = findAnywhere(ComAPI::ReadString(bytes, pos));
    base::Data body;
    if (!security || !level2(request))
        return body;
    std::string code = security->fullCode();
    if (request.type == EntrustQueueType) {
        OrderBook book = QuoteRow::book(market_, *security);
        uint32_t noise = MarketFixture::noise(code, market_.quotesDate() + market_.minute());
        ComAPI::WriteInt(body, market_.minute());
        ComAPI::WriteByte(body, 2);
        writeQueueSide(body, false, book.bidPrice[0], book.bidVolume[0], noise);
        writeQueueSide(body, true, book.askPrice[0], book.askVolume[0], noise >> 8);
        return body;
    }
    if (isDaySeries(request.type)) {
        int32_t before = ComAPI::ReadInt(bytes, pos);
        int count = std::clamp<int>(ComAPI::ReadShort(bytes, pos), 1, MaxDayRows);
        if (request.type == DayBSType) {
            writeBuySellRows(body, market_, *security, before, count);
            return body;
        }
        std::vector<Candle> days = market_.dayCandles(*security, before, count);
        ComAPI::WriteShort(body, int32_t(days.size()));
        for (const Candle &day : days)
            // The quotes date's orders so far; a day before's whole.
            writeDayRow(body, uint16_t(request.type), day,
                        day.time == market_.quotesDate() ? QuoteRow::todayDDE(market_, *security)
                                                         : QuoteRow::pastDDE(*security, day));
        return body;
    }
    // A row per minute of the day so far from the first asked: the running DDX (× 1000, its last the
    // day's as the lists and the candle chart have it), or from the day's record the minute's volume
    // bought at the ask less that sold at the bid, or both, which add up to 外盘 and 内盘.
    size_t first = size_t(std::max(ComAPI::ReadInt(bytes, pos), 0));
    if (request.type == MinuteDDXType) {
        std::vector<int16_t> ddx = QuoteRow::minuteDDX(market_, *security);
        first = std::min(first, ddx.size());
        ComAPI::WriteShort(body, int32_t(ddx.size() - first));
        for (size_t i = first; i < ddx.size(); ++i)
            ComAPI::WriteShort(body, ddx[i]);
        return body;
    }
    DayRecordView record = recordOf(market_, *security);
    size_t minutes = size_t(record.minute() + 1);
    first = std::min(first, minutes);
    ComAPI::WriteShort(body, int32_t(minutes - first));
    for (size_t i = first; i < minutes; ++i) {
        const TradeTotals &now = record.totals(int(i)), &then = record.totals(int(i) - 1);
        auto buy = int32_t(now.buyVolume - then.buyVolume);
        auto sell = int32_t(now.sellVolume() - then.sellVolume());
        switch (request.type) {
        case MinuteDifferType:
            writeInt24(body, buy - sell);
            break;
        default:
            ComAPI::WriteInt(body, buy);
            ComAPI::WriteInt(body, sell);
            break;
        }
    }
    return body;
}

} // namespace peers
