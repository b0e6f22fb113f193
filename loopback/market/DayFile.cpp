#include "loopback/market/DayFile.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace peers {

namespace {

int32_t calendarToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

} // namespace

std::optional<KeptDay> keptDay(const std::string &path) {
    KeptDay day;
    std::ifstream in(path);
    if (!(in >> day.calendarDate >> day.quotesDate >> day.minute) || day.minute < 0 ||
        day.minute > MarketFixture::CloseMinute || day.quotesDate < 19900101 || day.quotesDate > 99991231)
        return std::nullopt;
    return day;
}

KeptDay startingDay(const std::optional<std::string> &dayFile, int32_t quotesDate, std::optional<int> minute,
                    bool live) {
    int start = live ? DayClock::LiveStartMinute : MarketFixture::CloseMinute;
    std::optional<KeptDay> kept = dayFile ? keptDay(*dayFile) : std::nullopt;
    if (kept && kept->calendarDate == calendarToday())
        return *kept;
    if (kept)
        return {calendarToday(), MarketFixture::weekdayAfter(kept->quotesDate), start};
    return {calendarToday(), quotesDate, minute.value_or(start)};
}

void keep(const std::string &path, const MarketFixture &market) {
    std::string written = path + ".new";
    {
        std::ofstream out(written, std::ios::trunc);
        out << calendarToday() << ' ' << market.quotesDate() << ' ' << market.minute() << '\n';
        if (!out)
            return;
    }
    std::error_code ignored;
    std::filesystem::rename(written, path, ignored);
}

} // namespace peers
