/*
 * Lays out and draws a chart with a main pane, an optional volume pane and an optional second
 * indicator pane, plus a top strip and a bottom strip. calcRects and calcRects2 stack the panes up
 * from the bottom strip; each pane has a border, title, plot and left and right label columns, and
 * storePane copies them into the m_rt members. The drawing methods read those members, so a layout
 * call must come before drawing. drawOneTech draws one indicator item per slot; the label methods
 * write three scale values beside a pane; the rest draw the cursor tag and stock name texts.
 */
#include "KLineClassRootBase.h"

#include "Common/Gdip.h"
#include "Common/StyleFunc.h"
#include "Common/StylePool.h"
#include "Common/Util.h"
#include "Module/StockDataBaseMgnt/Common/TechLine/TechIndex.h"
#include "gfx/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Price label decimals change at these whole-unit prices.
constexpr float SmallPrice = 9.99f;
constexpr float LargePrice = 1000;
constexpr float HugePrice = 10000;

// Returns the y of the rectangle's lower edge.
float bottomOf(const gfx::Rect &rect) {
    return rect.y() + rect.height();
}

} // namespace

// The chart background starts clear with a grey border.
KLineClassRootBase::KLineClassRootBase()
    : chartBackgroundColor(gfx::Color::clear()),
      borderColor(gfx::Color::rgba(BorderGrey, BorderGrey, BorderGrey)) {}

void KLineClassRootBase::setFont(base::Ref<gfx::Font> font) {
    m_font = std::move(font);
    // The text height is cached whenever the font changes.
    m_textH = float(StyleFunc::getFontHeight(m_font));
}

base::Ref<gfx::Color> KLineClassRootBase::getTechColor(int, int32_t) const {
    return nullptr;
}

void KLineClassRootBase::setColumns(Pane &pane, float leftX, float leftW, float rightX, float rightW) {
    // Both label columns take the vertical extent of the pane's plot.
    pane.left = {leftX, pane.plot.y(), leftW, pane.plot.height()};
    pane.right = {rightX, pane.plot.y(), rightW, pane.plot.height()};
}

// All fifteen pane rectangles are written, including those of panes that were not laid out.
void KLineClassRootBase::storePane(const Pane &main, const Pane &vol, const Pane &level2) {
    m_rtMainBorder = main.border;
    m_rtMain = main.plot;
    m_rtMainTitle = main.title;
    m_rtMainLeft = main.left;
    m_rtMainRight = main.right;
    m_rtVolBorder = vol.border;
    m_rtVol = vol.plot;
    m_rtVolTitle = vol.title;
    m_rtVolLeft = vol.left;
    m_rtVolRight = vol.right;
    m_rtLevel2Border = level2.border;
    m_rtLevel2 = level2.plot;
    m_rtLevel2Title = level2.title;
    m_rtLevel2Left = level2.left;
    m_rtLevel2Right = level2.right;
}

// L and R are outer margins, b the inner padding, LW and RW the label widths, and the other values
// are strip, pane and title heights. Worked example: x 0, W 800, L R 60, LW RW 50, b 2 gives
// border 61 wide 678, plot 111 wide 574, left column 1 wide 110, right column 740 wide 60.
void KLineClassRootBase::calcRects(gfx::Rect rect, float L, float R, float b, float LW, float RW, float TH,
                                   float BH, float MT, float VH, float VT, float GH, float GT) {
    float x = rect.x(), y = rect.y(), W = rect.width(), H = rect.height();
    float borderX = x + L + 1, BW = W - L - R - 2;
    float plotX = borderX + LW, PW = BW - LW - RW - 2 * b;
    float leftX = x + 1, leftW = L + LW;
    float rightX = borderX + BW + 1, rightW = x + W - rightX;

    m_rtBottom = {plotX, y + H - BH, PW, BH};
    Pane main, vol, level2;
    if (m_bShowLevel2Tech) {
        level2.border = {borderX, m_rtBottom.y() - (GH + GT) + 2, BW, GH + GT};
        level2.title = {plotX, level2.border.y() + b, PW, GT};
        level2.plot = {plotX, bottomOf(level2.title), PW, GH - 2 * b};
        setColumns(level2, leftX, leftW, rightX, rightW);
    }
    if (m_bShowVol) {
        // The volume pane sits above the second indicator pane when that pane was laid out (title
        // y above 0), else above the bottom strip. Its title lies above its border.
        float top = (level2.title.y() > 0 ? level2.title.y() : m_rtBottom.y()) - VH;
        vol.border = {borderX, top, BW, VH};
        vol.plot = {plotX, top + b, PW, VH - 2 * b};
        vol.title = {plotX, top - VT, PW, VT};
        setColumns(vol, leftX, leftW, rightX, rightW);
    }
    m_rtTop = {borderX, y, BW, TH};
    // The main pane takes what is left. For example H 600, TH 20, BH 20, a 100-high second pane,
    // VH 80 and VT 16 leave 364.
    float mainH = H - TH - BH - level2.border.height() - vol.border.height() - vol.title.height();
    main.border = {borderX, y + TH, BW, mainH};
    main.title = {plotX, main.border.y() + b, PW, MT};
    main.plot = {plotX, bottomOf(main.title), PW, mainH - MT - 2 * b};
    setColumns(main, leftX, leftW, rightX, rightW);
    storePane(main, vol, level2);
}

