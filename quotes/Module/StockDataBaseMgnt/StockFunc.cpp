/*
 * Implements StockFunc's candle arithmetic. Anonymous helpers split the polymorphic reply lists
 * into candles and events, turn cumulative factors into prices, and a Builder assembles one period
 * candle at a time. calcKLineExrightData first has calcExrightList build cumulative factors, then
 * walks candles and factors together in date order, so both lists must be oldest first.
 * calcMultiDayKLine decides how much of an existing week or month list survives a new day list and
 * has calcMultiDayKLine2 build the rest.
 */
#include "Module/StockDataBaseMgnt/StockFunc.h"

#include "Common/TimeFunc.h"
#include "Common/Util.h"
#include "DataBase/NetData/StockQuoteInf.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace {

using namespace std::chrono;

// ktype values up to 6 carry a packed date in their time; above it the time is already a date and
// is returned unchanged.
constexpr int LastMinutePeriod = 6;

// The nearest integer, halves away from zero, clamped.
int32_t clampRound(double value) {
    // NaN has no nearest integer, so it maps to 0 before truncToInt sees it.
    return std::isnan(value) ? 0 : Util::truncToInt(std::round(value));
}

// No bounds check, so callers keep i below the list size; a null result means the entry is not a
// candle, and callers skip it.
KLineItem *candleAt(const StockFunc::ObjectList &list, size_t i) {
    return dynamic_cast<KLineItem *>(list[i].get());
}

// Keeps the list's order and drops non-candles, so later date-order walks see candles oldest
// first.
std::vector<KLineItem *> candlesOf(const StockFunc::ObjectList &list) {
    std::vector<KLineItem *> candles;
    for (const auto &item : list)
        if (auto candle = dynamic_cast<KLineItem *>(item.get()))
            candles.push_back(candle);
    return candles;
}

std::vector<const NewExrightItem *> eventsOf(const StockFunc::ObjectList &list) {
    std::vector<const NewExrightItem *> events;
    for (const auto &item : list)
        if (auto event = dynamic_cast<const NewExrightItem *>(item.get()))
            events.push_back(event);
    return events;
}

// The share multiplier of an event (1 + give + pei); nothing when it is not above 0.
std::optional<double> shareMultiplier(const NewExrightItem &event) {
    // give and pei are scaled by 10,000: give 3000 and pei 0 give 1.3, while give −20000 gives −1
    // and is rejected; a NaN also fails the test below.
    double m = 1 + event.give / 10000.0 + event.pei / 10000.0;
    if (!(m > 0) || !std::isfinite(m))
        return std::nullopt;
    return m;
}

// The default is the identity: multi 10000 is ×1.0 and plus adds nothing.
struct Factor {
    int32_t multi = StockFunc::FactorScale;
    int32_t plus = 0;
};

// Because a null item or a multiplier not above 0 falls back to the identity, multi is always
// above 0 when adjustedVolume divides by it.
Factor factorOf(const StockExrightItem *item) {
    if (!item || item->multi <= 0)
        return {};
    return {item->multi, item->plus};
}

// Copies the unadjusted fields back into the shown ones; amount has no unadjusted copy and is left
// as it is.
void restore(KLineItem &candle) {
    candle.openprice = candle.oopenprice;
    candle.highprice = candle.ohighprice;
    candle.lowprice = candle.olowprice;
    candle.closeprice = candle.ocloseprice;
    candle.vol = candle.ovol;
}

// Volume moves against price: with ovol 1000 and multi 5000 (×0.5), the volume becomes 2000.
int64_t adjustedVolume(int64_t ovol, int32_t multi) {
    return Util::truncToInt64(double(ovol) / (multi / 10000.0));
}

// Forward prices: the product and the addend in single precision, summed in double.
void applyForward(KLineItem &candle, Factor f, float scale) {
    auto price = [&](int32_t unadjusted) {
        float product = float(unadjusted) * float(f.multi);
        float addend = float(f.plus) * scale;
        // plus is currency scaled by 10,000, and scale (10^digit) converts it to integer price
        // units: unadjusted 1000, multi 8000 and plus −500 at scale 100 give 800 + (−5) = 795.
        return Util::truncToInt(double(product) / 10000 + double(addend) / 10000);
    };
    candle.openprice = price(candle.oopenprice);
    candle.highprice = price(candle.ohighprice);
    candle.lowprice = price(candle.olowprice);
    candle.closeprice = price(candle.ocloseprice);
    candle.vol = adjustedVolume(candle.ovol, f.multi);
}

