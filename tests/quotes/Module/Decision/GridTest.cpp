/*
 * Tests the ranking grid of intraday charts against a simulated quote server. The fixture builds a
 * grid from the market's type-1 securities and makes an Owner its delegate. Owner records back
 * taps and cell choices rather than acting on them. The tests check how rows fill one page, the
 * order of requests on a refresh, the failure label and its retry, what reaches the owner, and a
 * golden image.
 */
#include "Module/Decision/TotalRankMultiMLineView.h"

#include "PanelFixture.h"

#include "Golden.h"
#include "Module/CommonControls/MinLine/Mini/MiniViewManager.h"
#include "Module/StockDataBaseMgnt/FirstPageState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace freefront {
namespace {

const gfx::Rect TabArea{0, 0, 1024, 584};

// Counts back taps in backs. Appends each cell choice with all its arguments to chosen, in call
// order, so a test can compare them with the grid's own stock array.
class Owner : public base::Object, public TotalRankMultiMLineViewDelegate {
public:
    base::Opt<void> totalRankMultiMLineView_didTouchBack() override {
        ++backs;
        return {};
    }
    base::Opt<void> totalRankMultiMLineView_didSelectGridStockName(const std::string &name,
                                                                   const std::string &code, int index,
                                                                   const base::Array &rows) override {
        chosen.push_back({name, code, index, rows});
        return {};
    }
    struct Choice {
        std::string name, code;
        int index;
        base::Array rows;
    };
    int backs = 0;
    std::vector<Choice> chosen;
};

class GridTest : public PanelTest {
protected:
    GridTest() { advance(10); }
    // Takes the first `count` securities of type 1 in the market's order, or fewer if the market
    // has fewer. Each becomes a dict with MarketCode and StockName. The delegate is set and the
    // grid added to the window before the data arrives. The second settle answers whatever the
    // half-second advance set off.
    void make(size_t count) {
        grid = base::make<TotalRankMultiMLineView>(TabArea);
        grid->delegate = owner;
        grid->setTitle("总金额排名");
        app.window().addSubview(grid);
        base::Array rows;
        for (const peers::Security &security : quotes.market().securities())
            if (security.type == 1 && rows.size() < count)
                rows.add(base::Dict{{"MarketCode", security.fullCode()}, {"StockName", security.name}});
        grid->setDataArray(rows);
        settle();
        app.advance(0.5);
        settle();
    }
    // The cell showing entry `index` of the list.
    const MultiStocksGridView *cellOf(int index) const {
        for (const auto &cell : grid->myMultiStockShowView().cells())
            if (cell->gridID() == index && cell->tag == MultiStocksPageModel::PageTagBase)
                return cell.get();
        return nullptr;
    }
    // Counts which of the first six records on the pages are present. Six entries fill one page,
    // so this covers the whole first page.
    size_t quotedEntries() const {
        size_t quoted = 0;
        for (int i = 0; i < 6; ++i)
            quoted += grid->myMultiStockShowView().pages().record(i) ? 1 : 0;
        return quoted;
    }

