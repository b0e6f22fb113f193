/*
 * Drives the watch list of DDEQuotesData against the quotes fixture. Rows are built from
 * watch-list entries, and quotes are then fetched by a sort, by page as the list scrolls, or for
 * the rows on show. requests() decodes each 2955 frame the fixture received into its list of
 * codes, and WatchListView records each row update with its row count and scroll flag. SetUp logs
 * in with an account and moves the clock twice StaleAge forward, so the first fetches of each test
 * are due. Each test starts requests, calls settle(), and then checks rows, prices, updates and
 * the requests sent.
 */
#include "DataSourcesFixture.h"

#include "Module/StockDataBaseMgnt/DDEQuotesData.h"

#include <numeric>

namespace datasources {
namespace {

struct WatchListView : DDEQuotesDataDelegate {
    base::Opt<void> UpdateMyStockArray(const base::Ref<MyStockRowList> &rows, bool isScrollToTop) override {
        // Keeps only the row count and the scroll flag of each update.
        updates.push_back({rows->items.size(), isScrollToTop});
        return {};
    }
    struct Update {
        size_t rows;
        bool scrollToTop;
    };
    std::vector<Update> updates;
};

class WatchListTest : public DataSourcesTest {
protected:
    void SetUp() override {
        // The account login, so that a lost link is dialled again.
        readyWithAccount();
        // Quotes never fetched are dated 0: let the clock be well past it.
        advance(2 * MyStockQuotesData::StaleAge);
        dde->setDelegate(view);
        // Drops the frames sent during login, so requests() shows only what the test itself asked
        // for.
        quotes.clearReceived();
    }
    static bool ascending(const std::vector<int32_t> &list) {
        return std::is_sorted(list.begin(), list.end());
    }
    static bool descending(const std::vector<int32_t> &list) {
        return std::is_sorted(list.rbegin(), list.rend());
    }
    // Watch-list entries for the first `count` stocks of the market (codes the market does not
    // know when it runs out), then `extra` codes.
    base::Array entries(size_t count, const std::vector<std::string> &extra = {}) const {
        base::Array list;
        peers::MarketFixture market = quotes.market();
        for (const peers::Security &security : market.securities())
            if (security.type == 1 && list.size() < count)
                list.add(base::Dict{{"MarketCode", security.fullCode()}, {"StockName", security.name}});
        // Fills any shortfall with the codes SH700000, SH700001, and so on.
        for (int n = 0; list.size() < count; ++n)
            list.add(base::Dict{{"MarketCode", base::str::format("SH7000%02d", n)}});
        for (const std::string &code : extra)
            list.add(base::Dict{{"MarketCode", code}});
        return list;
    }
    // The codes of each 2955 request received, in order.
    std::vector<std::vector<std::string>> requests() const {
        std::vector<std::vector<std::string>> out;
        for (const peers::ReceivedFrame &frame : quotes.received(2955)) {
            // Reading starts at byte 4: first a short holding the count, then that many code
            // strings, all read from the shared position pos.
            uint32_t pos = 4;
            int count = ComAPI::ReadShort(frame.bytes(), pos);
            std::vector<std::string> codes;
            for (int i = 0; i < count; ++i)
                codes.push_back(ComAPI::ReadString(frame.bytes(), pos));
            out.push_back(codes);
        }
        return out;
    }
    const std::vector<base::Ref<MyStockRow>> &rows() const { return dde->getMyStockDataArray()->items; }
    std::vector<int32_t> prices() const {
        std::vector<int32_t> out;
        for (const auto &row : rows())
            out.push_back(row->basicInf->newprice);
        return out;
    }
    // Row indexes first to first + count - 1. For example, range(0, 10) gives 0..9.
    static std::vector<int> range(int first, int count) {
        std::vector<int> out;
        out.resize(size_t(count));
        std::iota(out.begin(), out.end(), first);
        return out;
    }

