/*
 * Keeps the multi-stock grid's paging state and tells its listener what to draw. setList
 * recomputes cell sizes and the page count, frees every cell and refills around the chosen page.
 * didScroll tracks the current page and, on a page change, refills that page and its neighbours
 * through refreshAllPages, refreshPage and loadGridItem, each of which claims a free cell from the
 * fixed pool. reqCurScreenData and quotesRequest build the owner's requests from a page's records,
 * and the lookup methods map replies back to cells by code.
 */
#include "Module/DetailShowPanel/MultiStocksPageModel.h"

#include "Common/TimeFunc.h"

#include <algorithm>
#include <cmath>

void MultiStocksPageModel::setList(base::Array list, bool loadFirstPage) {
    list_ = std::move(list);
    const int n = pageSize();
    // For a 320-wide view with two columns, leftRightSpace 5 and midHorSpace 4, each cell is (320
    // - 10 - 4) / 2 = 153 wide.
    gridWidth_ = (viewSize_.w - 2 * leftRightSpace - float(colNum - 1) * midHorSpace) / float(colNum);
    gridHeight_ = (viewSize_.h - topSpace - float(rowNum - 1) * midVerSpace - belowSpace) / float(rowNum);
    // One flag per page, rounded up: 13 entries in pages of 6 give 3 pages, and an empty list
    // gives none.
    pageFilled_.assign(size_t((entryCount() + n - 1) / n), 0);

    const bool firstList = !cellsMade_;
    cellsMade_ = true;
    listener_.listReset(firstList);
    bool scrolled = false;
    if (!firstList) {
        for (int i = 0; i < CellCount; ++i)
            freeCell(i, true);
        // A shorter list may end before the page on show: its last page takes its place.
        currentPage_ = loadFirstPage ? 0 : std::min(currentStockIndex_ / n, std::max(pageCount() - 1, 0));
        // The index is snapped to the page's first entry. For example, entry 12 in pages of 6 with
        // a new list of 7 entries gives page min(2, 1) = 1 and index 6.
        currentStockIndex_ = currentPage_ * n;
        const float x = float(currentPage_) * viewSize_.w;
        // When the content moves, the refill is left to the didScroll report that the move brings
        // back.
        if (x != offsetX_) {
            listener_.scrollContent(x);
            scrolled = true;
        }
    }
    if (loadFirstPage) {
        // Page 0 is refilled here whether or not the content moved.
        scrollToPage(0);
        reqCurScreenData(0);
    } else {
        if (!scrolled)
            refreshAllPages(currentPage_, true);
        reqCurScreenData(currentPage_);
    }
}

void MultiStocksPageModel::didScroll(float x) {
    offsetX_ = x;
    currentPage_ = pageAt(x);
    currentStockIndex_ = currentPage_ * pageSize();
    // Cells are refilled only when the page changes, not on every scroll step.
    if (currentPage_ != scrollPriorPage_) {
        scrollToPage(currentPage_);
        scrollPriorPage_ = currentPage_;
    }
}

int MultiStocksPageModel::pageAt(float x) const {
    const float w = viewSize_.w;
    // Rounds to the nearest page. With w = 320, x = 150 gives 0 and x = 170 gives floor(330 / 320)
    // = 1. A zero width gives page 0.
    return w > 0 ? int(std::floor((x + w / 2) / w)) : 0;
}

float MultiStocksPageModel::restOffset(float x) const {
    const float w = viewSize_.w;
    // With w = 320, x = 170 gives (floor(10 / 320) + 1) * 320 = 320, and x = 150 gives (-1 + 1) *
    // 320 = 0.
    return w > 0 ? (std::floor((x - w / 2) / w) + 1) * w : 0;
}

void MultiStocksPageModel::scrollToPage(int page) {
    listener_.pageWillFill(page);
    refreshAllPages(page, false);
}

void MultiStocksPageModel::refreshAllPages(int page, bool mustRefresh) {
    // An out-of-range page, including any page of an empty list, does nothing.
    if (page < 0 || page >= pageCount())
        return;
    // Pages more than one away lose their flag, and their cells are freed (left in place, not
    // hidden) before the fill, so loadGridItem finds free cells. For page 3, only pages 2, 3 and 4
    // stay.
    for (int q = 0; q < pageCount(); ++q)
        if (std::abs(q - page) > 1)
            pageFilled_[size_t(q)] = 0;
    for (int i = 0; i < CellCount; ++i)
        if (cells_[size_t(i)].inUse() && std::abs(cells_[size_t(i)].tag - PageTagBase - page) > 1)
            freeCell(i, false);
    for (int q = std::max(page - 1, 0); q <= std::min(page + 1, pageCount() - 1); ++q)
        if (!pageFilled_[size_t(q)] || mustRefresh)
            refreshPage(q);
}

void MultiStocksPageModel::refreshPage(int page) {
    for (int i = pageFirst(page); i < pageEnd(page); ++i)
        loadGridItem(i);
    // The page counts as filled even if the pool ran out and some entries got no cell.
    pageFilled_[size_t(page)] = 1;
}

