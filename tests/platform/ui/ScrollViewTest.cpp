/*
 * Drives a ScrollView with host::TestApp's simulated touches, wheel steps, key presses and clock,
 * and checks both the content offset and the order of delegate callbacks. Recorder is installed as
 * the delegate by the ScrollViewTest fixture. It logs each callback's name with the dragging and
 * decelerating flags read at that moment, so tests can assert when those flags change relative to
 * the callbacks. Time moves only through app.advance, so every animation, deceleration and rest
 * delay is stepped explicitly. The fixture's 300 × 200 view over 1000-point-high content gives
 * vertical offsets from 0 to 1000 - 200 = 800 when nothing is inset.
 */
#include "ui/ScrollView.h"

#include "host/Offscreen.h"
#include "ui/Alert.h"
#include "ui/Animator.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using base::make;
using base::Ref;

// Writes down every callback with the flags the owners of scroll views look at inside them.
struct Recorder : ScrollViewDelegate {
    std::vector<std::string> calls;
    // didScroll fires on every offset change, so it is only counted and never logged into calls.
    int scrolls = 0;
    // Runs after the didEndDragging entry is logged, letting a test act as an owner that changes
    // the view inside that callback, as the inset tests do.
    std::function<void(ScrollView &)> onEndDragging;

    // Adds one suffix per set flag, so a callback seen with both flags clear is recorded by its
    // bare name, as the final "didEndDecelerating" entries are.
    static std::string flags(ScrollView &s) {
        return std::string(s.isDragging() ? " dragging" : "") + (s.isDecelerating() ? " decelerating" : "");
    }
    base::Opt<void> didScroll(ScrollView &) override {
        ++scrolls;
        return {};
    }
    base::Opt<void> willBeginDragging(ScrollView &s) override {
        calls.push_back("willBeginDragging" + flags(s));
        return {};
    }
    base::Opt<void> didEndDragging(ScrollView &s, bool decelerate) override {
        calls.push_back(std::string("didEndDragging(") + (decelerate ? "yes)" : "no)") + flags(s));
        if (onEndDragging)
            onEndDragging(s);
        return {};
    }
    base::Opt<void> willBeginDecelerating(ScrollView &s) override {
        calls.push_back("willBeginDecelerating" + flags(s));
        return {};
    }
    base::Opt<void> didEndDecelerating(ScrollView &s) override {
        calls.push_back("didEndDecelerating" + flags(s));
        return {};
    }
    base::Opt<void> didEndScrollingAnimation(ScrollView &s) override {
        calls.push_back("didEndScrollingAnimation" + flags(s));
        return {};
    }
};

using Calls = std::vector<std::string>;

// A 300 × 200 scroll view at the window's origin over 1000 points of vertical content.
struct ScrollViewTest : ::testing::Test {
    host::TestApp app;
    Ref<ScrollView> scroll = make<ScrollView>(gfx::Rect{0, 0, 300, 200});
    Ref<Recorder> recorder = make<Recorder>();

    void SetUp() override {
        scroll->setContentSize({300, 1000});
        scroll->delegate = recorder;
        app.window().addSubview(scroll);
    }
    float y() const { return scroll->contentOffset().y; }
};

