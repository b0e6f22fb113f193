#pragma once

#include "loopback/market/MarketFixture.h"

#include <cstdint>
#include <span>

namespace peers {

// A day's buy/sell point as the candle chart's BS点 pane shows it, from the day's close against the
// moving levels of the recent closes. The trend holds (持股) while a close stands above the mean of
// its own and the TrendDays - 1 closes before it and is out (持币) otherwise; a day on which that
// changes is a B point or an S point. The short-term direction is the same against ShortDays closes.
// Each level is worked out for the next day too: the close at which the next day's mean, which that
// close joins, changes the state. So "明收 < sellBelow" is exactly the closes that bring an S point
// the next day, "明收 > buyAbove" those that bring a B point, and the same for the short term. A
// level beyond the next day's limits (those the day's close sets) is written at the limit, which no
// close passes, so the text stays true. The energy level is the day's 量比, given by the caller.
struct BuySellPoint {
    static constexpr int TrendDays = 10, ShortDays = 5;
    // The closes a day's point reads: its own, those of the TrendDays - 1 days before it for its
    // state and one more for the state of the day before.
    static constexpr int Lookback = TrendDays;
    // The flag bits as the pane reads them.
    static constexpr uint8_t Holding = 1, ShortUp = 2, Turned = 4;
    // The energy level × 100 at most: the pane has room for five characters.
    static constexpr int16_t MaxEnergy = 9999;

    uint8_t flags = 0;
    int32_t sellBelow = 0, buyAbove = 0;           // the trend's next-day levels
    int32_t shortSellBelow = 0, shortBuyAbove = 0; // the short term's
    int16_t energy = 0;                            // level × 100

    // The point of the last of `days` (oldest first, at most Lookback before it read), with the
    // day's 量比 × 100 as its energy.
    static BuySellPoint of(std::span<const Candle> days, int64_t energy);
};

} // namespace peers
