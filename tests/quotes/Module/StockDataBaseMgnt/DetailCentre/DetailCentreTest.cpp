/*
 * Drives StockDetailData centres end to end against the fixture's simulated quote server. Each
 * test readies the fixture, opens a centre on a code with open(), issues requests such as reqData,
 * and lets the simulation run with settle() or runUntil(). It then inspects the request types and
 * bodies the server received through quotes and types(). The screen fields are set before the
 * centre is opened or asked, since they decide chart mode, period and adjustment. Cases cover
 * per-security request sets, silence while disconnected, refresh-age rules, the ex-rights event
 * cache, adjusted week rebuilds, month sources, comparison securities and per-centre reply
 * routing.
 */
#include "DetailCentreFixture.h"

#include "Common/TimeFunc.h"

namespace detailcentre {
namespace {

// Each row names a code, whether level-2 rights are granted and the board chosen on screen. asked
// lists request types that must reach the server after reqData(true), notAsked types that must
// not, and baseInfo the single type sent while the base info is still awaited.
TEST_F(DetailCentreTest, EachKindOfSecurityAsksForItsOwnSet) {
    struct Case {
        const char *name;
        const char *code;
        bool level2;
        int boardID;
        int baseInfo;
        std::vector<int> asked, notAsked;
    };
    const Case cases[] = {
        {"currency fund", "OF000009", false, 0, 2310, {2311, 2313, 2314}, {2312, 2940}},
        {"other fund", "OF110022", false, 0, 2310, {2311, 2312, 2313, 2314}, {}},
        {"Shanghai index",
         "SH000001",
         false,
         0,
         2939,
         {2939, 2206, 2940, 2965, 2929, 2977},
         {2970, 2915, 2966}},
        {"stock", "SH600000", false, 0, 2939, {2939, 2940, 2970, 2976, 2969, 2966}, {2915, 2206, 2929}},
        {"stock with level-2", "SH600000", true, 0, 2939, {2940, 2970, 2976, 2969, 2915}, {}},
        {"board with a chosen board", "BI000101", false, 101, 2939, {2955}, {2929, 2977, 2970}},
        {"board without one", "BI000101", false, 0, 2939, {2929, 2977}, {2955, 2970}},
    };
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen->boardID = c.boardID;
        auto centre = open(c.code, c.level2);
        EXPECT_EQ(baseInfoPhase, std::vector<int>{c.baseInfo}) << "only the base info until it has arrived";
        // Clearing here keeps the base-info request out of the set checked below, so asked and
        // notAsked judge only what reqData(true) added.
        quotes.clearReceived();
        centre->reqData(true);
        settle();
        std::vector<int> sent = types();
        for (int type : c.asked)
            EXPECT_TRUE(has(sent, type)) << type;
        for (int type : c.notAsked)
            EXPECT_FALSE(has(sent, type)) << type;
        // With a board chosen, the board list request body is read field by field. Each Read call
        // advances pos, and the two bytes after the board ID are skipped with pos += 2.
        if (c.boardID) {
            auto lists = quotes.received(2955);
            ASSERT_EQ(lists.size(), 1u);
            ByteView body = lists[0].bytes();
            uint32_t pos = 0;
            EXPECT_EQ(ComAPI::ReadShort(body, pos), c.boardID);
            pos += 2;
            EXPECT_EQ(ComAPI::ReadByte(body, pos), 1);
            EXPECT_EQ(ComAPI::ReadByte(body, pos), 0);
            EXPECT_EQ(ComAPI::ReadShort(body, pos), 0);
            EXPECT_EQ(ComAPI::ReadShort(body, pos), 25);
            // The reply to that request must leave eight stocks in boardStocks.
            ASSERT_TRUE(centre->stockDetailLib()->boardStocks());
            EXPECT_EQ(centre->stockDetailLib()->boardStocks()->items.size(), 8u);
        } else if (std::string(c.code) == "BI000101") {
            auto contributions = quotes.received(2929);
            ASSERT_FALSE(contributions.empty());
            EXPECT_EQ(contributions[0].body[0], 'S');
            EXPECT_EQ(contributions[0].body[1], 'H');
        }
        // For the Shanghai index, the reply must be stored in the index library under the index
        // code.
        if (std::string(c.code) == "SH000001") {
            EXPECT_TRUE(db->IO_NetDataCenter()->IO_IndexLib->getIndexGXRspArray("SH000001"));
        }
        // Releasing the opened centres ends this row before the next row opens its own.
        centres.clear();
    }
}

// Once Disconnect() has settled, neither a full reqData(true) nor a partial reqData(false) may put
// any request on the wire.
TEST_F(DetailCentreTest, NothingIsAskedWhileTheConnectionIsDown) {
    readyWithoutAccount();
    auto centre = open("SH600000");
    db->Disconnect();
    settle();
    quotes.clearReceived();
    centre->reqData(true);
    centre->reqData(false);
    settle();
    EXPECT_TRUE(types().empty());
}

// reqCurKLine(true, 200) plus a comparison leaves 400 day candles after settle. The checks then
// split on StockDetailData::RefreshAge: data younger than it is not asked for again, and data past
// it is.
TEST_F(DetailCentreTest, FiveSecondRulesForCandlesAndMinutes) {
    readyWithoutAccount();
    screen->kline = true;
    screen->trend = true;
    auto centre = open("SH600000");
    centre->reqData(true);
    settle();
    ASSERT_TRUE(centre->reqCurKLine(true, 200));
    ASSERT_TRUE(centre->AddStocks_AddCode("SZ000002"));
    settle();
    ASSERT_EQ(centre->getCurKList(7)->size(), 400u);
    // The day's minutes came bit-coded and were expanded whole.
    ASSERT_TRUE(centre->minlineLib()->getMinLineRspArray("SH600000"));
    EXPECT_EQ(centre->minlineLib()->getMinLineRspArray("SH600000")->size(), 241u);

    quotes.clearReceived();
    // False means the shown code's day candles were not asked for again; the comparison code is
    // still topped up, as the check below shows.
    EXPECT_FALSE(centre->reqKLineIfNoDataOrOverTime(7));
    centre->reqMinLineIfNoDataOrOverTime();
    settle();
    // Within 5 s only the comparison is topped up to the first candle shown.
    EXPECT_EQ(candleCodes(), std::vector<std::string>{"SZ000002"});
    EXPECT_EQ(quotes.receivedCount(2942), 0u);

    // Moving the clock one step past RefreshAge makes both candles and minutes stale. The same two
    // calls now ask for the shown code's candles and send at least one 2942.
    advance(StockDetailData::RefreshAge + 1);
    quotes.clearReceived();
    EXPECT_TRUE(centre->reqKLineIfNoDataOrOverTime(7));
    centre->reqMinLineIfNoDataOrOverTime();
    settle();
    std::vector<std::string> codes = candleCodes();
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), "SH600000") != codes.end());
    EXPECT_GE(quotes.receivedCount(2942), 1u);
}

