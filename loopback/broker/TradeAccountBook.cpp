/*
 * Simulates a broker's trading account behind a trade gateway: each scripted function ID is
 * answered by `reply` with a text of tagged fields, built with '|' and sent with \x01 separators.
 * Before every answer, `catchUp` steps the market fixture through the minutes its day clock says
 * are due, filling open orders and turning the day. Funds and bank balances (in cents), own and
 * other accounts' holdings (cost in thousandths), and the lists keyed by function ID together form
 * the account, which `standing` snapshots and `putBack` restores. Orders, cancels and transfers
 * run through `kept`, so a change that cannot be saved by `keep` is undone and answered as a
 * failure. Orders are read and checked (`readOrder`, `refusal`), then freeze money or shares until
 * `fill` deals them or `release` gives them back.
 */
#include "loopback/broker/TradeAccountBook.h"

#include "loopback/broker/TradeBookFields.h"
#include "loopback/market/QuoteRow.h"

#include "base/Date.h"
#include "base/DateFormatter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace peers {

using namespace bookfields;

namespace {

// Request tags `listReply` reads: the index of the first row to answer, how many rows (15 by
// default), and the inclusive date range that dated lists are filtered to.
constexpr int kFirstRow = 1206;
constexpr int kRowCount = 1277;
constexpr int kBeginDate = 1022;
constexpr int kEndDate = 1023;
// Trading minutes that end a session: the time of day stops at their start.
constexpr int kMorningClose = 120;

// Rows are framed by "21002=|" and "21003=|", with tags in ascending order because the row is a
// std::map; for example {{1042,"7"}} gives "21002=|1042=7|21003=|".
std::string rowText(const std::map<int, std::string> &row) {
    std::string text = "21002=|";
    for (const auto &[tag, value] : row)
        text += std::to_string(tag) + "=" + value + "|";
    return text + "21003=|";
}

// Replies are assembled with '|' and converted once at the end, so a '|' inside a value is
// converted too.
std::string withSeparators(std::string text) {
    for (char &c : text)
        if (c == '|')
            c = '\x01';
    return text;
}

// A success answers under the request's function ID plus one: 11104 gives "21004=11105|".
std::string head(int funcID) {
    return "21004=" + std::to_string(funcID + 1) + "|";
}

// Unlike `head`, a failure carries the request's own function ID, or no 21004 tag at all when
// `withFuncID` is false; 21008=-1 marks the failure and 21009 carries the message.
std::string failure(int funcID, const std::string &errMsg, bool withFuncID = true) {
    return withSeparators((withFuncID ? "21004=" + std::to_string(funcID) + "|" : std::string()) +
                          "21008=-1|21009=" + errMsg + "|");
}

// A missing or empty text gives `otherwise`, and so does any text with characters after the
// number: "12" gives 12, "12a" gives `otherwise`.
int number(const std::optional<std::string> &text, int otherwise) {
    if (!text || text->empty())
        return otherwise;
    char *end = nullptr;
    long value = std::strtol(text->c_str(), &end, 10);
    return *end ? otherwise : int(value);
}

} // namespace

// Funds are kept in cents per currency number, so currency 0 starts at 100000.00 and each known
// bank at 50000.00; the made-up lists are filled before `reply` is registered for the fifteen
// function IDs it answers.
TradeAccountBook::TradeAccountBook(TradeGateway &gateway, std::string today)
    : gateway_(gateway), today_(std::move(today)) {
    funds_ = {{0, 10000000}, {1, 250000}, {2, 380000}};
    for (const char *bank : kBanks)
        banks_[bank] = 5000000;
    setRows(11146, 17);
    setRows(11134, 20);
    setRows(11136, 20);
    setRows(11140, 20);
    setRows(11142, 20);
    setRows(11124, 3);
    for (int funcID : {11102, 11104, 11110, 11114, 11116, 11122, 11124, 11126, 11130, 11132, 11134, 11136,
                       11140, 11142, 11146})
        gateway_.setScript(funcID, [this](const TradeRequest &request) { return reply(request); });
    // A gateway that outlives the book tells no day any more.
    gateway_.setTradingDay([this, alive = std::weak_ptr<int>(alive_)] {
        // Otherwise the gateway's day is `today()`, which first steps the market to the current
        // minute, so a day turn shows before it is told.
        return alive.expired() ? std::string() : this->today();
    });
}

// `liveStart_` marks when this clock started pacing, and `marketTime` measures the seconds within
// a minute from it; a null clock leaves seconds at 0 because `liveClock_` is null then.
void TradeAccountBook::moveWith(const base::Clock *clock, double secondsPerMinute) {
    dayClock_ = DayClock(clock, secondsPerMinute);
    liveClock_ = clock;
    secondsPerMinute_ = secondsPerMinute;
    liveStart_ = clock ? clock->monotonic() : 0;
}

// Catching up first makes the returned date reflect any day turns already due.
std::string TradeAccountBook::today() {
    catchUp();
    return today_;
}

std::string TradeAccountBook::timeNow() {
    catchUp();
    return marketTime(true);
}

// Without a market the wall clock's time is told. With one, the hour and minute are the market
// minute's and the seconds are the fraction of the live minute elapsed: at 2 seconds a minute and
// 5.5 seconds since `moveWith`, fmod gives 1.5 and 1.5 / 2 * 60 gives second 45.
std::string TradeAccountBook::marketTime(bool seconds) const {
    if (!market_)
        return base::DateFormatter("HH:mm:ss").string(base::Date::now());
    int32_t hhmm = market_->minuteTime();
    int second = 0;
    int minute = market_->minute();
    if (seconds && liveClock_ && secondsPerMinute_ > 0 && minute != kMorningClose &&
        minute != MarketFixture::CloseMinute) {
        double into = std::fmod(liveClock_->monotonic() - liveStart_, secondsPerMinute_);
        second = std::clamp(int(into / secondsPerMinute_ * 60), 0, 59);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hhmm / 100, hhmm % 100, second);
    return text;
}

