/*
 * Tests the paged trade lists (deals, orders, holdings), order cancels and fund queries against
 * the fixture's simulated gateway and account book, checking the functions sent, the page texts,
 * the tips and alerts, and the recorder's log. Each test makes a list object through
 * TradeDataLayerBase::create, attaches a QueryRecorder as delegate, and calls a search, page turn
 * or cancel. It then calls settle() so replies arrive, and reads the outcome from sent(),
 * sentRequests(), tipTexts() and the recorder. sent() also clears what it returns, so a bare
 * sent() call before an action makes the next check see only that action's functions.
 */
#include "QueryRecorder.h"

namespace tradequery {
namespace {

// The deal and order objects with their today and history functions.
struct DatedKind {
    const char *name;
    // Builds a fresh list object with the recorder already set as its delegate, so every case
    // starts without cached pages or pending queries.
    std::function<base::Ref<TradePageQueryDataBase>(const base::Ref<QueryRecorder> &)> make;
    // Function numbers expected in sent(): today is the one a same-day search sends, history the
    // one any other accepted range sends.
    int today, history;
    // Prefix of the failure tip; the server's reason, when present, follows it after a full-width
    // colon.
    const char *failed; // what a failed page names
};

// Rebuilt on each call, so the lambdas inside hold no state between tests.
std::vector<DatedKind> datedKinds() {
    return {
        {"deals",
         [](const base::Ref<QueryRecorder> &r) {
             auto data = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
             data->setDelegate(r);
             return base::Ref<TradePageQueryDataBase>(data);
         },
         11140, 11142, "成交查询失败"},
        {"orders",
         [](const base::Ref<QueryRecorder> &r) {
             auto data = TradeDataLayerBase::create<EntrustQueryData>("EntrustQueryNotify");
             data->setDelegate(r);
             return base::Ref<TradePageQueryDataBase>(data);
         },
         11134, 11136, "委托查询失败"},
    };
}

// SearchData returns 1 when it sends the today function, 2 for the history one, and -1 when it
// refuses; a refusal sends nothing and raises exactly one alert.
TEST_F(TradeQueryTest, DateSearchesChooseTodayOrHistoryAndRefuseBadDates) {
    // shownDay(n) is the date n days back in the form the list accepts; later lies after today,
    // and a range ending there still goes as history.
    const std::string t = shownDay(0), y = shownDay(1), later = "2099-12-31";
    struct Search {
        std::string start, end;
        int result;
        // Only read when sends is true.
        bool history; // which function goes out when one does
        bool sends;
        std::string alert;
    };
    struct Case {
        const char *name;
        bool disconnected;
        std::vector<Search> searches;
    } cases[] = {
        {"today to today", false, {{t, t, 1, false, true, ""}}},
        {"yesterday to today", false, {{y, t, 2, true, true, ""}}},
        {"today to a later day", false, {{t, later, 2, true, true, ""}}},
        {"one-digit month and day", false, {{"2013-1-5", t, -1, false, false, "起始日期(2013-1-5)无效！"}}},
        {"letters in the end date",
         false,
         {{t, "2013-01-0a", -1, false, false, "截至日期(2013-01-0a)无效！"}}},
        {"eight letters", false, {{"abcdefgh", t, -1, false, false, "起始日期(abcdefgh)无效！"}}},
        {"start after end",
         false,
         {{t, y, -1, false, false, "起始日期(" + t + ")不能大于截至日期(" + y + ")！"}}},
        {"disconnected", true, {{y, t, -1, false, false, "交易服务器已断开，请重新登录！"}}},
        {"repeated history range", false, {{y, t, 2, true, true, ""}, {y, t, 2, true, true, ""}}},
        {"repeated today search", false, {{t, t, 1, false, true, ""}, {t, t, 1, false, true, ""}}},
    };
    // Each kind runs the whole table, so deals and orders must agree on every rule.
    for (const DatedKind &kind : datedKinds()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            // Connection state carries over between cases, so each case sets it explicitly; the
            // disconnected case is refused before any date check counts.
            if (c.disconnected)
                disconnect();
            else if (!db->isConnected())
                connectAndLogin();
            // Drains functions left by the connect or the previous case so the comparison below
            // sees only this search.
            sent();
            auto recorder = base::make<QueryRecorder>();
            auto data = kind.make(recorder);
            for (const Search &s : c.searches) {
                // Alert count before the search, so a case can require exactly one new alert or
                // none.
                size_t alerts = app.alerts().size();
                EXPECT_EQ(data->SearchData(s.start, s.end), s.result);
                settle();
                std::vector<int> expected;
                // A refused search expects an empty list, which also proves nothing went out.
                if (s.sends)
                    expected.push_back(s.history ? kind.history : kind.today);
                // In the repeated cases the first search has settled before the second, so both go
                // out; a search asked again before its reply behaves differently, as a later test
                // shows.
                EXPECT_EQ(sent(), expected);
                if (s.alert.empty()) {
                    EXPECT_EQ(app.alerts().size(), alerts);
                } else {
                    ASSERT_EQ(app.alerts().size(), alerts + 1);
                    EXPECT_EQ(app.alerts().back().message, s.alert);
                }
            }
        }
    }
}

TEST_F(TradeQueryTest, RequestsCarryTheRangeAndRowWindow) {
    auto recorder = base::make<QueryRecorder>();
    auto deals = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
    deals->setDelegate(recorder);
    deals->SearchDeal(shownDay(3), shownDay(1));
    settle();
    std::vector<peers::TradeRequest> requests = sentRequests();
    ASSERT_EQ(requests.size(), 1u);
    // Field 1022 carries the start date and 1023 the end date, in the book's own format rather
    // than the shown one.
    EXPECT_EQ(requests[0].value(1022), book->daysBefore(3));
    EXPECT_EQ(requests[0].value(1023), book->daysBefore(1));
    // A first page asks from 0 in field 1206; for a 30-row list the third request carries "30"
    // there, so this field moves with the rows already fetched.
    EXPECT_EQ(requests[0].value(1206), "0");
    EXPECT_EQ(requests[0].value(1277), "15");
    EXPECT_EQ(requests[0].value(1217), "1");
    // The object keeps the start date of its last search, which a full-screen copy later takes
    // over.
    EXPECT_EQ(deals->currentStartDate(), book->daysBefore(3));
}

// A list object of each kind, searched so that its list holds `rows` rows.
struct ListKind {
    const char *name;
    int func;
    // Runs the first search or request for the kind, returning the object with its first page
    // pending until settle().
    std::function<base::Ref<TradePageQueryDataBase>(const base::Ref<QueryRecorder> &)> start;
};

// Shares one table of three kinds so each paging rule is checked on a dated history list, a dated
// today list and an undated holdings list.
class PagingTest : public TradeQueryTest {
protected:
    std::vector<ListKind> kinds() {
        return {
            {"history deals", 11142,
             [this](const base::Ref<QueryRecorder> &r) {
                 auto data = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
                 data->setDelegate(r);
                 // Ten days back to yesterday is a history range, hence 2.
                 EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2);
                 return base::Ref<TradePageQueryDataBase>(data);
             }},
            {"today's orders", 11134,
             [this](const base::Ref<QueryRecorder> &r) {
                 auto data = TradeDataLayerBase::create<EntrustQueryData>("EntrustQueryNotify");
                 data->setDelegate(r);
                 // Today to today is a today range, hence 1.
                 EXPECT_EQ(data->SearchData(shownDay(0), shownDay(0)), 1);
                 return base::Ref<TradePageQueryDataBase>(data);
             }},
            {"holdings", 11146,
             [](const base::Ref<QueryRecorder> &r) {
                 auto data = TradeDataLayerBase::create<MoneyHoldData>("MoneyHoldNotify");
                 data->setDelegate(r);
                 // Holdings take no dates; reqHold sends 11146 directly.
                 data->reqHold();
                 return base::Ref<TradePageQueryDataBase>(data);
             }},
        };
    }
};

