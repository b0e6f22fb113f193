/*
 * Keeps a registry of live controllers and of modally presented ones, loads each controller's view
 * on first use, releases off-window views on memory warnings, and runs modal presentation and
 * dismissal. Controllers enter a static list when constructed and leave it when destroyed. One
 * observer, made on the first construction, walks that list on a memory warning. Appearance always
 * goes beginAppearance then endAppearance, each passing on to the visible child. presentModal and
 * dismiss call them around adding or removing a host view, and finish in a completion that a newer
 * transition token turns into a no-op. presentedOnScreen holds strong references, so a presented
 * controller outlives its presenter until it is dismissed.
 */
#include "ui/ViewController.h"

#include "base/NotificationCenter.h"
#include "ui/MemoryReport.h"
#include "ui/NavigationController.h"
#include "ui/Popover.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// Raw pointers that own nothing: the constructor adds each controller and the destructor erases
// it, so the list holds only controllers not yet destroyed.
std::vector<ViewController *> &everyController() {
    static std::vector<ViewController *> all;
    return all;
}

// Presented controllers stay alive until dismissed, even when their presenter goes.
std::vector<base::Ref<ViewController>> &presentedOnScreen() {
    // Entries leave only in the completion that dismiss runs.
    static std::vector<base::Ref<ViewController>> shown;
    return shown;
}

void observeMemoryWarnings() {
    // The static local registers the observer once, on the first call, and keeps it for the rest
    // of the program.
    static base::Ref<base::Object> observer = [] {
        auto o = base::make<base::Object>();
        base::NotificationCenter::shared().addObserver(
            o, Application::MemoryWarningNotification, [](const base::Notification &) {
                // Strong references are taken first, so no controller can be destroyed while
                // another's didReceiveMemoryWarning runs. A controller whose weak_from_this cannot
                // be locked is skipped.
                std::vector<base::Ref<ViewController>> alive;
                for (ViewController *c : everyController())
                    if (auto ref = std::dynamic_pointer_cast<ViewController>(c->weak_from_this().lock()))
                        alive.push_back(ref);
                for (auto &c : alive)
                    c->didReceiveMemoryWarning();
            });
        return o;
    }();
}

Window *windowFor(const base::Ref<View> &view) {
    Window *w = view ? view->window() : nullptr;
    // Falls back to the key window when there is no view or it is in no window, so a controller
    // whose view is not on screen can still present.
    return w ? w : Application::shared().keyWindow();
}

} // namespace

// Every live controller, for memory warnings and the memory report.
const std::vector<ViewController *> &liveControllers() {
    return everyController();
}

ViewController::ViewController() {
    observeMemoryWarnings();
    everyController().push_back(this);
}

ViewController::~ViewController() {
    // Removes by address, so a later controller at the same address is never confused with this
    // one.
    std::erase(everyController(), this);
    // A controller this one still presents loses its link back, so dismissModal on it finds no
    // presenter and takes the presentedOnScreen path.
    if (presented_)
        presented_->presenting_.reset();
}

View &ViewController::view() {
    return *viewRef();
}

