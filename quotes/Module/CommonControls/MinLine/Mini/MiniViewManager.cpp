/*
 * Keeps one mini picture per code in a map, creating pictures on demand and evicting the least
 * recently requested one when the map is full. Minute requests go through this manager's own
 * MLineNetData. A picture's updateTick holds the time of its last request: requests are throttled
 * against it, a failure resets it to zero, and eviction skips any picture whose tick is zero.
 */
#include "MiniViewManager.h"

#include "Common/TimeFunc.h"
#include "DataBase/NetData/RequestPosItem.h"

#include <algorithm>
#include <cmath>

MiniViewManager::MiniViewManager() : m_minLineLib(base::make<MLineNetData>()) {}

base::Ref<MiniMinLineView> MiniViewManager::getMView(const std::string &code) const {
    auto it = m_mviews.find(code);
    return it == m_mviews.end() ? nullptr : it->second;
}

base::Ref<MiniMinLineView> MiniViewManager::getMViewWithCreate(const std::string &code, float height) {
    if (base::Ref<MiniMinLineView> view = getMView(code))
        return view;
    removeOldestMView();
    // The height is truncated: 56.7 gives 56.
    auto view = base::make<MiniMinLineView>(int32_t(std::trunc(height)));
    view->setCode(code);
    m_mviews[code] = view;
    return view;
}

void MiniViewManager::removeOldestMView() {
    // Eviction starts once the map holds holdMiniTrendViewCount pictures.
    if (int64_t(m_mviews.size()) < m_holdMiniTrendViewCount)
        return;
    const std::string *oldest = nullptr;
    double oldestTick = 0;
    for (const auto &[code, view] : m_mviews) {
        // Pictures that were never requested or whose request failed (tick 0), and pictures with
        // canRemove false, are never chosen. When every picture is excluded, none is removed and
        // the map grows past the count.
        if (view->updateTick <= 0 || !view->canRemove)
            continue;
        // The strict less-than keeps the first of equal ticks in code order.
        if (!oldest || view->updateTick < oldestTick) {
            oldest = &code;
            oldestTick = view->updateTick;
        }
    }
    if (oldest)
        removeMView(std::string(*oldest));
}

void MiniViewManager::removeMView(const std::string &code) {
    m_mviews.erase(code);
    m_minLineLib->saveAndRemoveMinLine(code);
}

void MiniViewManager::reqOneMinLine(const base::Ref<StockQuoteInf> &record, const QuoteRequester &requester,
                                    int tag) {
    if (!record || record->code.empty())
        return;
    base::Ref<MiniMinLineView> view = getMViewWithCreate(record->code, ChartHeight);
    // The record is kept even when the request is throttled.
    view->setBasicInf(record);
    double now = TimeFunc::getCurTick();
    // A picture never asked for is asked for at once, whatever the clock says.
    if (view->updateTick > 0 && now - view->updateTick <= RequestInterval)
        return;
    // The tick is set before sending, so a second call in the same pass is throttled.
    view->updateTick = now;
    m_minLineLib->reqMinLine(requester, record->code, tag);
}

void MiniViewManager::reqMinLinesWithQuotesArray(const std::vector<base::Ref<StockQuoteInf>> &records,
                                                 const QuoteRequester &requester, int tag) {
    for (const base::Ref<StockQuoteInf> &record : records)
        reqOneMinLine(record, requester, tag);
}

void MiniViewManager::reqMinLinesWithQuotesArray(const std::vector<base::Ref<StockQuoteInf>> &records,
                                                 int fromIndex, int count, const QuoteRequester &requester,
                                                 int tag) {
    // Worked out in 64 bits so that from + count cannot overflow. With from -2 and count 5 over 10
    // records, rows 0 to 2 are asked for.
    int64_t end = std::min<int64_t>(int64_t(fromIndex) + count, int64_t(records.size()));
    for (int64_t i = std::max(fromIndex, 0); i < end; ++i)
        reqOneMinLine(records[size_t(i)], requester, tag);
}

std::optional<std::string> MiniViewManager::ProcFailure(const base::Ref<ReqParams> &params) {
    base::Ref<MinLinePack> pack =
        params ? MinLinePack::getMinLinePackFromDict(params->object("pack")) : nullptr;
    if (!pack)
        return std::nullopt;
    if (base::Ref<MiniMinLineView> view = getMView(pack->code))
        view->updateTick = 0;
    // The code is returned even when no picture exists for it.
    return pack->code;
}
