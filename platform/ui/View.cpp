/*
 * Implements the view tree. Each view's geometry and appearance live in a Look (bounds, center,
 * transform, alpha, background); every change schedules a compositor frame and is reported to the
 * shared Animator with the previous Look. The frame is derived from the center and bounds size,
 * and coordinates convert by composing each view's toSuperview transform up to the root of the
 * tree. Drawing is lazy: setNeedsDisplay marks the whole view or a dirty rect, and display redraws
 * into a cached surface, partly when the size has not changed. Attaching and detaching keep
 * superview pointers, layout flags and window notifications in step, and a view that leaves its
 * window drops its content.
 */
#include "ui/View.h"

#include "ui/Animator.h"
#include "ui/Compositor.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace ui {

namespace {

gfx::Transform inverse(const gfx::Transform &t) {
    // Inverts the 2×3 affine transform; a singular one (determinant 0) gives a default-constructed
    // transform. For example, a scale of 2 with translation (10, 0) inverts to a scale of 0.5 with
    // translation (−5, 0).
    float det = t.a * t.d - t.b * t.c;
    if (det == 0)
        return {};
    gfx::Transform r{t.d / det, -t.b / det, -t.c / det, t.a / det, 0, 0};
    r.tx = -(r.a * t.tx + r.c * t.ty);
    r.ty = -(r.b * t.tx + r.d * t.ty);
    return r;
}

// The transform from a view's space to the space of the root of its tree.
gfx::Transform toRoot(const View *v) {
    gfx::Transform t;
    // Composes from the view upward; the root's own toSuperview is never applied, so the root's
    // space is the common reference.
    for (; v && v->superview(); v = v->superview())
        t = t.concat(v->toSuperview());
    return t;
}

// The rect with two opposite corners at a and b.
gfx::Rect spanning(gfx::Point a, gfx::Point b) {
    // Rects are converted through only two opposite corners, which this normalises so width and
    // height are never negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

} // namespace

namespace {
// Each view gets a distinct, increasing serial, starting at 1.
uint64_t nextSerial = 0;
}

View::View(gfx::Rect frame) : layer_(base::make<Layer>()), serial_(++nextSerial) {
    layer_->view_ = this;
    // The bounds origin starts at zero and the center is the frame's midpoint. For example, frame
    // {10, 20, 100, 50} gives center (60, 45).
    look_.bounds = {0, 0, frame.width(), frame.height()};
    look_.center = {frame.midX(), frame.midY()};
}

View::~View() {
    // Clears the back-pointers that recognisers, subviews and the layer hold to this view.
    for (auto &r : recognizers_)
        r->view_ = nullptr;
    for (auto &v : subviews_)
        v->superview_ = nullptr;
    layer_->view_ = nullptr;
}

gfx::Rect View::frame() const {
    const gfx::Rect &b = look_.bounds;
    if (look_.transform.isIdentity())
        return {look_.center.x - b.width() / 2, look_.center.y - b.height() / 2, b.width(), b.height()};
    return toSuperview().apply(b);
}

void View::setFrame(gfx::Rect frame) {
    gfx::Rect old = this->frame();
    Look before = look_;
    look_.center = {frame.midX(), frame.midY()};
    look_.bounds.s = frame.s;
    // The Look is written before the comparison, but reports, subview resizing and layout happen
    // only when the frame really changes.
    if (old == frame)
        return;
    changed(before);
    if (before.bounds.s != frame.s)
        resizeSubviews(before.bounds.s);
    setNeedsLayout();
}

void View::setBounds(gfx::Rect bounds) {
    Look before = look_;
    look_.bounds = bounds;
    // An origin-only change, such as scrolling, is reported but does not trigger layout or
    // autoresizing.
    if (before.bounds == bounds)
        return;
    changed(before);
    if (before.bounds.s != bounds.s) {
        resizeSubviews(before.bounds.s);
        setNeedsLayout();
    }
}

void View::setCenter(gfx::Point center) {
    Look before = look_;
    look_.center = center;
    if (before.center != center)
        changed(before);
}

void View::setTransform(gfx::Transform transform) {
    Look before = look_;
    look_.transform = transform;
    if (before.transform != transform)
        changed(before);
}

void View::setAlpha(float alpha) {
    Look before = look_;
    // Alpha is clamped. For example, 1.5 is stored as 1.
    look_.alpha = std::clamp(alpha, 0.f, 1.f);
    if (before.alpha != look_.alpha)
        changed(before);
}

void View::setBackgroundColor(base::Ref<gfx::Color> color) {
    Look before = look_;
    look_.background = std::move(color);
    // Always reports a change, even for the same colour.
    changed(before);
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    // Hiding schedules a frame but is not reported to the Animator.
    compositor::setNeedsFrame();
}

void View::changed(const Look &before) {
    compositor::setNeedsFrame();
    // Only a size change forces a full redraw; moving, transforming or fading reuses the drawn
    // content.
    if (before.bounds.s != look_.bounds.s)
        setNeedsDisplay();
    Animator::shared().modelChanged(*this, before);
}

void View::resizeSubviews(gfx::Size oldSize) {
    if (!autoresizesSubviews)
        return;
    for (auto &v : subviews_)
        v->autoresize(oldSize, look_.bounds.s);
}

void View::autoresize(gfx::Size oldSize, gfx::Size newSize) {
    unsigned m = autoresizingMask;
    if (m == 0)
        return;
    gfx::Rect f = frame();
    // Share the change among the flexible parts of each axis in proportion to their sizes.
    auto axis = [](float &pos, float &len, float oldOuter, float newOuter, bool flexLow, bool flexLen,
                   bool flexHigh) {
        float delta = newOuter - oldOuter;
        float high = oldOuter - pos - len;
        // The change on an axis is shared by the flexible parts in proportion to their sizes, and
        // an inflexible high margin absorbs the rest. For example, width 300→400 with x=50, w=100,
        // a flexible left margin and flexible width: total 150, so x gains 33.3 and w gains 66.7.
        float total = (flexLow ? pos : 0) + (flexLen ? len : 0) + (flexHigh ? high : 0);
        int flexible = flexLow + flexLen + flexHigh;
        if (flexible == 0)
            return;
        // When every flexible part is zero-sized, they share the change equally.
        auto share = [&](float part) { return total > 0 ? delta * part / total : delta / flexible; };
        float dLow = flexLow ? share(pos) : 0, dLen = flexLen ? share(len) : 0;
        pos += dLow;
        len += dLen;
    };
    float x = f.x(), w = f.width(), y = f.y(), h = f.height();
    axis(x, w, oldSize.w, newSize.w, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin);
    axis(y, h, oldSize.h, newSize.h, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin);
    setFrame({x, y, w, h});
}

View *View::viewWithTag(int wanted) {
    // Depth-first search that checks the view itself before its subviews, in order.
    if (tag == wanted)
        return this;
    for (auto &v : subviews_)
        if (View *found = v->viewWithTag(wanted))
            return found;
    return nullptr;
}

void View::attach(base::Ref<View> view, size_t index) {
    // Null and the view itself are ignored.
    if (!view || view.get() == this)
        return;
    Window *oldWindow = view->window();
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t at = size_t(it - subviews_.begin());
        subviews_.erase(it);
        // When reordering within the same parent, the index is adjusted after the erase. For
        // example, moving A in [A, B, C] to index 3 gives [B, C, A].
        if (index > at)
            --index;
    } else if (view->superview_) {
        view->removeFromSuperview();
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + long(index), view);
    view->superview_ = this;
    view->setNeedsLayout();
    setNeedsLayout();
    view->didMoveToSuperview();
    // Window callbacks run only when the window actually changes.
    if (oldWindow != view->window())
        view->notifyWindow();
}

