#include "Module/CommonControls/KLine/KLine/KLineClass.h"

#include "../../MinLine/IntradayFixture.h"
#include "ChartData.h"
#include "Common/StylePool.h"
#include "Common/Util.h"
#include "Module/CommonControls/MinLine/MinLine/MinLineClass.h"
#include "Module/StockDataBaseMgnt/StockFunc.h"
#include "gfx/Surface.h"
#include "gfx/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using gfx::Rgba8;

struct Canvas {
    gfx::Surface pixels;
    gfx::Context context;
    Canvas(int w, int h) : pixels(w, h), context(pixels) {}
    Rgba8 at(int x, int y) const { return pixels.pixel(x, y); }
    bool inked(int x, int y) const { return at(x, y).a > 0; }
    bool red(int x, int y) const { return at(x, y).r > 200 && at(x, y).g < 60; }
    bool green(int x, int y) const { return at(x, y).g > 200 && at(x, y).r < 60; }
};

TEST(KLineClassLayout, MainPlotHeightSetsTheGridBands) {
    // Without the volume pane the main plot of mode 0 is the view height less 48 points.
    struct Case {
        float plot;
        int bands;
    };
    for (const Case &c :
         {Case{99, 2}, Case{100, 3}, Case{180, 3}, Case{299, 4}, Case{350, 5}, Case{450, 6}}) {
        KLineClass chart(0);
        chart.setIsShowVol(false);
        chart.calcRects({0, 0, 1024, c.plot + 48});
        ASSERT_EQ(chart.m_rtMain.height(), c.plot);
        EXPECT_EQ(chart.horLineCountMain(), c.bands) << c.plot;
    }
}

TEST(KLineClassLayout, ModesSizeThePanesByTheirShare) {
    KLineClass full(0), compact(1);
    full.setIsShowLevel2Tech(true);
    full.calcRects({0, 0, 1000, 500});
    EXPECT_EQ(full.m_rtMain.x(), 10);
    EXPECT_EQ(full.m_rtMain.width(), 940);
    EXPECT_EQ(full.m_rtVolBorder.height(), 100);
    EXPECT_EQ(full.m_rtLevel2Border.height(), 100);
    EXPECT_EQ(full.m_rtMainTitle.height(), 20);
    compact.calcRects({0, 0, 380, 250});
    EXPECT_EQ(compact.m_rtMain.x(), 4);
    EXPECT_EQ(compact.m_rtVolBorder.height(), 62.5);
    EXPECT_EQ(compact.m_rtMainTitle.height(), compact.textHeight());
    EXPECT_EQ(compact.m_rtMain.y(), compact.m_rtMainTitle.maxY());
    EXPECT_EQ(compact.m_rtMainRight.y(), compact.m_rtMain.y());
    EXPECT_EQ(compact.m_rtVol.y(), compact.m_rtVolBorder.y()) << "the other panes keep no title line";
}

// The compact chart of the watch-list grid names its period above the candles: drawn over candles
// that fill the whole plot, the name's box is drawn as it is over an empty chart, whole and inside
// the view, for the widest names too.
TEST(KLineClassCompact, ThePeriodNameIsDrawnWholeAboveTheCandles) {
    struct Case {
        int32_t ktype;
        const char *name;
    };
    const Case cases[] = {{7, "日K线"}, {9, "月K线"}, {3, "15分钟K线"}, {4, "30分钟K线"}, {6, "240分钟K线"}};
    const gfx::Rect view{0, 0, 380, 250};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Util::getKTypeName(c.ktype), c.name);
        auto tall = base::make<KLineList>();
        for (int i = 0; i < 60; ++i)
            tall->push_back(chartdata::candle(chartdata::dayOf(i), 1900, 2000, 1000, 1100 + i));
        KLineClass empty(1), filled(1);
        empty.Update(chartdata::snapshot(), base::make<KLineList>(), c.ktype);
        filled.Update(chartdata::snapshot(), tall, c.ktype);
        Canvas bare(int(view.width()), int(view.height())), drawn(int(view.width()), int(view.height()));
        empty.draw(bare.context, view);
        filled.draw(drawn.context, view);

        const gfx::Rect title = filled.m_rtMainTitle;
        ASSERT_GT(title.height(), 0);
        const float nameWidth = gfx::measure(c.name, *filled.font(), INFINITY, gfx::LineBreak::Clip).w;
        EXPECT_LE(nameWidth, KLineClass::PeriodNameWidth) << "the name fits its box";
        // The plot's top grid line, drawn with the candles, shades the title's last row.
        int ink = 0;
        for (int y = int(title.y()); y < int(title.maxY()) - 1; ++y)
            for (int x = int(title.x()); x < int(title.x() + KLineClass::PeriodNameWidth); ++x) {
                ink += bare.inked(x, y) ? 1 : 0;
                ASSERT_EQ(drawn.at(x, y), bare.at(x, y)) << "at " << x << "," << y;
            }
        EXPECT_GT(ink, 20) << "the name is drawn";
        EXPECT_GE(filled.m_rtMain.y(), title.maxY()) << "the candles start below it";
    }
}