// The book's day follows the market's quotes date, and the kept minute is cleared so that
// `catchUp` keeps the next minute the market reaches.
void TradeAccountBook::setMarket(MarketFixture market) {
    market_ = std::move(market);
    today_ = std::to_string(market_->quotesDate());
    minute_.reset();
}

// Counts calendar days back from `today_`, which must read as YYYYMMDD: "20120301" and 1 give
// "20120229".
std::string TradeAccountBook::daysBefore(int days) const {
    using namespace std::chrono;
    year_month_day day{year(std::stoi(today_.substr(0, 4))), month(unsigned(std::stoi(today_.substr(4, 2)))),
                       std::chrono::day(unsigned(std::stoi(today_.substr(6, 2))))};
    year_month_day past{sys_days(day) - std::chrono::days(days)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", int(past.year()), unsigned(past.month()),
                  unsigned(past.day()));
    return text;
}

// A made-up order: placed from 09:30 on, a minute apart by its number.
TradeAccountBook::Row TradeAccountBook::orderRow(int n, const std::string &date) const {
    char code[8];
    // The code is "60" and four digits: order 7 gives "600007".
    std::snprintf(code, sizeof code, "60%04d", n % 10000);
    char time[32];
    // n % 300 keeps the time between 09:30 and 14:29: n = 45 gives 75 minutes past 09:00,
    // "10:15:00"; n = 299 gives "14:29:00".
    std::snprintf(time, sizeof time, "%02d:%02d:00", 9 + (30 + n % 300) / 60, (30 + n % 300) % 60);
    // The side alternates with n, the volume is 100 * (n + 1), the price is money(1000 + n) cents,
    // and "E" + n is the order number `cancel` and `order` look rows up by.
    return Row{{1003, "1"},
               {1019, kHolder},
               {1026, std::to_string(n % 2)},
               {1036, code},
               {1037, "股票" + std::to_string(n)},
               {1040, std::to_string(100 * (n + 1))},
               {1041, money(1000 + n)},
               {1042, "E" + std::to_string(n)},
               {kOrderState, kReported},
               {kDealNumber, "D" + std::to_string(n)},
               {kOrderDate, date},
               {kOrderTime, time}};
}

// Replaces a list with `count` made-up rows. List 11134 restarts order numbering at 0, so orders
// placed later continue after its rows; other lists number from 1000 and never collide with them.
void TradeAccountBook::setRows(int funcID, int count) {
    std::vector<Row> &rows = lists_[funcID];
    rows.clear();
    if (funcID == 11134)
        nextOrder_ = 0;
    for (int i = 0; i < count; ++i) {
        // Past lists cycle their rows 1 to 5 days back: row 0 is one day before today, row 4 five
        // days, row 5 one again.
        bool past = funcID == 11136 || funcID == 11142 || funcID == 11124;
        std::string date = past ? daysBefore(1 + i % 5) : today_;
        if (funcID == 11124) {
            // Made-up transfers go through the linked banks in turn, in each bank's currency.
            if (!bankRows_.empty()) {
                // With no linked bank rows the transfer list is left empty.
                const BankRow &bank = bankRows_[size_t(i) % bankRows_.size()];
                rows.push_back(
                    transferRow(i, bank.code, bank.currency.value_or(0), 10000 * (i + 1), i % 2 == 0, date));
            }
            continue;
        }
        Row row = orderRow(funcID == 11134 ? nextOrder_++ : 1000 + i, date);
        // A made-up deal was dealt when its order was placed.
        if (funcID == 11140 || funcID == 11142) {
            row[kDealDate] = date;
            row[kDealTime] = row[kOrderTime];
        }
        rows.push_back(std::move(row));
    }
}

// Entering trading clears today's orders and deals and the other accounts' holdings. Without a
// market, four fixed holdings are set, whose cost is in thousandths of a unit: 5000 shares at 8120
// thousandths each is a cost of 8.12 a share.
void TradeAccountBook::trade() {
    trading_ = true;
    list(kTodayOrders).clear();
    list(kTodayDeals).clear();
    nextOrder_ = 0;
    heldElsewhere_.clear();
    if (market_)
        seedHistory();
    else
        holdings_ = {{"600000", {"浦发银行", 5000, 0, 5000 * 8120}},
                     {"600519", {"贵州茅台", 200, 0, 200 * 201300}},
                     {"000001", {"平安银行", 3000, 0, 3000 * 13880}},
                     {"000858", {"五粮液", 1000, 0, 1000 * 26020}}};
    keep();
}

// Only the account's own holdings are looked up here, and a copy is returned.
std::optional<TradeAccountBook::Holding> TradeAccountBook::holding(const std::string &code) const {
    auto it = holdings_.find(code);
    return it == holdings_.end() ? std::nullopt : std::optional(it->second);
}

// A holding under the code's own holder goes to `holdings_`; any other holder's goes to
// `heldElsewhere_` under the pair (holder, code).
void TradeAccountBook::setHolding(const std::string &holder, const std::string &code, Holding held) {
    if (holder == ownHolder(code))
        holdings_[code] = std::move(held);
    else
        heldElsewhere_[{holder, code}] = std::move(held);
    keep();
}

// Only looks up: a missing holding gives null, whereas `holdingFor` creates one.
TradeAccountBook::Holding *TradeAccountBook::heldIn(const std::string &holder, const std::string &code) {
    if (holder == ownHolder(code)) {
        auto own = holdings_.find(code);
        return own == holdings_.end() ? nullptr : &own->second;
    }
    auto other = heldElsewhere_.find({holder, code});
    return other == heldElsewhere_.end() ? nullptr : &other->second;
}

