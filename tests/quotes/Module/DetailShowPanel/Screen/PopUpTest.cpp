/*
 * Checks the pop-up window that shows one security over the detail screen. A test without the
 * fixture checks which six field ids and captions each kind of record maps to. It also checks that
 * a record mapping to none leaves the labels as they were. PopUpTest opens SH600000 and selects
 * the upper menu's third item. It offers tapMember to tap a board's member, askedFor to pick out
 * the requests whose payload starts with a code, and count to tally a type. Its tests follow the
 * window through opening, replies, the candle tab, refused and foreign candle replies, the
 * watch-list button and closing.
 */
#include "DetailScreenFixture.h"

#include "DataBase/ComAPI.h"

namespace detailscreen {
namespace {

// The six values of each kind of security and their captions; a kind without them keeps what the
// window shows.
TEST(PopStockDetailView, EachKindShowsItsOwnSixValuesUnderItsOwnCaptions) {
    // Each case gives a code and a record type, then the six field ids and captions FieldsFor must
    // pick, in order; empty vectors mean the kind gets none.
    struct Case {
        const char *code;
        int type;
        std::vector<int> ids;
        std::vector<std::string> captions;
    };
    // SZ000002 and HK00005 both have type 1, yet only SZ000002 gets fields, so FieldsFor goes by
    // the code as well as the type.
    const Case cases[] = {
        {"SH000001", 0, {3, 503, 504, 505, 506, 518}, {"总额", "昨收", "今开", "最高", "最低", "市值"}},
        {"SFIF1212", 7, {22, 504, 505, 509, 506, 3}, {"振幅", "今开", "最高", "现手", "最低", "总额"}},
        {"SZ000002", 1, {519, 20, 3, 2, 510, 511}, {"换手", "量比", "总额", "总手", "内盘", "外盘"}},
        {"HK00005", 1, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        StockBasicInf record;
        record.code = c.code;
        record.type = int8_t(c.type);
        PopStockDetailView::Fields fields = PopStockDetailView::FieldsFor(record);
        EXPECT_EQ(fields.ids, c.ids);
        EXPECT_EQ(fields.captions, c.captions);
    }
    host::TestApp app;
    auto pop = base::make<PopStockDetailView>(gfx::Rect{0, 0, 1024, 768});
    app.window().addSubview(pop);
    StockBasicInf index;
    index.code = "SH000001";
    index.name = "上证指数";
    index.decimal = 2;
    index.closeprice = 300000;
    index.newprice = 301000;
    pop->UpdatePriceData(index);
    EXPECT_EQ(pop->stockPriceShowView().nameLabel(5).text(), "市值");
    // Value label 1 is compared with the record's own formatting of 503, the second id in the
    // SH000001 case, so the labels follow the field order.
    EXPECT_EQ(pop->stockPriceShowView().valueLabel(1).text(), index.FormatValue(503));
    EXPECT_EQ(pop->stockInfoShowView().codeLabel().text(), "000001");
    StockBasicInf hk;
    hk.code = "HK00005";
    hk.name = "汇丰控股";
    hk.type = 1;
    // The HK record maps to no fields, so caption 5 and value 1 keep the index's text while the
    // name label takes the new name.
    pop->UpdatePriceData(hk);
    EXPECT_EQ(pop->stockPriceShowView().nameLabel(5).text(), "市值");
    EXPECT_EQ(pop->stockPriceShowView().valueLabel(1).text(), index.FormatValue(503));
    EXPECT_EQ(pop->stockInfoShowView().nameLabel().text(), "汇丰控股");
}

class PopUpTest : public DetailScreenTest {
protected:
    void SetUp() override {
        readyWithoutAccount();
        screen = open("SH600000");
        panel = screen->rightStockDetailPanel();
        ASSERT_TRUE(panel);
        panel->slideMenuViewTop().SetSelectedItemIndex(2);
        panel->ReturnSelectedIndex(2, panel->slideMenuViewTop());
        // One render lays the views out before a test taps at row positions.
        app.render();
    }
    // Slides a board's members in and taps the member in `row`; answers its code.
    std::string tapMember(int board, int row) {
        ElementBoardView &boards = panel->elementBoardView();
        // Row `board` of section 0 in the boards table is tapped 60 points in from its left edge,
        // at the row's middle.
        gfx::Rect r = boards.tableView().rectForRow({0, board});
        app.tap(boards.tableView().convert(gfx::Point{60, r.midY()}, nullptr));
        settle();
        app.advance(ElementStockView::SlideSeconds);
        base::Ref<ElementStockView> members = boards.elementStockView();
        // An empty code comes back when the members view is missing or has no row at that index;
        // callers assert it is not empty.
        if (!members || members->dataArray()->items.size() <= size_t(row))
            return {};
        std::string code = members->dataArray()->items[size_t(row)]->code;
        gfx::Rect m = members->tableView().rectForRow({0, row});
        app.tap(members->tableView().convert(gfx::Point{120, m.midY()}, nullptr));
        settle();
        return code;
    }
    // The request types the server had for a code.
    std::vector<int> askedFor(const std::string &code) const {
        std::vector<int> out;
        for (const peers::ReceivedFrame &frame : quotes.received()) {
            uint32_t pos = 0;
            // Each payload is read as a string from position 0, and only frames whose first string
            // equals the code are counted.
            if (ComAPI::ReadString(frame.bytes(), pos) == code)
                out.push_back(frame.type);
        }
        return out;
    }
    size_t count(const std::vector<int> &types, int type) const {
        return size_t(std::count(types.begin(), types.end(), type));
    }

    base::Ref<StockDetailViewController> screen;
    RightStockDetailPanel *panel = nullptr;
};

TEST_F(PopUpTest, AMemberTapOpensTheWindowOnItAndItsRepliesFillIt) {
    // Cleared before the tap so askedFor sees only what opening the window asks.
    quotes.clearReceived();
    std::string code = tapMember(1, 2);
    ASSERT_FALSE(code.empty());
    PopStockDetailView *pop = screen->popStockDetailView();
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->superview(), &app.window());
    EXPECT_EQ(pop->frame(), (gfx::Rect{0, 0, 1024, 768}));
    // The background is centred in the 1024 × 768 window: (1024 − 695) / 2 = 164.5 and (768 − 495)
    // / 2 = 136.5.
    EXPECT_EQ(pop->backgroundView().frame(), (gfx::Rect{164.5f, 136.5f, 695, 495}));
    EXPECT_EQ(pop->code(), code);
    std::vector<int> asked = askedFor(code);
    // Opening asks each of these three types exactly once for the tapped code.
    for (int type : {2939, 2940, 2942})
        EXPECT_EQ(count(asked, type), 1u) << type;
    // The window's record is held in the screen's data centre, and the labels must show that
    // record's own FormatValue results.
    const StockBasicInf &record = *screen->stockDetailData().popStockBasicInf();
    EXPECT_EQ(record.code, code);
    EXPECT_GT(record.newprice, 0);
    EXPECT_EQ(pop->stockInfoShowView().lastLabel().text(), record.FormatValue(4));
    EXPECT_EQ(pop->stockPriceShowView().valueLabel(0).text(), record.FormatValue(519));
    EXPECT_FALSE(pop->trendLineView().isHidden());
    EXPECT_TRUE(pop->klineView().isHidden());
    EXPECT_TRUE(pop->tab(PopStockDetailView::TrendTabTag).isPressed());

    // A reply for another code leaves it alone.
    std::string shown = pop->stockInfoShowView().nameLabel().text();
    // The held name is changed so that a wrong refresh would show it; a 2940 reply for SZ000002,
    // not the window's code, must leave the label as it was.
    screen->stockDetailData().popStockBasicInf()->name = "别的";
    screen->DataPoolCallBack(2940, params("SZ000002"));
    EXPECT_EQ(pop->stockInfoShowView().nameLabel().text(), shown);
}

TEST_F(PopUpTest, TheCandleTabAsksCandlesOnceAndTheTickRefreshesBoth) {
    std::string code = tapMember(1, 0);
    PopStockDetailView *pop = screen->popStockDetailView();
    ASSERT_TRUE(pop);
    // Cleared after the member tap so only the tab's requests are counted.
    quotes.clearReceived();
    CMSlideMenuItem &candles = pop->tab(PopStockDetailView::KLineTabTag);
    pop->ReturnSelectedItem(candles);
    // Choosing the candle tab shows the waiting alert at once. Switching away and back must not
    // ask the candles a second time.
    EXPECT_TRUE(pop->klineView().isShowWaitingAlert());
    pop->ReturnSelectedItem(pop->tab(PopStockDetailView::TrendTabTag));
    pop->ReturnSelectedItem(candles);
    EXPECT_TRUE(pop->hasReqKLine());
    EXPECT_FALSE(pop->klineView().isHidden());
    EXPECT_TRUE(pop->trendLineView().isHidden());
    settle();
    EXPECT_EQ(count(askedFor(code), 2944), 1u);
    EXPECT_FALSE(pop->klineView().isShowWaitingAlert()) << "stops at the first candle reply";

    quotes.clearReceived();
    // RefreshPeriod plus 0.5 s crosses exactly one tick, which refreshes both the 2940 data and
    // the candles once.
    advance(StockDetailViewController::RefreshPeriod + 0.5);
    std::vector<int> asked = askedFor(code);
    EXPECT_EQ(count(asked, 2940), 1u);
    EXPECT_EQ(count(asked, 2944), 1u);
}

// The server refuses the window's candles; the coordinator reports it to the screen.
TEST_F(PopUpTest, RefusedCandlesStopTheWaitingAndTheTickAsksAgain) {
    std::string code = tapMember(1, 0);
    PopStockDetailView *pop = screen->popStockDetailView();
    ASSERT_TRUE(pop);
    // Every 2944 request gets the fault's reply of type 0, the refusal this test is about.
    quotes.addFault(peers::Fault::on(2944).withType(0));
    pop->ReturnSelectedItem(pop->tab(PopStockDetailView::KLineTabTag));
    settle();
    // Type 7 is the window's days; the pack exists even though its first request was refused.
    base::Ref<KLinePack> pack = screen->stockDetailData().klineLib()->getKLinePack(code, 7);
    ASSERT_TRUE(pack);
    EXPECT_FALSE(pop->klineView().isShowWaitingAlert());

    quotes.clearReceived();
    advance(StockDetailViewController::RefreshPeriod + 0.5);
    EXPECT_EQ(count(askedFor(code), 2944), 1u);
    // The tick asks again, and that second request is answered and fills rspArray.
    EXPECT_FALSE(pack->rspArray.empty()) << "and answered";
}

// The window's security is also a comparison stock on the screen's month chart: the window shows
// days only, and the comparison's months, answered or refused, neither load it nor end its waiting.
TEST_F(PopUpTest, TheCandleChartTakesOnlyItsOwnDays) {
    const std::string code = "SZ000002";
    // Switch bar item 1 and then indicator 5 bring the screen's candle chart to type 9, the
    // months, as asserted below.
    screen->StockDetailBarSelectedIndex(1, 0, *screen->stockDetailSwitchBar());
    settle();
    screen->SelectedIndicator(5);
    settle();
    ASSERT_EQ(screen->klineView()->ktype(), 9);
    StockDetailData &data = screen->stockDetailData();
    ASSERT_TRUE(data.AddStocks_AddCode(code));
    settle();
    base::Ref<KLinePack> months = data.klineLib()->getKLinePack(code, 9);
    ASSERT_TRUE(months && !months->rspArray.empty()) << "the comparison's months";
    // monthReply wraps the comparison's months pack as a reply carries it, so it can be replayed
    // both as a failure and as an answer.
    auto monthReply = base::make<ReqParams>();
    monthReply->setObject("pack", months);
    monthReply->set("isForwardReq", false);

    screen->ShowPopStockDetailView(code, "万科A");
    settle();
    PopStockDetailView *pop = screen->popStockDetailView();
    ASSERT_TRUE(pop);
    KLineView &kview = pop->klineView();
    pop->ReturnSelectedItem(pop->tab(PopStockDetailView::KLineTabTag));
    ASSERT_TRUE(kview.isShowWaitingAlert());
    // The failure is posted under the data centre's observer name; the alert must stay because the
    // pack is months, not the window's days.
    DataBase::processFailure(data.observerName(), KLineNetData::CandleReplyType, monthReply);
    EXPECT_TRUE(kview.isShowWaitingAlert()) << "the comparison's months refused";
    screen->DataPoolCallBack(KLineNetData::CandleReplyType, monthReply);
    EXPECT_TRUE(kview.isShowWaitingAlert()) << "the comparison's months answered";
    EXPECT_FALSE(kview.chart().klineList() && !kview.chart().klineList()->empty());

    // Settling lets the window's own days request be answered, which ends the waiting.
    settle();
    EXPECT_FALSE(kview.isShowWaitingAlert()) << "its days have come";
    const auto *days = data.klineLib()->getKLineRspArray(code, 7);
    ASSERT_TRUE(days && !days->empty());
    // Replaying the months reply after the days have loaded must not change the chart: it keeps
    // type 7 and as many candles as the days array.
    screen->DataPoolCallBack(KLineNetData::CandleReplyType, monthReply);
    EXPECT_EQ(kview.ktype(), 7);
    ASSERT_TRUE(kview.chart().klineList());
    EXPECT_EQ(kview.chart().klineList()->size(), days->size());
}

TEST_F(PopUpTest, TheWatchListButtonFollowsTheDefaultGroup) {
    // The code is put in the default group first, so the button opens with RemoveTag.
    DataManager::sharedDataManager().AddNewStockToModel("我的自选", "MyStockList", "测试", "SZ000002");
    screen->ShowPopStockDetailView("SZ000002", "测试");
    settle();
    PopStockDetailView *pop = screen->popStockDetailView();
    ASSERT_TRUE(pop);
    ui::Button &button = pop->stockInfoShowView().addMyStockBtn();
    EXPECT_EQ(button.tag, StockInfoShowView::RemoveTag);
    // The tap removes the code from the group and turns the button to AddTag.
    button.sendActions(ui::TouchUpInside);
    EXPECT_EQ(button.tag, StockInfoShowView::AddTag);
    EXPECT_FALSE(DataManager::sharedDataManager().IsStockInMyStock("SZ000002", "MyStockList"));
    // A save that fails is not shown as made.
    UnwritableDocuments broken;
    // With broken in scope, this tap's save fails, so the button stays AddTag and the code stays
    // out of the group.
    button.sendActions(ui::TouchUpInside);
    EXPECT_EQ(button.tag, StockInfoShowView::AddTag);
    EXPECT_FALSE(DataManager::sharedDataManager().IsStockInMyStock("SZ000002", "MyStockList"));
}

// The window acts on the code it was opened on before any price has come, and a first record
// that names no security does not take that code away.
TEST_F(PopUpTest, TheWatchListButtonUsesTheOpenedCodeBeforeThePrice) {
    DataManager &data = DataManager::sharedDataManager();
    data.AddNewStockToModel("我的自选", "MyStockList", "万科A", "SZ000002");
    auto pop = base::make<PopStockDetailView>(gfx::Rect{0, 0, 1024, 768});
    app.window().addSubview(pop);
    // SetStockCode alone, with no price record yet, is enough for the button to find the code in
    // the group.
    pop->SetStockCode("SZ000002");
    ui::Button &button = pop->stockInfoShowView().addMyStockBtn();
    ASSERT_EQ(button.tag, StockInfoShowView::RemoveTag);
    button.sendActions(ui::TouchUpInside);
    EXPECT_FALSE(data.IsStockInMyStock("SZ000002", "MyStockList"));
    EXPECT_EQ(button.tag, StockInfoShowView::AddTag);

    // A default record names no code, and the window keeps SZ000002.
    pop->UpdatePriceData(StockBasicInf());
    EXPECT_EQ(pop->code(), "SZ000002");
    StockBasicInf record;
    record.code = "SZ000002";
    record.name = "万科A";
    pop->UpdatePriceData(record);
    button.sendActions(ui::TouchUpInside);
    EXPECT_TRUE(data.IsStockInMyStock("SZ000002", "MyStockList"));
    EXPECT_EQ(button.tag, StockInfoShowView::RemoveTag);
    pop->removeFromSuperview();
}

TEST_F(PopUpTest, OnlyTheCloseButtonClosesItAndTheOwnerHearsAfterTheSlide) {
    screen->ShowPopStockDetailView("SZ000002", "万科A");
    settle();
    // Only a weak reference is held, so the test can see the window go once nothing else holds it.
    base::Weak<PopStockDetailView> pop = screen->popStockDetailView()->weakSelf<PopStockDetailView>();
    app.advance(1);
    EXPECT_TRUE(*pop.lock()->backgroundColor() == *gfx::Color::rgba(0, 0, 0, PopStockDetailView::DimAlpha))
        << "the screen behind is dimmed";
    // The tap at (20, 700) lands left of the background, whose x starts at 164.5, and must not
    // close the window.
    app.tap({20, 700});
    app.advance(1);
    ASSERT_TRUE(pop.lock());
    EXPECT_TRUE(screen->popStockDetailView());
    pop.lock()->goBackButton().sendActions(ui::TouchUpInside);
    // Halfway through the slide the screen still holds the window; it lets go only once the whole
    // slide has run.
    app.advance(PopStockDetailView::SlideSeconds / 2);
    EXPECT_TRUE(screen->popStockDetailView()) << "still sliding out";
    app.advance(PopStockDetailView::SlideSeconds);
    EXPECT_FALSE(screen->popStockDetailView());
    EXPECT_FALSE(pop.lock()) << "nothing keeps a closed window";
    // Its code is no longer asked on the tick.
    quotes.clearReceived();
    // A tick after the close asks nothing for SZ000002.
    advance(StockDetailViewController::RefreshPeriod + 0.5);
    EXPECT_EQ(askedFor("SZ000002"), std::vector<int>{});
}

} // namespace
} // namespace detailscreen
