#pragma once

#include "loopback/market/DayFile.h"
#include "loopback/market/MarketFixture.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace peers {

// The conditions an alarm may set, numbered as the history rows' message kind (`msgType`) says
// which of them fired.
enum class AlarmCondition : int32_t { PriceAbove = 1, PriceBelow, DayRise, DayFall, Turnover };
constexpr size_t AlarmConditionCount = 5;

// A price alarm as the quote server keeps it under an account: the alarm fields of the 3001
// add and modify requests, with the id, name and decimals the server gives it. A threshold below 0
// (the client sends -1) is not set. The client sends the alarm's validity in all four flags alike
// (0 once, "一次"; 1 permanent, "永久") and shows the first: `riseValid` is the alarm's.
struct Alarm {
    int32_t id = 0;
    std::string code;
    std::string name;
    float high = -1, low = -1, rise = -1, fall = -1, exchange = -1;
    int riseValid = 0, fallValid = 0, exchangeValid = 0, newsValid = 0;
    int decimal = 2;
    // The trading day (quotes date) on which each condition last fired, by condition number - 1; 0
    // while it never did.
    std::array<int32_t, AlarmConditionCount> firedOn{};

    bool permanent() const { return riseValid == 1; }
    // The threshold of a condition, below 0 when not set.
    float threshold(AlarmCondition condition) const;
    bool operator==(const Alarm &) const = default;
};

// One firing of an alarm's condition: a row of the account's history (3001 sub-type 302).
struct FiredAlarm {
    AlarmCondition condition = AlarmCondition::PriceAbove;
    std::string code;
    std::string name;
    // Says what happened and when, as the history screen shows it:
    // "浦发银行(SH600000) 2012-12-07 10:42 价格8.50高于预警价8.495".
    std::string description;
    int32_t date = 0; // the quotes date and the minute's time (HHMM) it fired at
    int32_t time = 0;
    bool operator==(const FiredAlarm &) const = default;
};

// The price alarms of every account of the loopback quote server, watched as the market moves, and
// the history of those that fired.
//
// The watch. An alarm is checked at the minute it is saved (added or modified) and at every minute
// the market then moves to, across the day's turn too, against that minute's quote: the last price
// against the price above and below, the rise or fall from the previous close against the day rise
// and fall (percent), the turnover rate as the quote lists give it (`QuoteRow::huanshou`) against
// the turnover (percent); each condition holds when its figure has reached its threshold (>=). A
// security without a trade yet meets none. A condition fires when it holds at a checked minute and
// has not fired yet on that trading day: at most once per condition and trading day, so that a
// price that stays above its alarm gives one row, not one a minute, and a permanent alarm still
// met on a later day reminds again on that day. Each firing is one history row. A "一次" alarm
// ends when it fires: it leaves the list (every condition that holds at that minute gives its row);
// a "永久" one stays. A modified alarm keeps what fired today only for a condition whose threshold
// it keeps.
//
// Keeping. In memory only until `keepIn` names a folder; from then on each account's alarms and
// history are kept in a file of their own there (a property list), written whole and atomically
// whenever they change and read back by the next book on that folder. A file that does not read is
// renamed aside ("….damaged") and its account starts with none. The history keeps the newest
// MaxHistoryRows rows.
class AlarmBook {
public:
    static constexpr size_t MaxHistoryRows = 500;

    // Reads every account's file in `folder` (created when missing) in place of what the book held,
    // and keeps every change there from now on. False when the folder cannot be made: the book then
    // keeps nothing on disk.
    bool keepIn(const std::string &folder);
    const std::optional<std::string> &folder() const { return folder_; }
    // The file an account's alarms are kept in, within the folder.
    static std::string fileName(const std::string &account);
    // The latest moment the alarms kept in `folder` hold, which the market beside them never starts
    // before (startingDay): the latest firing of their history, at its date and minute, or a later
    // day a condition fired on (its minute not kept); a date of 0 without any. A date that is no
    // trading date, or a time no trading minute has, does not count, and a file holding one is said
    // once on standard error. Only reads: nothing is made, cleared or set aside.
    static MarketMoment keptDay(const std::string &folder);

    std::vector<Alarm> alarms(const std::string &account) const;
    // Newest first.
    std::vector<FiredAlarm> history(const std::string &account) const;
    bool has(const std::string &account, int32_t id) const;

    // Adds the alarm under a new id (answered) and checks it at once.
    int32_t add(const std::string &account, Alarm alarm, const MarketFixture &market);
    // Puts the alarm in place of the one with its id and checks it at once; false when there is
    // no such alarm.
    bool modify(const std::string &account, Alarm alarm, const MarketFixture &market);
    // Removes every alarm of the list, or, when one of them is not there, none; false then.
    bool remove(const std::string &account, const std::vector<int32_t> &ids);

    // Checks every alarm of every account at the market's minute.
    void watch(const MarketFixture &market);
    // Whether any account holds an alarm to watch.
    bool watching() const;

private:
    struct Account {
        std::vector<Alarm> alarms;
        int32_t lastAlarmID = 0;
        std::vector<FiredAlarm> history; // oldest first
    };

    void save(const std::string &account);
    void load();
    // An account's file read back whole: its owner and what it holds; nothing for one that does
    // not read.
    static std::optional<std::pair<std::string, Account>> readFile(const std::string &path,
                                                                   const std::string &name);
    static bool isAccountFile(const std::string &name);

    std::map<std::string, Account> accounts_;
    std::optional<std::string> folder_;
};

} // namespace peers
