#pragma once

#include "loopback/market/MarketFixture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace peers {

// Where a stand-alone live day stood, kept in a small file so that a later start on the same
// calendar day carries on from there: the application's intraday cache of the day is never ahead of
// the servers' day. The quote server writes it; the trade gateway reads it too, so that the two,
// started together, stand at the same minute.
struct KeptDay {
    int32_t calendarDate = 0; // yyyymmdd, local time
    int32_t quotesDate = 0;
    int minute = 0;
};

// The day kept in the file when it was kept today; nothing for another day's, a missing or a
// garbled file.
std::optional<KeptDay> keptToday(const std::string &path);

// Where a stand-alone server's day starts: the day kept today in `dayFile` when there is one, else
// `quotesDate` at `minute`, which is 10:30 for a live day and the close for one that stands still.
// The quote server and the trade gateway both start there, so that on one day file they stand on
// the same day and minute.
KeptDay startingDay(const std::optional<std::string> &dayFile, int32_t quotesDate, std::optional<int> minute,
                    bool live);

// Written whole under another name first, so that a reader never finds half a file.
void keep(const std::string &path, const MarketFixture &market);

} // namespace peers
