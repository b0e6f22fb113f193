/*
 * Reads and writes the day file and picks where a stand-alone day starts from it. `keptDay` reads
 * the whole file and passes it to `dayOf`, which uses `number` to parse each field. `startingDay`
 * combines the kept day with today's calendar date, the given start and `notBefore`. `keep` writes
 * the one line that `dayOf` reads back.
 */
#include "loopback/market/DayFile.h"

#include "base/FileManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace peers {

namespace {

// A number as a day file writes it: a run of at most eight digits.
std::optional<int32_t> number(const std::string &text) {
    // With at most eight digits the value stays below 2^31, so the cast cannot overflow. Signs,
    // spaces and empty text are refused.
    if (text.empty() || text.size() > 8 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return int32_t(std::stol(text));
}

std::optional<KeptDay> dayOf(const std::string &text) {
    std::istringstream in(text);
    // Fields are split on any whitespace, so a trailing newline or extra spaces still leave
    // exactly three fields.
    std::vector<std::string> fields{std::istream_iterator<std::string>(in), {}};
    if (fields.size() != 3)
        return std::nullopt;
    std::optional<int32_t> calendar = number(fields[0]), quotes = number(fields[1]),
                           minute = number(fields[2]);
    // A calendar date must have eight digits, and a minute may not pass the close.
    if (!calendar || *calendar < 10000000 || !quotes || !MarketFixture::isTradingDate(*quotes) || !minute ||
        *minute > MarketFixture::CloseMinute)
        return std::nullopt;
    return KeptDay{*calendar, *quotes, *minute};
}

} // namespace

MarketMoment later(const MarketMoment &a, const MarketMoment &b) {
    if (a.quotesDate != b.quotesDate)
        return a.quotesDate > b.quotesDate ? a : b;
    // If only one side knows a minute, that minute is taken; if neither does, the result has none.
    // For example, on one date, none and 30 give 30.
    if (!a.minute || !b.minute)
        return {a.quotesDate, a.minute ? a.minute : b.minute};
    return {a.quotesDate, std::max(*a.minute, *b.minute)};
}

int32_t calendarToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::optional<KeptDay> keptDay(const std::string &path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::optional<KeptDay> day = dayOf(text);
    if (!day) {
        constexpr size_t kShown = 64;
        // When there is no newline, find returns npos, so min caps the quoted text at 64
        // characters.
        std::string shown = text.substr(0, std::min(text.find('\n'), kShown));
        std::fprintf(stderr, "day file %s: \"%s\" names no trading day and minute; it is not followed\n",
                     path.c_str(), shown.c_str());
    }
    return day;
}

KeptDay startingDay(const std::optional<std::string> &dayFile, int32_t quotesDate, std::optional<int> minute,
                    bool live, MarketMoment notBefore) {
    int start = live ? DayClock::LiveStartMinute : MarketFixture::CloseMinute;
    std::optional<KeptDay> kept = dayFile ? keptDay(*dayFile) : std::nullopt;
    KeptDay day{calendarToday(), quotesDate, minute.value_or(start)};
    if (kept && kept->calendarDate == calendarToday())
        day = *kept;
    else if (kept)
        day = {calendarToday(), MarketFixture::weekdayAfter(kept->quotesDate), start};
    // The default `notBefore` has date 0, which never raises the day.
    if (day.quotesDate < notBefore.quotesDate)
        day = {calendarToday(), notBefore.quotesDate, start};
    // For example, a start at 10:30 on the `notBefore` date whose kept minute is later takes that
    // later minute.
    if (day.quotesDate == notBefore.quotesDate && notBefore.minute)
        day.minute = std::max(day.minute, *notBefore.minute);
    return day;
}

bool keep(const std::string &path, const MarketFixture &market) {
    // The line has the same field order and spacing that `dayOf` expects.
    std::string text = std::to_string(calendarToday()) + ' ' + std::to_string(market.quotesDate()) + ' ' +
                       std::to_string(market.minute()) + '\n';
    return base::FileManager::writeAtomically(path, base::Data::fromString(text));
}

} // namespace peers