const TradeAccountBook::Holding *TradeAccountBook::heldIn(const std::string &holder,
                                                          const std::string &code) const {
    // The non-const lookup changes nothing, so the const version reuses it.
    return const_cast<TradeAccountBook *>(this)->heldIn(holder, code);
}

// Each row gives cost and last price converted from thousandths to the security's decimals; the
// last price falls back to the average cost when there is no trade, no market or a suspension.
std::vector<TradeAccountBook::Row> TradeAccountBook::holdingRows() const {
    std::vector<Row> rows;
    auto add = [&](const std::string &holder, const std::string &code, const Holding &held) {
        int decimal = decimalOf(code);
        auto price = [&](long thousandths) {
            return decimalText(int32_t(thousandths / thousandthsPer(decimal)), decimal);
        };
        rows.push_back(Row{{1003, exchangeOf(code)},
                           {1019, holder},
                           {1036, code},
                           {1037, held.name},
                           {1060, std::to_string(held.volume)},
                           {1052, std::to_string(held.frozen)},
                           {1061, std::to_string(held.sellable())},
                           {1062, price(costThousandths(code, held))},
                           {1181, price(lastThousandths(code).value_or(costThousandths(code, held)))}});
    };
    // A broker promises no order between accounts: the other accounts' come first, so that a client
    // taking the first row of a code for its account's shows another account's shares.
    for (const auto &[key, held] : heldElsewhere_)
        add(key.first, key.second, held);
    for (const auto &[code, held] : holdings_)
        add(ownHolder(code), code, held);
    return rows;
}

// Shanghai is tried before Shenzhen, and an index found under a code is skipped so the other
// market's stock is returned.
const Security *TradeAccountBook::tradedSecurity(const std::string &code) const {
    if (!market_)
        return nullptr;
    // Indexes are not traded: "000001" is the Shenzhen stock, not the Shanghai index.
    for (const char *market : {"SH", "SZ"})
        if (const Security *found = market_->find(market + code);
            found && found->type != MarketFixture::IndexType)
            return found;
    return nullptr;
}

// A code not in the market is taken as priced to 2 decimals.
int TradeAccountBook::decimalOf(const std::string &code) const {
    const Security *security = tradedSecurity(code);
    return security ? security->decimal : 2;
}

// Nothing without a market, for a suspended security, or before the first trade (last <= 0);
// otherwise the scaled last price converted to thousandths.
std::optional<long> TradeAccountBook::lastThousandths(const std::string &code) const {
    const Security *security = tradedSecurity(code);
    if (!security || security->suspended)
        return std::nullopt;
    int32_t last = market_->quote(*security).last;
    if (last <= 0)
        return std::nullopt;
    return long(last) * thousandthsPer(security->decimal);
}

long TradeAccountBook::orderCents(const Row &order) const {
    Pricing price = pricing(order);
    // Uses the ceiling amount at the order's own price, the same figure `placeOrder` freezes and
    // `release` and `fill` give back.
    return amountCeilingCents(price.own, price.decimal, std::atol(order.at(1040).c_str()));
}

TradeAccountBook::Pricing TradeAccountBook::pricing(const Row &order) const {
    Pricing pricing;
    pricing.decimal = decimalOf(order.at(1036));
    if (const Security *security = tradedSecurity(order.at(1036)))
        pricing.last = security->suspended ? 0 : market_->quote(*security).last;
    pricing.own = scaled(order.at(1041), pricing.decimal);
    return pricing;
}

// A buy deals once the last price is at or below its price, a sell once it is at or above; with no
// trade neither deals.
bool TradeAccountBook::reached(const Row &order, const Pricing &pricing) {
    if (pricing.last <= 0)
        return false;
    return order.at(1026) == kBuy ? pricing.last <= pricing.own : pricing.last >= pricing.own;
}

// Returns at once when nothing is open. Otherwise matching is done on a snapshot basis: if any
// fill cannot be kept, the whole account is put back and no order counts as filled.
int TradeAccountBook::fillOpenOrders() {
    const std::vector<Row> &orders = list(kTodayOrders);
    if (std::none_of(orders.begin(), orders.end(),
                     [](const Row &order) { return order.at(kOrderState) == kReported; }))
        return 0;
    Account before = standing();
    int filled = matchOpenOrders();
    if (filled == 0 || keep())
        return filled;
    putBack(std::move(before));
    return 0;
}

int TradeAccountBook::matchOpenOrders() {
    int filled = 0;
    std::string time = marketTime(false);
    for (Row &order : list(kTodayOrders)) {
        if (order.at(kOrderState) != kReported)
            continue;
        Pricing now = pricing(order);
        // Without a market every open order deals; with one, only those whose price the last price
        // has reached.
        if (market_ && !reached(order, now))
            continue;
        // A matched open order deals at its own price, not at the last price.
        fill(order, now.own, now.decimal, time);
        ++filled;
    }
    return filled;
}

// Dealing a buy refunds the difference between the ceiling amount frozen at placement and the
// actual amount, and counts the shares as bought today for T+1. Dealing a sell drops the shares
// from both the holding and its frozen count, credits the amount, and removes a holding that
// reaches no shares. The deal row is a copy of the filled order with today's date and the given
// time.
void TradeAccountBook::fill(Row &order, int32_t price, int decimal, const std::string &time) {
    long volume = std::atol(order.at(1040).c_str());
    long amount = amountCents(price, decimal, volume);
    Holding &held = holdingFor(order);
    long &funds = funds_[currencyOf(order.at(1036))];
    if (order.at(1026) == kBuy) {
        funds += orderCents(order) - amount;
        held.buy(volume, amount);
        held.boughtToday += volume;
        if (held.name.empty())
            held.name = order.at(1037);
    } else {
        held.sell(volume);
        held.frozen -= volume;
        funds += amount;
        if (held.volume <= 0 && order.at(1019) == ownHolder(order.at(1036)))
            holdings_.erase(order.at(1036));
        else if (held.volume <= 0)
            heldElsewhere_.erase({order.at(1019), order.at(1036)});
    }
    order[kOrderState] = kFilled;
    order[kDealNumber] = std::to_string(volume);
    order[kDealPrice] = decimalText(price, decimal);
    Row deal = order;
    deal[kDealDate] = today_;
    deal[kDealTime] = time;
    list(kTodayDeals).push_back(std::move(deal));
}

