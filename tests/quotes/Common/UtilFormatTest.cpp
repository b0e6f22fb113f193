/*
 * Table tests for Util's number texts: width-limited decimals, prices and changes, percentages and
 * ratios, and volumes and amounts in 万, 亿 and 万亿. They also cover the volume-axis multiple,
 * big-order names and a packed 32-bit number. Most tests pass Row pairs to expectRows, which
 * compares each and names the failing index. Many rows pin whether a digit is rounded or cut,
 * single- against double-precision results and the "--" shown for zero, missing or non-finite
 * values.
 */
#include "Common/Util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// A formatter's answer next to the text it must give; the index names a failing row.
struct Row {
    // Computed when the list is built, before any comparison.
    std::string got;
    std::string want;
};

void expectRows(const std::vector<Row> &rows) {
    // The rows carry no names, so the index in the message is what locates a failing entry.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].got, rows[i].want) << "row " << i;
}

// FormatDStr rounds to its decimal count, then gives up decimals, cutting them, to fit its width:
// 1234.5678 in 6 is 1234.5, 99999.5 in 5 is 99999, and 123456.789 keeps every whole digit in 4.
TEST(UtilFormat, TextShaping) {
    // FormatFloatClip cuts the same way (12345.678 in 7 is 12345.6, −2.75 in 2 is −2).
    // FormatFloatWithUnit takes 万 from 10^6 and 亿 from 10^8 with four significant figures, so
    // 123456789 drops its next digit as 1.234亿.
    expectRows({
        {Util::FormatDStr(0, 7, 2), "--"},
        {Util::FormatDStr(12.3456f, 7, 2), "12.35"},
        {Util::FormatDStr(1234.5678f, 6, 3), "1234.5"},
        {Util::FormatDStr(99999.5f, 5, 2), "99999"},
        {Util::FormatDStr(-3.14159f, 4, 2), "-3.1"},
        {Util::FormatDStr(123456.789f, 4, 2), "123456"},
        {Util::FormatDStr(42, 3, 0), "42"},
        {Util::FormatFloatClip(12345.678f, 7), "12345.6"},
        {Util::FormatFloatClip(3.5f, 4), "3.50"},
        {Util::FormatFloatClip(0, 4), "0.00"},
        {Util::FormatFloatClip(-2.75f, 2), "-2"},
        {Util::FormatFloatClip(123.4f, 4), "123"},
        {Util::FormatFloatWithUnit(123456789, 2), "1.234亿"},
        {Util::FormatFloatWithUnit(2500000, 2), "250.0万"},
        {Util::FormatFloatWithUnit(999999, 2), "999999"},
        {Util::FormatFloatWithUnit(12.5f, 1), "12.5"},
        {Util::FormatFloatWithUnit(-5000000, 0), "-500.0万"},
        {Util::FormatFloatWithUnit(-123456789, 2), "-1.234亿"},
        {Util::FormatFloatWithUnit(-999999, 2), "-999999"},
        {Util::FormatFloatWithUnit(-1.5f, 3), "-1.500"},
        {Util::FormatSerialNumberVertical(7), "7\n"},
        {Util::FormatSerialNumberVertical(12), "1\n2\n"},
        {Util::FormatSerialNumberVertical(123), "1\n2\n3\n"},
    });
}

