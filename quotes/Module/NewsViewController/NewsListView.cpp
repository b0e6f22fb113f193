/*
 * A pull-to-refresh list of one column's news, backed by a NewsListInfo that grows page by page.
 * Rows feeds the table from that list, and Taps forwards taps and scroll events back to this view.
 * Both hold only a weak owner, so the table never keeps the view alive. A pull goes out through
 * requestPage to the screen. The reply comes back through updateWithListInfo or
 * updateWithListError, each of which ends the table's loading state and takes touches again. setUp
 * creates the table, so it must run before any other call.
 */
#include "Module/NewsViewController/NewsListView.h"

#include "Module/NewsViewController/NewsListCell.h"
#include "Module/NewsViewController/NewsViewController.h"

#include "Common/UtilUI.h"
#include "gfx/Color.h"

// The table's rows: one per entry of the shown list.
struct NewsListView::Rows : ui::TableDataSource {
    base::Weak<NewsListView> owner;

    int numberOfRows(ui::TableView &, int) override {
        auto list = owner.lock();
        // Once the owner is gone the table shows zero rows.
        return list ? int(list->_newsListInfo->items().size()) : 0;
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        auto cell = std::dynamic_pointer_cast<NewsListCell>(table.dequeueReusableCell(CellIdentifier));
        if (!cell)
            cell =
                base::make<NewsListCell>(CellIdentifier, CellWidth, CellHeight, NewsListCell::NewsListStyle);
        auto list = owner.lock();
        // A row past the end of the list gets its cell without new text.
        if (list && size_t(path.row) < list->_newsListInfo->items().size()) {
            const NewsListItemInfo &item = *list->_newsListInfo->items()[size_t(path.row)];
            cell->updateWithTitle(item.title.value_or(""), item.summary.value_or(""),
                                  item.otime.value_or(""));
        }
        return cell;
    }
};

// The table's taps and scrolling, which also drive its pulling strips.
struct NewsListView::Taps : ui::TableDelegate {
    base::Weak<NewsListView> owner;

    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override { return RowHeight; }
    base::Opt<std::optional<ui::IndexPath>> willSelectRow(ui::TableView &, ui::IndexPath path) override {
        auto list = owner.lock();
        // Returning an empty index path refuses the selection, so tapping the row already shown
        // does not ask for its article again.
        if (!list || !list->willSelectRow(size_t(path.row)))
            return std::optional<ui::IndexPath>();
        return std::optional<ui::IndexPath>(path);
    }
    base::Opt<void> didSelectRow(ui::TableView &, ui::IndexPath path) override {
        if (auto list = owner.lock())
            list->didSelectRow(size_t(path.row));
        return {};
    }
    // Scroll and drag events go to the table itself, which uses them to move its pulling strips.
    base::Opt<void> didScroll(ui::ScrollView &scrollView) override {
        if (auto list = owner.lock())
            list->_listView->tableViewDidScroll(scrollView);
        return {};
    }
    base::Opt<void> didEndDragging(ui::ScrollView &scrollView, bool) override {
        if (auto list = owner.lock())
            list->_listView->tableViewDidEndDragging(scrollView);
        return {};
    }
};

NewsListView::NewsListView(gfx::Rect frame, base::Weak<NewsViewController> controller)
    : ui::View(frame), weakRefController(std::move(controller)) {}

void NewsListView::setUp() {
    ui::View::setUp();
    rows_ = base::make<Rows>();
    rows_->owner = weakSelf<NewsListView>();
    taps_ = base::make<Taps>();
    taps_->owner = weakSelf<NewsListView>();
    // The table takes this view as its pulling delegate, so pulls arrive at
    // pullingTableViewDidStartRefreshing and pullingTableViewDidStartLoading.
    _listView = PullingRefreshTableView::create(bounds(), weakSelf<NewsListView>());
    _listView->dataSource = rows_;
    _listView->delegate = taps_;
    _listView->rowHeight = RowHeight;
    _listView->setBackgroundColor(gfx::Color::rgba(5 / 255.f, 61 / 255.f, 88 / 255.f));
    _listView->separatorColor = gfx::Color::pattern(UtilUI::imageNamed("seperator_bg.png"));
    addSubview(_listView);
}

