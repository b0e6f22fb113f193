// The loopback quote server on its own, as the local default quote service:
//   qv_quote_server --port N [--nav-port M] [--account NAME:PASSWORD]... [--quotes-date YYYYMMDD]
//                   [--broker NAME:GATEWAY_PORT[:INITIAL[:PHONE_CHECK]]]... [--seed S] [--minute M]
//                   [--live] [--day-file PATH] [--verify-port V [--verify-mobile MOBILE:CODE]...]
//                   [--order-size-rates R1,R2,R3,R4,R5,R6] [--alarm-folder PATH] [--book-file PATH]
// It serves the whole made-up market of seed S (default 1), the day standing at trading minute M
// (0 the open; default the close), on a trading date (a weekday). With --live the day moves one
// trading minute every few real seconds, from 10:30 unless a minute is given. With --day-file a start
// on the same calendar day carries on from the quotes date and minute kept in PATH, so that the day
// never runs back behind what a client has cached (a file naming no trading day and minute is said
// and not followed); a live day is kept there as it is served, and the day it starts from is
// printed. A day standing still only reads the file. Accounts have every right, level-2 included. Each broker
// names this server as its quote address for the phone check; with --verify-port, the mobile verification
// pair instead, its navigation server on port V answering with the address of a code server that knows each
// mobile's check code. A made-up breaking-news item arrives every minute, so that a client shows its tips.
// With --order-size-rates every stock's big orders carry those six order-size rates (buy medium,
// large, extra-large, sell the same, in 1/10,000 of the volume), hostile ones included.
// With --alarm-folder every account's price alarms and their history are kept in a file of their own
// in PATH (created when missing), read at the start, so that a new server finds them; without it
// they last as long as the server. The alarms are watched at every minute the day moves to.
// --book-file names the trade gateway's account book kept beside it, whose day and minute alone are
// read: the day never starts before the book's nor the alarms' latest (date and minute), as the
// gateway's given the same book and alarm folder does not, so that a lost or older day file starts
// both on the same day and minute, not behind them.
// Port 0 takes a free port; the ports in use are printed. Runs until interrupted.

#include "loopback/alarms/AlarmBook.h"
#include "loopback/broker/TradeAccountBook.h"
#include "loopback/market/DayFile.h"
#include "loopback/market/MarketModel.h"
#include "loopback/quote/NavigationServer.h"
#include "loopback/quote/QuoteServer.h"
#include "loopback/quote/VerificationPair.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Arguments {
    std::optional<int> port;
    std::optional<int> navPort;
    std::optional<int> verifyPort;
    std::vector<std::pair<std::string, std::string>> verifyMobiles;
    std::vector<std::pair<std::string, std::string>> accounts;
    int quotesDate = peers::MarketFixture::DefaultQuotesDate;
    std::vector<peers::GatewayBroker> brokers;
    uint32_t seed = 1;
    std::optional<int> minute;
    bool live = false;
    std::optional<std::string> dayFile;
    std::optional<std::string> alarmFolder;
    std::optional<std::string> bookFile;
    std::optional<peers::QuoteServer::OrderSizeRates> orderSizeRates;
};

// How often the stand-alone server has a new breaking-news item, and what it says.
constexpr int NewsEverySeconds = 60;
// How often a live day is written to its day file (and once more at the end).
constexpr int DaySavedEverySeconds = 3;

std::string madeUpNews(int serial) {
    static const char *const texts[] = {
        "沪深两市震荡整理，券商板块异动拉升。", "北向资金净流入扩大，消费板块走强。",
        "创业板指翻红，半导体板块午后发力。", "两市成交额较上一交易日温和放大。"};
    return texts[size_t(serial) % std::size(texts)];
}

std::optional<int> portNumber(const char *text) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535)
        return std::nullopt;
    return int(value);
}

