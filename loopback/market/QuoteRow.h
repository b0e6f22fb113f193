#pragma once

#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketFixture.h"
#include "loopback/market/MarketModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace peers {

// Ten price levels a side around the last price: bids from the last price down, asks from one
// price unit above it up, levels beyond the day's price limits empty (price and volume 0).
struct OrderBook {
    static constexpr int Levels = 10;
    std::array<int32_t, Levels> bidPrice{}, bidVolume{}, askPrice{}, askVolume{};
};

// Every field a quote list row carries, made up from a security's quote at the market's minute and
// consistent with it: 内盘, 现手, DDX and the fund flows from the day's record of trades (DayRecord.h),
// 量比 from the volume so far against the five days before, the turnover from the volume and the
// shares, the best prices from the book, the 7-, 30- and 60-day figures from the day candles and
// their records. The loopback quote server writes rows from it and ranks lists by it; tests check
// replies against it.
struct QuoteRow {
    // The net fund flow of a day, five days and thirty days, as the fund-flow ranking sorts by them.
    static constexpr int DayNetFlowSortID = 17, WeekNetFlowSortID = 18, MonthNetFlowSortID = 19;
    Security security;
    Quote quote;
    int32_t previousClose = 0;
    int32_t upLimit = 0, downLimit = 0;
    int32_t circulated = 0, total = 0; // shares in 手
    int32_t inner = 0, lastDeal = 0;
    int16_t liangbi = 0, huanshou = 0, speed = 0, weibi = 0;
    int8_t notes = 0;
    int32_t pe = 0, pb = 0, sell1 = 0, buy1 = 0;
    int32_t rise7 = 0, transp7 = 0, rise30 = 0, transp30 = 0;
    int16_t ddx = 0, ddy = 0;
    int32_t ddz = 0, ddx60 = 0, ddy60 = 0;
    int8_t redDays = 0, redRun = 0;
    int32_t fundIn = 0, fundOut = 0, fundIn5 = 0, fundOut5 = 0, fundAmount5 = 0, fundIn30 = 0, fundOut30 = 0,
            fundAmount30 = 0;
    int32_t yposition = 0, ysettlement = 0, position = 0, settlement = 0;

