/*
 * Exercises the candle library through the requesters fixture. The tests cover reading cached
 * history and asking only for what the cache lacks, how many candles each kind of request asks the
 * server for, chained batches, refusals, delivery on a later pass, saving on release, and weeks
 * computed from days. Sent asks are read back with lastAsk and answered through answerLast.
 * Deliveries to the requester are checked only after nextPass, since the request calls themselves
 * deliver nothing.
 */
#include "RequestersFixture.h"

#include "DataBase/MarketTimes/MarketTimes.h"

namespace requesters {
namespace {

constexpr const char *Code = "SH600000";

class KLineRequests : public RequestersTest {
protected:
    // Wraps the fixture's requester as a delegate reference. DeliveriesGoToLiveRequestersOnly
    // resets it to show a dropped requester.
    QuoteRequester me() const { return base::Ref<DataPoolDelegate>(requester); }
    // Writes count trading days ending on lastDay to the local cache as ktype 7. first is stored
    // with them and read back by readKLine.
    void cacheDays(int lastDay, int count, bool first = false) {
        ASSERT_TRUE(LocalFileFunc::saveKLine(Code, 7, candlesAt(tradingDaysEndingOn(lastDay, count)), first));
    }
};

TEST_F(KLineRequests, CachedHistoryIsReadAndOnlyTheDaysSinceAreAsked) {
    // Friday 2012-03-02 is the last cached day; the server date is Monday 2012-03-05.
    cacheDays(20120302, 500);
    // Of the 500 cached days, 200 are taken into the pack. Only a short refresh from position 0
    // goes to the server instead of the whole history.
    ASSERT_TRUE(klines->reqKLine(me(), Code, 7, true, 200, false));
    auto pack = klines->getKLinePack(Code, 7);
    EXPECT_EQ(pack->rspArray.size(), 200u);
    EXPECT_EQ(pack->existLocalData, 1);
    ASSERT_EQ(coordinator->records.size(), 1u);
    CandleAsk ask = lastAsk();
    EXPECT_EQ(ask.pos, 0);
    EXPECT_EQ(ask.count, 3 + 1);
    EXPECT_TRUE(pack->isRealForwardReq);
    // While that refresh is unanswered, a pass delivers nothing, though the pack already holds 200
    // candles.
    nextPass();
    EXPECT_TRUE(requester->types.empty());
}

TEST_F(KLineRequests, OlderCachedCandlesArriveOnTheNextPassThenTheServerIsAsked) {
    cacheDays(20120302, 320);
    ASSERT_TRUE(klines->reqKLine(me(), Code, 7, true, 200, false));
    // The reply's first day is already held, so only one candle is added: 201.
    answerLast(candleReply({20120302, 20120305}));
    auto pack = klines->getKLinePack(Code, 7);
    ASSERT_EQ(pack->rspArray.size(), 201u);

    // The second request takes the remaining 120 cached days into the pack at once. It also asks
    // the server for 200 more, starting at the oldest cached day.
    ASSERT_TRUE(klines->reqKLine(me(), Code, 7, true, 200, false));
    EXPECT_EQ(pack->rspArray.size(), 321u);
    EXPECT_TRUE(requester->types.empty()) << "never inside the request call";
    CandleAsk ask = lastAsk();
    EXPECT_EQ(ask.pos, tradingDaysEndingOn(20120302, 320).front());
    EXPECT_EQ(ask.count, 200);
    nextPass();
    // The delivery, type 2944 with the pack and isForwardReq set, comes only on the pass.
    ASSERT_EQ(requester->types, std::vector<int32_t>{2944});
    EXPECT_EQ(requester->replies[0]->object("pack"), pack);
    EXPECT_TRUE(requester->replies[0]->get("isForwardReq").boolValue());
}

TEST_F(KLineRequests, CountBatchGoesInRequestsOfTwoHundredAndStopsAtTheOldest) {
    // A batch of 1000 from position 0 goes out in asks of 200. Each reply lowers reqForwardCount
    // by what it brought: 1000 - 200 = 800.
    ASSERT_TRUE(klines->reqKLineForwardBatch(me(), Code, 7, 0, 1000, true));
    std::vector<int> days = tradingDaysEndingOn(20120302, 550);
    auto pack = klines->getKLinePack(Code, 7);
    std::vector<CandleAsk> asks{lastAsk()};
    answerLast(candleReply({days.end() - 200, days.end()}));
    EXPECT_EQ(pack->reqForwardCount, 800);
    asks.push_back(lastAsk());
    answerLast(candleReply({days.end() - 400, days.end() - 200}));
    asks.push_back(lastAsk());
    // The server has only 150 more: the oldest candle is reached and the chain ends.
    answerLast(candleReply({days.begin(), days.begin() + 150}));
    ASSERT_EQ(coordinator->records.size(), 3u);
    EXPECT_TRUE(pack->isGetFirstKLine);
    EXPECT_EQ(pack->rspArray.size(), 550u);
    EXPECT_EQ(asks[0].pos, 0);
    // Each ask starts at the oldest candle held so far: days[350] after the newest 200 of the 550,
    // then days[150].
    EXPECT_EQ(asks[1].pos, days[350]);
    EXPECT_EQ(asks[2].pos, days[150]);
    for (const CandleAsk &ask : asks)
        EXPECT_EQ(ask.count, 200);
    // Only the whole batch is to be shown.
    EXPECT_TRUE(pack->canProcessRsp());
}

// A week or month chart is built from days, so its request asks for ktype 7 in asks of 200 and
// never creates a week or month pack. reqForwardCount is the number of days still wanted. With 450
// days held, the first call asks for 550, which makes 1000 in all.
TEST_F(KLineRequests, WeekAndMonthFromDaysAskForEnoughDays) {
    struct Case {
        const char *name;
        int ktype;
        size_t held;
        bool firstCall;
        int asked;
    };
    const Case cases[] = {
        {"week, nothing held", 8, 0, false, 1000},
        {"month, nothing held", 9, 0, false, 3000},
        {"week, 450 held", 8, 450, true, 550},
        {"week, days held on a later call", 8, 450, false, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh library and empty records for each case, so the asks and packs of one case
        // cannot leak into the next.
        klines = base::make<KLineNetData>(center);
        coordinator->records.clear();
        if (c.held) {
            auto days = klines->getKLinePackWithCreate(Code, 7);
            auto list = candlesAt(tradingDaysEndingOn(20120302, int(c.held)));
            days->rspArray.assign(list.begin(), list.end());
        }
        if (c.held && c.firstCall)
            klines->reqMultiDayKLine(me(), Code, c.ktype, true, true);
        else
            ASSERT_TRUE(klines->reqKLine(me(), Code, c.ktype, true, 200, true));
        auto days = klines->getKLinePack(Code, 7);
        ASSERT_TRUE(days);
        EXPECT_EQ(days->reqForwardCount, c.asked);
        EXPECT_EQ(lastAsk().ktype, 7);
        EXPECT_EQ(lastAsk().count, 200);
        EXPECT_FALSE(klines->getKLinePack(Code, c.ktype));
    }
}

TEST_F(KLineRequests, CachedDaysForAWeekChartRefreshThenTopUp) {
    cacheDays(20120302, 300);
    // A week chart over 300 cached days first sends a refresh for the days pack: position 0, count
    // 4.
    ASSERT_TRUE(klines->reqKLine(me(), Code, 8, true, 200, true));
    auto days = klines->getKLinePack(Code, 7);
    // The days pack's tag changes from the refresh's value to the top-up's once the refresh is
    // answered.
    EXPECT_EQ(days->tag, 70008);
    EXPECT_EQ(lastAsk().pos, 0);
    EXPECT_EQ(lastAsk().count, 4);
    answerLast(candleReply({20120302, 20120305}));
    // After the refresh the days are topped up to five batches' worth: with 201 held, 799 more. The
    // cache still holds 100 older days: they come first, the server is asked for the rest.
    ASSERT_EQ(coordinator->records.size(), 2u);
    EXPECT_EQ(days->rspArray.size(), 301u);
    EXPECT_EQ(days->reqForwardCount, 699);
    EXPECT_EQ(days->tag, 60002);
    EXPECT_EQ(lastAsk().pos, tradingDaysEndingOn(20120302, 300).front());
}

TEST_F(KLineRequests, CoveredDateBatchAnswersFromTheCacheAlone) {
    cacheDays(20120302, 300);
    std::vector<int> days = tradingDaysEndingOn(20120302, 300);
    // The batch from days[100] up to the newest is 200 candles the cache already holds. Nothing is
    // sent, and the candles are delivered on the next pass.
    ASSERT_TRUE(klines->reqKLineForwardBatch(me(), Code, 7, days[100], 0, false));
    EXPECT_TRUE(coordinator->records.empty());
    auto pack = klines->getKLinePack(Code, 7);
    EXPECT_EQ(pack->rspArray.size(), 200u);
    nextPass();
    EXPECT_EQ(requester->types, std::vector<int32_t>{2944});
}

TEST_F(KLineRequests, RefreshCountIsBarsPerDayTimesDaysCappedAtTwoHundred) {
    // A market the session table does not list trades 241 minutes.
    const std::string code = "XX600000";
    ASSERT_EQ(MarketTimes::Instance().getMinCount(code), 241);
    // A candle of the server date, as a packed time: 2012-03-05 09:35.
    const int today = (2012 << 20) | (3 << 16) | (5 << 11) | (9 << 6) | 35;
    const int friday = (2012 << 20) | (3 << 16) | (2 << 11) | (9 << 6) | 35;
    struct Case {
        int ktype, time, count;
    };
    // Each case seeds one candle at the given time into a fresh library and expects a refresh from
    // position 0 with the listed count. The 1-minute type over a 241-minute day hits the cap of
    // 200.
    const Case cases[] = {{1, today, 200},    {2, today, 49},   {3, today, 17},
                          {4, today, 9},      {5, today, 5},    {6, today, 2},
                          {5, friday, 5 * 4}, {7, 20120302, 4}, {9, 20111230, 48 + 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ktype);
        klines = base::make<KLineNetData>(center);
        auto pack = klines->getKLinePackWithCreate(code, c.ktype);
        auto list = candlesAt({c.time});
        pack->rspArray.assign(list.begin(), list.end());
        ASSERT_TRUE(klines->reqLatestKLine(me(), code, c.ktype));
        EXPECT_EQ(lastAsk().pos, 0);
        EXPECT_EQ(lastAsk().count, c.count);
    }
}

TEST_F(KLineRequests, RefusalsSendNothing) {
    // Refused up front: a bare market prefix, ktypes 0 and 10, a negative count, and a batch with
    // neither a start nor a count.
    EXPECT_FALSE(klines->reqKLine(me(), "SH", 7, true, 200, false));
    EXPECT_FALSE(klines->reqKLine(me(), Code, 0, true, 200, false));
    EXPECT_FALSE(klines->reqKLine(me(), Code, 10, true, 200, false));
    EXPECT_FALSE(klines->reqKLine(me(), Code, 7, true, -5, false));
    EXPECT_FALSE(klines->reqKLineForwardBatch(me(), Code, 7, 0, 0, false));
    ASSERT_TRUE(klines->reqKLine(me(), Code, 7, true, 200, false));
    // Once a request is in flight, both kinds of request are refused. The refused batch leaves
    // reqForwardCount at 0.
    EXPECT_FALSE(klines->reqKLine(me(), Code, 7, true, 200, false)) << "busy";
    EXPECT_FALSE(klines->reqKLineForwardBatch(me(), Code, 7, 0, 400, false)) << "busy";
    EXPECT_EQ(klines->getKLinePack(Code, 7)->reqForwardCount, 0) << "a refused batch changes nothing";
    answerLast(candleReply({20120302}));
    // A reply of a single candle marks the oldest as held, after which reqKLine is refused. Only
    // the first request ever went out.
    EXPECT_TRUE(klines->getKLinePack(Code, 7)->isGetFirstKLine);
    EXPECT_FALSE(klines->reqKLine(me(), Code, 7, true, 200, false)) << "holds the oldest";
    EXPECT_EQ(coordinator->records.size(), 1u);
}

TEST_F(KLineRequests, AReconnectAsksAgain) {
    ASSERT_TRUE(klines->reqLatestKLine(me(), Code, 7));
    EXPECT_FALSE(klines->reqLatestKLine(me(), Code, 7));
    // setAllIdle clears the busy state, so the same refresh can be sent again.
    klines->setAllIdle();
    EXPECT_TRUE(klines->reqLatestKLine(me(), Code, 7));
}

TEST_F(KLineRequests, DeliveriesGoToLiveRequestersOnly) {
    auto pack = klines->getKLinePackWithCreate(Code, 7);
    // The delivery is queued, and the requester is dropped before the pass runs it.
    klines->DoNotifyDelegate(me(), pack);
    requester.reset();
    nextPass();

    std::vector<int> posted;
    auto observer = base::make<base::Object>();
    base::NotificationCenter::shared().addObserver(
        observer, "KLineObserver", [&](const base::Notification &n) {
            posted.push_back(int(n.userInfo.get(DataBase::NetDataNotify).intValue()));
        });
    // A requester given as a name is reached by a notification of that name. It is posted only on
    // the next pass and carries 2944 under NetDataNotify.
    klines->DoNotifyDelegate(std::string("KLineObserver"), pack);
    EXPECT_TRUE(posted.empty());
    nextPass();
    EXPECT_EQ(posted, std::vector<int>{2944});
    base::NotificationCenter::shared().removeObserver(observer.get());
}

TEST_F(KLineRequests, CandlesGoBackToTheCacheWhenLetGo) {
    auto pack = klines->getKLinePackWithCreate(Code, 7);
    auto list = candlesAt({20120301, 20120302});
    pack->rspArray.assign(list.begin(), list.end());
    klines->getKLinePackWithCreate("SZ000002", 7);
    // Saving and removing writes the code's candles to the cache and drops its pack. The 2 candles
    // read back come from that write.
    klines->saveAndRemoveKLine(Code);
    EXPECT_FALSE(klines->getKLinePack(Code, 7));
    std::vector<base::Ref<KLineItem>> read;
    char first = 0;
    ASSERT_TRUE(LocalFileFunc::readKLine(Code, 7, read, first));
    EXPECT_EQ(read.size(), 2u);
    // doClose empties the pack list, and writes nothing for a pack with no candles.
    klines->doClose();
    EXPECT_TRUE(klines->m_reqKLineList().empty());
    EXPECT_FALSE(LocalFileFunc::readKLine("SZ000002", 7, read, first)) << "empty packs are not written";
}

// A computed week is the whole of its days: the oldest week held is left out while older days may
// belong to it, and is built whole once they come.
TEST_F(KLineRequests, ComputedWeeksAreWholeOrLeftOut) {
    struct Case {
        const char *name;
        int held;   // days ending on Friday 2012-03-02, from a Thursday for 12
        bool first; // the oldest of the history is held
        int later;  // days held after older ones came; 0: none came
        std::vector<std::pair<int, int64_t>> weeks; // time and volume
    };
    const Case cases[] = {
        {"the oldest week may lack its first days", 12, false, 0, {{20120224, 500}, {20120302, 500}}},
        {"the history's own first week is short",
         12,
         true,
         0,
         {{20120217, 200}, {20120224, 500}, {20120302, 500}}},
        {"every day in one week", 3, false, 0, {}},
        {"older days complete the week left out",
         12,
         false,
         20,
         {{20120217, 500}, {20120224, 500}, {20120302, 500}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        klines = base::make<KLineNetData>(center);
        auto days = klines->getKLinePackWithCreate(Code, 7);
        // held is applied first and then later. Each replaces the whole day list and recomputes
        // the weeks from it; a zero is skipped.
        for (int held : {c.held, c.later}) {
            if (held == 0)
                continue;
            auto list = candlesAt(tradingDaysEndingOn(20120302, held));
            days->rspArray.assign(list.begin(), list.end());
            days->isGetFirstKLine = c.first;
            ASSERT_TRUE(klines->calcMultiDayKData(Code, 8, false));
        }
        std::vector<std::pair<int, int64_t>> weeks;
        // The computed weeks are read under ktype 1008, not under the server's 8.
        for (const auto &item : *klines->getKLineRspArray(Code, 1008))
            weeks.emplace_back(dynamic_cast<KLineItem &>(*item).time, dynamic_cast<KLineItem &>(*item).vol);
        EXPECT_EQ(weeks, c.weeks);
    }
}

TEST_F(KLineRequests, ComputedWeeksTakeWhatTheServerWeeksCarried) {
    auto days = klines->getKLinePackWithCreate(Code, 7);
    // Three weeks of days; the oldest is left out, for older days may belong to it.
    auto list = candlesAt(tradingDaysEndingOn(20120302, 15));
    days->rspArray.assign(list.begin(), list.end());
    days->dataExrightType = 1;
    // A server week for a day the computed weeks will cover, with addStockInfo attached.
    auto server = klines->getKLinePackWithCreate(Code, 8);
    auto week = candlesAt({20120224})[0];
    week->addStockInfo = base::make<base::Object>();
    server->rspArray.push_back(week);
    // Of the three weeks of days only two are computed. The one matching the server week takes its
    // addStockInfo, and the server list is emptied.
    auto *weeks = klines->calcMultiDayKData(Code, 8, false);
    ASSERT_TRUE(weeks);
    ASSERT_EQ(weeks->size(), 2u);
    EXPECT_EQ(dynamic_cast<KLineItem &>(*(*weeks)[0]).addStockInfo, week->addStockInfo);
    EXPECT_TRUE(server->rspArray.empty());
    // The computed pack takes the days pack's dataExrightType. A code with no days pack gets null.
    EXPECT_EQ(klines->getKLinePack(Code, 1008)->dataExrightType, 1);
    EXPECT_FALSE(klines->calcMultiDayKData("SZ000002", 8, false));
}

} // namespace
} // namespace requesters
