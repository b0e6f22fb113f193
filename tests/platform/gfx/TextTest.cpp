/*
 * Checks fonts and text: which fonts the registry gives, that font-file pages handed back are read
 * again, fallback from Latin to Chinese faces, font metrics against pango's own, one-line and
 * wrapped text measures, and the drawing of aligned, clipped and centred text. Text is laid out at
 * one pixel per point, so sizes in points come out as pixel counts. The drawing tests paint into
 * fresh surfaces and compare them with golden images or with each other, using inkColumns to find
 * where ink landed.
 */
#include "gfx/Text.h"
#include "Golden.h"
#include "gfx/Context.h"
#include "gfx/FontRegistry.h"
#include "gfx/MemoryUse.h"

#include <cmath>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

namespace gfx {
namespace {

using qvtest::matchesGolden;

// The columns [first, last] where anything was drawn; first > last when nothing was.
std::pair<int, int> inkColumns(const Surface &s, int y0 = 0, int y1 = -1) {
    // A negative y1 stands for the whole height; rows y0 to y1 - 1 are scanned.
    if (y1 < 0)
        y1 = s.height();
    // Start values that any ink replaces: first at the width and last at -1, so a blank surface
    // returns first > last.
    int first = s.width(), last = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y).a > 0)
                first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

TEST(FontRegistry, UsesTheBundleConfigurationAndKnownNamesOnly) {
    // The registry read its fonts from the bundle's configuration.
    EXPECT_TRUE(FontRegistry::shared().usesBundleConfig());
    for (const char *name : {"Helvetica", "Helvetica-Bold", "Gurmukhi", "AppleColorEmoji", "宋体"})
        EXPECT_TRUE(Font::named(name, 12)) << name;
    // A name the registry does not know gives no font rather than a substitute, and a size of zero
    // gives none either.
    EXPECT_FALSE(Font::named("Comic Sans MS", 12));
    EXPECT_FALSE(Font::named("Helvetica", 0));
    EXPECT_TRUE(Font::named("Helvetica-Bold", 17)->isBold());
    EXPECT_EQ(Font::system(12), Font::system(12)) << "one object per name and size";
}

TEST(FontRegistry, FontFilePagesHandedBackAreReadAgainForNewGlyphs) {
    // Draws white text into a new 160x40 surface with the 23-point system font.
    auto draw = [](const char *text) {
        Surface s(160, 40);
        Context c(s);
        c.setFill(*Color::white());
        c.drawText(text, {0, 0, 160, 40}, *Font::system(23), LineBreak::Clip, Align::Left);
        return s;
    };
    draw("上证指数");
    // After drawing, parts of the mapped font files are resident.
    ASSERT_GT(residentFontFileBytes(), 0u) << "FreeType and HarfBuzz read the mapped files";
    // releaseFilePages returns a positive count when it gave pages back, and afterwards no file
    // bytes stay resident.
    EXPECT_GT(FontRegistry::shared().releaseFilePages(), 0u);
    EXPECT_EQ(residentFontFileBytes(), 0u);
    // Glyphs not drawn before come from the files again, outlines and all.
    Surface s = draw("鑫龘 8.35");
    EXPECT_GT(residentFontFileBytes(), 0u);
    // The drawing must match the golden image, so glyphs read after the release render as they did
    // before it.
    EXPECT_TRUE(matchesGolden(s, "gfx/text-after-release", 48));
}

// Pango measures every font's average width on a Chinese sample laid out in that font's face
// alone; the Latin faces must take those characters from the Chinese sans already open, not from
// the Japanese face first in the same file, which stays open for the whole run once loaded.
TEST(FontRegistry, LatinFacesFallBackToTheChineseSans) {
    // For each Latin family, loads the fontset pango would use for zh-cn text through the
    // registry's own font map and measuring context.
    FontRegistry &registry = FontRegistry::shared();
    for (const char *family : {"Liberation Sans", "Liberation Sans Bold"}) {
        PangoFontDescription *description = pango_font_description_from_string(family);
        PangoFontset *fontset = pango_font_map_load_fontset(registry.fontMap(), registry.measuringContext(),
                                                            description, pango_language_from_string("zh-cn"));
        ASSERT_TRUE(fontset) << family;
        // The font pango picks for the Han character; pango_fontset_get_font returns a reference
        // that is released below.
        PangoFont *han = pango_fontset_get_font(fontset, U'万');
        PangoFontDescription *face = pango_font_describe(han);
        EXPECT_STREQ(pango_font_description_get_family(face), "Noto Sans CJK SC") << family;
        // Each pango object is released once, in the reverse of the order in which it was
        // obtained.
        pango_font_description_free(face);
        g_object_unref(han);
        g_object_unref(fontset);
        pango_font_description_free(description);
    }
}

TEST(Font, TextHeightIsXHeightPlusCapHeightAtOnePixelPerPoint) {
    struct Case {
        base::Ref<Font> font;
        float xPlusCap; // what the chart code truncates to centre its lines
    };
    // The sum grows in step with the size: 15.312 at 12, 17.864 at 14 and 21.692 at 17 are each
    // 1.276 times the size, and bold 14 matches regular 14.
    const Case cases[] = {
        {Font::system(12), 15.312f},
        {Font::system(14), 17.864f},
        {Font::system(17), 21.692f},
        {Font::boldSystem(14), 17.864f},
        {Font::named("Helvetica", 16), 19.461f},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.font);
        EXPECT_NEAR(c.font->xHeight() + c.font->capHeight(), c.xPlusCap, 0.05) << c.font->description();
        EXPECT_LT(c.font->xHeight(), c.font->capHeight());
    }
    auto f = Font::system(15);
    // descender is negative, so ascender minus descender adds the two extents to give the line
    // height.
    EXPECT_NEAR(f->ascender() - f->descender(), f->lineHeight(), 1e-4);
    EXPECT_LT(f->descender(), 0);
    // At 15 points a line is 21.72 pixels; laid out at 96 dpi it would be 21.72 * 96 / 72 = 28.96.
    EXPECT_NEAR(f->lineHeight(), 21.72, 0.05) << "a 96 dpi layout would be a third larger";
}

