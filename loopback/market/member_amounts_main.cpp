// Makes the kept history of the indexes' and boards' past day amounts, or with --orders of their
// members' orders (MemberHistory.h): every member's trades of every weekday from FIRST to LAST added
// up, a day at a time on four threads, a few days at once.
//
//   qv_member_amounts [--orders] OUT.tsv.gz FIRST LAST
#include "loopback/market/MarketFixture.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/MemberHistory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <future>
#include <string_view>
#include <thread>

using namespace peers;

namespace {

bool isDate(std::string_view text, int32_t &date) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), date);
    return error == std::errc() && end == text.data() + text.size() && MarketFixture::isTradingDate(date);
}

} // namespace

int main(int argc, char **argv) {
    const bool orders = argc > 1 && std::string_view(argv[1]) == "--orders";
    argv += orders;
    argc -= orders;
    int32_t first = 0, last = 0;
    if (argc != 4 || !isDate(argv[2], first) || !isDate(argv[3], last) || last < first) {
        std::fprintf(stderr, "usage: qv_member_amounts [--orders] OUT.tsv.gz FIRST LAST (two weekdays, "
                             "yyyymmdd)\n");
        return 2;
    }
    MemberHistory::Table table;
    table.seed = MarketModel::servedSeed();
    std::vector<const Security *> groups;
    const MarketFixture market = MarketFixture::whole();
    for (const Security &security : market.securities())
        if (MarketModel::hasMembers(security)) {
            groups.push_back(&security);
            if (!orders)
                table.codes.push_back(security.fullCode());
            for (std::string &column :
                 orders ? MemberHistory::orderColumns(security.fullCode()) : std::vector<std::string>())
                table.codes.push_back(std::move(column));
        }
    for (int32_t date = first; date <= last; date = MarketFixture::weekdayAfter(date))
        table.dates.push_back(date);
    table.amounts.resize(table.dates.size() * table.codes.size());
    // Each day's sums are made on four threads already; a few days at once use the rest.
    const size_t together = std::max(1u, std::thread::hardware_concurrency() / 4);
    for (size_t from = 0; from < table.dates.size(); from += together) {
        std::vector<std::future<void>> days;
        for (size_t row = from; row < std::min(from + together, table.dates.size()); ++row)
            days.push_back(std::async(std::launch::async, [&, row] {
                int64_t *columns = &table.amounts[row * table.codes.size()];
                if (orders) {
                    std::vector<OrderFlow> sums = MarketModel::pastOrders(groups, table.dates[row]);
                    for (const OrderFlow &flow : sums)
                        for (int64_t field : MemberHistory::orderFields(flow))
                            *columns++ = field;
                    return;
                }
                std::vector<std::vector<TradedSum>> sums = MarketModel::pastMinutes(groups, table.dates[row]);
                for (size_t g = 0; g < groups.size(); ++g)
                    columns[g] = sums[g].back().amount;
            }));
        for (std::future<void> &day : days)
            day.get();
        std::fprintf(stderr, "\r%d", table.dates[std::min(from + together, table.dates.size()) - 1]);
    }
    std::fprintf(stderr, "\n");
    if (!MemberHistory::write(argv[1], table)) {
        std::fprintf(stderr, "qv_member_amounts: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