// One candle in a 40-point slot at x 20 of a plot from y 0 (price 100) to 100 (price 0).
struct Candle : ::testing::Test {
    KLineClass chart{0};
    Canvas c{120, 100};
    const base::Ref<gfx::Color> rise = gfx::Color::rgba(1, 0, 0), fall = gfx::Color::rgba(0, 1, 0);

    void draw(const KLineItem &k, const KLineItem *prior, float left = 20, float width = 40) {
        chart.drawK(c.context, k, prior, 100, 0, left, width, 0, 100, *rise, *fall, false);
    }
};

TEST_F(Candle, ADojiRisesOrFallsByTheCloseOnlyAfterAnotherDoji) {
    struct Case {
        const char *name;
        base::Ref<KLineItem> prior;
        bool rises;
    };
    const auto doji = chartdata::candle(2, 50, 70, 30, 50);
    for (const Case &k : {Case{"after a lower doji", chartdata::candle(1, 40, 45, 35, 40), true},
                          Case{"after a higher doji", chartdata::candle(1, 60, 65, 55, 60), false},
                          Case{"after a higher falling candle", chartdata::candle(1, 80, 85, 55, 60), true},
                          Case{"first on screen", nullptr, true}}) {
        Canvas fresh(120, 100);
        chart.drawK(fresh.context, *doji, k.prior.get(), 100, 0, 20, 40, 0, 100, *rise, *fall, false);
        EXPECT_EQ(fresh.red(40, 40), k.rises) << k.name; // the wick above the flat body
        EXPECT_EQ(fresh.green(40, 40), !k.rises) << k.name;
    }
}

TEST_F(Candle, BodiesAreInsetAndNarrowOnesAreLines) {
    const auto falling = chartdata::candle(1, 80, 90, 10, 20);
    draw(*falling, nullptr); // filled from 21 to 59 between y 20 and 80
    EXPECT_TRUE(c.green(22, 50));
    EXPECT_TRUE(c.green(58, 50));
    EXPECT_FALSE(c.inked(20, 50));
    EXPECT_FALSE(c.inked(60, 50));

    // One point wide: no inset, a line at the slot's left.
    Canvas one(120, 100);
    chart.drawK(one.context, *falling, nullptr, 100, 0, 80, 1, 0, 100, *rise, *fall, false);
    EXPECT_TRUE(one.inked(80, 50) || one.inked(79, 50));
    EXPECT_FALSE(one.inked(81, 50));
    // Three points wide: a 1-point body is a line at left + 1.
    Canvas three(120, 100);
    chart.drawK(three.context, *falling, nullptr, 100, 0, 80, 3, 0, 100, *rise, *fall, false);
    EXPECT_TRUE(three.inked(81, 50) || three.inked(80, 50));
    EXPECT_FALSE(three.inked(83, 50));
}

TEST_F(Candle, ColumnBodiesTakeTheLineColoursAndOverlayBodiesAreOutlinedWhenRising) {
    StylePool &style = StylePool::Instance();
    const auto rising = chartdata::candle(1, 20, 90, 10, 80);
    chart.drawK(c.context, *rising, nullptr, 100, 0, 20, 40, 0, 100, *style.clRiseLine, *style.clFallLine,
                true);
    const gfx::Rgba8 middle = c.at(40, 50);
    auto channel = [](float v) { return int(v * 255 + 0.5f); };
    const gfx::Color &riseLine = *style.clRiseLine;
    EXPECT_NEAR(middle.r, channel(riseLine.r()), 12);
    EXPECT_NEAR(middle.g, channel(riseLine.g()), 12);
    EXPECT_NEAR(middle.b, channel(riseLine.b()), 12);

    Canvas overlay(120, 100);
    chart.drawK(overlay.context, *rising, nullptr, 100, 0, 20, 40, 0, 100, *rise, *fall, false);
    EXPECT_FALSE(overlay.inked(40, 50)); // hollow
    EXPECT_TRUE(overlay.red(21, 50) || overlay.red(20, 50));
}

