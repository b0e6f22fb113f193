/*
 * Drives the quote-list data sources against the loopback quote server that the DataSourcesTest
 * fixture provides, through recording delegates. ListScreen logs every StockQuotesData callback:
 * row updates, page states, charted codes and the separate index quotes. The tests read the
 * request frames the server received to check paging, class switches, resets, row trimming, mini
 * charts and the page-state path (Loading, Loaded, Empty, Failed, Offline) after link loss,
 * refusals or empty replies. IndexQuotesData and BoardElementsData are driven in the same way with
 * their own delegates.
 */
#include "DataSourcesFixture.h"

#include "DataBase/NetData/FundQuoteInf.h"
#include "Module/StockDataBaseMgnt/BoardElementsData.h"
#include "Module/StockDataBaseMgnt/IndexQuotesData.h"
#include "Module/StockDataBaseMgnt/StockQuotesData.h"

#include <optional>

namespace datasources {
namespace {

// Going by the cases, a tag is (tab + 1) × 100 plus a kind of 1 or 2 for not visible or visible;
// tab 2 visible gives 302, and parsing 302 gives tab 2 and kind 2.
TEST(MarketQuotePackTag, PageAndVisibleTagsRoundTrip) {
    struct Case {
        int tab;
        bool visible;
        int tag;
    };
    for (const Case &c : {Case{0, false, 101}, Case{2, false, 301}, Case{2, true, 302}, Case{3, true, 402}}) {
        EXPECT_EQ(MarketQuotePack::makeReqQuotesTag(c.tab, c.visible), c.tag);
        // Both outputs start at −1, so an output the parser leaves unset fails the comparison.
        int tab = -1, kind = -1;
        MarketQuotePack::parseReqQuotesTag(c.tag, tab, kind);
        EXPECT_EQ(tab, c.tab);
        EXPECT_EQ(kind, c.visible ? 2 : 1);
    }
}

struct ListScreen : StockQuotesDataDelegate {
    base::Opt<void> UpdateTableDataSource(const base::Ref<base::Object> &rows, bool isFirst) override {
        // A row object that is not a StockQuoteList counts as an update with 0 rows.
        auto list = std::dynamic_pointer_cast<StockQuoteList>(rows);
        updates.push_back({list ? list->items.size() : 0, isFirst});
        return {};
    }
    // Only the mini-chart test turns this on; everywhere else the list runs without minute lines.
    base::Opt<bool> isMinLineMode() override { return minLines; }
    base::Opt<void> UpdateMinLine(const std::string &code, const MinutePoints &points) override {
        // Point sets that arrive empty are not counted as charted.
        if (!points.empty())
            charted.push_back(code);
        return {};
    }
    base::Opt<void> UpdateUDI(const base::Ref<StockQuoteInf> &record) override {
        return heard("UDI", record);
    }
    base::Opt<void> UpdateUDIMinLine(const std::string &code, const MinutePoints &points) override {
        return heard("UDIMinLine " + code, points.size());
    }
    base::Opt<void> UpdateBoardIndexQuote(const base::Ref<StockQuoteInf> &record) override {
        return heard("BoardIndex", record);
    }
    base::Opt<void> UpdateBoardIndexMinLine(const std::string &code, const MinutePoints &points) override {
        return heard("BoardIndexMinLine " + code, points.size());
    }
    base::Opt<void> UpdatePageState(ListPageState state) override {
        states.push_back(state);
        return {};
    }
    base::Opt<void> heard(const std::string &what, const base::Ref<StockQuoteInf> &record) {
        // A record whose newprice is not positive is logged with " empty", e.g. "BoardIndex
        // BI000101 empty".
        return heard(what + " " + record->code, size_t(record->newprice > 0));
    }
    base::Opt<void> heard(const std::string &what, size_t count) {
        others.push_back(what + (count > 0 ? "" : " empty"));
        return {};
    }
    struct Update {
        size_t rows;
        bool isFirst;
    };
    std::vector<Update> updates;
    std::vector<std::string> others;
    std::vector<std::string> charted;
    std::vector<ListPageState> states;
    bool minLines = false;
};

class MarketListTest : public DataSourcesTest {
protected:
    void SetUp() override {
        readyWithoutAccount();
        // Lets two request intervals pass before the received frames are cleared, so frames from
        // start-up are not counted by the tests.
        advance(2 * MiniViewManager::RequestInterval);
        // The third argument is the class id, 1 here; the refusal test passes its own case's class
        // id in this position.
        list->SetObserverName("MarketListTest", 0, 1);
        list->setDelegate(screen);
        quotes.clearReceived();
    }
    // Start row and count of each class-page request received.
    std::vector<std::pair<int, int>> pages() const {
        std::vector<std::pair<int, int>> out;
        for (const peers::ReceivedFrame &frame : quotes.received(2955)) {
            // The start row is the short at byte 6 and the count is the short after it; ReadShort
            // moves pos past each value it reads.
            uint32_t pos = 6;
            int start = ComAPI::ReadShort(frame.bytes(), pos);
            out.push_back({start, ComAPI::ReadShort(frame.bytes(), pos)});
        }
        return out;
    }
    std::vector<int32_t> prices() const {
        std::vector<int32_t> out;
        for (const auto &record : list->pack()->rspArray()->items)
            out.push_back(record->newprice);
        return out;
    }
    // Pages the list to its end; answers the number of page requests.
    size_t pageToEnd() {
        // Stops at the first next-page call that sends no new frame, or after 10 calls; that last,
        // silent call is counted too.
        size_t requests = 0;
        list->reqDataFirst();
        settle();
        for (size_t before = quotes.receivedCount(2955); requests < 10; before = quotes.receivedCount(2955)) {
            ++requests;
            list->gotoQuotesNextPage();
            settle();
            if (quotes.receivedCount(2955) == before)
                break;
        }
        return requests;
    }