// Backward prices: computed in single precision throughout.
void applyBackward(KLineItem &candle, Factor f, float scale) {
    auto price = [&](int32_t unadjusted) {
        // Same formula as applyForward, but the sum is formed in float before truncation, so
        // results can differ from the forward path in the last unit.
        float value = float(unadjusted) * float(f.multi) / 10000.0f + float(f.plus) * scale / 10000.0f;
        return Util::truncToInt(double(value));
    };
    candle.openprice = price(candle.oopenprice);
    candle.highprice = price(candle.ohighprice);
    candle.lowprice = price(candle.olowprice);
    candle.closeprice = price(candle.ocloseprice);
    candle.vol = adjustedVolume(candle.ovol, f.multi);
}

float priceScale(int digit) {
    // digit is clamped to 0…9, so a negative digit gives 1 and 2 gives 100; the result stays well
    // inside float range.
    return float(std::pow(10.0, std::clamp(digit, 0, 9)));
}

// factors[i] holds the product of event i and every newer event. A candle therefore uses the first
// factor dated after it, and a candle on or after the newest event's date finds none and is
// restored.
void adjustForward(const std::vector<KLineItem *> &candles, const StockFunc::FactorList &factors,
                   int exrightDate, float scale) {
    size_t next = 0;
    for (KLineItem *candle : candles) {
        // Every event up to the candle is behind it, however many fell since the candle before.
        for (; next < factors.size() && candle->time >= factors[next]->date; ++next)
            if (candle->time == factors[next]->date)
                candle->exrightFlag = StockFunc::ExrightForward;
        // Only a candle that already carries a mark is touched, and a candle past the base date
        // loses a directional mark. Events after the base date were not folded in, so their marks
        // would be wrong.
        if (candle->exrightFlag >= StockFunc::ExrightNotShown && candle->time > exrightDate)
            candle->exrightFlag = StockFunc::ExrightNotShown;
        if (next < factors.size() && factors[next]->multi > 0)
            applyForward(*candle, factorOf(factors[next].get()), scale);
        else
            restore(*candle);
    }
}

void adjustBackward(const std::vector<KLineItem *> &candles, const StockFunc::FactorList &factors,
                    int exrightDate, float scale) {
    // current is the newest factor dated on or before the candle. Candles before the first event
    // at or after the base date keep current null and stay unadjusted.
    size_t next = 0;
    const StockExrightItem *current = nullptr;
    for (KLineItem *candle : candles) {
        for (; next < factors.size() && candle->time >= factors[next]->date; ++next) {
            if (candle->time == factors[next]->date)
                candle->exrightFlag = StockFunc::ExrightBackward;
            current = factors[next].get();
        }
        // Mirror of the forward case: a candle before the base date has no folded event, so a
        // directional mark drops back to NotShown.
        if (candle->exrightFlag >= StockFunc::ExrightNotShown && candle->time < exrightDate)
            candle->exrightFlag = StockFunc::ExrightNotShown;
        if (current && current->multi > 0)
            applyBackward(*candle, factorOf(current), scale);
        else
            restore(*candle);
    }
}

// Holds the period candle being built. inserted counts the front insertions, so candles prepended
// one after another keep oldest-first order ahead of the existing entries.
struct Builder {
    StockFunc::ObjectList &result;
    bool isAddObj;
    size_t inserted = 0;
    base::Ref<KLineItem> building{};

