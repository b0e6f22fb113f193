// Requests of the detail screen that end without an answer while the link stays up: the server
// refuses them with an error-type reply, and the coordinator reports each one to the screen.
#include "DetailScreenFixture.h"

#include "DataBase/NetData/StockDetailStatus.h"

#include <functional>

namespace detailscreen {
namespace {

using Pack = base::Ref<RequestPosItem>;

class FailedRequestsTest : public DetailScreenTest {
protected:
    // The coordinator's report that the screen's request of this type, on this request state,
    // ended without an answer.
    static void fail(StockDetailViewController &screen, int type, const Pack &pack = nullptr) {
        auto params = base::make<ReqParams>();
        if (pack)
            params->setObject("pack", pack);
        DataBase::processFailure(screen.stockDetailData().observerName(), type, params);
    }
    size_t failureTips() const {
        return size_t(std::count_if(app.toasts().begin(), app.toasts().end(), [](const auto &toast) {
            return toast.text == StockDetailViewController::kLoadFailedText;
        }));
    }
    void nextTick() {
        quotes.clearReceived();
        advance(StockDetailViewController::RefreshPeriod + 0.6);
    }
};

TEST_F(FailedRequestsTest, ARefusedRequestIsAskedAgainOnTheNextTickAndTheTipSaysSo) {
    struct Case {
        const char *name;
        const char *code;
        int type;
        std::function<Pack(StockDetailViewController &)> pack;
    };
    auto item = [](int type) {
        return [type](StockDetailViewController &s) {
            return s.stockDetailData().stockDetailLib()->getRequestPosItem(type);
        };
    };
    const Case cases[] = {
        {"ticks, asked on every tick", "SH600000", 2970, item(2970)},
        {"ex-rights events, asked with the first load only", "SH600000", 2966, item(2966)},
        {"the intraday minutes", "SH600000", 2942,
         [](StockDetailViewController &s) {
             return s.stockDetailData().minlineLib()->getMinLinePack("SH600000");
         }},
        {"a fund's net values, asked with the first load only", "OF110022", 2311, item(2311)},
    };
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::FileManager::remove(documentsFile("data"));
        quotes.clearReceived();
        quotes.addFault(peers::Fault::on(uint16_t(c.type)).withType(0));
        const size_t tipsBefore = failureTips();
        auto screen = open(c.code);
        ASSERT_EQ(quotes.receivedCount(uint16_t(c.type)), 1u) << "the refused request";
        Pack pack = c.pack(*screen);
        ASSERT_TRUE(pack);
        EXPECT_EQ(failureTips(), tipsBefore + 1);

        nextTick();
        EXPECT_EQ(quotes.receivedCount(uint16_t(c.type)), 1u) << "asked again, once";
        EXPECT_TRUE(pack->isIdle) << "and answered";
        nav->pop(false);
        app.runPending();
    }
}

TEST_F(FailedRequestsTest, TheTipIsShownOnceUntilTheFailedDataHasComeAgain) {
    readyWithoutAccount();
    auto screen = open("SH600000");
    StockDetailNetData &lib = *screen->stockDetailData().stockDetailLib();
    fail(*screen, 2970, lib.getRequestPosItem(2970));
    fail(*screen, 2976, lib.getRequestPosItem(2976));
    EXPECT_EQ(failureTips(), 1u) << "one tip for a burst of failures";

    nextTick();
    ASSERT_EQ(quotes.receivedCount(2970), 1u);
    fail(*screen, 2970, lib.getRequestPosItem(2970));
    EXPECT_EQ(failureTips(), 2u) << "the data had come again, so a new failure is told";

    // While the link is down the application tells the loss; the screen adds nothing.
    db->Disconnect();
    settle();
    fail(*screen, 2976, lib.getRequestPosItem(2976));
    EXPECT_EQ(failureTips(), 2u);
}

// A chart's data was refused and the user turned to the other chart, or to a tab without charts: that
// chart asks for nothing more, and its failure does not keep the next one from being told.
TEST_F(FailedRequestsTest, AFailureOfAChartNoLongerShownDoesNotSilenceTheNextOne) {
    struct Case {
        const char *name;
        bool candles;
        int type;
        // The switch bar's tab chosen after the failure.
        int tab;
    };
    const Case cases[] = {
        {"candles, then the intraday chart", true, 2944, 0},
        {"the intraday minutes, then the candles", false, 2942, 1},
        {"candles, then the news", true, 2944, 3},
    };
    readyWithoutAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataBase::sharedDataBase()->IO_StockDetailStatus()->setIsShowKLine(c.candles);
        quotes.addFault(peers::Fault::on(uint16_t(c.type)).withType(0));
        const size_t tipsBefore = failureTips();
        auto screen = open("SH600000");
        ASSERT_EQ(failureTips(), tipsBefore + 1);
        screen->StockDetailBarSelectedIndex(c.tab, 0, *screen->stockDetailSwitchBar());
        settle();

        quotes.addFault(peers::Fault::on(2970).withType(0));
        nextTick();
        ASSERT_EQ(quotes.receivedCount(2970), 1u);
        EXPECT_EQ(failureTips(), tipsBefore + 2);
        nav->pop(false);
        app.runPending();
    }
}

