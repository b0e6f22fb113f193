/*
 * Two order-queue panels side by side, sell on the left and buy on the right. Each panel has a
 * header strip with a badge, a level caption and four summary values, set over RowCount striped
 * rows of small value cells. Every label that is changed later is found by its tag. Each side's
 * tags start at its begin tag: header values sit at fixed offsets and cells at offsets 0 to
 * CellCount-1. UpdateQueueData rewrites one side's header values and cells, and clearView empties
 * both sides.
 */
#include "Module/DetailShowPanel/DealQueuePanelView.h"

#include "Common/Util.h"
#include "base/Str.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "ui/ImageView.h"

namespace {

// The header's stripe starts at kStripX, under the badge of width kBadgeWidth. kValuesWidth is the
// span of the caption and value columns, measured back from the side's right edge.
constexpr float kBadgeWidth = 64.5, kStripX = 58.5, kValuesWidth = 262;
constexpr float kHeaderFontSize = 13, kCellFontSize = 12;

// x is an offset from the start of the value span. The widths 36+45+57+52+72 add up to 262, so the
// last column ends exactly on the side's right edge.
struct HeaderColumn {
    float x, width;
    int tag; // relative to the side's base; 0 for the level caption
};

// The level caption and the four values, right to left ending on the side's right edge.
constexpr HeaderColumn kColumns[] = {{0, 36, 0},
                                     {36, 45, DealQueuePanelView::PriceTag},
                                     {81, 57, DealQueuePanelView::VolumeTag},
                                     {138, 52, DealQueuePanelView::NumTag},
                                     {190, 72, DealQueuePanelView::PerNumTag}};

// Builds white, right-aligned labels on a clear background, used for both the header and the
// cells.
base::Ref<ui::Label> makeLabel(gfx::Rect frame, base::Ref<gfx::Font> font, std::string text) {
    auto label = base::make<ui::Label>(frame);
    label->setFont(std::move(font));
    label->setTextColor(gfx::Color::white());
    label->setTextAlignment(gfx::Align::Right);
    label->setBackgroundColor(gfx::Color::clear());
    label->setText(std::move(text));
    return label;
}

} // namespace

DealQueuePanelView::DealQueuePanelView(gfx::Rect frame) : ui::View(frame) {
    float w = frame.width(), h = frame.height();
    // Each side is w/2-1 wide and leaves a 2-point gap in the middle. For example, with w = 600
    // the sell side spans 0–299 and the buy side 301–600.
    buildSide({0, 0, w / 2 - 1, h}, SellBeginTag);
    buildSide({w / 2 + 1, 0, w / 2 - 1, h}, BuyBeginTag);
}

void DealQueuePanelView::buildSide(gfx::Rect rect, int beginTag) {
    bool sell = beginTag == SellBeginTag;
    float x = rect.x(), w = rect.width(), h = rect.height();
    addSubview(base::make<ui::ImageView>(gfx::Rect{x + kStripX, 0, w - kStripX, HeaderHeight},
                                         gfx::Image::named("titlebg.png", 20, 0)));
    addSubview(base::make<ui::ImageView>(gfx::Rect{x, 0, kBadgeWidth, HeaderHeight},
                                         gfx::Image::named(sell ? "title_bid.png" : "title_red.png", 4, 0)));
    // Row height shares what is left under the header equally among RowCount rows. Even rows use
    // the heavy background and odd rows the light one.
    float r = (h - HeaderHeight) / RowCount;
    for (int i = 0; i < RowCount; ++i)
        addSubview(base::make<ui::ImageView>(
            gfx::Rect{x, HeaderHeight + float(i) * r, w, r},
            gfx::Image::named(i % 2 == 0 ? "queueBgHeavy.png" : "queueBgLight.png")));

    base::Ref<gfx::Font> bold = gfx::Font::boldSystem(kHeaderFontSize);
    addSubview(makeLabel({x, 0, 43, HeaderHeight}, bold, sell ? "委卖" : "委买"));
    // m is where the 262-point value span begins, so the columns are right-aligned to the side.
    float m = x + w - kValuesWidth;
    // The initial texts follow kColumns index by index; the first is the side's level caption.
    const char *initial[] = {sell ? "卖一" : "买一", "0.00", "--", "--笔", "--手/笔"};
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        auto label = makeLabel({m + kColumns[i].x, 0, kColumns[i].width, HeaderHeight}, bold, initial[i]);
        // The level caption has tag offset 0 and stays untagged, so it never collides with the
        // cell at offset 0.
        if (kColumns[i].tag)
            label->tag = beginTag + kColumns[i].tag;
        addSubview(label);
    }

    base::Ref<gfx::Font> font = gfx::Font::system(kCellFontSize);
    float cell = w / CellsPerRow;
    for (int j = 0; j < CellCount; ++j) {
        // A cell is not created when its tag is already held by a header label, so every tag still
        // finds exactly one view.
        if (viewWithTag(beginTag + j))
            continue;
        // Cells fill row by row. For example, with 3 cells per row, j = 7 lands in row 2, column
        // 1.
        float row = float(j / CellsPerRow), column = float(j % CellsPerRow);
        auto label = makeLabel({x + cell * column, HeaderHeight + r * row, cell, r}, font, "");
        label->tag = beginTag + j;
        addSubview(label);
    }
}

// Returns null when no view has the tag or the view is not a label; the setter in UpdateQueueData
// then skips it.
ui::Label *DealQueuePanelView::labelWithTag(int tag) {
    return dynamic_cast<ui::Label *>(viewWithTag(tag));
}

void DealQueuePanelView::UpdateQueueData(const std::vector<std::string> &queue, int beginTag, int value,
                                         int vol, int num, float perNum, int dig) {
    auto set = [this](int tag, std::string text) {
        if (ui::Label *label = labelWithTag(tag))
            label->setText(std::move(text));
    };
    set(beginTag + PriceTag, Util::FormatPrice(value, dig));
    set(beginTag + VolumeTag, Util::FormatVolume(vol, 5, 2));
    set(beginTag + NumTag, base::str::format("%d笔", num));
    set(beginTag + PerNumTag, base::str::format("%.1f手/笔", double(perNum)));
    // Cells beyond the queue's length are blanked, and queue entries beyond CellCount are ignored.
    for (int i = 0; i < CellCount; ++i)
        set(beginTag + i, size_t(i) < queue.size() ? queue[size_t(i)] : std::string());
}

void DealQueuePanelView::clearView() {
    // An empty queue and zero values blank every cell and reset the header values to their zero
    // formatting.
    UpdateQueueData({}, BuyBeginTag, 0, 0, 0, 0, 0);
    UpdateQueueData({}, SellBeginTag, 0, 0, 0, 0, 0);
}
