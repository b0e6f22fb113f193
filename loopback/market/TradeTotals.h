#pragma once

#include <array>
#include <cstdint>

namespace peers {

// The size class of an order by its amount (price × shares): 小单 under 4万元, 中单 from 4万 to
// 20万, 大单 from 20万 to 100万 and 特大单 over 100万.
enum OrderSize : uint8_t { SmallSize = 0, MediumSize = 1, BigSize = 2, HugeSize = 3 };
constexpr int OrderSizes = 4;

struct Security;

// The classes of a security's orders by their amounts, worked out once for its price scale
// (10^decimals per 元) and the units of its 手: a day's drawing classes every order it draws.
class OrderSizer {
public:
    explicit OrderSizer(const Security &security);
    // The class of an order of `priced` (price × 手 in price units, as a trade's).
    OrderSize of(int64_t priced) const { return ofAmount(amountOf(priced)); }
    // The amount of `priced` in 元 times the price scale, the unit the classes compare in.
    int64_t amountOf(int64_t priced) const { return priced * lot_; }
    // So many 元 in that unit.
    int64_t amountOfYuan(int64_t yuan) const { return yuan * unit_; }
    // The orders a volume of one class came from: its money at `priced` per 手 (price units) over the
    // class's mean order, the harmonic mean of the amounts its orders are drawn from, so that the
    // count is what the drawn orders give on average. In hundredths of an order.
    int64_t ordersOf(OrderSize size, int64_t volume, double priced) const;
    OrderSize ofAmount(int64_t amount) const {
        if (amount > huge_)
            return HugeSize;
        if (amount >= big_)
            return BigSize;
        return amount >= medium_ ? MediumSize : SmallSize;
    }

private:
    int64_t lot_ = 0, unit_ = 0, huge_ = 0, big_ = 0, medium_ = 0;
};

inline OrderSize orderSizeOf(int64_t priced, const Security &security) {
    return OrderSizer(security).of(priced);
}

// One trade of a day: its time, price and volume, whether the taker bought at the ask (外盘) or sold
// at the bid (内盘), and the size class of the orders that filled each side. A side is one order at
// least the trade, which is larger when it goes on filling over other trades, or many orders each
// smaller than the trade (a big buy filled against many small sells).
struct Trade {
    int32_t time = 0;   // HHMMSS
    int32_t price = 0;  // scaled like the security's prices
    int32_t volume = 0; // 手
    bool buy = false;
    OrderSize buyer = SmallSize, seller = SmallSize;
    bool buyerLarger = false, sellerLarger = false;
};

// What a day's trades add up to from the open through a minute. 64 bits throughout: an index
// trades 亿手 a day at thousands of points.
struct TradeTotals {
    int64_t volume = 0;    // 总手
    int64_t priced = 0;    // Σ price × volume: the average price's numerator (price units × 手)
    int64_t buyVolume = 0; // 外盘
    int64_t buyPriced = 0; // Σ price × volume of the trades at the ask
    // The volume filled by buying and by selling orders of each size class: each side adds up to
    // the volume (a trade has a buyer and a seller).
    std::array<int64_t, OrderSizes> buyers{}, sellers{};
    int32_t trades = 0;
    int32_t lastVolume = 0; // 现手: the last trade's
    int32_t lastPrice = 0;

    int64_t sellVolume() const { return volume - buyVolume; } // 内盘
    // 大单 and 特大单 bought less those sold: what DDX measures.
    int64_t bigNet() const {
        return buyers[BigSize] + buyers[HugeSize] - sellers[BigSize] - sellers[HugeSize];
    }
    void add(const Trade &trade);
};

// A day's orders as its DDE figures read them: how many orders each side's volume came from, and the
// 大单 and 特大单 among them with the volume they carried. Counted from a day's class volumes at its
// average price once per day or minute asked for, not trade by trade; an index's or a board's are
// its members' added up.
struct OrderFlow {
    int64_t volume = 0;                          // 手
    int64_t bigBought = 0, bigSold = 0;          // 手 of 大单 and 特大单
    int64_t buyOrders = 0, sellOrders = 0;       // every class, in hundredths of an order
    int64_t bigBuyOrders = 0, bigSellOrders = 0; // 大单 and 特大单 alone

    static OrderFlow of(const Security &security, const TradeTotals &traded);
    int64_t bigNet() const { return bigBought - bigSold; }
    OrderFlow &operator+=(const OrderFlow &other);
    bool operator==(const OrderFlow &) const = default;
};

} // namespace peers
