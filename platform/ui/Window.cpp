/*
 * Turns raw touch input into gesture-recogniser and view callbacks, sends unclaimed arrow keys to
 * paging scroll views, swaps the root controller, checks rotation, and draws frames. Two extra
 * layers, for alerts and popovers, get the window as their superview without being among its
 * subviews. Hit testing and drawing handle them separately, with the alert layer on top. touchDown
 * tracks a touch and collects recognisers from the hit view and its ancestors. dispatch then sends
 * each phase to recognisers first and views second, until Ended or Cancelled erases the touch.
 * Recognisers settle conflicts through mayBegin and recognized by looking at which touches they
 * share. Frames run prepareFrame, then either a whole draw or a damage-driven refresh that skips
 * the passes while the compositor's change count is unchanged.
 */
#include "ui/Window.h"

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "ui/Application.h"
#include "ui/Compositor.h"
#include "ui/Gesture.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace ui {

namespace {

// A new touch within this many seconds and points of the last lifted touch continues its tap
// count.
constexpr double MultiTapInterval = 0.35;
constexpr float MultiTapDistance = 20;

bool simultaneous(GestureRecognizer &a, GestureRecognizer &b) {
    // Either recogniser's delegate may allow the pair, so both orders are asked. A delegate with
    // no answer counts as refusing.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}})
        if (auto d = x->delegate.lock())
            if (d->simultaneously(*x, *y).valueOr(false))
                return true;
    return false;
}

// The paging scroll view drawn front-most in the subtree that shows in the window and can move
// along the axis, or nullptr.
ScrollView *frontPaging(View &view, const Window &window, bool horizontal) {
    // A hidden or fully transparent view rules out its whole subtree.
    if (view.isHidden() || view.alpha() <= 0)
        return nullptr;
    const auto &subviews = view.subviews();
    // Subviews are searched last first, because the last is drawn in front, and children are
    // searched before the view itself, so a pager nested in another pager wins.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (ScrollView *found = frontPaging(**it, window, horizontal))
            return found;
    auto *scroll = dynamic_cast<ScrollView *>(&view);
    if (!scroll || !scroll->pagingEnabled || !scroll->scrollEnabled ||
        !view.convert(view.bounds(), &window).intersects(window.bounds()))
        return nullptr;
    gfx::Point low = scroll->minimumOffset(), high = scroll->maximumOffset();
    // The view must have room to move along the axis. For example, a horizontal search where the
    // minimum and maximum x offsets are both 0 returns nullptr.
    return (horizontal ? high.x > low.x : high.y > low.y) ? scroll : nullptr;
}

} // namespace

void Window::pressUnclaimedKey(Key key) {
    const bool horizontal = key == Key::Left || key == Key::Right;
    // Only arrow keys act, and none does while an alert shows. The popover layer is searched
    // before the window because it is drawn above it.
    if ((!horizontal && key != Key::Up && key != Key::Down) || !alertLayer_->subviews().empty())
        return;
    ScrollView *pages = frontPaging(*popoverLayer_, *this, horizontal);
    if (!pages)
        pages = frontPaging(*this, *this, horizontal);
    if (pages) {
        // Left and Up turn back one page; Right and Down turn forward.
        const float step = key == Key::Left || key == Key::Up ? -1 : 1;
        pages->turnPage(horizontal ? gfx::Point{step, 0} : gfx::Point{0, step});
    }
}

Window::Window(gfx::Rect frame)
    : View(frame), alertLayer_(base::make<View>(gfx::Rect{{0, 0}, frame.s})),
      popoverLayer_(base::make<View>(gfx::Rect{{0, 0}, frame.s})) {
    // The layers point to the window as superview but stay out of subviews_, so the window's own
    // subview list and View::hitTest never reach them.
    alertLayer_->superview_ = this;
    popoverLayer_->superview_ = this;
}

Window::~Window() {
    // Unlinks the layers, so layers that outlive the window do not point at a destroyed one.
    alertLayer_->superview_ = nullptr;
    popoverLayer_->superview_ = nullptr;
}

