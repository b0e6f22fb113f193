/*
 * Draws through a cairo context while keeping fill, stroke and shadow in a state of its own, saved
 * and restored together with cairo's. Each fill, stroke, image or text call goes through paint,
 * which draws directly or, with a shadow set, draws into a group and lays it over offset copies in
 * the shadow colour. setSource turns a Color into a cairo source, and sourceMaps refuses sources
 * cairo could not map through the current transform, since a failed mapping leaves the target
 * broken. Text is laid out in a Pango context kept per thread and brought to the current matrix
 * before each layout.
 */
#include "gfx/Context.h"

#include "gfx/FontRegistry.h"
#include "gfx/Gradient.h"
#include "gfx/Image.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <initializer_list>
#include <pango/pangocairo.h>

namespace gfx {

namespace {

cairo_t *createFor(const Surface &target) {
    // cairo_create takes its own reference to the surface, so the zero-sized one can be released
    // at once and lives as long as the context.
    if (target)
        return cairo_create(target.cairo());
    // Drawing into nothing: a zero-sized surface keeps every operation valid.
    cairo_surface_t *none = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    cairo_t *cr = cairo_create(none);
    cairo_surface_destroy(none);
    return cr;
}

// Cairo maps the target back into a picture or gradient with a fixed-point matrix whose entries
// stay below 2^15: a picture squeezed to a sliver (the first or last frame of a face turning away)
// cannot be mapped, and cairo then fails the drawing and leaves the target surface failed for good,
// ignoring everything drawn into it after. The bound keeps well inside that, as a rotation mixes
// the entries; nothing squeezed that far would show anyway.
constexpr double MappingBound = 1 << 14;

// Whether cairo can paint its current source through the current transformation.
bool sourceMaps(cairo_t *cr) {
    // A context in error draws nothing, and would answer with a pattern made for the asking.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_pattern_t *source = cairo_get_source(cr);
    // A solid colour has no matrix and always maps.
    if (cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_SOLID)
        return true;
    cairo_matrix_t toUser, toSource;
    cairo_get_matrix(cr, &toUser);
    // A matrix that cannot be inverted, such as a scale by zero, maps nothing.
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_pattern_get_matrix(source, &toSource);
    // The pattern matrix combined with the inverted user matrix; only its four linear entries are
    // bounded, so translation does not count.
    cairo_matrix_multiply(&toSource, &toUser, &toSource);
    return std::abs(toSource.xx) <= MappingBound && std::abs(toSource.yx) <= MappingBound &&
           std::abs(toSource.xy) <= MappingBound && std::abs(toSource.yy) <= MappingBound;
}

// Cairo asserts that an arc's angles are in order, which no comparison with a NaN is, and aborts
// the process: an arc with geometry that is not a finite number (a size computed from nothing) is
// left out of the path.
bool allFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

void addRectPath(cairo_t *cr, Rect r) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
}

void addEllipsePath(cairo_t *cr, Rect r) {
    // A zero side is skipped because scaling by zero would put the context into error. The scaled
    // matrix is undone after the arc while its points stay in the path, and new_sub_path keeps the
    // arc from joining the previous point with a line.
    if (r.width() == 0 || r.height() == 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// The one pixel-space slices of a stretchable image along one axis: the cap before the
// stretched pixel, that pixel, and the cap after it.
struct Span {
    // One slice: source offset and length in image pixels, target offset and length in user units.
    float source, sourceLength, target, targetLength;
};

std::vector<Span> nineSpans(int pixels, int capPixels, float scale, float targetLength) {
    // Without a usable cap the whole axis stretches as one slice.
    if (capPixels <= 0 || capPixels >= pixels)
        return {{0, float(pixels), 0, targetLength}};
    // With 21 pixels, cap 10 and scale 2, before and after are 5 each, so a target of 40 gets
    // spans 0-5, 5-35 and 35-40. A target of 6 shrinks both caps by 0.6 to 3 each, leaving the
    // middle slice 0 wide, which drawSlice skips.
    float before = capPixels / scale, after = (pixels - capPixels - 1) / scale;
    float shrink = before + after > targetLength ? targetLength / (before + after) : 1;
    before *= shrink;
    after *= shrink;
    return {{0, float(capPixels), 0, before},
            {float(capPixels), 1, before, targetLength - before - after},
            {float(capPixels + 1), float(pixels - capPixels - 1), targetLength - after, after}};
}

} // namespace

namespace {

// The Pango context text is laid out in, one per thread and brought to the drawing's matrix before
// each use: making one for every drawing context cost as much as laying out a short label, and a
// window draws each label through a context of its own.
PangoContext *textContext() {
    struct Holder {
        PangoContext *context = FontRegistry::shared().newContext();
        ~Holder() { g_object_unref(context); }
    };
    // Made on first use in each thread and released when that thread ends.
    thread_local Holder holder;
    return holder.context;
}

} // namespace

Context::Context(const Surface &target) : target_(target), cr_(createFor(target)) {
    state_.fill = Color::black();
    state_.stroke = Color::black();
    cairo_set_line_width(cr_, 1);
}

// Balanced by cairo_destroy in the destructor; the given context keeps its own line width.
Context::Context(cairo_t *cairo) : cr_(cairo_reference(cairo)) {
    state_.fill = Color::black();
    state_.stroke = Color::black();
}

Context::~Context() {
    cairo_destroy(cr_);
}

void Context::flipVertically(float height) {
    // Together these map y to height − y, turning a y-down space into y-up.
    cairo_translate(cr_, 0, height);
    cairo_scale(cr_, 1, -1);
}

void Context::save() {
    // Both stacks move together, so a restore brings back fill, stroke and shadow along with
    // cairo's state.
    saved_.push_back(state_);
    cairo_save(cr_);
}

void Context::restore() {
    // A restore with nothing saved is ignored and leaves cairo's stack alone.
    if (saved_.empty())
        return;
    state_ = saved_.back();
    saved_.pop_back();
    cairo_restore(cr_);
}

void Context::setFill(const Color &color) {
    // Only a reference is given, so withAlpha at the same alpha makes a Color the state can own,
    // its pattern kept.
    state_.fill = color.withAlpha(color.a());
}

void Context::setStroke(const Color &color) {
    state_.stroke = color.withAlpha(color.a());
}

void Context::setLineWidth(float width) {
    cairo_set_line_width(cr_, width);
}

float Context::lineWidth() const {
    return static_cast<float>(cairo_get_line_width(cr_));
}

void Context::setShouldAntialias(bool antialias) {
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

bool Context::shouldAntialias() const {
    return cairo_get_antialias(cr_) != CAIRO_ANTIALIAS_NONE;
}

void Context::setDash(std::span<const float> lengths, float phase) {
    std::vector<double> dashes(lengths.begin(), lengths.end());
    // Cairo refuses negative or all-zero patterns; the platform draws those solid.
    bool usable = std::all_of(dashes.begin(), dashes.end(), [](double d) { return d >= 0; }) &&
                  std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; });
    // Cairo would put the context into error on such a pattern; an empty list turns dashing off.
    if (!usable)
        dashes.clear();
    cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), phase);
}

