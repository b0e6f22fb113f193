/*
 * Checks the free home page's news side bar and article pop-up in an offscreen app against served
 * news documents. The fixture puts both panels on one screen. It records the headline addresses
 * and security codes they hand to their delegate, and counts headline requests through the
 * notification centre. The pop-up is opened the way the page opens it: recognisers and subview
 * first, then refreshData. The driver also watches the pop-up's web view, so runUntilIdle covers
 * an article's loading. FaultPeer holds replies back, so a test can look at a panel while its
 * transfer is still open.
 */
#include "NewsBusFixture.h"

#include "Golden.h"
#include "Module/FreeFrontPage/NewsContentFrontPageView.h"
#include "Module/FreeFrontPage/NewsSideBarView.h"

#include "Common/StyleFunc.h"
#include "base/FileManager.h"
#include "host/Offscreen.h"
#include "peers/FaultPeer.h"
#include "ui/ViewController.h"

#include <ctime>
#include <gtest/gtest.h>

namespace newsbus {
namespace {

// The host of both panels, as the free home page is: it notes the headlines and codes it hears.
struct Host : base::Object, NewsSideBarViewOperation, NewsContentFrontPageViewDelegate {
    // Both lists keep the delegate calls in the order they came, so a test can compare a whole
    // sequence of taps.
    std::vector<std::string> urls, codes;
    void newsSideBarViewItemClick(NewsSideBarView &, const base::Dict &userInfo) override {
        // The side bar passes the headline's address in userInfo under UrlKey, and only that value
        // is kept.
        urls.push_back(userInfo.get(NewsSideBarView::UrlKey).stringValue());
    }
    base::Opt<void> newsContentFrontPageView_didClickStockCode(const std::string &code) override {
        codes.push_back(code);
        return {};
    }
};

// A host that answers with the article (JSON) only once the test releases it.
peers::FaultPeer heldArticle(const std::string &article) {
    // The peer first holds the connection, then sends a complete reply. Content-Length is
    // article.size(), a byte count, so the body's multibyte characters are counted correctly.
    return peers::FaultPeer({peers::FaultPeer::hold(),
                             peers::FaultPeer::send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                    "Content-Length: " +
                                                    std::to_string(article.size()) + "\r\n\r\n" + article)});
}

// A screen in the offscreen window against nginx serving our news documents, with the side bar at
// its place on the free home page and the pop-up centred where the page shows it. Every headline
// request is counted.
class NewsPanelsTest : public NewsBusTest {
protected:
    // Both frames are in window coordinates. The side bar spans x 745 to 1024 with full height
    // 638, and the 600 by 400 pop-up has its centre at (512, 345).
    static inline const gfx::Rect SideBarFrame{745, 0, 279, 638};
    static inline const gfx::Rect PopupFrame{212, 145, 600, 400};

    NewsPanelsTest() {
        app.window().setRootViewController(screen);
        screen->view().setBackgroundColor(gfx::Color::rgba(0.02f, 0.11f, 0.16f));
        // Only notifications whose request type is the headline array type are counted, so article
        // loads and other news requests leave headlineRequests unchanged.
        base::NotificationCenter::shared().addObserver(
            observer, DLDataManagement::MsgCenterNotify, [this](const base::Notification &n) {
                if (n.userInfo.get(DLMsgData::ReqData)[QVNNewsDataInterface::ReqType].intValue() ==
                    QVNNewsDataInterface::NewsTopLineArrayType)
                    ++headlineRequests;
            });
        // The weak reference keeps the watch from holding the pop-up alive after a test resets it.
        // A pop-up that is gone counts as finished loading, so the driver never waits on it.
        base::Weak<NewsContentFrontPageView> shown = popup;
        driver.watch([shown] {
            auto p = shown.lock();
            return !p || !p->webV().isLoading();
        });
    }
    // Running until idle first lets replies still on their way arrive while the observer and the
    // screen exist. Only then is the observer removed and the root controller cleared.
    ~NewsPanelsTest() override {
        runUntilIdle();
        base::NotificationCenter::shared().removeObserver(observer.get());
        app.window().setRootViewController(nullptr);
    }

