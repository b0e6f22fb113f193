#include "loopback/market/QuoteRow.h"

#include "loopback/market/MarketModel.h"
#include "loopback/market/MemberHistory.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace peers {

namespace {

constexpr int HistoryDays = QuoteRow::HistoryDays;
// The largest DDZ × 1000 the candle chart's series carries in its 24 bits.
constexpr int64_t MaxDDZ = (1 << 23) - 1;

// A salt that changes with the market's date and minute.
int32_t momentSalt(const MarketFixture &market, int extra) {
    return int32_t(uint32_t(market.quotesDate()) * 1009u + uint32_t(market.minute()) * 16u + uint32_t(extra));
}

int32_t percent100(int64_t part, int64_t whole) {
    return whole > 0 ? int32_t(part * 10000 / whole) : 0;
}

// The sum of a field over the last `count` days, in 64 bits: a month of a heavy share's volume
// passes 32 bits.
int64_t sumOfDays(const std::vector<Candle> &days, size_t count, int32_t Candle::*field) {
    int64_t sum = 0;
    for (size_t i = days.size() - std::min(count, days.size()); i < days.size(); ++i)
        sum += days[i].*field;
    return sum;
}

int32_t sumAmounts(const std::vector<Candle> &days, size_t count) {
    return int32_t(std::min<int64_t>(sumOfDays(days, count, &Candle::amount), INT32_MAX));
}

// How many days before the quotes date a row's history reads: the 59 before today's, or for a share
// suspended today, which has no day of its own, its last 60.
size_t pastDayCount(const MarketFixture &market, const Security &security) {
    return size_t(market.suspendedOn(security, market.quotesDate()) ? HistoryDays : HistoryDays - 1);
}

// Adds a day to the days before, each one's flow and DDE from its whole record.
void addDay(PastDays &past, const Security &security, const Candle &day) {
    DaySummary summary = DayRecords::summary(security, day);
    QuoteRow::Flow flow = QuoteRow::flowOf(day.amount, summary.totals());
    past.candles.push_back(day);
    past.flows.emplace_back(flow.in, flow.out);
    QuoteRow::DDEBasis basis = QuoteRow::pastDDE(security, day);
    QuoteRow::DayDDE then = QuoteRow::dde(basis.orders, basis.circulated);
    past.ddx += then.ddx;
    past.ddy += then.ddy;
}

// The days before the quotes date from those before the weekday before it: the same days, with the
// weekday before added when the security traded then and the oldest dropped past the window.
// Nothing when they do not lead there (another day, or a window the history start cut short), and
// for an index or a board, whose day leaving the days of kept minute candles is served anew from its
// members' closes.
std::optional<PastDays> grown(const MarketFixture &market, const Security &security, const PastDays &before) {
    if (security.type == MarketFixture::IndexType && MarketModel::hasMembers(security))
        return std::nullopt;
    std::vector<Candle> newest = market.dayCandles(security, market.quotesDate(), 1);
    if (newest.empty() || before.candles.size() != pastDayCount(market, security))
        return std::nullopt;
    int32_t last = before.candles.back().time, added = newest.back().time;
    if (added == last)
        return before;
    if (added < last || MarketFixture::weekdayAfter(added) != market.quotesDate())
        return std::nullopt;
    PastDays past = before;
    addDay(past, security, newest.back());
    const Candle &oldest = past.candles.front();
    QuoteRow::DDEBasis basis = QuoteRow::pastDDE(security, oldest);
    QuoteRow::DayDDE dropped = QuoteRow::dde(basis.orders, basis.circulated);
    past.ddx -= dropped.ddx;
    past.ddy -= dropped.ddy;
    past.candles.erase(past.candles.begin());
    past.flows.erase(past.flows.begin());
    return past;
}

} // namespace

std::shared_ptr<const PastDays> QuoteRow::pastDays(const MarketFixture &market, const Security &security,
                                                   const PastDays *before) {
    return market.records().pastDays(security, market.quotesDate(), [&] {
        if (std::optional<PastDays> past = before ? grown(market, security, *before) : std::nullopt)
            return *past;
        PastDays past;
        for (const Candle &day :
             market.dayCandles(security, market.quotesDate(), int(pastDayCount(market, security))))
            addDay(past, security, day);
        return past;
    });
}

