// The day's lists of the detail screen across the server's day turn: a client that kept refreshing
// through the close holds, once it knows the new quotes date, what a client started on the new day
// holds.
#include "DetailCentreFixture.h"

#include "DataBase/NetData/IndexGXItem.h"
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

    // A client started now: a new coordinator logged in, and the centre of `code` fed.
    StockDetailData &startClient(const std::string &code) {
        restart();
        DataBase::setSharedDataBase(db);
        readyWithoutAccount();
        base::Ref<StockDetailData> centre = open(code);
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
};

TEST_F(DayListTurnTest, ADaysListHoldsWhatAClientStartedOnTheNewDayHolds) {
    struct Case {
        const char *name;
        const char *code;
        std::function<Rows(StockDetailData &)> held;
    };
    auto ticks = [](StockDetailData &c) {
        return rowsOf<StkStrikeDetailItem>(
            c.stockDetailLib()->getStockRspArray(2970), [](std::ostream &out, const StkStrikeDetailItem &t) {
                out << t.pos << '|' << t.time << '|' << t.dealPrice << '|' << t.dealVol;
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
    const Case cases[] = {
        {"a stock's ticks", "SH600000", ticks},
        {"a stock's big orders", "SH600000", stockOrders},
        {"an index's big orders", "SH000001", marketOrders},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quotes.setQuotesDate(Today);
        quotes.setMarketMinute(OpenedAt);
        StockDetailData &kept = startClient(c.code);
        auto heldByKept = [&] { return c.held(kept); };
        refreshUntilStill(kept, heldByKept);
        const Rows yesterday = heldByKept();
        ASSERT_FALSE(yesterday.empty());

        quotes.stepDay(peers::MarketFixture::CloseMinute - OpenedAt + 1 + NewDayMinute);
        ASSERT_EQ(quotes.market().quotesDate(), NextDay);
        // The screen refreshes before the client has heard of the new date, then after.
        kept.reqData(false);
        settle();
        advance(UntilTheDateIsAsked);
        ASSERT_EQ(db->IO_NetDataCenter()->IO_QuotesDate, NextDay);
        refreshUntilStill(kept, heldByKept);
        const Rows turned = heldByKept();

        StockDetailData &fresh = startClient(c.code);
        refreshUntilStill(fresh, [&] { return c.held(fresh); });
        const Rows newDay = c.held(fresh);
        ASSERT_FALSE(newDay.empty());
        ASSERT_NE(newDay, yesterday);
        EXPECT_EQ(turned, newDay);
    }
}

} // namespace
} // namespace detailcentre
