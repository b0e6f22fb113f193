// How the made-up market moves: the market-wide moves, the shares that follow them, and the
// indexes, boards, futures and currency pairs made from them (see MarketModel.h).
#include "loopback/market/MarketModel.h"

#include "loopback/market/CivilDate.h"
#include "loopback/market/DayRecord.h"
#include "loopback/market/InParts.h"
#include "loopback/market/KeptStore.h"
#include "loopback/market/MarketSeries.h"
#include "loopback/market/MemberHistory.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace peers {

namespace {

using Levels = std::array<double, MarketModel::Knots>;
constexpr int LastKnot = MarketModel::Knots - 1;

// --- Weekdays -------------------------------------------------------------------------------------

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The weekdays since Monday 1969-12-29 (a Saturday or Sunday counts as the Friday before), so that
// the weekday before is one less.
int32_t weekdayIndex(int32_t date) {
    int64_t fromMonday = toDays(date).time_since_epoch().count() + 3;
    int64_t week = floorDiv(fromMonday, 7);
    return int32_t(week * 5 + std::min<int64_t>(fromMonday - week * 7, 4));
}

// The date of a weekday index.
int32_t dateOfWeekday(int32_t w) {
    int64_t week = floorDiv(w, 5);
    return toDate(std::chrono::sys_days{std::chrono::days{week * 7 + (w - week * 5) - 3}});
}

// --- Noise ----------------------------------------------------------------------------------------

uint32_t mix(uint32_t key, uint32_t salt) {
    uint32_t x = key ^ (salt * 0x9E3779B9u + 0x7F4A7C15u);
    x ^= x >> 16;
    x *= 0x21F0AAADu;
    x ^= x >> 15;
    x *= 0x735A2D97u;
    x ^= x >> 15;
    return x;
}

// Uniform in [-1, 1].
double unit(uint32_t key, uint32_t salt) {
    return mix(key, salt) * (2.0 / 4294967295.0) - 1.0;
}

// Uniform in [0, 1].
double fraction(uint32_t key, uint32_t salt) {
    return mix(key, salt) / 4294967295.0;
}

uint32_t keyOf(std::string_view text) {
    return MarketFixture::noise(text, 0x5EED);
}

uint32_t salt(int64_t index, uint32_t part) {
    return uint32_t(index) * 8u + part;
}

// --- Motions --------------------------------------------------------------------------------------

// One part of a level: a value every `scale` weekdays, eased from one to the next, up to
// `amplitude` either side.
struct Wave {
    int scale = 0;
    double amplitude = 0;
};

// How a level moves: its waves (the first the day-to-day one), the open's jump from the close
// before, how far a day wanders off the straight line from its open to its close, about one
// weekday in `shockEvery` a day-to-day wave `shock` times as large, and a step up to `step` either
// way every `stepEvery` weekdays (news that moves a share and stays), on a weekday of its own.
struct Motion {
    std::array<Wave, 5> waves{};
    double gap = 0;
    double wander = 0;
    uint32_t shockEvery = 0;
    double shock = 1;
    int stepEvery = 0;
    double step = 0;
};

constexpr uint32_t ShockPart = 5, BridgePart = 6, StepPart = 7;

// A motion's level weekday after weekday: the cells of its slow waves and of its steps are drawn
// once for the run of weekdays they last, not again for each weekday (a history walks thousands of
// them for every share).
class LevelWalk {
public:
    LevelWalk(uint32_t key, const Motion &motion) : key_(key), motion_(motion), steps_(mix(key, StepPart)) {}

