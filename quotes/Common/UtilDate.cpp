/*
 * Turns integer dates, times, K-line timestamps and packed rights-validity words into display
 * text, and counts minutes in a trading session. Dates are yyyymmdd-style integers and times are
 * hhmm or hhmmss integers. Intraday K-line times are bit-packed words whose fields are checked
 * before printing, and anything out of range prints as dashes.
 */
#include "Common/Util.h"

#include "base/Str.h"

#include <algorithm>
#include <climits>

namespace {

// Two digits for values below 10, as the date and time texts pad them.
std::string padded(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// One half of a rights validity word: year − 2000 in bits 0-6, month in 7-10, day in 11-15.
struct PowerDate {
    int year, month, day;
    explicit PowerDate(uint32_t half)
        : year(half & 0x7F), month((half >> 7) & 0xF), day((half >> 11) & 0x1F) {}
    // Any zero field means no date and gives 0; otherwise the result is 20000000 + year×10000 +
    // month×100 + day.
    int numDate() const {
        return year == 0 || month == 0 || day == 0 ? 0 : 20000000 + year * 10000 + month * 100 + day;
    }
};

// A month and a day that some year has: what a candle without a date, or with garbage, lacks.
bool isCalendarDay(int month, int day) {
    // Only the ranges are checked, so month 2 with day 31 passes.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

std::string Util::FormatDate(int date) {
    return date < 1 ? "--" : std::to_string(date);
}

// Month and day are zero-padded to two digits and each is preceded by flag, giving year, flag, MM,
// flag, DD.
std::string Util::formatDate(int date, std::string_view flag) {
    if (date < 1)
        return "-";
    return base::str::format("%d%@%@%d%@%@%d", date / 10000, flag, date / 100 % 100 < 10 ? "0" : "",
                             date / 100 % 100, flag, date % 100 < 10 ? "0" : "", date % 100);
}

// Times up to four digits are hhmm: 930 gives "9:30". Longer times are hhmmss: 93005 gives "
// 9:30:05", with the hour space-padded, or only ":05" when isShowSecond is set.
std::string Util::FormatTime(int time, bool isShowSecond) {
    if (time < 0)
        return "--";
    if (time <= 9999)
        return base::str::format("%d:%@", time / 100, padded(time % 100));
    if (isShowSecond)
        return ":" + padded(time % 100);
    return base::str::format("%2d:%@:%@", time / 10000, padded(time / 100 % 100), padded(time % 100));
}

std::string Util::FormatKLineTime(int time, int ktype, bool showFullText) {
    // From ktype 7, which getKTypeName names the daily line, the time is a yyyymmdd number. It
    // prints as a two-digit year followed by unpadded month and day.
    if (ktype >= 7) {
        int month = time / 100 % 100, day = time % 100;
        if (time < 1 || !isCalendarDay(month, day))
            return "--";
        return base::str::format("%@-%d-%d", padded(time / 10000 % 100), month, day);
    }
    // Lower ktypes pack the minute in bits 0-5, the hour in 6-10, the day in 11-15, the month in
    // 16-19 and the year from bit 20 up.
    uint32_t packed = uint32_t(time);
    int minute = packed & 0x3F, hour = (packed >> 6) & 0x1F, day = (packed >> 11) & 0x1F;
    int month = (packed >> 16) & 0xF, year = int(packed >> 20);
    if (!isCalendarDay(month, day) || hour > 23 || minute > 59)
        return "--";
    if (showFullText)
        return base::str::format("%@-%d-%d %d:%@", padded(year % 100), month, day, hour, padded(minute));
    return base::str::format("%d-%d %d:%@", month, day, hour, padded(minute));
}

std::string Util::getKTypeName(int ktype) {
    static const char *const names[] = {"1分钟K线",  "5分钟K线",   "15分钟K线", "30分钟K线",
                                        "60分钟K线", "240分钟K线", "日K线",     "周K线",
                                        "月K线",     "季K线",      "半年K线",   "年K线"};
    return ktype >= 1 && ktype <= 12 ? names[ktype - 1] : "";
}

// 930 to 1130 gives (11−9)×60 + 0 + 1 = 121, counting both ends. An end before the start wraps
// past midnight: 2100 to 230 becomes 2630, giving 5×60 + 30 + 1 = 331.
int Util::getMinCount(int start, int endtime) {
    // Session times come from files: absurd ones must not overflow.
    long long end = endtime < start ? endtime + 2400LL : endtime;
    long long count = (end / 100 - start / 100) * 60 + end % 100 - start % 100 + 1;
    return int(std::clamp<long long>(count, INT_MIN, INT_MAX));
}

void Util::formatPowerDate(uint32_t word, int &pbeginDate, int &pendDate) {
    pbeginDate = PowerDate(word & 0xFFFF).numDate();
    pendDate = PowerDate(word >> 16).numDate();
}

// Fields are copied unchecked, so an all-zero half gives year 2000 with month and day 0, where
// formatPowerDate would give 0.
void Util::parsePowerDate(uint32_t word, int &byear, int &bmonth, int &bday, int &eyear, int &emonth,
                          int &eday) {
    PowerDate begin(word & 0xFFFF), end(word >> 16);
    byear = 2000 + begin.year;
    bmonth = begin.month;
    bday = begin.day;
    eyear = 2000 + end.year;
    emonth = end.month;
    eday = end.day;
}

// An index outside 0-63 is false, never an out-of-range shift.
bool Util::isValidPower(uint64_t mask, int index) {
    return index >= 0 && index < 64 && (mask >> index) & 1;
}
