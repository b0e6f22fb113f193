/*
 * Draws the primitives of the charts on a given gfx::Context, and fits number labels to a width.
 * The shape, line and text helpers set colour and line width on the context. Some wrap their work
 * in save/restore so the context's state comes back, and both rounded-rect helpers build their
 * path in one private helper. fitNumber uses LabelNumber to split out the first number that has a
 * fraction. It then tries each decimal count, from all of them down to none, shrinking the font
 * one point at a time toward a floor. drawNumberInRect draws the result shifted so it stays on the
 * middle line of the given font.
 */
#include "Common/Gdip.h"

#include "gfx/Gradient.h"
#include "gfx/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

// The smallest font a label is drawn in while it still has decimals to give up: a label first
// shrinks to it, and only then loses a decimal.
constexpr float MinFittedSize = 12;

// The cast matters because std::isdigit on a negative char is undefined, and bytes of non-ASCII
// text such as UTF-8 unit characters are negative when char is signed.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A label's text around the first number that shows a fraction: what comes before its digits (the
// sign), its whole and decimal digits, and what follows (the unit).
class LabelNumber {
public:
    // head_ starts as the whole text, so a text with no qualifying number keeps an empty fraction
    // and prints as all head. A dot counts only with a digit on each side, so "3." and "-.5" are
    // skipped. For "+12.345万": the dot is at 3, begin moves back to 1 and end forward to 7, giving
    // head "+", whole "12", fraction "345" and tail "万".
    explicit LabelNumber(std::string_view text) : head_(text) {
        for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
            if (dot == 0 || !isDigit(text[dot - 1]) || dot + 1 == text.size() || !isDigit(text[dot + 1]))
                continue;
            size_t begin = dot, end = dot + 1;
            while (begin > 0 && isDigit(text[begin - 1]))
                --begin;
            while (end < text.size() && isDigit(text[end]))
                ++end;
            head_ = std::string(text.substr(0, begin));
            whole_ = std::string(text.substr(begin, dot - begin));
            fraction_ = std::string(text.substr(dot + 1, end - dot - 1));
            tail_ = std::string(text.substr(end));
            return;
        }
    }

    int decimals() const { return int(fraction_.size()); }
    // The text with the number rounded to that many of its decimals; the sign stays, even on a
    // number that rounds to zero. A text without a fraction is all head.
    std::string withDecimals(int decimals) const {
        // Callers pass 0..decimals(), so the substr in rounded() never reaches past the fraction.
        return fraction_.empty() ? head_ : head_ + rounded(size_t(decimals)) + tail_;
    }

private:
    // Rounded half away from zero (四舍五入) on the figure's own digits: a binary double of "2.675"
    // lies below it, and printf would round it down.
    std::string rounded(size_t decimals) const {
        // The kept digits are joined without the dot, and the first dropped digit decides the
        // carry. "2.675" to 2 decimals: "267", then '5' carries to "268", giving "2.68". "9.96" to
        // 1 decimal: "99" carries to "100"; point = 3 − 1 = 2, giving "10.0".
        std::string digits = whole_ + fraction_.substr(0, decimals);
        if (decimals < fraction_.size() && fraction_[decimals] >= '5')
            carryUp(digits);
        if (decimals == 0)
            return digits;
        const size_t point = digits.size() - decimals;
        return digits.substr(0, point) + '.' + digits.substr(point);
    }
    // Trailing nines become zeros until a digit can be raised; if every digit was a nine, a
    // leading 1 is added, so "99" becomes "100".
    static void carryUp(std::string &digits) {
        for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
            if (*it != '9') {
                ++*it;
                return;
            }
            *it = '0';
        }
        digits.insert(digits.begin(), '1');
    }

    std::string head_, whole_, fraction_, tail_;
};

float widthOf(const std::string &text, const gfx::Font &font) {
    // The width is unbounded and the text is clipped rather than wrapped, so the result is the
    // width of a single line.
    return gfx::measure(text, font, INFINITY, gfx::LineBreak::Clip).w;
}

