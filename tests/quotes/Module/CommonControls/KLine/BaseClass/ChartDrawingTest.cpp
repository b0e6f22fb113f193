/*
 * Draws single indicator records with KLineClassBase::drawOneTech onto small pixel surfaces and
 * checks chosen pixels: volume bars, lines joined to a previous point, sticks and bars about the
 * middle, clipped bands, and labelled panes compared with golden images. record turns a list of
 * sub-items into a TechLineItem slot by slot, and near compares colours within 12 per channel to
 * absorb the gradient fill of wide bars. Vertical positions follow the plot from Top (20) to
 * Bottom (80): a value v between min and max sits at 80 - 60·(v - min)/(max - min), so 500 of 0 to
 * 1000 lands on row 50.
 */
#include "Module/CommonControls/KLine/BaseClass/KLineClassBase.h"

#include "Common/StylePool.h"
#include "Golden.h"
#include "gfx/Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using gfx::Rgba8;
using Sub = TechLineSubItem;

// A surface with a drawing context bound to it; inked treats any nonzero alpha as drawn, so the
// tests rely on untouched pixels reading as fully transparent.
struct Canvas {
    gfx::Surface pixels;
    gfx::Context context;
    Canvas(int w, int h) : pixels(w, h), context(pixels) {}
    Rgba8 at(int x, int y) const { return pixels.pixel(x, y); }
    bool inked(int x, int y) const { return at(x, y).a > 0; }
};

Rgba8 rgb(int r, int g, int b) {
    return {uint8_t(r), uint8_t(g), uint8_t(b), 255};
}