TEST_F(ScrollViewTest, ContentFollowsTheFingerAndAtHalfSpeedPastAnEdge) {
    struct Case {
        const char *name;
        float startY, fingerDy;
        bool bounces;
        float expected;
    } cases[] = {
        {"inside", 100, -80, true, 180},
        {"past the top", 0, 100, true, -50},
        {"a pull just past the refresh line", 0, 121, true, -60.5f},
        {"a pull back inside it", 0, 60, true, -30},
        {"past the bottom", 800, -60, true, 830},
        {"no bounce stops at the top", 0, 100, false, 0},
        {"no bounce stops at the bottom", 800, -60, false, 800},
    };
    // Within range the offset moves opposite to the finger by its full travel: 100 - (-80) = 180.
    // Past an edge only half the travel counts: from 0, a pull of 100 gives -50 and one of 121
    // gives -60.5; from the bottom limit 800, a push of 60 gives 830. With bounces off, the offset
    // stays clamped at 0 or 800.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scroll->bounces = c.bounces;
        scroll->setContentOffset({0, c.startY});
        app.touchDown(1, {150, 60});
        // The finger moves in four equal steps 0.05 s apart and ends exactly fingerDy from where
        // it landed.
        for (int i = 1; i <= 4; ++i) {
            app.advance(0.05);
            app.touchMove(1, {150, 60 + c.fingerDy * float(i) / 4});
        }
        EXPECT_TRUE(scroll->isDragging());
        EXPECT_FLOAT_EQ(y(), c.expected);
        // Resting before the lift and then waiting a second lets the release and any bounce
        // finish, so the next case starts at rest from its own setContentOffset.
        app.advance(0.2);
        app.touchUp(1);
        app.advance(1);
    }
}

TEST_F(ScrollViewTest, ReleaseWithoutMomentumEndsAtOnceNeitherDraggingNorDecelerating) {
    scroll->setContentOffset({0, 300});
    // The finger rises 100 points and rests before lifting, so the offset ends at 300 + 100 = 400.
    // didEndDragging reports no deceleration, and no willBeginDecelerating follows.
    app.dragAndRest({150, 150}, {150, 50});
    EXPECT_EQ(recorder->calls, (Calls{"willBeginDragging dragging", "didEndDragging(no)"}));
    EXPECT_FLOAT_EQ(y(), 400);
    EXPECT_FALSE(scroll->isTracking());
}

TEST_F(ScrollViewTest, ReleaseWithMomentumDeceleratesAtAnyRate) {
    for (float rate : {0.f, 0.1f, 0.4f, 0.6f, ScrollView::NormalRate, 1.f}) {
        SCOPED_TRACE(rate);
        scroll->decelerationRate = rate;
        scroll->setContentOffset({0, 300});
        recorder->calls.clear();
        app.fling({150, 150}, {150, 100});
        // isDecelerating is already true inside didEndDragging(yes), before willBeginDecelerating
        // is sent.
        EXPECT_EQ(recorder->calls, (Calls{"willBeginDragging dragging", "didEndDragging(yes) decelerating",
                                          "willBeginDecelerating decelerating"}));
        float released = y();
        // After 30 s every listed rate has come to rest, and exactly one more callback has
        // followed the three at release: didEndDecelerating with both flags clear.
        app.advance(30);
        EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
        EXPECT_EQ(recorder->calls.size(), 4u);
        // The content went on in the direction of the throw, more the slower it loses speed.
        EXPECT_GE(y(), released);
        // Rates below NormalRate, down to 0, stop the throw within 5 points of the release;
        // NormalRate and above carry it more than 20 points on.
        if (rate >= ScrollView::NormalRate) {
            EXPECT_GT(y(), released + 20);
        } else {
            EXPECT_LT(y(), released + 5);
        }
    }
}

