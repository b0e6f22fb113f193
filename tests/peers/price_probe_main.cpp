// What the stand-alone trade gateway and quote server say a stock is worth, for the script tests of
// the pair scripts/run starts:
//   qv_price_probe QUOTE_PORT GATEWAY_PORT CODE
// prints the price the gateway values the account's holding of CODE (six digits, a Shanghai code
// when it starts with 6) at, then the quote server's price of it at each minute of its day so far,
// newest first, all as the gateway writes money ("7.79"). The gateway is asked first: a pair
// standing on one day has the quote server's newest minutes no older than the gateway's.

#include "loopback/broker/TradeFrames.h"
#include "peers/RawClient.h"

#include "DataBase/ComAPI.h"
#include "DataBase/WT/TradeFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kHoldingsQuery = 11146;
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

// The price ("1181") of the holdings row of `code` in the gateway's plain reply text.
std::optional<std::string> holdingPrice(const std::string &text, const std::string &code) {
    std::string rowCode;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\x01', start);
        std::string pair = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (pair.starts_with("1036="))
            rowCode = pair.substr(5);
        else if (pair.starts_with("1181=") && rowCode == code)
            return pair.substr(5);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> askGateway(uint16_t port, const std::string &code) {
    RawClient gateway(port);
    std::string text;
    for (const std::string &pair :
         {std::string("8=QVN1.0"), "21004=" + std::to_string(kHoldingsQuery), "1036=" + code})
        text += pair + '\x01';
    gateway.sendBytes(peers::replyFrame(kTradePackF, base::Data::fromString(text), 1).toString());
    std::string header = gateway.waitForBytes(kTradeHeader, kReplySeconds);
    if (header.size() < kTradeHeader)
        return std::nullopt;
    int32_t length = 0;
    std::memcpy(&length, header.data() + kTradeHeader - 4, 4);
    std::string frame = gateway.waitForBytes(kTradeHeader + size_t(length), kReplySeconds);
    return holdingPrice(frame.substr(kTradeHeader), code);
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
    if (argc != 4 || std::strlen(argv[3]) != 6) {
        std::fprintf(stderr, "usage: %s QUOTE_PORT GATEWAY_PORT CODE\n", argv[0]);
        return 2;
    }
    std::string code = argv[3];
    std::optional<std::string> held = askGateway(uint16_t(std::atoi(argv[2])), code);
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