std::vector<std::array<int64_t, 3>> QuoteRow::pastFlows(const MarketFixture &market, const Security &security,
                                                        int days) {
    std::vector<std::array<int64_t, 3>> out;
    for (const Candle &day : market.dayCandles(security, market.quotesDate(), std::max(days, 0))) {
        Flow flow = flowOf(day.amount, DayRecords::summary(security, day).totals());
        out.push_back({flow.in, flow.out, day.amount});
    }
    return out;
}

OrderBook QuoteRow::book(const MarketFixture &market, const Security &security) {
    OrderBook book;
    Quote quote = market.quote(security);
    if (quote.last <= 0)
        return book;
    MarketFixture::PriceLimits limits = market.limits(security);
    std::string code = security.fullCode();
    for (int i = 0; i < OrderBook::Levels; ++i) {
        uint32_t n = MarketFixture::noise(code, momentSalt(market, i));
        int32_t bid = quote.last - i, ask = quote.last + 1 + i;
        if (bid >= std::max(limits.down, 1)) {
            book.bidPrice[size_t(i)] = bid;
            book.bidVolume[size_t(i)] = int32_t(1 + n % 900);
        }
        if (ask <= limits.up) {
            book.askPrice[size_t(i)] = ask;
            book.askVolume[size_t(i)] = int32_t(1 + (n >> 12) % 900);
        }
    }
    return book;
}

bool QuoteRow::sortsByHistory(int field) {
    return (field >= 5 && field <= 8) || field == 13 || field == 14 || field == 15 || field == 16 ||
           field == WeekNetFlowSortID || field == MonthNetFlowSortID;
}

int32_t QuoteRow::circulatedOf(const Security &security) {
    // An index holds none of its own: its market's run to tens of thousands of 亿 shares, beyond
    // what a share count carries. A Shanghai or Shenzhen share's are the market model's; another
    // security's 5 to 200 亿 shares (10^6 手 each).
    if (security.type == MarketFixture::IndexType)
        return 0;
    if (int64_t lots = MarketModel::circulatedLots(security))
        return int32_t(lots);
    return int32_t((5 + MarketFixture::noise(security.fullCode(), 1) % 195) * 1000000);
}