    base::Ref<DDEQuotesData> dde = DDEQuotesData::create("WatchListTest", 0);
    std::shared_ptr<WatchListView> view = std::make_shared<WatchListView>();
};

TEST_F(WatchListTest, ASortFetchesOneBatchForThirtyRowsAndWaitsForBothAtSixty) {
    for (size_t count : {30u, 60u}) {
        SCOPED_TRACE(count);
        auto fresh = DDEQuotesData::create("WatchListTest" + std::to_string(count), 0);
        fresh->setDelegate(view);
        dde = fresh;
        view->updates.clear();
        quotes.clearReceived();
        dde->createMyStockDataArray(entries(count));
        ASSERT_EQ(rows().size(), count);
        // A sort that has to fetch returns no value; the rows are sorted once the replies arrive.
        EXPECT_FALSE(dde->MyStock_SortQuotes(4, 1).has_value());
        settle();
        auto sent = requests();
        // A request carries at most 50 codes, so 60 rows need two requests and 30 rows need one.
        ASSERT_EQ(sent.size(), count > 50 ? 2u : 1u);
        EXPECT_EQ(sent[0].size(), std::min<size_t>(count, 50));
        // The first batch of a long list draws nothing: one update, once all is sorted.
        ASSERT_EQ(view->updates.size(), 1u);
        EXPECT_TRUE(view->updates[0].scrollToTop);
        EXPECT_EQ(rows().size(), count);
        EXPECT_TRUE(ascending(prices()));
        EXPECT_GT(prices().front(), 0);
    }
}

TEST_F(WatchListTest, ScrollingAsksEachPageOnceAndOnlyPagesThatExist) {
    dde->createMyStockDataArray(entries(90));
    struct Case {
        double offset;
        std::vector<size_t> requested;
    };
    // Offsets at a row height of 40.
    for (const Case &c : {Case{500, {}}, Case{700, {1}}, Case{2700, {1, 3}}, Case{2700, {1, 3}}}) {
        dde->MyStock_PrereqNextPageQuotes(c.offset, 40);
        std::vector<size_t> requested;
        for (size_t p = 0; p < 4; ++p)
            if (dde->myStockQuotesData()->pageQuotesArray()[p]->isReq)
                requested.push_back(p);
        EXPECT_EQ(requested, c.requested) << c.offset;
    }
    settle();
    auto sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    // Page 1 begins at row 25, so a page holds 25 rows and page 3 holds the last 15 of the 90.
    EXPECT_EQ(sent[0].front(), *rows()[25]->MarketCode);
    EXPECT_EQ(sent[1].size(), 15u);

    quotes.clearReceived();
    // Pages 4 and -1 do not exist, and pages 1 and 3 were already fetched, so none of these calls
    // sends a request.
    for (int page : {4, -1, 1, 3})
        dde->MyStock_ReqQuotesByPage(page);
    settle();
    EXPECT_TRUE(requests().empty());
    EXPECT_GT(rows()[25]->basicInf->newprice, 0);
}

TEST_F(WatchListTest, ASortSoonAfterAFetchSortsLocallyAndLaterFetchesAgain) {
    dde->createMyStockDataArray(entries(30));
    dde->MyStock_SortQuotes(4, 1);
    settle();
    quotes.clearReceived();
    // Three seconds after a fetch, the sort is done on the rows already held and returns them at
    // once.
    advance(3);
    auto local = dde->MyStock_SortQuotes(4, 0);
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->size(), 30u);
    EXPECT_TRUE(descending(prices()));
    EXPECT_TRUE(requests().empty());
    advance(3);
    // Six seconds after the fetch, the sort fetches again and returns no value.
    EXPECT_FALSE(dde->MyStock_SortQuotes(4, 1).has_value());
    settle();
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(WatchListTest, RowsTheServerDidNotReturnStayAfterTheSortedOnes) {
    dde->createMyStockDataArray(entries(10, {"SH999999"}));
    dde->MyStock_SortQuotes(4, 0);
    settle();
    ASSERT_EQ(rows().size(), 11u);
    // SH999999 is not in the market, so the reply holds no quote for it and its row stays after
    // the sorted rows.
    EXPECT_EQ(rows().back()->MarketCode, "SH999999");
    std::vector<int32_t> sorted = prices();
    sorted.pop_back();
    EXPECT_TRUE(descending(sorted));
}

TEST_F(WatchListTest, ANewCodeIsStaleAtOnceAndTheVisibleRowsAreAskedAgain) {
    auto &data = *dde->myStockQuotesData();
    dde->createMyStockDataArray(entries(10));
    dde->MyStock_RereqMyStockQuotes();
    settle();
    ASSERT_EQ(view->updates.size(), 1u);
    EXPECT_TRUE(view->updates[0].scrollToTop);
    quotes.clearReceived();
    QuoteRecords shown;
    // With all ten rows fresh, the call returns false, sends nothing, and fills shown with the ten
    // rows.
    EXPECT_FALSE(data.reqCurScreenData(range(0, 10), shown, "WatchListTest"));
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_TRUE(requests().empty());

    base::Array grown = entries(10, {"SZ000002"});
    dde->createMyStockDataArray(grown);
    // The added row has updateTick 0, so it counts as never fetched, while the rows already held
    // keep their prices.
    EXPECT_EQ(rows().back()->basicInf->updateTick, 0);
    EXPECT_GT(rows().front()->basicInf->newprice, 0);
    shown.clear();
    // One stale row makes the refresh return true and ask for all 11 shown rows in one request,
    // and the resulting update does not scroll to the top.
    EXPECT_TRUE(data.reqCurScreenData(range(0, 11), shown, "WatchListTest"));
    settle();
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].size(), 11u);
    EXPECT_GT(rows().back()->basicInf->newprice, 0);
    EXPECT_FALSE(view->updates.back().scrollToTop);
}

