/*
 * Tests a tab that shows buy and sell order-size shares in two ways: as a ring of image slices,
 * and as a two-section table of class volumes and shares. The fixture places the view in a test
 * window, passes each StockBasicInf record through SetTigerData and renders, so assertions see
 * what the screen would show. Those assertions read the degree arrays, the slice images found by
 * tag, and the table cells. The quadrant helper counts a slice's opaque pixels per quarter of its
 * image to check where the slice lands. Cases cover the mapping from rates to angles, the ring's
 * placement, the state before data and after clearView, zero volume, header text and colour,
 * out-of-range rates, and whether slice artwork matches each row's swatch.
 */
#include "Module/DetailShowPanel/TigerSubDetailView.h"

#include "gfx/Color.h"
#include "gfx/Image.h"
#include "host/Offscreen.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using Degree = TigerSubDetailView::Degree;
using Degrees = TigerSubDetailView::Degrees;

// Every test builds the view at this frame in window coordinates, below a 30-point band.
const gfx::Rect kTab{0, 30, 256, 355};

// Sets only the three buy rates and the volume; everything else keeps the values that make gives
// it. Rates are narrowed to int16_t, and the largest value used here, 30000, still fits.
base::Ref<StockBasicInf> record(int zd, int dd, int tdd, int vol = 0) {
    auto r = base::make<StockBasicInf>();
    r->buyZDRate = int16_t(zd);
    r->buyDDRate = int16_t(dd);
    r->buyTDDRate = int16_t(tdd);
    r->vol = vol;
    return r;
}

// The tab in a window, rendered after each record as the screen would show it.
struct TigerTest : testing::Test {
    host::TestApp app;
    base::Ref<TigerSubDetailView> view = base::make<TigerSubDetailView>(kTab);

    // The view is added and rendered once before any record arrives, so BeforeDataAndAfterClearing
    // sees the untouched initial state.
    void SetUp() override {
        app.window().addSubview(view);
        app.render();
    }
    void show(const base::Ref<StockBasicInf> &r) {
        view->SetTigerData(r);
        app.render();
    }
    // Section 0 is the buy side and section 1 the sell side. Row 0 is small orders through row 3
    // extra-large; the volume test confirms this, since the zd rate lands in row 1 and the
    // remainder in row 0. The reference dynamic_cast throws std::bad_cast if the cell is another
    // type.
    TigerDetailCell &row(int section, int r) {
        return dynamic_cast<TigerDetailCell &>(*view->valueTableView().cellForRow({section, r}));
    }
};

// Opaque pixels of a slice's image in each quadrant as seen on screen: top right, bottom right,
// bottom left, top left.
std::array<int, 4> quadrants(TigerSubDetailView &view, int tag) {
    // Returns all zeros when the tag finds no image view or the view has no image yet, so a
    // missing slice reads as "nothing drawn".
    auto *slice = dynamic_cast<ui::ImageView *>(view.viewWithTag(tag));
    std::array<int, 4> counts{};
    if (!slice || !slice->image())
        return counts;
    const gfx::Surface &s = slice->image()->surface();
    int w = s.width(), h = s.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s.pixel(x, y).a > 0) {
                // Pixels on the midline count toward the right or bottom half: with w = 10, x
                // values 5 to 9 are right.
                bool right = x >= w / 2, bottom = y >= h / 2;
                ++counts[right ? (bottom ? 1 : 0) : (bottom ? 2 : 3)];
            }
    return counts;
}

