/*
 * Keeps one security's quote snapshot and minute list and turns them into the numbers the intraday
 * drawing uses. Each Update call stores its input and runs recalcData. recalcData compares the new
 * state with the copy saveLastData took, and only when something differs does it refresh the
 * minute count and the price and volume range. calcXPos and calcTradeTimeXPos then lay the minutes
 * and the session marks over the market's sessions; getXPosIndex and getInfoBombXPos read the list
 * that calcXPos built. The level-2 functions share one indicator object and a per-type cache of
 * replies.
 */
#include "MinLineClassBase.h"

#include "Common/StyleFunc.h"
#include "Common/StylePool.h"
#include "Common/TimeFunc.h"
#include "Common/Util.h"
#include "DataBase/MarketTimes/MarketTimes.h"

#include <algorithm>
#include <cmath>

namespace {

// Minute times of a session over midnight continue past 2400.
constexpr int32_t NextDay = 2400;

} // namespace

// These are the base fonts; MinLineClass replaces them with the fonts of its view mode.
MinLineClassBase::MinLineClassBase() {
    setFont(StyleFunc::getSysFont(14));
    setTechTitleFont(StyleFunc::getSysFont(13));
}

bool MinLineClassBase::Update(base::Ref<StockQuoteInf> basicInf, base::Ref<MinLineList> mlineList) {
    m_basicInf = std::move(basicInf);
    m_mlineList = std::move(mlineList);
    return recalcData();
}

bool MinLineClassBase::UpdateBasicInf(base::Ref<StockQuoteInf> basicInf) {
    m_basicInf = std::move(basicInf);
    return recalcData();
}

bool MinLineClassBase::UpdateMinLine(base::Ref<MinLineList> mlineList) {
    m_mlineList = std::move(mlineList);
    return recalcData();
}

// A reply is dropped when no snapshot is stored or its code differs from the stored one. An
// accepted line returns true without a recalculation, since it does not enter the price or volume
// range.
bool MinLineClassBase::UpdateIndexRiseFallLine(const std::string &code, base::Ref<ReplyList> rspArray) {
    if (code.empty() || !m_basicInf || code != m_basicInf->code)
        return false;
    m_indexRiseFallLineList = std::move(rspArray);
    return true;
}

// Returns false both for a missing input and for unchanged data. The state is saved before the
// range is computed, so the next call compares against this update.
bool MinLineClassBase::recalcData() {
    if (!m_basicInf || !m_mlineList || isSameWithPriorData())
        return false;
    saveLastData();
    // This is the tick of the last real recalculation; skipped updates leave it as it was.
    updateTick = TimeFunc::getCurTick();
    // A market entry without sessions would count no minutes and divide every position by 0.
    m_maxMinCount = MarketTimes::Instance().getMinCount(m_basicInf->code);
    if (m_maxMinCount < 1)
        m_maxMinCount = DefaultMinCount;
    calcMaxMinPriceVol();
    return true;
}

// Levels 0 and n are pinned to the exact max and min, and inner levels step down by truncated
// equal shares. For example, max 1100, min 900 and n 4 give 1100, 1050, 1000, 950 and 900.
std::vector<MinLineClassBase::ScaleMark> MinLineClassBase::scaleMarks(int n) const {
    std::vector<ScaleMark> marks;
    if (!m_basicInf)
        return marks;
    const StylePool &style = StylePool::Instance();
    float h = textHeight();
    for (int i = 0; i <= n; ++i) {
        int32_t value =
            i == 0 ? m_nMaxPrice
            : i == n
                ? m_nMinPrice
                : Util::truncToInt(m_nMaxPrice - std::trunc((double(m_nMaxPrice) - m_nMinPrice) / n * i));
        // The top label sits inside the plot under its edge and the bottom label above its edge.
        // Each inner label is centred on its grid line.
        float top = i == 0   ? m_rtMain.y()
                    : i == n ? m_rtMain.maxY() - h
                             : m_rtMain.y() + m_rtMain.height() / float(n) * float(i) - h / 2;
        // With an odd n, n / 2 rounds down. For n 5, level 2 is the white middle, levels 0 and 1
        // take the rise colour, and levels 3 to 5 take the fall colour.
        bool middle = i == n / 2;
        base::Ref<gfx::Color> color = middle      ? gfx::Color::white()
                                      : i < n / 2 ? style.clTextRise
                                                  : style.clTextFall;
        marks.push_back({value, top, color, middle});
    }
    return marks;
}

