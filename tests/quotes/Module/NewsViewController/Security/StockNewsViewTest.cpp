/*
 * Drives a StockNewsView placed in the offscreen window at the detail screen's frame, against the
 * fixture's served stock documents. It checks what the view asks for, which categories show open
 * and their row titles, which article the pane loads, and how it behaves when the host is down,
 * the server errs or the security changes. Each test calls updateStockNews and lets the shared
 * loop run until idle, where quiet means the content pane is not loading. It then reads the table
 * through categories() or drives it through tapHeader and tapRow, which scroll and lay out first
 * so the header or row has a current frame. The fixture's asked log and since() tell which
 * requests each step caused.
 */
#include "SecurityNewsFixture.h"

#include "Golden.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockNewsView/StockNewsView.h"
#include "Module/NewsViewController/NewsListCell.h"

#include "ui/ViewController.h"

#include <gtest/gtest.h>

namespace newsbus {
namespace {

// The news view where the detail screen puts it, in the window, against our stock documents.
class StockNewsViewTest : public SecurityNewsTest {
protected:
    // The root view controller is set before its view is used, since the next line dereferences
    // it. screenQuiet makes runUntilIdle also wait for this view's article pane to finish loading,
    // not just for the request queue to drain.
    StockNewsViewTest() {
        app.window().setRootViewController(base::make<ui::ViewController>());
        app.window().rootViewController()->view().addSubview(view);
        screenQuiet = [this] { return !view->newsContentView().isLoading(); };
    }
    // Drains outstanding work while the view is still in place, then clears screenQuiet so nothing
    // calls a lambda that reads this test's members after they are gone.
    ~StockNewsViewTest() override {
        runUntilIdle();
        screenQuiet = nullptr;
    }

    // Per category: whether it is open and its rows' titles.
    struct Category {
        // 'v' when the section header reports expanded, '>' when collapsed, and empty when the
        // section has no StockNewsSectionHeaderView.
        std::string arrow;
        std::vector<std::string> titles;
        bool operator==(const Category &) const = default;
    };
    // Reads the table row by row, scrolling each row into view and laying out before fetching its
    // cell, so rows far down the list have a cell to read. A missing or foreign cell records "?",
    // so the comparison fails visibly instead of the test crashing.
    std::vector<Category> categories() {
        std::vector<Category> out;
        ui::TableView &table = view->newsListView();
        table.layoutIfNeeded();
        for (int section = 0; section < table.numberOfSections(); ++section) {
            auto *header = dynamic_cast<StockNewsSectionHeaderView *>(table.headerView(section));
            Category category;
            if (header)
                category.arrow = header->isExpanded() ? 'v' : '>';
            for (int row = 0; row < table.numberOfRows(section); ++row) {
                table.scrollToRow({section, row}, ui::ScrollPosition::None, false);
                table.layoutIfNeeded();
                auto cell = std::dynamic_pointer_cast<NewsListCell>(table.cellForRow({section, row}));
                category.titles.push_back(cell ? cell->titleLabel().text() : "?");
            }
            out.push_back(category);
        }
        return out;
    }
    // Scrolls the header on screen and lays out before tapping, so headerView(section) is a live
    // view with current bounds; a tap toggles the category between open and closed.
    void tapHeader(int section) {
        ui::TableView &table = view->newsListView();
        table.scrollToSection(section);
        table.layoutIfNeeded();
        tap(*table.headerView(section));
    }
    // The tap lands on the row's rect in table coordinates, which selects the row; in the tests
    // below this makes the view ask for that row's article.
    void tapRow(int section, int row) {
        ui::TableView &table = view->newsListView();
        table.scrollToRow({section, row}, ui::ScrollPosition::None, false);
        table.layoutIfNeeded();
        tap(table, table.rectForRow({section, row}));
    }