const base::Ref<View> &ViewController::viewRef() {
    // Loads lazily. If an overriding loadView leaves view_ empty, the base loadView makes a plain
    // view of the application frame, so viewDidLoad always runs with a view.
    if (!view_) {
        loadView();
        if (!view_)
            ViewController::loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(base::Ref<View> view) {
    view_ = std::move(view);
}

void ViewController::loadView() {
    view_ = base::make<View>(Screen::main().applicationFrame());
}

void ViewController::didReceiveMemoryWarning() {
    // A view in a window is kept. Only a loaded view that is off screen is released, and the next
    // viewRef loads it again and calls viewDidLoad.
    if (!view_ || view_->window())
        return;
    view_->removeFromSuperview();
    view_ = nullptr;
    viewDidUnload();
}

bool ViewController::shouldAutorotateTo(Orientation orientation) {
    return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
}

bool ViewController::rotationAllowed(Orientation orientation) {
    // Rotation needs consent from this controller, then its visible child (recursively), then
    // anything it presents. With the default answer, a portrait orientation fails at the first
    // check.
    if (!shouldAutorotateTo(orientation))
        return false;
    if (ViewController *child = visibleChild(); child && !child->rotationAllowed(orientation))
        return false;
    return !presented_ || presented_->rotationAllowed(orientation);
}

void ViewController::setTitle(std::string title) {
    // Copied before the move, so both the controller and its navigation item keep the title.
    title_ = title;
    navigationItem().setTitle(std::move(title));
}

NavigationItem &ViewController::navigationItem() {
    // Made on first use with the title current at that moment.
    if (!navigationItem_)
        navigationItem_ = base::make<NavigationItem>(title_);
    return *navigationItem_;
}

void ViewController::setContentSizeInPopover(gfx::Size size) {
    // An equal size returns early, so the popover is not asked to resize for nothing.
    if (size == contentSizeInPopover_)
        return;
    contentSizeInPopover_ = size;
    popoverSizeChanged(true);
}

NavigationController *ViewController::navigationController() const {
    for (ViewController *c = parent_; c; c = c->parent_)
        if (auto *n = dynamic_cast<NavigationController *>(c))
            return n;
    return nullptr;
}

TabBarController *ViewController::tabBarController() const {
    for (ViewController *c = parent_; c; c = c->parent_)
        if (auto *t = dynamic_cast<TabBarController *>(c))
            return t;
    return nullptr;
}

ViewController *ViewController::root() {
    ViewController *c = this;
    while (c->parent_)
        c = c->parent_;
    return c;
}

Popover *ViewController::popover() const {
    return popover_.lock().get();
}

void ViewController::popoverSizeChanged(bool animated) {
    // Only the root controller's popover is told, so a size change in any child reaches the
    // popover that shows the whole tree.
    if (Popover *p = root()->popover())
        p->contentSizeChanged(animated);
}

void ViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing) {
        // Duplicate calls are ignored: appearing while already showing, or disappearing while not.
        // The child gets the call after this controller's own will-callback.
        if (isShowing())
            return;
        shouldAutorotateTo(Application::shared().statusBarOrientation());
        state_ = State::Appearing;
        viewWillAppear(animated);
    } else {
        if (!isShowing())
            return;
        state_ = State::Disappearing;
        viewWillDisappear(animated);
    }
    if (ViewController *child = visibleChild())
        child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool animated) {
    if (state_ == State::Appearing) {
        state_ = State::Appeared;
        viewDidAppear(animated);
    } else if (state_ == State::Disappearing) {
        state_ = State::Disappeared;
        viewDidDisappear(animated);
    } else {
        // Only a transitional state ends. A second call, or one without beginAppearance, does
        // nothing and does not reach the children.
        return;
    }
    if (ViewController *child = visibleChild())
        child->endAppearance(animated);
}

void ViewController::presentModal(base::Ref<ViewController> controller, bool animated) {
    // Refuses a null controller, itself, a second presentation from this controller, and a
    // controller that is already a child, presented, showing or in a popover.
    if (!controller || controller.get() == this || presented_ || controller->parent_ ||
        controller->presenting_.lock() || controller->isShowing() || controller->popover())
        return;
    Window *window = windowFor(view_);
    if (!window)
        return;
    ViewController &c = *controller;
    presented_ = controller;
    c.presenting_ = weakSelf<ViewController>();
    // The strong reference here keeps the presented controller alive even if its presenter is
    // destroyed.
    presentedOnScreen().push_back(controller);

    const bool sheet = c.presentation == Presentation::FormSheet;
    // A full-screen presentation hides the presenter's whole tree, so its root gets the disappear
    // callbacks. A form sheet leaves it visible and calls nothing on it.
    ViewController *covered = sheet ? nullptr : root();
    View &view = c.view();
    gfx::Rect bounds = window->bounds();
    gfx::Rect place = Screen::main().applicationFrame();
    if (sheet) {
        // A dimmed layer over the whole window that keeps touches from what lies below.
        c.modalHost_ = base::make<View>(bounds);
        c.modalHost_->setBackgroundColor(gfx::Color::white(0, 0.4f));
        // Centred in the window. For example, a 1024 by 768 window and a 540 by 620 sheet give a
        // place of (242, 74).
        place = {(bounds.width() - FormSheetSize.w) / 2, (bounds.height() - FormSheetSize.h) / 2,
                 FormSheetSize.w, FormSheetSize.h};
        view.layer().cornerRadius = 6;
        view.clipsToBounds = true;
        // The view was loaded just above, so viewRef only hands over the reference here.
        c.modalHost_->addSubview(c.viewRef());
    } else {
        c.modalHost_ = c.viewRef();
    }
    view.setFrame(place);

    // Will-disappear and will-appear run before the host enters the window. The did-callbacks come
    // later, in done.
    if (covered)
        covered->beginAppearance(false, animated);
    c.beginAppearance(true, animated);
    window->addSubview(c.modalHost_);

    // Each transition stores a new token. A later present or dismiss replaces it, so this
    // completion then returns without calling anything.
    auto token = c.transitionToken_ = std::make_shared<int>();
    base::Weak<ViewController> weakCovered =
        covered ? covered->weakSelf<ViewController>() : base::Weak<ViewController>();
    // Holds the presented controller strongly until the animation ends, but the covered one only
    // weakly, so a covered root that goes away is just skipped.
    auto done = [controller, weakCovered, token, animated](bool) {
        if (controller->transitionToken_ != token)
            return;
        if (auto v = weakCovered.lock())
            v->endAppearance(animated);
        controller->endAppearance(animated);
    };
    if (!animated) {
        // Without animation, both did-callbacks run before presentModal returns.
        done(true);
        return;
    }
    if (c.transition == Transition::CrossDissolve) {
        c.modalHost_->setAlpha(0);
        View::animate(
            CrossDissolveDuration, 0, Curve::EaseInOut, [&] { c.modalHost_->setAlpha(1); }, done);
    } else {
        // Shifts the sheet down by the window's bottom edge minus its own top, so it starts just
        // below the window. For example, place.y 20 and maxY 768 give an offset of 748, putting
        // the top at 768.
        gfx::Rect from = place.offset(0, bounds.maxY() - place.y());
        view.setFrame(from);
        View::animate(
            CoverVerticalDuration, 0, Curve::EaseOut, [&] { view.setFrame(place); }, done);
    }
}

