/*
 * Draws the order-size ring and the table of TigerSubDetailView, and builds the table's cells and
 * headers. Construction makes eight stacked slice image views, a centre volume label and a
 * two-section table whose data source and delegate is a Relay that holds the view only weakly;
 * setUp gives the relay that reference and reloads. SetTigerData turns a record into clamped
 * per-side rates (SideRates) and then into angles (accumulate). It redraws each slice by clipping
 * its artwork to a sector (drawSlice), then reloads the table, whose cells the relay fills through
 * fill from the same rates and the record's volume.
 */
#include "Module/DetailShowPanel/TigerSubDetailView.h"

#include "base/Str.h"
#include "gfx/BitmapContext.h"
#include "gfx/Font.h"
#include "gfx/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Rates count in ten-thousandths of one side's volume, so kWhole is a whole side, which accumulate
// maps to 180 degrees.
constexpr int32_t kWhole = 10000;
constexpr float kSliceSize = 160, kTableTop = 162, kFontSize = 14, kVolumeFontSize = 12;
constexpr int kClasses = 4;
constexpr double kSliceDuration = 1.8;
// Index of the record field that FormatValue writes into the ring's centre label.
constexpr int kVolumeField = 2;

base::Ref<ui::Label> makeLabel(gfx::Rect frame, float size, gfx::Align alignment) {
    auto label = base::make<ui::Label>(frame);
    label->setFont(gfx::Font::system(size));
    label->setTextColor(gfx::Color::white());
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

// Scales 0–255 channel values to the 0–1 components passed to gfx::Color::rgba.
base::Ref<gfx::Color> rgb(int r, int g, int b) {
    return gfx::Color::rgba(r / 255.f, g / 255.f, b / 255.f);
}

// Without its artwork (no bundle) a picture takes no room.
gfx::Size sizeOf(const char *name) {
    auto image = gfx::Image::named(name);
    return image ? image->size() : gfx::Size{};
}

// Class index 0–3 gets a one-based two-digit suffix, e.g. ("red", 3) gives "red_04.png".
std::string artwork(const char *side, int classIndex) {
    return base::str::format("%s_0%d.png", side, classIndex + 1);
}

// Slices laid one after another from `start`, each spanning its rate's share of a half turn; the
// angles stay fractional until a sector is drawn.
TigerSubDetailView::Degrees accumulate(float start, const std::array<int32_t, 4> &spanRates) {
    // Each slice ends where the next starts. E.g. from 270 with spans {1000, 2000, 3000, 4000} the
    // slices run 270–288, 288–324, 324–378 and 378–450, so rates summing 10,000 close at start +
    // 180.
    TigerSubDetailView::Degrees degrees{};
    for (int i = 0; i < kClasses; ++i) {
        degrees[i].start = start;
        start += float(spanRates[i]) * 180.f / float(kWhole);
        degrees[i].end = start;
    }
    return degrees;
}

} // namespace

// The labels are made without frames; only layoutSubviews gives the five subviews their frames,
// from the cell's bounds.
TigerDetailCell::TigerDetailCell(const std::string &identifier) : ui::TableCell(Style::Default, identifier) {
    m_backgroundImage = base::make<ui::ImageView>();
    m_tagLabel = base::make<ui::Label>();
    m_titleLabel = makeLabel({}, kFontSize, gfx::Align::Left);
    m_valueLabel1 = makeLabel({}, kFontSize, gfx::Align::Right);
    m_valueLabel2 = makeLabel({}, kFontSize, gfx::Align::Right);
    for (const auto &view : {base::Ref<ui::View>(m_backgroundImage), base::Ref<ui::View>(m_tagLabel),
                             base::Ref<ui::View>(m_titleLabel), base::Ref<ui::View>(m_valueLabel1),
                             base::Ref<ui::View>(m_valueLabel2)})
        contentView().addSubview(view);
}

// Everything is sized from the cell's own bounds. E.g. a 300×30 cell puts the swatch at (5, 5, 20,
// 20), the title at x 40 and the two values at x 100 and x 200, each 100 wide.
void TigerDetailCell::layoutSubviews() {
    ui::TableCell::layoutSubviews();
    float w = bounds().width(), h = bounds().height();
    m_backgroundImage->setFrame({0, 0, w, h});
    m_tagLabel->setFrame({5, h / 6, 2 * h / 3, 2 * h / 3});
    m_titleLabel->setFrame({2 * h / 3 + 20, 0, w / 3, h});
    m_valueLabel1->setFrame({w / 3, 0, w / 3, h});
    m_valueLabel2->setFrame({2 * w / 3, 0, w / 3, h});
}

