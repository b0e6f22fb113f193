/*
 * The news tab's controller builds the column bar, the list and the article pane, and owns the
 * NewsData facade whose delegate callbacks feed all three. Each list request is recorded in
 * listRequest_, which holds the directory of its address, whether it replaces the list and the
 * column it opens. The reply takes that record and passes it to the list and the column bar. The
 * indicator is started on each request and hidden on each reply or error. LinkRelay sends the
 * article pane's link decisions back to shouldStartLoad through a weak reference to the screen.
 */
#include "Module/NewsViewController/NewsViewController.h"

#include "Components/CMTabBarController/CMTabBarController.h"
#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/NewsViewController/NewsArticlePage.h"

#include "Common/Util.h"
#include "gfx/Color.h"
#include "gfx/Image.h"
#include "ui/NavigationController.h"

#include <utility>

// The article pane's web delegate: its link rule belongs to the screen.
struct NewsViewController::LinkRelay : ui::WebViewDelegate {
    base::Weak<NewsViewController> screen;
    base::Opt<bool> shouldStartLoad(ui::WebView &, const base::Url &url, ui::NavigationType type) override {
        auto s = screen.lock();
        // Once the screen is gone, every navigation is allowed.
        return s ? s->shouldStartLoad(url, type) : true;
    }
};

// The relay exists from construction so that viewDidLoad can attach it. Its link back to the
// screen is set in setUp.
NewsViewController::NewsViewController() : linkRelay_(base::make<LinkRelay>()) {}

NewsViewController::~NewsViewController() = default;

void NewsViewController::setUp() {
    CMViewController::setUp();
    linkRelay_->screen = weakSelf<NewsViewController>();
    // newsData_ is created in setUp, and viewDidLoad's requestColumns uses it, so setUp must come
    // first.
    newsData_ = NewsData::create();
    newsData_->setDelegate(weakSelf<NewsViewController>());
}

void NewsViewController::viewDidLoad() {
    CMViewController::viewDidLoad();
    SetNavigationWithShowSettings(true, false, true);
    SetNavigationWithShowBreakingNews(true);
    SetNavigationWithSearchBar();
    view().setBackgroundColor(gfx::Color::pattern(gfx::Image::named("background.png")));
    if (ui::NavigationController *nav = navigationController())
        nav->navigationBar().setTint(gfx::Color::rgba(0.096f, 0.157f, 0.208f));

    base::Weak<NewsViewController> weak = weakSelf<NewsViewController>();
    newsColumnsView_ = base::make<NewsColumnsView>(kColumnsFrame, weak);
    newsListView_ = base::make<NewsListView>(kListFrame, weak);
    newsContentView_ = base::make<NewsContentView>(kContentFrame);
    newsContentView_->delegate = linkRelay_;
    view().addSubview(newsColumnsView_);
    view().addSubview(newsListView_);
    view().addSubview(newsContentView_);

    activityIndicator_ = base::make<ui::ActivityIndicator>(ui::ActivityIndicator::Style::WhiteLarge);
    gfx::Size size = activityIndicator_->frame().s;
    // The indicator is centred in kIndicatorArea. For example, an indicator 40 points square lands
    // at ((1024-40)/2, (660-40)/2) = (492, 310).
    activityIndicator_->setFrame(
        {(kIndicatorArea.w - size.w) / 2, (kIndicatorArea.h - size.h) / 2, size.w, size.h});
    // Stopping does not hide the indicator; hideIndicator hides it explicitly.
    activityIndicator_->setHidesWhenStopped(false);
    view().addSubview(activityIndicator_);
    requestColumns();
}

void NewsViewController::viewWillAppear(bool animated) {
    CMViewController::viewWillAppear(animated);
    // A column list that failed is asked again each time the tab comes back.
    if (isViewLoaded() && columnsMissing_ && activityIndicator_ && !activityIndicator_->isAnimating())
        requestColumns();
}

bool NewsViewController::shouldAutorotateTo(ui::Orientation orientation) {
    // Every orientation asked about is recorded, including the rejected portrait ones.
    currentOrientation_ = orientation;
    return orientation == ui::Orientation::LandscapeLeft || orientation == ui::Orientation::LandscapeRight;
}

void NewsViewController::viewWillDisappear(bool animated) {
    CMViewController::viewWillDisappear(animated);
    // The orientation is handed over only when the tab bar is a CMTabBarController.
    if (auto *tabs = dynamic_cast<CMTabBarController *>(tabBarController()))
        tabs->setPrevOrientation(int(currentOrientation_));
}