void Window::setRootViewController(base::Ref<ViewController> controller) {
    if (controller == root_)
        return;
    base::Ref<ViewController> old = std::move(root_);
    if (old) {
        // The old root goes through its whole disappear sequence, without animation, before the
        // new one starts appearing.
        old->beginAppearance(false, false);
        old->view().removeFromSuperview();
        old->endAppearance(false);
    }
    root_ = std::move(controller);
    if (!root_)
        return;
    const base::Ref<View> &view = root_->viewRef();
    view->setFrame(Screen::main().applicationFrame());
    root_->beginAppearance(true, false);
    // Index 0 puts the root view behind every other subview of the window.
    insertSubview(view, 0);
    root_->endAppearance(false);
}

bool Window::rotate(Orientation orientation) {
    Application &app = Application::shared();
    // The current orientation succeeds without asking anyone. Otherwise a refusal from the root
    // controller leaves the status bar orientation unchanged.
    if (orientation == app.statusBarOrientation())
        return true;
    if (root_ && !root_->rotationAllowed(orientation))
        return false;
    app.setStatusBarOrientation(orientation);
    return true;
}

void Window::makeKeyAndVisible() {
    Application::shared().makeKey(self<Window>());
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

View *Window::hitTest(gfx::Point point, const Event *event) {
    // While an alert shows, it takes every touch: a miss returns the layer itself, so nothing
    // below can be hit. Layers are resized first because the window's bounds may have changed
    // since the last frame.
    if (!alertLayer_->subviews().empty()) {
        alertLayer_->setFrame(bounds());
        View *hit = alertLayer_->hitTest(point, event);
        return hit ? hit : alertLayer_.get();
    }
    if (!popoverLayer_->subviews().empty()) {
        popoverLayer_->setFrame(bounds());
        // A popover claims only touches on its content. A hit on the bare layer falls through to
        // the window's own views.
        if (View *hit = popoverLayer_->hitTest(point, event); hit && hit != popoverLayer_.get())
            return hit;
    }
    return View::hitTest(point, event);
}

double Window::timeOr(std::optional<double> time) {
    // A timestamp from the caller wins; otherwise the monotonic clock is read.
    return time ? *time : base::Clock::current().monotonic();
}

std::vector<base::Ref<Touch>> Window::activeTouches() const {
    std::vector<base::Ref<Touch>> all;
    for (auto &[id, t] : touches_)
        all.push_back(t.touch);
    return all;
}

void Window::touchDown(int id, gfx::Point point, std::optional<double> time) {
    // A second down for an id still being tracked is ignored.
    if (touches_.count(id))
        return;
    double now = timeOr(time);
    auto touch = base::make<Touch>(id, *this, point, now);
    // Last touch lifted at 1.00 with count 1: a down at 1.30 within 20 points gets count 2, and
    // one at 1.40 gets count 1.
    bool again = now - lastTap_.time <= MultiTapInterval &&
                 std::hypot(point.x - lastTap_.point.x, point.y - lastTap_.point.y) <= MultiTapDistance;
    touch->tapCount_ = again ? lastTap_.count + 1 : 1;
    Tracked tracked{touch, true, false, {}};
    if (View *hit = hitTest(point, nullptr)) {
        touch->view_ = hit->weakSelf<View>();
        // If the hit view is not multi-touch and another touch already goes to it, the new touch
        // still reaches recognisers but not the view.
        if (!hit->multipleTouchEnabled)
            for (auto &[other, t] : touches_)
                if (t.toView && t.touch->view() == hit)
                    tracked.toView = false;
        // Recognisers are collected from the hit view up to the root. Finished ones are reset so
        // they can start again, and a delegate may leave a recogniser out (no answer means it is
        // kept).
        for (View *v = hit; v; v = v->superview())
            for (const auto &r : v->gestureRecognizers()) {
                if (!r->enabled)
                    continue;
                if (r->finished())
                    r->reset();
                auto d = r->delegate.lock();
                if (d && !d->shouldReceiveTouch(*r, *touch).valueOr(true))
                    continue;
                tracked.recognizers.push_back(r);
            }
    } else {
        tracked.toView = false;
    }
    double delay = 0;
    // The wait is the longest contentTouchDelay among the hit view's ancestors, not the hit view
    // itself, and it holds the touch only if the touch goes to a view.
    for (View *v = touch->view() ? touch->view()->superview() : nullptr; v; v = v->superview())
        delay = std::max(delay, v->contentTouchDelay());
    tracked.held = tracked.toView && delay > 0;
    touches_[id] = std::move(tracked);
    // Began is dispatched even for a held touch: recognisers see it now, and the view waits.
    dispatch(Touch::Phase::Began, {id}, now);
    // The touch is looked up again because the Began callbacks run outside code.
    if (touches_.count(id) && touches_[id].held)
        base::RunLoop::main().performAfter(
            delay,
            base::Action(weakSelf<Window>(), "releaseTouch",
                         [this, id, weak = base::Weak<Touch>(touch)](base::Object *) {
                             auto it = touches_.find(id);
                             // The timer compares the Touch object, not just the id, so a later
                             // touch that reuses the id is not released by an older wait.
                             if (it != touches_.end() && it->second.touch == weak.lock() && it->second.held)
                                 releaseHeld(id, base::Clock::current().monotonic());
                         }));
}

// Delivers the delayed touchesBegan. The phase is set to Began for the call and then put back, for
// example to Ended when the finger lifted during the wait. A touch cut off from views, or whose
// view is gone, gets nothing.
void Window::releaseHeld(int id, double time) {
    Tracked &t = touches_[id];
    t.held = false;
    base::Ref<View> v = t.touch->view_.lock();
    if (!t.toView || !v)
        return;
    base::Ref<Touch> touch = t.touch;
    Touch::Phase phase = touch->phase_;
    touch->phase_ = Touch::Phase::Began;
    v->touchesBegan({touch.get()}, Event(time, activeTouches()));
    touch->phase_ = phase;
}

void Window::touchMove(int id, gfx::Point point, std::optional<double> time) {
    touchesMove({{id, point}}, time);
}

void Window::touchesMove(const std::vector<std::pair<int, gfx::Point>> &moves, std::optional<double> time) {
    std::vector<int> ids;
    // Unknown ids are skipped. Each moved touch keeps its former point as previous, and all of
    // them go out in one dispatch.
    for (auto &[id, point] : moves) {
        auto it = touches_.find(id);
        if (it == touches_.end())
            continue;
        Touch &t = *it->second.touch;
        t.previous_ = t.point_;
        t.point_ = point;
        ids.push_back(id);
    }
    if (!ids.empty())
        dispatch(Touch::Phase::Moved, ids, timeOr(time));
}

void Window::touchUp(int id, std::optional<double> time) {
    auto it = touches_.find(id);
    if (it == touches_.end())
        return;
    double now = timeOr(time);
    const Touch &t = *it->second.touch;
    // Recorded for every lift, so the next touchDown near here soon after counts as another tap.
    lastTap_ = {t.point_, now, t.tapCount_};
    dispatch(Touch::Phase::Ended, {id}, now);
}

void Window::touchCancel(int id, std::optional<double> time) {
    if (touches_.count(id))
        dispatch(Touch::Phase::Cancelled, {id}, timeOr(time));
}

void Window::dispatch(Touch::Phase phase, std::vector<int> ids, double time) {
    std::vector<base::Ref<Touch>> changed;
    for (int id : ids) {
        // Every id passed in must be tracked: operator[] would otherwise insert an empty entry
        // with no touch.
        Touch &t = *touches_[id].touch;
        t.phase_ = phase;
        t.timestamp_ = time;
        changed.push_back(touches_[id].touch);
    }
    Event event(time, activeTouches());

    // Recognisers first, each with its own touches among those that changed.
    std::vector<base::Ref<GestureRecognizer>> order;
    // Each recogniser appears once, in the order the changed touches first name it.
    for (int id : ids)
        for (auto &r : touches_[id].recognizers)
            if (std::find(order.begin(), order.end(), r) == order.end())
                order.push_back(r);
    for (auto &r : order) {
        TouchSet mine;
        // Each recogniser gets only the touches it was collected for. One that no longer has a
        // view gets nothing.
        for (int id : ids)
            if (auto it = touches_.find(id); it != touches_.end()) {
                auto &rs = it->second.recognizers;
                if (std::find(rs.begin(), rs.end(), r) != rs.end())
                    mine.push_back(it->second.touch.get());
            }
        if (!mine.empty() && r->view())
            r->handle(phase, mine, event);
    }

    // Then the views, grouped by the view each touch belongs to.
    std::vector<std::pair<base::Ref<View>, TouchSet>> byView;
    for (int id : ids) {
        auto it = touches_.find(id);
        // Touches a recogniser cut off from views are skipped here, though recognisers still got
        // them.
        if (it == touches_.end() || !it->second.toView)
            continue;
        if (it->second.held) {
            // A finger that lifts before the wait is over still makes a tap.
            if (phase != Touch::Phase::Ended)
                continue;
            // releaseHeld delivers touchesBegan first, so the view then gets an ended touch it has
            // seen begin.
            releaseHeld(id, time);
        }
        base::Ref<View> v = it->second.touch->view_.lock();
        if (!v)
            continue;
        // Touches are grouped by view, so a view with several changed touches gets one call
        // holding all of them.
        auto group = std::find_if(byView.begin(), byView.end(), [&](auto &g) { return g.first == v; });
        if (group == byView.end())
            byView.push_back({v, {it->second.touch.get()}});
        else
            group->second.push_back(it->second.touch.get());
    }
    for (auto &[view, set] : byView) {
        switch (phase) {
        case Touch::Phase::Began:
            view->touchesBegan(set, event);
            break;
        case Touch::Phase::Moved:
        case Touch::Phase::Stationary:
            view->touchesMoved(set, event);
            break;
        case Touch::Phase::Ended:
            view->touchesEnded(set, event);
            break;
        case Touch::Phase::Cancelled:
            view->touchesCancelled(set, event);
            break;
        }
    }
    // Erased only after every callback, so recognisers and views can still look the touches up.
    if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled)
        for (int id : ids)
            touches_.erase(id);
}

