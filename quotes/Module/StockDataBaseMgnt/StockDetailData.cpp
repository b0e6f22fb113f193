/*
 * Runs the single-security detail screen's data centre on top of three network-data stores:
 * detail, candle and minute-line. StartRequest fixes the shown code and clears the failure state.
 * reqData(true) makes the first load, and each reqData(false) refresh also asks again for failed
 * first-load types and for the comparison securities. Ex-rights events adjust the day candles in
 * place, and week and month lists may be rebuilt from them. Comparison securities live as
 * dictionaries in m_multiStockList, whose per-period cursors let align pair their candles with the
 * shown ones incrementally.
 */
#include "Module/StockDataBaseMgnt/StockDetailData.h"

#include "Common/TimeFunc.h"
#include "Common/Util.h"
#include "DataBase/DataBase.h"
#include "Module/StockDataBaseMgnt/IndexNetData.h"
#include "base/Str.h"

#include <atomic>
#include <utility>

namespace {

// Periods above this one (week and month) are the ones that may be built from day candles.
constexpr int DayPeriod = KLineNetData::DayPeriod;
// The reply list of this type serves as the candle list of every code StockFunc::isOFCode accepts,
// whatever period is asked.
constexpr int32_t FundKLineItem = 2311;
// The reply list of this type holds the ex-rights events read by getExrightList.
constexpr int32_t ExrightItem = 2966;

// Data types only the first load asks for; the refresh tick asks for every other one anyway.
bool isFirstLoadOnly(int32_t type) {
    // The range covers 2311 to 2314 inclusive, the four types reqData asks on a fund's first load,
    // plus the events type, which reqExright asks only when isFirstReq.
    return (type >= FundKLineItem && type <= 2314) || type == ExrightItem;
}

// Every centre gets a name of its own, so that replies reach only the centre that asked.
std::string nextObserverName() {
    // The counter is atomic so centres built on different threads still get distinct numbers;
    // count++ yields the old value, so the first centre is "StockDetailCenter-0".
    static std::atomic<int> count{0};
    return base::str::format("StockDetailCenter-%d", count++);
}

// Cursor keys carry the period, so each period keeps its own pair in an entry and switching the
// chart does not disturb the other period's alignment.
std::string curPosKey(int ktype) {
    return base::str::format("CurStockCalcPos-%d", ktype);
}

std::string addPosKey(int ktype) {
    return base::str::format("AddStockCalcPos-%d", ktype);
}

// Null for an empty item or one that is not a KLineItem; every caller skips or refuses such items.
KLineItem *candleOf(const base::Ref<base::Object> &item) {
    return dynamic_cast<KLineItem *>(item.get());
}

// What two candles are compared by: the period id for week and month, else the time.
int alignKey(int ktype, const KLineItem &candle) {
    // Week and month candles compare by period id, so two candles falling in one week or month
    // pair even when their times differ; align treats any key below 1 as unusable.
    if (ktype == StockFunc::WeekPeriod || ktype == StockFunc::MonthPeriod)
        return TimeFunc::getWhichPeriod(ktype, candle.time);
    return candle.time;
}

AddStockKLines &addStockInfoOf(KLineItem &candle) {
    // Reuses the AddStockKLines already on the candle and attaches a new one only on first use, so
    // pairings for several comparison codes gather in one map.
    auto info = std::dynamic_pointer_cast<AddStockKLines>(candle.addStockInfo);
    if (!info) {
        info = base::make<AddStockKLines>();
        candle.addStockInfo = info;
    }
    return *info;
}

} // namespace

// Builds on the shared network data centre.
StockDetailData::StockDetailData() : StockDetailData(sharedNetDataCenter()) {}

// All three stores share one message layer, and the observer name is fixed for the centre's whole
// life.
StockDetailData::StockDetailData(base::Weak<NetDataCenter> netdatacenter)
    : m_stockDetailLib(base::make<StockDetailNetData>(netdatacenter)),
      m_klineLib(base::make<KLineNetData>(netdatacenter)),
      m_minlineLib(base::make<MLineNetData>(netdatacenter)), m_observerName(nextObserverName()) {}

