// The loopback trade gateway on its own, as the local default broker:
//   qv_trade_gateway --port N [--account BROKER:MOBILE:CODE:ACCOUNT:PASSWORD]... [--book]
//                    [--minute M] [--live] [--day-file PATH] [--book-file PATH] [--alarm-folder PATH]
// With --book the accounts share one account book on the market's day: funds, holdings, orders,
// deals, banks and transfers, trading like a broker on the whole made-up market the quote server
// serves: orders the broker or the exchange would not take are refused with the broker's reason (beyond
// the day's limits, off the tick, of a suspended stock, odd-lot buys, sells beyond the shares bought
// before today or leaving an odd lot), a buy freezes money and a sell shares, an order fills when the
// market's price reaches it and until then can be cancelled; it answers the security query for every
// code of that market with the quote's own book, values the holdings at its prices, and tells its
// day in every reply. --minute and --live move that market's day as they move the quote server's, so that the
// two, started together with the same options, stand at the same minute, and turn to the next day
// together: orders open at the close are cancelled and the day's orders and deals go to the history
// of their date. --day-file reads the quotes date and minute the quote server keeps there, so that a
// start on the same calendar day stands on the quote server's day, whichever date it has come to (a
// file naming no trading day and minute is said and not followed); the market never starts behind
// the day and minute the book kept (--book-file) nor the latest firing the quote server's alarms kept
// in --alarm-folder hold (only read here), as the quote server's given the same book and folder does
// not, so that a lost or older day file starts both on the same day and minute, not behind them.
// --book-file keeps the account book in a file, as a broker keeps its accounts: every change is
// written there before it is answered (a live day's minute once a minute as the market reaches it, a
// line added to PATH.minutes),
// and every later start carries on with it (the day's turn applied once when the market turned while
// the gateway was down); without it, each start opens a fresh account. A file that does not read is kept
// aside (".damaged") and a fresh account opens. Port 0 takes a free port; the port in use is printed. Runs
// until interrupted.

#include "loopback/alarms/AlarmBook.h"
#include "loopback/broker/TradeAccountBook.h"
#include "loopback/broker/TradeGateway.h"
#include "loopback/market/DayFile.h"

#include "base/RunLoop.h"
#include "base/Timer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Arguments {
    std::optional<int> port;
    std::vector<peers::GatewayAccount> accounts;
    bool book = false;
    std::optional<int> minute;
    bool live = false;
    std::optional<std::string> dayFile;
    std::optional<std::string> bookFile;
    std::optional<std::string> alarmFolder;
};

// A whole number from 0 to `max`.
std::optional<int> number(const char *text, int max) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > max)
        return std::nullopt;
    return int(value);
}

std::optional<peers::GatewayAccount> account(const std::string &text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ':');)
        parts.push_back(part);
    if (parts.size() != 5)
        return std::nullopt;
    return peers::GatewayAccount{parts[0], parts[1], parts[2], parts[3], parts[4]};
}

std::optional<Arguments> parse(int argc, char **argv) {
    Arguments args;
    std::vector<char *> pairs;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--book")
            args.book = true;
        else if (std::string(argv[i]) == "--live")
            args.live = true;
        else
            pairs.push_back(argv[i]);
    }
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        std::string option = pairs[i];
        if (option == "--port") {
            args.port = number(pairs[i + 1], 65535);
            if (!args.port)
                return std::nullopt;
        } else if (option == "--account") {
            auto parsed = account(pairs[i + 1]);
            if (!parsed)
                return std::nullopt;
            args.accounts.push_back(*parsed);
        } else if (option == "--minute") {
            args.minute = number(pairs[i + 1], peers::MarketFixture::CloseMinute);
            if (!args.minute)
                return std::nullopt;
        } else if (option == "--day-file") {
            args.dayFile = pairs[i + 1];
        } else if (option == "--book-file") {
            args.bookFile = pairs[i + 1];
        } else if (option == "--alarm-folder") {
            args.alarmFolder = pairs[i + 1];
        } else {
            return std::nullopt;
        }
    }
    if (pairs.size() % 2 != 0 || !args.port || (args.bookFile && !args.book))
        return std::nullopt;
    return args;
}

} // namespace

int main(int argc, char **argv) {
    std::optional<Arguments> args = parse(argc, argv);
    if (!args) {
        std::fprintf(stderr,
                     "usage: %s --port N [--account BROKER:MOBILE:CODE:ACCOUNT:PASSWORD]... [--book] "
                     "[--minute M] [--live] [--day-file PATH] [--book-file PATH] [--alarm-folder PATH]\n",
                     argv[0]);
        return 2;
    }
    peers::TradeGateway gateway(uint16_t(*args->port));
    if (gateway.port() == 0) {
        std::fprintf(stderr, "qv_trade_gateway: cannot listen on port %d\n", *args->port);
        return 1;
    }
    // It serves for days: what it received is no test's to read.
    gateway.keepNoRequests();
    for (const auto &account : args->accounts)
        gateway.addAccount(account);
    std::optional<peers::TradeAccountBook> book;
    if (args->book) {
        // Never behind the accounts kept beside the market, should the day file be lost or older.
        peers::MarketMoment kept = peers::later(
            args->bookFile ? peers::TradeAccountBook::keptDay(*args->bookFile) : peers::MarketMoment{},
            args->alarmFolder ? peers::AlarmBook::keptDay(*args->alarmFolder) : peers::MarketMoment{});
        peers::KeptDay day = peers::startingDay(args->dayFile, peers::MarketFixture::DefaultQuotesDate,
                                                args->minute, args->live, kept);
        peers::MarketFixture market = peers::MarketFixture::wholeAt(day.quotesDate, day.minute);
        // Its past orders and deals lie before the market's day.
        book.emplace(gateway, std::to_string(day.quotesDate));
        book->setMarket(market);
        book->setBanks(peers::TradeAccountBook::linkedBanks());
        book->trade();
        if (args->live)
            book->moveWith(&base::Clock::current(), peers::DayClock::LiveSecondsPerMinute);
        if (args->bookFile)
            book->keepIn(*args->bookFile);
    }
    // A live book follows its day as the minutes pass, asked or not, and so keeps each minute the
    // market reaches: a day file lost while no order came still never starts the market behind it.
    base::Ref<base::Timer> minutes;
    if (book && args->live)
        minutes =
            base::Timer::scheduled(peers::DayClock::LiveSecondsPerMinute, true,
                                   base::Action("keepMinute", [&book](base::Object *) { book->today(); }));
    std::printf("trade gateway on 127.0.0.1:%d\n", gateway.port());
    std::fflush(stdout);
    base::RunLoop::main().run();
    return 0;
}
