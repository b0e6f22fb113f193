/*
 * Drives the breaking-news list and tip against the loopback quote server. Each test adds numbered
 * items to the server, waits for the connection's next breaking-news poll, then opens the popover
 * list or reads the tip views on the window. itemsOnServer_ keeps numbering going across calls, so
 * addItemsUpTo only adds what is missing. framesSeen_ lets listRequests report just the requests
 * sent since its previous call; calling it and dropping the result clears what came before.
 */
#include "NavToolBarFixture.h"

#include "Golden.h"
#include "Module/NavToolBarModule/BreakNewsViewController/BreakNewsViewController.h"
#include "Module/NewsViewController/BreakingNewsTipView.h"

#include "DataBase/ComAPI.h"
#include "loopback/quote/FrameServer.h"
#include "ui/Popover.h"

namespace navtoolbar {
namespace {

// The breaking-news list and tips of a market screen, against the quote server's items.
class BreakNewsTest : public NavToolBarTest {
protected:
    // poll waits at most kPoll + 1 = 4 seconds for a new breaking-news frame to reach the server.
    static constexpr double kPoll = 3.0;

    void SetUp() override {
        // The base fixture has to run first so the server, app and database exist before the first
        // poll.
        NavToolBarTest::SetUp();
        // The first reply of a quotes date only dates the record.
        poll();
    }

    // item(12) and item(1) differ only in the number, so a list's contents can be checked as a
    // vector of these strings.
    static std::string item(int id) { return base::str::format("第%d条实时解盘", id); }
    // Items up to `last` on the server, numbered from where it stands.
    void addItemsUpTo(int last) {
        // With 3 items on the server, addItemsUpTo(5) adds item(4) and item(5); a `last` at or
        // below the count adds nothing.
        while (itemsOnServer_ < last)
            quotes.addNews(item(++itemsOnServer_));
    }
    // The next poll of the connection has run and its reply is in.
    void poll() {
        // The count is taken before waiting, so a frame that has already arrived can't end the
        // wait.
        size_t before = quotes.receivedCount(peers::QuoteServer::BreakingNewsType);
        runUntil([&] { return quotes.receivedCount(peers::QuoteServer::BreakingNewsType) > before; },
                 kPoll + 1);
        // The reply is handled before the test reads the record or the views.
        settle();
    }
    RealNews &record() { return *db->IO_NetDataCenter()->IO_RealNewsJP; }

    BreakNewsViewController &open() {
        app.tap(centre(*screen->breakingNewsButton()));
        settle();
        app.advance(1);
        settle();
        // The popover is found through the shared DataManager rather than the screen, and must be
        // visible once the second has run.
        base::Ref<ui::Popover> popover = DataManager::sharedDataManager().gBreakingNewsPopoverVC;
        EXPECT_TRUE(popover && popover->isVisible());
        // The popover holds a navigation controller whose first controller is the list; a
        // reference dynamic_cast throws std::bad_cast if either guess is wrong.
        auto &nav = dynamic_cast<ui::NavigationController &>(popover->content());
        return dynamic_cast<BreakNewsViewController &>(*nav.viewControllers().front());
    }
    void close() {
        // A tap at a point away from the popover, then a second of time, is how the tests dismiss
        // it.
        app.tap({900, 700});
        app.advance(1);
        settle();
    }
    // The ids the list asked for (above 0: the item before that id), since the last call.
    std::vector<int> listRequests() {
        std::vector<peers::ReceivedFrame> frames = quotes.received(peers::QuoteServer::BreakingNewsType);
        std::vector<int> ids;
        for (size_t i = framesSeen_; i < frames.size(); ++i) {
            ByteView body = frames[i].bytes();
            uint32_t pos = 0;
            // The leading string and short are read only to reach the id; ids of 0 or below are
            // dropped.
            ComAPI::ReadString(body, pos);
            ComAPI::ReadShort(body, pos);
            if (int id = ComAPI::ReadInt(body, pos); id > 0)
                ids.push_back(id);
        }
        framesSeen_ = frames.size();
        return ids;
    }
    std::vector<BreakingNewsTipView *> tips() {
        std::vector<BreakingNewsTipView *> found;
        // Only direct subviews of the window count as tips.
        for (const auto &view : app.window().subviews())
            if (auto *tip = dynamic_cast<BreakingNewsTipView *>(view.get()))
                found.push_back(tip);
        return found;
    }

