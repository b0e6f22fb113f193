/*
 * Checks the navigation toolbar's stock search: how the code tables are matched and ranked, the
 * cap on results, and when quotes are requested for the rows shown. It also covers rebuilding the
 * list after a memory warning, the group picker and add buttons, opening a detail screen from a
 * pick or a recent row, and the text of quote cells. Most tests type into the screen's search bar
 * through the shared NavToolBarTest fixture and read back through search(). ranked reduces result
 * entries to code and order pairs, so a whole ranking compares in one expression.
 */
#include "NavToolBarFixture.h"

#include "DataBase/TradeDataBase/TradeMsgCenter.h"
#include "Golden.h"
#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"

#include "base/PropertyList.h"
#include "ui/Application.h"
#include "ui/Popover.h"

#include <algorithm>

namespace navtoolbar {
namespace {

using Ranked = std::vector<std::pair<std::string, int>>;

// Reads each entry's "code" and "order" and keeps the entries' order, so a comparison checks both
// the ranking and the scores.
Ranked ranked(const base::Array &entries) {
    Ranked out;
    for (const base::Value &entry : entries)
        out.emplace_back(entry["code"].stringValue(), int(entry["order"].intValue()));
    return out;
}

TEST_F(NavToolBarTest, SearchRanksTheCodeTablesByCodeThenInitials) {
    // Every code whose name's initials hold "yh" scores 97 here, in the tables' order.
    const Ranked banks = {{"SH600000", 97}, {"SH600016", 97}, {"SH600036", 97}, {"SH601288", 97},
                          {"SH601398", 97}, {"SH601939", 97}, {"SH601988", 97}, {"SZ000001", 97}};
    struct Case {
        const char *name;
        const char *text;
        Ranked found;
    } cases[] = {
        {"a code: equal ones first, in library order", "000001", {{"SH000001", 100}, {"SZ000001", 100}}},
        {"the key at the start, then one further in",
         "00001",
         {{"SH000016", 99}, {"SH000001", 98}, {"SZ000001", 98}}},
        {"a code holding the key beats initials holding it", "300", {{"SZ300059", 99}, {"SH000300", 96}}},
        {"initials", "PFYH", {{"SH600000", 100}}},
        {"lower case and blanks around", " pfyh \n", {{"SH600000", 100}}},
        {"initials inside names", "yh", banks},
        {"initials shared by two", "ZGSH", {{"SH600028", 100}, {"SH601088", 100}}},
        {"a full code", "$SH000001", {{"SH000001", 100}}},
        {"a full code in lower case", "$sz000001", {{"SZ000001", 100}}},
        {"a full code not in the tables", "$SH999999", {}},
        {"blanks only", "   ", {}},
        {"no match", "QQQ", {}},
        {"non-ASCII letters are not upper-cased into matches", "ｐｆｙｈ", {}},
    };
    // One searcher serves every case, so each search has to replace the one before; the empty
    // cases show stale results don't linger.
    auto searcher = base::make<SearchMyStockContentController>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        searcher->getSearchResult(c.text);
        EXPECT_EQ(ranked(searcher->searchResultArray()), c.found);
    }
}

TEST_F(NavToolBarTest, MoreThanTwentyMatchesShowTheFirstTwentyOfTheBest) {
    auto searcher = base::make<SearchMyStockContentController>();
    // More than twenty codes match "60", but only twenty stay in the results.
    searcher->getSearchResult("60");
    // Forty codes begin with 60: the twenty real ones come first in the Shanghai table.
    const std::vector<std::string> first = {"SH600000", "SH600009", "SH600016", "SH600028", "SH600030",
                                            "SH600036", "SH600050", "SH600104", "SH600276", "SH600519",
                                            "SH600585", "SH600887", "SH601006", "SH601088", "SH601288",
                                            "SH601318", "SH601398", "SH601857", "SH601939", "SH601988"};
    EXPECT_EQ(codesOf(searcher->searchResultArray()), first);
    base::Value entry = searcher->searchResultArray().at(0);
    EXPECT_EQ(entry["market"].stringValue(), "SH");
    EXPECT_EQ(entry["numCode"].stringValue(), "600000");
    EXPECT_EQ(entry["name"].stringValue(), "浦发银行");
}

TEST_F(NavToolBarTest, TypingWithinASecondSendsOneQuoteRequestForTheFinalResults) {
    // Keystrokes come at 0, 0.5 and 1.0 seconds; at 1.9 the last one is only 0.9 seconds old, so
    // nothing has been sent.
    typeInSearch("6");
    advance(0.5);
    app.typeText("0");
    advance(0.5);
    app.typeText("0");
    advance(0.9);
    EXPECT_TRUE(quotedCodes().empty()) << "still typing";
    ASSERT_TRUE(search().isShowingResults());
    ASSERT_EQ(search().searchResultArray().size(), 12u);

    // At 2.1 the last keystroke is 1.1 seconds old: one request goes out for the first eight of
    // the twelve results.
    advance(0.2);
    settle();
    std::vector<std::string> results = codesOf(search().searchResultArray());
    std::vector<std::vector<std::string>> sent = quotedCodes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::vector<std::string>(results.begin(), results.begin() + 8));