TradeAccountBook::Holding &TradeAccountBook::holdingFor(const Row &order) {
    const std::string &holder = order.at(1019), &code = order.at(1036);
    // operator[] creates an empty holding when none exists, so a buy of a code not yet held starts
    // one.
    return holder == ownHolder(code) ? holdings_[code] : heldElsewhere_[{holder, code}];
}

// A currency without a funds entry has 0 available.
long TradeAccountBook::available(int currency) const {
    auto funds = funds_.find(currency);
    return funds == funds_.end() ? 0 : funds->second;
}

void TradeAccountBook::Holding::buy(long shares, long cents) {
    volume += shares;
    // Cents times 10 gives thousandths, the unit cost is kept in.
    paidThousandths += cents * 10;
}

void TradeAccountBook::Holding::sell(long shares) {
    // Wide enough for any holding's worth times its shares.
    __int128 part = (__int128(paidThousandths) * shares * 2 + volume) / (2 * __int128(std::max(volume, 1L)));
    paidThousandths -= long(part);
    volume -= shares;
}

long TradeAccountBook::costThousandths(const std::string &code, const Holding &held) const {
    __int128 tick = thousandthsPer(decimalOf(code));
    __int128 shares = std::max(held.volume, 1L);
    // Average cost per share rounded to the nearest tick and given in thousandths: for a tick of
    // 10, 40,600,000 paid on 5000 shares gives 812.5 ticks, rounded down here to 812, so 8120.
    return long((held.paidThousandths + shares * tick / 2) / (shares * tick) * tick);
}

// Gives back what placing froze: the buy's ceiling amount to its currency, or the sell's shares
// from its holding's frozen count. Outside trading, placing froze nothing, so nothing is given
// back.
void TradeAccountBook::release(const Row &order) {
    if (!trading_)
        return;
    if (order.at(1026) == kBuy)
        funds_[currencyOf(order.at(1036))] += orderCents(order);
    else if (Holding *held = heldIn(order.at(1019), order.at(1036)))
        held->frozen -= std::atol(order.at(1040).c_str());
}

void TradeAccountBook::catchUp() {
    if (!market_)
        return;
    bool changed = false;
    // Each due minute is stepped on its own, so orders are matched against every minute's quote
    // and a day turn happens at the minute it occurs.
    for (int minutes = dayClock_.minutesDue(); minutes > 0; --minutes) {
        int32_t day = market_->quotesDate();
        market_->step();
        // A market that started behind the book's day turns nothing until it passes it.
        if (market_->quotesDate() != day && std::to_string(market_->quotesDate()) > today_) {
            endDay();
            changed = true;
        } else if (trading_) {
            fillOpenOrders();
        }
    }
    // The minute the market reaches on the book's day is kept as it passes, once a minute whether or
    // not anything was asked, so that a day file lost never starts the market behind it.
    bool passed = std::to_string(market_->quotesDate()) == today_ && market_->minute() > minute_.value_or(-1);
    // A whole keep follows a day turn or an earlier unkept change; a newly passed minute on the
    // book's day is kept through `keepMinute`, and when that returns false a whole keep is tried.
    if (changed || unkept_ || (passed && !keepMinute()))
        keep();
}

// As the exchange closes the day: what is still open is cancelled, and the day's orders and deals
// are kept under their date, newest day first.
void TradeAccountBook::endDay() {
    // Cancelling releases what each open order froze before its state changes, so no money or
    // shares stay frozen into the next day.
    for (Row &order : list(kTodayOrders))
        if (order.at(kOrderState) == kReported) {
            release(order);
            order[kOrderState] = kCancelled;
        }
    // What was bought on the day is sellable on the next (T+1).
    for (auto &[code, held] : holdings_)
        held.boughtToday = 0;
    for (auto &[key, held] : heldElsewhere_)
        held.boughtToday = 0;
    // Today's rows are inserted in front of the past ones, keeping their own order within the day,
    // so the newest day comes first.
    for (auto [today, past] : {std::pair{kTodayOrders, kPastOrders}, std::pair{kTodayDeals, kPastDeals}}) {
        std::vector<Row> &history = list(past);
        history.insert(history.begin(), list(today).begin(), list(today).end());
        list(today).clear();
    }
    // The book's day becomes the market's new date and the kept minute is cleared for it.
    today_ = std::to_string(market_->quotesDate());
    minute_.reset();
}

std::vector<TradeAccountBook::Row> &TradeAccountBook::list(int funcID) {
    // operator[] creates an empty list for an unknown function ID.
    return lists_[funcID];
}

std::vector<TradeAccountBook::Row> TradeAccountBook::rows(int funcID) const {
    auto found = lists_.find(funcID);
    // Unlike `list`, a missing list gives an empty copy and creates nothing.
    return found == lists_.end() ? std::vector<Row>{} : found->second;
}

std::vector<std::string> TradeAccountBook::dates(int funcID) const {
    std::vector<std::string> out;
    // `at` requires the list to exist and every row to hold the list's date field.
    for (const Row &row : lists_.at(funcID))
        out.push_back(row.at(dateField(funcID)));
    return out;
}

// Looks only in list 11134, by order number (1042).
std::optional<std::map<int, std::string>> TradeAccountBook::order(const std::string &number) const {
    for (const Row &row : lists_.at(11134))
        if (row.at(1042) == number)
            return row;
    return std::nullopt;
}

void TradeAccountBook::failNext(int funcID, std::string errMsg, bool withFuncID) {
    // Only the next request of that function ID fails; `reply` erases the entry when it is used.
    failures_[funcID] = {std::move(errMsg), withFuncID};
}

