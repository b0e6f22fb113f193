/*
 * Implements the animation blocks and layer transitions declared in Animator.h. begin pushes a
 * Group onto open_, the setters configure the innermost one, and commit pops it and schedules
 * finish on the main run loop. While a block is open, each model change a view reports through
 * modelChanged becomes one Change per altered property, starting from the value then on screen.
 * presentation recomputes what a view shows from those Changes at the current time. Transitions
 * hold a snapshot of the old content and draw it against fresh snapshots of the new until their
 * run-loop timer ends them.
 */
#include "ui/Animator.h"

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "ui/Compositor.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <limits>
#include <optional>

namespace ui {

// One begin/commit block. Its Changes share it by pointer, so finish and modelChanged can find
// them by comparing that pointer.
struct Animator::Group {
    std::string name;
    base::Ref<base::Object> context;
    // Used when setDuration is never called inside the block.
    double duration = 0.2;
    double delay = 0;
    Curve curve = Curve::EaseInOut;
    // 0 means no cap; any running change of such a group makes frameInterval answer 0.
    double framesPerSecond = 0;
    std::function<void(const std::string &, bool)> didStop;
    std::function<void(bool)> completion;
    bool interrupted = false;
};

// One property of one view moving from the value on screen to the model's.
struct Animator::Change {
    enum Property { Center, Bounds, Transform, Alpha, Background };
    base::Ref<View> view; // kept alive while it moves, as the platform keeps its layers
    Property property;
    // The whole look shown when the change began; only the field named by `property` is read.
    Look from;
    // `start` already includes the group's delay; before it the progress stays 0.
    double start, duration;
    Curve curve;
    std::shared_ptr<Group> group;
};

// One transition in progress; `before` is the snapshot taken in addTransition, before the caller
// changes the content.
struct Animator::Running {
    base::Ref<View> view;
    base::Ref<Transition> transition;
    std::string key;
    gfx::Surface before;
    // The new content as last drawn, and the change count it was drawn at: redrawn only when a
    // view has changed since, not on every frame of the transition.
    gfx::Surface after;
    std::optional<uint64_t> afterChanges;
    double start;
};

namespace {

// Linear interpolation: mix(0, 10, 0.5) is 5, t = 0 gives a and t = 1 gives b.
float mix(float a, float b, double t) {
    return float(a + (b - a) * t);
}

gfx::Point mix(gfx::Point a, gfx::Point b, double t) {
    return {mix(a.x, b.x, t), mix(a.y, b.y, t)};
}

// The y of a cubic Bézier easing curve (from (0, 0) to (1, 1)) at x.
double bezier(double x1, double y1, double x2, double y2, double x) {
    // One coordinate of the cubic whose end values are 0 and 1 and whose control values are p1 and
    // p2, at parameter s.
    auto at = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1, s = x;
    // Bisects for the parameter s whose x equals the asked x; 40 halvings leave an interval of
    // about 2^-40.
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        (at(x1, x2, s) < x ? lo : hi) = s;
    }
    return at(y1, y2, s);
}

} // namespace

Transition::Type Transition::typeNamed(std::string_view name) {
    if (name == "push")
        return Type::Push;
    if (name == "moveIn")
        return Type::MoveIn;
    if (name == "reveal")
        return Type::Reveal;
    if (name == "oglFlip")
        return Type::Flip;
    if (name == "cube")
        return Type::Cube;
    return Type::Fade;
}

// Any other name, including "fromLeft" or an empty one, gives Left.
Transition::From Transition::subtypeNamed(std::string_view name) {
    if (name == "fromRight")
        return From::Right;
    if (name == "fromTop")
        return From::Top;
    if (name == "fromBottom")
        return From::Bottom;
    return From::Left;
}

Animator::Animator() = default;

Animator &Animator::shared() {
    // Created on first use and shared by every View through the static wrappers below.
    static Animator animator;
    return animator;
}

double Animator::now() const {
    // A monotonic clock, so a change of wall time does not jump running animations.
    return base::Clock::current().monotonic();
}

double Animator::ease(Curve curve, double t) {
    // Out-of-range times give the ends: ease(Linear, 1.5) is 1. The EaseInOut curve is symmetric,
    // so ease(EaseInOut, 0.5) is 0.5.
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case Curve::EaseInOut:
        return bezier(0.42, 0, 0.58, 1, t);
    case Curve::EaseIn:
        return bezier(0.42, 0, 1, 1, t);
    case Curve::EaseOut:
        return bezier(0, 0, 0.58, 1, t);
    case Curve::Linear:
        break;
    }
    return t;
}

