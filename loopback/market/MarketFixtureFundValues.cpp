// The open-end funds' value model: each fund's one net-value series, which its page row, its value
// chart, its day candles and its quote read (MarketFixture::fundDay).
#include "loopback/market/MarketFixture.h"

#include "loopback/market/CivilDate.h"
#include "loopback/market/MarketModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace peers {

namespace {

// How an open-end fund of a type moves: the share of the 沪深300's moves it takes, the coupon it
// gains a year, and the most of its own a day (parts of its value). By fund type: 精选, 成长, 债券,
// 混合, 保本.
struct FundKind {
    double beta, coupon, own;
};
constexpr FundKind FundKinds[MarketFixture::MoneyFundType] = {
    {0.9, 0, 0.003}, {0.9, 0, 0.003}, {0.05, 0.045, 0.0004}, {0.6, 0, 0.002}, {0.2, 0.03, 0.001}};

// A fund's own part of a date, within `most` either way.
double ownPart(const Security &fund, int32_t date, double most) {
    return most * (double(MarketFixture::noise(fund.fullCode(), date ^ 0x46554E44) % 2001) / 1000 - 1);
}

int32_t openFundValue(const Security &fund, int32_t date) {
    static const Security csi300 = [] {
        for (const Security &index : realSecurities())
            if (index.fullCode() == "SH000300")
                return index;
        return Security{};
    }();
    const FundKind &kind = FundKinds[fund.type];
    double index = double(MarketModel::close(csi300, date)) / csi300.closePrice;
    double years = double((toDays(date) - toDays(MarketFixture::DefaultQuotesDate)).count()) / 365.25;
    double level = (1 + kind.beta * (index - 1)) * std::pow(1 + kind.coupon, years) *
                   (1 + ownPart(fund, date, kind.own));
    return std::max<int32_t>(int32_t(std::lround(fund.closePrice * level)), 1);
}

// A money-market fund's income per 10,000 shares on a calendar day: a drift of up to 8 % about its
// base over half a year, and up to a percent of the day's own.
int32_t moneyFundIncome(const Security &fund, std::chrono::sys_days day) {
    constexpr double Turn = 2 * std::numbers::pi;
    double phase = double(MarketFixture::noise(fund.fullCode(), 0x50484153) % 1000) / 1000 * Turn;
    double drift = 0.08 * std::sin(Turn * double(day.time_since_epoch().count()) / 182 + phase);
    return int32_t(std::lround(fund.closePrice * (1 + drift) * (1 + ownPart(fund, toDate(day), 0.01))));
}

} // namespace

MarketFixture::FundDay MarketFixture::fundDay(const Security &fund, int32_t date) {
    if (fund.type != MoneyFundType) {
        int32_t value = openFundValue(fund, date);
        return {value, value + fund.closePrice / 4};
    }
    // The seven-day yield is the seven days' mean income a year on: Σ income × 365 / 7 / 10,000 yuan
    // per yuan, in percent × 10,000 at the income's four decimals.
    std::chrono::sys_days day = toDays(date);
    int64_t week = 0;
    for (int back = 0; back < 7; ++back)
        week += moneyFundIncome(fund, day - std::chrono::days(back));
    return {moneyFundIncome(fund, day), int32_t((week * 365 + 350) / 700)};
}

} // namespace peers
