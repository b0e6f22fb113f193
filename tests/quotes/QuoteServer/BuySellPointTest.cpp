// A day's BS点 row from its closes: the state against the mean of the last closes, and the next
// day's close that turns it, at the edges the wire reply seldom meets (the history's first day, a
// level past the next day's limits, a cross of the mean, an energy too large for the pane).
#include "loopback/market/BuySellPoint.h"

#include <gtest/gtest.h>

#include <vector>

using peers::BuySellPoint;
using peers::Candle;

namespace {

std::vector<Candle> closes(std::vector<int32_t> prices) {
    std::vector<Candle> days;
    for (int32_t price : prices)
        days.push_back({20120101 + int32_t(days.size()), price, price, price, price, 1000, 100});
    return days;
}

TEST(BuySellPointTest, TheStateAndTheNextDaysLevelsFromTheCloses) {
    constexpr uint8_t Holding = BuySellPoint::Holding, Up = BuySellPoint::ShortUp,
                      Turned = BuySellPoint::Turned;
    std::vector<int32_t> flat(9, 1000);
    auto with = [&](std::vector<int32_t> last) {
        std::vector<int32_t> all = flat;
        all.insert(all.end(), last.begin(), last.end());
        return all;
    };
    struct Case {
        const char *name;
        std::vector<int32_t> closes;
        int64_t energy;
        uint8_t flags;
        int32_t sellBelow, buyAbove, shortSellBelow, shortBuyAbove;
        int16_t energyOut;
    } cases[] = {
        {"the history's first day: out, no turn, its own close the level",
         {1000},
         95,
         0,
         1001,
         1000,
         1001,
         1000,
         95},
        // The day before at 9.90 stood below its mean of 9.99; 10.10 stands above 10.00.
        {"a close above the mean after one below: a B point, levels at the mean of the nine kept",
         with({990, 1010}), 120, Holding | Up | Turned, 1001, 1000, 1001, 1000, 120},
        // 13.31 sets 跌停 11.98, above both means (10.71 and 11.60): no close reaches them.
        {"a run of 涨停 far above the means: levels held at the next day's 跌停", with({1100, 1210, 1331}),
         300, Holding | Up, 1198, 1198, 1198, 1198, 300},
        {"a fall far below: levels held at the next day's 涨停", with({900, 810, 729}), 50, 0, 802, 802, 802,
         802, 50},
        {"an energy past what the pane shows is capped", with({1000}), 50000, 0, 1001, 1000, 1001, 1000,
         BuySellPoint::MaxEnergy},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Candle> days = closes(c.closes);
        BuySellPoint point = BuySellPoint::of(days, c.energy);
        EXPECT_EQ(point.flags, c.flags);
        EXPECT_EQ(point.sellBelow, c.sellBelow);
        EXPECT_EQ(point.buyAbove, c.buyAbove);
        EXPECT_EQ(point.shortSellBelow, c.shortSellBelow);
        EXPECT_EQ(point.shortBuyAbove, c.shortBuyAbove);
        EXPECT_EQ(point.energy, c.energyOut);
    }
}

} // namespace
