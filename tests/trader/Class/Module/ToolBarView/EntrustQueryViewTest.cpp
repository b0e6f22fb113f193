/*
 * Drives the entrust query panel through the bar fixture. Opening by tag 103 gives cancel mode and
 * tag 104 gives query mode, and the tests tell the two apart by the request ids the loopback
 * gateway received, the visible controls, the page text and the table's cells. Each test opens a
 * panel, taps buttons or calls actions, lets the run loop and peers settle, then reads the sent
 * ids, toasts, alerts and rows. The cancel tests keep a fixed order: tap the row's cancel button,
 * press a button of the confirmation, settle, then move the virtual clock on to see whether the
 * list is asked for again. The account book's row counts and replies and the gateway's faults
 * shape the failing cases.
 */
#include "QueryPanelFixture.h"

#include "Class/Module/ToolBarView/EntrustQueryView/EntrustQueryView.h"
#include "Components/CMProgressWaitingView.h"
#include "DataBase/TradeQuery/TradeRequestWatch.h"
#include "support/Golden.h"

namespace toolbar {
namespace {

using Cancel = peers::TradeAccountBook::CancelReply;

// In cancel mode only 11132 leaves on open. The refresh button takes the date row's place, and the
// first page shows 15 of the book's 20 rows, so the strip reads rows 1 to 15 of 20.
TEST_F(QueryPanelTest, CancelModeAsksForTheCancelableOrdersAtOnceWithRefreshAndNoDateRow) {
    auto panel = open<EntrustQueryView>(103);
    ASSERT_TRUE(panel);
    EXPECT_EQ(sent(11132), 1);
    EXPECT_EQ(sent(11134), 0);
    EXPECT_TRUE(panel->isQueryCanDisentrust());
    EXPECT_EQ(panel->currentReqType(), 11132);
    EXPECT_FALSE(panel->refreshBtn().isHidden());
    EXPECT_EQ(panel->refreshBtn().frame(), (gfx::Rect{158, 75, 50, 28}));
    EXPECT_TRUE(panel->dateRange()->startDateBtn().isHidden());
    EXPECT_TRUE(panel->dateRange()->endDateBtn().isHidden());
    EXPECT_TRUE(panel->searchBtn()->isHidden());
    EXPECT_EQ(panel->dataArray().size(), 15u);
    EXPECT_EQ(panel->pageStrip().pageInfo(), "从1到15条(共20条)");
    EXPECT_EQ(panel->table().frame(), (gfx::Rect{0, 126, 320, 528}));
    auto first = cell<EntrustTradeCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLabel->text(), "股票0");
    EXPECT_EQ(first->codeLabel->text(), "600000");
    EXPECT_EQ(first->buySellLabel->text(), "买入");
    EXPECT_EQ(first->stateLabel->text(), "已报");
    // The serial label puts each digit on its own line, each followed by a newline: row 1 reads
    // "1\n", and row 16 reads "1\n6\n".
    EXPECT_EQ(first->NOLabel->text(), "1\n");
    EXPECT_FALSE(first->withDrawBtn->isHidden());
    EXPECT_EQ(first->frame().height(), 85);
    // Compares the whole app rendering against the stored golden image of this screen.
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "trade/entrust-cancel"));

    // Refresh sends the request again rather than reusing the shown rows, so the count goes from 1
    // to 2.
    panel->refreshAction();
    settle();
    EXPECT_EQ(sent(11132), 2) << "刷新 asks again";
}

// Query mode opens with 11134 and a date range of today to today, with search in place of refresh.
TEST_F(QueryPanelTest, QueryModeAsksForTodaysOrdersWithTodayOnBothButtons) {
    auto panel = open<EntrustQueryView>(104);
    ASSERT_TRUE(panel);
    EXPECT_EQ(sent(11134), 1);
    EXPECT_EQ(sent(11132), 0);
    EXPECT_TRUE(panel->refreshBtn().isHidden());
    EXPECT_FALSE(panel->searchBtn()->isHidden());
    EXPECT_EQ(panel->dateRange()->startDate(), today());
    EXPECT_EQ(panel->dateRange()->endDate(), today());
    EXPECT_EQ(panel->dateRange()->startDateBtn().frame(), (gfx::Rect{20, 43, 100, 28}));
    EXPECT_EQ(panel->searchBtn()->frame(), (gfx::Rect{250, 43, 50, 28}));
    EXPECT_EQ(panel->dateRange()->calendar().frame().y(), 119);
    EXPECT_EQ(panel->currentReqType(), 11134);
}