    // The same frame the detail screen uses; its 768-point width is what splits into the 190-point
    // list and the 578-point pane checked below.
    base::Ref<StockNewsView> view = base::make<StockNewsView>(gfx::Rect{0, 121, 768, 515});
};

// Before any request, the list takes the left 190 points and the pane the remaining 578. The
// spinner turns only while the list is asked.
TEST_F(StockNewsViewTest, AReplyOpensTheFirstCategoryAndAsksItsFirstArticle) {
    EXPECT_EQ(view->newsListView().frame(), (gfx::Rect{0, 0, 190, 515}));
    EXPECT_EQ(view->newsContentView().frame(), (gfx::Rect{190, 0, 578, 515}));
    gfx::Rect spinner = view->activityIndicator().frame();
    EXPECT_EQ(spinner.midX(), 512);
    EXPECT_EQ(spinner.midY(), 330);

    view->updateStockNews("SH600036");
    EXPECT_TRUE(view->activityIndicator().isAnimating());
    // Stopped at the list reply: the first article is asked with no indicator.
    ASSERT_TRUE(runUntilIdle([&] { return !view->stockNewsList().empty(); }));
    EXPECT_FALSE(view->activityIndicator().isAnimating());
    EXPECT_TRUE(view->activityIndicator().isHidden());
    runUntilIdle();
    // Exactly two requests: the list, then the first article of the first category. That category
    // opens on its own with its first row selected, while the other three stay closed and empty.
    EXPECT_EQ(asked, (std::vector<std::string>{"news SH600036", "/wap/news/article/stock/zsyh_news_0.json"}));
    EXPECT_EQ(categories(),
              (std::vector<Category>{{"v",
                                      {"招商银行零售业务稳步增长，财富管理规模创新高",
                                       "招商银行发行小微企业专项金融债", "招商银行信用卡交易额同比增长两成"}},
                                     {">", {}},
                                     {">", {}},
                                     {">", {}}}));
    EXPECT_EQ(view->newsListView().selectedRow(), (ui::IndexPath{0, 0}));
    // The rows are as wide as the list: their texts end 10 points inside it, not past its edge.
    auto row = std::dynamic_pointer_cast<NewsListCell>(view->newsListView().cellForRow({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel().frame().maxX(), 180);
    EXPECT_EQ(row->datetimeLabel().frame().maxX(), 180);
    EXPECT_TRUE(view->newsContentView().currentUrl());
    // Compares the whole window's render against the stored reference image of that name.
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/stock-news"));
}

// Opening category 1 asks only its first article and selects it, while category 0 stays open.
// Closing category 0 then asks nothing, and tapping row 1 of category 1 asks the article of that
// index.
TEST_F(StockNewsViewTest, OpeningAsksTheFirstArticleClosingAsksNothing) {
    view->updateStockNews("SH600036");
    runUntilIdle();
    size_t before = asked.size();
    tapHeader(1);
    EXPECT_EQ(since(before), std::vector<std::string>{"/wap/news/article/stock/zsyh_notice_0.json"});
    std::vector<Category> shown = categories();
    EXPECT_EQ(shown[0].titles.size(), 3u) << "the first stays open";
    EXPECT_EQ(shown[1],
              (Category{"v", {"招商银行：关于优先股股息发放的公告", "招商银行：董事会会议决议公告"}}));
    EXPECT_EQ(view->newsListView().selectedRow(), (ui::IndexPath{1, 0}));

    before = asked.size();
    tapHeader(0);
    EXPECT_TRUE(since(before).empty());
    EXPECT_EQ(categories()[0], (Category{">", {}}));
    tapRow(1, 1);
    EXPECT_EQ(since(before), std::vector<std::string>{"/wap/news/article/stock/zsyh_notice_1.json"});
    EXPECT_FALSE(view->activityIndicator().isAnimating()) << "an article turns no indicator";
}

// The research category's article: markup and "%@" in its title, source and time show as written;
// its link loads in the pane.
TEST_F(StockNewsViewTest, ArticleTextsShowAsWrittenAndLinksLoadInThePane) {
    view->updateStockNews("SH600036");
    runUntilIdle();
    tapHeader(0);
    // Closing the first category and opening the fourth asks the markup document. The pane's
    // single link is then tapped at its rendered frame and must load in the same pane.
    tapHeader(3);
    EXPECT_EQ(asked.back(), "/wap/news/article/stock/markup.json");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "detail/stock-news-markup"));
    std::vector<ui::WebView::Link> links = view->newsContentView().links();
    ASSERT_EQ(links.size(), 1u);
    tap(view->newsContentView(), links[0].frame);
    EXPECT_EQ(view->newsContentView().currentUrl()->absoluteString(), url("/wap/news/pages/guide.html"));
}

// SZ000002's document has no first category, yet it shows open with no rows, so only the list is
// asked and the pane stays empty. Category 1 is empty and asks nothing, while category 3 has rows
// and asks its first article.
TEST_F(StockNewsViewTest, AbsentAndEmptyCategoriesOpenToNoRowsAndAskNothing) {
    view->updateStockNews("SZ000002");
    runUntilIdle();
    EXPECT_EQ(asked, std::vector<std::string>{"news SZ000002"})
        << "an absent first category shows no article";
    EXPECT_EQ(categories(), (std::vector<Category>{{"v", {}}, {">", {}}, {">", {}}, {">", {}}}));
    EXPECT_FALSE(view->newsContentView().currentUrl());
    tapHeader(1);
    EXPECT_EQ(asked.size(), 1u) << "an empty category asks nothing";
    EXPECT_EQ(categories()[1], (Category{"v", {}}));
    tapHeader(3);
    EXPECT_EQ(asked.back(), "/wap/news/article/stock/wk_report_0.json");
    EXPECT_TRUE(view->newsContentView().currentUrl());
}

// After a good load the host goes down: the refresh fails, the spinner stops and the earlier
// reply's four categories stay. With the host restored, SZ000001's document is a server error,
// which leaves no sections at all.
TEST_F(StockNewsViewTest, AServerErrorShowsNoCategoriesAFailureKeepsThem) {
    view->updateStockNews("SH600036");
    runUntilIdle();
    newsHostDown();
    view->updateStockNews("SH600036");
    runUntilIdle();
    EXPECT_FALSE(view->activityIndicator().isAnimating());
    EXPECT_EQ(categories().size(), 4u);
    EXPECT_EQ(categories()[0].titles.size(), 3u);

    qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("")}});
    view->updateStockNews("SZ000001");
    runUntilIdle();
    EXPECT_FALSE(view->activityIndicator().isAnimating());
    EXPECT_EQ(view->newsListView().numberOfSections(), 0);
}