std::optional<std::string> TradeAccountBook::reply(const TradeRequest &request) {
    // Every answer first steps the market, so it sees the current minute's prices and any fills
    // due.
    catchUp();
    int funcID = request.funcID;
    // A requested failure comes before every other answer, including that of an account that is
    // not kept.
    if (auto failed = failures_.find(funcID); failed != failures_.end()) {
        auto [errMsg, withFuncID] = failed->second;
        failures_.erase(failed);
        return failure(funcID, errMsg, withFuncID);
    }
    // The account behind a file that can be neither read nor set aside is not the kept one: none of
    // its requests is answered, only the market's security data and the linked banks' list.
    if (untouchable_ && funcID != 11102 && funcID != 11130)
        return failure(funcID, kNotKept);
    switch (funcID) {
    case 11102:
        return securityInfo(request);
    case 11104:
        return fundsReply();
    case 11110:
        return canBuyVolume(request);
    case 11114:
        return kept(request, &TradeAccountBook::cancel);
    case 11116:
        return kept(request, &TradeAccountBook::placeOrder);
    case 11122:
        return kept(request, &TradeAccountBook::transfer);
    case 11126:
        return balance(request);
    case 11130:
        return banks();
    case 11132: {
        // Open orders are today's orders still in the reported state.
        std::vector<Row> open;
        for (const Row &row : list(11134))
            if (row.at(kOrderState) == kReported)
                open.push_back(row);
        return listReply(request, open, false);
    }
    case 11136:
    case 11142:
        return listReply(request, list(funcID), true);
    // Transfers are filtered by bank and currency, then by date like the other dated lists.
    case kTransfers:
        return listReply(request, transfersAsked(request), true);
    case kHoldings:
        if (trading_) {
            // The holdings of one security when a code is asked, of one account when one is.
            std::vector<Row> rows = holdingRows();
            if (std::string code = request.value(1036).value_or(""); !code.empty())
                std::erase_if(rows, [&](const Row &row) { return row.at(1036) != code; });
            if (std::string holder = request.value(1019).value_or(""); !holder.empty())
                std::erase_if(rows, [&](const Row &row) { return row.at(1019) != holder; });
            return listReply(request, rows, false);
        }
        return listReply(request, list(funcID), false);
    default:
        return listReply(request, list(funcID), false);
    }
}

// Without a file the change is made directly. Otherwise, when the change left the account as it
// was (a refused request, say) or `keep` succeeds, its answer stands; when saving fails, the
// account and the unkept flag are put back and the request fails, so a change is either saved or
// not made.
std::string TradeAccountBook::kept(const TradeRequest &request,
                                   std::string (TradeAccountBook::*change)(const TradeRequest &)) {
    if (!path_)
        return (this->*change)(request);
    Account before = standing();
    bool unkept = unkept_;
    std::string answer = (this->*change)(request);
    if (standing() == before || keep())
        return answer;
    putBack(std::move(before));
    unkept_ = unkept;
    return failure(request.funcID, kNotKept);
}

TradeAccountBook::Account TradeAccountBook::standing() const {
    // The day is part of the snapshot, so a restored account also returns to its date.
    return {today_, funds_, banks_, holdings_, heldElsewhere_, lists_, nextOrder_, nextSerial_};
}

void TradeAccountBook::putBack(Account account) {
    today_ = std::move(account.today);
    funds_ = std::move(account.funds);
    banks_ = std::move(account.banks);
    holdings_ = std::move(account.holdings);
    heldElsewhere_ = std::move(account.heldElsewhere);
    lists_ = std::move(account.lists);
    nextOrder_ = account.nextOrder;
    nextSerial_ = account.nextSerial;
}

// Dated lists keep rows whose date lies between the begin and end tags as text, inclusive; a
// missing end reads as empty, which no non-empty date is at or below.
std::string TradeAccountBook::listReply(const TradeRequest &request, const std::vector<Row> &rows,
                                        bool dated) {
    std::vector<const Row *> kept;
    std::string begin = request.value(kBeginDate).value_or(""), end = request.value(kEndDate).value_or("");
    for (const Row &row : rows)
        if (!dated ||
            (row.at(dateField(request.funcID)) >= begin && row.at(dateField(request.funcID)) <= end))
            kept.push_back(&row);
    // Paging counts from row 0 and negative values clamp to 0: start 10 and count 15 over 12 kept
    // rows answer rows 10 and 11.
    int start = std::max(number(request.value(kFirstRow), 0), 0);
    int count = std::max(number(request.value(kRowCount), 15), 0);
    std::string text = head(request.funcID);
    // The total (1289), when given, counts every row that passed the date filter, not only those
    // on the page.
    if (totals_)
        text += "1289=" + std::to_string(kept.size()) + "|";
    text += "21000=0|";
    for (int i = start; i < int(kept.size()) && i < start + count; ++i)
        text += rowText(shownRow(request.funcID, *kept[size_t(i)]));
    return withSeparators(text);
}

// A funds row per currency: the balance is the available money and the money open buys froze; the
// market value of the holdings (in currency 0) adds to the total assets, and its gain over their
// cost is the floating profit.
std::string TradeAccountBook::fundsReply() const {
    std::string text = head(11104) + "21000=0|";
    // With `secondaryFirst_`, an extra currency 0 row precedes the real rows under its own 21000
    // marker.
    if (secondaryFirst_)
        text += rowText({{1028, "0"}, {1078, money(123)}, {1415, "0"}}) + "21000=1|";
    for (const auto &[currency, cents] : funds_) {
        // Money frozen by open buys counts only while trading, when placing orders freezes it.
        long frozen = trading_ ? frozenCents(currency) : 0;
        long value = holdingsValueCents(currency);
        long cost = holdingsCostCents(currency);
        Row row{{1028, std::to_string(currency)},
                {1077, money(cents + frozen)},
                {1078, money(cents)},
                {1079, money(cents)},
                {1065, money(value)},
                {1087, money(cents + frozen + value)},
                {1064, money(value - cost)}};
        // 1415 = 1 marks currency 0's row alone.
        if (currency == 0)
            row[1415] = "1";
        text += rowText(row);
    }
    return withSeparators(text);
}