// Closes the candle store first, then withdraws the detail request.
StockDetailData::~StockDetailData() {
    m_klineLib->doClose();
    m_stockDetailLib->StopStockDetailRequest();
}

// ---------------------------------------------------------------------------------------------
// What the screen answers

bool StockDetailData::trendVisible() const {
    // A missing delegate or an unanswered question counts as hidden.
    auto d = delegate();
    return d && d->isTrendLineViewVisible().valueOr(false);
}

bool StockDetailData::klineVisible() const {
    auto d = delegate();
    return d && d->isKLineViewVisible().valueOr(false);
}

// -1 when there is no delegate or no answer.
int StockDetailData::kType() const {
    auto d = delegate();
    return d ? d->getKType().valueOr(-1) : -1;
}

bool StockDetailData::exrightMode() const {
    auto d = delegate();
    return d && d->isKLineExrightMode().valueOr(false);
}

// Known from the base info, which comes before any candle is asked; funds number their kinds from 0 too.
bool StockDetailData::isIndex() const {
    // False until the base info arrives, so before that multiDayFromDays follows only the
    // ex-rights mode.
    const StockDetailNetData &lib = *m_stockDetailLib;
    return !StockFunc::isOFCode(m_code) && lib.IO_isGetBasicInf() && lib.IO_StockBasicInf()->type == 0;
}

bool StockDetailData::multiDayFromDays() const {
    return exrightMode() || isIndex();
}

int StockDetailData::boardID() const {
    auto d = delegate();
    return d ? d->getCurrentBoardID().valueOr(0) : 0;
}

int StockDetailData::digit() const {
    // Decimal places of the shown security, handed to the ex-rights calculation; it reads the base
    // info without checking for it.
    return m_stockDetailLib->IO_StockBasicInf()->decimal;
}

bool StockDetailData::isConnected() const {
    return DataBase::sharedDataBase()->isHQConnected();
}

// ---------------------------------------------------------------------------------------------
// Detail requests and refresh

void StockDetailData::StartRequest(const std::string &code) {
    // Per-security state is reset so that failures and lost days of the previous security are not
    // asked again for this one.
    m_code = code;
    m_canShowLevel2 = false;
    m_failedFirstLoadTypes.clear();
    m_multiDayDaysLost = false;
    m_stockDetailLib->StartStockDetailRequest(m_observerName, code);
}

void StockDetailData::requestFailed(int32_t reqType, const base::Ref<ReqParams> &params) {
    // Without a pack in the params there is nothing to match against, so the failure is ignored.
    auto pack = params ? RequestPosItem::getPackFromDict(params->object("pack")) : nullptr;
    if (!pack)
        return;
    // The coordinator has freed the item already. What only the first load asks for is asked again
    // for the shown security alone: a request of one shown before has nobody to ask for.
    if (isFirstLoadOnly(reqType) && pack == m_stockDetailLib->getRequestPosItem(reqType))
        m_failedFirstLoadTypes.insert(reqType);
    // Only a forward (older-page) day request for the shown code, made while the chart builds week
    // or month from days, marks the days lost; refresh requests and other codes are not marked.
    if (reqType == KLineNetData::CandleReplyType && showsMultiDayFromDays())
        if (auto days = KLinePack::getKLinePackFromDict(pack);
            days && days->code == m_code && days->ktype == DayPeriod && days->isForwardReq)
            m_multiDayDaysLost = true;
}

bool StockDetailData::showsMultiDayFromDays() const {
    // kType above DayPeriod covers week and month; the chart is day-built only when
    // multiDayFromDays also holds.
    return kType() > DayPeriod && multiDayFromDays();
}

void StockDetailData::reqFailedAgain() {
    // std::exchange leaves the set empty before asking, so each type is asked once per tick and
    // returns only by failing again.
    for (int32_t type : std::exchange(m_failedFirstLoadTypes, {}))
        m_stockDetailLib->reqStockData(type);
}

