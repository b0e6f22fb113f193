/*
 * Tests the news screen end to end: a NewsViewController inside a navigation controller in the
 * offscreen app, loading columns, lists and articles from the fixture's nginx or from fault peers.
 * The fixture records each request posted on the data manager's message-center notification as a
 * short address, so tests compare asked, or since(before), with expected sequences. The press
 * helpers only tap, while the tap helpers also run until idle; press is used where the test drives
 * its own wait, as with held or silent peers. Every new screen needs watchArticle so idle waits
 * also cover its article pane.
 */
#include "NewsBusFixture.h"

#include "Golden.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/NewsViewController/NewsArticlePage.h"
#include "Module/NewsViewController/NewsViewController.h"

#include "Module/StockDataBaseMgnt/DataManager.h"

#include "base/FileManager.h"
#include "host/Offscreen.h"
#include "peers/FaultPeer.h"
#include "ui/NavigationController.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace newsbus {
namespace {

// The news screen in a navigation controller in the offscreen window, against nginx serving our
// news documents. Every list and article address the screen asks for is noted.
class NewsScreenTest : public NewsBusTest {
protected:
    NewsScreenTest() {
        // The list and content addresses are joined, so a request carrying neither records as
        // "columns", which is the first request a shown screen makes.
        base::NotificationCenter::shared().addObserver(
            observer, DLDataManagement::MsgCenterNotify, [this](const base::Notification &n) {
                const base::Value req = n.userInfo.get(DLMsgData::ReqData);
                std::string address =
                    req[Interface::NewsListUrl].stringValue() + req[Interface::NewsContentUrl].stringValue();
                asked.push_back(address.empty() ? "columns" : shortly(address));
            });
        // Registers the pane watch for the screen made by the member initializer; showColumns and
        // the table cases make new screens and register again.
        watchArticle();
        // The data manager's message boxes get the test window as their parent; the destructor
        // resets this handle.
        DataManager::sharedDataManager().msgboxParentHandle = app.window().weakSelf<ui::View>();
    }
    // Idle waits also for the screen's article pane to finish loading.
    void watchArticle() {
        // The watch holds only a weak reference; once the screen is released, lock yields null and
        // the predicate reports quiet, as it does before the view loads.
        base::Weak<NewsViewController> shown = screen;
        driver.watch([shown] {
            auto s = shown.lock();
            return !s || !s->isViewLoaded() || !s->newsContentView()->isLoading();
        });
    }
    ~NewsScreenTest() override {
        // Runs until idle first, so pending loads finish while the message-box parent and the root
        // controller are still in place.
        runUntilIdle();
        DataManager::sharedDataManager().msgboxParentHandle.reset();
        app.window().setRootViewController(nullptr);
    }

    using Interface = QVNNewsDataInterface;