    double at(int32_t w) {
        double sum = 0;
        for (size_t i = 0; i < motion_.waves.size(); ++i) {
            const Wave &wave = motion_.waves[i];
            if (wave.scale <= 0)
                break;
            if (wave.scale == 1) {
                double amplitude = wave.amplitude;
                if (i == 0 && motion_.shockEvery > 0 &&
                    mix(key_, salt(w, ShockPart)) % motion_.shockEvery == 0)
                    amplitude *= motion_.shock;
                sum += amplitude * unit(key_, salt(w, uint32_t(i)));
                continue;
            }
            int64_t cell = floorDiv(w, wave.scale);
            Cell &c = cells_[i];
            if (!c.drawn || c.cell != cell)
                c = {cell, unit(key_, salt(cell, uint32_t(i))), unit(key_, salt(cell + 1, uint32_t(i))),
                     true};
            double f = double(w - cell * wave.scale) / wave.scale;
            double eased = f * f * (3 - 2 * f);
            sum += wave.amplitude * (c.from + (c.to - c.from) * eased);
        }
        if (motion_.stepEvery > 0) {
            int64_t cell = floorDiv(w + int64_t(steps_ % uint32_t(motion_.stepEvery)), motion_.stepEvery);
            Cell &c = cells_.back();
            if (!c.drawn || c.cell != cell)
                c = {cell, unit(steps_, salt(cell, StepPart)), 0, true};
            sum += motion_.step * c.from;
        }
        return sum;
    }

private:
    struct Cell {
        int64_t cell = 0;
        double from = 0, to = 0;
        bool drawn = false;
    };
    uint32_t key_;
    const Motion &motion_;
    uint32_t steps_;
    std::array<Cell, std::tuple_size_v<decltype(Motion::waves)> + 1> cells_{};
};

double level(uint32_t key, const Motion &motion, int32_t w) {
    return LevelWalk(key, motion).at(w);
}

// The level at each knot of weekday `w`: from the close before, jumping at the open, wandering
// (a bridge of random steps that ends where it started) about the line to the day's close.
Levels knotLevels(uint32_t key, const Motion &motion, int32_t w) {
    double before = level(key, motion, w - 1), close = level(key, motion, w);
    uint32_t seed = mix(key, salt(w, BridgePart));
    double gap = motion.gap * unit(seed, 0);
    std::array<double, MarketModel::Knots> walk{};
    for (int k = 1; k <= LastKnot; ++k)
        walk[size_t(k)] = walk[size_t(k - 1)] + unit(seed, uint32_t(k));
    Levels levels{};
    for (int k = 0; k <= LastKnot; ++k) {
        double t = double(k) / LastKnot;
        double bridge = (walk[size_t(k)] - t * walk[LastKnot]) / 2.5;
        levels[size_t(k)] = before + (close - before) * t + gap * (1 - t) + motion.wander * bridge;
    }
    levels[LastKnot] = close;
    return levels;
}

// The A-share market: a common move, more than any other, with a rare day of a shock.
const Motion CommonMotion{
    {{{1, 0.011}, {3, 0.006}, {10, 0.018}, {40, 0.04}, {160, 0.07}}}, 0.003, 0.006, 40, 2.5};
// What one exchange does apart from the other.
const Motion ExchangeMotion{{{{1, 0.002}, {20, 0.012}}}, 0.0005, 0.0012};
// A style (growth, large shares) or a board apart from the market.
const Motion StyleMotion{{{{1, 0.004}, {15, 0.02}}}, 0.001, 0.002};
// A share's own move, which its pair partner makes the other way: the day-to-day part spreads the
// shares' moves 2–3 % about the market's, and a step about once a month moves a share up to 12 %,
// some of them to their limits.
const Motion OwnMotion{{{{1, 0.024}, {5, 0.01}, {25, 0.04}}}, 0.006, 0.011, 0, 1, 20, 0.06};
// Hong Kong's and New York's markets, and a world index's own part.
const Motion WorldMotion{
    {{{1, 0.009}, {3, 0.005}, {10, 0.015}, {40, 0.035}, {160, 0.06}}}, 0.003, 0.005, 40, 2.0};
const Motion WorldOwnMotion{{{{1, 0.003}, {20, 0.015}}}, 0.001, 0.002};
// A currency against the dollar, scaled per currency.
const Motion CurrencyMotion{{{{1, 0.0008}, {10, 0.003}, {60, 0.012}, {250, 0.03}}}, 0.0002, 0.0006};
// An index future's basis apart from its carry.
const Motion BasisMotion{{{{1, 0.0012}}}, 0.0004, 0.0008};
// An exchange fund's tracking difference from its index.
const Motion TrackingMotion{{{{1, 0.0008}, {20, 0.003}}}, 0.0003, 0.0005};

// --- The A-share factors --------------------------------------------------------------------------

enum Factor : size_t { Common, ShanghaiX, ShenzhenX, Growth, Large, FirstBoard };

size_t boardCount() {
    static const size_t count = MarketFixture::boards().size();
    return count;
}

size_t factorCount() {
    return FirstBoard + boardCount();
}

const Motion &motionOf(size_t factor) {
    return factor == Common ? CommonMotion : factor <= ShenzhenX ? ExchangeMotion : StyleMotion;
}

uint32_t factorKey(size_t factor) {
    static const std::vector<uint32_t> keys = [] {
        std::vector<uint32_t> out;
        for (size_t f = 0; f < factorCount(); ++f)
            out.push_back(keyOf("factor" + std::to_string(f)));
        return out;
    }();
    return keys[factor];
}

// A minute's wiggle off the straight line between knots: none at a knot.
double wiggle(uint32_t key, int32_t w, int slot) {
    return slot % MarketModel::KnotMinutes == 0 ? 0 : unit(key, salt(int64_t(w) * 256 + slot, 7));
}

// How far a minute wiggles: the common move (which every index follows), a share's own (which its
// pair partner makes the other way), a world index's, a currency's.
constexpr double CommonWiggle = 0.0004, OwnWiggle = 0.0025, WorldWiggle = 0.0004, CurrencyWiggle = 0.00015,
                 FutureWiggle = 0.0002;

double commonWiggle(int32_t w, int slot) {
    static const uint32_t key = keyOf("common wiggle");
    return CommonWiggle * wiggle(key, w, slot);
}

// Every A-share factor's levels at the knots of one weekday.
struct FactorDay {
    std::vector<Levels> factors;
};

// A weekday's factors, made once and kept while the store holds it; a holder keeps its own. The store
// starts over when full, so that a server living day after day keeps no more than it serves.
KeptStore<int32_t, std::shared_ptr<const FactorDay>> &factorDays() {
    static KeptStore<int32_t, std::shared_ptr<const FactorDay>> days(MarketModel::MaxFactorDays);
    return days;
}

std::shared_ptr<const FactorDay> factorDay(int32_t w) {
    thread_local std::array<std::pair<int32_t, std::shared_ptr<const FactorDay>>, 8> recent{};
    auto &slot = recent[size_t(w) & 7];
    if (slot.second && slot.first == w)
        return slot.second;
    slot = {w, factorDays().get(w, [w] {
                auto day = std::make_shared<FactorDay>();
                for (size_t f = 0; f < factorCount(); ++f)
                    day->factors.push_back(knotLevels(factorKey(f), motionOf(f), w));
                return day;
            })};
    return slot.second;
}

// How busy the whole A-share market is on a weekday, about 1: busier on a day of a large common
// move and quieter on a still one, with a slow wave of activity over weeks and months on top.
const Motion ActivityMotion{{{{20, 0.18}, {70, 0.18}}}};
constexpr double UsualMove = 0.008, ActivityByMove = 0.3;

double marketActivity(int32_t w) {
    static const uint32_t key = keyOf("market activity");
    double move =
        std::abs(factorDay(w)->factors[Common][LastKnot] - factorDay(w - 1)->factors[Common][LastKnot]);
    return std::exp(ActivityByMove * (std::min(move / UsualMove, 4.0) - 1) + level(key, ActivityMotion, w));
}

// --- Members --------------------------------------------------------------------------------------

constexpr size_t MarketGroups = 5; // SH000001, SH000016, SH000300, SZ399001, SZ399006
const char *const MarketGroupCodes[MarketGroups] = {"SH000001", "SH000016", "SH000300", "SZ399001",
                                                    "SZ399006"};
enum Group : size_t { ShanghaiIndex, SSE50, CSI300, ShenzhenIndex, ChiNext, FirstBoardGroup };

size_t groupCount() {
    return FirstBoardGroup + boardCount();
}

std::optional<size_t> groupOf(const Security &index) {
    if (index.type != MarketFixture::IndexType)
        return std::nullopt;
    // Looked up by packed code: every member's minute and every index's day ask.
    static const std::vector<uint64_t> codes = [] {
        std::vector<uint64_t> out;
        for (const char *code : MarketGroupCodes)
            out.push_back(Security{std::string(code, 2), code + 2}.packedCode());
        for (const Security &board : MarketFixture::boards())
            out.push_back(board.packedCode());
        return out;
    }();
    auto found = std::find(codes.begin(), codes.end(), index.packedCode());
    if (found == codes.end())
        return std::nullopt;
    return size_t(found - codes.begin());
}

std::string groupCode(size_t group) {
    return group < MarketGroups ? MarketGroupCodes[group]
                                : MarketFixture::boards()[group - FirstBoardGroup].fullCode();
}

bool isShare(const Security &security) {
    return security.type == MarketFixture::StockType && (security.market == "SH" || security.market == "SZ");
}

bool isBank(const std::string &name) {
    return name.find("银行") != std::string::npos;
}

bool isAShare(const Security &stock) {
    return (stock.market == "SH" && stock.code.starts_with("6")) ||
           (stock.market == "SZ" && (stock.code.starts_with("00") || stock.code.starts_with("30")));
}

bool onGrowthBoard(const Security &stock) {
    return stock.market == "SZ" && stock.code.starts_with("30");
}

// A number of the share's between `low` and `high`, evenly on a log scale.
double logBetween(uint32_t key, uint32_t part, double low, double high) {
    return low * std::pow(high / low, fraction(key, part));
}

// About normal: mean 0, deviation 1, within ±3.
double bell(uint32_t key, uint32_t part) {
    return unit(key, part) + unit(key, part + 1) + unit(key, part + 2);
}

// A Shanghai or Shenzhen share's circulating shares and usual turnover, as an exchange's: the big
// banks hundreds of 亿 shares turning over a few tenths of a percent a day, the large shares (the
// real ones of Shanghai and a few more) tens of 亿, the next few hundred 5 to 25 亿, a main-board
// share one to four 亿 turning over about 1 %, a growth-board share about one 亿 and busier; each
// share busier or quieter than its kind, some of them a lot.
struct Size {
    int64_t circulated = 0; // 手
    double turnover = 0;    // the share of the circulating shares a usual day trades
};

Size sizeOf(const Security &stock, bool real) {
    uint32_t key = keyOf(stock.fullCode());
    bool ashare = isAShare(stock);
    bool large = stock.market == "SH" && ashare && (real || mix(key, 50) % 90 == 0);
    bool next = large || (ashare && (real || mix(key, 300) % 20 == 1));
    struct Kind {
        double low, high, turnover; // 亿 shares; a fraction a day
    } kind = isBank(stock.name)     ? Kind{150, 700, 0.0035}
             : large                ? Kind{15, 150, 0.006}
             : next                 ? Kind{5, 25, 0.008}
             : onGrowthBoard(stock) ? Kind{0.3, 1.5, 0.018}
             : ashare               ? Kind{0.6, 4, 0.0095}
                                    : Kind{1, 4, 0.006};
    return {int64_t(logBetween(key, 11, kind.low, kind.high) * 1000000),
            kind.turnover * std::exp(0.45 * bell(key, 12))};
}

// The shares the members are: the served whole market's, and the standard market's generated ones
// (nameless here: they say no industry). Their ranks in the ranked indexes and their pairs are
// worked out once for them all.
struct Universe {
    std::unordered_map<std::string, Security> shares; // by full code
    std::set<std::string> realCodes;
    std::unordered_map<std::string, uint64_t> ranked;                       // the ranked indexes' groups
    std::unordered_map<std::string, std::pair<std::string, bool>> partners; // and whether first
};

// 上证50, 沪深300 and 创业板指 hold the largest of their shares by free-float value, as an index
// provider ranks them; the share kept suspended is none of them.
void rankMembers(Universe &u, const std::vector<Security> &served) {
    std::vector<std::pair<double, const Security *>> ranking;
    for (const Security &s : served)
        if (isAShare(s) && !s.suspended)
            ranking.emplace_back(double(sizeOf(s, u.realCodes.count(s.fullCode()) > 0).circulated) *
                                     s.closePrice / MarketFixture::priceScale(s.decimal),
                                 &s);
    std::sort(ranking.begin(), ranking.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second->fullCode() < b.second->fullCode();
    });
    struct Ranked {
        Group group;
        size_t size;
        bool (*holds)(const Security &);
    };
    const Ranked Indexes[] = {
        {SSE50, 50, [](const Security &s) { return s.market == "SH"; }},
        {CSI300, 300, [](const Security &) { return true; }},
        {ChiNext, 100, onGrowthBoard},
    };
    for (const Ranked &index : Indexes) {
        size_t taken = 0;
        for (auto it = ranking.begin(); it != ranking.end() && taken < index.size; ++it) {
            if (!index.holds(*it->second))
                continue;
            u.ranked[it->second->fullCode()] |= uint64_t(1) << index.group;
            ++taken;
        }
    }
}