void StockDetailData::reqData(bool isFirstReq) {
    // Nothing is asked while disconnected or before StartRequest has set a code.
    if (!isConnected() || m_code.empty())
        return;
    StockDetailNetData &lib = *m_stockDetailLib;
    // Until the base info arrives only it is asked for, because every later choice reads its type
    // field.
    if (!lib.IO_isGetBasicInf()) {
        lib.reqBasicInf();
        return;
    }
    // Funds: the first load asks the fund types, skipping 2312 when the base type is 5; a refresh
    // only asks again for failures and the comparison securities.
    if (StockFunc::isOFCode(m_code)) {
        if (!isFirstReq) {
            reqFailedAgain();
            AddStocks_ReqOnTimer();
            return;
        }
        lib.reqStockData(2311);
        if (lib.IO_StockBasicInf()->type != 5)
            lib.reqStockData(2312);
        lib.reqStockData(2313);
        lib.reqStockData(2314);
        return;
    }
    // Other securities ask the base info again on every call.
    lib.reqBasicInf();
    const bool board = Util::getMarketCode(m_code) == "BI";
    const int type = lib.IO_StockBasicInf()->type;
    const bool shsz = Util::isSHSZCode(m_code);
    // 2206 is asked only for base type 0 on a non-"BI" SH/SZ code.
    if (type == 0 && !board && shsz)
        lib.reqStockData(2206);
    lib.reqStockData(2940);
    // 2915 is asked only while level-2 display is allowed.
    if (m_canShowLevel2)
        lib.reqStockData(2915);
    // Ex-rights events are asked only on the first load; if that request fails, requestFailed
    // records it and the next tick asks again.
    if (isFirstReq)
        reqExright();
    if (trendVisible())
        reqCurMinLineRel();
    // The days a week or month chart is built from, lost on their way, are paged back for again.
    const bool daysAgain = std::exchange(m_multiDayDaysLost, false) && showsMultiDayFromDays();
    // The flag is consumed on this tick even when the candle chart is hidden; a forward page is
    // asked on the first load or after lost days, otherwise a refresh.
    if (klineVisible())
        reqCurKLine(isFirstReq || daysAgain, ReqCandleCount);
    auto center = lib.netdatacenter();
    // Board codes: a board id of 1 or more asks for its member stocks, else index data for
    // BoardIndexFallback; the weak centre may be gone, and then nothing is asked.
    if (board) {
        if (int id = boardID(); id >= 1) {
            lib.reqBoardStocks(id);
        } else if (center) {
            center->IO_IndexLib->reqIndexGX(m_observerName, BoardIndexFallback);
            center->IO_IndexLib->reqIndexBigInfo(m_observerName, BoardIndexFallback);
        }
    } else if (type != 0) {
        lib.reqStockData(2970);
        lib.reqStockData(2976);
        if (shsz)
            lib.reqStockData(2969);
    } else if (shsz && center) {
        if (StockFunc::isSZSCIndex(m_code))
            center->IO_IndexLib->reqIndexRiseFallLine(m_observerName, m_code);
        center->IO_IndexLib->reqIndexGX(m_observerName, m_code);
        center->IO_IndexLib->reqIndexBigInfo(m_observerName, m_code);
    }
    // Only refresh ticks ask again for failures and the comparison securities.
    if (!isFirstReq) {
        reqFailedAgain();
        AddStocks_ReqOnTimer();
    }
}

bool StockDetailData::reqCurKLine(bool isForwardReq, int reqCount) {
    // Period and day-built mode are read from the screen at call time, so the request matches what
    // getCurKList will serve.
    return m_klineLib->reqKLine(m_observerName, m_code, kType(), isForwardReq, reqCount, multiDayFromDays());
}

bool StockDetailData::reqCurMultiDayKLine(int ktype) {
    // The period comes from the caller, not from the screen.
    return m_klineLib->reqMultiDayKLine(m_observerName, m_code, ktype, true, true);
}

