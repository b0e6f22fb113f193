/*
 * Turns account-type, currency and transfer-password codes into display texts through
 * bounds-checked table lookups, and checks or reshapes dates and numbers a user types. One table
 * gives each account type both its name and its exchange, so the two lookups always agree. Both
 * number checks build on allDigits.
 */
#include "DataBase/WT/TradeInterface.h"

#include "base/Str.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Empty text counts as not digits, so "" and ".5" fail both number checks.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct AccountType {
    const char *name;
    const char *exchange;
};

// The account type code is the index, so the order of entries is the mapping: type 2 gives "深圳A股东"
// and "SZ".
const std::array<AccountType, 13> kAccountTypes{{
    {"资金帐号", ""},
    {"客户号", ""},
    {"深圳A股东", "SZ"},
    {"上海A股东", "SH"},
    {"深圳B股东", "SZ"},
    {"上海B股东", "SH"},
    {"深圳国债", "SZ"},
    {"上海国债", "SH"},
    {"深圳创业", "SZ"},
    {"特别A", ""},
    {"特别B", ""},
    {"三板G股", ""},
    {"开放式基金", ""},
}};

template <size_t N>
std::string lookUp(const std::array<const char *, N> &names, int index, const char *other) {
    // A negative index or one at or past N gives `other`: currency 3 gives "--".
    return index >= 0 && size_t(index) < N ? names[size_t(index)] : other;
}

} // namespace

std::string TradeInterface::getAccountTypeName(int type) {
    return type >= 0 && size_t(type) < kAccountTypes.size() ? kAccountTypes[size_t(type)].name : "";
}

std::string TradeInterface::getExchangeStr(int type) {
    return type >= 0 && size_t(type) < kAccountTypes.size() ? kAccountTypes[size_t(type)].exchange : "";
}

std::string TradeInterface::getCurrencyName(int currency) {
    static const std::array<const char *, 3> names{"人民币", "美元", "港元"};
    return lookUp(names, currency, "--");
}

std::string TradeInterface::getTransferPswTypeName(int type) {
    static const std::array<const char *, 4> names{"不需要任何密码", "需要输入银行密码", "需要输入资金密码",
                                                   "需要输入银行密码和资金密码"};
    return lookUp(names, type, "--");
}

std::string TradeUtil::getRequestDate(const std::string &date) {
    return base::str::replaceAll(date, "-", "");
}

std::string TradeUtil::getDisplayDate(const std::string &date) {
    // Only an eight-character ASCII text is a date; cutting anything else could split a character.
    bool ascii = std::all_of(date.begin(), date.end(), [](char c) { return uint8_t(c) < 0x80; });
    if (date.size() != 8 || !ascii)
        return date;
    return base::str::format("%@-%@-%@", date.substr(0, 4), date.substr(4, 2), date.substr(6, 2));
}

bool TradeUtil::isPositiveDecimal(std::string_view text, int decimals) {
    // With no point, npos makes `whole` the entire text. "8.50" with decimals 2 gives whole "8"
    // and fraction "50", which passes. "8." fails because its fraction is empty. A negative
    // `decimals` counts as 0, so any point fails.
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    if (!allDigits(whole))
        return false;
    if (point != std::string_view::npos) {
        std::string_view fraction = text.substr(point + 1);
        if (!allDigits(fraction) || fraction.size() > size_t(std::max(decimals, 0)))
            return false;
    }
    // Rejects all-zero amounts such as "0.00", which have the right shape but are not above zero.
    return text.find_first_of("123456789") != std::string_view::npos;
}

bool TradeUtil::isPositiveWhole(std::string_view text) {
    return allDigits(text) && text.find_first_not_of('0') != std::string_view::npos;
}

std::string TradeUtil::asciiDigits(std::string_view text) {
    // U+FF10 to U+FF19 in UTF-8: EF BC 90 to EF BC 99.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // `i + 2 < size` makes sure all three bytes exist, so a cut-off sequence at the end is
        // copied unchanged.
        if (i + 2 < text.size() && uint8_t(text[i]) == 0xEF && uint8_t(text[i + 1]) == 0xBC &&
            uint8_t(text[i + 2]) >= 0x90 && uint8_t(text[i + 2]) <= 0x99) {
            out += char('0' + (uint8_t(text[i + 2]) - 0x90));
            // Together with the loop's ++i, this skips the three bytes just converted, so "１２"
            // becomes "12".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