TEST_F(ScrollViewTest, ReleasePastEitherEndSpringsBackInABounce) {
    // Each tuple is a start offset, a finger travel and the edge the bounce returns to: a pull of
    // 120 down from 0, or up from 800, releases past that edge.
    for (auto [startY, fingerDy, edge] : {std::tuple{0.f, 120.f, 0.f}, std::tuple{800.f, -120.f, 800.f}}) {
        SCOPED_TRACE(edge);
        scroll->setContentOffset({0, startY});
        recorder->calls.clear();
        app.dragAndRest({150, 40}, {150, 40 + fingerDy});
        // A release past an edge decelerates even without momentum, so the second call is
        // didEndDragging(yes).
        EXPECT_EQ(recorder->calls.at(1), "didEndDragging(yes) decelerating");
        // Halfway through BounceDuration the offset has not yet reached the edge; 0.02 s past the
        // full duration it sits exactly on it.
        app.advance(ScrollView::BounceDuration / 2);
        EXPECT_NE(y(), edge);
        app.advance(ScrollView::BounceDuration / 2 + 0.02);
        EXPECT_FLOAT_EQ(y(), edge);
        EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollViewTest, AThrowStopsAtTheEdgeItReaches) {
    scroll->setContentOffset({0, 780});
    // From 780 the throw heads toward the bottom limit 800; five seconds later it rests exactly
    // there and has reported didEndDecelerating.
    app.fling({150, 150}, {150, 120});
    app.advance(5);
    EXPECT_FLOAT_EQ(y(), 800);
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, PagingSettlesOnPages) {
    scroll->pagingEnabled = true;
    struct Case {
        const char *name;
        float fingerDy;
        bool fling;
        float page;
    } cases[] = {
        {"slow drag less than half a page goes back", -80, false, 200},
        {"slow drag more than half a page goes on", -120, false, 400},
        {"a throw of a few points turns the page", -30, true, 400},
        {"a throw backwards", 30, true, 0},
    };
    // Pages are the view's 200-point height. From 200, a slow drag of 80 leaves 280, less than
    // half a page on, so it returns to 200; a drag of 120 leaves 320 and goes on to 400. A throw
    // turns the page in its direction even after only 30 points of travel.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({0, 200});
        recorder->calls.clear();
        if (c.fling)
            app.fling({150, 100}, {150, 100 + c.fingerDy});
        else
            app.dragAndRest({150, 100}, {150, 100 + c.fingerDy});
        app.advance(1);
        EXPECT_FLOAT_EQ(y(), c.page);
        EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollViewTest, ProgrammaticOffsetsSendDidScroll) {
    scroll->setContentOffset({0, 50});
    EXPECT_EQ(recorder->scrolls, 1);
    // Setting the offset the view already has sends no didScroll.
    scroll->setContentOffset({0, 50});
    EXPECT_EQ(recorder->scrolls, 1);

    scroll->setContentOffset({0, 250}, true);
    // An animated setContentOffset is not a deceleration: the flag stays false, many didScroll
    // calls arrive during the animation, and it ends with didEndScrollingAnimation alone.
    EXPECT_FALSE(scroll->isDecelerating());
    app.advance(ScrollView::AnimationDuration + 0.02);
    EXPECT_FLOAT_EQ(y(), 250);
    EXPECT_GT(recorder->scrolls, 5);
    EXPECT_EQ(recorder->calls, (Calls{"didEndScrollingAnimation"}));
}

// Owners quote the rows a scroll brings in once it ends; the wheel's steps end as a drag does.
TEST_F(ScrollViewTest, WheelStepsEndInOneDidEndDeceleratingOnceTheyPause) {
    scroll->scrollBy({0, 40});
    app.advance(0.1);
    scroll->scrollBy({0, 40});
    // The rest delay counts from the last step. Just under WheelRestDelay after the second step
    // nothing is reported; 0.02 s later a single didEndDecelerating covers both steps, which moved
    // 40 + 40 = 80.
    app.advance(ScrollView::WheelRestDelay - 0.01);
    EXPECT_EQ(recorder->calls, Calls{}) << "the wheel is still turning";
    app.advance(0.02);
    EXPECT_EQ(recorder->calls, Calls{"didEndDecelerating"});
    EXPECT_EQ(y(), 80);

    recorder->calls.clear();
    scroll->setContentOffset({0, 0});
    // At offset 0 a step of -40 cannot move, so no rest is reported.
    scroll->scrollBy({0, -40});
    app.advance(1);
    EXPECT_EQ(recorder->calls, Calls{}) << "at the edge the wheel moves nothing";

    scroll->scrollBy({0, 40});
    // A step of 40 followed by a finger that lands and lifts without moving produces no callback
    // at all.
    app.touchDown(1, {150, 100});
    app.advance(1);
    app.touchUp(1);
    app.advance(1);
    EXPECT_EQ(recorder->calls, Calls{}) << "a finger that came down took over";
}

// With a mouse the wheel and the arrow keys turn pages as a drag does: a page per step, the
// owner told once the page has settled, steps while a page turns dropped.
TEST_F(ScrollViewTest, TheWheelAndTheArrowKeysTurnPages) {
    scroll->pagingEnabled = true;
    struct Case {
        const char *name;
        std::function<void()> step;
        float page;
        bool turns = true;
    } cases[] = {
        {"the wheel down",
         [&] {
             scroll->scrollBy({0, 40});
         },
         200},
        {"a second step while the page turns",
         [&] {
             scroll->scrollBy({0, 40});
             app.advance(0.1);
             scroll->scrollBy({0, 40});
         },
         400},
        {"the down arrow", [&] { app.pressKey(Key::Down); }, 600},
        {"the up arrow", [&] { app.pressKey(Key::Up); }, 400},
        {"the wheel up",
         [&] {
             scroll->scrollBy({0, -3});
         },
         200},
        {"a sideways arrow moves nothing", [&] { app.pressKey(Key::Right); }, 200, false},
    };
    // The cases run in order, each starting where the previous one left off: 0 → 200 → 400 (the
    // second step, 0.1 s into the turn, is dropped) → 600 → 400 → 200. A wheel step of any size,
    // even -3, turns a whole page. The content is no wider than the view, so Right has nothing to
    // move and reports nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder->calls.clear();
        c.step();
        app.advance(ScrollView::PagingDuration + 0.05);
        EXPECT_FLOAT_EQ(y(), c.page);
        EXPECT_EQ(recorder->calls, c.turns ? Calls{"didEndDecelerating"} : Calls{});
    }
    // 800 is the last page, 1000 - 200.
    scroll->setContentOffset({0, 800});
    recorder->calls.clear();
    app.pressKey(Key::Down);
    app.advance(1);
    EXPECT_EQ(y(), 800);
    EXPECT_EQ(recorder->calls, Calls{}) << "past the last page there is nothing to turn";
}

