#pragma once

#include "loopback/market/TradeTotals.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

// The indexes' and boards' past day amounts as their members' own trades paid them, kept as a host
// keeps its history: adding up every member's trades of one day takes about a quarter of a second,
// far too long to do again for the thousands of days an index's history serves. The table holds
// every weekday from the history's start to its last date for the default market (seed 1), each
// day's amount (万, in renminbi) per index and board. It is made by `qv_member_amounts` from the
// market itself and read once, on first use.
//
// The file is gzip-compressed text: a line "seed<TAB>S", a line "date" followed by the group codes,
// then one line per weekday with its date and the groups' amounts in the same order.
class MemberHistory {
public:
    // The amount a group's members traded on a date; nothing for a date the table does not hold,
    // for a market of another seed than the table's, or when the table could not be read (said once
    // on standard error).
    static std::optional<int64_t> amount(std::string_view code, int32_t date);
    // Whether the table holds every weekday from `first` to `last` for the served market.
    static bool holds(int32_t first, int32_t last);
    // The orders a group's members traded on a date (OrderFlow), from a second table of the same form
    // and weekdays made by `qv_member_amounts --orders` (seven columns a group, named by its code and
    // the field: "SH000001 volume", "SH000001 bigBought" …); nothing for a date it does not hold, for a
    // market of another seed, or when that table could not be read.
    static std::optional<OrderFlow> orders(std::string_view code, int32_t date);
    // The columns of a group in that table, and a day's orders as those columns hold them.
    static constexpr size_t OrderColumns = 7;
    static std::vector<std::string> orderColumns(std::string_view code);
    static std::array<int64_t, OrderColumns> orderFields(const OrderFlow &flow);

    // The table's contents, as written and read.
    struct Table {
        uint32_t seed = 0;
        std::vector<std::string> codes;
        std::vector<int32_t> dates;   // one per weekday, oldest first
        std::vector<int64_t> amounts; // by date, then code
    };
    // Writes a table to a gzip file; false when it could not be written whole.
    static bool write(const std::string &path, const Table &table);
    // Reads one; nothing, with the reason in `error`, for a file missing, cut short or misshapen.
    static std::optional<Table> read(const std::string &path, std::string &error);
};

} // namespace peers