bool StockDetailData::reqKLineIfNoDataOrOverTime(int ktype) {
    auto pack = getCurKPack(ktype);
    // With no candles held, the first page of ReqCandleCount is asked; otherwise a one-candle
    // refresh when stale (e.g. updated at 10.0, now 16.0, age 6 > 5), and comparisons are always
    // paged back. The result says only whether the shown security's request went out.
    if (!pack || pack->rspArray.empty())
        return reqCurKLine(true, ReqCandleCount);
    bool sent = false;
    if (TimeFunc::getCurTick() - pack->updateTick > RefreshAge)
        sent = reqCurKLine(false, 1);
    AddStocks_ReqAllKLineForwardToFirstTime(&pack->rspArray, ktype);
    return sent;
}

void StockDetailData::reqMinLineIfNoDataOrOverTime() {
    auto pack = m_minlineLib->getMinLinePack(m_code);
    // Fresh and non-empty: only comparison securities without minutes are asked; otherwise the
    // shown security and every comparison are asked.
    if (pack && TimeFunc::getCurTick() - pack->updateTick <= RefreshAge && !pack->rspArray.empty()) {
        AddStocks_ReqAllMinLine_IfNoData();
        return;
    }
    reqCurMinLineRel();
    AddStocks_ReqAllMinLine();
}

void StockDetailData::reqCurMinLineRel() {
    m_minlineLib->reqMinLine(m_observerName, m_code);
    // With level-2 allowed, 2917 and the level-2 indicator follow the minute line.
    if (m_canShowLevel2) {
        m_stockDetailLib->reqStockData(2917);
        reqMLineLevel2TechIndex();
    }
}

bool StockDetailData::checkOrReqCurDayKLine(int ktype, bool &pgetLocalData) {
    pgetLocalData = false;
    // Day and shorter periods need no days; pgetLocalData stays false.
    if (ktype <= DayPeriod)
        return false;
    auto days = m_klineLib->getKLinePack(m_code, DayPeriod);
    ObjectList *computed = getCalcMultiDayKList(ktype);
    // Days are asked only when the day list has not reached its first candle and no day-built list
    // exists, starting at the beginning of the period holding the server's oldest candle of this
    // ktype; with no server candle nothing is asked.
    if ((!days || !days->isGetFirstKLine) && (!computed || computed->empty())) {
        ObjectList *server = m_klineLib->getKLineRspArray(m_code, ktype);
        const KLineItem *first = server && !server->empty() ? candleOf(server->front()) : nullptr;
        if (!first)
            return false;
        return m_klineLib->reqKLineForwardBatch(m_observerName, m_code, DayPeriod,
                                                TimeFunc::getBeginningOfPeriod(ktype, first->time), 0, true);
    }
    // The days or the built list held already serve the chart.
    pgetLocalData = true;
    return false;
}

void StockDetailData::reqMLineLevel2TechIndex() {
    if (!m_canShowLevel2)
        return;
    auto d = delegate();
    // -1 is passed when there is no delegate.
    m_stockDetailLib->reqMLineLevel2(d ? d->getCurMinLineLevel2TechType().valueOr(-1) : -1);
}

void StockDetailData::reqKLineLevel2TechIndex(int type, int displayFirstTime) {
    // Only with level-2 on the day chart; the day pack is handed over whether present or not.
    if (canReqKLineLevel2())
        m_stockDetailLib->reqKLineLevel2(type, m_klineLib->getKLinePack(m_code, DayPeriod), displayFirstTime);
}

void StockDetailData::reqKLineLevel2TechIndexOnTimer(int type) {
    if (canReqKLineLevel2())
        m_stockDetailLib->reqKLineLevel2OnTimer(type, m_klineLib->getKLinePack(m_code, DayPeriod));
}

void StockDetailData::saveAndClearData() {
    // Nothing before StartRequest; every candle held is saved and dropped, but the minute line
    // only of the shown code.
    if (m_code.empty())
        return;
    m_klineLib->saveAndRemoveAllKLines();
    m_minlineLib->saveAndRemoveMinLine(m_code);
}

void StockDetailData::setAllIdle() {
    // All three stores are set idle.
    m_stockDetailLib->setAllIdle();
    m_klineLib->setAllIdle();
    m_minlineLib->setAllIdle();
}

