/*
 * Exercises alerts, toasts and the application hooks against the offscreen test host. Each test
 * builds alerts through a fixture that shares one recording delegate, then drives the host with
 * pending passes, button presses, taps and typing. It then checks the delegate's call log, the
 * host's record of each alert and the state of the views. The delegate calls must keep a strict
 * order: willPresent at show, didPresent only on a later pass, then clicked, willDismiss and
 * didDismiss on a press.
 */
#include "ui/Alert.h"
#include "host/Offscreen.h"
#include "ui/Application.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using base::make;
using base::Ref;

// Writes down every call, and runs an optional step inside one of them.
struct Recorder : AlertDelegate {
    // Each entry is the alert's title, a colon and the callback name with any index, so one log
    // can interleave several alerts and still tell them apart.
    std::vector<std::string> calls;
    void note(Alert &a, const std::string &what) { calls.push_back(a.title() + ":" + what); }
    // Every override only notes the call and returns an empty Opt<void>, so the recorder adds no
    // behaviour beyond the log.
    base::Opt<void> clicked(Alert &a, int i) override {
        note(a, "clicked " + std::to_string(i));
        return {};
    }
    base::Opt<void> willPresent(Alert &a) override {
        note(a, "willPresent");
        return {};
    }
    base::Opt<void> didPresent(Alert &a) override {
        note(a, "didPresent");
        return {};
    }
    base::Opt<void> willDismiss(Alert &a, int i) override {
        note(a, "willDismiss " + std::to_string(i));
        return {};
    }
    base::Opt<void> didDismiss(Alert &a, int i) override {
        note(a, "didDismiss " + std::to_string(i));
        return {};
    }
};

using Calls = std::vector<std::string>;

// Each test gets a fresh TestApp and a fresh Recorder. Every alert made through alert() shares
// that recorder and the same message, which the check of the host's record relies on.
struct AlertTest : ::testing::Test {
    host::TestApp app;
    Ref<Recorder> recorder = make<Recorder>();
    // A nullopt cancel makes an alert with no cancel button; the other titles follow it in the
    // order given.
    Ref<Alert> alert(const std::string &title, std::optional<std::string> cancel,
                     std::vector<std::string> others = {}) {
        return make<Alert>(title, "正在连接", recorder, std::move(cancel), std::move(others));
    }
};

// With a cancel button, cancel takes index 0 and the others start at 1. addButton appends at the
// next index, here 3 after cancel plus two others. An index past the end yields an empty title
// rather than failing. Without cancel, cancelIndex is -1 and the others start at 0; with cancel
// and no others, firstOtherIndex is -1.
TEST_F(AlertTest, ButtonIndicesPutCancelFirst) {
    auto a = alert("A", "取消", {"确定", "重试"});
    EXPECT_EQ(a->cancelIndex(), 0);
    EXPECT_EQ(a->firstOtherIndex(), 1);
    EXPECT_EQ(a->buttonTitle(0), "取消");
    EXPECT_EQ(a->buttonTitle(2), "重试");
    EXPECT_EQ(a->addButton("关闭"), 3);
    EXPECT_EQ(a->buttonTitle(9), "");
    auto b = alert("B", std::nullopt, {"关闭"});
    EXPECT_EQ(b->cancelIndex(), -1);
    EXPECT_EQ(b->firstOtherIndex(), 0);
    EXPECT_EQ(alert("C", "取消")->firstOtherIndex(), -1);
}