// The ascent and descent are read without pango's font metrics (which also lay out a sample text
// for average widths); they must stay exactly what those metrics give.
TEST(Font, AscentAndDescentAreThoseOfPangosFontMetrics) {
    FontRegistry &registry = FontRegistry::shared();
    // The registry's system and bold system names, a Latin name and a Chinese one, each tried at
    // whole and fractional sizes.
    const std::string_view names[] = {FontRegistry::SystemName, FontRegistry::BoldSystemName, "Helvetica",
                                      "宋体"};
    for (std::string_view name : names)
        for (float size : {9.f, 12.f, 13.5f, 17.f, 24.f, 40.f}) {
            auto font = Font::named(name, size);
            ASSERT_TRUE(font) << name;
            // Loads the same description through the registry's own map and context, so pango sees
            // the font just as the registry does.
            PangoFont *loaded =
                pango_font_map_load_font(registry.fontMap(), registry.measuringContext(), font->pango());
            ASSERT_TRUE(loaded) << font->description();
            // Metrics with no language given; ascent and descent come in pango units.
            PangoFontMetrics *metrics = pango_font_get_metrics(loaded, nullptr);
            // Exact equality: pango's values divided by PANGO_SCALE, with the descent negated to
            // match descender's sign.
            EXPECT_EQ(font->ascender(), float(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE)
                << font->description();
            EXPECT_EQ(font->descender(), -float(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE)
                << font->description();
            pango_font_metrics_unref(metrics);
            g_object_unref(loaded);
        }
}

TEST(Text, MeasuresChineseAndLatinOneLineWidths) {
    struct Case {
        const char *text;
        base::Ref<Font> font;
        float width;
    };
    // Chinese characters at 14 points are 14 wide each, so four give 56 and two give 28. The Latin
    // strings have measured widths, and the empty string measures 0.
    const Case cases[] = {
        {"浦发银行", Font::system(14), 56},
        {"买一", Font::system(14), 28},
        {"600000", Font::system(14), 46.617f},
        {"600000", Font::boldSystem(14), 49.559f},
        {"12.35%", Font::named("Gurmukhi", 15), 50.877f},
        {"上证指数 3000.12", Font::system(14), 109.645f},
        {"Hello", Font::system(14), 34.384f},
        {"", Font::system(14), 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(measure(c.text, *c.font).w, c.width, 0.5) << c.text << " " << c.font->description();
}

TEST(Text, WrapsWithinAWidthAndTruncatesToOneLine) {
    auto font = Font::system(14);
    // The height of one line, taken from a single character.
    float line = measure("浦", *font).h;
    // At 14 points a character is 14 wide, so only two fit in 30 (28 wide), and four characters
    // wrap onto two lines.
    Size wrapped = measure("浦发银行", *font, 30);
    EXPECT_LE(wrapped.w, 30);
    EXPECT_NEAR(wrapped.h, 2 * line, 0.5);
    // TruncateTail keeps a single line and shortens it to fit within 40.
    Size truncated = measure("浦发银行浦发银行", *font, 40, LineBreak::TruncateTail);
    EXPECT_LE(truncated.w, 40);
    EXPECT_NEAR(truncated.h, line, 0.5);
    // Clip keeps one line as well, although the text is wider than 40.
    Size clipped = measure("浦发银行浦发银行", *font, 40, LineBreak::Clip);
    EXPECT_NEAR(clipped.h, line, 0.5) << "clipping never wraps";
    // An explicit newline makes two lines even with no width limit.
    EXPECT_NEAR(measure("a\nb", *font).h, 2 * line, 0.5);
}

TEST(Context, TextAlignsInItsRectAndIsClippedToIt) {
    auto font = Font::system(12);
    // A 120x60 surface collects every row for the golden image, each row 20 high.
    Surface s(120, 60);
    Context c(s);
    c.setFill(*Color::white());
    const struct {
        Align align;
        int row;
    } rows[] = {{Align::Left, 0}, {Align::Center, 20}, {Align::Right, 40}};
    for (const auto &r : rows)
        for (LineBreak mode : {LineBreak::Clip, LineBreak::WordWrap}) {
            Surface one(120, 20);
            Context oc(one);
            oc.setFill(*Color::white());
            // The rect spans columns 10 to 109, so the ink bounds are measured against 10 and 109.
            oc.drawText("600000", {10, 0, 100, 20}, *font, mode, r.align);
            auto [first, last] = inkColumns(one);
            // Space left and right of the ink inside the rect; the checks allow up to 2 pixels.
            int before = first - 10, after = 109 - last;
            switch (r.align) {
            case Align::Left:
                EXPECT_LE(before, 2);
                break;
            case Align::Center:
                EXPECT_NEAR(before, after, 2);
                break;
            case Align::Right:
                EXPECT_LE(after, 2);
                break;
            }
            // Both modes land on the same row of the shared surface, one drawn over the other, for
            // the golden image.
            c.drawText("600000", {10, float(r.row), 100, 20}, *font, mode, r.align);
        }
    // A text wider than its rect stops at the rect's edges.
    Surface narrow(60, 20);
    Context nc(narrow);
    nc.setFill(*Color::white());
    // The 30-wide rect covers columns 10 to 39.
    nc.drawText("上证指数 3000.12", {10, 0, 30, 20}, *font, LineBreak::Clip, Align::Left);
    auto [first, last] = inkColumns(narrow);
    EXPECT_GE(first, 10);
    EXPECT_LE(last, 39);
    // Ink past column 35 shows that the text ran on up to the rect's edge instead of stopping
    // early.
    EXPECT_GT(last, 35);
    EXPECT_TRUE(matchesGolden(s, "gfx/text-align", 48));
}

TEST(Context, AClippedLineTooWideForItsRectLosesItsTailNotItsHead) {
    // A negative axis label one character too wide for its column, and a wider one.
    const struct {
        const char *text;
        float width;
    } cases[] = {{"-1.000亿", 40}, {"-12345.678", 30}};
    auto font = Font::system(13);
    // Draws into a fresh 80x20 surface at x = 10, with the given width and alignment.
    auto draw = [&](const char *text, float width, Align align) {
        Surface s(80, 20);
        Context c(s);
        c.setFill(*Color::white());
        c.drawText(text, {10, 0, width, 20}, *font, LineBreak::Clip, align);
        return s;
    };
    for (const auto &k : cases) {
        ASSERT_GT(measure(k.text, *font).w, k.width) << k.text;
        const Surface left = draw(k.text, k.width, Align::Left);
        // Right and centre alignment must give exactly the pixels of left alignment: an
        // overflowing line starts at its rect's left edge whatever the alignment.
        for (Align align : {Align::Right, Align::Center})
            EXPECT_TRUE(qvtest::identical(draw(k.text, k.width, align), left))
                << k.text << " aligned " << int(align) << " is drawn from its first character";
    }
}

TEST(Context, TextCentredOnXHeightPlusCapHeight) {
    // The chart rule: a line of text in a rect 30 high becomes a rect of the font's text height,
    // moved down by half the difference.
    auto font = Font::boldSystem(16);
    // The text height as the chart truncates it: the floor of x-height plus cap height.
    float textHeight = std::floor(font->xHeight() + font->capHeight());
    Rect cell{0, 0, 80, 30};
    // The line rect sits (30 - textHeight) / 2 below the cell's top, so a text height of 19 would
    // put it at y = 5.5.
    Rect line{cell.x(), cell.y() + (cell.height() - textHeight) / 2, cell.width(), textHeight};
    Surface s(80, 30);
    Context c(s);
    c.setFill(*Color::rgba(0.2f, 0.2f, 0.2f, 1));
    c.fillRect(cell);
    c.setFill(*Color::yellow());
    c.drawText("买一 12.35", line, *font, LineBreak::Clip, Align::Center);
    for (int x = 0; x < 80; ++x) {
        // The rows just above and just below the line rect must still show the cell's fill in
        // every column, compared with pixel (0, 0).
        EXPECT_EQ(s.pixel(x, int(line.y()) - 1), s.pixel(0, 0))
            << "nothing above the text rect, column " << x;
        EXPECT_EQ(s.pixel(x, int(line.maxY()) + 1), s.pixel(0, 0)) << "nothing below, column " << x;
    }
    EXPECT_TRUE(matchesGolden(s, "gfx/text-centred", 48));
}

} // namespace
} // namespace gfx
