/*
 * Implements a single-line editable text control. The text is held as code points, and two
 * indices, the caret and the anchor, mark the selection. An input-method composition is shown at
 * the caret but is not part of the text. Typing, keys, paste and the clear button all edit through
 * replace, which asks the delegate, clamps the range, puts the caret after the new text and posts
 * a text-did-change notification. Every caret or selection change goes through caretChanged, which
 * redraws and, while the field is first responder, reports the caret rectangle to the shared
 * keyboard host. Layout, hit-testing and drawing place characters by measuring prefixes of the
 * shown string with the font.
 */
#include "ui/TextField.h"

#include "base/NotificationCenter.h"
#include "base/Str.h"
#include "ui/Host.h"
#include "ui/KeyboardHost.h"

#include <algorithm>

namespace ui {

namespace {

// Padding insets the text from a border and spaces the clear button; ClearSize is the clear
// button's side in points.
constexpr float Padding = 7, ClearSize = 19;
// Secure text shows one bullet per code point, so indices into the shown string match indices into
// the text.
constexpr char32_t Bullet = U'\u25CF';

// Encodes code points back to UTF-8 one at a time; used for the public text, delegate calls, the
// clipboard and measurement.
std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        out += base::str::fromCodePoint(c);
    return out;
}

// Typed or pasted text without line breaks and other control characters.
std::u32string typed(std::string_view text) {
    // Drops every code point below 0x20 and DEL (0x7f). For example, "a\nb" becomes "ab", so the
    // field never holds a line break or tab.
    std::u32string out;
    for (char32_t c : base::str::codePoints(text))
        if (c >= 0x20 && c != 0x7f)
            out += c;
    return out;
}

} // namespace

TextField::TextField(gfx::Rect frame)
    : Control(frame), font_(gfx::Font::system(12)), textColor_(gfx::Color::black()) {}

// Ends any input session the keyboard host holds for this field, whether or not it is still first
// responder.
TextField::~TextField() {
    KeyboardHost::shared().inputEnded(*this);
}

std::string TextField::text() const {
    return utf8(text_);
}

// Unlike typing, this skips the delegate's shouldChange and posts no notification. Text that
// filters to what is already held returns early, so the caret keeps its place.
void TextField::setText(const std::string &text) {
    std::u32string next = typed(text);
    if (next == text_)
        return;
    text_ = std::move(next);
    // New text collapses the selection and puts the caret at its end.
    caret_ = anchor_ = text_.size();
    caretChanged();
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    // The placeholder is drawn only over empty text, so only then does it need a redraw.
    if (text_.empty())
        setNeedsDisplay();
}

void TextField::setFont(base::Ref<gfx::Font> font) {
    // A null font or colour restores the default rather than leaving a null that offsetOf and
    // drawRect would dereference.
    font_ = font ? std::move(font) : gfx::Font::system(12);
    setNeedsDisplay();
}

void TextField::setTextColor(base::Ref<gfx::Color> color) {
    textColor_ = color ? std::move(color) : gfx::Color::black();
    setNeedsDisplay();
}