// The pop-up window asks for the level-2 order book, which the screen asks for only with level-2
// rights. The window's refusals are told, and are weighed apart from the screen's: they never keep
// the screen's own failures from being told, while the window is open or after it has closed.
TEST_F(FailedRequestsTest, TheWindowsFailuresNeverSilenceTheScreens) {
    struct Case {
        const char *name;
        const char *code;
        // The window refuses its order book on every tick and stays open; else once, and closes.
        bool stayOpen;
    };
    const Case cases[] = {
        {"another security, window closed", "SZ000002", false},
        {"the security shown, window closed", "SH600000", false},
        {"another security, window open", "SZ000002", true},
    };
    readyWithoutAccount();
    auto screen = open("SH600000");
    ASSERT_FALSE(screen->stockDetailData().canShowLevel2());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t tipsBefore = failureTips();
        quotes.clearReceived();
        quotes.addFault(peers::Fault::on(2915, c.stayOpen ? -1 : 1).withType(0));
        screen->ShowPopStockDetailView(c.code, "名称");
        settle();
        base::Weak<PopStockDetailView> pop = screen->popStockDetailView()->weakSelf<PopStockDetailView>();
        ASSERT_EQ(quotes.receivedCount(2915), 1u) << "the window's order book";
        EXPECT_EQ(failureTips(), tipsBefore + 1);
        if (!c.stayOpen) {
            pop.lock()->goBackButton().sendActions(ui::TouchUpInside);
            app.advance(PopStockDetailView::SlideSeconds * 2);
            ASSERT_FALSE(screen->popStockDetailView());
        }

        quotes.addFault(peers::Fault::on(2970).withType(0));
        nextTick();
        ASSERT_EQ(quotes.receivedCount(2970), 1u);
        EXPECT_EQ(failureTips(), tipsBefore + 2) << "the screen's refused ticks";

        quotes.clearFaults();
        if (auto open = pop.lock())
            open->goBackButton().sendActions(ui::TouchUpInside);
        app.advance(PopStockDetailView::SlideSeconds * 2);
        // The ticks come again before the next case.
        nextTick();
    }
}

// A fund's holdings left unanswered while the user moves on to a stock: the request ends at its
// deadline under the stock, which asks for no fund data. It says nothing there, and the stock's own
// failures are still told.
TEST_F(FailedRequestsTest, AFailureOfTheSecurityShownBeforeIsNotToldForTheNextOne) {
    readyWithoutAccount();
    quotes.addFault(peers::Fault::on(2312).silence());
    auto screen = open("OF110022");
    ASSERT_EQ(quotes.receivedCount(2312), 1u) << "the holdings in flight";
    // Half its time later the user moves on: the stock's requests, waiting behind it, have time
    // left when it ends.
    advance(DataBase::IOTimeout / 2);
    screen->SetStockCodeMarket("SH600000");
    // The link goes on talking, so that the silent request fails alone at its deadline.
    quotes.pushAlarm(1, 7);
    settle();
    advance(DataBase::IOTimeout / 2);
    settle();
    ASSERT_TRUE(db->isHQConnected());
    ASSERT_TRUE(screen->stockDetailData().stockDetailLib()->IO_isGetBasicInf()) << "the stock is loaded";
    EXPECT_EQ(failureTips(), 0u);

    quotes.addFault(peers::Fault::on(2970).withType(0));
    nextTick();
    ASSERT_EQ(quotes.receivedCount(2970), 1u);
    EXPECT_EQ(failureTips(), 1u);
    EXPECT_EQ(quotes.receivedCount(2312), 0u) << "the fund's holdings are not asked for the stock";
}

} // namespace
} // namespace detailscreen
