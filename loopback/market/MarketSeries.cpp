#include "loopback/market/MarketSeries.h"

#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/QuoteRow.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace peers {

namespace {

constexpr int IndexType = 0;
constexpr int StockType = 1;

// Rise over the previous close in percent × 10^decimal.
int32_t riseOf(int32_t last, int32_t close, int decimal) {
    return close > 0 ? int32_t(int64_t(last - close) * 100 * MarketFixture::priceScale(decimal) / close) : 0;
}

// The last day of each of the `count` quarters ending before `date`, oldest first.
std::vector<int32_t> quarterEnds(int32_t date, int count) {
    int year = date / 10000;
    int month = (date / 100 % 100 - 1) / 3 * 3;
    std::vector<int32_t> ends;
    for (int i = 0; i < count; ++i) {
        if (month == 0) {
            month = 12;
            --year;
        }
        ends.push_back(year * 10000 + month * 100 + (month == 3 || month == 12 ? 31 : 30));
        month -= 3;
    }
    std::reverse(ends.begin(), ends.end());
    return ends;
}

} // namespace

MarketSeries::MarketSeries(MarketFixture market, Finder find, std::vector<Board> boards)
    : market_(std::move(market)), find_(std::move(find)), boards_(std::move(boards)) {}

std::vector<Security> MarketSeries::members(std::string_view prefix) const {
    std::vector<Security> found = market_.market(prefix);
    std::erase_if(found, [](const Security &security) { return security.type != StockType; });
    return found;
}

std::vector<Security> MarketSeries::membersOf(const Security &index) const {
    std::vector<Security> found;
    for (const Security &security : market_.securities())
        if (MarketModel::isMember(index, security))
            found.push_back(security);
    return found;
}

const Security *MarketSeries::indexOf(std::string_view prefix) const {
    for (const Security &security : market_.securities())
        if (security.market == prefix && security.type == IndexType)
            return &security;
    return nullptr;
}

std::optional<MarketSeries::RiseFallCount> MarketSeries::riseFallCount(const Security &index) const {
    std::vector<Security> stocks = membersOf(index);
    // An index trades from the first day of its history; nothing before it.
    if (stocks.empty() || market_.dayCandles(index, 0, 1).empty())
        return std::nullopt;
    RiseFallCount count;
    // Prices in yuan, values in 亿元 (a lot is 100 shares).
    double prices = 0, volume = 0, amount = 0, circulated = 0, total = 0;
    int traded = 0;
    for (const Security &stock : stocks) {
        Quote quote = market_.quote(stock);
        int32_t close = market_.previousClose(stock);
        if (quote.last <= 0)
            continue; // not traded today: neither up nor down
        (quote.last > close ? count.rise : quote.last < close ? count.fall : count.plane)++;
        double price = double(quote.last) / MarketFixture::priceScale(stock.decimal);
        ++traded;
        prices += price;
        volume += quote.volume;
        amount += double(MarketModel::inRenminbi(stock, market_.quotesDate(), quote.amount));
        circulated += price * QuoteRow::circulatedOf(stock) / 1e6;
        total += price * QuoteRow::totalOf(stock) / 1e6;
    }
    // 股票均价 the members' mean price, 加权均价 what their trades cost a share (their amount in 万
    // over their volume in 手), at the index's decimals.
    double scale = MarketFixture::priceScale(index.decimal);
    count.avePrice = traded > 0 ? int32_t(std::lround(prices / traded * scale)) : 0;
    count.weightingAvePrice =
        volume > 0 ? int32_t(std::lround(amount * 100 / volume * scale)) : count.avePrice;
    count.circulatedValue = int32_t(std::lround(circulated));
    count.totalValue = int32_t(std::lround(total));
    return count;
}

std::vector<int8_t> MarketSeries::riseFallLine(const Security &index) const {
    std::vector<Security> stocks = membersOf(index);
    std::vector<MinutePoint> minutes = market_.minutes(index);
    if (stocks.empty())
        return {};
    std::vector<int> balance(minutes.size());
    int traded = 0;
    for (const Security &stock : stocks) {
        std::vector<MinutePoint> own = market_.minutes(stock);
        if (own.empty())
            continue; // not traded today
        ++traded;
        int32_t close = market_.previousClose(stock);
        for (size_t i = 0; i < balance.size() && i < own.size(); ++i)
            balance[i] += own[i].price > close ? 1 : own[i].price < close ? -1 : 0;
    }
    std::vector<int8_t> line;
    for (int b : balance)
        line.push_back(int8_t(b * 100 / std::max(traded, 1)));
    return line;
}