// Forty rows split 15 + 15 + 10; only the short last page tells the object it holds all rows, and
// pages already fetched are shown again from the cache without a request.
TEST_F(PagingTest, FortyRowsPageThroughAndBackFromTheCache) {
    for (const ListKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        book->setRows(kind.func, 40);
        sent();
        auto recorder = base::make<QueryRecorder>();
        auto data = kind.start(recorder);
        settle();
        // The page text reads 1-based rows and the total, here rows 1 to 15 of 40.
        EXPECT_EQ(data->currentPageInfo(), "从1到15条(共40条)");
        // A page turn returns the same code as the kind's first request: 2 for history deals, 1
        // for today's orders, 3 for holdings.
        EXPECT_EQ(data->GotoNextPage(), kind.func == 11142 ? 2 : kind.func == 11134 ? 1 : 3);
        settle();
        EXPECT_EQ(data->currentPageInfo(), "从16到30条(共40条)");
        EXPECT_GT(data->GotoNextPage(), 0);
        settle();
        EXPECT_EQ(data->currentPageInfo(), "从31到40条(共40条)");
        // The third page held 10 rows, fewer than 15, which marks the list complete.
        EXPECT_TRUE(data->isGetAllQueryData());
        // Three requests in all, one per page, each with the kind's own function.
        EXPECT_EQ(sent(), std::vector<int>(3, kind.func));
        EXPECT_EQ(data->GotoNextPage(), 0);
        // currentPageNo is 0-based, so page 2 is the third; a refused turn leaves it there.
        EXPECT_EQ(data->currentPageNo(), 2);

        // Going back is served from the cache: the delegate gets the 15 rows of page 1 at once,
        // with no settle needed.
        data->GotoPrevPage();
        EXPECT_EQ(data->currentPageInfo(), "从16到30条(共40条)");
        ASSERT_TRUE(recorder->lastRows);
        EXPECT_EQ(recorder->lastRows->size(), 15u);
        // 0 means no request went out; the page is shown from the cache at once.
        EXPECT_EQ(data->GotoNextPage(), 0) << "page 2 comes from the cache";
        EXPECT_EQ(data->currentPageInfo(), "从31到40条(共40条)");
        settle();
        EXPECT_TRUE(sent().empty());
        EXPECT_FALSE(data->isQuerying());
        // Holdings log one more start because reqHold starts the waiting state while a date search
        // does not; each of the two network page turns adds one.
        EXPECT_EQ(recorder->log.count("start"), kind.func == 11146 ? 3 : 2)
            << "the date searches start no waiting";
        EXPECT_EQ(recorder->log.count("stop"), 3) << "every page reply ends it";
    }
}

