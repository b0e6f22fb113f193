/*
 * Fetches quotes for the rows of an owner-held watch list using three kinds of request: four page
 * packs, one visible-rows pack and two sort batches. On reply, each kind is told apart by its tag
 * minus m_beginTag. ProcQuotes writes records onto rows by code, or reorders the rows once the
 * awaited-batch counter reaches zero. ProcFailure only resets state. The rows are held weakly, so
 * every method that touches them first locks m_rows. When the owner has dropped the rows, those
 * methods do little or nothing. A connection notification registered in create reopens the visible
 * pack or loses a sort in flight.
 */
#include "Module/StockDataBaseMgnt/MyStockQuotesData.h"

#include "Common/TimeFunc.h"
#include "DataBase/DataBase.h"
#include "Module/StockDataBaseMgnt/SortContent.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

base::Ref<NetDataCenter> center() {
    return DataBase::sharedDataBase()->IO_NetDataCenter();
}

// Builds a new row around a sorted record. An empty code or name leaves that field absent, so such
// a row has no MarketCode and page and visible requests skip it.
base::Ref<MyStockRow> rowFor(const base::Ref<StockQuoteInf> &record) {
    auto row = base::make<MyStockRow>();
    if (!record->code.empty())
        row->MarketCode = record->code;
    if (!record->name.empty())
        row->StockName = record->name;
    row->basicInf = record;
    return row;
}

} // namespace

base::Ref<MyStockQuotesData> MyStockQuotesData::create() {
    auto data = base::make<MyStockQuotesData>();
    for (auto &page : data->m_pages)
        page = base::make<MyStockQuotePack>();
    // A request lost with the connection never answers: the visible rows would never refresh again.
    base::Weak<MyStockQuotesData> weak = data;
    // The observer captures only a weak reference, so a notification after the source is gone does
    // nothing. A notification without HQConnectStatus is ignored.
    base::NotificationCenter::shared().addObserver(weak, DataBase::CommonNotify,
                                                   [weak](const base::Notification &n) {
                                                       base::Value status = n.userInfo.get("HQConnectStatus");
                                                       auto alive = weak.lock();
                                                       if (!alive || status.isNull())
                                                           return;
                                                       // Connected: a visible request lost with the link
                                                       // may be sent again. Disconnected: only a sort still
                                                       // awaiting batches is marked lost.
                                                       if (status.boolValue())
                                                           alive->m_visible->isIdle = true;
                                                       else
                                                           alive->loseSort();
                                                   });
    return data;
}

MyStockQuotesData::~MyStockQuotesData() {
    base::NotificationCenter::shared().removeObserver(this);
}

void MyStockQuotesData::createMyStockDataArray(const base::Array &entries) {
    auto rows = m_rows.lock();
    if (!rows)
        return;
    // Quotes carry over by code. If the old rows repeat a code, emplace keeps the first row's
    // quote, and every new row of that code shares it.
    std::map<std::string, base::Ref<StockQuoteInf>> kept;
    for (const auto &row : rows->items)
        if (row->MarketCode && row->basicInf)
            kept.emplace(*row->MarketCode, row->basicInf);
    rows->items.clear();
    for (const base::Value &value : entries) {
        const base::Dict *entry = value.dict();
        if (!entry)
            continue;
        auto row = base::make<MyStockRow>();
        base::Value codeValue = entry->get("MarketCode");
        if (const std::string *code = codeValue.string())
            row->MarketCode = *code;
        base::Value nameValue = entry->get("StockName");
        if (const std::string *name = nameValue.string())
            row->StockName = *name;
        // An entry without a string MarketCode never matches, so it gets a new quote record with
        // an empty code.
        if (auto it = row->MarketCode ? kept.find(*row->MarketCode) : kept.end(); it != kept.end()) {
            row->basicInf = it->second;
        } else {
            row->basicInf = base::make<StockQuoteInf>();
            row->basicInf->code = row->MarketCode.value_or("");
            row->basicInf->name = row->StockName.value_or("");
        }
        rows->items.push_back(row);
    }
}

void MyStockQuotesData::sendCodes(const std::vector<std::string> &codes,
                                  const base::Ref<StockQuoteList> &into, int tag,
                                  const QuoteRequester &requester) const {
    // The sent tag is the local tag plus m_beginTag, which ProcQuotes and ProcFailure subtract
    // again. Without a net data centre nothing is sent.
    if (auto c = center())
        c->RequestPauseList(requester, extendedFieldsFlag, codes, into, tag + m_beginTag);
}

