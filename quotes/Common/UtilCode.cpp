/*
 * Helpers for security codes, bounded numeric conversions and chart-axis mapping. A code's first
 * two characters are its market and the rest its number. The code helpers return an empty string
 * when a code is too short, rather than reading past its end. The truncation helpers clamp to the
 * integer range and turn NaN into 0. The axis helpers map a value to a screen coordinate and back,
 * pinning anything outside the range to an edge.
 */
#include "Common/Util.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A code shorter than two characters has no market and gives empty; "SH1234" gives "SH".
std::string Util::getMarketCode(std::string_view code) {
    return code.size() < 2 ? std::string() : std::string(code.substr(0, 2));
}

// A code of exactly two characters has no number: "SH" gives empty, "SH1234" gives "1234".
std::string Util::getNumCode(std::string_view code) {
    return code.size() <= 2 ? std::string() : std::string(code.substr(2));
}

// Only codes longer than two characters yield a result: "SH1234" gives "34", while a bare "34"
// gives empty.
std::string Util::getNumCodeLast2(std::string_view code) {
    return code.size() <= 2 ? std::string() : std::string(code.substr(code.size() - 2));
}

// A missing code counts as SH/SZ; a present one must start with either prefix.
bool Util::isSHSZCode(std::optional<std::string_view> code) {
    if (!code)
        return true;
    std::string market = getMarketCode(*code);
    return market == "SH" || market == "SZ";
}

// A missing code belongs to no market.
bool Util::belongToMarket(std::string_view market, std::optional<std::string_view> code) {
    return code && getMarketCode(*code) == market;
}

bool Util::isQHType(int type) {
    return type == 7 || type == 8;
}

bool Util::isEmptyStr(std::string_view str) {
    return str.empty();
}

bool Util::isSameStr(std::string_view str, std::string_view str2) {
    return str == str2;
}

std::string Util::getNotNilStr(std::optional<std::string_view> str) {
    return str ? std::string(*str) : "";
}

// A missing key yields a string Value holding "", never a null Value.
base::Value Util::objectForKey(const std::string &key, const base::Dict &dic) {
    const base::Value *value = dic.find(key);
    return value ? *value : base::Value("");
}

// Non-string elements never match, and a missing str is never found.
bool Util::strInArray(std::optional<std::string_view> str, const base::Array &array) {
    return str && std::any_of(array.begin(), array.end(), [&](const base::Value &element) {
               const std::string *text = element.string();
               return text && *text == *str;
           });
}

// Values at or beyond the limits clamp, so 3e9 gives INT32_MAX; the cast drops the fraction toward
// zero, so -2.7 gives -2.
int32_t Util::truncToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

int64_t Util::truncToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 itself is the first double past the top; the bottom, −2^63, is exact.
    if (value >= 0x1p63)
        return std::numeric_limits<int64_t>::max();
    if (value <= -0x1p63)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

// Larger values sit higher on screen, at smaller y: with min 0, max 100, top 10, bottom 110, v 25
// gives 110 − 100×0.25 = 85.
float Util::mappingAsixYValue(float max, float min, float v, float top, float bottom) {
    if (max == min || v < min)
        return bottom;
    if (v > max)
        return top;
    return bottom - (bottom - top) * (v - min) / (max - min);
}

// Inverse of mappingAsixYValue: in the same frame, y 85 gives 100 − 100×75/100 = 25, and a
// zero-height frame gives min.
float Util::mappingValueByAsixY(float max, float min, float y, float top, float bottom) {
    if (top == bottom || y > bottom)
        return min;
    if (y < top)
        return max;
    return max - (max - min) * (y - top) / (bottom - top);
}

// Same mapping on the horizontal axis, with min at left: with min 0, max 100, left 0, right 200, v
// 25 gives 50.
float Util::mappingAsixXValue(float max, float min, float v, float left, float right) {
    if (v < min)
        return left;
    if (v > max)
        return right;
    // A flat series would divide zero by zero.
    if (max == min)
        return left;
    return left + (right - left) * (v - min) / (max - min);
}

double Util::getAvailableMemory() {
    return 0.0;
}