std::vector<float> Context::dash() const {
    std::vector<double> dashes(static_cast<size_t>(cairo_get_dash_count(cr_)));
    // Only the lengths; the phase is not asked for.
    cairo_get_dash(cr_, dashes.data(), nullptr);
    return {dashes.begin(), dashes.end()};
}

void Context::setShadow(Size offset, float blur, const Color *color) {
    // No colour, or a transparent one without an image, turns the shadow off.
    bool visible = color && (color->a() > 0 || color->patternImage());
    state_.shadow = visible ? color->withAlpha(color->a()) : nullptr;
    state_.shadowOffset = offset;
    // Negative blur counts as none.
    state_.shadowBlur = std::max(blur, 0.f);
}

void Context::setBlendMode(Blend mode) {
    // Blend::Color maps to cairo's HSL colour operator; every other mode draws over.
    cairo_set_operator(cr_, mode == Blend::Color ? CAIRO_OPERATOR_HSL_COLOR : CAIRO_OPERATOR_OVER);
}

bool Context::setSource(const Color &color) {
    const auto &image = color.patternImage();
    const Surface pixels = image ? image->surface() : Surface();
    if (!pixels) {
        cairo_set_source_rgba(cr_, color.r(), color.g(), color.b(), color.a());
        return true;
    }
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(pixels.cairo());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t matrix;
    // The pattern matrix maps user units to pattern pixels, so an image of scale 2 gives two
    // pixels per unit, repeating from the origin.
    cairo_matrix_init_scale(&matrix, image->scale(), image->scale());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr_, pattern);
    // cairo_set_source holds its own reference.
    cairo_pattern_destroy(pattern);
    // Solid colours always draw; an image pattern draws only when it maps.
    return sourceMaps(cr_);
}