// The header artwork is tiled as the background colour; the title takes the first 170 points and
// the unit label the next 100, both full height.
TigerDetailHeader::TigerDetailHeader(gfx::Rect frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::pattern(gfx::Image::named("tigerHeader.png")));
    m_backgroundImage = base::make<ui::ImageView>(gfx::Rect{0, 0, frame.width(), frame.height()});
    m_titleLabel = makeLabel({0, 0, 170, frame.height()}, kFontSize, gfx::Align::Left);
    m_unitLabel = makeLabel({170, 0, 100, frame.height()}, kFontSize, gfx::Align::Left);
    addSubview(m_backgroundImage);
    addSubview(m_titleLabel);
    addSubview(m_unitLabel);
}

// Serves the value table as both data source and delegate, holding the view weakly. Until setUp
// sets that reference, or once the view is gone, it reports no rows and zero heights while still
// giving two sections.
struct TigerSubDetailView::Relay : ui::TableDataSource, ui::TableDelegate {
    base::Weak<TigerSubDetailView> view;

    int numberOfSections(ui::TableView &) override { return 2; }
    int numberOfRows(ui::TableView &, int) override { return view.lock() ? kClasses : 0; }
    base::Ref<ui::TableCell> cellForRow(ui::TableView &table, ui::IndexPath path) override {
        // A reused cell of another type fails the cast, and a new TigerDetailCell is made in its
        // place.
        auto cell = std::dynamic_pointer_cast<TigerDetailCell>(table.dequeueReusableCell(CellIdentifier));
        if (!cell)
            cell = base::make<TigerDetailCell>(CellIdentifier);
        if (auto v = view.lock())
            v->fill(*cell, path.section, path.row);
        return cell;
    }
    base::Opt<float> heightForRow(ui::TableView &, ui::IndexPath) override { return height(); }
    base::Opt<float> heightForHeader(ui::TableView &, int) override { return height(); }
    // Section 0 is the buy side in red and any other section the sell side in green. The header
    // sits in a clear holder with the same frame, one row height tall.
    base::Opt<base::Ref<ui::View>> viewForHeader(ui::TableView &table, int section) override {
        gfx::Rect frame{0, 0, table.bounds().width(), height()};
        auto holder = base::make<ui::View>(frame);
        holder->setBackgroundColor(gfx::Color::clear());
        auto header = base::make<TigerDetailHeader>(frame);
        bool buy = section == 0;
        header->titleLabel().setText(buy ? " 已成交的委买单" : " 已成交的委卖单");
        auto colour = buy ? gfx::Color::red() : gfx::Color::green();
        header->titleLabel().setTextColor(colour);
        header->unitLabel().setTextColor(colour);
        holder->addSubview(header);
        return holder;
    }
    float height() const {
        auto v = view.lock();
        return v ? v->m_tableRowHeight : 0;
    }
};

TigerSubDetailView::Rates TigerSubDetailView::SideRates(int32_t zd, int32_t dd, int32_t tdd) {
    Rates rates{0, std::clamp(zd, 0, kWhole), std::clamp(dd, 0, kWhole), std::clamp(tdd, 0, kWhole)};
    int32_t sum = rates[1] + rates[2] + rates[3];
    // E.g. 6000, 5000 and 2000 sum to 13,000 and scale to 4615, 3846 and 1538, which sum to 9,999.
    // The leftover unit goes to 4615, and the small-order share rates[0] becomes 0. Without
    // scaling, the small-order share takes the remainder, so the four always sum to 10,000.
    if (sum > kWhole) {
        for (int i = 1; i < kClasses; ++i)
            rates[i] = int32_t(int64_t(rates[i]) * kWhole / sum);
        // Rounding down leaves a few units over: they go to the largest class, not to small orders.
        auto largest = std::max_element(rates.begin() + 1, rates.end());
        *largest += kWhole - (rates[1] + rates[2] + rates[3]);
    }
    rates[0] = kWhole - (rates[1] + rates[2] + rates[3]);
    return rates;
}

// The relay exists before buildView hands it to the table; it learns of the view only in setUp.
TigerSubDetailView::TigerSubDetailView(gfx::Rect frame) : ui::View(frame), m_relay(base::make<Relay>()) {
    setBackgroundColor(gfx::Color::clear());
    initData();
    buildView();
}

