/*
 * Checks KLineClassRootBase's pane layout, price decimals, font height and indicator labels. Root
 * subclasses it only to set the volume and level-2 flags that decide which panes calcRects and
 * calcRects2 lay out, and the tests then compare each resulting rectangle with worked coordinates.
 * The label test draws with drawTechLeftText or drawTechRightText, rebuilds each label
 * independently from Util::FormatFloatWithUnit and Gdip::fitNumber, and requires the two drawings
 * to match pixel for pixel in the rows each label owns.
 */
#include "Module/CommonControls/KLine/BaseClass/KLineClassRootBase.h"

#include "Common/Gdip.h"
#include "Common/StyleFunc.h"
#include "Common/Util.h"
#include "Module/StockDataBaseMgnt/Common/TechLine/Level2TechTypes.h"
#include "Module/StockDataBaseMgnt/Common/TechLine/TechIndex.h"
#include "gfx/Surface.h"
#include "gfx/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

class Root : public KLineClassRootBase {
public:
    // The flags are set before any layout call, since calcRects and calcRects2 read them to decide
    // which panes get space.
    Root(bool vol, bool level2) {
        m_bShowVol = vol;
        m_bShowLevel2Tech = level2;
    }
};

// Bottom edge of a rectangle, used to check that two panes meet or leave a gap.
float bottom(const gfx::Rect &r) {
    return r.y() + r.height();
}

// Chart 400 × 300; margins 40 and 50, frame line 1, text frames 2 and 3, top 10, bottom 20,
// main title 15, volume 60 with title 12, level-2 60 with title 10.
void fullLayout(Root &root) {
    root.calcRects({0, 0, 400, 300}, 40, 50, 1, 2, 3, 10, 20, 15, 60, 12, 50, 10);
}

TEST(ChartLayout, FullVariantStacksThePanesDownToTheBottomStrip) {
    Root volOnly(true, false);
    fullLayout(volOnly);
    // The bottom strip takes the last 20 points, from 280, and the panes stack upward from it.
    EXPECT_EQ(volOnly.m_rtBottom, gfx::Rect(43, 280, 301, 20));
    EXPECT_EQ(volOnly.m_rtVolBorder, gfx::Rect(41, 220, 308, 60));
    EXPECT_EQ(volOnly.m_rtVol, gfx::Rect(43, 221, 301, 58));
    EXPECT_EQ(volOnly.m_rtVolTitle, gfx::Rect(43, 208, 301, 12));
    // The main border runs from the top margin, 10, down to the volume title at 208, so its height
    // is 198.
    EXPECT_EQ(volOnly.m_rtMainBorder, gfx::Rect(41, 10, 308, 198));
    EXPECT_EQ(volOnly.m_rtMainTitle, gfx::Rect(43, 11, 301, 15));
    // The main plot starts below the frame line and the 15-point title, at 26, and ends at 207.
    EXPECT_EQ(volOnly.m_rtMain, gfx::Rect(43, 26, 301, 181));
    EXPECT_EQ(volOnly.m_rtMainLeft, gfx::Rect(1, 26, 42, 181));
    EXPECT_EQ(volOnly.m_rtMainRight, gfx::Rect(350, 26, 50, 181));
    EXPECT_EQ(volOnly.m_rtTop, gfx::Rect(41, 0, 308, 10));
    EXPECT_EQ(volOnly.m_rtLevel2Border, gfx::Rect());
    // The cursor spans from the main plot's top, 26, to the volume plot's bottom, 279: height 253.
    EXPECT_EQ(volOnly.getCursorRect(), gfx::Rect(43, 26, 301, 253));

    Root all(true, true);
    fullLayout(all);
    EXPECT_EQ(all.m_rtLevel2Border, gfx::Rect(41, 222, 308, 60));
    EXPECT_EQ(all.m_rtLevel2Title, gfx::Rect(43, 223, 301, 10));
    EXPECT_EQ(all.m_rtLevel2, gfx::Rect(43, 233, 301, 48));
    EXPECT_EQ(all.m_rtLevel2Right, gfx::Rect(350, 233, 50, 48));
    // With level-2 shown, the volume border, ending at 223, overlaps the level-2 border's top,
    // 222, by one point.
    EXPECT_EQ(all.m_rtVolBorder, gfx::Rect(41, 163, 308, 60));
    EXPECT_EQ(all.m_rtMainBorder, gfx::Rect(41, 10, 308, 138));
    EXPECT_EQ(all.m_rtVolTitle, gfx::Rect(43, 151, 301, 12));
}