    // Each call makes a new side bar, and that bar sends its first headline request as soon as it
    // is made, before any run of the loop.
    base::Ref<NewsSideBarView> sideBar() {
        auto bar = base::make<NewsSideBarView>(SideBarFrame);
        bar->delegate = host;
        screen->view().addSubview(bar);
        return bar;
    }
    // The page's calling order: recognisers and pop-up only when it is not shown, then the article.
    void open(const std::string &path) { openAddress(url(path)); }
    // The superview check keeps the tap recogniser setup from running twice on the host view when
    // an article replaces one already shown.
    void openAddress(const std::string &address) {
        if (!popup->superview()) {
            popup->addTapGestureRecognizerToSuperView(&screen->view());
            screen->view().addSubview(popup);
        }
        popup->refreshData(address);
    }
    size_t hostRecognizers() const { return screen->view().gestureRecognizers().size(); }
    // The spinner counts as shown only while its alert is a direct subview of the pop-up.
    bool waiting() { return popup->waitingAlert().superview() == popup.get(); }
    gfx::Point rowCentre(NewsSideBarView &bar, int row) {
        // The row's rect is converted from the list's coordinates to the window's (nullptr
        // target), because the app's touches are given in window points.
        gfx::Rect r = bar.newsListV().convert(bar.newsListV().rectForRow({0, row}), nullptr);
        return {r.midX(), r.midY()};
    }
    // A tap whose touches reach the views before anything else runs (no reply can come between).
    void quickTap(gfx::Point at) {
        // Down and up are sent back to back without running the loop, so no queued reply can be
        // handled between them.
        app.touchDown(1, at);
        app.touchUp(1);
    }
    // Returns the first link whose absolute URL ends with `end`. "@stock" therefore matches only a
    // bare "@stock" link and not "@stock=SH600000".
    std::optional<ui::WebView::Link> linkTo(const std::string &end) {
        for (const ui::WebView::Link &link : popup->webV().links())
            if (link.url.absoluteString().ends_with(end))
                return link;
        return std::nullopt;
    }
    // The area is given in the view's coordinates, converted to the window, tapped at its centre,
    // and the app then runs until idle.
    void tapIn(ui::View &view, gfx::Rect area) {
        gfx::Rect shown = view.convert(area, nullptr);
        app.tap({shown.midX(), shown.midY()});
        runUntilIdle();
    }

