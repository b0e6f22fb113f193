#include "ChartCandles.h"
#include "DetailScreenFixture.h"

#include "Common/TimeFunc.h"
#include "DataBase/ComAPI.h"
#include "DataBase/NetData/KLineItem.h"
#include "DataBase/NetData/RequestPosItem.h"
#include "DataBase/NetData/StockDetailStatus.h"

#include <functional>
#include <map>

namespace detailscreen {
namespace {

// An index's weeks and months built from its days over a history longer than one load of days,
// held against the days the server has.
class WeeksAndMonthsTest : public DetailScreenTest {
protected:
    static constexpr const char *Index = "SH000001";
    // A Wednesday: the history from 2008 is longer than any load of days.
    static constexpr int32_t Today = 20251203, NextDay = 20251204;

    // A new login on the server's day, nothing kept from earlier visits.
    void startOn(int32_t date) {
        quotes.setQuotesDate(date);
        restart();
        DataBase::setSharedDataBase(db);
        readyWithoutAccount();
    }
    void forgetKeptDays() { base::FileManager::remove(documentsFile("data")); }

    base::Ref<StockDetailViewController> openOn(int ktype) { return openOnPeriod(Index, ktype); }

    // The weeks or months on screen that are not the whole of their days, described.
    std::vector<std::string> notWhole(StockDetailViewController &screen, int ktype) const {
        std::map<int, qvtest::ChartCandle> periods;
        for (const qvtest::ChartCandle &period : qvtest::marketCandles(quotes.market(), Index, ktype, true))
            periods[TimeFunc::getWhichPeriod(ktype, period.time)] = period;
        std::vector<std::string> out;
        for (const qvtest::ChartCandle &shown :
             qvtest::chartCandles(screen.klineView()->chart().klineList().get())) {
            const qvtest::ChartCandle days = periods[TimeFunc::getWhichPeriod(ktype, shown.time)];
            if (shown != days)
                out.push_back(std::to_string(shown.time) + " vol " + std::to_string(shown.vol) + " of " +
                              std::to_string(days.vol));
        }
        return out;
    }
    size_t daysHeld(StockDetailViewController &screen) const {
        const auto *days = screen.stockDetailData().getDayKList();
        return days ? days->size() : 0;
    }
    // Requests for days older than the ones held that reached the server.
    size_t olderDayRequests() const {
        size_t n = 0;
        for (const peers::ReceivedFrame &frame : quotes.received(KLineNetData::CandleReplyType)) {
            uint32_t pos = 0;
            const std::string code = ComAPI::ReadString(frame.bytes(), pos);
            const int period = ComAPI::ReadByte(frame.bytes(), pos);
            const int32_t from = ComAPI::ReadInt(frame.bytes(), pos);
            n += code == Index && period == KLineNetData::DayPeriod && from != 0;
        }
        return n;
    }
};

// Every week and month on screen is the sum of its days in open, high, low, close, volume and
// amount, however its days came: a first load, paging back at the left edge, a refresh, or kept
// days of an earlier visit, the same day or the next. A period whose first days are not held yet
// is left out, and a chart opened on weeks or months holds as many as a fresh load, asking the
// server for the days the kept ones lack.
TEST_F(WeeksAndMonthsTest, AnIndexsWeeksAndMonthsAreTheWholeOfTheirDays) {
    struct Stage {
        const char *name;
        std::function<void()> act;
        // The chart holds as many days as a fresh load, older ones asked of the server.
        bool asFresh, asksOlder;
    };
    for (int ktype : {8, 9}) {
        SCOPED_TRACE(ktype);
        startOn(Today);
        forgetKeptDays();
        base::Ref<StockDetailViewController> screen;
        size_t freshDays = 0;
        const Stage stages[] = {
            {"a first load from the day chart",
             [&] {
                 screen = openOn(KLineNetData::DayPeriod);
                 screen->SelectedIndicator(StockDetailViewController::getSliderIndex(ktype));
                 settle();
                 freshDays = daysHeld(*screen);
             },
             false, false},
            {"paging back",
             [&] {
                 screen->reqForwardKLineData();
                 settle();
             },
             false, false},
            {"a refresh", [&] { advance(StockDetailViewController::RefreshPeriod + 0.5); }, false, false},
            {"opened on the period over kept days",
             [&] {
                 close(screen);
                 screen = openOn(ktype);
             },
             true, false},
            {"opened on the period over kept days the next day",
             [&] {
                 close(screen);
                 startOn(NextDay);
                 screen = openOn(ktype);
             },
             true, false},
            {"opened on the period over fewer kept days than a load",
             [&] {
                 close(screen);
                 forgetKeptDays();
                 screen = openOn(KLineNetData::DayPeriod);
                 for (int page = 0; page < 2; ++page) {
                     screen->reqForwardKLineData();
                     settle();
                 }
                 close(screen);
                 quotes.clearReceived();
                 screen = openOn(ktype);
             },
             true, true},
        };
        for (const Stage &stage : stages) {
            SCOPED_TRACE(stage.name);
            stage.act();
            ASSERT_EQ(screen->klineView()->ktype(), ktype);
            const base::Ref<KLineList> &shown = screen->klineView()->chart().klineList();
            ASSERT_TRUE(shown && shown->size() > 20);
            const std::vector<std::string> wrong = notWhole(*screen, ktype);
            EXPECT_TRUE(wrong.empty())
                << wrong.size() << " of " << shown->size() << ", the first " << wrong[0];
            if (stage.asFresh) {
                EXPECT_GE(daysHeld(*screen), freshDays);
            }
            if (stage.asksOlder) {
                EXPECT_GT(olderDayRequests(), 0u);
            }
        }
        close(screen);
    }
}

// Days that come while the day chart is shown, older ones paged back and the newest refreshed, are
// in the weeks and months as soon as they are shown again, not only after the next refresh.
TEST_F(WeeksAndMonthsTest, BackFromTheDayChartTheWeeksAndMonthsHoldTheDaysThatCameMeanwhile) {
    for (int ktype : {8, 9}) {
        SCOPED_TRACE(ktype);
        quotes.setMarketMinute(100);
        startOn(Today);
        forgetKeptDays();
        base::Ref<StockDetailViewController> screen = openOn(ktype);
        const size_t shownFirst = screen->klineView()->chart().klineList()->size();
        screen->SelectedIndicator(StockDetailViewController::getSliderIndex(KLineNetData::DayPeriod));
        settle();
        screen->reqForwardKLineData();
        settle();
        quotes.stepDay(5);
        advance(StockDetailViewController::RefreshPeriod + 0.5);
        ASSERT_EQ(screen->klineView()->ktype(), KLineNetData::DayPeriod);

        screen->SelectedIndicator(StockDetailViewController::getSliderIndex(ktype));
        settle();
        ASSERT_EQ(screen->klineView()->ktype(), ktype);
        const std::vector<std::string> wrong = notWhole(*screen, ktype);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << ", the first " << wrong[0];
        EXPECT_GT(screen->klineView()->chart().klineList()->size(), shownFirst) << "the days paged back";
        close(screen);
    }
}

} // namespace
} // namespace detailscreen