    base::Ref<StockQuotesData> list = base::make<StockQuotesData>();
    std::shared_ptr<ListScreen> screen = std::make_shared<ListScreen>();
};

TEST_F(MarketListTest, AListPagesToItsEndInBothOrders) {
    // Order 1 must give ascending prices and order 0 descending ones, as the sort check below
    // shows.
    for (int order : {1, 0}) {
        SCOPED_TRACE(order);
        list->SetSortID(4);
        list->SetSortType(order);
        // Clearing the request info makes the second order start again from row 0 instead of
        // paging on from the first run's end.
        list->pack()->clearReqInfo();
        quotes.clearReceived();
        screen->updates.clear();
        pageToEnd();
        int32_t total = list->pack()->totalCount;
        ASSERT_GT(total, 60);
        auto asked = pages();
        ASSERT_GE(asked.size(), 3u);
        // Pages are 30 rows each, so the third request starts at row 60.
        EXPECT_EQ(asked[0], std::make_pair(0, 30));
        EXPECT_EQ(asked[2], std::make_pair(60, 30));
        EXPECT_EQ(list->pack()->rowCount(), size_t(total));
        std::vector<int32_t> p = prices();
        EXPECT_TRUE(order == 1 ? std::is_sorted(p.begin(), p.end()) : std::is_sorted(p.rbegin(), p.rend()));
        for (const auto &record : list->pack()->rspArray()->items)
            EXPECT_FALSE(record->code.empty());
        // Requested with the empty rows, first reply, later pages, and nothing once all are held.
        EXPECT_TRUE(screen->updates.front().isFirst);
        // The first update is the emptied table sent as the request goes out, which is why it has
        // 0 rows.
        EXPECT_EQ(screen->updates.front().rows, 0u);
        EXPECT_TRUE(screen->updates[1].isFirst);
        EXPECT_FALSE(screen->updates.back().isFirst);
        size_t told = screen->updates.size();
        // Once all rows are held, a further next-page call must not reach the screen.
        list->gotoQuotesNextPage();
        settle();
        EXPECT_EQ(screen->updates.size(), told);
    }
}

TEST_F(MarketListTest, ANewPageSizeContinuesWhereTheRowsEnd) {
    list->reqDataFirst();
    settle();
    // The page size changes after a first page of 30 rows; the next request starts at row 20 with
    // a count of 20, and the list then holds 40 rows.
    list->SetReqCount(20);
    list->gotoQuotesNextPage();
    settle();
    auto asked = pages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::make_pair(20, 20));
    EXPECT_EQ(list->pack()->rowCount(), 40u);
}

TEST_F(MarketListTest, ClassesPickTheirMessage) {
    list->resetQuotesClassId(2305);
    settle();
    // Three next-page calls, but only two requests of the fund kind go out, because paging stops
    // once the fund list is complete.
    for (int page = 0; page < 3; ++page) {
        list->gotoQuotesNextPage();
        settle();
    }
    // Currency funds of type 5, paged to the end of the list.
    ASSERT_EQ(quotes.receivedCount(2331), 2u);
    const auto &funds = list->pack()->fundArray()->items;
    ASSERT_EQ(funds.size(), size_t(list->pack()->totalCount));
    EXPECT_TRUE(std::dynamic_pointer_cast<CurrencyFundQuoteInf>(funds.back()));
    quotes.clearReceived();
    list->resetQuotesClassId(2400);
    settle();
    auto lists = quotes.received(2955);
    ASSERT_EQ(lists.size(), 1u);
    uint32_t pos = 0;
    // The class id is the first short of the page-request frame.
    EXPECT_EQ(ComAPI::ReadShort(lists[0].bytes(), pos), 2400);
}

TEST_F(MarketListTest, AResetToTheSameValuesSendsNothingAndAnotherDropsTheOldRows) {
    // These resets repeat the values the list already has, so none of them sends a request.
    list->resetQuotesSortId(1, 0);
    list->resetQuotesSortId(1);
    list->resetQuotesSortType(0);
    settle();
    EXPECT_EQ(quotes.receivedCount(2955), 0u);

    // Two different resets send two requests, but only the reply for the second reaches the
    // screen, and it carries one 30-row page.
    list->resetQuotesSortId(4, 1);
    list->resetQuotesSortId(2, 0);
    settle();
    EXPECT_EQ(quotes.receivedCount(2955), 2u);
    // Only the reply of the list now shown reaches the screen.
    ASSERT_EQ(screen->updates.size(), 1u);
    EXPECT_TRUE(screen->updates[0].isFirst);
    EXPECT_EQ(list->pack()->rowCount(), 30u);
}

TEST_F(MarketListTest, AFirstReplyWithoutRowsIsFirstAndStopsPaging) {
    // Class 3000 has no rows on the server.
    list->resetQuotesClassId(3000);
    settle();
    // The emptied rows at once, then the reply.
    ASSERT_EQ(screen->updates.size(), 2u);
    EXPECT_TRUE(screen->updates[1].isFirst);
    EXPECT_EQ(list->pack()->totalCount, 0);
    quotes.clearReceived();
    list->gotoQuotesNextPage();
    settle();
    // With a total of 0, paging further sends nothing and leaves the screen unchanged.
    EXPECT_EQ(quotes.receivedCount(2955), 0u);
    EXPECT_EQ(screen->updates.size(), 2u);
}

TEST_F(MarketListTest, BottomRowsAreTrimmedOnlyWithFiftySurplus) {
    // DelBottomRows(30) trims only when at least 50 rows lie beyond the 30 kept: 80 − 30 = 50
    // trims to 30 and tells the screen once, while 79 − 30 = 49 leaves all 79.
    for (size_t held : {79u, 80u}) {
        auto &items = list->pack()->rspArray()->items;
        items.assign(held, base::make<StockQuoteInf>());
        screen->updates.clear();
        list->DelBottomRows(30);
        EXPECT_EQ(items.size(), held == 80 ? 30u : held);
        EXPECT_EQ(screen->updates.size(), held == 80 ? 1u : 0u);
    }
}

TEST_F(MarketListTest, ProductModeAsksFiftyRowsAndTellsTheScreenOnTheReply) {
    list->SetIsProdClass();
    list->gotoQuotesNextPage();
    // In product mode the screen hears nothing until the reply; the reply then brings one update
    // of 12 rows.
    EXPECT_TRUE(screen->updates.empty());
    settle();
    ASSERT_EQ(quotes.receivedCount(2938), 1u);
    ASSERT_EQ(screen->updates.size(), 1u);
    EXPECT_EQ(screen->updates[0].rows, 12u);
}

TEST_F(MarketListTest, RowsGetTheirMiniChartsOnTheFirstPageAndOnRefresh) {
    auto mviews = base::make<MiniViewManager>();
    list->setMviews(mviews);
    screen->minLines = true;
    list->reqDataFirst();
    settle();
    const auto &items = list->pack()->rspArray()->items;
    // The first page asks for charts for its first ten rows only: row 9 has a mini view and row 10
    // has none.
    EXPECT_EQ(quotes.receivedCount(2942), 10u);
    EXPECT_EQ(screen->charted.size(), 10u);
    EXPECT_NE(mviews->getMView(items[9]->code), nullptr);
    EXPECT_EQ(mviews->getMView(items[10]->code), nullptr);

    // Refreshing rows 8 to 13 adds only the four new rows, 10 to 13, to the chart requests.
    list->reqStockQuotes(8, 6);
    settle();
    // Rows 8 and 9 were asked for moments ago.
    EXPECT_EQ(quotes.receivedCount(2942), 14u);
    EXPECT_NE(mviews->getMView(items[13]->code), nullptr);
    // Once the test drops its MiniViewManager, a later refresh sends no chart requests.
    mviews.reset();
    list->reqStockQuotes(20, 5);
    settle();
    EXPECT_EQ(quotes.receivedCount(2942), 14u);
}

TEST_F(MarketListTest, TheDollarIndexAndTheBoardIndexReachTheirOwnOperations) {
    // Each request reaches its own delegate method, and all four answers carry data (no " empty");
    // the table itself gets no update.
    list->SetIsCurrClass();
    list->reqUDI();
    list->reqBoardIndexQuote(peers::QuoteServer::BoardCode);
    list->reqBoardIndexMinLine(peers::QuoteServer::BoardCode);
    settle();
    const std::vector<std::string> expected{"UDI IXUDI", "UDIMinLine IXUDI", "BoardIndex BI000101",
                                            "BoardIndexMinLine BI000101"};
    EXPECT_EQ(screen->others, expected);
    EXPECT_TRUE(screen->updates.empty());
}

TEST_F(MarketListTest, AFirstPageLostWithTheLinkIsAskedForAgainOnceTheLinkIsBack) {
    using State = ListPageState;
    // Closes the server side and runs the loop until the data base sees the link as down.
    auto linkDown = [&] {
        quotes.closeConnection();
        ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
    };
    // Waits for the automatic reconnect, with a limit of 60 in runUntil's units.
    auto reconnect = [&] { ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }, 60)); };
    auto newLogin = [&] {
        statuses.clear();
        ASSERT_GT(db->ConnectAndLoginWithoutAccount(nullptr, false), 0);
        ASSERT_TRUE(waitForEnd());
        // A new login announces the link's return as a reconnect does.
    };
    struct Case {
        const char *name;
        // Done before the list asks for its first page, and after.
        std::function<void()> before, after;
        std::function<void()> mend;
        std::vector<ListPageState> told;
    };
    const Case cases[] = {
        {"asked while the link is down",
         linkDown,
         [] {},
         reconnect,
         {State::Offline, State::Loading, State::Loaded}},
        {"asked while the link is closed for good",
         [&] { db->Disconnect(), settle(); },
         [] {},
         newLogin,
         {State::Offline, State::Loading, State::Loaded}},
        // The reply is held until the coordinator gives up on the silent link.
        {"the answer never comes",
         [&] { quotes.addFault(peers::Fault::on(2955).delayed(-1)); },
         [&] { ASSERT_TRUE(runUntil([&] { return list->pageState() == State::Offline; }, 15)); },
         reconnect,
         {State::Loading, State::Offline, State::Loading, State::Loaded}},
        {"the link goes halfway through the answer",
         [&] { quotes.addFault(peers::Fault::on(2955).closingAfter(10)); },
         [&] { ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); })); },
         reconnect,
         {State::Loading, State::Offline, State::Loading, State::Loaded}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list and screen for each case, so the recorded states start empty.
        list = base::make<StockQuotesData>();
        list->SetObserverName("MarketListTest", 0, 1);
        screen = std::make_shared<ListScreen>();
        list->setDelegate(screen);
        quotes.clearReceived();
        c.before();
        // The board of a member list is asked for with the list's first page, and lost with it.
        list->reqBoardIndexQuote(peers::QuoteServer::BoardCode);
        list->reqDataFirst();
        settle();
        // An awaited page is asked for once, whatever scrolls and ticks meanwhile.
        size_t asked = pages().size();
        // While the first page is awaited, neither scrolling nor the refresh tick may send a
        // second page request, although reqLostFirstPage still reports true.
        list->gotoQuotesNextPage();
        EXPECT_TRUE(list->reqLostFirstPage());
        settle();
        EXPECT_EQ(pages().size(), asked);
        c.after();
        // Whatever the cause, the list ends up Offline before the link is mended.
        EXPECT_EQ(list->pageState(), State::Offline);
        c.mend();
        settle();
        // The expected states: a page asked for on a dead link starts at Offline, while one lost
        // after sending starts at Loading; all end Loading then Loaded.
        EXPECT_EQ(screen->states, c.told);
        EXPECT_EQ(list->pack()->rowCount(), 30u);
        // Once the page has loaded, the refresh tick has nothing to ask for again.
        EXPECT_FALSE(list->reqLostFirstPage());
        EXPECT_EQ(screen->others, std::vector<std::string>{"BoardIndex BI000101"});
        quotes.clearFaults();
    }
}