    SearchResultTableView &list = *search().searchResultTable();
    auto &top = dynamic_cast<SearchResultCell &>(*list.resultTableView().cellForRow({0, 0}));
    EXPECT_EQ(top.StockNameLabel().text(), "浦发银行");
    EXPECT_TRUE(top.RangeLabel().text().ends_with("%")) << top.RangeLabel().text();
    EXPECT_FALSE(top.LastLabel().text().empty());
    // Row 8 is the ninth result, the first one left out of the request.
    EXPECT_TRUE(list.entries().at(8)["range"].isNull()) << "only the first screen is quoted";
}

TEST_F(NavToolBarTest, RowsInViewAreQuotedWhenScrollingStops) {
    typeInSearch("60");
    advance(1.0);
    settle();
    ASSERT_EQ(quotedCodes().size(), 1u);

    SearchResultTableView &list = *search().searchResultTable();
    gfx::Rect area = list.convert(list.bounds(), nullptr);
    // Dragging from near the bottom to near the top scrolls the list up, bringing rows below the
    // first eight into view.
    gfx::Point low{area.x() + 60, area.maxY() - 20}, high{area.x() + 60, area.y() + 10};
    app.dragAndRest(low, high);
    // The request went out as the finger lifted, for the rows in view that have no quote yet.
    std::vector<std::string> unquoted = list.makeVisibleCodes();
    std::vector<ui::IndexPath> rows = list.resultTableView().indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    ASSERT_GE(rows.back().row, 8);
    // The first unquoted code in view is row 8, just after the eight rows quoted when the search
    // finished.
    EXPECT_EQ(unquoted.front(), list.entries().at(8)["code"].stringValue());
    // The request built from the unquoted codes gets its reply before quotedCodes is checked.
    settle();
    EXPECT_EQ(quotedCodes(), std::vector<std::vector<std::string>>{unquoted});
    EXPECT_TRUE(list.makeVisibleCodes().empty()) << "every row in view has its quote now";
}

// A memory warning while the popover is closed unloads its screen: the next search builds the
// list again inside the shown popover, under one title bar.
TEST_F(NavToolBarTest, TheSearchShowsItsResultsAgainAfterAMemoryWarning) {
    typeInSearch("60");
    advance(1.0);
    settle();
    // The popover is dismissed and the text field gives up focus before the warning, so its screen
    // is not on show when the warning comes.
    screen->searchPopoverController()->dismiss(false);
    screen->searchBarTextField()->resignFirstResponder();
    app.runPending();
    ui::Application::shared().simulateMemoryWarning();
    app.runPending();

    typeInSearch("yh");
    advance(1.0);
    settle();
    SearchResultTableView *list = search().searchResultTable();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->superview(), &search().view());
    EXPECT_TRUE(list->window());
    // The rebuilt table holds one row per search result.
    EXPECT_EQ(list->entries().size(), search().searchResultArray().size());
    ui::View &bar = search().navigationController()->navigationBar();
    // Rebuilding the screen must not add a second title view to the navigation bar.
    EXPECT_EQ(std::count_if(bar.subviews().begin(), bar.subviews().end(),
                            [](const auto &v) { return dynamic_cast<SearchBarTitleView *>(v.get()); }),
              1);
}

TEST_F(NavToolBarTest, TheGroupPickersArrowsLieWholeInsideThePopover) {
    typeInSearch("yh");
    app.runPending();
    SearchBarTitleView &bar = *search().searchBarTitleView();
    ASSERT_FALSE(bar.isHidden());
    gfx::Rect arrow = bar.rightArrow().convert(bar.rightArrow().bounds(), nullptr);
    gfx::Rect content = search().view().convert(search().view().bounds(), nullptr);
    EXPECT_GT(arrow.width(), 0);
    EXPECT_LE(arrow.maxX(), content.maxX());
    // The arrow has to lie inside the content area and within 40 points of its right edge.
    EXPECT_GT(arrow.x(), content.maxX() - 40) << "still at the right end of the bar";
}