// Unlike calcRects, each title lies inside the top of its pane's border, there is no padding, and
// the columns sit just inside the margins.
void KLineClassRootBase::calcRects2(gfx::Rect rect, float L, float R, float T, float BH, float VH, float GH) {
    float x = rect.x(), y = rect.y(), W = rect.width(), H = rect.height();
    float plotX = x + L, PW = W - L - R;
    float leftX = x + 1, leftW = L - 1;
    float rightX = x + W - R + 1, rightW = R - 1;
    auto framed = [&](Pane &pane, float top, float height) {
        pane.border = {plotX, top, PW, height};
        pane.title = {plotX, top, PW, T};
        pane.plot = {plotX, top + T, PW, height - T};
        setColumns(pane, leftX, leftW, rightX, rightW);
    };

    m_rtBottom = {x, y + H - BH, W, BH};
    Pane main, vol, level2;
    if (m_bShowLevel2Tech)
        framed(level2, m_rtBottom.y() - GH, GH);
    if (m_bShowVol)
        framed(vol, (level2.title.y() > 0 ? level2.border.y() - 1 : m_rtBottom.y()) - VH, VH);
    m_rtTop = {plotX, y, PW, 1};
    // The two 1-point gaps between the panes are kept whether the panes exist or not.
    framed(main, y + 1, H - 1 - BH - level2.border.height() - 1 - vol.border.height() - 1);
    storePane(main, vol, level2);
}

void KLineClassRootBase::reserveMainTitle(float height) {
    // The height is clamped to the plot's height. For a plot at y 100 and 300 high, 20 gives a
    // title 100 to 120 and a plot from 120 that is 280 high. Each call carves again from the
    // current plot.
    height = std::clamp(height, 0.f, m_rtMain.height());
    const gfx::Rect plot = m_rtMain;
    m_rtMainTitle = {plot.x(), plot.y(), plot.width(), height};
    m_rtMain = {plot.x(), plot.y() + height, plot.width(), plot.height() - height};
    m_rtMainLeft = {m_rtMainLeft.x(), m_rtMain.y(), m_rtMainLeft.width(), m_rtMain.height()};
    m_rtMainRight = {m_rtMainRight.x(), m_rtMain.y(), m_rtMainRight.width(), m_rtMain.height()};
}

gfx::Rect KLineClassRootBase::getCursorRect() const {
    // The cursor area runs from the top of the main plot to the bottom of the volume plot when
    // that pane is shown.
    float bottom = m_bShowVol ? bottomOf(m_rtVol) : bottomOf(m_rtMain);
    return {m_rtMain.x(), m_rtMain.y(), m_rtMain.width(), bottom - m_rtMain.y()};
}

void KLineClassRootBase::drawCursorTimeTag(gfx::Context &context, float x, int width,
                                           std::string_view text) const {
    // A centred tag starts at the truncated centre − width / 2, half a point to the left for an odd
    // width: the centres whose whole tag lies between the plot's edges.
    const int lowest = int(std::ceil(m_rtMain.x())) + (width + 1) / 2;
    const int highest = int(std::floor(m_rtMain.maxX())) - width / 2;
    // For example, a plot from 100 to 300 and width 41 give a range of 121 to 280, so x 110 moves
    // to 121. A plot narrower than the tag centres it on the plot.
    const int centre = lowest <= highest ? std::clamp(int(x), lowest, highest) : int(m_rtMain.midX());
    StylePool::Instance().drawCursorText(context, 4, centre, int(m_rtBottom.y() + 2), width, text, *m_font);
}