// The first centre asks for type 2966 once. A second centre on the same code sends no 2966, yet
// still sees both events, because it reads them from the day's cache.
TEST_F(DetailCentreTest, ExrightEventsComeFromTodaysCacheWithoutARequest) {
    readyWithoutAccount();
    auto first = open("SH600000");
    first->reqData(true);
    settle();
    EXPECT_EQ(quotes.receivedCount(2966), 1u);
    ASSERT_TRUE(first->existExrightInfo());

    auto second = open("SH600000");
    quotes.clearReceived();
    second->reqData(true);
    settle();
    EXPECT_EQ(quotes.receivedCount(2966), 0u);
    EXPECT_TRUE(second->existExrightInfo());
    EXPECT_EQ(second->getExrightList()->size(), 2u);

    // Only Shanghai and Shenzhen stocks have events to ask for.
    auto index = open("SZ399001");
    quotes.clearReceived();
    index->reqData(true);
    settle();
    EXPECT_EQ(quotes.receivedCount(2966), 0u);
}

// The close of the computed week dated `time`.
int weekClose(const StockFunc::ObjectList &weeks, int time) {
    // Matches the week by its time field. A miss records a failure and returns 0, so the test goes
    // on and its later checks fail as well.
    for (const auto &item : weeks)
        if (auto week = std::dynamic_pointer_cast<KLineItem>(item); week && week->time == time)
            return week->closeprice;
    ADD_FAILURE() << "no week " << time;
    return 0;
}

// With exright on a week chart, calcOnChangeExright(type, base date, 8) rebuilds the weeks from
// adjusted days and returns the same list getCurKList(8) serves.
TEST_F(DetailCentreTest, ChangingTheAdjustmentOnAWeekChartRebuildsWeeksFromAdjustedDays) {
    readyWithoutAccount();
    screen->kline = true;
    screen->ktype = 8;
    screen->exright = true;
    auto centre = open("SH600000");
    centre->reqData(true);
    // runUntil keeps the simulation going until at least 1000 day candles are held.
    ASSERT_TRUE(runUntil([&] {
        auto days = centre->getDayKList();
        return days && days->size() >= 1000;
    }));
    ASSERT_TRUE(centre->AddStocks_AddCode("SZ000002"));
    settle();
    ASSERT_TRUE(centre->existExrightInfo());
    // The quotes date is the base date passed for the forward adjustment below.
    const int date = db->IO_NetDataCenter()->IO_QuotesDate;

    StockFunc::ObjectList *weeks = centre->calcOnChangeExright(1, date, 8);
    ASSERT_TRUE(weeks);
    EXPECT_EQ(weeks, centre->getCurKList(8));
    // The week before the 10-for-10 bonus of 2011-06-03 (and the later 0.50 dividend).
    const int forward = weekClose(*weeks, 20110527);
    auto newest = std::dynamic_pointer_cast<KLineItem>(weeks->back());
    auto info = std::dynamic_pointer_cast<AddStockKLines>(newest->addStockInfo);
    ASSERT_TRUE(info && info->items.count("SZ000002"));
    // The comparison candle attached to the newest week must fall in the same week period as that
    // week, even where their dates differ.
    EXPECT_EQ(TimeFunc::getWhichPeriod(8, info->items["SZ000002"]->time),
              TimeFunc::getWhichPeriod(8, newest->time));

    weeks = centre->calcOnChangeExright(0, 0, 8);
    ASSERT_TRUE(weeks);
    const int unadjusted = weekClose(*weeks, 20110527);
    // Forward adjustment takes off the dividend of 50 and then halves for the bonus, so the raw
    // close is about 2 × (forward + 50). The tolerance of 2 absorbs rounding in the adjusted
    // close.
    EXPECT_NEAR(unadjusted, 2 * (forward + 50), 2);
    newest = std::dynamic_pointer_cast<KLineItem>(weeks->back());
    EXPECT_TRUE(newest->addStockInfo) << "comparisons are aligned again on the rebuilt weeks";
}