gfx::Transform Animator::blend(const gfx::Transform &a, const gfx::Transform &b, double k) {
    // Split each into scale, rotation and translation, and move each part on its own.
    struct Parts {
        float sx, sy, angle, tx, ty;
    };
    auto split = [](const gfx::Transform &t) {
        // The x scale is the length of the first column, and the y scale is the determinant over
        // it, so a mirror shows as a negative sy. When sx is 0 the length of the second column is
        // used instead.
        float sx = std::hypot(t.a, t.b);
        float sy = sx > 0 ? (t.a * t.d - t.b * t.c) / sx : std::hypot(t.c, t.d);
        return Parts{sx, sy, std::atan2(t.b, t.a), t.tx, t.ty};
    };
    Parts p = split(a), q = split(b);
    // The angle moves linearly: a turn from 0 to π/2 passes through π/4 at k = 0.5, instead of
    // shrinking through a squashed matrix.
    float angle = mix(p.angle, q.angle, k);
    float sx = mix(p.sx, q.sx, k), sy = mix(p.sy, q.sy, k);
    return gfx::Transform::scale(sx, sy)
        .concat(gfx::Transform::rotation(angle))
        .concat(gfx::Transform::translation(mix(p.tx, q.tx, k), mix(p.ty, q.ty, k)));
}

void Animator::begin(std::string name, base::Ref<base::Object> context) {
    // Blocks nest: each begin pushes a group, and the setters and commit act on the innermost one.
    auto group = std::make_shared<Group>();
    group->name = std::move(name);
    group->context = std::move(context);
    open_.push_back(std::move(group));
}

void Animator::setDuration(double seconds) {
    // Does nothing outside a block. Negative values clamp to 0.
    if (!open_.empty())
        open_.back()->duration = std::max(0.0, seconds);
}

void Animator::setDelay(double seconds) {
    if (!open_.empty())
        open_.back()->delay = std::max(0.0, seconds);
}

void Animator::setCurve(Curve curve) {
    if (!open_.empty())
        open_.back()->curve = curve;
}

void Animator::setFramesPerSecond(double frames) {
    if (!open_.empty())
        open_.back()->framesPerSecond = std::max(0.0, frames);
}

void Animator::setDidStop(std::function<void(const std::string &, bool)> callback) {
    if (!open_.empty())
        open_.back()->didStop = std::move(callback);
}

void Animator::setCompletion(std::function<void(bool)> completion) {
    if (!open_.empty())
        open_.back()->completion = std::move(completion);
}

void Animator::commit() {
    if (open_.empty())
        return;
    // The lambda's copy of the group keeps it alive until finish runs. Changes recorded later by a
    // still-open outer block belong to that outer group, not to this one.
    std::shared_ptr<Group> group = open_.back();
    open_.pop_back();
    base::RunLoop::main().performAfter(
        group->delay + group->duration,
        base::Action("animationDidStop", [this, group](base::Object *) { finish(group); }));
}

void Animator::finish(const std::shared_ptr<Group> &group) {
    // The last frame shows where things came to rest.
    compositor::setNeedsFrame();
    // Removes the group's changes from every view even if their time has not run out. A view whose
    // list empties is dropped, so changes_ holds only views with changes.
    for (auto it = changes_.begin(); it != changes_.end();) {
        std::erase_if(it->second, [&](const Change &c) { return c.group == group; });
        it = it->second.empty() ? changes_.erase(it) : std::next(it);
    }
    // False when a later block replaced any of this group's properties on some view.
    bool finished = !group->interrupted;
    // didStop runs before the completion.
    if (group->didStop)
        group->didStop(group->name, finished);
    if (group->completion)
        group->completion(finished);
}

