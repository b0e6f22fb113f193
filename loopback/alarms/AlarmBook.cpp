/*
 * Keeps each account's price, day-change and turnover alarms, checks them against one market
 * minute, and records every firing in a capped, oldest-first history. keepIn makes the folder and
 * load reads each account's property-list file strictly through Reader, alarmOf and firedOf; a
 * file that does not read is set aside and leftover temporaries are deleted. add, modify and
 * remove change one account's alarms, run check on the affected alarm only, then save rewrites
 * that account's file. watch runs check over every account with one FigureCache, so each
 * security's figures are made once per call. save does nothing while folder_ is empty.
 */
#include "loopback/alarms/AlarmBook.h"

#include "base/FileManager.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "base/PropertyList.h"
#include "base/Str.h"
#include "base/Value.h"
#include "loopback/market/QuoteRow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace peers {

namespace {

// readFile refuses a file with any other version, so load sets it aside.
constexpr int FileVersion = 1;
constexpr const char *FileSuffix = ".plist";
// Passed to keepAside when a file in the folder does not read.
constexpr const char *DamagedSuffix = ".damaged";

// Thresholds are compared in 1/10,000 of their unit, so that a price alarm at 8.49 (the float
// 8.4899997…) fires at the price 8.49. Beyond these caps none can ever be met: a price past
// 10^9, a rise, fall or turnover past 10,000 %.
constexpr int64_t Fixed = 10000;
// 10^9 in units of 1/10,000, that is 10^13.
constexpr int64_t PriceCap = int64_t(1e9) * Fixed;
constexpr int64_t PercentCap = 10000 * Fixed;

// Rounds to the nearest 1/10,000 and pins anything at or past the cap to the cap: 8.49f gives
// 84899.997… and rounds to 84900. Callers pass only thresholds of 0 or more, because firing
// returns first for any other.
int64_t fixed(float threshold, int64_t cap) {
    double scaled = double(threshold) * double(Fixed);
    return scaled >= double(cap) ? cap : std::llround(scaled);
}

// Gives 1 for an exponent of 0 or less; callers pass figures.decimal, clamped to 0..6, or 4.
int64_t power10(int exponent) {
    int64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// A whole number of 10^-decimals as text: 850, 2 → "8.50".
std::string scaledText(int64_t value, int decimals) {
    // With no decimals the value is written as a plain integer.
    if (decimals <= 0)
        return std::to_string(value);
    int64_t scale = power10(decimals);
    // The sign is added apart from both parts: for -5 and 2 the quotient is 0, which has no sign,
    // so the text is built as "-" + "0" + ".05".
    std::string fraction = std::to_string(std::llabs(value % scale));
    // Pads the fraction to `decimals` digits: 5 with 2 becomes "05".
    fraction.insert(0, size_t(decimals) - fraction.size(), '0');
    return (value < 0 ? "-" : "") + std::to_string(std::llabs(value / scale)) + "." + fraction;
}

// A threshold in 1/10,000 as text, with the digits it has but at least `decimals`: 84950 → "8.495",
// 200000 → "20.00".
std::string thresholdText(int64_t fixed4, int decimals) {
    std::string text = scaledText(fixed4, 4);
    // keep is the length up to the required decimals. For 84950 and 2, "8.4950" gives keep 4, and
    // only the trailing "0" past it goes, leaving "8.495".
    size_t keep = text.find('.') + 1 + size_t(std::clamp(decimals, 0, 4));
    while (text.size() > keep && text.back() == '0')
        text.pop_back();
    // With 0 decimals, "20.0000" trims to "20.", and the bare point goes too.
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// What a minute's quote gives the conditions of one security.
struct Figures {
    // Set only when the last price is above 0; firing reports nothing until then.
    bool traded = false;
    int decimal = 2;
    int64_t last = 0;            // scaled by 10^decimal
    int64_t previousClose = 0;   // the same
    std::optional<int> turnover; // 1/100 %, made when an alarm asks for it
};

// The figures of the securities with alarms, each made once a minute however many alarms it has.
class FigureCache {
public:
    // Holds a reference to the market, which must outlive the cache; a new cache is made for each
    // check run.
    explicit FigureCache(const MarketFixture &market) : market_(market) {}

    // Nothing for a code the market does not list. The turnover, which takes a quote row, only
    // when asked for.
    const Figures *of(const std::string &code, bool turnover) {
        const Security *security = market_.find(code);
        if (!security)
            return nullptr;
        // Keyed by the Security's address, so alarms written with the same code share one entry.
        auto [it, made] = figures_.try_emplace(security);
        Figures &figures = it->second;
        // The price fields are filled only on first use; a later call answers from the cache.
        if (made) {
            Quote quote = market_.quote(*security);
            // Clamped so that power10 in firing stays within 0..6.
            figures.decimal = std::clamp(security->decimal, 0, 6);
            figures.last = quote.last;
            figures.previousClose = market_.previousClose(*security);
            figures.traded = quote.last > 0;
        }
        // Made on a later call too, so an alarm asking for turnover still gets it after another
        // alarm on the same security made the entry without it.
        if (turnover && figures.traded && !figures.turnover)
            figures.turnover = QuoteRow::of(market_, *security, false).huanshou;
        return &figures;
    }

    const MarketFixture &market() const { return market_; }

private:
    const MarketFixture &market_;
    std::unordered_map<const Security *, Figures> figures_;
};

// The text of a firing, when the condition holds.
std::optional<std::string> firing(const Alarm &alarm, AlarmCondition condition, const Figures &figures) {
    float threshold = alarm.threshold(condition);
    // A negative or NaN threshold marks the condition as unset.
    if (!(threshold >= 0) || !figures.traded)
        return std::nullopt;
    const int64_t scale = power10(figures.decimal);
    switch (condition) {
    case AlarmCondition::PriceAbove:
    case AlarmCondition::PriceBelow: {
        // Both sides are brought to 10^(decimal+4). With 2 decimals, 8.49 gives 84900 × 100 =
        // 8,490,000, and a last price of 849 gives 849 × 10,000, the same value, so the verb is
        // "达到".
        int64_t wanted = fixed(threshold, PriceCap) * scale, price = figures.last * Fixed;
        bool above = condition == AlarmCondition::PriceAbove;
        // PriceAbove fires at or above the threshold, PriceBelow at or below it.
        if (above ? price < wanted : price > wanted)
            return std::nullopt;
        std::string verb = price == wanted ? "达到" : above ? "高于" : "低于";
        return "价格" + scaledText(figures.last, figures.decimal) + verb + "预警价" +
               thresholdText(fixed(threshold, PriceCap), figures.decimal);
    }
    case AlarmCondition::DayRise:
    case AlarmCondition::DayFall: {
        // With no previous close there is no percentage to compare.
        if (figures.previousClose <= 0)
            return std::nullopt;
        bool rise = condition == AlarmCondition::DayRise;
        // Taken in the alarm's direction, so a move the other way is negative and cannot fire.
        int64_t change = rise ? figures.last - figures.previousClose : figures.previousClose - figures.last;
        // Previous close 1000 and last 1050 give change 50. A threshold of 5 gives wanted 50,000,
        // and 50 × 100 × 10,000 equals 50,000 × 1000, so the alarm fires at 5.00 %.
        int64_t wanted = fixed(threshold, PercentCap);
        // change / previous close × 100 ≥ wanted / 10,000
        if (change * 100 * Fixed < wanted * figures.previousClose)
            return std::nullopt;
        // Used only for the text; the decision above is made in integers.
        double percent = double(change) * 100.0 / double(figures.previousClose);
        return base::str::format(rise ? "日涨幅%.2f%%达到预警涨幅%s%%" : "日跌幅%.2f%%达到预警跌幅%s%%",
                                 percent, thresholdText(wanted, 2));
    }
    case AlarmCondition::Turnover: {
        int64_t wanted = fixed(threshold, PercentCap);
        // Turnover is in 1/100 %, so it is multiplied by 100 to reach 1/10,000: 350 (3.50 %)
        // against a threshold of 3.5 compares 35,000 with 35,000 and fires. A missing turnover
        // counts as 0.
        int64_t turnover = figures.turnover.value_or(0);
        if (turnover * (Fixed / 100) < wanted)
            return std::nullopt;
        return "换手率" + scaledText(turnover, 2) + "%达到预警换手率" + thresholdText(wanted, 2) + "%";
    }
    }
    // Reached only for a value outside the listed conditions.
    return std::nullopt;
}

// The date is read as yyyymmdd and the time as hhmm; 930 gives "09:30".
std::string dateTimeText(int32_t date, int32_t hhmm) {
    return base::str::format("%04d-%02d-%02d %02d:%02d", date / 10000, date / 100 % 100, date % 100,
                             hhmm / 100, hhmm % 100);
}

// The file's form: {version, account, lastAlarmID, alarms: [...], history: [...] oldest first}.
base::Dict alarmDict(const Alarm &alarm) {
    // One date per condition, in condition order; alarmOf requires exactly AlarmConditionCount
    // entries.
    base::Array fired;
    for (int32_t date : alarm.firedOn)
        fired.add(date);
    return {{"id", alarm.id},
            {"code", alarm.code},
            {"name", alarm.name},
            {"high", alarm.high},
            {"low", alarm.low},
            {"rise", alarm.rise},
            {"riseValid", alarm.riseValid},
            {"fall", alarm.fall},
            {"fallValid", alarm.fallValid},
            {"exchange", alarm.exchange},
            {"exchangeValid", alarm.exchangeValid},
            {"newsValid", alarm.newsValid},
            {"decimal", alarm.decimal},
            {"firedOn", fired}};
}

// The condition is stored as its integer, which firedOf accepts only in 1..AlarmConditionCount.
base::Dict firedDict(const FiredAlarm &fired) {
    return {{"condition", int32_t(fired.condition)}, {"code", fired.code}, {"name", fired.name},
            {"description", fired.description},      {"date", fired.date}, {"time", fired.time}};
}

// Strict readers: a field of another type, or missing, makes the whole file unreadable.
struct Reader {
    // Must outlive the Reader.
    const base::Dict &dict;
    // Once a field fails, ok stays false, so callers read every field and test ok once.
    bool ok = true;

    int32_t integer(const char *key) {
        const base::Value *value = dict.find(key);
        const int64_t *number = value ? value->integer() : nullptr;
        // An integer outside int32 is refused rather than cut down.
        if (!number || *number < INT32_MIN || *number > INT32_MAX) {
            ok = false;
            return 0;
        }
        return int32_t(*number);
    }
    float real(const char *key) {
        const base::Value *value = dict.find(key);
        // An integer is accepted where a real is wanted, since a whole-number threshold may be
        // stored as one.
        if (value && value->real())
            return float(*value->real());
        if (value && value->integer())
            return float(*value->integer());
        ok = false;
        return -1;
    }
    std::string text(const char *key) {
        const base::Value *value = dict.find(key);
        const std::string *string = value ? value->string() : nullptr;
        if (!string)
            ok = false;
        // A missing or non-text field gives an empty string, with ok set to false.
        return string ? *string : std::string();
    }
    const base::Array *array(const char *key) {
        const base::Value *value = dict.find(key);
        const base::Array *list = value ? value->array() : nullptr;
        if (!list)
            ok = false;
        return list;
    }
};

std::optional<Alarm> alarmOf(const base::Value &value) {
    const base::Dict *dict = value.dict();
    if (!dict)
        return std::nullopt;
    Reader in{*dict};
    Alarm alarm;
    alarm.id = in.integer("id");
    alarm.code = in.text("code");
    alarm.name = in.text("name");
    alarm.high = in.real("high");
    alarm.low = in.real("low");
    alarm.rise = in.real("rise");
    alarm.riseValid = in.integer("riseValid");
    alarm.fall = in.real("fall");
    alarm.fallValid = in.integer("fallValid");
    alarm.exchange = in.real("exchange");
    alarm.exchangeValid = in.integer("exchangeValid");
    alarm.newsValid = in.integer("newsValid");
    alarm.decimal = in.integer("decimal");
    const base::Array *fired = in.array("firedOn");
    // The id must be positive, which matches the ids that add hands out from 1 upward.
    if (!in.ok || alarm.id <= 0 || !fired || fired->size() != AlarmConditionCount)
        return std::nullopt;
    for (size_t i = 0; i < AlarmConditionCount; ++i) {
        const int64_t *date = (*fired)[i].integer();
        if (!date)
            return std::nullopt;
        alarm.firedOn[i] = int32_t(*date);
    }
    return alarm;
}

std::optional<FiredAlarm> firedOf(const base::Value &value) {
    const base::Dict *dict = value.dict();
    if (!dict)
        return std::nullopt;
    Reader in{*dict};
    FiredAlarm fired;
    // Checked after reading, because condition is used as a 1-based index into firedOn.
    int32_t condition = in.integer("condition");
    fired.code = in.text("code");
    fired.name = in.text("name");
    fired.description = in.text("description");
    fired.date = in.integer("date");
    fired.time = in.integer("time");
    if (!in.ok || condition < 1 || condition > int32_t(AlarmConditionCount))
        return std::nullopt;
    fired.condition = AlarmCondition(condition);
    return fired;
}

// Logs a warning whether or not the file could be moved.
void setAside(const std::string &path) {
    std::optional<std::string> aside = base::FileManager::keepAside(path, DamagedSuffix);
    base::log(base::LogLevel::Warning, "alarm book: " + path + " does not read; " +
                                           (aside ? "kept aside as " + *aside : "cannot move it"));
}

// A threshold below 0 or not a number, which no figure can reach, as the -1 of one not set.
void unsetOddThresholds(Alarm &alarm) {
    // The !(x >= 0) test catches NaN as well as negatives.
    for (float *threshold : {&alarm.high, &alarm.low, &alarm.rise, &alarm.fall, &alarm.exchange})
        if (!(*threshold >= 0))
            *threshold = -1;
}

// Checks the alarms (all, or the one with that id) at the market's minute, adding a history row for
// each firing and ending the "一次" alarms that fired; answers whether any fired.
bool check(std::vector<Alarm> &alarms, std::vector<FiredAlarm> &history, FigureCache &cache,
           std::optional<int32_t> only = std::nullopt) {
    // With no alarms the history is not trimmed either.
    if (alarms.empty())
        return false;
    // Every firing in one run shares the market's date and minute.
    const int32_t date = cache.market().quotesDate(), time = cache.market().minuteTime();
    bool anyFired = false;
    std::vector<int32_t> ended;
    for (Alarm &alarm : alarms) {
        if (only && alarm.id != *only)
            continue;
        // Conditions that fired today are not looked at again today: an alarm without others costs
        // nothing, and the turnover is made only for one still to fire.
        auto pending = [&](AlarmCondition condition) {
            // firedOn is indexed by condition − 1; a condition is pending when it is set and has
            // not fired on this date.
            return alarm.threshold(condition) >= 0 && alarm.firedOn[size_t(condition) - 1] != date;
        };
        bool any = false;
        for (size_t i = 1; i <= AlarmConditionCount; ++i)
            any = any || pending(AlarmCondition(i));
        // Figures are looked up only for an alarm with something pending, and turnover only when
        // turnover is pending. An unlisted code or nothing pending skips the alarm.
        const Figures *figures = any ? cache.of(alarm.code, pending(AlarmCondition::Turnover)) : nullptr;
        if (!figures)
            continue;
        bool fired = false;
        for (size_t i = 0; i < AlarmConditionCount; ++i) {
            auto condition = AlarmCondition(i + 1);
            if (!pending(condition))
                continue;
            std::optional<std::string> what = firing(alarm, condition, *figures);
            if (!what)
                continue;
            // Stops the same condition from firing again on this date.
            alarm.firedOn[i] = date;
            fired = true;
            std::string text = alarm.name + "(" + alarm.code + ") " + dateTimeText(date, time) + " " + *what;
            history.push_back({condition, alarm.code, alarm.name, std::move(text), date, time});
        }
        // Ended alarms are collected by id and erased after the loop, since erasing during the
        // range-for would invalidate `alarm`.
        if (fired && !alarm.permanent())
            ended.push_back(alarm.id);
        anyFired = anyFired || fired;
    }
    std::erase_if(alarms, [&](const Alarm &alarm) {
        return std::find(ended.begin(), ended.end(), alarm.id) != ended.end();
    });
    // Drops the oldest rows from the front: with a cap of 100 and 103 rows, the first 3 go.
    if (history.size() > AlarmBook::MaxHistoryRows)
        history.erase(history.begin(), history.end() - std::ptrdiff_t(AlarmBook::MaxHistoryRows));
    return anyFired;
}

} // namespace

// Maps a condition to its field; any other value gives -1, the unset value.
float Alarm::threshold(AlarmCondition condition) const {
    switch (condition) {
    case AlarmCondition::PriceAbove:
        return high;
    case AlarmCondition::PriceBelow:
        return low;
    case AlarmCondition::DayRise:
        return rise;
    case AlarmCondition::DayFall:
        return fall;
    case AlarmCondition::Turnover:
        return exchange;
    }
    return -1;
}

std::string AlarmBook::fileName(const std::string &account) {
    // Letters, digits, "-" and "_" as they are, every other byte as %XX: no name can climb out of
    // the folder or pass for a hidden or temporary file.
    std::string name = "alarms-";
    // Each byte of a multi-byte character is escaped on its own. Because "%" is escaped too,
    // distinct accounts get distinct names, which readFile relies on when it matches a file's
    // owner to its name.
    for (unsigned char c : account) {
        if (std::isalnum(c) || c == '-' || c == '_')
            name += char(c);
        else
            name += base::str::format("%%%02X", unsigned(c));
    }
    return name + FileSuffix;
}

// On failure the folder is cleared so save stops writing, and the accounts in memory are left as
// they were. On success load replaces them.
bool AlarmBook::keepIn(const std::string &folder) {
    if (!base::FileManager::createDirectory(folder, true)) {
        folder_.reset();
        return false;
    }
    folder_ = folder;
    load();
    return true;
}

std::optional<std::pair<std::string, AlarmBook::Account>> AlarmBook::readFile(const std::string &path,
                                                                              const std::string &name) {
    std::optional<base::Value> read = base::PropertyList::read(path);
    const base::Dict *dict = read ? read->dict() : nullptr;
    if (!dict)
        return std::nullopt;
    Reader in{*dict};
    int32_t version = in.integer("version");
    std::string owner = in.text("account");
    Account made;
    made.lastAlarmID = in.integer("lastAlarmID");
    const base::Array *alarms = in.array("alarms");
    const base::Array *history = in.array("history");
    // The owner must map back to this file's name, so a file renamed or copied for another account
    // is refused.
    bool ok = in.ok && version == FileVersion && fileName(owner) == name;
    // alarms and history are dereferenced only while ok is true, and ok is false whenever either
    // array is missing.
    for (size_t i = 0; ok && i < alarms->size(); ++i) {
        std::optional<Alarm> alarm = alarmOf((*alarms)[i]);
        ok = alarm.has_value();
        if (ok)
            made.alarms.push_back(std::move(*alarm));
    }
    for (size_t i = 0; ok && i < history->size(); ++i) {
        std::optional<FiredAlarm> fired = firedOf((*history)[i]);
        ok = fired.has_value();
        if (ok)
            made.history.push_back(std::move(*fired));
    }
    if (!ok)
        return std::nullopt;
    return std::pair(owner, std::move(made));
}

// Checks the prefix and suffix only; readFile does the rest.
bool AlarmBook::isAccountFile(const std::string &name) {
    return name.starts_with("alarms-") && name.ends_with(FileSuffix);
}

// Files that do not read are set aside rather than kept, and their accounts start empty in memory.
void AlarmBook::load() {
    accounts_.clear();
    for (const std::string &name : base::FileManager::contents(*folder_)) {
        std::string path = base::Paths::join(*folder_, name);
        // A write stopped before its rename leaves its temporary: the file it stood for is whole.
        if (base::FileManager::atomicWriteTarget(name)) {
            base::FileManager::remove(path);
            continue;
        }
        if (!isAccountFile(name))
            continue;
        auto account = readFile(path, name);
        if (!account) {
            setAside(path);
            continue;
        }
        // The name check in readFile allows one file per owner, so no owner is loaded twice.
        auto &[owner, made] = *account;
        for (const Alarm &alarm : made.alarms)
            made.lastAlarmID = std::max(made.lastAlarmID, alarm.id);
        accounts_[owner] = std::move(made);
    }
}

// Reads the files without changing accounts_ and answers the latest moment any firing names.
MarketMoment AlarmBook::keptDay(const std::string &folder) {
    MarketMoment latest;
    for (const std::string &name : base::FileManager::contents(folder)) {
        std::string path = base::Paths::join(folder, name);
        auto account = isAccountFile(name) ? readFile(path, name) : std::nullopt;
        if (!account)
            continue;
        // What does not count, said once for the file: a date that is no trading day, or a time on a
        // trading day that no trading minute has (the lunch break, past the close).
        std::string refused;
        auto count = [&](int32_t date, std::optional<int32_t> time) {
            std::optional<int> minute = time ? MarketFixture::minuteAtTime(*time) : std::nullopt;
            if (!MarketFixture::isTradingDate(date))
                refused = "a firing on " + std::to_string(date) + ", no trading day";
            else if (time && !minute)
                refused =
                    "a firing at " + dateTimeText(date, *time) + ", a trading day but no trading minute";
            else
                latest = later(latest, {date, minute});
        };
        // A firedOn of 0 means the condition never fired; firedOn dates carry no time.
        for (const Alarm &alarm : account->second.alarms)
            for (int32_t day : alarm.firedOn)
                if (day != 0)
                    count(day, std::nullopt);
        for (const FiredAlarm &fired : account->second.history)
            count(fired.date, fired.time);
        // Only the last refusal in each file is reported.
        if (!refused.empty())
            std::fprintf(stderr, "alarm book: %s holds %s; it does not date the market\n", path.c_str(),
                         refused.c_str());
    }
    return latest;
}

void AlarmBook::save(const std::string &name) {
    if (!folder_)
        return;
    // operator[] makes an empty account if the name is new, and an empty file is then written for
    // it.
    const Account &account = accounts_[name];
    base::Array alarms, history;
    for (const Alarm &alarm : account.alarms)
        alarms.add(alarmDict(alarm));
    for (const FiredAlarm &fired : account.history)
        history.add(firedDict(fired));
    base::Dict file{{"version", FileVersion},
                    {"account", name},
                    {"lastAlarmID", account.lastAlarmID},
                    {"alarms", alarms},
                    {"history", history}};
    std::string path = base::Paths::join(*folder_, fileName(name));
    // Mode 0600 gives the owner alone read and write access.
    if (!base::PropertyList::write(file, path, 0600))
        base::log(base::LogLevel::Error, "alarm book: cannot write " + path);
}

std::vector<Alarm> AlarmBook::alarms(const std::string &account) const {
    auto it = accounts_.find(account);
    // Answers a copy; an unknown account gives an empty list.
    return it == accounts_.end() ? std::vector<Alarm>{} : it->second.alarms;
}

std::vector<FiredAlarm> AlarmBook::history(const std::string &account) const {
    auto it = accounts_.find(account);
    if (it == accounts_.end())
        return {};
    // Reversed, so the newest firing comes first.
    return {it->second.history.rbegin(), it->second.history.rend()};
}

bool AlarmBook::has(const std::string &account, int32_t id) const {
    auto it = accounts_.find(account);
    return it != accounts_.end() && std::any_of(it->second.alarms.begin(), it->second.alarms.end(),
                                                [id](const Alarm &alarm) { return alarm.id == id; });
}

// Takes the next id, clears firedOn, and checks only the new alarm so it can fire at once. If it
// fires and is not permanent it is removed again before this returns the id.
int32_t AlarmBook::add(const std::string &name, Alarm alarm, const MarketFixture &market) {
    unsetOddThresholds(alarm);
    Account &account = accounts_[name];
    alarm.id = ++account.lastAlarmID;
    alarm.firedOn = {};
    account.alarms.push_back(std::move(alarm));
    // Read before check, which may erase the alarm and shift the vector.
    int32_t id = account.alarms.back().id;
    FigureCache figures(market);
    check(account.alarms, account.history, figures, id);
    save(name);
    return id;
}

bool AlarmBook::modify(const std::string &name, Alarm alarm, const MarketFixture &market) {
    auto found = accounts_.find(name);
    if (found == accounts_.end())
        return false;
    Account &account = found->second;
    auto it = std::find_if(account.alarms.begin(), account.alarms.end(),
                           [&](const Alarm &kept) { return kept.id == alarm.id; });
    if (it == account.alarms.end())
        return false;
    unsetOddThresholds(alarm);
    // A condition keeps its fired date only when the code and its threshold are unchanged;
    // otherwise it may fire again today.
    for (size_t i = 0; i < AlarmConditionCount; ++i) {
        auto condition = AlarmCondition(i + 1);
        bool same = alarm.code == it->code && alarm.threshold(condition) == it->threshold(condition);
        alarm.firedOn[i] = same ? it->firedOn[i] : 0;
    }
    *it = std::move(alarm);
    FigureCache figures(market);
    check(account.alarms, account.history, figures, it->id);
    save(name);
    return true;
}

// All-or-nothing: one unknown id, or an unknown account, returns false with nothing removed. An
// empty list succeeds without writing.
bool AlarmBook::remove(const std::string &name, const std::vector<int32_t> &ids) {
    for (int32_t id : ids)
        if (!has(name, id))
            return false;
    if (ids.empty())
        return true;
    std::vector<Alarm> &alarms = accounts_[name].alarms;
    std::erase_if(
        alarms, [&](const Alarm &alarm) { return std::find(ids.begin(), ids.end(), alarm.id) != ids.end(); });
    save(name);
    return true;
}

void AlarmBook::watch(const MarketFixture &market) {
    // One security's figures serve every alarm on it.
    FigureCache figures(market);
    // Only accounts where something fired are written.
    for (auto &[name, account] : accounts_)
        if (check(account.alarms, account.history, figures))
            save(name);
}

// True when any account still has an alarm.
bool AlarmBook::watching() const {
    return std::any_of(accounts_.begin(), accounts_.end(),
                       [](const auto &account) { return !account.second.alarms.empty(); });
}

} // namespace peers