int KLineClassRootBase::getPriceDisplayDig(int32_t price, int decimal) const {
    // The price is divided by 10 to the power of decimal, clamped to 0 to 10. So 123456 with
    // decimal 2 is 1234.56 and gives 1 digit, while 500 with decimal 2 is 5.00 and gives 3.
    float v = float(price) / float(std::pow(10.0, std::clamp(decimal, 0, 10)));
    if (v < SmallPrice)
        return 3;
    if (v > HugePrice)
        return 0;
    if (v > LargePrice)
        return 1;
    return decimal;
}

void KLineClassRootBase::drawChartBackground(gfx::Context &context, gfx::Rect rtChart) const {
    Gdip::fillRect(context, rtChart, *chartBackgroundColor);
    Gdip::drawRect(context, rtChart, *borderColor);
}

void KLineClassRootBase::drawOneTech(gfx::Context &context, int32_t techType, const TechLineItem *tech,
                                     const TechLineItem *techPrior, int count, float max, float min, float x,
                                     float width, float top, float bottom) const {
    if (!tech)
        return;
    StylePool &style = StylePool::Instance();
    // xc is the centre of this slot, and xp is half a slot left of x, where the prior item's point
    // sits. ym is the zero line for Stick and Bar items.
    float xc = x + width / 2, xp = x - width / 2, ym = top + (bottom - top) / 2;
    float inset = width > 1 ? 1 : 0;
    float barX = x + inset, barW = width - 2 * inset;
    auto y = [&](float v) { return Util::mappingAsixYValue(max, min, v, top, bottom); };
    // RiseFlag sets this only for VOL, and it colours VolBar items that come later in the same
    // item, so sub-item order matters.
    bool isRise = true;
    for (int i = 0; i < count; ++i) {
        const TechLineSubItem *s = tech->getSubItem(i);
        if (!s)
            continue;
        const TechLineSubItem *p = techPrior ? techPrior->getSubItem(i) : nullptr;
        base::Ref<gfx::Color> color = getTechColor(i, techType);
        // getTechColor returns null here, so lines take the style's name-text colour.
        const gfx::Color &lineColor = color ? *color : *style.clTextName;
        switch (s->type) {
        case TechLineSubItem::RiseFlag:
            if (techType == TechIndex::VOL)
                isRise = Util::truncToInt(s->value) != 0;
            break;
        case TechLineSubItem::Line:
            // Line skips a Hidden prior point, while LineAlways draws whenever a prior point
            // exists.
            if (p && p->type != TechLineSubItem::Hidden)
                Gdip::drawLine(context, {xp, y(p->value)}, {xc, y(s->value)}, lineColor, 1);
            break;
        case TechLineSubItem::VolBar: {
            // Volume bars are mapped against a minimum of 0, so they stand on the plot's bottom
            // edge.
            float barTop = std::floor(Util::mappingAsixYValue(max, 0, s->value, top, bottom));
            // At least 1 point high, and kept inside the plot.
            float height = std::max(bottom - barTop, 1.0f);
            style.drawKLineVolColumn(context, {barX, bottom - height, barW, height}, isRise);
            break;
        }
        case TechLineSubItem::Stick:
            Gdip::drawLine(context, {xc, ym}, {xc, y(s->value)},
                           s->value >= 0 ? *style.clTextRise : *style.clTextFall, 1);
            break;
        case TechLineSubItem::Bar: {
            float end = std::floor(y(s->value));
            // A bar runs from the zero line to the value, is at least 1 point high, and is
            // coloured by the value's sign.
            float height = std::max(std::fabs(ym - end), 1.0f);
            style.drawKLineVolColumn(context, {barX, std::min(ym, end), barW, height}, s->value >= 0);
            break;
        }
        case TechLineSubItem::LineAlways:
            if (p)
                Gdip::drawLine(context, {xp, y(p->value)}, {xc, y(s->value)}, lineColor, 1);
            break;
        case TechLineSubItem::Band:
            if (p && p->type != TechLineSubItem::Hidden) {
                Gdip::drawLine(context, {xp, y(p->value)}, {xc, y(s->value)}, lineColor, 1);
                drawBand(context, *s, *p, y(s->value), y(p->value), xc, xp, top, bottom);
            }
            break;
        default:
            break;
        }
    }
}

