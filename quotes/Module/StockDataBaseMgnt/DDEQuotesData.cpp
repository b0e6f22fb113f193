/*
 * Wraps a MyStockQuotesData for one observer name. `create` gives the quotes object this list's
 * rows and subscribes to notifications under that name. Paging, sorting and visible-row requests
 * go through the quotes object using the row count and that name. Replies come in through
 * DataPoolCallBack, only those for this list's own response array are handled, and the delegate is
 * then handed the rows.
 */
#include "Module/StockDataBaseMgnt/DDEQuotesData.h"

#include "DataBase/DataBase.h"

base::Ref<DDEQuotesData> DDEQuotesData::create(std::string observerName, int32_t extendedFieldsFlag) {
    auto data = base::make<DDEQuotesData>();
    data->m_observerName = std::move(observerName);
    data->m_rows->items.reserve(size_t(MyStockQuotesData::MaxRows));
    data->m_quotes = MyStockQuotesData::create();
    data->m_quotes->setMyStockDataArray(data->m_rows);
    data->m_quotes->extendedFieldsFlag = extendedFieldsFlag;
    // The observer closure holds only a weak reference, so the notification center does not keep
    // this object alive, and a notification arriving once it is gone does nothing.
    base::Weak<DDEQuotesData> weak = data;
    base::NotificationCenter::shared().addObserver(weak, data->m_observerName,
                                                   [weak](const base::Notification &n) {
                                                       if (auto alive = weak.lock())
                                                           DataBase::ProcRecvNotify(n, *alive);
                                                   });
    return data;
}

DDEQuotesData::~DDEQuotesData() {
    base::NotificationCenter::shared().removeObserver(this);
}

void DDEQuotesData::MyStock_RereqMyStockQuotes() {
    // The stored pages are emptied before page 0 is requested again.
    m_quotes->clearPageQuotesArray();
    MyStock_ReqQuotesByPage(0);
}

std::optional<QuoteRecords> DDEQuotesData::MyStock_SortQuotes(int sortId, int sortType) {
    return m_quotes->beginQuotesSort(sortId, sortType, int(m_rows->items.size()), m_observerName);
}

void DDEQuotesData::MyStock_ReqCurScreenQuotes(const std::vector<int> &visibleRows) {
    // The visible rows are requested only when reqLostSort answers false.
    if (!m_quotes->reqLostSort(int(m_rows->items.size()), m_observerName))
        m_quotes->reqCurScreenQuotes(visibleRows, m_observerName);
}

base::Opt<void> DDEQuotesData::DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) {
    // Only failures of this list's own response array reach the quotes object, together with the
    // request's tag.
    if (reqType == QuoteListType && params && m_quotes->holds(params->object("rspArray")))
        m_quotes->ProcFailure(int(params->get("tag").intValue()));
    return {};
}

void DDEQuotesData::DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) {
    if (reqType == QuoteListType && params)
        ProcQuotes(params);
}

void DDEQuotesData::ProcQuotes(const base::Ref<ReqParams> &params) {
    // Another list's source under the same name asked for this one.
    if (!m_quotes->holds(params->object("rspArray")))
        return;
    std::optional<QuoteRecords> records;
    int startid = 0, value = 0;
    int result = m_quotes->ProcQuotes(int(params->get("tag").intValue()), records, startid, value);
    bool scrollToTop = false;
    switch (result) {
    case MyStockQuotesData::SortReply:
        if (!records)
            return;
        scrollToTop = true;
        break;
    case MyStockQuotesData::PageReply:
        // A page reply scrolls to the top only when ProcQuotes reports a value of 0.
        scrollToTop = value == 0;
        break;
    case MyStockQuotesData::VisibleReply:
        break;
    default:
        return;
    }
    if (auto delegate = m_delegate.lock())
        delegate->UpdateMyStockArray(m_rows, scrollToTop && !m_rows->items.empty());
}