void TextField::setTextAlignment(gfx::Align alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setContentVerticalAlignment(VAlign alignment) {
    vertical_ = alignment;
    setNeedsDisplay();
}

void TextField::setBackground(base::Ref<gfx::Image> image) {
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setBorderStyle(Border border) {
    border_ = border;
    setNeedsDisplay();
}

void TextField::setLeftView(base::Ref<View> view, ViewMode mode) {
    if (left_)
        left_->removeFromSuperview();
    left_ = std::move(view);
    leftMode_ = mode;
    if (left_)
        addSubview(left_);
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setRightView(base::Ref<View> view, ViewMode mode) {
    if (right_)
        right_->removeFromSuperview();
    right_ = std::move(view);
    rightMode_ = mode;
    if (right_)
        addSubview(right_);
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode) {
    clearMode_ = mode;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    // setComposition refuses secure fields, so a pending composition is dropped here; caretChanged
    // then reports the new secure flag to the keyboard host.
    composition_.clear();
    caretChanged();
}

Range TextField::selectedRange() const {
    // The selection starts at the smaller index. For example, caret 2 and anchor 5 give {2, 3}.
    return {std::min(caret_, anchor_), caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_};
}

void TextField::setSelectedRange(Range range) {
    // Clamps the start and then the end to the text. For example, with 4 code points, {3, 5} gives
    // anchor 3 and caret 4.
    anchor_ = std::min(range.location, text_.size());
    caret_ = std::min(anchor_ + range.length, text_.size());
    caretChanged();
}

bool TextField::shows(ViewMode mode) const {
    // Any mode other than these three gives false.
    return mode == ViewMode::Always || (mode == ViewMode::WhileEditing && isEditing()) ||
           (mode == ViewMode::UnlessEditing && !isEditing());
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Holds a reference so that delegate callbacks cannot free the field while this method runs.
    base::Ref<View> keep = self<View>();
    auto d = delegate.lock();
    // A delegate that does not implement shouldBeginEditing counts as agreeing.
    if (d && !d->shouldBeginEditing(*this).valueOr(true))
        return false;
    {
        KeyboardHost::Switch keepKeyboard;
        if (!Responder::becomeFirstResponder())
            return false;
    }
    // Editing always begins with the caret at the end of the text and no selection.
    caret_ = anchor_ = text_.size();
    KeyboardHost::shared().inputBegan(*this, caretRect(), secure_);
    // Side views and the clear button depend on the editing state, so both layout and drawing are
    // redone.
    setNeedsLayout();
    setNeedsDisplay();
    if (d)
        d->didBeginEditing(*this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    base::Ref<View> keep = self<View>();
    auto d = delegate.lock();
    // A delegate that refuses keeps the field first responder and returns false.
    if (d && !d->shouldEndEditing(*this).valueOr(true))
        return false;
    Responder::resignFirstResponder();
    // An uncommitted composition is discarded rather than inserted, and the selection collapses to
    // the caret.
    composition_.clear();
    anchor_ = caret_;
    KeyboardHost::shared().inputEnded(*this);
    setNeedsLayout();
    setNeedsDisplay();
    if (d)
        d->didEndEditing(*this);
    return true;
}

bool TextField::replace(Range range, const std::u32string &with) {
    base::Ref<View> keep = self<View>();
    // The delegate sees the range before clamping and the replacement as UTF-8; a refusal leaves
    // the text untouched.
    if (auto d = delegate.lock(); d && !d->shouldChange(*this, range, utf8(with)).valueOr(true))
        return false;
    // Clamps the range into the text. For example, with length 5, {3, 10} becomes {3, 2}, and
    // location 9 becomes {5, 0}, which appends.
    range.location = std::min(range.location, text_.size());
    range.length = std::min(range.length, text_.size() - range.location);
    text_.replace(range.location, range.length, with);
    caret_ = anchor_ = range.location + with.size();
    caretChanged();
    // The notification is posted after the caret and keyboard host are updated, so observers see
    // the final state.
    base::NotificationCenter::shared().post(TextDidChangeNotification, self<TextField>());
    return true;
}

void TextField::insertText(const std::string &text) {
    // A lone line break acts as the Return key (the delegate's shouldReturn) instead of being
    // inserted.
    if (text == "\n" || text == "\r") {
        pressKey(Key::Return, false);
        return;
    }
    // Committed text replaces the composition, which is therefore cleared first; input that
    // filters to nothing still redraws, to drop the composition.
    composition_.clear();
    std::u32string add = typed(text);
    if (add.empty()) {
        setNeedsDisplay();
        return;
    }
    replace(selectedRange(), add);
}

void TextField::deleteBackward() {
    // Deletes the selection if there is one, else the one code point before the caret; at index 0
    // nothing happens.
    Range r = selectedRange();
    if (r.length > 0)
        replace(r, {});
    else if (caret_ > 0)
        replace({caret_ - 1, 1}, {});
}

void TextField::moveCaret(size_t to, bool extend) {
    // Clamps to the text length; without extend, the anchor follows and the selection collapses.
    caret_ = std::min(to, text_.size());
    if (!extend)
        anchor_ = caret_;
    caretChanged();
}

void TextField::pressKey(Key key, bool shift) {
    Range r = selectedRange();
    Host *host = Host::current();
    switch (key) {
    case Key::Backspace:
        deleteBackward();
        break;
    case Key::Delete:
        if (r.length > 0)
            replace(r, {});
        else if (caret_ < text_.size())
            replace({caret_, 1}, {});
        break;
    case Key::Left:
        // Without shift, Left collapses a selection to its start and Right collapses it to its
        // end. Otherwise they step one code point: Left stops at 0, and moveCaret clamps Right at
        // the end.
        moveCaret(!shift && r.length > 0 ? r.location : caret_ > 0 ? caret_ - 1 : 0, shift);
        break;
    case Key::Right:
        moveCaret(!shift && r.length > 0 ? r.location + r.length : caret_ + 1, shift);
        break;
    case Key::Up:
    case Key::Down:
        // One line has nothing above or below the caret.
        break;
    case Key::Home:
        moveCaret(0, shift);
        break;
    case Key::End:
        moveCaret(text_.size(), shift);
        break;
    case Key::Return:
        // The result of shouldReturn is ignored here; the field stays first responder.
        if (auto d = delegate.lock())
            d->shouldReturn(*this);
        break;
    case Key::Escape:
        resignFirstResponder();
        break;
    case Key::SelectAll:
        // Anchor at 0 and caret at the end select everything.
        anchor_ = 0;
        moveCaret(text_.size(), true);
        break;
    case Key::Copy:
    case Key::Cut:
        // A password never reaches the clipboard.
        if (secure_ || r.length == 0 || !host)
            break;
        host->setClipboardText(utf8(text_.substr(r.location, r.length)));
        if (key == Key::Cut)
            replace(r, {});
        break;
    case Key::Paste:
        if (host)
            if (std::u32string pasted = typed(host->clipboardText()); !pasted.empty())
                replace(r, pasted);
        break;
    }
}

void TextField::setComposition(const std::string &text) {
    // Compositions are ignored in secure fields, in fields not being edited, and when unchanged.
    // The composition is kept as UTF-8 and never enters the text until insertText.
    if (secure_ || !isFirstResponder() || text == composition_)
        return;
    composition_ = text;
    caretChanged();
}

void TextField::caretChanged() {
    setNeedsDisplay();
    if (isFirstResponder())
        KeyboardHost::shared().caretMoved(*this, caretRect(), secure_);
}

gfx::Rect TextField::textRect() const {
    gfx::Rect b = bounds();
    // The margin is Padding only when there is a border. A visible left view pushes the text past
    // its right edge. A visible right view takes precedence over the clear button, which reserves
    // room only while there is text.
    float left = border_ == Border::None ? 0 : Padding, right = left;
    if (left_ && shows(leftMode_))
        left = std::max(left, left_->frame().maxX());
    if (right_ && shows(rightMode_))
        right = std::max(right, b.width() - right_->frame().minX());
    else if (shows(clearMode_) && !text_.empty())
        right = std::max(right, ClearSize + Padding);
    // The width never goes negative. For example, width 100 with a border and a shown clear button
    // gives left 7, right 26 and width 67.
    return {left, 0, std::max(0.f, b.width() - left - right), b.height()};
}

gfx::Rect TextField::clearButtonRect() const {
    gfx::Rect b = bounds();
    // Vertically centred, with its right edge Padding/2 from the bounds edge. For example, bounds
    // 100×31 give {77.5, 6, 19, 19}.
    return {b.width() - ClearSize - Padding / 2, (b.height() - ClearSize) / 2, ClearSize, ClearSize};
}

std::u32string TextField::shown() const {
    // The composition is inserted at the caret, after bulleting, so drawing and the caret include
    // it.
    std::u32string s = secure_ ? std::u32string(text_.size(), Bullet) : text_;
    if (!composition_.empty()) {
        auto composing = base::str::codePoints(composition_);
        s.insert(caret_, composing.data(), composing.size());
    }
    return s;
}

float TextField::offsetOf(const std::u32string &shown, size_t index) const {
    // Index 0 is 0 without measuring; otherwise this is the measured width of the first index code
    // points.
    return index == 0 ? 0 : gfx::measure(utf8(shown.substr(0, index)), *font_).w;
}

float TextField::scrollFor(const std::u32string &s, gfx::Rect r) const {
    // Text wider than the field scrolls so that the caret stays in view.
    float whole = offsetOf(s, s.size());
    // Text that fits is offset by alignment. A negative result pushes the text right, since
    // drawing starts at r.x() minus this value. For example, text width 40 in a 100-point rect,
    // right-aligned, gives −60.
    if (whole <= r.width())
        return alignment_ == gfx::Align::Left    ? 0
               : alignment_ == gfx::Align::Right ? whole - r.width()
                                                 : (whole - r.width()) / 2;
    size_t end = caret_ + base::str::codePoints(composition_).size();
    // Overflowing text scrolls so that the end of the caret and composition sits 2 points inside
    // the right edge, clamped to the text's extent. For example, whole 300 in width 100 with the
    // caret at 300 gives 202; with the caret at 50 it gives 0.
    return std::clamp(offsetOf(s, end) - r.width() + 2, 0.f, whole - r.width() + 2);
}

size_t TextField::indexAt(gfx::Point point) const {
    // Measures the bullets when secure; the composition is left out, since a touch clears it.
    std::u32string s = secure_ ? std::u32string(text_.size(), Bullet) : text_;
    gfx::Rect r = textRect();
    float x = point.x - r.x() + scrollFor(s, r);
    size_t best = 0;
    float bestDistance = std::abs(x);
    // Picks the nearest character boundary from 0 to the end; a tie keeps the earlier index,
    // because only a strictly smaller distance replaces it.
    for (size_t i = 1; i <= s.size(); ++i) {
        float d = std::abs(offsetOf(s, i) - x);
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

gfx::Rect TextField::caretRect() const {
    std::u32string s = shown();
    gfx::Rect r = textRect();
    size_t end = caret_ + base::str::codePoints(composition_).size();
    float h = font_->lineHeight();
    float y = vertical_ == VAlign::Top      ? 0
              : vertical_ == VAlign::Bottom ? r.height() - h
                                            : (r.height() - h) / 2;
    // The caret sits after any composition, 2 points wide and one line tall.
    gfx::Rect local{r.x() + offsetOf(s, end) - scrollFor(s, r), y, 2, h};
    // Inside a window, the keyboard host receives the rect in the space of the root of the tree.
    return window() ? convert(local, nullptr) : local;
}

void TextField::touchesBegan(const TouchSet &touches, const Event &) {
    if (touches.empty() || !isEnabled())
        return;
    gfx::Point p = touches.front()->location(this);
    // A tap on the clear button clears through replace, so shouldChange and the notification still
    // apply; it does not start editing.
    if (shows(clearMode_) && !text_.empty() && clearButtonRect().contains(p)) {
        auto d = delegate.lock();
        if (!d || d->shouldClear(*this).valueOr(true))
            replace({0, text_.size()}, {});
        return;
    }
    // If the delegate refuses editing, the touch does nothing.
    if (!becomeFirstResponder())
        return;
    composition_.clear();
    // The selection grows from the touch-down index; touchesMoved restores this anchor on each
    // move.
    dragFrom_ = indexAt(p);
    anchor_ = dragFrom_;
    moveCaret(dragFrom_, true);
}

void TextField::touchesMoved(const TouchSet &touches, const Event &) {
    if (touches.empty() || !isFirstResponder())
        return;
    anchor_ = dragFrom_;
    moveCaret(indexAt(touches.front()->location(this)), true);
}

void TextField::layoutSubviews() {
    gfx::Rect b = bounds();
    if (left_) {
        // Side views keep their size, are pinned to the left or right edge and are centred
        // vertically; their mode decides visibility on each layout.
        gfx::Size s = left_->frame().s;
        left_->setFrame({0, (b.height() - s.h) / 2, s.w, s.h});
        left_->setHidden(!shows(leftMode_));
    }
    if (right_) {
        gfx::Size s = right_->frame().s;
        right_->setFrame({b.width() - s.w, (b.height() - s.h) / 2, s.w, s.h});
        right_->setHidden(!shows(rightMode_));
    }
}

void TextField::drawRect(gfx::Context &c, gfx::Rect) {
    gfx::Rect b = bounds();
    if (background_) {
        // A background image replaces any border drawing.
        c.drawImage(b, *background_);
    } else if (border_ == Border::RoundedRect) {
        c.beginPath();
        // The path is inset half a point so that a one-point stroke falls on whole pixels; each
        // corner is an arc of radius 6.
        gfx::Rect r = b.inset(0.5f, 0.5f);
        const float radius = 6;
        c.moveTo({r.minX() + radius, r.minY()});
        c.addArcToPoint({r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, radius);
        c.addArcToPoint({r.maxX(), r.maxY()}, {r.minX(), r.maxY()}, radius);
        c.addArcToPoint({r.minX(), r.maxY()}, {r.minX(), r.minY()}, radius);
        c.addArcToPoint({r.minX(), r.minY()}, {r.maxX(), r.minY()}, radius);
        c.closePath();
        c.setFill(*gfx::Color::white());
        c.setStroke(*gfx::Color::rgba(0.6f, 0.6f, 0.6f, 1));
        c.fillAndStrokePath();
    } else if (border_ == Border::Line || border_ == Border::Bezel) {
        c.setStroke(border_ == Border::Line ? *gfx::Color::black() : *gfx::Color::gray());
        c.strokeRect(b.inset(0.5f, 0.5f));
    }

    gfx::Rect r = textRect();
    float h = font_->lineHeight();
    float y = vertical_ == VAlign::Top      ? 0
              : vertical_ == VAlign::Bottom ? r.height() - h
                                            : (r.height() - h) / 2;
    c.save();
    c.clipToRect(r);
    std::u32string s = shown();
    // The placeholder appears only when nothing is shown, so a composition also hides it.
    if (s.empty() && !placeholder_.empty()) {
        c.setFill(*gfx::Color::rgba(0.7f, 0.7f, 0.7f, 1));
        c.drawText(placeholder_, gfx::Rect{r.x(), y, r.width(), h}, *font_, gfx::LineBreak::TruncateTail,
                   alignment_);
    }
    float x = r.x() - scrollFor(s, r);
    Range sel = selectedRange();
    // The selection is highlighted only while editing, and not during a composition.
    if (isFirstResponder() && sel.length > 0 && composition_.empty()) {
        float x0 = offsetOf(s, sel.location), x1 = offsetOf(s, sel.location + sel.length);
        c.setFill(*gfx::Color::rgba(0.7f, 0.82f, 0.98f, 1));
        c.fillRect({x + x0, y, x1 - x0, h});
    }
    c.setFill(*textColor_);
    c.drawText(utf8(s), gfx::Point{x, y}, *font_);
    if (!composition_.empty()) {
        // The composition is marked with a line under it.
        size_t n = base::str::codePoints(composition_).size();
        float x0 = offsetOf(s, caret_), x1 = offsetOf(s, caret_ + n);
        // The composition is marked by a one-point underline at the bottom of the line.
        c.fillRect({x + x0, y + h - 1, x1 - x0, 1});
    }
    // The caret is drawn only when the selection is empty, after any composition.
    if (isFirstResponder() && sel.length == 0) {
        float cx = offsetOf(s, caret_ + base::str::codePoints(composition_).size());
        c.setFill(*gfx::Color::rgba(0.25f, 0.4f, 0.9f, 1));
        c.fillRect({x + cx, y, 2, h});
    }
    c.restore();

    // The clear button is hidden behind a shown right view, matching the precedence in textRect.
    if (shows(clearMode_) && !text_.empty() && !(right_ && shows(rightMode_))) {
        gfx::Rect cb = clearButtonRect();
        c.setFill(*gfx::Color::rgba(0.7f, 0.7f, 0.7f, 1));
        c.fillEllipse(cb);
        c.setStroke(*gfx::Color::white());
        c.setLineWidth(2);
        c.beginPath();
        c.moveTo({cb.minX() + 6, cb.minY() + 6});
        c.lineTo({cb.maxX() - 6, cb.maxY() - 6});
        c.moveTo({cb.maxX() - 6, cb.minY() + 6});
        c.lineTo({cb.minX() + 6, cb.maxY() - 6});
        c.strokePath();
    }
}

} // namespace ui