void View::notifyWindow() {
    // A view that has left every window drops its drawn surface; the copy lets callbacks change
    // the subviews during the walk.
    if (!window())
        discardContent();
    didMoveToWindow();
    for (auto &v : std::vector(subviews_))
        v->notifyWindow();
}

void View::addSubview(base::Ref<View> view) {
    attach(std::move(view), subviews_.size());
}

void View::insertSubview(base::Ref<View> view, size_t index) {
    attach(std::move(view), index);
}

void View::insertSubviewAbove(base::Ref<View> view, const View *above) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto &v) { return v.get() == above; });
    // An unknown sibling puts the view on top; in insertSubviewBelow it goes to the bottom.
    attach(std::move(view), it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(base::Ref<View> view, const View *below) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto &v) { return v.get() == below; });
    attach(std::move(view), it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    View *parent = superview_;
    if (!parent)
        return;
    Window *oldWindow = window();
    // Keep this view alive until it is fully detached.
    base::Ref<View> keep = self<View>();
    auto it = std::find(parent->subviews_.begin(), parent->subviews_.end(), keep);
    if (it != parent->subviews_.end())
        parent->subviews_.erase(it);
    superview_ = nullptr;
    // A detached view cannot stay first responder.
    if (isFirstResponder())
        resignFirstResponder();
    parent->setNeedsLayout();
    didMoveToSuperview();
    if (oldWindow)
        notifyWindow();
}