TEST_F(MarketListTest, AFirstPageRefusedEmptyOrUnreadableIsToldAndAskedForAgainOnTheNextRefresh) {
    using State = ListPageState;
    struct Case {
        const char *name;
        int classID;
        std::optional<peers::Fault> fault;
        State told;
    };
    // A refused reply is Failed; a reply cut to 3 bytes and a list without rows are both Empty; in
    // every case the link stays up.
    const Case cases[] = {
        {"refused while the link stays up", 1, peers::Fault::on(2955).withType(0), State::Failed},
        {"a reply too short to read", 1, peers::Fault::on(2955).cutBody(3), State::Empty},
        {"a list without rows", 3000, std::nullopt, State::Empty},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list = base::make<StockQuotesData>();
        list->SetObserverName("MarketListTest", 0, c.classID);
        screen = std::make_shared<ListScreen>();
        list->setDelegate(screen);
        quotes.clearReceived();
        if (c.fault)
            quotes.addFault(*c.fault);
        list->reqDataFirst();
        settle();
        ASSERT_EQ(list->pageState(), c.told);
        EXPECT_TRUE(db->isHQConnected());
        // Scrolling asks nothing, as the server sees once the loop has run; the refresh tick asks
        // once, and not again while that is on its way.
        list->gotoQuotesNextPage();
        settle();
        EXPECT_EQ(pages().size(), 1u);
        // The tick asks again, moves the state to Loading and still reports true on a second call,
        // but only one more request reaches the server.
        EXPECT_TRUE(list->reqLostFirstPage());
        EXPECT_EQ(list->pageState(), State::Loading);
        EXPECT_TRUE(list->reqLostFirstPage());
        settle();
        EXPECT_EQ(pages().size(), 2u);
        bool hasRows = c.classID == 1;
        EXPECT_EQ(list->pageState(), hasRows ? State::Loaded : State::Empty);
        EXPECT_EQ(list->pack()->rowCount(), hasRows ? 30u : 0u);
        // A class without rows stays Empty, so the next tick still reports a first page to ask
        // for.
        EXPECT_EQ(list->reqLostFirstPage(), !hasRows);
        quotes.clearFaults();
    }
}