    int itemsOnServer_ = 0;
    size_t framesSeen_ = 0;
};

TEST_F(BreakNewsTest, TheListShowsEveryItemNewestFirstWithVerticalNumbers) {
    addItemsUpTo(12);
    poll();
    // Waiting out the newest item's tip keeps it out of the list's golden render.
    advance(BreakingNewsTipView::ShowSeconds); // the tip of the newest has gone
    BreakNewsViewController &list = open();
    ASSERT_EQ(list.newsArray().size(), 12u) << "the eleven before the newest come in one by one";
    EXPECT_EQ(list.newsArray().front(), item(12));
    EXPECT_EQ(list.newsArray().back(), item(1));

    ui::TableView &table = list.mTableView();
    table.layoutIfNeeded();
    auto top = std::dynamic_pointer_cast<BreakingNewsCell>(table.cellForRow({0, 0}));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->SNLabel().text(), "1\n2\n") << "12, one digit per line";
    EXPECT_EQ(top->newsLabel().text(), item(12));
    // Row 11 is the last of twelve; scrolling first gives it a laid-out cell to read.
    table.scrollToRow({0, 11}, ui::ScrollPosition::Bottom, false);
    table.layoutIfNeeded();
    auto bottom = std::dynamic_pointer_cast<BreakingNewsCell>(table.cellForRow({0, 11}));
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->SNLabel().text(), "1\n");
    EXPECT_EQ(bottom->newsLabel().text(), item(1));

    table.scrollToRow({0, 0}, ui::ScrollPosition::Top, false);
    app.advance(1);
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/breaking-news-list"));
}

TEST_F(BreakNewsTest, OlderItemsComeOneAfterAnotherAndTheListGrowsWithEach) {
    addItemsUpTo(5);
    poll();
    for (int next = 6; next <= 8; ++next) {
        addItemsUpTo(next);
        poll();
    }
    // The record then spans ids 5 to 8, so the list has to fetch ids 1 to 4 itself.
    ASSERT_EQ(record().firstid, 5);
    ASSERT_EQ(record().lastid, 8);
    // Clears the poll frames sent so far, so the next call returns only the list's own requests.
    listRequests();

    base::Ref<base::Object> watcher = base::make<base::Object>();
    std::vector<size_t> shown;
    BreakNewsViewController *seen = nullptr;
    base::NotificationCenter::shared().addObserver(watcher, BreakNewsViewController::kObserverName,
                                                   [&](const base::Notification &) {
                                                       // seen is set only after the tap, so replies that
                                                       // arrive before then are not counted.
                                                       if (seen)
                                                           shown.push_back(seen->newsArray().size());
                                                   });
    app.tap(centre(*screen->breakingNewsButton()));
    auto &nav = dynamic_cast<ui::NavigationController &>(
        DataManager::sharedDataManager().gBreakingNewsPopoverVC->content());
    seen = &dynamic_cast<BreakNewsViewController &>(*nav.viewControllers().front());
    settle();
    app.advance(1);
    base::NotificationCenter::shared().removeObserver(watcher.get());

    // Each request names the oldest id shown so far: asking with 5 brings item 4, and so on down
    // to item 1, which stops the back-fill.
    EXPECT_EQ(listRequests(), (std::vector<int>{5, 4, 3, 2}));
    // What each reply finds on screen: one more row after each.
    EXPECT_EQ(shown, (std::vector<size_t>{4, 5, 6, 7}));
    EXPECT_EQ(seen->newsArray().size(), 8u);
    EXPECT_EQ(seen->newsArray().back(), item(1));
    EXPECT_FALSE(seen->isRequestingBreakNews());
}

// 121 items: the list starts with the newest and one appearance fetches 50 more, 51 rows.
TEST_F(BreakNewsTest, OneAppearanceFetchesFiftyOlderItemsAndANewItemTheNextFifty) {
    addItemsUpTo(121);
    poll();
    listRequests();
    BreakNewsViewController &list = open();
    EXPECT_EQ(listRequests().size(), 50u);
    EXPECT_EQ(list.newsArray().size(), 51u);

    close();
    open();
    EXPECT_TRUE(listRequests().empty()) << "reopening alone asks for nothing";
    EXPECT_EQ(list.reqTimes(), 0) << "but the budget starts again";

    // The new item starts another budget of 50: 51 + 1 + 50 = 102 rows.
    addItemsUpTo(122);
    poll();
    settle();
    EXPECT_EQ(list.newsArray().front(), item(122));
    EXPECT_EQ(listRequests().size(), 50u);
    EXPECT_EQ(list.newsArray().size(), 102u);
    EXPECT_TRUE(tips().empty()) << "an item arriving while the list shows is no tip";
}

TEST_F(BreakNewsTest, AGapInTheIdsIsPassedOver) {
    addItemsUpTo(3);
    // Ids 4 and 5 are skipped, so the next item takes id 6.
    quotes.skipNewsIds(2);
    quotes.addNews(item(6));
    poll();
    BreakNewsViewController &list = open();
    EXPECT_EQ(list.newsArray(), (std::vector<std::string>{item(6), item(3), item(2), item(1)}));
}