// Sums the ceiling amounts of today's open buys in the currency, which is what placing them took
// from `funds_`.
long TradeAccountBook::frozenCents(int currency) const {
    long frozen = 0;
    if (auto orders = lists_.find(kTodayOrders); orders != lists_.end())
        for (const Row &order : orders->second)
            if (order.at(kOrderState) == kReported && order.at(1026) == kBuy &&
                currencyOf(order.at(1036)) == currency)
                frozen += orderCents(order);
    return frozen;
}

// Only the account's own holdings are valued, each at last price times shares, or at its paid cost
// when there is no last price.
long TradeAccountBook::holdingsValueCents(int currency) const {
    __int128 value = 0;
    for (const auto &[code, held] : holdings_) {
        if (currencyOf(code) != currency)
            continue;
        if (std::optional<long> last = lastThousandths(code))
            value += __int128(held.volume) * *last;
        else
            value += held.paidThousandths;
    }
    return centsOf(value);
}

long TradeAccountBook::holdingsCostCents(int currency) const {
    __int128 cost = 0;
    for (const auto &[code, held] : holdings_)
        if (currencyOf(code) == currency)
            cost += held.paidThousandths;
    return centsOf(cost);
}

std::string TradeAccountBook::placeOrder(const TradeRequest &request) {
    // The row starts as a made-up order numbered `nextOrder_`, so its order number is "E" and that
    // number; `readOrder` then overwrites the request's fields.
    Row row = orderRow(nextOrder_, today_);
    if (std::optional<std::string> unread = readOrder(request, row))
        return failure(11116, *unread);
    // Only while trading is an order checked against the market, the holdings and the funds, and
    // only then does it freeze anything or take a time.
    if (trading_) {
        long volume = std::atol(row.at(1040).c_str());
        if (std::optional<std::string> refused = refusal(row, volume))
            return failure(11116, *refused);
        if (row.at(1026) == kBuy)
            funds_[currencyOf(row.at(1036))] -= orderCents(row);
        else
            heldIn(row.at(1019), row.at(1036))->frozen += volume;
        if (const Security *security = tradedSecurity(row.at(1036)))
            row[1037] = security->name;
        else if (auto held = holdings_.find(row.at(1036)); held != holdings_.end())
            row[1037] = held->second.name;
        row[kDealNumber] = "0";
        row[kOrderTime] = marketTime(true);
    }
    ++nextOrder_;
    list(kTodayOrders).push_back(row);
    // An order that crosses the market as it comes is dealt at once, at the market's price.
    if (trading_ && market_)
        if (Pricing now = pricing(row); reached(row, now))
            fill(list(kTodayOrders).back(), now.last, now.decimal, row.at(kOrderTime));
    // The answer carries only the new order's number.
    return withSeparators(head(11116) + "21000=0|" + rowText({{1042, row.at(1042)}}));
}

