#include "gfx/Context.h"
#include "host/Offscreen.h"
#include "ui/Animator.h"
#include "ui/Compositor.h"
#include "ui/DamageTracker.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace ui {
namespace {

using base::make;
using base::Ref;

// Counts how often its text is drawn.
class CountingLabel : public Label {
public:
    using Label::Label;
    int draws = 0;
    void drawRect(gfx::Context &c, gfx::Rect dirty) override {
        ++draws;
        Label::drawRect(c, dirty);
    }
};

// Fills what it is asked to draw, and notes what that was.
class Canvas : public View {
public:
    using View::View;
    std::vector<gfx::Rect> asked;
    base::Ref<gfx::Color> ink = gfx::Color::red();
    void drawRect(gfx::Context &c, gfx::Rect dirty) override {
        asked.push_back(dirty);
        c.setFill(*ink);
        c.fillRect(dirty);
    }
};

// A window with a grey background, two labels in a box, a canvas and a scroll view holding a
// strip, drawn once into `screen` as a host keeps its last frame.
struct DamageTest : ::testing::Test {
    host::TestApp app;
    Window &window = app.window();
    Ref<View> box = make<View>(gfx::Rect{100, 100, 300, 200});
    Ref<CountingLabel> price = make<CountingLabel>(gfx::Rect{10, 10, 120, 30});
    Ref<CountingLabel> name = make<CountingLabel>(gfx::Rect{10, 60, 120, 30});
    Ref<Canvas> canvas = make<Canvas>(gfx::Rect{500, 100, 200, 200});
    Ref<ScrollView> scroll = make<ScrollView>(gfx::Rect{100, 400, 400, 200});
    Ref<View> strip = make<View>(gfx::Rect{0, 0, 800, 40});
    gfx::Surface screen{1024, 768};

    void SetUp() override {
        window.setBackgroundColor(gfx::Color::white(0.8f));
        box->setBackgroundColor(gfx::Color::white(1));
        price->setText("10.25");
        name->setText("平安银行");
        box->addSubview(price);
        box->addSubview(name);
        window.addSubview(box);
        window.addSubview(canvas);
        scroll->setContentSize({800, 200});
        strip->setBackgroundColor(gfx::Color::blue());
        scroll->addSubview(strip);
        window.addSubview(scroll);
        window.update(screen);
    }

