/*
 * Keeps one process-wide keyboard state, turning text inputs' begin, caret and end calls into host
 * text-input starts and stops and show and hide notifications. inputBegan posts will-show at once
 * and did-show one Duration later. inputEnded stops input and hides unless a Switch is alive. Both
 * paths share generation_, so a pending did-show or did-hide is dropped once a newer run begins.
 */
#include "ui/KeyboardHost.h"

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "ui/Host.h"
#include "ui/Responder.h"

namespace ui {

KeyboardHost &KeyboardHost::shared() {
    static KeyboardHost host;
    return host;
}

void KeyboardHost::post(const char *name) {
    gfx::Rect f = endFrame();
    base::Dict info;
    info.set(FrameEndKey, base::Array{f.x(), f.y(), f.width(), f.height()});
    info.set(DurationKey, Duration);
    base::NotificationCenter::shared().post(name, nullptr, std::move(info));
}

Responder *KeyboardHost::typingTarget() const {
    return held_ ? nullptr : Responder::firstResponder();
}

void KeyboardHost::setHeld(bool held) {
    if (held == held_)
        return;
    held_ = held;
    Host *host = Host::current();
    // With no host or no input there is nothing to start or stop, but caret_ and secure_ keep the
    // last input's values for release.
    if (!host || !input_)
        return;
    if (held)
        host->stopTextInput();
    else
        host->startTextInput(caret_, secure_);
}

void KeyboardHost::startTyping(gfx::Rect caret, bool secure) {
    caret_ = caret;
    secure_ = secure;
    if (Host *host = Host::current(); host && !held_)
        host->startTextInput(caret, secure);
}

void KeyboardHost::inputBegan(Responder &input, gfx::Rect caret, bool secure) {
    input_ = &input;
    startTyping(caret, secure);
    if (visible_)
        return;
    visible_ = true;
    // Taken before the delayed post: if hide runs within Duration, generation_ moves on and this
    // run's did-show is dropped.
    unsigned run = ++generation_;
    post(WillShowNotification);
    base::RunLoop::main().performAfter(Duration, base::Action("keyboardDidShow", [this, run](base::Object *) {
                                           if (run == generation_)
                                               post(DidShowNotification);
                                       }));
}

void KeyboardHost::caretMoved(Responder &input, gfx::Rect caret, bool secure) {
    if (input_ == &input)
        startTyping(caret, secure);
}

void KeyboardHost::inputEnded(Responder &input) {
    if (input_ != &input)
        return;
    input_ = nullptr;
    // Under a Switch the host keeps text input running and the keyboard stays shown; the next
    // inputBegan restarts typing at the new caret.
    if (switching_)
        return;
    if (Host *host = Host::current())
        host->stopTextInput();
    hide();
}

void KeyboardHost::hide() {
    if (!visible_)
        return;
    visible_ = false;
    unsigned run = ++generation_;
    post(WillHideNotification);
    base::RunLoop::main().performAfter(Duration, base::Action("keyboardDidHide", [this, run](base::Object *) {
                                           if (run == generation_)
                                               post(DidHideNotification);
                                       }));
}

} // namespace ui
