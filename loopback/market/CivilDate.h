#pragma once

#include <chrono>
#include <cstdint>

namespace peers {

// The market's dates are yyyymmdd numbers; steps across the calendar (a day back, the weekdays
// between two dates, the years since one) are taken in days and read back as such a number.
inline std::chrono::sys_days toDays(int32_t date) {
    return std::chrono::year_month_day{std::chrono::year(date / 10000),
                                       std::chrono::month(unsigned(date / 100 % 100)),
                                       std::chrono::day(unsigned(date % 100))};
}

inline int32_t toDate(std::chrono::sys_days days) {
    std::chrono::year_month_day ymd{days};
    return int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

} // namespace peers
