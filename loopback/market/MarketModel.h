#pragma once

#include "loopback/market/MarketFixture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace peers {

// The members' totals of each index and board at a market's minute: the volume and amount traded so
// far, their trades added up and the circulating shares, over the shares of the market that are
// members.
struct MemberTotals {
    struct Totals {
        int64_t volume = 0;     // 手
        int64_t amount = 0;     // 万: the members' own amounts added up
        int64_t circulated = 0; // 手
        int members = 0;
        TradeTotals traded; // the members' trades added up, but the last one
        OrderFlow orders;   // each member's orders counted at its own prices, added up
    };
    std::vector<std::pair<std::string, Totals>> byIndex; // by full code
    // Nothing for a security that is no index or board of the model.
    const Totals *of(const Security &index) const;
};

// The members' volume and amount of each index and board through each minute of a market's day, as
// far as they were added up: what an index's minute chart and minute candles show; and their 大单
// and 特大单 bought less those sold, what its minute DDX shows.
struct MemberMinutes {
    using Sums = TradedSum;
    int32_t date = 0;
    std::vector<std::string> codes;            // the indexes' and boards' full codes
    std::vector<std::vector<Sums>> byMinute;   // by minute, then in the order of the codes
    std::vector<std::vector<int64_t>> bigNets; // the same
    int built() const { return int(byMinute.size()) - 1; }
    // An index's sums through each minute up to `through`; none for a security without members.
    std::vector<Sums> of(const Security &index, int through) const;
    // The same of its members' 大单 and 特大单 bought less those sold.
    std::vector<int64_t> bigNetsOf(const Security &index, int through) const;

private:
    // The position of an index's among the codes; nothing for a security without members.
    std::optional<size_t> column(const Security &index) const;
};

// How the made-up market moves (MarketModel.cpp): the prices of the Shanghai and Shenzhen shares,
// their indexes and boards, the Hong Kong shares and the Hong Kong and world indexes, the index
// futures, the exchange funds and the currency pairs, the same on every run.
//
// A market-wide move, drawn per weekday and per knot of the day (the open's minute and every 20
// trading minutes after it) from the factor and the date, carries every share: an A-share common
// move, one per exchange, a style move for the growth board and one for the large shares, and one
// per board. A share's price is its base price times
//
//     (1 + β·(common + its exchange's) + its style + its board's) × (1 + s·own),
//
// where β, the style and the board belong to the share's pair and its own move is its pair's, with
// the sign s = +1 for the first of the two and −1 for the other. The members are the shares of the
// whole market the process serves (`serveSeed`): each A-share is in its exchange's index and in the
// one board of its industry (`MarketFixture::industryOf`); 上证50, 沪深300 and 创业板指 hold the 50,
// 300 and 100 largest by free-float value (circulating shares at the base price) of the Shanghai
// A-shares, of both exchanges' A-shares and of the growth board, as an index provider ranks them,
// the share kept suspended left out. A pair is two shares alike, of one exchange and board, one
// industry and the same indexes, taken in the order of their codes; a share left over, or outside
// the market served, has no own move. The own moves spread a day's moves of the shares 2–3 % about
// the market's, and about once a month a pair's own move steps by up to 12 % and stays (news), which
// takes some shares to their limits on most days. An exchange fund follows its index with a
// tracking difference of a few hundredths of a percent.
//
// An index or a board is the mean of its members' prices over their base prices: the two of a pair
// cancel their own moves, so the index is the mean of the pairs' first factor, a sum of the market's
// moves weighed by its members' βs and loadings. Those sums are taken once over the served market's
// shares, so that an index's history costs no member loop and is exactly the mean of its members
// there. Another market's indexes move the same and agree with its members only roughly.
//
// Between knots a day's path is a straight line and a minute's wiggle (`ModelDay`): the common one
// by β, a share's own one the other way for its partner, so that an index is the mean of its members
// at every minute. No price passes the limits of the day before's close.
class MarketModel {
public:
    static constexpr int Knots = 13;
    static constexpr int KnotMinutes = 20;

