/*
 * Checks the static lookup helpers of TradeInterface and TradeUtil against fixed case tables:
 * account type codes map to a display name and an exchange, currency and transfer-password codes
 * map to names, dates convert between dashed and eight-digit forms, and full-width digits turn
 * into ASCII. Each test walks its table and compares return values, with SCOPED_TRACE or a
 * streamed message naming the failing case.
 */
#include "DataBase/WT/TradeInterface.h"

#include <gtest/gtest.h>

namespace {

// Codes 0 to 12 each have a name; 13 and -1 lie outside and expect an empty name and an empty
// exchange. Only the Shenzhen and Shanghai holder types expect an exchange, so codes such as 0, 1
// and 9 to 12 expect none.
TEST(TradeInterface, AccountTypesAndTheirExchanges) {
    struct Case {
        int type;
        const char *name;
        const char *exchange;
    } cases[] = {
        {0, "资金帐号", ""},    {1, "客户号", ""},      {2, "深圳A股东", "SZ"}, {3, "上海A股东", "SH"},
        {4, "深圳B股东", "SZ"}, {5, "上海B股东", "SH"}, {6, "深圳国债", "SZ"},  {7, "上海国债", "SH"},
        {8, "深圳创业", "SZ"},  {9, "特别A", ""},       {10, "特别B", ""},      {11, "三板G股", ""},
        {12, "开放式基金", ""}, {13, "", ""},           {-1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TradeInterface::getAccountTypeName(c.type), c.name);
        EXPECT_EQ(TradeInterface::getExchangeStr(c.type), c.exchange);
    }
}

TEST(TradeInterface, CurrencyAndTransferPasswordNames) {
    EXPECT_EQ(TradeInterface::getCurrencyName(0), "人民币");
    EXPECT_EQ(TradeInterface::getCurrencyName(1), "美元");
    EXPECT_EQ(TradeInterface::getCurrencyName(2), "港元");
    // Any code outside 0 to 2 here, and outside 0 to 3 for the transfer password, including
    // negatives, expects the placeholder "--".
    EXPECT_EQ(TradeInterface::getCurrencyName(3), "--");
    EXPECT_EQ(TradeInterface::getCurrencyName(-1), "--");
    EXPECT_EQ(TradeInterface::getTransferPswTypeName(0), "不需要任何密码");
    EXPECT_EQ(TradeInterface::getTransferPswTypeName(1), "需要输入银行密码");
    EXPECT_EQ(TradeInterface::getTransferPswTypeName(2), "需要输入资金密码");
    EXPECT_EQ(TradeInterface::getTransferPswTypeName(3), "需要输入银行密码和资金密码");
    EXPECT_EQ(TradeInterface::getTransferPswTypeName(4), "--");
    EXPECT_EQ(TradeInterface::getTransferPswTypeName(-7), "--");
}

TEST(TradeUtil, ConvertsBetweenShownAndRequestDates) {
    struct Case {
        const char *shown;
        const char *request;
    } roundTrips[] = {{"2024-02-29", "20240229"}, {"1999-12-31", "19991231"}};
    for (const Case &c : roundTrips) {
        EXPECT_EQ(TradeUtil::getRequestDate(c.shown), c.request);
        EXPECT_EQ(TradeUtil::getDisplayDate(c.request), c.shown);
    }
    // Dashes are dropped wherever they stand, so "--2024-" becomes "2024" without any check of
    // length.
    EXPECT_EQ(TradeUtil::getRequestDate("--2024-"), "2024");
    // getDisplayDate changes only the eight-digit form: shorter, longer, non-digit and already
    // dashed text all come back unchanged.
    for (const char *odd : {"", "2024", "202402291", "测试ab", "2024-02-29"})
        EXPECT_EQ(TradeUtil::getDisplayDate(odd), odd);
}

// Only U+FF10 to U+FF19 change; other full-width signs, cut sequences and other text stay.
TEST(TradeUtil, FullWidthDigitsBecomeAsciiDigits) {
    struct Case {
        const char *typed, *taken;
    } cases[] = {
        {"６０００００", "600000"},
        {"８.５０", "8.50"},
        {"９", "9"},
        {"１２a３", "12a3"},
        {"８．５", "8．5"},
        {"－１", "－1"},
        {"\xEF\xBC", "\xEF\xBC"},
        {"\xEF\xBC\x9A", "\xEF\xBC\x9A"},
        {"浦发", "浦发"},
        {"", ""},
    };
    // A lone digit, digits mixed with an ASCII letter, and the empty string check that non-digit
    // bytes keep their place and that empty input stays empty.
    for (const Case &c : cases)
        EXPECT_EQ(TradeUtil::asciiDigits(c.typed), c.taken) << c.typed;
}

} // namespace
