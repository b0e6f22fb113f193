/*
 * Rotates a banner through its entries by turning between two stacked full-size faces, and reports
 * taps on the face that shows. setUp makes both faces with this view as their delegate and hides
 * the second. entriesArrived fills the first face and starts the timer. Each switchStep plays a
 * layer transition, advances iIndex_ with wrap-around, fills the second face, shows it over the
 * first and schedules the next step. A tap on a face calls the delegate's ReturnSelected with that
 * face's gridID, the entry index it was last filled from.
 */
#include "CMBannerView.h"

#include "gfx/Font.h"
#include "ui/Animator.h"

// The sign of the difference picks the colour: above zero red, below zero green, and exactly zero
// white (so is NaN, which fails both tests).
base::Ref<gfx::Color> riseColour(float difference) {
    if (difference > 0)
        return gfx::Color::red();
    if (difference < 0)
        return gfx::Color::green();
    return gfx::Color::white();
}

// A label with an empty frame, a clear background and centred bold white text; the caller sizes
// and places it.
base::Ref<ui::Label> bannerLabel(float fontSize) {
    auto label = base::make<ui::Label>(gfx::Rect{});
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(gfx::Color::white());
    label->setTextAlignment(gfx::Align::Center);
    label->setFont(gfx::Font::boldSystem(fontSize));
    return label;
}

// ---------------------------------------------------------------------------------------------
// BannerFaceView

BannerFaceView::BannerFaceView(gfx::Rect frame) : ui::View(frame) {}

void BannerFaceView::setUp() {
    ui::View::setUp();
    setBackgroundColor(gfx::Color::clear());
    // The tap target holds only a weak reference, so the recognizer does not keep the face alive;
    // a tap arriving after the face is gone does nothing.
    base::Weak<BannerFaceView> weak = weakSelf<BannerFaceView>();
    tapRecognizer_ = base::make<ui::TapRecognizer>();
    tapRecognizer_->addTarget(base::Action("handleTapEvent:", [weak](base::Object *) {
        if (auto alive = weak.lock())
            alive->handleTapEvent();
    }));
    addGestureRecognizer(tapRecognizer_);
}

// The delegate is weak: with no live listener the tap is dropped.
void BannerFaceView::handleTapEvent() {
    if (auto listener = delegate.lock())
        listener->ReturnSelected(gridID);
}

// ---------------------------------------------------------------------------------------------
// CMBannerView

CMBannerView::CMBannerView(gfx::Rect frame, const char *transitionType, const char *transitionSubtype)
    : ui::View(frame), transitionType_(transitionType), transitionSubtype_(transitionSubtype) {}

void CMBannerView::setUp() {
    ui::View::setUp();
    setBackgroundColor(gfx::Color::clear());
    // Both faces cover the whole bounds at the same origin, so whichever is not hidden is the one
    // seen.
    gfx::Rect face{0, 0, bounds().width(), bounds().height()};
    first_ = makeFace(face);
    second_ = makeFace(face);
    for (const auto &view : {first_, second_}) {
        view->delegate = weakSelf<CMBannerView>();
        addSubview(view);
    }
    second_->setHidden(true);
}

// Invalidating drops a pending step; the callback's weak reference also drops a step that fires
// after destruction.
CMBannerView::~CMBannerView() {
    if (timer_)
        timer_->invalidate();
}

// Only the first arrival starts the timer; later arrivals refill the first face and leave the
// running cycle alone.
void CMBannerView::entriesArrived() {
    fill(*first_);
    if (!timer_)
        startSwitch();
}

void CMBannerView::fill(BannerFaceView &face) {
    // An index outside the entries (negative, or past the end after the list shrank) restarts at
    // 0, e.g. index 4 with 3 entries shows entry 0.
    if (iIndex_ < 0 || size_t(iIndex_) >= entryCount())
        iIndex_ = 0;
    showEntry(face, size_t(iIndex_));
    face.gridID = iIndex_;
}

void CMBannerView::startSwitch() {
    base::Weak<CMBannerView> weak = weakSelf<CMBannerView>();
    // Created with false, and switchStep calls startSwitch again after each turn, so one step at a
    // time is pending.
    timer_ = base::Timer::scheduled(SwitchInterval, false, base::Action("switchStep", [weak](base::Object *) {
                                        if (auto alive = weak.lock())
                                            alive->switchStep();
                                    }));
}

void CMBannerView::switchStep() {
    auto transition = base::make<ui::Transition>();
    transition->type = ui::Transition::typeNamed(transitionType_);
    transition->subtype = ui::Transition::subtypeNamed(transitionSubtype_);
    transition->duration = TransitionDuration;
    // It turns by itself every few seconds for as long as the window is open: thirty frames a
    // second show the turn smoothly at half the cost of sixty.
    transition->framesPerSecond = 30;
    // The transition keeps what shows now as the face that turns away: it starts before the
    // next entry is filled in.
    layer().addTransition(transition, "animation");
    // Wraps after the last entry: with 3 entries, index 2 goes to 0. fill checks the range again
    // in case the count changed.
    iIndex_ = size_t(iIndex_ + 1) >= entryCount() ? 0 : iIndex_ + 1;
    fill(*second_);
    // From the first step on, the second face is the shown one and is refilled at every step.
    first_->setHidden(true);
    second_->setHidden(false);
    startSwitch();
}

// Keeps both faces matching the bounds when the view is resized.
void CMBannerView::layoutSubviews() {
    gfx::Rect face{0, 0, bounds().width(), bounds().height()};
    first_->setFrame(face);
    second_->setFrame(face);
}