    // The damage of the next frame.
    gfx::Region frame() { return window.update(screen); }
    // A frame drawn whole from scratch.
    gfx::Surface whole() {
        gfx::Surface s(1024, 768);
        window.renderInto(s);
        return s;
    }
    // How many pixels of the screen differ from a frame drawn whole.
    int wrongPixels() {
        gfx::Surface expected = whole();
        int wrong = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                wrong += screen.pixel(x, y) != expected.pixel(x, y);
        return wrong;
    }
};

// Makes objects as an allocator may: each in the place the last one of its type left, while that
// place is free (else anywhere).
template <class T> struct OnePlace {
    template <class... Args> static Ref<T> make(Args &&...args) {
        if (taken)
            return std::make_shared<T>(std::forward<Args>(args)...);
        taken = true;
        return Ref<T>(new (place) T(std::forward<Args>(args)...), [](T *t) {
            t->~T();
            taken = false;
        });
    }
    alignas(T) static inline unsigned char place[sizeof(T)];
    static inline bool taken = false;
};

// Whether the region holds the rects and stays within a pixel around them.
::testing::AssertionResult covers(const gfx::Region &region, const std::vector<gfx::Rect> &rects) {
    gfx::Region held = region, outer;
    for (const gfx::Rect &r : rects) {
        held.add(r);
        outer.add(r.inset(-1, -1));
    }
    gfx::Region reach = outer;
    reach.add(region);
    if (held.rects() != region.rects())
        return ::testing::AssertionFailure() << "misses part of the rects";
    if (reach.rects() != outer.rects())
        return ::testing::AssertionFailure() << region.extents().description() << " reaches beyond them";
    return ::testing::AssertionSuccess();
}

TEST_F(DamageTest, AChangedLabelDamagesItsFrameOnly) {
    price->setText("10.26");
    gfx::Region damage = frame();
    EXPECT_TRUE(covers(damage, {{110, 110, 120, 30}}));
    EXPECT_TRUE(frame().isEmpty()) << "an unchanged window draws nothing";
}

TEST_F(DamageTest, AMovedViewDamagesItsOldAndNewFrames) {
    name->setFrame({200, 150, 90, 30});
    EXPECT_TRUE(covers(frame(), {{110, 160, 120, 30}, {300, 250, 90, 30}}));
}

TEST_F(DamageTest, AHiddenViewDamagesItsOldFrame) {
    canvas->setHidden(true);
    EXPECT_TRUE(covers(frame(), {{500, 100, 200, 200}}));
    EXPECT_TRUE(frame().isEmpty());
    canvas->setHidden(false);
    EXPECT_TRUE(covers(frame(), {{500, 100, 200, 200}}));
}

TEST_F(DamageTest, AnAnimationDamagesEachStepUntilItEnds) {
    View::animate(0.5, [&] { canvas->setCenter({700, 500}); });
    gfx::Rect last{500, 100, 200, 200};
    for (int step = 1; step <= 5; ++step) {
        app.advance(0.1);
        gfx::Region damage = frame();
        gfx::Point center = Animator::shared().presentation(*canvas).center;
        gfx::Rect now{center.x - 100, center.y - 100, 200, 200};
        EXPECT_TRUE(covers(damage, {last, now})) << step;
        last = now;
    }
    EXPECT_EQ(last, (gfx::Rect{600, 400, 200, 200}));
    EXPECT_TRUE(frame().isEmpty());
}

// While only a transition moves, a frame redraws its view alone, from where the last walk over the
// views found it: a banner turning over a resting screen costs its own pixels, not a look at every
// view. A change made beside it during the transition is still drawn, and every frame matches one
// drawn whole.
TEST_F(DamageTest, ATransitionDamagesItsViewAloneUntilSomethingElseChanges) {
    auto transition = make<Transition>();
    transition->type = Transition::Type::Push;
    transition->subtype = Transition::From::Right;
    transition->duration = 0.5;
    canvas->layer().addTransition(transition, "animation");
    canvas->ink = gfx::Color::green();
    canvas->setNeedsDisplay();
    const gfx::Rect canvasFrame{500, 100, 200, 200};
    app.advance(0.05);
    EXPECT_TRUE(covers(frame(), {canvasFrame})) << "the transition's start";
    const uint64_t walked = window.viewsWalked();
    for (int step = 1; step <= 3; ++step) {
        app.advance(0.05);
        EXPECT_TRUE(covers(frame(), {canvasFrame})) << step;
        EXPECT_EQ(window.viewsWalked(), walked) << step;
        EXPECT_EQ(wrongPixels(), 0) << step;
    }
    price->setText("10.26");
    app.advance(0.1);
    EXPECT_TRUE(covers(frame(), {canvasFrame, {110, 110, 120, 30}}));
    EXPECT_GT(window.viewsWalked(), walked) << "a change made known walks the views again";
    EXPECT_EQ(wrongPixels(), 0);
    app.advance(0.25);
    EXPECT_TRUE(covers(frame(), {canvasFrame})) << "the transition's end";
    EXPECT_TRUE(frame().isEmpty());
    EXPECT_EQ(wrongPixels(), 0);
}

// A view keeps the pixels it drew only while some part of it can show: a page of a scroll view
// scrolled away, or a view beyond the window, gives them back and draws again when it comes into
// view; a view outside a parent that does not clip still shows, as does one sliding out of the
// window until it has gone.
TEST_F(DamageTest, ViewsOutOfSightKeepNoPixelsAndDrawAgainWhenTheyComeBack) {
    auto first = make<Canvas>(gfx::Rect{0, 50, 300, 100});
    auto second = make<Canvas>(gfx::Rect{400, 50, 400, 100});
    scroll->addSubview(first);
    scroll->addSubview(second);
    auto beyond = make<Canvas>(gfx::Rect{1030, 100, 50, 50});
    window.addSubview(beyond);
    auto spill = make<Canvas>(gfx::Rect{-60, 0, 40, 40});
    box->addSubview(spill);
    frame();
    EXPECT_TRUE(first->content());
    EXPECT_FALSE(second->content());
    EXPECT_TRUE(second->asked.empty()) << "never drawn while out of sight";
    EXPECT_FALSE(beyond->content());
    EXPECT_TRUE(spill->content());

    scroll->setContentOffset({400, 0}, false);
    frame();
    EXPECT_TRUE(second->content());
    EXPECT_FALSE(first->content());
    EXPECT_EQ(wrongPixels(), 0);
    scroll->setContentOffset({0, 0}, false);
    frame();
    EXPECT_TRUE(first->content());
    EXPECT_EQ(first->asked.size(), 2u) << "drawn again on its return";
    EXPECT_FALSE(second->content());
    EXPECT_EQ(wrongPixels(), 0);

    View::animate(0.5, [&] { canvas->setCenter({1200, 200}); });
    app.advance(0.25);
    frame();
    EXPECT_TRUE(canvas->content()) << "half way out it still shows";
    EXPECT_EQ(wrongPixels(), 0);
    app.advance(0.3);
    frame();
    EXPECT_FALSE(canvas->content());
}

TEST_F(DamageTest, AMarkedRectIsAllThatIsDrawnAndDamaged) {
    canvas->asked.clear();
    canvas->ink = gfx::Color::green();
    canvas->setNeedsDisplay({20.5f, 30, 40, 10});
    EXPECT_TRUE(covers(frame(), {{520, 130, 41, 10}}));
    EXPECT_EQ(canvas->asked, (std::vector<gfx::Rect>{{20, 30, 41, 10}}));
    gfx::Surface s = whole();
    EXPECT_EQ(screen.pixel(530, 135), s.pixel(530, 135));
    EXPECT_EQ(screen.pixel(530, 135), (gfx::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(screen.pixel(590, 135), (gfx::Rgba8{255, 0, 0, 255})) << "the rest of the content is kept";
}

TEST_F(DamageTest, ALabelDrawsItsTextAgainOnlyWhenItChanged) {
    int before = price->draws;
    price->setNeedsDisplay();
    price->setTextColor(price->textColor());
    EXPECT_TRUE(frame().isEmpty());
    EXPECT_EQ(price->draws, before);
    price->setTextColor(gfx::Color::red());
    EXPECT_FALSE(frame().isEmpty());
    EXPECT_EQ(price->draws, before + 1);
    price->setFrame({10, 10, 140, 30});
    frame();
    EXPECT_EQ(price->draws, before + 2) << "a new size draws again";
}

// After each change the frame brought up to date from the last one matches a frame drawn whole.
TEST_F(DamageTest, FramesBroughtUpToDateMatchFramesDrawnWhole) {
    struct Change {
        const char *name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"text", [&] { name->setText("招商银行"); }},
        {"move under a sibling",
         [&] {
             canvas->setFrame({350, 150, 200, 200});
         }},
        {"order", [&] { window.bringSubviewToFront(box.get()); }},
        {"alpha", [&] { box->setAlpha(0.5f); }},
        {"corner set on the layer", [&] { box->layer().cornerRadius = 20; }},
        {"border set on the layer", [&] { canvas->layer().borderWidth = 3; }},
        {"shadow",
         [&] {
             box->layer().shadowOpacity = 0.8f;
             box->layer().shadowOffset = {6, 6};
         }},
        {"scroll",
         [&] {
             scroll->setContentOffset({150, 0}, false);
         }},
        {"rotation", [&] { canvas->setTransform(gfx::Transform::rotation(0.3f)); }},
        {"clip",
         [&] {
             box->clipsToBounds = true;
             price->setFrame({250, 10, 120, 30});
         }},
        {"removal", [&] { name->removeFromSuperview(); }},
        {"background", [&] { window.setBackgroundColor(gfx::Color::white(0.6f)); }},
    };
    for (const Change &change : changes) {
        change.apply();
        // A change made straight to a layer's fields tells no one: it shows in the next frame drawn
        // for any reason, and this asks for one whatever earlier tests left running.
        compositor::setNeedsFrame();
        frame();
        EXPECT_EQ(wrongPixels(), 0) << change.name;
        window.update(screen);
    }
}

// Red is drawn, then grey and blue are set before the next frame, blue made where red was: the
// frame shows blue wherever the colour is used.
TEST_F(DamageTest, AColourChangedTwiceBetweenFramesIsDrawn) {
    struct Use {
        const char *name;
        std::function<void(Ref<gfx::Color>)> set;
    };
    const std::vector<Use> uses = {
        {"a layer's background", [&](Ref<gfx::Color> c) { name->layer().backgroundColor = std::move(c); }},
        {"a border",
         [&](Ref<gfx::Color> c) {
             box->layer().borderWidth = 4;
             box->layer().borderColor = std::move(c);
         }},
        {"a shadow",
         [&](Ref<gfx::Color> c) {
             box->layer().shadowOpacity = 1;
             box->layer().shadowOffset = {8, 8};
             box->layer().shadowColor = std::move(c);
         }},
        {"a label's text", [&](Ref<gfx::Color> c) { price->setTextColor(std::move(c)); }},
        {"a view's background", [&](Ref<gfx::Color> c) { box->setBackgroundColor(std::move(c)); }},
    };
    // A frame drawn whole draws again only what is marked: a label's text is seen by its colour.
    auto reddish = [&] {
        int red = 0;
        for (int y = 90; y < 320; ++y)
            for (int x = 90; x < 420; ++x)
                red += screen.pixel(x, y).r > screen.pixel(x, y).b;
        return red;
    };
    using Place = OnePlace<gfx::Color>;
    for (const Use &use : uses) {
        ASSERT_FALSE(Place::taken) << use.name;
        use.set(Place::make(1.f, 0.f, 0.f, 1.f));
        compositor::setNeedsFrame();
        frame();
        use.set(gfx::Color::gray());
        use.set(Place::make(0.f, 0.f, 1.f, 1.f));
        compositor::setNeedsFrame();
        frame();
        EXPECT_EQ(wrongPixels(), 0) << use.name;
        EXPECT_EQ(reddish(), 0) << use.name;
        use.set(nullptr);
        compositor::setNeedsFrame();
        frame();
    }
}

// A stand-alone layer's picture replaced by one made where the drawn one was is drawn.
TEST_F(DamageTest, APictureMadeWhereTheDrawnOneWasIsDrawn) {
    auto picture = [](const Ref<gfx::Color> &color) {
        gfx::Surface pixels(40, 40);
        gfx::Context c(pixels);
        c.setFill(*color);
        c.fillRect({0, 0, 40, 40});
        return OnePlace<gfx::Image>::make(pixels);
    };
    auto badge = make<Layer>();
    badge->frame = {20, 20, 40, 40};
    badge->contents = picture(gfx::Color::red());
    box->layer().addSublayer(badge);
    compositor::setNeedsFrame();
    frame();
    badge->contents = nullptr;
    badge->contents = picture(gfx::Color::blue());
    compositor::setNeedsFrame();
    frame();
    EXPECT_EQ(wrongPixels(), 0);
    badge->removeFromSuperlayer();
}

// A frame whose drawing failed part-way (a layer squashed flat cannot be drawn, and cairo then
// ignores the rest of the frame) is followed by one drawn whole: what the failed frame left out
// shows, not only what changed after it.
TEST_F(DamageTest, AFrameWhoseDrawingFailedIsFollowedByAWholeOne) {
    auto flat = make<Layer>();
    flat->frame = {0, 0, 50, 50};
    flat->backgroundColor = gfx::Color::red();
    box->layer().addSublayer(flat);
    Transaction::begin();
    Transaction::setDuration(0);
    flat->setTransform(gfx::Transform::scale(0, 0));
    Transaction::commit();
    price->setText("10.26");
    strip->setBackgroundColor(gfx::Color::green());
    frame();
    flat->removeFromSuperlayer();
    name->setText("招商银行");
    frame();
    EXPECT_EQ(wrongPixels(), 0) << "the strip the failed frame left out";
}

// A view whose content surface a failed drawing left in error (failed here by hand) is drawn again
// into a fresh one, whether it was marked for display, whole or in part, or not: painting the
// failed surface fails the frame where it stands, and every view drawn after it stayed blank on
// every frame, though the window's own surface was sound.
TEST_F(DamageTest, AViewWhoseContentFailedIsDrawnIntoAFreshOne) {
    struct Case {
        const char *name;
        std::function<void()> mark;
        base::Ref<gfx::Color> strip;
        gfx::Rgba8 shown;
    } const cases[] = {
        {"not marked", [] {}, gfx::Color::green(), {0, 255, 0, 255}},
        {"marked whole", [&] { canvas->setNeedsDisplay(); }, gfx::Color::yellow(), {255, 255, 0, 255}},
        {"marked in part",
         [&] {
             canvas->setNeedsDisplay({0, 0, 20, 20});
         },
         gfx::Color::cyan(),
         {0, 255, 255, 255}},
    };
    float grey = 0.7f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t *content = canvas->content().cairo();
        ASSERT_TRUE(content);
        cairo_surface_finish(content);
        cairo_surface_mark_dirty(content);
        ASSERT_NE(cairo_surface_status(content), CAIRO_STATUS_SUCCESS);
        c.mark();
        // The whole window is drawn again, the canvas included, and the strip after it changes.
        window.setBackgroundColor(gfx::Color::white(grey -= 0.1f));
        strip->setBackgroundColor(c.strip);
        frame();
        EXPECT_EQ(screen.pixel(600, 200), (gfx::Rgba8{255, 0, 0, 255})) << "the view itself";
        EXPECT_EQ(screen.pixel(150, 420), c.shown) << "a view drawn after it";
        EXPECT_EQ(cairo_surface_status(canvas->content().cairo()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(wrongPixels(), 0);
    }
}

} // namespace
} // namespace ui