void View::bringSubviewToFront(const View *view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto &v) { return v.get() == view; });
    // The end of the list is the front: hitTest checks subviews from the end.
    if (it != subviews_.end())
        std::rotate(it, it + 1, subviews_.end());
    compositor::setNeedsFrame();
}

void View::sendSubviewToBack(const View *view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto &v) { return v.get() == view; });
    if (it != subviews_.end())
        std::rotate(subviews_.begin(), it, it + 1);
    compositor::setNeedsFrame();
}

bool View::isDescendantOf(const View *view) const {
    // A view counts as its own descendant.
    for (const View *v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

Window *View::window() const {
    // Asks each ancestor in turn; at a view with no superview this implementation gives null.
    return superview_ ? superview_->window() : nullptr;
}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    // An empty dirty rect with needsDisplay_ set means the whole view.
    dirty_ = {};
    compositor::setNeedsFrame();
}

void View::setNeedsDisplay(gfx::Rect rect) {
    // When the whole view is already pending, a partial rect adds nothing; otherwise rects are
    // united.
    if (rect.isEmpty() || (needsDisplay_ && dirty_.isEmpty()))
        return;
    dirty_ = needsDisplay_ ? dirty_.united(rect) : rect;
    needsDisplay_ = true;
    compositor::setNeedsFrame();
}

void View::drawRect(gfx::Context &, gfx::Rect) {
    // Flags that nothing was drawn, so display drops the surface instead of keeping a blank one.
    drewNothing_ = true;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    compositor::setNeedsFrame();
}

void View::layoutIfNeeded() {
    // Parents lay out before their children, and the children are walked from a copy, since layout
    // may add or remove subviews.
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (auto &v : std::vector(subviews_))
        v->layoutIfNeeded();
}

void View::sizeToFit() {
    // Keeps the origin and takes the fitted size.
    gfx::Size s = sizeThatFits(look_.bounds.s);
    gfx::Rect f = frame();
    setFrame({f.x(), f.y(), s.w, s.h});
}

bool View::display() {
    // A content surface that a failed drawing left in error ignores whatever is drawn into it, and
    // fails every frame that paints it from there on: the view is drawn whole into a fresh one.
    const bool failed = content_ && cairo_surface_status(content_.cairo()) != CAIRO_STATUS_SUCCESS;
    // Returns whether the view has drawn content; with nothing pending and a healthy surface, the
    // cache stands.
    if (!needsDisplay_ && !failed)
        return bool(content_);
    needsDisplay_ = false;
    const gfx::Rect &b = look_.bounds;
    int w = int(std::ceil(b.width())), h = int(std::ceil(b.height()));
    // The surface is reused only when it is healthy and its pixel size still matches the bounds
    // rounded up.
    bool kept = content_ && !failed && content_.width() == w && content_.height() == h;
    // The pixels to draw again, in the surface's space: what was marked, rounded out to whole pixels.
    gfx::Rect pixels{0, 0, float(w), float(h)};
    const bool partial = kept && !dirty_.isEmpty();
    if (partial) {
        // The dirty rect is in bounds space. For example, bounds origin (0, 100) and dirty {10.5,
        // 120.2, 5, 5} give pixels {10, 20, 6, 6}.
        gfx::Rect part = dirty_.offset(-b.x(), -b.y()).intersection(pixels);
        float x0 = std::floor(part.minX()), y0 = std::floor(part.minY());
        pixels = {x0, y0, std::ceil(part.maxX()) - x0, std::ceil(part.maxY()) - y0};
    } else if (kept && !contentStale()) {
        return true;
    }
    dirty_ = {};
    // A dirty rect wholly outside the surface draws nothing; a failed surface is still dropped.
    if (pixels.isEmpty()) {
        if (failed)
            content_ = {};
        return bool(content_);
    }
    gfx::Surface surface = kept ? content_ : gfx::Surface(w, h);
    // If no surface could be made, the view has no content and its whole bounds are damaged.
    if (!surface) {
        content_ = {};
        contentDamage_ = b;
        return false;
    }
    // drawRect receives the area in bounds coordinates, as the translate below maps bounds space
    // onto the surface.
    gfx::Rect area = partial ? pixels.offset(b.x(), b.y()) : b;
    {
        gfx::Context context(surface);
        if (kept) {
            // A partial redraw clears and clips to exactly the rounded pixels, so old content
            // elsewhere is kept.
            context.clearRect(pixels);
            context.clipToRect(pixels);
        }
        context.translate(-b.x(), -b.y());
        drewNothing_ = false;
        drawRect(context, area);
    }
    // The context's scope has ended here, so drawing is finished before the surface is kept;
    // damage accumulates until it is read.
    content_ = drewNothing_ ? gfx::Surface() : surface;
    contentDamage_ = contentDamage_ ? contentDamage_->united(area) : area;
    return bool(content_);
}

void View::discardContent() {
    if (!content_)
        return;
    content_ = {};
    // The next display draws the whole view into a fresh surface.
    needsDisplay_ = true;
    dirty_ = {};
}

gfx::Transform View::toSuperview() const {
    const gfx::Rect &b = look_.bounds;
    // Maps the bounds centre to the origin, applies the transform, then moves to the center, so
    // the transform acts about the view's center.
    return gfx::Transform::translation(-b.x() - b.width() / 2, -b.y() - b.height() / 2)
        .concat(look_.transform)
        .concat(gfx::Transform::translation(look_.center.x, look_.center.y));
}

gfx::Point View::convert(gfx::Point point, const View *to) const {
    gfx::Point root = toRoot(this).apply(point);
    // A null target means the space of the root of this view's tree.
    return to ? inverse(toRoot(to)).apply(root) : root;
}

gfx::Point View::convertFrom(gfx::Point point, const View *from) const {
    gfx::Point root = from ? toRoot(from).apply(point) : point;
    return inverse(toRoot(this)).apply(root);
}

gfx::Rect View::convert(gfx::Rect rect, const View *to) const {
    return spanning(convert(rect.o, to), convert({rect.maxX(), rect.maxY()}, to));
}

gfx::Rect View::convertFrom(gfx::Rect rect, const View *from) const {
    return spanning(convertFrom(rect.o, from), convertFrom({rect.maxX(), rect.maxY()}, from));
}

bool View::pointInside(gfx::Point point, const Event *) const {
    // The point is in bounds coordinates, so the bounds origin (the scroll offset) counts.
    return look_.bounds.contains(point);
}

View *View::hitTest(gfx::Point point, const Event *event) {
    // Hidden, non-interactive and nearly transparent views (alpha ≤ 0.01) take no hits, and nor do
    // their subviews; a subview reaching outside its parent is not hit there.
    if (hidden_ || !userInteractionEnabled || look_.alpha <= 0.01f || !pointInside(point, event))
        return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        // The front-most subview is tried first, with the point mapped into its space; the
        // reference keeps it alive during its hitTest.
        base::Ref<View> sub = *it;
        if (View *hit = sub->hitTest(inverse(sub->toSuperview()).apply(point), event))
            return hit;
    }
    return this;
}

void View::addGestureRecognizer(base::Ref<GestureRecognizer> recognizer) {
    if (!recognizer)
        return;
    // A recogniser belongs to one view at a time and is moved from its old view.
    if (View *old = recognizer->view())
        old->removeGestureRecognizer(recognizer.get());
    recognizer->view_ = this;
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(GestureRecognizer *recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](auto &r) { return r.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    (*it)->view_ = nullptr;
    recognizers_.erase(it);
}

Responder *View::nextResponder() const {
    // Events that a view does not handle go up the view tree.
    return superview_;
}

} // namespace ui