// A pair is two shares alike: of one exchange and board, one industry and the same ranked indexes,
// so that every index and board holds both or neither. Alike shares pair in the order of their
// codes; the last of an odd number has no partner.
void pairShares(Universe &u) {
    using Alike = std::tuple<std::string, bool, bool, int, uint64_t>;
    std::map<Alike, std::vector<std::string>> alike;
    for (const auto &[code, share] : u.shares) {
        std::optional<size_t> industry = MarketFixture::industryOf(share);
        auto ranked = u.ranked.find(code);
        alike[{share.market, isAShare(share), onGrowthBoard(share), industry ? int(*industry) : -1,
               ranked != u.ranked.end() ? ranked->second : 0}]
            .push_back(code);
    }
    for (auto &[traits, codes] : alike) {
        std::sort(codes.begin(), codes.end());
        for (size_t i = 0; i + 1 < codes.size(); i += 2) {
            u.partners[codes[i]] = {codes[i + 1], true};
            u.partners[codes[i + 1]] = {codes[i], false};
        }
    }
}

const Universe &universe() {
    static const Universe built = [] {
        Universe u;
        for (const Security &real : realSecurities())
            if (real.type == MarketFixture::StockType)
                u.realCodes.insert(real.fullCode());
        std::vector<Security> served = MarketModel::wholeMarketShares();
        for (const Security &share : served)
            u.shares.emplace(share.fullCode(), share);
        for (int i = 1; i <= 20; ++i) {
            char number[3] = {char('0' + i / 10), char('0' + i % 10), 0};
            for (const char *market : {"SH", "SZ"}) {
                Security share{market, std::string(market[1] == 'H' ? "6090" : "0090") + number};
                u.shares.emplace(share.fullCode(), share);
            }
        }
        rankMembers(u, served);
        pairShares(u);
        return u;
    }();
    return built;
}

// What a share's price is made of.
struct Member {
    uint32_t pairKey = 0;
    int exchange = 0; // 0 Shanghai, 1 Shenzhen, 2 Hong Kong
    double beta = 1, growth = 0, large = 0;
    int industry = -1; // its board's position
    int sign = 0;      // of its own move; 0: none
    uint64_t groups = 0;
    int64_t circulated = 0; // 手
    double turnover = 0;    // the share of the circulating shares a usual day trades
};

Member makeMember(const Security &stock) {
    Member m;
    std::string code = stock.fullCode();
    if (stock.market == "HK") {
        m.exchange = 2;
        m.pairKey = keyOf(code);
        m.beta = 0.7 + 0.6 * fraction(m.pairKey, 1);
        m.sign = 1;
        return m;
    }
    const Universe &u = universe();
    // The served market's share of the code: its name says its industry, whatever another market
    // calls it.
    auto known = u.shares.find(code);
    const Security &share = known != u.shares.end() ? known->second : stock;
    m.exchange = stock.market == "SH" ? 0 : 1;
    auto partner = u.partners.find(code);
    if (partner != u.partners.end()) {
        auto &[partnerCode, first] = partner->second;
        m.sign = first ? 1 : -1;
        m.pairKey = keyOf(first ? code : partnerCode);
    } else {
        m.pairKey = keyOf(code);
    }
    auto ranked = u.ranked.find(code);
    uint64_t indexes = ranked != u.ranked.end() ? ranked->second : 0;
    bool sse50 = indexes >> SSE50 & 1, csi300 = indexes >> CSI300 & 1, chinext = onGrowthBoard(stock);
    double u1 = fraction(m.pairKey, 2);
    m.beta = sse50             ? 0.7 + 0.3 * u1
             : chinext         ? 0.95 + 0.35 * u1
             : isAShare(stock) ? 0.75 + 0.5 * u1
                               : 0.55 + 0.4 * u1;
    Size size = sizeOf(share, u.realCodes.count(code) > 0);
    m.circulated = size.circulated;
    m.turnover = size.turnover;
    m.growth = chinext ? 1 : 0;
    m.large = sse50 ? 1 : csi300 ? 0.5 : 0;
    m.groups = indexes | uint64_t(1) << (m.exchange == 0 ? ShanghaiIndex : ShenzhenIndex);
    if (std::optional<size_t> industry = MarketFixture::industryOf(share)) {
        m.industry = int(*industry);
        m.groups |= uint64_t(1) << (FirstBoardGroup + *industry);
    }
    return m;
}

const Member &memberOf(const Security &stock) {
    // Kept for the life of the process, one per share; a day asks for the same share again and again.
    static KeptStore<uint64_t, std::shared_ptr<const Member>> members;
    thread_local std::pair<uint64_t, const Member *> last;
    uint64_t code = stock.packedCode();
    if (last.second && last.first == code)
        return *last.second;
    const Member *found =
        members.get(code, [&] { return std::make_shared<const Member>(makeMember(stock)); }).get();
    last = {code, found};
    return *found;
}