// NAME:GATEWAY_PORT[:INITIAL[:PHONE_CHECK]]: the index letter defaults to B, the phone-check
// variant (attribute "4") to none.
std::optional<peers::GatewayBroker> brokerOf(const std::string &text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ':');)
        parts.push_back(part);
    std::optional<int> port = parts.size() >= 2 ? portNumber(parts[1].c_str()) : std::nullopt;
    if (!port || parts[0].empty() || parts.size() > 4 || (parts.size() >= 3 && parts[2].size() != 1))
        return std::nullopt;
    peers::GatewayBroker broker{parts[0], parts.size() >= 3 ? parts[2][0] : 'B', {uint16_t(*port)}};
    if (parts.size() == 4)
        broker.phoneCheck = std::atoi(parts[3].c_str());
    return broker;
}

// Six comma-separated rates, each within a Short.
std::optional<peers::QuoteServer::OrderSizeRates> ratesOf(const std::string &text) {
    peers::QuoteServer::OrderSizeRates rates{};
    std::stringstream in(text);
    size_t n = 0;
    for (std::string part; std::getline(in, part, ',');) {
        char *end = nullptr;
        long value = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || value < INT16_MIN || value > INT16_MAX || n == rates.size())
            return std::nullopt;
        rates[n++] = int16_t(value);
    }
    if (n != rates.size())
        return std::nullopt;
    return rates;
}

std::optional<Arguments> parse(int argc, char **argv) {
    Arguments args;
    std::vector<char *> pairs;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--live")
            args.live = true;
        else
            pairs.push_back(argv[i]);
    }
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        std::string option = pairs[i];
        const char *value = pairs[i + 1];
        if (option == "--port") {
            args.port = portNumber(value);
            if (!args.port)
                return std::nullopt;
        } else if (option == "--nav-port") {
            args.navPort = portNumber(value);
            if (!args.navPort)
                return std::nullopt;
        } else if (option == "--verify-port") {
            args.verifyPort = portNumber(value);
            if (!args.verifyPort)
                return std::nullopt;
        } else if (option == "--account" || option == "--verify-mobile") {
            std::string account = value;
            size_t colon = account.find(':');
            if (colon == std::string::npos)
                return std::nullopt;
            (option == "--account" ? args.accounts : args.verifyMobiles)
                .emplace_back(account.substr(0, colon), account.substr(colon + 1));
        } else if (option == "--broker") {
            std::optional<peers::GatewayBroker> broker = brokerOf(value);
            if (!broker)
                return std::nullopt;
            args.brokers.push_back(*broker);
        } else if (option == "--quotes-date") {
            args.quotesDate = std::atoi(value);
            if (!peers::MarketFixture::isTradingDate(args.quotesDate))
                return std::nullopt;
        } else if (option == "--seed") {
            args.seed = uint32_t(std::strtoul(value, nullptr, 10));
        } else if (option == "--minute") {
            args.minute = std::atoi(value);
        } else if (option == "--day-file") {
            args.dayFile = value;
        } else if (option == "--alarm-folder") {
            args.alarmFolder = value;
        } else if (option == "--book-file") {
            args.bookFile = value;
        } else if (option == "--order-size-rates") {
            args.orderSizeRates = ratesOf(value);
            if (!args.orderSizeRates)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (pairs.size() % 2 != 0 || !args.port)
        return std::nullopt;
    return args;
}

} // namespace