void NewsListView::layoutSubviews() {
    ui::View::layoutSubviews();
    _listView->setFrame(bounds());
}

void NewsListView::clearEndFlags() {
    isWillLoadEnd_ = false;
    isLoadEnd_ = false;
}

bool NewsListView::requestPage(const std::optional<std::string> &page, bool replaces) {
    auto screen = weakRefController.lock();
    return page && screen && screen->refreshNewsListWithUrl(newsListUrlPrefix_ + *page, replaces);
}

void NewsListView::pullingTableViewDidStartRefreshing(PullingRefreshTableView &table) {
    // When nothing was asked, loading ends at once so the strip does not keep spinning. Otherwise
    // touches stay off until the reply or its error arrives.
    if (!requestPage(_newsListInfo->first, true)) {
        table.tableViewDidFinishedLoading();
        return;
    }
    table.userInteractionEnabled = false;
}

base::Opt<void> NewsListView::pullingTableViewDidStartLoading(PullingRefreshTableView &table) {
    if (!requestPage(_newsListInfo->next, false)) {
        table.tableViewDidFinishedLoading();
        return {};
    }
    table.userInteractionEnabled = false;
    return {};
}

base::Opt<base::Date> NewsListView::pullingTableViewRefreshingFinishedDate() {
    return base::Date::now();
}

void NewsListView::updateWithListInfo(const NewsListInfo &page, const std::string &prefix, bool replaces) {
    _listView->tableViewDidFinishedLoading();
    // A page from another directory replaces the list even when it was asked as an append, so the
    // list and newsListUrlPrefix_ always match.
    const bool reload = replaces || prefix != newsListUrlPrefix_;
    if (reload) {
        newsListUrlPrefix_ = prefix;
        clearEndFlags();
        _newsListInfo->removeAllNewsListItems();
    }
    _newsListInfo->mergeWithAnother(page);
    _listView->reloadData();
    _listView->userInteractionEnabled = true;
    // A new non-empty list selects row 0 and opens its article. currentSelectedRow_ is set first
    // so that a later tap on row 0 is refused.
    if (reload && !_newsListInfo->items().empty()) {
        _listView->selectRow(ui::IndexPath{0, 0}, false, ui::ScrollPosition::Bottom);
        currentSelectedRow_ = 0;
        didSelectRow(0);
    } else if (!reload && currentSelectedRow_ < _newsListInfo->items().size()) {
        _listView->selectRow(ui::IndexPath{0, int(currentSelectedRow_)}, false, ui::ScrollPosition::None);
    }
    const std::optional<std::string> &next = _newsListInfo->next, &last = _newsListInfo->last;
    // This is two-step end detection. The first reply whose next link equals its last link arms
    // isWillLoadEnd_, and the next such reply sets isLoadEnd_. A replacing page clears both flags.
    if (next && last && *next == *last) {
        if (isWillLoadEnd_)
            isLoadEnd_ = true;
        else
            isWillLoadEnd_ = true;
    }
    _listView->setReachedTheEnd(isLoadEnd_);
}

void NewsListView::updateWithListError() {
    // The list, its links and the end flags stay unchanged; only loading ends and touches come
    // back.
    _listView->tableViewDidFinishedLoading();
    _listView->userInteractionEnabled = true;
}

bool NewsListView::willSelectRow(size_t row) {
    if (row == currentSelectedRow_)
        return false;
    currentSelectedRow_ = row;
    return true;
}

void NewsListView::didSelectRow(size_t row) {
    auto screen = weakRefController.lock();
    // An entry without a url asks the screen for an empty address.
    if (screen && row < _newsListInfo->items().size())
        screen->refreshNewsContentWithUrl(_newsListInfo->items()[row]->url.value_or(""));
}
