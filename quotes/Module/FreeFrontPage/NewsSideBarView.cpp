/*
 * Shows a titled list of headlines that it loads through a NewsData object and reloads on pulls
 * and on a timer. setUp builds the title bar, a hidden failure label and a pulling table, then
 * makes the first request. Replies arrive in updateNewsTopLineArray or its error counterpart, and
 * both end the table's loading state. The nested Rows object serves the table's data and events
 * from the bar's list. The time of the last load is shared by every side bar in the process.
 */
#include "Module/FreeFrontPage/NewsSideBarView.h"

#include "Common/UtilUI.h"
#include "base/Clock.h"
#include "gfx/Color.h"

#include <cmath>

namespace {

// One value for the whole process, as every side bar shares the news host's headlines.
int64_t &lastLoad() {
    // 0 until the first timed load or reply.
    static int64_t seconds = 0;
    return seconds;
}

} // namespace

// The table's rows and taps; scrolling also drives its pulling strips.
struct NewsSideBarView::Rows : ui::TableDataSource, ui::TableDelegate {
    // Weak, so the table's data source holds no owning reference to the bar; without a bar the
    // table shows no rows.
    base::Weak<NewsSideBarView> owner;

    int numberOfRows(ui::TableView &, int) override {
        auto bar = owner.lock();
        return bar ? int(bar->newsListData_.size()) : 0;
    }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        const float width = table.bounds().width();
        auto cell = std::dynamic_pointer_cast<NewsListTblCell>(
            table.dequeueReusableCell(NewsListTblCell::ReuseIdentifier));
        // A cell under the identifier is reused when the table has one; otherwise a new one is
        // built for the table's current width.
        if (!cell)
            cell = base::make<NewsListTblCell>(width);
        auto bar = owner.lock();
        // A row past the list is returned unconfigured.
        if (bar && size_t(path.row) < bar->newsListData_.size())
            cell->configure(*bar->newsListData_[size_t(path.row)], width);
        return cell;
    }
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override {
        return NewsListTblCell::RowHeight;
    }
    base::Opt<void> didSelectRow(ui::TableView &table, ui::IndexPath path) override {
        if (auto bar = owner.lock())
            bar->didSelectRow(size_t(path.row));
        // Deselected with animation even when the bar is gone, so no row stays highlighted.
        table.deselectRow(path, true);
        return {};
    }
    base::Opt<void> didScroll(ui::ScrollView &scrollView) override {
        if (auto bar = owner.lock())
            bar->newsListV_->tableViewDidScroll(scrollView);
        return {};
    }
    base::Opt<void> didEndDragging(ui::ScrollView &scrollView, bool) override {
        if (auto bar = owner.lock())
            bar->newsListV_->tableViewDidEndDragging(scrollView);
        return {};
    }
};

NewsSideBarView::NewsSideBarView(gfx::Rect frame) : ui::View(frame) {}

void NewsSideBarView::setUp() {
    ui::View::setUp();
    const gfx::Rect b = bounds();
    topNewTitleV_ = base::make<TopNewsTitleView>(gfx::Rect{0, 0, b.width(), TitleHeight});
    topNewTitleV_->setBackgroundColor(gfx::Color::clear());
    topNewTitleV_->opaque = false;
    topNewTitleV_->setDspTitle(Title);
    topNewTitleV_->setBgImg(UtilUI::imageNamed("HeaderSelectedBG.png"));
    addSubview(topNewTitleV_);
    failedLabel_ = base::make<ui::Label>();
    failedLabel_->setText(RefreshFailedText);
    failedLabel_->setFont(gfx::Font::system(FailedFontSize));
    failedLabel_->setTextColor(gfx::Color::rgba(255 / 255.f, 182 / 255.f, 14 / 255.f));
    failedLabel_->setTextAlignment(gfx::Align::Right);
    failedLabel_->setBackgroundColor(gfx::Color::clear());
    failedLabel_->setHidden(true);
    layOutFailedLabel();
    addSubview(failedLabel_);

    rows_ = base::make<Rows>();
    rows_->owner = weakSelf<NewsSideBarView>();
    newsListV_ = PullingRefreshTableView::create(
        {0, TitleHeight, b.width(), std::floor(b.height() - TitleHeight)}, weakSelf<NewsSideBarView>());
    newsListV_->dataSource = rows_;
    newsListV_->delegate = rows_;
    newsListV_->rowHeight = NewsListTblCell::RowHeight;
    newsListV_->setBackgroundColor(gfx::Color::rgba(5 / 255.f, 61 / 255.f, 88 / 255.f));
    newsListV_->separatorColor = gfx::Color::pattern(UtilUI::imageNamed("seperator_bg.png"));
    // Only the top pull refreshes; paging is off.
    newsListV_->setEnableFooterPull(false);
    newsListV_->autoScrollToNextPage = false;
    addSubview(newsListV_);

    newsData_ = NewsData::create();
    newsData_->setDelegate(weakSelf<NewsSideBarView>());
    // The first load goes out at once, without checking the shared timestamp.
    refreshAction(nullptr);
}