// A new security forgets what was asked for the one before: its list or article, late, reaches
// nobody.
TEST_F(StockNewsViewTest, ALateReplyOfThePreviousSecurityNeverShows) {
    struct Case {
        const char *name;
        // Where the previous security's requests are when the new one comes.
        std::function<bool()> when;
        const char *next;
        // What the article pane shows then: SZ000002 has no first article, SZ000001's document
        // reports an error.
        std::string headline;
    };
    // "article in flight" stops once SH600036's list has arrived, while its first article is still
    // loading. "list in flight" has a predicate that is true at once, so the switch comes before
    // the list reply.
    const Case cases[] = {
        {"article in flight", [&] { return !view->stockNewsList().empty(); }, "SZ000002", ""},
        {"list in flight", [] { return true; }, "SZ000001", StockNewsView::kListFailedText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh view so nothing of the previous case carries over.
        // screenQuiet reads the member `view`, so it follows the replacement.
        view->removeFromSuperview();
        view = base::make<StockNewsView>(gfx::Rect{0, 121, 768, 515});
        app.window().rootViewController()->view().addSubview(view);
        view->updateStockNews("SH600036");
        ASSERT_TRUE(runUntilIdle(c.when));
        view->updateStockNews(c.next);
        EXPECT_TRUE(view->stockNewsList().empty()) << "nothing of SH600036 stays while SZ's news comes";
        runUntilIdle();
        EXPECT_EQ(view->stockCode(), c.next);
        EXPECT_EQ(view->newsContentView().headline(), c.headline) << "no article of SH600036";
        // No title may contain the company name that every SH600036 title carries; one that did
        // would mean a late SH600036 reply filled the list.
        for (const Category &category : categories())
            for (const std::string &title : category.titles)
                EXPECT_EQ(title.find("招商银行"), std::string::npos) << title;
    }
}

// "Previous" and "next" on the detail screen: another security clears the news shown at once, and
// when its news cannot come the article pane says so under it.
TEST_F(StockNewsViewTest, AnotherSecurityClearsAtOnceAndAFailureSaysSo) {
    // sections is the number of categories the new security ends with. failure is the headline the
    // pane must then show, or null when any headline other than the old one passes.
    struct Case {
        const char *name;
        const char *next;
        bool hostDown;
        size_t sections;
        const char *failure;
    };
    const Case cases[] = {
        {"host up", "SH600000", false, 4, nullptr},
        {"host down", "SH600000", true, 0, StockNewsView::kListFailedText},
        {"server error", "SZ000001", false, 0, StockNewsView::kListFailedText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first points the config back at the reachable news host, since the "host down"
        // case leaves it unreachable.
        qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("")}});
        view->updateStockNews("SH600036");
        runUntilIdle();
        ASSERT_EQ(categories()[0].titles.size(), 3u);
        const std::string before = view->newsContentView().headline();
        ASSERT_FALSE(before.empty());

        if (c.hostDown)
            newsHostDown();
        view->updateStockNews(c.next);
        // Checked before any run: the switch itself empties the list and the article pane, without
        // waiting for a reply.
        EXPECT_EQ(view->newsListView().numberOfSections(), 0);
        EXPECT_TRUE(view->newsContentView().headline().empty()) << "no article of SH600036";
        runUntilIdle();
        EXPECT_EQ(size_t(view->newsListView().numberOfSections()), c.sections);
        EXPECT_NE(view->newsContentView().headline(), before);
        if (c.failure) {
            EXPECT_EQ(view->newsContentView().headline(), c.failure);
        }
        EXPECT_FALSE(view->activityIndicator().isAnimating());
    }
}

