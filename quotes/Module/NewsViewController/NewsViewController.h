#pragma once

#include "Components/CMViewController.h"
#include "Module/NewsDataBaseMgnt/NewsData/NewsData.h"
#include "Module/NewsViewController/NewsColumnsView.h"
#include "Module/NewsViewController/NewsContentView.h"
#include "Module/NewsViewController/NewsListView.h"

#include "ui/ActivityIndicator.h"

#include <optional>
#include <string>

// The news tab: the bar of news columns across the top, the chosen column's article list on the
// left and the chosen article on the right, all from the news host through the screen's own news
// facade. The columns are asked once, when the view is built (and again when the tab reappears
// after that request failed or brought no columns, which a passing tip says); the first column's
// list and its first article follow at once, the rest follows the user's taps and pulls. A link in an article
// whose last path component is
// "@<word>=<code>" opens that security's detail screen; "@" links without a code do nothing; any
// other link loads in the article pane. The large indicator turns while a request is out.
//
// The column bar's highlight, the list and its paging always belong to one column: a column's
// list replaces the shown one only when its page has come. A list request that fails or brings a
// page that cannot be read leaves the shown list, its links and its column as they were and says
// so in a passing tip; an article that fails or cannot be read shows the failure in the article
// pane. Only the reply to the newest list and the newest article request is shown.
class NewsViewController : public CMViewController, public NewsDataDelegate {
public:
    static inline const gfx::Rect kColumnsFrame{0, 0, 1024, 52};
    static inline const gfx::Rect kListFrame{0, 48, 310, 592};
    static inline const gfx::Rect kContentFrame{310, 48, 714, 592};
    // The indicator is centred at (512, 330).
    static constexpr gfx::Size kIndicatorArea{1024, 660};
    static constexpr const char *ColumnsFailedText = "资讯栏目加载失败";
    static constexpr const char *ListFailedText = "资讯列表加载失败";
    static constexpr const char *ListUnreadableText = "资讯列表无法读取";

    NewsViewController();
    ~NewsViewController() override;
    void setUp() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Landscape only; the orientation asked about is handed to the tab bar when the screen goes.
    bool shouldAutorotateTo(ui::Orientation orientation) override;
    void viewWillDisappear(bool animated) override;

    // Asks a list page, which replaces the shown list or is appended to it when it comes; false
    // (and nothing asked) for an address without "/".
    bool refreshNewsListWithUrl(const std::string &url, bool replaces);
    // A column chosen (the bar's column `column`, when it is one): its list from the first page,
    // replacing the shown one when it comes.
    bool openColumnList(const std::string &url, std::optional<size_t> column = std::nullopt);
    bool refreshNewsContentWithUrl(const std::string &url);
    base::Opt<void> traderButtonAction(ui::View &sender) override;

    base::Opt<void> updateNewsColumnArray(const Columns &columns) override;
    base::Opt<void> updateNewsColumnArrayError(const std::string &failMsg) override;
    base::Opt<void> updateNewsList(const base::Ref<NewsListInfo> &page) override;
    base::Opt<void> updateNewsListError(const std::string &failMsg) override;
    base::Opt<void> updateNewsContent(const base::Ref<NewsContentInfo> &article) override;
    base::Opt<void> updateNewsContentError(const std::string &failMsg) override;

    // The article pane's navigation rule: false for a link it handles itself.
    bool shouldStartLoad(const base::Url &url, ui::NavigationType type);

    // For tests.
    NewsColumnsView *newsColumnsView() const { return newsColumnsView_.get(); }
    NewsListView *newsListView() const { return newsListView_.get(); }
    NewsContentView *newsContentView() const { return newsContentView_.get(); }
    ui::ActivityIndicator *activityIndicator() const { return activityIndicator_.get(); }
    NewsData &newsData() const { return *newsData_; }

private:
    struct LinkRelay;
    // The list request out: the directory of its address, whether its page replaces the list, and
    // the column it opens.
    struct ListRequest {
        std::string prefix;
        bool replaces;
        std::optional<size_t> column;
    };

    void requestColumns();
    // The list request brought nothing to show: the shown list and column stay, the tip says why.
    void keepShownList(const std::string &why);
    void showIndicator();
    void hideIndicator();

    base::Ref<NewsColumnsView> newsColumnsView_;
    base::Ref<NewsListView> newsListView_;
    base::Ref<NewsContentView> newsContentView_;
    base::Ref<ui::ActivityIndicator> activityIndicator_;
    base::Ref<NewsData> newsData_;
    base::Ref<LinkRelay> linkRelay_;
    ui::Orientation currentOrientation_ = ui::Orientation::LandscapeRight;
    // The column list is still to come: its request failed or brought none, or it has not been made.
    bool columnsMissing_ = true;
    std::optional<ListRequest> listRequest_;
};
