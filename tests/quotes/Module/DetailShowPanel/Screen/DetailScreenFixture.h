#pragma once

#include "UnwritableDocuments.h"

#include "CoordinatorFixture.h"

#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"

#include "ui/NavigationController.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace detailscreen {

using qvtest::UnwritableDocuments;

// The screen the detail screen is pushed from.
struct ListScreen : CMViewController {};

// A finished login on the loopback quote server as the process-wide coordinator, fresh user files
// and a list screen under a navigation controller in the offscreen window, from which tests open
// detail screens as the openers do.
class DetailScreenTest : public coordinator::CoordinatorTest {
protected:
    // `generated` made-up stocks on each exchange besides the named ones.
    explicit DetailScreenTest(int generated = 20);
    // Any other market: the whole market's, say, whose boards hold hundreds.
    explicit DetailScreenTest(peers::MarketFixture market);
    ~DetailScreenTest() override;

    // A detail screen for the code, pushed and settled: its first load has been answered.
    base::Ref<StockDetailViewController> open(const std::string &code, int boardID = 0);
    // The candle chart on a period, as the status kept from an earlier screen asks.
    base::Ref<StockDetailViewController> openOnPeriod(const std::string &code, int ktype);
    // Pops the screen and lets it go: its candles are kept for the next visit.
    void close(base::Ref<StockDetailViewController> &screen);
    // Made and set up as an opener does, not yet pushed.
    base::Ref<StockDetailViewController> make(const std::string &code, int boardID = 0);
    void push(const base::Ref<StockDetailViewController> &screen);

    // The message types the server received since it was last cleared, in order, without the
    // coordinator's own heartbeats and breaking-news polls.
    std::vector<int> types() const;
    std::set<int> typeSet() const {
        std::vector<int> all = types();
        return {all.begin(), all.end()};
    }
    // The basic information of the shown code as if its reply had arrived, with that type.
    void answerBasicInf(StockDetailViewController &screen, int type, const std::string &name = "名称");
    static base::Ref<ReqParams> params(const std::string &code);
    static gfx::Point centre(const ui::View &view);
    // The tick pager as a user opens it: a double tap on the stock panel's ticks, then settled.
    base::Ref<StockDetailFullScreenView> openTickPager(RightStockDetailPanel &panel);

    base::Ref<ListScreen> list = base::make<ListScreen>();
    base::Ref<ui::NavigationController> nav;
};

} // namespace detailscreen