// Bars wider than 2 points are gradient-filled: their middle is close to the line colour.
::testing::AssertionResult near(Rgba8 actual, Rgba8 expected) {
    // The distance is the largest single-channel difference, alpha included, so one channel far
    // off fails the match.
    int d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                      std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
    if (d <= 12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << int(actual.r) << "," << int(actual.g) << ","
                                         << int(actual.b) << "," << int(actual.a) << " is " << d << " away";
}

base::Ref<TechLineItem> record(std::initializer_list<TechLineSubItem> items) {
    auto item = base::make<TechLineItem>();
    int i = 0;
    for (const TechLineSubItem &s : items)
        item->setSubItem(i++, s.type, s.value, s.value2);
    return item;
}

// Plot rows 20 to 80 of a 100 × 100 canvas; each candle slot is 10 points wide.
constexpr float Top = 20, Bottom = 80;

TEST(ChartDrawing, AFlatVolumeRangeDrawsOnePointBarsAtTheBottom) {
    KLineClassBase chart;
    Canvas c(100, 100);
    auto volume = record({{Sub::RiseFlag, 1, 0}, {Sub::VolBar, 500, 0}});
    // Max and min are both 0, so there is no range: the bar is one point high on the bottom row,
    // 79, between rows 78 and 80.
    chart.drawOneTech(c.context, TechIndex::VOL, volume.get(), nullptr, 2, 0, 0, 40, 10, Top, Bottom);
    EXPECT_TRUE(near(c.at(45, 79), rgb(231, 64, 83)));
    EXPECT_FALSE(c.inked(45, 78));
    EXPECT_FALSE(c.inked(45, 80));
    // Inset by a point on each side.
    EXPECT_FALSE(c.inked(40, 79));
    EXPECT_TRUE(c.inked(41, 79));

    auto falling = record({{Sub::RiseFlag, 0, 0}, {Sub::VolBar, 500, 0}});
    // Range 0 to 1000: the 500 bar rises halfway, to row 50, so it is blue at row 60 and nothing
    // shows at 48.
    chart.drawOneTech(c.context, TechIndex::VOL, falling.get(), nullptr, 2, 1000, 0, 60, 10, Top, Bottom);
    EXPECT_TRUE(near(c.at(65, 60), rgb(52, 172, 230)));
    EXPECT_FALSE(c.inked(65, 48));
}

TEST(ChartDrawing, LinesJoinOnlyAShownPreviousPoint) {
    KLineClassBase chart;
    Canvas c(100, 100);
    auto hidden = record({{Sub::Hidden, 5, 0}});
    auto shown = record({{Sub::Line, 5, 0}});
    auto current = record({{Sub::Line, 5, 0}});
    chart.drawOneTech(c.context, TechIndex::MA, current.get(), hidden.get(), 1, 10, 0, 40, 10, Top, Bottom);
    // Neither a hidden prior nor a missing one draws a join, so (42, 50) stays empty after both
    // calls.
    chart.drawOneTech(c.context, TechIndex::MA, current.get(), nullptr, 1, 10, 0, 40, 10, Top, Bottom);
    EXPECT_FALSE(c.inked(42, 50));
    // Value 5 of 0 to 10 sits at row 50; with a shown prior the join passes (42, 50) and row 40
    // stays empty.
    chart.drawOneTech(c.context, TechIndex::MA, current.get(), shown.get(), 1, 10, 0, 40, 10, Top, Bottom);
    EXPECT_TRUE(c.inked(42, 50));
    EXPECT_FALSE(c.inked(42, 40));

    // A level-2 line of type 6 joins even a hidden point.
    Canvas always(100, 100);
    auto funds = record({{Sub::LineAlways, 10, 0}});
    // The hidden prior sits at row 50 and this value 10 at row 20; the test expects ink at row 35,
    // between the two.
    chart.drawOneTech(always.context, 2928, funds.get(), hidden.get(), 1, 10, 0, 40, 10, Top, Bottom);
    EXPECT_TRUE(always.inked(40, 35));
}

TEST(ChartDrawing, SticksAndBarsGrowFromTheMiddleBySign) {
    KLineClassBase chart;
    Canvas c(100, 100);
    auto up = record({{Sub::Stick, 5, 0}});
    auto down = record({{Sub::Bar, -5, 0}});
    chart.drawOneTech(c.context, TechIndex::MACD, up.get(), nullptr, 1, 10, -10, 10, 10, Top, Bottom);
    // Range -10 to 10 puts 0 at row 50; 5 maps to 35 and -5 to 65.
    chart.drawOneTech(c.context, 2918, down.get(), nullptr, 1, 10, -10, 50, 10, Top, Bottom);
    // Middle at 50; the stick rises to 35 at x 15, the bar falls to 65 between 51 and 59.
    EXPECT_GT(c.at(15, 40).r, 200);
    EXPECT_FALSE(c.inked(15, 30));
    EXPECT_FALSE(c.inked(15, 55));
    EXPECT_TRUE(near(c.at(55, 60), rgb(52, 172, 230)));
    EXPECT_FALSE(c.inked(55, 45));
    EXPECT_FALSE(c.inked(55, 70));
}

TEST(ChartDrawing, ABandLeavingThePlotIsClipped) {
    KLineClassBase chart;
    Canvas c(100, 100);
    // Rising values near the top whose 100-point band would reach far below the plot.
    auto prior = record({{Sub::Band, 9, 100}});
    auto rising = record({{Sub::Band, 9, 100}});
    // Value 9 of -10 to 10 sits at row 23; its 100-point band would run far past 80 but stops at
    // Bottom.
    chart.drawOneTech(c.context, 2920, rising.get(), prior.get(), 1, 10, -10, 40, 20, Top, Bottom);
    EXPECT_EQ(c.at(40, 60), rgb(255, 0, 0));
    EXPECT_FALSE(c.inked(40, 85));
    // Falling values near the bottom: the band stands above them, cut at the plot's top.
    Canvas f(100, 100);
    auto fallingPrior = record({{Sub::Band, -9, 100}});
    auto falling = record({{Sub::Band, -9, 100}});
    // Value -9 sits at row 77, so the band stands above it and is cut at row 20.
    chart.drawOneTech(f.context, 2920, falling.get(), fallingPrior.get(), 1, 10, -10, 40, 20, Top, Bottom);
    EXPECT_EQ(f.at(40, 40), rgb(0, 255, 0));
    EXPECT_FALSE(f.inked(40, 15));
    // Without a shown previous point there is no band.
    Canvas none(100, 100);
    auto hiddenPrior = record({{Sub::Hidden, 0, 0}});
    chart.drawOneTech(none.context, 2920, rising.get(), hiddenPrior.get(), 1, 10, -10, 40, 20, Top, Bottom);
    EXPECT_FALSE(none.inked(40, 60));
}

TEST(ChartDrawing, IndicatorPaneWithLabels) {
    KLineClassBase chart;
    chart.setFont(gfx::Font::system(10));
    Canvas c(200, 100);
    chart.drawChartBackground(c.context, {0, 0, 200, 100});
    const int volumes[] = {3000, 12000, 8000, 15000, 6000};
    base::Ref<TechLineItem> prior;
    for (int i = 0; i < 5; ++i) {
        auto item = record({{Sub::RiseFlag, float(i % 2), 0},
                            {Sub::VolBar, float(volumes[i]), 0},
                            {Sub::Line, 9000.0f + 500 * i, 0}});
        // Slots are 16 points wide from x 10, on a plot from 10 to 90 scaled to 15000.
        chart.drawOneTech(c.context, TechIndex::VOL, item.get(), prior.get(), 3, 15000, 0, 10 + 16.0f * i, 16,
                          10, 90);
        prior = item;
    }
    chart.drawTechLeftText(c.context, {100, 10, 45, 80}, 1.5f, -1.5f, 2);
    chart.drawTechRightText(c.context, {150, 10, 45, 80}, TechIndex::VOL, 150000, 0, 0);
    EXPECT_TRUE(qvtest::matchesGolden(c.pixels, "charts/indicator-pane", 48));

    float nextX = 0;
    // nextX comes back as the x where the drawn label ends.
    chart.drawAddStockText(c.context, "浦发银行", "+1.25%", 10, 5, *gfx::Color::white(), nextX);
    EXPECT_GT(nextX, 60);
    float after = 0;
    chart.drawAddStockText(c.context, "浦发银行", "+1.25%", nextX, 5, *gfx::Color::white(), after);
    // Drawn again from nextX, the label advances by the same width, so its width does not depend
    // on where it starts.
    EXPECT_FLOAT_EQ(after - nextX, nextX - 10);
}

// A largest volume at the top of the 32-bit range is 2^31 as a float, which no int holds: the
// scale still reads 21.47 and 10.74 (×1亿), and a rise flag that large still means a rise.
TEST(ChartDrawing, AVolumePaneAtTheInt32Limit) {
    KLineClassBase chart;
    chart.setFont(gfx::Font::system(10));
    Canvas c(100, 100);
    chart.drawChartBackground(c.context, {0, 0, 100, 100});
    // INT32_MAX rounds to 2147483648 as a float, one past the largest int.
    const float largest = float(INT32_MAX);
    auto volume = record({{Sub::RiseFlag, 3e9f, 0}, {Sub::VolBar, largest, 0}});
    chart.drawOneTech(c.context, TechIndex::VOL, volume.get(), nullptr, 2, largest, 0, 10, 16, 10, 90);
    // The bar fills the plot at the slot's middle, x 18, and is red because the 3e9 flag counts as
    // a rise.
    EXPECT_TRUE(near(c.at(18, 50), rgb(231, 64, 83)));
    chart.drawTechRightText(c.context, {40, 10, 55, 80}, TechIndex::VOL, largest, 0, 0);
    EXPECT_TRUE(qvtest::matchesGolden(c.pixels, "charts/volume-pane-int32-limit", 48));
}

TEST(ChartDrawing, OutputColours) {
    KLineClassBase chart;
    const StylePool &style = StylePool::Instance();
    // Output 0 of the volume index takes the name colour; later outputs take the moving-average
    // colours by number.
    EXPECT_EQ(chart.getTechColor(0, TechIndex::VOL), style.clTextName);
    EXPECT_EQ(chart.getTechColor(1, TechIndex::VOL), style.clMA1);
    EXPECT_EQ(chart.getTechColor(4, TechIndex::VOL), style.clMA4);
    EXPECT_EQ(chart.getTechColor(2, TechIndex::MACD), style.clMA3);
}

} // namespace
