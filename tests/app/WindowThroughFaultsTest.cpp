#include "StartupFixture.h"

#include "Golden.h"

#include "Module/DetailShowPanel/StockDetailViewController/StockDetailViewController.h"
#include "Module/Market/MarketViewController.h"
#include "Module/StockDataBaseMgnt/StockDetailNetData.h"
#include "base/DateFormatter.h"
#include "base/RunLoop.h"

#include "ui/Compositor.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"

#include <algorithm>

namespace app {
namespace {

// The window through quote replies refused and swallowed while the link stays up: a market list
// switched while every reply is refused, then the detail screen while every reply is swallowed.
// Frames come as a display's host draws them, a moment after whatever changed the screen; the
// banners below turn their faces meanwhile.
class WindowThroughFaultsTest : public StartupTest {
protected:
    // How long after a change the host's frame comes.
    static constexpr double FrameLag = 1e-6;

    void SetUp() override {
        writeUserConfig({{"IsShowNoticeAnnounce", false}});
        launch();
        ASSERT_TRUE(runUntil([&] { return tabsShown(); }, 60));
    }
    // Runs the application for `seconds`, a frame after each thing that falls due. Counts the
    // frames that came out blank: the status bar always paints its band.
    void runWithFrames(double seconds) {
        base::RunLoop &loop = base::RunLoop::current();
        const double end = host.clock().monotonic() + seconds;
        while (host.clock().monotonic() < end) {
            std::optional<double> due = loop.nextDeadline();
            double next = std::min(due ? *due : end, end);
            advance(std::max(next - host.clock().monotonic(), 0.0) + FrameLag);
            ++frames;
            if (host.render().pixel(2, 2).a != 255)
                ++blankFrames;
        }
    }
    // The last frame is what the window shows now, drawn whole.
    bool frameIsCurrent() {
        gfx::Surface frame = host.render();
        gfx::Surface whole(frame.width(), frame.height());
        host.window().renderInto(whole);
        return qvtest::identical(frame, whole);
    }
    const ui::Label *clock() const {
        for (const auto &view : delegate->window->subviews())
            if (auto *bar = dynamic_cast<ui::StatusBar *>(view.get()))
                return &bar->clockLabel();
        return nullptr;
    }
    // Whether the frame shows `text` where the status bar's clock stands, as a label of the clock's
    // look draws it afresh: every pixel at the heart of its glyphs.
    bool frameShowsClock(const gfx::Surface &frame, const std::string &text) {
        const ui::Label &live = *clock();
        auto label = base::make<ui::Label>(live.frame());
        label->setFont(live.font());
        label->setTextColor(live.textColor());
        label->setBackgroundColor(gfx::Color::clear());
        label->setTextAlignment(live.textAlignment());
        label->setText(text);
        gfx::Surface glyphs = ui::compositor::snapshot(*label);
        int inked = 0, wrong = 0;
        for (int y = 0; y < glyphs.height(); ++y)
            for (int x = 0; x < glyphs.width(); ++x)
                if (glyphs.pixel(x, y).a == 255) {
                    ++inked;
                    wrong += frame.pixel(int(live.frame().x()) + x, int(live.frame().y()) + y) !=
                             glyphs.pixel(x, y);
                }
        return inked > 20 && wrong == 0;
    }
    size_t requestsSince(size_t from, uint16_t type) const {
        auto all = quotes.received();
        return size_t(std::count_if(all.begin() + long(std::min(from, all.size())), all.end(),
                                    [&](const auto &r) { return r.type == type; }));
    }

    int frames = 0;
    int blankFrames = 0;
};

TEST_F(WindowThroughFaultsTest, FramesKeepComingAndShowWhatArrivesAfterRefusedAndSwallowedReplies) {
    ASSERT_TRUE(clock());
    const std::string clockAtStart = clock()->text();
    MarketViewController *market = showMarketStockList();
    ASSERT_TRUE(market && market->stockModelView());
    StockModelView &list = *market->stockModelView();

    quotes.addFault(peers::Fault::on(0, -1).withType(0));
    list.ReturnSelectedMarket(base::Dict{{"MENU_NAME", "深证A股"}, {"CLASS_ID", 21}});
    runWithFrames(20);
    quotes.clearFaults();
    runWithFrames(40);
    ASSERT_GT(list.rowCount(), 0) << "the switched list fills by itself once replies pass";
    EXPECT_EQ(list.quotesData().pack()->rspArray()->items.front()->code.substr(0, 2), "SZ");
    EXPECT_TRUE(frameIsCurrent());

    tap(*list.curTableView()->cellForRow({0, 0}));
    runWithFrames(12);
    auto *detail = dynamic_cast<StockDetailViewController *>(selectedTab()->top());
    ASSERT_TRUE(detail);
    quotes.addFault(peers::Fault::on(0, -1).silence());
    runWithFrames(40);
    quotes.clearFaults();
    const size_t cleared = quotes.received().size();
    runWithFrames(30);
    EXPECT_GT(requestsSince(cleared, peers::QuoteServer::BaseInfoType), 0u)
        << "the detail screen asks again once replies pass";
    EXPECT_EQ(detail->stockDetailData().stockDetailLib()->IO_StockBasicInf()->code,
              list.quotesData().pack()->rspArray()->items.front()->code);
    EXPECT_TRUE(frameIsCurrent());

    EXPECT_GT(frames, 100);
    EXPECT_EQ(blankFrames, 0);
    // More than two minutes went by: the clock turned with them, and the last frame shows the time
    // it turned to, not only what a whole redraw of the same views would.
    const std::string now = base::DateFormatter("HH:mm").string(base::Date::now());
    EXPECT_NE(now, clockAtStart);
    EXPECT_EQ(clock()->text(), now);
    EXPECT_TRUE(frameShowsClock(host.render(), now));
    EXPECT_FALSE(frameShowsClock(host.render(), clockAtStart));
}

} // namespace
} // namespace app
