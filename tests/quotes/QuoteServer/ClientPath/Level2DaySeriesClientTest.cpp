// The candle chart's level-2 day series as the application reads them: the loopback quote server's
// replies parsed by the client's own readers after a level-2 login, so that the rows the server
// writes and the rows the client reads cannot part. Each row must belong to its candle and say what
// its pane says of it.
#include "CoordinatorFixture.h"

#include "DataBase/NetData/KLineItem.h"
#include "DataBase/NetData/Level2BSItem.h"
#include "Module/StockDataBaseMgnt/StockDetailData.h"
#include "loopback/market/QuoteRow.h"

#include <set>
#include <tuple>

namespace {

using peers::MarketFixture;

constexpr int Minute = 75;
constexpr int BSPoints = 2933, MainFunds = 2928, DDX = 2918;
// The 量比 of a past day reads its five days before.
constexpr size_t VolumeDays = 5;

class DayChart : public StockDetailDataDelegate {
public:
    base::Opt<bool> isKLineViewVisible() override { return true; }
    base::Opt<int> getKType() override { return KLineNetData::DayPeriod; }
};

class Level2DaySeriesClientTest : public coordinator::CoordinatorTest {
protected:
    Level2DaySeriesClientTest() : CoordinatorTest(MarketFixture::whole()) {
        base::FileManager::remove(documentsFile("data"));
        quotes.setMarketMinute(Minute);
        DataBase::setSharedDataBase(db);
    }
    ~Level2DaySeriesClientTest() override { DataBase::setSharedDataBase(nullptr); }
    void SetUp() override {
        quotes.addAccount("l2", "pw", peers::QuoteServer::Level2Right);
        loginWithAccount("l2", "pw");
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(statuses.back(), DataBase::LoginFinished);
        settle();
    }

    // A detail centre showing `code` on its day chart with the level-2 panes, its candles in.
    base::Ref<StockDetailData> open(const std::string &code) {
        auto centre = base::make<StockDetailData>();
        centre->setDelegate(chart);
        centre->StartRequest(code);
        centre->reqData(true);
        settle();
        centre->stockDetailLib()->setIO_isGetBasicInf(true);
        centre->setCanShowLevel2(true);
        centre->reqData(true);
        settle();
        return centre;
    }
    static std::vector<base::Ref<KLineItem>> candlesOf(StockDetailData &centre, const std::string &code) {
        std::vector<base::Ref<KLineItem>> candles;
        if (auto pack = centre.klineLib()->getKLinePack(code, KLineNetData::DayPeriod))
            for (const auto &item : pack->rspArray)
                candles.push_back(std::static_pointer_cast<KLineItem>(item));
        return candles;
    }
    // A level-2 day series over the candles shown.
    std::vector<base::Ref<DD_Item>> series(StockDetailData &centre, int type, int32_t shownFrom) {
        centre.reqKLineLevel2TechIndex(type, shownFrom);
        settle();
        std::vector<base::Ref<DD_Item>> items;
        for (const auto &item : *centre.stockDetailLib()->getStockRspArray(type))
            items.push_back(std::static_pointer_cast<DD_Item>(item));
        return items;
    }