// A member's first factor at a knot: its part of the market's move.
double marketPart(const Member &m, const FactorDay &day, size_t k) {
    const auto &f = day.factors;
    double part = 1 + m.beta * (f[Common][k] + f[m.exchange == 0 ? ShanghaiX : ShenzhenX][k]) +
                  m.growth * f[Growth][k] + m.large * f[Large][k];
    if (m.industry >= 0)
        part += f[FirstBoard + size_t(m.industry)][k];
    return part;
}

// The sums over an index's members in the whole market that its level is made of.
struct GroupSums {
    double members = 0;
    std::vector<double> loadings; // per factor
};

const std::vector<GroupSums> &groupSums() {
    static const std::vector<GroupSums> sums = [] {
        std::vector<GroupSums> out(groupCount(), GroupSums{0, std::vector<double>(factorCount())});
        for (const Security &stock : MarketModel::wholeMarketShares()) {
            const Member &m = memberOf(stock);
            for (size_t g = 0; g < out.size(); ++g) {
                if (!(m.groups >> g & 1))
                    continue;
                GroupSums &s = out[g];
                s.members += 1;
                s.loadings[Common] += m.beta;
                s.loadings[m.exchange == 0 ? ShanghaiX : ShenzhenX] += m.beta;
                s.loadings[Growth] += m.growth;
                s.loadings[Large] += m.large;
                if (m.industry >= 0)
                    s.loadings[FirstBoard + size_t(m.industry)] += 1;
            }
        }
        return out;
    }();
    return sums;
}

double groupLevel(size_t group, const FactorDay &day, size_t k) {
    const GroupSums &s = groupSums()[group];
    if (s.members <= 0)
        return 1;
    double sum = 0;
    for (size_t f = 0; f < s.loadings.size(); ++f)
        sum += s.loadings[f] * day.factors[f][k];
    return 1 + sum / s.members;
}

// --- Every kind -----------------------------------------------------------------------------------

enum class Kind { None, Share, HongKongShare, GroupIndex, WorldIndex, Future, Fund, Currency };

Kind kindOf(const Security &security) {
    if (MarketFixture::isFund(security))
        return Kind::None;
    switch (security.type) {
    case MarketFixture::StockType:
        return isShare(security) ? Kind::Share : security.market == "HK" ? Kind::HongKongShare : Kind::None;
    case MarketFixture::IndexType: {
        if (groupOf(security))
            return Kind::GroupIndex;
        std::string code = security.fullCode();
        return code == "HKHSI" || code == "IXDJIA" || code == "IXIXIC" || code == "IXUDI" ? Kind::WorldIndex
                                                                                          : Kind::None;
    }
    case MarketFixture::FutureType:
        return MarketModel::underlyingOf(security) ? Kind::Future : Kind::None;
    case MarketFixture::FundType:
        return MarketModel::underlyingOf(security) ? Kind::Fund : Kind::None;
    case MarketFixture::CurrencyType:
        return Kind::Currency;
    default:
        return Kind::None;
    }
}

Levels scaled(Levels levels, double by) {
    for (double &l : levels)
        l *= by;
    return levels;
}

const uint32_t HongKongKey = keyOf("market HK"), NewYorkKey = keyOf("market US");

Levels oneLevels(double value) {
    Levels levels;
    levels.fill(value);
    return levels;
}

// A currency's level against the US dollar (above 1: the currency dearer), by its code.
Levels currencyLevels(const std::string &currency, int32_t w) {
    if (currency == "USD")
        return oneLevels(1);
    // How freely each floats against the dollar.
    double freedom = currency == "CNY" ? 0.8 : currency == "HKD" ? 0.05 : currency == "EUR" ? 2.2 : 2.0;
    Levels levels = scaled(knotLevels(keyOf("currency " + currency), CurrencyMotion, w), freedom);
    for (double &l : levels)
        l += 1;
    return levels;
}

// The relative levels (price over base) of a security at the knots of a weekday.
Levels relativeLevels(const Security &security, Kind kind, int32_t w) {
    switch (kind) {
    case Kind::Share: {
        const Member &m = memberOf(security);
        std::shared_ptr<const FactorDay> day = factorDay(w);
        Levels own = m.sign ? knotLevels(m.pairKey, OwnMotion, w) : Levels{};
        Levels out;
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = marketPart(m, *day, k) * (1 + m.sign * own[k]);
        return out;
    }
    case Kind::HongKongShare: {
        const Member &m = memberOf(security);
        Levels market = knotLevels(HongKongKey, WorldMotion, w);
        Levels own = knotLevels(m.pairKey, OwnMotion, w);
        Levels out;
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = (1 + m.beta * market[k]) * (1 + own[k]);
        return out;
    }
    case Kind::GroupIndex: {
        size_t group = *groupOf(security);
        std::shared_ptr<const FactorDay> day = factorDay(w);
        Levels out;
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = groupLevel(group, *day, k);
        return out;
    }
    case Kind::WorldIndex: {
        std::string code = security.fullCode();
        Levels out;
        if (code == "IXUDI") {
            // The dollar against a basket: mostly the euro, then the yen.
            Levels eur = currencyLevels("EUR", w), jpy = currencyLevels("JPY", w);
            Levels own = knotLevels(keyOf(code), CurrencyMotion, w);
            for (size_t k = 0; k < out.size(); ++k)
                out[k] = 1 - 0.6 * (eur[k] - 1) - 0.15 * (jpy[k] - 1) + 0.3 * own[k];
            return out;
        }
        Levels market = knotLevels(code == "HKHSI" ? HongKongKey : NewYorkKey, WorldMotion, w);
        Levels own = knotLevels(keyOf(code), WorldOwnMotion, w);
        double beta = code == "IXIXIC" ? 1.25 : 1;
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = 1 + beta * market[k] + (code == "HKHSI" ? 0 : own[k]);
        return out;
    }
    case Kind::Currency: {
        // A pair's price is its base currency's dollar level over its quote currency's: the cross
        // rates agree with the dollar rates they are made of.
        std::string base = security.code.substr(0, 3), quote = security.code.substr(3);
        Levels num = currencyLevels(base, w), den = currencyLevels(quote, w);
        Levels out;
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = num[k] / den[k];
        return out;
    }
    default:
        return oneLevels(1);
    }
}

// Rounded half up, at least 1: truncation rounds down whatever is at least 0, and whatever is not
// comes to 1 either way. (A floor costs a dozen instructions on the processors the build targets.)
int32_t toPrice(int32_t base, double relative) {
    return std::max<int32_t>(int32_t(base * relative + 0.5), 1);
}

// The index a future or an exchange fund follows, as the standard market lists it.
const Security *underlyingIndex(const Security &security) {
    static const std::vector<Security> reals = realSecurities();
    std::optional<std::string> code = MarketModel::underlyingOf(security);
    for (const Security &index : reals)
        if (code && index.fullCode() == *code)
            return &index;
    return nullptr;
}

// A future's basis over its index: the carry of the months to its expiry (the third week of the
// month its code names), 0.25 % a month, and a little of its own, within 0.95 % either way.
Levels basisOf(const Security &future, int32_t w) {
    int year = 2000 + std::atoi(future.code.substr(2, 2).c_str()),
        month = std::atoi(future.code.substr(4, 2).c_str());
    int32_t expiry = weekdayIndex(year * 10000 + std::clamp(month, 1, 12) * 100 + 20);
    double carry = std::clamp((expiry - w) / 21.0 * 0.0025, 0.0, 0.0075);
    Levels basis = knotLevels(keyOf(future.fullCode()), BasisMotion, w);
    for (double &b : basis)
        b = std::clamp(carry + b, -0.0095, 0.0095);
    return basis;
}