template <class Draw> void Context::paint(Draw draw) {
    if (!state_.shadow) {
        draw();
        return;
    }
    // Draw into a group in device space, paint it offset in the shadow colour (spread over a few
    // sub-offsets to soften it by the blur), then paint the group itself on top.
    cairo_path_t *path = cairo_copy_path(cr_);
    cairo_push_group(cr_);
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    draw();
    cairo_pattern_t *group = cairo_pop_group(cr_);
    cairo_path_destroy(path);

    cairo_save(cr_);
    // Identity on both the context and the group pattern lines the group up with the device pixels
    // it was drawn at.
    cairo_identity_matrix(cr_);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_pattern_set_matrix(group, &identity);
    const Color &shadow = *state_.shadow;
    float spread = state_.shadowBlur / 2;
    // Blur 0 gives one copy at the offset alone; blur 4 gives spread 2 and nine copies at -2, 0
    // and +2 on each axis, each with a ninth of the shadow's alpha.
    int steps = spread > 0 ? 3 : 1;
    float alpha = shadow.a() / static_cast<float>(steps * steps);
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            float dx = steps == 1 ? 0 : spread * (i - 1), dy = steps == 1 ? 0 : spread * (j - 1);
            cairo_save(cr_);
            cairo_translate(cr_, state_.shadowOffset.w + dx, state_.shadowOffset.h + dy);
            cairo_set_source_rgba(cr_, shadow.r(), shadow.g(), shadow.b(), alpha);
            // The group's alpha masks the shadow colour, so the shadow takes the drawing's shape.
            cairo_mask(cr_, group);
            cairo_restore(cr_);
        }
    }
    // The drawing itself goes on top, unshifted.
    cairo_set_source(cr_, group);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(group);
}

void Context::fillRect(Rect r) {
    // Any path being built is discarded first.
    cairo_new_path(cr_);
    addRectPath(cr_, r);
    fillPath();
}

void Context::strokeRect(Rect r) {
    cairo_new_path(cr_);
    addRectPath(cr_, r);
    strokePath();
}

void Context::clearRect(Rect r) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRectPath(cr_, r);
    // Clearing needs no source or shadow; save and restore put the operator back.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Context::fillEllipse(Rect r) {
    cairo_new_path(cr_);
    addEllipsePath(cr_, r);
    fillPath();
}

void Context::strokeEllipse(Rect r) {
    cairo_new_path(cr_);
    addEllipsePath(cr_, r);
    strokePath();
}

void Context::beginPath() {
    cairo_new_path(cr_);
}

void Context::moveTo(Point p) {
    cairo_move_to(cr_, p.x, p.y);
}

void Context::lineTo(Point p) {
    if (hasCurrentPoint())
        cairo_line_to(cr_, p.x, p.y);
    else
        cairo_move_to(cr_, p.x, p.y);
}

void Context::addLines(std::span<const Point> points) {
    for (size_t i = 0; i < points.size(); ++i)
        i == 0 ? moveTo(points[i]) : lineTo(points[i]);
}

void Context::addRect(Rect r) {
    addRectPath(cr_, r);
}

void Context::addEllipse(Rect r) {
    addEllipsePath(cr_, r);
}

void Context::addArc(Point c, float radius, float start, float end, bool clockwise) {
    // Any non-finite input leaves the path as it is.
    if (!allFinite({c.x, c.y, radius, start, end}))
        return;
    if (clockwise)
        cairo_arc_negative(cr_, c.x, c.y, radius, start, end);
    else
        cairo_arc(cr_, c.x, c.y, radius, start, end);
}

void Context::addArcToPoint(Point p1, Point p2, float radius) {
    if (!allFinite({p1.x, p1.y, p2.x, p2.y, radius}))
        return;
    // Without a current point the path starts at p1, which makes la zero and so adds only a line
    // to p1, no arc.
    if (!hasCurrentPoint())
        moveTo(p1);
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    // a runs from the corner p1 back to the current point, b from p1 to p2; the sign of cross
    // gives the turn's direction.
    double ax = x0 - p1.x, ay = y0 - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    double cross = ax * by - ay * bx;
    // No radius, a zero-length side or nearly collinear sides (cross small against both lengths)
    // give a plain line to the corner.
    if (radius <= 0 || la == 0 || lb == 0 || std::abs(cross) < 1e-9 * la * lb) {
        lineTo(p1);
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));
    // The arc touches each side tangent away from the corner, its centre on the bisector at radius
    // / sin(half angle). From (0,10) through (0,0) to (10,0) with radius 2: angle 90°, tangent
    // points (0,2) and (2,0), centre (2,2), angles π and −π/2.
    double tangent = radius / std::tan(angle / 2);
    double t1x = p1.x + ax * tangent, t1y = p1.y + ay * tangent;
    double t2x = p1.x + bx * tangent, t2y = p1.y + by * tangent;
    double mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
    double centre = radius / std::sin(angle / 2);
    double cx = p1.x + mx / ml * centre, cy = p1.y + my / ml * centre;
    double a0 = std::atan2(t1y - cy, t1x - cx), a1 = std::atan2(t2y - cy, t2x - cx);
    cairo_line_to(cr_, t1x, t1y);
    // A negative cross, −100 in that example, draws with increasing angle: cairo raises −π/2 to
    // 3π/2, a quarter turn ending at (2,0).
    if (cross < 0)
        cairo_arc(cr_, cx, cy, radius, a0, a1);
    else
        cairo_arc_negative(cr_, cx, cy, radius, a0, a1);
}