    void emit() {
        if (!building)
            return;
        if (isAddObj)
            result.push_back(building);
        else
            result.insert(result.begin() + std::ptrdiff_t(std::min(inserted++, result.size())), building);
        // Clearing makes a repeated emit a no-op, which lets calcMultiDayKLine2 call it
        // unconditionally at the end.
        building = nullptr;
    }
    // A new period candle starts as a copy of its first day, including the unadjusted copies. The
    // previous candle is emitted first, so candles leave in order.
    void start(const KLineItem &day) {
        emit();
        building = base::make<KLineItem>();
        KLineItem &c = *building;
        c.time = day.time;
        c.openprice = day.openprice;
        c.highprice = day.highprice;
        c.lowprice = day.lowprice;
        c.closeprice = day.closeprice;
        c.vol = day.vol;
        c.amount = day.amount;
        c.oopenprice = day.oopenprice;
        c.ohighprice = day.ohighprice;
        c.olowprice = day.olowprice;
        c.ocloseprice = day.ocloseprice;
        c.ovol = day.ovol;
        if (day.exrightFlag >= StockFunc::ExrightNotShown) {
            c.exrightFlag = day.exrightFlag;
            c.exrightDate = day.time;
        }
    }
    // The open stays from the first day, high and low widen, volume and amount sum, and close and
    // time follow the latest day, so a period candle is dated by its last day; the latest marked
    // day's mark wins.
    void extend(const KLineItem &day) {
        KLineItem &c = *building;
        c.highprice = std::max(c.highprice, day.highprice);
        c.lowprice = std::min(c.lowprice, day.lowprice);
        c.vol += day.vol;
        c.amount += day.amount;
        c.closeprice = day.closeprice;
        c.time = day.time;
        if (day.exrightFlag >= StockFunc::ExrightNotShown) {
            c.exrightFlag = day.exrightFlag;
            c.exrightDate = day.time;
        }
    }
};

bool sameDay(const KLineItem &day, const KLineItem &saved) {
    // All six fields equal means the last day candle has not moved since the snapshot, so
    // calcMultiDayKLine can skip rebuilding the tail.
    return day.time == saved.time && day.closeprice == saved.closeprice && day.highprice == saved.highprice &&
           day.lowprice == saved.lowprice && day.vol == saved.vol && day.amount == saved.amount;
}

int periodOf(int ktype, const base::Ref<base::Object> &item) {
    auto candle = dynamic_cast<const KLineItem *>(item.get());
    // A non-candle entry has period 0, which sorts below every real period in calcMultiDayKLine's
    // comparisons.
    return candle ? TimeFunc::getWhichPeriod(ktype, candle->time) : 0;
}

} // namespace

bool StockFunc::isSHSZStock(const StockQuoteInf *quote) {
    // A null quote, an empty code or a type other than 1 fails before the market code is looked
    // up.
    if (!quote || quote->code.empty() || quote->type != 1)
        return false;
    std::string market = Util::getMarketCode(quote->code);
    return market == "SH" || market == "SZ";
}

bool StockFunc::isSZSCIndex(std::string_view code) {
    return code == "SH000001" || code == "SZ399001";
}

bool StockFunc::isOFCode(std::string_view code) {
    return isValidCode(code) && code.substr(0, 2) == "OF";
}

bool StockFunc::isIndexOrBoard(std::string_view code, const StockQuoteInf *quote) {
    if (!isValidCode(code) || isOFCode(code))
        return false;
    return Util::getMarketCode(code) == "BI" || (quote && quote->type == 0);
}

int StockFunc::distanceExchangeDays(int fromDate, int toDate) {
    auto from = TimeFunc::civilDay(fromDate), to = TimeFunc::civilDay(toDate);
    if (!from || !to)
        return 0;
    int d = int((*to - *from).count());
    // Integer division truncates toward zero, so 10 civil days give 10 − 2 = 8 and −10 give −10 +
    // 2 = −8.
    return d - 2 * (d / 7);
}

int StockFunc::getKLineDate(int time, int ktype) {
    if (ktype > LastMinutePeriod)
        return time;
    uint32_t packed = uint32_t(time);
    // Year sits in bits 20 and up, month in bits 16–19 and day in bits 11–15; the low 11 bits are
    // dropped and the year is reduced modulo 100.
    int year = int(packed >> 20), month = int(packed >> 16 & 0xF), day = int(packed >> 11 & 0x1F);
    return year % 100 * 10000 + month * 100 + day;
}

int StockFunc::getKLineFullDate(int time, int ktype) {
    if (ktype > LastMinutePeriod)
        return time;
    uint32_t packed = uint32_t(time);
    return int(packed >> 20) * 10000 + int(packed >> 16 & 0xF) * 100 + int(packed >> 11 & 0x1F);
}