TEST_F(WatchListTest, APageReplyLandsOnItsRowsAfterARowWasInsertedAbove) {
    dde->createMyStockDataArray(entries(25));
    dde->MyStock_ReqQuotesByPage(0);
    base::Array shifted = entries(25);
    // The reply to page 0 comes back only after SZ000002 has been inserted at row 0.
    shifted.insert(0, base::Dict{{"MarketCode", "SZ000002"}});
    dde->createMyStockDataArray(shifted);
    settle();
    // Each row from 1 on must hold its own code's quote, matched by code and not by position. Row
    // 0 was never asked for.
    for (size_t i = 1; i < rows().size(); ++i) {
        EXPECT_EQ(rows()[i]->basicInf->code, *rows()[i]->MarketCode) << i;
        EXPECT_GT(rows()[i]->basicInf->newprice, 0) << i;
    }
}

TEST_F(WatchListTest, TheVisibleRefreshResumesAfterAReconnect) {
    dde->createMyStockDataArray(entries(10));
    peers::Fault silent;
    silent.type = 2955;
    silent.silent = true;
    // A silent fault leaves 2955 requests unanswered, so the second refresh sends nothing while
    // the first still waits.
    quotes.addFault(silent);
    dde->MyStock_ReqCurScreenQuotes(range(0, 10));
    settle();
    dde->MyStock_ReqCurScreenQuotes(range(0, 10));
    settle();
    EXPECT_EQ(requests().size(), 1u);

    quotes.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
    // Waits up to 60 for the link to be dialled again. After that, the stuck refresh must no
    // longer block a new one.
    ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }, 60));
    settle();
    quotes.clearReceived();
    dde->MyStock_ReqCurScreenQuotes(range(0, 10));
    settle();
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_GT(rows()[0]->basicInf->newprice, 0);
}