// The keys go to the paging scroll view in front; none turns while an alert shows.
TEST_F(ScrollViewTest, ArrowKeysPageTheFrontPagingScrollView) {
    scroll->pagingEnabled = true;
    // front is added after scroll, so it lies in front. It pages sideways through three 400-wide
    // pages and has no vertical room.
    auto front = make<ScrollView>(gfx::Rect{0, 300, 400, 200});
    front->pagingEnabled = true;
    front->setContentSize({1200, 200});
    app.window().addSubview(front);
    // Right pages front to x 400. Down finds no vertical room in front, so it pages scroll
    // instead, to 200.
    app.pressKey(Key::Right);
    app.pressKey(Key::Down);
    app.advance(1);
    EXPECT_EQ(front->contentOffset(), (gfx::Point{400, 0}));
    EXPECT_EQ(y(), 200) << "only the view behind moves up and down";
    // Once front is hidden, Down reaches scroll again and moves it from 200 to 400.
    front->setHidden(true);
    app.pressKey(Key::Down);
    app.advance(1);
    EXPECT_EQ(y(), 400) << "a hidden view takes no keys";
    auto alert = make<Alert>("A", "", base::Weak<AlertDelegate>{}, "取消", std::vector<std::string>{});
    // While the alert shows, Down moves nothing.
    alert->show();
    app.pressKey(Key::Down);
    app.advance(1);
    EXPECT_EQ(y(), 400);
    alert->dismiss(0, false);
}