// Detaches the relay from the table before the view's members are destroyed.
TigerSubDetailView::~TigerSubDetailView() {
    m_valueTableView->dataSource.reset();
    m_valueTableView->delegate.reset();
}

// The reload comes after the relay has its reference, so the rows can now be counted and filled.
void TigerSubDetailView::setUp() {
    ui::View::setUp();
    m_relay->view = weakSelf<TigerSubDetailView>();
    m_valueTableView->reloadData();
}

void TigerSubDetailView::initData() {
    // Colours and titles are indexed by class, small orders first; fill picks the swatch colour by
    // section.
    m_colorBuyArray = {rgb(255, 74, 113), rgb(255, 39, 85), rgb(191, 33, 67), rgb(117, 22, 62)};
    m_colorSellArray = {rgb(119, 195, 208), rgb(55, 177, 208), rgb(0, 118, 160), rgb(0, 100, 175)};
    m_titleArray = {"小单", "中单", "大单", "特大单"};
}

void TigerSubDetailView::buildView() {
    float w = bounds().width(), h = bounds().height();
    gfx::Size titleSize = sizeOf("sell_title_bg.png");
    auto sellTitle = makeLabel({0, 0, titleSize.w, titleSize.h}, kFontSize, gfx::Align::Left);
    sellTitle->setText("委卖");
    addSubview(sellTitle);
    auto buyTitle = makeLabel({w - titleSize.w, 0, titleSize.w, titleSize.h}, kFontSize, gfx::Align::Right);
    buyTitle->setText("委买");
    addSubview(buyTitle);

    // The ring's radius is half the width of the first red artwork, centred at (radius, radius) in
    // each slice's bitmap. Missing artwork gives size zero and radius 0.
    m_imageSize = sizeOf("red_01.png");
    m_radius = m_imageSize.w / 2;
    m_arcCenter = {m_radius, m_radius};
    // Angles before any record: the buy slices cover 270–450 and the sell slices 90–270.
    // SetTigerData replaces both.
    m_redDegreeArray = {Degree{270, 330}, {330, 360}, {360, 370}, {370, 450}};
    m_greenDegreeArray = {Degree{90, 135}, {135, 180}, {180, 225}, {225, 270}};
    // All eight slice views share one square frame at the top centre; each shows only its own
    // sector, so together they form the ring.
    gfx::Rect sliceFrame{w / 2 - kSliceSize / 2, 0, kSliceSize, kSliceSize};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kClasses; ++i) {
            auto slice = base::make<ui::ImageView>(sliceFrame);
            // drawSlice finds the slices by these tags: red 1400–1403 and green 1380–1383.
            slice->tag = (side == 0 ? beginRedTag : beginGreenTag) + i;
            addSubview(slice);
        }
    for (int i = 0; i < kClasses; ++i) {
        m_redImageNames[i] = artwork("red", i);
        drawSlice(beginRedTag + i, m_redImageNames[i], m_redDegreeArray[i]);
        drawSlice(beginGreenTag + i, artwork("green", i), m_greenDegreeArray[i]);
    }

    m_volLabel = base::make<ui::Label>(gfx::Rect{w / 2 - 30, 50, 60, 60});
    m_volLabel->setFont(gfx::Font::named("Gurmukhi", kVolumeFontSize));
    m_volLabel->setTextColor(gfx::Color::white());
    m_volLabel->setBackgroundColor(gfx::Color::clear());
    m_volLabel->setTextAlignment(gfx::Align::Center);
    addSubview(m_volLabel);

    // Two headers and eight rows fill the table exactly.
    m_tableRowHeight = (h - 170) / 10;
    // The table starts at y 162 with height h − 170, so 8 points remain below it.
    m_valueTableView = base::make<ui::TableView>(gfx::Rect{0, kTableTop, w, h - 170});
    m_valueTableView->setBackgroundColor(gfx::Color::clear());
    m_valueTableView->scrollEnabled = false;
    m_valueTableView->allowsSelection = false;
    m_valueTableView->separatorStyle = ui::TableView::Separator::None;
    m_valueTableView->dataSource = m_relay;
    m_valueTableView->delegate = m_relay;
    addSubview(m_valueTableView);
}