    // Whether the model draws the security's prices: Shanghai and Shenzhen shares, the indexes it
    // knows (the market indexes, the boards, Hong Kong's and the world's), Hong Kong shares, index
    // futures, the exchange funds that follow an index and currency pairs. Bonds and open-end funds
    // keep their own drawing.
    static bool draws(const Security &security);
    // The close of a day alone, cheaper than its `ModelDay`: its last price.
    static int32_t close(const Security &security, int32_t date);

    // The index or board whose members a security's figures follow; nothing for any other.
    static bool hasMembers(const Security &index);
    // Whether the securities include every share an index's day is summed over, at its base price:
    // those of the whole market served.
    static bool listsEveryMember(const std::vector<Security> &securities);
    // Whether a share is a member of an index or a board the model knows (an index outside them:
    // a share of its market).
    static bool isMember(const Security &index, const Security &stock);
    // A Shanghai or Shenzhen share's circulating shares in 手, as the quote rows give them: an
    // exchange's, from under one 亿 shares to hundreds of 亿 for the big banks; 0 for any other
    // security.
    static int64_t circulatedLots(const Security &stock);
    // A Shanghai or Shenzhen share's day volume in 手: its circulating shares times its usual
    // turnover (about 1 % for most, more for small and busy shares, less for the big banks), the
    // whole market's activity of the day (busier on days of big moves, quieter on still ones, and a
    // slow wave over weeks and months) and a day of its own; nothing for any other security.
    static std::optional<int32_t> dayVolume(const Security &security, int32_t date);
    // What an index's or a board's members in the whole market trade on a day: the sum of their day
    // volumes (手) and of their amounts in renminbi (万), in 64 bits, as a market's members trade
    // 亿手 and 千亿元 a day. The amount is what the members' own trades paid, from the kept history
    // (MemberHistory.h); on a day it does not hold (a market of another seed, a date past its last),
    // the members' volumes at their closes as the day traded them, before the ex-rights events after
    // it, within a few percent of that. The volumes (and those estimates) are made for every index and
    // board and a block of 64 weekdays around the date in one pass over the members the first time a
    // date of the block is asked for, and kept. The share the whole market keeps suspended is left out
    // on every day. Nothing for a security without members.
    struct MemberDay {
        int64_t volume = 0, amount = 0;
    };
    static std::optional<MemberDay> memberDay(const Security &index, int32_t date);
    // The circulating shares (手) of an index's or a board's members in the whole market served:
    // what the volumes of its history, summed over them, turn over. Nothing for a security without
    // members.
    static std::optional<int64_t> memberCirculated(const Security &index);
    // The position among `MarketFixture::boards()` of the board a share is a member of; nothing for
    // a security in none.
    static std::optional<size_t> boardOf(const Security &stock);
    // The passes over the member shares made so far, each for a block of weekdays: what serving
    // indexes' histories has cost.
    static int64_t memberPasses();
    // The weekdays whose market factors the model keeps, at most MaxFactorDays (more than the
    // default history's, about 3 KB each) however long a history it serves.
    static constexpr size_t MaxFactorDays = 4096;
    static size_t keptFactorDays();
    // The index an index future ("SH000300" for IF contracts) or an exchange fund follows (50ETF
    // 上证50, 300ETF 沪深300; a closed fund its market's), nothing for others.
    static std::optional<std::string> underlyingOf(const Security &security);
    // The whole market the process serves: the seed of `MarketFixture::whole()`, 1 unless chosen.
    // Chosen once, before any market is made: the members, their industries, sizes and rankings and
    // the shares an index's day is summed over are that market's.
    static void serveSeed(uint32_t seed);
    static uint32_t servedSeed();
    // The Shanghai and Shenzhen shares of the whole market served, with their names, base prices and
    // the one it keeps suspended: the shares an index's day is summed over.
    static const std::vector<Security> &wholeMarketShares();