    // Without `history` the figures made from the day candles (the 7- and 30-day rises and
    // turnovers, the rising days, the 5- and 30-day fund flows, the 60-day DDX and DDY, the means of
    // the days' figures) stay 0, which saves their candles. A share suspended today has no figures
    // of the day, and its history reads the days it last traded, the last of them for today.
    static QuoteRow of(const MarketFixture &market, const Security &security, bool history = true);
    // Whether a sort field needs the figures from the day candles.
    static bool sortsByHistory(int field);
    // Whether a list reply's field groups need them.
    static bool groupsNeedHistory(int flags) { return flags & 0x1C00; }
    static OrderBook book(const MarketFixture &market, const Security &security);
    // A security's circulating shares and all its shares in 手; none for an index.
    static int32_t circulatedOf(const Security &security);
    static int32_t totalOf(const Security &security);
    // 换手: a volume over the circulating shares (both in 手) in 0.01 %, rounded half up as the client
    // shows it; 0 without shares.
    static int64_t turnoverOf(int64_t volume, int64_t circulated);
    // A day's DDE figures as the candle chart's series (2918 DDX, 2919 DDY, 2920 DDZ and its band)
    // and the list rows give them, from the day's orders so far (OrderFlow) over the circulating
    // shares (手), each × 1000 and rounded half away from zero, all 0 before the first trade:
    // - DDX: the 大单 and 特大单 bought less those sold, as a percent of the circulating shares;
    // - DDY: the orders' lead, those the sold volume came from less those the bought volume came
    //   from as a share of them all, times the day's turnover, its volume in per mille of the
    //   circulating shares: above 0 when fewer, larger orders bought what many small ones sold;
    // - DDZ: the big orders' lead, their buying orders less their selling ones as a percent of
    //   them all, times their weight, the volume they bought and sold as a percent of the
    //   circulating shares; its band the depth in points of their share of the day's volume in
    //   tenths (0 to 9).
    struct DayDDE {
        int16_t ddx = 0, ddy = 0;
        int32_t ddz = 0;
        uint8_t ddzRank = 0;
    };
    static DayDDE dde(const OrderFlow &orders, int64_t circulated);
    static int16_t ddxOf(int64_t bigNet, int64_t circulated);
    // What a security's DDE figures are made from at the market's minute: its orders so far and the
    // circulating shares they are over. An index's or a board's are its listed members' orders added
    // up (MemberTotals) over the circulating shares of its members in the whole market served.
    struct DDEBasis {
        OrderFlow orders;
        int64_t circulated = 0;
    };
    static DDEBasis todayDDE(const MarketFixture &market, const Security &security);
    // The same of a whole day before the quotes date: a share's from its record of the day, an
    // index's or a board's its members' in the whole market served, from the kept table
    // (MemberHistory::orders); no orders on a day the table does not hold.
    static DDEBasis pastDDE(const Security &security, const Candle &day);
    // The running DDX of the quotes date through each minute so far, each as `ddxOf` gives it over
    // the circulating shares of the day's (todayDDE), so that the last is the day's: a share's from
    // its record of trades, an index's or a board's from its members' (MarketFixture::memberBigNets).
    // None for a security suspended today.
    static std::vector<int16_t> minuteDDX(const MarketFixture &market, const Security &security);
    // A day's 主力资金 as the candle chart's series (2928) gives it, its value less 50 × 100: the 大单
    // and 特大单 bought less those sold as a percent of the day's volume (× 100), so that the line
    // stands at 50 when the big orders bought as much as they sold.
    static int16_t mainFundsOf(int64_t bigNet, int64_t volume);
    // 量比 × 100: a day's volume over `minutes` of it against the five days before's per minute,
    // rounded half up; 0 without those days.
    static int64_t liangbiOf(int64_t volume, int64_t fiveDays, int minutes);
    // A day's fund flow in 万 from its trades: the inflow the amount's part bought at the ask, the
    // outflow the rest, so that the two add up to the day's amount.
    struct Flow {
        int32_t in = 0, out = 0;
    };
    static Flow flowOf(int32_t amount, const TradeTotals &traded);
    // Day candles behind the 7-, 30- and 60-day figures: today's and the 59 before it.
    static constexpr int HistoryDays = 60;
    // The days before the quotes date that a row's history reads (the last 59 the security traded,
    // a share suspended today's last 60), kept with the day's record. Grown from `before`, those of
    // the weekday before the quotes date, when given: a day added and the oldest dropped, not every
    // day drawn again.
    static std::shared_ptr<const PastDays> pastDays(const MarketFixture &market, const Security &security,
                                                    const PastDays *before = nullptr);
    // A security's inflow, outflow and amount in 万 of each of the `days` trading days before its
    // quotes date, oldest first, each day's from its record.
    static std::vector<std::array<int64_t, 3>> pastFlows(const MarketFixture &market,
                                                         const Security &security, int days);
    // The same for the fields the quote and the previous close alone give (rise, volume, amount,
    // prices and change, the amplitude); nothing for the others.
    static std::optional<double> quoteKey(const MarketFixture &market, const Security &security, int field);
    // The value a list sorts by for a display field id as the request's byte carries it (ids above
    // 255 arrive as their low byte); nothing for a field no list sorts by.
    std::optional<double> sortKey(int field) const;

private:
    // The figures of the day so far, of a security that has a price today.
    void addToday(const MarketFixture &market);
    // The figures read from the day candles.
    void addHistory(const MarketFixture &market);
    // What the security's volumes turn over (手) when counted without members: another index's its
    // whole market's day, which trades about 1 % of the circulating shares, anything else's its own
    // circulating shares.
    int64_t ownTurnoverBase(const MarketFixture &market) const;
    // The same from a security's members' totals at the minute (none for a security without them)
    // and its own trades so far.
    static DDEBasis todayDDE(const Security &security, const MemberTotals::Totals *members,
                             const TradeTotals &traded);
    static std::optional<double> quoteKey(int32_t previousClose, const Quote &quote, int field);
};

} // namespace peers
