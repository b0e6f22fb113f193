/*
 * Tests how the detail screen steps between stocks and how its watch-list button behaves. Each
 * test starts without an account, builds a screen with the fixture's make, push and settle, and
 * drives it by tapping buttons at their centres. Loads are checked through the basic-information
 * requests, frame type 2939, that the quote peer received. The cases cover debounced next taps,
 * the ends of the list, the kinds of entry a list may hold, the code-table neighbour when no list
 * is given, a list merged with a stored group, and a watch-list button that reflects only what was
 * actually saved.
 */
#include "DetailScreenFixture.h"

#include "DataBase/ComAPI.h"
#include "DataBase/NetData/FundQuoteInf.h"
#include "base/PropertyList.h"

namespace detailscreen {
namespace {

class BrowsingTest : public DetailScreenTest {
protected:
    void SetUp() override { readyWithoutAccount(); }

    // The codes of the basic-information requests received, in order.
    std::vector<std::string> basicInfCodes() const {
        std::vector<std::string> codes;
        // Each of these frames begins with the requested code as a string, so reading from offset
        // 0 yields just that code.
        for (const peers::ReceivedFrame &frame : quotes.received(2939)) {
            uint32_t pos = 0;
            codes.push_back(ComAPI::ReadString(frame.bytes(), pos));
        }
        return codes;
    }
    void tapNext(StockDetailViewController &screen) {
        // The tap goes to the button's centre in window coordinates, so the button must be on
        // screen and reachable by hit testing.
        app.tap(centre(screen.stockInfoShowView()->nextStockBtn()));
    }
    void tapPrev(StockDetailViewController &screen) {
        app.tap(centre(screen.stockInfoShowView()->prevStockBtn()));
    }
};

TEST_F(BrowsingTest, QuickTapsOnNextAddUpAndLoadOnce) {
    base::Array codes;
    for (const char *code :
         {"SH600000", "SH600009", "SH600016", "SH600028", "SH600030", "SH600036", "SH600050"})
        codes.add(code);
    auto screen = make("SH600000");
    screen->SetCheckStocksArray(codes, 0);
    push(screen);
    settle();
    quotes.clearReceived();
    // Five taps 0.2 s apart move the index from 0 to 5. The last tap is only 0.2 s old when the
    // first check runs, so the screen has not switched yet. After 0.5 s more it loads SH600036
    // alone, with no basic-information request for the codes passed over.
    for (int i = 0; i < 5; ++i) {
        tapNext(*screen);
        app.advance(0.2);
    }
    EXPECT_EQ(screen->stockCode(), "SH600000") << "still within 0.4 s of the last tap";
    app.advance(0.5);
    settle();
    EXPECT_EQ(screen->stockCode(), "SH600036");
    EXPECT_EQ(screen->currentStocksIndex(), 5);
    std::vector<std::string> asked = basicInfCodes();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](auto &c) { return c == "SH600036"; }));

    // Four more taps from index 5 would reach 9, but the step stops at index 6, the last entry.
    for (int i = 0; i < 4; ++i)
        tapNext(*screen);
    app.advance(1);
    EXPECT_EQ(screen->stockCode(), "SH600050") << "no wrap-around past the last entry";
}

TEST_F(BrowsingTest, PreviousOnTheFirstEntryDoesNothing) {
    base::Array codes{base::Value("SH600000"), base::Value("SH600009")};
    auto screen = make("SH600000");
    screen->SetCheckStocksArray(codes, 0);
    push(screen);
    settle();
    quotes.clearReceived();
    tapPrev(*screen);
    app.advance(1);
    settle();
    EXPECT_EQ(screen->stockCode(), "SH600000");
    EXPECT_TRUE(basicInfCodes().empty());
}

TEST_F(BrowsingTest, TheFourKindsOfEntryGiveTheirCodesAndAnyOtherEndsTheStep) {
    auto quote = base::make<StockQuoteInf>();
    quote->code = "SH600009";
    auto fund = base::make<OpenFundQuoteInf>();
    fund->code = "OF110022";
    auto money = base::make<CurrencyFundQuoteInf>();
    money->code = "OF000009";
    // Five entry shapes give codes: a plain string, a quote object, an open fund, a currency fund,
    // and a dictionary read through MarketCode. The sixth entry, an integer, gives none.
    base::Array entries{base::Value("SH600000"),
                        base::Value(base::Ref<base::Object>(quote)),
                        base::Value(base::Ref<base::Object>(fund)),
                        base::Value(base::Ref<base::Object>(money)),
                        base::Value(base::Dict{{"MarketCode", "SZ000001"}, {"StockName", "平安银行"}}),
                        base::Value(int64_t(5))};
    auto screen = make("SH600000");
    screen->SetCheckStocksArray(entries, 0);
    push(screen);
    // The fifth tap moves onto the integer entry; the screen keeps SZ000001 and the index stays 4,
    // as if the step had not happened.
    for (const char *expected : {"SH600009", "OF110022", "OF000009", "SZ000001", "SZ000001"}) {
        tapNext(*screen);
        app.advance(1);
        EXPECT_EQ(screen->stockCode(), expected);
    }
    EXPECT_EQ(screen->currentStocksIndex(), 4) << "the step onto another kind of entry changed nothing";
}