    // Members are initialised in declaration order, so `host` exists by the time the `popup`
    // initialiser assigns it as delegate. The constructor body runs only after all of them.
    host::TestApp app{&sharedClock()};
    base::Ref<ui::ViewController> screen = base::make<ui::ViewController>();
    base::Ref<Host> host = base::make<Host>();
    base::Ref<NewsContentFrontPageView> popup = [this] {
        auto p = base::make<NewsContentFrontPageView>(PopupFrame);
        p->delegate = host;
        return p;
    }();
    base::Ref<base::Object> observer = base::make<base::Object>();
    size_t headlineRequests = 0;
};

// --- The side bar

TEST_F(NewsPanelsTest, ThreeHeadlinesGiveThreeRowsOfTitleSummaryAndDateLine) {
    auto bar = sideBar();
    // The request is counted before any reply is run, which shows it is sent when the bar is made.
    EXPECT_EQ(headlineRequests, 1u) << "made, it loads";
    runUntilIdle();
    ASSERT_EQ(bar->newsListData().size(), 3u);
    ASSERT_EQ(bar->newsListV().numberOfRows(0), 3);
    EXPECT_EQ(bar->topNewTitleV().dspTitle(), "今日头条");
    // The list sits below a 36 point title strip and fills the rest of the bar: 638 − 36 = 602.
    EXPECT_EQ(bar->newsListV().frame(), (gfx::Rect{0, 36, 279, 602}));

    const float t = bar->newsListV().bounds().width();
    const float h17 = float(StyleFunc::getFontHeight(gfx::Font::system(17)));
    const float h14 = float(StyleFunc::getFontHeight(gfx::Font::system(14)));
    auto cell = std::dynamic_pointer_cast<NewsListTblCell>(bar->newsListV().cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->title().text(), "沪指高开");
    // The title row is 2 points from the top and 20 from the left, and it leaves 5 points on the
    // right (t − 25). Its height is that of a 17 point system font.
    EXPECT_EQ(cell->title().frame(), (gfx::Rect{20, 2, t - 25, h17}));
    EXPECT_EQ(cell->content().text(), "两市早盘小幅高开。");
    EXPECT_EQ(cell->content().numberOfLines(), 2);
    // With a 17 point line height of, say, 20, the summary starts at y 22, directly under the
    // title.
    EXPECT_EQ(cell->content().frame().y(), h17 + 2) << "the summary starts at the top of its place";
    EXPECT_EQ(cell->date().text(), "2012-05-08 09:31") << "the host's time carries the date already";
    EXPECT_EQ(cell->date().textAlignment(), gfx::Align::Right);
    // Right under the summary's place, which ends 2 points below the row.
    EXPECT_EQ(cell->date().frame(), (gfx::Rect{20, 82 - h14, t - 25, h14}));
    auto numberTitle = std::dynamic_pointer_cast<NewsListTblCell>(bar->newsListV().cellForRow({0, 1}));
    ASSERT_TRUE(numberTitle);
    // A title made only of digits is shown as text, and a headline without a summary gets an empty
    // summary label.
    EXPECT_EQ(numberTitle->title().text(), "123");
    EXPECT_EQ(numberTitle->content().text(), "");
}

TEST(NewsListTblCellTest, TheDateLineIsTheDateAndTheTimeWrittenOnce) {
    // Each case pairs a date and a time with the expected line. A time that already begins with
    // the date is shown alone, a time with another date is appended after the date, and a missing
    // date leaves a leading space.
    struct Case {
        std::optional<std::string> date, time;
        const char *shown;
    } cases[] = {
        {"2012-05-08", "09:31", "2012-05-08 09:31"},
        {"2012-05-08", "2012-05-08 09:31", "2012-05-08 09:31"},
        {"2012-05-08", "2012-05-07 23:59", "2012-05-08 2012-05-07 23:59"},
        {std::nullopt, "09:31", " 09:31"},
    };
    // A single cell is reused for every case, so configure must replace the date line each time
    // and not add to it.
    auto cell = base::make<NewsListTblCell>(279.f);
    for (const Case &c : cases) {
        NewsSummaryInfo headline;
        headline.date = c.date, headline.time = c.time;
        cell->configure(headline, 279);
        EXPECT_EQ(cell->date().text(), c.shown);
    }
}

TEST_F(NewsPanelsTest, HeadlinesWithAnAddressReachTheHostOthersDoNothing) {
    auto bar = sideBar();
    runUntilIdle();
    // Row 1 is the headline without an address, so the delegate must not be called for it.
    app.tap(rowCentre(*bar, 1)); // no address
    runUntilIdle();
    EXPECT_TRUE(host->urls.empty());
    app.tap(rowCentre(*bar, 0));
    runUntilIdle();
    // Only row 0's tap reaches the host, and it carries the full served address of its article.
    EXPECT_EQ(host->urls, std::vector<std::string>{url("/wap/news/article/yaowen_0.json")});
    EXPECT_FALSE(bar->newsListV().selectedRow()) << "the touched row is deselected";
}

TEST_F(NewsPanelsTest, APullReloadsAndTouchesWaitForTheReplyPullingUpLoadsNothing) {
    auto bar = sideBar();
    runUntilIdle();
    PullingRefreshTableView &list = bar->newsListV();
    const gfx::Point top = rowCentre(*bar, 0);

    // Dragging 150 points down from the first row and resting there pulls the list. That sends the
    // second headline request and turns off touches on the list until the reply arrives.
    app.dragAndRest(top, {top.x, top.y + 150}, 10, 0.5);
    EXPECT_EQ(headlineRequests, 2u);
    EXPECT_FALSE(list.userInteractionEnabled);
    // quickTap keeps the reply from arriving between touch down and up, so the tap certainly lands
    // while the list is still disabled.
    quickTap(top);
    EXPECT_TRUE(host->urls.empty()) << "a touch while the list reloads is ignored";
    runUntilIdle();
    EXPECT_TRUE(list.userInteractionEnabled);
    EXPECT_EQ(bar->newsListData().size(), 3u);
    app.advance(1); // the header strip slides back
    app.tap(top);
    runUntilIdle();
    EXPECT_EQ(host->urls.size(), 1u) << "after the reply touches work again";

    // Three rows do not fill the list: pulling up at its end asks nothing.
    const gfx::Point bottom{top.x, float(SideBarFrame.maxY() - 20)};
    // The drag starts 20 points above the bar's bottom and goes 250 points up. It reaches the end
    // of a list too short to scroll, and no further request may follow.
    app.dragAndRest(bottom, {bottom.x, bottom.y - 250}, 10, 0.5);
    runUntilIdle();
    EXPECT_EQ(headlineRequests, 2u);
    EXPECT_TRUE(list.userInteractionEnabled);
}

// A refresh that brings no headlines to show keeps the shown ones and says so in the title bar; a
// readable day without headlines empties the list.
TEST_F(NewsPanelsTest, AFailedLoadKeepsTheRowsAndSaysSoAnEmptyReplyEmptiesThem) {
    auto bar = sideBar();
    runUntilIdle();
    ASSERT_EQ(bar->newsListData().size(), 3u);
    EXPECT_TRUE(bar->failedLabel().isHidden());
    EXPECT_EQ(bar->failedLabel().text(), "头条刷新失败");

    // The headline document of a host under `prefix`, or none for a host that cannot be asked.
    const std::string headlines = "/wap/news/news/gaoduan/syxw/xwtt.json";
    struct Case {
        const char *name, *prefix, *document;
        int rows;
    };
    // `rows` is what the list must show afterwards. Each of the three failures keeps the three
    // headlines already shown, and the readable empty day leaves none.
    const Case cases[] = {
        {"the transfer fails", nullptr, nullptr, 3},
        {"the host reports an error", "/erring", R"([{"header":{"error":1}}])", 3},
        {"the document cannot be read", "/garbled", "<html>502 Bad Gateway</html>", 3},
        {"a day without headlines", "/quiet", R"([{"header":{"error":0},"data":{"textlist":[]}}])", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prefix) {
            // `c.prefix + 1` skips the leading slash, so the document is written under the nginx
            // root at, for example, "erring/wap/news/news/gaoduan/syxw/xwtt.json".
            nginx->writeFile(std::string(c.prefix + 1) + headlines, c.document);
            qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url(c.prefix)}});
        } else {
            // A news server address with the ftp scheme makes the transfer itself fail.
            qvtest::ScratchBundle::writeServerConfig({{"NewsServer", "ftp://127.0.0.1"}});
        }
        const gfx::Point top = rowCentre(*bar, 0);
        app.dragAndRest(top, {top.x, top.y + 150}, 10, 0.5);
        EXPECT_FALSE(bar->newsListV().userInteractionEnabled);
        runUntilIdle();
        EXPECT_EQ(bar->newsListV().numberOfRows(0), c.rows);
        // The label is shown for the three failures and stays hidden only for the empty day.
        EXPECT_EQ(bar->failedLabel().isHidden(), c.rows == 0) << "only a failure is told";
        EXPECT_TRUE(bar->newsListV().userInteractionEnabled);
        // The image is compared only in the failed-transfer case, once the header strip has slid
        // back.
        if (!c.prefix) {
            app.advance(1); // the header strip slides back
            EXPECT_TRUE(qvtest::matchesGolden(app.render(), "freefrontpage/headlines-refresh-failed"));
        }
    }

    // Headlines again: the line goes.
    qvtest::ScratchBundle::writeServerConfig({{"NewsServer", url("")}});
    // refreshAction is called directly with a null sender to reload without a drag.
    bar->refreshAction(nullptr);
    runUntilIdle();
    EXPECT_EQ(bar->newsListData().size(), 3u);
    EXPECT_TRUE(bar->failedLabel().isHidden());
}