void Animator::modelChanged(View &view, const Look &before) {
    const Look &after = view.model();
    std::vector<Change::Property> properties;
    if (before.center != after.center)
        properties.push_back(Change::Center);
    if (before.bounds != after.bounds)
        properties.push_back(Change::Bounds);
    if (before.transform != after.transform)
        properties.push_back(Change::Transform);
    if (before.alpha != after.alpha)
        properties.push_back(Change::Alpha);
    if (!gfx::Color::same(before.background, after.background))
        properties.push_back(Change::Background);
    // Outside a block, a view with no running changes needs nothing. One with running changes
    // falls through: the changes of the altered properties are removed below, so those properties
    // jump to the new value.
    auto found = changes_.find(&view);
    if (open_.empty() && found == changes_.end())
        return;
    // What shows now, before any running change of these properties is replaced.
    Look shown = presentationOver(view, before);
    // operator[] may create the entry; it is erased at the end if it stays empty.
    std::vector<Change> &list = changes_[&view];
    const std::shared_ptr<Group> current = open_.empty() ? nullptr : open_.back();
    for (auto property : properties)
        std::erase_if(list, [&](const Change &c) {
            if (c.property != property)
                return false;
            // A block that changes a property twice does not interrupt itself.
            if (c.group != current)
                c.group->interrupted = true;
            return true;
        });
    if (current) {
        const auto &group = current;
        // Delay counts from now, not from commit.
        double start = now() + group->delay;
        for (auto property : properties)
            list.push_back({view.self<View>(), property, shown, start, group->duration, group->curve, group});
    }
    if (list.empty())
        changes_.erase(&view);
}

Look Animator::presentation(const View &view) const {
    return presentationOver(view, view.model());
}

// Applies the view's changes in list order, each blending its own property from its `from` value
// to the value in `look`.
Look Animator::presentationOver(const View &view, Look look) const {
    auto found = changes_.find(&view);
    if (found == changes_.end())
        return look;
    const double t = now();
    for (const Change &c : found->second) {
        // A change whose time is over leaves the model value, even before finish removes it.
        if (t >= c.start + c.duration)
            continue;
        // Example: start 1.0, duration 0.2, t 1.1 gives linear 0.5, and EaseInOut gives 0.5, so
        // the centre shows half way. During the delay k is 0 and the old value shows.
        double k = t <= c.start ? 0 : ease(c.curve, (t - c.start) / c.duration);
        switch (c.property) {
        case Change::Center:
            look.center = mix(c.from.center, look.center, k);
            break;
        case Change::Bounds:
            // Origin and size are mixed separately.
            look.bounds = {mix(c.from.bounds.o, look.bounds.o, k),
                           {mix(c.from.bounds.width(), look.bounds.width(), k),
                            mix(c.from.bounds.height(), look.bounds.height(), k)}};
            break;
        case Change::Transform:
            look.transform = blend(c.from.transform, look.transform, k);
            break;
        case Change::Alpha:
            look.alpha = mix(c.from.alpha, look.alpha, k);
            break;
        case Change::Background: {
            // A missing background mixes as clear.
            auto from = c.from.background ? c.from.background : gfx::Color::clear();
            auto to = look.background ? look.background : gfx::Color::clear();
            // Pattern colours cannot be mixed channel by channel, so the model's background shows
            // at once.
            if (from->patternImage() || to->patternImage())
                break;
            look.background = gfx::Color::rgba(mix(from->r(), to->r(), k), mix(from->g(), to->g(), k),
                                               mix(from->b(), to->b(), k), mix(from->a(), to->a(), k));
            break;
        }
        }
    }
    return look;
}

bool Animator::busy() const {
    return animatingViews() || !transitions_.empty();
}

bool Animator::animatingViews() const {
    // Changes whose time is over but that finish has not yet removed do not count.
    const double t = now();
    for (const auto &[view, list] : changes_)
        for (const Change &c : list)
            if (t < c.start + c.duration)
                return true;
    return false;
}

double Animator::frameInterval() const {
    // Starts at infinity; each running change or transition can only shorten it.
    double interval = std::numeric_limits<double>::infinity();
    const double at = now();
    for (const auto &[view, list] : changes_)
        for (const Change &c : list)
            if (at < c.start + c.duration) {
                // A running block change without a rate forces drawing every frame.
                if (c.group->framesPerSecond <= 0)
                    return 0;
                interval = std::min(interval, 1 / c.group->framesPerSecond);
            }
    for (const auto &r : transitions_) {
        const Transition &t = *r->transition;
        gfx::Size size = presentation(*r->view).bounds.s;
        bool across = t.subtype == Transition::From::Left || t.subtype == Transition::From::Right;
        float travel = across ? size.w : size.h;
        double asked = t.framesPerSecond > 0 ? 1 / t.framesPerSecond : 0;
        // Eased, fading or zero-size transitions keep only their asked rate, which is 0 when none
        // was asked. A linear move uses the time per pixel, 0.25 s over 320 px giving about
        // 0.00078 s, unless a slower asked rate such as 1/30 s is larger.
        if (t.timing != Curve::Linear || t.type == Transition::Type::Fade || travel <= 0)
            interval = std::min(interval, asked);
        else
            interval = std::min(interval, std::max(asked, t.duration / travel));
        if (interval == 0)
            return 0;
    }
    // Nothing moving leaves infinity, which is answered as 0.
    return std::isinf(interval) ? 0 : interval;
}