bool Window::shareTouches(const GestureRecognizer &a, const GestureRecognizer &b) const {
    // True when some tracked touch lists both recognisers.
    for (auto &[id, t] : touches_) {
        bool hasA = false, hasB = false;
        for (auto &r : t.recognizers)
            hasA |= r.get() == &a, hasB |= r.get() == &b;
        if (hasA && hasB)
            return true;
    }
    return false;
}

bool Window::mayBegin(GestureRecognizer &recognizer) {
    // A recogniser may not begin while another one sharing a touch is in Began or Changed, unless
    // either delegate allows both.
    for (auto &[id, t] : touches_)
        for (auto &other : t.recognizers) {
            if (other.get() == &recognizer)
                continue;
            bool running = other->state() == GestureState::Began || other->state() == GestureState::Changed;
            if (running && shareTouches(recognizer, *other) && !simultaneous(recognizer, *other))
                return false;
        }
    return true;
}

void Window::recognized(GestureRecognizer &recognizer) {
    // Competing recognisers of the same touches give up.
    std::vector<base::Ref<GestureRecognizer>> rivals;
    // Rivals are recognisers still Possible that share a touch. Each is collected once, and fails
    // unless either delegate allows simultaneity.
    for (auto &[id, t] : touches_)
        for (auto &other : t.recognizers)
            if (other.get() != &recognizer && other->state() == GestureState::Possible &&
                shareTouches(recognizer, *other) &&
                std::find(rivals.begin(), rivals.end(), other) == rivals.end())
                rivals.push_back(other);
    for (auto &r : rivals)
        if (!simultaneous(recognizer, *r))
            r->fail();
    if (recognizer.cancelsTouchesInView)
        cancelInViews(recognizer);
}