// The tick reloads only more than 300 s after the last load, on a clock of whole seconds that
// crosses the end of a day and a month like any other second.
TEST_F(NewsPanelsTest, TheTickReloadsOnlyMoreThanThreeHundredSecondsAfterTheLastLoad) {
    // Up to 150 s before the next month begins (UTC), where the wait below crosses midnight and
    // the month's end.
    constexpr double FromUnix = 978307200; // the clock's origin, 2001-01-01, in Unix seconds
    // The clock counts seconds from its 2001 origin, so adding FromUnix turns its time into Unix
    // seconds for gmtime_r.
    const auto unixNow = std::time_t(sharedClock().now() + FromUnix);
    std::tm month{};
    gmtime_r(&unixNow, &month);
    // tm_mon may become 12 in December. timegm normalises that to January of the next year, so
    // nextMonth is always the next month's first second.
    month.tm_mday = 1, month.tm_hour = month.tm_min = month.tm_sec = 0, month.tm_mon += 1;
    const double nextMonth = double(timegm(&month)) - FromUnix;
    // The advance is relative, so the current time is subtracted to land exactly 150 s before the
    // month's end.
    sharedClock().advance(nextMonth - 150 - sharedClock().now());

    auto bar = sideBar();
    runUntilIdle();
    ASSERT_EQ(headlineRequests, 1u);
    // lastLoadSeconds and clockSeconds are whole seconds, so the steps below can hit exact
    // differences.
    const int64_t last = NewsSideBarView::lastLoadSeconds();
    ASSERT_EQ(last, NewsSideBarView::clockSeconds()) << "headlines that came set the last load";

    struct Step {
        int64_t since;
        size_t requests;
    } steps[] = {{299, 1}, {300, 1}, {301, 2}};
    for (const Step &s : steps) {
        // Each advance is computed from `last` and the current clock, so the steps set absolute
        // offsets and not sums.
        sharedClock().advance(double(last + s.since - NewsSideBarView::clockSeconds()));
        bar->refreshOnTimer(nullptr);
        EXPECT_EQ(headlineRequests, s.requests) << s.since << " s after the last load";
    }
    EXPECT_GT(sharedClock().now(), nextMonth) << "the wait crossed into the next month";
    // The reload started counts as the last load, and so does its reply.
    bar->refreshOnTimer(nullptr);
    EXPECT_EQ(headlineRequests, 2u);
    runUntilIdle();
    EXPECT_EQ(NewsSideBarView::lastLoadSeconds(), NewsSideBarView::clockSeconds());
}

