// The day's lists of the detail screen across the server's day turn: a client that kept refreshing
// through the close holds, once it knows the new quotes date, what a client started on the new day
// holds.
#include "DetailCentreFixture.h"

#include "DataBase/NetData/IndexGXItem.h"
#include "DataBase/NetData/SeriesNumber.h"
#include "DataBase/NetData/StkMinLineItem.h"

#include <sstream>

namespace detailcentre {
namespace {

using Rows = std::vector<std::string>;

template <class Item, class Render>
Rows rowsOf(const std::vector<base::Ref<base::Object>> *list, Render &&render) {
    Rows rows;
    for (const auto &object : list ? *list : std::vector<base::Ref<base::Object>>{}) {
        auto item = std::dynamic_pointer_cast<Item>(object);
        std::ostringstream out;
        if (item)
            render(out, *item);
        else
            out << "another record";
        rows.push_back(out.str());
    }
    return rows;
}

// The market stands at 14:40 when the screen opens and at 09:49 of the next trading day after the
// turn: the new day has fewer ticks and market big orders than the position the client holds.
class DayListTurnTest : public DetailCentreTest {
protected:
    // A Wednesday and the Thursday after it.
    static constexpr int32_t Today = 20251203, NextDay = 20251204;
    static constexpr int OpenedAt = peers::MarketFixture::CloseMinute - 20, NewDayMinute = 19;
    // Longer than the quotes date's refresh, shorter than the idle time after which a market's
    // big-order list starts over anyway.
    static constexpr double UntilTheDateIsAsked = 31;
    static constexpr int MostRefreshes = 8;

    // A client started now: a new coordinator logged in, and the centre of `code` fed. Level-2 data
    // needs an account whose rights open it.
    StockDetailData &startClient(const std::string &code, bool level2) {
        restart();
        DataBase::setSharedDataBase(db);
        if (level2)
            readyWithAccount();
        else
            readyWithoutAccount();
        base::Ref<StockDetailData> centre = open(code, level2);
        centre->reqData(true);
        settle();
        return *centre;
    }
    // Refreshes until `rows` stop changing, as the screen's refresh tick does.
    void refreshUntilStill(StockDetailData &centre, const std::function<Rows()> &rows) {
        Rows before = rows();
        for (int i = 0; i < MostRefreshes; ++i) {
            centre.reqData(false);
            settle();
            Rows now = rows();
            if (now == before)
                return;
            before = now;
        }
    }
    IndexNetData &indexLib() { return *db->IO_NetDataCenter()->IO_IndexLib; }

    struct Case {
        const char *name;
        const char *code;
        bool level2;
        std::function<Rows(StockDetailData &)> held;
    };
    // Each of the day's lists, as the detail screen holds it.
    std::vector<Case> dayLists() {
        auto ticks = [](StockDetailData &c) {
            return rowsOf<StkStrikeDetailItem>(c.stockDetailLib()->getStockRspArray(2970),
                                               [](std::ostream &out, const StkStrikeDetailItem &t) {
                                                   out << t.pos << '|' << t.time << '|' << t.dealPrice << '|'
                                                       << t.dealVol;
                                               });
        };
        auto stockOrders = [](StockDetailData &c) {
            return rowsOf<StockDDDetailItem>(c.stockDetailLib()->getStockRspArray(2976),
                                             [](std::ostream &out, const StockDDDetailItem &o) {
                                                 out << int(o.type) << '|' << o.time << '|' << o.vol;
                                             });
        };
        auto marketOrders = [this](StockDetailData &) {
            return rowsOf<IndexDDDetailItem>(indexLib().getIndexBigInfoRspArray("SH000001"),
                                             [](std::ostream &out, const IndexDDDetailItem &o) {
                                                 out << o.code << '|' << int(o.type) << '|' << o.time << '|'
                                                     << o.vol;
                                             });
        };
        auto riseFallLine = [this](StockDetailData &) {
            return rowsOf<SeriesNumber>(indexLib().getIndexRiseFallLineRspArray("SH000001"),
                                        [](std::ostream &out, const SeriesNumber &v) { out << v.value; });
        };
        auto minuteDDX = [](StockDetailData &c) {
            return rowsOf<SeriesNumber>(c.stockDetailLib()->getStockRspArray(2922),
                                        [](std::ostream &out, const SeriesNumber &v) { out << v.value; });
        };
        return {
            {"a stock's ticks", "SH600000", false, ticks},
            {"a stock's big orders", "SH600000", false, stockOrders},
            {"an index's big orders", "SH000001", false, marketOrders},
            {"an index's rise/fall line", "SH000001", false, riseFallLine},
            {"a stock's minute DDX", "SH600000", true, minuteDDX},
        };
    }
    // Opens the case's list at 14:40, refreshes it until it holds the day, and turns the market to
    // 09:49 of the next trading day; answers the rows held before the turn.
    Rows openAndTurn(const Case &c, StockDetailData *&kept) {
        screen->trend = c.level2;
        screen->level2Type = c.level2 ? 2922 : -1;
        quotes.setQuotesDate(Today);
        quotes.setMarketMinute(OpenedAt);
        kept = &startClient(c.code, c.level2);
        StockDetailData &centre = *kept;
        refreshUntilStill(centre, [&] { return c.held(centre); });
        const Rows yesterday = c.held(centre);
        quotes.stepDay(peers::MarketFixture::CloseMinute - OpenedAt + 1 + NewDayMinute);
        return yesterday;
    }
    // What a client started now holds of the case's list.
    Rows freshClientHolds(const Case &c) {
        StockDetailData &fresh = startClient(c.code, c.level2);
        refreshUntilStill(fresh, [&] { return c.held(fresh); });
        return c.held(fresh);
    }
};

TEST_F(DayListTurnTest, ADaysListHoldsWhatAClientStartedOnTheNewDayHolds) {
    for (const Case &c : dayLists()) {
        SCOPED_TRACE(c.name);
        StockDetailData *kept = nullptr;
        const Rows yesterday = openAndTurn(c, kept);
        ASSERT_FALSE(yesterday.empty());
        ASSERT_EQ(quotes.market().quotesDate(), NextDay);
        // The screen refreshes before the client has heard of the new date, then after.
        kept->reqData(false);
        settle();
        advance(UntilTheDateIsAsked);
        ASSERT_EQ(db->IO_NetDataCenter()->IO_QuotesDate, NextDay);
        refreshUntilStill(*kept, [&] { return c.held(*kept); });
        const Rows turned = c.held(*kept);

        const Rows newDay = freshClientHolds(c);
        ASSERT_FALSE(newDay.empty());
        ASSERT_NE(newDay, yesterday);
        EXPECT_EQ(turned, newDay);
    }
}

// The quotes date is asked every 30 s; a list's own refresh shows the turn sooner, and neither it nor
// the date waits for that refresh.
TEST_F(DayListTurnTest, TheFirstReplyFromTheNewDayStartsTheListAgain) {
    for (const Case &c : dayLists()) {
        SCOPED_TRACE(c.name);
        StockDetailData *kept = nullptr;
        const Rows yesterday = openAndTurn(c, kept);
        ASSERT_FALSE(yesterday.empty());
        refreshUntilStill(*kept, [&] { return c.held(*kept); });
        EXPECT_EQ(db->IO_NetDataCenter()->IO_QuotesDate, NextDay);
        const Rows turned = c.held(*kept);

        const Rows newDay = freshClientHolds(c);
        ASSERT_NE(newDay, yesterday);
        EXPECT_EQ(turned, newDay);
    }
}

} // namespace
} // namespace detailcentre