    // Wraps the current screen in a new navigation controller and makes it the window root, then
    // waits until idle, which by the watches includes the article pane.
    void show() {
        nav = base::make<ui::NavigationController>(screen);
        app.window().setRootViewController(nav);
        runUntilIdle();
    }
    // An address without this server's part.
    std::string shortly(const std::string &address) const {
        // url("") is this server's base B, so B + "/wap/x.json" shortens to "/wap/x.json", while
        // an address on another host, such as a fault peer's, is kept whole.
        std::string host = url("");
        // rfind with position 0 only matches at the start, making this a prefix test.
        return address.rfind(host, 0) == 0 ? address.substr(host.size()) : address;
    }
    // A tap whose outcome the test waits for itself.
    void press(ui::View &view, gfx::Rect area) {
        // A null target converts the area to window coordinates; the tap lands on its center.
        gfx::Rect shown = view.convert(area, nullptr);
        app.tap({shown.midX(), shown.midY()});
    }
    void tap(ui::View &view, gfx::Rect area) {
        press(view, area);
        runUntilIdle();
    }
    void pressRow(int row) {
        PullingRefreshTableView &table = screen->newsListView()->listView();
        // Scrolls without animation so the row is on screen, with a settled rect, before it is
        // converted and pressed.
        table.scrollToRow({0, row}, ui::ScrollPosition::Top, false);
        press(table, table.rectForRow({0, row}));
    }
    void tapRow(int row) {
        pressRow(row);
        runUntilIdle();
    }
    void pressColumn(size_t index) {
        // at() throws for an index past the buttons, so a missing column fails the test instead of
        // reading past the end.
        ui::Button &button = *screen->newsColumnsView()->buttons().at(index);
        press(button, button.bounds());
    }
    void tapColumn(size_t index) {
        pressColumn(index);
        runUntilIdle();
    }
    // A new screen whose columns are 要闻 and then one column per address.
    void showColumns(const std::vector<std::string> &others) {
        // The first entry is always 要闻 on this server, then one entry 栏目1, 栏目2 and so on per
        // address; for example {a} gives two buttons, index 0 for 要闻 and index 1 for a.
        std::string data = R"({"name":"要闻","url":")" + url("/wap/news/list/yaowen/index.json") + R"("})";
        for (size_t i = 0; i < others.size(); ++i)
            data += R"(,{"name":"栏目)" + std::to_string(i + 1) + R"(","url":")" + others[i] + R"("})";
        // The index goes under own/ and NewsServer points at url("/own"), so this index is read
        // instead of the default one, while the list addresses inside stay absolute.
        nginx->writeFile("own/wap/news/news/gaoduan/columnIndex.json",
                         R"([{"header":{"error":0},"data":[)" + data + "]}]");
        qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("/own")}});
        // A new controller reads the config written just above; show then replaces the root,
        // releasing the old screen's navigation controller.
        screen = base::make<NewsViewController>();
        watchArticle();
        show();
    }
    // One of our documents as the answer of a host that holds it until released.
    static peers::FaultPeer::Step answerWith(const std::string &file) {
        // A missing file gives an empty body and Content-Length 0 instead of an error.
        const std::string body = base::FileManager::read(file).value_or(base::Data()).toString();
        // Content-Length is the body's byte count, so multi-byte UTF-8 text is counted in bytes,
        // not characters.
        return peers::FaultPeer::send(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    // Text of the latest toast, or empty when none was shown.
    std::string lastTip() const { return app.toasts().empty() ? "" : app.toasts().back().text; }
    std::vector<bool> highlighted() {
        std::vector<bool> out;
        // One flag per column button, in button order.
        for (const auto &button : screen->newsColumnsView()->buttons())
            out.push_back(button->isSelected());
        return out;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        // A missing title becomes an empty string, so the vector's length still equals the item
        // count.
        for (const auto &item : screen->newsListView()->newsListInfo().items())
            out.push_back(item->title.value_or(""));
        return out;
    }
    std::vector<std::string> since(size_t from) const {
        // from is clamped to the size, so a start past the end gives an empty result, never an
        // out-of-range iterator.
        return std::vector<std::string>(asked.begin() + long(std::min(from, asked.size())), asked.end());
    }

    host::TestApp app{&sharedClock()};
    // Registration token for the notification observer added in the constructor.
    base::Ref<base::Object> observer = base::make<base::Object>();
    std::vector<std::string> asked;
    // Made before the constructor body runs, so watchArticle there watches this screen.
    base::Ref<NewsViewController> screen = base::make<NewsViewController>();
    base::Ref<ui::NavigationController> nav;
};

TEST_F(NewsScreenTest, ColumnsThenTheFirstListThenItsFirstArticle) {
    show();
    // The column bar is 52 high but the panes start at 48, overlapping it by 4; the list is 310
    // wide and the article pane takes the remaining 714 of 1024.
    EXPECT_EQ(screen->newsColumnsView()->frame(), (gfx::Rect{0, 0, 1024, 52}));
    EXPECT_EQ(screen->newsListView()->frame(), (gfx::Rect{0, 48, 310, 592}));
    EXPECT_EQ(screen->newsContentView()->frame(), (gfx::Rect{310, 48, 714, 592}));
    gfx::Rect spinner = screen->activityIndicator()->frame();
    EXPECT_EQ(spinner.midX(), 512);
    EXPECT_EQ(spinner.midY(), 330);

    // Showing asks three things in order: the column index, the first column's list, and the
    // article of its first row.
    EXPECT_EQ(asked, (std::vector<std::string>{"columns", "/wap/news/list/yaowen/index.json",
                                               "/wap/news/article/yaowen_0.json"}));
    ASSERT_EQ(screen->newsColumnsView()->buttons().size(), 5u);
    EXPECT_TRUE(screen->newsColumnsView()->buttons()[0]->isSelected());
    EXPECT_EQ(titles().size(), 4u);
    EXPECT_EQ(screen->newsListView()->listView().selectedRow(), (ui::IndexPath{0, 0}));
    EXPECT_TRUE(screen->activityIndicator()->isHidden());
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "news/columns-list-article"));

    size_t before = asked.size();
    // Row 0 is already selected, so tapping it asks nothing, while row 2 asks only its article.
    tapRow(0);
    EXPECT_TRUE(since(before).empty()) << "the shown row asks nothing";
    tapRow(2);
    EXPECT_EQ(since(before), std::vector<std::string>{"/wap/news/article/yaowen_2.json"});
}