// Candles are left in the candle store.
void StockDetailData::clearCacheData() {
    m_stockDetailLib->clearCacheData();
    m_minlineLib->clearAllMinLinesData();
}

// ---------------------------------------------------------------------------------------------
// Candles and ex-rights

StockDetailData::ObjectList *StockDetailData::getDayKList() const {
    return m_klineLib->getKLineRspArray(m_code, DayPeriod);
}

bool StockDetailData::isGetFirstDayKLine() const {
    auto days = m_klineLib->getKLinePack(m_code, DayPeriod);
    return days && days->isGetFirstKLine;
}

base::Ref<KLinePack> StockDetailData::getCurKPack(int ktype) const {
    // Day-built lists are stored under ktype plus ComputedPeriodOffset, so a built week sits apart
    // from the server's week of the same code.
    bool computed = ktype > DayPeriod && multiDayFromDays();
    return m_klineLib->getKLinePack(m_code, computed ? ktype + KLineNetData::ComputedPeriodOffset : ktype);
}

StockDetailData::ObjectList *StockDetailData::getCurKList(int ktype) const {
    // Funds use their fund reply list for every period.
    if (StockFunc::isOFCode(m_code))
        return m_stockDetailLib->getStockRspArray(FundKLineItem);
    bool computed = ktype > DayPeriod && multiDayFromDays();
    return m_klineLib->getKLineRspArray(m_code,
                                        computed ? ktype + KLineNetData::ComputedPeriodOffset : ktype);
}

StockDetailData::ObjectList *StockDetailData::getCalcMultiDayKList(int ktype) const {
    return m_klineLib->getKLineRspArray(m_code, ktype + KLineNetData::ComputedPeriodOffset);
}

StockDetailData::ObjectList *StockDetailData::getExrightList() const {
    return m_stockDetailLib->getStockRspArray(ExrightItem);
}

bool StockDetailData::existExrightInfo() const {
    ObjectList *events = getExrightList();
    // Needs both the events' arrival flag and a non-empty list.
    return m_stockDetailLib->isGetExrightData() && events && !events->empty();
}

bool StockDetailData::canReqKLineLevel2() const {
    // Level-2 candle indicators only on the day chart.
    return m_canShowLevel2 && kType() == DayPeriod;
}

StockDetailData::ObjectList *StockDetailData::calcOnChangeExright(int exrightType, int exrightDate,
                                                                  int ktype) {
    ObjectList *events = getExrightList();
    ObjectList *days = getDayKList();
    // Needs events and a day list, else null.
    if (!events || events->empty() || !days)
        return nullptr;
    // A non-positive type means unadjusted: type and date are both reset to 0.
    if (exrightType <= 0)
        exrightType = exrightDate = 0;
    // Adjusts the day candles in place; on failure null is returned and nothing is recorded.
    if (!StockFunc::calcKLineExrightData(exrightType, exrightDate, digit(), *days, *events))
        return nullptr;
    // The adjustment now applied is recorded on the day pack.
    if (auto pack = m_klineLib->getKLinePack(m_code, DayPeriod)) {
        pack->dataExrightType = exrightType;
        pack->dataExrightDate = exrightDate;
    }
    // Day chart gets the adjusted days; any other period below week gets null.
    if (ktype < StockFunc::WeekPeriod)
        return ktype == DayPeriod ? days : nullptr;
    // Week or month is rebuilt from the adjusted days, then every comparison is realigned from the
    // newest candle.
    ObjectList *computed = m_klineLib->calcMultiDayKData(m_code, ktype, true);
    AddStocks_CalcAllAddKLines(ktype, true);
    return computed;
}

