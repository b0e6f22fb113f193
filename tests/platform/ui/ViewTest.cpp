/*
 * Checks View's subview tree, its geometry and coordinate conversion, autoresizing, the layout and
 * draw passes, Label's text fitting, layer drawing and hit testing. Tree and geometry tests use
 * bare views. Tests of passes, drawing and hit testing place views in a host::TestApp window,
 * whose render() runs one frame and returns the drawn surface. Probe counts layoutSubviews and
 * drawRect calls so a test can tell whether a pass ran again, and tags and tagged identify views
 * by their tag.
 */
#include "ui/View.h"
#include "Golden.h"
#include "host/Offscreen.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <string>
#include <vector>

namespace ui {
namespace {

using base::make;
using base::Ref;

// Counts its passes.
class Probe : public View {
public:
    using View::View;
    // Counted per call; tests compare the counts after app.render() or layoutIfNeeded.
    int layouts = 0, draws = 0;
    void layoutSubviews() override { ++layouts; }
    void drawRect(gfx::Context &c, gfx::Rect) override {
        ++draws;
        c.fillRect(bounds());
    }
};

// Lists the direct subviews' tags in subviews() order, which the ordering test shows runs from
// back to front.
std::vector<int> tags(const View &v) {
    std::vector<int> out;
    for (auto &s : v.subviews())
        out.push_back(s->tag);
    return out;
}

Ref<View> tagged(int tag, gfx::Rect frame = {}) {
    auto v = make<View>(frame);
    v->tag = tag;
    return v;
}

TEST(ViewTree, OrderingOperations) {
    auto root = make<View>();
    auto a = tagged(1), b = tagged(2), c = tagged(3);
    root->addSubview(a);
    root->addSubview(b);
    // Index 0 is the back: inserting c there gives 3, 1, 2, and bringSubviewToFront then moves it
    // to the end.
    root->insertSubview(c, 0);
    EXPECT_EQ(tags(*root), (std::vector{3, 1, 2}));
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(tags(*root), (std::vector{1, 2, 3}));
    root->sendSubviewToBack(b.get());
    EXPECT_EQ(tags(*root), (std::vector{2, 1, 3}));
    // 4 goes right after a and 5 right before b, giving 5, 2, 1, 4, 3.
    root->insertSubviewAbove(tagged(4), a.get());
    root->insertSubviewBelow(tagged(5), b.get());
    EXPECT_EQ(tags(*root), (std::vector{5, 2, 1, 4, 3}));
    // Adding a subview again moves it rather than doubling it.
    root->addSubview(b);
    EXPECT_EQ(tags(*root), (std::vector{5, 1, 4, 3, 2}));
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(tags(*root), (std::vector{5, 4, 3, 2}));
}

TEST(ViewTree, MovingAViewToAnotherParentDetachesItFirst) {
    auto one = make<View>(), two = make<View>(), child = tagged(7);
    one->addSubview(child);
    // Adding child to two removes it from one first, so it is never in both lists.
    two->addSubview(child);
    EXPECT_TRUE(one->subviews().empty());
    EXPECT_EQ(child->superview(), two.get());
    EXPECT_TRUE(child->isDescendantOf(two.get()));
    EXPECT_FALSE(child->isDescendantOf(one.get()));
}

TEST(ViewTree, ViewWithTagSearchesDepthFirstIncludingItself) {
    auto root = tagged(10);
    auto mid = tagged(20);
    mid->addSubview(tagged(100000000));
    root->addSubview(mid);
    root->addSubview(tagged(30));
    // The receiver is checked as well, so root's own tag is found. A tag two levels down is found
    // through mid, and an absent tag gives nullptr.
    EXPECT_EQ(root->viewWithTag(10), root.get());
    EXPECT_EQ(root->viewWithTag(100000000)->superview(), mid.get());
    EXPECT_EQ(root->viewWithTag(30)->tag, 30);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST(ViewTree, RemovingItselfDuringIterationIsSafe) {
    auto root = make<View>();
    for (int i = 0; i < 3; ++i)
        root->addSubview(tagged(i));
    // Iterates a copy of subviews(), because each removeFromSuperview changes the list being
    // removed from.
    for (auto &v : std::vector(root->subviews()))
        v->removeFromSuperview();
    EXPECT_TRUE(root->subviews().empty());
}

TEST(ViewGeometry, FrameBoundsAndCentreStayConsistent) {
    View v({10, 20, 100, 50});
    EXPECT_EQ(v.bounds(), (gfx::Rect{0, 0, 100, 50}));
    // The centre is the origin plus half the size: (10 + 50, 20 + 25).
    EXPECT_EQ(v.center(), (gfx::Point{60, 45}));
    // Moving the centre keeps the size, so the origin becomes (100 - 50, 100 - 25) = (50, 75).
    v.setCenter({100, 100});
    EXPECT_EQ(v.frame(), (gfx::Rect{50, 75, 100, 50}));
    // New bounds keep the centre at (100, 100), so the 40 × 40 frame starts at (80, 80).
    v.setBounds({0, 0, 40, 40});
    EXPECT_EQ(v.frame(), (gfx::Rect{80, 80, 40, 40}));
    // A transform scales the frame about the centre.
    v.setTransform(gfx::Transform::scale(2, 0.5f));
    // Scaling by 2 and 0.5 about (100, 100) gives 80 × 20 at (60, 90), while bounds keep the
    // untransformed size.
    EXPECT_EQ(v.frame(), (gfx::Rect{60, 90, 80, 20}));
    EXPECT_EQ(v.bounds(), (gfx::Rect{0, 0, 40, 40}));
}

TEST(ViewGeometry, ConvertsPointsThroughOffsetsBoundsOriginsAndTransforms) {
    auto root = make<View>(gfx::Rect{0, 0, 400, 400});
    auto outer = make<View>(gfx::Rect{100, 50, 200, 200});
    auto inner = make<View>(gfx::Rect{10, 20, 50, 50});
    root->addSubview(outer);
    outer->addSubview(inner);
    // Offsets add up: 100 + 10 + 5 = 115 and 50 + 20 + 5 = 75. Converting back, in either
    // direction, returns (5, 5).
    EXPECT_EQ(inner->convert(gfx::Point{5, 5}, root.get()), (gfx::Point{115, 75}));
    EXPECT_EQ(root->convert(gfx::Point{115, 75}, inner.get()), (gfx::Point{5, 5}));
    EXPECT_EQ(inner->convertFrom(gfx::Point{115, 75}, root.get()), (gfx::Point{5, 5}));
    // A scrolled bounds origin shifts the contents.
    outer->setBounds({0, 30, 200, 200});
    // A bounds origin of y 30 moves outer's contents up by 30: 75 - 30 = 45.
    EXPECT_EQ(inner->convert(gfx::Point{5, 5}, root.get()), (gfx::Point{115, 45}));
    outer->setBounds({0, 0, 200, 200});
    outer->setTransform(gfx::Transform::scale(2, 2));
    // Centre of outer stays at (200, 150); its point (10, 20) is 90, 80 left/up of its centre.
    gfx::Point p = inner->convert(gfx::Point{0, 0}, root.get());
    EXPECT_FLOAT_EQ(p.x, 200 - 2 * 90);
    EXPECT_FLOAT_EQ(p.y, 150 - 2 * 80);
    // Under the 2× scale, a 10 × 10 rect converts to 20 × 20.
    EXPECT_EQ(inner->convert(gfx::Rect{0, 0, 10, 10}, root.get()).s, (gfx::Size{20, 20}));
}

TEST(ViewGeometry, ConvertsRectsFromWindowCoordinatesIntoAnOffsetParent) {
    auto root = make<View>(gfx::Rect{0, 0, 400, 400});
    auto parent = make<View>(gfx::Rect{30, 20, 300, 300});
    root->addSubview(parent);
    // Subtracting parent's origin (30, 20) from (0, 20) gives (-30, 0); converting back with
    // nullptr restores the original rect.
    gfx::Rect local = parent->convertFrom(gfx::Rect{0, 20, 100, 50}, nullptr);
    EXPECT_EQ(local, (gfx::Rect{-30, 0, 100, 50}));
    EXPECT_EQ(parent->convert(local, nullptr), (gfx::Rect{0, 20, 100, 50}));
}

TEST(ViewGeometry, AutoresizingFollowsTheSuperview) {
    struct Case {
        unsigned mask;
        gfx::Rect expected;
    };
    const Case cases[] = {
        {0, {10, 10, 80, 30}},
        {FlexibleWidth, {10, 10, 180, 30}},
        {FlexibleLeftMargin, {110, 10, 80, 30}},
        {FlexibleWidth | FlexibleHeight, {10, 10, 180, 80}},
        {FlexibleTopMargin | FlexibleBottomMargin, {10, 35, 80, 30}},
    };
    // The parent grows from 100 × 50 to 200 × 100, so it is 100 wider and 50 taller. With no mask
    // the frame is unchanged. FlexibleWidth puts all 100 into the width (180), and
    // FlexibleLeftMargin puts it into x (110). Adding FlexibleHeight puts the 50 into the height
    // (80). With both vertical margins flexible, the 50 is shared by the top and bottom margins,
    // 10 and 10, so y gains 25 and becomes 35.
    for (const Case &c : cases) {
        auto parent = make<View>(gfx::Rect{0, 0, 100, 50});
        auto child = make<View>(gfx::Rect{10, 10, 80, 30});
        child->autoresizingMask = c.mask;
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 100});
        EXPECT_EQ(child->frame(), c.expected) << c.mask;
    }
}

TEST(ViewPasses, LayoutRunsOnlyWhenMarked) {
    host::TestApp app;
    auto probe = make<Probe>(gfx::Rect{0, 0, 100, 100});
    app.window().addSubview(probe);
    app.render();
    EXPECT_EQ(probe->layouts, 1) << "a new view is laid out once";
    app.render();
    EXPECT_EQ(probe->layouts, 1);
    probe->setNeedsLayout();
    probe->setNeedsLayout();
    app.render();
    EXPECT_EQ(probe->layouts, 2) << "marks are coalesced";
    // A new frame lays out even when it only moves the view; setting the same frame again, or
    // moving only the centre, does not.
    probe->setFrame({10, 10, 100, 100});
    app.render();
    EXPECT_EQ(probe->layouts, 3) << "a new frame lays out";
    probe->setFrame({10, 10, 100, 100});
    probe->setCenter({70, 70});
    app.render();
    EXPECT_EQ(probe->layouts, 3) << "the same frame or a new centre does not";
    // With no mark pending, layoutIfNeeded does nothing.
    probe->layoutIfNeeded();
    EXPECT_EQ(probe->layouts, 3);
    probe->setNeedsLayout();
    probe->layoutIfNeeded();
    EXPECT_EQ(probe->layouts, 4) << "layoutIfNeeded runs a pending layout at once";
}

TEST(ViewPasses, DrawRunsOnlyWhenMarkedAndOncePerFrame) {
    host::TestApp app;
    auto probe = make<Probe>(gfx::Rect{0, 0, 100, 100});
    app.window().addSubview(probe);
    EXPECT_EQ(probe->draws, 0) << "nothing draws outside a frame";
    app.render();
    EXPECT_EQ(probe->draws, 1);
    app.render();
    EXPECT_EQ(probe->draws, 1) << "unmarked content is reused";
    probe->setNeedsDisplay();
    probe->setNeedsDisplay();
    app.render();
    EXPECT_EQ(probe->draws, 2);
    // A new centre or alpha reuses the drawn content; only a changed bounds size, from 100 to 120
    // wide, calls drawRect again.
    probe->setCenter({200, 200});
    probe->setAlpha(0.5f);
    app.render();
    EXPECT_EQ(probe->draws, 2) << "moving or fading keeps the content";
    probe->setBounds({0, 0, 120, 100});
    app.render();
    EXPECT_EQ(probe->draws, 3) << "a new size redraws";
}

TEST(ViewPasses, LabelRedrawsWhenItsTextChanges) {
    host::TestApp app;
    auto label = make<Label>(gfx::Rect{0, 0, 100, 20});
    app.window().addSubview(label);
    app.render();
    EXPECT_FALSE(label->needsDisplay());
    // New text marks the label for display before any frame is rendered.
    label->setText("600000");
    EXPECT_TRUE(label->needsDisplay());
}

TEST(LabelText, ShrinksToFitOneLineButNotBelowTheMinimum) {
    struct Case {
        float width, minimum;
        bool shrinks, fits;
    };
    const Case cases[] = {
        {400, 8, false, true},
        {100, 8, true, true},
        {40, 16, true, false},
    };
    // fittedFont alone is checked, and nothing is rendered. At 400 wide the 20-point font fits
    // unchanged; at 100 it shrinks and fits; at 40 it shrinks only to the 16-point minimum and
    // still overflows.
    for (const Case &c : cases) {
        auto label = make<Label>(gfx::Rect{0, 0, c.width, 30});
        label->setText("600000 浦发银行");
        label->setFont(gfx::Font::system(20));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(c.minimum);
        auto font = label->fittedFont();
        EXPECT_EQ(font->pointSize() < 20, c.shrinks) << c.width;
        EXPECT_GE(font->pointSize(), c.minimum);
        EXPECT_EQ(gfx::measure(label->text(), *font).w <= c.width, c.fits) << c.width;
    }
}

TEST(LabelText, SizeThatFitsKeepsToTheLineLimit) {
    auto label = make<Label>(gfx::Rect{0, 0, 80, 20});
    label->setText("one two three four five six seven eight nine ten");
    label->setFont(gfx::Font::system(14));
    float line = gfx::Font::system(14)->lineHeight();
    // By default the label keeps to one line, a limit of 2 allows two lines, and 0 lets the ten
    // words wrap onto more than three lines within 80 points.
    EXPECT_LE(label->sizeThatFits({80, 1000}).h, std::ceil(line));
    label->setNumberOfLines(2);
    EXPECT_LE(label->sizeThatFits({80, 1000}).h, std::ceil(2 * line));
    label->setNumberOfLines(0);
    EXPECT_GT(label->sizeThatFits({80, 1000}).h, std::ceil(3 * line)) << "as many lines as it takes";
}

TEST(LayerLook, CornersBordersAndShadows) {
    host::TestApp app;
    app.window().setBackgroundColor(gfx::Color::white());
    auto card = make<View>(gfx::Rect{100, 100, 100, 60});
    card->setBackgroundColor(gfx::Color::blue());
    card->layer().cornerRadius = 12;
    card->layer().borderWidth = 4;
    card->layer().borderColor = gfx::Color::red();
    card->layer().shadowOpacity = 1;
    card->layer().shadowOffset = {0, 8};
    card->layer().shadowRadius = 0;
    app.window().addSubview(card);
    // The card spans x 100–200 and y 100–160.
    gfx::Surface s = app.render();
    // (101, 101) lies inside the 12-point corner curve, so the white window shows through.
    EXPECT_EQ(s.pixel(101, 101), (gfx::Rgba8{255, 255, 255, 255}))
        << "a rounded corner leaves the window showing";
    // y 101 falls within the 4-point border, and (150, 130) is in the blue interior.
    EXPECT_EQ(s.pixel(150, 101), (gfx::Rgba8{255, 0, 0, 255})) << "the border runs along the edge";
    EXPECT_EQ(s.pixel(150, 130), (gfx::Rgba8{0, 0, 255, 255}));
    // The shadow is the card's shape moved 8 points down with no blur, covering y 108–168, so y
    // 165, below the card, is black.
    EXPECT_EQ(s.pixel(150, 165), (gfx::Rgba8{0, 0, 0, 255})) << "the shadow falls below";
    card->layer().masksToBounds = true;
    EXPECT_EQ(app.render().pixel(150, 165), (gfx::Rgba8{255, 255, 255, 255})) << "masking drops the shadow";
}

// A see-through view that paints only its own content is painted with its alpha directly; one with
// anything more is painted whole into a group first. Both must look the same: the case is drawn as
// it is, then with an empty subview that takes it the group's way.
TEST(LayerLook, ASeeThroughViewLooksTheSamePaintedAloneOrAsAGroup) {
    struct Case {
        const char *name;
        float alpha;
        std::function<void(Label &)> dress;
    } const cases[] = {
        {"text", 0.4f, [](Label &) {}},
        {"nearly gone", 0.02f, [](Label &) {}},
        {"clear background", 0.6f, [](Label &l) { l.setBackgroundColor(gfx::Color::clear()); }},
        {"rounded and clipped", 0.5f,
         [](Label &l) {
             l.layer().cornerRadius = 10;
             l.clipsToBounds = true;
         }},
        {"blue background", 0.5f, [](Label &l) { l.setBackgroundColor(gfx::Color::blue()); }},
    };
    // Each drawing builds its own TestApp and label over a red window, so the plain and grouped
    // renders start from the same state.
    auto draw = [](const Case &c, bool grouped) {
        host::TestApp app;
        app.window().setBackgroundColor(gfx::Color::red());
        auto label = make<Label>(gfx::Rect{40, 40, 200, 40});
        label->setText("上证指数 2248.65");
        label->setTextColor(gfx::Color::white());
        c.dress(*label);
        label->setAlpha(c.alpha);
        // The empty, zero-sized subview adds nothing visible but sends the label down the group
        // path.
        if (grouped)
            label->addSubview(make<View>(gfx::Rect{}));
        app.window().addSubview(label);
        return app.render();
    };
    for (const Case &c : cases)
        EXPECT_TRUE(qvtest::identical(draw(c, false), draw(c, true))) << c.name;
}

TEST(HitTesting, SkipsHiddenTransparentAndNonInteractiveViews) {
    host::TestApp app;
    auto back = tagged(1, {0, 0, 300, 300});
    auto front = tagged(2, {50, 50, 100, 100});
    auto inner = tagged(3, {10, 10, 20, 20});
    app.window().addSubview(back);
    back->addSubview(front);
    front->addSubview(inner);
    // Returns the tag of the hit view, or -1 if hitTest finds none; the window's own tag reads 0.
    auto hit = [&](gfx::Point p) {
        View *v = app.window().hitTest(p, nullptr);
        return v ? v->tag : -1;
    };
    // In window coordinates front covers 50–150 and inner 60–80, so (65, 65) reaches inner, (100,
    // 100) reaches front and (10, 10) reaches back. (500, 500) lies outside back and falls to the
    // window.
    EXPECT_EQ(hit({65, 65}), 3);
    EXPECT_EQ(hit({100, 100}), 2);
    EXPECT_EQ(hit({10, 10}), 1);
    EXPECT_EQ(hit({500, 500}), 0) << "the window itself";
    inner->setHidden(true);
    // A hidden, non-interactive or fully transparent view is passed over, and the touch falls each
    // time to the nearest view below it.
    EXPECT_EQ(hit({65, 65}), 2);
    front->userInteractionEnabled = false;
    EXPECT_EQ(hit({65, 65}), 1) << "a non-interactive view passes the touch to the view behind";
    front->userInteractionEnabled = true;
    front->setAlpha(0);
    EXPECT_EQ(hit({65, 65}), 1);
    front->setAlpha(1);
    // Subviews outside their parent are not reached, clipping or not.
    auto outside = tagged(4, {150, 150, 40, 40});
    // outside sits at (200, 200)–(240, 240) in the window, beyond front's 50–150, so (220, 220)
    // reaches back.
    front->addSubview(outside);
    EXPECT_EQ(hit({220, 220}), 1);
}

TEST(HitTesting, FollowsTransforms) {
    host::TestApp app;
    auto v = tagged(5, {100, 100, 100, 100});
    app.window().addSubview(v);
    // Scaling by 0.5 about the centre (150, 150) shrinks the hit area to 125–175, so (110, 110)
    // misses it and falls to the window, while (130, 130) hits it.
    v->setTransform(gfx::Transform::scale(0.5f, 0.5f));
    EXPECT_EQ(app.window().hitTest({110, 110}, nullptr)->tag, 0);
    EXPECT_EQ(app.window().hitTest({130, 130}, nullptr)->tag, 5);
}

} // namespace
} // namespace ui