TEST_F(NewsScreenTest, PullsReplaceAndAppendUntilTheEnd) {
    show();
    NewsListView &list = *screen->newsListView();
    PullingRefreshTableView &table = list.listView();
    // Pulling up loads the next page and appends it: 4 titles become 8, and the last page brings
    // them to 10.
    list.pullingTableViewDidStartLoading(table);
    runUntilIdle();
    EXPECT_EQ(titles().size(), 8u);
    EXPECT_FALSE(list.isLoadEnd()) << "page 2 names page 3 as next and last: armed, not ended";
    list.pullingTableViewDidStartLoading(table);
    runUntilIdle();
    EXPECT_EQ(titles().size(), 10u);
    EXPECT_TRUE(list.isLoadEnd());
    EXPECT_TRUE(table.reachedTheEnd()) << "no pulling up after the last page";
    EXPECT_EQ(table.selectedRow(), (ui::IndexPath{0, 0})) << "appending keeps the shown row selected";
    // Row 9 is the last of the 10, scrolled to the bottom so the golden shows the list's end.
    table.scrollToRow({0, 9}, ui::ScrollPosition::Bottom, false);
    runUntilIdle();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "news/list-end"));

    size_t before = asked.size();
    // Pulling down asks the first page and its first row's article again, replacing the 10 entries
    // with 4.
    list.pullingTableViewDidStartRefreshing(table);
    runUntilIdle();
    EXPECT_EQ(since(before), (std::vector<std::string>{"/wap/news/list/yaowen/index.json",
                                                       "/wap/news/article/yaowen_0.json"}));
    EXPECT_EQ(titles().size(), 4u) << "pulling down replaces the list with its first page";
    EXPECT_FALSE(list.isLoadEnd());
    EXPECT_FALSE(table.reachedTheEnd());
}

TEST_F(NewsScreenTest, ColumnTapsReloadFromTheFirstPage) {
    show();
    // 市场 and 行业 share a directory; each tap starts its list afresh.
    tapColumn(2);
    EXPECT_EQ(titles().front(), "早盘：两市小幅高开，题材股活跃");
    tapColumn(3);
    EXPECT_EQ(titles().size(), 4u);
    EXPECT_EQ(titles().front(), "水泥行业：需求回暖，价格企稳");
    // Loads a second page of 行业, so the re-tap below must drop it and return to 4 entries.
    screen->newsListView()->pullingTableViewDidStartLoading(screen->newsListView()->listView());
    runUntilIdle();
    tapColumn(3);
    EXPECT_EQ(titles().size(), 4u) << "a re-tapped column holds no entry twice";
    EXPECT_TRUE(screen->newsColumnsView()->buttons()[3]->isSelected());
    EXPECT_FALSE(screen->newsColumnsView()->buttons()[2]->isSelected());

    size_t before = asked.size();
    tapColumn(4);
    EXPECT_TRUE(since(before).empty()) << "a column address without \"/\" asks nothing";
    EXPECT_EQ(titles().size(), 4u);
    // The list is still 行业's, so row 1 asks hangye_1 and nothing else.
    tapRow(1);
    EXPECT_EQ(since(before), std::vector<std::string>{"/wap/news/article/hangye_1.json"});
}