void StockDetailData::calcExrightOnRspKLine(const base::Ref<KLinePack> &pack, int exrightType,
                                            int exrightDate) {
    ObjectList *events = getExrightList();
    // Nothing happens without a pack or known events.
    if (!pack || !events || events->empty())
        return;
    // Recorded even for type 0, so the pack always states its current adjustment.
    pack->dataExrightType = exrightType;
    pack->dataExrightDate = exrightDate;
    // A reply places candles at either end, older ones in front and a refresh's behind (more than
    // one once the server's day has turned, with the candles between), or replaces them all; so
    // every candle is marked and adjusted again, exactly as choosing the adjustment afresh does.
    StockFunc::SetKLineExrightFlag(pack->rspArray, *events, 0);
    // Flags are set on every candle; prices are adjusted only for a positive type.
    if (exrightType > 0)
        StockFunc::calcKLineExrightData(exrightType, exrightDate, digit(), pack->rspArray, *events);
}

// ---------------------------------------------------------------------------------------------
// Comparison securities

bool StockDetailData::AddStocks_AddCode(const std::string &code) {
    // Refuses when three are held, the code is invalid, it is the shown code or it is already
    // listed.
    if (m_multiStockList.size() >= MaxAddStocks || !StockFunc::isValidCode(code) || code == m_code ||
        AddStocks_GetDictByCode(code))
        return false;
    auto basicInf = base::make<StockBasicInf>();
    // The colour is chosen before the push, so the new entry does not count itself.
    int color = AddStocks_GetNextColorID();
    m_multiStockList.push_back(base::Dict{{"code", code}, {"basicInf", basicInf}, {"colorID", color}});
    AddStocks_ReqOneCode(code, basicInf);
    return true;
}

// One past the highest colour if that fits, else the lowest free one: colours {1,2} give 3; {2,5}
// give 1; 1 when none is free.
int StockDetailData::AddStocks_GetNextColorID() const {
    if (m_multiStockList.empty())
        return 1;
    std::vector<bool> used(MaxColorID + 1, false);
    int highest = 0;
    for (const base::Dict &entry : m_multiStockList) {
        // A colour outside 1 to 5 still raises the highest but marks nothing used.
        int color = int(entry.get("colorID").intValue());
        highest = std::max(highest, color);
        if (color >= 1 && color <= MaxColorID)
            used[size_t(color)] = true;
    }
    if (highest + 1 <= MaxColorID)
        return highest + 1;
    for (int color = 1; color <= MaxColorID; ++color)
        if (!used[size_t(color)])
            return color;
    return 1;
}

bool StockDetailData::AddStocks_DelAll() {
    if (m_multiStockList.empty())
        return false;
    // Each comparison's candles are saved and dropped from the store before the list is emptied.
    for (const base::Dict &entry : m_multiStockList)
        m_klineLib->saveAndRemoveKLine(entry.get("code").stringValue());
    m_multiStockList.clear();
    return true;
}

base::Dict *StockDetailData::AddStocks_GetDictByCode(const std::string &code) {
    // An invalid code never matches; the pointer stays valid only until the list changes.
    if (!StockFunc::isValidCode(code))
        return nullptr;
    for (base::Dict &entry : m_multiStockList)
        if (entry.get("code").stringValue() == code)
            return &entry;
    return nullptr;
}

void StockDetailData::reqComparisonMinLine(const std::string &code, bool onTimer) {
    // Timer requests carry ComparisonMinuteTag; others use the default.
    if (onTimer)
        m_minlineLib->reqMinLine(m_observerName, code, ComparisonMinuteTag);
    else
        m_minlineLib->reqMinLine(m_observerName, code);
}

void StockDetailData::AddStocks_ReqOneCode(const std::string &code,
                                           const base::Ref<StockBasicInf> &basicInf) {
    // Base and dynamic info land in the entry's own basicInf object.
    if (auto center = m_stockDetailLib->netdatacenter()) {
        center->RequestStkBaseInfo(m_observerName, code, 0, basicInf);
        center->RequestDynamicInfo(m_observerName, code, 0, basicInf);
    }
    if (trendVisible())
        reqComparisonMinLine(code, false);
    if (klineVisible())
        m_klineLib->reqLatestKLine(m_observerName, code, kType());
}