// An exchange fund's difference from its index's move: a few hundredths of a percent a day.
Levels trackingOf(const Security &fund, int32_t w) {
    return knotLevels(keyOf(fund.fullCode()), TrackingMotion, w);
}

// A level at a minute: straight between the knots around it.
double between(const Levels &knots, int slot) {
    int k = std::min(slot / MarketModel::KnotMinutes, MarketModel::Knots - 2);
    double t = double(slot - k * MarketModel::KnotMinutes) / MarketModel::KnotMinutes;
    return knots[size_t(k)] + (knots[size_t(k) + 1] - knots[size_t(k)]) * t;
}

// A price of a day's shape (see ModelDay) from its parts.
int32_t shapePrice(double base, double market, double sign, double own, double extra) {
    return toPrice(1, base * (market * (1 + sign * own) * (1 + extra)));
}

double futureBase(const Security &future, const Security &index) {
    return index.closePrice * std::pow(10.0, future.decimal - index.decimal);
}

// The made-up close of a weekday: its last knot, as a day's shape makes it.
int32_t madeClose(const Security &security, Kind kind, int32_t w, const Member *member = nullptr) {
    switch (kind) {
    case Kind::Share: {
        const Member &m = member ? *member : memberOf(security);
        double own = m.sign ? level(m.pairKey, OwnMotion, w) : 0;
        return shapePrice(security.closePrice, marketPart(m, *factorDay(w), LastKnot), m.sign, own, 0);
    }
    case Kind::Future: {
        const Security &index = *underlyingIndex(security);
        return shapePrice(futureBase(security, index), relativeLevels(index, Kind::GroupIndex, w)[LastKnot],
                          0, 0, basisOf(security, w)[LastKnot]);
    }
    case Kind::Fund:
        return shapePrice(security.closePrice,
                          relativeLevels(*underlyingIndex(security), Kind::GroupIndex, w)[LastKnot], 0, 0,
                          trackingOf(security, w)[LastKnot]);
    default:
        return shapePrice(security.closePrice, relativeLevels(security, kind, w)[LastKnot], 1, 0, 0);
    }
}

int32_t within(int32_t price, int32_t previousClose) {
    MarketFixture::PriceLimits limits = MarketFixture::limitsOf(previousClose);
    return std::clamp(price, limits.down, limits.up);
}

// A close as it stands: the made one within the limits of the close before, that one taken within
// the limits of the made close before it. So a close is always within the limits of the close
// before unless the made closes passed them two days running, which the motions never do.
int32_t settled(int32_t made, int32_t madeBefore, int32_t madeTwoBefore) {
    return within(made, within(madeBefore, madeTwoBefore));
}

// The average β of an index's members in the whole market: how much of the common minute wiggle
// it makes.
double groupBeta(size_t group) {
    const GroupSums &sums = groupSums()[group];
    return sums.members > 0 ? sums.loadings[Common] / sums.members : 0;
}

// The shares whose days an index's day sums: the served whole market's that belong to an index or
// a board and trade.
const std::vector<Security> &memberShares() {
    static const std::vector<Security> shares = [] {
        std::vector<Security> out = MarketModel::wholeMarketShares();
        std::erase_if(out, [](const Security &s) { return s.suspended || memberOf(s).groups == 0; });
        return out;
    }();
    return shares;
}

// A share's day volume in 手 from its usual one: the whole market's activity of the weekday times a
// day of its own, busier or quieter than the market's by about a third either way.
int32_t shareVolume(double usual, uint32_t key, double activity, int32_t w) {
    double own = std::exp(0.3 * bell(key, salt(w, 0)));
    return int32_t(std::clamp<double>(std::round(usual * activity * own), 1, INT32_MAX));
}

double usualVolume(const Member &m) {
    return double(m.circulated) * m.turnover;
}

// The member shares as the day sums walk them, read once: what each one's day volume and close are
// made of.
struct MemberRow {
    const Member *member = nullptr;
    const Security *share = nullptr;
    uint64_t groups = 0;
    uint32_t volumeKey = 0;
    double usual = 0;
    int32_t base = 0, scale = 1;
    bool exrights = false; // whether its past prices show ex-rights gaps
    size_t currency = 0;   // its position among TradedCurrencies
};

// The currencies a member trades in: renminbi, and a B share's (its pair against the renminbi).
constexpr std::string_view TradedCurrencies[] = {"", "FEUSDCNY", "FEHKDCNY"};

size_t currencyOf(const Security &share) {
    if (share.market == "SH" && share.code.starts_with("9"))
        return 1;
    return share.market == "SZ" && share.code.starts_with("2") ? 2 : 0;
}

// Renminbi for one unit of a traded currency on a date: the open of its pair.
double renminbiRate(size_t currency, int32_t date) {
    if (currency == 0)
        return 1;
    const Security &pair = *MarketFixture::currencyPair(TradedCurrencies[currency]);
    return double(ModelDay::of(pair, date)->price(0)) / MarketFixture::priceScale(pair.decimal);
}

// A share's amounts in renminbi on a date: one traded in another currency turned at the day's rate,
// looked up once for every minute of its day.
class InRenminbi {
public:
    InRenminbi(const Security &share, int32_t date)
        : currency_(currencyOf(share)), rate_(renminbiRate(currency_, date)) {}
    int64_t operator()(int64_t amount) const {
        return currency_ == 0 ? amount : std::llround(double(amount) * rate_);
    }

private:
    size_t currency_;
    double rate_;
};

const std::vector<MemberRow> &memberRows() {
    static const std::vector<MemberRow> rows = [] {
        std::vector<MemberRow> out;
        for (const Security &stock : memberShares()) {
            const Member &m = memberOf(stock);
            out.push_back({&m, &stock, m.groups, keyOf(stock.fullCode()), usualVolume(m), stock.closePrice,
                           MarketFixture::priceScale(stock.decimal), !MarketFixture::exrights(stock).empty(),
                           currencyOf(stock)});
        }
        return out;
    }();
    return rows;
}

// The members of the groups some indexes stand for: the bits of those groups, where each group's
// sums go among the answers (its index's place in the list asked), and the members of any of them.
struct AskedMembers {
    uint64_t groups = 0;
    std::vector<std::optional<size_t>> slot;
    std::vector<const MemberRow *> members;
};

AskedMembers askedMembers(const std::vector<const Security *> &indexes) {
    AskedMembers asked{0, std::vector<std::optional<size_t>>(groupCount()), {}};
    for (size_t at = 0; at < indexes.size(); ++at)
        if (std::optional<size_t> group = groupOf(*indexes[at])) {
            asked.groups |= uint64_t(1) << *group;
            asked.slot[*group] = at;
        }
    for (const MemberRow &row : memberRows())
        if (row.groups & asked.groups)
            asked.members.push_back(&row);
    return asked;
}

// The weekdays whose member sums are made in one pass over the members.
constexpr int32_t BlockDays = 64;

std::atomic<int64_t> memberPasses{0};
std::atomic<int64_t> pastDaysDrawn{0};