TEST_F(ScrollViewTest, AFingerOnMovingContentStopsIt) {
    // A rate this close to 1 keeps the throw moving well after the 0.1 s wait.
    scroll->decelerationRate = 0.999f;
    scroll->setContentOffset({0, 100});
    app.fling({150, 150}, {150, 100});
    app.advance(0.1);
    float moving = y();
    // The landing finger stops the deceleration at once and reports didEndDecelerating before any
    // move. Lifting it half a second later without moving leaves the offset where it was caught.
    app.touchDown(1, {150, 100});
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    app.advance(0.5);
    app.touchUp(1);
    EXPECT_FLOAT_EQ(y(), moving);
}

// A button on the content, counting what reaches it.
struct ContentTouches : ScrollViewTest {
    Ref<Button> button = Button::custom();
    int presses = 0;

    void SetUp() override {
        ScrollViewTest::SetUp();
        // The button covers the top 100 points of the content, which lie under the touch point
        // (150, 50) while the offset is 0.
        button->setFrame({0, 0, 300, 100});
        button->addTarget(base::Action("press", [this](base::Object *) { ++presses; }), TouchUpInside);
        scroll->addSubview(button);
    }
};

TEST_F(ContentTouches, WaitBeforeTheyReachTheContent) {
    app.touchDown(1, {150, 50});
    // Half of ContentTouchDelay in, the scroll view still holds the touch; after a further full
    // delay the button has it and highlights.
    app.advance(ScrollView::ContentTouchDelay / 2);
    EXPECT_FALSE(button->isHighlighted());
    app.advance(ScrollView::ContentTouchDelay);
    EXPECT_TRUE(button->isHighlighted());
    app.touchUp(1);
    EXPECT_EQ(presses, 1);
}

TEST_F(ContentTouches, AQuickTapStillPresses) {
    // A tap lifted before the delay has passed still reaches the button as one press.
    app.tap({150, 50});
    EXPECT_EQ(presses, 1);
}

TEST_F(ContentTouches, ADragCancelsThem) {
    app.touchDown(1, {150, 50});
    app.advance(0.3);
    EXPECT_TRUE(button->isHighlighted());
    // Moving 30 points after the button has highlighted takes the touch back: the highlight
    // clears, the lift presses nothing, and the content has scrolled.
    app.touchMove(1, {150, 40});
    app.touchMove(1, {150, 20});
    EXPECT_FALSE(button->isHighlighted());
    app.touchUp(1);
    EXPECT_EQ(presses, 0);
    EXPECT_GT(y(), 0);
}

TEST_F(ScrollViewTest, ANestedScrollerTakesTheDirectionTheInnerCannotFollow) {
    // A table-like vertical list inside a strip that scrolls sideways.
    auto outer = make<ScrollView>(gfx::Rect{0, 300, 400, 200});
    // inner fills outer's 1240-wide content, so inner can move only vertically (800 tall in 200)
    // and outer only sideways (1240 wide in 400).
    outer->setContentSize({1240, 200});
    auto inner = make<ScrollView>(gfx::Rect{0, 0, 1240, 200});
    inner->setContentSize({1240, 800});
    outer->addSubview(inner);
    app.window().addSubview(outer);

    // A 100-point sideways drag over inner is taken by outer, moving it to x 100.
    app.dragAndRest({300, 400}, {200, 400});
    EXPECT_FLOAT_EQ(outer->contentOffset().x, 100);
    EXPECT_EQ(inner->contentOffset(), (gfx::Point{0, 0}));

    // A 100-point upward drag, still over inner after outer's move, scrolls inner to y 100 and
    // leaves outer where it was.
    app.dragAndRest({300, 450}, {300, 350});
    EXPECT_FLOAT_EQ(outer->contentOffset().x, 100);
    EXPECT_FLOAT_EQ(inner->contentOffset().y, 100);
}

TEST_F(ScrollViewTest, DirectionalLockKeepsTheFirstDirection) {
    scroll->setContentSize({900, 1000});
    scroll->setContentOffset({100, 100});
    scroll->directionalLockEnabled = true;
    // The finger moves 20 left and 60 up. The vertical part dominates, so only y follows (100 + 60
    // = 160) and x stays at 100.
    app.dragAndRest({150, 150}, {130, 90});
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{100, 160}));
}