TEST_F(TigerTest, BuySliceAnglesAndArtworkFollowTheRates) {
    struct Case {
        const char *name;
        int zd, dd, tdd;
        Degrees red;
    };
    // Rates are in units of 1/10000 of a side, and the buy side spans 180 degrees from 270 to 450.
    // So 2500 is a quarter, or 45 degrees, and 1 unit is 0.018 degrees. Index 0 is the extra-large
    // slice, starting at 270, and index 3 is small, ending at 450. Small takes the remainder,
    // which is why three zero rates give it the whole 180.
    const Case cases[] = {
        {"all small", 0, 0, 0, {Degree{270, 270}, {270, 270}, {270, 270}, {270, 450}}},
        {"quarters", 2500, 2500, 2500, {Degree{270, 315}, {315, 360}, {360, 405}, {405, 450}}},
        {"one unit extra-large",
         0,
         0,
         1,
         {Degree{270, 270.018f}, {270.018f, 270.018f}, {270.018f, 270.018f}, {270.018f, 450}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(record(c.zd, c.dd, c.tdd, 10000));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(view->redDegreeArray()[i].start, c.red[i].start, 1e-3) << i;
            EXPECT_NEAR(view->redDegreeArray()[i].end, c.red[i].end, 1e-3) << i;
        }
        // Images follow the same order as the angles, extra-large first, so index 0 wears red_04.
        EXPECT_EQ(view->redImageNames(),
                  (std::array<std::string, 4>{"red_04.png", "red_03.png", "red_02.png", "red_01.png"}));
    }
    // Whole degrees only: the 0.018-degree extra-large slice draws nothing, its row still counts.
    EXPECT_EQ(quadrants(*view, TigerSubDetailView::beginRedTag), (std::array<int, 4>{}));
    // Row 3 is the extra-large row, and 1 unit in 10000 prints as 0.01%.
    EXPECT_EQ(row(0, 3).valueLabel2().text(), "0.01%");
}

TEST_F(TigerTest, RenderedRingPutsBuyRightAndExtraLargeAtTheBottom) {
    // Every rate on both sides is 2500, so each slice spans 45 degrees and sits wholly inside one
    // quadrant. That lets the pixel counts pin each slice to a single corner.
    auto r = record(2500, 2500, 2500);
    r->sellZDRate = r->sellDDRate = r->sellTDDRate = 2500;
    show(r);

    // Quadrant index 1 is bottom right: the first 45 degrees after 270 must land there, and the
    // last buy slice before 450 at top right.
    auto extraLargeBuy = quadrants(*view, TigerSubDetailView::beginRedTag);
    EXPECT_GT(extraLargeBuy[1], 0) << "bottom right";
    EXPECT_EQ(extraLargeBuy[0] + extraLargeBuy[2] + extraLargeBuy[3], 0);
    auto smallBuy = quadrants(*view, TigerSubDetailView::beginRedTag + 3);
    EXPECT_GT(smallBuy[0], 0) << "top right";
    EXPECT_EQ(smallBuy[1] + smallBuy[2] + smallBuy[3], 0);
    auto extraLargeSell = quadrants(*view, TigerSubDetailView::beginGreenTag + 3);
    EXPECT_GT(extraLargeSell[2], 0) << "bottom left";
    EXPECT_EQ(extraLargeSell[0] + extraLargeSell[1] + extraLargeSell[3], 0);
}

TEST_F(TigerTest, BeforeDataAndAfterClearing) {
    // Before any record arrives, the buy side has uneven defaults of 60, 30, 10 and 80 degrees,
    // while the sell side runs four even 45-degree slices from 90 to 270.
    EXPECT_EQ(view->redDegreeArray(), (Degrees{Degree{270, 330}, {330, 360}, {360, 370}, {370, 450}}));
    EXPECT_EQ(view->greenDegreeArray(), (Degrees{Degree{90, 135}, {135, 180}, {180, 225}, {225, 270}}));
    EXPECT_FLOAT_EQ(view->tableRowHeight(), 18.5f);
    EXPECT_EQ(row(1, 2).titleLabel().text(), "大单");
    EXPECT_EQ(row(1, 2).valueLabel1().text(), "0");

    auto r = record(1000, 2000, 3000, 500);
    r->sellTDDRate = 4000;
    show(r);
    // clearView does not restore those defaults: afterwards each half has exactly one slice with a
    // positive span.
    view->clearView();
    app.render();
    for (const Degrees *side : {&view->redDegreeArray(), &view->greenDegreeArray()}) {
        int nonEmpty = 0;
        for (const Degree &d : *side)
            nonEmpty += d.end > d.start;
        EXPECT_EQ(nonEmpty, 1) << "one colour a half";
    }
}

// Nothing traded: every class shows a volume of 0 and a share of 0, whatever the rates say.
TEST_F(TigerTest, WithoutVolumeTheTableIsAllZeros) {
    auto withRates = record(1000, 2000, 3000);
    withRates->sellTDDRate = 4000;
    struct Case {
        const char *name;
        base::Ref<StockBasicInf> record;
    } cases[] = {{"cleared", nullptr}, {"no order sizes", record(0, 0, 0)}, {"rates, no volume", withRates}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first shows a traded record, so the zeros must overwrite values already on
        // screen rather than just be the initial ones.
        show(record(1000, 2000, 3000, 500));
        if (c.record)
            show(c.record);
        else
            view->clearView();
        app.render();
        for (int section = 0; section < 2; ++section)
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(row(section, i).valueLabel1().text(), "0") << section << "/" << i;
                EXPECT_EQ(row(section, i).valueLabel2().text(), "0.00%") << section << "/" << i;
            }
    }
}