// A chart with data drawn once at a view size, then its cross-hair.
struct Cursor : ::testing::Test {
    KLineClass chart{0};
    void load(int32_t capital = 0) { chart.Update(chartdata::snapshot(capital), chartdata::days(60), 7); }
    const KLineClass::FloatPanel &panelAt(float width, gfx::Point touch = {50, 200}) {
        Canvas c(int(width), 500);
        chart.draw(c.context, {0, 0, width, 500});
        chart.drawCursor(c.context, {0, 0, width, 500}, touch);
        return chart.floatPanel();
    }
};

TEST_F(Cursor, PanelLayoutFollowsTheViewWidth) {
    load(1000000);
    using Titles = std::vector<std::string>;
    struct Case {
        float width;
        int layout;
        Titles titles;
    };
    for (const Case &c : {Case{380, 2, {"开:", "高:", "低:", "收:", "量:", "幅:"}},
                          Case{500, 1, {"开:", "高:", "低:", "收:", "量:", "幅:"}},
                          Case{700, 0, {"日:", "开:", "高:", "低:", "收:", "量:", "额:", "幅:", "换:"}}}) {
        const KLineClass::FloatPanel &panel = panelAt(c.width);
        EXPECT_EQ(panel.layout, c.layout) << c.width;
        EXPECT_EQ(panel.titles, c.titles) << c.width;
        EXPECT_EQ(panel.rect.height(), (c.layout == 2 ? 2 : 1) * (chart.textHeight() + 1)) << c.width;
        EXPECT_EQ(panel.rect.x(), chart.m_rtMain.x() + 1);
    }
}

TEST_F(Cursor, TurnoverNeedsCirculatingCapital) {
    load(0);
    const auto &titles = panelAt(700).titles;
    EXPECT_EQ(std::count(titles.begin(), titles.end(), std::string(KLineClass::TurnoverTitle)), 0);

    chart.Update(chartdata::snapshot(200000), chartdata::days(60), 7);
    const KLineClass::FloatPanel &panel = panelAt(700, {2000, 200}); // clamped to the newest candle
    ASSERT_EQ(panel.titles.back(), KLineClass::TurnoverTitle);
    const KLineItem &newest = *chart.klineList()->back();
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f%%", newest.vol * 100.0 / 200000);
    EXPECT_EQ(panel.values.back(), expected);
    EXPECT_EQ(chart.curIndex(), chart.indexTo());
}

TEST_F(Cursor, TwoRowPanelMovesDownOutOfTheFingersWay) {
    load();
    const float top = panelAt(380, {50, 300}).rect.y();
    EXPECT_EQ(top, chart.m_rtMain.y() + 1);
    const KLineClass::FloatPanel &low = panelAt(380, {50, chart.m_rtMain.y() + 10});
    EXPECT_EQ(low.rect.y() + low.rect.height(), chart.m_rtMain.y() + chart.m_rtMain.height());
}

// A candle at the edges of the 32-bit range: the price scale spans more than an int holds and the
// volume pane tops at 2^31 as a float. The chart and its cross-hair draw without a conversion or
// a subtraction past that range (the sanitizers stop at either) and name the volume in 亿.
TEST_F(Cursor, ACandleAtTheInt32LimitDraws) {
    auto list = chartdata::days(60);
    auto extreme = chartdata::candle(chartdata::dayOf(59), 1000, INT32_MAX, -1000, 2000);
    extreme->vol = INT32_MAX;
    extreme->amount = INT32_MAX;
    list->back() = extreme;
    chart.Update(chartdata::snapshot(), list, 7);
    const KLineClass::FloatPanel &panel = panelAt(700, {2000, 200});
    auto volume = std::find(panel.titles.begin(), panel.titles.end(), "量:");
    ASSERT_NE(volume, panel.titles.end());
    EXPECT_EQ(panel.values.at(size_t(volume - panel.titles.begin())), "21.5亿");
    auto amount = std::find(panel.titles.begin(), panel.titles.end(), "额:");
    ASSERT_NE(amount, panel.titles.end());
    EXPECT_EQ(panel.values.at(size_t(amount - panel.titles.begin())), "21.47万亿");
}

