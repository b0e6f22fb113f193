#include "Module/Decision/TotalRankMultiMLineView.h"
#include "Module/Market/BoardModelConfigBarView.h"
#include "Module/Market/ConfigMarketBarView.h"

#include "host/Offscreen.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The relative luminance of a colour as legibility guidelines define it.
double luminance(gfx::Rgba8 c) {
    auto linear = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(gfx::Rgba8 a, gfx::Rgba8 b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The white captions of the back buttons ("返回板块" over a board's list, "返回" over a rank list's
// chart grid) lie over the button's arrow and the bar beside it: against every pixel under them
// they keep the contrast a text needs (4.5 : 1).
TEST(BackButtons, CaptionsReadAgainstTheArrowUnderThem) {
    host::TestApp app;
    auto board = base::make<BoardModelConfigBarView>(gfx::Rect{0, 100, 1024, 40});
    auto market = base::make<ConfigMarketBarView>(gfx::Rect{0, 100, 1024, 36});
    auto ranks = base::make<TotalRankMultiMLineView>(gfx::Rect{0, 100, 1024, 584});
    const struct Case {
        const char *name;
        base::Ref<ui::View> bar;
        ui::Button &button;
    } cases[] = {{"board bar", board, board->backButton()},
                 {"market bar", market, market->backButton()},
                 {"rank grid", ranks, ranks->backButton()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app.window().addSubview(c.bar);
        c.button.setHidden(false);
        const std::string caption = c.button.currentTitle();
        const gfx::Surface with = app.render();
        c.button.setTitle("");
        const gfx::Surface without = app.render();
        c.button.setTitle(caption);
        const base::Ref<gfx::Color> &ink = c.button.titleLabel().textColor();
        ASSERT_TRUE(ink);
        const gfx::Rgba8 text{uint8_t(std::lround(ink->r() * 255)), uint8_t(std::lround(ink->g() * 255)),
                              uint8_t(std::lround(ink->b() * 255)), 255};
        const gfx::Rect r = c.button.convert(c.button.bounds(), nullptr);
        int covered = 0;
        double worst = INFINITY;
        for (int y = int(r.y()); y < int(r.maxY()); ++y)
            for (int x = int(r.x()); x < int(r.maxX()); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++covered;
                    worst = std::min(worst, contrast(text, without.pixel(x, y)));
                }
        EXPECT_GT(covered, 40) << "the caption is drawn";
        EXPECT_GE(worst, 4.5) << caption;
        c.bar->removeFromSuperview();
    }
}

} // namespace