TEST_F(TigerTest, TableShowsClassVolumesAndSectionHeaders) {
    // 1234 of 10000 with volume 12345 gives 12345 × 0.1234 = 1523.37, shown as 1523 and 12.34%.
    // The small row gets the rest: 12345 − 1523 = 10822.
    show(record(1234, 0, 0, 12345));
    EXPECT_EQ(row(0, 1).valueLabel1().text(), "1523");
    EXPECT_EQ(row(0, 1).valueLabel2().text(), "12.34%");
    EXPECT_EQ(row(0, 0).valueLabel1().text(), "10822");

    // Each section header is a holder view whose first subview is the TigerDetailHeader, and the
    // checks go through it.
    auto *buyHolder = view->valueTableView().headerView(0);
    auto *sellHolder = view->valueTableView().headerView(1);
    ASSERT_TRUE(buyHolder && sellHolder);
    auto *buy = dynamic_cast<TigerDetailHeader *>(buyHolder->subviews().at(0).get());
    auto *sell = dynamic_cast<TigerDetailHeader *>(sellHolder->subviews().at(0).get());
    ASSERT_TRUE(buy && sell);
    EXPECT_EQ(buy->titleLabel().text(), " 已成交的委买单");
    EXPECT_TRUE(*buy->titleLabel().textColor() == *gfx::Color::red());
    EXPECT_EQ(sell->titleLabel().text(), " 已成交的委卖单");
    EXPECT_TRUE(*sell->titleLabel().textColor() == *gfx::Color::green());
}

// Servers have sent rates past the whole and below zero: no slice may run backwards, no share or
// volume turn negative.
TEST_F(TigerTest, HostileRatesAreHeldToTheWhole) {
    struct Case {
        int zd, dd, tdd;
        TigerSubDetailView::Rates rates;
    };
    // The results are in the order small, zd, dd, tdd. The expectations show negative rates
    // counting as 0 and each rate held to 10000, with the three then scaled to share 10000 when
    // their sum passes it. For example, −5, 3000, 20000 becomes 0, 3000, 10000, sum 13000, giving
    // 2307 and 7693 and leaving small nothing.
    const Case cases[] = {
        {-5, 3000, 20000, {0, 0, 2307, 7693}},
        {6000, 6000, 0, {0, 5000, 5000, 0}},
        {3000, 3000, 3000, {1000, 3000, 3000, 3000}},
        {-100, -100, -100, {10000, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TigerSubDetailView::SideRates(c.zd, c.dd, c.tdd), c.rates)
            << c.zd << " " << c.dd << " " << c.tdd;

    // Three rates of 30000 each fill the whole side after holding and scaling. The last slice must
    // still end at 450, and the small row is left with no volume and no share.
    show(record(30000, 30000, 30000, 900));
    for (const Degree &d : view->redDegreeArray())
        EXPECT_GE(d.end, d.start);
    EXPECT_NEAR(view->redDegreeArray()[3].end, 450, 1e-3);
    EXPECT_EQ(row(0, 0).valueLabel1().text(), "0");
    EXPECT_EQ(row(0, 0).valueLabel2().text(), "0.00%");
}

} // namespace

namespace {

// Each class's slice artwork is drawn in the colour of its table row's swatch, so ring and table
// read alike: "red_01.png" the small buy orders down to "red_04.png" the extra-large, the greens alike.
TEST_F(TigerTest, SliceArtworkWearsItsRowsSwatch) {
    for (int section = 0; section < 2; ++section)
        for (int r = 0; r < 4; ++r) {
            std::string name =
                std::string(section == 0 ? "red_0" : "green_0") + std::to_string(r + 1) + ".png";
            SCOPED_TRACE(name);
            auto image = gfx::Image::named(name);
            ASSERT_TRUE(image);
            const gfx::Surface &s = image->surface();
            // The sample point, halfway across and a quarter down, must fall on the artwork's
            // coloured area for this comparison to mean anything.
            gfx::Rgba8 inside = s.pixel(s.width() / 2, s.height() / 4);
            const gfx::Color &swatch = *row(section, r).tagLabel().backgroundColor();
            // Colour channels run from 0 to 1 and are scaled to 0–255 here; the tolerance of 3
            // absorbs rounding in the artwork.
            EXPECT_NEAR(inside.r, swatch.r() * 255, 3);
            EXPECT_NEAR(inside.g, swatch.g() * 255, 3);
            EXPECT_NEAR(inside.b, swatch.b() * 255, 3);
        }
}

} // namespace