// Thirty rows fill two pages exactly, so only a third request that comes back empty ends the list;
// the object then stays on page 1.
TEST_F(PagingTest, ThirtyRowsEndOnAnEmptyPageAndShowTheLastAgain) {
    // With totals off the book sends no row count, so the page text drops its total part and
    // totalNum is empty.
    for (bool totals : {true, false}) {
        for (const ListKind &kind : kinds()) {
            SCOPED_TRACE(std::string(kind.name) + (totals ? " with totals" : " without totals"));
            book->setRows(kind.func, 30);
            book->setTotals(totals);
            sent();
            auto recorder = base::make<QueryRecorder>();
            auto data = kind.start(recorder);
            settle();
            data->GotoNextPage();
            settle();
            EXPECT_FALSE(data->isGetAllQueryData()) << "a full page says nothing of the next";
            data->GotoNextPage();
            settle();
            std::vector<peers::TradeRequest> requests = sentRequests();
            ASSERT_EQ(requests.size(), 3u);
            // The third request starts after the 30 rows already held.
            EXPECT_EQ(requests[2].value(1206), "30");
            EXPECT_TRUE(data->isGetAllQueryData());
            // The empty reply does not become a page; the last full one stays current.
            EXPECT_EQ(data->currentPageNo(), 1);
            EXPECT_EQ(data->currentPageInfo(), totals ? "从16到30条(共30条)" : "从16到30条");
            // Present only when the book sends totals.
            EXPECT_EQ(data->totalNum(), totals ? std::optional<std::string>("30") : std::nullopt);
            EXPECT_EQ(data->GotoNextPage(), 0);
            settle();
            EXPECT_TRUE(sent().empty());
        }
    }
}

// An empty reply is shown as a no-data page at page 0 and counts as a complete list.
TEST_F(PagingTest, EmptyListsAndRefusedPaging) {
    for (const ListKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        book->setRows(kind.func, 0);
        auto recorder = base::make<QueryRecorder>();
        auto data = kind.start(recorder);
        settle();
        EXPECT_EQ(data->currentPageInfo(), "未查询到数据");
        // Recorder entry format is rows:text:row count or none:function; holdings report function
        // 0 here where the dated lists report their own.
        EXPECT_EQ(recorder->pages().back(),
                  "rows:未查询到数据:none:" + std::to_string(kind.func == 11146 ? 0 : kind.func));
        EXPECT_TRUE(data->isGetAllQueryData());
        // At page 0 there is no earlier page, so no new page reaches the delegate.
        data->GotoPrevPage();
        EXPECT_EQ(recorder->pages().size(), 1u) << "nothing before page 0";
    }

    sent();
    auto deals = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
    // Without a search there is nothing to continue: -1, request type stays 0, and nothing is
    // sent.
    EXPECT_EQ(deals->GotoNextPage(), -1) << "no search yet";
    EXPECT_EQ(deals->getCurrentReqType(), 0);
    settle();
    EXPECT_TRUE(sent().empty());
}

// Shows a page directly, as a cache entry without rows would.
struct ShownDeals : DealQueryData {
    using DealQueryData::DealQueryData;
    using DealQueryData::UpdatePage;
};

