/*
 * Tests the information-mine screen as a quote row opens it: an InfoBombViewController rooted in a
 * navigation controller inside a popover shown from an anchor view. The SecurityNewsTest fixture
 * records requests, mine requests as "mines <code> <date>" and articles as short addresses. Login
 * is set up before open, since the date sent comes from the quote server's time, and is 0 without
 * login. screenQuiet makes idle waits also cover a pushed article's web view.
 */
#include "SecurityNewsFixture.h"

#include "Golden.h"
#include "Module/NewsViewController/InfoBombDetailViewController.h"
#include "Module/NewsViewController/InfoBombViewController.h"
#include "Module/NewsViewController/NewsArticlePage.h"

#include "ui/NavigationController.h"
#include "ui/Popover.h"

#include <gtest/gtest.h>

namespace newsbus {
namespace {

// The date the quote server reports in most cases here, used with loggedInOn.
constexpr int32_t Day = 20121207;

// The mine list opened as a quote row opens it: the root of a navigation controller in a popover
// from a button of the window.
class InfoBombTest : public SecurityNewsTest {
protected:
    InfoBombTest() {
        // A plain root controller holds the anchor, so the popover has a view in the window to
        // present from.
        app.window().setRootViewController(base::make<ui::ViewController>());
        app.window().rootViewController()->view().addSubview(anchor);
        // Idle also waits for a pushed detail screen's web view, and counts as quiet when there is
        // no detail or no web view.
        screenQuiet = [this] {
            auto *detail = article();
            return !detail || !detail->contentWebView() || !detail->contentWebView()->isLoading();
        };
    }
    ~InfoBombTest() override {
        runUntilIdle();
        // Cleared here because members of this class are destroyed before the fixture's destructor
        // runs its own idle wait, and the watch reads nav.
        screenQuiet = nullptr;
        if (popover)
            popover->dismiss(false);
    }

    void open(const std::string &code, const std::string &name) {
        // Code and name are set before the screen is wrapped and presented; runPending runs the
        // presentation, which starts the mine request without waiting for its reply.
        screen->setStockCode(code, name);
        nav = base::make<ui::NavigationController>(screen);
        popover = base::make<ui::Popover>(nav);
        popover->presentFromRect(anchor->bounds(), *anchor, ui::ArrowLeft, false);
        app.runPending();
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        ui::TableView &table = *screen->tableView();
        // Layout runs first so cells exist; cellForRow can give null for a row without a cell, and
        // such rows are skipped.
        table.layoutIfNeeded();
        for (int row = 0; row < table.numberOfRows(0); ++row)
            if (base::Ref<ui::TableCell> cell = table.cellForRow({0, row}))
                out.push_back(cell->textLabel()->text());
        return out;
    }
    InfoBombDetailViewController *article() const {
        // The top controller as a detail screen, or null when the list is on top or nothing is
        // open.
        return nav ? dynamic_cast<InfoBombDetailViewController *>(nav->top()) : nullptr;
    }

    base::Ref<ui::View> anchor = base::make<ui::View>(gfx::Rect{20, 300, 40, 40});
    base::Ref<InfoBombViewController> screen = base::make<InfoBombViewController>();
    base::Ref<ui::NavigationController> nav;
    base::Ref<ui::Popover> popover;
};

TEST_F(InfoBombTest, TheDaysMinesAreListedInDocumentOrderAndARowOpensItsArticle) {
    loggedInOn(Day);
    size_t before = asked.size();
    open("SH600036", "招商银行");
    EXPECT_EQ(since(before), std::vector<std::string>{"mines SH600036 20121207"});
    EXPECT_EQ(screen->title(), "信息地雷 - 招商银行");
    EXPECT_TRUE(screen->indicator()->isAnimating());
    EXPECT_EQ(screen->contentSizeInPopover(), (gfx::Size{320, 340}));
    runUntilIdle();

    EXPECT_FALSE(screen->indicator()->isAnimating());
    // The item of the day before and the one whose time text is too short are left out.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1. 招商银行：董事会决议公告", "2. <b>a</b> & %@",
                                                "3. 招商银行：分红实施公告"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "two or more mines stay listed";
    ui::TableView &table = *screen->tableView();
    // Green component of a row's background; rows alternate 38 and 47 out of 255.
    auto shade = [&](int row) { return table.cellForRow({0, row})->contentView().backgroundColor()->g(); };
    EXPECT_FLOAT_EQ(shade(0), 38 / 255.f);
    EXPECT_FLOAT_EQ(shade(1), 47 / 255.f);
    EXPECT_FLOAT_EQ(shade(2), 38 / 255.f);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "news/info-bomb-list"));

    before = asked.size();
    app.tap([&] {
        // Taps the center of row 1, converted to window coordinates.
        gfx::Rect row = table.convert(table.rectForRow({0, 1}), nullptr);
        return gfx::Point{row.midX(), row.midY()};
    }());
    // Pushed at once, before its article has come.
    InfoBombDetailViewController *detail = article();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->title(), "信息地雷正文");
    EXPECT_TRUE(detail->indicator()->isAnimating());
    // Only the tapped row's article is asked.
    EXPECT_EQ(since(before), std::vector<std::string>{"/wap/news/article/stock/markup.json"});
    runUntilIdle();
    EXPECT_FALSE(detail->indicator()->isAnimating());
    driver.advance(1); // the push slides in
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "news/info-bomb-article"));
}