void StockFunc::calcExrightList(const ObjectList &exrightList, FactorList &destArray, int exrightType,
                                int exrightDate) {
    destArray.clear();
    std::vector<const NewExrightItem *> events = eventsOf(exrightList);
    // c is the running multiplier and s the running addend; s is updated before c, so each event's
    // cash term is scaled by the events already folded in.
    float c = 1, s = 0;
    auto factor = [&](int32_t date) {
        auto item = base::make<StockExrightItem>();
        item->date = date;
        item->multi = clampRound(double(c) * FactorScale);
        item->plus = clampRound(double(s) * FactorScale);
        return item;
    };
    if (exrightType == BackwardAdjust) {
        for (const NewExrightItem *event : events) {
            auto m = shareMultiplier(*event);
            if (event->date < exrightDate || !m)
                continue;
            // In real units t = profit − peiPrice·pei. With a single event of profit 5000 and no
            // shares, t = 0.5 and the factor becomes multi 10000, plus 5000, so at digit 2 a later
            // close of 1000 reads 1050.
            float t = float(event->profit / 10000.0 - (event->peiPrice / 10000.0) * (event->pei / 10000.0));
            s = s + c * t;
            c = c * float(*m);
            destArray.push_back(factor(event->date));
        }
    } else if (exrightType == ForwardAdjust) {
        // Events are walked newest first from the base date backwards; inserting at the front
        // leaves destArray oldest first, as adjustForward expects.
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            const NewExrightItem *event = *it;
            auto m = shareMultiplier(*event);
            if (event->date > exrightDate || !m)
                continue;
            // Inverting the multiplier folds the event into older prices: give 10000 gives m = 2
            // and a factor of multi 5000, so an older close of 2000 reads 1000 and its volume
            // doubles.
            double e = 1 / *m;
            float t =
                float(e * ((event->peiPrice / 10000.0) * (event->pei / 10000.0) - event->profit / 10000.0));
            s = s + c * t;
            c = c * float(e);
            destArray.insert(destArray.begin(), factor(event->date));
        }
    }
}

bool StockFunc::calcKLineExrightData(int exrightType, int exrightDate, int digit, const ObjectList &klineList,
                                     const ObjectList &exrightList) {
    std::vector<KLineItem *> candles = candlesOf(klineList);
    // Even the no-adjustment path needs events and candles, so without them nothing is restored
    // and NO is returned.
    if (eventsOf(exrightList).empty() || candles.empty())
        return false;
    FactorList factors;
    if (exrightType == ForwardAdjust || exrightType == BackwardAdjust) {
        if (exrightDate < 1)
            return false;
        calcExrightList(exrightList, factors, exrightType, exrightDate);
        if (factors.empty())
            return false;
    }
    float scale = priceScale(digit);
    if (exrightType == ForwardAdjust) {
        adjustForward(candles, factors, exrightDate, scale);
    } else if (exrightType == BackwardAdjust) {
        adjustBackward(candles, factors, exrightDate, scale);
    } else {
        // Any other type undoes an earlier adjustment: directional marks drop to NotShown and
        // every candle is restored.
        for (KLineItem *candle : candles) {
            if (candle->exrightFlag >= ExrightNotShown)
                candle->exrightFlag = ExrightNotShown;
            restore(*candle);
        }
    }
    return true;
}

bool StockFunc::SetKLineExrightFlag(const ObjectList &klineList, const ObjectList &exrightList,
                                    int posOffset) {
    std::vector<const NewExrightItem *> events = eventsOf(exrightList);
    if (events.empty() || klineList.empty())
        return false;
    // With posOffset at or above the list size, count is not positive and nothing is marked, yet
    // YES is still returned.
    int64_t count = int64_t(klineList.size()) - posOffset;
    size_t cursor = 0;
    for (int64_t i = 0; i < count && cursor < events.size(); ++i) {
        KLineItem *candle = candleAt(klineList, size_t(i));
        if (!candle)
            continue;
        // Events dated before the candle matched no candle and are passed over; each event marks
        // at most one candle.
        while (cursor < events.size() && events[cursor]->date < candle->time)
            ++cursor;
        if (cursor < events.size() && events[cursor]->date == candle->time) {
            candle->exrightFlag = ExrightNotShown;
            candle->exrightDate = candle->time;
            ++cursor;
        }
    }
    return true;
}

void StockFunc::setMultiDayKLineExrightFlag(const ObjectList &klineList, int ktype,
                                            const ObjectList &exrightList) {
    std::vector<const NewExrightItem *> events = eventsOf(exrightList);
    size_t cursor = 0;
    for (KLineItem *candle : candlesOf(klineList)) {
        int period = TimeFunc::getWhichPeriod(ktype, candle->time);
        // Comparing period ids rather than dates lets an event on any day of the week or month
        // find its candle. A second event in the same period is passed over by this loop at the
        // next candle.
        while (cursor < events.size() && TimeFunc::getWhichPeriod(ktype, events[cursor]->date) < period)
            ++cursor;
        if (cursor >= events.size())
            return;
        if (TimeFunc::getWhichPeriod(ktype, events[cursor]->date) == period) {
            candle->exrightFlag = ExrightNotShown;
            // Unlike the day case, exrightDate is the event's own date, not the period candle's
            // time.
            candle->exrightDate = events[cursor]->date;
            ++cursor;
        }
    }
}

