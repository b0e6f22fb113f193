/*
 * Drives one tab's market quote list. Pages and visible-range refreshes go out through m_pack,
 * alongside the quote and min line of UDICode and of a drilled-down board. Replies and failures
 * are told apart by tag: UDITag, BoardIndexTag, or a packed tab and kind tag, with min lines of
 * the list tagged tabIndex + 1. m_firstPage tracks whether the first page is asked for, answered,
 * failed or lost with the link, and its changes reach the delegate. setUp must run after
 * construction for page-state and link notifications, and SetObserverName registers for replies
 * under the observer name.
 */
#include "Module/StockDataBaseMgnt/StockQuotesData.h"

#include "DataBase/DataBase.h"
#include "DataBase/NetData/RequestPosItem.h"

#include <algorithm>
#include <iterator>

namespace {

// Request types whose replies and failures are handled as list replies; any other type, apart from
// the min line reply, is ignored.
constexpr int ListTypes[] = {2300, 2301, 2331, 2938, 2955};

base::Ref<NetDataCenter> center() {
    // May be null, and every request below checks it before use.
    return DataBase::sharedDataBase()->IO_NetDataCenter();
}

} // namespace

StockQuotesData::StockQuotesData() {
    m_pack->extendedFieldsFlag = 511;
    m_pack->sortID = 1;
}

StockQuotesData::~StockQuotesData() {
    base::NotificationCenter::shared().removeObserver(this);
}

void StockQuotesData::setUp() {
    // Both callbacks hold a weak reference, so they do not keep this object alive and do nothing
    // once it is gone.
    base::Weak<StockQuotesData> weak = self<StockQuotesData>();
    m_firstPage.onChange = [weak](ListPageState state) {
        auto alive = weak.lock();
        if (auto delegate = alive ? alive->m_delegate.lock() : nullptr)
            delegate->UpdatePageState(state);
    };
    base::NotificationCenter::shared().addObserver(
        weak, DataBase::CommonNotify, [weak](const base::Notification &n) {
            // Only common notifications that carry HQConnectStatus change the link state.
            base::Value status = n.userInfo.get("HQConnectStatus");
            if (auto alive = weak.lock(); alive && !status.isNull())
                alive->linkChanged(status.boolValue());
        });
}

void StockQuotesData::SetObserverName(std::string name, int tabIndex, int classID) {
    m_observerName = std::move(name);
    m_tabIndex = tabIndex;
    m_pack->classID = classID;
    base::Weak<StockQuotesData> weak = self<StockQuotesData>();
    // Replies posted under this name are handed to DataBase::ProcRecvNotify together with this
    // object.
    base::NotificationCenter::shared().addObserver(weak, m_observerName, [weak](const base::Notification &n) {
        if (auto alive = weak.lock())
            DataBase::ProcRecvNotify(n, *alive);
    });
}

void StockQuotesData::SetIsCurrClass() {
    m_isCurrClass = true;
    // reqUDIQuote asks for nothing until this array exists.
    if (!m_udiQuoteArray)
        m_udiQuoteArray = base::make<StockQuoteList>();
}

base::Ref<base::Object> StockQuotesData::rows() const {
    // Open-fund lists keep their rows in a separate array from other classes.
    if (m_pack->isOpenFundClass())
        return m_pack->fundArray();
    return m_pack->rspArray();
}

void StockQuotesData::tellRows(bool isFirst) {
    if (auto delegate = m_delegate.lock())
        delegate->UpdateTableDataSource(rows(), isFirst);
}

bool StockQuotesData::isMinLineMode() {
    auto delegate = m_delegate.lock();
    // A missing delegate or an unanswered mode counts as not in min-line mode.
    return delegate && delegate->isMinLineMode().valueOr(false);
}

void StockQuotesData::reqDataFirst() {
    reqNextPage();
    if (m_isCurrClass)
        reqUDI();
}

void StockQuotesData::gotoQuotesNextPage() {
    // Whether a scroll may ask for more depends on m_firstPage's state and whether a page has been
    // answered.
    if (m_firstPage.letsScrollAsk(m_pack->answered))
        reqNextPage();
}

void StockQuotesData::reqNextPage() {
    // The first page asked for is awaited, not asked for again.
    if (pageState() == ListPageState::Loading)
        return;
    // Taken before the request: only while no reply has arrived is the page tracked as the first
    // page.
    bool first = !m_pack->answered;
    int tag = MarketQuotePack::makeReqQuotesTag(m_tabIndex, false);
    if (!m_pack->reqNextPageQuotes(m_isProdClass, tag, m_observerName))
        return;
    if (first)
        m_firstPage.asked();
    // Non-product classes show rows at once; pageNo 0 marks them as the first rows.
    if (!m_isProdClass)
        tellRows(m_pack->pageNo == 0);
}