void Animator::addTransition(View &view, base::Ref<Transition> transition, std::string key) {
    if (!transition)
        return;
    // An empty key matches every transition of the view, so adding one with an empty key ends all
    // of the view's running transitions, each reported as unfinished.
    removeTransition(view, key);
    auto running = std::make_shared<Running>();
    running->view = view.self<View>();
    running->before = compositor::snapshot(view);
    running->transition = std::move(transition);
    running->key = std::move(key);
    running->start = now();
    transitions_.push_back(running);
    compositor::setNeedsFrame();
    // Weak so that a transition already removed is not kept alive by its timer; endTransition also
    // ignores one no longer listed.
    std::weak_ptr<Running> weak = running;
    base::RunLoop::main().performAfter(running->transition->duration,
                                       base::Action("animationDidStop", [this, weak](base::Object *) {
                                           if (auto r = weak.lock())
                                               endTransition(r, true);
                                       }));
}

void Animator::endTransition(const std::shared_ptr<Running> &running, bool finished) {
    // A second end is a no-op, so the delegate hears of each transition once.
    auto it = std::find(transitions_.begin(), transitions_.end(), running);
    if (it == transitions_.end())
        return;
    transitions_.erase(it);
    compositor::setNeedsFrame();
    // The delegate is told after removal, so it may add a new transition for the view.
    if (auto d = running->transition->delegate.lock())
        d->animationDidStop(*running->transition, finished);
}

void Animator::removeTransition(const View &view, std::string_view key) {
    // Iterates a copy because endTransition erases from transitions_ and delegates may change the
    // list.
    for (auto &r : std::vector(transitions_))
        if (r->view.get() == &view && (key.empty() || r->key == key))
            endTransition(r, false);
}

Transition *Animator::transition(const View &view, std::string_view key) const {
    // With an empty key, the first transition of the view is answered.
    for (auto &r : transitions_)
        if (r->view.get() == &view && (key.empty() || r->key == key))
            return r->transition.get();
    return nullptr;
}