TEST_F(ScrollViewTest, TurnedOffItDoesNotScroll) {
    scroll->scrollEnabled = false;
    // The drag leaves the offset at 0 and sends no callback, not even willBeginDragging.
    app.drag({150, 150}, {150, 50});
    EXPECT_FLOAT_EQ(y(), 0);
    EXPECT_TRUE(recorder->calls.empty());
}

// A pull-to-refresh owner: a release pulled beyond 60 points holds the strip with an inset of 60.
TEST_F(ScrollViewTest, AnInsetSetOnReleaseIsWhereTheBounceEnds) {
    // Runs inside didEndDragging. The release at -70.5 (half of the 141-point pull) is beyond -60,
    // so a top inset of 60 is set inside an animation.
    recorder->onEndDragging = [](ScrollView &s) {
        if (s.contentOffset().y < -60)
            View::animate(0.18, [&] { s.setContentInset({60, 0, 0, 0}); });
    };
    app.dragAndRest({150, 20}, {150, 161});
    EXPECT_FLOAT_EQ(y(), -70.5f);
    // The bounce then ends at -60, the top of the inset range, instead of at 0.
    app.advance(1);
    EXPECT_FLOAT_EQ(y(), -60);

    // Resetting the inset of resting content brings the offset back within the limits, moving on
    // screen inside an animation block.
    View::animate(0.36, 0, Curve::EaseOut, [&] { scroll->setContentInset({}); });
    EXPECT_FLOAT_EQ(y(), 0);
    app.advance(0.1);
    // The model offset is already 0, while the presentation bounds, 0.1 s into the 0.36 s
    // animation, still lie between -60 and 0.
    float shown = Animator::shared().presentation(*scroll).bounds.y();
    EXPECT_LT(shown, 0);
    EXPECT_GT(shown, -60);
}

// The owner's data can come while the content still springs back to the strip: the bounce then
// ends within the limits of the inset set meanwhile, not where the strip was.
TEST_F(ScrollViewTest, AnInsetResetDuringTheBounceMovesItsEnd) {
    recorder->onEndDragging = [](ScrollView &s) {
        if (s.contentOffset().y < -60)
            View::animate(0.18, [&] { s.setContentInset({60, 0, 0, 0}); });
    };
    app.dragAndRest({150, 20}, {150, 161});
    ASSERT_LT(y(), -60);
    // The inset is cleared while the offset is still past -60, before the bounce has ended; a
    // second later the bounce has ended at 0.
    View::animate(0.36, 0, Curve::EaseOut, [&] { scroll->setContentInset({}); });
    app.advance(1);
    EXPECT_FLOAT_EQ(y(), 0);
}

TEST_F(ScrollViewTest, ContentSizeObserversHearChangesOnly) {
    std::vector<gfx::Size> seen;
    scroll->onContentSizeChange([&](gfx::Size s) { seen.push_back(s); });
    // Setting the size the view already holds is not reported; only the change to 1200 is.
    scroll->setContentSize({300, 1000});
    scroll->setContentSize({300, 1200});
    EXPECT_EQ(seen, (std::vector<gfx::Size>{{300, 1200}}));
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeast) {
    // The view shows 200 points. A rect at 500–550 is brought in by aligning its bottom: 550 - 200
    // = 350. A rect at 400–450 already lies within 350–550, so nothing moves. A rect at 100–150
    // lies above, so its top is aligned, giving 100. A rect reaching 1040 is clamped to the last
    // offset, 800.
    scroll->scrollRectToVisible({0, 500, 300, 50}, false);
    EXPECT_FLOAT_EQ(y(), 350);
    scroll->scrollRectToVisible({0, 400, 300, 50}, false);
    EXPECT_FLOAT_EQ(y(), 350);
    scroll->scrollRectToVisible({0, 100, 300, 50}, false);
    EXPECT_FLOAT_EQ(y(), 100);
    scroll->scrollRectToVisible({0, 990, 300, 50}, false);
    EXPECT_FLOAT_EQ(y(), 800);
}

