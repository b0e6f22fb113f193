#include "loopback/market/DayFile.h"

#include "base/FileManager.h"

#include <ctime>
#include <fstream>

namespace peers {

int32_t calendarToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::optional<KeptDay> keptDay(const std::string &path) {
    KeptDay day;
    std::ifstream in(path);
    if (!(in >> day.calendarDate >> day.quotesDate >> day.minute) || day.minute < 0 ||
        day.minute > MarketFixture::CloseMinute || day.quotesDate < 19900101 || day.quotesDate > 99991231)
        return std::nullopt;
    return day;
}

KeptDay startingDay(const std::optional<std::string> &dayFile, int32_t quotesDate, std::optional<int> minute,
                    bool live, int32_t notBefore) {
    int start = live ? DayClock::LiveStartMinute : MarketFixture::CloseMinute;
    std::optional<KeptDay> kept = dayFile ? keptDay(*dayFile) : std::nullopt;
    KeptDay day{calendarToday(), quotesDate, minute.value_or(start)};
    if (kept && kept->calendarDate == calendarToday())
        day = *kept;
    else if (kept)
        day = {calendarToday(), MarketFixture::weekdayAfter(kept->quotesDate), start};
    if (day.quotesDate < notBefore)
        day = {calendarToday(), notBefore, start};
    return day;
}

bool keep(const std::string &path, const MarketFixture &market) {
    std::string text = std::to_string(calendarToday()) + ' ' + std::to_string(market.quotesDate()) + ' ' +
                       std::to_string(market.minute()) + '\n';
    return base::FileManager::writeAtomically(path, base::Data::fromString(text));
}

} // namespace peers