bool MyStockQuotesData::holds(const base::Ref<base::Object> &array) const {
    if (!array)
        return false;
    // Matches by pointer identity: only this source's own arrays count, never an array with equal
    // content.
    if (array == m_visible->rspArray || array == m_batch1 || array == m_batch2)
        return true;
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [&array](const auto &page) { return page && page->rspArray == array; });
}

bool MyStockQuotesData::getPageCodes(std::vector<std::string> &codes, int page, int size) const {
    codes.clear();
    auto rows = m_rows.lock();
    if (!rows)
        return false;
    // Covers rows page*size to (page+1)*size-1, cut at the list end; for example, page 1 of size
    // 25 covers rows 25 to 49. Rows without a code are skipped, so a page can yield fewer codes
    // than rows.
    for (size_t i = size_t(page * size); i < size_t((page + 1) * size) && i < rows->items.size(); ++i)
        if (rows->items[i]->MarketCode)
            codes.push_back(*rows->items[i]->MarketCode);
    return !codes.empty();
}

void MyStockQuotesData::reqQuotesByPage(int page, const QuoteRequester &requester) {
    if (page < 0 || page >= PageCount)
        return;
    const auto &pack = m_pages[size_t(page)];
    // A page is asked for at most once until clearPageQuotesArray resets its flags or ProcFailure
    // clears isReq.
    if (pack->isLoaded || pack->isReq)
        return;
    pack->rspArray->items.clear();
    pack->isReq = true;
    std::vector<std::string> codes;
    if (getPageCodes(codes, page, PageSize))
        sendCodes(codes, pack->rspArray, PageTag + page, requester);
}

void MyStockQuotesData::prereqNextPageQuotes(double offset, double rowHeight,
                                             const QuoteRequester &requester) {
    // Only the furthest page passed is asked for. Each threshold lies ten rows before its page's
    // first row (page 1 starts at row 25, threshold 15), so an offset of 45 rows asks for page 2
    // alone. Page 0 is never asked for here.
    if (offset > 65 * rowHeight)
        reqQuotesByPage(3, requester);
    else if (offset > 40 * rowHeight)
        reqQuotesByPage(2, requester);
    else if (offset > 15 * rowHeight)
        reqQuotesByPage(1, requester);
}

void MyStockQuotesData::reqVisibleQuotes(const std::vector<std::string> &codes, int startid, int ktype,
                                         const QuoteRequester &requester) {
    // One visible request at a time. A call while one is outstanding is dropped, not queued, until
    // ProcQuotes, ProcFailure or a reconnect sets isIdle again.
    if (!m_visible->isIdle)
        return;
    m_visible->startid = startid;
    m_visible->isIdle = false;
    sendCodes(codes, m_visible->rspArray, VisibleTag + ktype, requester);
}

void MyStockQuotesData::reqVisibleQuotes(const std::vector<base::Ref<StockQuoteInf>> &records, int startid,
                                         int ktype, const QuoteRequester &requester) {
    const double now = TimeFunc::getCurTick();
    std::vector<std::string> codes;
    for (const auto &record : records) {
        // Every record is stamped, even one whose empty code keeps it out of the request.
        record->updateTick = now;
        if (!record->code.empty())
            codes.push_back(record->code);
    }
    reqVisibleQuotes(codes, startid, ktype, requester);
}

std::vector<std::string> MyStockQuotesData::visibleCodes(const std::vector<int> &visibleRows,
                                                         int &first) const {
    std::vector<std::string> codes;
    auto rows = m_rows.lock();
    if (!rows)
        return codes;
    for (int index : visibleRows) {
        if (index < 0 || size_t(index) >= rows->items.size() || !rows->items[size_t(index)]->MarketCode)
            continue;
        // first becomes the earliest visible index with a code; the reply's records are matched
        // onto rows starting there.
        if (codes.empty())
            first = index;
        codes.push_back(*rows->items[size_t(index)]->MarketCode);
    }
    return codes;
}

void MyStockQuotesData::reqCurScreenQuotes(const std::vector<int> &visibleRows,
                                           const QuoteRequester &requester) {
    int first = 0;
    std::vector<std::string> codes = visibleCodes(visibleRows, first);
    if (codes.empty())
        return;
    auto rows = m_rows.lock();
    double now = TimeFunc::getCurTick();
    // Stamps every in-range visible index, including rows without a code that were not asked for.
    for (int index : visibleRows)
        if (index >= 0 && size_t(index) < rows->items.size())
            rows->items[size_t(index)]->basicInf->updateTick = now;
    reqVisibleQuotes(codes, first, 0, requester);
}