TEST_F(BrowsingTest, WithoutAListTheNeighbourInTheCodeTableIsNext) {
    auto screen = open("SH600000");
    // getNextCode with 1 gives the code-table neighbour; the test needs one that exists and
    // differs from the current code.
    std::string next = db->IO_NetDataCenter()->getNextCode("SH600000", 1).value_or("");
    ASSERT_FALSE(next.empty());
    ASSERT_NE(next, "SH600000");
    tapNext(*screen);
    app.advance(1);
    EXPECT_EQ(screen->stockCode(), next);
    tapPrev(*screen);
    app.advance(1);
    EXPECT_EQ(screen->stockCode(), "SH600000");
}

TEST_F(BrowsingTest, AListAndAGroupFileAreBrowsedTogether) {
    base::Array given{base::Value("SZ000002")};
    auto fromBundle = make("SZ000002");
    fromBundle->SetCheckStocksArray(given, 0);
    fromBundle->setCurrentModelName("我的自选");
    fromBundle->setCurrentModelFileName("MyStockList");
    push(fromBundle);
    // With no documents file, the group named MyStockList comes from the bundle and is appended
    // after the given list, so the list size is 1 plus the group's size.
    base::Array bundleGroup =
        DataManager::sharedDataManager().GetCurrentMyStockArrayByModelName("MyStockList");
    ASSERT_FALSE(bundleGroup.empty());
    ASSERT_EQ(fromBundle->checkStocksArray().size(), 1 + bundleGroup.size());
    EXPECT_EQ(fromBundle->checkStocksArray()[0].stringValue(), "SZ000002");
    EXPECT_EQ(fromBundle->checkStocksArray()[1]["MarketCode"].stringValue(),
              bundleGroup[0]["MarketCode"].stringValue());
    // The first screen is popped before the second is pushed, so only one screen is on the stack
    // at a time.
    nav->pop(false);

    base::Array stored{base::Value(base::Dict{{"MarketCode", "SH601398"}, {"StockName", "工商银行"}})};
    // Once a documents copy exists, it is the group that is used: one stored entry makes a list of
    // two, and next reaches SH601398.
    ASSERT_TRUE(base::PropertyList::write(base::Value(stored), documentsFile("MyStockList.plist")));
    auto fromDocuments = make("SZ000002");
    fromDocuments->SetCheckStocksArray(given, 0);
    fromDocuments->setCurrentModelFileName("MyStockList");
    push(fromDocuments);
    ASSERT_EQ(fromDocuments->checkStocksArray().size(), 2u);
    tapNext(*fromDocuments);
    app.advance(1);
    EXPECT_EQ(fromDocuments->stockCode(), "SH601398");
}

TEST_F(BrowsingTest, TheWatchListButtonAddsAndRemoves) {
    auto screen = open("SH600036");
    DataManager &data = DataManager::sharedDataManager();
    ui::Button &add = screen->stockInfoShowView()->addMyStockBtn();
    bool initially = data.IsStockInMyStock("SH600036", "MyStockList");
    // Tag 1 offers to add and tag 2 to remove. Two rounds toggle the membership and then restore
    // it, so the test leaves the group as it found it.
    EXPECT_EQ(add.tag, initially ? 2 : 1);
    for (int round = 0; round < 2; ++round) {
        bool before = data.IsStockInMyStock("SH600036", "MyStockList");
        app.tap(centre(add));
        app.advance(0.5);
        EXPECT_NE(data.IsStockInMyStock("SH600036", "MyStockList"), before) << round;
        EXPECT_EQ(add.tag, before ? 1 : 2) << round;
    }
}

// The button shows what the group holds: before the basic information has named the stock a tap
// stores nothing, and a save that fails ("文件保存失败") leaves the button offering to add.
TEST_F(BrowsingTest, TheWatchListButtonFollowsWhatWasSaved) {
    const std::string code = "SH600036";
    DataManager &data = DataManager::sharedDataManager();
    ASSERT_FALSE(data.IsStockInMyStock(code, "MyStockList"));
    // Answers to basic-information requests are held back until resume, so the screen has a code
    // but no name yet.
    quotes.addFault(peers::Fault::on(2939).delayed(-1));
    auto screen = make(code);
    push(screen);
    settle();
    ASSERT_EQ(screen->stockName(), "");
    ui::Button &add = screen->stockInfoShowView()->addMyStockBtn();
    app.tap(centre(add));
    app.advance(0.5);
    EXPECT_FALSE(data.IsStockInMyStock(code, "MyStockList")) << "no stock under an empty name";
    EXPECT_EQ(add.tag, StockInfoShowView::AddTag);

    quotes.resume();
    settle();
    ASSERT_NE(screen->stockName(), "");
    {
        // While this guard exists the save fails, as the toast shows, and the button must keep
        // offering to add.
        UnwritableDocuments broken;
        app.tap(centre(add));
        app.advance(0.5);
        ASSERT_FALSE(app.toasts().empty());
        EXPECT_EQ(app.toasts().back().text, "文件保存失败");
        EXPECT_FALSE(data.IsStockInMyStock(code, "MyStockList"));
        EXPECT_EQ(add.tag, StockInfoShowView::AddTag) << "the failed save is not shown as made";
    }
    // With the guard gone the save succeeds, and the stored entry carries both the code and the
    // name from the basic information.
    app.tap(centre(add));
    app.advance(0.5);
    EXPECT_EQ(add.tag, StockInfoShowView::RemoveTag);
    base::Array group = data.GetCurrentMyStockArrayByModelName("MyStockList");
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(group[0]["MarketCode"].stringValue(), code);
    EXPECT_EQ(group[0]["StockName"].stringValue(), screen->stockName());
}

} // namespace
} // namespace detailscreen
