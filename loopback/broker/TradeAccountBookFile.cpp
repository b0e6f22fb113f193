/*
 * Saves and restores a TradeAccountBook as a property-list file. account() turns the book's
 * counters, funds, bank balances, holdings and kept lists into one dictionary, and readAccount
 * checks every field strictly, changing the book's members only once the whole file has passed.
 * keepIn binds the book to a path, clears leftover write temporaries, then reads the file or sets
 * a damaged one aside, and writes. keep rewrites the whole file after a change, while keepMinute
 * appends the market minute to a side log between those writes; keep deletes that log once a full
 * write succeeds, and keptDay and keepIn take the later of the two minutes.
 */
#include "loopback/broker/TradeAccountBook.h"

#include "loopback/broker/TradeBookFields.h"

#include "base/FileManager.h"
#include "base/InputStream.h"
#include "base/Paths.h"
#include "base/PropertyList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace peers {

using namespace bookfields;

namespace {

// The only version account() writes and readAccount accepts; any other value makes readAccount
// return false.
constexpr int kFileVersion = 1;
constexpr const char *kDamagedSuffix = ".damaged";
// Side log beside the book: one "yyyyMMdd minute" line per keepMinute call.
constexpr const char *kMinutesSuffix = ".minutes";
// Beyond any account's money (in cents) or shares: a larger figure is a damaged file.
constexpr int64_t kMostCents = 1'000'000'000'000'000;
// Default longest digit run that digits() accepts.
constexpr int kMostDigits = 12;

// True when text is only ASCII digits and its length lies within [least, most]: "0123" passes,
// "12a" fails, and "" fails with the default least of 1.
bool digits(const std::string &text, size_t least = 1, size_t most = kMostDigits) {
    return text.size() >= least && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// yyyyMMdd.
bool isDate(const std::string &text) {
    // Exactly eight digits, so the stoi calls below see no sign or stray characters.
    if (!digits(text, 8, 8))
        return false;
    // Only ranges are checked, not the calendar: "20240231" passes here.
    int month = std::stoi(text.substr(4, 2)), day = std::stoi(text.substr(6, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The book's day: a trading date, written as yyyyMMdd. The writer holds its day to this rule too, so
// that it never writes a book its reader sets aside.
bool isDay(const std::string &text) {
    return isDate(text) && MarketFixture::isTradingDate(std::stoi(text));
}

// HH:mm:ss.
bool isTime(const std::string &text) {
    // Fixed shape, e.g. "09:30:00"; each pair is checked as digits before stoi, and "24:00:00"
    // fails.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    std::string hh = text.substr(0, 2), mm = text.substr(3, 2), ss = text.substr(6, 2);
    return digits(hh) && digits(mm) && digits(ss) && std::stoi(hh) < 24 && std::stoi(mm) < 60 &&
           std::stoi(ss) < 60;
}

// A decimal amount as the rows write prices and money: "8.61", "100000.00", "12"; above 0 when
// `positive`.
bool isAmount(const std::string &text, bool positive) {
    // whole is everything before the first dot (all of text when there is none): "8." fails on its
    // empty fraction, ".5" on its empty whole, and "1.2.3" because its fraction "2.3" holds a dot.
    size_t dot = text.find('.');
    std::string whole = text.substr(0, dot), fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (!digits(whole) || (dot != std::string::npos && !digits(fraction, 1, 6)))
        return false;
    // "0.00" passes as Money but fails as Price.
    return !positive || std::strtod(text.c_str(), nullptr) > 0;
}

// At most nine digits keeps stol in range; "0" fails.
bool isCount(const std::string &text) {
    return digits(text, 1, 9) && std::stol(text) > 0;
}

// What a field of a kept row must hold.
enum class Kind { Text, Code, Count, Price, Money, Date, Time, Side, Exchange, State };

// Side accepts only "0" or "1", Exchange only "1" or "2", and State only the three order states.
bool fits(Kind kind, const std::string &text) {
    switch (kind) {
    case Kind::Text:
        return !text.empty();
    case Kind::Code:
        return digits(text, 1, 8);
    case Kind::Count:
        return isCount(text);
    case Kind::Price:
        return isAmount(text, true);
    case Kind::Money:
        return isAmount(text, false);
    case Kind::Date:
        return isDate(text);
    case Kind::Time:
        return isTime(text);
    case Kind::Side:
        return text == "0" || text == "1";
    case Kind::Exchange:
        return text == "1" || text == "2";
    case Kind::State:
        return text == TradeAccountBook::kReported || text == kFilled || text == TradeAccountBook::kCancelled;
    }
    return false;
}

using Fields = std::vector<std::pair<int, Kind>>;
// Tags every order row must carry, each with the Kind its text must fit; a row may hold other
// tags, which are kept but not checked.
const Fields kOrderFields = {{1003, Kind::Exchange},
                             {1019, Kind::Text},
                             {1026, Kind::Side},
                             {1036, Kind::Code},
                             {1040, Kind::Count},
                             {1041, Kind::Price},
                             {1042, Kind::Text},
                             {TradeAccountBook::kOrderState, Kind::State},
                             {TradeAccountBook::kOrderDate, Kind::Date},
                             {TradeAccountBook::kOrderTime, Kind::Time}};
// A deal row needs every order tag plus the deal date and time.
const Fields kDealFields = [] {
    Fields fields = kOrderFields;
    fields.insert(fields.end(),
                  {{TradeAccountBook::kDealDate, Kind::Date}, {TradeAccountBook::kDealTime, Kind::Time}});
    return fields;
}();
const Fields kTransferFields = {{1028, Kind::Code},
                                {TradeAccountBook::kDealDate, Kind::Date},
                                {TradeAccountBook::kDealTime, Kind::Time},
                                {1186, Kind::Text},
                                {1192, Kind::Money},
                                {1193, Kind::Side}};

// The lists the file keeps, under their names, with the fields each row must hold.
struct KeptList {
    // funcID keys lists_, name is the list's key in the file, and fields refers to one of the
    // static tables above.
    int funcID;
    const char *name;
    const Fields &fields;
};
// account() writes and readAccount reads the lists in this order, from this one table.
const KeptList kKeptLists[] = {{kTodayOrders, "orders", kOrderFields},
                               {kPastOrders, "pastOrders", kOrderFields},
                               {kTodayDeals, "deals", kDealFields},
                               {kPastDeals, "pastDeals", kDealFields},
                               {kTransfers, "transfers", kTransferFields}};

// Strict reading: a field missing or of another type, or a value out of its range, marks the whole
// file unreadable.
struct Reader {
    // Each accessor ANDs its own check into ok, so once false it stays false, later calls return
    // null or empty defaults, and callers test ok once at the end.
    bool ok = true;

    const base::Value *field(const base::Dict &dict, const char *key) {
        const base::Value *value = dict.find(key);
        ok = ok && value;
        return value;
    }
    // The value must be an integer in [0, most]; on any failure the result is 0. A most of
    // INT32_MAX lets the caller cast to int without loss.
    int64_t integer(const base::Value *value, int64_t most = kMostCents) {
        const int64_t *number = value ? value->integer() : nullptr;
        ok = ok && number && *number >= 0 && *number <= most;
        return ok ? *number : 0;
    }
    std::string text(const base::Value *value) {
        const std::string *string = value ? value->string() : nullptr;
        ok = ok && string;
        return ok ? *string : std::string();
    }
    const base::Dict *dict(const base::Value *value) {
        const base::Dict *dict = value ? value->dict() : nullptr;
        ok = ok && dict;
        return dict;
    }
    const base::Array *array(const base::Value *value) {
        const base::Array *array = value ? value->array() : nullptr;
        ok = ok && array;
        return array;
    }
    // A dictionary of whole numbers (0 and above) under digit keys.
    template <class Key>
    std::map<Key, long> amounts(const base::Value *value, Key (*key)(const std::string &)) {
        std::map<Key, long> out;
        const base::Dict *entries = dict(value);
        // Testing ok first stops the loop at the first bad entry and keeps a failed dict() from
        // being dereferenced.
        for (size_t i = 0; ok && i < entries->entries().size(); ++i) {
            const auto &[name, amount] = entries->entries()[i];
            // Keys must be 1 to 8 digits, bank names included. Keys "01" and "1" both map to
            // currency 1, and the later entry wins.
            ok = digits(name, 1, 8);
            if (ok)
                out[key(name)] = long(integer(&amount));
        }
        return out;
    }
    // Every entry must be a digit tag of up to six digits holding a string; afterwards each tag in
    // needs must be present and fit its Kind.
    std::map<int, std::string> row(const base::Value &value, const Fields &needs) {
        std::map<int, std::string> out;
        const base::Dict *fields = dict(&value);
        for (size_t i = 0; ok && i < fields->entries().size(); ++i) {
            const auto &[tag, text] = fields->entries()[i];
            ok = digits(tag, 1, 6) && text.string();
            if (ok)
                out[std::stoi(tag)] = *text.string();
        }
        for (const auto &[tag, kind] : needs)
            ok = ok && out.count(tag) && fits(kind, out.at(tag));
        return out;
    }
};

// Safe for stoi, since amounts() only passes names of 1 to 8 digits.
int currencyKey(const std::string &name) {
    return std::stoi(name);
}

std::string bankKey(const std::string &name) {
    return name;
}

// A write stopped before its rename leaves its temporary beside the file: the file it stood for is
// whole, and the temporary goes.
void clearTemporaries(const std::string &path) {
    // Lists the folder ("." when path has none) and removes each entry that atomicWriteTarget maps
    // to this file's name.
    std::filesystem::path file(path);
    std::string folder = file.parent_path().string();
    for (const std::string &name : base::FileManager::contents(folder.empty() ? "." : folder))
        if (base::FileManager::atomicWriteTarget(name) == file.filename().string())
            base::FileManager::remove(base::Paths::join(folder, name));
}

} // namespace

// Currencies are written as decimal keys, so currency 0 becomes "0"; own holdings go under
// ownHolder(code) and the others under their stored holder.
base::Value TradeAccountBook::account() const {
    base::Dict funds, banks;
    for (const auto &[currency, cents] : funds_)
        funds.set(std::to_string(currency), cents);
    for (const auto &[bank, cents] : banks_)
        banks.set(bank, cents);
    base::Array holdings;
    auto addHolding = [&](const std::string &holder, const std::string &code, const Holding &held) {
        holdings.add(base::Dict{{"holder", holder},
                                {"code", code},
                                {"name", held.name},
                                {"volume", held.volume},
                                {"frozen", held.frozen},
                                {"paidThousandths", held.paidThousandths},
                                // The average as books kept before the whole cost have it, so that
                                // their readers read this one too.
                                {"costThousandths", costThousandths(code, held)},
                                {"boughtToday", held.boughtToday}});
    };
    for (const auto &[code, held] : holdings_)
        addHolding(ownHolder(code), code, held);
    for (const auto &[key, held] : heldElsewhere_)
        addHolding(key.first, key.second, held);
    base::Dict file{{"version", kFileVersion},   {"day", today_},  {"nextOrder", nextOrder_},
                    {"nextSerial", nextSerial_}, {"funds", funds}, {"banks", banks},
                    {"holdings", holdings}};
    // Written only when known; readAccount reads a missing minute as unknown.
    if (minute_)
        file.set("minute", *minute_);
    // Every kept list is written, as an empty array when lists_ has none for its funcID, so
    // readAccount always finds each key.
    for (const KeptList &kept : kKeptLists) {
        base::Array rows;
        auto found = lists_.find(kept.funcID);
        for (const Row &row : found == lists_.end() ? std::vector<Row>{} : found->second) {
            base::Dict fields;
            for (const auto &[tag, text] : row)
                fields.set(std::to_string(tag), text);
            rows.add(fields);
        }
        file.set(kept.name, rows);
    }
    return file;
}

// Reads into locals and assigns members only after every check passes, so a false return leaves
// the book unchanged.
bool TradeAccountBook::readAccount(const base::Value &value) {
    Reader in;
    const base::Dict *file = in.dict(&value);
    if (!file)
        return false;
    int64_t version = in.integer(in.field(*file, "version"));
    std::string day = in.text(in.field(*file, "day"));
    int nextOrder = int(in.integer(in.field(*file, "nextOrder"), INT32_MAX));
    int nextSerial = int(in.integer(in.field(*file, "nextSerial"), INT32_MAX));
    std::map<int, long> funds = in.amounts(in.field(*file, "funds"), currencyKey);
    std::map<std::string, long> banks = in.amounts(in.field(*file, "banks"), bankKey);
    // A file written before minutes were kept has none: its minute is not known.
    std::optional<int> minute;
    if (const base::Value *kept = file->find("minute"))
        minute = int(in.integer(kept, MarketFixture::CloseMinute));
    // Funds must include currency 0.
    if (!in.ok || version != kFileVersion || !isDay(day) || !funds.count(0))
        return false;

    std::map<std::string, Holding> own;
    std::map<std::pair<std::string, std::string>, Holding> elsewhere;
    // A missing holdings array sets ok to false, so the loop never dereferences null.
    const base::Array *holdings = in.array(in.field(*file, "holdings"));
    for (size_t i = 0; in.ok && i < holdings->size(); ++i) {
        const base::Dict *entry = in.dict(&(*holdings)[i]);
        // ok is already false here.
        if (!entry)
            break;
        std::string holder = in.text(in.field(*entry, "holder")), code = in.text(in.field(*entry, "code"));
        Holding held;
        held.name = in.text(in.field(*entry, "name"));
        held.volume = long(in.integer(in.field(*entry, "volume")));
        held.frozen = long(in.integer(in.field(*entry, "frozen")));
        // A book kept before the whole cost has the average a share, in thousandths or, kept before
        // those, in cents.
        if (const base::Value *kept = entry->find("paidThousandths")) {
            held.paidThousandths = long(in.integer(kept));
        } else {
            const base::Value *thousandths = entry->find("costThousandths");
            __int128 average =
                thousandths ? in.integer(thousandths) : __int128(in.integer(in.field(*entry, "cost"))) * 10;
            __int128 paid = average * held.volume;
            // The product is taken in __int128 so it cannot overflow before this bound rejects it.
            in.ok = in.ok && paid <= kMostCents;
            held.paidThousandths = long(paid);
        }
        held.boughtToday = long(in.integer(in.field(*entry, "boughtToday")));
        // Any of the account's own codes is its own: a book kept earlier holds a Shenzhen fund's
        // shares under the Shanghai code.
        bool fresh = isOwnHolder(holder) ? own.emplace(code, held).second
                                         : elsewhere.emplace(std::pair(holder, code), held).second;
        // The holder must be non-empty, the code 1 to 8 digits, and sellable() must not be
        // negative.
        in.ok = in.ok && fresh && !holder.empty() && fits(Kind::Code, code) && held.sellable() >= 0;
    }

    std::map<int, std::vector<Row>> lists;
    for (const KeptList &kept : kKeptLists) {
        const base::Array *rows = in.array(in.field(*file, kept.name));
        std::vector<Row> &list = lists[kept.funcID];
        for (size_t i = 0; in.ok && i < rows->size(); ++i) {
            Row row = in.row((*rows)[i], kept.fields);
            // Only today's orders can still be open.
            in.ok = in.ok && (kept.funcID == kTodayOrders || kept.funcID == kTransfers ||
                              row.at(kOrderState) != kReported);
            list.push_back(std::move(row));
        }
    }
    if (!in.ok)
        return false;
    today_ = day;
    minute_ = minute;
    nextOrder_ = nextOrder;
    nextSerial_ = nextSerial;
    funds_ = std::move(funds);
    banks_ = std::move(banks);
    holdings_ = std::move(own);
    heldElsewhere_ = std::move(elsewhere);
    // Only the kept lists are replaced; entries of lists_ under other funcIDs stay as they were.
    for (auto &[funcID, rows] : lists)
        lists_[funcID] = std::move(rows);
    return true;
}

bool TradeAccountBook::keep() {
    // A book with no path is never written and counts as kept.
    if (!path_)
        return true;
    if (untouchable_)
        return false;
    // Same day rule as the reader, so no file is written that readAccount would refuse.
    if (!isDay(today_)) {
        std::fprintf(stderr, "trade account book: its day %s is no trading day; %s is not written\n",
                     today_.c_str(), path_->c_str());
        unkept_ = true;
        return false;
    }
    // The market's minute, when it stands on the book's day, is the latest the book has seen there.
    if (market_ && std::to_string(market_->quotesDate()) == today_)
        minute_ = std::max(minute_.value_or(0), market_->minute());
    // The whole account is rewritten with mode 0600; unkept_ records whether the last write
    // failed.
    unkept_ = !base::PropertyList::write(account(), *path_, 0600);
    sayWhetherWritten(!unkept_);
    // The log is removed only after a successful write, since only then does the file hold the
    // minute.
    if (!unkept_)
        base::FileManager::remove(*path_ + kMinutesSuffix);
    return !unkept_;
}

void TradeAccountBook::sayWhetherWritten(bool written) {
    // Prints only on a change: the first failure after success, and the first success after
    // failures. Repeated failures stay quiet.
    if (written != writeFailing_)
        return;
    writeFailing_ = !written;
    if (written)
        std::fprintf(stderr, "trade account book: %s is written again\n", path_->c_str());
    else
        std::fprintf(stderr,
                     "trade account book: cannot write %s; the account stands as before on disk, and "
                     "changes are refused until it can be written\n",
                     path_->c_str());
}

// Dereferences market_ without a check, so it must be set whenever a path is.
bool TradeAccountBook::keepMinute() {
    if (!path_)
        return true;
    if (untouchable_ || !isDay(today_))
        return false;
    // Unlike keep(), this takes the market's minute even when it is lower than minute_.
    minute_ = market_->minute();
    // Not synced: a minute lost with the machine leaves the market at the book's last change, never
    // behind what the book records.
    std::string line = today_ + " " + std::to_string(*minute_) + "\n";
    base::Ref<base::OutputStream> minutes = base::OutputStream::toFile(*path_ + kMinutesSuffix, true);
    // True only when the file opens and the whole line is written.
    return minutes->open() &&
           minutes->write(reinterpret_cast<const uint8_t *>(line.data()), line.size()) == long(line.size());
}

// A missing log gives an empty stream and nullopt. Only lines for day count, and the highest
// minute wins.
std::optional<int> TradeAccountBook::loggedMinute(const std::string &path, const std::string &day) {
    std::optional<base::Data> read = base::FileManager::read(path + kMinutesSuffix);
    std::istringstream lines(read ? read->toString() : std::string());
    std::optional<int> latest;
    for (std::string line; std::getline(lines, line);) {
        // getline sets eof only when a line has no trailing newline, so a half-written last line
        // is skipped.
        if (lines.eof())
            break; // no newline: cut short
        // For day "20240105", the line "20240105 571" yields "571"; min() keeps substr from
        // throwing on short lines.
        std::string minute = line.substr(std::min(line.size(), day.size() + 1));
        if (line.rfind(day + " ", 0) == 0 && digits(minute, 1, 3) &&
            std::stoi(minute) <= MarketFixture::CloseMinute)
            latest = std::max(latest.value_or(0), std::stoi(minute));
    }
    return latest;
}

// Reads only the day and minute, without the full checks of readAccount. An unreadable file or a
// non-trading day gives an empty MarketMoment.
MarketMoment TradeAccountBook::keptDay(const std::string &path) {
    std::optional<base::Value> read = base::PropertyList::read(path);
    const base::Dict *file = read ? read->dict() : nullptr;
    const base::Value *day = file ? file->find("day") : nullptr;
    const std::string *text = day ? day->string() : nullptr;
    if (!text || !isDay(*text))
        return {};
    const base::Value *kept = file->find("minute");
    const int64_t *minute = kept ? kept->integer() : nullptr;
    MarketMoment moment{std::stoi(*text), std::nullopt};
    // An out-of-range minute in the file is ignored here, not fatal.
    if (minute && *minute >= 0 && *minute <= MarketFixture::CloseMinute)
        moment.minute = int(*minute);
    if (std::optional<int> logged = loggedMinute(path, *text))
        moment.minute = std::max(moment.minute.value_or(0), *logged);
    return moment;
}

void TradeAccountBook::keepIn(const std::string &path) {
    path_ = path;
    std::string folder = std::filesystem::path(path).parent_path().string();
    // Creates missing parent folders; the true argument is passed to createDirectory.
    if (!folder.empty())
        base::FileManager::createDirectory(folder, true);
    // Runs before reading, so only whole files are read.
    clearTemporaries(path);
    if (base::FileManager::exists(path)) {
        std::optional<base::Value> read = base::PropertyList::read(path);
        if (read && readAccount(*read)) {
            if (std::optional<int> logged = loggedMinute(path, today_))
                minute_ = std::max(minute_.value_or(0), *logged);
            // The market's day moved on while the gateway was down (or started afresh on another
            // date): the book's day ends now, once, and the book records the market's. A market
            // behind the book's day never turns it back.
            if (market_ && std::to_string(market_->quotesDate()) > today_) {
                endDay();
                keep();
            }
            return;
        }
        // If the file cannot be moved aside, untouchable_ makes keep and keepMinute refuse to
        // write, so the file is never overwritten.
        std::optional<std::string> aside = base::FileManager::keepAside(path, kDamagedSuffix);
        if (!aside) {
            std::fprintf(stderr,
                         "trade account book: %s does not read and cannot be moved aside; it is left as it "
                         "is, and orders, cancels and transfers are refused\n",
                         path.c_str());
            untouchable_ = true;
            return;
        }
        std::fprintf(stderr,
                     "trade account book: %s does not read; kept aside as %s; a fresh account opens\n",
                     path.c_str(), aside->c_str());
    }
    // Reached when no file existed or a damaged one was set aside: writes the book's current state
    // as a fresh file.
    keep();
}

} // namespace peers
