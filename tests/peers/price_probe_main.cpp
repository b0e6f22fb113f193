// What the stand-alone trade gateway and quote server say a stock is worth, for the script tests of
// the pair scripts/run starts:
//   qv_price_probe QUOTE_PORT GATEWAY_PORT CODE
// prints the price the gateway values the account's holding of CODE (six digits, a Shanghai code
// when it starts with 6) at, then the quote server's price of it at each minute of its day so far,
// newest first, all as the gateway writes money ("7.79"). The gateway is asked first: a pair
// standing on one day has the quote server's newest minutes no older than the gateway's.
//   qv_price_probe --clock GATEWAY_PORT
// places a buy of 100 SH600000 at its 跌停 and prints the day the gateway's reply tells, the time
// the order was given and that 跌停, which its market's date alone sets: where the gateway's market
// stands, as its own order shows it.

#include "loopback/broker/TradeFrames.h"
#include "peers/RawClient.h"

#include "DataBase/ComAPI.h"
#include "DataBase/WT/TradeFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kHoldingsQuery = 11146;
constexpr int kSecurityQuery = 11102;
constexpr int kOrder = 11116;
constexpr int kTodayOrders = 11134;
constexpr uint16_t kMinutesType = 2942;
// Header bytes of a gateway frame; its payload length is the last four of them.
constexpr size_t kTradeHeader = 22;
// However long a loaded machine takes: the test's own limit catches a server that never answers.
constexpr double kReplySeconds = 120.0;

std::string money(int32_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
    return text;
}

// The gateway's plain reply text by parts, each a map of tag to value: the head, then each row (a
// row opens with "21002").
using Fields = std::map<std::string, std::string>;
std::vector<Fields> partsOf(const std::string &text) {
    std::vector<Fields> parts(1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.find('\x01', start), text.size());
        std::string pair = text.substr(start, end - start);
        size_t equals = pair.find('=');
        if (pair.starts_with("21002="))
            parts.emplace_back();
        if (equals != std::string::npos)
            parts.back()[pair.substr(0, equals)] = pair.substr(equals + 1);
        start = end + 1;
    }
    return parts;
}

// The value of `tag` in the first part of the reply that has it, among those whose `key` field is
// `value` when a key is given.
std::optional<std::string> fieldOf(const std::optional<std::string> &reply, const std::string &tag,
                                   const std::string &key = "", const std::string &value = "") {
    if (!reply)
        return std::nullopt;
    for (const Fields &part : partsOf(*reply)) {
        auto found = part.find(tag);
        auto keyed = part.find(key);
        if (found != part.end() && (key.empty() || (keyed != part.end() && keyed->second == value)))
            return found->second;
    }
    return std::nullopt;
}

// The gateway's plain reply text to a request of the function with the fields.
std::optional<std::string> askGateway(uint16_t port, int funcID,
                                      const std::vector<std::pair<int, std::string>> &fields) {
    RawClient gateway(port);
    std::string text = "8=QVN1.0\x01"
                       "21004=" +
                       std::to_string(funcID) + '\x01';
    for (const auto &[tag, value] : fields)
        text += std::to_string(tag) + '=' + value + '\x01';
    gateway.sendBytes(peers::replyFrame(kTradePackF, base::Data::fromString(text), 1).toString());
    std::string header = gateway.waitForBytes(kTradeHeader, kReplySeconds);
    if (header.size() < kTradeHeader)
        return std::nullopt;
    int32_t length = 0;
    std::memcpy(&length, header.data() + kTradeHeader - 4, 4);
    std::string frame = gateway.waitForBytes(kTradeHeader + size_t(length), kReplySeconds);
    return frame.size() < kTradeHeader ? std::nullopt : std::optional(frame.substr(kTradeHeader));
}

std::optional<std::string> holdingPrice(uint16_t port, const std::string &code) {
    return fieldOf(askGateway(port, kHoldingsQuery, {{1036, code}}), "1181", "1036", code);
}

// "DAY TIME 跌停" of a buy placed now at the 跌停, or nothing when the gateway did not take it.
std::optional<std::string> orderClock(uint16_t port) {
    std::optional<std::string> down = fieldOf(askGateway(port, kSecurityQuery, {{1036, "600000"}}), "1173");
    if (!down)
        return std::nullopt;
    std::optional<std::string> placed = askGateway(
        port, kOrder,
        {{1003, "1"}, {1019, "A880001"}, {1026, "0"}, {1036, "600000"}, {1040, "100"}, {1041, *down}});
    std::optional<std::string> number = fieldOf(placed, "1042"), day = fieldOf(placed, "1290");
    std::optional<std::string> time =
        number ? fieldOf(askGateway(port, kTodayOrders, {}), "1039", "1042", *number) : std::nullopt;
    if (!day || !time)
        return std::nullopt;
    return *day + ' ' + *time + ' ' + *down;
}

// The plain minutes reply: Byte, Short marker, Short position, Short n, then n minutes of four Ints
// (time, price, total volume, average).
std::vector<int32_t> askQuotes(uint16_t port, const std::string &fullCode) {
    RawClient quotes(port);
    base::Data body;
    ComAPI::WriteString(body, fullCode);
    ComAPI::WriteShort(body, 0);
    quotes.send(1, kMinutesType, body);
    std::optional<std::vector<uint8_t>> frame = quotes.frame(kReplySeconds);
    if (!frame)
        return {};
    ByteView bytes(*frame);
    uint32_t pos = NTDataPageHead::Size + 5;
    int count = ComAPI::ReadShort(bytes, pos);
    std::vector<int32_t> prices;
    for (int i = 0; i < count; ++i) {
        ComAPI::ReadInt(bytes, pos);
        prices.insert(prices.begin(), ComAPI::ReadInt(bytes, pos));
        ComAPI::ReadInt(bytes, pos);
        ComAPI::ReadInt(bytes, pos);
    }
    return prices;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--clock") == 0) {
        std::optional<std::string> clock = orderClock(uint16_t(std::atoi(argv[2])));
        if (!clock) {
            std::fprintf(stderr, "qv_price_probe: the gateway took no order\n");
            return 1;
        }
        std::printf("%s\n", clock->c_str());
        return 0;
    }
    if (argc != 4 || std::strlen(argv[3]) != 6) {
        std::fprintf(stderr, "usage: %s QUOTE_PORT GATEWAY_PORT CODE | %s --clock GATEWAY_PORT\n", argv[0],
                     argv[0]);
        return 2;
    }
    std::string code = argv[3];
    std::optional<std::string> held = holdingPrice(uint16_t(std::atoi(argv[2])), code);
    std::vector<int32_t> quoted =
        askQuotes(uint16_t(std::atoi(argv[1])), (code[0] == '6' ? "SH" : "SZ") + code);
    if (!held || quoted.empty()) {
        std::fprintf(stderr, "qv_price_probe: no holding of %s or no quote of it\n", code.c_str());
        return 1;
    }
    std::printf("%s\n", held->c_str());
    for (int32_t price : quoted)
        std::printf("%s ", money(price).c_str());
    std::printf("\n");
    return 0;
}