void StockFunc::calcMultiDayKLine2(int ktype, ObjectList &resultKList, const ObjectList &dayKList,
                                   int fromIndex, int toIndex, int toDate, bool isAddObj) {
    Builder builder{resultKList, isAddObj};
    int previousPeriod = 0;
    // toIndex is clamped to the last day and fromIndex to 0, so out-of-range indexes shrink the
    // range instead of failing.
    int last = std::min(toIndex, int(dayKList.size()) - 1);
    for (int i = std::max(fromIndex, 0); i <= last; ++i) {
        const KLineItem *day = candleAt(dayKList, size_t(i));
        if (!day)
            continue;
        // With isAddObj false, toDate is the start of the first existing period, so only days
        // before the existing candles are built.
        if (toDate > 0 && day->time >= toDate)
            break;
        int periodDay = 0, periodNumber = 0;
        if (!TimeFunc::getKLinePeriodDay(ktype, day->time, periodDay, periodNumber))
            continue;
        // The full period id, so that week 1 of one year never joins week 1 of another and a week
        // across a year end stays one.
        int period = TimeFunc::getWhichPeriod(ktype, day->time);
        if (period <= 0)
            continue;
        // A period candle closes when TimeFunc marks the day as the first of its period or when
        // the period id changes, whichever comes first.
        if (builder.building && periodDay != 1 && period == previousPeriod)
            builder.extend(*day);
        else
            builder.start(*day);
        previousPeriod = period;
    }
    builder.emit();
}

void StockFunc::calcMultiDayKLine(int ktype, ObjectList &resultKList, const ObjectList &dayKList,
                                  const KLineItem &savedLastDayKItem) {
    if (dayKList.empty()) {
        resultKList.clear();
        return;
    }
    const int lastIndex = int(dayKList.size()) - 1;
    if (resultKList.empty()) {
        calcMultiDayKLine2(ktype, resultKList, dayKList, 0, lastIndex, 0, true);
        return;
    }
    const KLineItem *lastDay = candleAt(dayKList, size_t(lastIndex));
    const bool lastUnchanged = lastDay && sameDay(*lastDay, savedLastDayKItem);
    int firstResultPeriod = periodOf(ktype, resultKList.front());
    // When the day list reaches a different first period than the result list, the missing older
    // periods are built up to the start of the first existing candle and put in front.
    if (periodOf(ktype, dayKList.front()) != firstResultPeriod) {
        auto first = dynamic_cast<const KLineItem *>(resultKList.front().get());
        int start = first ? TimeFunc::getBeginningOfPeriod(ktype, first->time) : 0;
        if (start > 0)
            calcMultiDayKLine2(ktype, resultKList, dayKList, 0, lastIndex, start, false);
    }
    if (lastUnchanged || !lastDay)
        return;

    const int lastPeriod = TimeFunc::getWhichPeriod(ktype, lastDay->time);
    // The newest period candle is dropped unconditionally, and any other at or after the last
    // day's period, because the changed last day may belong to them.
    resultKList.pop_back();
    while (!resultKList.empty() && periodOf(ktype, resultKList.back()) >= lastPeriod)
        resultKList.pop_back();
    if (!resultKList.empty()) {
        const int keptPeriod = periodOf(ktype, resultKList.back());
        // Finds the newest day of the kept period and rebuilds from the day after it. With weeks
        // W1…W5 and a new day in W6, W5 is dropped and W5 and W6 are rebuilt from W4's last day
        // onwards.
        for (int j = lastIndex; j >= 0; --j) {
            int period = periodOf(ktype, dayKList[size_t(j)]);
            if (period == keptPeriod) {
                calcMultiDayKLine2(ktype, resultKList, dayKList, j + 1, lastIndex, 0, true);
                return;
            }
            // Reaching an older period means the kept candle has no days in the list, so
            // everything is rebuilt.
            if (period < keptPeriod)
                break;
        }
    }
    resultKList.clear();
    calcMultiDayKLine2(ktype, resultKList, dayKList, 0, lastIndex, 0, true);
}