TEST_F(MarketListTest, ARefusedBoardQuoteIsAskedForAgainOnTheNextRefreshOnly) {
    // The board's quote goes out before the page.
    quotes.addFault(peers::Fault::on(2955).withType(0));
    list->reqBoardIndexQuote(peers::QuoteServer::BoardCode);
    list->reqDataFirst();
    settle();
    ASSERT_EQ(list->pageState(), ListPageState::Loaded);
    EXPECT_TRUE(screen->others.empty());
    // The page needs nothing, so this returns false, yet the tick does ask again for the refused
    // board quote, which is then heard.
    EXPECT_FALSE(list->reqLostFirstPage());
    settle();
    EXPECT_EQ(screen->others, std::vector<std::string>{"BoardIndex BI000101"});
    size_t asked = quotes.receivedCount(2955);
    // With the board quote now held, a further tick sends no request at all.
    list->reqLostFirstPage();
    settle();
    EXPECT_EQ(quotes.receivedCount(2955), asked);
}

TEST_F(MarketListTest, AnotherMarketEmptiesTheRowsAtOnceEvenWithTheLinkDown) {
    list->reqDataFirst();
    settle();
    ASSERT_EQ(list->pack()->rowCount(), 30u);
    quotes.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
    screen->updates.clear();
    // Switching class empties the rows at once, as a first update with 0 rows, even with no link,
    // and the state stays Offline.
    list->resetQuotesClassId(2);
    ASSERT_EQ(screen->updates.size(), 1u);
    EXPECT_EQ(screen->updates[0].rows, 0u);
    EXPECT_TRUE(screen->updates[0].isFirst);
    EXPECT_EQ(list->pageState(), ListPageState::Offline);
}