// The weekday's factors and the market's activity of a block's weekdays, the two before it first
// (the first days' closes settle against them).
struct BlockDay {
    std::shared_ptr<const FactorDay> factors;
    double activity = 0;
    int32_t date = 0;
    std::array<double, std::size(TradedCurrencies)> rates{}; // renminbi per unit of each
};

// The sums of a part of the member rows over a block's weekdays, by weekday then group: each share's
// day volume, and unless the kept history holds the block's amounts, its amount at the day's close as
// it traded then in renminbi (元). A share's made closes are made once each for the run of weekdays.
struct BlockSums {
    std::vector<int64_t> volumes, yuan;

    BlockSums(std::span<const MemberRow> rows, const std::vector<BlockDay> &days, int32_t first, bool amounts)
        : volumes(size_t(BlockDays) * groupCount()), yuan(volumes.size()) {
        const size_t groups = groupCount();
        std::vector<int32_t> made(days.size());
        for (const MemberRow &row : rows) {
            const Member &m = *row.member;
            LevelWalk own(m.pairKey, OwnMotion);
            for (size_t i = 0; amounts && i < made.size(); ++i)
                made[i] = shapePrice(row.base, marketPart(m, *days[i].factors, LastKnot), m.sign,
                                     m.sign ? own.at(first - 2 + int32_t(i)) : 0, 0);
            for (int32_t d = 0; d < BlockDays; ++d) {
                size_t i = size_t(d) + 2;
                int64_t volume = shareVolume(row.usual, row.volumeKey, days[i].activity, first + d);
                int64_t amount =
                    amounts ? closeAmount(row, days[i], volume, made[i], made[i - 1], made[i - 2]) : 0;
                for (uint64_t bits = row.groups; bits; bits &= bits - 1) {
                    size_t at = size_t(d) * groups + size_t(std::countr_zero(bits));
                    volumes[at] += volume;
                    yuan[at] += amount;
                }
            }
        }
    }

    // A member's day volume at its close as the day traded it, in renminbi (元): an estimate of its
    // amount within a few percent, for a day the kept history does not hold.
    static int64_t closeAmount(const MemberRow &row, const BlockDay &day, int64_t volume, int32_t made,
                               int32_t madeBefore, int32_t madeTwoBefore) {
        int32_t close = settled(made, madeBefore, madeTwoBefore);
        if (row.exrights)
            close = MarketFixture::tradedPrice(*row.share, day.date, close);
        return std::llround(double(volume) * 100 * close / row.scale * day.rates[row.currency]);
    }
};

// The threads a block's members are split over: the sums are whole numbers, the same in any order.
constexpr size_t BlockThreads = 4;
// Blocks of weekdays whose members' days are kept at once.
constexpr size_t MaxMemberBlocks = 128;

// Every group's members' days of the weekdays [first, first + BlockDays), by weekday then group, in
// one pass over the members.
std::vector<MarketModel::MemberDay> groupBlock(int32_t first) {
    ++memberPasses;
    std::vector<BlockDay> days;
    for (int32_t w = first - 2; w < first + BlockDays; ++w) {
        BlockDay &day = days.emplace_back(BlockDay{factorDay(w), marketActivity(w), dateOfWeekday(w)});
        for (size_t currency = 0; currency < day.rates.size(); ++currency)
            day.rates[currency] = renminbiRate(currency, day.date);
    }
    std::span<const MemberRow> rows = memberRows();
    bool amounts = !MemberHistory::holds(dateOfWeekday(first), dateOfWeekday(first + BlockDays - 1));
    std::vector<std::optional<BlockSums>> parts(BlockThreads);
    inParts(rows.size(), BlockThreads, [&](size_t part, size_t from, size_t to) {
        parts[part].emplace(rows.subspan(from, to - from), days, first, amounts);
    });
    std::vector<MarketModel::MemberDay> out(parts[0]->volumes.size());
    for (size_t at = 0; at < out.size(); ++at) {
        int64_t yuan = 0;
        for (const std::optional<BlockSums> &part : parts) {
            out[at].volume += part->volumes[at];
            yuan += part->yuan[at];
        }
        out[at].amount = (yuan + 5000) / 10000;
    }
    return out;
}

// What a model day is made of besides the market's factors: the security's code, kind and closing
// price as its listing gives them (two listings, of two seeds, may price one code apart) and the
// date. Small, so that a store of the whole market's sixty days stays small.
struct DayKey {
    DayKey(const Security &security, int32_t date)
        : code(security.packedCode()), date(date), close(security.closePrice),
          kind(security.type << 8 | security.decimal) {}
    uint64_t code = 0;
    int32_t date = 0, close = 0, kind = 0;
    bool operator==(const DayKey &other) const = default;
    struct Hash {
        size_t operator()(const DayKey &key) const {
            return size_t(key.code * 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(key.close)) << 32 ^
                          uint64_t(uint32_t(key.date)));
        }
    };
};

} // namespace

ModelDay::ModelDay(const Security &security, int32_t date) {
    Kind kind = kindOf(security);
    w_ = weekdayIndex(date);
    base_ = security.closePrice;
    const Member *member = kind == Kind::Share ? &memberOf(security) : nullptr;
    switch (kind) {
    case Kind::Share: {
        const Member &m = *member;
        std::shared_ptr<const FactorDay> day = factorDay(w_);
        for (size_t k = 0; k < market_.size(); ++k)
            market_[k] = marketPart(m, *day, k);
        commonBeta_ = m.beta;
        if (m.sign) {
            own_ = knotLevels(m.pairKey, OwnMotion, w_);
            sign_ = m.sign;
            ownWiggle_ = OwnWiggle;
            ownKey_ = m.pairKey;
        }
        break;
    }
    case Kind::GroupIndex:
        market_ = relativeLevels(security, kind, w_);
        commonBeta_ = groupBeta(*groupOf(security));
        break;
    case Kind::Future:
    case Kind::Fund: {
        // The index's path, at the future's scale over a basis or at the fund's over its tracking.
        const Security &index = *underlyingIndex(security);
        market_ = relativeLevels(index, Kind::GroupIndex, w_);
        commonBeta_ = groupBeta(*groupOf(index));
        bool future = kind == Kind::Future;
        base_ = future ? futureBase(security, index) : security.closePrice;
        extra_ = future ? basisOf(security, w_) : trackingOf(security, w_);
        extraWiggle_ = FutureWiggle;
        extraKey_ = keyOf(security.fullCode());
        break;
    }
    default:
        market_ = relativeLevels(security, kind, w_);
        sign_ = 1;
        ownWiggle_ = kind == Kind::HongKongShare ? OwnWiggle
                     : kind == Kind::Currency    ? CurrencyWiggle
                                                 : WorldWiggle;
        ownKey_ = keyOf(security.fullCode());
        break;
    }
    int32_t madeBefore = madeClose(security, kind, w_ - 1, member),
            madeTwoBefore = madeClose(security, kind, w_ - 2, member);
    before_ = settled(madeBefore, madeTwoBefore, madeClose(security, kind, w_ - 3, member));
    close_ = settled(shapePrice(base_, market_.back(), sign_, own_.back(), extra_.back()), madeBefore,
                     madeTwoBefore);
}

int32_t ModelDay::keep(int slot) const {
    slot = std::clamp(slot, 0, MarketFixture::CloseMinute);
    int32_t price = modelPrice(slot);
    prices_[size_t(slot)].store(price, std::memory_order_relaxed);
    return price;
}