void Context::addCurveTo(Point c1, Point c2, Point end) {
    if (!hasCurrentPoint())
        moveTo(c1);
    cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void Context::closePath() {
    cairo_close_path(cr_);
}

bool Context::hasCurrentPoint() const {
    return cairo_has_current_point(cr_);
}

void Context::fillPath(bool evenOdd) {
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    paint([&] {
        if (setSource(*state_.fill))
            cairo_fill(cr_);
    });
    // cairo_fill consumes the path only when it runs; this clears it also when the source failed
    // or paint worked on a copy.
    cairo_new_path(cr_);
}

void Context::strokePath() {
    paint([&] {
        if (setSource(*state_.stroke))
            cairo_stroke(cr_);
    });
    cairo_new_path(cr_);
}

void Context::fillAndStrokePath(bool evenOdd) {
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    paint([&] {
        // fill_preserve keeps the path for the stroke, and a failed fill source leaves it there
        // too.
        if (setSource(*state_.fill))
            cairo_fill_preserve(cr_);
        if (setSource(*state_.stroke))
            cairo_stroke(cr_);
    });
    cairo_new_path(cr_);
}

void Context::clipToRect(Rect r) {
    cairo_new_path(cr_);
    addRectPath(cr_, r);
    clip();
}

void Context::clip(bool evenOdd) {
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // cairo_clip consumes the path.
    cairo_clip(cr_);
}

Rect Context::clipBounds() const {
    double x0, y0, x1, y1;
    // Extents are in user space, turned from corners into origin and size.
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
}

void Context::drawLinearGradient(const Gradient &gradient, Point from, Point to, bool extend) {
    cairo_pattern_t *pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    for (const auto &s : gradient.stops())
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.r, s.g, s.b, s.a);
    // PAD carries the end colours past from and to; NONE leaves that area transparent.
    cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    paint([&] {
        // Paints the whole clip area; setting the source inside draw places a shadowed gradient
        // within the group.
        cairo_set_source(cr_, pattern);
        if (sourceMaps(cr_))
            cairo_paint(cr_);
    });
    cairo_pattern_destroy(pattern);
}

void Context::concat(const Transform &t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

void Context::translate(float dx, float dy) {
    cairo_translate(cr_, dx, dy);
}

void Context::scale(float sx, float sy) {
    cairo_scale(cr_, sx, sy);
}

void Context::rotate(float radians) {
    cairo_rotate(cr_, radians);
}

Transform Context::ctm() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Cairo's xx, yx, xy, yy are the transform's a, b, c, d.
    return {float(m.xx), float(m.yx), float(m.xy), float(m.yy), float(m.x0), float(m.y0)};
}

void Context::drawSurface(const Surface &surface, Point origin, double alpha) {
    // Drawn without shadow, its top-left at origin in user space.
    if (!surface)
        return;
    cairo_set_source_surface(cr_, surface.cairo(), origin.x, origin.y);
    if (sourceMaps(cr_))
        cairo_paint_with_alpha(cr_, alpha);
}

void Context::drawSlice(const Image &image, Rect source, Rect target) {
    if (source.isEmpty() || target.width() <= 0 || target.height() <= 0)
        return;
    // A view onto the source rectangle of the image's pixels, released after the paint.
    cairo_surface_t *slice = cairo_surface_create_for_rectangle(image.surface().cairo(), source.x(),
                                                                source.y(), source.width(), source.height());
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRectPath(cr_, target);
    cairo_clip(cr_);
    cairo_translate(cr_, target.x(), target.y());
    // Scales so the source fills the target: a 1-pixel slice into 30 units scales 30 times.
    cairo_scale(cr_, target.width() / source.width(), target.height() / source.height());
    cairo_set_source_surface(cr_, slice, 0, 0);
    // Stretching a one-pixel slice must not blur in the transparent world beyond its edges.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    if (sourceMaps(cr_))
        cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(slice);
}