TEST_F(PagingTest, ALaterPageWithoutRowsNamesItsNumber) {
    auto recorder = base::make<QueryRecorder>();
    auto deals = TradeDataLayerBase::create<ShownDeals>("DealQueryNotify");
    deals->setDelegate(recorder);
    // Page index 1 with total "40" and no cached rows: the text names the page 1-based as 第2页
    // before the no-data text, and the delegate gets no rows.
    deals->UpdatePage(1, std::string("40"));
    EXPECT_EQ(deals->currentPageInfo(), "第2页 未查询到数据");
    EXPECT_EQ(recorder->pages(), std::vector<std::string>{"rows:第2页 未查询到数据:none:0"});
}

// CopyFromDealData takes over the panel's page number, page text, start date and cached pages, so
// the copy pages from the cache and fetches further pages under its own notify name.
TEST_F(PagingTest, AFullScreenCopyOpensOnTheSamePageAndPagesUnderItsOwnName) {
    book->setRows(11142, 40);
    auto panelRecorder = base::make<QueryRecorder>();
    auto panel = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
    panel->setDelegate(panelRecorder);
    panel->SearchDeal(shownDay(10), shownDay(1));
    settle();
    panel->GotoNextPage();
    settle();

    auto fullRecorder = base::make<QueryRecorder>();
    auto full = TradeDataLayerBase::create<DealQueryData>("DealFullScreenNotify");
    full->setDelegate(fullRecorder);
    // Copies from the panel after two fetched pages, with the panel on page 1.
    full->CopyFromDealData(*panel);
    EXPECT_EQ(full->currentPageNo(), 1);
    EXPECT_EQ(full->currentPageInfo(), "从16到30条(共40条)");
    EXPECT_EQ(full->currentStartDate(), panel->currentStartDate());
    ASSERT_EQ(full->pageDataArray().size(), 2u);
    // The copy's first cached page holds the same row dictionary as the panel's.
    EXPECT_TRUE(full->pageDataArray()[0].dict()->same(*panel->pageDataArray()[0].dict()));
    sent();

    full->GotoPrevPage();
    EXPECT_EQ(full->currentPageInfo(), "从1到15条(共40条)");
    full->GotoNextPage();
    // Page 2 was never fetched by either object, so this turn goes to the network, returning 2 as
    // a history turn.
    EXPECT_EQ(full->GotoNextPage(), 2);
    settle();
    EXPECT_EQ(sent(), std::vector<int>{11142});
    EXPECT_EQ(full->currentPageInfo(), "从31到40条(共40条)");
    // The panel's page and recorder stay as they were: the reply reaches only the object that
    // asked.
    EXPECT_EQ(panel->currentPageNo(), 1) << "the reply went to the copy only";
    EXPECT_EQ(panelRecorder->pages().size(), 2u);
}

// A reply that names no function is no answer: its reason is not told as the page's failure.
TEST_F(PagingTest, AFailedPageNamesTheListAndTheServerTextAndKeepsThePage) {
    // withFuncID decides whether the failed reply names its function; either way the page turn
    // fails with a tip built from the list's name.
    struct Case {
        const char *name;
        bool withFuncID;
        std::string tip;
    } cases[] = {{"refusal with its function", true, "成交查询失败：查询超时"},
                 {"failure without a function", false, "成交查询失败：无法识别交易服务器的应答"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->setRows(11142, 40);
        auto recorder = base::make<QueryRecorder>();
        auto deals = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
        deals->setDelegate(recorder);
        deals->SearchDeal(shownDay(10), shownDay(1));
        settle();
        // Only the next 11142 reply fails; the retry below gets a normal page.
        book->failNext(11142, "查询超时", c.withFuncID);
        EXPECT_EQ(deals->GotoNextPage(), 2);
        settle();
        EXPECT_EQ(tipTexts().back(), c.tip);
        EXPECT_EQ(recorder->log.last(), "stop");
        EXPECT_FALSE(deals->isQuerying());
        // The failed turn leaves the object on page 0 with its page text unchanged.
        EXPECT_EQ(deals->currentPageNo(), 0);
        EXPECT_EQ(deals->currentPageInfo(), "从1到15条(共40条)");
        // The failure clears the querying state, so the same page can be asked for again at once.
        EXPECT_EQ(deals->GotoNextPage(), 2) << "the page can be asked for again";
        settle();
        EXPECT_EQ(deals->currentPageInfo(), "从16到30条(共40条)");
    }
}

// A history search that failed, with or without the server's reason, can be made again with the
// same dates, and so can one whose pages are on show; the querying state ends either way and the
// tip names the list that failed, with the reason when there is one.
TEST_F(PagingTest, AFailedHistorySearchCanBeRepeated) {
    struct Reason {
        const char *name;
        std::string text;
        std::string tip; // after the list's name
    } reasons[] = {{"with a reason", "查询超时", "：查询超时"}, {"without a reason", "", ""}};
    for (const DatedKind &kind : datedKinds())
        for (const Reason &reason : reasons) {
            SCOPED_TRACE(std::string(kind.name) + ", " + reason.name);
            sent();
            book->setRows(kind.history, 20);
            auto recorder = base::make<QueryRecorder>();
            base::Ref<TradePageQueryDataBase> data = kind.make(recorder);
            // An empty reason makes the tip the list's name alone.
            book->failNext(kind.history, reason.text);
            size_t tips = tipTexts().size();
            EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2);
            settle();
            ASSERT_EQ(tipTexts().size(), tips + 1);
            // For example "成交查询失败" + "：查询超时" for deals with a reason, and "成交查询失败" alone without
            // one.
            EXPECT_EQ(tipTexts().back(), kind.failed + reason.tip);
            EXPECT_EQ(recorder->log.last(), "stop");
            EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2) << "the same search again";
            settle();
            EXPECT_EQ(data->currentPageInfo(), "从1到15条(共20条)");
            // A third identical search with its pages on show still goes out, so three history
            // functions are sent in all.
            EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2) << "its pages are on show";
            settle();
            EXPECT_EQ(sent(), (std::vector<int>{kind.history, kind.history, kind.history}));
        }
}