TEST(UtilFormat, ItoaWritesSignedDecimal) {
    struct Case {
        int value;
        const char *text;
    } cases[] = {{0, "0"}, {7, "7"}, {-45, "-45"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto &c : cases) {
        // INT_MIN needs eleven characters, the minus and ten digits, plus the terminator: 12.
        char buffer[12];
        Util::itoa(c.value, buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

// The integer FormatPrice divides by 10^decimals, so 1234 with 2 is 12.34. The float form takes a
// divisor exponent and a shown count: 1234 over 10^3 shows as 1.23. 16777217 comes back as
// 16777216, the nearest single-precision value.
TEST(UtilFormat, PricesAndChanges) {
    // FormatZDString is the first argument minus the second over 10^decimals, with "--" when the
    // first is 0 or below, and INT_MAX − INT_MIN gives a large positive text rather than wrapping.
    // FormatZAFString is the signed change over the second argument with an optional %.
    // FormatZEFString shows the size of that change without a sign, and FormatRange keeps the sign
    // at the given decimal count.
    expectRows({
        {Util::FormatPrice(0, 2), "--"},
        {Util::FormatPrice(1234, 2), "12.34"},
        {Util::FormatPrice(1234.0f, 3, 2), "1.23"},
        // the power of ten is a double: 0.005 rounds up, as it would not in single precision
        {Util::FormatPrice(5.0f, 3, 2), "0.01"},
        {Util::FormatPrice(16777217, 0), "16777216"},
        {Util::FormatZDString(1050, 1000, 2), "0.50"},
        {Util::FormatZDString(950, 1000, 2), "-0.50"},
        {Util::FormatZDString(1000, 1000, 2), "0.00"},
        {Util::FormatZDString(0, 1000, 2), "--"},
        {Util::FormatZDString(-5, 1000, 2), "--"},
        {Util::FormatZDString(INT_MAX, INT_MIN, 0), "4294967296"},
        {Util::FormatZAFString(1100, 1000, true), "+10.00%"},
        {Util::FormatZAFString(900, 1000, true), "-10.00%"},
        {Util::FormatZAFString(1100, 1000, false), "+10.00"},
        {Util::FormatZAFString(900, 1000, false), "-10.00"},
        {Util::FormatZAFString(1000, 1000, true), "0.00%"},
        {Util::FormatZAFString(1000, 1000, false), "0.00%"},
        {Util::FormatZAFString(1000, 0, true), "--"},
        {Util::FormatZAFString(0, 1000, true), "--"},
        // the ratio is single precision: a double would give 14.37
        {Util::FormatZAFString(183, 160, true), "+14.38%"},
        {Util::FormatZEFString(1000, 1100, true), "10.00%"},
        {Util::FormatZEFString(1000, 900, false), "10.00"},
        {Util::FormatZEFString(1000, 0, true), "--"},
        {Util::FormatZEFString(0, 1100, true), "--"},
        {Util::FormatRange(1100, 1000, 1), "10.0%"},
        {Util::FormatRange(900, 1000, 2), "-10.00%"},
        {Util::FormatRange(900, 0, 2), "--"},
    });
}

// FormatPer multiplies by 100 and keeps two decimals until the text grows, so 123.4567 gives
// 12345.6%. FormatDivisionRate appends % to the quotient itself, so 1/3 gives 0.33%. getDDXString
// is the value over 1000, with −1234.567 cut to −1234.56.
TEST(UtilFormat, PercentagesAndRatios) {
    // Zero gives "--" from FormatPer, FormatPercent, getDDXString and FormatIntValue, as a zero
    // divisor does for the division forms. FormatFloat prints 0.00, and 2.5 with no decimals
    // prints 2.
    expectRows({
        {Util::FormatPer(1.234567f, true), "123.46%"},
        {Util::FormatPer(12.34567f, true), "1234.57%"},
        {Util::FormatPer(123.4567f, true), "12345.6%"},
        {Util::FormatPer(0.5f, false), "50.00"},
        {Util::FormatPer(0, true), "--"},
        {Util::FormatPercent(0.12345f, 1), "12.3%"},
        {Util::FormatPercent(0.12345f, 2, false), "12.35"},
        {Util::FormatPercent(0, 2), "--"},
        {Util::FormatDivisionRate(1, 3, true), "0.33%"},
        {Util::FormatDivisionRate(150, 100, false), "1.50"},
        {Util::FormatDivisionRate(1, 0, true), "--"},
        {Util::FormatDivisionRate(2, 3, false, 3), "0.667"},
        {Util::FormatDivisionValue(2, 3, 1), "0.7"},
        {Util::FormatDivisionValue(2, 0, 1), "--"},
        {Util::getDDXString(12345), "12.345"},
        {Util::getDDXString(-1234567), "-1234.56"},
        {Util::getDDXString(0), "--"},
        {Util::FormatFloat(0, 2), "0.00"},
        {Util::FormatFloat(2.5f, 0), "2"},
        {Util::FormatIntValue(0), "--"},
        {Util::FormatIntValue(-12), "-12"},
        {Util::FormatIntValue(3, "股"), "3股"},
        {Util::FormatIntValue(0, "股"), "--"},
    });
}

// Volumes stay plain below 10^4, then take 万 and 亿; 10650 is 1.07万. The width forms keep a minus
// sign, and ByLength cuts to its length (123456 in 5 is 12.34万). The two-argument FormatVolume
// gives "--" for negatives.
TEST(UtilFormat, VolumesAmountsAndMarketValues) {
    // Fund shares and amounts count in 万 and market values in 亿, so 123456 is 12.35亿 rounded by
    // FormatFundShares but 12.34亿 cut by its ByLength form. INT_MIN as an amount is −21.47万亿,
    // shown as −21 with no decimals. HK codes take K from 10^4 and M in the millions, and other
    // codes stay plain.
    expectRows({
        {Util::FormatVolume(9999, 5, 2), "9999"},
        {Util::FormatVolume(10000, 5, 2), "1.00万"},
        {Util::FormatVolume(123456789, 6, 2), "1.23亿"},
        {Util::FormatVolume(-5, 5, 2), "-5"},
        {Util::FormatVolume(0, 5, 2), "--"},
        {Util::FormatVolumeByLength(9999, 5), "9999"},
        {Util::FormatVolumeByLength(123456, 5), "12.34万"},
        {Util::FormatVolumeByLength(1234567890, 4), "12.3亿"},
        {Util::FormatVolumeByLength(0, 5), "--"},
        {Util::FormatVolume(0, 2), "--"},
        {Util::FormatVolume(-5, 2), "--"},
        {Util::FormatVolume(9999, 2), "9999"},
        {Util::FormatVolume(10000, 2), "1.00万"},
        // single precision: a double quotient would print 1.06
        {Util::FormatVolume(10650, 2), "1.07万"},
        {Util::FormatVolume(100000000, 1), "1.0亿"},
        {Util::FormatBuySellPanVolume(12345, "HK00700", 1), "12.3K"},
        {Util::FormatBuySellPanVolume(1234567, "HK00700", 1), "1.2M"},
        {Util::FormatBuySellPanVolume(9999, "HK00700", 1), "9999"},
        {Util::FormatBuySellPanVolume(12345, "SH600000", 1), "12345"},
        {Util::FormatBuySellPanVolume(0, "HK00700", 1), "--"},
        {Util::FormatFundSharesByLength(5000, 6), "5000万"},
        {Util::FormatFundSharesByLength(123456, 5), "12.34亿"},
        {Util::FormatFundSharesByLength(0, 5), "--"},
        {Util::FormatFundShares(5000, 2), "5000万"},
        {Util::FormatFundShares(123456, 2), "12.35亿"},
        {Util::FormatAmount(-5000, 2), "-5000万"},
        {Util::FormatAmount(123456, 2), "12.35亿"},
        {Util::FormatAmount(-123456, 1), "-12.3亿"},
        {Util::FormatAmount(INT_MIN, 0), "-21万亿"},
        {Util::FormatAmount(0, 2), "--"},
        {Util::FormatMarketValue(23456, 2), "2.35万亿"},
        {Util::FormatMarketValue(9999, 2), "9999亿"},
        {Util::FormatMarketValue(-1, 2), "--"},
    });
}

// Each row is a value at a unit's edge: the unit is the one the rounded number belongs to, and the
// whole number is never cut.
TEST(UtilFormat, UnitsAtTheirEdges) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    // The unit follows the rounded value: 99994000 with no decimals is 9999.4万 and stays 9999万,
    // but 99995000 rounds to 10000万 and becomes 1亿. In the same way 999999 becomes 1.0M for HK
    // codes. int64_t overloads carry totals past 2^31, and infinities, NaN and 1e37 as a
    // percentage give "--".
    expectRows({
        // 99,999,999 is 10^8 in single precision; 99,999,500 is 9,999.95万 and rounds up with one
        // decimal, not with two cut to the width.
        {Util::FormatVolume(99999999, 5, 2), "1.00亿"},
        {Util::FormatVolume(99999500, 5, 2), "9999万"},
        {Util::FormatVolume(99995000, 5, 0), "1亿"},
        {Util::FormatVolume(-99999999, 5, 2), "-99999999"},
        {Util::FormatVolumeByLength(99999999, 4), "1.00亿"},
        {Util::FormatVolume(99999500, 1), "1.0亿"},
        {Util::FormatVolume(99999999, 1), "1.0亿"},
        {Util::FormatVolume(99995000, 0), "1亿"},
        {Util::FormatVolume(99994000, 0), "9999万"},
        {Util::FormatVolume(-99999999, 1), "--"},
        {Util::FormatAmount(99999999, 2), "1.00万亿"},
        {Util::FormatAmount(-99999999, 2), "-1.00万亿"},
        {Util::FormatAmount(99999500, 1), "1.0万亿"},
        {Util::FormatAmount(99990000, 2), "9999.00亿"},
        {Util::FormatAmount(INT_MAX, 2), "21.47万亿"},
        // Fund shares are in 万 as amounts are, and take the same units and signs.
        {Util::FormatFundShares(99999948, 0), "1万亿"},
        {Util::FormatFundShares(99999948, 2), "1.00万亿"},
        {Util::FormatFundShares(123456789, 2), "1.23万亿"},
        {Util::FormatFundShares(-50000, 2), "-5.00亿"},
        {Util::FormatFundShares(-9999, 2), "-9999万"},
        {Util::FormatFundSharesByLength(1, 5), "1万"},
        {Util::FormatFundSharesByLength(-50000, 5), "-5.00亿"},
        {Util::FormatFundSharesByLength(300000000, 5), "3.000万亿"},
        {Util::FormatFundSharesByLength(INT_MIN, 4), "-21万亿"},
        // A month of an index: totals past the 32-bit range.
        {Util::FormatVolume(int64_t(9000000000), 1), "90.0亿"},
        {Util::FormatVolume(int64_t(9000000000), 6, 2), "90.00亿"},
        {Util::FormatVolumeByLength(int64_t(2500000000), 4), "25.0亿"},
        {Util::FormatAmount(int64_t(2700000000), 2), "27.00万亿"},
        {Util::FormatAmount(int64_t(-2700000000), 2), "-27.00万亿"},
        {Util::FormatBuySellPanVolume(999999, "HK00700", 1), "1.0M"},
        {Util::FormatBuySellPanVolume(999949, "HK00700", 1), "999.9K"},
        // Axis labels: 万亿 past 10^12, every whole digit beyond, "--" for no number.
        {Util::FormatFloatWithUnit(9999.5f, 0), "10000"},
        {Util::FormatFloatWithUnit(999999.996f, 2), "100.0万"},
        {Util::FormatFloatWithUnit(99999500, 2), "9999万"},
        {Util::FormatFloatWithUnit(99999999, 2), "1.000亿"},
        {Util::FormatFloatWithUnit(1e13f, 2), "10.00万亿"},
        {Util::FormatFloatWithUnit(1.5e13f, 2), "15.00万亿"},
        {Util::FormatFloatWithUnit(-1.5e13f, 2), "-15.00万亿"},
        {Util::FormatFloatWithUnit(inf, 2), "--"},
        {Util::FormatFloatWithUnit(-inf, 2), "--"},
        {Util::FormatFloatWithUnit(nan, 2), "--"},
        // The other formatters of floats show no "inf" or "nan" either.
        {Util::FormatDStr(inf, 7, 2), "--"},
        {Util::FormatDStr(nan, 7, 2), "--"},
        {Util::FormatFloatClip(nan, 4), "--"},
        {Util::FormatFloatClip(-inf, 4), "--"},
        {Util::FormatFloat(inf, 2), "--"},
        {Util::FormatPrice(nan, 2, 2), "--"},
        {Util::FormatPer(inf, true), "--"},
        {Util::FormatPer(1e37f, true), "--"},
        {Util::FormatPercent(nan, 2), "--"},
    });
    // Far past 万亿 the number keeps all its whole digits: read back, it is the value.
    for (float value : {1e30f, -1e30f, 3.4e38f}) {
        // 3.4e38 over 10^12 still has 27 whole digits, all of them written before 万亿.
        std::string text = Util::FormatFloatWithUnit(value, 2);
        ASSERT_TRUE(text.ends_with("万亿")) << text;
        EXPECT_EQ(text.find('.'), std::string::npos) << text;
        // strtod stops at the unit and 1e12 restores the scale; 1e-6 allows for the float's
        // roughly seven significant digits.
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr) * 1e12 / value, 1.0, 1e-6) << text;
    }
}

// The multiple and decimals for a volume axis. Up to 99999 the multiple is 1, with 2, 1 or 0
// decimals as the value grows (999, 5000, 99999). It is 万 up to 999999999 and 亿 from 10^9. The
// decimals follow the scaled value: 150000 is 15万 with 2, and 99999999 is 9999万 with 0.
TEST(UtilFormat, VolumeAxis) {
    struct Case {
        int64_t volume;
        int multiple;
        int dig;
        const char *unit;
    } cases[] = {
        {99999, 1, 0, "0"},
        {5000, 1, 1, "0"},
        {999, 1, 2, "0"},
        {150000, 10000, 2, "×1万"},
        {99999999, 10000, 0, "×1万"},
        {999999999, 10000, 0, "×1万"},
        {1000000000, 100000000, 2, "×1亿"},
        {9000000000, 100000000, 2, "×1亿"},
        {1500000000000, 100000000, 0, "×1亿"},
    };
    for (const auto &c : cases) {
        // Both outputs start at −1, so one left unset fails.
        int multiple = -1, dig = -1;
        Util::getFormatVolumeMultiple(c.volume, multiple, dig);
        EXPECT_EQ(multiple, c.multiple) << c.volume;
        EXPECT_EQ(dig, c.dig) << c.volume;
        EXPECT_EQ(Util::getFormatVolumeUnit(c.volume), c.unit) << c.volume;
    }
    // FormatVolumeByMultiple divides by the multiple before formatting: 12345 over 10^4 with 2
    // decimals is 1.23, and 9000000000 needs the int64_t range.
    expectRows({
        {Util::FormatVolumeByMultiple(0, 10000, 2), "--"},
        {Util::FormatVolumeByMultiple(12345, 1, 2), "12345"},
        {Util::FormatVolumeByMultiple(12345, 10000, 2), "1.23"},
        {Util::FormatVolumeByMultiple(9000000000, 100000000, 2), "90.00"},
    });
}

TEST(UtilFormat, BigOrderTypesAndPackedNumbers) {
    expectRows({
        {Util::getDDType(0), "大笔买入"},
        {Util::getDDType(3), "机构吐货"},
        {Util::getDDType(5), "机构卖单挂单"},
        {Util::getDDType(6), ""},
        {Util::getDDType(-1), ""},
    });
    // By these cases convertVal reads the low 30 bits as signed (0x3FFFFFFF is −1, 0x20000000 is
    // −2^29) and scales them by the top two bits. So 0x40000001 is 16, 0x80000001 is 256 and
    // 0xA0000000 is −2^29 × 256 = −2^37.
    struct Case {
        uint32_t word;
        int64_t value;
    } cases[] = {{0x00000005, 5},   {0x1FFFFFFF, 0x1FFFFFFF}, {0x40000001, 16},
                 {0x80000001, 256}, {0xC0000001, 16},         {0x3FFFFFFF, -1},
                 {0x7FFFFFFF, -16}, {0x20000000, -(1 << 29)}, {0xA0000000, -(1LL << 37)}};
    for (const auto &c : cases)
        EXPECT_EQ(Util::convertVal(c.word), c.value) << std::hex << c.word;
}

// Decimal counts and values come from the network: absurd ones must neither overflow a buffer nor
// convert out of range.
TEST(UtilFormat, AbsurdInputsStayDefined) {
    const float huge = std::numeric_limits<float>::max();
    // Decimal counts are held between 0 and 10: 1234 at 50 decimals prints ten, at −3 none, and
    // 1.5 with −1 decimals rounds to 2. Widths never cut whole digits, so −3e9 in 4 keeps all ten.
    expectRows({
        {Util::FormatPrice(1234, 50), "0.0000001234"},
        {Util::FormatPrice(1234, -3), "1234"},
        {Util::FormatPrice(1234.0f, 2, 99), "12.3400000000"},
        {Util::FormatFloat(1.5f, -1), "2"},
        {Util::FormatDStr(1.5f, 20, 1000), "1.5000000000"},
        {Util::FormatFloatClip(-3e9f, 4), "-3000000000"},
        {Util::FormatFloatClip(2147483648.0f, 30), "2147483648.000000"},
    });
    // The largest float has 39 whole digits and gets no decimals here, so the text is 39
    // characters long whatever the width.
    EXPECT_EQ(Util::FormatFloatClip(huge, 4).size(), 39u);
    EXPECT_EQ(Util::FormatDStr(huge, 4, 2).size(), 39u);
    // 39 whole digits, the point and ten decimals make 50 characters.
    EXPECT_EQ(Util::FormatFloat(huge, 10).size(), 50u);
    EXPECT_NE(Util::FormatFloatClip(std::nanf(""), 4), "");
}

} // namespace