    // A member's amount (万) in renminbi, as its index adds it up: a B share's, traded in US dollars in
    // Shanghai and in Hong Kong dollars in Shenzhen, at the day's rate the market serves (the open of
    // its pair, FEUSDCNY or FEHKDCNY); any other's as it is.
    static int64_t inRenminbi(const Security &share, int32_t date, int64_t amount);

    // The totals of a market's minute.
    static std::shared_ptr<const MemberTotals> totals(const MarketFixture &market);
    // Adds the members' sums of the market's minutes from the last one added through `through`, read
    // from its records of trades (each member's record moves on from where it stood, minute by
    // minute); starts over on another date.
    static void addMinutes(const MarketFixture &market, int through, MemberMinutes &minutes);
    // Each of the indexes' and boards' members' sums through each minute of a whole day (in their
    // order), from each member's trades of the day as its own candle draws them, on a few threads:
    // a member of several is drawn once for them all. Nothing for a security without members.
    static std::vector<std::vector<TradedSum>> pastMinutes(const std::vector<const Security *> &indexes,
                                                           int32_t date);
    // The member days drawn so far for those sums: what serving composites' past minutes has cost.
    static int64_t pastMemberDays();
    // Each of the indexes' and boards' members' orders of a whole day added up (in their order), each
    // member's counted from its trades of the day as its own candle draws them, on a few threads:
    // what the kept table of their orders holds (MemberHistory::orders). Empty for a security
    // without members.
    static std::vector<OrderFlow> pastOrders(const std::vector<const Security *> &indexes, int32_t date);

private:
    static std::atomic<uint32_t> servedSeed_;
};

// One day of a security the model draws: its price at each trading minute, the first the open and
// the last the close, each within the limits of the day before's close (before any ex-rights
// adjustment). A price is
//
//     base × (market + β·common wiggle) × (1 + s·(own + own wiggle)) × (1 + extra + extra wiggle),
//
// the levels straight between the knots and the wiggles a minute's own: for a share its market part,
// its own move and none extra; for an index its members' mean; for a future its index's and its
// basis; for an exchange fund its index's and its tracking difference; for a world index or a
// currency pair its level and a wiggle of its own.
class ModelDay {
public:
    ModelDay(const Security &security, int32_t date);
    // The same, kept for the next to ask for the same day (while few days are asked for).
    static std::shared_ptr<const ModelDay> of(const Security &security, int32_t date);
    // A minute's price, worked out when first asked for and kept: a day's prices are made as the
    // market reaches them, not all as the day turns.
    int32_t price(int slot) const {
        int32_t kept =
            prices_[size_t(std::clamp(slot, 0, MarketFixture::CloseMinute))].load(std::memory_order_relaxed);
        return kept != 0 ? kept : keep(slot);
    }
    int32_t previousClose() const { return before_; }
    // The open, the highest and lowest price of the minutes before the close, and the close.
    struct Range {
        int32_t open = 0, high = 0, low = 0, close = 0;
    };
    static Range range(const Security &security, int32_t date);
    // The open and the close alone, the high and the low as far as they reach: none of the minutes
    // between is worked out.
    static Range ends(const Security &security, int32_t date);

private:
    using Levels = std::array<double, MarketModel::Knots>;
    // A minute's price as the model makes it; price() keeps it.
    int32_t modelPrice(int slot) const;
    // Makes a minute's price and keeps it.
    int32_t keep(int slot) const;
    // Each minute's price once worked out, 0 before (a price is at least 1). A kept day is shared by
    // the threads that read the market, any of which may fill in a minute: each finds the same.
    mutable std::array<std::atomic<int32_t>, MarketFixture::MinutesPerDay> prices_{};
    Levels market_{}, own_{}, extra_{};
    double commonBeta_ = 0, sign_ = 0, ownWiggle_ = 0, extraWiggle_ = 0, base_ = 0;
    uint32_t ownKey_ = 0, extraKey_ = 0;
    int32_t w_ = 0, before_ = 0, close_ = 0;
};

// The real securities of the standard market (MarketFixture.cpp).
std::vector<Security> realSecurities();

} // namespace peers
