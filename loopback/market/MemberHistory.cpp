/*
 * Reads and writes gzip text tables of per-group daily figures, and answers lookups in two such
 * tables, amounts and order flows. Each table is read once, on first use, through a function-local
 * static, and every lookup gives nothing unless the table's seed equals
 * `MarketModel::servedSeed()`. A lookup finds the code's column by linear search and the date's
 * row by binary search over the sorted dates. The amounts are stored row by row, so a cell is at
 * row × code count + column. `write` produces exactly the layout `read` checks.
 */
#include "loopback/market/MemberHistory.h"

#include "loopback/market/MarketFixture.h"
#include "loopback/market/MarketModel.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>

namespace peers {

namespace {

// The deleter makes `GzFile` close the stream on every early return; `write` releases it instead
// so that it can check gzclose's result.
struct GzClose {
    void operator()(gzFile file) const { gzclose(file); }
};
using GzFile = std::unique_ptr<std::remove_pointer_t<gzFile>, GzClose>;

// The tab-separated fields of a line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    // An empty line gives one empty field and a trailing tab gives an empty last field. For
    // "a\tb": tab 1 gives "a" and start 2; then npos makes substr take the rest, "b".
    for (size_t start = 0;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

template <class Number> bool parse(std::string_view text, Number &out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be the number, so "12x", " 12" and "" all fail.
    return error == std::errc() && end == text.data() + text.size();
}

// Reads the next line without its newline; false at the end or for a line that has none.
bool nextLine(gzFile file, std::string &line) {
    // gzgets fills at most 4095 characters, so a longer line is joined over several calls until
    // its newline arrives.
    char buffer[4096];
    line.clear();
    while (gzgets(file, buffer, sizeof buffer)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return true;
        }
    }
    // A last line without a newline is left in `line`, which `read` uses to detect a cut-short
    // file.
    return false;
}

// A table of a path the build names, read on first use; nothing, said once, when it could not be.
std::optional<MemberHistory::Table> readKept(const char *path, const char *what) {
    std::string error;
    std::optional<MemberHistory::Table> read = MemberHistory::read(path, error);
    if (!read)
        std::cerr << "qv market: the members' past " << what << " were not read (" << error << ")\n";
    return read;
}

const MemberHistory::Table *kept() {
    // The static is initialised once, even with concurrent callers, so a failure is reported only
    // once and later calls get nullptr.
    static const std::optional<MemberHistory::Table> table = readKept(QV_MEMBER_AMOUNTS, "amounts");
    return table ? &*table : nullptr;
}

const MemberHistory::Table *keptOrders() {
    static const std::optional<MemberHistory::Table> table = readKept(QV_MEMBER_ORDERS, "orders");
    return table ? &*table : nullptr;
}

constexpr const char *OrderFields[MemberHistory::OrderColumns] = {
    "volume", "bigBought", "bigSold", "buyOrders", "sellOrders", "bigBuyOrders", "bigSellOrders"};

} // namespace

std::optional<int64_t> MemberHistory::amount(std::string_view code, int32_t date) {
    const Table *table = kept();
    if (!table || table->seed != MarketModel::servedSeed())
        return std::nullopt;
    auto column = std::find(table->codes.begin(), table->codes.end(), code);
    auto row = std::lower_bound(table->dates.begin(), table->dates.end(), date);
    if (column == table->codes.end() || row == table->dates.end() || *row != date)
        return std::nullopt;
    // With 3 codes, the date in row 2 and the code in column 1 give index 2 × 3 + 1 = 7.
    return table->amounts[size_t(row - table->dates.begin()) * table->codes.size() +
                          size_t(column - table->codes.begin())];
}

std::optional<OrderFlow> MemberHistory::orders(std::string_view code, int32_t date) {
    const Table *table = keptOrders();
    if (!table || table->seed != MarketModel::servedSeed())
        return std::nullopt;
    // The group's columns are found by the name of its first one, "<code> volume"; the next six
    // are taken in `OrderFields` order.
    auto column = std::find(table->codes.begin(), table->codes.end(), orderColumns(code).front());
    auto row = std::lower_bound(table->dates.begin(), table->dates.end(), date);
    // Checking that seven columns remain from the found one keeps at[6] inside the row.
    if (column == table->codes.end() || size_t(table->codes.end() - column) < OrderColumns ||
        row == table->dates.end() || *row != date)
        return std::nullopt;
    const int64_t *at = &table->amounts[size_t(row - table->dates.begin()) * table->codes.size() +
                                        size_t(column - table->codes.begin())];
    return OrderFlow{at[0], at[1], at[2], at[3], at[4], at[5], at[6]};
}

std::vector<std::string> MemberHistory::orderColumns(std::string_view code) {
    std::vector<std::string> columns;
    for (const char *field : OrderFields)
        columns.push_back(std::string(code) + " " + field);
    return columns;
}

std::array<int64_t, MemberHistory::OrderColumns> MemberHistory::orderFields(const OrderFlow &flow) {
    return {flow.volume,     flow.bigBought,    flow.bigSold,      flow.buyOrders,
            flow.sellOrders, flow.bigBuyOrders, flow.bigSellOrders};
}

bool MemberHistory::holds(int32_t first, int32_t last) {
    const Table *table = kept();
    // Checking only the endpoints is enough because `read` accepts only consecutive weekdays.
    return table && table->seed == MarketModel::servedSeed() && !table->dates.empty() &&
           table->dates.front() <= first && last <= table->dates.back();
}

bool MemberHistory::write(const std::string &path, const Table &table) {
    GzFile file(gzopen(path.c_str(), "wb9"));
    if (!file)
        return false;
    // The whole text is built in memory and then passed to gzwrite in one call, which takes an
    // unsigned length.
    std::string text = "seed\t" + std::to_string(table.seed) + "\ndate";
    for (const std::string &code : table.codes)
        text += "\t" + code;
    text += "\n";
    for (size_t row = 0; row < table.dates.size(); ++row) {
        text += std::to_string(table.dates[row]);
        for (size_t column = 0; column < table.codes.size(); ++column)
            text += "\t" + std::to_string(table.amounts[row * table.codes.size() + column]);
        text += "\n";
    }
    return gzwrite(file.get(), text.data(), unsigned(text.size())) == int(text.size()) &&
           gzclose(file.release()) == Z_OK;
}

std::optional<MemberHistory::Table> MemberHistory::read(const std::string &path, std::string &error) {
    GzFile file(gzopen(path.c_str(), "rb"));
    if (!file) {
        error = "no file " + path;
        return std::nullopt;
    }
    Table table;
    std::string line;
    if (!nextLine(file.get(), line) || !line.starts_with("seed\t") ||
        !parse(std::string_view(line).substr(5), table.seed)) {
        error = "no seed line";
        return std::nullopt;
    }
    // A header of just "date", with no codes, fails here.
    if (!nextLine(file.get(), line) || !line.starts_with("date\t")) {
        error = "no line of codes";
        return std::nullopt;
    }
    for (std::string_view code : fieldsOf(std::string_view(line).substr(5)))
        table.codes.emplace_back(code);
    while (nextLine(file.get(), line)) {
        std::vector<std::string_view> fields = fieldsOf(line);
        int32_t date = 0;
        // A row needs one field per code plus its date. The first date must be a trading date, and
        // each later one must be the weekday after the row before.
        if (fields.size() != table.codes.size() + 1 || !parse(fields[0], date) ||
            (!table.dates.empty() && date != MarketFixture::weekdayAfter(table.dates.back())) ||
            (table.dates.empty() && !MarketFixture::isTradingDate(date))) {
            error = "a misshapen line after " + std::to_string(table.dates.empty() ? 0 : table.dates.back());
            return std::nullopt;
        }
        table.dates.push_back(date);
        for (size_t column = 1; column < fields.size(); ++column)
            if (!parse(fields[column], table.amounts.emplace_back()) || table.amounts.back() < 0) {
                error = "an amount that is no number on " + std::to_string(date);
                return std::nullopt;
            }
    }
    int end = 0;
    gzerror(file.get(), &end);
    // A stream error, a stop before end of file, or a trailing line without a newline all count as
    // a truncated file.
    if (end != Z_OK || !gzeof(file.get()) || !line.empty()) {
        error = "a file cut short";
        return std::nullopt;
    }
    return table;
}

} // namespace peers