// The largest whole size from `from` down to `to` at which the text fits the width.
std::optional<float> fittingSize(const std::string &text, float width, const gfx::Font &font, float from,
                                 float to) {
    // Both ends are inclusive. If `from` is already below `to`, nothing is tried and the answer is
    // nullopt.
    for (float size = from; size >= to; size -= 1)
        if (widthOf(text, *font.withSize(size)) <= width)
            return size;
    return std::nullopt;
}

} // namespace

void Gdip::fillRect(gfx::Context &context, gfx::Rect rt, const gfx::Color &clr) {
    context.setFill(clr);
    context.fillRect(rt);
}

void Gdip::drawRect(gfx::Context &context, gfx::Rect rt, const gfx::Color &clr) {
    drawRect2(context, rt, clr, 1);
}

void Gdip::drawRect2(gfx::Context &context, gfx::Rect rt, const gfx::Color &clr, float width) {
    context.setStroke(clr);
    context.setLineWidth(width);
    context.strokeRect(rt);
}

void Gdip::fillEllipse(gfx::Context &context, gfx::Rect rt, const gfx::Color &clr) {
    context.save();
    context.setFill(clr);
    context.fillEllipse(rt);
    context.restore();
}

// The path starts at the middle of the left edge. Each arc rounds one corner and runs on to the
// middle of the next edge, clockwise from the top-left.
void Gdip::addRoundedRect(gfx::Context &context, gfx::Rect rt, float radius) {
    const float minX = rt.minX(), midX = rt.midX(), maxX = rt.maxX();
    const float minY = rt.minY(), midY = rt.midY(), maxY = rt.maxY();
    context.beginPath();
    context.moveTo({minX, midY});
    context.addArcToPoint({minX, minY}, {midX, minY}, radius);
    context.addArcToPoint({maxX, minY}, {maxX, midY}, radius);
    context.addArcToPoint({maxX, maxY}, {midX, maxY}, radius);
    context.addArcToPoint({minX, maxY}, {minX, midY}, radius);
    context.closePath();
}

void Gdip::drawRoundedRect(gfx::Context &context, gfx::Rect rt, const gfx::Color &clr) {
    context.setStroke(clr);
    context.setLineWidth(1);
    addRoundedRect(context, rt, RoundedRectRadius);
    context.fillAndStrokePath();
}

void Gdip::fillRoundedRect(gfx::Context &context, gfx::Rect rt, const gfx::Color &clr, float radius) {
    context.setFill(clr);
    addRoundedRect(context, rt, radius);
    context.fillPath();
}

void Gdip::drawGradientRect(gfx::Context &context, gfx::Rect rect, std::span<const float> gradientColors,
                            int gradientColorsCount, bool isHorzGradient) {
    // A null gradient draws nothing and leaves the context untouched.
    base::Ref<gfx::Gradient> gradient = gfx::Gradient::deviceRgb(gradientColors, gradientColorsCount);
    if (!gradient)
        return;
    context.save();
    context.clipToRect(rect);
    const gfx::Point end =
        isHorzGradient ? gfx::Point{rect.maxX(), rect.y()} : gfx::Point{rect.x(), rect.maxY()};
    // The gradient runs from the rect's origin to its top-right or bottom-left corner. The clip
    // above keeps the gradient's extension out of everything beyond the rect.
    context.drawLinearGradient(*gradient, rect.o, end);
    context.restore();
}

void Gdip::drawLine(gfx::Context &context, std::span<const gfx::Point> pts, const gfx::Color &clr,
                    float width) {
    context.setStroke(clr);
    context.setLineWidth(width);
    context.beginPath();
    context.addLines(pts);
    context.strokePath();
}

void Gdip::drawLine(gfx::Context &context, gfx::Point pt1, gfx::Point pt2, const gfx::Color &clr,
                    float width) {
    const gfx::Point pts[] = {pt1, pt2};
    drawLine(context, pts, clr, width);
}

