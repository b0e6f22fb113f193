/*
 * Exercises the market screen's board tab: the ranking's list request, its two row styles switched
 * by the mode button, drilling into a board's members and back, opening a board's detail, timer
 * refreshes and recovery after the link drops. SetUp shows the screen, forgets the startup
 * requests, taps the board tab and lets the replies land, so each test starts on a filled,
 * laid-out ranking and sees only the board tab's requests. The helpers settle and run pending work
 * after each tap, so what follows sees its effects. The timer's userID tells which list it is
 * driving: 307 while drilled down, 301 on the ranking.
 */
#include "MarketFixture.h"

#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/Market/BoardModelCell.h"

#include "Common/StylePool.h"
#include "Common/TimeFunc.h"
#include "Common/Util.h"

namespace market {

namespace {

class BoardListTest : public MarketScreenTest {
protected:
    // Requests are forgotten before the tab tap, so listRequests() in a test holds only what the
    // board tab sent.
    void SetUp() override {
        show();
        forgetRequests();
        tapView(*screen->switchTabBarView()->buttonAt(MarketViewController::BoardTab));
        settle();
        app.runPending();
        // Layout is needed before cellForRow() returns cells.
        table().layoutIfNeeded();
    }
    BoardModelView &boards() { return *screen->boardModelView(); }
    ui::TableView &table() { return boards().boardTableView(); }
    const base::Ref<TimerCenter> &timer() { return db->IO_TimerCenter(); }
    void switchMode() {
        tapView(boards().configMarketBarView().changeModeButton());
        app.runPending();
    }
    // Drills into the board of that row and lets its first replies come.
    BoardStocksModelView &drillInto(int row) {
        // The row has to be laid out, since the returned cell is dereferenced without a check.
        tapView(*table().cellForRow({0, row}));
        settle();
        app.runPending();
        BoardStocksModelView &stocks = *boards().boardStocksModelView();
        // The member table is laid out so tests can read its cells at once.
        stocks.curTableView()->layoutIfNeeded();
        return stocks;
    }
    // Null when the top of the navigation stack is not a detail controller.
    StockDetailViewController *detailOnTop() { return dynamic_cast<StockDetailViewController *>(nav->top()); }
};

TEST_F(BoardListTest, TheRankingAsksTheBoardsByRiseDescendingAndFillsBothRowStyles) {
    // Opening the tab sends exactly this one list request.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{BoardModelView::ClassID, 1, 0, 0, 30}}));
    ASSERT_GT(boards().rowCount(), 5);
    // The first pass checks the trend rows; the second switches mode once and checks the column
    // rows.
    for (bool columns : {false, true}) {
        if (columns)
            switchMode();
        table().layoutIfNeeded();
        for (int row = 0; row < boards().rowCount(); ++row) {
            const StockQuoteInf &board = *boards().recordAt(row);
            base::Ref<ui::TableCell> cell = table().cellForRow({0, row});
            // Rows that are not laid out have no cell and are skipped.
            if (!cell)
                continue;
            if (columns) {
                auto *general = dynamic_cast<GeneralCell *>(cell.get());
                ASSERT_NE(general, nullptr);
                EXPECT_NE(general->accButton(), nullptr);
                continue;
            }
            auto *trend = dynamic_cast<BoardModelCell *>(cell.get());
            ASSERT_NE(trend, nullptr);
            EXPECT_EQ(trend->StockNameLabel().text(), board.name);
            // Serial numbers count from one: row 0 shows FormatSerialNumberVertical(1).
            EXPECT_EQ(trend->SNLabel().text(), Util::FormatSerialNumberVertical(row + 1));
            EXPECT_TRUE(trend->infoButton().isHidden());
        }
    }
}

// A latest price of 0 gives the white tag, no arrow, and white text in columns 2 to 4 of the
// column rows.
TEST_F(BoardListTest, ABoardWithoutLatestPriceShowsTheWhiteTagAndWhiteColumns) {
    base::Ref<StockQuoteInf> board = boards().recordAt(0);
    board->newprice = 0;
    // reloadData() makes the cell read the changed record again.
    table().reloadData();
    table().layoutIfNeeded();
    auto *trend = dynamic_cast<BoardModelCell *>(table().cellForRow({0, 0}).get());
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->upDownTagImageView().image(), gfx::Image::named("white_tag.png"));
    EXPECT_EQ(trend->upDownArrowImageView().image(), nullptr);
    switchMode();
    table().layoutIfNeeded();
    auto columns = std::dynamic_pointer_cast<GeneralCell>(table().cellForRow({0, 0}));
    ASSERT_NE(columns, nullptr);
    for (int column : {2, 3, 4})
        EXPECT_EQ(*dynamic_cast<ui::Label &>(*columns->columnAt(column)).textColor(), *gfx::Color::white())
            << column;
}

TEST_F(BoardListTest, ChoosingTheAmountInTheThirdValueCellShowsItInEveryRowAndSortsByIt) {
    // The amount field is chosen for the value cell at index 2, the third, and comes out as 3 in
    // RankFields()[2] and in the new list request.
    boards().defaultColumn().ReturnCurrentSelectedFieldName("成交额", 3, 4);
    settle();
    app.runPending();
    table().layoutIfNeeded();
    EXPECT_EQ(listRequests().back(), (ListRequest{BoardModelView::ClassID, 3, 0, 0, 30}));
    EXPECT_EQ(boards().RankFields()[2], 3);
    for (const base::Ref<ui::TableCell> &cell : table().visibleCells()) {
        auto &row = dynamic_cast<BoardModelCell &>(*cell);
        // indexPath->row maps each visible cell back to its record, so rows that scrolled are
        // checked against their own board.
        EXPECT_EQ(row.valueLabel(2).text(), boards().recordAt(row.indexPath->row)->FormatValue(3));
    }
}

TEST_F(BoardListTest, ADrillDownShowsTheMembersUnderTheBoardAndGoingBackRestoresTheRanking) {
    // The record is taken before drilling, while the ranking still holds it.
    base::Ref<StockQuoteInf> board = boards().recordAt(1);
    forgetRequests();
    BoardStocksModelView &stocks = drillInto(1);
    BoardModelConfigBarView &bar = boards().configMarketBarView();
    EXPECT_TRUE(boards().isDrilledDown());
    EXPECT_FALSE(bar.backButton().isHidden());
    EXPECT_EQ(bar.boardNameLabel().text(), board->name);
    EXPECT_EQ(bar.boardRangeLabel().text(), board->FormatValue(1));
    EXPECT_EQ(bar.boardRangeLabel().textColor(),
              StylePool::Instance().getPriceColor(board->newprice - board->closeprice));
    EXPECT_EQ(timer()->userID(), 307);
    // Drilling sends one list request for the board's chengfenID and one code request for the
    // board itself, and the minute requests include its code.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{board->chengfenID, 1, 0, 0, 30}}));
    EXPECT_EQ(codeRequests(), (std::vector<std::vector<std::string>>{{board->code}}));
    std::vector<std::string> minutes = minuteRequests();
    EXPECT_NE(std::find(minutes.begin(), minutes.end(), board->code), minutes.end());
    ASSERT_NE(stocks.BIBasicInf(), nullptr);
    EXPECT_EQ(stocks.BIBasicInf()->code, board->code);
    // The member table has one row more than its records: row 0 shows the board itself, as its
    // name shows.
    EXPECT_EQ(stocks.numberOfRows(0), stocks.rowCount() + 1);
    auto *first = dynamic_cast<StockModelCell *>(stocks.curTableView()->cellForRow({0, 0}).get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->StockNameLabel().text(), board->name);

    // Going back removes the member view, hides the bar's back button, name and range, and returns
    // the timer to the ranking.
    tapView(bar.backButton());
    app.runPending();
    EXPECT_FALSE(boards().isDrilledDown());
    EXPECT_EQ(boards().boardStocksModelView(), nullptr);
    EXPECT_TRUE(bar.backButton().isHidden());
    EXPECT_TRUE(bar.boardNameLabel().isHidden());
    EXPECT_TRUE(bar.boardRangeLabel().isHidden());
    EXPECT_EQ(timer()->userID(), 301);
}

TEST_F(BoardListTest, TheModeFollowsIntoADrillDownAtOnceAndBackToTheRanking) {
    BoardStocksModelView &stocks = drillInto(0);
    EXPECT_EQ(stocks.modeType, 0);
    switchMode();
    // The mode change reaches the open drill-down at once.
    EXPECT_EQ(stocks.modeType, 1);
    stocks.curTableView()->layoutIfNeeded();
    // Row 1 is the first member, since row 0 is the board.
    EXPECT_NE(dynamic_cast<GeneralCell *>(stocks.curTableView()->cellForRow({0, 1}).get()), nullptr);
    tapView(boards().configMarketBarView().backButton());
    app.runPending();
    table().layoutIfNeeded();
    // The ranking keeps the mode after going back.
    EXPECT_NE(dynamic_cast<GeneralCell *>(table().cellForRow({0, 0}).get()), nullptr);
}

TEST_F(BoardListTest, ThePictureOrTheRightEdgeButtonOpensTheBoardItselfWithItsMemberListID) {
    for (bool columns : {false, true}) {
        if (columns)
            switchMode();
        table().layoutIfNeeded();
        base::Ref<ui::TableCell> cell = table().cellForRow({0, 2});
        ASSERT_NE(cell, nullptr);
        // Trend rows open the board from the picture, column rows from the right-edge button.
        ui::View *target =
            columns ? static_cast<ui::View *>(dynamic_cast<GeneralCell &>(*cell).accButton())
                    : static_cast<ui::View *>(dynamic_cast<BoardModelCell &>(*cell).miniImageView());
        tapView(*target);
        // The clock is moved on by 1 so the push of the detail screen completes.
        app.advance(1);
        StockDetailViewController *detail = detailOnTop();
        ASSERT_NE(detail, nullptr) << (columns ? "column rows" : "trend rows");
        EXPECT_FALSE(boards().isDrilledDown());
        EXPECT_EQ(detail->stockCode(), boards().recordAt(2)->code);
        // The detail screen gets the board's chengfenID, which has to be nonzero, and the row
        // index 2 as its position.
        EXPECT_EQ(detail->currentBoardID(), boards().recordAt(2)->chengfenID);
        EXPECT_NE(detail->currentBoardID(), 0);
        EXPECT_EQ(detail->currentStocksIndex(), 2);
        // Popped without animation, and settled, so the next pass starts on the ranking.
        nav->pop(false);
        settle();
    }
}

TEST_F(BoardListTest, ATabChosenFromOutsideLeavesTheDrillDown) {
    drillInto(0);
    // Choosing the board tab from outside while drilled down goes back to the ranking, with the
    // timer on it again.
    screen->SetCurrentModuleAtIndex(MarketViewController::BoardTab);
    settle();
    EXPECT_FALSE(boards().isDrilledDown());
    EXPECT_EQ(boards().boardStocksModelView(), nullptr);
    EXPECT_TRUE(boards().configMarketBarView().backButton().isHidden());
    EXPECT_EQ(timer()->userID(), 301);
}

TEST_F(BoardListTest, ATapBeyondTheRowsHeldDrillsIntoNothingAndOpensNothing) {
    int beyond = boards().rowCount() + 3;
    // A row past the records, through both the selection and the button paths with a null button,
    // neither drills down nor opens a detail.
    boards().didSelectRow({0, beyond});
    boards().ReturnSelectedCell(static_cast<ui::Button *>(nullptr), {0, beyond});
    app.runPending();
    EXPECT_FALSE(boards().isDrilledDown());
    EXPECT_EQ(detailOnTop(), nullptr);
}

TEST_F(BoardListTest, OnTheTimerADrilledDownListRefreshesTheVisibleMembersAndTheBoard) {
    base::Ref<StockQuoteInf> board = boards().recordAt(0);
    BoardStocksModelView &stocks = drillInto(0);
    std::vector<ui::IndexPath> visible = stocks.curTableView()->indexPathsForVisibleRows();
    ASSERT_GT(visible.size(), 2u);
    ASSERT_EQ(visible.front().row, 0);
    forgetRequests();
    EXPECT_TRUE(boards().NotifyTimeEvent());
    settle();
    // The visible rows start with the board's own row, so members shown are one fewer, capped by
    // the records: 12 visible rows over 30 members gives 11, the last field of the expected list
    // request.
    int members = std::min(int(visible.size()) - 1, stocks.rowCount());
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{board->chengfenID, 1, 0, 0, members}}));
    EXPECT_EQ(codeRequests(), (std::vector<std::vector<std::string>>{{board->code}}));
}

TEST_F(BoardListTest, ADrillDownOpenedWhileTheLinkIsDownSaysSoAndGetsTheBoardAndItsMembersOnceTheLinkIsBack) {
    base::Ref<StockQuoteInf> board = boards().recordAt(0);
    quotes.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
    // The drill-down is opened only after the app sees the link down.
    BoardStocksModelView &stocks = drillInto(0);
    const ui::Label &line = *stocks.pageStateLabel();
    EXPECT_FALSE(line.isHidden());
    EXPECT_EQ(line.text(), FirstPageState::OfflineText);
    EXPECT_EQ(stocks.BIBasicInf(), nullptr);
    forgetRequests();
    // Once the link is back, the board and its first 30-row member page are asked for without any
    // further tap, and the offline line hides.
    ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }, 60));
    settle();
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{board->chengfenID, 1, 0, 0, 30}}));
    EXPECT_EQ(codeRequests(), (std::vector<std::vector<std::string>>{{board->code}}));
    ASSERT_NE(stocks.BIBasicInf(), nullptr);
    EXPECT_EQ(stocks.BIBasicInf()->code, board->code);
    EXPECT_GT(stocks.rowCount(), 0);
    EXPECT_TRUE(line.isHidden());
}

} // namespace

} // namespace market