void StockQuotesData::reqStockQuotes(int startid, int count) {
    // Refreshes wait for totalCount, which the first page reply sets.
    if (m_pack->totalCount < 1)
        return;
    m_pack->reqQuotes(m_isProdClass, startid, count, MarketQuotePack::makeReqQuotesTag(m_tabIndex, true), 1,
                      m_observerName);
}

void StockQuotesData::reqQuotesList(MarketQuotePack &pack) {
    pack.reqCurPageQuotes(m_isProdClass, MarketQuotePack::makeReqQuotesTag(m_tabIndex, false),
                          m_observerName);
}

void StockQuotesData::restartList() {
    // Request bookkeeping is cleared before the current page is asked for, so the reply is tracked
    // as a fresh first page.
    m_pack->clearReqInfo();
    reqQuotesList(*m_pack);
    m_firstPage.asked();
}

// Whatever was on its way when the link went is gone with it.
void StockQuotesData::linkChanged(bool up) {
    // Coming back up re-asks only while the first page is still awaited.
    if (up && m_firstPage.waiting())
        reqFirstPageAgain();
    else if (!up)
        m_firstPage.linkLost();
}

void StockQuotesData::reqFirstPageAgain() {
    // A board quote still pending when the page was lost is asked for again with it.
    if (!m_pendingBoardCode.empty())
        reqBoardIndexQuote(m_pendingBoardCode);
    reqQuotesList(*m_pack);
    m_firstPage.asked();
}

bool StockQuotesData::reqLostFirstPage() {
    // While disconnected nothing is sent; the link-up notification re-asks instead.
    if (!DataBase::sharedDataBase()->isHQConnected())
        return m_firstPage.waiting();
    if (m_firstPage.lost())
        reqFirstPageAgain();
    else if (m_boardQuoteFailed)
        reqBoardIndexQuote(m_pendingBoardCode);
    return m_firstPage.waiting();
}

// Another market's list: the rows of the one before go at once.
void StockQuotesData::resetQuotesClassId(int classID) {
    m_pack->classID = classID;
    restartList();
    tellRows(true);
}

void StockQuotesData::resetQuotesSortId(int sortID) {
    // An unchanged sort keeps the list and sends nothing.
    if (sortID == m_pack->sortID)
        return;
    m_pack->sortID = sortID;
    restartList();
}

void StockQuotesData::resetQuotesSortType(int sortType) {
    if (sortType == m_pack->sortType)
        return;
    m_pack->sortType = sortType;
    restartList();
}

void StockQuotesData::resetQuotesSortId(int sortID, int sortType) {
    if (sortID == m_pack->sortID && sortType == m_pack->sortType)
        return;
    m_pack->sortID = sortID;
    m_pack->sortType = sortType;
    restartList();
}

void StockQuotesData::DelBottomRows(int count) {
    // Rows are trimmed only when at least TrimSurplus more than count remain; a negative count is
    // ignored.
    if (count < 0 || m_pack->rowCount() < size_t(count) + TrimSurplus)
        return;
    m_pack->trimRows(size_t(count));
    tellRows(false);
}

void StockQuotesData::reqUDI() {
    if (!m_isCurrClass)
        return;
    reqUDIQuote();
    reqUDIMinLine();
}

void StockQuotesData::reqUDIQuote() {
    if (auto c = center(); c && m_udiQuoteArray)
        c->RequestPauseList(m_observerName, 0, {UDICode}, m_udiQuoteArray, UDITag);
}

void StockQuotesData::reqUDIMinLine() {
    if (auto c = center(); c && c->IO_MLib)
        c->IO_MLib->reqMinLine(m_observerName, UDICode, UDITag);
}

void StockQuotesData::reqBoardIndexQuote(const std::string &code) {
    // Recording the code and clearing the failure before asking lets a reply or a failure be
    // matched to this request.
    m_pendingBoardCode = code;
    m_boardQuoteFailed = false;
    if (auto c = center())
        c->RequestPauseList(m_observerName, m_pack->extendedFieldsFlag, {code}, m_BIQuoteArray,
                            BoardIndexTag);
}

void StockQuotesData::reqBoardIndexMinLine(const std::string &code) {
    if (auto c = center(); c && c->IO_MLib)
        c->IO_MLib->reqMinLine(m_observerName, code, BoardIndexTag);
}

