#pragma once

#include "loopback/market/MarketFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// What the account book's sources share: the lists' function numbers, the fields and texts of their
// rows, and how prices and money are written in them.
namespace peers::bookfields {

constexpr int kHoldings = 11146;
constexpr int kTodayOrders = 11134;
constexpr int kPastOrders = 11136;
constexpr int kTodayDeals = 11140;
constexpr int kPastDeals = 11142;
constexpr int kTransfers = 11124;
constexpr int kDealNumber = 1047;
constexpr int kDealPrice = 1048;
// The account's own shareholder code (Shanghai's; Shenzhen's begins with "0").
constexpr const char *kHolder = "A880001";
constexpr const char *kFilled = "已成";
// The currencies of the funds: renminbi, US dollars, Hong Kong dollars.
constexpr int kRenminbi = 0;
constexpr int kDollars = 1;
constexpr int kHongKongDollars = 2;
constexpr const char *kBuy = "0";

// Whether a code is a B share's: Shanghai's 900xxx, Shenzhen's 200xxx.
inline bool isBShare(const std::string &code) {
    return code.starts_with("900") || code.starts_with("200");
}

// The currency a security is traded in: a Shanghai B share's US dollars, a Shenzhen B share's Hong
// Kong dollars, renminbi for every other.
inline int currencyOf(const std::string &code) {
    if (!isBShare(code))
        return kRenminbi;
    return code[0] == '9' ? kDollars : kHongKongDollars;
}

// A price text in units of `decimal` decimals.
inline int32_t scaled(const std::string &price, int decimal) {
    return int32_t(std::lround(std::strtod(price.c_str(), nullptr) * MarketFixture::priceScale(decimal)));
}

// A figure as a broker's form takes it, in units of `decimal` decimals: a plain run of digits, then
// at most `decimal` digits after a point ("0000000100" is 100, "8.6" 8.60); none for anything else
// ("+8", "8.0e0", "8.", "") and for more whole digits than any account's money has.
inline std::optional<int64_t> decimalUnits(const std::string &text, int decimal) {
    constexpr size_t kMostWholeDigits = 12;
    size_t dot = text.find('.');
    std::string whole = text.substr(0, dot), fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    auto isDigits = [](const std::string &run) {
        return run.find_first_not_of("0123456789") == std::string::npos;
    };
    if (whole.empty() || whole.size() > kMostWholeDigits || !isDigits(whole) || !isDigits(fraction) ||
        (dot != std::string::npos && (fraction.empty() || fraction.size() > size_t(decimal))))
        return std::nullopt;
    fraction.resize(size_t(decimal), '0');
    return std::stoll(whole + fraction);
}

inline long cents(const std::string &price) {
    return scaled(price, 2);
}

// Thousandths of the currency in one unit of a price of `decimal` decimals (three at most): the unit
// a holding's cost and price are kept in, whatever its security's tick.
inline long thousandthsPer(int decimal) {
    return MarketFixture::priceScale(3 - decimal);
}

// A worth in thousandths of the currency to the nearest cent, half a cent up.
inline long centsOf(__int128 thousandths) {
    return long((thousandths + 5) / 10);
}

inline std::string decimalText(int32_t scaled, int decimal) {
    int32_t scale = MarketFixture::priceScale(decimal);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%0*d", scaled / scale, decimal, scaled % scale);
    return text;
}

// What `volume` shares cost at `price` (in units of `decimal` decimals), to the nearest cent (half a
// cent up): what a deal charges or pays. The book charges no fee.
inline long amountCents(int32_t price, int decimal, long volume) {
    long scale = MarketFixture::priceScale(decimal);
    return (long(price) * volume * 100 + scale / 2) / scale;
}

// The same amount rounded up to the cent: the most a deal at that price, or at a better one, can
// charge, and so what a buy freezes and what 可买 counts.
inline long amountCeilingCents(int32_t price, int decimal, long volume) {
    long scale = MarketFixture::priceScale(decimal);
    return (long(price) * volume * 100 + scale - 1) / scale;
}

inline std::string money(long cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", cents / 100, std::labs(cents % 100));
    return text;
}

} // namespace peers::bookfields