// 上证指数 over October 2024 (trading from the 8th, after the holiday) at 500,000,000 手 and
// 150,000,000 万 a day: its month and its week of 14 to 18 October add up past the 32-bit range.
// The chart's volume bar, its scale and the cross-hair read the whole totals.
TEST_F(Cursor, WeekAndMonthCandlesOfAnIndexShowTheirWholeTotals) {
    const int32_t october[] = {20241008, 20241009, 20241010, 20241011, 20241014, 20241015,
                               20241016, 20241017, 20241018, 20241021, 20241022, 20241023,
                               20241024, 20241025, 20241028, 20241029, 20241030, 20241031};
    auto index = chartdata::snapshot();
    index->code = "SH000001";
    index->name = "上证指数";
    index->type = 0;
    struct Case {
        int ktype;
        int32_t lastDay;
        int64_t daysInNewest;
        const char *volume, *amount;
        std::array<std::string, 3> scale;
    } cases[] = {
        {StockFunc::MonthPeriod, 20241031, 18, "90.0亿", "27.00万亿", {"90.00", "45.00", "×1亿"}},
        {StockFunc::WeekPeriod, 20241018, 5, "25.0亿", "7.50万亿", {"25.00", "12.50", "×1亿"}},
    };
    for (const Case &c : cases) {
        StockFunc::ObjectList days;
        for (int32_t date : october) {
            if (date > c.lastDay)
                break;
            auto day = chartdata::candle(date, 330000, 332000, 328000, 331000);
            day->vol = 500000000;
            day->amount = 150000000;
            days.push_back(day);
        }
        StockFunc::ObjectList built;
        StockFunc::calcMultiDayKLine2(c.ktype, built, days, 0, int(days.size()) - 1, 0, true);
        auto list = base::make<KLineList>();
        for (const auto &item : built)
            list->push_back(std::dynamic_pointer_cast<KLineItem>(item));
        chart.Update(index, list, c.ktype);
        EXPECT_EQ(list->back()->vol, 500000000 * c.daysInNewest) << c.ktype;
        EXPECT_EQ(list->back()->amount, 150000000 * c.daysInNewest) << c.ktype;

        const KLineClass::FloatPanel &panel = panelAt(700, {2000, 200});
        auto valueOf = [&](const char *title) {
            auto at = std::find(panel.titles.begin(), panel.titles.end(), title);
            return at == panel.titles.end() ? std::string()
                                            : panel.values.at(size_t(at - panel.titles.begin()));
        };
        EXPECT_EQ(valueOf("量:"), c.volume) << c.ktype;
        EXPECT_EQ(valueOf("额:"), c.amount) << c.ktype;

        const TechIndex &volume = *chart.secondTechIndex();
        auto newest = volume.getItem(chart.indexTo());
        ASSERT_TRUE(newest) << c.ktype;
        EXPECT_FLOAT_EQ(newest->getSubItem(1)->value, float(chart.klineList()->back()->vol)) << c.ktype;
        float max = 0, min = 0;
        volume.getMaxMinInfo(chart.indexFrom(), chart.indexTo(), max, min);
        EXPECT_EQ(KLineClassRootBase::volumeScaleTexts(max, min), c.scale) << c.ktype;
    }
}

TEST_F(Cursor, NothingWithoutData) {
    Canvas c(700, 500);
    chart.draw(c.context, {0, 0, 700, 500});
    chart.drawCursor(c.context, {0, 0, 700, 500}, {50, 200});
    EXPECT_TRUE(chart.floatPanel().titles.empty());
    EXPECT_EQ(chart.getDisplayFirstTime(), 0);
}