TEST_F(NewsScreenTest, EmptyPagesFailuresAndUnreadableArticlesKeepTheArticle) {
    show();
    // The article shown before the failures; the unreadable and the missing article below must
    // leave this address in place.
    std::optional<base::Url> shown = screen->newsContentView()->currentUrl();
    size_t before = asked.size();
    // A list document with only a header empties the list and asks only itself.
    ASSERT_TRUE(screen->openColumnList(url("/wap/news/list/edge/header_only.json")));
    runUntilIdle();
    EXPECT_TRUE(titles().empty());
    EXPECT_EQ(since(before), std::vector<std::string>{"/wap/news/list/edge/header_only.json"});
    ASSERT_TRUE(screen->refreshNewsContentWithUrl(url("/wap/news/bad/notjson.json")));
    runUntilIdle();
    ASSERT_TRUE(screen->refreshNewsContentWithUrl(url("/wap/news/article/none.json")));
    runUntilIdle();
    EXPECT_EQ(screen->newsContentView()->currentUrl(), shown);
    EXPECT_TRUE(screen->activityIndicator()->isHidden());
    // A list that cannot be found still ends with the indicator hidden and the table usable.
    ASSERT_TRUE(screen->openColumnList(url("/wap/news/list/none.json")));
    runUntilIdle();
    EXPECT_TRUE(screen->activityIndicator()->isHidden());
    EXPECT_TRUE(screen->newsListView()->listView().userInteractionEnabled);
}

TEST_F(NewsScreenTest, AFailedColumnListIsAskedAgainWhenTheTabReturns) {
    // NewsServer points at a path holding no column index, so the first request fails and nothing
    // else is asked.
    qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("/missing")}});
    show();
    EXPECT_EQ(asked, std::vector<std::string>{"columns"});
    EXPECT_EQ(lastTip(), NewsViewController::ColumnsFailedText);
    EXPECT_TRUE(screen->activityIndicator()->isHidden());
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(screen->newsColumnsView()->buttons().empty());

    // With the server restored, viewWillAppear asks for the columns again, which then bring the
    // first list and its article.
    qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("")}});
    screen->viewWillAppear(false);
    runUntilIdle();
    EXPECT_EQ(screen->newsColumnsView()->buttons().size(), 5u);
    EXPECT_EQ(titles().size(), 4u);
    size_t before = asked.size();
    screen->viewWillAppear(false);
    runUntilIdle();
    EXPECT_TRUE(since(before).empty()) << "columns that came are not asked again";
}

// Column replies that ask no list: the indicator stops; a reply without columns is asked again
// when the tab returns, one whose first column has no list is not.
TEST_F(NewsScreenTest, ColumnsThatAskNoListStopTheIndicator) {
    // buttons is the count after the first reply; askedAgain says whether viewWillAppear asks
    // again, in which case the restored server adds columns, list and article for 1 + 3 = 4
    // requests, and otherwise only the first "columns" stays.
    struct Case {
        const char *name;
        std::string data;
        size_t buttons;
        bool askedAgain;
    } cases[] = {
        {"no columns", "[]", 0, true},
        {"a first column without \"/\"",
         R"([{"name":"专题","url":"zhuanti.json"},{"name":"要闻","url":")" +
             url("/wap/news/list/yaowen/index.json") + R"("}])",
         2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's data is the whole data array, brackets included.
        nginx->writeFile("own/wap/news/news/gaoduan/columnIndex.json",
                         R"([{"header":{"error":0},"data":)" + c.data + "}]");
        qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("/own")}});
        screen = base::make<NewsViewController>();
        watchArticle();
        // Cleared so each case counts its requests from zero.
        asked.clear();
        show();
        EXPECT_EQ(asked, std::vector<std::string>{"columns"});
        EXPECT_EQ(screen->newsColumnsView()->buttons().size(), c.buttons);
        EXPECT_TRUE(screen->activityIndicator()->isHidden());
        EXPECT_FALSE(screen->activityIndicator()->isAnimating());

        qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("")}});
        screen->viewWillAppear(false);
        runUntilIdle();
        EXPECT_EQ(screen->newsColumnsView()->buttons().size(), c.askedAgain ? 5u : c.buttons);
        EXPECT_EQ(asked.size(), c.askedAgain ? 4u : 1u);
    }
}

