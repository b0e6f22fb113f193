/*
 * Tests for the capital side bar panel, which asks the quote server for a pair of ranked board
 * lists per cycle (one descending, one ascending) and charts four inflow and four outflow boards.
 * The SideBarTest fixture builds the panel on the app window and reads its chart content, waiting
 * alert and status label. serverRanking recomputes the expected chart from the market fixture's
 * boards so results can be checked against live server data. Replies and failures are also fed in
 * directly through DataPoolCallBack and DataPoolFailed with a tag, to show that tags of another
 * cycle or of a finished pair are ignored.
 */
#include "Module/FreeFrontPage/SVCapitalSideBarView.h"

#include "PanelFixture.h"

#include "Golden.h"

#include "Common/Util.h"
#include "ui/Popover.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace freefront {
namespace {

// Frame every panel in this file is created with; make() adds the panel to the app window at this
// size.
const gfx::Rect PanelFrame{0, 0, 744, 260};

// Reads each chart entry's "kValueY1" as a double, in chart order, so tests compare the plotted
// net flows as one vector.
std::vector<double> values(const base::Array &content) {
    std::vector<double> out;
    for (size_t i = 0; i < content.size(); ++i)
        out.push_back(content[i]["kValueY1"].doubleValue());
    return out;
}

// Reads each chart entry's "kValueX1" string, in the same order as values(), giving the board name
// under each bar.
std::vector<std::string> names(const base::Array &content) {
    std::vector<std::string> out;
    for (size_t i = 0; i < content.size(); ++i)
        out.push_back(content[i]["kValueX1"].stringValue());
    return out;
}

// Builds one board record for chartDataFrom with its name equal to its code. The tests' expected
// values follow net = in − out, so board("A", 900, 100) plots 800.
base::Ref<StockQuoteInf> board(const std::string &code, int32_t in, int32_t out) {
    auto record = base::make<StockQuoteInf>();
    record->code = code;
    record->name = code;
    record->fundIn = in;
    record->fundOut = out;
    return record;
}

// Wraps records into a StockQuoteList in the given order, standing for one reply of the pair.
StockQuoteList listOf(std::vector<base::Ref<StockQuoteInf>> records) {
    StockQuoteList list;
    list.items = std::move(records);
    return list;
}

// Delegate that records the cycleTypeKey of every click the picker reports, so a test can check
// what was reported apart from what the picker itself selects.
class Picks : public base::Object, public SVCycleTableViewDelegate {
public:
    base::Opt<void> SVCycleTableViewClick(SVCycleTableViewController &, const base::Value &entry) override {
        picked.push_back(int(entry["cycleTypeKey"].intValue()));
        return {};
    }
    std::vector<int> picked;
};

class SideBarTest : public PanelTest {
protected:
    // Creates the panel and attaches it to the window. Creating it already queues the day's pair
    // of requests, which later settle() calls let the server answer.
    void make() {
        panel = base::make<SVCapitalSideBarView>(PanelFrame);
        app.window().addSubview(panel);
    }
    // Cycle numbers start at 1 and map to rows of the picker's table, so cycle 3 is tableArray[2].
    // A cycle below 1 would underflow the index.
    base::Value cycleEntry(int cycle) const { return panel->popTblVCtrl().tableArray[size_t(cycle - 1)]; }
    // Dereferences the chart's "kContentData" array, so callers must first check that dicData() is
    // set.
    const base::Array content() const {
        return *panel->svCapitalChartV().dicData()->get("kContentData").array();
    }
    // The waiting alert counts as showing only while it is attached to some superview.
    bool waiting() const { return panel->waitingAlert().superview() != nullptr; }
    // The boards' net flows of a ranking field as the server has them now, largest first: the four
    // inflows and the four outflows the chart shows, each with its board's name.
    std::pair<std::vector<double>, std::vector<std::string>> serverRanking(int field) const {
        // Pairs each fixture board's sort key for the field with its name, then sorts largest
        // first.
        std::vector<std::pair<double, std::string>> ranked;
        for (const peers::Security &board : peers::MarketFixture::boards())
            ranked.emplace_back(*quotes.fundFlowSortKey(board, field), board.name);
        std::sort(ranked.begin(), ranked.end(),
                  [](const auto &a, const auto &b) { return a.first > b.first; });
        std::pair<std::vector<double>, std::vector<std::string>> out;
        for (size_t i = 0; i < ranked.size(); ++i) {
            // Skips the middle of the ranking and keeps the first four and last four. With 10
            // boards, indices 0–3 and 6–9 are kept; with 8 or fewer, every board is kept.
            if (i >= 4 && i + 4 < ranked.size())
                continue;
            out.first.push_back(ranked[i].first);
            out.second.push_back(ranked[i].second);
        }
        return out;
    }
    // The text over the empty chart; empty while none shows.
    std::string status() const {
        return panel->statusLabel().isHidden() ? std::string() : panel->statusLabel().text();
    }
    // Counts list requests with class ID 105 among all received so far, so callers compare counts
    // before and after an event.
    size_t fundFlowRequests() const {
        std::vector<ListRequest> all = listRequests();
        return size_t(
            std::count_if(all.begin(), all.end(), [](const ListRequest &r) { return r.classID == 105; }));
    }
    // Closes the server side and pumps until the data base sees the link as down, so each test
    // starts from a known disconnected state.
    void loseLink() {
        quotes.closeConnection();
        ASSERT_TRUE(pumpUntil([&] { return !db->isHQConnected(); }));
    }