TEST_F(WatchListTest, AFailedRequestFreesTheRefreshAndALostSortIsDoneAgainOnce) {
    dde->createMyStockDataArray(entries(60));
    auto refreshAndCount = [&] {
        quotes.clearReceived();
        dde->MyStock_ReqCurScreenQuotes(range(0, 10));
        settle();
        return requests().size();
    };
    // A refused refresh of the rows on show: the next refresh asks again.
    quotes.addFault(peers::Fault::on(2955).withType(0));
    // The refused request is ended, so the second refresh asks again and its reply fills the rows.
    EXPECT_EQ(refreshAndCount(), 1u);
    EXPECT_EQ(refreshAndCount(), 1u);
    EXPECT_GT(rows()[0]->basicInf->newprice, 0);

    struct Case {
        const char *name;
        std::function<void()> lose;
        // The link up again after the sort.
        std::function<void()> linkBack;
    };
    // Used after faults that drop or refuse on a live login: waits for the link to come back by
    // itself.
    auto reconnect = [&] { ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }, 60)); };
    // Used after an explicit Disconnect, where the test logs in again without an account.
    auto newLogin = [&] {
        ASSERT_GT(db->ConnectAndLoginWithoutAccount(nullptr, false), 0);
        ASSERT_TRUE(waitForEnd());
    };
    const Case cases[] = {
        {"the first batch refused", [&] { quotes.addFault(peers::Fault::on(2955).withType(0)); }, reconnect},
        {"the link lost under the sort", [&] { quotes.addFault(peers::Fault::on(2955).closingAfter(10)); },
         reconnect},
        {"the sort asked while the link is closed", [&] { db->Disconnect(), settle(); }, newLogin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Long enough after the last fetch that the sort fetches the set.
        advance(2 * MyStockQuotesData::StaleAge);
        c.lose();
        EXPECT_FALSE(dde->MyStock_SortQuotes(4, 1).has_value());
        settle();
        c.linkBack();
        settle();
        // A sort whose fetch was lost stays marked unfinished even after the link is back.
        EXPECT_TRUE(dde->myStockQuotesData()->sortUnfinished());
        // The next refresh fetches the whole set for the sort, and the one after the rows on show.
        view->updates.clear();
        EXPECT_EQ(refreshAndCount(), 2u);
        EXPECT_FALSE(dde->myStockQuotesData()->sortUnfinished());
        ASSERT_FALSE(view->updates.empty());
        EXPECT_TRUE(view->updates.back().scrollToTop);
        EXPECT_TRUE(ascending(prices()));
        // With the sort done, a refresh asks only for the rows on show.
        EXPECT_EQ(refreshAndCount(), 1u);
        quotes.clearFaults();
    }
}

// A sort lost and its list emptied before the next refresh: nothing is left to sort, so the
// refresh neither waits for a sort nor, once rows are back, fetches the set for the old one.
TEST_F(WatchListTest, ALostSortOfAListEmptiedSinceIsDropped) {
    dde->createMyStockDataArray(entries(60));
    advance(2 * MyStockQuotesData::StaleAge);
    quotes.addFault(peers::Fault::on(2955).withType(0));
    EXPECT_FALSE(dde->MyStock_SortQuotes(4, 1).has_value());
    settle();
    ASSERT_TRUE(dde->myStockQuotesData()->sortUnfinished());
    dde->createMyStockDataArray(entries(0));
    quotes.clearReceived();
    // An empty refresh on an empty list clears the unfinished sort without sending anything.
    dde->MyStock_ReqCurScreenQuotes({});
    settle();
    EXPECT_FALSE(dde->myStockQuotesData()->sortUnfinished());
    EXPECT_TRUE(requests().empty());

    dde->createMyStockDataArray(entries(60));
    quotes.clearReceived();
    dde->MyStock_ReqCurScreenQuotes(range(0, 10));
    settle();
    EXPECT_EQ(requests().size(), 1u); // the rows on show, not a sort
}

} // namespace
} // namespace datasources