    base::Ref<TotalRankMultiMLineView> grid;
    base::Ref<Owner> owner = base::make<Owner>();
};

TEST_F(GridTest, SixFillAPageFewerLeaveEmptyCells) {
    struct Case {
        size_t count, quoted;
    } cases[] = {{6, 6}, {4, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        make(c.count);
        EXPECT_EQ(grid->myMultiStockShowView().pages().pageCount(), 1);
        EXPECT_EQ(quotedEntries(), c.quoted);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(cellOf(i) != nullptr, size_t(i) < c.count) << i;
        EXPECT_TRUE(grid->myMultiStockShowView().pageControl().isHidden());
        // Removing the grid lets the next case's make start with only its own grid in the window.
        grid->removeFromSuperview();
    }
}

TEST_F(GridTest, ARefreshAsksThePricesThenTheIntradayLines) {
    make(6);
    advance(6); // past the intraday lines' five seconds
    quotes.clearReceived();
    // A refresh must send the quote list frame first, then six minute-line frames, one per cell.
    // Only one quote list frame may be sent.
    grid->NotifyTimeEvent(0);
    settle();
    std::vector<peers::ReceivedFrame> frames = quotes.received();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().type, peers::QuoteServer::QuoteListType);
    size_t minutes = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        minutes += frames[i].type == peers::QuoteServer::MinLineType ? 1 : 0;
    EXPECT_EQ(minutes, 6u);
    EXPECT_EQ(quotes.receivedCount(peers::QuoteServer::QuoteListType), 1u);
}

// A cell whose intraday lines are refused, or not answered by their deadline, stops waiting and says
// so; the next refresh asks for its lines again, however recently they were asked, and their coming
// takes the words away.
TEST_F(GridTest, ACellWhoseLinesFailSaysSoAndIsAskedAgainOnTheNextRefresh) {
    struct Case {
        const char *name;
        peers::Fault fault;
        // Seconds from the asking to the failure.
        double failsAfter;
        // Whether every cell's request fails: those queued behind a silent one share its deadline.
        bool allFail;
    };
    const Case cases[] = {
        {"refused", peers::Fault::on(peers::QuoteServer::MinLineType).withType(0), 0, false},
        {"unanswered by the deadline", peers::Fault::on(peers::QuoteServer::MinLineType).silence(),
         DataBase::IOTimeout, true},
    };
    // Each minute-line request begins with the requested code as a string, so reading from
    // position 0 gives the code that was asked.
    auto askedCodes = [&] {
        std::vector<std::string> codes;
        for (const peers::ReceivedFrame &frame : quotes.received(peers::QuoteServer::MinLineType)) {
            uint32_t pos = 0;
            codes.push_back(ComAPI::ReadString(frame.bytes(), pos));
        }
        return codes;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quotes.clearReceived();
        quotes.addFault(c.fault);
        make(6);
        if (c.failsAfter > 0) {
            // The link goes on talking, so that only the silent requests fail.
            quotes.pushAlarm(1, 7);
            settle();
            advance(c.failsAfter);
            settle();
        }
        // The link must still be up, so each failure belongs to its request and not to a dropped
        // connection.
        ASSERT_TRUE(db->isHQConnected());
        std::vector<std::string> asked = askedCodes();
        ASSERT_FALSE(asked.empty());
        // The first code asked is always expected to fail. When allFail holds, every row's code is
        // added too, so the set ends with the six codes.
        std::set<std::string> failed{asked.front()};
        for (size_t i = 0; i < 6 && c.allFail; ++i)
            failed.insert(grid->myStockArray()[i]["MarketCode"].stringValue());
        for (int i = 0; i < 6; ++i) {
            const MultiStocksGridView *cell = cellOf(i);
            ASSERT_TRUE(cell);
            const bool fails = failed.count(grid->myStockArray()[size_t(i)]["MarketCode"].stringValue()) > 0;
            // The label's text is FailedText even while hidden. Only its visibility tells failed
            // cells from the rest. No cell may still show its waiting alert.
            EXPECT_EQ(cell->chartFailedLabel().isHidden(), !fails) << i;
            EXPECT_EQ(cell->chartFailedLabel().text(), FirstPageState::FailedText);
            EXPECT_FALSE(cell->minLineView().isShowWaitingAlert()) << i;
        }

        quotes.clearReceived();
        grid->NotifyTimeEvent(0);
        settle();
        asked = askedCodes();
        // Each failed code must be asked exactly once on this refresh, even though it was asked
        // moments before.
        for (const std::string &code : failed)
            EXPECT_EQ(std::count(asked.begin(), asked.end(), code), 1) << code;
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(cellOf(i)->chartFailedLabel().isHidden()) << i;
        grid->removeFromSuperview();
        // Clearing the fault leaves the next case with only its own fault.
        quotes.clearFaults();
    }
}

TEST_F(GridTest, BackAndACellGoToTheOwner) {
    make(6);
    app.tap(centre(grid->backButton()));
    app.runPending();
    EXPECT_EQ(owner->backs, 1);
    // Owner only counts the tap, so the grid must still be in its superview afterwards.
    EXPECT_TRUE(grid->superview()) << "the owner removes the grid";

    const MultiStocksGridView *fifth = cellOf(4);
    ASSERT_TRUE(fifth);
    app.tap(centre(*fifth));
    app.advance(0.5);
    ASSERT_EQ(owner->chosen.size(), 1u);
    // The fifth cell reports index 4 and row 4's code. It also passes all six rows in the grid's
    // order.
    EXPECT_EQ(owner->chosen[0].index, 4);
    EXPECT_EQ(owner->chosen[0].code, grid->myStockArray()[4]["MarketCode"].stringValue());
    ASSERT_EQ(owner->chosen[0].rows.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(owner->chosen[0].rows[i]["MarketCode"].stringValue(),
                  grid->myStockArray()[i]["MarketCode"].stringValue());
}

TEST_F(GridTest, ChartGridGolden) {
    make(6);
    // Waits until all six cells exist and none is still waiting. Otherwise the golden image could
    // catch a chart mid-load.
    ASSERT_TRUE(runUntil([&] {
        for (int i = 0; i < 6; ++i)
            if (!cellOf(i) || cellOf(i)->minLineView().isShowWaitingAlert())
                return false;
        return true;
    }));
    app.advance(0.5);
    settle();
    EXPECT_EQ(grid->titleLabel().text(), "总金额排名");
    EXPECT_TRUE(qvtest::matchesGolden(app.render(), "decision/chart-grid"));
}

} // namespace
} // namespace freefront
