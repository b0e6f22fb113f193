/*
 * Runs the user interface without a display. While an Offscreen lives it is the current ui::Host
 * and its virtual clock is the current clock, so touches and toasts are stamped with that clock's
 * time and the clock moves only through advance(). Touch, text and key helpers forward to the
 * application's key window or the keyboard's typing target. Gestures are built by slide(), which
 * moves the clock before each move of finger 1. Host callbacks append alerts, toasts and addresses
 * to lists that tests read, and TestApp adds a key window and a terminate hook.
 */
#include "host/Offscreen.h"

#include "base/Clock.h"
#include "ui/Application.h"
#include "ui/Compositor.h"
#include "ui/KeyboardHost.h"

namespace host {

// A null clock selects the owned ownClock_. The current clock is saved before it is replaced, so
// the destructor can put it back.
Offscreen::Offscreen(base::VirtualClock *clock)
    : clock_(clock ? clock : &ownClock_), previousClock_(&base::Clock::current()) {
    base::Clock::setCurrent(clock_);
    // Called after the swap, so the compositor sees the new current clock.
    ui::compositor::clockChanged();
    ui::Host::setCurrent(this);
}

Offscreen::~Offscreen() {
    ui::Alert::discardAll();
    // The host and clock are reset only while they are still this object's; anything installed
    // later by others stays in place.
    if (ui::Host::current() == this)
        ui::Host::setCurrent(nullptr);
    if (&base::Clock::current() == clock_)
        base::Clock::setCurrent(previousClock_ == clock_ ? nullptr : previousClock_);
    ui::compositor::clockChanged();
}

void Offscreen::advance(double seconds) {
    clock_->advance(seconds);
}

ui::Window *Offscreen::window() const {
    return ui::Application::shared().keyWindow();
}

gfx::Surface Offscreen::render() {
    ui::Window *w = window();
    return w ? w->render() : gfx::Surface();
}

bool Offscreen::renderPng(const std::string &path) {
    gfx::Surface s = render();
    return s && s.writePng(path);
}

void Offscreen::touchDown(int id, gfx::Point point) {
    if (ui::Window *w = window())
        w->touchDown(id, point, clock_->monotonic());
}

void Offscreen::touchMove(int id, gfx::Point point) {
    if (ui::Window *w = window())
        w->touchMove(id, point, clock_->monotonic());
}

void Offscreen::touchesMove(const std::vector<std::pair<int, gfx::Point>> &moves) {
    if (ui::Window *w = window())
        w->touchesMove(moves, clock_->monotonic());
}

void Offscreen::touchUp(int id) {
    if (ui::Window *w = window())
        w->touchUp(id, clock_->monotonic());
}

void Offscreen::touchCancel(int id) {
    if (ui::Window *w = window())
        w->touchCancel(id, clock_->monotonic());
}

void Offscreen::tap(gfx::Point point) {
    touchDown(1, point);
    advance(0.05);
    touchUp(1);
}

void Offscreen::drag(gfx::Point from, gfx::Point to, int steps, double seconds) {
    slide(from, to, steps, seconds);
    touchUp(1);
}

void Offscreen::dragAndRest(gfx::Point from, gfx::Point to, int steps, double seconds) {
    slide(from, to, steps, seconds);
    advance(0.2);
    touchUp(1);
}

void Offscreen::slide(gfx::Point from, gfx::Point to, int steps, double seconds) {
    // Zero or negative steps become a single move straight to `to`. With steps 5 and seconds 0.25:
    // five advances of 0.05 s, moves at k = 0.2, 0.4, … 1.0, the last landing exactly on `to`.
    steps = std::max(1, steps);
    touchDown(1, from);
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before each move, so every move carries a later time than the one
        // before.
        advance(seconds / steps);
        float k = float(i) / float(steps);
        touchMove(1, {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    }
}

void Offscreen::typeText(const std::string &text) {
    if (ui::Responder *r = ui::KeyboardHost::shared().typingTarget())
        r->insertText(text);
}

void Offscreen::pressBackspace() {
    if (ui::Responder *r = ui::KeyboardHost::shared().typingTarget())
        r->deleteBackward();
}

void Offscreen::pressKey(ui::Key key, bool shift) {
    if (ui::Responder *r = ui::KeyboardHost::shared().typingTarget())
        r->pressKey(key, shift);
    else if (ui::Window *w = window())
        w->pressUnclaimedKey(key);
}

void Offscreen::compose(const std::string &text) {
    if (ui::Responder *r = ui::KeyboardHost::shared().typingTarget())
        r->setComposition(text);
}

void Offscreen::commit(const std::string &text) {
    if (ui::Responder *r = ui::KeyboardHost::shared().typingTarget()) {
        // The composition is cleared first, so the committed text is not left beside a
        // composition.
        r->setComposition({});
        r->insertText(text);
    }
}

bool Offscreen::pressAlertButton(int index) {
    auto visible = visibleAlerts();
    // Only the newest visible alert counts; the index is checked against its button count.
    if (visible.empty() || index < 0 || index >= visible.back()->buttonCount())
        return false;
    base::Ref<ui::Alert> alert = visible.back();
    gfx::Rect r = alert->buttonFrame(index);
    // On the key window the button is tapped at its centre through touch handling, and success
    // means the alert went away. Otherwise the alert is pressed directly and true is returned.
    if (window() && alert->window() == window()) {
        tap({r.midX(), r.midY()});
        return !alert->isVisible();
    }
    alert->press(index);
    return true;
}

bool Offscreen::openUrl(const std::string &url) {
    // Every address is only recorded and accepted.
    urls_.push_back(url);
    return true;
}

void Offscreen::alertShown(ui::Alert &alert) {
    // The weak reference lets the record outlive the alert; dismissedWith stays empty until
    // alertDismissed.
    AlertRecord record{alert.title(), alert.message(), {}, alert.weakSelf<ui::Alert>(), {}};
    for (int i = 0; i < alert.buttonCount(); ++i)
        record.buttons.push_back(alert.buttonTitle(i));
    alerts_.push_back(std::move(record));
}

void Offscreen::alertDismissed(ui::Alert &alert, int index) {
    // Newest records are searched first for an undismissed one of this alert; an alert with no
    // record is ignored.
    for (auto it = alerts_.rbegin(); it != alerts_.rend(); ++it)
        if (it->alert.lock().get() == &alert && !it->dismissedWith) {
            it->dismissedWith = index;
            return;
        }
}

void Offscreen::toastShown(const std::string &text, ui::View &) {
    toasts_.push_back({text, clock_->monotonic()});
}

TestApp::TestApp(base::VirtualClock *clock)
    : Offscreen(clock), window_(base::make<ui::Window>(gfx::Rect{{0, 0}, ui::Screen::main().windowSize()})) {
    window_->makeKeyAndVisible();
    // The handler captures this, so the destructor clears it first.
    ui::Application::setTerminateHandler([this](int status) { status_ = status; });
}

TestApp::~TestApp() {
    ui::Application::setTerminateHandler({});
    ui::Alert::discardAll();
    ui::Application::shared().removeWindow(window_.get());
}

} // namespace host