    base::Ref<SVCapitalSideBarView> panel;
};

TEST_F(SideBarTest, EachCycleHasItsSortFieldTagsAndTitle) {
    struct Case {
        int cycle, sortField, descending, ascending;
        const char *title;
    } cases[] = {{1, 17, 203, 204, "最近一天   ▼"},
                 {2, 18, 205, 206, "最近一周   ▼"},
                 {3, 19, 207, 208, "最近一月   ▼"},
                 {7, 17, 203, 204, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cycle);
        EXPECT_EQ(SVCapitalSideBarView::getRankSortIdByCycle(c.cycle), c.sortField);
        EXPECT_EQ(SVCapitalSideBarView::getReqDescendingTagIdByCycle(c.cycle), c.descending);
        EXPECT_EQ(SVCapitalSideBarView::getReqAscendingTagIdByCycle(c.cycle), c.ascending);
        EXPECT_EQ(SVCapitalSideBarView::cycleButtonTitle(c.cycle), c.title);
    }
}

TEST_F(SideBarTest, TheDayShowsFourInflowAndFourOutflowBoards) {
    // Clears received frames before make() so listRequests() holds only the pair this panel sends.
    quotes.clearReceived();
    make();
    EXPECT_TRUE(waiting());
    settle();
    // The pair differs only in one field (0 then 1); both use the day's sort field 17 and ask for
    // 4 rows each.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{105, 4096, 17, 0, 0, 4}, {105, 4096, 17, 1, 0, 4}}));
    ASSERT_TRUE(panel->svCapitalChartV().dicData());
    auto [netFlows, boardNames] = serverRanking(17);
    ASSERT_EQ(netFlows.size(), 8u);
    EXPECT_EQ(values(content()), netFlows);
    EXPECT_EQ(names(content()), boardNames);
    // The standard market's boards hold a few of its shares, whose net flows on the default day (a
    // quiet one) stay under 1 亿元: told in 万元.
    EXPECT_EQ(panel->svCapitalChartV().axisY1UnitString(), "净额（单位：万元）");
    EXPECT_EQ(panel->svCapitalChartV().digit(), 0);
    EXPECT_EQ(panel->svCapitalChartV().barLooks().size(), 8u);
    EXPECT_FALSE(waiting());
    EXPECT_EQ(panel->switchSVCycleBtn().currentTitle(), "最近一天   ▼");
}

TEST_F(SideBarTest, AnotherCycleIgnoresRepliesOfTheLastOne) {
    make();
    // The day's pair is still queued when the month is chosen.
    panel->SVCycleTableViewClick(panel->popTblVCtrl(), cycleEntry(3));
    EXPECT_EQ(panel->curSwitchType(), 3);
    EXPECT_EQ(panel->popTblVCtrl().curSelType, 3);
    EXPECT_EQ(panel->switchSVCycleBtn().currentTitle(), "最近一月   ▼");
    // Choosing a cycle drops the old chart data and shows the waiting alert again until the new
    // pair completes.
    EXPECT_FALSE(panel->svCapitalChartV().dicData());
    EXPECT_TRUE(waiting());

    // A late day reply changes nothing, nor does the month's first.
    for (int tag : {204, 207}) {
        panel->DataPoolCallBack(2955, base::make<ReqParams>(ReqParams{{"tag", tag}}));
        EXPECT_FALSE(panel->svCapitalChartV().dicData()) << tag;
    }
    quotes.clearReceived();
    settle();
    ASSERT_TRUE(panel->svCapitalChartV().dicData());
    // Only the month's own pair, answered after settle(), fills the chart, ranked by field 19.
    EXPECT_EQ(values(content()), serverRanking(19).first);
    EXPECT_FALSE(waiting());
}

// A refresh sent while the last pair's second reply is still on its way: that reply completes the
// last pair, and the chart shows it, not the refresh's lists that are still empty.
TEST_F(SideBarTest, ALateSecondReplyShowsThePairItCompletes) {
    make();
    settle();
    const std::vector<double> day = values(content());
    // The next pair's first reply comes at once, its second is held.
    quotes.addFault(peers::Fault::on(peers::QuoteServer::QuoteListType));
    quotes.addFault(peers::Fault::on(peers::QuoteServer::QuoteListType).split(3, -1));
    panel->requestSVCaiptalCharData();
    settle();
    // The refresh after it goes out, its first reply held in turn.
    quotes.addFault(peers::Fault::on(peers::QuoteServer::QuoteListType).split(3, -1));
    panel->requestSVCaiptalCharData();
    // Each resume() releases one held reply. After the first, the late second reply completes the
    // earlier pair, whose values equal the day's. After the second, the refresh's empty lists
    // still leave the chart unchanged.
    quotes.resume();
    settle();
    EXPECT_EQ(values(content()), day);
    EXPECT_EQ(panel->svCapitalChartV().axisY1UnitString(), "净额（单位：万元）");
    quotes.resume();
    settle();
    EXPECT_EQ(values(content()), day);
}

TEST_F(SideBarTest, TheMonthAsksWithItsOwnFieldAndTags) {
    make();
    settle();
    quotes.clearReceived();
    panel->SVCycleTableViewClick(panel->popTblVCtrl(), cycleEntry(2));
    settle();
    // Cycle 2 sends its pair with field 18, matching getRankSortIdByCycle(2), and the chart
    // follows the server's ranking for that field.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{105, 4096, 18, 0, 0, 4}, {105, 4096, 18, 1, 0, 4}}));
    EXPECT_EQ(values(content()), serverRanking(18).first);
}

TEST_F(SideBarTest, ChartDataFromThePairOfReplies) {
    struct Case {
        const char *name;
        std::vector<base::Ref<StockQuoteInf>> descending, ascending;
        std::vector<double> values;
        double top, bottom;
        int digit;
        const char *unit;
    } cases[] = {
        {"small values in 万元",
         {board("A", 900, 100), board("B", 300, 100)},
         {board("D", 100, 3100), board("C", 100, 600)},
         {800, 200, -500, -3000},
         880,
         -3300,
         0,
         "净额（单位：万元）"},
        {"-9,200 passes 10,000 once scaled",
         {board("A", 500, 0)},
         {board("B", 0, 9200)},
         {500, -9200},
         550,
         -10120,
         4,
         "净额（单位：亿元）"},
        {"no rows", {}, {}, {}, 0, 0, 0, "净额（单位：万元）"},
        {"all rising: the bottom follows the smallest",
         {board("A", 2000, 0)},
         {board("B", 300, 0)},
         {2000, 300},
         2200,
         -330,
         0,
         "净额（单位：万元）"},
        {"packed amounts decode",
         {board("A", int32_t((1u << 30) | 2200u), 0)},
         {},
         {35200},
         38720,
         -38720,
         4,
         "净额（单位：亿元）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is passed as cycle 1 in every case.
        auto data = SVCapitalSideBarView::chartDataFrom(listOf(c.descending), listOf(c.ascending), 1);
        EXPECT_EQ(values(data.content), c.values);
        EXPECT_NEAR(data.top, c.top, 1e-6);
        EXPECT_NEAR(data.bottom, c.bottom, 1e-6);
        EXPECT_EQ(data.digit, c.digit);
        EXPECT_EQ(data.unit, c.unit);
    }
    // A value of exactly 0 takes the rise colours.
    auto data = SVCapitalSideBarView::chartDataFrom(listOf({board("Z", 50, 50)}), listOf({}), 1);
    EXPECT_EQ(*data.content[0]["kPositiveClr1"].objectAs<gfx::Color>(),
              *gfx::Color::rgba(0.84f, 0.05f, 0.16f));
    EXPECT_EQ(*data.content[0]["kNegativeClr1"].objectAs<gfx::Color>(),
              *gfx::Color::rgba(0.32f, 0.08f, 0.09f));
}

TEST_F(SideBarTest, EmptyRepliesShowAxesOnlyAndStopWaiting) {
    quotes.setEmptyLists(true);
    make();
    settle();
    ASSERT_TRUE(panel->svCapitalChartV().dicData());
    EXPECT_TRUE(content().size() == 0);
    // With no rows, no scale label is drawn even though the axes show.
    EXPECT_TRUE(panel->svCapitalChartV().scaleLabels().empty()) << "no 1.1e8 scale";
    EXPECT_EQ(panel->svCapitalChartV().axisY1UnitString(), "净额（单位：万元）");
    EXPECT_EQ(panel->svCapitalChartV().digit(), 0);
    EXPECT_FALSE(waiting());
    // Restores non-empty lists for the shared server.
    quotes.setEmptyLists(false);
}

TEST_F(SideBarTest, AnEmptyPanelSaysTheLinkIsDownAndAsksOnceItIsBack) {
    struct Case {
        const char *name;
        std::function<void()> before, after;
    };
    // In the first case the link is gone before the panel exists. In the second, a reply delayed
    // without limit keeps the pair pending until the data base drops the silent link.
    const Case cases[] = {
        {"made while the link is down", [&] { loseLink(); }, [] {}},
        {"the link goes while the first pair is on its way",
         [&] { quotes.addFault(peers::Fault::on(peers::QuoteServer::QuoteListType).delayed(-1)); },
         [&] {
             EXPECT_TRUE(waiting());
             // The coordinator gives the silent link up.
             ASSERT_TRUE(runUntil([&] { return !db->isHQConnected(); }, DataBase::IOTimeout + 1));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        quotes.clearReceived();
        make();
        settle();
        c.after();
        EXPECT_FALSE(waiting());
        EXPECT_EQ(status(), SVCapitalSideBarView::LinkDownText);
        // The golden image is checked only in the first case, while the rendered screen is the
        // link-down panel alone.
        if (&c == &cases[0]) {
            EXPECT_TRUE(qvtest::matchesGolden(app.render(), "freefrontpage/capital-link-down"));
        }
        const size_t asked = fundFlowRequests();

        // Waits up to 60 s for the data base to reconnect on its own. The panel must then send
        // exactly one new pair.
        ASSERT_TRUE(runUntil([&] { return db->isHQConnected(); }, 60));
        settle();
        EXPECT_EQ(fundFlowRequests(), asked + 2) << "the pair, once";
        ASSERT_TRUE(panel->svCapitalChartV().dicData());
        EXPECT_EQ(content().size(), 8u);
        EXPECT_EQ(status(), "");
        EXPECT_FALSE(waiting());
        // Detaches this case's panel so the next case's make() builds a fresh one on the same
        // window.
        panel->removeFromSuperview();
    }
}

// The server refuses the first pair while the link stays up; the coordinator reports it.
TEST_F(SideBarTest, AFailedFirstPairSaysSoAndTheNextRefreshShowsTheChart) {
    // Refuses the next two quote list replies with type 0 while the link stays up.
    quotes.addFault(peers::Fault::on(peers::QuoteServer::QuoteListType, 2).withType(0));
    make();
    // A refused list of a cycle left behind changes nothing.
    panel->DataPoolFailed(2955, base::make<ReqParams>(ReqParams{{"tag", 208}}));
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(waiting());
    settle();
    // 204 is the day's ascending tag, so this failure ends the wait and shows FailedText.
    panel->DataPoolFailed(2955, base::make<ReqParams>(ReqParams{{"tag", 204}}));
    EXPECT_FALSE(waiting());
    EXPECT_EQ(status(), SVCapitalSideBarView::FailedText);

    panel->requestSVCaiptalCharData();
    settle();
    ASSERT_TRUE(panel->svCapitalChartV().dicData());
    EXPECT_EQ(content().size(), 8u);
    EXPECT_EQ(status(), "");

    // Once shown, the chart stays through a failed refresh.
    panel->DataPoolFailed(2955, base::make<ReqParams>(ReqParams{{"tag", 204}}));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(content().size(), 8u);
}

TEST_F(SideBarTest, TheButtonTogglesThePickerAndTheCurrentCycleOnlyCloses) {
    make();
    settle();
    app.runPending();
    app.tap(centre(panel->switchSVCycleBtn()));
    app.advance(0.5);
    ASSERT_TRUE(panel->switchSVCyclePopoverController().isVisible());
    // The picker marks the current cycle.
    ui::TableView &table = panel->popTblVCtrl().tableView();
    table.layoutIfNeeded();
    ASSERT_TRUE(table.selectedRow());
    // Cycle 1 is the current one, so row 0 is selected when the picker opens.
    EXPECT_EQ(table.selectedRow()->row, 0);

    quotes.clearReceived();
    // Picking the current cycle again only dismisses the picker: no new pair is sent and the chart
    // is kept.
    panel->SVCycleTableViewClick(panel->popTblVCtrl(), cycleEntry(1));
    settle();
    app.runPending();
    EXPECT_FALSE(panel->switchSVCyclePopoverController().isVisible());
    EXPECT_TRUE(listRequests().empty());
    EXPECT_EQ(content().size(), 8u) << "the chart keeps its bars";
}

TEST_F(SideBarTest, ThePickerReportsAndLeavesTheChoiceToItsOwner) {
    auto picker = base::make<SVCycleTableViewController>();
    auto picks = base::make<Picks>();
    picker->tableArray = base::Array{base::Dict{{"nameKey", "一"}, {"cycleTypeKey", 1}},
                                     base::Dict{{"nameKey", "二"}, {"cycleTypeKey", 2}}};
    // With curSelType 2, the second row gets the selection and the checkmark accessory, and the
    // first row gets none.
    picker->curSelType = 2;
    picker->curCellAccessorType = ui::TableCell::Accessory::Checkmark;
    picker->tblDelegate = picks;
    picker->view().setFrame({0, 0, 140, 140});
    app.window().addSubview(picker->view().self<ui::View>());
    picker->tableView().reloadData();
    app.runPending();
    ASSERT_TRUE(picker->tableView().selectedRow());
    EXPECT_EQ(picker->tableView().selectedRow()->row, 1);
    EXPECT_EQ(picker->tableView().cellForRow({0, 1})->accessoryType(), ui::TableCell::Accessory::Checkmark);
    EXPECT_EQ(picker->tableView().cellForRow({0, 0})->accessoryType(), ui::TableCell::Accessory::None);

    app.tap(centre(picker->tableView().convert(picker->tableView().rectForRow({0, 0}), nullptr)));
    app.runPending();
    // The tap on row 0 reports cycle 1 to the delegate, yet curSelType stays 2: changing the
    // selection is left to the owner.
    EXPECT_EQ(picks->picked, std::vector<int>{1});
    EXPECT_EQ(picker->curSelType, 2);
    // The picker allows portrait only, not landscape left.
    EXPECT_FALSE(picker->shouldAutorotateTo(ui::Orientation::LandscapeLeft));
    EXPECT_TRUE(picker->shouldAutorotateTo(ui::Orientation::Portrait));
}

TEST_F(SideBarTest, APanelThatGoesClosesItsPicker) {
    make();
    settle();
    app.runPending();
    // Opens the picker through the button action so exactly one popover is visible.
    panel->switchSVCycleAction(nullptr);
    app.runPending();
    ASSERT_EQ(ui::Popover::visiblePopovers().size(), 1u);
    // Keeps only a weak reference, so the picker may be destroyed with the panel.
    base::Weak<SVCycleTableViewController> picker = panel->popTblVCtrl().self<SVCycleTableViewController>();
    panel->removeFromSuperview();
    panel.reset();
    app.runPending();
    EXPECT_TRUE(ui::Popover::visiblePopovers().empty());
    // If the picker outlives the panel, its delegate must already be released, so it reports to
    // nothing.
    if (auto left = picker.lock()) {
        EXPECT_FALSE(left->tblDelegate.lock());
    }
}

} // namespace
} // namespace freefront