bool Animator::drawTransition(View &view, gfx::Context &c) {
    // Only the first running transition of the view is drawn.
    auto it = std::find_if(transitions_.begin(), transitions_.end(),
                           [&](auto &r) { return r->view.get() == &view; });
    if (it == transitions_.end())
        return false;
    std::shared_ptr<Running> running = *it;
    const Transition &tr = *running->transition;
    // A zero duration shows the new content straight away.
    double linear = tr.duration > 0 ? (now() - running->start) / tr.duration : 1;
    double p = ease(tr.timing, linear);
    // The new content is snapshotted again when none is cached, when the compositor gives no
    // change count, or when the count has moved.
    if (std::optional<uint64_t> changes = compositor::changeCount();
        !running->after || !changes || running->afterChanges != changes) {
        running->after = compositor::snapshot(view);
        running->afterChanges = compositor::changeCount();
    }
    const gfx::Surface &after = running->after;
    gfx::Rect b = presentation(view).bounds;
    float w = b.width(), h = b.height();
    cairo_t *cr = c.cairo();
    auto paint = [&](const gfx::Surface &s, float dx, float dy, float sx, float sy, double alpha) {
        // Empty surfaces and zero or negative scales draw nothing.
        if (!s || sx <= 0 || sy <= 0)
            return;
        c.save();
        c.translate(b.x() + dx, b.y() + dy);
        c.scale(sx, sy);
        c.drawSurface(s, {0, 0}, alpha);
        c.restore();
    };
    // The unit direction the new content moves in.
    float ux = 0, uy = 0;
    // From::Left gives ux = 1: the new content enters at the left edge and moves right.
    switch (tr.subtype) {
    case Transition::From::Left:
        ux = 1;
        break;
    case Transition::From::Right:
        ux = -1;
        break;
    case Transition::From::Top:
        uy = 1;
        break;
    case Transition::From::Bottom:
        uy = -1;
        break;
    }
    float q = float(1 - p);
    c.save();
    // Keeps the offset pictures from spilling outside the view's bounds.
    c.clipToRect(b);
    switch (tr.type) {
    case Transition::Type::Fade:
        // Adding the two weighted pictures gives a true cross-dissolve.
        cairo_push_group(cr);
        // The group confines the ADD operator to the two pictures; popping it paints the sum with
        // the normal operator. At p = 0.25 the weights are 0.75 and 0.25.
        paint(running->before, 0, 0, 1, 1, 1 - p);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        paint(after, 0, 0, 1, 1, p);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        break;
    case Transition::Type::Push:
        // Example From::Left, w = 320, p = 0.25: the old picture sits at +80 and the new one at
        // -240, reaching 0 at p = 1.
        paint(running->before, ux * w * float(p), uy * h * float(p), 1, 1, 1);
        paint(after, -ux * w * q, -uy * h * q, 1, 1, 1);
        break;
    case Transition::Type::MoveIn:
        // The old content stays still while the new slides over it.
        paint(running->before, 0, 0, 1, 1, 1);
        paint(after, -ux * w * q, -uy * h * q, 1, 1, 1);
        break;
    case Transition::Type::Reveal:
        // The new content lies underneath while the old slides off it.
        paint(after, 0, 0, 1, 1, 1);
        paint(running->before, ux * w * float(p), uy * h * float(p), 1, 1, 1);
        break;
    case Transition::Type::Flip: {
        // One face folds to an edge-on line about the centre, then the other unfolds.
        bool vertical = uy != 0;
        bool first = p < 0.5;
        // k goes from 1 to 0 over the first half and back to 1 over the second; p = 0.25 gives k =
        // 0.5.
        float k = float(first ? 1 - 2 * p : 2 * p - 1);
        const gfx::Surface &face = first ? running->before : after;
        float sx = vertical ? 1 : k, sy = vertical ? k : 1;
        // The offset keeps the narrowed face centred in the bounds.
        paint(face, w * (1 - sx) / 2, h * (1 - sy) / 2, sx, sy, 1);
        // The shade is strongest, alpha 0.3, when the face is edge-on (k = 0), and gone when flat.
        c.setFill(*gfx::Color::white(0, 0.3f * (1 - k)));
        c.fillRect({b.x() + w * (1 - sx) / 2, b.y() + h * (1 - sy) / 2, w * sx, h * sy});
        break;
    }
    case Transition::Type::Cube: {
        // Two sides of a box turning: the new side grows from the edge it comes from.
        float pf = float(p);
        if (ux != 0) {
            // The two widths always sum to w. Example From::Left, w = 320, p = 0.25: the new side
            // is 80 wide at x 0, and the old is 240 wide at x 80, scaled to 0.75.
            float newW = w * pf, oldW = w - newW;
            float newX = ux < 0 ? oldW : 0, oldX = ux < 0 ? 0 : newW;
            paint(running->before, oldX, 0, oldW / w, 1, 1);
            paint(after, newX, 0, newW / w, 1, 1);
        } else {
            float newH = h * pf, oldH = h - newH;
            float newY = uy < 0 ? oldH : 0, oldY = uy < 0 ? 0 : newH;
            paint(running->before, 0, oldY, 1, oldH / h, 1);
            paint(after, 0, newY, 1, newH / h, 1);
        }
        break;
    }
    }
    c.restore();
    return true;
}

// The view's static side of the animation blocks.

void View::beginAnimations(std::string name, base::Ref<base::Object> context) {
    // The static block API forwards to the shared animator, so every view shares one stack of open
    // blocks.
    Animator::shared().begin(std::move(name), std::move(context));
}
void View::setAnimationDuration(double seconds) {
    Animator::shared().setDuration(seconds);
}
void View::setAnimationDelay(double seconds) {
    Animator::shared().setDelay(seconds);
}
void View::setAnimationCurve(Curve curve) {
    Animator::shared().setCurve(curve);
}
void View::setAnimationFramesPerSecond(double frames) {
    Animator::shared().setFramesPerSecond(frames);
}
void View::setAnimationDidStop(std::function<void(const std::string &, bool)> callback) {
    Animator::shared().setDidStop(std::move(callback));
}
void View::commitAnimations() {
    Animator::shared().commit();
}

void View::animate(double duration, double delay, Curve curve, const std::function<void()> &changes,
                   std::function<void(bool)> completion) {
    Animator &a = Animator::shared();
    // An unnamed block with no context; only the completion is set, not didStop.
    a.begin({}, nullptr);
    a.setDuration(duration);
    a.setDelay(delay);
    a.setCurve(curve);
    a.setCompletion(std::move(completion));
    // With no changes the block still commits, and the completion runs with true after delay +
    // duration.
    if (changes)
        changes();
    a.commit();
}

void View::animate(double duration, const std::function<void()> &changes,
                   std::function<void(bool)> completion) {
    animate(duration, 0, Curve::EaseInOut, changes, std::move(completion));
}

} // namespace ui