bool StockQuotesData::isListType(int32_t reqType) {
    return std::find(std::begin(ListTypes), std::end(ListTypes), reqType) != std::end(ListTypes);
}

void StockQuotesData::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (!params)
        return;
    if (reqType == MLineNetData::MinLineReplyType)
        ProcMinLine(params);
    else if (isListType(reqType))
        ProcQuotes(params);
}

// Only the awaited first page and the awaited board quote matter: a refresh or a later page that
// failed is asked for again by the next refresh.
base::Opt<void> StockQuotesData::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (!params || !isListType(reqType))
        return {};
    int tag = int(params->get("tag").intValue());
    if (tag == BoardIndexTag) {
        // A failure counts only for this page's own array while a board code is still pending;
        // reqLostFirstPage then asks again.
        if (params->object("rspArray") == m_BIQuoteArray && !m_pendingBoardCode.empty())
            m_boardQuoteFailed = true;
        return {};
    }
    int tabIndex = 0, kind = 0;
    MarketQuotePack::parseReqQuotesTag(tag, tabIndex, kind);
    // Only a failed first-page request of this tab into an array the pack still holds marks the
    // first page failed.
    if (tabIndex == m_tabIndex && kind == MarketQuotePack::PageKind &&
        m_pack->holds(params->object("rspArray")))
        m_firstPage.failed();
    return {};
}

void StockQuotesData::ProcQuotes(const base::Ref<ReqParams> &params) {
    int tag = int(params->get("tag").intValue());
    auto delegate = m_delegate.lock();
    if (tag == UDITag) {
        if (!m_udiQuoteArray || !delegate)
            return;
        // The reply array may hold other records, so only the UDICode record is passed on.
        for (const auto &record : m_udiQuoteArray->items)
            if (record->code == UDICode) {
                delegate->UpdateUDI(record);
                return;
            }
        return;
    }
    if (tag == BoardIndexTag) {
        // Drill-downs of two pages share a name: each takes only the board quote it asked for.
        if (params->object("rspArray") != m_BIQuoteArray)
            return;
        m_pendingBoardCode.clear();
        if (delegate && !m_BIQuoteArray->items.empty())
            delegate->UpdateBoardIndexQuote(m_BIQuoteArray->items.front());
        return;
    }
    int tabIndex = 0, kind = 0;
    MarketQuotePack::parseReqQuotesTag(tag, tabIndex, kind);
    // A reply for a list since reset fills an array no longer shown.
    if (tabIndex != m_tabIndex || !m_pack->holds(params->object("rspArray")))
        return;
    bool isFirst = false;
    // totalCount is taken only from the first page reply while still unknown, and only then are
    // rows told as first.
    if (kind == MarketQuotePack::PageKind && m_pack->totalCount <= 0) {
        if (int64_t total = params->get("totalCount").intValue(); total > 0)
            m_pack->totalCount = int32_t(total);
        isFirst = true;
    }
    if (kind == MarketQuotePack::PageKind) {
        m_pack->answered = true;
        m_firstPage.answered(m_pack->rowCount() > 0);
    }
    tellRows(isFirst);
    auto mviews = m_mviews.lock();
    if (!mviews || !isMinLineMode())
        return;
    const auto &records = m_pack->rspArray()->items;
    // The first page asks for min lines of its first FirstChartRows rows; a visible-range refresh
    // asks for the same range its quote request covered.
    if (kind == MarketQuotePack::PageKind && isFirst)
        mviews->reqMinLinesWithQuotesArray(records, 0, FirstChartRows, m_observerName, m_tabIndex + 1);
    else if (kind == MarketQuotePack::VisibleKind)
        mviews->reqMinLinesWithQuotesArray(records, int(params->get("startid").intValue()),
                                           int(params->get("reqCount").intValue()), m_observerName,
                                           m_tabIndex + 1);
}

void StockQuotesData::ProcMinLine(const base::Ref<ReqParams> &params) {
    auto pack = MinLinePack::getMinLinePackFromDict(params->object("pack"));
    auto delegate = m_delegate.lock();
    if (!pack || !delegate)
        return;
    int tag = int(params->get("tag").intValue());
    std::string code = params->get("code").stringValue();
    // Tags keep the three streams apart: the UDI tag also needs the UDI code, and tabIndex + 1
    // matches only min lines this tab's list asked for.
    if (tag == UDITag && code == UDICode)
        delegate->UpdateUDIMinLine(code, pack->rspArray);
    else if (tag == BoardIndexTag)
        delegate->UpdateBoardIndexMinLine(code, pack->rspArray);
    else if (tag == m_tabIndex + 1)
        delegate->UpdateMinLine(code, pack->rspArray);
}
