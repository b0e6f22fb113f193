#include "loopback/market/BuySellPoint.h"

#include <algorithm>

namespace peers {

namespace {

int64_t sumOfCloses(std::span<const Candle> days, size_t count) {
    int64_t sum = 0;
    for (const Candle &day : days.last(count))
        sum += day.close;
    return sum;
}

// Whether the last close stands above the mean of the last `window` closes (of those there are, at
// the history's start).
bool aboveMean(std::span<const Candle> days, int window) {
    size_t n = std::min(days.size(), size_t(window));
    return int64_t(days.back().close) * int64_t(n) > sumOfCloses(days, n);
}

struct Levels {
    int32_t below = 0, above = 0;
};

// The next day's levels of a window: with S the sum of the m closes it keeps, a next close x stands
// above the next mean when x·(m + 1) > S + x, that is x > S / m; so the closes above ⌊S / m⌋ bring
// the state above, those below ⌊S / m⌋ + 1 the state below. Each kept within the next day's limits.
Levels nextLevels(std::span<const Candle> days, int window, MarketFixture::PriceLimits limits) {
    size_t kept = std::min(days.size(), size_t(window - 1));
    int64_t level = sumOfCloses(days, kept) / int64_t(kept);
    auto within = [&](int64_t price) { return int32_t(std::clamp<int64_t>(price, limits.down, limits.up)); };
    return {within(level + 1), within(level)};
}

} // namespace

BuySellPoint BuySellPoint::of(std::span<const Candle> days, int64_t energy) {
    BuySellPoint point;
    if (days.empty())
        return point;
    bool holding = aboveMean(days, TrendDays);
    bool turned = days.size() > 1 && holding != aboveMean(days.first(days.size() - 1), TrendDays);
    point.flags =
        uint8_t((holding ? Holding : 0) | (aboveMean(days, ShortDays) ? ShortUp : 0) | (turned ? Turned : 0));
    MarketFixture::PriceLimits limits = MarketFixture::limitsOf(days.back().close);
    Levels trend = nextLevels(days, TrendDays, limits), shortTerm = nextLevels(days, ShortDays, limits);
    point.sellBelow = trend.below;
    point.buyAbove = trend.above;
    point.shortSellBelow = shortTerm.below;
    point.shortBuyAbove = shortTerm.above;
    point.energy = int16_t(std::clamp<int64_t>(energy, 0, MaxEnergy));
    return point;
}

} // namespace peers
