/*
 * Tests compareStockBasicInf and SortContent::sort on shared quote records built by record() and
 * on sort settings built by context(). compareStockBasicInf is expected to answer -1, 0 or 1 for a
 * column chosen either by title or by id, with the sign flipped when the order status is 0. sort
 * is expected to order a list by that comparison and to leave the list as it is for a column it
 * does not know. Under the 涨幅 column, records whose close price is 0 go after the rest and keep
 * their input order.
 */
#include "Module/StockDataBaseMgnt/SortContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// High is set to the price and low to the close, so a record made here has a 振幅 key only when
// price and close differ. Close defaults to 1000.
base::Ref<StockQuoteInf> record(const std::string &code, int32_t price, int32_t close = 1000) {
    auto r = base::make<StockQuoteInf>();
    r->code = code;
    r->newprice = price;
    r->closeprice = close;
    r->highprice = price;
    r->lowprice = close;
    return r;
}

// The tests select a column in one of two ways: a title with id 0, or an empty title with an id.
// Order defaults to Ascending, and 0 is used as the other order.
SortContent context(const std::string &title, int32_t id, int32_t order = SortContent::Ascending) {
    SortContent c;
    c.setTitle(title);
    c.setSortId(id);
    c.setOrderStatu(order);
    return c;
}

// One column of the key table: its title, its id, and the field it reads.
struct KeyCase {
    const char *title;
    int32_t id;
    // Writes v into the field or fields that the column's key is taken from, so that a larger v
    // gives a larger key.
    std::function<void(StockQuoteInf &, int32_t)> set;
};

// Converts v with decltype to the field's own type, so one macro serves fields of different types.
#define QV_SET(field) [](StockQuoteInf &r, int32_t v) { r.field = decltype(r.field)(v); }

TEST(CompareStockBasicInf, EveryColumnReadsItsKeyByTitleAndById) {
    const std::vector<KeyCase> cases{
        {"代码", 9, [](StockQuoteInf &r, int32_t v) { r.code = "SH60000" + std::to_string(v); }},
        {"最新", 4, QV_SET(newprice)},
        {"涨幅", 1, [](StockQuoteInf &r, int32_t v) { r.newprice = 1000 + v, r.closeprice = 1000; }},
        {"成交量", 2, QV_SET(vol)},
        {"成交额", 3, QV_SET(amount)},
        {"振幅", 22, [](StockQuoteInf &r, int32_t v) { r.highprice = 1000 + v, r.lowprice = 1000; }},
        {"涨速", 25, QV_SET(IncreaseSPD)},
        {"量比", 20, QV_SET(liangbi)},
        {"委比", 26, QV_SET(weibi)},
        {"换手", 21, QV_SET(huanshou)},
        {"市盈率", 23, QV_SET(shiyingRate)},
        {"市净率", 24, QV_SET(shijingRate)},
        {"7日涨幅", 5, QV_SET(riseRate7)},
        {"7日换手率", 6, QV_SET(transpRate7)},
        {"30日涨幅", 7, QV_SET(riseRate30)},
        {"30日换手率", 8, QV_SET(transpRate30)},
        {"当日DDX", 10, QV_SET(ddx1)},
        {"当日DDY", 11, QV_SET(ddy1)},
        {"当日DDZ", 12, QV_SET(ddz1)},
        {"60日DDX", 13, QV_SET(ddx60)},
        {"60日DDY", 14, QV_SET(ddy60)},
        {"10日飘红天数", 15, QV_SET(redCount)},
        {"10日连续飘红", 16, QV_SET(redEvenCount)},
    };
    // Each column is checked with v = 2 and v = 7. For 涨幅 this gives newprice 1002 and 1007
    // against a close of 1000.
    for (const KeyCase &c : cases) {
        StockQuoteInf low, high;
        c.set(low, 2);
        c.set(high, 7);
        // Both lookups are covered for each column: by title with id 0, and by id with an empty
        // title.
        for (const SortContent &by : {context(c.title, 0), context("", c.id)}) {
            SCOPED_TRACE(std::string(c.title) + " " + std::to_string(by.sortId()));
            EXPECT_EQ(compareStockBasicInf(low, high, by), -1);
            EXPECT_EQ(compareStockBasicInf(high, low, by), 1);
            EXPECT_EQ(compareStockBasicInf(low, low, by), 0);
            SortContent down = by;
            down.setOrderStatu(0);
            // Order 0 reverses the answer for the same pair.
            EXPECT_EQ(compareStockBasicInf(low, high, down), 1);
        }
    }
}

#undef QV_SET

TEST(CompareStockBasicInf, RatiosCompareAsPercentagesAndWithoutAPriceAsEqual) {
    auto a = record("SH600000", 1100, 1000), b = record("SH600001", 2200, 2000);
    // 1100 over 1000 and 2200 over 2000 are both a 10% rise, so the two compare equal although
    // their prices differ.
    EXPECT_EQ(compareStockBasicInf(*a, *b, context("涨幅", 0)), 0);
    EXPECT_EQ(compareStockBasicInf(*a, *b, context("", 1)), 0);
    // A close of 0 gives no ratio, so this record compares equal to every other record in both
    // orders.
    auto unpriced = record("SH600002", 900, 0);
    for (const auto &other : {a, b}) {
        EXPECT_EQ(compareStockBasicInf(*unpriced, *other, context("涨幅", 1)), 0);
        EXPECT_EQ(compareStockBasicInf(*other, *unpriced, context("涨幅", 1, 0)), 0);
    }
}