bool MyStockQuotesData::reqCurScreenData(const std::vector<int> &visibleRows, QuoteRecords &result,
                                         const QuoteRequester &requester) {
    auto rows = m_rows.lock();
    if (!rows)
        return false;
    double now = TimeFunc::getCurTick();
    bool stale = false;
    size_t before = result.size();
    for (int index : visibleRows) {
        if (index < 0 || size_t(index) >= rows->items.size() || !rows->items[size_t(index)]->MarketCode)
            continue;
        const auto &record = rows->items[size_t(index)]->basicInf;
        result.push_back(record);
        // Stale means older than StaleAge seconds: a quote stamped at tick 100.0 is stale once the
        // tick passes 105.0.
        stale = stale || now - record->updateTick > StaleAge;
    }
    // before counts only what this call appends. If no visible row had a code, nothing is asked
    // for, even when result already held records.
    if (result.size() > before && stale)
        reqCurScreenQuotes(visibleRows, requester);
    return stale;
}

std::optional<QuoteRecords> MyStockQuotesData::beginQuotesSort(int sortId, int sortType, int count,
                                                               const QuoteRequester &requester) {
    m_sortId = sortId;
    m_sortType = sortType;
    // If there was no earlier full fetch, or it is more than StaleAge old, both batches are
    // fetched and the sort happens later in ProcQuotes; otherwise the held rows are re-sorted now.
    if (!m_allQuotesUpdateTick || TimeFunc::getCurTick() - *m_allQuotesUpdateTick > StaleAge) {
        reqAllQuotes(count, requester);
        return std::nullopt;
    }
    return sortLocalAgain();
}

void MyStockQuotesData::reqAllQuotes(int count, const QuoteRequester &requester) {
    if (count <= 0)
        return;
    // Without the link the requests would be dropped unsent: the sort is lost at once, to be done
    // again once the link is back.
    if (!DataBase::sharedDataBase()->isHQConnected()) {
        // With the counter at zero, a late batch reply sorts nothing.
        m_sortBatchesAwaited = 0;
        m_sortLost = true;
        return;
    }
    std::vector<std::string> codes;
    // Batch 1 covers rows 0 to 49 and batch 2 rows 50 to 99. Batch 2 is sent only when count
    // exceeds 50 and those rows yield a code.
    getPageCodes(codes, 0, BatchSize);
    m_sortLost = false;
    // A second batch left out this time leaves no rows of an earlier sort behind.
    m_batch2->items.clear();
    m_sortBatchesAwaited = 1;
    sendCodes(codes, m_batch1, SortBatch1Tag, requester);
    if (count > BatchSize && getPageCodes(codes, 1, BatchSize)) {
        ++m_sortBatchesAwaited;
        sendCodes(codes, m_batch2, SortBatch2Tag, requester);
    }
}

void MyStockQuotesData::clearPageQuotesArray() {
    for (const auto &pack : m_pages) {
        pack->rspArray->items.clear();
        pack->isReq = pack->isLoaded = false;
    }
}

int MyStockQuotesData::ProcQuotes(int tag, std::optional<QuoteRecords> &records, int &startid, int &value) {
    int t = tag - m_beginTag;
    // Tags PageTag to PageTag+99 belong to pages, but only pages 0 to 3 exist, so higher ones
    // report NotMine. A page's records begin at row page*25.
    if (t >= PageTag && t < PageTag + 100) {
        int page = t - PageTag;
        if (page >= PageCount)
            return NotMine;
        const auto &pack = m_pages[size_t(page)];
        pack->isLoaded = true;
        updateMyStockArrayQuotes(page * PageSize, pack->rspArray->items);
        records = pack->rspArray->items;
        startid = page * PageSize;
        value = page;
        return PageReply;
    }
    if (t == SortBatch1Tag || t == SortBatch2Tag) {
        // A batch of a lost sort, or of one already sorted, sorts nothing.
        if (m_sortBatchesAwaited > 0 && --m_sortBatchesAwaited == 0)
            records = sortAndShowMyStock();
        value = t;
        return SortReply;
    }
    if (t >= VisibleTag && t < VisibleTag + 100) {
        m_visible->isIdle = true;
        updateMyStockArrayQuotes(m_visible->startid, m_visible->rspArray->items);
        records = m_visible->rspArray->items;
        startid = m_visible->startid;
        // value gives back the ktype that reqVisibleQuotes added to VisibleTag.
        value = t - VisibleTag;
        return VisibleReply;
    }
    return NotMine;
}