bool MinLineClassBase::isSameWithPriorData() const {
    const MinLineCheckFields &prior = m_priorData;
    // A change in whether either input is present counts as new data. recalcData reaches this only
    // with both inputs set, so the dereferences below have data.
    if (!m_basicInf != prior.isNilBasicInf || !m_mlineList != prior.isNilMinLineList)
        return false;
    // Two missing codes count as different.
    if (m_basicInf->code.empty() || !prior.code || m_basicInf->code != *prior.code)
        return false;
    const StockQuoteInf &info = *m_basicInf;
    if (info.openprice != prior.openprice || info.closeprice != prior.closeprice ||
        info.highprice != prior.highprice || info.lowprice != prior.lowprice)
        return false;
    // A changed minute count means new data even when the last minute matches.
    if (pointCount() != prior.mcount)
        return false;
    // An empty list with the same count and snapshot has nothing more to compare.
    if (m_mlineList->empty())
        return true;
    // Only the newest minute is compared: the refreshes only ever change the end of the list.
    const StkMinLineItem &last = *m_mlineList->back();
    return last.time == prior.lastMTime && last.price == prior.lastMPrice && last.ave == prior.lastMAve &&
           last.vol == prior.lastMVol;
}

// clear runs first, so the fields of an earlier state cannot linger and match by accident.
// Examples are the last minute when the list is now empty, or the code when it is now empty; an
// unset code never compares equal.
void MinLineClassBase::saveLastData() {
    MinLineCheckFields &prior = m_priorData;
    prior.clear();
    prior.isNilBasicInf = !m_basicInf;
    prior.isNilMinLineList = !m_mlineList;
    if (m_basicInf) {
        if (!m_basicInf->code.empty())
            prior.code = m_basicInf->code;
        prior.openprice = m_basicInf->openprice;
        prior.closeprice = m_basicInf->closeprice;
        prior.highprice = m_basicInf->highprice;
        prior.lowprice = m_basicInf->lowprice;
    }
    prior.mcount = pointCount();
    if (pointCount() > 0) {
        const StkMinLineItem &last = *m_mlineList->back();
        prior.lastMTime = last.time;
        prior.lastMPrice = last.price;
        prior.lastMAve = last.ave;
        prior.lastMVol = last.vol;
    }
}

// The high and low start from the snapshot and widen with each minute's price and average. The low
// only takes minutes whose price and average are both at least 1, so a zero cannot pull it to 0.
// The high takes every value.
void MinLineClassBase::calcMaxMinPriceVol() {
    if (!m_basicInf)
        return;
    int32_t close = m_basicInf->closeprice, high = m_basicInf->highprice, low = m_basicInf->lowprice;
    int32_t maxVol = 0;
    if (m_mlineList) {
        for (const base::Ref<StkMinLineItem> &point : *m_mlineList) {
            high = std::max({high, point->ave, point->price});
            if (point->price >= 1 && point->ave >= 1)
                low = std::min({low, point->price, point->ave});
            maxVol = std::max(maxVol, point->vol);
        }
    }
    int32_t max = 0, min = 0;
    auto fallback = [&] {
        max = Util::truncToInt(close * (1 + FallbackRate));
        min = Util::truncToInt(close * (1 - FallbackRate));
    };
    // The high-low mode spans exactly the observed extremes, and it always includes the previous
    // close.
    if (m_nAxisMode == HighLowAxis) {
        max = std::max(high, close);
        min = std::min(low, close);
    } else if (high >= 1 && low >= 1) {
        bool isIndex = m_basicInf->type == 0;
        float minRange = isIndex ? IndexMinRange : StockMinRange;
        float range = minRange;
        if (close > 0) {
            // The differences are taken in 64 bits, so the subtraction cannot overflow for extreme
            // prices.
            range = float(std::max(int64_t(high) - close, int64_t(close) - low)) / float(close) * 100;
            if (isIndex)
                range = std::ceil(range);
            range = std::max(range, minRange);
        }
        double m = std::trunc(double(float(close) * range) / 100);
        max = Util::truncToInt(close + m);
        min = Util::truncToInt(close - m);
    } else {
        fallback();
    }
    // A chart with at most one minute takes ±10 % around a positive close in either mode. With a
    // close of 1000 that gives 1100 and 900.
    if (pointCount() <= 1 && close >= 1)
        fallback();
    m_nMaxPrice = max;
    m_nMinPrice = min;
    m_nMaxVol = maxVol;
    // This is how far the top sits above the close, for example 1030 / 1000 − 1 = 0.03, or 0
    // without a positive close. Other charts read it to share this scale through setMaxPriceRate.
    m_dMaxPriceRate = close >= 1 ? float(double(max) / close - 1) : 0;
}