// A page turn whose reply never comes keeps the object querying until the connection closes;
// closing ends it with a stop, a holdings failure tip and the old page left shown.
TEST_F(PagingTest, ALostConnectionEndsTheQuery) {
    book->setRows(11146, 40);
    auto recorder = base::make<QueryRecorder>();
    auto holds = TradeDataLayerBase::create<MoneyHoldData>("MoneyHoldNotify");
    holds->setDelegate(recorder);
    holds->reqHold();
    settle();
    // The silence fault keeps the gateway from answering 11146, so the page turn stays out.
    gateway->addFault(peers::TradeFault::on(11146).silence());
    holds->GotoNextPage();
    settle();
    EXPECT_TRUE(holds->isQuerying());
    gateway->closeConnection();
    settle();
    EXPECT_FALSE(holds->isQuerying());
    EXPECT_EQ(recorder->log.last(), "stop");
    EXPECT_EQ(tipTexts().back(), "持仓查询失败：交易服务器已断开，请重新登录！");
    // The failed turn did not move off page 0.
    EXPECT_EQ(holds->currentPageInfo(), "从1到15条(共40条)");

    connectAndLogin();
    // After a new login, reqHold fetches page 0 again and ends not querying.
    holds->reqHold();
    settle();
    EXPECT_EQ(holds->currentPageInfo(), "从1到15条(共40条)");
    EXPECT_FALSE(holds->isQuerying());
}

// The same search asked again before its first page came goes once, and its page serves both;
// once answered, it goes again. The failure of an unanswered search frees it as well.
TEST_F(PagingTest, ASearchAskedAgainWhileItIsOutGoesOnce) {
    // A search identical to one still unanswered returns 0 and sends nothing; the one reply gives
    // a single page to the delegate.
    for (const DatedKind &kind : datedKinds()) {
        SCOPED_TRACE(kind.name);
        book->setRows(kind.history, 20);
        sent();
        auto recorder = base::make<QueryRecorder>();
        base::Ref<TradePageQueryDataBase> data = kind.make(recorder);
        EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2);
        // The first search has not settled, so this one joins it.
        EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 0) << "its answer will serve";
        settle();
        EXPECT_EQ(sent(), std::vector<int>{kind.history});
        EXPECT_EQ(recorder->pages(),
                  std::vector<std::string>{"rows:从1到15条(共20条):15:" + std::to_string(kind.history)});
        gateway->addFault(peers::TradeFault::on(kind.history).silence());
        // Answered by now, so the same search goes out again; the silence fault keeps it
        // unanswered.
        EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2);
        settle();
        // Joins the unanswered one, so 0 again.
        EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 0);
        gateway->closeConnection();
        settle();
        connectAndLogin();
        sent();
        // Closing the connection ended the pending search, so a new one is sent after login.
        EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2) << "the lost one is over";
        settle();
        EXPECT_EQ(sent(), std::vector<int>{kind.history});
    }
}