void NewsViewController::requestColumns() {
    showIndicator();
    newsData_->reqNewsColumnArray();
}

void NewsViewController::showIndicator() {
    activityIndicator_->start();
    activityIndicator_->setHidden(false);
}

void NewsViewController::hideIndicator() {
    activityIndicator_->setHidden(true);
    activityIndicator_->stop();
}

bool NewsViewController::refreshNewsListWithUrl(const std::string &url, bool replaces) {
    size_t slash = url.rfind('/');
    if (slash == std::string::npos || !newsListView_)
        return false;
    listRequest_ = ListRequest{url.substr(0, slash + 1), replaces, std::nullopt};
    showIndicator();
    newsData_->reqNewsList(url);
    return true;
}

bool NewsViewController::openColumnList(const std::string &url, std::optional<size_t> column) {
    if (!refreshNewsListWithUrl(url, true))
        return false;
    // The column is set after refreshNewsListWithUrl, because that call writes a fresh record
    // whose column is empty.
    listRequest_->column = column;
    return true;
}

bool NewsViewController::refreshNewsContentWithUrl(const std::string &url) {
    showIndicator();
    // Every article request goes out, so this always answers true.
    newsData_->reqNewsContent(url);
    return true;
}

base::Opt<void> NewsViewController::traderButtonAction(ui::View &) {
    TradeMsgCenter::EnterTradeBar();
    return {};
}

base::Opt<void> NewsViewController::updateNewsColumnArray(const Columns &columns) {
    // A reply without columns is asked again when the tab comes back, as a failed one is.
    columnsMissing_ = columns.empty();
    // The first column's list request, when one goes out, turns the indicator again.
    hideIndicator();
    if (columnsMissing_)
        Util::ShowTipBox(ColumnsFailedText);
    // The bar is updated even with an empty column list.
    newsColumnsView_->updateColumns(columns);
    return {};
}

base::Opt<void> NewsViewController::updateNewsColumnArrayError(const std::string &) {
    hideIndicator();
    Util::ShowTipBox(ColumnsFailedText);
    return {};
}

base::Opt<void> NewsViewController::updateNewsList(const base::Ref<NewsListInfo> &page) {
    // The pending record is taken and cleared. A null page, or a reply when no record is pending,
    // keeps the shown list.
    std::optional<ListRequest> request = std::exchange(listRequest_, std::nullopt);
    if (!page || !request) {
        keepShownList(ListUnreadableText);
        return {};
    }
    hideIndicator();
    newsListView_->updateWithListInfo(*page, request->prefix, request->replaces);
    // Paging requests carry no column, so the bar receives an empty column for them.
    newsColumnsView_->columnShown(request->column);
    return {};
}

base::Opt<void> NewsViewController::updateNewsListError(const std::string &) {
    listRequest_.reset();
    keepShownList(ListFailedText);
    return {};
}

void NewsViewController::keepShownList(const std::string &why) {
    hideIndicator();
    newsListView_->updateWithListError();
    // The column bar receives an empty column here, the same as for a paging reply.
    newsColumnsView_->columnShown(std::nullopt);
    Util::ShowTipBox(why);
}

base::Opt<void> NewsViewController::updateNewsContent(const base::Ref<NewsContentInfo> &article) {
    // A null article is turned into the failure text by the pane itself.
    newsContentView_->updateWithNewsContent(article);
    hideIndicator();
    return {};
}

base::Opt<void> NewsViewController::updateNewsContentError(const std::string &) {
    newsContentView_->updateWithFailure(NewsArticlePage::FailedText);
    hideIndicator();
    return {};
}

bool NewsViewController::shouldStartLoad(const base::Url &url, ui::NavigationType type) {
    // Only user link clicks are checked; template loads and other navigations go ahead.
    if (type != ui::NavigationType::LinkClicked)
        return true;
    const NewsArticlePage::TouchedLink link = NewsArticlePage::touchedLink(url);
    if (link.load)
        return true;
    ui::NavigationController *nav = navigationController();
    // A link the page does not load, when it has no stock code or no navigation controller is
    // present, is swallowed.
    if (!nav || !link.stockCode)
        return false;
    auto detail = base::make<StockDetailViewController>();
    detail->SetStockCodeMarket(*link.stockCode);
    // The detail screen opens on this one code, with an empty list to page through.
    detail->SetCheckStocksArray(base::Array(), 0);
    nav->push(detail, true);
    return false;
}
