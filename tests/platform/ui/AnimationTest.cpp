/*
 * Tests the animation engine against the offscreen host's clock. Each test starts View::animate
 * blocks, named begin/commit blocks, stand-alone layer transactions or layer transitions, then
 * advances the host by set times. It then reads back the presented look from Animator::shared(),
 * the completion callbacks, the rendered pixels and the compositor's wanted frame interval. Model
 * values change the moment a block commits, while the presented look catches up as time passes.
 * TransitionTest animates a red-to-blue change under a one-second transition and records each
 * animationDidStop result, so pixels at known points show how far each transition type has run.
 */
#include "host/Offscreen.h"
#include "ui/Animator.h"
#include "ui/Compositor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include <string>
#include <vector>

namespace ui {
namespace {

using base::make;
using base::Ref;

// The 100×50 box sits at the window's origin, so window pixels at small coordinates fall inside
// it.
struct AnimationTest : ::testing::Test {
    host::TestApp app;
    Ref<View> box = make<View>(gfx::Rect{0, 0, 100, 50});
    std::vector<std::string> log;
    void SetUp() override { app.window().addSubview(box); }
};

// The 0.3 s duration plus the 0.4 s delay put completion at 0.7 s: nothing has run by 0.69 s, and
// it is done by 0.71 s.
TEST_F(AnimationTest, ModelIsFinalAtOnceAndCompletionWaitsForDelayAndDuration) {
    View::animate(
        0.4, 0.3, Curve::EaseOut,
        [&] {
            box->setFrame({200, 100, 100, 50});
        },
        [&](bool finished) { log.push_back(finished ? "done" : "stopped"); });
    EXPECT_EQ(box->frame(), (gfx::Rect{200, 100, 100, 50}));
    app.advance(0.69);
    EXPECT_TRUE(log.empty());
    app.advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

// Two changes to one view in one block still produce a single completion reporting finished. Half
// way through, the presented width lies strictly between 100 and 300.
TEST_F(AnimationTest, ABlockThatResizesAndMovesTwiceStillFinishes) {
    View::animate(
        0.3,
        [&] {
            box->setFrame({10, 10, 300, 200});
            box->setCenter({400, 300});
        },
        [&](bool finished) { log.push_back(finished ? "done" : "stopped"); });
    app.advance(0.15);
    Look mid = Animator::shared().presentation(*box);
    EXPECT_GT(mid.bounds.width(), 100);
    EXPECT_LT(mid.bounds.width(), 300);
    app.advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

// With zero duration the completion is queued rather than run inside animate, and it fires on the
// next pending pass.
TEST_F(AnimationTest, ZeroDurationCallsBackOnTheNextPassNeverInsideTheCommit) {
    View::animate(
        0, [&] { box->setAlpha(0); }, [&](bool) { log.push_back("done"); });
    EXPECT_TRUE(log.empty());
    app.runPending();
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

// Linear over one second after a half-second delay. At 1 s, half the duration has run, so alpha
// has gone half way from 1 to 0, reaching 0.5, and center.x half way from 50 to 250, reaching 150.
// busy() is true while this runs and false after 1.6 s.
TEST_F(AnimationTest, ScreenShowsTheInterpolatedValueAfterTheDelay) {
    View::animate(1, 0.5, Curve::Linear, [&] {
        box->setAlpha(0);
        box->setCenter({250, 25});
    });
    Animator &a = Animator::shared();
    EXPECT_FLOAT_EQ(a.presentation(*box).alpha, 1) << "still the old value during the delay";
    app.advance(1);
    EXPECT_NEAR(a.presentation(*box).alpha, 0.5f, 1e-4);
    EXPECT_NEAR(a.presentation(*box).center.x, 150, 1e-3);
    EXPECT_TRUE(a.busy());
    app.advance(0.6);
    EXPECT_FLOAT_EQ(a.presentation(*box).alpha, 0);
    EXPECT_FALSE(a.busy());
}

// Every curve maps 0 to 0 and 1 to 1. At 0.3, ease-in lags behind the linear value and ease-out
// leads it, and ease-in-out passes through 0.5 at 0.5.
TEST_F(AnimationTest, EasingCurvesKeepTheirEndsAndShape) {
    for (Curve c : {Curve::EaseInOut, Curve::EaseIn, Curve::EaseOut, Curve::Linear}) {
        EXPECT_NEAR(Animator::ease(c, 0), 0, 1e-6);
        EXPECT_NEAR(Animator::ease(c, 1), 1, 1e-6);
    }
    EXPECT_LT(Animator::ease(Curve::EaseIn, 0.3), 0.3);
    EXPECT_GT(Animator::ease(Curve::EaseOut, 0.3), 0.3);
    EXPECT_NEAR(Animator::ease(Curve::EaseInOut, 0.5), 0.5, 1e-6);
}

// Start Show commits while Hide Window is half way, so it starts alpha from the presented 0.5 and
// Hide Window ends unfinished. The log expects the new block's finish before the old block's
// interruption.
TEST_F(AnimationTest, NamedBlocksReportTheirNameAndWhetherTheyWereInterrupted) {
    auto note = [&](const std::string &name, bool finished) {
        log.push_back(name + (finished ? " finished" : " interrupted"));
    };
    View::beginAnimations("Hide Window");
    View::setAnimationDuration(1);
    View::setAnimationDidStop(note);
    box->setAlpha(0);
    View::commitAnimations();
    app.advance(0.5);
    View::beginAnimations("Start Show");
    View::setAnimationDuration(0.2);
    View::setAnimationDidStop(note);
    box->setAlpha(1);
    View::commitAnimations();
    EXPECT_NEAR(Animator::shared().presentation(*box).alpha, 0.5f, 0.05f)
        << "the new one starts where it shows";
    app.advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Start Show finished", "Hide Window interrupted"}));
}

// All three blocks share the 0.25 s duration and finish within one advance, and their completions
// run in the order the blocks were committed.
TEST_F(AnimationTest, CompletionsDueTogetherRunInCommitOrder) {
    for (std::string name : {"first", "second", "third"})
        View::animate(
            0.25,
            [&] {
                box->setCenter({10, 10});
            },
            [this, name](bool) { log.push_back(name); });
    app.advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
}

// Setting hidden inside a block takes effect on the model at once, like any other change in a
// block.
TEST_F(AnimationTest, HiddenIsNotAnimated) {
    View::animate(1, [&] { box->setHidden(true); });
    EXPECT_TRUE(box->isHidden());
}

// blend interpolates a rotation by its angle, so half of a π turn takes (10,0) a quarter turn to
// (0, ±10) instead of shrinking it through the origin. Scales blend per axis: half way from (1,1)
// to (3,2) is (2,1.5), which maps (1,1) to (2,1.5).
TEST_F(AnimationTest, TransformsTurnRatherThanSquash) {
    auto half = Animator::blend({}, gfx::Transform::rotation(std::numbers::pi_v<float>), 0.5);
    gfx::Point p = half.apply({10, 0});
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(std::abs(p.y), 10, 1e-4) << "half a half-turn is a quarter turn, not a point";
    auto grown = Animator::blend(gfx::Transform::scale(1, 1), gfx::Transform::scale(3, 2), 0.5);
    EXPECT_EQ(grown.apply({1, 1}), (gfx::Point{2, 1.5f}));
}

// A bare Layer changed inside a Transaction animates its transform over that transaction's
// duration. Half way through 0.18 s it is near a quarter turn, and after 0.19 s it presents its
// model transform. A zero-duration transaction applies at once.
TEST_F(AnimationTest, StandAloneLayersMoveOverTheTransactionsDuration) {
    auto arrow = make<Layer>();
    arrow->frame = {0, 0, 20, 40};
    box->layer().addSublayer(arrow);
    Transaction::begin();
    Transaction::setDuration(0.18);
    arrow->setTransform(gfx::Transform::rotation(std::numbers::pi_v<float>));
    Transaction::commit();
    app.advance(0.09);
    gfx::Point mid = arrow->presentedTransform().apply({10, 0});
    EXPECT_NEAR(std::abs(mid.y), 10, 0.5f);
    app.advance(0.1);
    EXPECT_EQ(arrow->presentedTransform(), arrow->transform());
    Transaction::begin();
    Transaction::setDuration(0);
    arrow->setTransform({});
    Transaction::commit();
    EXPECT_TRUE(arrow->presentedTransform().isIdentity());
    arrow->removeFromSuperlayer();
    EXPECT_TRUE(box->layer().sublayers().empty());
}

// Colour of the rendered window at a point.
gfx::Rgba8 at(host::TestApp &app, int x, int y) {
    return app.render().pixel(x, y);
}

// The fixture receives the stops itself, but a transition takes a Ref delegate, so a Forward
// object holding a raw pointer back to the fixture is handed out in its place.
struct TransitionTest : AnimationTest, TransitionDelegate {
    std::vector<bool> stops;
    base::Opt<void> animationDidStop(Transition &, bool finished) override {
        stops.push_back(finished);
        return {};
    }
    Ref<TransitionDelegate> delegate = make<Forward>(this);
    struct Forward : TransitionDelegate {
        explicit Forward(TransitionTest *t) : test(t) {}
        TransitionTest *test;
        base::Opt<void> animationDidStop(Transition &t, bool finished) override {
            return test->animationDidStop(t, finished);
        }
    };

    // Fades the view out over a second, drawn at `frames` a second.
    static void fadeAt(View &view, double frames) {
        View::beginAnimations("fade");
        View::setAnimationDuration(1);
        // This rate limits how often this block wants frames; the frame-interval tests depend on
        // it.
        View::setAnimationFramesPerSecond(frames);
        view.setAlpha(0);
        View::commitAnimations();
    }

    // Starts a red → blue change of the box under a one-second linear transition.
    void change(Transition::Type type, Transition::From from) {
        box->setBackgroundColor(gfx::Color::red());
        // Rendering here draws the red state first, so the transition has old content to move away
        // from.
        app.render();
        auto t = make<Transition>();
        t->type = type;
        t->subtype = from;
        t->duration = 1;
        t->delegate = delegate;
        // Keyed "animation", the same key under which the tests later look the transition up,
        // remove it or replace it.
        box->layer().addTransition(t, "animation");
        // The blue set after the transition is added becomes the new content it brings in.
        box->setBackgroundColor(gfx::Color::blue());
    }
};

// Thresholds rather than exact values accept pixels near, but not exactly at, full red or full
// blue.
bool red(gfx::Rgba8 p) {
    return p.r > 200 && p.b < 50;
}
bool blue(gfx::Rgba8 p) {
    return p.b > 200 && p.r < 50;
}

// From the right, at half time the old red has slid into the left half of the 100-wide box and
// blue fills the right half. x=150 lies outside the box and stays transparent. After 1.1 s only
// blue shows, and the delegate got one finished stop.
TEST_F(TransitionTest, PushSlidesTheOldContentOutAndTheNewIn) {
    change(Transition::Type::Push, Transition::From::Right);
    app.advance(0.5);
    EXPECT_TRUE(red(at(app, 25, 25)));
    EXPECT_TRUE(blue(at(app, 75, 25)));
    EXPECT_EQ(at(app, 150, 25).a, 0) << "nothing slides outside the layer";
    app.advance(0.6);
    EXPECT_TRUE(blue(at(app, 25, 25)));
    EXPECT_EQ(stops, (std::vector<bool>{true}));
}

// A half-done fade mixes red and blue about evenly, near 128 each. A quarter of the way into a
// cube turn from the right, the old red face still covers the middle and the incoming blue face
// shows near the right edge.
TEST_F(TransitionTest, FadeMixesBothAndCubeTurnsFromTheSubtypesSide) {
    change(Transition::Type::Fade, Transition::From::Left);
    app.advance(0.5);
    gfx::Rgba8 p = at(app, 50, 25);
    EXPECT_NEAR(p.r, 128, 20);
    EXPECT_NEAR(p.b, 128, 20);
    app.advance(1);
    change(Transition::Type::Cube, Transition::From::Right);
    app.advance(0.25);
    EXPECT_TRUE(red(at(app, 50, 25)));
    EXPECT_TRUE(blue(at(app, 90, 25)));
}

// At 0.2 s into a flip from the bottom, the red face still shows in the middle but has folded away
// from the top rows. By 0.8 s the blue face shows.
TEST_F(TransitionTest, FlipShowsOneFaceAtATime) {
    change(Transition::Type::Flip, Transition::From::Bottom);
    app.advance(0.2);
    EXPECT_GT(at(app, 50, 25).r, 100);
    EXPECT_EQ(at(app, 50, 2).a, 0) << "the old face folds towards the middle";
    app.advance(0.6);
    EXPECT_GT(at(app, 50, 25).b, 100);
}

// The new content is drawn once for the frames of a transition, and again whenever it changes.
TEST_F(TransitionTest, NewContentChangingMidwayShowsInTheNextFrame) {
    struct Case {
        const char *name;
        std::function<void()> midway;
        double then;
    } const cases[] = {
        {"set at once", [&] { box->setBackgroundColor(gfx::Color::green()); }, 0},
        {"animated", [&] { View::animate(0.1, [&] { box->setBackgroundColor(gfx::Color::green()); }); },
         0.15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        change(Transition::Type::Push, Transition::From::Right);
        // After 0.4 s of a push from the right, x=75 is in the incoming half; after the change,
        // x=90 there must be green.
        app.advance(0.4);
        EXPECT_TRUE(blue(at(app, 75, 25)));
        c.midway();
        app.advance(c.then);
        gfx::Rgba8 p = at(app, 90, 25);
        EXPECT_TRUE(p.g > 200 && p.b < 50) << int(p.r) << "," << int(p.g) << "," << int(p.b);
        // Advancing a second ends this case's transition before the next case starts.
        app.advance(1);
    }
}

// Removing by key stops the transition with finished false and clears the key. Adding a fade under
// the same key stops the earlier push unfinished too, and only the fade that replaced it reports
// finished, ending on blue.
TEST_F(TransitionTest, RemovingItStopsItUnfinishedAndANewOneUnderTheKeyReplacesIt) {
    change(Transition::Type::Push, Transition::From::Left);
    box->layer().removeAnimation("animation");
    EXPECT_EQ(stops, (std::vector<bool>{false}));
    EXPECT_EQ(box->layer().transitionForKey("animation"), nullptr);
    change(Transition::Type::Push, Transition::From::Left);
    change(Transition::Type::Fade, Transition::From::Left);
    EXPECT_EQ(stops, (std::vector<bool>{false, false}));
    app.advance(1.1);
    EXPECT_EQ(stops, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(blue(at(app, 50, 25)));
}

// A frame may catch a turning face as a sliver: just after a box turn begins, just before it ends,
// or as a flip passes edge-on. That frame still shows the rest of the window, and so do the next.
TEST_F(TransitionTest, AFrameThatCatchesAFaceAsASliverStillShowsTheWindow) {
    auto marker = make<View>(gfx::Rect{120, 0, 20, 20});
    marker->setBackgroundColor(gfx::Color::green());
    app.window().addSubview(marker);
    struct Case {
        const char *name;
        Transition::Type type;
        Transition::From from;
        double at;
    } const cases[] = {
        {"box turn just begun", Transition::Type::Cube, Transition::From::Right, 1e-6},
        {"box turn about to end", Transition::Type::Cube, Transition::From::Left, 1 - 1e-6},
        {"flip edge-on", Transition::Type::Flip, Transition::From::Bottom, 0.5 + 1e-6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        change(c.type, c.from);
        app.advance(c.at);
        gfx::Rgba8 p = at(app, 130, 10);
        // The marker right of the box must render pure green, untouched by the turning face.
        EXPECT_TRUE(p.g > 100 && p.r == 0 && p.b == 0) << int(p.r) << "," << int(p.g) << "," << int(p.b);
        app.advance(1);
        // Each case ends with the box showing blue, so the next case starts after a finished
        // transition.
        EXPECT_TRUE(blue(at(app, 50, 25)));
    }
}

// While only transitions move, frames are wanted as often as the fastest moving edge crosses a
// pixel (the edge crosses the box's width or height once over a linear second), not as often as
// the host can draw; a fade, an eased transition, a view animating beside it or a change made known
// since the last frame want every frame the host can draw. A transition that asks for fewer frames
// a second is drawn no more often than it asks, eased or not; one that asks for more than its
// pixels need is drawn as its pixels need.
TEST_F(TransitionTest, FramesComeAsOftenAsTheFastestEdgeCrossesAPixel) {
    auto wide = make<View>(gfx::Rect{0, 100, 200, 40});
    app.window().addSubview(wide);
    // A one-second linear turn of the 200-point-wide view, asking for no rate.
    auto turnWide = [&] {
        auto turn = make<Transition>();
        turn->type = Transition::Type::Cube;
        turn->subtype = Transition::From::Left;
        turn->duration = 1;
        wide->layer().addTransition(turn, "animation");
    };
    struct Case {
        const char *name;
        Transition::Type type;
        Transition::From from;
        std::function<void()> beside;
        double interval;
    } const cases[] = {
        {"flip from the bottom", Transition::Type::Flip, Transition::From::Bottom, {}, 1.0 / 50},
        {"box turn from the right", Transition::Type::Cube, Transition::From::Right, {}, 1.0 / 100},
        {"push from the top", Transition::Type::Push, Transition::From::Top, {}, 1.0 / 50},
        {"fade", Transition::Type::Fade, Transition::From::Left, {}, 0},
        {"eased", Transition::Type::Push, Transition::From::Left,
         [&] { Animator::shared().transition(*box, "animation")->timing = Curve::EaseInOut; }, 0},
        {"a view animating beside it", Transition::Type::Flip, Transition::From::Bottom,
         [&] { View::animate(1, [&] {
                   wide->setCenter({300, 300});
               }); }, 0},
        {"a wider one beside it", Transition::Type::Flip, Transition::From::Bottom, [&] { turnWide(); },
         1.0 / 200},
        {"box turn asking for 30 a second", Transition::Type::Cube, Transition::From::Right,
         [&] { Animator::shared().transition(*box, "animation")->framesPerSecond = 30; }, 1.0 / 30},
        {"flip asking for more than its pixels need", Transition::Type::Flip, Transition::From::Bottom,
         [&] { Animator::shared().transition(*box, "animation")->framesPerSecond = 120; }, 1.0 / 50},
        {"eased asking for 30 a second", Transition::Type::Push, Transition::From::Left,
         [&] {
             Transition *t = Animator::shared().transition(*box, "animation");
             t->timing = Curve::EaseInOut;
             t->framesPerSecond = 30;
         },
         1.0 / 30},
        {"asking for 30 beside a wider one that asks for nothing", Transition::Type::Flip,
         Transition::From::Bottom,
         [&] {
             Animator::shared().transition(*box, "animation")->framesPerSecond = 30;
             turnWide();
         },
         1.0 / 200},
        {"asking for 30 beside a fade asking for 30", Transition::Type::Flip, Transition::From::Bottom,
         [&] {
             Animator::shared().transition(*box, "animation")->framesPerSecond = 30;
             fadeAt(*wide, 30);
         },
         1.0 / 30},
        {"beside a fade asking for 30", Transition::Type::Flip, Transition::From::Bottom,
         [&] { fadeAt(*wide, 30); }, 1.0 / 50},
    };
    // Each case reads the interval after 0.1 s of running. Motion across the 50-point height gives
    // 1/50, across the 100-point width 1/100, and the 200-wide view turning beside gives 1/200.
    // Fades, easing and view animation give 0, meaning every frame. A rate a transition asks for
    // can only lengthen its own interval. The shortest interval wanted by anything running wins: a
    // fade asking for 30 beside a flip leaves the flip's 1/50.
    for (const Case &c : cases) {
        change(c.type, c.from);
        if (c.beside)
            c.beside();
        app.render();
        app.advance(0.1);
        EXPECT_NEAR(compositor::frameInterval(), c.interval, 1e-9) << c.name;
        // setNeedsFrame makes a change known, so the interval is 0 until a frame is drawn.
        compositor::setNeedsFrame();
        EXPECT_EQ(compositor::frameInterval(), 0) << c.name << ": a change made known";
        // 1.5 s ends every animation of the case, so once a frame is drawn nothing moves and the
        // interval is 0 again.
        app.advance(1.5);
        app.render();
        EXPECT_EQ(compositor::frameInterval(), 0) << c.name << ": at rest";
    }
}

// An animation block that asks for fewer frames a second is drawn no more often, alone or beside one
// that asks for none.
TEST_F(TransitionTest, AnAnimationBlockIsDrawnAtTheFramesItAsksFor) {
    // The fade asking for 30 a second alone wants 1/30. The plain one-second block added beside it
    // wants every frame, which brings the interval to 0.
    fadeAt(*box, 30);
    app.render();
    app.advance(0.1);
    EXPECT_NEAR(compositor::frameInterval(), 1.0 / 30, 1e-9);
    View::animate(1, [&] { box->setCenter({300, 300}); });
    app.render();
    app.advance(0.1);
    EXPECT_EQ(compositor::frameInterval(), 0) << "beside a block that asks for none";
    app.advance(1.5);
    app.render();
    EXPECT_EQ(compositor::frameInterval(), 0) << "at rest";
}

// Platform type names map onto the supported types; rippleEffect maps to Fade.
TEST_F(TransitionTest, TypeNamesFollowThePlatform) {
    EXPECT_EQ(Transition::typeNamed("oglFlip"), Transition::Type::Flip);
    EXPECT_EQ(Transition::typeNamed("cube"), Transition::Type::Cube);
    EXPECT_EQ(Transition::typeNamed("push"), Transition::Type::Push);
    EXPECT_EQ(Transition::typeNamed("rippleEffect"), Transition::Type::Fade);
    EXPECT_EQ(Transition::subtypeNamed("fromBottom"), Transition::From::Bottom);
}

} // namespace
} // namespace ui