// A search asked while a page turn is out goes out when the page turn ends, in place of showing
// that page; of two asked meanwhile the later goes. So does the refresh of a plain list.
TEST_F(PagingTest, ASearchAskedDuringAPageTurnGoesWhenItEnds) {
    // A search asked during a page turn is held until the turn's reply ends and then sent in place
    // of that page; only the last search asked while waiting goes out.
    for (const DatedKind &kind : datedKinds()) {
        SCOPED_TRACE(kind.name);
        book->setRows(kind.history, 40);
        auto recorder = base::make<QueryRecorder>();
        base::Ref<TradePageQueryDataBase> data = kind.make(recorder);
        EXPECT_EQ(data->SearchData(shownDay(10), shownDay(1)), 2);
        settle();
        // The split fault holds back part of the page turn's reply until gateway->resume().
        gateway->addFault(peers::TradeFault::on(kind.history).split(1));
        EXPECT_EQ(data->GotoNextPage(), 2);
        settle();
        sent();
        // Both searches return 2 as history ranges, but neither is sent while the turn is out.
        EXPECT_EQ(data->SearchData(shownDay(4), shownDay(1)), 2);
        EXPECT_EQ(data->SearchData(shownDay(3), shownDay(2)), 2);
        settle();
        EXPECT_TRUE(sent().empty()) << "the page turn is out";
        gateway->resume();
        settle();
        std::vector<peers::TradeRequest> requests = sentRequests();
        ASSERT_EQ(requests.size(), 1u);
        // The sent request carries the later search's range, three to two days back, and starts
        // from 0.
        EXPECT_EQ(requests[0].value(1022), book->daysBefore(3));
        EXPECT_EQ(requests[0].value(1023), book->daysBefore(2));
        EXPECT_EQ(requests[0].value(1206), "0");
        // The delegate's last page is the new search's first page, not the page the turn had
        // fetched.
        EXPECT_EQ(recorder->pages().back(), "rows:从1到15条(共16条):15:" + std::to_string(kind.history));
        EXPECT_EQ(data->currentPageNo(), 0);
        EXPECT_FALSE(data->isQuerying());
    }

    // The same holds for holdings: a reqHold asked during a held page turn goes out after the turn
    // ends, as a fresh request from 0.
    book->setRows(11146, 40);
    auto recorder = base::make<QueryRecorder>();
    auto holds = TradeDataLayerBase::create<MoneyHoldData>("MoneyHoldNotify");
    holds->setDelegate(recorder);
    holds->reqHold();
    settle();
    gateway->addFault(peers::TradeFault::on(11146).split(1));
    holds->GotoNextPage();
    settle();
    sent();
    // Nothing is sent while the turn is out.
    holds->reqHold();
    settle();
    EXPECT_TRUE(sent().empty());
    gateway->resume();
    settle();
    std::vector<peers::TradeRequest> requests = sentRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value(1206), "0");
    EXPECT_EQ(holds->currentPageInfo(), "从1到15条(共40条)");
    EXPECT_FALSE(holds->isQuerying());
}

// Two searches sent back to back both reach the gateway, but only the later one's rows are filed
// and shown.
TEST_F(PagingTest, AnOverlappedSearchFilesNoRowsOfTheOlderRange) {
    auto recorder = base::make<QueryRecorder>();
    auto deals = TradeDataLayerBase::create<DealQueryData>("DealQueryNotify");
    deals->setDelegate(recorder);
    // Past deals lie one to five days back, four a day.
    EXPECT_EQ(deals->SearchData(shownDay(1), shownDay(1)), 2);
    // Sent before the first search settles, so it replaces it instead of joining it.
    EXPECT_EQ(deals->SearchData(shownDay(5), shownDay(2)), 2);
    settle();
    EXPECT_EQ(sent(), (std::vector<int>{11142, 11142}));
    // Days five to two are four days at four deals a day: 16 rows, of which page one shows 15. The
    // earlier search's page reaches no delegate.
    EXPECT_EQ(recorder->pages(), std::vector<std::string>{"rows:从1到15条(共16条):15:11142"});
    base::Array rows = deals->getDataArrayOfCurrentPage().value_or(base::Array());
    EXPECT_EQ(rows.size(), 15u);
    // Field 1046 holds each row's date; none may be later than two days back, so no row of the
    // yesterday-only search got in.
    for (const base::Value &row : rows)
        EXPECT_LE(row["1046"].stringValue(), book->daysBefore(2));
}