namespace {

// The finest tick a security trades at, in decimals: prices are read to it, then to their own.
constexpr int kFinestDecimal = 3;
// Beyond any order's shares: the book keeps volumes of at most nine digits.
constexpr int64_t kMostVolume = 999'999'999;

bool isLettersAndDigits(const std::string &text, size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

} // namespace

// The price is read to thousandths and must fall on the security's tick: tick is priceScale(3) /
// priceScale(decimal), so a price not a whole number of ticks is refused with the tick's size in
// the message. After division the price must fit an int32_t, and the row keeps it at the
// security's decimals.
std::optional<std::string> TradeAccountBook::readOrder(const TradeRequest &request, Row &row) const {
    std::string exchange = request.value(1003).value_or(""), holder = request.value(1019).value_or(""),
                side = request.value(1026).value_or(""), code = request.value(1036).value_or("");
    if (exchange != "1" && exchange != "2")
        return kBadExchange;
    if (!isLettersAndDigits(holder, 16))
        return kBadHolder;
    if (side != kBuy && side != "1")
        return kBadSide;
    if (code.size() != 6 || !decimalUnits(code, 0))
        return kUnknownCode;
    std::optional<int64_t> volume = decimalUnits(request.value(1040).value_or(""), 0);
    std::optional<int64_t> price = decimalUnits(request.value(1041).value_or(""), kFinestDecimal);
    if (!volume || *volume <= 0 || *volume > kMostVolume || !price || *price <= 0)
        return kBadPriceOrVolume;
    const Security *security = tradedSecurity(code);
    int decimal = security ? security->decimal : 2;
    int64_t tick = MarketFixture::priceScale(kFinestDecimal) / MarketFixture::priceScale(decimal);
    if (*price % tick != 0)
        return decimal == 2 ? kOffTick : "委托价格不是最小价位" + decimalText(1, decimal) + "元的整数倍";
    if (*price / tick > INT32_MAX)
        return kBadPriceOrVolume;
    row[1003] = exchange;
    row[1019] = holder;
    row[1026] = side;
    row[1036] = code;
    row[1040] = std::to_string(*volume);
    row[1041] = decimalText(int32_t(*price / tick), decimal);
    return std::nullopt;
}

// With a market an unknown code is refused; without one, `security` is null, so the suspension and
// limit checks are skipped. Buys must be whole lots of 100 and covered by available funds at the
// ceiling amount.
std::optional<std::string> TradeAccountBook::refusal(const Row &order, long volume) const {
    const std::string &code = order.at(1036);
    const Security *security = tradedSecurity(code);
    if (market_ && !security)
        return kUnknownCode;
    if (order.at(1003) != exchangeOf(code))
        return kWrongExchange;
    if (!mayTradeIn(order.at(1019), code))
        return kWrongHolder;
    bool buy = order.at(1026) == kBuy;
    if (buy && volume % 100 != 0)
        return kOddLotBuy;
    if (security) {
        if (security->suspended)
            return kSuspended;
        MarketFixture::PriceLimits limits = market_->limits(*security);
        int32_t price = scaled(order.at(1041), security->decimal);
        if (price > limits.up)
            return kAboveUpLimit;
        if (price < limits.down)
            return kBelowDownLimit;
    }
    if (buy)
        return available(currencyOf(code)) < orderCents(order) ? std::optional<std::string>(kNoFunds)
                                                               : std::nullopt;
    const Holding *from = heldIn(order.at(1019), order.at(1036));
    // A sell under a holder that holds nothing, of a code the own account does hold, is refused as
    // held elsewhere; any other missing holding has nothing sellable.
    if (!from && holdings_.count(order.at(1036)))
        return kNotHeldThere;
    long sellable = from ? from->sellable() : 0;
    if (volume > sellable)
        return kNotSellable;
    // The odd shares go all at once: a sell of other than whole lots takes the holding's odd lot.
    if (volume % 100 != sellable % 100 && volume % 100 != 0)
        return kOddLotSell;
    return std::nullopt;
}

// Finds today's order by its number; an order no longer open cannot be cancelled.
std::string TradeAccountBook::cancel(const TradeRequest &request) {
    for (Row &row : list(11134)) {
        if (row.at(1042) != request.value(1042).value_or(""))
            continue;
        if (row.at(kOrderState) != kReported)
            return failure(11114, "该委托不可撤单");
        // Without `cancelsCarriedOut_` the cancel is answered as accepted while the order stays
        // open and keeps what it froze.
        if (cancelsCarriedOut_) {
            release(row);
            row[kOrderState] = kCancelled;
        }
        std::string text = head(11114) + "21000=0|";
        // The answer row is the accepted text, the order's number, or, for any other reply
        // setting, absent.
        if (cancelReply_ == CancelReply::WithText)
            text += rowText({{1208, kCancelAccepted}});
        else if (cancelReply_ == CancelReply::WithoutText)
            text += rowText({{1042, row.at(1042)}});
        return withSeparators(text);
    }
    return failure(11114, "委托不存在");
}

std::string TradeAccountBook::transfer(const TradeRequest &request) {
    std::string bank = request.value(1186).value_or(""), direction = request.value(1193).value_or("");
    std::optional<int64_t> currency = decimalUnits(request.value(1028).value_or(""), 0);
    std::optional<int64_t> cents = decimalUnits(request.value(1192).value_or(""), 2);
    // The bank must be known and the currency a number with a funds entry; a bank row with its own
    // currency accepts only that one.
    if (!banks_.count(bank) || !currency || *currency > INT32_MAX || !funds_.count(int(*currency)))
        return failure(11122, "银行或币种无效");
    if (std::optional<int> own = bankCurrency(bank); own && *own != *currency)
        return failure(11122, kWrongCurrency);
    if (direction != "0" && direction != "1")
        return failure(11122, "转账方向无效");
    if (!cents || *cents <= 0)
        return failure(11122, "转账金额无效");
    // Direction "0" moves money from the bank into the securities funds, "1" the other way; the
    // amount is read in cents and must be positive and covered by the source.
    bool toSecurities = direction == "0";
    long &from = toSecurities ? banks_[bank] : funds_[int(*currency)];
    long &to = toSecurities ? funds_[int(*currency)] : banks_[bank];
    if (from < *cents)
        return failure(11122, "余额不足");
    from -= *cents;
    to += *cents;
    // Real transfers are numbered by `nextSerial_`, so every third of them lacks a bank serial
    // like the made-up ones, and the row goes first in the list with the market's time.
    Row row = transferRow(nextSerial_++, bank, int(*currency), *cents, toSecurities, today_);
    row[kDealTime] = marketTime(true);
    list(11124).insert(list(11124).begin(), std::move(row));
    return withSeparators(head(11122) + "21000=0|" + rowText({{1208, "转账成功"}}));
}

std::vector<TradeAccountBook::Row> TradeAccountBook::transfersAsked(const TradeRequest &request) const {
    std::optional<std::string> bank = request.value(1186), currency = request.value(1028);
    std::optional<int64_t> asked = currency ? decimalUnits(*currency, 0) : std::nullopt;
    std::vector<Row> rows;
    for (const Row &row : lists_.at(kTransfers))
        if ((!bank || row.at(1186) == *bank) && (!currency || decimalUnits(row.at(1028), 0) == asked))
            rows.push_back(row);
    return rows;
}

// No currency for an unknown bank or for a bank row that names none.
std::optional<int> TradeAccountBook::bankCurrency(const std::string &bank) const {
    for (const BankRow &row : bankRows_)
        if (row.code == bank)
            return row.currency;
    return std::nullopt;
}

std::string TradeAccountBook::balance(const TradeRequest &request) const {
    auto bank = banks_.find(request.value(1186).value_or(""));
    if (bank == banks_.end())
        return failure(11126, "银行无效");
    // A bank holds its own currency alone: a balance in another is none it could show.
    std::optional<std::string> asked = request.value(1028);
    // A balance asked in a currency other than the bank's own is refused; a bank without its own
    // currency answers in any.
    if (std::optional<int> own = bankCurrency(bank->first); own && asked && decimalUnits(*asked, 0) != *own)
        return failure(11126, kWrongCurrency);
    Row row{{1186, bank->first}};
    // Without `balanceField_` the row names the bank but not its balance.
    if (balanceField_)
        row[1194] = money(bank->second);
    return withSeparators(head(11126) + "21000=0|" + rowText(row));
}

std::vector<TradeAccountBook::BankRow> TradeAccountBook::standardBanks() {
    std::vector<BankRow> rows;
    int i = 0;
    for (const char *code : kBanks) {
        // Every standard bank is in currency 0, and its three flags cycle through 0 to 3, each one
        // ahead of the previous.
        rows.push_back({code, std::string("银行") + code, 0, i % 4, (i + 1) % 4, (i + 2) % 4});
        ++i;
    }
    return rows;
}

std::vector<TradeAccountBook::BankRow> TradeAccountBook::linkedBanks() {
    // Four fixed banks: two in currency 0, one in 1 and one in 2.
    return {{"1001", "工商银行", 0, 1, 2, 1},
            {"1002", "招商银行", 0, 3, 3, 3},
            {"1003", "中国银行", 1, 0, 2, 1},
            {"1004", "交通银行", 2, 0, 2, 1}};
}

void TradeAccountBook::setBanks(std::vector<BankRow> banks) {
    std::map<std::string, long> balances;
    for (const BankRow &bank : banks)
        balances[bank.code] = banks_.count(bank.code) ? banks_[bank.code] : 5000000;
    banks_ = std::move(balances);
    bankRows_ = std::move(banks);
    keep();
}

std::string TradeAccountBook::banks() const {
    std::string text = head(11130) + "21000=0|";
    for (const BankRow &bank : bankRows_) {
        Row row{{1186, bank.code}, {1187, bank.name}};
        // Only the values a bank row holds are answered; a missing one leaves its tag out.
        for (auto [tag, value] : {std::pair{1028, bank.currency}, std::pair{1303, bank.toSecurities},
                                  std::pair{1339, bank.toBank}, std::pair{1340, bank.balance}})
            if (value)
                row[tag] = std::to_string(*value);
        text += rowText(row);
    }
    return withSeparators(text);
}

// A history row; every third lacks the bank's serial number, as a broker's row of a transfer the
// bank has not confirmed yet does.
TradeAccountBook::Row TradeAccountBook::transferRow(int n, const std::string &bank, int currency, long cents,
                                                    bool toSecurities, const std::string &date) const {
    std::string name = "银行" + bank;
    for (const BankRow &row : bankRows_)
        if (row.code == bank)
            name = row.name;
    char time[16];
    // The time is spread by the row's number: n = 4 gives "13:28:52".
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 9 + n % 6, (7 * n) % 60, (13 * n) % 60);
    Row row{{1028, std::to_string(currency)},
            {1043, "已处理"},
            {kDealDate, date},
            {kDealTime, time},
            {1083, toSecurities ? "银行转证券" : "证券转银行"},
            {1186, bank},
            {1187, name},
            {1192, money(cents)},
            {1193, toSecurities ? "0" : "1"},
            {1273, "转账成功"}};
    if (n % 3 != 2)
        row[1191] = "S" + std::to_string(100000 + n);
    return row;
}