TEST(ChartLayout, CompactVariantKeepsItsGaps) {
    Root none(false, false);
    none.calcRects2({0, 0, 400, 300}, 50, 40, 14, 20, 60, 50);
    // Width 400 - 50 - 40 = 310; the border starts one point down, at 1.
    EXPECT_EQ(none.m_rtMainBorder, gfx::Rect(50, 1, 310, 300 - 3 - 20));
    // The main plot starts below the 14-point title, at 15, and ends at 278.
    EXPECT_EQ(none.m_rtMain, gfx::Rect(50, 15, 310, 263));
    EXPECT_EQ(none.m_rtBottom, gfx::Rect(0, 280, 400, 20));
    EXPECT_EQ(none.m_rtTop, gfx::Rect(50, 0, 310, 1));
    EXPECT_EQ(none.m_rtVol, gfx::Rect());
    // Without a volume pane the cursor stays in the main plot.
    EXPECT_EQ(none.getCursorRect(), none.m_rtMain);

    Root both(true, true);
    both.calcRects2({0, 0, 400, 300}, 50, 40, 14, 20, 60, 50);
    // The level-2 border ends at 280, where the bottom strip begins.
    EXPECT_EQ(both.m_rtLevel2Border, gfx::Rect(50, 230, 310, 50));
    EXPECT_EQ(both.m_rtLevel2, gfx::Rect(50, 244, 310, 36));
    // The volume border ends at 229, one point before the level-2 border at 230.
    EXPECT_EQ(both.m_rtVolBorder, gfx::Rect(50, 169, 310, 60));
    EXPECT_EQ(both.m_rtVolTitle, gfx::Rect(50, 169, 310, 14));
    EXPECT_EQ(both.m_rtVol, gfx::Rect(50, 183, 310, 46));
    EXPECT_EQ(both.m_rtVolLeft, gfx::Rect(1, 183, 49, 46));
    EXPECT_EQ(both.m_rtVolRight, gfx::Rect(361, 183, 39, 46));
    EXPECT_EQ(both.m_rtMainBorder, gfx::Rect(50, 1, 310, 167));
    // The main border ends one point before the volume border starts, the same gap kept between
    // volume and level-2.
    EXPECT_EQ(bottom(both.m_rtMainBorder) + 1, both.m_rtVolBorder.y());
}

