#pragma once

#include "Module/CommonControls/MinLine/BaseClass/MinLineClassBase.h"
#include "loopback/market/MarketFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

// A minute as an intraday chart holds it, and as the loopback market's day makes it.
struct ChartMinute {
    int32_t time = 0, price = 0, ave = 0, totalVol = 0, vol = 0;
    bool operator==(const ChartMinute &) const = default;
};

inline std::vector<ChartMinute> chartMinutes(const MinLineClassBase &chart) {
    std::vector<ChartMinute> out;
    if (const base::Ref<MinLineList> &shown = chart.mlineList())
        for (const base::Ref<StkMinLineItem> &m : *shown)
            out.push_back({m->time, m->price, m->ave, m->totalVol, m->vol});
    return out;
}

// The market's minutes of a security's day so far; a minute's volume is what the day's total grew
// by since the minute before.
inline std::vector<ChartMinute> marketMinutes(const peers::MarketFixture &market, const std::string &code) {
    std::vector<ChartMinute> out;
    int32_t before = 0;
    for (const peers::MinutePoint &m : market.minutes(*market.find(code))) {
        out.push_back({m.time, m.price, m.ave, m.totalVol, m.totalVol - before});
        before = m.totalVol;
    }
    return out;
}

} // namespace qvtest