void MinLineClassBase::setMaxPriceRate(float rate) {
    if (!m_basicInf)
        return;
    // Rounded, not cut: the rate is a single-precision quotient, and a cut would turn the
    // 3 % of 10.30 against 10.00 into a scale topped at 10.29.
    double close = m_basicInf->closeprice;
    m_nMaxPrice = Util::truncToInt(std::round(close * (1 + double(rate))));
    m_nMinPrice = Util::truncToInt(std::round(close * (1 - double(rate))));
}

// Without market sessions, minutes are spaced evenly by position. Otherwise each session gets a
// width in proportion to its minutes out of m_maxMinCount, and the minutes are walked in order. A
// session takes minutes until one passes its close. Minutes before an open are consumed without an
// entry, so the list can be shorter than the minutes.
void MinLineClassBase::calcXPos(gfx::Rect rect) {
    m_minLineXPosList.clear();
    if (!m_basicInf || !m_mlineList)
        return;
    float n = float(m_maxMinCount);
    // The count is capped at the day's minute count, so extra minutes never reach past the right
    // edge.
    int count = std::min(m_maxMinCount, pointCount());
    auto market = MarketTimes::Instance().getItem(m_basicInf->code);
    if (!market || market->times.empty()) {
        for (int i = 0; i < count; ++i)
            m_minLineXPosList.push_back({i, rect.x() + float(i) * rect.width() / n});
        return;
    }
    float left = rect.x() + 1, right = rect.x() + rect.width() - 1;
    auto spanX = [&](int minutes) { return Util::mappingAsixXValue(n, 0, float(minutes), left, right); };
    int before = 0, i = 0;
    for (const TradeTimeItem &session : market->times) {
        if (i >= count)
            break;
        int minutes = session.getMinCount();
        float sessionLeft = spanX(before), sessionRight = spanX(before + minutes);
        // A session whose close is earlier than its open crosses midnight, so its close is lifted
        // by 2400; an open of 2100 with a close of 230 gives 2630.
        int32_t close = session.closetime + (session.closetime < session.opentime ? NextDay : 0);
        bool rolledOver = false;
        // This is reset for each session, so the first minute of a session never counts as a
        // rollover.
        int32_t previous = 0;
        while (i < count) {
            int32_t time = (*m_mlineList)[size_t(i)]->time;
            // A time smaller than the one before it means the clock passed midnight, for example
            // 2359 followed by 0. From then on every time in this session is lifted by 2400 so it
            // stays comparable with the lifted close.
            if (!rolledOver && time < previous)
                rolledOver = true;
            int32_t adjusted = rolledOver ? time + NextDay : time;
            // Past the close: the same minute is looked at again in the next session.
            if (adjusted > close)
                break;
            previous = adjusted;
            if (adjusted >= session.opentime) {
                // The minute's offset from the open, as Util::getMinCount gives it, is mapped into
                // the session's own span.
                int m = Util::getMinCount(session.opentime, adjusted);
                float x = Util::mappingAsixXValue(float(minutes), 0, float(m), sessionLeft, sessionRight);
                m_minLineXPosList.push_back({i, x});
            }
            ++i;
        }
        before += minutes;
    }
}