// A cancel sends one request carrying the order id in 1042 wherever its fields came from; an
// accepted cancel tips and asks the delegate to refresh, while a refused one only tips the reason.
TEST_F(TradeQueryTest, CancelsAnswerByTipAndRefresh) {
    struct Case {
        const char *name;
        peers::TradeAccountBook::CancelReply reply;
        std::string order;
        std::vector<std::string> events;
        std::string tip;
    } cases[] = {
        {"with the server's text",
         peers::TradeAccountBook::CancelReply::WithText,
         "E0",
         {"refresh"},
         "撤单成功"},
        {"without a text",
         peers::TradeAccountBook::CancelReply::WithoutText,
         "E1",
         {"refresh"},
         "撤单已提交！"},
        {"without a row", peers::TradeAccountBook::CancelReply::NoRow, "E2", {"refresh"}, "撤单已提交！"},
        {"an order that is gone",
         peers::TradeAccountBook::CancelReply::WithText,
         "E999",
         {},
         "撤单失败：委托不存在"},
        {"an order cancelled before",
         peers::TradeAccountBook::CancelReply::WithText,
         "E0",
         {},
         "撤单失败：该委托不可撤单"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->setCancelReply(c.reply);
        auto recorder = base::make<QueryRecorder>();
        auto orders = TradeDataLayerBase::create<EntrustQueryData>("EntrustQueryNotify");
        orders->setDelegate(recorder);
        // An order the book knows gives all its fields as string keys; an unknown one gives only
        // its id in 1042.
        base::Dict row = book->order(c.order) ? base::Dict{} : base::Dict{{"1042", c.order}};
        if (auto known = book->order(c.order))
            for (const auto &[tag, value] : *known)
                row.set(std::to_string(tag), value);
        size_t tips = tipTexts().size();
        orders->reqDisEntrust(row);
        settle();
        std::vector<peers::TradeRequest> requests = sentRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].value(1042), c.order);
        // Accepted cancels log one refresh; refused ones log nothing.
        EXPECT_EQ(recorder->log.events, c.events);
        if (c.tip.empty()) {
            EXPECT_EQ(tipTexts().size(), tips);
        } else {
            ASSERT_EQ(tipTexts().size(), tips + 1);
            EXPECT_EQ(tipTexts().back(), c.tip);
        }
    }
    // The first case's cancel of E0 took effect, which is why the last case is refused.
    EXPECT_EQ(book->order("E0")->at(peers::TradeAccountBook::kOrderState),
              peers::TradeAccountBook::kCancelled);
}