int32_t ModelDay::modelPrice(int slot) const {
    if (slot >= MarketFixture::CloseMinute)
        return close_;
    slot = std::max(slot, 0);
    double market = between(market_, slot) + (commonBeta_ > 0 ? commonBeta_ * commonWiggle(w_, slot) : 0);
    double own =
        sign_ != 0 ? between(own_, slot) + (ownWiggle_ > 0 ? ownWiggle_ * wiggle(ownKey_, w_, slot) : 0) : 0;
    double extra =
        between(extra_, slot) + (extraWiggle_ > 0 ? extraWiggle_ * wiggle(extraKey_, w_, slot) : 0);
    return within(shapePrice(base_, market, sign_, own, extra), before_);
}

std::shared_ptr<const ModelDay> ModelDay::of(const Security &security, int32_t date) {
    // Kept while the days asked for are few: a list's rows, each minute of the day and a history
    // ask for the same days again.
    static KeptStore<DayKey, std::shared_ptr<const ModelDay>, DayKey::Hash> days(30000);
    return days.get(DayKey(security, date), [&] { return std::make_shared<ModelDay>(security, date); });
}

ModelDay::Range ModelDay::range(const Security &security, int32_t date) {
    // Kept for more days than whole days are: the lists' past days and a history read the ranges of
    // every share's days again, so the store holds the lists' sixty days of the whole market (a
    // smaller one started over within them and worked every minute out again).
    static KeptStore<DayKey, Range, DayKey::Hash> ranges(400000);
    return ranges.get(DayKey(security, date), [&] {
        // Made through the kept days: a day's trades are drawn along the same prices next.
        std::shared_ptr<const ModelDay> day = of(security, date);
        Range range{day->price(0), day->price(0), day->price(0), day->close_};
        for (int slot = 1; slot < MarketFixture::CloseMinute; ++slot) {
            int32_t price = day->price(slot);
            range.high = std::max(range.high, price);
            range.low = std::min(range.low, price);
        }
        return range;
    });
}

ModelDay::Range ModelDay::ends(const Security &security, int32_t date) {
    std::shared_ptr<const ModelDay> day = of(security, date);
    int32_t open = day->price(0);
    return {open, std::max(open, day->close_), std::min(open, day->close_), day->close_};
}

bool MarketModel::draws(const Security &security) {
    return kindOf(security) != Kind::None;
}

int32_t MarketModel::close(const Security &security, int32_t date) {
    Kind kind = kindOf(security);
    int32_t w = weekdayIndex(date);
    return settled(madeClose(security, kind, w), madeClose(security, kind, w - 1),
                   madeClose(security, kind, w - 2));
}

bool MarketModel::hasMembers(const Security &index) {
    return groupOf(index).has_value();
}

std::optional<int64_t> MarketModel::memberCirculated(const Security &index) {
    std::optional<size_t> group = groupOf(index);
    if (!group)
        return std::nullopt;
    static const std::vector<int64_t> circulated = [] {
        std::vector<int64_t> out(groupCount());
        for (const MemberRow &row : memberRows())
            for (uint64_t bits = row.groups; bits; bits &= bits - 1)
                out[size_t(std::countr_zero(bits))] += row.member->circulated;
        return out;
    }();
    return circulated[*group];
}

bool MarketModel::listsEveryMember(const std::vector<Security> &securities) {
    const std::vector<Security> &members = memberShares();
    std::unordered_map<std::string, int32_t> listed;
    for (const Security &security : securities)
        if (isShare(security))
            listed.emplace(security.fullCode(), security.closePrice);
    return std::all_of(members.begin(), members.end(), [&](const Security &member) {
        auto found = listed.find(member.fullCode());
        return found != listed.end() && found->second == member.closePrice;
    });
}

bool MarketModel::isMember(const Security &index, const Security &stock) {
    std::optional<size_t> group = groupOf(index);
    if (!group)
        return stock.type == MarketFixture::StockType && stock.market == index.market;
    return isShare(stock) && (memberOf(stock).groups >> *group & 1);
}

int64_t MarketModel::circulatedLots(const Security &stock) {
    return isShare(stock) ? memberOf(stock).circulated : 0;
}

std::optional<int32_t> MarketModel::dayVolume(const Security &security, int32_t date) {
    if (!isShare(security))
        return std::nullopt;
    int32_t w = weekdayIndex(date);
    return shareVolume(usualVolume(memberOf(security)), keyOf(security.fullCode()), marketActivity(w), w);
}

std::optional<MarketModel::MemberDay> MarketModel::memberDay(const Security &index, int32_t date) {
    std::optional<size_t> group = groupOf(index);
    if (!group)
        return std::nullopt;
    static std::mutex mutex;
    static std::unordered_map<int32_t, std::vector<MemberDay>> blocks;
    int32_t w = weekdayIndex(date), first = int32_t(floorDiv(w, BlockDays)) * BlockDays;
    size_t at = size_t(w - first) * groupCount() + *group;
    MemberDay day;
    {
        std::unique_lock lock(mutex);
        auto found = blocks.find(first);
        if (found == blocks.end()) {
            lock.unlock();
            std::vector<MemberDay> made = groupBlock(first);
            lock.lock();
            // Started over when full, as the weekdays' factors are: more than the default history's
            // blocks, about 30 KB each.
            if (blocks.size() >= MaxMemberBlocks)
                blocks.clear();
            found = blocks.emplace(first, std::move(made)).first;
        }
        day = found->second[at];
    }
    if (std::optional<int64_t> kept = MemberHistory::amount(index.fullCode(), date))
        day.amount = *kept;
    return day;
}

int64_t MarketModel::memberPasses() {
    return peers::memberPasses.load();
}

size_t MarketModel::keptFactorDays() {
    return factorDays().size();
}

std::optional<size_t> MarketModel::boardOf(const Security &stock) {
    if (!isShare(stock) || memberOf(stock).industry < 0)
        return std::nullopt;
    return size_t(memberOf(stock).industry);
}

std::optional<std::string> MarketModel::underlyingOf(const Security &security) {
    if (security.type == MarketFixture::FundType) {
        static const std::pair<std::string_view, std::string_view> Tracked[] = {{"SH510050", "SH000016"},
                                                                                {"SH510300", "SH000300"},
                                                                                {"SZ159901", "SZ399001"},
                                                                                {"SH500001", "SH000001"},
                                                                                {"SZ184688", "SZ399001"}};
        std::string code = security.fullCode();
        for (const auto &[fund, index] : Tracked)
            if (code == fund)
                return std::string(index);
        return std::nullopt;
    }
    if (security.type != MarketFixture::FutureType || security.code.size() != 6)
        return std::nullopt;
    if (security.code.starts_with("IF"))
        return "SH000300";
    if (security.code.starts_with("IH"))
        return "SH000016";
    return std::nullopt;
}

const MemberTotals::Totals *MemberTotals::of(const Security &index) const {
    std::string code = index.fullCode();
    for (const auto &[indexCode, totals] : byIndex)
        if (indexCode == code)
            return &totals;
    return nullptr;
}

