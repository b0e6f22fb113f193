/*
 * Runs the paged trade list queries: SearchData or SearchData3 checks its input, resets the cache
 * and sends page 0 through sendPage, and GotoNextPage and GotoPrevPage show cached pages or ask
 * for the next one. ProcRspData takes each reply, drops replies that belong to an older
 * generation, sends any search that waited for the current turn, and otherwise stores the rows as
 * a page and shows it through UpdatePage. The cache, position, generation, outstanding search and
 * waiting search are member state shared by all of these methods. A search asked while
 * m_isQuerying is set is held in m_waitingSearch, and the next reply sends it in place of showing
 * its own page.
 */
#include "DataBase/TradeQuery/TradePageQueryDataBase.h"

#include "Common/Util.h"
#include "DataBase/WT/TradeInterface.h"

#include <algorithm>
#include <utility>

namespace {

// A request date: exactly eight ASCII digits once the "-" are removed.
std::optional<std::string> requestDate(const std::string &shown) {
    std::string date = TradeUtil::getRequestDate(shown);
    // all_of is true for an empty string, so the size check on its own rejects an empty date.
    bool digits = std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (date.size() != 8 || !digits)
        return std::nullopt;
    return date;
}

} // namespace

int TradePageQueryDataBase::SearchData(const std::string &startDate, const std::string &endDate,
                                       const std::optional<base::Dict> &params) {
    // Nothing is stored or sent on refusal, so the previous search and its pages stay on show.
    if (!TradeDataBase::sharedTradeDataBase()->isConnected()) {
        Util::ShowInfoBox(TradeDataBase::kDisconnectedText);
        return -1;
    }
    std::optional<std::string> start = requestDate(startDate);
    if (!start) {
        Util::ShowInfoBox("起始日期(" + startDate + ")无效！");
        return -1;
    }
    std::optional<std::string> end = requestDate(endDate);
    if (!end) {
        Util::ShowInfoBox("截至日期(" + endDate + ")无效！");
        return -1;
    }
    // The two strings are equal-length digit strings, so comparing them as text orders them as
    // their numbers do.
    if (*start > *end) {
        Util::ShowInfoBox("起始日期(" + startDate + ")不能大于截至日期(" + endDate + ")！");
        return -1;
    }
    // Today is the broker's trading day: its own list answers for it.
    bool todayOnly = *start == netData()->tradingDay() && *start == *end;
    // Only the last search asked is kept. It goes out after the current turn, so the caller gets
    // the type it will have rather than 0.
    if (m_isQuerying) {
        m_waitingSearch =
            WaitingSearch{false, startDate, endDate, params ? std::optional(params->copy()) : std::nullopt};
        return todayOnly ? kToday : kHistory;
    }
    Search asked{*start, *end, params ? std::optional(params->copy()) : std::nullopt};
    // The same dates and params are still awaiting their first page, and that reply will serve
    // this search too.
    if (m_searchOut == asked)
        return 0;
    m_queryType = todayOnly ? kToday : kHistory;
    m_currentStartDate = start;
    m_currentEndDate = end;
    // This must run before m_searchOut is set, because initSearchVars clears it.
    initSearchVars();
    m_searchOut = std::move(asked);
    sendPage(0, params);
    return m_queryType;
}

std::string TradePageQueryDataBase::tradingDay() {
    return TradeUtil::getDisplayDate(netData()->tradingDay());
}

// Unlike SearchData, there is no connection or date check and no repeat test, and the method sets
// the querying state itself.
void TradePageQueryDataBase::SearchData3() {
    if (m_isQuerying) {
        // This replaces any dated search that was waiting.
        m_waitingSearch = WaitingSearch{true, {}, {}, std::nullopt};
        return;
    }
    m_queryType = kList3;
    initSearchVars();
    sendPage(0, std::nullopt);
    QueryBegin();
}

int TradePageQueryDataBase::GotoNextPage(const std::optional<base::Dict> &params) {
    if (m_isQuerying)
        return -1;
    // kNoQuery also passes this test, so a paged list that has never been searched has no dates
    // and is refused.
    if (m_queryType <= kHistory && (!m_currentStartDate || !m_currentEndDate))
        return -1;
    int next = m_currentPageNo + 1;
    if (getPageDic(next)) {
        UpdatePage(next, m_totalNum);
        return 0;
    }
    // The last reply was short or empty, so there is no further page to ask for, and the position
    // stays where it is.
    if (m_isGetAllQueryData)
        return 0;
    // The offset is the next page times 15. For example, from page 1 the next page is 2 and the
    // request starts at 30.
    sendPage(next * kPageSize, params);
    QueryBegin();
    return m_queryType;
}

void TradePageQueryDataBase::GotoPrevPage() {
    // Turning back never sends a request. Only a page already in the cache can be shown.
    if (m_isQuerying || m_currentPageNo < 1)
        return;
    if (m_queryType <= kHistory && (!m_currentStartDate || !m_currentEndDate))
        return;
    if (getPageDic(m_currentPageNo - 1))
        UpdatePage(m_currentPageNo - 1, m_totalNum);
}

void TradePageQueryDataBase::sendPage(int start, const std::optional<base::Dict> &params) {
    switch (m_queryType) {
    case kList3:
        reqList3(start, kPageSize);
        break;
    case kHistory:
        // Without params the two-argument overloads are called.
        params ? reqHistoryList(start, kPageSize, *params) : reqHistoryList(start, kPageSize);
        break;
    case kToday:
        params ? reqTodayList(start, kPageSize, *params) : reqTodayList(start, kPageSize);
        break;
    default:
        break;
    }
}

