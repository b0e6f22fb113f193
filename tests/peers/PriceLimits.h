#pragma once

#include <cstdint>

namespace peers {

// A security's price limits of the day (涨停, 跌停): a tenth of the previous close above and below
// it, cut to whole price units. The quote server's rows and the trade gateway's security reply and
// orders all take them from here, so that the order panel, the quotes and the broker agree.
struct PriceLimits {
    int32_t up = 0, down = 0;

    static PriceLimits around(int32_t previousClose) {
        return {previousClose + previousClose / 10, previousClose - previousClose / 10};
    }
};

} // namespace peers