void KLineClassRootBase::drawBand(gfx::Context &context, const TechLineSubItem &s, const TechLineSubItem &p,
                                  float ys, float yp, float xc, float xp, float top, float bottom) const {
    // The band hangs below a rising value's line and above a falling one's.
    auto depth = [](const TechLineSubItem &item) { return item.value >= 0 ? item.value2 : -item.value2; };
    const gfx::Point corners[] = {{xp, yp}, {xc, ys}, {xc, ys + depth(s)}, {xp, yp + depth(p)}};
    // A value of exactly 0 is filled green.
    base::Ref<gfx::Color> fill = s.value > 0 ? gfx::Color::red() : gfx::Color::green();
    // A band reaching past the plot is clipped to this slot's width and the plot's height.
    bool leaves = std::any_of(std::begin(corners), std::end(corners),
                              [&](const gfx::Point &c) { return c.y < top || c.y > bottom; });
    if (leaves)
        Gdip::fillPolygon(context, corners, *fill, {xp, top, xc - xp, bottom - top});
    else
        Gdip::fillPolygon(context, corners, *fill);
}

void KLineClassRootBase::drawThreeLabels(gfx::Context &context, gfx::Rect rect,
                                         const std::array<std::string, 3> &texts,
                                         const gfx::Color *textColor) const {
    // Nothing is drawn without a font.
    if (!m_font)
        return;
    base::Ref<gfx::Color> fallback = gfx::Color::rgba(LabelRed, LabelGreen, LabelBlue);
    const gfx::Color &color = textColor ? *textColor : *fallback;
    float h = float(StyleFunc::getFontHeight(m_font));
    // The three labels go at the top, the vertical middle and the bottom of the rectangle.
    const float tops[] = {rect.y(), rect.y() + rect.height() / 2 - h / 2, rect.y() + rect.height() - h};
    for (int i = 0; i < 3; ++i)
        Gdip::drawNumberInRect(context, texts[i], {rect.x(), tops[i], rect.width(), h}, *m_font, color, 2);
}

void KLineClassRootBase::drawTechLeftText(gfx::Context &context, gfx::Rect rect, float vmax, float vmin,
                                          int digits, const gfx::Color *textColor) const {
    // The labels are the maximum, the midpoint and the minimum.
    drawThreeLabels(context, rect,
                    {Util::FormatFloatWithUnit(vmax, digits),
                     Util::FormatFloatWithUnit((vmax + vmin) / 2, digits),
                     Util::FormatFloatWithUnit(vmin, digits)},
                    textColor);
}

void KLineClassRootBase::drawTechRightText(gfx::Context &context, gfx::Rect rect, int32_t techType,
                                           float vmax, float vmin, int digits,
                                           const gfx::Color *textColor) const {
    // Only VOL gets volume formatting with a unit.
    if (techType != TechIndex::VOL) {
        drawTechLeftText(context, rect, vmax, vmin, digits, textColor);
        return;
    }
    drawThreeLabels(context, rect, volumeScaleTexts(vmax, vmin), textColor);
}

std::array<std::string, 3> KLineClassRootBase::volumeScaleTexts(float vmax, float vmin) {
    // A week or month candle of an index adds up past the 32-bit range.
    int64_t volumeMax = Util::truncToInt64(vmax);
    int multiple = 1, volumeDigits = 0;
    // The multiple and digits come from the maximum, so both numbers share one scale, and the
    // third label is the unit instead of the minimum.
    Util::getFormatVolumeMultiple(volumeMax, multiple, volumeDigits);
    return {
        Util::FormatVolumeByMultiple(volumeMax, multiple, volumeDigits),
        Util::FormatVolumeByMultiple(Util::truncToInt64((double(vmax) + vmin) / 2), multiple, volumeDigits),
        Util::getFormatVolumeUnit(volumeMax)};
}

void KLineClassRootBase::drawAddStockText(gfx::Context &context, std::string_view stockName,
                                          std::string_view stockRange, float x, float y,
                                          const gfx::Color &textColor, float &nextX) const {
    // Each piece is drawn in a box padded past its measured size, and its right edge is returned.
    auto drawPiece = [&](const std::string &text, const base::Ref<gfx::Font> &font, float left) {
        gfx::Size size = gfx::measure(text, *font);
        float h = float(StyleFunc::getFontHeight(font)) + AddStockLinePad;
        gfx::Rect box{left, y, size.w + AddStockTextPad, h};
        Gdip::drawStrInRect(context, text, box, *font, textColor, 0);
        return box.x() + box.width();
    };
    float afterName =
        drawPiece("☂ " + std::string(stockName), StyleFunc::getBoldSysFont(int(AddStockNameSize)), x);
    // nextX receives the right edge of the range text so the caller can continue after it.
    nextX = drawPiece(std::string(stockRange), StyleFunc::getBoldSysFont(int(AddStockRangeSize)), afterName);
}
