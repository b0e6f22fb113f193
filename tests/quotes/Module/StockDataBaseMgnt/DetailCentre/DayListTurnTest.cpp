// The day's lists of the detail screen across the server's day turn: a client that kept refreshing
// through the close holds, from the first reply of the new day on, what a client started on the new
// day holds.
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
    // Within the day: the afternoon's first trading minute, and an hour later.
    static constexpr int AfternoonMinute = 121, AnHour = 60;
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
        // The type of the list's replies.
        int type;
        std::function<Rows(StockDetailData &)> held;
        // Whether the list holds its newest row first.
        bool newestFirst = false;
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
            {"a stock's ticks", "SH600000", false, 2970, ticks},
            // A share some of whose trades are big orders (of over 100万元) through the day.
            {"a stock's big orders", "SH601318", false, 2976, stockOrders, true},
            {"an index's big orders", "SH000001", false, 2977, marketOrders},
            {"an index's rise/fall line", "SH000001", false, 2965, riseFallLine},
            {"a stock's minute DDX", "SH600000", true, 2922, minuteDDX},
        };
    }
    // Opens the case's list at `minute` and refreshes it until it holds the day.
    StockDetailData &openAt(const Case &c, int minute) {
        screen->trend = c.level2;
        screen->level2Type = c.level2 ? 2922 : -1;
        quotes.setQuotesDate(Today);
        quotes.setMarketMinute(minute);
        StockDetailData &centre = startClient(c.code, c.level2);
        refreshUntilStill(centre, [&] { return c.held(centre); });
        return centre;
    }
    // Opens the case's list at 14:40, refreshes it until it holds the day, and turns the market to
    // 09:49 of the next trading day; answers the rows held before the turn.
    Rows openAndTurn(const Case &c, StockDetailData *&kept) {
        kept = &openAt(c, OpenedAt);
        const Rows yesterday = c.held(*kept);
        quotes.stepDay(peers::MarketFixture::CloseMinute - OpenedAt + 1 + NewDayMinute);
        return yesterday;
    }
    // What a client started now holds of the case's list.
    Rows freshClientHolds(const Case &c) {
        StockDetailData &fresh = startClient(c.code, c.level2);
        refreshUntilStill(fresh, [&] { return c.held(fresh); });
        return c.held(fresh);
    }

    // What the screen holds of the case's list whenever it hears a reply (the screen draws the list
    // on each of them), once it has heard the list's own.
    struct Heard {
        bool listHeard = false;
        // The list's own replies and failures.
        int replies = 0;
        int failures = 0;
        std::vector<Rows> held;
    };
    void listen(const Case &c, StockDetailData &centre, Heard &heard) {
        base::NotificationCenter::shared().addObserver(
            listener, centre.observerName(), [&c, &centre, &heard](const base::Notification &n) {
                const bool ours = int(n.userInfo.get(DataBase::NetDataNotify).intValue()) == c.type;
                if (ours && n.userInfo.get(DataBase::NetDataFailed).boolValue())
                    ++heard.failures;
                else if (ours)
                    ++heard.replies;
                heard.listHeard = heard.listHeard || heard.replies > 0;
                if (heard.listHeard)
                    heard.held.push_back(c.held(centre));
            });
    }
    void stopListening() { base::NotificationCenter::shared().removeObserver(listener.get()); }

    base::Ref<base::Object> listener = base::make<base::Object>();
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

