/*
 * Maps security codes to their exchange and shareholder accounts, decides which holder codes may
 * trade a code, and rewrites the book's stored rows into the columns the query replies show.
 * exchangeOf feeds accountType, which feeds ownHolder through TradeGateway::holderCode;
 * isOwnHolder and mayTradeIn check a client's holder against those codes and against
 * heldElsewhere_. shownRow stands apart: it copies a row and fills the display fields only for the
 * order and deal list functions.
 */
#include "loopback/broker/TradeAccountBook.h"

#include "loopback/broker/TradeBookFields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace peers {

using namespace bookfields;

namespace {

// The tag of a dealt volume, the same number as kDealNumber in the shared fields.
constexpr int kDealVolume = 1047;

// True only when strtod consumes the whole text: "12.5" and "1e3" pass, "" and "12a" fail; leading
// blanks are skipped by strtod.
bool isNumber(const std::string &text) {
    char *end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

// A missing tag reads as the empty string, and the row is not changed by the lookup.
std::string value(const std::map<int, std::string> &row, int tag) {
    auto it = row.find(tag);
    return it == row.end() ? std::string() : it->second;
}

} // namespace

// A known security decides by its market; any other code by its first digit, 5, 6 or 9 giving
// Shanghai's "1" and every other code, the empty one included, Shenzhen's "2".
std::string TradeAccountBook::exchangeOf(const std::string &code) const {
    if (const Security *security = tradedSecurity(code))
        return security->market == "SH" ? "1" : "2";
    return !code.empty() && (code[0] == '5' || code[0] == '6' || code[0] == '9') ? "1" : "2";
}

// Shanghai A 3, Shenzhen A 2, Shanghai B 5, Shenzhen B 4: the types holderCode turns into the
// board letters 'A', '0', 'C' and '2'.
int TradeAccountBook::accountType(const std::string &code) const {
    bool shanghai = exchangeOf(code) == "1";
    return isBShare(code) ? (shanghai ? 5 : 4) : (shanghai ? 3 : 2);
}

// Drops kHolder's board letter and lets holderCode put the code's own in front: "600000" is type
// 3, so "A880001".
std::string TradeAccountBook::ownHolder(const std::string &code) const {
    return TradeGateway::holderCode(std::string(kHolder).substr(1), accountType(code));
}

bool TradeAccountBook::isOwnHolder(const std::string &holder) {
    std::string account = std::string(kHolder).substr(1);
    // Same account digits after any one of the four board letters holderCode can write.
    return holder.size() == account.size() + 1 && holder.substr(1) == account &&
           std::string("A0C2").find(holder[0]) != std::string::npos;
}

bool TradeAccountBook::mayTradeIn(const std::string &holder, const std::string &code) const {
    std::string own = ownHolder(code);
    if (holder == own)
        return true;
    // Another of the account's own codes, an empty holder or a holder of another board is refused;
    // a foreign holder of the same board passes only when heldElsewhere_ has an entry keyed by it.
    if (isOwnHolder(holder) || holder.empty() || holder[0] != own[0])
        return false;
    return std::any_of(heldElsewhere_.begin(), heldElsewhere_.end(),
                       [&](const auto &held) { return held.first.first == holder; });
}

TradeAccountBook::Row TradeAccountBook::shownRow(int funcID, const Row &row) {
    Row shown = row;
    bool deals = funcID == 11140 || funcID == 11142;
    bool orders = funcID == 11132 || funcID == 11134 || funcID == 11136;
    if (!deals && !orders)
        return shown;
    // "0" in 1026 is a buy; every other flag shows as a sell.
    shown[1027] = value(row, 1026) == "0" ? "买入" : "卖出";
    // A deal list's volume is what was dealt: the whole order, in the book.
    std::string dealt = value(row, kDealVolume);
    // With no numeric dealt volume, a deal list takes the order's volume 1040 and an order list
    // shows "0".
    if (!isNumber(dealt))
        dealt = deals ? value(row, 1040) : "0";
    shown[kDealVolume] = dealt;
    if (orders) {
        shown[1043] = value(row, kOrderState);
        // The 1214 flag is "1" only for the current order lists (11132, 11134) while the order is
        // still reported.
        shown[1214] = funcID != 11136 && value(row, kOrderState) == kReported ? "1" : "0";
        // Dealt at the deal's price, the order's own until it has one.
        std::string price = value(row, 1048).empty() ? value(row, 1041) : value(row, 1048);
        // Dealt volume times price, printed to two decimals: 3000 at "9.87" gives "29610.00".
        double amount = std::strtod(dealt.c_str(), nullptr) * std::strtod(price.c_str(), nullptr);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", amount);
        shown[1049] = text;
    } else {
        shown[1294] = "普通成交";
        // A deal with no price of its own shows the order's.
        if (value(row, 1048).empty())
            shown[1048] = value(row, 1041);
    }
    return shown;
}

} // namespace peers