// Whether a row shows its cancel button depends on the request type the rows came with and on the
// row's 1214 field. Under 11132 every row shows it, under 11134 only the row whose 1214 is "1",
// and under 11136 no row does.
TEST_F(QueryPanelTest, TheCancelButtonShowsByTheListAndTheOrdersMark) {
    auto panel = open<EntrustQueryView>(104);
    ASSERT_TRUE(panel);
    // Three rows give the three marks: 1214 set to "1", set to "0", and absent.
    base::Array rows{base::Dict{{"1214", "1"}}, base::Dict{{"1214", "0"}}, base::Dict{}};
    struct Case {
        int reqType;
        bool shown[3];
    } cases[] = {
        {11132, {true, true, true}},
        {11134, {true, false, false}},
        {11136, {false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reqType);
        // The rows are handed straight to UpdateEntrustArray with the case's request type and no
        // gateway round trip, and layoutIfNeeded makes the table rebuild its cells before they are
        // read.
        panel->UpdateEntrustArray(rows, "", c.reqType);
        panel->layoutIfNeeded();
        for (int row = 0; row < 3; ++row) {
            auto shown = cell<EntrustTradeCell>(panel->table(), row);
            ASSERT_TRUE(shown);
            EXPECT_EQ(!shown->withDrawBtn->isHidden(), c.shown[row]) << "row " << row;
        }
    }
}

// AveragePrice divides 1049 by 1047 and prints three decimals: 1000/300 gives 3.333 and 12.5/2
// gives 6.250. A zero or missing 1047 gives "--", and a missing 1049 counts as zero, so 0/100
// gives 0.000.
TEST(EntrustQueryView, TheAverageDealPriceIsAmountOverVolume) {
    struct Case {
        base::Dict row;
        const char *average;
    } cases[] = {
        {base::Dict{{"1049", "1000"}, {"1047", "300"}}, "3.333"},
        {base::Dict{{"1049", "1000"}, {"1047", "0"}}, "--"},
        {base::Dict{{"1049", "1000"}}, "--"},
        {base::Dict{{"1047", "100"}}, "0.000"},
        {base::Dict{{"1049", "12.5"}, {"1047", "2"}}, "6.250"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EntrustQueryView::AveragePrice(c.row), c.average);
}

// With 20 rows, next shows rows 16 to 20. A page fetched before is not asked for again, a new
// search drops the cached pages, and a refused page keeps the rows and page text already shown.
TEST_F(QueryPanelTest, RowsAreNumberedAcrossPagesAndAFailedPageKeepsTheRows) {
    auto panel = open<EntrustQueryView>(104);
    ASSERT_TRUE(panel);
    tap(panel->pageStrip().nextButton());
    settle();
    EXPECT_EQ(panel->pageStrip().pageInfo(), "从16到20条(共20条)");
    auto first = cell<EntrustTradeCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    // Serial numbers run on across pages, so the first row of page two is 16.
    EXPECT_EQ(first->NOLabel->text(), "1\n6\n");

    tap(panel->pageStrip().prevButton());
    // The book now holds 40 rows, but the panel still knows only 20, so the two next taps send
    // nothing and page two comes from the cache.
    book->setRows(11134, 40);
    size_t seen = sentCount();
    tap(panel->pageStrip().nextButton());
    tap(panel->pageStrip().nextButton());
    settle();
    EXPECT_EQ(sentSince(seen), std::vector<int>{}) << "page 2 is cached";
    // The search asks again and picks up the new total of 40.
    panel->searchAction();
    settle();
    EXPECT_EQ(panel->pageStrip().pageInfo(), "从1到15条(共40条)");
    tap(panel->pageStrip().nextButton());
    settle();
    // The next page after the search is fetched fresh rather than served from a dropped cache, and
    // the fetch succeeds without a tip.
    ASSERT_EQ(tipTexts().size(), 0u) << "the cached pages went with the new search";
    EXPECT_EQ(panel->pageStrip().pageInfo(), "从16到30条(共40条)");
    // failNext makes the book refuse the next 11134 with the given reason. The panel tips that
    // reason after its own prefix, keeps page two's 15 rows and text, and stops the progress view.
    book->failNext(11134, "系统忙");
    tap(panel->pageStrip().nextButton());
    settle();
    ASSERT_FALSE(tipTexts().empty());
    EXPECT_EQ(tipTexts().back(), "委托查询失败：系统忙");
    EXPECT_EQ(panel->dataArray().size(), 15u);
    EXPECT_EQ(panel->pageStrip().pageInfo(), "从16到30条(共40条)");
    EXPECT_FALSE(panel->progressView()->isAnimating());
}

// The confirmation names the order number. Button 0 sends nothing, and button 1 sends one 11114
// with E0 in 1042 and 600000 in 1036. An accepted cancel tips the reply's text or a default and
// asks for the list again between 1.4 and 1.6 seconds later; a refusal tips its reason, or a bare
// "撤单失败" when the reason is empty, and asks for nothing.
TEST_F(QueryPanelTest, ACancelIsConfirmedSentTippedAndTheListAskedAgainLater) {
    struct Case {
        const char *name;
        Cancel reply;
        const char *refusal; // nullptr: accepted
        const char *tip;     // nullptr: none
        bool refreshed;
    } cases[] = {
        {"accepted with a text", Cancel::WithText, nullptr, "撤单成功", true},
        {"accepted without a text", Cancel::WithoutText, nullptr, "撤单已提交！", true},
        {"accepted without a row", Cancel::NoRow, nullptr, "撤单已提交！", true},
        {"refused", Cancel::WithText, "该委托已成交", "撤单失败：该委托已成交", false},
        {"refused without a reason", Cancel::WithText, "", "撤单失败", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 20 rows and its own cancel reply on a fresh panel.
        book->setRows(11134, 20);
        book->setCancelReply(c.reply);
        auto panel = open<EntrustQueryView>(103);
        ASSERT_TRUE(panel);
        auto first = cell<EntrustTradeCell>(panel->table(), 0);
        ASSERT_TRUE(first);
        size_t alerts = app.alerts().size(), tips = app.toasts().size();
        int cancels = sent(11114);
        tap(*first->withDrawBtn);
        ASSERT_EQ(app.alerts().size(), alerts + 1);
        EXPECT_EQ(app.alerts().back().title, "委托撤单");
        EXPECT_EQ(app.alerts().back().message, "确定要撤单[单号:E0]吗？");
        app.pressAlertButton(0);
        settle();
        EXPECT_EQ(sent(11114), cancels) << "取消 sends nothing";

        tap(*first->withDrawBtn);
        // The refusal is queued after the second tap but before 确定, so only the cancel that button
        // sends is refused.
        if (c.refusal)
            book->failNext(11114, c.refusal);
        size_t seen = sentCount();
        app.pressAlertButton(1);
        settle();
        std::vector<int> sentNow = sentSince(seen);
        ASSERT_EQ(sentNow, std::vector<int>{11114});
        EXPECT_EQ(gateway->received(11114).back().value(1042), "E0");
        EXPECT_EQ(gateway->received(11114).back().value(1036), "600000");
        if (c.tip) {
            ASSERT_EQ(app.toasts().size(), tips + 1);
            EXPECT_EQ(app.toasts().back().text, c.tip);
        } else {
            EXPECT_EQ(app.toasts().size(), tips);
        }
        // Nothing leaves at 1.4 seconds, and the 11132 follows by 1.6. After an accepted cancel
        // the book holds 19 rows, so the strip reads 1 to 15 of 19.
        advance(1.4);
        EXPECT_EQ(sentSince(seen), std::vector<int>{});
        advance(0.2);
        EXPECT_EQ(sentSince(seen), c.refreshed ? std::vector<int>{11132} : std::vector<int>{});
        if (c.refreshed) {
            EXPECT_EQ(panel->pageStrip().pageInfo(), "从1到15条(共19条)");
        }
        // Pressing 103 again closes the panel so the next case opens a new one.
        press(103);
        settleSlides();
    }
}

// Two confirmations open at once, a tap while the cancel is unanswered, a tap after it was accepted
// and before the list comes again: one cancel leaves.
TEST_F(QueryPanelTest, AnOrderIsCancelledOnce) {
    auto panel = open<EntrustQueryView>(103);
    ASSERT_TRUE(panel);
    auto first = cell<EntrustTradeCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    tap(*first->withDrawBtn);
    tap(*first->withDrawBtn);
    // The fault is added before either confirmation is answered, so the single cancel stays
    // unanswered until resume.
    gateway->addFault(peers::TradeFault::on(11114).split(1));
    // Both open confirmations are confirmed, yet one 11114 leaves.
    app.pressAlertButton(1);
    app.pressAlertButton(1);
    settle();
    EXPECT_EQ(sent(11114), 1);
    size_t alerts = app.alerts().size();
    // While the cancel is unanswered, a tap opens no confirmation and tips kCancelAwaited instead.
    // After acceptance it tips kCancelAccepted until the list is asked for again two seconds
    // later.
    tap(*first->withDrawBtn);
    EXPECT_EQ(app.alerts().size(), alerts) << "no confirmation while the cancel is unanswered";
    ASSERT_FALSE(app.toasts().empty());
    EXPECT_EQ(app.toasts().back().text, EntrustQueryData::kCancelAwaited) << "the tap says why";
    gateway->resume();
    settle();
    ASSERT_FALSE(app.toasts().empty());
    EXPECT_EQ(app.toasts().back().text, "撤单成功");
    tap(*first->withDrawBtn);
    EXPECT_EQ(app.alerts().size(), alerts) << "nor once it was accepted";
    EXPECT_EQ(app.toasts().back().text, EntrustQueryData::kCancelAccepted);
    advance(2);
    EXPECT_EQ(sent(11114), 1);
    EXPECT_EQ(sent(11132), 2) << "the list is asked again";
}

// The broker accepts a cancel the exchange does not carry out: the list asked again after the
// acceptance still shows the order, and its button asks for the confirmation again.
TEST_F(QueryPanelTest, AnOrderTheExchangeKeptOpenCanBeCancelledAgain) {
    // The book accepts the cancel but keeps the order, so the refreshed list still holds E0 and
    // its button opens a confirmation again.
    book->setCancelsCarriedOut(false);
    auto panel = open<EntrustQueryView>(103);
    ASSERT_TRUE(panel);
    tap(*cell<EntrustTradeCell>(panel->table(), 0)->withDrawBtn);
    app.pressAlertButton(1);
    settle();
    ASSERT_EQ(sent(11114), 1);
    advance(2);
    EXPECT_EQ(sent(11132), 2);
    auto first = cell<EntrustTradeCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(panel->dataArray()[0]["1042"].stringValue(), "E0") << "still open";
    size_t alerts = app.alerts().size();
    tap(*first->withDrawBtn);
    ASSERT_EQ(app.alerts().size(), alerts + 1);
    EXPECT_EQ(app.visibleAlerts().back()->message(), "确定要撤单[单号:E0]吗？");
    app.pressAlertButton(1);
    settle();
    EXPECT_EQ(sent(11114), 2);
}

// A second row's cancel button replaces the open confirmation: "确定" cancels the order the
// confirmation on screen names, and only that one.
TEST_F(QueryPanelTest, ACancelConfirmationNamesTheOrderItCancels) {
    auto panel = open<EntrustQueryView>(103);
    ASSERT_TRUE(panel);
    // The action is called with a null sender and the index paths of rows 0 and 1. The second call
    // replaces the first alert, so only the E1 confirmation stays on screen, and 确定 sends E1's
    // number.
    panel->ReturnWithDrawAction(nullptr, {0, 0});
    panel->ReturnWithDrawAction(nullptr, {0, 1});
    ASSERT_EQ(app.visibleAlerts().size(), 1u);
    EXPECT_EQ(app.visibleAlerts().back()->message(), "确定要撤单[单号:E1]吗？");
    app.pressAlertButton(1);
    settle();
    ASSERT_EQ(sent(11114), 1);
    EXPECT_EQ(gateway->received(11114).back().value(1042), "E1");
}

// A cancel whose answer is lost (none, unreadable, damaged, or of another function) is no failure:
// the user is told the outcome is unknown, that no answer came or that the result could not be
// confirmed, with what a plain reply ahead of the lost one said beside it, also when the lost
// connection has closed the panel.
TEST_F(QueryPanelTest, ACancelWithoutAnAnswerHasAnUnknownOutcome) {
    // Each case puts a fault on the 11114 reply. Silence shows kCancelUnknown only after 10.5
    // seconds on the virtual clock; the other faults show kCancelUnconfirmed at once. A plain
    // refusal ahead of a damaged reply adds its reason on a new line after kUnprovenReasonLabel,
    // and no failure toast appears in any case.
    const std::string unconfirmed = EntrustQueryData::kCancelUnconfirmed;
    struct Case {
        const char *name;
        peers::TradeFault fault;
        double wait;
        std::string advice;
    } cases[] = {
        {"never answered", peers::TradeFault::on(11114).silence(), 10.5, EntrustQueryData::kCancelUnknown},
        {"answer unreadable", peers::TradeFault::on(11114).withWrongKey(), 0, unconfirmed},
        {"answer with a damaged checksum", peers::TradeFault::on(11114).withBadCRC(), 0, unconfirmed},
        {"answered by the funds query", peers::TradeFault::on(11114).answeringAs(11104), 0, unconfirmed},
        {"refused in plain, then damaged",
         peers::TradeFault::on(11114)
             .withPlainAhead("21004=11114\x01"
                             "21009=委托不存在\x01")
             .withBadCRC(),
         0, unconfirmed + "\n" + TradeRequestWatch::kUnprovenReasonLabel + "委托不存在"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = open<EntrustQueryView>(103);
        ASSERT_TRUE(panel);
        auto first = cell<EntrustTradeCell>(panel->table(), 0);
        ASSERT_TRUE(first);
        tap(*first->withDrawBtn);
        gateway->addFault(c.fault);
        size_t tips = app.toasts().size();
        app.pressAlertButton(1);
        settle();
        advance(c.wait);
        ASSERT_FALSE(alertTexts().empty());
        EXPECT_EQ(alertTexts().back(), c.advice);
        EXPECT_EQ(app.toasts().size(), tips) << "no failure tip";
        // The alert is closed and the bar, if still there, is dismissed and dropped, so open shows
        // a new bar for the next case.
        app.pressAlertButton(0);
        if (bar)
            bar->DismissTraderToolBarWithSubiew();
        settleSlides();
        bar.reset();
    }
}

// Closing the panel after an accepted cancel stops the pending refresh: two seconds later nothing
// has left, and the panel is detached.
TEST_F(QueryPanelTest, NoRefreshLeavesOnceThePanelHasClosed) {
    auto panel = open<EntrustQueryView>(104);
    ASSERT_TRUE(panel);
    auto first = cell<EntrustTradeCell>(panel->table(), 0);
    ASSERT_TRUE(first);
    tap(*first->withDrawBtn);
    app.pressAlertButton(1);
    settle();
    ASSERT_EQ(sent(11114), 1);
    tap(*panel->closeButton());
    settleSlides();
    size_t seen = sentCount();
    advance(2);
    EXPECT_EQ(sentSince(seen), std::vector<int>{});
    EXPECT_EQ(panel->superview(), nullptr);
}

// Every search sends a request, even for the range already shown. Two taps on a three-day range
// send two 11136s, and two taps on today add two 11134s to the one sent on open, with no settle
// needed before the count.
TEST_F(QueryPanelTest, SearchesAskEveryTimeTheRangeOnShowIncluded) {
    auto panel = open<EntrustQueryView>(104);
    ASSERT_TRUE(panel);
    TradeDateRange &dates = *panel->dateRange();
    dates.setDates(daysBefore(3), today());
    tap(*panel->searchBtn());
    tap(*panel->searchBtn());
    settle();
    EXPECT_EQ(sent(11136), 2) << "the range on show is asked again: the orders may have changed";
    EXPECT_EQ(panel->currentReqType(), 11136);
    EXPECT_EQ(panel->dataArray().size(), 12u) << "the book's orders of the three days before";
    auto past = cell<EntrustTradeCell>(panel->table(), 0);
    ASSERT_TRUE(past);
    // Rows from past days show no cancel button.
    EXPECT_TRUE(past->withDrawBtn->isHidden());
    dates.setDates(today(), today());
    tap(*panel->searchBtn());
    tap(*panel->searchBtn());
    EXPECT_EQ(sent(11134), 3);
}

// Dates are checked before anything is sent. An invalid start, an invalid end, or a start after
// the end each raise an alert quoting the bad text. A disconnected trade server gives its own
// alert, and the 15 rows stay.
TEST_F(QueryPanelTest, RefusedSearchesSayWhyAndKeepTheRows) {
    auto panel = open<EntrustQueryView>(104);
    ASSERT_TRUE(panel);
    struct Case {
        std::string start, end, message;
    } cases[] = {
        {"2012-1-1", today(), "起始日期(2012-1-1)无效！"},
        {today(), "abc", "截至日期(abc)无效！"},
        {today(), daysBefore(1), "起始日期(" + today() + ")不能大于截至日期(" + daysBefore(1) + ")！"},
    };
    size_t seen = sentCount();
    for (const Case &c : cases) {
        panel->dateRange()->setDates(c.start, c.end);
        tap(*panel->searchBtn());
        ASSERT_FALSE(alertTexts().empty());
        EXPECT_EQ(alertTexts().back(), c.message);
        app.pressAlertButton(0);
    }
    EXPECT_EQ(sentSince(seen), std::vector<int>{});
    db->disconnectTradeServer({});
    settle();
    panel->dateRange()->setDates(today(), today());
    tap(*panel->searchBtn());
    ASSERT_FALSE(alertTexts().empty());
    EXPECT_EQ(alertTexts().back(), "交易服务器已断开，请重新登录！");
    EXPECT_EQ(panel->dataArray().size(), 15u);
}

// Opening a calendar empties the page text. Picking a day fills only that button and hides the
// calendar, and no query is sent.
TEST_F(QueryPanelTest, ACalendarClearsThePageTextAndATappedDayFillsItsButtonWithoutAQuery) {
    auto panel = open<EntrustQueryView>(104);
    ASSERT_TRUE(panel);
    ASSERT_FALSE(panel->pageStrip().pageInfo().empty());
    size_t seen = sentCount();
    tap(panel->dateRange()->startDateBtn());
    EXPECT_FALSE(panel->dateRange()->calendar().isHidden());
    EXPECT_EQ(panel->pageStrip().pageInfo(), "");
    advance(0.8);
    // A date of 0 shows on the button as 2001-01-01.
    panel->dateRange()->didSelectDate(panel->dateRange()->calendar(), base::Date(0));
    EXPECT_EQ(panel->dateRange()->startDate(), "2001-01-01");
    EXPECT_TRUE(panel->dateRange()->calendar().isHidden());
    EXPECT_EQ(sentSince(seen), std::vector<int>{});
    EXPECT_EQ(panel->dataArray().size(), 15u) << "the rows stay";
}

} // namespace
} // namespace toolbar