TEST_F(NavToolBarTest, TheAddButtonFollowsTheChosenGroup) {
    // "ZGSH" matches two codes, rows 0 and 1, both outside the default group.
    typeInSearch("ZGSH");
    SearchResultTableView &list = *search().searchResultTable();
    auto cell = [&](int row) -> SearchResultCell & {
        return dynamic_cast<SearchResultCell &>(*list.resultTableView().cellForRow({0, row}));
    };
    ASSERT_EQ(list.modelFileName(), "MyStockList");
    EXPECT_TRUE(cell(0).isAddButtonShown());

    app.tap(centre(cell(0).addButton()));
    DataManager &files = DataManager::sharedDataManager();
    EXPECT_TRUE(files.IsStockInMyStock("SH600028", "MyStockList"));
    // Only the added row hides its button; row 1 is still not in the group.
    EXPECT_FALSE(cell(0).isAddButtonShown()) << "gone right after the add";
    EXPECT_TRUE(cell(1).isAddButtonShown());

    // Picker element 1 selects the second group, and the list's file name follows it.
    search().searchBarTitleView()->myStockPickerView().scrollToElement(1, false);
    EXPECT_EQ(search().currentModel(), "重点关注");
    EXPECT_EQ(list.modelFileName(), "MyFocusList");
    EXPECT_TRUE(cell(0).isAddButtonShown()) << "not in the other group";
    app.tap(centre(cell(0).addButton()));
    EXPECT_TRUE(files.IsStockInMyStock("SH600028", "MyFocusList"));

    // A security the bundle's group already holds shows no button.
    search().searchBarTitleView()->myStockPickerView().scrollToElement(0, false);
    // Clearing the text first means "PFYH" starts a new search rather than adding to the old text.
    screen->searchBarTextField()->setText("");
    typeInSearch("PFYH");
    EXPECT_FALSE(cell(0).isAddButtonShown());
}

TEST_F(NavToolBarTest, TheCurrentGroupFollowsThePickerWhenTheGroupsChange) {
    typeInSearch("ZGSH");
    search().searchBarTitleView()->myStockPickerView().scrollToElement(1, false);
    ASSERT_EQ(search().currentModelFileName(), "MyFocusList");
    app.tap({500, 700});
    app.advance(1);

    // One group left: the next opening falls back to it.
    ASSERT_TRUE(base::PropertyList::write(
        base::Array{base::Dict{{"ModelName", "我的自选"}, {"ModelFileName", "MyStockList"}}},
        documentsFile("MyStockModuleList.plist")));
    typeInSearch("ZGSH");
    EXPECT_EQ(search().currentModel(), "我的自选");
    EXPECT_EQ(search().searchResultTable()->modelFileName(), "MyStockList");
    // Removing the file keeps later tests on the default groups.
    base::FileManager::remove(documentsFile("MyStockModuleList.plist"));
}

TEST_F(NavToolBarTest, APickOpensTheDetailScreenAndHeadsTheRecentListOnce) {
    // Picking the same code twice must leave one entry in the recent list, not two.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        typeInSearch("PFYH");
        SearchResultTableView &list = *search().searchResultTable();
        app.tap(centre(*list.resultTableView().cellForRow({0, 0})));
        app.advance(1);
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        auto &detail = dynamic_cast<StockDetailViewController &>(*nav->top());
        EXPECT_EQ(detail.stockCode(), "SH600000");
        EXPECT_FALSE(screen->searchPopoverController()->isVisible());
        // A pick also closes the popover and empties the text field.
        EXPECT_EQ(screen->searchBarTextField()->text(), "");
        base::Array recent = DataManager::sharedDataManager().GetLatestRecentViewed();
        ASSERT_EQ(recent.size(), 1u);
        EXPECT_EQ(recent.at(0)["MarketCode"].stringValue(), "SH600000");
        EXPECT_EQ(recent.at(0)["StockName"].stringValue(), "浦发银行");
    }

    // The next opening lists it.
    app.tap(centre(*screen->searchBarTextField()));
    // An empty field shows the recent list and its title instead of results.
    EXPECT_FALSE(search().isShowingResults());
    EXPECT_EQ(search().title(), SearchMyStockContentController::kRecentTitle);
    ASSERT_EQ(search().searchRecentTable()->rows().size(), 1u);
    EXPECT_EQ(search().searchRecentTable()->rows().at(0)["MarketCode"].stringValue(), "SH600000");
}