TEST(ChartLayout, PriceLabelDecimals) {
    Root root(false, false);
    struct Case {
        int32_t price;
        int decimal;
        int digits;
    };
    // Prices are in units of 10^-decimal: 998 is 9.98 and 999 is 9.99. Neighbouring cases such as
    // 998 and 999, 100000 and 150000, or 1000000 and 1200000 sit either side of a point where one
    // fewer digit is shown.
    const Case cases[] = {
        {500, 2, 3},     {998, 2, 3},     {999, 2, 2},  {150000, 2, 1}, {100000, 2, 2},
        {1200000, 2, 0}, {1000000, 2, 1}, {2500, 2, 2}, {25, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(root.getPriceDisplayDig(c.price, c.decimal), c.digits) << c.price << " / 10^" << c.decimal;
}

TEST(ChartLayout, FontSetsTheTextHeight) {
    Root root(false, false);
    // Before a font is set the text height is 0.
    EXPECT_EQ(root.textHeight(), 0);
    root.setFont(gfx::Font::system(14));
    EXPECT_GT(root.textHeight(), 0);
    // The height is a whole number of points.
    EXPECT_EQ(root.textHeight(), std::floor(root.textHeight()));
    // The root class gives no colour for any output.
    EXPECT_FALSE(root.getTechColor(0, 1));
}

// An indicator pane's three labels (max, middle, min) drawn whole in their text column however
// wide their numbers: each row shows its number as fitted to the column (a smaller font before fewer
// decimals), exactly as it looks with nothing clipping it, and a negative one starts with its minus
// sign, a short dash.
TEST(ChartLabels, IndicatorLabelsAreDrawnWholeInTheirColumn) {
    struct Case {
        const char *name;
        int32_t techType;
        float vmax, vmin;
        int digits;
        int fontSize;
        float columnWidth;
        bool left;
    };
    const Case cases[] = {
        // The day chart's right column; a user without level-2 rights sees DDX at ±1亿.
        {"DDX without level-2 rights", Level2TechTypes::DDX, 1e8f, -1e8f, 2, 14, 49, false},
        {"an index's MACD in 亿", TechIndex::MACD, 4.2e10f, -3.5e10f, 2, 14, 49, false},
        {"in 万亿", TechIndex::MACD, 1.5e12f, -5.5e12f, 2, 14, 49, false},
        {"the compact chart", TechIndex::MACD, 1e8f, -1.234e8f, 3, 13, 49, false},
        {"a narrow intraday level-2 column", Level2TechTypes::MinDDX, 1234.5f, -98765.4f, 3, 12, 40, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Root root(false, false);
        root.setFont(StyleFunc::getSysFont(c.fontSize));
        const gfx::Font &font = *root.font();
        gfx::Surface drawn(200, 140);
        gfx::Context context(drawn);
        // Column from x 40, rows 10 to 130.
        const gfx::Rect column{40, 10, c.columnWidth, 120};
        if (c.left)
            root.drawTechLeftText(context, column, c.vmax, c.vmin, c.digits);
        else
            root.drawTechRightText(context, column, c.techType, c.vmax, c.vmin, c.digits);
        const int h = StyleFunc::getFontHeight(root.font());
        const float middle = (c.vmax + c.vmin) / 2;
        const struct {
            float value, top;
        } labels[] = {{c.vmax, column.y()},
                      {middle, column.y() + column.height() / 2 - float(h) / 2},
                      {c.vmin, column.maxY() - float(h)}};
        for (const auto &label : labels) {
            const std::string text = Util::FormatFloatWithUnit(label.value, c.digits);
            SCOPED_TRACE(text);
            // fitNumber picks the font and text that fit the column, trying a smaller font before
            // dropping decimals.
            const Gdip::FittedNumber shown = Gdip::fitNumber(text, column.width(), font);
            gfx::Surface whole(200, 140);
            gfx::Context reference(whole);
            reference.setFill(*gfx::Color::rgba(KLineClassRootBase::LabelRed, KLineClassRootBase::LabelGreen,
                                                KLineClassRootBase::LabelBlue));
            const gfx::Font &fitted = *shown.font;
            // Measured without a width limit, so the reference is right-aligned by its full
            // natural width.
            const float width = gfx::measure(shown.text, fitted, INFINITY, gfx::LineBreak::Clip).w;
            // A smaller font keeps to the middle of the line the column's font fills.
            auto middle = [](const gfx::Font &f) { return f.ascender() - f.capHeight() / 2; };
            reference.drawText(
                shown.text,
                gfx::Point{column.x() + (column.width() - width), label.top + middle(font) - middle(fitted)},
                fitted);
            // The rows the label's clip covers whole.
            const int top = int(std::ceil(label.top)), bottom = int(std::floor(label.top + float(h)));
            int first = drawn.width(), inked = 0;
            // Every column of the surface is compared, so ink drawn outside the text column on
            // these rows fails too.
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    ASSERT_EQ(drawn.pixel(x, y), whole.pixel(x, y)) << "at " << x << "," << y;
                    if (drawn.pixel(x, y).a > 0)
                        first = std::min(first, x), ++inked;
                }
            ASSERT_GT(inked, 0) << "the label is drawn";
            // Only negative labels have a leading minus sign to check.
            if (label.value >= 0)
                continue;
            int dash = 0;
            // The first inked column crosses at most 3 rows, as a short dash does and a digit
            // would not.
            for (int y = top; y < bottom; ++y)
                dash += drawn.pixel(first, y).a > 0 ? 1 : 0;
            EXPECT_LE(dash, 3) << "it starts with its minus sign";
        }
    }
}

} // namespace