// The result is nullopt both for a page beyond the cache and for a page entry that has no rows
// array.
std::optional<base::Array> TradePageQueryDataBase::getDataArrayOfPage(int page) const {
    std::optional<base::Dict> entry = getPageDic(page);
    const base::Value *rows = entry ? entry->find(kRowsKey) : nullptr;
    if (!rows || !rows->array())
        return std::nullopt;
    return *rows->array();
}

// m_isQuerying, m_searchOut, m_waitingSearch and the generation stay this object's own.
void TradePageQueryDataBase::CopyFromDealData(const TradePageQueryDataBase &other) {
    m_pageDataArray.clear();
    for (const base::Value &entry : other.m_pageDataArray)
        m_pageDataArray.add(entry);
    m_isGetAllQueryData = other.m_isGetAllQueryData;
    m_currentPageNo = other.m_currentPageNo;
    m_queryType = other.m_queryType;
    m_currentStartDate = other.m_currentStartDate;
    m_currentEndDate = other.m_currentEndDate;
    m_currentPageInfo = other.m_currentPageInfo;
    m_totalNum = other.m_totalNum;
}

void TradePageQueryDataBase::initSearchVars() {
    m_currentPageNo = 0;
    m_isGetAllQueryData = false;
    m_pageDataArray.clear();
    m_searchOut.reset();
    // Replies stamped with an earlier generation are dropped by ProcRspData.
    ++m_generation;
}

void TradePageQueryDataBase::ProcRspData(const TradeRspData &rsp, const std::optional<base::Dict> &params) {
    const base::Value *generation = params ? params->find(kGenerationKey) : nullptr;
    // A reply whose params carry no generation is not filtered.
    if (generation && generation->intValue() != m_generation)
        return;
    // The search has its answer now, so asking for it again sends it again.
    m_searchOut.reset();
    // The waiting search replaces showing this reply, and QueryEnd is not called, so the waiting
    // alert continues.
    if (sendWaitingSearch())
        return;
    QueryEnd();
    if (!rsp.successRsp()) {
        ShowFailureTip(failedText(), rsp.getRspErrMsg().value_or(""));
        return;
    }
    // The reply object is refilled by the next reply: the rows kept are copies.
    std::optional<base::Array> rows = rsp.getRspArray();
    if (rows)
        rows = rows->deepCopy();
    // Without the request's params the page this reply belongs to cannot be known.
    if (!rows || !params)
        return;
    const base::Value *total = rsp.dict().find("TotalNum");
    m_totalNum = total ? std::optional(total->stringValue()) : std::nullopt;
    const base::Value *start = params->find("Start");
    const base::Value *count = params->find("Count");
    if (!start || !count)
        return;
    // For example, Start 30 gives page 2.
    int page = int(start->intValue() / kPageSize);
    // An empty reply means the previous page was the last. If page 3 comes back empty, page 2 is
    // shown again, and page 0 is the lowest.
    if (rows->empty()) {
        m_isGetAllQueryData = true;
        UpdatePage(std::max(page - 1, 0), m_totalNum);
        return;
    }
    // For example, 7 rows against a Count of 15 marks the list as complete.
    if (int64_t(rows->size()) < count->intValue())
        m_isGetAllQueryData = true;
    getPageDicWithCreate(page)->set(kRowsKey, *rows);
    UpdatePage(page, m_totalNum);
}

// The search goes in place of the page turn, whose waiting runs on until the search's answer; a
// search refused now (the connection went meanwhile) ends it.
bool TradePageQueryDataBase::sendWaitingSearch() {
    std::optional<WaitingSearch> search = std::exchange(m_waitingSearch, std::nullopt);
    if (!search)
        return false;
    m_isQuerying = false;
    if (search->list3)
        SearchData3();
    else if (SearchData(search->start, search->end, search->params) < 0)
        QueryEnd();
    return true;
}

void TradePageQueryDataBase::UpdatePage(int page, const std::optional<std::string> &total) {
    m_currentPageNo = page;
    std::optional<base::Array> rows = getDataArrayOfPage(page);
    std::string text;
    if (rows && !rows->empty()) {
        // For example, page 2 with 7 rows gives "从31到37条".
        int first = page * kPageSize + 1;
        int last = page * kPageSize + int(rows->size());
        text = "从" + std::to_string(first) + "到" + std::to_string(last) + "条";
        if (total)
            text += "(共" + *total + "条)";
    } else {
        // An empty page 0 reads "未查询到数据", and an empty page 2 reads "第3页 未查询到数据".
        text = page == 0 ? "未查询到数据" : "第" + std::to_string(page + 1) + "页 未查询到数据";
    }
    m_currentPageInfo = text;
    UpdateViewWithArray(rows, text);
}

std::optional<base::Dict> TradePageQueryDataBase::getPageDicWithCreate(int page) {
    if (page < 0)
        return std::nullopt;
    // Empty entries fill any gap, so the array index stays equal to the page number.
    while (int(m_pageDataArray.size()) <= page)
        m_pageDataArray.add(base::Dict());
    return *m_pageDataArray[size_t(page)].dict();
}

std::optional<base::Dict> TradePageQueryDataBase::getPageDic(int page) const {
    if (page < 0 || page >= int(m_pageDataArray.size()))
        return std::nullopt;
    const base::Dict *entry = m_pageDataArray[size_t(page)].dict();
    return entry ? std::optional(*entry) : std::nullopt;
}