TEST_F(NavToolBarTest, TheShownDetailScreenIsTheTradingModulesCurrentScreen) {
    TradeMsgCenter &trade = *TradeMsgCenter::sharedTradeMsgCenter();
    // Opening a detail screen makes it the trade center's active screen for that code.
    screen->ReturnSelectedStock("浦发银行", "SH600000");
    app.advance(1);
    auto *detail = dynamic_cast<StockDetailViewController *>(nav->top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(trade.currentActiveVCHandle(), detail);
    EXPECT_EQ(trade.currentProdCode(), "SH600000") << "the order panel takes the code with its market";

    // A holding picked in a trading table opens in it.
    trade.SwitchToStock("SZ000001");
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(detail->stockCode(), "SZ000001");
    EXPECT_EQ(trade.currentProdCode(), "SZ000001");

    nav->pop(false);
    app.runPending();
    // Popping the detail screen clears the trade center's current code.
    EXPECT_EQ(trade.currentProdCode(), "");
}

TEST_F(NavToolBarTest, ARecentRowOpensItsSecurity) {
    DataManager::sharedDataManager().AddLatestRecentViewed("平安银行", "SZ000001");
    app.tap(centre(*screen->searchBarTextField()));
    ui::TableView &recent = search().searchRecentTable()->recentTableView();
    app.tap(centre(*recent.cellForRow({0, 0})));
    app.advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(dynamic_cast<StockDetailViewController &>(*nav->top()).stockCode(), "SZ000001");
}

TEST_F(NavToolBarTest, QuoteTextsOfResults) {
    auto list = base::make<SearchResultTableView>(gfx::Rect{0, 0, 400, 280});
    app.window().addSubview(list);
    list->SetTableDataArray(base::Array{base::Dict{{"code", "SH600000"}, {"name", "浦发银行"}},
                                        base::Dict{{"code", "SH600036"}, {"name", "招商银行"}},
                                        base::Dict{{"code", "SZ000001"}, {"name", "平安银行"}}},
                            "MyStockList");
    // Prices are integers in hundredths with decimal 2, so 1163 shows as "11.63".
    auto quote = [](const char *code, int32_t price, int32_t close) {
        auto q = base::make<StockQuoteInf>();
        q->code = code;
        q->newprice = price;
        q->closeprice = close;
        q->decimal = 2;
        return q;
    };
    // SH999999 has no row, so its quote must not reach any cell.
    list->UpdateQuotes({quote("SH600000", 0, 821), quote("SH600036", 1163, 1163),
                        quote("SZ000001", 1500, 1452), quote("SH999999", 100, 100)});
    app.runPending();
    auto cell = [&](int row) -> SearchResultCell & {
        return dynamic_cast<SearchResultCell &>(*list->resultTableView().cellForRow({0, row}));
    };
    EXPECT_EQ(cell(0).RangeLabel().text(), "--") << "no price: no percentage";
    EXPECT_EQ(cell(1).RangeLabel().text(), "0.00%");
    EXPECT_EQ(cell(1).LastLabel().text(), "11.63");
    // (1500 - 1452) / 1452 is about 3.306%, shown with two decimals and a plus sign, in red for a
    // rise.
    EXPECT_EQ(cell(2).RangeLabel().text(), "+3.31%");
    EXPECT_EQ(*cell(2).RangeLabel().textColor(), *gfx::Color::red());
    list->removeFromSuperview();
}

TEST_F(NavToolBarTest, SearchPopoverLooksRight) {
    typeInSearch("yh");
    advance(1.0);
    settle();
    app.runPending();
    SearchResultTableView &list = *search().searchResultTable();
    auto &top = dynamic_cast<SearchResultCell &>(*list.resultTableView().cellForRow({0, 0}));
    EXPECT_EQ(list.modelFileName(), "MyStockList");
    // SH600000 already sits in the bundle's MyStockList, so the top row shows no add button in the
    // golden render.
    EXPECT_FALSE(top.isAddButtonShown()) << "浦发银行 is in the bundle's group";
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "shell/search-popover"));
}

} // namespace
} // namespace navtoolbar