int MyStockQuotesData::ProcFailure(int tag) {
    int t = tag - m_beginTag;
    if (t >= PageTag && t < PageTag + PageCount) {
        m_pages[size_t(t - PageTag)]->isReq = false;
        return PageReply;
    }
    if (t == SortBatch1Tag || t == SortBatch2Tag) {
        // Either batch lost loses the sort; the other batch's reply, if it comes, sorts nothing.
        loseSort();
        return SortReply;
    }
    if (t >= VisibleTag && t < VisibleTag + 100) {
        m_visible->isIdle = true;
        return VisibleReply;
    }
    return NotMine;
}

bool MyStockQuotesData::reqLostSort(int count, const QuoteRequester &requester) {
    if (!m_sortLost || !DataBase::sharedDataBase()->isHQConnected())
        return false;
    // A list emptied since has nothing left to sort.
    m_sortLost = false;
    if (count <= 0)
        return false;
    // With the tick cleared, a beginQuotesSort before the new batches arrive fetches again instead
    // of re-sorting the old rows.
    m_allQuotesUpdateTick.reset();
    reqAllQuotes(count, requester);
    return true;
}

void MyStockQuotesData::updateMyStockArrayQuotes(int first, const QuoteRecords &records) {
    auto rows = m_rows.lock();
    if (!rows)
        return;
    auto &items = rows->items;
    // Compares an optional with a string, so a row without a code never matches.
    auto matches = [&](int64_t index, const std::string &code) {
        return index >= 0 && size_t(index) < items.size() && items[size_t(index)]->MarketCode == code;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string &code = records[i]->code;
        int64_t expected = int64_t(first) + int64_t(i);
        int64_t size = int64_t(items.size());
        // Searches outward from the expected row: expected, expected-1, expected+1, expected-2,
        // and so on. With first 25, record 0 checks rows 25, 24, 26, 23, stopping at its code or
        // when both ends are passed. A record whose code is on no row is dropped.
        for (int64_t step = 0; expected + step < size || expected - step - 1 >= 0; ++step) {
            if (int64_t up = expected + step; matches(up, code)) {
                items[size_t(up)]->basicInf = records[i];
                break;
            }
            if (int64_t down = expected - step - 1; matches(down, code)) {
                items[size_t(down)]->basicInf = records[i];
                break;
            }
        }
    }
}

void MyStockQuotesData::loseSort() {
    // Only a sort still awaiting batches becomes lost; otherwise m_sortLost keeps its value.
    if (m_sortBatchesAwaited > 0)
        m_sortBatchesAwaited = 0, m_sortLost = true;
}

std::optional<QuoteRecords> MyStockQuotesData::sortAndShowMyStock() {
    auto rows = m_rows.lock();
    // For an empty list the fetch tick keeps its old value, so the next sort fetches again.
    if (!rows || rows->items.empty())
        return std::nullopt;
    QuoteRecords records = m_batch1->items;
    records.insert(records.end(), m_batch2->items.begin(), m_batch2->items.end());
    m_allQuotesUpdateTick = TimeFunc::getCurTick();
    return doSort(std::move(records));
}

QuoteRecords MyStockQuotesData::sortLocalAgain() {
    QuoteRecords records;
    if (auto rows = m_rows.lock())
        for (size_t i = 0; i < rows->items.size() && i < size_t(MaxRows); ++i)
            records.push_back(rows->items[i]->basicInf);
    return doSort(std::move(records));
}

QuoteRecords MyStockQuotesData::doSort(QuoteRecords records) {
    SortContent context;
    context.setSortId(m_sortId);
    context.setOrderStatu(m_sortType);
    context.sort(records);
    auto rows = m_rows.lock();
    if (!rows)
        return records;
    // Rows the sorted records do not cover (codes the server did not return, rows past the first
    // hundred) stay, after the sorted ones, rather than vanish from the user's list.
    std::set<std::string> codes;
    // A row counts as covered when its quote object is among the sorted records or its code is
    // among their codes. rest keeps the uncovered rows in their previous order.
    std::set<const StockQuoteInf *> sorted;
    for (const auto &record : records) {
        codes.insert(record->code);
        sorted.insert(record.get());
    }
    std::vector<base::Ref<MyStockRow>> rest;
    for (const auto &row : rows->items)
        if (!sorted.count(row->basicInf.get()) && !(row->MarketCode && codes.count(*row->MarketCode)))
            rest.push_back(row);
    rows->items.clear();
    // Sorted rows are rebuilt by rowFor, so their code and name come from the record, not from the
    // entry. A record with an empty name leaves StockName absent.
    for (const auto &record : records)
        rows->items.push_back(rowFor(record));
    rows->items.insert(rows->items.end(), rest.begin(), rest.end());
    return records;
}
