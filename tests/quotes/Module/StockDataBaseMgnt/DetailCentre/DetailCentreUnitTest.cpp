/*
 * Tests StockDetailData parts without a server. A RecordingCoordinator installed as the
 * NetDataCenter's delegate captures every request record instead of sending it, and
 * DetailCentreParts builds a fresh centre on SH600000 for each test. Tests fill kline packs and
 * request-position items directly and call one centre method. They then read back the recorded
 * request types, the item's pos, count and direction, adjusted closes and flags, and the
 * comparison candle paired onto each shown candle.
 */
#include "DetailCentreFixture.h"

#include "DataBase/NetData/Level2BSItem.h"
#include "DataBase/NetData/NewExrightItem.h"

namespace detailcentre {
namespace {

// Keeps the request records the message layer hands over.
class RecordingCoordinator : public base::Object, public NetDataCenterDelegate {
public:
    // Stores a copy of each record and returns an empty Opt; nothing is sent anywhere.
    base::Opt<void> MakeRequestGroup(const QuoteRequestRecord &record) override {
        records.push_back(record);
        return {};
    }
    std::vector<int> types() const {
        std::vector<int> out;
        for (const auto &record : records)
            out.push_back(record.reqType);
        return out;
    }
    std::vector<QuoteRequestRecord> records;
};

// Builds a flat candle with all four prices equal and volume 100. backupPrices() is called after
// the prices are set, so it keeps those values.
base::Ref<KLineItem> candle(int time, int price = 1000) {
    auto c = base::make<KLineItem>();
    c->time = time;
    c->openprice = c->highprice = c->lowprice = c->closeprice = price;
    c->vol = 100;
    c->backupPrices();
    return c;
}

StockFunc::ObjectList candles(std::initializer_list<int> times) {
    StockFunc::ObjectList list;
    for (int time : times)
        list.push_back(candle(time));
    return list;
}

// A centre on a message layer of its own whose requests are only recorded.
class DetailCentreParts : public ::testing::Test {
protected:
    // Removes the data folder under documents first, so no cache from an earlier run feeds the
    // centre. It then installs the recording coordinator as the center's delegate and starts the
    // centre on Code.
    void SetUp() override {
        base::FileManager::remove(base::Paths::join(base::Paths::documents(), "data"));
        center = NetDataCenter::create();
        center->theDelegate = coordinator;
        centre = base::make<StockDetailData>(center);
        centre->setDelegate(screen);
        centre->StartRequest(Code);
    }
    // Replaces the rows of the code's day pack (period 7), creating the pack if absent, and
    // returns the pack for identity checks.
    base::Ref<KLinePack> dayPack(StockFunc::ObjectList list, const std::string &code = Code) {
        auto pack = centre->klineLib()->getKLinePackWithCreate(code, 7);
        pack->rspArray = std::move(list);
        return pack;
    }