int32_t QuoteRow::totalOf(const Security &security) {
    // One to 1.8 times the circulating shares, within what the field carries.
    int64_t total =
        int64_t(circulatedOf(security)) * (100 + MarketFixture::noise(security.fullCode(), 2) % 80) / 100;
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

int64_t QuoteRow::turnoverOf(int64_t volume, int64_t circulated) {
    return circulated > 0 ? (volume * 10000 * 2 + circulated) / (2 * circulated) : 0;
}

int16_t QuoteRow::ddxOf(int64_t bigNet, int64_t circulated) {
    if (circulated <= 0)
        return 0;
    // Percent × 1000, rounded half away from zero.
    int64_t scaled = bigNet * 100 * 1000;
    int64_t ddx = (scaled >= 0 ? scaled + circulated / 2 : scaled - circulated / 2) / circulated;
    return int16_t(std::clamp<int64_t>(ddx, INT16_MIN, INT16_MAX));
}

int16_t QuoteRow::mainFundsOf(int64_t bigNet, int64_t volume) {
    if (volume <= 0)
        return 0;
    // Percent × 100, rounded half away from zero; a net never passes the volume it is part of.
    int64_t scaled = bigNet * 100 * 100;
    int64_t percent = (scaled >= 0 ? scaled + volume / 2 : scaled - volume / 2) / volume;
    return int16_t(std::clamp<int64_t>(percent, -10000, 10000));
}

int64_t QuoteRow::liangbiOf(int64_t volume, int64_t fiveDays, int minutes) {
    if (fiveDays <= 0 || minutes <= 0)
        return 0;
    int64_t over = volume * 5 * MarketFixture::MinutesPerDay * 100, under = int64_t(minutes) * fiveDays;
    return (2 * over + under) / (2 * under);
}

QuoteRow::DayDDE QuoteRow::dde(const OrderFlow &orders, int64_t circulated) {
    DayDDE day;
    if (circulated <= 0 || orders.volume <= 0)
        return day;
    day.ddx = ddxOf(orders.bigNet(), circulated);
    if (int64_t all = orders.buyOrders + orders.sellOrders; all > 0) {
        double lead = double(orders.sellOrders - orders.buyOrders) / double(all);
        double turnover = double(orders.volume) * 1000 / double(circulated);
        day.ddy = int16_t(std::clamp<int64_t>(std::llround(lead * turnover * 1000), INT16_MIN, INT16_MAX));
    }
    int64_t bigOrders = orders.bigBuyOrders + orders.bigSellOrders,
            bigVolume = orders.bigBought + orders.bigSold;
    if (bigOrders > 0) {
        double lead = double(orders.bigBuyOrders - orders.bigSellOrders) * 100 / double(bigOrders);
        double weight = double(bigVolume) * 100 / double(circulated);
        day.ddz = int32_t(std::clamp<int64_t>(std::llround(lead * weight * 1000), -MaxDDZ, MaxDDZ));
    }
    day.ddzRank = uint8_t(std::min<int64_t>((bigVolume * 10 + orders.volume) / (2 * orders.volume), 9));
    return day;
}

QuoteRow::DDEBasis QuoteRow::todayDDE(const MarketFixture &market, const Security &security) {
    return todayDDE(security, market.memberTotals().of(security), market.traded(security));
}

QuoteRow::DDEBasis QuoteRow::todayDDE(const Security &security, const MemberTotals::Totals *members,
                                      const TradeTotals &traded) {
    // A composite's over its members' circulating shares in the whole market served, as its days
    // before are (pastDDE).
    if (std::optional<int64_t> circulated = MarketModel::memberCirculated(security); members && circulated)
        return {members->orders, *circulated};
    return {OrderFlow::of(security, traded), circulatedOf(security)};
}

std::vector<int16_t> QuoteRow::minuteDDX(const MarketFixture &market, const Security &security) {
    std::vector<int64_t> bigNets = market.memberBigNets(security);
    if (bigNets.empty()) {
        DayRecordView record = recordOf(market, security);
        for (int minute = 0; minute <= record.minute(); ++minute)
            bigNets.push_back(record.totals(minute).bigNet());
    }
    int64_t circulated = todayDDE(market, security).circulated;
    std::vector<int16_t> ddx;
    for (int64_t bigNet : bigNets)
        ddx.push_back(ddxOf(bigNet, circulated));
    return ddx;
}

QuoteRow::DDEBasis QuoteRow::pastDDE(const Security &security, const Candle &day) {
    if (std::optional<int64_t> circulated = MarketModel::memberCirculated(security))
        return {MemberHistory::orders(security.fullCode(), day.time).value_or(OrderFlow{}), *circulated};
    return {DayRecords::summary(security, day).orders, circulatedOf(security)};
}

QuoteRow::Flow QuoteRow::flowOf(int32_t amount, const TradeTotals &traded) {
    if (traded.priced <= 0)
        return {0, amount};
    auto in = int32_t(std::llround(double(amount) * double(traded.buyPriced) / double(traded.priced)));
    return {in, amount - in};
}

QuoteRow QuoteRow::of(const MarketFixture &market, const Security &security, bool history) {
    QuoteRow row;
    row.security = security;
    row.quote = market.quote(security);
    std::string code = security.fullCode();
    auto noise = [&code](int salt) { return MarketFixture::noise(code, salt); };
    row.previousClose = market.previousClose(security);
    MarketFixture::PriceLimits limits = MarketFixture::limitsOf(row.previousClose);
    row.upLimit = limits.up;
    row.downLimit = limits.down;
    row.circulated = circulatedOf(security);
    row.total = totalOf(security);
    row.notes = noise(7) % 6 == 0 ? int8_t(1 + noise(8) % 3) : 0;
    row.pe = int32_t(800 + noise(9) % 5000);
    row.pb = int32_t(80 + noise(10) % 700);
    if (row.quote.last > 0)
        row.addToday(market);
    if (history)
        row.addHistory(market);
    return row;
}

int64_t QuoteRow::ownTurnoverBase(const MarketFixture &market) const {
    // Another index's is its whole market's: about 1 % of the circulating shares a day.
    return security.type == MarketFixture::IndexType
               ? int64_t(MarketFixture::dayVolume(security, market.quotesDate())) * 100
               : circulated;
}

void QuoteRow::addToday(const MarketFixture &market) {
    const Quote &q = quote;
    uint32_t today = MarketFixture::noise(security.fullCode(), momentSalt(market, 0));
    // The day's trades so far: 内盘 what was sold at the bid, 现手 the last trade.
    TradeTotals dayTrades = market.traded(security);
    inner = int32_t(dayTrades.sellVolume());
    lastDeal = dayTrades.lastVolume;
    int slot = market.minute();
    // 量比: the volume per minute so far over the five days before's per minute.
    liangbi = int16_t(
        std::min<int64_t>(liangbiOf(dayTrades.volume, market.fiveDayVolume(security), slot + 1), INT16_MAX));
    // An index's or a board's 换手 is its members': their volume over their circulating shares.
    const MemberTotals::Totals *members = market.memberTotals().of(security);
    int64_t volume = members ? members->volume : q.volume;
    int64_t traded = members ? members->circulated : ownTurnoverBase(market);
    huanshou = int16_t(std::min<int64_t>(turnoverOf(volume, traded), INT16_MAX));
    int32_t before = market.speedBase(security);
    speed = int16_t(percent100(q.last - before, before));
    OrderBook levels = book(market, security);
    int64_t bids = std::accumulate(levels.bidVolume.begin(), levels.bidVolume.end(), int64_t(0));
    int64_t asks = std::accumulate(levels.askVolume.begin(), levels.askVolume.end(), int64_t(0));
    weibi = int16_t(percent100(bids - asks, bids + asks));
    sell1 = levels.askPrice[0];
    buy1 = levels.bidPrice[0];

    DDEBasis basis = todayDDE(security, members, dayTrades);
    DayDDE dayDDE = dde(basis.orders, basis.circulated);
    ddx = dayDDE.ddx;
    ddy = dayDDE.ddy;
    ddz = dayDDE.ddz;
    Flow flow = flowOf(q.amount, dayTrades);
    fundIn = flow.in;
    fundOut = flow.out;
    yposition = int32_t(20000 + MarketFixture::noise(security.fullCode(), 17) % 30000);
    ysettlement = previousClose;
    position = yposition + int32_t(q.volume / 10) - int32_t(q.volume / 10 * (today % 3) / 2);
    settlement = (q.high + q.low + q.last) / 3;
}

void QuoteRow::addHistory(const MarketFixture &market) {
    // The days before today's, kept with its record, and today's so far; a share suspended today has
    // none of its own, and its last traded days stand in for it and the days before.
    std::shared_ptr<const PastDays> past = pastDays(market, security);
    std::vector<Candle> days = past->candles;
    std::vector<Flow> flows;
    for (const auto &[in, out] : past->flows)
        flows.push_back({in, out});
    int64_t ddxSum = past->ddx, ddySum = past->ddy;
    if (!market.suspendedOn(security, market.quotesDate())) {
        const Quote &q = quote;
        days.push_back({market.quotesDate(), q.open, q.high, q.low, q.last, q.volume, q.amount});
        flows.push_back({fundIn, fundOut});
        ddxSum += ddx;
        ddySum += ddy;
    }
    if (days.empty())
        return;
    const Candle &latest = days.back();
    auto riseSince = [&](size_t back) {
        const Candle &then = days[days.size() - 1 - std::min(back, days.size() - 1)];
        return percent100(latest.close - then.close, then.close);
    };
    rise7 = riseSince(7);
    rise30 = riseSince(30);
    // An index's or a board's days are its members' in the whole market served, whichever of them
    // a smaller market lists: they turn over those members' shares.
    int64_t circulatedBefore = MarketModel::memberCirculated(security).value_or(ownTurnoverBase(market));
    transp7 = int32_t(turnoverOf(sumOfDays(days, 7, &Candle::volume), circulatedBefore));
    transp30 = int32_t(turnoverOf(sumOfDays(days, 30, &Candle::volume), circulatedBefore));
    for (size_t i = days.size() > 10 ? days.size() - 10 : 1; i < days.size(); ++i)
        redDays = int8_t(redDays + (days[i].close > days[i - 1].close ? 1 : 0));
    for (size_t i = days.size() - 1; i + 30 >= days.size() && i > 0 && days[i].close > days[i - 1].close; --i)
        ++redRun;
    // Each day's DDE figures and fund flow from its record: today's so far, the days before whole.
    auto mean = [&days](int64_t sum) {
        auto n = int64_t(days.size());
        return int32_t((sum >= 0 ? 2 * sum + n : 2 * sum - n) / (2 * n));
    };
    ddx60 = mean(ddxSum);
    ddy60 = mean(ddySum);
    auto flowSum = [&flows](size_t count, int32_t Flow::*side) {
        int64_t sum = 0;
        for (size_t i = flows.size() - std::min(count, flows.size()); i < flows.size(); ++i)
            sum += flows[i].*side;
        return int32_t(std::min<int64_t>(sum, INT32_MAX));
    };
    fundIn5 = flowSum(5, &Flow::in);
    fundOut5 = flowSum(5, &Flow::out);
    fundAmount5 = sumAmounts(days, 5);
    fundIn30 = flowSum(30, &Flow::in);
    fundOut30 = flowSum(30, &Flow::out);
    fundAmount30 = sumAmounts(days, 30);
}

std::optional<double> QuoteRow::quoteKey(const MarketFixture &market, const Security &security, int field) {
    return quoteKey(market.previousClose(security), market.quote(security), field);
}

std::optional<double> QuoteRow::quoteKey(int32_t close, const Quote &q, int field) {
    switch (field) {
    case 1:
        return close > 0 && q.last > 0 ? double(q.last - close) / close : 0;
    case 2:
        return q.volume;
    case 3:
        return q.amount;
    case 4:
        return q.last;
    case 22:
        return q.low > 0 ? double(q.high - q.low) / q.low : 0;
    case 502 & 0xFF:
        return q.last > 0 ? q.last - close : 0;
    case 503 & 0xFF:
        return close;
    case 504 & 0xFF:
        return q.open;
    case 505 & 0xFF:
        return q.high;
    case 506 & 0xFF:
        return q.low;
    default:
        return std::nullopt;
    }
}

std::optional<double> QuoteRow::sortKey(int field) const {
    if (std::optional<double> key = quoteKey(previousClose, quote, field))
        return key;
    const Quote &q = quote;
    switch (field) {
    case 5:
        return rise7;
    case 6:
        return transp7;
    case 7:
        return rise30;
    case 8:
        return transp30;
    case 10:
        return ddx;
    case 11:
        return ddy;
    case 12:
        return ddz;
    case 13:
        return ddx60;
    case 14:
        return ddy60;
    case 15:
        return redDays;
    case 16:
        return redRun;
    case DayNetFlowSortID:
        return double(fundIn) - fundOut;
    case WeekNetFlowSortID:
        return double(fundIn5) - fundOut5;
    case MonthNetFlowSortID:
        return double(fundIn30) - fundOut30;
    case 20:
        return liangbi;
    case 21:
        return huanshou;
    case 23:
        return pe;
    case 24:
        return pb;
    case 25:
        return speed;
    case 26:
        return weibi;
    case 509 & 0xFF:
        return lastDeal;
    case 510 & 0xFF:
        return inner;
    case 511 & 0xFF:
        return q.volume - inner;
    default:
        return std::nullopt;
    }
}

} // namespace peers