// A column whose list fails or cannot be read leaves the shown column whole: its highlight, list,
// article and paging stay, and a tip says why.
TEST_F(NewsScreenTest, AFailedColumnSwitchKeepsTheShownColumnWhole) {
    // A peer that never answers, used for the time-out case.
    peers::FaultPeer silent({peers::FaultPeer::silence()});
    nginx->writeFile("broken/page.html", "<html><body>维护中</body></html>");
    // Ends in the middle of an entry, so the document cannot be parsed as JSON.
    nginx->writeFile("broken/cut.json",
                     R"([{"header":{"first":"cut.json","next":"cut_2.json"},"data":[{"ti)");
    struct Case {
        const char *name;
        std::string address;
        const char *tip;
        bool silent;
    };
    const Case cases[] = {
        {"404", url("/status/404"), NewsViewController::ListFailedText, false},
        {"500", url("/status/500"), NewsViewController::ListFailedText, false},
        {"time-out", silent.url("/list/index.json"), NewsViewController::ListFailedText, true},
        {"HTML", url("/broken/page.html"), NewsViewController::ListUnreadableText, false},
        {"truncated JSON", url("/broken/cut.json"), NewsViewController::ListUnreadableText, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Columns are 要闻 and one column at the case's address, so button 1 is the column that
        // fails.
        showColumns({c.address});
        const std::vector<std::string> shown = titles();
        ASSERT_EQ(shown.size(), 4u);
        const std::string article = screen->newsContentView()->headline();
        ASSERT_FALSE(article.empty());

        // Pressed, not tapped: the wait depends on the case, running past the request time-out for
        // the silent peer.
        pressColumn(1);
        // The switch has ended once the indicator stops.
        auto answered = [&] { return !screen->activityIndicator()->isAnimating(); };
        ASSERT_TRUE(c.silent ? runPastTimeOut(answered) : runUntilIdle(answered));
        EXPECT_EQ(lastTip(), c.tip);
        EXPECT_EQ(highlighted(), (std::vector<bool>{true, false}));
        EXPECT_EQ(titles(), shown);
        EXPECT_EQ(screen->newsContentView()->headline(), article);
        EXPECT_TRUE(screen->newsListView()->listView().userInteractionEnabled);

        size_t before = asked.size();
        // Paging still follows the shown 要闻 list, so the next page asked is its index_2.
        screen->newsListView()->pullingTableViewDidStartLoading(screen->newsListView()->listView());
        runUntilIdle();
        EXPECT_EQ(since(before), std::vector<std::string>{"/wap/news/list/yaowen/index_2.json"})
            << "the next page of the list shown";
        ASSERT_EQ(titles().size(), 8u);
        // The four titles shown before stay first, ahead of the appended page.
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), titles().begin()));
    }
}