struct IndexTab : IndexQuotesDataDelegate {
    void UpdateTableDataSource(const base::Ref<StockQuoteList> &rows) override {
        shown.push_back(rows->items.size());
    }
    void UpdateMinLine(const std::string &, const std::vector<base::Ref<base::Object>> &) override {}
    // The visible codes are all this tab asks for; with none visible, reqDataFirst sends nothing.
    std::vector<std::string> getVisibleCodes() override { return visible; }
    std::vector<std::string> visible;
    std::vector<size_t> shown;
};

TEST_F(MarketListTest, TheIndexTabAsksForTheVisibleCodesOnly) {
    auto indexes = base::make<IndexQuotesData>();
    indexes->SetObserverName("IndexQuotesTest", 4);
    auto tab = std::make_shared<IndexTab>();
    indexes->setDelegate(tab);
    indexes->reqDataFirst();
    settle();
    EXPECT_EQ(quotes.receivedCount(2955), 0u);
    tab->visible = {"SH000001", "SZ399001"};
    indexes->reqDataFirst();
    settle();
    ASSERT_EQ(quotes.receivedCount(2955), 1u);
    // Only the two visible codes arrive, in a single update, and the total count is 2.
    EXPECT_EQ(tab->shown, std::vector<size_t>{2});
    EXPECT_EQ(indexes->pack()->totalCount, 2);
}