void Window::cancelInViews(GestureRecognizer &recognizer) {
    double now = base::Clock::current().monotonic();
    // Each touch of the recogniser stops going to its view. A held touch, whose began the view
    // never got, is only cut off. Others get touchesCancelled with the phase set to Cancelled for
    // the call and then put back.
    for (auto &[id, t] : touches_) {
        if (!t.toView)
            continue;
        auto &rs = t.recognizers;
        if (std::find_if(rs.begin(), rs.end(), [&](auto &r) { return r.get() == &recognizer; }) == rs.end())
            continue;
        t.toView = false;
        if (t.held)
            continue;
        if (base::Ref<View> v = t.touch->view_.lock()) {
            Touch::Phase phase = t.touch->phase_;
            t.touch->phase_ = Touch::Phase::Cancelled;
            v->touchesCancelled({t.touch.get()}, Event(now, activeTouches()));
            t.touch->phase_ = phase;
        }
    }
}

void Window::prepareFrame() {
    // The layers are resized to the window each frame, then the window and both layers are
    // prepared in drawing order.
    alertLayer_->setFrame(bounds());
    popoverLayer_->setFrame(bounds());
    compositor::prepare(*this);
    compositor::prepare(*popoverLayer_);
    compositor::prepare(*alertLayer_);
}