    static constexpr const char *Code = "SH600000";
    base::Ref<RecordingCoordinator> coordinator = base::make<RecordingCoordinator>();
    base::Ref<NetDataCenter> center;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    base::Ref<StockDetailData> centre;
};

// Each row sets rights, chart period, held series rows and where the display and the shown candles
// begin; pos is the expected request start, or empty when nothing may go out. Across rows two to
// four, a request goes out only when both the display start and the first shown candle lie before
// the first held row, and pos is then that row's date. With no rows held, pos is 0.
TEST_F(DetailCentreParts, LevelTwoDaySeriesAskOnlyForWhatIsNotCovered) {
    struct Case {
        const char *name;
        bool level2;
        int ktype;
        int type;
        std::vector<int> seriesDates; // rows held, oldest first
        int displayFirst;
        int shownFirst;
        std::optional<int32_t> pos; // nothing: no request
    };
    const Case cases[] = {
        {"buy/sell points from the start", true, 7, 2933, {}, 20120105, 20120102, 0},
        {"series reaching back over what is shown",
         true,
         7,
         2918,
         {20120103},
         20120105,
         20120102,
         std::nullopt},
        {"series reaching back over the shown candles",
         true,
         7,
         2918,
         {20120103},
         20111201,
         20120104,
         std::nullopt},
        {"older days asked before the first held", true, 7, 2918, {20120103}, 20111201, 20111201, 20120103},
        {"without level-2 rights", false, 7, 2918, {}, 20120105, 20120102, std::nullopt},
        {"not a day chart", true, 8, 2918, {}, 20120105, 20120102, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        coordinator->records.clear();
        centre->StartRequest(Code);
        centre->setCanShowLevel2(c.level2);
        screen->ktype = c.ktype;
        auto days = dayPack(candles({c.shownFirst, 20120106}));
        auto item = centre->stockDetailLib()->getRequestPosItem(c.type);
        for (int date : c.seriesDates) {
            auto row = base::make<DD_Item>();
            row->date = date;
            item->rspArray.push_back(row);
        }
        centre->reqKLineLevel2TechIndex(c.type, c.displayFirst);
        if (!c.pos) {
            EXPECT_TRUE(coordinator->records.empty());
            continue;
        }
        ASSERT_EQ(coordinator->types(), std::vector<int>{c.type});
        // Every request made here asks for 200 rows with isForwardReq set.
        EXPECT_EQ(item->pos, *c.pos);
        EXPECT_EQ(item->reqCount, 200);
        EXPECT_TRUE(item->isForwardReq);
        if (c.type == 2933) {
            EXPECT_EQ(item->obj, days) << "the points attach to the day candles";
        }
        // A second call while the first is still outstanding must add no record.
        centre->reqKLineLevel2TechIndex(c.type, c.displayFirst);
        EXPECT_EQ(coordinator->records.size(), 1u) << "busy";
    }
    centre->setCanShowLevel2(true);
    screen->ktype = 7;
    coordinator->records.clear();
    // The timer path asks for the newest row only: pos 0, a count of 1, not forward.
    centre->reqKLineLevel2TechIndexOnTimer(2919);
    auto item = centre->stockDetailLib()->getRequestPosItem(2919);
    ASSERT_EQ(coordinator->types(), std::vector<int>{2919});
    EXPECT_EQ(item->pos, 0);
    EXPECT_EQ(item->reqCount, 1);
    EXPECT_FALSE(item->isForwardReq);
}

TEST_F(DetailCentreParts, PopUpSecurityAndOpenFundCandles) {
    // A pop-up security sends its detail requests and then its candle requests, in the listed
    // order. The first record carries the pop-up's basic-info object as rspInfo and request number
    // 0.
    centre->reqPopStockDetailView("SZ000002", true);
    centre->reqPopStockKLine("SZ000002");
    EXPECT_EQ(coordinator->types(), (std::vector<int>{2939, 2940, 2915, 2942, 2944}));
    EXPECT_EQ(coordinator->records[0].reqParams->object("rspInfo"), centre->popStockBasicInf());
    EXPECT_EQ(coordinator->records[0].reqParams->get("stockDetailReqNo").intValue(), 0);

    // Switching to an open fund makes the day candle list the rows of type 2311 and drops the
    // stock's request items.
    centre->StartRequest("OF110022");
    auto rows = centre->stockDetailLib()->getStockRspArray(2311);
    ASSERT_TRUE(rows);
    EXPECT_EQ(centre->getCurKList(7), rows);
    EXPECT_FALSE(centre->stockDetailLib()->getRequestPosItem(2970)) << "the stock's items went with it";
}

// Candles a refresh places behind those held, two once the server's day has turned, are marked and
// adjusted as choosing the adjustment afresh would: each one, not only the newest.
TEST_F(DetailCentreParts, CandleRepliesAreMarkedAndAdjustedWhereverTheyArePlaced) {
    // Two events each give 10000. The expected closes show that each event halves earlier prices
    // under forward adjustment and doubles later ones under backward adjustment.
    auto events = centre->getExrightList();
    ASSERT_TRUE(events);
    for (int date : {20120605, 20120611}) {
        auto bonus = base::make<NewExrightItem>();
        bonus->date = date;
        bonus->give = 10000;
        events->push_back(bonus);
    }
    struct Case {
        const char *name;
        int type, base;
        std::vector<int> closes, flags;
    };
    // All raw closes are 1000. Type 1, on a base date between the events, halves only the two
    // candles before the first event and leaves the second event unapplied. Type 2 doubles from
    // each event on, giving 1000, 2000, then 4000.
    const Case cases[] = {
        // The second bonus comes after the server date the choice was made on.
        {"前复权", 1, 20120608, {500, 500, 1000, 1000, 1000, 1000}, {0, 0, 2, 0, 1, 0}},
        {"后复权", 2, 19900101, {1000, 1000, 2000, 2000, 4000, 4000}, {0, 0, 3, 0, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass is a real forward request, as when the adjustment is chosen. The second
        // pass appends two newer candles and marks the reply as not forward.
        auto pack = dayPack(candles({20120601, 20120604, 20120605, 20120606}));
        pack->isRealForwardReq = true;
        centre->calcExrightOnRspKLine(pack, c.type, c.base);
        EXPECT_EQ(pack->dataExrightType, c.type);
        pack->rspArray.push_back(candle(20120611));
        pack->rspArray.push_back(candle(20120612));
        pack->isRealForwardReq = false;
        centre->calcExrightOnRspKLine(pack, c.type, c.base);
        std::vector<int> closes, flags;
        for (const auto &item : pack->rspArray) {
            closes.push_back(dynamic_cast<KLineItem &>(*item).closeprice);
            flags.push_back(dynamic_cast<KLineItem &>(*item).exrightFlag);
        }
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(flags, c.flags);
    }
}

// The comparison lacks the shown series' first and fourth days, so those shown candles stay
// unpaired, and its own third day has no shown partner. Every other candle pairs by equal time.
TEST_F(DetailCentreParts, ComparisonCandlesAlignByTimeAndByPeriod) {
    ASSERT_TRUE(centre->AddStocks_AddCode("SZ000002"));
    auto shown = dayPack(candles({20120102, 20120103, 20120104, 20120106, 20120109}));
    auto other = dayPack(candles({20120103, 20120104, 20120105, 20120109}), "SZ000002");
    auto partner = [&](size_t i) -> int {
        auto info = std::dynamic_pointer_cast<AddStockKLines>(
            dynamic_cast<KLineItem &>(*shown->rspArray[i]).addStockInfo);
        if (!info || !info->items.count("SZ000002"))
            return 0;
        return info->items["SZ000002"]->time;
    };
    centre->calcAddKLine("SZ000002", &other->rspArray, 7);
    EXPECT_EQ(partner(4), 20120109);
    EXPECT_EQ(partner(3), 0);
    EXPECT_EQ(partner(2), 20120104);
    EXPECT_EQ(partner(1), 20120103);
    EXPECT_EQ(partner(0), 0);
    // Both walk positions are stored as 4, under keys suffixed with the period; the incremental
    // call below then walks only the appended candle.
    base::Dict *entry = centre->AddStocks_GetDictByCode("SZ000002");
    EXPECT_EQ(entry->get("CurStockCalcPos-7").intValue(), 4);
    EXPECT_EQ(entry->get("AddStockCalcPos-7").intValue(), 4);

    // A new newest candle on both sides: only it is walked.
    shown->rspArray.push_back(candle(20120110));
    other->rspArray.push_back(candle(20120110));
    centre->AddStocks_CalcAddKLine("SZ000002", &other->rspArray, 7, false);
    EXPECT_EQ(partner(5), 20120110);

    // Week candles pair by period: a week that ended on a Thursday holiday still meets its Friday.
    screen->ktype = 8;
    auto weeks = centre->klineLib()->getKLinePackWithCreate(Code, 8);
    weeks->rspArray = candles({20121228, 20130104});
    auto otherWeeks = centre->klineLib()->getKLinePackWithCreate("SZ000002", 8);
    otherWeeks->rspArray = candles({20121227, 20130103});
    centre->AddStocks_CalcAllAddKLines(8, true);
    auto info = std::dynamic_pointer_cast<AddStockKLines>(
        dynamic_cast<KLineItem &>(*weeks->rspArray[1]).addStockInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->items["SZ000002"]->time, 20130103);
}

// checkOrReqCurDayKLine returns whether it asked for days and sets enough when the held days cover
// the chart. With no server weeks it asks for nothing. With weeks held, it asks for days back to
// the first week's Monday and to be notified once all have arrived.
TEST_F(DetailCentreParts, DayCandlesForWeekAndMonthCharts) {
    bool enough = true;
    EXPECT_FALSE(centre->checkOrReqCurDayKLine(7, enough));
    EXPECT_FALSE(enough);
    EXPECT_FALSE(centre->checkOrReqCurDayKLine(8, enough)) << "no server weeks to start from";

    auto weeks = centre->klineLib()->getKLinePackWithCreate(Code, 8);
    weeks->rspArray = candles({20121130, 20121207});
    EXPECT_TRUE(centre->checkOrReqCurDayKLine(8, enough));
    EXPECT_FALSE(enough);
    auto days = centre->klineLib()->getKLinePack(Code, 7);
    ASSERT_TRUE(days);
    EXPECT_EQ(days->reqForwardToDate, 20121126) << "the Monday of the first week";
    EXPECT_TRUE(days->notifyOnGetAllData);

    // Marking the pack idle and computing weeks from the held days lets the next check find enough
    // days and ask for nothing.
    days->isIdle = true;
    // The week before is left out: its first days may be missing.
    days->rspArray = candles({20121130, 20121203, 20121207});
    ASSERT_TRUE(centre->klineLib()->calcMultiDayKData(Code, 8, false));
    EXPECT_FALSE(centre->checkOrReqCurDayKLine(8, enough));
    EXPECT_TRUE(enough);
}

} // namespace
} // namespace detailcentre