void Context::drawImage(Rect r, const Image &image) {
    const Surface pixels = image.surface();
    if (!pixels)
        return;
    // Caps are in units and become pixels by the image's scale. Columns and rows give up to nine
    // slices, all drawn inside one paint so the whole image casts one shadow.
    auto columns = nineSpans(pixels.width(), int(image.leftCap() * image.scale()), image.scale(), r.width());
    auto rows = nineSpans(pixels.height(), int(image.topCap() * image.scale()), image.scale(), r.height());
    paint([&] {
        for (const Span &row : rows)
            for (const Span &column : columns)
                drawSlice(image, {column.source, row.source, column.sourceLength, row.sourceLength},
                          {r.x() + column.target, r.y() + row.target, column.targetLength, row.targetLength});
    });
}

void Context::drawImageRaw(Rect r, const Image &image) {
    if (!image.surface() || r.width() == 0 || r.height() == 0)
        return;
    cairo_save(cr_);
    cairo_translate(cr_, r.x(), r.maxY());
    // Image row 0 lands at r.maxY and its last row at r.y().
    cairo_scale(cr_, 1, -1);
    drawSlice(image, {0, 0, float(image.surface().width()), float(image.surface().height())},
              {0, 0, r.width(), r.height()});
    cairo_restore(cr_);
}

void Context::drawTiledImage(Rect tile, const Image &image) {
    const Surface pixels = image.surface();
    if (!pixels || tile.width() <= 0 || tile.height() <= 0)
        return;
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(pixels.cairo());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t matrix;
    // Maps user units to pixels so one copy fills each tile-sized cell; the translation applies
    // first, putting the tile's origin on pixel (0,0). A 64-pixel-wide image in a 32-wide tile
    // scales by 2.
    cairo_matrix_init_scale(&matrix, pixels.width() / tile.width(), pixels.height() / tile.height());
    cairo_matrix_translate(&matrix, -tile.x(), -tile.y());
    cairo_pattern_set_matrix(pattern, &matrix);
    paint([&] {
        cairo_set_source(cr_, pattern);
        if (sourceMaps(cr_))
            cairo_paint(cr_);
    });
    cairo_pattern_destroy(pattern);
}

Size Context::drawText(std::string_view text, Rect r, const Font &font, LineBreak lineBreak, Align align) {
    if (text.empty() || r.width() <= 0 || r.height() <= 0)
        return {};
    PangoContext *pango = textContext();
    pango_cairo_update_context(cr_, pango);
    PangoLayout *layout = layoutText(pango, text, font, r.width(), lineBreak, align);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Pango extents are in Pango units; dividing by PANGO_SCALE gives user units.
    float width = float(logical.width) / PANGO_SCALE, height = float(logical.height) / PANGO_SCALE;
    float x = r.x();
    // A clipped line wider than its rect starts at the rect's left whatever its alignment, so that
    // the clip takes its tail and never its head (a number's sign and leading digits).
    if (lineBreak == LineBreak::Clip && align != Align::Left)
        x += std::max(0.f, r.width() - width) * (align == Align::Center ? 0.5f : 1.f);
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRectPath(cr_, r);
    // The clip, undone by the restore, keeps the text inside r.
    cairo_clip(cr_);
    paint([&] {
        if (!setSource(*state_.fill))
            return;
        cairo_move_to(cr_, x, r.y());
        pango_cairo_show_layout(cr_, layout);
    });
    cairo_restore(cr_);
    cairo_new_path(cr_);
    g_object_unref(layout);
    // The laid-out size, limited to r.
    return {std::min(width, r.width()), std::min(height, r.height())};
}

Size Context::drawText(std::string_view text, Point p, const Font &font) {
    if (text.empty())
        return {};
    PangoContext *pango = textContext();
    pango_cairo_update_context(cr_, pango);
    // An unbounded width: the layout is drawn unclipped with its top-left at p, and its whole size
    // is returned.
    PangoLayout *layout = layoutText(pango, text, font, INFINITY, LineBreak::Clip, Align::Left);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    paint([&] {
        if (!setSource(*state_.fill))
            return;
        cairo_move_to(cr_, p.x, p.y);
        pango_cairo_show_layout(cr_, layout);
    });
    cairo_new_path(cr_);
    g_object_unref(layout);
    return {float(logical.width) / PANGO_SCALE, float(logical.height) / PANGO_SCALE};
}

} // namespace gfx