// --- The pop-up

TEST_F(NewsPanelsTest, AHeadlineOpensOverTheHostAndASecondReplacesIt) {
    // The pop-up is not yet shown, so this call attaches the recognisers and adds the pop-up
    // before the article is requested.
    open("/wap/news/article/yaowen_0.json");
    EXPECT_TRUE(waiting()) << "the spinner turns until the article comes";
    // The 50 by 50 spinner sits at the centre of the 600 by 400 pop-up: (600 − 50) / 2 = 275 and
    // (400 − 50) / 2 = 175.
    EXPECT_EQ(popup->waitingAlert().frame(), (gfx::Rect{275, 175, 50, 50}));
    runUntilIdle();
    EXPECT_FALSE(waiting());
    EXPECT_EQ(popup->webV().links().size(), 3u);
    // The first opening attaches two recognisers to the host view.
    EXPECT_EQ(hostRecognizers(), 2u);
    // The web view keeps a 10 point margin on each side (10 + 580 + 10 = 600). It starts at 38,
    // below the 32 point close button placed at y 6, and ends 10 points above the bottom (38 + 352
    // = 390).
    EXPECT_EQ(popup->webV().frame(), (gfx::Rect{10, 38, 580, 352}));
    EXPECT_EQ(popup->closeBtn().frame(), (gfx::Rect{559, 6, 32, 32}));

    // The second article is held until the pop-up has been looked at while it comes.
    const std::string article = base::FileManager::read(nginx->root() + "/wap/news/article/escape.json")
                                    .value_or(base::Data())
                                    .toString();
    // The held reply needs the real article body. An empty read would make it send an empty
    // document and test nothing.
    ASSERT_FALSE(article.empty());
    peers::FaultPeer held = heldArticle(article);
    // The pop-up is already shown, so this second opening only refreshes the data.
    openAddress(held.url("/escape.json"));
    EXPECT_EQ(hostRecognizers(), 2u) << "attached once";
    // runPending handles the queued work but cannot get the held reply, so the page can be seen
    // while that transfer is still open.
    app.runPending();
    EXPECT_TRUE(popup->webV().links().empty()) << "blank while the second article comes";
    EXPECT_TRUE(waiting());
    held.release();
    runUntilIdle();
    // The escape article has no links, so an empty list shows it replaced the first article's
    // three.
    EXPECT_TRUE(popup->webV().links().empty()) << "the new article in place of the first";
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "freefrontpage/headline-popup"));
}