struct BoardList : BoardElementsDataDelegate {
    void UpdateBoardElementArray(const base::Ref<StockQuoteList> &rows, bool isFirst) override {
        updates.push_back({rows->items.size(), isFirst});
    }
    base::Opt<void> UpdatePageState(ListPageState state) override {
        states.push_back(state);
        return {};
    }
    std::vector<std::pair<size_t, bool>> updates;
    std::vector<ListPageState> states;
};

TEST_F(MarketListTest, BoardMembersArriveOnlyForTheBoardShown) {
    auto board = BoardElementsData::create("BoardElementsTest");
    auto view = std::make_shared<BoardList>();
    board->setDelegate(view);
    // Board 3001 is asked for first and then replaced; the last of the three updates is the shown
    // board's eight members, marked first.
    board->reqBoardStocksFirst(3001);
    board->reqBoardStocksFirst(peers::QuoteServer::BoardID);
    settle();
    ASSERT_EQ(view->updates.size(), 3u);
    EXPECT_EQ(view->updates.back(), std::make_pair(size_t(8), true));
    EXPECT_EQ(board->pack()->totalCount, 8);
}

} // namespace
} // namespace datasources

namespace datasources {
namespace {

TEST_F(MarketListTest, ABoardsFirstPageLostRefusedOrEmptyIsToldAndAskedForAgain) {
    using State = ListPageState;
    auto linkDown = [&] {
        quotes.closeConnection();
        ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
    };
    struct Case {
        const char *name;
        std::function<void()> before;
        int boardID;
        std::vector<State> told;
        // How the page is asked for again: the link's return, or the refresh tick.
        bool byTick;
        // Page requests that reach the server.
        size_t sent;
    };
    const Case cases[] = {
        {"opened while the link is down",
         linkDown,
         peers::QuoteServer::BoardID,
         {State::Offline, State::Loading, State::Loaded},
         false,
         1},
        {"refused while the link stays up",
         [&] { quotes.addFault(peers::Fault::on(2955).withType(0)); },
         peers::QuoteServer::BoardID,
         {State::Loading, State::Failed, State::Loading, State::Loaded},
         true,
         2},
        {"a board without members",
         [] {},
         3000,
         {State::Loading, State::Empty, State::Loading, State::Empty},
         true,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto board = BoardElementsData::create("BoardElementsTest");
        auto view = std::make_shared<BoardList>();
        board->setDelegate(view);
        quotes.clearReceived();
        c.before();
        board->reqBoardStocksFirst(c.boardID);
        settle();
        // Scrolling asks nothing, as the server sees once the loop has run.
        const size_t asked = quotes.receivedCount(2955);
        board->gotoQuotesNextPage();
        settle();
        EXPECT_EQ(quotes.receivedCount(2955), asked);
        // With a refresh tick, the lost page must be reported; on the link's return the tick's
        // answer is not checked.
        EXPECT_TRUE(board->reqLostFirstPage() || !c.byTick);
        if (!c.byTick)
            ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }, 60));
        // Asked again once: a second tick while it is on its way asks nothing.
        board->reqLostFirstPage();
        settle();
        EXPECT_EQ(view->states, c.told);
        // Board 3000 has no members, so it ends Empty with 0 rows; the other boards end with 8.
        EXPECT_EQ(board->pack()->rowCount(), c.boardID == 3000 ? 0u : 8u);
        EXPECT_EQ(quotes.receivedCount(2955), c.sent);
        quotes.clearFaults();
    }
}

} // namespace
} // namespace datasources