// The marks span the whole main plot, without the one-pixel inset that calcXPos uses. Each session
// records its open and close x plus its marks: half-hour marks in sessions of at least 60 minutes,
// then its close. A 120-minute session gets marks at 30, 60 and 90 minutes (120 / 30 − 1 = 3), and
// its end carries only the close mark.
void MinLineClassBase::calcTradeTimeXPos() {
    m_timeXPosList.clear();
    auto market = m_basicInf ? MarketTimes::Instance().getItem(m_basicInf->code) : nullptr;
    if (!market)
        return;
    float n = float(m_maxMinCount), left = m_rtMain.x(), right = m_rtMain.x() + m_rtMain.width();
    auto axisX = [&](int minutes) { return Util::mappingAsixXValue(n, 0, float(minutes), left, right); };
    int before = 0;
    for (size_t k = 0; k < market->times.size(); ++k) {
        const TradeTimeItem &session = market->times[k];
        int minutes = session.getMinCount();
        TradeTimeXPosItem item;
        if (minutes >= MarkedSessionMinutes) {
            for (int mark = 1; mark <= minutes / HalfHourMinutes - 1; ++mark) {
                int offset = before + HalfHourMinutes * mark;
                item.addSubPos(int16_t(offset), int32_t(axisX(offset)), TimeXPosItem::HalfHour);
            }
        }
        item.opentime = session.opentime;
        item.closetime = session.closetime;
        item.openx = axisX(before);
        // The close is placed one minute past the session's last offset.
        item.closex = axisX(before + minutes + 1);
        bool last = k + 1 == market->times.size();
        item.addSubPos(session.closetime, int32_t(item.closex),
                       last ? TimeXPosItem::DayClose : TimeXPosItem::SessionClose);
        m_timeXPosList.push_back(std::move(item));
        before += minutes;
    }
}

// Returns the first placed minute whose x is at or right of the point while the previous x is at
// or left of it, so a point between two minutes picks the right-hand one. A point left of the
// plot, or right of the last minute, gives −1. This relies on calcXPos building the list in rising
// x order.
int MinLineClassBase::getXPosIndex(float x) const {
    float previous = m_rtMain.x();
    for (const MinLineXPosItem &item : m_minLineXPosList) {
        if (previous <= x && x <= item.x)
            return item.index;
        previous = item.x;
    }
    return -1;
}

bool MinLineClassBase::canShowCursor(gfx::Point point) const {
    return m_rtMain.contains(point) && m_basicInf && pointCount() > 0;
}

float MinLineClassBase::getInfoBombXPos(int32_t time) const {
    for (const MinLineXPosItem &item : m_minLineXPosList) {
        // Entries pointing outside the current list are skipped, since the list may have changed
        // since the positions were computed.
        if (item.index < 0 || item.index >= pointCount())
            continue;
        if ((*m_mlineList)[size_t(item.index)]->time >= time)
            return item.x;
    }
    return InfoBombDefaultX;
}

base::Ref<gfx::Color> MinLineClassBase::getTechColor(int index, int32_t techType) const {
    const StylePool &style = StylePool::Instance();
    if (techType == Level2TechTypes::MinBSVol && index == 0)
        return style.clTextRise;
    if (techType == Level2TechTypes::MinBSVol && index == 1)
        return style.clTextFall;
    return style.getMAColor(index);
}

// Clears the cache so that replies kept for an earlier setup are never reused.
void MinLineClassBase::initLevel2TechIndex(int32_t techType) {
    m_bShowLevel2Tech = true;
    m_level2TechType = techType;
    m_level2TechIndex = base::make<MLineLevel2TechIndex>(techType);
    m_level2Dict.clear();
}

// Switches type and recomputes from the cached reply of the new type, or from nullptr when none is
// cached. The call does nothing without an indicator or for the same type.
void MinLineClassBase::changeLevel2TechIndex(int32_t techType) {
    if (techType == m_level2TechType || !m_level2TechIndex)
        return;
    m_level2TechType = techType;
    m_level2TechIndex->setTechType(techType);
    auto kept = m_level2Dict.find(techType);
    m_level2TechIndex->calculate(kept == m_level2Dict.end() ? nullptr : kept->second);
}

// Recomputes from the given series and adopts its type, but keeps nothing in the cache.
void MinLineClassBase::resetLevel2TechIndex(int32_t techType, const base::Ref<ReplyList> &series) {
    if (!m_level2TechIndex)
        return;
    if (techType != m_level2TechType) {
        m_level2TechType = techType;
        m_level2TechIndex->setTechType(techType);
    }
    m_level2TechIndex->calculate(series);
}

// Replies for a type other than the current one are refused. Only a non-null series is cached, so
// a null reply never erases a kept one.
bool MinLineClassBase::UpdateLevel2TechIndex(int32_t techType, const base::Ref<ReplyList> &series) {
    if (!m_level2TechIndex || techType != m_level2TechType)
        return false;
    m_level2TechIndex->calculate(series);
    if (series)
        m_level2Dict[techType] = series;
    return true;
}