// The artwork clipped to the pie sector of the slice's whole degrees. The bitmap's y axis points
// up, so on screen the sectors come out mirrored top to bottom: growing angles run clockwise from
// the bottom, which puts the extra-large slices of both sides at the bottom of the ring.
void TigerSubDetailView::drawSlice(int tag, const std::string &name, Degree degree) {
    auto *slice = dynamic_cast<ui::ImageView *>(viewWithTag(tag));
    auto image = gfx::Image::named(name);
    // A missing slice view or missing artwork leaves that slice showing what it had.
    if (!slice || !image)
        return;
    constexpr float toRadians = std::numbers::pi_v<float> / 180;
    gfx::BitmapContext bitmap(int(m_imageSize.w), int(m_imageSize.h));
    bitmap.beginPath();
    // Angles are truncated to whole degrees here. E.g. 324.9–378.7 is drawn as 324–378, and
    // 270.5–270.9 draws an empty sector.
    bitmap.addArc(m_arcCenter, m_radius, float(int(degree.start)) * toRadians,
                  float(int(degree.end)) * toRadians, false);
    // Closing the path through the centre makes a pie wedge rather than a thin arc.
    bitmap.lineTo(m_arcCenter);
    bitmap.closePath();
    bitmap.clip();
    bitmap.drawImageRaw({0, 0, m_imageSize.w, m_imageSize.h}, *image);
    slice->setImage(bitmap.makeImage());
}

void TigerSubDetailView::SetTigerData(const base::Ref<StockBasicInf> &record) {
    // A null record is replaced by an empty one, so fill and the lines below always have a record.
    m_stockInfo = record ? record : base::make<StockBasicInf>();
    m_volLabel->setText(m_stockInfo->FormatValue(kVolumeField));
    m_buyArray = SideRates(m_stockInfo->buyZDRate, m_stockInfo->buyDDRate, m_stockInfo->buyTDDRate);
    m_sellArray = SideRates(m_stockInfo->sellZDRate, m_stockInfo->sellDDRate, m_stockInfo->sellTDDRate);

    // Buy slices run from extra-large to small, sell slices from small to extra-large.
    m_redDegreeArray = accumulate(270, {m_buyArray[3], m_buyArray[2], m_buyArray[1], m_buyArray[0]});
    ui::View::animate(kSliceDuration, 0, ui::Curve::EaseIn, [this] {
        for (int i = 0; i < kClasses; ++i) {
            // The kept artwork names follow the same reversed order, so redImageNames()[0] is the
            // extra-large artwork.
            m_redImageNames[i] = artwork("red", kClasses - 1 - i);
            drawSlice(beginRedTag + i, m_redImageNames[i], m_redDegreeArray[i]);
        }
    });
    // Sell classes keep their order from 90, so the small-order slice begins the green half.
    m_greenDegreeArray = accumulate(90, m_sellArray);
    ui::View::animate(kSliceDuration, 0, ui::Curve::EaseIn, [this] {
        for (int i = 0; i < kClasses; ++i)
            drawSlice(beginGreenTag + i, artwork("green", i), m_greenDegreeArray[i]);
    });
    // Reloading last lets fill read the new rates and the new record's volume.
    m_valueTableView->reloadData();
}

// An empty record gives each side rates {10000, 0, 0, 0}: red slice 3 spans all of 270–450, green
// slice 0 spans 90–270, and the other slices are empty.
void TigerSubDetailView::clearView() {
    SetTigerData(base::make<StockBasicInf>());
}

void TigerSubDetailView::fill(TigerDetailCell &cell, int section, int row) const {
    if (row < 0 || row >= kClasses)
        return;
    bool buy = section == 0;
    cell.backgroundImage().setImage(
        gfx::Image::named(row % 2 ? "tigercell_bg_light.png" : "tigercell_bg_dark.png"));
    cell.tagLabel().setBackgroundColor((buy ? m_colorBuyArray : m_colorSellArray)[row]);
    cell.titleLabel().setText(m_titleArray[row]);
    double volume = m_stockInfo ? double(m_stockInfo->vol) : 0;
    // With nothing traded no class has a share: the small orders' remainder is not 100 % of nothing.
    int32_t rate = volume > 0 ? (buy ? m_buyArray : m_sellArray)[row] : 0;
    // E.g. rate 2500 with volume 1,200 shows 300 and 25.00%. %.f rounds the volume to a whole
    // number.
    cell.valueLabel1().setText(base::str::format("%.f", double(rate) * volume / kWhole));
    cell.valueLabel2().setText(base::str::format("%.2f%%", double(rate) / 100));
}