// Hands on the title of every article the view is given.
struct ArticleRecorder : StockNewsView {
    using StockNewsView::StockNewsView;
    std::vector<std::string> titles;
    // Records every non-null article, with a missing title recorded as an empty string, then hands
    // it on unchanged. This lets the test see which article a tap led to.
    base::Opt<void> updateNewsContent(const base::Ref<NewsContentInfo> &article) override {
        if (article)
            titles.push_back(article->title.value_or(""));
        return StockNewsView::updateNewsContent(article);
    }
};

// Each row of our stock documents opens its own article, never another company's.
TEST_F(StockNewsViewTest, EveryRowOpensTheArticleItNames) {
    // Each code gets a fresh recording view set in place of the fixture's, so screenQuiet and the
    // tap helpers act on it.
    for (const char *code : {"SH600000", "SH600036"}) {
        SCOPED_TRACE(code);
        view->removeFromSuperview();
        auto recorder = base::make<ArticleRecorder>(gfx::Rect{0, 121, 768, 515});
        view = recorder;
        app.window().rootViewController()->view().addSubview(view);
        view->updateStockNews(code);
        runUntilIdle();
        // Section 0 opens by itself on the reply, so only the rest are tapped; tapping it would
        // close it.
        for (int section = 1; section < view->newsListView().numberOfSections(); ++section)
            tapHeader(section);
        runUntilIdle();
        std::vector<Category> shown = categories();
        for (size_t section = 0; section < shown.size(); ++section)
            for (size_t row = 0; row < shown[section].titles.size(); ++row) {
                // Cleared before each tap, so back() can only be the article that this tap asked.
                recorder->titles.clear();
                tapRow(int(section), int(row));
                runUntilIdle();
                ASSERT_FALSE(recorder->titles.empty()) << section << "/" << row;
                EXPECT_EQ(recorder->titles.back(), shown[section].titles[row]);
            }
    }
}

} // namespace
} // namespace newsbus