std::vector<MarketSeries::Contribution> MarketSeries::contributions(std::string_view prefix,
                                                                    int orderType) const {
    const Security *index = indexOf(prefix);
    std::vector<Security> stocks = index ? membersOf(*index) : std::vector<Security>();
    if (stocks.empty())
        return {};
    std::vector<Contribution> rows;
    for (const Security &stock : stocks) {
        int32_t last = market_.quote(stock).last, close = market_.previousClose(stock);
        // The index is its base times the mean of its members' prices over their base prices
        // (MarketModel.h): each member moves it by its own change over its base price.
        auto points = last > 0 ? int32_t(std::lround(double(last - close) * index->closePrice /
                                                     (double(stock.closePrice) * double(stocks.size()))))
                               : 0;
        rows.push_back({stock.fullCode(), stock.name, points, int16_t(riseOf(last, close, 2))});
    }
    std::sort(rows.begin(), rows.end(), [](const Contribution &a, const Contribution &b) {
        return a.points != b.points ? a.points > b.points : a.code < b.code;
    });
    if (orderType != 1)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

namespace {

// A day's trades minute by minute through the record's minute: an index's or a board's each minute
// sharing out what its members traded in it, in proportion to the trades' own volumes (the last one
// the rest), another's as drawn.
std::vector<std::vector<Trade>> minuteTrades(const MarketFixture &market, const Security &security,
                                             const DayRecordView &record) {
    std::vector<TradedSum> members = market.memberMinutes(security, market.quotesDate());
    std::vector<std::vector<Trade>> out;
    for (int m = 0; m <= record.minute(); ++m) {
        std::span<const Trade> drawn = record.tradesOf(m);
        out.emplace_back(drawn.begin(), drawn.end());
        if (members.size() <= size_t(m) || drawn.empty())
            continue;
        int64_t volume = members[size_t(m)].volume - (m > 0 ? members[size_t(m) - 1].volume : 0);
        int64_t own = record.totals(m).volume - record.totals(m - 1).volume, given = 0;
        for (size_t j = 0; j < out.back().size(); ++j) {
            Trade &trade = out.back()[j];
            int64_t share =
                j + 1 == drawn.size() ? volume - given : volume * trade.volume / std::max<int64_t>(own, 1);
            trade.volume = int32_t(share);
            given += share;
        }
    }
    return out;
}

} // namespace

std::vector<MarketSeries::Deal> MarketSeries::ticks(const Security &security) const {
    DayRecordView record = recordOf(market_, security);
    std::vector<Deal> out;
    for (const std::vector<Trade> &minute : minuteTrades(market_, security, record))
        for (const Trade &trade : minute)
            out.push_back({trade.time, trade.price, trade.volume, trade.buy});
    if (security.type == MarketFixture::FutureType) {
        // Each tick opens or closes up to half its volume in contracts.
        int32_t hold = int32_t(20000 + MarketFixture::noise(security.fullCode(), 17) % 30000);
        for (size_t k = 0; k < out.size(); ++k) {
            uint32_t n = MarketFixture::noise(security.fullCode(), int32_t(k));
            hold = std::max(hold + int32_t(n % 3) * out[k].volume / 4 - out[k].volume / 4, 0);
            out[k].hold = hold;
        }
    }
    return out;
}

std::vector<MarketSeries::Deal> MarketSeries::deals(const Security &security) const {
    // A minute's trades together at its last price, at the ask when more of them were.
    DayRecordView record = recordOf(market_, security);
    std::vector<Deal> out;
    std::vector<std::vector<Trade>> minutes = minuteTrades(market_, security, record);
    for (size_t m = 0; m < minutes.size(); ++m) {
        if (minutes[m].empty())
            continue;
        int64_t buy = 0, volume = 0;
        for (const Trade &trade : minutes[m]) {
            volume += trade.volume;
            buy += trade.buy ? trade.volume : 0;
        }
        int minute = m <= 120 ? 9 * 60 + 30 + int(m) : 13 * 60 + 1 + (int(m) - 121);
        out.push_back(
            {minute / 60 * 100 + minute % 60, minutes[m].back().price, int32_t(volume), 2 * buy >= volume});
    }
    return out;
}

namespace {

// The kind of big order a trade is for the client's lists, if any: a trade of over 100万元 on its
// own, by which of its orders goes on beyond it (an order larger than such a trade is a 特大单).
// Neither: one big trade, 大笔买入 or 大笔卖出 (0, 1); the taker's: an institution taking over several
// trades, 机构吃货 or 机构吐货 (2, 3); the maker's: a big order resting on the other side, 机构买单挂单 or
// 机构卖单挂单 (4, 5); both: a kind the client does not know.
std::optional<int> bigOrderKind(const Trade &trade, const Security &security) {
    if (orderSizeOf(int64_t(trade.price) * trade.volume, security) != HugeSize)
        return std::nullopt;
    bool takerLarger = trade.buy ? trade.buyerLarger : trade.sellerLarger,
         makerLarger = trade.buy ? trade.sellerLarger : trade.buyerLarger;
    if (takerLarger && makerLarger)
        return MarketSeries::UnknownOrderKind;
    if (takerLarger)
        return trade.buy ? 2 : 3;
    if (makerLarger)
        return trade.buy ? 5 : 4;
    return trade.buy ? 0 : 1;
}

// Rates in 1/10,000 of the volume of a side's medium, big and very big orders, chosen as near their
// volumes as can be while the four amounts the client shows from them (rate × volume / 10,000,
// rounded, the small orders' rate the rest of 10,000) add up to the volume.
std::array<int16_t, 3> sideRates(const std::array<int64_t, OrderSizes> &classes, int64_t volume) {
    std::array<int16_t, 3> rates{};
    if (volume <= 0)
        return rates;
    for (int i = 0; i < 3; ++i)
        rates[size_t(i)] = int16_t((classes[size_t(i) + 1] * 10000 + volume / 2) / volume);
    auto shown = [volume](int32_t rate) {
        return int64_t(std::nearbyint(double(rate) * double(volume) / 10000));
    };
    auto sums = [&](const std::array<int16_t, 3> &r) {
        int32_t small = 10000 - r[0] - r[1] - r[2];
        return small >= 0 && shown(small) + shown(r[0]) + shown(r[1]) + shown(r[2]) == volume;
    };
    if (sums(rates))
        return rates;
    // The nearest rates that add up: one class moved against the small orders, or against another
    // class, by as few units as do it (a unit moves a shown volume by 总手 / 10,000).
    for (int by = 1; by <= 10000; ++by)
        for (int sign : {1, -1})
            for (int i = 0; i < 3; ++i)
                for (int j = -1; j < 3; ++j) {
                    if (j == i)
                        continue;
                    std::array<int16_t, 3> tried = rates;
                    tried[size_t(i)] = int16_t(tried[size_t(i)] + sign * by);
                    if (j >= 0)
                        tried[size_t(j)] = int16_t(tried[size_t(j)] - sign * by);
                    if (tried[0] >= 0 && tried[1] >= 0 && tried[2] >= 0 && sums(tried))
                        return tried;
                }
    return rates;
}

} // namespace

MarketSeries::StockBigOrders MarketSeries::stockBigOrders(const Security &security) const {
    DayRecordView record = recordOf(market_, security);
    StockBigOrders day;
    if (record.empty())
        return day;
    // Every trade of a big order so far, in the order traded: the list grows as the day goes on and
    // keeps the orders it had.
    for (const Trade &trade : record.trades()) {
        std::optional<int> kind = bigOrderKind(trade, security);
        if (kind)
            day.orders.push_back({"", "", *kind, int16_t(trade.time / 100), trade.volume});
    }
    // The order-size ring of each side, which adds up to the volume, and the volumes of the 特大单
    // (institutional) and of the 大单 and 特大单 together in hundreds of 手.
    const TradeTotals &totals = record.totals();
    std::array<int16_t, 3> buy = sideRates(totals.buyers, totals.volume),
                           sell = sideRates(totals.sellers, totals.volume);
    size_t i = 0;
    for (int16_t rate : buy)
        day.ratios[i++] = rate;
    for (int16_t rate : sell)
        day.ratios[i++] = rate;
    for (int64_t v :
         {totals.buyers[HugeSize], totals.sellers[HugeSize], totals.buyers[BigSize] + totals.buyers[HugeSize],
          totals.sellers[BigSize] + totals.sellers[HugeSize]})
        day.ratios[i++] = int16_t(std::min<int64_t>(v / 100, INT16_MAX));
    return day;
}

std::vector<MarketSeries::BigOrder> MarketSeries::marketBigOrders(std::string_view prefix) const {
    const Security *index = indexOf(prefix);
    std::vector<Security> stocks = members(prefix);
    std::vector<Security> heavy = stocks;
    std::erase_if(heavy, [](const Security &stock) {
        int64_t value = int64_t(QuoteRow::circulatedOf(stock)) * 100 * stock.closePrice /
                        MarketFixture::priceScale(stock.decimal);
        return value < MarketBigOrderMemberValue;
    });
    if (!heavy.empty())
        stocks = std::move(heavy);
    if (!index || stocks.empty())
        return {};
    // Each traded minute has its order or none, whatever minute the day stands at, so that a list
    // asked again from where it ended gets the orders of the minutes since, after the same ones: the
    // largest big order a member picked for the minute traded in it, when it traded one.
    std::vector<BigOrder> orders;
    int slot = 0;
    for (const MinutePoint &minute : market_.minutes(*index)) {
        int m = slot++;
        uint32_t n = MarketFixture::noise(prefix, 2000 + minute.time);
        if (n % MinutesPerMarketBigOrder != 0)
            continue;
        // The first of up to four members picked for the minute that traded a big order in it.
        for (uint32_t pick = 0; pick < MembersPerMarketBigOrder; ++pick) {
            const Security &stock = stocks[(n >> 4) * (pick + 1) % stocks.size()];
            if (stock.suspended)
                continue;
            DayTrades drawing(stock, MarketFixture::dayCandle(stock, market_.quotesDate()));
            DayTrades::MinuteTrades trades;
            int count = drawing.minute(m, trades);
            const Trade *largest = nullptr;
            for (int j = 0; j < count; ++j) {
                std::optional<int> kind = bigOrderKind(trades[size_t(j)], stock);
                if (kind && *kind != UnknownOrderKind &&
                    (!largest || trades[size_t(j)].volume > largest->volume))
                    largest = &trades[size_t(j)];
            }
            if (largest) {
                orders.push_back({stock.fullCode(), stock.name, *bigOrderKind(*largest, stock),
                                  int16_t(largest->time / 100), largest->volume});
                break;
            }
        }
    }
    return orders;
}

std::vector<MarketSeries::FundValue> MarketSeries::fundValues(const Security &fund) const {
    if (fund.market != "OF")
        return {};
    std::vector<FundValue> values;
    for (int32_t date :
         market_.weekdaysBefore(MarketFixture::weekdayAfter(market_.quotesDate()), FundValueDays)) {
        MarketFixture::FundDay day = MarketFixture::fundDay(fund, date);
        values.push_back({date, day.value, day.second});
    }
    return values;
}

std::vector<MarketSeries::FundHolding> MarketSeries::fundHoldings(const Security &fund) const {
    if (fund.market != "OF")
        return {};
    std::vector<Security> stocks = members("SH");
    for (const Security &stock : members("SZ"))
        stocks.push_back(stock);
    std::string code = fund.fullCode();
    auto rank = [&code](const Security &stock) { return MarketFixture::noise(code + stock.fullCode(), 3); };
    std::sort(stocks.begin(), stocks.end(),
              [&rank](const Security &a, const Security &b) { return rank(a) < rank(b); });
    std::vector<FundHolding> rows;
    for (size_t i = 0; i < stocks.size() && rows.size() < FundHoldingCount; ++i) {
        uint32_t n = rank(stocks[i]);
        int32_t held = int32_t(200 + n % 4800);
        rows.push_back({stocks[i].fullCode(), stocks[i].name, held * int32_t(70 + (n >> 12) % 60) / 100, held,
                        900 - 70 * int32_t(i) + int32_t((n >> 8) % 20), int32_t(5 + (n >> 16) % 300)});
    }
    return rows;
}

std::vector<MarketSeries::FundShares> MarketSeries::fundShares(const Security &fund) const {
    if (fund.market != "OF")
        return {};
    std::string code = fund.fullCode();
    int32_t shares = int32_t(80000 + MarketFixture::noise(code, 4) % 120000);
    std::vector<FundShares> rows;
    for (int32_t end : quarterEnds(market_.quotesDate(), FundShareQuarters)) {
        uint32_t n = MarketFixture::noise(code, end);
        int32_t bought = shares * int32_t(5 + n % 15) / 100;
        int32_t sold = shares * int32_t(5 + (n >> 8) % 15) / 100;
        rows.push_back({end, shares, bought, sold});
        shares += bought - sold;
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<MarketSeries::FundOwners> MarketSeries::fundOwners(const Security &fund) const {
    std::vector<FundOwners> rows;
    for (const FundShares &quarter : fundShares(fund)) {
        if (quarter.date % 10000 != 630 && quarter.date % 10000 != 1231)
            continue;
        if (int(rows.size()) == FundOwnerReports)
            break;
        uint32_t n = MarketFixture::noise(fund.fullCode(), quarter.date + 1);
        int32_t held = quarter.beginning + quarter.bought - quarter.sold;
        int32_t count = int32_t(5000 + n % 200000);
        int32_t institutions = held * int32_t(10 + (n >> 8) % 50) / 100;
        rows.push_back(
            {quarter.date, count, int32_t(int64_t(held) * 10000 / count), institutions, held - institutions});
    }
    return rows;
}

std::vector<MarketSeries::BoardRow> MarketSeries::stockBoards(const Security &stock) const {
    std::vector<BoardRow> rows;
    if (std::optional<size_t> i = MarketModel::boardOf(stock); i && *i < boards_.size()) {
        const Board &board = boards_[*i];
        int32_t last = market_.quote(board.security).last;
        rows.push_back({board.security, last,
                        riseOf(last, market_.previousClose(board.security), board.security.decimal),
                        board.id});
    }
    return rows;
}

} // namespace peers