TEST_F(NewsPanelsTest, OnlyTheLatestHeadlinesArticleShows) {
    // The first headline's article, with a link, is held back until the second one has shown.
    const std::string late = R"([{"title":"late","content":"<p><a href=\"guide.html\">x</a>late</p>"}])";
    // The late article carries a link, so if it were ever shown, the link list would stop being
    // empty.
    peers::FaultPeer held = heldArticle(late);
    openAddress(held.url("/late.json"));
    open("/wap/news/article/escape.json");
    // runUntilIdle with a condition reports whether the condition came true, here once the spinner
    // has gone for the second article.
    ASSERT_TRUE(runUntilIdle([&] { return !waiting(); })) << "the second article shows";
    held.release();
    runUntilIdle();
    // The first request's reply arrives after the second article has shown and must be dropped,
    // leaving a page without links.
    EXPECT_TRUE(popup->webV().links().empty()) << "the late reply of the first headline shows nowhere";
    EXPECT_FALSE(waiting());
}

// A failed transfer and a reply that cannot be read both say so, the same way.
TEST_F(NewsPanelsTest, AFailedArticleStopsTheSpinnerAndSaysSo) {
    std::optional<gfx::Surface> failed;
    // One path names a missing document and the other a reply that is not JSON. Both must end in
    // the same failure image.
    for (const char *path : {"/wap/news/article/missing.json", "/wap/news/bad/notjson.json"}) {
        SCOPED_TRACE(path);
        open(path);
        runUntilIdle();
        EXPECT_FALSE(waiting());
        EXPECT_FALSE(popup->waitingAlert().activityIndicator()->isAnimating());
        gfx::Surface shown = app.render();
        EXPECT_TRUE(qvtest::matchesGolden(shown, "freefrontpage/headline-popup-failed"));
        // The first render is kept and the second is compared pixel for pixel with it.
        if (failed)
            EXPECT_TRUE(qvtest::identical(shown, *failed)) << "no empty article in place of the failure";
        else
            failed = std::move(shown);
    }
}