void ViewController::dismissModal(bool animated) {
    if (presented_) {
        // Moving out of presented_ clears this controller's link before dismiss runs, so a nested
        // call sees it as presenting nothing.
        base::Ref<ViewController> controller = std::move(presented_);
        dismiss(controller, this, animated);
    } else if (auto p = presenting_.lock()) {
        // Called on the presented controller, this hands the dismissal to its presenter.
        p->dismissModal(animated);
    } else if (auto it =
                   std::find(presentedOnScreen().begin(), presentedOnScreen().end(), weak_from_this().lock());
               it != presentedOnScreen().end()) {
        // The presenter is gone; the screen still leaves.
        dismiss(*it, nullptr, animated);
    }
}

void ViewController::dismiss(base::Ref<ViewController> controller, ViewController *presenter, bool animated) {
    ViewController &c = *controller;
    // Whatever the leaving controller presents itself goes first, without animation.
    if (c.presented_)
        c.dismissModal(false);
    c.presenting_.reset();

    ViewController *covered =
        c.presentation == Presentation::FormSheet || !presenter ? nullptr : presenter->root();
    // The covered root gets appear callbacks only for a full-screen presentation whose presenter
    // is known and still has a view in a window.
    if (covered && !(covered->view_ && covered->view_->window()))
        covered = nullptr;
    c.beginAppearance(false, animated);
    if (covered)
        covered->beginAppearance(true, animated);

    // The new token also silences a pending presentation completion, so its did-appear cannot
    // follow once dismissal has begun.
    auto token = c.transitionToken_ = std::make_shared<int>();
    base::Weak<ViewController> weakCovered =
        covered ? covered->weakSelf<ViewController>() : base::Weak<ViewController>();
    // Removes the host, ends the leaving controller's appearance before the covered one's, and
    // last drops the strong reference, which may destroy the controller.
    auto done = [controller, weakCovered, token, animated](bool) {
        if (controller->transitionToken_ != token)
            return;
        if (controller->modalHost_)
            controller->modalHost_->removeFromSuperview();
        controller->modalHost_ = nullptr;
        controller->endAppearance(animated);
        if (auto v = weakCovered.lock())
            v->endAppearance(animated);
        std::erase(presentedOnScreen(), controller);
    };
    // A controller that was never given a host, or a dismissal without animation, finishes at
    // once.
    if (!animated || !c.modalHost_) {
        done(true);
        return;
    }
    View &host = *c.modalHost_;
    if (c.transition == Transition::CrossDissolve) {
        View::animate(
            CrossDissolveDuration, 0, Curve::EaseInOut, [&] { host.setAlpha(0); }, done);
    } else {
        View &view = c.view();
        // Slides the sheet down by the window's bottom edge. A frame at y 74 in a window whose
        // maxY is 768 ends at y 842, below the window.
        gfx::Rect to = view.frame().offset(0, host.window() ? host.window()->bounds().maxY() : 768);
        View::animate(
            CoverVerticalDuration, 0, Curve::EaseIn, [&] { view.setFrame(to); }, done);
    }
}

} // namespace ui