void StockDetailData::AddStocks_ReqOnTimer() {
    auto center = m_stockDetailLib->netdatacenter();
    // Every comparison security gets info, minutes with the timer tag and its latest candles on
    // each tick.
    for (const base::Dict &entry : m_multiStockList) {
        std::string code = entry.get("code").stringValue();
        auto basicInf = entry.get("basicInf").objectAs<StockBasicInf>();
        if (center) {
            center->RequestStkBaseInfo(m_observerName, code, 0, basicInf);
            center->RequestDynamicInfo(m_observerName, code, 0, basicInf);
        }
        if (trendVisible())
            reqComparisonMinLine(code, true);
        if (klineVisible())
            m_klineLib->reqLatestKLine(m_observerName, code, kType());
    }
}

void StockDetailData::AddStocks_ReqAllMinLine() {
    for (const base::Dict &entry : m_multiStockList)
        reqComparisonMinLine(entry.get("code").stringValue(), false);
}

void StockDetailData::AddStocks_ReqAllMinLine_IfNoData() {
    for (const base::Dict &entry : m_multiStockList) {
        std::string code = entry.get("code").stringValue();
        auto minutes = m_minlineLib->getMinLineRspArray(code);
        if (!minutes || minutes->empty())
            reqComparisonMinLine(code, false);
    }
}

void StockDetailData::AddStocks_ReqKLineForward(const std::string &code) {
    int ktype = kType();
    ObjectList *shown = getCurKList(ktype);
    // Pages the comparison back to the time of the shown list's oldest candle; nothing is asked
    // when the shown list is empty.
    const KLineItem *first = shown && !shown->empty() ? candleOf(shown->front()) : nullptr;
    if (first)
        m_klineLib->reqKLineForwardBatch(m_observerName, code, ktype, first->time, 0, false);
}

void StockDetailData::AddStocks_ReqAllKLineForwardToFirstTime(const ObjectList *shownList,
                                                              int curStockKType) {
    if (m_multiStockList.empty() || !shownList || shownList->empty())
        return;
    const KLineItem *first = candleOf(shownList->front());
    for (const base::Dict &entry : m_multiStockList) {
        std::string code = entry.get("code").stringValue();
        ObjectList *held = m_klineLib->getKLineRspArray(code, curStockKType);
        // With candles held, the comparison is paged back to the shown first time; with none, only
        // its latest candles are asked.
        if (held && !held->empty() && first)
            m_klineLib->reqKLineForwardBatch(m_observerName, code, curStockKType, first->time, 0, false);
        else
            m_klineLib->reqLatestKLine(m_observerName, code, curStockKType);
    }
}

void StockDetailData::AddStocks_CalcAllAddKLines(int ktype, bool isRecalc) {
    ObjectList *shown = getCurKList(ktype);
    for (base::Dict &entry : m_multiStockList) {
        std::string code = entry.get("code").stringValue();
        // Entries without a code or basicInf are skipped.
        if (code.empty() || !entry.get("basicInf").objectAs<StockBasicInf>())
            continue;
        if (isRecalc) {
            // Recalculation zeroes both cursors so alignment starts again from the newest candles.
            entry.set(curPosKey(ktype), 0);
            entry.set(addPosKey(ktype), 0);
        }
        ObjectList *add = m_klineLib->getKLineRspArray(code, ktype);
        // Only aligns while both cursors still lie inside their lists.
        if (shown && add && entry.get(curPosKey(ktype)).intValue() < int64_t(shown->size()) &&
            entry.get(addPosKey(ktype)).intValue() < int64_t(add->size()))
            calcAddKLine(code, add, ktype);
    }
}

void StockDetailData::AddStocks_CalcAddKLine(const std::string &code, const ObjectList *addKList, int ktype,
                                             bool isUpdateForward) {
    if (isUpdateForward)
        calcAddKLine(code, addKList, ktype);
    else
        calcLastAddKLine(code, addKList, ktype);
}