// Replies come in the order the transfers end: a list or an article asked before the one shown and
// answered after it never lands over it.
TEST_F(NewsScreenTest, ALateReplyNeverLandsOverTheNewerOne) {
    const std::string root = nginx->root();
    {
        SCOPED_TRACE("list");
        // hold() keeps the request open until release(), which then sends gongsi's list.
        peers::FaultPeer held(
            {peers::FaultPeer::hold(), answerWith(root + "/wap/news/list/gongsi/index.json")});
        // Column 1's list is held by the peer, while column 2's comes from nginx at once.
        showColumns({held.url("/late/index.json"), url("/wap/news/list/shared/shichang.json")});
        // Both are pressed without waiting, so column 1's reply is still held when column 2's list
        // and article settle.
        pressColumn(1);
        pressColumn(2);
        // Waits until only the held request is left and the article pane has finished.
        ASSERT_TRUE(runUntilIdle(
            [&] { return fetcher().pendingRequestCount() == 1 && !screen->newsContentView()->isLoading(); }));
        const std::vector<std::string> shown = titles();
        const std::string article = screen->newsContentView()->headline();
        EXPECT_EQ(shown.front(), "早盘：两市小幅高开，题材股活跃");
        // Releasing delivers the older reply; titles, article and highlight must stay column 2's.
        held.release();
        runUntilIdle();
        EXPECT_EQ(titles(), shown);
        EXPECT_EQ(screen->newsContentView()->headline(), article);
        EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, true}));
    }
    {
        SCOPED_TRACE("article");
        peers::FaultPeer held(
            {peers::FaultPeer::hold(), answerWith(root + "/wap/news/article/yaowen_3.json")});
        // Row 1's article comes from the held peer, while rows 0 and 2 come from nginx.
        nginx->writeFile("late/index.json",
                         R"([{"header":{"first":"index.json"},"data":[{"title":"一","url":")" +
                             url("/wap/news/article/yaowen_0.json") + R"("},{"title":"二","url":")" +
                             held.url("/article.json") + R"("},{"title":"三","url":")" +
                             url("/wap/news/article/yaowen_2.json") + R"("}]}])");
        // No addresses gives only 要闻, whose list is then replaced by late/index.json.
        showColumns({});
        ASSERT_TRUE(screen->openColumnList(url("/late/index.json")));
        runUntilIdle();
        ASSERT_EQ(titles(), (std::vector<std::string>{"一", "二", "三"}));
        // Row 1 is pressed, then row 2 before row 1's article can come.
        pressRow(1);
        pressRow(2);
        ASSERT_TRUE(runUntilIdle(
            [&] { return fetcher().pendingRequestCount() == 1 && !screen->newsContentView()->isLoading(); }));
        const std::string article = screen->newsContentView()->headline();
        ASSERT_FALSE(article.empty());
        held.release();
        runUntilIdle();
        EXPECT_EQ(screen->newsContentView()->headline(), article);
    }
}

// The article pane never keeps an article under a headline it does not belong to.
TEST_F(NewsScreenTest, AFailedOrUnreadableArticleShowsTheFailure) {
    show();
    const std::pair<const char *, std::string> cases[] = {
        {"404", url("/wap/news/article/none.json")},
        {"500", url("/status/500")},
        {"not JSON", url("/wap/news/bad/notjson.json")},
    };
    for (const auto &[name, address] : cases) {
        SCOPED_TRACE(name);
        // Each case starts from a readable article, so a failure that left the earlier page
        // showing would not pass.
        ASSERT_TRUE(screen->refreshNewsContentWithUrl(url("/wap/news/article/yaowen_1.json")));
        runUntilIdle();
        ASSERT_NE(screen->newsContentView()->headline(), NewsArticlePage::FailedText);
        ASSERT_TRUE(screen->refreshNewsContentWithUrl(address));
        runUntilIdle();
        EXPECT_EQ(screen->newsContentView()->headline(), NewsArticlePage::FailedText);
        EXPECT_TRUE(screen->activityIndicator()->isHidden());
    }
}

// A page that cannot be read is not merged: the list keeps its entries and links, and both pulls
// still work.
TEST_F(NewsScreenTest, AnUnreadablePageKeepsTheListItsLinksAndItsPulls) {
    // One page of two entries whose header names page2.json as next, and page2.json is HTML.
    nginx->writeFile("broken/index.json",
                     R"([{"header":{"first":"index.json","next":"page2.json","last":"page3.json"},"data":[)"
                     R"({"title":"一","url":")" +
                         url("/wap/news/article/yaowen_0.json") + R"("},{"title":"二","url":")" +
                         url("/wap/news/article/yaowen_1.json") + R"("}]}])");
    nginx->writeFile("broken/page2.json", "<html><body>维护中</body></html>");
    show();
    ASSERT_TRUE(screen->openColumnList(url("/broken/index.json")));
    runUntilIdle();
    NewsListView &list = *screen->newsListView();
    PullingRefreshTableView &table = list.listView();
    // Pulling up reads page2.json, which cannot be parsed.
    list.pullingTableViewDidStartLoading(table);
    runUntilIdle();
    EXPECT_EQ(lastTip(), NewsViewController::ListUnreadableText);
    EXPECT_EQ(titles(), (std::vector<std::string>{"一", "二"}));
    // The first page's links are kept, so a later pull asks page2.json again.
    EXPECT_EQ(list.newsListInfo().first, "index.json");
    EXPECT_EQ(list.newsListInfo().next, "page2.json");
    EXPECT_TRUE(table.userInteractionEnabled);

    size_t before = asked.size();
    list.pullingTableViewDidStartRefreshing(table);
    runUntilIdle();
    list.pullingTableViewDidStartLoading(table);
    runUntilIdle();
    // Refreshing asks the index and its first row's article, and the next pull-up asks page2.json
    // again through the kept links.
    EXPECT_EQ(since(before),
              (std::vector<std::string>{"/broken/index.json", "/wap/news/article/yaowen_0.json",
                                        "/broken/page2.json"}));
}

