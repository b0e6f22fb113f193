#pragma once

#include "loopback/market/MarketFixture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace peers {

// Where a stand-alone live day stood, kept in a small file so that a later start carries on from
// there: on the same calendar day at the quotes date and minute kept, on a later one at the next
// trading day's open. The application's intraday cache is never ahead of the servers' day, and the
// accounts and alarms kept beside the file never hold dates the market has not reached. The quote
// server writes it; the trade gateway reads it too, so that the two, started together, stand at the
// same minute.
struct KeptDay {
    int32_t calendarDate = 0; // yyyymmdd, local time
    int32_t quotesDate = 0;
    int minute = 0;
};

// How far the files kept beside the market say it has come: a quotes date (0: none) and, when they
// keep it, the trading minute on that date. A file written before minutes were kept tells its date
// alone.
struct MarketMoment {
    int32_t quotesDate = 0;
    std::optional<int> minute;
    bool operator==(const MarketMoment &) const = default;
};

// The later of two moments: the later date; on one date, the later minute either knows.
MarketMoment later(const MarketMoment &a, const MarketMoment &b);

// Today's calendar date (yyyymmdd, local time), as a day file keeps it.
int32_t calendarToday();

// The day kept in the file: one line of three numbers, the calendar date, a quotes date that is a
// trading date (MarketFixture::isTradingDate) and a trading minute. Nothing for a missing file; a
// file that holds anything else is refused too, and that is said on standard error.
std::optional<KeptDay> keptDay(const std::string &path);

// Where a stand-alone server's day starts: the day kept today in `dayFile` when there is one, the
// trading day after one kept on another calendar day, else `quotesDate` at `minute`; and never
// before `notBefore`, the latest moment the accounts and alarms kept beside the market stand on, so
// that a day file lost (deleted, or its last writes lost in a crash) never starts the market behind
// them: a day before that date gives way to the date itself, and on that date a minute before the
// one kept gives way to it. A day not kept today starts at 10:30 when live and at the close when it
// stands still (later, on the date kept beside, when the minute kept is later).
// The quote server and the trade gateway both start there, so that on one day file and the same
// accounts they stand on the same day and minute.
KeptDay startingDay(const std::optional<std::string> &dayFile, int32_t quotesDate, std::optional<int> minute,
                    bool live, MarketMoment notBefore = {});

// Written as durably as the accounts beside it (base::FileManager::writeAtomically: whole under
// another name, synced, renamed, the folder synced), so that a reader never finds half a file and a
// crash never loses a day the accounts were kept on. False when it could not be written: the file
// then holds the day kept before.
bool keep(const std::string &path, const MarketFixture &market);

} // namespace peers