TEST_F(InfoBombTest, ASingleMineOpensStraightIntoItsArticle) {
    loggedInOn(Day);
    open("SZ000002", "万科A");
    runUntilIdle();
    // One mine pushes its article at once, making two controllers, with row 0 selected behind it.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    ASSERT_NE(article(), nullptr);
    EXPECT_TRUE(article()->contentUrl().ends_with("/wap/news/article/stock/wk_mine_0.json"));
    EXPECT_EQ(screen->tableView()->selectedRow(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(since(0), (std::vector<std::string>{"mines SZ000002 20121207",
                                                  "/wap/news/article/stock/wk_mine_0.json"}));
}

// Each way to no mines ends with the indicator stopped over an empty list; a failed request says so.
TEST_F(InfoBombTest, NoDateNoDocumentAServerErrorOrAFailureListNothing) {
    // request is the one mine request expected; failed says whether the fail label shows. Without
    // login the date sent is 0, and another day, error 1 or no document list nothing.
    struct Case {
        const char *name;
        std::function<void()> prepare;
        const char *code;
        const char *request;
        bool failed;
    };
    const Case cases[] = {
        {"server time not known yet", [this] { notLoggedIn(); }, "SH600036", "mines SH600036 0", false},
        {"another day", [this] { loggedInOn(20121210); }, "SH600036", "mines SH600036 20121210", false},
        {"no document", [this] { loggedInOn(Day); }, "SH600009", "mines SH600009 20121207", true},
        {"error 1", [this] { loggedInOn(Day); }, "SZ000001", "mines SZ000001 20121207", false},
        {"host down",
         [this] {
             notLoggedIn();
             newsHostDown();
         },
         "SH600036", "mines SH600036 0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh controller per case, so no list or label state carries over.
        screen = base::make<InfoBombViewController>();
        c.prepare();
        size_t before = asked.size();
        open(c.code, "名称");
        runUntilIdle();
        EXPECT_EQ(since(before), std::vector<std::string>{c.request});
        EXPECT_TRUE(rows().empty());
        EXPECT_FALSE(screen->indicator()->isAnimating());
        EXPECT_EQ(!screen->failLabel()->isHidden(), c.failed);
        // The label always holds the failure text; only its visibility differs between cases.
        EXPECT_EQ(screen->failLabel()->text(), InfoBombViewController::kFailedText);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
        // Dismissed so the next case presents a new popover.
        popover->dismiss(false);
        app.runPending();
    }
}

// The page's three blocks: title 12, "time  source" 10 and body 11 points; the plain texts escaped,
// so that markup and a "%@" of the server show as written, the body kept as markup.
TEST_F(InfoBombTest, TheArticlePageShowsPlainTextsAsWrittenAndKeepsTheBodysMarkup) {
    NewsContentInfo article;
    article.title = "<b>a</b> & %@";
    article.source = "本地<财经>";
    article.otime = "2012-12-07 %@";
    article.content = "<p>正文<b>标记</b></p>";
    // Built straight from the record, with no page or network involved.
    std::vector<std::string> blocks = InfoBombDetailViewController::articleBlocks(article);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0],
              "<center><span style=\"font-family:宋体; font-size:12pt\">&lt;b&gt;a&lt;/b&gt; &amp; "
              "%@</span></center>");
    // Time and source are joined by two spaces, each escaped, and "%@" stays as written.
    EXPECT_EQ(blocks[1], "<center><span style=\"font-family:宋体; font-size:10pt\">2012-12-07 %@  "
                         "本地&lt;财经&gt;</span></center>");
    // The body is wrapped in its span without escaping.
    EXPECT_EQ(blocks[2], "<span style=\"font-family:宋体; font-size:11pt\"><p>正文<b>标记</b></p></span>");
}

// An article that cannot come shows the failure in its place, never the page before it.
TEST_F(InfoBombTest, AFailedOrUnreadableArticleSaysSo) {
    auto detail = base::make<InfoBombDetailViewController>();
    nav = base::make<ui::NavigationController>(detail);
    app.window().setRootViewController(nav);
    app.runPending();
    // An unreadable first article, with no earlier page to fall back on.
    detail->setContentUrl(url("/wap/news/bad/notjson.json"));
    runUntilIdle();
    EXPECT_FALSE(detail->indicator()->isAnimating());
    EXPECT_EQ(detail->headline(), NewsArticlePage::FailedText)
        << "no record: the failure, no placeholder texts";
    detail->setContentUrl(url("/wap/news/article/stock/wk_mine_0.json"));
    runUntilIdle();
    ASSERT_NE(detail->headline(), NewsArticlePage::FailedText);
    // After a good article, a missing one must replace it with the failure text.
    detail->setContentUrl(url("/wap/news/article/stock/none.json"));
    runUntilIdle();
    EXPECT_FALSE(detail->indicator()->isAnimating());
    EXPECT_EQ(detail->headline(), NewsArticlePage::FailedText);
}

} // namespace
} // namespace newsbus