int main(int argc, char **argv) {
    std::optional<Arguments> args = parse(argc, argv);
    if (!args) {
        std::fprintf(stderr,
                     "usage: %s --port N [--nav-port M] [--account NAME:PASSWORD]... "
                     "[--quotes-date YYYYMMDD] [--broker NAME:GATEWAY_PORT[:INITIAL[:PHONE_CHECK]]]... "
                     "[--seed S] [--minute M] "
                     "[--live] [--day-file PATH] [--verify-port V [--verify-mobile MOBILE:CODE]...] "
                     "[--order-size-rates R1,R2,R3,R4,R5,R6] [--alarm-folder PATH] [--book-file PATH]\n",
                     argv[0]);
        return 2;
    }
    // The servers' threads inherit the blocked signals, so that only sigwait below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The model's members and their sums are those of the market served.
    peers::MarketModel::serveSeed(args->seed);
    // Never behind the accounts kept beside the market, should the day file be lost or older.
    peers::MarketMoment kept = peers::later(
        args->bookFile ? peers::TradeAccountBook::keptDay(*args->bookFile) : peers::MarketMoment{},
        args->alarmFolder ? peers::AlarmBook::keptDay(*args->alarmFolder) : peers::MarketMoment{});
    peers::KeptDay day = peers::startingDay(args->dayFile, args->quotesDate, args->minute, args->live, kept);
    peers::QuoteServer quotes(uint16_t(*args->port),
                              peers::MarketFixture::wholeAt(day.quotesDate, day.minute));
    if (quotes.port() == 0) {
        std::fprintf(stderr, "qv_quote_server: cannot listen on port %d\n", *args->port);
        return 1;
    }
    // It serves for days: what it received is no test's to read.
    quotes.keepNoRequests();
    if (args->alarmFolder && !quotes.keepAlarmsIn(*args->alarmFolder)) {
        std::fprintf(stderr, "qv_quote_server: cannot keep alarms in %s\n", args->alarmFolder->c_str());
        return 1;
    }
    // The alarms kept before are watched from the day's first minute.
    quotes.setMarketMinute(day.minute);
    // The lists' history is drawn beside the serving from the first client on, not when a list
    // first asks.
    quotes.prepareHistory();
    if (args->live) {
        quotes.moveWith(&base::Clock::current(), peers::DayClock::LiveSecondsPerMinute);
        peers::MarketFixture market = quotes.market();
        std::printf("live day %d from %02d:%02d\n", market.quotesDate(), market.minuteTime() / 100,
                    market.minuteTime() % 100);
    }
    std::unique_ptr<peers::VerificationPair> verification;
    if (args->verifyPort) {
        verification = std::make_unique<peers::VerificationPair>(uint16_t(*args->verifyPort));
        if (!verification->listening()) {
            std::fprintf(stderr, "qv_quote_server: cannot listen on port %d\n", *args->verifyPort);
            return 1;
        }
        verification->keepNoRequests();
        for (const auto &[mobile, code] : args->verifyMobiles)
            verification->addMobile(mobile, code);
        std::printf("verification pair on 127.0.0.1:%d\n", verification->navigation().port());
    }
    for (peers::GatewayBroker &broker : args->brokers)
        broker.quotePorts = {verification ? verification->navigation().port() : quotes.port()};
    quotes.setBrokers(args->brokers);
    quotes.setOrderSizeRates(args->orderSizeRates);
    for (const auto &[name, password] : args->accounts)
        quotes.addAccount(name, password);
    quotes.addNews("沪深两市早盘小幅高开，银行板块领涨。");
    quotes.addNews("午后两市震荡走高，成交量温和放大。");
    std::printf("quote server on 127.0.0.1:%d\n", quotes.port());

    std::unique_ptr<peers::NavigationServer> navigation;
    if (args->navPort) {
        navigation = std::make_unique<peers::NavigationServer>(
            peers::NavigationInfo::pointingAt(quotes.port()), uint16_t(*args->navPort));
        if (navigation->port() == 0) {
            std::fprintf(stderr, "qv_quote_server: cannot listen on port %d\n", *args->navPort);
            return 1;
        }
        navigation->keepNoRequests();
        std::printf("navigation server on 127.0.0.1:%d\n", navigation->port());
    }
    std::fflush(stdout);

    // Waits for the end, adding one item a minute and keeping the day meanwhile. The day catches up
    // with the clock at each turn, asked or not, so that alarms fire (and are kept) as it moves.
    const timespec wait{DaySavedEverySeconds, 0};
    int serial = 0;
    bool unkept = false;
    // A day file that cannot be written is said once, until it can be again.
    auto keepDay = [&](const peers::MarketFixture &market) {
        bool failed = !peers::keep(*args->dayFile, market);
        if (failed && !unkept)
            std::fprintf(stderr, "qv_quote_server: cannot write %s\n", args->dayFile->c_str());
        unkept = failed;
    };
    const bool keepsDay = args->dayFile && args->live;
    for (int tick = 1; sigtimedwait(&signals, nullptr, &wait) < 0; ++tick) {
        peers::MarketFixture now = quotes.marketNow();
        if (keepsDay)
            keepDay(now);
        if (tick % (NewsEverySeconds / DaySavedEverySeconds) == 0)
            quotes.addNews(madeUpNews(serial++));
    }
    if (keepsDay)
        keepDay(quotes.marketNow());
    return 0;
}