// The time tag under the cross-hair, on the candle chart and the intraday chart: centred on the
// touch, but at the newest and the oldest candle or minute held whole over the main plot, where
// centring ran it over the right-hand date label into the price column, or off the plot's left.
TEST(CursorTimeTag, StaysWholeOverTheMainPlot) {
    KLineClass candles(0);
    candles.Update(chartdata::snapshot(), chartdata::days(60), 7);
    MinLineClass minutes;
    auto quote = intraday::quote("SH600000", "浦发银行", 1000);
    minutes.Update(quote, intraday::wavingDay(*quote, 100));
    struct Chart {
        const char *name;
        const KLineClassRootBase &chart;
        gfx::Rect view;
        int tagWidth;
        std::function<void(Canvas &, gfx::Point)> drawCursor;
    } const charts[] = {
        {"candles",
         candles,
         {0, 0, 700, 500},
         int(KLineClass::TimeTagWidth),
         [&](Canvas &c, gfx::Point touch) {
             Canvas chart(700, 500);
             candles.draw(chart.context, {0, 0, 700, 500});
             candles.drawCursor(c.context, {0, 0, 700, 500}, touch);
         }},
        {"intraday",
         minutes,
         {0, 0, 1024, 600},
         int(MinLineClass::TimeTagWidth),
         [&](Canvas &c, gfx::Point touch) {
             minutes.drawCursor(c.context, {0, 0, 1024, 600}, touch);
         }},
    };
    struct Case {
        const char *name;
        // Where the finger is, and where the tag's left edge belongs, for the main plot.
        std::function<float(const gfx::Rect &)> touchX;
        std::function<int(const gfx::Rect &, int width)> left;
    } const cases[] = {
        {"newest", [](const gfx::Rect &) { return 5000.f; },
         [](const gfx::Rect &plot, int width) { return int(std::floor(plot.maxX())) - width; }},
        {"oldest", [](const gfx::Rect &) { return 0.f; },
         [](const gfx::Rect &plot, int) { return int(std::ceil(plot.x())); }},
        {"middle", [](const gfx::Rect &plot) { return plot.midX(); },
         [](const gfx::Rect &plot, int width) { return int(plot.midX()) - width / 2; }},
    };
    for (const Chart &chart : charts) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(chart.name) + " at the " + c.name);
            Canvas cursor(int(chart.view.width()), int(chart.view.height()));
            chart.drawCursor(cursor, {c.touchX(chart.chart.m_rtMain), 100});
            // The tag's row, halfway down it: nothing else of the cross-hair reaches the bottom strip.
            const int row = int(chart.chart.m_rtBottom.y()) + 2 + int(StylePool::CursorTextHeight) / 2;
            int left = cursor.pixels.width(), right = -1;
            for (int x = 0; x < cursor.pixels.width(); ++x)
                if (cursor.inked(x, row)) {
                    left = std::min(left, x);
                    right = x;
                }
            const gfx::Rect &plot = chart.chart.m_rtMain;
            EXPECT_EQ(right + 1 - left, chart.tagWidth);
            EXPECT_EQ(left, c.left(plot, chart.tagWidth));
            EXPECT_GE(float(left), plot.x());
            EXPECT_LE(float(right + 1), plot.maxX());
        }
    }
}

} // namespace

namespace {

// A comparison stock drawn over the chart: its candles in its overlay colour on the common scale,
// its name in the title row.
TEST(KLineClassCompare, OverlayCandlesTakeTheirColourAndTitlesTheTopRow) {
    KLineClass chart(0);
    auto list = chartdata::days(40);
    auto other = chartdata::snapshot();
    other->code = "SZ000001";
    other->name = "平安银行";
    for (const base::Ref<KLineItem> &k : *list) {
        auto overlay = base::make<AddStockKLines>();
        // Twice the price, falling hard every day: filled bodies far from the own candles.
        overlay->items["SZ000001"] = chartdata::candle(k->time, 2000, 2010, 1800, 1810);
        k->addStockInfo = overlay;
    }
    chart.Update(chartdata::snapshot(), list, 7);
    chart.setMultiStockList(base::Array{
        base::Value(base::Dict{{"code", "SZ000001"}, {"basicInf", base::Value(other)}, {"colorID", 2}})});
    chart.OpenAddStocksMode();
    Canvas c(700, 500);
    chart.draw(c.context, {0, 0, 700, 500});

    const gfx::Color &blue = *StylePool::Instance().getAddStockColor(2);
    auto isOverlay = [&](Rgba8 p) {
        return std::abs(p.r - int(blue.r() * 255)) < 8 && std::abs(p.g - int(blue.g() * 255)) < 8 &&
               std::abs(p.b - int(blue.b() * 255)) < 8 && p.a > 200;
    };
    int overlayPixels = 0;
    const gfx::Rect m = chart.m_rtMain;
    for (int y = int(m.y()); y < int(m.maxY()); ++y)
        for (int x = int(m.x()); x < int(m.maxX()); ++x)
            overlayPixels += isOverlay(c.at(x, y));
    EXPECT_GT(overlayPixels, 40 * 4);
    bool titled = false;
    for (int x = 80; x < 200 && !titled; ++x)
        titled = isOverlay(c.at(x, 10));
    EXPECT_TRUE(titled);
    EXPECT_EQ(chart.getDisplayFirstTime(), list->front()->time);
}

} // namespace
