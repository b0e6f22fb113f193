/*
 * Keeps one board's member quotes in a MarketQuotePack and reports its rows and first-page state
 * to a weakly held delegate. create registers two observers. The first hands replies posted under
 * the observer name to DataBase::ProcRecvNotify together with this object. The second reads the
 * connection status from the common notification and passes it to linkChanged. m_firstPage follows
 * the first page through being asked, answered, failed and lost, and its onChange passes each new
 * state to the delegate.
 */
#include "Module/StockDataBaseMgnt/BoardElementsData.h"

#include "DataBase/DataBase.h"

base::Ref<BoardElementsData> BoardElementsData::create(std::string observerName) {
    auto data = base::make<BoardElementsData>();
    data->m_observerName = std::move(observerName);
    data->m_pack->sortID = 1;
    // Every callback captures only a weak reference, so none of them keeps the object alive; the
    // destructor unregisters the observers.
    base::Weak<BoardElementsData> weak = data;
    base::NotificationCenter::shared().addObserver(weak, data->m_observerName,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           DataBase::ProcRecvNotify(n, *alive);
                                                   });
    base::NotificationCenter::shared().addObserver(
        weak, DataBase::CommonNotify, [weak](const base::Notification &n) {
            base::Value status = n.userInfo.get("HQConnectStatus");
            if (auto alive = weak.lock(); alive && !status.isNull())
                alive->linkChanged(status.boolValue());
        });
    data->m_firstPage.onChange = [weak](ListPageState state) {
        auto alive = weak.lock();
        if (auto delegate = alive ? alive->m_delegate.lock() : nullptr)
            delegate->UpdatePageState(state);
    };
    return data;
}

BoardElementsData::~BoardElementsData() {
    base::NotificationCenter::shared().removeObserver(this);
}

void BoardElementsData::tellRows(bool isFirst) {
    if (auto delegate = m_delegate.lock())
        delegate->UpdateBoardElementArray(m_pack->rspArray(), isFirst);
}

void BoardElementsData::reqBoardStocksFirst(int boardID) {
    m_pack->clearReqInfo();
    m_pack->classID = boardID;
    reqFirstPage();
    // The delegate gets the cleared rows at once, before any reply.
    tellRows(true);
}

void BoardElementsData::gotoQuotesNextPage() {
    // The first page asked for is awaited, not asked for again.
    if (m_firstPage.state() == ListPageState::Loading || !m_firstPage.letsScrollAsk(m_pack->answered))
        return;
    // If no page has answered yet, this ask counts as the first page, and m_firstPage is told so
    // once the request has gone out.
    bool first = !m_pack->answered;
    if (!m_pack->reqNextPageQuotes(false, MarketQuotePack::makeReqQuotesTag(0, false), m_observerName))
        return;
    if (first)
        m_firstPage.asked();
    tellRows(m_pack->pageNo == 0);
}

void BoardElementsData::reqFirstPage() {
    m_pack->reqCurPageQuotes(false, MarketQuotePack::makeReqQuotesTag(0, false), m_observerName);
    m_firstPage.asked();
}

void BoardElementsData::linkChanged(bool up) {
    // A restored link asks again only if the first page is still awaited; a lost link marks it
    // lost.
    if (up && m_firstPage.waiting())
        reqFirstPage();
    else if (!up)
        m_firstPage.linkLost();
}

bool BoardElementsData::reqLostFirstPage() {
    // The first page is asked again only when it was lost and the quote link is up. The return
    // value tells the caller whether it is still waited for.
    if (m_firstPage.lost() && DataBase::sharedDataBase()->isHQConnected())
        reqFirstPage();
    return m_firstPage.waiting();
}

void BoardElementsData::reqStockQuotes(int startid, int count) {
    // Ranges are asked only once a total row count is known.
    if (m_pack->totalCount >= 1)
        m_pack->reqQuotes(false, startid, count, MarketQuotePack::makeReqQuotesTag(0, true), 1,
                          m_observerName);
}

void BoardElementsData::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (reqType == QuoteListType && params)
        ProcQuotes(params);
}

base::Opt<void> BoardElementsData::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) {
    int kind = 0;
    // Only a page-kind failure of the shown board marks the first page failed.
    if (reqType == QuoteListType && params && isMine(params, kind) && kind == MarketQuotePack::PageKind)
        m_firstPage.failed();
    return {};
}

bool BoardElementsData::isMine(const base::Ref<ReqParams> &params, int &kind) const {
    int tabIndex = 0;
    MarketQuotePack::parseReqQuotesTag(int(params->get("tag").intValue()), tabIndex, kind);
    // A reply belongs to this board only when its class id is the shown board's, its tab is 0 and
    // the pack holds its rspArray. This drops replies for a board that was shown earlier.
    return params->get("classID").intValue() == m_pack->classID && tabIndex == 0 &&
           m_pack->holds(params->object("rspArray"));
}

void BoardElementsData::ProcQuotes(const base::Ref<ReqParams> &params) {
    int kind = 0;
    if (!isMine(params, kind))
        return;
    bool isFirst = false;
    // The first page reply sets totalCount when the reply reports a positive total. isFirst is set
    // either way.
    if (kind == MarketQuotePack::PageKind && m_pack->totalCount <= 0) {
        if (int64_t total = params->get("totalCount").intValue(); total > 0)
            m_pack->totalCount = int32_t(total);
        isFirst = true;
    }
    if (kind == MarketQuotePack::PageKind) {
        m_pack->answered = true;
        // An answer without rows is passed on as such, so the refresh tick can ask for the page
        // again.
        m_firstPage.answered(!m_pack->rspArray()->items.empty());
    }
    tellRows(isFirst);
}