gfx::Surface Window::render() {
    gfx::Rect b = bounds();
    int w = int(std::ceil(b.width())), h = int(std::ceil(b.height()));
    // A surface a failed drawing left in error would ignore every frame after.
    if (!frame_ || cairo_surface_status(frame_.cairo()) != CAIRO_STATUS_SUCCESS || frame_.width() != w ||
        frame_.height() != h)
        frame_ = gfx::Surface(w, h);
    if (!frame_)
        return {};
    // Whatever was told or not: a layer's look can be set without telling anyone.
    refresh(frame_, false);
    // The caller gets a copy, so later frames drawn into frame_ do not change an image already
    // handed out.
    return frame_.copy();
}

void Window::renderInto(const gfx::Surface &target) {
    prepareFrame();
    gfx::Context context(target);
    gfx::Rect all{0, 0, float(target.width()), float(target.height())};
    // The alert layer is drawn only while it has content.
    bool dimmed = !alertLayer_->subviews().empty();
    // Draws the whole target without the damage tracker, so the tracker's record is not updated by
    // this call.
    compositor::drawWhole(*this, *popoverLayer_, dimmed ? alertLayer_.get() : nullptr, all, context);
    compositor::frameDrawn();
}

gfx::Region Window::update(const gfx::Surface &target) {
    return refresh(target, true);
}

gfx::Region Window::refresh(const gfx::Surface &target, bool whenTold) {
    // When told, nothing is drawn if the target is the one drawn last and the compositor asks for
    // no frame.
    if (whenTold && target.cairo() == lastTarget_.cairo() && !compositor::needsFrame())
        return {};
    // The layout and display passes, and the walk that finds the damage, find nothing new unless a
    // view made a change known since they last ran: a frame drawn only because a transition moves
    // skips them.
    const bool changed = !whenTold || !preparedAt_ || preparedAt_ != compositor::changeCount();
    if (changed)
        prepareFrame();
    // The damage record belongs to the previous target's pixels, so a new target resets it and is
    // drawn whole.
    if (target.cairo() != lastTarget_.cairo())
        damage_.reset();
    lastTarget_ = target;
    bool dimmed = !alertLayer_->subviews().empty();
    gfx::Rect area{0, 0, float(target.width()), float(target.height())};
    gfx::Region damage = changed ? damage_.collect(*this, *popoverLayer_, *alertLayer_, dimmed, area)
                                 : damage_.collectTransitions(area);
    // Stored after collecting, so the next refresh runs the passes again only if the change count
    // has moved.
    preparedAt_ = compositor::changeCount();
    bool failed = false;
    if (!damage.isEmpty()) {
        gfx::Context context(target);
        compositor::drawDamaged(*this, *popoverLayer_, dimmed ? alertLayer_.get() : nullptr,
                                damage_.pieces(damage), context);
        // Context status is checked after drawing, because cairo records an error on the context
        // rather than stopping the call.
        failed = cairo_status(context.cairo()) != CAIRO_STATUS_SUCCESS;
    }
    compositor::frameDrawn();
    // A drawing that failed part-way left the rest of the frame undrawn: the next frame draws the
    // whole window, and is asked for now rather than with the next change, which may be long in
    // coming.
    if (failed) {
        damage_.reset();
        compositor::setNeedsFrame();
    }
    return damage;
}

} // namespace ui