// A month chart outside ex-rights mode: an index's or a board's months are built from its days, as
// the server's 32-bit month fields cannot hold their totals; a stock's months are the server's.
TEST_F(DetailCentreTest, AMonthChartOfAnIndexOrABoardAsksForDays) {
    struct Case {
        const char *code;
        int period;
    };
    const Case cases[] = {{"SH000001", 7}, {"BI000101", 7}, {"SH600000", 9}};
    readyWithoutAccount();
    screen->kline = true;
    screen->ktype = 9;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        auto centre = open(c.code);
        quotes.clearReceived();
        centre->reqData(true);
        settle();
        // The set must hold exactly one period per code: 7 for the index and the board, 9 for the
        // stock.
        EXPECT_EQ(candlePeriods(c.code), std::set<int>{c.period});
    }
}

// Comparison slots take colours 1, 2 and 3 in order. A fourth code, the shown code, a bare market
// prefix and a repeat are all refused, and DelAll returns false when nothing is left to delete.
TEST_F(DetailCentreTest, ComparisonColoursAndRefusals) {
    readyWithoutAccount();
    auto centre = open("SH600000");
    std::vector<int> colours;
    for (const char *code : {"SZ000002", "SH600016", "SH600036"}) {
        ASSERT_TRUE(centre->AddStocks_AddCode(code));
        colours.push_back(int(centre->AddStocks_GetDictByCode(code)->get("colorID").intValue()));
    }
    EXPECT_EQ(colours, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(centre->AddStocks_AddCode("SH601398")) << "a fourth";
    EXPECT_TRUE(centre->AddStocks_DelAll());
    EXPECT_FALSE(centre->AddStocks_DelAll());
    EXPECT_FALSE(centre->AddStocks_AddCode("SH600000")) << "the shown one";
    EXPECT_FALSE(centre->AddStocks_AddCode("SH")) << "invalid";
    // After DelAll, colours are handed out from 1 again, as the check two lines below shows.
    ASSERT_TRUE(centre->AddStocks_AddCode("SH601398"));
    EXPECT_FALSE(centre->AddStocks_AddCode("SH601398")) << "duplicate";
    EXPECT_EQ(centre->AddStocks_GetDictByCode("SH601398")->get("colorID").intValue(), 1);
    // The comparison's basic info arrives only with the server's reply, so settle() runs before
    // its name is read.
    settle();
    auto basicInf = centre->AddStocks_GetDictByCode("SH601398")->get("basicInf").objectAs<StockBasicInf>();
    EXPECT_EQ(basicInf->name, "工商银行");
}

// Each centre carries its own observerName, and the fixture's seen map collects reply codes per
// observer. Each centre must see replies for its own code only.
TEST_F(DetailCentreTest, TwoLiveCentresEachSeeOnlyTheirOwnReplies) {
    readyWithoutAccount();
    auto a = open("SH600000");
    auto b = open("SZ000002");
    ASSERT_NE(a->observerName(), b->observerName());
    seen[a->observerName()] = {};
    seen[b->observerName()] = {};
    a->reqData(false);
    b->reqData(false);
    settle();
    const Replies &ra = seen[a->observerName()], &rb = seen[b->observerName()];
    ASSERT_FALSE(ra.codes.empty());
    ASSERT_FALSE(rb.codes.empty());
    for (const std::string &code : ra.codes)
        EXPECT_EQ(code, "SH600000");
    for (const std::string &code : rb.codes)
        EXPECT_EQ(code, "SZ000002");

    // A new security withdraws what was still queued for the old one.
    seen[a->observerName()] = {};
    // StartRequest on a new code right after reqData(false), before settle(), must withdraw the
    // queued requests, so no reply for the old code reaches the observer.
    a->reqData(false);
    a->StartRequest("SH600016");
    settle();
    for (const std::string &code : seen[a->observerName()].codes)
        EXPECT_NE(code, "SH600000");
}

} // namespace
} // namespace detailcentre