TEST_F(NewsScreenTest, SecurityLinksOpenTheDetailScreenOthersLoadInPlace) {
    show();
    // Returns the first link in the article whose absolute address ends with end, or none.
    auto linkTo = [&](const std::string &end) {
        for (const ui::WebView::Link &link : screen->newsContentView()->links())
            if (link.url.absoluteString().ends_with(end))
                return std::optional<ui::WebView::Link>(link);
        return std::optional<ui::WebView::Link>();
    };
    std::optional<ui::WebView::Link> stock = linkTo("@stock=SH600000"), bare = linkTo("@stock"),
                                     plain = linkTo("guide.html");
    ASSERT_TRUE(stock && bare && plain);

    // A bare @stock with no code neither pushes a screen nor loads in the pane.
    tap(*screen->newsContentView(), bare->frame);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(screen->newsContentView()->currentUrl()->absoluteString().ends_with("@stock"));

    // A link ending in @stock=SH600000 pushes a detail screen for that code.
    tap(*screen->newsContentView(), stock->frame);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto *detail = dynamic_cast<StockDetailViewController *>(nav->viewControllers().back().get());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->stockCode(), "SH600000");
    // Popped so the plain link below is tapped on the news screen again.
    nav->pop(false);
    runUntilIdle();

    tap(*screen->newsContentView(), plain->frame);
    EXPECT_EQ(screen->newsContentView()->currentUrl()->absoluteString(), url("/wap/news/pages/guide.html"));
}

TEST(NewsArticlePageTest, OnlyTheLastPathComponentMakesASecurityLink) {
    // Only the last path component counts: the code runs to the next "=", so SZ000001=x gives
    // SZ000001; a missing or empty code gives none; @stock in an earlier component is an ordinary
    // page that loads.
    struct Case {
        const char *address;
        bool load;
        std::optional<std::string> code;
    } cases[] = {
        {"http://h/wap/news/link/@stock=SH600000", false, "SH600000"},
        {"http://h/wap/news/link/@stock=SZ000001=x", false, "SZ000001"},
        {"http://h/wap/news/link/@stock", false, std::nullopt},
        {"http://h/wap/news/link/@stock=", false, std::nullopt},
        {"http://h/wap/@stock=SH600000/guide.html", true, std::nullopt},
        {"http://h/wap/news/pages/guide.html", true, std::nullopt},
    };
    for (const Case &c : cases) {
        NewsArticlePage::TouchedLink link = NewsArticlePage::touchedLink(*base::Url::parse(c.address));
        EXPECT_EQ(link.load, c.load) << c.address;
        EXPECT_EQ(link.stockCode, c.code) << c.address;
    }
}

TEST_F(NewsScreenTest, TitlesShowAsWrittenAndTheTemplateFillsOnce) {
    // All five characters &, <, >, " and ' become entities.
    EXPECT_EQ(NewsArticlePage::escape(R"(<b>a</b> & "x" 'y')"),
              "&lt;b&gt;a&lt;/b&gt; &amp; &quot;x&quot; &#39;y&#39;");
    // Each %@ takes one value in order, and inserted text is not scanned again: the first value
    // "%@" stays literal, the second fills with "b", and the third, with no value left, becomes
    // empty.
    EXPECT_EQ(NewsArticlePage::fill("[%@|%@|%@]", {"%@", "b"}), "[%@|b|]");
    show();
    ASSERT_TRUE(screen->refreshNewsContentWithUrl(url("/wap/news/article/escape.json")));
    runUntilIdle();
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "news/escaped-title"));
}

} // namespace
} // namespace newsbus
