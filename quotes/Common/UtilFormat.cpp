/*
 * Formats quote numbers (scaled prices, changes, percentages, volumes, amounts and fund shares)
 * into display strings, and most formatters return "--" for zero or non-finite input. Decimal text
 * goes through fixed, which builds a printf format with 0 to 10 digits and prints it through
 * print. Values that take a unit go through withUnit. It picks the largest unit the value reaches
 * in a table of Unit entries and lets a per-caller shape lambda print the scaled number.
 * FormatDStr and FormatFloatClip bound the length of their text and are reused as shapes.
 */
#include "Common/Util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const std::string missing = "--";

int clampDigits(int dig) {
    return std::clamp(dig, 0, 10);
}

// printf of one value into a string of whatever length it needs.
template <class T> std::string print(const char *format, T value) {
    char small[64];
    int n = std::snprintf(small, sizeof small, format, value);
    if (n < 0)
        return {};
    if (size_t(n) < sizeof small)
        return std::string(small, size_t(n));
    std::string text(size_t(n), '\0');
    // n from the first call is the exact length. The +1 lets snprintf write its terminator onto
    // the null slot std::string keeps past its end.
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

std::string fixed(double value, int dig) {
    char format[8];
    // Clamping to 10 keeps "%.10f" within the eight-byte format buffer.
    std::snprintf(format, sizeof format, "%%.%df", clampDigits(dig));
    return print(format, value);
}

// One unit of a family (万, 亿, 万亿): it is taken from `from` on (in the value's own unit), and
// the number shown is the value divided by `divisor`.
struct Unit {
    float from;
    float divisor;
    const char *text;
};

// The value shaped in the largest unit it reaches, and in the next unit when shaping rounded the
// number up to where that unit starts: 99,999,504 with one decimal is "1.0亿", never "10000.0万".
template <size_t N, class Shape> std::string withUnit(float value, const Unit (&units)[N], Shape shape) {
    size_t i = 0;
    // Step up from the first unit while the magnitude reaches the next unit's start.
    while (i + 1 < N && std::fabs(value) >= units[i + 1].from)
        ++i;
    for (;; ++i) {
        std::string text = shape(value / units[i].divisor, units[i]);
        // The shaped text is parsed back; if rounding brought it to the next unit's start, the
        // loop shapes again in that unit.
        if (i + 1 == N ||
            std::fabs(std::strtod(text.c_str(), nullptr)) * units[i].divisor < units[i + 1].from)
            return text + units[i].text;
    }
}

const Unit volumeUnits[] = {{10000.0f, 10000.0f, "万"}, {100000000.0f, 100000000.0f, "亿"}};

// A value in units of 万 (amounts, fund shares): whole 万 below 10,000 either way, then 亿 and
// 万亿 with the number shaped as asked.
template <class Shape> std::string withTenThousandsUnit(int64_t value, Shape shape) {
    if (value == 0)
        return missing;
    if (value >= -9999 && value <= 9999)
        return std::to_string(value) + "万";
    static const Unit units[] = {{10000.0f, 10000.0f, "亿"}, {100000000.0f, 100000000.0f, "万亿"}};
    return withUnit(float(value), units, shape);
}

// "%d" of the value truncated toward zero, without converting values an int cannot hold.
std::string truncated(float value) {
    if (value > -2147483648.0f && value < 2147483648.0f)
        return std::to_string(int(value));
    return print("%.0f", double(std::trunc(value)));
}

} // namespace

std::string Util::FormatDStr(float value, unsigned len, int dig) {
    if (value == 0 || !std::isfinite(value))
        return missing;
    std::string text = fixed(value, dig);
    size_t dot = text.find('.');
    if (dot == std::string::npos)
        return text;
    std::string integer = text.substr(0, dot);
    std::string fraction = text.substr(dot + 1);
    // Excess is signed so that text shorter than len trims nothing. FormatDStr(3.14159, 5, 4)
    // prints "3.1416", which is one character over, so the fraction is cut to "141", giving
    // "3.141".
    long long excess = (long long)text.size() - len;
    if (excess > 0)
        fraction.resize(fraction.size() - std::min<size_t>(fraction.size(), size_t(excess)));
    // When the integer part alone reaches len, the decimals go: 12345.6 with len 5 and dig 1 gives
    // "12345".
    if (fraction.empty() || integer.size() >= len)
        return integer;
    return integer + "." + fraction;
}

std::string Util::FormatSerialNumberVertical(int number) {
    std::string text;
    for (char digit : std::to_string(number)) {
        text += digit;
        text += '\n';
    }
    return text;
}

std::string Util::FormatFloatClip(float value, int len) {
    if (!std::isfinite(value))
        return missing;
    std::string whole = truncated(value);
    // The whole part plus a dot must fit in len, or it is returned alone: 12345.6 with len 5 gives
    // "12345".
    if ((long long)whole.size() + 1 >= len)
        return whole;
    // "%f" of 3.14159 is "3.141590", cut to len 4 as "3.14".
    return print("%f", double(value)).substr(0, size_t(len));
}