// The quotes date is asked every 30 s; a list's own refresh shows the turn sooner, and neither the
// new day's rows nor the date waits for the next refresh: the first reply the screen hears after the
// turn already holds the new day's rows, and so does every reply after it, also once the new date is
// known, never an empty list in between.
TEST_F(DayListTurnTest, TheFirstReplyFromTheNewDayHoldsTheNewDaysRows) {
    for (const Case &c : dayLists()) {
        SCOPED_TRACE(c.name);
        StockDetailData *kept = nullptr;
        const Rows yesterday = openAndTurn(c, kept);
        ASSERT_FALSE(yesterday.empty());

        Heard first;
        listen(c, *kept, first);
        kept->reqData(false);
        settle();
        stopListening();
        EXPECT_EQ(db->IO_NetDataCenter()->IO_QuotesDate, NextDay) << "the date is asked at once";
        EXPECT_EQ(first.replies, 1) << "the refresh's request ends once";
        EXPECT_EQ(first.failures, 0);
        ASSERT_FALSE(first.held.empty());
        const Rows firstReply = first.held.front();

        Heard after{.listHeard = true};
        listen(c, *kept, after);
        advance(UntilTheDateIsAsked);
        refreshUntilStill(*kept, [&] { return c.held(*kept); });
        stopListening();
        const Rows turned = c.held(*kept);

        const Rows newDay = freshClientHolds(c);
        ASSERT_FALSE(newDay.empty());
        ASSERT_NE(newDay, yesterday);
        EXPECT_EQ(firstReply, newDay) << "at the first reply after the turn";
        for (const Rows &held : first.held)
            EXPECT_EQ(held, newDay) << "at a reply after the list's first";
        for (const Rows &held : after.held)
            EXPECT_EQ(held, newDay) << "at a reply once the new date is known";
        EXPECT_EQ(turned, newDay);
    }
}

// While the day goes on, one refresh brings a list up to its newest rows, however many came since
// the last: it shows the newest rows a client started now shows (a list that keeps more of them
// than such a client has asked for yet also holds older ones behind them).
TEST_F(DayListTurnTest, ARefreshAsTheDayGoesOnShowsItsNewestRows) {
    for (const Case &c : dayLists()) {
        SCOPED_TRACE(c.name);
        StockDetailData &kept = openAt(c, AfternoonMinute);
        const Rows before = c.held(kept);
        quotes.stepDay(AnHour);
        kept.reqData(false);
        settle();
        Rows held = c.held(kept);

        const Rows fresh = freshClientHolds(c);
        ASSERT_NE(fresh, before) << "the hour brought rows of its own";
        ASSERT_GE(held.size(), fresh.size());
        if (c.newestFirst)
            held.resize(fresh.size());
        else
            held.erase(held.begin(), held.end() - std::ptrdiff_t(fresh.size()));
        EXPECT_EQ(held, fresh);
    }
}

// The new day's rows are asked under the request whose reply started the list over: when the server
// refuses them, that request fails to the screen once, as any request that ends unanswered does,
// and the next refresh asks for them again.
TEST_F(DayListTurnTest, ARefusalOfTheNewDaysRowsEndsTheRequestOnce) {
    for (const Case &c : dayLists()) {
        SCOPED_TRACE(c.name);
        StockDetailData *kept = nullptr;
        ASSERT_FALSE(openAndTurn(c, kept).empty());

        // The reply from the shorter day is held until the refusal of what comes after it is set.
        quotes.addFault(peers::Fault::on(uint16_t(c.type)).delayed(-1));
        const size_t asked = quotes.receivedCount(uint16_t(c.type));
        Heard refused;
        listen(c, *kept, refused);
        kept->reqData(false);
        ASSERT_TRUE(pumpUntil([&] { return quotes.receivedCount(uint16_t(c.type)) > asked; }));
        quotes.addFault(peers::Fault::on(uint16_t(c.type)).withType(0));
        quotes.resume();
        settle();
        stopListening();
        EXPECT_EQ(quotes.receivedCount(uint16_t(c.type)), asked + 2) << "the new day's rows were asked";
        EXPECT_EQ(refused.failures, 1);
        EXPECT_EQ(refused.replies, 0) << "the empty list is never a reply";
        EXPECT_TRUE(c.held(*kept).empty()) << "yesterday's rows are gone all the same";

        Heard next;
        listen(c, *kept, next);
        kept->reqData(false);
        settle();
        stopListening();
        EXPECT_EQ(next.replies, 1);
        EXPECT_EQ(next.failures, 0);
        const Rows turned = c.held(*kept);

        const Rows newDay = freshClientHolds(c);
        ASSERT_FALSE(newDay.empty());
        EXPECT_EQ(turned, newDay);
    }
}

} // namespace
} // namespace detailcentre