void StockDetailData::align(const std::string &code, const ObjectList &shown, const ObjectList &add,
                            int ktype, int64_t &i, int64_t &j, int64_t *shownSteps, int64_t *addSteps,
                            bool stopAtAligned) {
    // Walks from the newer end down. Equal keys are paired in the shown candle under code and both
    // sides step; a newer comparison candle steps alone; a newer shown candle loses any pairing
    // for code. E.g. shown [1,2,3], comparison [2,3]: 3 and 2 pair, then the walk ends with 1
    // untouched.
    const int64_t newest = int64_t(shown.size()) - 1;
    auto stepShown = [&] {
        --i;
        if (shownSteps)
            ++*shownSteps;
    };
    auto stepAdd = [&] {
        --j;
        if (addSteps)
            ++*addSteps;
    };
    while (i >= 0 && j >= 0) {
        KLineItem *s = candleOf(shown[size_t(i)]);
        KLineItem *a = candleOf(add[size_t(j)]);
        // With stopAtAligned, the walk stops at the first shown candle, other than the newest,
        // that carries pairing info for any code.
        if (stopAtAligned && s && i != newest && s->addStockInfo)
            return;
        if (!s || alignKey(ktype, *s) < 1) {
            stepShown();
            continue;
        }
        if (!a || alignKey(ktype, *a) < 1) {
            stepAdd();
            continue;
        }
        AddStockKLines &info = addStockInfoOf(*s);
        int ks = alignKey(ktype, *s), ka = alignKey(ktype, *a);
        if (ks == ka) {
            info.items[code] = std::dynamic_pointer_cast<KLineItem>(add[size_t(j)]);
            stepShown();
            stepAdd();
        } else if (ka > ks) {
            stepAdd();
        } else {
            info.items.erase(code);
            stepShown();
        }
    }
}

void StockDetailData::calcAddKLine(const std::string &code, const ObjectList *addKList, int ktype) {
    ObjectList *shown = getCurKList(ktype);
    base::Dict *entry = AddStocks_GetDictByCode(code);
    if (code.empty() || !addKList || addKList->empty() || !shown || shown->empty() || !entry)
        return;
    int64_t c = entry->get(curPosKey(ktype)).intValue(), d = entry->get(addPosKey(ktype)).intValue();
    // Cursors count from the newest, so the walk resumes just past the last aligned pair: sizes 10
    // and 8 with cursors 3 and 2 give i 6 and j 5; the steps taken advance the cursors.
    int64_t i = int64_t(shown->size()) - c - 1, j = int64_t(addKList->size()) - d - 1;
    align(code, *shown, *addKList, ktype, i, j, &c, &d, false);
    entry->set(curPosKey(ktype), c);
    entry->set(addPosKey(ktype), d);
}

void StockDetailData::calcLastAddKLine(const std::string &code, const ObjectList *addKList, int ktype) {
    ObjectList *shown = getCurKList(ktype);
    if (code.empty() || !addKList || addKList->empty() || !shown || shown->empty() ||
        !AddStocks_GetDictByCode(code))
        return;
    // Starts at the newest candles and leaves the cursors alone, realigning only the tail up to
    // the first already-paired older candle.
    int64_t i = int64_t(shown->size()) - 1, j = int64_t(addKList->size()) - 1;
    align(code, *shown, *addKList, ktype, i, j, nullptr, nullptr, true);
}

// ---------------------------------------------------------------------------------------------
// Pop-up security

void StockDetailData::reqPopStockDetailView(const std::string &code, bool) {
    // Info of the pop-up security lands in m_popStockBasicInf; the first-request flag is ignored.
    if (auto center = m_stockDetailLib->netdatacenter()) {
        center->RequestStkBaseInfo(m_observerName, code, 0, m_popStockBasicInf);
        center->RequestDynamicInfo(m_observerName, code, 0, m_popStockBasicInf);
        center->RequestLevel2BuySellPan(m_observerName, code, 0, m_popStockBasicInf);
    }
    m_minlineLib->reqMinLine(m_observerName, code);
}

void StockDetailData::reqPopStockKLine(const std::string &code) {
    // The pop-up chart asks day candles only.
    m_klineLib->reqLatestKLine(m_observerName, code, PopStockKType);
}