TEST_F(BreakNewsTest, ANewQuotesDateEmptiesTheList) {
    addItemsUpTo(4);
    poll();
    BreakNewsViewController &list = open();
    ASSERT_EQ(list.newsArray().size(), 4u);
    close();

    quotes.setQuotesDate(20991231);
    // The new quotes date can take up to 40 seconds to reach the record.
    ASSERT_TRUE(runUntil([&] { return record().updateDate == 20991231; }, 40));
    EXPECT_TRUE(record().array.empty());
    // `list` from the first open is read again, so the test relies on reopening showing the same
    // controller.
    open();
    EXPECT_TRUE(list.newsArray().empty()) << "yesterday's items are gone";
}

TEST_F(BreakNewsTest, ANewItemWhileTheListIsClosedShowsATipForThreeSeconds) {
    addItemsUpTo(1);
    poll();
    ASSERT_EQ(tips().size(), 1u);
    BreakingNewsTipView &tip = *tips().front();
    EXPECT_EQ(tip.titleLabel().text(), "实时解盘");
    EXPECT_EQ(tip.newsLabel().text(), item(1));
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/breaking-news-tip"));
    advance(BreakingNewsTipView::ShowSeconds);
    EXPECT_TRUE(tips().empty());

    // Two items three seconds apart: one tip after the other.
    addItemsUpTo(2);
    // Each new item gets a tip of its own, and the later one takes the earlier one's place.
    poll();
    ASSERT_EQ(tips().size(), 1u);
    EXPECT_EQ(tips().front()->newsLabel().text(), item(2));
    addItemsUpTo(3);
    poll();
    ASSERT_EQ(tips().size(), 1u) << "the first went as the second came";
    EXPECT_EQ(tips().front()->newsLabel().text(), item(3));

    // The close button takes it at once.
    app.tap(centre(tips().front()->closeBtn()));
    EXPECT_TRUE(tips().empty());
}

TEST_F(BreakNewsTest, ALostReplyHoldsTheListOnlyUntilTheLinkComesBack) {
    addItemsUpTo(6);
    poll();
    // From here on, breaking-news replies never come, so the first back-fill request stays open.
    quotes.addFault(peers::Fault::on(peers::QuoteServer::BreakingNewsType).silence());
    BreakNewsViewController &list = open();
    ASSERT_TRUE(list.isRequestingBreakNews());
    EXPECT_EQ(list.newsArray(), std::vector<std::string>{item(6)});

    // Up to 60 seconds for the link to drop and come back; the back-fill then fetches the other
    // five items.
    ASSERT_TRUE(runUntil([&] { return list.newsArray().size() == 6; }, 60))
        << "after the reconnect the back-fill goes on";
    EXPECT_FALSE(list.isRequestingBreakNews());
    EXPECT_GE(quotes.acceptedConnections(), 2);
}

// The server refuses a back-fill request while the link stays up; the coordinator reports it.
TEST_F(BreakNewsTest, ARefusedRequestSaysSoAndTheBackFillGoesOnByItself) {
    addItemsUpTo(6);
    poll();
    const int connections = quotes.acceptedConnections();
    // Replies now come back with type 0, a refusal, while the connection stays up.
    quotes.addFault(peers::Fault::on(peers::QuoteServer::BreakingNewsType).withType(0));
    BreakNewsViewController &list = open();
    EXPECT_FALSE(list.isRequestingBreakNews());
    ASSERT_TRUE(list.failedLine());
    EXPECT_EQ(list.failedLine()->text(), "实时解盘加载失败，稍后自动重试");
    EXPECT_EQ(list.newsArray(), std::vector<std::string>{item(6)}) << "the shown items stay";

    ASSERT_TRUE(
        runUntil([&] { return list.newsArray().size() == 6; }, BreakNewsViewController::kRetryDelay + 1))
        << "the back-fill goes on without a reconnect";
    EXPECT_FALSE(list.failedLine()) << "the line goes with the next reply";
    // No new connection was needed for the retry.
    EXPECT_EQ(quotes.acceptedConnections(), connections);
}

TEST_F(BreakNewsTest, AnIdBeyondTheStoreChangesNothing) {
    addItemsUpTo(2);
    poll();
    BreakNewsViewController &list = open();
    ASSERT_EQ(list.newsArray().size(), 2u);
    close();
    // If ids go on as in the gap test, the next item lands at 2 + 2147483644 + 1 = 2147483647, the
    // largest 32-bit int.
    quotes.skipNewsIds(2147483647 - 3);
    quotes.addNews("超出范围");
    poll();
    // A second poll shows that nothing turns up later either.
    poll();
    EXPECT_TRUE(tips().empty());
    open();
    EXPECT_EQ(list.newsArray(), (std::vector<std::string>{item(2), item(1)}));
}

} // namespace
} // namespace navtoolbar
