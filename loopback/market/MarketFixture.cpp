#include "loopback/market/MarketFixture.h"

#include "loopback/market/CivilDate.h"
#include "loopback/market/DayRecord.h"
#include "loopback/market/MarketModel.h"
#include "loopback/market/MemberHistory.h"

#include "DataBase/ComAPI.h"
#include "base/Str.h"
#include "crypto/Crypto.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace peers {

namespace {

// market, code, name, pinyin, type, previous close
const Security RealSecurities[] = {
    {"SH", "000001", "上证指数", "SZZS", 0, 2, 215632}, {"SH", "000016", "上证50", "SZ50", 0, 2, 175418},
    {"SH", "000300", "沪深300", "HS300", 0, 2, 234587}, {"SH", "600000", "浦发银行", "PFYH", 1, 2, 821},
    {"SH", "600009", "上海机场", "SHJC", 1, 2, 1352},   {"SH", "600016", "民生银行", "MSYH", 1, 2, 612},
    {"SH", "600028", "中国石化", "ZGSH", 1, 2, 465},    {"SH", "600030", "中信证券", "ZXZQ", 1, 2, 1187},
    {"SH", "600036", "招商银行", "ZSYH", 1, 2, 1163},   {"SH", "600050", "中国联通", "ZGLT", 1, 2, 398},
    {"SH", "600104", "上汽集团", "SQJT", 1, 2, 1436},   {"SH", "600276", "恒瑞医药", "HRYY", 1, 2, 3218},
    {"SH", "600519", "贵州茅台", "GZMT", 1, 2, 21345},  {"SH", "600585", "海螺水泥", "HLSN", 1, 2, 1795},
    {"SH", "600887", "伊利股份", "YLGF", 1, 2, 2563},   {"SH", "601006", "大秦铁路", "DQTL", 1, 2, 702},
    {"SH", "601088", "中国神华", "ZGSH", 1, 2, 2446},   {"SH", "601288", "农业银行", "NYYH", 1, 2, 263},
    {"SH", "601318", "中国平安", "ZGPA", 1, 2, 4175},   {"SH", "601398", "工商银行", "GSYH", 1, 2, 404},
    {"SH", "601857", "中国石油", "ZGSY", 1, 2, 903},    {"SH", "601939", "建设银行", "JSYH", 1, 2, 438},
    {"SH", "601988", "中国银行", "ZGYH", 1, 2, 278},    {"SZ", "399001", "深证成指", "SZCZ", 0, 2, 862745},
    {"SZ", "399006", "创业板指", "CYBZ", 0, 2, 69218},  {"SZ", "000001", "平安银行", "PAYH", 1, 2, 1452},
    {"SZ", "000002", "万科A", "WKA", 1, 2, 905},        {"SZ", "000063", "中兴通讯", "ZXTX", 1, 2, 823},
    {"SZ", "000333", "美的集团", "MDJT", 1, 2, 2618},   {"SZ", "000568", "泸州老窖", "LZLJ", 1, 2, 3187},
    {"SZ", "000651", "格力电器", "GLDQ", 1, 2, 2492},   {"SZ", "000725", "京东方A", "JDFA", 1, 2, 198},
    {"SZ", "000858", "五粮液", "WLY", 1, 2, 2759},      {"SZ", "002415", "海康威视", "HKWS", 1, 2, 2681},
    {"SZ", "002594", "比亚迪", "BYD", 1, 2, 2534},      {"SZ", "300059", "东方财富", "DFCF", 1, 2, 712},
};

// How far a security's made-up prices stray from its base price, in parts of it: a bond's a
// fifth of a percent either way, another's 5 %.
int32_t strayDivisor(const Security &security) {
    return security.type == MarketFixture::BondType ? 500 : 20;
}

// A price within a stray either side of the security's base price.
int32_t around(const Security &security, uint32_t noise) {
    int32_t base = security.closePrice;
    int32_t span = std::max(2 * base / strayDivisor(security), 2);
    return std::max(base + int32_t(noise % uint32_t(span)) - span / 2, 1);
}

bool isWeekday(std::chrono::sys_days days) {
    std::chrono::weekday day{days};
    return day != std::chrono::Saturday && day != std::chrono::Sunday;
}

int32_t weekdayBefore(int32_t date) {
    std::chrono::sys_days day = toDays(date) - std::chrono::days(1);
    while (!isWeekday(day))
        day -= std::chrono::days(1);
    return toDate(day);
}

} // namespace