// show() runs willPresent at once but leaves didPresent to the host's next pending pass. A press
// then runs clicked, willDismiss and didDismiss before it returns, each with the pressed index.
TEST_F(AlertTest, ShowReturnsAtOnceAndATapRunsTheDelegateInOrder) {
    auto a = alert("A", "取消", {"确定"});
    a->show();
    EXPECT_EQ(recorder->calls, (Calls{"A:willPresent"})) << "didPresent comes on a later pass";
    EXPECT_TRUE(a->isVisible());
    app.runPending();
    EXPECT_EQ(recorder->calls, (Calls{"A:willPresent", "A:didPresent"}));
    ASSERT_TRUE(app.pressAlertButton(1));
    EXPECT_EQ(recorder->calls,
              (Calls{"A:willPresent", "A:didPresent", "A:clicked 1", "A:willDismiss 1", "A:didDismiss 1"}));
    EXPECT_FALSE(a->isVisible());
    // The host keeps one record per presented alert: its title, its message, its buttons in index
    // order with cancel first, and the index it was dismissed with.
    ASSERT_EQ(app.alerts().size(), 1u);
    EXPECT_EQ(app.alerts()[0].title, "A");
    EXPECT_EQ(app.alerts()[0].message, "正在连接");
    EXPECT_EQ(app.alerts()[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    EXPECT_EQ(app.alerts()[0].dismissedWith, 1);
}

// dismiss() called from code skips clicked and sends only the will/did dismissal pair.
TEST_F(AlertTest, ProgrammaticDismissalSendsNoClicked) {
    auto a = alert("A", "取消");
    a->show();
    app.runPending();
    a->dismiss(0, true);
    EXPECT_EQ(recorder->calls, (Calls{"A:willPresent", "A:didPresent", "A:willDismiss 0", "A:didDismiss 0"}));
    a->dismiss(0, true);
    EXPECT_EQ(recorder->calls.size(), 4u) << "a second dismissal does nothing";
}

// Dismissing before runPending means the deferred didPresent never arrives, so the log goes
// straight from willPresent to the dismissal pair.
TEST_F(AlertTest, DismissedBeforeAppearingNeverReportsDidPresent) {
    auto a = alert("A", "取消");
    a->show();
    a->dismiss(0, false);
    app.runPending();
    EXPECT_EQ(recorder->calls, (Calls{"A:willPresent", "A:willDismiss 0", "A:didDismiss 0"}));
}

// Shown alerts are listed oldest first, and only the last is unhidden and receives presses.
// Pressing 0 here hits B's cancel, and removing B unhides A.
TEST_F(AlertTest, AlertsStackNewestOnTop) {
    auto a = alert("A", "取消"), b = alert("B", "取消", {"确定"});
    a->show();
    b->show();
    app.runPending();
    ASSERT_EQ(app.visibleAlerts().size(), 2u);
    EXPECT_EQ(app.visibleAlerts().back(), b);
    EXPECT_TRUE(a->isHidden()) << "only the newest shows";
    ASSERT_TRUE(app.pressAlertButton(0));
    EXPECT_EQ(app.visibleAlerts().size(), 1u);
    EXPECT_FALSE(a->isHidden()) << "the one below comes back";
    // Dismissing one below the top leaves the top alone.
    auto c = alert("C", "取消");
    c->show();
    // a sits below c here, so dismissing it removes it from the list without hiding or re-showing
    // c.
    a->dismiss(0, false);
    EXPECT_EQ(app.visibleAlerts(), (std::vector<Ref<Alert>>{c}));
    EXPECT_FALSE(c->isHidden());
}

// Once shown, the alert is held outside the caller's Ref, so the weak pointer stays live after the
// scope ends. The press and a pending pass then release it.
TEST_F(AlertTest, AnAlertShownAndForgottenStaysAliveUntilDismissed) {
    std::weak_ptr<Alert> weak;
    {
        auto a = alert("A", "取消");
        a->show();
        weak = a;
    }
    ASSERT_FALSE(weak.expired());
    app.pressAlertButton(0);
    app.runPending();
    EXPECT_TRUE(weak.expired());
}

// While an alert shows, a tap anywhere is swallowed by the alert layer, even outside the buttons.
// It neither reaches the full-window Counter below nor dismisses the alert. After dismissal the
// same tap reaches the Counter.
TEST_F(AlertTest, TheAlertLayerTakesEveryTouchWhileAnAlertShows) {
    struct Counter : View {
        using View::View;
        int touches = 0;
        void touchesBegan(const TouchSet &, const Event &) override { ++touches; }
    };
    auto below = make<Counter>(gfx::Rect{0, 0, 1024, 768});
    app.window().addSubview(below);
    auto a = alert("A", "取消");
    a->show();
    app.tap({5, 5});
    EXPECT_EQ(below->touches, 0);
    EXPECT_TRUE(a->isVisible()) << "a tap beside the buttons does nothing";
    a->dismiss(0, false);
    app.tap({5, 5});
    EXPECT_EQ(below->touches, 1);
}

// The mobile number behind the alert keeps what was typed before it; the code typed while the
// alert shows goes nowhere, and once it closes the field takes typing again at its caret.
TEST_F(AlertTest, AnAlertHoldsTheKeyboardUntilTheLastOneCloses) {
    auto field = make<TextField>(gfx::Rect{20, 20, 200, 31});
    app.window().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    app.typeText("138");
    // The caret is saved before any alert shows, so it can be compared once the last alert closes.
    const gfx::Rect caret = app.textInput().caret;
    auto first = alert("申请成功", "确定");
    auto second = alert("B", "确定");
    first->show();
    EXPECT_FALSE(app.textInput().active) << "the input method stops";
    second->show();
    // The typing, the committed text, the backspace and the Home key all go nowhere while alerts
    // show; the check of the field's text below confirms none of them landed.
    app.typeText("6502");
    app.commit("平安");
    app.pressBackspace();
    app.pressKey(Key::Home);
    // Dismissing only the top alert leaves the first one holding the keyboard, so the following
    // "1" is dropped too.
    second->dismiss(0, false);
    app.typeText("1");
    EXPECT_FALSE(app.textInput().active) << "the alert below still holds the keyboard";
    EXPECT_EQ(field->text(), "138");
    // Pressing the remaining alert's cancel gives the keyboard back. Input resumes at the saved
    // caret, and the field is still first responder, so the next keystroke appends to "138".
    ASSERT_TRUE(app.pressAlertButton(0));
    EXPECT_TRUE(app.textInput().active);
    EXPECT_EQ(app.textInput().caret, caret);
    app.typeText("0");
    EXPECT_EQ(field->text(), "1380");
    EXPECT_TRUE(field->isFirstResponder());
    field->resignFirstResponder();
}

// willPresent runs inside show(), so a label change the delegate makes there still holds when
// show() returns. The title label keeps its centred default.
TEST_F(AlertTest, ADelegateMayRestyleTheLabelsBeforePresenting) {
    struct LeftAligner : AlertDelegate {
        base::Opt<void> willPresent(Alert &a) override {
            a.messageLabel().setTextAlignment(gfx::Align::Left);
            return {};
        }
    };
    auto d = make<LeftAligner>();
    auto a = make<Alert>("超时", "请重新登录", d, "确定", std::vector<std::string>{});
    a->show();
    EXPECT_EQ(a->messageLabel().textAlignment(), gfx::Align::Left);
    EXPECT_EQ(a->titleLabel().textAlignment(), gfx::Align::Center);
}

// Two buttons share one row, cancel on the left. Three or more stack in one column: the others run
// top down in index order, with cancel at the bottom. The alert is centred on the 1024×768 window,
// at (512, 384) to within a point.
TEST_F(AlertTest, TwoButtonsSitSideBySideAndMoreStackWithCancelLast) {
    auto pair = alert("A", "取消", {"确定"});
    pair->show();
    gfx::Rect cancel = pair->buttonFrame(0), ok = pair->buttonFrame(1);
    EXPECT_EQ(cancel.y(), ok.y());
    EXPECT_LT(cancel.x(), ok.x());
    pair->dismiss(0, false);
    auto stack = alert("B", "取消", {"一", "二"});
    stack->show();
    gfx::Rect c = stack->buttonFrame(0), one = stack->buttonFrame(1), two = stack->buttonFrame(2);
    EXPECT_EQ(c.x(), one.x());
    EXPECT_LT(one.y(), two.y());
    EXPECT_LT(two.y(), c.y());
    gfx::Rect box = stack->frame();
    EXPECT_LE(c.maxY(), box.maxY()) << "the alert is tall enough for its buttons";
    EXPECT_NEAR(box.midX(), 512, 1);
    EXPECT_NEAR(box.midY(), 384, 1);
}

// pressAlertButton returns false, pressing nothing, when no alert shows, when the index is past
// the last button, and when it is negative.
TEST_F(AlertTest, PressingAMissingButtonFails) {
    EXPECT_FALSE(app.pressAlertButton(0));
    alert("A", "取消")->show();
    EXPECT_FALSE(app.pressAlertButton(1));
    EXPECT_FALSE(app.pressAlertButton(-1));
}

// Toast::show adds the toast to the window at once and records its text. With a two-second time it
// is still there after 1.9 s of host time and has been removed by 2.1 s.
TEST(Toast, IsRecordedAndGoesAwayAfterItsTime) {
    host::TestApp app;
    auto toast = Toast::show("网络连接失败", nullptr, 2);
    ASSERT_EQ(app.toasts().size(), 1u);
    EXPECT_EQ(app.toasts()[0].text, "网络连接失败");
    EXPECT_EQ(toast->superview(), &app.window());
    app.advance(1.9);
    EXPECT_EQ(toast->superview(), &app.window());
    app.advance(0.2);
    EXPECT_EQ(toast->superview(), nullptr);
}

// launch returns true, runs the build callback and logs launch and then active. quit sends
// willTerminate and ends with code 0, while terminate(3) records 3. openUrl accepts and records a
// non-empty URL, and refuses an empty one without recording it.
TEST(ApplicationHooks, TerminateOpenUrlAndLifeCycle) {
    host::TestApp app;
    struct Delegate : ApplicationDelegate {
        std::vector<std::string> calls;
        bool didFinishLaunching(Application &, const base::Dict &) override {
            calls.push_back("launch");
            return true;
        }
        base::Opt<void> didBecomeActive(Application &) override {
            calls.push_back("active");
            return {};
        }
        base::Opt<void> willTerminate(Application &) override {
            calls.push_back("terminate");
            return {};
        }
    };
    auto d = make<Delegate>();
    bool built = false;
    EXPECT_TRUE(Application::shared().launch(d, [&] { built = true; }));
    EXPECT_TRUE(built);
    Application::shared().simulateResignActive(); // not implemented: nothing happens
    Application::shared().quit();
    EXPECT_EQ(d->calls, (std::vector<std::string>{"launch", "active", "terminate"}));
    EXPECT_EQ(app.terminatedWith(), 0);
    Application::shared().terminate(3);
    EXPECT_EQ(app.terminatedWith(), 3);
    EXPECT_TRUE(Application::shared().openUrl("http://127.0.0.1/upgrade"));
    EXPECT_FALSE(Application::shared().openUrl(""));
    EXPECT_EQ(app.openedUrls(), (std::vector<std::string>{"http://127.0.0.1/upgrade"}));
    Application::shared().launch(nullptr);
}

// The main screen reports portrait bounds of 768×1024 at scale 1, while the application frame is
// 1024 wide and starts 20 points down. The device identifier is 40 lowercase hex characters and is
// the same on every call. The system version parses as a number of at least 5.
TEST(ScreenAndDevice, ReportTheTabletTheApplicationExpects) {
    EXPECT_EQ(Screen::main().bounds(), (gfx::Rect{0, 0, 768, 1024}));
    EXPECT_EQ(Screen::main().applicationFrame(), (gfx::Rect{0, 20, 1024, 748}));
    EXPECT_EQ(Screen::main().scale(), 1);
    std::string id = Device::current().uniqueIdentifier();
    EXPECT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Device::current().uniqueIdentifier(), id);
    EXPECT_GE(std::stod(Device::current().systemVersion()), 5.0);
}

} // namespace
} // namespace ui
