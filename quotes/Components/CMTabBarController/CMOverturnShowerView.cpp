/*
 * Shows one headline at a time in a strip and steps through a list of items by fading the title
 * out and back in. The cycle is a chain of callbacks. startSwitch sets cycling_ and schedules
 * switchStep, which fades the label out. didSwitchStep then picks the next index, or ends the
 * cycle on an empty list, and showItem sets the text and fades it in before calling startSwitch
 * again. addTitleToArray starts the cycle on the first item and restarts it after it ended; a tap
 * passes the shown item's url to the delegate.
 */
#include "CMOverturnShowerView.h"

#include "base/Str.h"
#include "gfx/Font.h"

CMOverturnShowerView::CMOverturnShowerView(gfx::Rect frame) : ui::View(frame) {}

void CMOverturnShowerView::setUp() {
    ui::View::setUp();
    // Layers, back to front: the full background, the plate image at the left edge (1 pt beyond
    // the strip above and below), the fixed plate text, and the headline label from TitleX to the
    // right edge.
    float w = bounds().width(), h = bounds().height();
    base::Weak<CMOverturnShowerView> weak = weakSelf<CMOverturnShowerView>();
    tapRecognizer_ = base::make<ui::TapRecognizer>();
    tapRecognizer_->addTarget(base::Action("handleTapEvent:", [weak](base::Object *) {
        if (auto alive = weak.lock())
            alive->handleTapEvent();
    }));
    addGestureRecognizer(tapRecognizer_);

    imageView_ = base::make<ui::ImageView>(gfx::Rect{0, 0, w, h}, gfx::Image::named("marqueeBg.png"));
    imageView_->setAlpha(1);
    addSubview(imageView_);
    addSubview(
        base::make<ui::ImageView>(gfx::Rect{0, -1, 90, h + 2}, gfx::Image::named("marqueeTitleBg.png")));
    auto plate = base::make<ui::Label>(gfx::Rect{5, -2, 70, h});
    plate->setFont(gfx::Font::boldSystem(15));
    plate->setTextColor(gfx::Color::white());
    plate->setTextAlignment(gfx::Align::Center);
    plate->setBackgroundColor(gfx::Color::clear());
    plate->setText("最新资讯");
    addSubview(plate);
    // Only this label's text and alpha change later; layoutSubviews resizes it together with the
    // background.
    switchTitleLabel_ = base::make<ui::Label>(gfx::Rect{TitleX, 0, w - TitleX, h});
    switchTitleLabel_->setTextColor(gfx::Color::black());
    switchTitleLabel_->setFont(gfx::Font::system(14));
    switchTitleLabel_->setBackgroundColor(gfx::Color::clear());
    addSubview(switchTitleLabel_);
}

// Stops a pending switchStep; a fade that is still running ends in a callback that finds no live
// view.
CMOverturnShowerView::~CMOverturnShowerView() {
    if (timer_)
        timer_->invalidate();
}

void CMOverturnShowerView::layoutSubviews() {
    float w = bounds().width(), h = bounds().height();
    imageView_->setFrame({0, 0, w, h});
    switchTitleLabel_->setFrame({TitleX, 0, w - TitleX, h});
}

void CMOverturnShowerView::addTitleToArray(const base::Value &item) {
    titleArray_.add(item);
    // The first item is shown at once, with no fade-in, and the cycle begins from switchIndex_.
    if (isFirstShow_) {
        isFirstShow_ = false;
        switchTitleLabel_->setText(getNewsTitle(switchIndex_));
        startSwitch();
    } else if (!cycling_) {
        // The cycle ended on an empty list and the label is faded out: start again from the top.
        cycling_ = true;
        // cycling_ is false only after didSwitchStep returned on an empty list, when no timer or
        // fade is pending, so this starts exactly one new cycle.
        showItem(0);
    }
}

// Only empties the list; a running cycle goes on and ends at its next fade-out unless items are
// added back first.
void CMOverturnShowerView::removeAllTitle() {
    titleArray_ = base::Array();
}

// An out-of-range index shows "--"; otherwise the item's otime and title are joined by one space.
std::string CMOverturnShowerView::getNewsTitle(int index) const {
    if (index < 0 || size_t(index) >= titleArray_.size())
        return "--";
    const base::Value &item = titleArray_[size_t(index)];
    return base::str::format("%@ %@", item["otime"].stringValue(), item["title"].stringValue());
}

void CMOverturnShowerView::startSwitch() {
    cycling_ = true;
    base::Weak<CMOverturnShowerView> weak = weakSelf<CMOverturnShowerView>();
    // Passed false; showItem calls startSwitch again after each fade-in, so one step at a time is
    // pending.
    timer_ = base::Timer::scheduled(SwitchInterval, false, base::Action("switchStep", [weak](base::Object *) {
                                        if (auto alive = weak.lock())
                                            alive->switchStep();
                                    }));
}

void CMOverturnShowerView::switchStep() {
    fadeTitle(0, ui::Curve::EaseOut, &CMOverturnShowerView::didSwitchStep);
}

// then runs when the fade stops, through a weak reference: if the view is gone, the chain ends
// there.
void CMOverturnShowerView::fadeTitle(float alpha, ui::Curve curve, void (CMOverturnShowerView::*then)()) {
    base::Weak<CMOverturnShowerView> weak = weakSelf<CMOverturnShowerView>();
    ui::View::beginAnimations("SwitchTitle");
    ui::View::setAnimationCurve(curve);
    ui::View::setAnimationDuration(FadeDuration);
    // The headline fades every few seconds for as long as the window is open: thirty frames a
    // second fade it as smoothly at half the cost of sixty.
    ui::View::setAnimationFramesPerSecond(30);
    ui::View::setAnimationDidStop([weak, then](const std::string &, bool) {
        if (auto alive = weak.lock())
            (alive.get()->*then)();
    });
    switchTitleLabel_->setAlpha(alpha);
    ui::View::commitAnimations();
}

void CMOverturnShowerView::didSwitchStep() {
    // With an empty list the label stays faded out and cycling_ tells addTitleToArray to restart.
    if (titleArray_.empty()) {
        cycling_ = false;
        return;
    }
    // Wraps after the last item: with 3 items, index 2 goes to 0.
    showItem(size_t(switchIndex_ + 1) >= titleArray_.size() ? 0 : switchIndex_ + 1);
}

void CMOverturnShowerView::showItem(int index) {
    switchIndex_ = index;
    switchTitleLabel_->setText(getNewsTitle(switchIndex_));
    fadeTitle(1, ui::Curve::EaseIn, &CMOverturnShowerView::startSwitch);
}

void CMOverturnShowerView::handleTapEvent() {
    // Nothing is reported while the index is outside the list, e.g. after removeAllTitle emptied
    // it.
    if (switchIndex_ < 0 || size_t(switchIndex_) >= titleArray_.size())
        return;
    if (auto listener = delegate.lock())
        listener->EnterNewsDetail(titleArray_[size_t(switchIndex_)]["url"].stringValue());
}
