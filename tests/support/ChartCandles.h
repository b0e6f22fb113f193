#pragma once

#include "Common/TimeFunc.h"
#include "DataBase/NetData/KLineItem.h"
#include "loopback/market/MarketFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

// A candle as a chart shows it, and as the loopback market's days make it.
struct ChartCandle {
    int32_t time = 0, open = 0, high = 0, low = 0, close = 0;
    int64_t vol = 0, amount = 0;
    bool operator==(const ChartCandle &) const = default;
};

inline std::vector<ChartCandle> chartCandles(const std::vector<base::Ref<KLineItem>> *shown) {
    std::vector<ChartCandle> out;
    if (shown)
        for (const base::Ref<KLineItem> &c : *shown)
            out.push_back(
                {c->time, c->openprice, c->highprice, c->lowprice, c->closeprice, c->vol, c->amount});
    return out;
}

// The market's whole series of a security in a period, oldest first. With `fromDays` a week or a
// month is the sum of its days in 64 bits, as a chart builds an index's; otherwise the server's own.
inline std::vector<ChartCandle> marketCandles(const peers::MarketFixture &market, const std::string &code,
                                              int ktype, bool fromDays) {
    const peers::Security &security = *market.find(code);
    std::vector<ChartCandle> out;
    if (!fromDays) {
        for (const peers::Candle &c : market.candles(security, ktype, 0, 100000))
            out.push_back({c.time, c.open, c.high, c.low, c.close, c.volume, c.amount});
        return out;
    }
    int period = 0;
    for (const peers::Candle &day : market.dayCandles(security, 0, 100000)) {
        const int dayPeriod = TimeFunc::getWhichPeriod(ktype, day.time);
        if (out.empty() || dayPeriod != period) {
            out.push_back({day.time, day.open, day.high, day.low, day.close, 0, 0});
            period = dayPeriod;
        }
        ChartCandle &p = out.back();
        p.time = day.time;
        p.high = std::max(p.high, day.high);
        p.low = std::min(p.low, day.low);
        p.close = day.close;
        p.vol += day.volume;
        p.amount += day.amount;
    }
    return out;
}

// A chart shown `before` and `after` the market's day moved on kept its history and follows the
// market: it starts where it started, holds at least as many candles, and from the first candle the
// market still has it is the market's series to the newest candle, without a gap or a part.
inline void expectKeptAndCurrent(const std::vector<ChartCandle> &before,
                                 const std::vector<ChartCandle> &after,
                                 const std::vector<ChartCandle> &market) {
    ASSERT_FALSE(before.empty());
    ASSERT_GE(after.size(), before.size()) << "held " << before.size() << ", shows " << after.size();
    EXPECT_EQ(after.front().time, before.front().time);
    auto kept = std::find_if(after.begin(), after.end(),
                             [&](const ChartCandle &c) { return c.time >= market.front().time; });
    const auto shownCount = std::min(market.end() - market.begin(), after.end() - kept);
    const std::vector<ChartCandle> newest(market.end() - shownCount, market.end());
    EXPECT_TRUE(std::equal(kept, after.end(), newest.begin(), newest.end()))
        << "shows " << (after.end() - kept) << " up to " << after.back().time << ", the market "
        << newest.size() << " up to " << newest.back().time;
}

} // namespace qvtest