void NewsSideBarView::layoutSubviews() {
    const gfx::Rect b = bounds();
    topNewTitleV_->setFrame({0, 0, b.width(), TitleHeight});
    layOutFailedLabel();
    newsListV_->setFrame({0, TitleHeight, b.width(), std::floor(b.height() - TitleHeight)});
}

// The right half of the title bar, clear of the title.
void NewsSideBarView::layOutFailedLabel() {
    const float width = bounds().width();
    failedLabel_->setFrame({width / 2, 0, width / 2 - FailedInset, TitleHeight});
}

int64_t NewsSideBarView::clockSeconds() {
    // Wall time read once, then carried on by the clock that never goes back.
    const base::Clock &clock = base::Clock::current();
    // The offset between wall time and the monotonic clock is taken on the first call only, and
    // the monotonic clock then carries the count, so later wall-clock changes do not move it.
    static const double origin = clock.now() - clock.monotonic();
    return int64_t(std::floor(origin + clock.monotonic()));
}

int64_t NewsSideBarView::lastLoadSeconds() {
    return lastLoad();
}

void NewsSideBarView::refreshAction(base::Object *) {
    newsData_->reqNewsTopLineArray();
}

void NewsSideBarView::refreshOnTimer(base::Object *) {
    const int64_t now = clockSeconds();
    // With a last load at 1000, a tick at 1300 does nothing (300 is not more than 300) and one at
    // 1301 loads. The time is stored before the request, so ticks before the reply do not send it
    // again. Because the time is shared, one side bar's load also holds off the others.
    if (now - lastLoad() <= ReloadAfterSeconds)
        return;
    lastLoad() = now;
    refreshAction(nullptr);
}

base::Opt<void> NewsSideBarView::updateNewsTopLineArray(const Headlines &headlines) {
    // Stamped on arrival too, so the next timed load counts from the reply.
    lastLoad() = clockSeconds();
    newsListData_ = headlines;
    newsListV_->reloadData();
    failedLabel_->setHidden(true);
    endLoading();
    return {};
}

base::Opt<void> NewsSideBarView::updateNewsTopLineArrayError(const std::string &) {
    // The current list stays on screen; only the label changes.
    failedLabel_->setHidden(false);
    endLoading();
    return {};
}

void NewsSideBarView::endLoading() {
    newsListV_->tableViewDidFinishedLoading();
    // Touches come back here after pullingTableViewDidStartRefreshing turned them off, and the
    // list is marked as complete since there are no further pages.
    newsListV_->userInteractionEnabled = true;
    newsListV_->setReachedTheEnd(true);
}

void NewsSideBarView::pullingTableViewDidStartRefreshing(PullingRefreshTableView &table) {
    refreshAction(nullptr);
    table.userInteractionEnabled = false;
}

base::Opt<void> NewsSideBarView::pullingTableViewDidStartLoading(PullingRefreshTableView &table) {
    // There is nothing to load from the bottom, so the loading state ends straight away.
    table.tableViewDidFinishedLoading();
    return {};
}

base::Opt<base::Date> NewsSideBarView::pullingTableViewRefreshingFinishedDate() {
    return base::Date::now();
}

void NewsSideBarView::didSelectRow(size_t row) {
    auto owner = delegate.lock();
    // Touches are dropped when there is no owner, the row is past the list, or the headline has no
    // address.
    if (!owner || row >= newsListData_.size())
        return;
    const std::optional<std::string> &url = newsListData_[row]->url;
    if (!url || url->empty())
        return;
    owner->newsSideBarViewItemClick(*this, base::Dict{{UrlKey, *url}});
}