// A cancel that never left is refused with the connection's reason; one whose answer the ended
// connection took with it has an unknown outcome, said once, and is no failure.
TEST_F(TradeQueryTest, ACancelRefusedBeforeItLeftIsNotALostOne) {
    // leaves picks whether the cancel reaches the gateway and loses its answer, or is refused
    // locally because the connection is already down.
    struct Case {
        const char *name;
        bool leaves;
    } cases[] = {{"refused before it left", false}, {"answer lost in flight", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = base::make<QueryRecorder>();
        auto orders = TradeDataLayerBase::create<EntrustQueryData>("EntrustQueryNotify");
        orders->setDelegate(recorder);
        // The silence fault on 11114 lets the cancel leave but keeps its answer from coming back.
        if (c.leaves)
            gateway->addFault(peers::TradeFault::on(11114).silence());
        else
            disconnect();
        size_t tips = tipTexts().size(), alerts = alertTexts().size();
        EXPECT_TRUE(orders->reqDisEntrust(base::Dict{{"1042", "E0"}}));
        settle();
        // Only a cancel that left stays under way until its answer or the close.
        EXPECT_EQ(orders->isCancelling("E0"), c.leaves) << "a cancel under way until its answer";
        if (c.leaves)
            gateway->closeConnection();
        settle();
        EXPECT_FALSE(orders->isCancelling("E0"));
        if (c.leaves) {
            EXPECT_EQ(tipTexts().size(), tips);
            ASSERT_EQ(alertTexts().size(), alerts + 1);
            // A lost answer is reported once as an alert with an unknown outcome, and no failure
            // tip is shown.
            EXPECT_EQ(alertTexts().back(), EntrustQueryData::kCancelUnknown);
        } else {
            EXPECT_EQ(alertTexts().size(), alerts);
            ASSERT_EQ(tipTexts().size(), tips + 1);
            EXPECT_EQ(tipTexts().back(), "撤单失败：交易服务器已断开，请重新登录！")
                << "the session ended with the connection";
        }
        EXPECT_EQ(recorder->log.events, std::vector<std::string>{});
        // Restores the login for the next case.
        connectAndLogin();
    }
}

// A cancel the broker accepted and the exchange did not carry out leaves its order open: a list
// received afterwards that still shows the order cancelable, today's or the cancelable one, lets it
// be cancelled again; a list where the cancel took effect keeps the order's cancel marked.
TEST_F(TradeQueryTest, AnAcceptedCancelStillOpenInALaterListCanBeSentAgain) {
    // carriedOut sets whether the book's later lists show the cancelled order as gone; list picks
    // which list arrives after the cancel.
    struct Case {
        const char *name;
        bool carriedOut;
        std::function<void(EntrustQueryData &)> list;
        bool cancelableAgain;
    } cases[] = {
        {"cancelable list", false, [](EntrustQueryData &o) { o.SearchCanDisentrust(); }, true},
        {"today's list", false, [this](EntrustQueryData &o) { o.SearchEntrust(shownDay(0), shownDay(0)); },
         true},
        {"carried out", true, [](EntrustQueryData &o) { o.SearchCanDisentrust(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book->setRows(11134, 3);
        book->setCancelsCarriedOut(c.carriedOut);
        auto recorder = base::make<QueryRecorder>();
        auto orders = TradeDataLayerBase::create<EntrustQueryData>("EntrustQueryNotify");
        orders->setDelegate(recorder);
        const base::Dict row{{"1042", "E0"}};
        sent();
        ASSERT_TRUE(orders->reqDisEntrust(row));
        // Marked as awaited as soon as the request is made, before any reply.
        EXPECT_EQ(orders->whyNoCancel("E0"), EntrustQueryData::kCancelAwaited);
        settle();
        EXPECT_EQ(orders->whyNoCancel("E0"), EntrustQueryData::kCancelAccepted);
        // Once accepted, the order cannot be cancelled again until a list arrives.
        EXPECT_FALSE(orders->reqDisEntrust(row)) << "accepted, and no list has come since";
        c.list(*orders);
        settle();
        // A list still showing the order cancelable clears its mark; otherwise the mark stays.
        EXPECT_EQ(orders->isCancelling("E0"), !c.cancelableAgain);
        EXPECT_EQ(orders->reqDisEntrust(row), c.cancelableAgain);
        settle();
        std::vector<int> functions = sent();
        // Counts cancel requests: the first always goes, a second only when the list cleared the
        // mark.
        EXPECT_EQ(std::count(functions.begin(), functions.end(), 11114), c.cancelableAgain ? 2 : 1);
    }
}

// After E0 is cancelled, the cancelable list (function 11132) shows only the other two of the
// three orders.
TEST_F(TradeQueryTest, CancelableOrdersLeaveOutTheCancelled) {
    book->setRows(11134, 3);
    auto recorder = base::make<QueryRecorder>();
    auto orders = TradeDataLayerBase::create<EntrustQueryData>("EntrustQueryNotify");
    orders->setDelegate(recorder);
    orders->reqDisEntrust(base::Dict{{"1042", "E0"}});
    settle();
    orders->SearchCanDisentrust();
    // The cancelable search sets the querying state before its reply, logging one start.
    EXPECT_TRUE(orders->isQuerying());
    settle();
    EXPECT_EQ(recorder->pages().back(), "rows:从1到2条(共2条):2:11132");
    EXPECT_EQ(recorder->log.count("start"), 1);
}

// reqMoney sends 11104 and gets a three-row funds table whose first row is the main account,
// whichever account the book lists first; a refusal gives no table and a tip.
TEST_F(TradeQueryTest, FundsComeFromTheMainAccountTable) {
    auto recorder = base::make<QueryRecorder>();
    auto money = TradeDataLayerBase::create<MoneyHoldData>("MoneyHoldNotify");
    money->setDelegate(recorder);
    // The same object is queried twice, so the second pass proves the order is fixed per reply,
    // not kept from the first.
    for (bool secondaryFirst : {false, true}) {
        SCOPED_TRACE(secondaryFirst ? "secondary account first" : "main account only");
        book->setSecondaryFundsFirst(secondaryFirst);
        money->reqMoney();
        settle();
        ASSERT_TRUE(recorder->funds);
        ASSERT_EQ(recorder->funds->size(), 3u);
        // Field 1415 equal to "1" and the 100000.00 in 1078 identify the main account's row.
        EXPECT_EQ((*recorder->funds)[0]["1415"].stringValue(), "1");
        EXPECT_EQ((*recorder->funds)[0]["1078"].stringValue(), "100000.00");
    }
    for (std::string reason : {"系统忙", ""}) {
        SCOPED_TRACE("refused: \"" + reason + "\"");
        // The failure tip reads the list name alone for an empty reason, or the name, a full-width
        // colon and the reason.
        book->failNext(11104, reason);
        money->reqMoney();
        settle();
        EXPECT_EQ(recorder->log.last(), "funds:none");
        EXPECT_EQ(tipTexts().back(), reason.empty() ? "资金查询失败" : "资金查询失败：" + reason);
    }
    // Neither funds requests nor their failures log a start, unlike the paged lists.
    EXPECT_EQ(recorder->log.count("start"), 0) << "the funds are no paged query";
}

} // namespace
} // namespace tradequery