std::string Util::FormatFloatWithUnit(float value, int digits) {
    if (!std::isfinite(value))
        return missing;
    // Plain numbers run up to one million before 万 takes over. Example: 2,500,000 scales to 250,
    // printed "250.00000" and cut to width 5 as "250.0万".
    static const Unit units[] = {{0.0f, 1.0f, ""},
                                 {1000000.0f, 10000.0f, "万"},
                                 {100000000.0f, 100000000.0f, "亿"},
                                 {1000000000000.0f, 1000000000000.0f, "万亿"}};
    return withUnit(value, units, [digits](float scaled, const Unit &unit) {
        bool plain = unit.divisor == 1;
        // The sign does not count toward the width, so that large negative numbers are not cut short.
        size_t width = (plain ? 7 : 5) + (scaled < 0 ? 1 : 0);
        std::string text = fixed(scaled, plain ? digits : 5);
        if (text.size() > width) {
            // Only decimals are cut: a whole number wider than the width keeps all its digits.
            size_t whole = std::min(text.find('.'), text.size());
            // A dot left at the end is dropped: 123456.7 with two digits is "123456.70", whose
            // seventh character is the dot, so it is cut to "123456".
            text.resize(std::max(text[width - 1] == '.' ? width - 1 : width, whole));
        }
        return text;
    });
}

void Util::itoa(int value, char *c) {
    // Negating through unsigned keeps INT_MIN's magnitude, 2147483648, representable. Ten digit
    // slots hold it, so c needs room for up to 12 chars, counting sign and terminator.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *c++ = '-';
    while (n > 0)
        *c++ = digits[--n];
    *c = '\0';
}

std::string Util::FormatPrice(float price, int dig, int displayDig) {
    if (price == 0 || !std::isfinite(price))
        return missing;
    // The price is stored times 10^dig: 1234 with dig 2 is 12.34.
    return fixed(price / std::pow(10.0, clampDigits(dig)), displayDig);
}

std::string Util::FormatPrice(int price, int dig) {
    return FormatPrice(float(price), dig, dig);
}

std::string Util::FormatZDString(int price, int closeprice, int dot) {
    if (price == 0)
        return missing;
    if (price == closeprice)
        return "0.00";
    // A price below 1 gives a change of 0, which FormatPrice prints as "--".
    long long change = price < 1 ? 0 : (long long)price - closeprice;
    return FormatPrice(float(change), dot, dot);
}

std::string Util::FormatZAFString(int price, int closeprice, bool unit) {
    if (price == 0)
        return missing;
    if (price == closeprice)
        return "0.00%";
    float ratio = 0;
    if (closeprice > 0 && price > 0)
        ratio = float((long long)price - closeprice) / float(closeprice);
    std::string text = FormatPer(ratio, unit);
    return ratio > 0 ? "+" + text : text;
}

std::string Util::FormatZEFString(int price, int highprice, bool unit) {
    // A first price below 1 would be a division by zero (or a meaningless negative base).
    if (highprice < 1 || price < 1)
        return FormatPer(0, unit);
    // Price 1000 against high 1100 gives 100/1000, printed "10.00%".
    return FormatPer(float(std::llabs((long long)price - highprice)) / float(price), unit);
}

std::string Util::FormatRange(int value, int comparePrice, int dig) {
    if (comparePrice == 0)
        return missing;
    // Value 1100 against 1000 with dig 2 gives "10.00%".
    return fixed((float(value) / float(comparePrice) - 1) * 100, dig) + "%";
}

std::string Util::FormatPer(float ratio, bool unit) {
    float percent = ratio * 100;
    if (percent == 0 || !std::isfinite(percent))
        return missing;
    // The percent is limited to seven characters and two decimals: ratio 0.05 gives "5.00".
    std::string text = FormatDStr(percent, 7, 2);
    return unit ? text + "%" : text;
}

std::string Util::FormatPercent(float ratio, int dig, bool unit) {
    if (ratio == 0 || !std::isfinite(ratio * 100))
        return missing;
    std::string text = fixed(ratio * 100, dig);
    return unit ? text + "%" : text;
}

std::string Util::FormatDivisionRate(int value, int radix, bool unit, int dig) {
    if (radix == 0)
        return missing;
    // The quotient is not multiplied by 100: value 5, radix 10, dig 2 give "0.50%".
    std::string text = fixed(float(value) / float(radix), dig);
    return unit ? text + "%" : text;
}

std::string Util::FormatDivisionValue(int value, int radix, int dig) {
    if (radix == 0)
        return missing;
    return fixed(float(value) / float(radix), dig);
}

std::string Util::getDDXString(int value) {
    // 1234 is shown as 1.234, within eight characters.
    return FormatDStr(float(value) / 1000, 8, 3);
}

