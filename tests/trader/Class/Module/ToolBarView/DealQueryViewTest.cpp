/*
 * Tests the deal panel (tag 105). On opening it asks for today's deals (11140) without any tap, it
 * pages through them, it asks for the history (11142) once the start date moves earlier, and it
 * can show its end calendar. For the holdings, orders and deals panels alike, it checks that the
 * spinner stops and a tip names the failed list, whether the next page is refused with a reason,
 * refused without one, or lost with the connection.
 */
#include "QueryPanelFixture.h"

#include "Class/Module/ToolBarView/AccountCheckView/AccountCheckView.h"
#include "Class/Module/ToolBarView/DealQueryView/DealQueryView.h"
#include "Class/Module/ToolBarView/EntrustQueryView/EntrustQueryView.h"
#include "Components/CMProgressWaitingView.h"
#include "support/Golden.h"

namespace toolbar {
namespace {

TEST_F(QueryPanelTest, TheDealPanelShowsTodaysDealsOnOpeningAndAnEarlierStartAsksTheHistory) {
    auto panel = open<DealQueryView>(105);
    ASSERT_TRUE(panel);
    EXPECT_EQ(sent(11140), 1) << "without any tap";
    EXPECT_EQ(sent(11142), 0);
    EXPECT_EQ(panel->dataArray().size(), 15u);
    EXPECT_EQ(panel->dateRange()->calendar().frame().y(), 76);
    // The table starts below the date range, and each row is 60 points high.
    EXPECT_EQ(panel->table().frame(), (gfx::Rect{0, 126, 320, 528}));
    auto first = cell<DealTradeCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame().height(), 60);
    EXPECT_EQ(first->NOLabel->text(), "1\n");
    EXPECT_EQ(first->nameLabel->text(), "股票1000");
    EXPECT_EQ(first->stateLabel->text(), "买入");
    EXPECT_EQ(first->dealTypeLabel->text(), "普通成交");
    // The volume shown is the whole order's, not one fill's.
    EXPECT_EQ(first->dealVolLabel->text(), "100100") << "the whole order";

    size_t seen = sentCount();
    // The table begins at y 126 and rows are 60 high, so this point falls in the middle of the
    // first deal.
    app.tap({160, 126 + 30});
    settle();
    EXPECT_EQ(sentSince(seen), std::vector<int>{}) << "a tap on a deal does nothing";
    // The tap leaves the deal panel in place and sends no request.
    EXPECT_EQ(bar->prevView(), panel);

    tap(panel->pageStrip().nextButton());
    settle();
    first = cell<DealTradeCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->NOLabel->text(), "1\n6\n");

    // A start two days back makes the search ask the history, with fields 1022 and 1023 holding
    // the book's start and end days. Today's list is also asked again, so 11140 reaches two.
    panel->dateRange()->setDates(daysBefore(2), today());
    tap(*panel->searchBtn());
    settle();
    EXPECT_EQ(sent(11142), 1);
    EXPECT_EQ(sent(11140), 2) << "the first page and the second";
    ASSERT_EQ(gateway->received(11142).size(), 1u);
    EXPECT_EQ(gateway->received(11142)[0].value(1022), book->daysBefore(2));
    EXPECT_EQ(gateway->received(11142)[0].value(1023), book->daysBefore(0));
}

TEST_F(QueryPanelTest, TheDealPanelWithItsEndCalendarOpen) {
    auto panel = open<DealQueryView>(105);
    ASSERT_TRUE(panel);
    tap(panel->dateRange()->endDateBtn());
    // Waiting 0.8 seconds lets the calendar finish opening before the golden render.
    advance(0.8);
    EXPECT_FALSE(panel->dateRange()->endCalendar().isHidden());
    EXPECT_EQ(panel->pageStrip().pageInfo(), "");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/deal-calendar"));
}

// The next page of each query panel ends in a failure with a reason, one without, or a lost
// connection: the spinner stops every time, and a tip names the list that failed, with the reason.
TEST_F(QueryPanelTest, EveryQueryPanelsSpinnerStopsOnEveryOutcome) {
    struct Panel {
        const char *name;
        int tag, func;
        std::string failed;
    } panels[] = {{"holdings", 100, 11146, "持仓查询失败"},
                  {"orders", 104, 11134, "委托查询失败"},
                  {"deals", 105, 11140, "成交查询失败"}};
    struct Outcome {
        const char *name;
        std::string reason; // empty: none
        bool lost;
        std::string tip; // after the list's name
    } outcomes[] = {
        {"refused with a reason", "系统忙", false, "：系统忙"},
        {"refused without a reason", "", false, ""},
        {"connection lost", TradeDataBase::kDisconnectedText, true,
         std::string("：") + TradeDataBase::kDisconnectedText},
    };
    for (const Panel &p : panels)
        for (const Outcome &o : outcomes) {
            SCOPED_TRACE(std::string(p.name) + ", " + o.name);
            // Forty rows ensure the panel has a next page to ask for.
            book->setRows(p.func, 40);
            auto panel = open<TradeQueryPanel>(p.tag);
            ASSERT_TRUE(panel);
            ASSERT_FALSE(panel->progressView()->isAnimating());
            if (o.lost)
                gateway->addFault(peers::TradeFault::on(p.func).split(1));
            else
                book->failNext(p.func, o.reason);
            size_t tips = tipTexts().size();
            tap(panel->pageStrip().nextButton());
            settle();
            if (o.lost) {
                // The spinner must keep running while the page is pending, and stop only once the
                // connection is lost.
                EXPECT_TRUE(panel->progressView()->isAnimating()) << "while the page is outstanding";
                gateway->closeConnection();
                settle();
            }
            EXPECT_FALSE(panel->progressView()->isAnimating());
            ASSERT_EQ(tipTexts().size(), tips + 1);
            EXPECT_EQ(tipTexts().back(), p.failed + o.tip);
            // A lost connection may already have taken the bar away. Resetting it lets the next
            // case build a fresh one.
            if (bar)
                bar->DismissTraderToolBarWithSubiew();
            settleSlides();
            bar.reset();
        }
}

} // namespace
} // namespace toolbar
