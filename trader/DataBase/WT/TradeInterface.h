#pragma once

#include <string>
#include <string_view>

// Code-to-name tables of the trading side.
class TradeInterface {
public:
    // Account type (field 1021) to its name; empty text for an unknown type.
    static std::string getAccountTypeName(int type);
    // Account type to its exchange, "SZ" or "SH"; empty text for the others.
    static std::string getExchangeStr(int type);
    // Currency (field 1028) to its name; "--" for an unknown one.
    static std::string getCurrencyName(int currency);
    // Transfer password rule to its description; "--" for an unknown one.
    static std::string getTransferPswTypeName(int type);
};

// Date conversions between the shown form yyyy-MM-dd and the request form yyyyMMdd, and the
// shape of the numbers a user types for an order or a transfer.
class TradeUtil {
public:
    // Removes every "-".
    static std::string getRequestDate(const std::string &date);
    // yyyyMMdd as yyyy-MM-dd; any other text (not eight ASCII characters) is returned unchanged.
    static std::string getDisplayDate(const std::string &date);
    // An amount or price as a broker takes it: digits, then at most `decimals` digits after a point
    // ("8", "8.5", "0.01"), above zero. No sign, blank, exponent, group separator or bare point.
    static bool isPositiveDecimal(std::string_view text, int decimals);
    // A count as a broker takes it: digits only ("100"), above zero.
    static bool isPositiveWhole(std::string_view text);
    // The text with every full-width digit ("６") as its ASCII digit; everything else unchanged.
    static std::string asciiDigits(std::string_view text);
};