TEST_F(NewsPanelsTest, SecurityLinksGoToTheHostOthersLoadInside) {
    open("/wap/news/article/yaowen_0.json");
    runUntilIdle();
    std::optional<ui::WebView::Link> stock = linkTo("@stock=SH600000"), bare = linkTo("@stock"),
                                     plain = linkTo("guide.html");
    ASSERT_TRUE(stock && bare && plain);
    const std::string article = popup->webV().currentUrl()->absoluteString();

    // A bare "@stock" link reaches neither the host nor the web view.
    tapIn(popup->webV(), bare->frame);
    EXPECT_TRUE(host->codes.empty());
    EXPECT_EQ(popup->webV().currentUrl()->absoluteString(), article) << "\"@stock\" loads nothing";

    // The part after "@stock=" goes to the host as the code, and the article stays loaded.
    tapIn(popup->webV(), stock->frame);
    EXPECT_EQ(host->codes, std::vector<std::string>{"SH600000"});
    EXPECT_EQ(popup->webV().currentUrl()->absoluteString(), article);
    EXPECT_TRUE(popup->superview()) << "a touch on the article keeps the pop-up";

    // An ordinary link loads inside the web view at the served pages path.
    tapIn(popup->webV(), plain->frame);
    EXPECT_EQ(popup->webV().currentUrl()->absoluteString(), url("/wap/news/pages/guide.html"));
}

TEST_F(NewsPanelsTest, ClosingTakesTheRecognisersOffTheHostAndBlanksThePage) {
    struct Case {
        const char *name;
        std::function<void()> touch;
        bool closes;
    };
    const gfx::Rect shown = PopupFrame;
    // `text` lies inside the pop-up (212 to 812 by 145 to 545) at (512, 345). `outside` at (100,
    // 600) lies outside it on the host view.
    const gfx::Point text{shown.midX(), shown.y() + 200}, outside{100, 600};
    const Case cases[] = {
        {"a tap on the article", [&] { app.tap(text); }, false},
        {"a drag on the article",
         [&] {
             app.dragAndRest(text, {text.x, text.y - 60});
         },
         false},
        {"a tap outside", [&] { app.tap(outside); }, true},
        {"a drag outside",
         [&] {
             app.dragAndRest(outside, {outside.x + 80, outside.y});
         },
         true},
        {"the close button", [&] { tapIn(popup->closeBtn(), popup->closeBtn().bounds()); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open("/wap/news/article/yaowen_0.json");
        runUntilIdle();
        c.touch();
        runUntilIdle();
        // Touches inside the pop-up, taps or drags, keep it open. Touches outside it or on the
        // close button remove it.
        EXPECT_EQ(popup->superview() == nullptr, c.closes);
        EXPECT_EQ(popup->frame(), PopupFrame) << "a drag never moves it";
        // Closing takes both recognisers off the host, and keeping the pop-up leaves both in
        // place.
        EXPECT_EQ(hostRecognizers(), c.closes ? 0u : 2u);
        if (c.closes) {
            EXPECT_TRUE(popup->webV().links().empty());
        }
    }
    // The tapped text and the drags hit no security link, so the host got no code.
    EXPECT_TRUE(host->codes.empty());
}

TEST_F(NewsPanelsTest, APopUpThatGoesTakesItsRecognisersWithIt) {
    open("/wap/news/article/escape.json");
    runUntilIdle();
    // Removing the pop-up and releasing the fixture's reference must also take its recognisers off
    // the host.
    popup->removeFromSuperview();
    popup.reset();
    EXPECT_EQ(hostRecognizers(), 0u);
    // This tap outside would close a shown pop-up, and here it runs with no pop-up left to reach.
    app.tap({100, 600});
    runUntilIdle();
}

} // namespace
} // namespace newsbus