std::string Util::FormatFloat(float value, int digit) {
    return std::isfinite(value) ? fixed(value, digit) : missing;
}

std::string Util::FormatIntValue(int value) {
    return value == 0 ? missing : std::to_string(value);
}

std::string Util::FormatIntValue(int value, std::string_view unit) {
    return value == 0 ? missing : std::to_string(value).append(unit);
}

std::string Util::FormatVolume(int64_t volume, int len, int dig) {
    if (volume == 0)
        return missing;
    // Every value up to 9999, negatives included, is printed whole.
    if (volume <= 9999)
        return std::to_string(volume);
    return withUnit(float(volume), volumeUnits,
                    [&](float scaled, const Unit &) { return FormatDStr(scaled, unsigned(len), dig); });
}

std::string Util::FormatVolumeByLength(int64_t volume, int len) {
    if (volume == 0)
        return missing;
    if (volume <= 9999)
        return std::to_string(volume);
    return withUnit(float(volume), volumeUnits,
                    [&](float scaled, const Unit &) { return FormatFloatClip(scaled, len); });
}

std::string Util::FormatVolume(int64_t volume, int dig) {
    if (volume <= 0)
        return missing;
    if (volume < 10000)
        return std::to_string(volume);
    return withUnit(float(volume), volumeUnits,
                    [&](float scaled, const Unit &) { return fixed(scaled, dig); });
}

std::string Util::FormatBuySellPanVolume(int volume, std::string_view stockCode, int) {
    if (volume <= 0)
        return missing;
    // Only HK codes abbreviate, from 10,000 up: 25000 gives "25.0K".
    if (getMarketCode(stockCode) != "HK" || volume <= 9999)
        return std::to_string(volume);
    static const Unit units[] = {{1000.0f, 1000.0f, "K"}, {1000000.0f, 1000000.0f, "M"}};
    return withUnit(float(volume), units,
                    [](float scaled, const Unit &) { return print("%.1f", double(scaled)); });
}

std::string Util::FormatFundSharesByLength(int value, int len) {
    return withTenThousandsUnit(value,
                                [&](float scaled, const Unit &) { return FormatFloatClip(scaled, len); });
}

std::string Util::FormatFundShares(int value, int dig) {
    return withTenThousandsUnit(value, [&](float scaled, const Unit &) { return fixed(scaled, dig); });
}

std::string Util::FormatAmount(int64_t amount, int dig) {
    return withTenThousandsUnit(amount, [&](float scaled, const Unit &) { return fixed(scaled, dig); });
}

std::string Util::FormatMarketValue(int value, int dig) {
    if (value <= 0)
        return missing;
    if (value <= 9999)
        return std::to_string(value) + "亿";
    // The value is in 亿; from 10,000 on it is shown in 万亿: 12345 with dig 2 gives "1.23万亿".
    return fixed(float(value) / 10000, dig) + "万亿";
}

void Util::getFormatVolumeMultiple(int64_t volume, int &multiple, int &dig) {
    if (volume > 999999999)
        multiple = 100000000;
    else if (volume < 100000)
        multiple = 1;
    else
        multiple = 10000;
    float q = float(volume) / float(multiple);
    // 5,000,000 takes multiple 10000, and its quotient 500 keeps 2 decimals; 50,000 keeps multiple
    // 1 and quotient 50000, so 0 decimals.
    dig = q >= 10000 ? 0 : q >= 1000 ? 1 : 2;
}

// The thresholds match getFormatVolumeMultiple's, so the unit text agrees with the multiple chosen
// there.
std::string Util::getFormatVolumeUnit(int64_t volume) {
    if (volume > 999999999)
        return "×1亿";
    if (volume <= 99999)
        return "0";
    return "×1万";
}

std::string Util::FormatVolumeByMultiple(int64_t volume, int multiple, int dig) {
    if (volume <= 0)
        return missing;
    // A multiple below 2 means unscaled and prints the volume whole.
    if (multiple < 2)
        return std::to_string(volume);
    return fixed(float(volume) / float(multiple), dig);
}

std::string Util::getDDType(int type) {
    static const char *const names[] = {"大笔买入", "大笔卖出",     "机构吃货",
                                        "机构吐货", "机构买单挂单", "机构卖单挂单"};
    return type >= 0 && type < 6 ? names[type] : "";
}

int64_t Util::convertVal(uint32_t word) {
    bool negative = word & (1u << 29);
    // Bit 29 is the sign. A negative value's magnitude is 2^30 minus the low 30 bits, a positive
    // one's is the low 29 bits. The top two bits pick the shift: word 0x40000005 gives 5 << 4 =
    // 80.
    int64_t magnitude = negative ? (int64_t(1) << 30) - (word & 0x3FFFFFFF) : word & 0x1FFFFFFF;
    static const int shifts[] = {0, 4, 8, 4}; // scale code read as a signed two-bit number, by magnitude
    int64_t value = magnitude << shifts[word >> 30];
    return negative ? -value : value;
}
