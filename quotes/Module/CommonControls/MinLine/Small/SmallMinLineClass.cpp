/*
 * Draws a small intraday chart in order: the background, evenly spaced horizontal grid lines,
 * session time labels and separators along the bottom strip, then, when there is data, the price
 * and average lines and the price-range labels in the right frame. The fonts for the range labels
 * and for the times are fixed at construction, and the time font's height is measured once.
 */
#include "SmallMinLineClass.h"

#include "Common/Gdip.h"
#include "Common/StyleFunc.h"
#include "Common/StylePool.h"
#include "Common/Util.h"

#include <cmath>

SmallMinLineClass::SmallMinLineClass()
    : m_timeFont(StyleFunc::getSysFont(TimeFontSize)),
      m_timeFontH(float(StyleFunc::getFontHeight(m_timeFont))) {
    setFont(StyleFunc::getSysFont(LabelFontSize));
    m_nDrawMinLineStep = DrawStep;
    m_priceLineWidth = LineWidth;
}

void SmallMinLineClass::calcRects(gfx::Rect rect) {
    // Only the right frame and the top and bottom strips take space; there is no left frame.
    KLineClassRootBase::calcRects(rect, 0, 0, 0, 0, RightFrameWidth, TopFrameHeight, BottomFrameHeight, 0, 0,
                                  0, 0, 0);
}

void SmallMinLineClass::draw(gfx::Context &context, gfx::Rect rect) {
    calcRects(rect);
    drawAxis(context);
    // The grid and the time labels are drawn even without data.
    if (!hasData())
        return;
    const StylePool &style = StylePool::Instance();
    drawMinVolLine(context, *style.clPriceLine, *style.clPriceAveLine);
    // Labels fill the strip between the plot and the border's right edge, starting 2 points past
    // the plot and ending 1 point short of the border.
    float h = textHeight(), x = m_rtMain.maxX() + 2, w = m_rtMainBorder.maxX() - m_rtMain.maxX() - 3;
    for (const RangeLabel &label : rangeLabels())
        Gdip::drawNumberInRect(context, label.text, {x, label.top, w, h}, *m_font, *label.color, 2);
}

void SmallMinLineClass::drawAxis(gfx::Context &context) {
    StylePool &style = StylePool::Instance();
    const gfx::Rect &plot = m_rtMain;
    drawChartBackground(context, plot);
    int n = m_nHorLineCount_Min;
    // n lines split the plot into n bands. With n = 4, lines go at a quarter, a half and three
    // quarters of the height, each truncated to whole points, and the half line is flagged as the
    // middle one.
    for (int i = 1; i < n; ++i)
        style.drawKHorzLine(context, plot, std::trunc(plot.y() + plot.height() / float(n) * float(i)),
                            i == n / 2);
    style.drawKVertLine(context, plot, std::trunc(plot.maxX() - 1), false);

    // Fills m_timeXPosList, which the loop below reads.
    calcTradeTimeXPos();
    for (size_t k = 0; k < m_timeXPosList.size(); ++k) {
        const TradeTimeXPosItem &session = m_timeXPosList[k];
        float y = m_rtBottom.y();
        // The open time starts 2 points right of the session's start; the close time ends 2 points
        // left of the session's end.
        Gdip::drawStrInRect(context, Util::FormatTime(session.opentime, false),
                            {session.openx + 2, y, TimeLabelWidth, m_timeFontH}, *m_timeFont,
                            *style.clTextName, 0);
        Gdip::drawStrInRect(context, Util::FormatTime(session.closetime, false),
                            {session.closex - TimeLabelWidth - 2, y, TimeLabelWidth, m_timeFontH},
                            *m_timeFont, *style.clTextName, 2);
        // Separators go only between sessions, never after the last one.
        if (k + 1 < m_timeXPosList.size())
            style.drawKVertLine(context, plot, std::trunc(session.closex), true);
    }
}

std::vector<SmallMinLineClass::RangeLabel> SmallMinLineClass::rangeLabels() const {
    std::vector<RangeLabel> labels;
    // Makes one label per scale mark, formatted against the snapshot's close price and placed at
    // the mark's top.
    for (const ScaleMark &mark : scaleMarks(m_nHorLineCount_Min))
        labels.push_back({Util::FormatRange(mark.price, m_basicInf->closeprice, 1), mark.color, mark.top});
    return labels;
}
