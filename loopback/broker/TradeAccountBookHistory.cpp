#include "loopback/broker/TradeAccountBook.h"

#include "loopback/broker/TradeBookFields.h"

#include <cstdio>

namespace peers {

using namespace bookfields;

namespace {

// The account's trades before the book, oldest first: the code, how many weekdays before the
// market's day, the side and the shares. They add up to its four holdings: 浦发银行 5000, 贵州茅台
// 200, 平安银行 3000 and 五粮液 1000.
struct SeededTrade {
    const char *code;
    int weekdaysBefore;
    bool buy;
    long volume;
};
constexpr SeededTrade kSeeded[] = {
    {"600000", 19, true, 3000}, {"000858", 17, true, 600},  {"600519", 15, true, 100},
    {"000001", 14, true, 1800}, {"600000", 12, true, 3000}, {"000858", 10, true, 400},
    {"600519", 8, true, 200},   {"000001", 6, true, 1200},  {"600000", 4, false, 1000},
    {"600519", 2, false, 100},
};
constexpr int kSeededDays = 20;
// Renminbi that went out to a linked bank and came back before the book: weekdays before the
// market's day, and the amount in cents.
constexpr int kRoundTripDays[] = {9, 3};
constexpr long kRoundTripCents = 2000000;
constexpr int kFirstSeededOrder = 1000;

// "HH:mm:ss" of a trading minute (0 the open's, 240 the close's) and a second into it.
std::string tradingTime(int minute, int second) {
    int fromMidnight = minute <= 120 ? 9 * 60 + 30 + minute : 13 * 60 + minute - 120;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", fromMidnight / 60, fromMidnight % 60, second);
    return text;
}

} // namespace

void TradeAccountBook::seedHistory() {
    const std::vector<int32_t> days = market_->weekdaysBefore(market_->quotesDate(), kSeededDays);
    std::map<std::string, Holding> held;
    list(kPastOrders).clear();
    list(kPastDeals).clear();
    int number = kFirstSeededOrder;
    long tradedCents = 0; // what the buys paid less what the sells brought
    for (const SeededTrade &trade : kSeeded) {
        const Security *security = tradedSecurity(trade.code);
        if (!security || trade.weekdaysBefore > int(days.size()))
            continue;
        // The weekday asked for, or the one before it that the security traded on.
        Candle day{};
        for (size_t i = days.size() - size_t(trade.weekdaysBefore); day.volume <= 0; --i) {
            day = MarketFixture::dayCandle(*security, days[i]);
            if (i == 0)
                break;
        }
        if (day.volume <= 0 || day.low <= 0)
            continue;
        uint32_t noise = MarketFixture::noise(security->fullCode(), day.time);
        int32_t price = day.low + int32_t(noise % uint32_t(day.high - day.low + 1));
        std::string date = std::to_string(day.time);
        std::string time = tradingTime(1 + int(noise / 7 % 238), int(noise / 3 % 60));
        std::string priceText = decimalText(price, security->decimal);
        Row order{{1003, security->market == "SH" ? "1" : "2"},
                  {1019, ownHolder(trade.code)},
                  {1026, trade.buy ? kBuy : "1"},
                  {1036, trade.code},
                  {1037, security->name},
                  {1040, std::to_string(trade.volume)},
                  {1041, priceText},
                  {1042, "E" + std::to_string(number++)},
                  {kOrderState, kFilled},
                  {kDealNumber, std::to_string(trade.volume)},
                  {kDealPrice, priceText},
                  {kOrderDate, date},
                  {kOrderTime, time}};
        Holding &holding = held[trade.code];
        holding.name = security->name;
        long amount = amountCents(price, security->decimal, trade.volume);
        tradedCents += trade.buy ? amount : -amount;
        if (trade.buy)
            holding.buy(trade.volume, amount);
        else
            holding.sell(trade.volume);
        Row deal = order;
        deal[kDealDate] = date;
        deal[kDealTime] = time;
        // Newest day first, as the day's turn keeps them.
        list(kPastOrders).insert(list(kPastOrders).begin(), std::move(order));
        list(kPastDeals).insert(list(kPastDeals).begin(), std::move(deal));
    }
    std::erase_if(held, [](const auto &entry) { return entry.second.volume <= 0; });
    holdings_ = std::move(held);
    seedTransfers(days, tradedCents);
}

// Every currency's funds came in from its first linked bank on the oldest day, before any trade:
// what they hold now and, in renminbi, what the trades paid less what they brought. A currency no
// linked bank is in could not have been brought in, and holds nothing. Newest first.
void TradeAccountBook::seedTransfers(const std::vector<int32_t> &days, long tradedCents) {
    list(kTransfers).clear();
    int n = 0;
    auto add = [&](const BankRow &bank, long cents, bool in, size_t weekdaysBefore) {
        if (cents <= 0 || weekdaysBefore > days.size())
            return;
        std::string date = std::to_string(days[days.size() - weekdaysBefore]);
        list(kTransfers)
            .insert(list(kTransfers).begin(),
                    transferRow(n++, bank.code, bank.currency.value_or(0), cents, in, date));
    };
    std::vector<const BankRow *> renminbi;
    for (auto &[currency, cents] : funds_) {
        std::vector<const BankRow *> banks;
        for (const BankRow &bank : bankRows_)
            if (bank.currency.value_or(0) == currency)
                banks.push_back(&bank);
        if (banks.empty()) {
            cents = 0;
            continue;
        }
        add(*banks.front(), cents + (currency == 0 ? tradedCents : 0), true, days.size());
        if (currency == 0)
            renminbi = banks;
    }
    // Some went out to the last renminbi bank and came back from the first.
    if (!renminbi.empty() && size_t(kRoundTripDays[0]) <= days.size()) {
        add(*renminbi.back(), kRoundTripCents, false, kRoundTripDays[0]);
        add(*renminbi.front(), kRoundTripCents, true, kRoundTripDays[1]);
    }
}

} // namespace peers