void Gdip::drawDashLine(gfx::Context &context, std::span<const gfx::Point> pts, const gfx::Color &clr,
                        float width, std::span<const float> dashs) {
    context.save();
    // The dash is set inside save/restore, so neither it nor the stroke colour and width that
    // drawLine sets outlive this call.
    context.setDash(dashs, 0);
    drawLine(context, pts, clr, width);
    context.restore();
}

void Gdip::fillPolygon(gfx::Context &context, std::span<const gfx::Point> pts, const gfx::Color &clr) {
    context.save();
    context.beginPath();
    context.addLines(pts);
    context.closePath();
    context.setFill(clr);
    context.fillPath();
    context.restore();
}

void Gdip::fillPolygon(gfx::Context &context, std::span<const gfx::Point> pts, const gfx::Color &clr,
                       gfx::Rect clipRect) {
    context.save();
    context.clipToRect(clipRect);
    // The inner save/restore of fillPolygon nests inside this one, and the outer restore removes
    // the clip.
    fillPolygon(context, pts, clr);
    context.restore();
}

void Gdip::drawStrInRect(gfx::Context &context, std::string_view text, gfx::Rect rect, const gfx::Font &font,
                         const gfx::Color &color, int alignment) {
    if (text.empty())
        return;
    context.setFill(color);
    context.setStroke(color);
    // Any alignment other than 1 or 2 falls back to left.
    const gfx::Align align = alignment == 1   ? gfx::Align::Center
                             : alignment == 2 ? gfx::Align::Right
                                              : gfx::Align::Left;
    context.drawText(text, rect, font, gfx::LineBreak::Clip, align);
}

void Gdip::drawStrInRect(gfx::Context &context, std::string_view text, gfx::Rect rect, const gfx::Font &font,
                         const gfx::Color &color, bool isvercenter, int alignment) {
    if (isvercenter) {
        const float textHeight = font.xHeight() + font.capHeight();
        rect = {rect.x(), rect.y() + (rect.height() - textHeight) / 2, rect.width(), textHeight};
    }
    drawStrInRect(context, text, rect, font, color, alignment);
}

Gdip::FittedNumber Gdip::fitNumber(std::string_view text, float width, const gfx::Font &font) {
    const LabelNumber number(text);
    // The floor is never above the given size. A 10-point font gets floor 10, so it tries only 10
    // points at each decimal count before dropping a decimal.
    const float size = font.pointSize(), floor = std::min(size, MinFittedSize);
    // For "12.345" at 14 points: 14, 13 and 12 points are tried with three decimals, then "12.35"
    // at 14 down to 12, and so on down to "12".
    for (int decimals = number.decimals(); decimals >= 0; --decimals) {
        std::string shown = number.withDecimals(decimals);
        if (std::optional<float> fitted = fittingSize(shown, width, font, size, floor))
            return {std::move(shown), font.withSize(*fitted)};
    }
    // No decimals left: the whole digits are never cut, so the font gives way further.
    std::string shown = number.withDecimals(0);
    // With no decimals left, the search continues below the floor, down to 1 point. If nothing
    // fits, or the floor is 1 or less so the range is empty, the font is 1 point.
    const float fitted = fittingSize(shown, width, font, floor - 1, 1).value_or(1);
    return {std::move(shown), font.withSize(fitted)};
}

void Gdip::drawNumberInRect(gfx::Context &context, std::string_view text, gfx::Rect rect,
                            const gfx::Font &font, const gfx::Color &color, int alignment) {
    FittedNumber fitted = fitNumber(text, rect.width(), font);
    // middle is the distance from the line's top to the middle of the capitals, and moving the
    // rect by the difference keeps that middle in place. Given ascender 14 and cap height 10
    // (middle 9), and a fitted ascender 10 and cap height 7 (middle 6.5), the rect moves down 2.5.
    auto middle = [](const gfx::Font &f) { return f.ascender() - f.capHeight() / 2; };
    rect = {rect.x(), rect.y() + middle(font) - middle(*fitted.font), rect.width(), rect.height()};
    drawStrInRect(context, fitted.text, rect, *fitted.font, color, alignment);
}
