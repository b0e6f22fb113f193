/*
 * Draws a row-sized intraday picture. First come a gray axis to the left of the plot and dashed
 * lines in the rise and fall colours along the plot's top and bottom. Then, when there is data,
 * come the price line and the high and low labels to its right. The axis mode is high-low, and the
 * average line is off.
 */
#include "MiniMinLineClass.h"

#include "Common/Gdip.h"
#include "Common/StylePool.h"
#include "Common/Util.h"

MiniMinLineClass::MiniMinLineClass() {
    m_nAxisMode = HighLowAxis;
    m_priceLineWidth = LineWidth;
    m_bShowPriceAveLine = false;
}

void MiniMinLineClass::calcRects(gfx::Rect rect) {
    // Only the left and right frames and the equal top and bottom frames take space; every other
    // margin is zero.
    KLineClassRootBase::calcRects(rect, 0, 0, 0, LeftFrameWidth, RightFrameWidth, FrameHeight, FrameHeight, 0,
                                  0, 0, 0, 0);
}

void MiniMinLineClass::draw(gfx::Context &context, gfx::Rect rect) {
    calcRects(rect);
    const StylePool &style = StylePool::Instance();
    const gfx::Rect &plot = m_rtMain;
    float axisX = plot.x() - AxisGap;
    // The axis runs AxisOverhang past both edges of the plot.
    Gdip::drawLine(context, {axisX, plot.y() - AxisOverhang}, {axisX, plot.maxY() + AxisOverhang},
                   *gfx::Color::gray(), 1);
    const gfx::Point top[] = {{plot.x(), plot.y() + 2}, {plot.maxX(), plot.y() + 2}};
    Gdip::drawDashLine(context, top, *style.clTextRise, 1, Dash);
    const gfx::Point bottom[] = {{plot.x(), plot.maxY()}, {plot.maxX(), plot.maxY()}};
    Gdip::drawDashLine(context, bottom, *style.clTextFall, 1, Dash);
    // Without data the outline is still drawn, so an empty row looks the same as a full one.
    if (!hasData())
        return;

    drawMinVolLine(context, *style.clMiniPriceLine, *style.clMiniPriceAveLine);
    auto [high, low] = rangeTexts();
    float h = textHeight(), x = plot.maxX() + LabelGap;
    // Each label is centred on its dashed line. The low label is raised 2 points, just as the top
    // line is lowered 2.
    Gdip::drawNumberInRect(context, high, {x, plot.y() - h / 2, LabelWidth, h}, *m_font, *style.clTextRise,
                           2);
    Gdip::drawNumberInRect(context, low, {x, plot.maxY() - h / 2 - 2, LabelWidth, h}, *m_font,
                           *style.clTextFall, 2);
}

std::pair<std::string, std::string> MiniMinLineClass::rangeTexts() const {
    // Without a snapshot, both texts are empty.
    if (!m_basicInf)
        return {};
    int32_t close = m_basicInf->closeprice;
    // Both extremes are formatted against the snapshot's close price.
    return {Util::FormatZAFString(m_nMaxPrice, close, true), Util::FormatZAFString(m_nMinPrice, close, true)};
}