std::shared_ptr<const MemberTotals> MarketModel::totals(const MarketFixture &market) {
    auto totals = std::make_shared<MemberTotals>();
    for (size_t g = 0; g < groupCount(); ++g)
        totals->byIndex.emplace_back(groupCode(g), MemberTotals::Totals{});
    for (const Security &security : market.securities()) {
        if (!isShare(security))
            continue;
        const Member &m = memberOf(security);
        if (m.groups == 0)
            continue;
        Quote quote = market.quote(security);
        TradeTotals traded = market.traded(security);
        int64_t amount = inRenminbi(security, market.quotesDate(), quote.amount);
        OrderFlow orders = OrderFlow::of(security, traded);
        for (uint64_t bits = m.groups; bits; bits &= bits - 1) {
            MemberTotals::Totals &t = totals->byIndex[size_t(std::countr_zero(bits))].second;
            t.volume += quote.volume;
            t.amount += amount;
            t.circulated += m.circulated;
            ++t.members;
            t.traded.volume += traded.volume;
            t.traded.priced += traded.priced;
            t.traded.buyVolume += traded.buyVolume;
            t.traded.buyPriced += traded.buyPriced;
            for (size_t size = 0; size < OrderSizes; ++size) {
                t.traded.buyers[size] += traded.buyers[size];
                t.traded.sellers[size] += traded.sellers[size];
            }
            t.traded.trades += traded.trades;
            t.orders += orders;
        }
    }
    return totals;
}

std::optional<size_t> MemberMinutes::column(const Security &index) const {
    auto at = std::find(codes.begin(), codes.end(), index.fullCode());
    return at == codes.end() ? std::nullopt : std::optional(size_t(at - codes.begin()));
}

namespace {

// One index's column of a table kept by minute, through a minute.
template <class Cell>
std::vector<Cell> columnThrough(const std::vector<std::vector<Cell>> &byMinute, std::optional<size_t> at,
                                int through) {
    std::vector<Cell> out;
    for (int m = 0; at && m <= std::min(through, int(byMinute.size()) - 1); ++m)
        out.push_back(byMinute[size_t(m)][*at]);
    return out;
}

} // namespace

std::vector<MemberMinutes::Sums> MemberMinutes::of(const Security &index, int through) const {
    return columnThrough(byMinute, column(index), through);
}

std::vector<int64_t> MemberMinutes::bigNetsOf(const Security &index, int through) const {
    return columnThrough(bigNets, column(index), through);
}

void MarketModel::addMinutes(const MarketFixture &market, int through, MemberMinutes &minutes) {
    if (minutes.date != market.quotesDate() || minutes.codes.size() != groupCount()) {
        minutes = {market.quotesDate(), {}, {}, {}};
        for (size_t g = 0; g < groupCount(); ++g)
            minutes.codes.push_back(groupCode(g));
    }
    int from = minutes.built() + 1;
    through = std::min(through, MarketFixture::CloseMinute);
    if (through < from)
        return;
    minutes.byMinute.resize(size_t(through) + 1, std::vector<MemberMinutes::Sums>(groupCount()));
    minutes.bigNets.resize(size_t(through) + 1, std::vector<int64_t>(groupCount()));
    for (const Security &security : market.securities()) {
        if (!isShare(security) || security.suspended || memberOf(security).groups == 0)
            continue;
        uint64_t groups = memberOf(security).groups;
        InRenminbi inRenminbi(security, market.quotesDate());
        market.records().eachMinute(
            security, market.quotesDate(), from, through, [&](int minute, const TradeTotals &totals) {
                int64_t amount = inRenminbi(DayTrades::amount(security, Candle{}, totals));
                auto &sums = minutes.byMinute[size_t(minute)];
                auto &bigNets = minutes.bigNets[size_t(minute)];
                for (uint64_t bits = groups; bits; bits &= bits - 1) {
                    auto g = size_t(std::countr_zero(bits));
                    sums[g].volume += totals.volume;
                    sums[g].amount += amount;
                    bigNets[g] += totals.bigNet();
                }
            });
    }
}

int64_t MarketModel::inRenminbi(const Security &share, int32_t date, int64_t amount) {
    return InRenminbi(share, date)(amount);
}

std::vector<std::vector<TradedSum>> MarketModel::pastMinutes(const std::vector<const Security *> &indexes,
                                                             int32_t date) {
    constexpr size_t Minutes = MarketFixture::MinutesPerDay;
    const auto [asked, slot, members] = askedMembers(indexes);
    pastDaysDrawn += int64_t(members.size());
    // A chart waits for these: the whole machine draws them. Each part's sums, added up at the end:
    // whole numbers, the same in any order.
    using Sums = std::vector<std::vector<TradedSum>>;
    const size_t threads = machineThreads();
    std::vector<Sums> parts(threads, Sums(indexes.size(), std::vector<TradedSum>(Minutes)));
    inParts(members.size(), threads, [&](size_t part, size_t from, size_t to) {
        for (size_t at = from; at < to; ++at) {
            const Security &share = *members[at]->share;
            uint64_t groups = members[at]->groups & asked;
            DayTrades drawing(share, MarketFixture::drawnDayCandle(share, date, false));
            InRenminbi inRenminbi(share, date);
            DayTrades::Cursor cursor;
            DayTrades::MinuteTrades trades;
            TradeTotals running;
            while (cursor.next < int(Minutes)) {
                size_t minute = size_t(cursor.next);
                // The sums read the trades' volumes and prices alone.
                int count = drawing.draw(cursor, trades, false);
                for (int j = 0; j < count; ++j)
                    running.add(trades[size_t(j)]);
                int64_t amount = inRenminbi(DayTrades::amount(share, Candle{}, running));
                for (uint64_t bits = groups; bits; bits &= bits - 1) {
                    TradedSum &sum = parts[part][*slot[size_t(std::countr_zero(bits))]][minute];
                    sum.volume += running.volume;
                    sum.amount += amount;
                }
            }
        }
    });
    Sums out(indexes.size(), std::vector<TradedSum>(Minutes));
    for (const Sums &sums : parts)
        for (size_t at = 0; at < out.size(); ++at)
            for (size_t minute = 0; minute < Minutes; ++minute) {
                out[at][minute].volume += sums[at][minute].volume;
                out[at][minute].amount += sums[at][minute].amount;
            }
    for (size_t at = 0; at < out.size(); ++at)
        if (!groupOf(*indexes[at]))
            out[at].clear();
    return out;
}

int64_t MarketModel::pastMemberDays() {
    return pastDaysDrawn.load();
}

std::vector<OrderFlow> MarketModel::pastOrders(const std::vector<const Security *> &indexes, int32_t date) {
    const auto [asked, slot, members] = askedMembers(indexes);
    // Each part's sums, added up at the end: whole numbers, the same in any order.
    std::vector<std::vector<OrderFlow>> parts(BlockThreads, std::vector<OrderFlow>(indexes.size()));
    inParts(members.size(), BlockThreads, [&](size_t part, size_t from, size_t to) {
        for (size_t at = from; at < to; ++at) {
            const Security &share = *members[at]->share;
            DayTrades drawing(share, MarketFixture::drawnDayCandle(share, date, false));
            OrderFlow orders = OrderFlow::of(share, drawing.through(MarketFixture::CloseMinute));
            for (uint64_t bits = members[at]->groups & asked; bits; bits &= bits - 1)
                parts[part][*slot[size_t(std::countr_zero(bits))]] += orders;
        }
    });
    std::vector<OrderFlow> out(indexes.size());
    for (const std::vector<OrderFlow> &sums : parts)
        for (size_t at = 0; at < out.size(); ++at)
            out[at] += sums[at];
    return out;
}

} // namespace peers