    std::shared_ptr<DayChart> chart = std::make_shared<DayChart>();
};

// Every candle gets the row of its own day: the flags among the pane's, each level within the limits
// the day's close sets for the next day, and the levels of a day say what the next day's close
// brings (a close past the level the state reads turns it, a B or S point; any other keeps it), so a
// row read against the wrong candle breaks the chain. The energy level is the day's 量比; the newest
// row reads the same again on the refresh.
TEST_F(Level2DaySeriesClientTest, EveryCandlesBuySellPointIsItsDaysAndItsLevelsTheNextDaysTurns) {
    for (const char *code : {"SH600000", "SH600519"}) {
        SCOPED_TRACE(code);
        base::Ref<StockDetailData> centre = open(code);
        std::vector<base::Ref<KLineItem>> candles = candlesOf(*centre, code);
        ASSERT_EQ(candles.size(), size_t(StockDetailData::ReqCandleCount));
        centre->reqKLineLevel2TechIndex(BSPoints, candles.front()->time);
        settle();

        std::set<int> states;
        int turns = 0;
        for (size_t i = 0; i < candles.size(); ++i) {
            const KLineItem &candle = *candles[i];
            SCOPED_TRACE(candle.time);
            ASSERT_TRUE(candle.bsItem);
            const Level2BSItem &point = *candle.bsItem;
            EXPECT_EQ(point.tag & ~7, 0) << "flags beyond the three the pane reads";
            MarketFixture::PriceLimits next = MarketFixture::limitsOf(candle.closeprice);
            for (int32_t level : {point.udd, point.upp, point.ls, point.hs}) {
                EXPECT_GE(level, next.down);
                EXPECT_LE(level, next.up);
            }
            EXPECT_GT(point.d3, 0);
            if (i >= VolumeDays && i + 1 < candles.size()) {
                double before = 0;
                for (size_t j = i - VolumeDays; j < i; ++j)
                    before += double(candles[j]->vol);
                EXPECT_NEAR(point.d3, 100.0 * double(candle.vol) * VolumeDays / before, 0.51) << "量比";
            }
            states.insert(point.p1 * 2 + point.s1);
            turns += point.bs;
            if (i == 0)
                continue;
            const Level2BSItem &before = *candles[i - 1]->bsItem;
            bool turned = before.p1 ? candle.closeprice < before.udd : candle.closeprice > before.upp;
            EXPECT_EQ(point.bs, turned)
                << (before.p1 ? "明收 < " : "明收 > ") << (before.p1 ? before.udd : before.upp) << " at "
                << candle.closeprice;
            EXPECT_EQ(point.p1, turned ? !before.p1 : before.p1);
            bool shortTurned = before.s1 ? candle.closeprice < before.ls : candle.closeprice > before.hs;
            EXPECT_EQ(point.s1, shortTurned ? !before.s1 : before.s1);
        }
        EXPECT_EQ(states.size(), 4u) << "holding or not, up or down: each over 200 days";
        EXPECT_GT(turns, 1);

        base::Ref<Level2BSItem> newest = candles.back()->bsItem;
        EXPECT_EQ(newest->d3, peers::QuoteRow::of(quotes.market(), *quotes.market().find(code)).liangbi)
            << "today's energy is its 量比 so far";
        centre->reqKLineLevel2TechIndexOnTimer(BSPoints);
        settle();
        ASSERT_NE(candles.back()->bsItem, newest) << "the refresh brings the newest day again";
        const Level2BSItem &again = *candles.back()->bsItem;
        EXPECT_EQ(std::tie(again.tag, again.udd, again.upp, again.ls, again.hs, again.d3),
                  std::tie(newest->tag, newest->udd, newest->upp, newest->ls, newest->hs, newest->d3));
    }
}

// 主力资金 has a row for each candle's day, standing above its middle of 50 on the days the big orders
// bought more than they sold (DDX above 0) and below on those they sold more, never further from 50
// than a net of the whole day's volume.
TEST_F(Level2DaySeriesClientTest, MainFundsFollowTheDaysBigOrdersAsDDXDoes) {
    for (const char *code : {"SH600000", "SH600519"}) {
        SCOPED_TRACE(code);
        base::Ref<StockDetailData> centre = open(code);
        std::vector<base::Ref<KLineItem>> candles = candlesOf(*centre, code);
        ASSERT_FALSE(candles.empty());
        std::vector<base::Ref<DD_Item>> funds = series(*centre, MainFunds, candles.front()->time);
        std::vector<base::Ref<DD_Item>> ddx = series(*centre, DDX, candles.front()->time);
        ASSERT_EQ(funds.size(), candles.size());
        ASSERT_EQ(ddx.size(), candles.size());
        int above = 0, below = 0;
        for (size_t i = 0; i < candles.size(); ++i) {
            SCOPED_TRACE(candles[i]->time);
            EXPECT_EQ(funds[i]->date, candles[i]->time);
            EXPECT_EQ(ddx[i]->date, candles[i]->time);
            float value = funds[i]->value;
            EXPECT_GE(value, -50.0f);
            EXPECT_LE(value, 150.0f);
            if (ddx[i]->value > 0) {
                EXPECT_GT(value, 50.0f);
            } else if (ddx[i]->value < 0) {
                EXPECT_LT(value, 50.0f);
            }
            above += value > 50.0f;
            below += value < 50.0f;
        }
        EXPECT_GT(above, 0);
        EXPECT_GT(below, 0);
    }
}

} // namespace