// A sideways strip of elements 80, 100 and 60 wide whose owner snaps the nearest element under the
// selection point (x 60) whenever the strip comes to rest, and reports it as the selection.
struct SnappingStrip : ScrollViewDelegate {
    // The three element centres: 40, 80 + 50 = 130, and 180 + 30 = 210.
    const std::vector<float> centres{40, 130, 210};
    std::vector<int> selections;

    // Picks the element whose centre is closest to the content point under x 60. On a tie the
    // earlier index stays, since only a strictly smaller distance replaces best.
    int nearest(ScrollView &s) const {
        float centre = s.contentOffset().x + 60;
        int best = 0;
        for (int i = 0; i < int(centres.size()); ++i)
            if (std::abs(centres[size_t(i)] - centre) < std::abs(centres[size_t(best)] - centre))
                best = i;
        return best;
    }
    // Animates the chosen centre to x 60, which means offsets of -20, 70 or 150, and records the
    // selection. An animated move ends in didEndScrollingAnimation, which this delegate does not
    // handle, so a snap never triggers another snap.
    void snap(ScrollView &s) {
        int i = nearest(s);
        s.setContentOffset({centres[size_t(i)] - 60, 0}, true);
        selections.push_back(i);
    }
    // A release with momentum, or one past an edge, is left to didEndDecelerating, so each rest
    // snaps once.
    base::Opt<void> didEndDragging(ScrollView &s, bool decelerate) override {
        if (!decelerate)
            snap(s);
        return {};
    }
    base::Opt<void> didEndDecelerating(ScrollView &s) override {
        snap(s);
        return {};
    }
};

TEST(SnappingStripTest, SnapsOncePerRest) {
    host::TestApp app;
    auto strip = make<ScrollView>(gfx::Rect{0, 0, 300, 30});
    auto owner = make<SnappingStrip>();
    strip->delegate = owner;
    // Below NormalRate, so a throw carries only a few points past its release.
    strip->decelerationRate = 0.1f;
    strip->alwaysBounceHorizontal = true;
    strip->setContentSize({240, 30});
    // Insets of 20 on the left and 210 on the right allow offsets from -20 to 240 + 210 - 300 =
    // 150, which are exactly the snap positions of the first and last elements.
    strip->setContentInset({0, 20, 0, 210});
    app.window().addSubview(strip);

    // Without momentum: at once.
    app.dragAndRest({200, 15}, {120, 15});
    // The 80-point drag leaves the selection point nearest the centre 130, so element 1 is chosen
    // at once and animates to offset 70.
    EXPECT_EQ(owner->selections, (std::vector<int>{1}));
    app.advance(1);
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 70);

    // With momentum: only when the deceleration ends.
    app.fling({200, 15}, {140, 15});
    // From 70 the throw moves 60 more. Nothing is selected until it rests; then element 2 snaps to
    // 150.
    EXPECT_EQ(owner->selections.size(), 1u);
    app.advance(1);
    EXPECT_EQ(owner->selections, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 150);

    // Far past either end, the bounce comes back to the end element.
    app.dragAndRest({100, 15}, {290, 15});
    app.advance(1);
    EXPECT_EQ(owner->selections.back(), 0);
    EXPECT_FLOAT_EQ(strip->contentOffset().x, -20);
    app.dragAndRest({290, 15}, {10, 15});
    app.advance(1);
    EXPECT_EQ(owner->selections.back(), 2);
    // Each of the four rests (one drag, one throw and two bounces) produced exactly one selection.
    EXPECT_EQ(owner->selections.size(), 4u);
}

} // namespace
} // namespace ui