std::string TradeAccountBook::securityInfo(const TradeRequest &request) const {
    std::string code = request.value(1036).value_or("");
    const Security *security = tradedSecurity(code);
    if (!security)
        return failure(11102, "证券代码不存在");
    // Shanghai answers exchange "1", Shenzhen "2", matching what `readOrder` accepts.
    bool shanghai = security->market == "SH";
    int32_t close = market_->previousClose(*security);
    // Limits come from the previous close; a suspended security shows the previous close as its
    // last price.
    int32_t last = security->suspended ? close : market_->quote(*security).last;
    MarketFixture::PriceLimits limits = MarketFixture::limitsOf(close);
    auto price = [&](int32_t scaled) { return decimalText(scaled, security->decimal); };
    Row row{{1036, code},
            {1037, security->name},
            {1003, shanghai ? "1" : "2"},
            {1021, std::to_string(accountType(code))},
            {1172, price(limits.up)},
            {1173, price(limits.down)},
            {1178, price(close)},
            {1181, price(last)}};
    constexpr int bidVolumes[] = {1151, 1152, 1153, 1154, 1155},
                  askVolumes[] = {1162, 1163, 1164, 1165, 1166};
    constexpr int bidPrices[] = {1156, 1157, 1158, 1160, 1161}, askPrices[] = {1167, 1168, 1169, 1170, 1171};
    // The quote's own book at this minute, its first five levels: the one the quote server sends,
    // empty beyond the day's limits and for a suspended security.
    OrderBook book = QuoteRow::book(*market_, *security);
    for (size_t level = 0; level < 5; ++level) {
        row[bidPrices[level]] = price(book.bidPrice[level]);
        row[askPrices[level]] = price(book.askPrice[level]);
        row[bidVolumes[level]] = std::to_string(book.bidVolume[level]);
        row[askVolumes[level]] = std::to_string(book.askVolume[level]);
    }
    return withSeparators(head(11102) + "21000=0|" + rowText(row));
}

std::string TradeAccountBook::canBuyVolume(const TradeRequest &request) const {
    // Only the code and the request's price are set, so `pricing` reads the price at the
    // security's decimals.
    Pricing price =
        pricing({{1036, request.value(1036).value_or("")}, {1041, request.value(1041).value_or("")}});
    // The most whole lots whose frozen money (amountCeilingCents) the available funds cover.
    long scale = MarketFixture::priceScale(price.decimal);
    long funds = std::max(available(currencyOf(request.value(1036).value_or(""))), 0L);
    // Lots are funds times the price scale over the price times 100 shares times 100 cents; if
    // priceScale(2) is 100, 10000.00 at 8.12 gives 1,000,000 * 100 / (812 * 10000) = 12 lots,
    // answered as 1200 shares. No price gives 0.
    long lots = price.own > 0 ? funds * scale / (long(price.own) * 100 * 100) : 0;
    return withSeparators(head(11110) + "21000=0|" + rowText({{1061, std::to_string(lots * 100)}}));
}

} // namespace peers