void MultiStocksPageModel::loadGridItem(int index) {
    auto free = std::find_if(cells_.begin(), cells_.end(), [](const Cell &c) { return !c.inUse(); });
    // With no free cell, the entry is simply not shown.
    if (free == cells_.end())
        return;
    const int n = pageSize();
    const int page = index / n, k = index % n, row = k / colNum, column = k % colNum;
    // Adding PageTagBase makes page 0's tag 100, so no cell in use carries the free tag 0.
    free->tag = page + PageTagBase;
    free->gridID = index;
    free->hidden = false;
    free->code = codeAt(index);
    // Entry 8 in two-column pages of 6 is page 1, row 1, column 0, so its x is leftRightSpace plus
    // one view width.
    free->frame = {leftRightSpace + float(page) * viewSize_.w + float(column) * (gridWidth_ + midHorSpace),
                   topSpace + float(row) * (gridHeight_ + midVerSpace), gridWidth_, gridHeight_};
    listener_.cellFilled(int(free - cells_.begin()));
}

void MultiStocksPageModel::freeCell(int i, bool hide) {
    Cell &c = cells_[size_t(i)];
    c.tag = 0;
    c.gridID = -1;
    // Hiding only adds: a cell that is already hidden stays hidden until loadGridItem reuses it.
    c.hidden = c.hidden || hide;
    listener_.cellFreed(i);
}

void MultiStocksPageModel::reqCurScreenData(int page) {
    const double now = TimeFunc::getCurTick();
    PageRequest request;
    bool first = true;
    for (int i = pageFirst(page); i < pageEnd(page); ++i) {
        auto r = record(i);
        if (!r)
            continue;
        // A record counts toward staleness even without a code, but only records with a code are
        // sent. startid is the index of the first record sent.
        request.needReqBasicInf = request.needReqBasicInf || now - r->updateTick > StaleAge;
        if (r->code.empty())
            continue;
        request.records.push_back(r);
        if (first)
            request.startid = i;
        first = false;
    }
    if (!request.records.empty())
        listener_.requestPageData(request);
}

std::optional<MultiStocksPageModel::QuotesRequest> MultiStocksPageModel::quotesRequest() {
    const double now = TimeFunc::getCurTick();
    QuotesRequest request;
    bool first = true;
    for (int i = pageFirst(currentPage_); i < pageEnd(currentPage_); ++i) {
        auto r = record(i);
        if (!r)
            continue;
        // Stamping marks the page's records fresh, so a reqCurScreenData within StaleAge does not
        // flag their quotes. Records without a code are stamped too.
        r->updateTick = now;
        if (r->code.empty())
            continue;
        request.codes.push_back(r->code);
        if (first)
            request.startid = i;
        first = false;
    }
    if (request.codes.empty())
        return std::nullopt;
    return request;
}

std::vector<MultiStocksPageModel::Target> MultiStocksPageModel::quoteTargets(int first, int count) const {
    std::vector<Target> targets;
    if (count < 1)
        return targets;
    // The range is clipped to the list: first = -2 with count = 5 covers entries 0 to 2.
    for (int i = std::max(first, 0); i < std::min(first + count, entryCount()); ++i) {
        auto r = record(i);
        if (!r || r->code.empty())
            continue;
        // Only the first in-use cell with the code is found, so if two cells hold the code, only
        // one is refreshed.
        auto c = std::find_if(cells_.begin(), cells_.end(),
                              [&](const Cell &cell) { return cell.inUse() && cell.code == r->code; });
        if (c != cells_.end())
            targets.push_back({int(c - cells_.begin()), r});
    }
    return targets;
}

std::optional<MultiStocksPageModel::Target> MultiStocksPageModel::chartTarget(const std::string &code) const {
    auto c = std::find_if(cells_.begin(), cells_.end(),
                          [&](const Cell &cell) { return cell.inUse() && cell.code == code; });
    if (c == cells_.end())
        return std::nullopt;
    const int i = int(c - cells_.begin());
    // A cell whose entry no longer holds the code, for example after a new list, gives no target.
    auto r = recordOfCell(i);
    if (!r)
        return std::nullopt;
    return Target{i, r};
}

base::Ref<StockQuoteInf> MultiStocksPageModel::recordOfCell(int i) const {
    const Cell &c = cells_.at(size_t(i));
    // A free cell gives no record, and so does a cell whose entry's code changed after the cell
    // was filled.
    auto r = c.inUse() ? record(c.gridID) : nullptr;
    return r && r->code == c.code ? r : nullptr;
}

base::Ref<StockQuoteInf> MultiStocksPageModel::record(int index) const {
    // Out-of-range indexes give null instead of reaching into the list.
    return index >= 0 && index < entryCount() ? list_[size_t(index)]["basicInf"].objectAs<StockQuoteInf>()
                                              : nullptr;
}

std::string MultiStocksPageModel::codeAt(int index) const {
    return list_.at(size_t(index))["MarketCode"].stringValue();
}