TEST(SortContentSort, ASecurityWithoutALastPriceRanksAsUnchanged) {
    // Suspended: a close but no price today; it sits between the risers and the fallers.
    std::vector<base::Ref<StockQuoteInf>> records{record("SUSPENDED", 0, 1000), record("UP", 1100, 1000),
                                                  record("DOWN", 950, 1000), record("FLAT", 2000, 2000)};
    auto unchanged = record("FLAT2", 1000, 1000);
    // A newprice of 0 ranks like a record whose price equals its close, that is, a rise of 0.
    EXPECT_EQ(compareStockBasicInf(*records[0], *unchanged, context("涨幅", 1)), 0);
    for (int32_t order : {1, 0}) {
        auto sorted = records;
        // Ascending by rise, DOWN (-5%) comes first, then the two records at 0%, then UP (+10%).
        // SUSPENDED stays ahead of FLAT in both orders, as it is in the input.
        context("涨幅", 1, order).sort(sorted);
        std::vector<std::string> codes;
        for (const auto &r : sorted)
            codes.push_back(r->code);
        const std::vector<std::string> expected =
            order == 1 ? std::vector<std::string>{"DOWN", "SUSPENDED", "FLAT", "UP"}
                       : std::vector<std::string>{"UP", "SUSPENDED", "FLAT", "DOWN"};
        EXPECT_EQ(codes, expected) << order;
    }
}

TEST(CompareStockBasicInf, CodeComparesWithoutMarketAndWinsOverTheId) {
    auto sz = record("SZ000001", 30), sh = record("SH600000", 10);
    // The market prefix is ignored, and 000001 sorts below 600000 even though its price of 30 is
    // higher than 10.
    EXPECT_EQ(compareStockBasicInf(*sz, *sh, context("代码", 0)), -1);
    // "代码" with the id of "最新": the code row comes first in the table.
    EXPECT_EQ(compareStockBasicInf(*sz, *sh, context("代码", 4)), -1);
    // Id 99 with no title matches no column, so every pair compares equal.
    EXPECT_EQ(compareStockBasicInf(*sz, *sh, context("", 99)), 0);
}

std::vector<int32_t> prices(const std::vector<base::Ref<StockQuoteInf>> &records) {
    std::vector<int32_t> out;
    for (const auto &r : records)
        out.push_back(r->newprice);
    return out;
}

TEST(SortContentSort, SortsBothWaysAndLeavesAnUnknownColumnAlone) {
    std::vector<base::Ref<StockQuoteInf>> records{record("A1", 10), record("A2", 30), record("A3", 20)};
    context("", 4).sort(records);
    EXPECT_EQ(prices(records), (std::vector<int32_t>{10, 20, 30}));
    context("", 4, 0).sort(records);
    EXPECT_EQ(prices(records), (std::vector<int32_t>{30, 20, 10}));
    // The unknown column leaves the descending order from the previous sort in place.
    context("", 99).sort(records);
    EXPECT_EQ(prices(records), (std::vector<int32_t>{30, 20, 10}));
}

TEST(SortContentSort, RecordsWithoutARatioGoLastInTheirOrderAndTheRestIsSorted) {
    // A large mixed list: with the pairwise answer as the sort's ordering this is undefined
    // behaviour that the sanitizers and a debug library catch; here it must sort cleanly.
    std::mt19937 random(7);
    std::vector<base::Ref<StockQuoteInf>> records;
    for (int i = 0; i < 400; ++i)
        records.push_back(
            record("SH" + std::to_string(600000 + i), 900 + int32_t(random() % 200), i % 3 == 0 ? 0 : 1000));
    for (int32_t order : {1, 0}) {
        auto sorted = records;
        context("涨幅", 1, order).sort(sorted);
        size_t firstUnpriced = 0;
        // Counts the leading records that have a close. Every record after them must be unpriced.
        while (firstUnpriced < sorted.size() && sorted[firstUnpriced]->closeprice >= 1)
            ++firstUnpriced;
        for (size_t i = firstUnpriced; i < sorted.size(); ++i)
            ASSERT_EQ(sorted[i]->closeprice, 0) << i;
        // Adjacent priced records must never be out of order under the same column and order.
        for (size_t i = 1; i < firstUnpriced; ++i)
            ASSERT_LE(compareStockBasicInf(*sorted[i - 1], *sorted[i], context("涨幅", 1, order)), 0);
        // The unpriced keep their original order.
        std::vector<std::string> unpriced, expected;
        for (size_t i = firstUnpriced; i < sorted.size(); ++i)
            unpriced.push_back(sorted[i]->code);
        for (const auto &r : records)
            if (r->closeprice == 0)
                expected.push_back(r->code);
        EXPECT_EQ(unpriced, expected);
    }
}

} // namespace