bool MarketFixture::isTradingDate(int32_t date) {
    std::chrono::year_month_day day{std::chrono::year(date / 10000),
                                    std::chrono::month(unsigned(date / 100 % 100)),
                                    std::chrono::day(unsigned(date % 100))};
    return date >= 19900101 && date <= 99991231 && day.ok() && isWeekday(day);
}

int32_t MarketFixture::weekdayAfter(int32_t date) {
    std::chrono::sys_days day = toDays(date) + std::chrono::days(1);
    while (!isWeekday(day))
        day += std::chrono::days(1);
    return toDate(day);
}

namespace {

// The close made up for a day before any ex-rights event: within a stray either side of the
// security's base price.
int32_t madeClose(const Security &security, int32_t date) {
    return around(security, MarketFixture::noise(security.fullCode(), date) >> 8);
}

// A day's close before any event: the made-up one, or the base price where the made-up one passes
// the limits of the day before's made-up close. The base price lies within the limits of any made-up
// close, so each close lies within the limits of the one before, whichever of the two that was.
int32_t closeOf(const Security &security, int32_t date) {
    if (MarketFixture::isFund(security))
        return MarketFixture::fundDay(security, date).value;
    if (MarketModel::draws(security))
        return MarketModel::close(security, date);
    int32_t made = madeClose(security, date);
    MarketFixture::PriceLimits limits = MarketFixture::limitsOf(madeClose(security, weekdayBefore(date)));
    return made >= limits.down && made <= limits.up ? made : security.closePrice;
}

// A price as it stood before the events after `date`: each later event is undone, newest first.
int32_t beforeEvents(const Security &security, int32_t date, int32_t price) {
    std::vector<ExrightEvent> events = MarketFixture::exrights(security);
    double p = price;
    double unit = std::pow(10.0, security.decimal) / 10000;
    for (auto it = events.rbegin(); it != events.rend() && it->date > date; ++it)
        p = p * (1 + (it->give + it->pei) / 10000.0) +
            (it->profit - double(it->peiPrice) * it->pei / 10000) * unit;
    return int32_t(std::lround(p));
}

// Whether ex-rights events after a date change the prices its day shows.
bool adjustedOn(const Security &security, int32_t date) {
    return !MarketFixture::exrights(security).empty() && beforeEvents(security, date, 1000000) != 1000000;
}

// A price the model drew for a day as the day's candles show it: before an ex-rights event with its
// gap, within the limits of the day before's close as they show it (but the close, which lies
// within them already).
int32_t adjusted(const Security &security, int32_t date, int32_t price, bool close) {
    price = beforeEvents(security, date, price);
    if (close)
        return price;
    MarketFixture::PriceLimits limits =
        MarketFixture::limitsOf(beforeEvents(security, date, closeOf(security, weekdayBefore(date))));
    return std::clamp(price, limits.down, limits.up);
}

// A sum as a 32-bit wire field carries it: at its bound beyond.
int32_t toWire(int64_t sum) {
    return int32_t(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

// An index's trades as its members make them: their volumes and money added up, its own last
// trade.
TradeTotals withMembers(const TradeTotals &own, TradeTotals members) {
    members.lastVolume = own.lastVolume;
    members.lastPrice = own.lastPrice;
    return members;
}

} // namespace

// What a market adds up of its members as it moves, shared by its copies: the minutes of the quotes
// date so far, those of the days before it that minute candles are kept for, and each index's and
// board's closing sums of those days (and of the quotes date) that it stood at the close of.
struct MarketFixture::MemberSums {
    std::mutex mutex;
    MemberMinutes minutes;
    std::map<std::pair<int32_t, std::string>, std::vector<TradedSum>> past; // by date and full code
    std::unordered_map<int32_t, std::shared_ptr<const MemberTotals>> closes;
};

uint32_t MarketFixture::noise(std::string_view text, int32_t salt) {
    uint32_t hash = crypto::crc32(text.data(), text.size(), uint32_t(salt));
    hash ^= hash >> 16;
    hash *= 0x7feb352d;
    hash ^= hash >> 15;
    return hash;
}

int32_t MarketFixture::priceScale(int decimal) {
    int32_t scale = 1;
    for (int i = 0; i < decimal; ++i)
        scale *= 10;
    return scale;
}

int32_t MarketFixture::lotShares(const Security &security) {
    return security.type == BondType ? 10 : 100;
}

int32_t MarketFixture::contractMultiplier(const Security &security) {
    return security.type == FutureType ? 300 : 0;
}

Candle MarketFixture::dayCandle(const Security &security, int32_t date) {
    Candle candle = drawnDayCandle(security, date);
    // A share's day trades what its record of trades adds up to.
    if (DayTrades::tradesAmount(security))
        candle.amount = DayRecords::summary(security, candle).amount;
    return candle;
}

Candle MarketFixture::drawnDayCandle(const Security &security, int32_t date, bool wholeRange) {
    uint32_t noise = MarketFixture::noise(security.fullCode(), date);
    Candle candle;
    candle.time = date;
    if (isFund(security)) {
        // Bought and redeemed at the day's net value, not traded.
        candle.open = candle.high = candle.low = candle.close = closeOf(security, date);
        return candle;
    }
    if (MarketModel::draws(security)) {
        ModelDay::Range range = wholeRange ? ModelDay::range(security, date) : ModelDay::ends(security, date);
        if (adjustedOn(security, date))
            range = {adjusted(security, date, range.open, false), adjusted(security, date, range.high, false),
                     adjusted(security, date, range.low, false), adjusted(security, date, range.close, true)};
        candle.open = range.open;
        candle.close = range.close;
        candle.high = std::max(range.high, range.close);
        candle.low = std::min(range.low, range.close);
    } else {
        PriceLimits limits = limitsOf(beforeEvents(security, date, closeOf(security, weekdayBefore(date))));
        candle.open =
            std::clamp(beforeEvents(security, date, around(security, noise)), limits.down, limits.up);
        candle.close = beforeEvents(security, date, closeOf(security, date));
        int32_t top = std::max(candle.open, candle.close), bottom = std::min(candle.open, candle.close);
        // The day's range reaches up to half a stray beyond the open and the close on either side (a
        // few ticks at least), as far as the limits let it.
        int32_t reach = top / (2 * strayDivisor(security)), ticks = std::min(reach, 6);
        candle.high =
            std::min(top + int32_t(noise % uint32_t(ticks + 1)) + reach * int32_t(noise >> 20 & 15) / 15,
                     std::max(limits.up, top));
        candle.low = std::max(
            {bottom - int32_t(noise % uint32_t(ticks / 2 + 2)) - reach * int32_t(noise >> 24 & 15) / 15,
             std::min(limits.down, bottom), 1});
    }
    // An index or a board trades what its members do (amounts are in 万).
    if (std::optional<MarketModel::MemberDay> members = MarketModel::memberDay(security, date)) {
        candle.volume = toWire(members->volume);
        candle.amount = toWire(members->amount);
        return candle;
    }
    // In 万: 元 of 手 of a hundred shares at a price of two decimals, or of a future's contracts at its
    // multiplier a point.
    candle.volume = dayVolume(security, date);
    int64_t paid = int64_t(candle.volume) * candle.close;
    if (security.type == FutureType)
        paid = paid * contractMultiplier(security) / priceScale(security.decimal);
    candle.amount = int32_t(paid / 10000 + 1);
    return candle;
}

int32_t MarketFixture::dayVolume(const Security &security, int32_t date) {
    if (isFund(security))
        return 0;
    if (std::optional<int32_t> volume = MarketModel::dayVolume(security, date))
        return *volume;
    if (std::optional<MarketModel::MemberDay> members = MarketModel::memberDay(security, date))
        return toWire(members->volume);
    return int32_t(10000 + MarketFixture::noise(security.fullCode(), date) % 90000);
}

int32_t MarketFixture::tradedPrice(const Security &security, int32_t date, int32_t price) {
    return beforeEvents(security, date, price);
}

MarketFixture::PriceLimits MarketFixture::limitsOf(int32_t previousClose) {
    // 昨收 × 1.1 and × 0.9, rounded half up to the price's tick (its last scaled digit), as the
    // exchanges set them: 8.26 gives 9.09 and 7.43.
    int64_t close = previousClose;
    return {int32_t((close * 11 + 5) / 10), int32_t((close * 9 + 5) / 10)};
}

DayPath::DayPath(const Security &security, const Candle &day) {
    if (MarketModel::draws(security)) {
        // The model's minutes, an index the mean of its members at each (MarketModel.h); a day
        // adjusted for ex-rights keeps its adjusted prices.
        if (adjustedOn(security, day.time))
            prices_ = everyMinute(security, day).prices_;
        else
            model_ = ModelDay::of(security, day.time);
        return;
    }
    uint32_t noise = MarketFixture::noise(base::str::format("%d:%d", day.time, day.open), day.close);
    size_t highKnot = 1 + noise % (Segments - 1);
    size_t lowKnot = 1 + (noise >> 8) % (Segments - 1);
    if (lowKnot == highKnot)
        lowKnot = lowKnot % (Segments - 1) + 1;
    for (size_t k = 1; k < Segments; ++k) {
        uint32_t n = (noise ^ uint32_t(k) * 0x9E3779B9u) * 0x85EBCA6Bu;
        n ^= n >> 13;
        knots_[k] = day.low + int32_t(n % uint32_t(day.high - day.low + 1));
    }
    knots_[0] = day.open;
    knots_[Segments] = day.close;
    knots_[highKnot] = day.high;
    knots_[lowKnot] = day.low;
}

DayPath DayPath::everyMinute(const Security &security, const Candle &day) {
    if (!MarketModel::draws(security))
        return DayPath(security, day);
    DayPath out;
    std::shared_ptr<const ModelDay> model = ModelDay::of(security, day.time);
    bool adjust = adjustedOn(security, day.time);
    out.prices_.reserve(MarketFixture::MinutesPerDay);
    for (int slot = 0; slot < MarketFixture::MinutesPerDay; ++slot) {
        int32_t price = model->price(slot);
        out.prices_.push_back(adjust ? adjusted(security, day.time, price, slot == MarketFixture::CloseMinute)
                                     : price);
    }
    return out;
}

uint64_t Security::packedCode() const {
    // A market is two letters, so that no two codes of eight characters or fewer pack alike.
    if (market.size() != 2 || code.size() > sizeof(uint64_t) - 2)
        return std::hash<std::string>()(fullCode()) | uint64_t(1) << 63;
    uint64_t packed = 0;
    std::memcpy(&packed, market.data(), market.size());
    std::memcpy(reinterpret_cast<char *>(&packed) + market.size(), code.data(), code.size());
    return packed;
}

int32_t DayPath::price(int slot) const {
    if (model_)
        return model_->price(slot);
    if (!prices_.empty())
        return prices_[size_t(std::clamp(slot, 0, int(prices_.size()) - 1))];
    size_t k = std::min(size_t(std::max(slot, 0) / SegmentMinutes), Segments - 1);
    int32_t from = knots_[k], to = knots_[k + 1];
    return from + int32_t(int64_t(to - from) * (slot - int(k) * SegmentMinutes) / SegmentMinutes);
}

std::vector<Security> realSecurities() {
    return {std::begin(RealSecurities), std::end(RealSecurities)};
}

MarketFixture MarketFixture::standard(int generated) {
    std::vector<Security> securities = realSecurities();
    for (int i = 1; i <= generated; ++i) {
        std::string number = base::str::format("%02d", i);
        securities.push_back({"SH", "6090" + number, "沪模拟" + number, "HMN" + number, 1, 2, 500 + 37 * i});
        securities.push_back({"SZ", "0090" + number, "深模拟" + number, "SMN" + number, 1, 2, 400 + 53 * i});
    }
    return MarketFixture(std::move(securities), DefaultQuotesDate);
}

MarketFixture::MarketFixture(std::vector<Security> securities, int32_t quotesDate, int minute)
    : records_(std::make_shared<DayRecords>()), memberSums_(std::make_shared<MemberSums>()),
      quotesDate_(quotesDate), suspendedSince_(std::min(quotesDate, DefaultQuotesDate)),
      minute_(std::clamp(minute, 0, CloseMinute)) {
    auto listing = std::make_shared<Listing>();
    listing->securities = std::move(securities);
    for (size_t i = 0; i < listing->securities.size(); ++i) {
        listing->byCode.emplace(listing->securities[i].fullCode(), i);
    }
    listing->composites = MarketModel::listsEveryMember(listing->securities);
    listing_ = std::move(listing);
    refreshQuotes();
}

std::vector<Security> MarketFixture::market(std::string_view prefix) const {
    std::vector<Security> found;
    std::copy_if(securities().begin(), securities().end(), std::back_inserter(found),
                 [prefix](const Security &security) { return security.market == prefix; });
    return found;
}

const Security *MarketFixture::find(std::string_view fullCode) const {
    auto it = listing_->byCode.find(std::string(fullCode));
    return it == listing_->byCode.end() ? nullptr : &listing_->securities[it->second];
}

void MarketFixture::setQuotesDate(int32_t date) {
    quotesDate_ = date;
    suspendedSince_ = std::min(suspendedSince_, date);
    refreshQuotes();
}

void MarketFixture::setHistoryStart(int32_t date) {
    historyStart_ = date;
    refreshQuotes();
}

int32_t MarketFixture::minuteTime() const {
    return timeOfMinute(minute_);
}

int32_t MarketFixture::timeOfMinute(int minute) {
    int minutes = minute <= 120 ? 9 * 60 + 30 + minute : 13 * 60 + 1 + (minute - 121);
    return minutes / 60 * 100 + minutes % 60;
}

std::optional<int> MarketFixture::minuteAtTime(int32_t hhmm) {
    for (int minute = 0; minute <= CloseMinute; ++minute)
        if (timeOfMinute(minute) == hhmm)
            return minute;
    return std::nullopt;
}

void MarketFixture::setMinute(int minute) {
    minute_ = std::clamp(minute, 0, CloseMinute);
    refreshQuotes();
}

void MarketFixture::step(int minutes) {
    if (minutes <= 0)
        return;
    for (int i = 0; i < minutes; ++i) {
        if (minute_ < CloseMinute) {
            ++minute_;
            continue;
        }
        quotesDate_ = weekdayAfter(quotesDate_);
        minute_ = 0;
    }
    refreshQuotes();
}

void MarketFixture::refreshQuotes() {
    // The minutes before this one, added up before the members' records move on to it.
    addMemberMinutes(minute_ - 1);
    auto days = std::make_shared<std::vector<SecurityDay>>();
    days->reserve(securities().size());
    auto moved = std::make_shared<std::vector<MovedDay>>();
    if (minute_ != CloseMinute)
        moved->resize(securities().size());
    // The day before's closes stand while the quotes date does.
    const bool sameCloses = days_ && closesDate_ == quotesDate_ && closesHistoryStart_ == historyStart_;
    for (size_t at = 0; at < securities().size(); ++at) {
        const Security &security = securities()[at];
        DaySoFar now = today(security);
        days->push_back(
            {quoteOf(now.candle), sameCloses ? (*days_)[at].previousClose : computePreviousClose(security)});
        if (moved->empty() || security.suspended)
            continue;
        MovedDay &day = (*moved)[at];
        day.traded = now.traded;
        day.fiveDays = now.fiveDays >= 0 ? now.fiveDays : recordedFiveDayVolume(security);
        day.speedBase = now.drawing->price(std::max(minute_ - SpeedMinutes, 0));
    }
    days_ = days;
    closesDate_ = quotesDate_;
    closesHistoryStart_ = historyStart_;
    moved_ = moved;
    memberTotals_ = MarketModel::totals(*this);
    // An index's or a board's volume, amount and trades are its members'.
    for (size_t at = 0; at < securities().size() && listing_->composites; ++at) {
        const MemberTotals::Totals *members =
            securities()[at].type == IndexType ? memberTotals_->of(securities()[at]) : nullptr;
        if (!members)
            continue;
        (*days)[at].quote.volume = toWire(members->volume);
        (*days)[at].quote.amount = toWire(members->amount);
        if (!moved->empty())
            (*moved)[at].traded = withMembers((*moved)[at].traded, members->traded);
    }
    if (minute_ == CloseMinute && listing_->composites)
        keepMemberCloses();
}

void MarketFixture::addMemberMinutes(int through) const {
    if (!listing_->composites || through < 0)
        return;
    std::lock_guard lock(memberSums_->mutex);
    MarketModel::addMinutes(*this, through, memberSums_->minutes);
}

std::vector<TradedSum> MarketFixture::memberMinutes(const Security &index, int32_t date) const {
    if (!sumsMembers(index))
        return {};
    if (date != quotesDate_)
        return pastMemberMinutes(index, date);
    std::lock_guard lock(memberSums_->mutex);
    MarketModel::addMinutes(*this, minute_, memberSums_->minutes);
    return memberSums_->minutes.of(index, minute_);
}

std::vector<int64_t> MarketFixture::memberBigNets(const Security &index) const {
    if (!MarketModel::hasMembers(index))
        return {};
    std::lock_guard lock(memberSums_->mutex);
    MarketModel::addMinutes(*this, minute_, memberSums_->minutes);
    return memberSums_->minutes.bigNetsOf(index, minute_);
}

std::vector<int32_t> MarketFixture::pastMinuteDays() const {
    return weekdaysBefore(quotesDate_, MinuteHistoryDays - 1);
}

bool MarketFixture::inMinuteHistory(int32_t date) const {
    std::vector<int32_t> kept = pastMinuteDays();
    return std::find(kept.begin(), kept.end(), date) != kept.end();
}

std::vector<TradedSum> MarketFixture::pastMemberMinutes(const Security &index, int32_t date) const {
    if (!inMinuteHistory(date))
        return {};
    return pastMemberMinutes({&index}, date).front();
}

std::vector<std::vector<TradedSum>>
MarketFixture::pastMemberMinutes(const std::vector<const Security *> &indexes, int32_t date) const {
    std::vector<std::vector<TradedSum>> out(indexes.size());
    std::vector<const Security *> missing;
    std::vector<size_t> missingAt;
    {
        std::lock_guard lock(memberSums_->mutex);
        for (size_t at = 0; at < indexes.size(); ++at) {
            auto found = memberSums_->past.find({date, indexes[at]->fullCode()});
            if (found != memberSums_->past.end())
                out[at] = found->second;
            else {
                missing.push_back(indexes[at]);
                missingAt.push_back(at);
            }
        }
    }
    if (missing.empty())
        return out;
    // Drawn without the lock, which today's sums take at every move; a day drawn twice at once is
    // the same day.
    std::vector<std::vector<TradedSum>> drawn = MarketModel::pastMinutes(missing, date);
    // Days that left the window go as new ones come, so that a read walks no more than it finds.
    std::vector<int32_t> kept = pastMinuteDays();
    std::lock_guard lock(memberSums_->mutex);
    std::erase_if(memberSums_->past, [&kept](const auto &day) {
        return std::find(kept.begin(), kept.end(), day.first.first) == kept.end();
    });
    for (size_t next = 0; next < missingAt.size(); ++next) {
        size_t at = missingAt[next];
        out[at] = drawn[next];
        memberSums_->past.emplace(std::pair{date, indexes[at]->fullCode()}, std::move(drawn[next]));
    }
    return out;
}

void MarketFixture::drawPastMemberDay(int newest, const Security *composite) const {
    std::vector<int32_t> days = pastMinuteDays();
    if (!listing_->composites || newest < 0 || newest >= int(days.size()))
        return;
    std::vector<const Security *> composites;
    if (composite && sumsMembers(*composite))
        composites.push_back(composite);
    else if (!composite)
        for (const Security &security : securities())
            if (sumsMembers(security))
                composites.push_back(&security);
    if (!composites.empty())
        pastMemberMinutes(composites, days[days.size() - 1 - size_t(newest)]);
}

void MarketFixture::drawPastMemberMinutes() const {
    for (int newest = 0; newest < MinuteHistoryDays - 1; ++newest)
        drawPastMemberDay(newest);
}

bool MarketFixture::sumsMembers(const Security &security) const {
    return listing_->composites && security.type == IndexType && MarketModel::hasMembers(security);
}

void MarketFixture::keepMemberCloses() const {
    // Only the last few days': what is kept stays bounded as days turn. A restarted market serves
    // the same sums from its members' trades of the day.
    std::vector<int32_t> recent = weekdaysBefore(quotesDate_, KeptCloseDays - 1);
    std::lock_guard lock(memberSums_->mutex);
    memberSums_->closes[quotesDate_] = memberTotals_;
    std::erase_if(memberSums_->closes, [&](const auto &day) {
        return day.first != quotesDate_ && std::find(recent.begin(), recent.end(), day.first) == recent.end();
    });
}

size_t MarketFixture::keptCloseDays() const {
    std::lock_guard lock(memberSums_->mutex);
    return memberSums_->closes.size();
}

Candle MarketFixture::servedDayCandle(const Security &security, int32_t date) const {
    Candle candle = dayCandle(security, date);
    if (security.type != IndexType || !listing_->composites)
        return candle;
    std::shared_ptr<const MemberTotals> closed;
    {
        std::lock_guard lock(memberSums_->mutex);
        auto kept = memberSums_->closes.find(date);
        if (kept != memberSums_->closes.end())
            closed = kept->second;
    }
    if (const MemberTotals::Totals *members = closed ? closed->of(security) : nullptr) {
        candle.volume = toWire(members->volume);
        candle.amount = toWire(members->amount);
    } else if (MemberHistory::amount(security.fullCode(), date)) {
        // The day candle's sums are already the members' own trades'.
        return candle;
    } else if (std::vector<TradedSum> minutes = memberMinutes(security, date); !minutes.empty()) {
        candle.volume = toWire(minutes.back().volume);
        candle.amount = toWire(minutes.back().amount);
    }
    return candle;
}

const MemberTotals &MarketFixture::memberTotals() const {
    return *memberTotals_;
}

std::vector<Security> MarketFixture::codeTableSecurities(std::string_view prefix) const {
    std::vector<Security> securities = market(prefix);
    if (prefix == "OF" && holdsFunds_)
        securities.insert(securities.end(), funds().begin(), funds().end());
    return securities;
}

base::Data MarketFixture::codeTable(std::string_view prefix) const {
    base::Data records;
    for (const Security &security : codeTableSecurities(prefix)) {
        ComAPI::WriteString(records, security.code);
        ComAPI::WriteString(records, security.name);
        ComAPI::WriteString(records, security.pinyin);
    }
    return records;
}

uint32_t MarketFixture::checksum(const base::Data &records) {
    return std::max<uint32_t>(crypto::crc32(records.bytes(), records.length()), 1);
}

DaySoFar MarketFixture::today(const Security &security) const {
    if (security.suspended)
        return {};
    if (minute_ == CloseMinute) {
        DaySoFar close;
        close.candle = records_->day(security, quotesDate_);
        return close;
    }
    // The day's trades so far, which reach the whole day's volume and amount at the close.
    return records_->soFar(security, quotesDate_, minute_);
}

Candle MarketFixture::todayCandle(const Security &security) const {
    Candle candle = today(security).candle;
    if (security.type == IndexType && memberTotals_ && listing_->composites)
        if (const MemberTotals::Totals *members = memberTotals_->of(security)) {
            candle.volume = toWire(members->volume);
            candle.amount = toWire(members->amount);
        }
    return candle;
}

Quote MarketFixture::quoteOf(const Candle &today) {
    return {today.open, today.close, today.high, today.low, today.volume, today.amount};
}

std::optional<size_t> MarketFixture::positionOf(const Security &security) const {
    const std::vector<Security> &listed = listing_->securities;
    if (!listed.empty() && &security >= &listed.front() && &security <= &listed.back())
        return size_t(&security - listed.data());
    if (const Security *found = find(security.fullCode()))
        return size_t(found - listed.data());
    return std::nullopt;
}

Quote MarketFixture::quote(const Security &security) const {
    if (std::optional<size_t> at = positionOf(security))
        return (*days_)[*at].quote;
    return quoteOf(todayCandle(security));
}

const MarketFixture::MovedDay *MarketFixture::movedDay(const Security &security) const {
    if (moved_->empty() || security.suspended)
        return nullptr;
    std::optional<size_t> at = positionOf(security);
    return at ? &(*moved_)[*at] : nullptr;
}

TradeTotals MarketFixture::traded(const Security &security) const {
    if (security.suspended)
        return {};
    if (const MovedDay *day = movedDay(security))
        return day->traded;
    TradeTotals own = records_->totals(security, quotesDate_, minute_);
    if (security.type == IndexType && memberTotals_ && listing_->composites)
        if (const MemberTotals::Totals *members = memberTotals_->of(security))
            return withMembers(own, members->traded);
    return own;
}

int64_t MarketFixture::fiveDayVolume(const Security &security) const {
    if (const MovedDay *day = movedDay(security))
        return day->fiveDays;
    return recordedFiveDayVolume(security);
}

int64_t MarketFixture::recordedFiveDayVolume(const Security &security) const {
    return records_->fiveDayVolume(security, quotesDate_, [&] {
        int64_t volume = 0;
        for (int32_t date : weekdaysBefore(tradedUntil(security), 5))
            volume += dayVolume(security, date);
        return volume;
    });
}

int32_t MarketFixture::speedBase(const Security &security) const {
    if (const MovedDay *day = movedDay(security))
        return day->speedBase;
    return records_->price(security, quotesDate_, std::max(minute_ - SpeedMinutes, 0));
}

int32_t MarketFixture::previousClose(const Security &security) const {
    if (std::optional<size_t> at = positionOf(security))
        return (*days_)[*at].previousClose;
    return computePreviousClose(security);
}

bool MarketFixture::suspendedOn(const Security &security, int32_t date) const {
    return security.suspended && date >= suspendedSince_;
}

int32_t MarketFixture::tradedUntil(const Security &security) const {
    return security.suspended ? suspendedSince_ : quotesDate_;
}

int32_t MarketFixture::computePreviousClose(const Security &security) const {
    int32_t before = weekdayBefore(tradedUntil(security));
    if (before < historyStart_)
        return security.closePrice;
    // The last traded day's close priced as the quotes date trades: an event of the quotes date itself
    // is already taken off (the ex-rights reference price), later ones are not yet.
    return beforeEvents(security, quotesDate_, closeOf(security, before));
}

MarketFixture::PriceLimits MarketFixture::limits(const Security &security) const {
    return limitsOf(previousClose(security));
}

std::vector<int32_t> MarketFixture::weekdaysBefore(int32_t before, int count) const {
    std::vector<int32_t> dates;
    for (std::chrono::sys_days day = toDays(before) - std::chrono::days(1);
         int(dates.size()) < count && toDate(day) >= historyStart_; day -= std::chrono::days(1))
        if (isWeekday(day))
            dates.push_back(toDate(day));
    std::reverse(dates.begin(), dates.end());
    return dates;
}

std::vector<int32_t> MarketFixture::minuteDays(const Security &security) const {
    std::vector<int32_t> dates;
    for (std::chrono::sys_days day = toDays(quotesDate_);
         int(dates.size()) < MinuteHistoryDays && toDate(day) >= historyStart_; day -= std::chrono::days(1))
        if (isWeekday(day) && !suspendedOn(security, toDate(day)))
            dates.push_back(toDate(day));
    std::reverse(dates.begin(), dates.end());
    return dates;
}

std::vector<Candle> MarketFixture::dayCandles(const Security &security, int32_t before, int count) const {
    std::vector<Candle> candles;
    std::chrono::sys_days day = before > 0 ? toDays(before) - std::chrono::days(1) : toDays(quotesDate_);
    for (; int(candles.size()) < count && toDate(day) >= historyStart_; day -= std::chrono::days(1)) {
        int32_t date = toDate(day);
        if (!isWeekday(day) || suspendedOn(security, date))
            continue;
        candles.push_back(date == quotesDate_ ? todayCandle(security) : servedDayCandle(security, date));
    }
    std::reverse(candles.begin(), candles.end());
    return candles;
}

DayClock::DayClock(const base::Clock *clock, double secondsPerMinute)
    : clock_(clock), secondsPerMinute_(secondsPerMinute), movedUntil_(clock ? clock->monotonic() : 0) {}

int DayClock::minutesDue() {
    if (!clock_ || secondsPerMinute_ <= 0)
        return 0;
    auto minutes = int((clock_->monotonic() - movedUntil_) / secondsPerMinute_);
    if (minutes <= 0)
        return 0;
    movedUntil_ += minutes * secondsPerMinute_;
    return minutes;
}

} // namespace peers
