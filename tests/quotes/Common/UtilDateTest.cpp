/*
 * Tests Util's date and time texts, the names of candle types, the minute count of a session and
 * the begin and end dates packed in a rights word. Two helpers pack their inputs by the bit
 * layouts the formatters decode, so each expected text can be read off a helper's arguments.
 */
#include "Common/Util.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace {

// A minute-candle time as the chart replies pack it.
int packedBarTime(int year, int month, int day, int hour, int minute) {
    // Minute in bits 0–5, hour in 6–10, day in 11–15, month in 16–19 and the year above; 2012-3-5
    // 9:35 is 2012<<20 | 3<<16 | 5<<11 | 9<<6 | 35.
    return int(uint32_t(year) << 20 | uint32_t(month) << 16 | uint32_t(day) << 11 | uint32_t(hour) << 6 |
               uint32_t(minute));
}

// A validity half: year − 2000, month and day.
uint32_t powerHalf(int year, int month, int day) {
    // Year offset in bits 0–6, month in 7–10, day from bit 11: 2012-03-05 is 12 + 384 + 10240 =
    // 10636. The end date is the same half shifted up 16 bits.
    return uint32_t(year | month << 7 | day << 11);
}

TEST(UtilDate, DateAndTimeTexts) {
    // got is computed as the array is built, so every formatter runs before the first check.
    struct Row {
        std::string got;
        const char *want;
    } rows[] = {
        {Util::FormatDate(0), "--"},
        {Util::FormatDate(20120305), "20120305"},
        {Util::formatDate(0, "-"), "-"},
        {Util::formatDate(20120305, "-"), "2012-03-05"},
        {Util::formatDate(20120305, "/"), "2012/03/05"},
        {Util::formatDate(20121231, ""), "20121231"},
        {Util::FormatTime(930, false), "9:30"},
        {Util::FormatTime(5, false), "0:05"},
        {Util::FormatTime(1500, true), "15:00"},
        {Util::FormatTime(93005, false), " 9:30:05"},
        {Util::FormatTime(143005, false), "14:30:05"},
        {Util::FormatTime(100000, false), "10:00:00"},
        {Util::FormatTime(93005, true), ":05"},
        {Util::FormatKLineTime(20120305, 7, false), "12-3-5"},
        {Util::FormatKLineTime(20091231, 7, true), "09-12-31"},
        {Util::FormatKLineTime(20120305, 9, false), "12-3-5"},
        {Util::FormatKLineTime(packedBarTime(2012, 3, 5, 9, 35), 2, true), "12-3-5 9:35"},
        {Util::FormatKLineTime(packedBarTime(2012, 3, 5, 9, 35), 2, false), "3-5 9:35"},
        {Util::FormatKLineTime(packedBarTime(2009, 12, 31, 14, 5), 1, true), "09-12-31 14:05"},
        // Garbage and missing dates and times show as missing, not as digits and dashes.
        {Util::FormatTime(-1, false), "--"},
        {Util::FormatTime(-93005, true), "--"},
        {Util::FormatKLineTime(-1, 7, false), "--"},
        {Util::FormatKLineTime(0, 7, true), "--"},
        {Util::FormatKLineTime(20121300, 8, false), "--"},
        {Util::FormatKLineTime(20120132, 9, false), "--"},
        {Util::FormatKLineTime(0, 2, true), "--"},
        {Util::FormatKLineTime(-1, 1, false), "--"},
        {Util::FormatKLineTime(packedBarTime(2012, 3, 5, 25, 5), 2, true), "--"},
        {Util::getKTypeName(1), "1分钟K线"},
        {Util::getKTypeName(6), "240分钟K线"},
        {Util::getKTypeName(8), "周K线"},
        {Util::getKTypeName(12), "年K线"},
        {Util::getKTypeName(13), ""},
        {Util::getKTypeName(0), ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.got, row.want);
}

TEST(UtilDate, SessionMinutes) {
    struct Case {
        // Both ends count: 9:30 to 11:30 is 120 minutes plus 1, and 21:00 to 2:30 wraps past
        // midnight to 330 + 1 = 331.
        int start, end, count;
    } cases[] = {
        {930, 1130, 121}, {1300, 1500, 121}, {930, 930, 1}, {2100, 230, 331}, {INT_MAX, INT_MIN, INT_MIN}};
    for (const auto &c : cases)
        EXPECT_EQ(Util::getMinCount(c.start, c.end), c.count) << c.start << "-" << c.end;
}

TEST(UtilDate, RightsWords) {
    struct Case {
        uint32_t word;
        // A zero month or a zero year offset makes that date 0, and a word with no upper half
        // gives end 0.
        int begin, end;
    } cases[] = {
        {powerHalf(12, 3, 5), 20120305, 0},
        {powerHalf(12, 0, 5), 0, 0},
        {powerHalf(12, 3, 5) | powerHalf(13, 12, 31) << 16, 20120305, 20131231},
        {powerHalf(0, 1, 1) | powerHalf(99, 1, 1) << 16, 0, 20990101},
    };
    for (const auto &c : cases) {
        // Both outputs start at −1, so one left unwritten fails.
        int begin = -1, end = -1;
        Util::formatPowerDate(c.word, begin, end);
        EXPECT_EQ(begin, c.begin) << std::hex << c.word;
        EXPECT_EQ(end, c.end) << std::hex << c.word;
    }

    int by, bm, bd, ey, em, ed;
    Util::parsePowerDate(powerHalf(12, 3, 5) | powerHalf(13, 12, 31) << 16, by, bm, bd, ey, em, ed);
    // The six parts come back with the year already counted from 2000.
    EXPECT_EQ((std::array{by, bm, bd, ey, em, ed}), (std::array{2012, 3, 5, 2013, 12, 31}));

    EXPECT_TRUE(Util::isValidPower(1, 0));
    EXPECT_FALSE(Util::isValidPower(1, 32));
    // Bit 32 is found, so the 64-bit mask is not cut to 32 bits; bit numbers 64 and −1 are refused
    // even on a mask of all ones.
    EXPECT_TRUE(Util::isValidPower(uint64_t(1) << 32, 32));
    EXPECT_FALSE(Util::isValidPower(uint64_t(1) << 32, 0));
    EXPECT_TRUE(Util::isValidPower(uint64_t(1) << 63, 63));
    EXPECT_FALSE(Util::isValidPower(~uint64_t(0), 64));
    EXPECT_FALSE(Util::isValidPower(~uint64_t(0), -1));
}

} // namespace
