/*
 * Drives the SDL host with synthetic events pushed onto SDL's queue and with a virtual clock, and
 * checks what reaches the interface. This covers taps, gestures, text and keys, wheel scrolling
 * and paging, alerts taking the keyboard, frame pacing and recovery from failed frames, sleeping
 * while idle, and handing back font pages and picture pixels. The fixture opens a real or
 * display-less window before each case and undoes its global settings afterwards. Cases push
 * events and then call sdl.pump or advance the clock for the host to handle them. The last cases
 * run the offscreen host, which writes the key window to a PNG without a display.
 */
#include "host/Sdl.h"
#include "Golden.h"
#include "Scenes.h"
#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/RunLoop.h"
#include "base/Timer.h"
#include "gfx/Context.h"
#include "gfx/FontRegistry.h"
#include "gfx/MemoryUse.h"
#include "host/Offscreen.h"
#include "host/Run.h"
#include "ui/Alert.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Gesture.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace host {
namespace {

using base::make;
using base::Ref;

// Takes typed text.
struct Field : ui::View {
    using View::View;
    // Text received so far: insertText appends to it and deleteBackward drops its last byte.
    std::string text;
    // Returning true lets becomeFirstResponder succeed, so typed text is routed here.
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string &t) override { text += t; }
    // Backspace on an empty field changes nothing.
    void deleteBackward() override {
        if (!text.empty())
            text.pop_back();
    }
};

// An SDL window on the real display when there is one, else on SDL's display-less driver.
struct SdlTest : ::testing::Test {
    // Installed as the current clock in SetUp, so clock.advance drives timers and frames.
    base::VirtualClock clock;
    Sdl sdl;
    // A 1024x768 window, made key in SetUp.
    Ref<ui::Window> window = make<ui::Window>(gfx::Rect{0, 0, 1024, 768});
    // Set by the terminate handler; stays empty until the application is asked to quit.
    std::optional<int> status;

    void SetUp() override {
        // Without an X11 or Wayland display, SDL's dummy driver is chosen. This has to happen
        // before sdl.open, because SDL reads the variable when its video starts.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        base::Clock::setCurrent(&clock);
        window->makeKeyAndVisible();
        // Quit requests record their status here.
        ui::Application::setTerminateHandler([this](int s) { status = s; });
        // A host that cannot open a window skips the case instead of failing it.
        if (!sdl.open("test"))
            GTEST_SKIP() << "SDL cannot open a window here";
        // Drops whatever events opening the window queued, so pump sees only the case's own
        // events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: closes the window, clears the handler, removes the window from
        // the application and drops the virtual clock.
        sdl.close();
        ui::Application::setTerminateHandler({});
        ui::Application::shared().removeWindow(window.get());
        base::Clock::setCurrent(nullptr);
    }
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    // A wheel turn of `steps` notches (negative: towards the user) with the pointer at (x, y).
    static SDL_Event wheelAt(int x, int y, int steps) {
        // Both the whole-notch field and the precise field carry the steps.
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = steps;
        e.wheel.preciseY = float(steps);
        e.wheel.mouseX = x, e.wheel.mouseY = y;
        return e;
    }
    void button(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        push(e);
    }
    void motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y;
        push(e);
    }
};

TEST_F(SdlTest, AClickIsATapAndFramesAreDrawn) {
    auto b = ui::Button::custom({100, 100, 80, 40});
    window->addSubview(b);
    int taps = 0;
    // Counts the TouchUpInside actions the click produces.
    b->addTarget(base::Action("tap", [&](base::Object *) { ++taps; }), ui::TouchUpInside);
    int told = 0;
    sdl.onFramePresented = [&] { ++told; };
    // Down then up at the same point inside the 80x40 button at (100, 100) makes a tap.
    button(SDL_MOUSEBUTTONDOWN, 120, 110);
    button(SDL_MOUSEBUTTONUP, 120, 110);
    sdl.pump();
    EXPECT_EQ(taps, 1);
    // The pump that delivered the tap also drew one frame.
    EXPECT_EQ(sdl.framesPresented(), 1);
    sdl.pump();
    // Nothing changed, so the second pump draws nothing.
    EXPECT_EQ(sdl.framesPresented(), 1);
    clock.advance(0.5);
    EXPECT_EQ(sdl.framesPresented(), 1) << "an idle window draws nothing";
    b->setHidden(true);
    // Hiding the button is a change that can be seen, and advancing the clock draws it.
    clock.advance(0.05);
    EXPECT_EQ(sdl.framesPresented(), 2) << "the run loop pumps and draws what changed";
    b->setCenter({300, 300});
    clock.advance(0.05);
    EXPECT_EQ(sdl.framesPresented(), 2) << "a change nobody sees draws nothing";
    b->setHidden(false);
    // Unhiding draws frame 3 at once.
    sdl.pump();
    EXPECT_EQ(sdl.framesPresented(), 3);
    b->setCenter({310, 300});
    // A move right after a frame has to wait, because less than 1/60 s has passed on the virtual
    // clock.
    sdl.pump();
    EXPECT_EQ(sdl.framesPresented(), 3) << "no more than 60 frames a second";
    clock.advance(0.05);
    // After 0.05 s the waiting change is drawn.
    EXPECT_EQ(sdl.framesPresented(), 4);
    ui::View::animate(0.5, [&] { b->setAlpha(0.5f); });
    clock.advance(0.6);
    // Half a second at up to 60 frames a second is up to 30 frames; at least 20 are required.
    EXPECT_GE(sdl.framesPresented(), 4 + 20) << "an animation draws all along";
    int afterwards = sdl.framesPresented();
    clock.advance(0.5);
    // Once the animation is over, at most one more frame follows.
    EXPECT_LE(sdl.framesPresented(), afterwards + 1);
    // `told` counts the onFramePresented calls.
    EXPECT_EQ(told, sdl.framesPresented()) << "each frame that reaches the window is told, and only those";
}

// The window's own pixels are drawn into: the host keeps no second picture of the whole screen.
TEST_F(SdlTest, FramesAreDrawnInTheWindowsOwnPixels) {
    // Closed first, so that `before` counts live pixel memory without the window.
    sdl.close();
    const size_t before = gfx::livePixelBytes();
    ASSERT_TRUE(sdl.open("test"));
    window->setBackgroundColor(gfx::Color::blue());
    sdl.present();
    // Reopening and drawing must add less than one full 1024x768 picture of 4 bytes a pixel,
    // 3,145,728 bytes.
    EXPECT_LT(gfx::livePixelBytes(), before + size_t(1024 * 768 * 4));
    // The frame shows the blue background at (500, 400).
    EXPECT_EQ(sdl.lastFrame().pixel(500, 400), (gfx::Rgba8{0, 0, 255, 255}));
}

// A drawing into the window that fails once leaves cairo's surface over the window's pixels in
// error, and cairo then ignores every later drawing into it: the window kept showing the same
// picture for good while the application ran on. Frames go on into fresh pixels, drawn whole.
TEST_F(SdlTest, AFailedDrawingDoesNotStopTheWindowDrawing) {
    window->setBackgroundColor(gfx::Color::white());
    auto price = make<ui::View>(gfx::Rect{20, 20, 100, 30});
    price->setBackgroundColor(gfx::Color::blue());
    window->addSubview(price);
    // Draws the first frame, with the blue price view.
    clock.advance(0.1);
    ASSERT_EQ(sdl.lastFrame().pixel(30, 30), (gfx::Rgba8{0, 0, 255, 255}));
    // The failed frame got as far as a stray mark, then its surface went into error as a failure
    // leaves it.
    {
        // A green mark at (500, 500), drawn straight into the frame's pixels, outside any view.
        gfx::Context stray(sdl.lastFrame());
        stray.setFill(*gfx::Color::green());
        stray.fillRect({500, 500, 40, 40});
    }
    // Finishing the surface and then marking it dirty leaves it with an error status, which the
    // next line checks.
    cairo_surface_finish(sdl.lastFrame().cairo());
    cairo_surface_mark_dirty(sdl.lastFrame().cairo());
    ASSERT_NE(cairo_surface_status(sdl.lastFrame().cairo()), CAIRO_STATUS_SUCCESS);
    const int frames = sdl.framesPresented();

    price->setBackgroundColor(gfx::Color::red());
    clock.advance(0.1);
    // A new frame comes after the change, even though the old surface is in error.
    EXPECT_GT(sdl.framesPresented(), frames);
    EXPECT_EQ(sdl.lastFrame().pixel(30, 30), (gfx::Rgba8{255, 0, 0, 255})) << "the change after the failure";
    // The green mark is gone: the new frame was drawn whole over white, not only where the price
    // changed.
    EXPECT_EQ(sdl.lastFrame().pixel(510, 510), (gfx::Rgba8{255, 255, 255, 255})) << "what the failure left";
    price->setBackgroundColor(gfx::Color::blue());
    clock.advance(0.1);
    EXPECT_EQ(sdl.lastFrame().pixel(30, 30), (gfx::Rgba8{0, 0, 255, 255})) << "and every change after it";
}

// A frame whose drawing fails part-way (at a layer squashed flat, which cairo cannot draw) leaves
// the rest of that frame undrawn. The next frame, drawn whole, follows at once: it waited for the
// next change on screen, and what the failed frame left out stayed wrong until then.
TEST_F(SdlTest, AFrameThatFailedPartWayIsFollowedAtOnceByAWholeOne) {
    window->setBackgroundColor(gfx::Color::white());
    auto box = make<ui::View>(gfx::Rect{20, 20, 100, 30});
    box->setBackgroundColor(gfx::Color::green());
    window->addSubview(box);
    auto price = make<ui::View>(gfx::Rect{20, 60, 100, 30});
    price->setBackgroundColor(gfx::Color::blue());
    window->addSubview(price);
    clock.advance(0.1);
    ASSERT_EQ(sdl.lastFrame().pixel(30, 70), (gfx::Rgba8{0, 0, 255, 255}));

    auto flat = make<ui::Layer>();
    // A red 50x30 sublayer at the box's origin.
    flat->frame = {0, 0, 50, 30};
    flat->backgroundColor = gfx::Color::red();
    box->layer().addSublayer(flat);
    // A transaction with zero duration applies the flat scale at once, without animating it.
    ui::Transaction::begin();
    ui::Transaction::setDuration(0);
    flat->setTransform(gfx::Transform::scale(0, 0));
    ui::Transaction::commit();
    // Both views change in the same frame; the assertion below checks that the failure stopped
    // drawing before the price was reached.
    box->setBackgroundColor(gfx::Color::yellow());
    price->setBackgroundColor(gfx::Color::red());
    clock.advance(0.1);
    ASSERT_NE(sdl.lastFrame().pixel(30, 70), (gfx::Rgba8{255, 0, 0, 255})) << "frames fail before the price";

    // The fault goes away without anything on screen asking for a frame: a layer's fields tell no one.
    flat->hidden = true;
    const int frames = sdl.framesPresented();
    clock.advance(0.1);
    // A whole frame follows without any view asking for one.
    EXPECT_GT(sdl.framesPresented(), frames);
    EXPECT_EQ(sdl.lastFrame().pixel(30, 70), (gfx::Rgba8{255, 0, 0, 255}));
    // (110, 30) lies in the box but to the right of the flat layer, which covers x 20 to 70, so
    // the box's new yellow shows there.
    EXPECT_EQ(sdl.lastFrame().pixel(110, 30), (gfx::Rgba8{255, 255, 0, 255}));
}

TEST_F(SdlTest, AnIdleWindowSleepsUntilInputOrATimerWakesIt) {
    auto label = make<ui::Label>(gfx::Rect{20, 20, 200, 30});
    label->setText("上证指数");
    window->addSubview(label);
    base::RunLoop &loop = base::RunLoop::main();
    // The first frame draws the label.
    clock.advance(0.1);
    // Runs one pass of the main loop without waiting.
    loop.runOnce(base::RunLoop::Default, 0);
    // Starting counts of frames and of how often the host was woken.
    int frames = sdl.framesPresented(), wakeUps = sdl.wakeUps();
    EXPECT_EQ(frames, 1);

    clock.advance(1);
    loop.runOnce(base::RunLoop::Default, 0);
    EXPECT_EQ(sdl.wakeUps(), wakeUps) << "a second of nothing wakes nothing";
    EXPECT_EQ(sdl.framesPresented(), frames);
    EXPECT_FALSE(loop.nextDeadline()) << "no timer waits";

    // A pending input event counts as one wake-up.
    button(SDL_MOUSEBUTTONDOWN, 30, 30);
    loop.runOnce(base::RunLoop::Default, 0);
    EXPECT_EQ(sdl.wakeUps(), wakeUps + 1) << "input wakes it at once";
    // The press stays an active touch until the release.
    EXPECT_EQ(window->activeTouches().size(), 1u);
    button(SDL_MOUSEBUTTONUP, 30, 30);
    loop.runOnce(base::RunLoop::Default, 0);
    EXPECT_TRUE(window->activeTouches().empty());

    frames = sdl.framesPresented();
    // A timer 0.5 s out whose action changes the label's text.
    auto tick = base::Timer::scheduled(
        0.5, false, base::Action("tick", [&](base::Object *) { label->setText("深证成指"); }));
    clock.advance(1);
    // Advancing 1 s fires the timer, and its change is drawn in exactly one frame.
    EXPECT_EQ(sdl.framesPresented(), frames + 1) << "what a timer changed is drawn";
    // After the host's quiet delay passes with no input, its own timer is gone as well.
    clock.advance(Sdl::QuietDelay);
    EXPECT_FALSE(loop.nextDeadline()) << "once input has stopped for a while, no timer waits";
}

TEST_F(SdlTest, FontFilePagesAndBundlePicturesAreHandedBackOnceInputStopsAndOnAMemoryWarning) {
    auto label = make<ui::Label>(gfx::Rect{20, 20, 300, 40});
    // A 27-point label, so that drawing reads glyphs from the font files.
    label->setFont(gfx::Font::system(27));
    window->addSubview(label);
    // Shows the 22x38 vernier picture at its own size.
    auto picture = make<ui::ImageView>(gfx::Rect{20, 80, 22, 38}, gfx::Image::named("vernier"));
    window->addSubview(picture);
    const gfx::Image &vernier = *picture->image();
    // Sets a text, lets 0.1 s pass so it is drawn, and checks that font-file pages are resident.
    auto draw = [&](const char *text) {
        label->setText(text);
        clock.advance(0.1);
        ASSERT_GT(gfx::residentFontFileBytes(), 0u) << "drawing " << text << " reads the font's file";
    };
    draw("沪深两市震荡走高");
    // A click starts the quiet delay.
    button(SDL_MOUSEBUTTONDOWN, 500, 500);
    button(SDL_MOUSEBUTTONUP, 500, 500);
    sdl.pump();
    // One second before the delay runs out, a motion event starts it over.
    clock.advance(Sdl::QuietDelay - 1);
    motion(510, 500);
    sdl.pump();
    // This is QuietDelay - 0.5 after the motion, still within the delay, so nothing has been
    // handed back yet.
    clock.advance(Sdl::QuietDelay - 0.5);
    EXPECT_GT(gfx::residentFontFileBytes(), 0u) << "input came within the delay";
    EXPECT_GT(vernier.decodedBytes(), 0u);
    const int frames = sdl.framesPresented();
    // One more second puts the time since the motion at QuietDelay + 0.5, past the delay, so font
    // pages and picture pixels go.
    clock.advance(1);
    EXPECT_EQ(gfx::residentFontFileBytes(), 0u);
    EXPECT_EQ(vernier.decodedBytes(), 0u);
    // No timer is left waiting.
    EXPECT_FALSE(base::RunLoop::main().nextDeadline());
    EXPECT_EQ(sdl.framesPresented(), frames) << "letting pixels go draws nothing anew";

    draw("券商白酒板块表现活跃");
    // The image view keeps its drawn contents, so redrawing the label does not decode the picture.
    EXPECT_EQ(vernier.decodedBytes(), 0u) << "the picture's view keeps what it drew";
    // Making the view draw again decodes the file.
    picture->setNeedsDisplay();
    clock.advance(0.1);
    EXPECT_GT(vernier.decodedBytes(), 0u) << "drawing the picture anew decodes its file";
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // F8 raises a memory warning, handled during the pump.
    e.key.keysym.sym = SDLK_F8;
    push(e);
    sdl.pump();
    EXPECT_EQ(gfx::residentFontFileBytes(), 0u) << "a memory warning hands them back at once";
    EXPECT_EQ(vernier.decodedBytes(), 0u);
    // Handing pages back leaves the files mapped, so later glyphs can read them again.
    EXPECT_FALSE(gfx::FontRegistry::shared().fileMappings().empty()) << "the files stay mapped";
}

TEST_F(SdlTest, CtrlDragIsATwoFingerPan) {
    auto pan = make<ui::PanRecognizer>();
    // A pan that needs exactly two touches, which only a Ctrl drag gives.
    pan->minTouches = pan->maxTouches = 2;
    window->addGestureRecognizer(pan);
    std::vector<ui::GestureState> states;
    pan->addTarget(base::Action("pan", [&](base::Object *) { states.push_back(pan->state()); }));
    // Ctrl is held by setting SDL's modifier state for the whole drag and cleared afterwards, so
    // later cases start without it.
    SDL_SetModState(KMOD_LCTRL);
    button(SDL_MOUSEBUTTONDOWN, 300, 300);
    motion(300, 330);
    motion(300, 360);
    button(SDL_MOUSEBUTTONUP, 300, 360);
    sdl.pump();
    SDL_SetModState(KMOD_NONE);
    // Began, one Changed and Ended, as the target recorded them during the pump.
    EXPECT_EQ(states,
              (std::vector{ui::GestureState::Began, ui::GestureState::Changed, ui::GestureState::Ended}));
    // Going from y 300 to y 360 gives a translation of 60 downwards.
    EXPECT_EQ(pan->translation(nullptr), (gfx::Point{0, 60}));
}

TEST_F(SdlTest, CtrlWheelPinchesAboutThePointer) {
    auto pinch = make<ui::PinchRecognizer>();
    window->addGestureRecognizer(pinch);
    float scale = 0;
    pinch->addTarget(base::Action("pinch", [&](base::Object *) { scale = pinch->scale; }));
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // Two notches away from the user with Ctrl held, pinching about (500, 400).
    e.wheel.y = 2;
    e.wheel.mouseX = 500, e.wheel.mouseY = 400;
    SDL_SetModState(KMOD_LCTRL);
    push(e);
    sdl.pump();
    SDL_SetModState(KMOD_NONE);
    // Two notches give a scale of 1.21, within 0.01.
    EXPECT_NEAR(scale, 1.21f, 0.01f);
}

TEST_F(SdlTest, TextGoesToTheFirstResponderAndClosingQuits) {
    auto field = make<Field>(gfx::Rect{0, 0, 100, 30});
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text arrives as a UTF-8 string copied into the event's fixed buffer.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "600");
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // One pump handles all three events in queue order: text, Backspace, quit.
    sdl.pump();
    // "600" with one character taken off.
    EXPECT_EQ(field->text, "60");
    // SDL_QUIT ends the application with status 0, which the fixture's handler records.
    EXPECT_EQ(status, 0);
    // Resigned, so the field does not stay first responder.
    field->resignFirstResponder();
}

TEST_F(SdlTest, ControllerScenesShowAsTheirGoldenImages) {
    for (const std::string &name : ui::testing::Scenes::names()) {
        // A new Scenes helper for each name builds that scene in the fixture's window.
        ui::testing::Scenes scenes(*window, clock);
        ASSERT_TRUE(scenes.build(name));
        // Presented at once, then compared with its golden image under ui/.
        sdl.present();
        EXPECT_TRUE(qvtest::matchesGolden(sdl.lastFrame(), "ui/" + name)) << name;
    }
}

TEST_F(SdlTest, KeysTurnTheInterfaceAndWarnOfShortMemory) {
    struct Probe : ui::ViewController {
        int warnings = 0;
        // Counts the memory warnings delivered to the root controller.
        void didReceiveMemoryWarning() override { ++warnings; }
    };
    auto probe = make<Probe>();
    window->setRootViewController(probe);
    auto key = [&](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
        sdl.pump();
    };
    // Each F7 turns the interface: first to LandscapeRight, then to LandscapeLeft.
    key(SDLK_F7);
    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::Orientation::LandscapeRight);
    key(SDLK_F7);
    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::Orientation::LandscapeLeft);
    key(SDLK_F8);
    EXPECT_EQ(probe->warnings, 1);
    // Cleared, so the probe does not stay on in the window after the case.
    window->setRootViewController(nullptr);
}

TEST_F(SdlTest, OpeningAnAddressDoesNotWaitForTheOpener) {
    // A stand-in for the desktop's opener that takes its time, first on the search path.
    std::string dir = base::FileManager::uniqueTemporaryPath();
    ASSERT_TRUE(base::FileManager::createDirectory(dir, true));
    std::string marker = base::Paths::join(dir, "opened"), opener = base::Paths::join(dir, "xdg-open");
    // The script sleeps two seconds and then writes its first argument to the marker file.
    ASSERT_TRUE(base::FileManager::writeAtomically(
        opener, base::Data::fromString("#!/bin/sh\nsleep 2\necho \"$1\" > '" + marker + "'\n")));
    // Made executable, so it can be found and run from PATH.
    chmod(opener.c_str(), 0755);
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder is put at the front of PATH, so this script is found first.
    setenv("PATH", (dir + ":" + path).c_str(), 1);
    EXPECT_TRUE(sdl.openUrl("http://127.0.0.1/download"));
    // No marker yet: openUrl returned before the script's two-second sleep was over.
    EXPECT_FALSE(base::FileManager::exists(marker)) << "the call came back while the opener still runs";
    // With PATH holding only the folder whose script was removed, no opener can be found, and
    // openUrl reports false.
    setenv("PATH", dir.c_str(), 1);
    base::FileManager::remove(opener);
    EXPECT_FALSE(sdl.openUrl("http://127.0.0.1/download")) << "no opener at all";
    // Puts PATH back as it was.
    setenv("PATH", path.c_str(), 1);
}

TEST_F(SdlTest, TextInputRunsOnlyWhileATextInputIsFirstResponder) {
    auto field = make<ui::TextField>(gfx::Rect{100, 100, 200, 30});
    auto password = make<ui::TextField>(gfx::Rect{100, 150, 200, 30});
    password->setSecureTextEntry(true);
    window->addSubview(field);
    window->addSubview(password);
    // No text field is first responder yet, so SDL text input is off.
    EXPECT_FALSE(SDL_IsTextInputActive());

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING_EXT;
    // The extended editing event carries a string allocated with SDL_strdup.
    edit.editExt.text = SDL_strdup("zhongguopinganyinhang");
    push(edit);
    sdl.pump();
    EXPECT_EQ(field->composition(), "zhongguopinganyinhang");
    // The composition is kept apart from the text until it is committed.
    EXPECT_EQ(field->text(), "");
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "平安");
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LEFT;
    // Shift+Left after the commit selects leftward from the caret.
    key.key.keysym.mod = KMOD_LSHIFT;
    push(key);
    sdl.pump();
    EXPECT_EQ(field->text(), "平安");
    EXPECT_EQ(field->composition(), "");
    // The expected range after Shift+Left from the end of the two committed characters.
    EXPECT_EQ(field->selectedRange(), (ui::Range{1, 1}));

    // A password gets its characters from the keys, with the input method off.
    ASSERT_TRUE(password->becomeFirstResponder());
    // A secure field turns SDL text input off.
    EXPECT_FALSE(SDL_IsTextInputActive());
    // Shift+A, 1 and Shift+1 are turned into the characters A, 1 and ! from the keys themselves.
    for (auto [sym, mod] : {std::pair{SDLK_a, KMOD_LSHIFT}, {SDLK_1, KMOD_NONE}, {SDLK_1, KMOD_LSHIFT}}) {
        key.key.keysym.sym = sym;
        // The modifier goes into the key event's 16-bit field.
        key.key.keysym.mod = Uint16(mod);
        push(key);
    }
    sdl.pump();
    EXPECT_EQ(password->text(), "A1!");

    field->becomeFirstResponder();
    EXPECT_TRUE(SDL_IsTextInputActive());
    field->resignFirstResponder();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlTest, TheWheelScrollsTheScrollViewUnderThePointer) {
    auto list = make<ui::ScrollView>(gfx::Rect{0, 0, 400, 400});
    list->setContentSize({400, 2000});
    auto strip = make<ui::ScrollView>(gfx::Rect{0, 100, 400, 50});
    strip->setContentSize({1000, 50});
    list->addSubview(strip);
    window->addSubview(list);
    // Two notches towards the user over the list, at (200, 300).
    SDL_Event e = wheelAt(200, 300, -2);
    push(e);
    sdl.pump();
    // Those two notches scroll the list down by 80.
    EXPECT_EQ(list->contentOffset(), (gfx::Point{0, 80}));
    // Over the sideways strip (now at 20 in the window) the wheel moves the strip.
    e.wheel.mouseY = 40;
    push(e);
    sdl.pump();
    // The strip scrolls sideways by the same 80, and the list stays where it was.
    EXPECT_EQ(strip->contentOffset(), (gfx::Point{80, 0}));
    EXPECT_EQ(list->contentOffset(), (gfx::Point{0, 80}));
}

// The code typed after "获取验证码" brought up its alert reaches no field behind the alert.
TEST_F(SdlTest, AnAlertHoldsTheKeyboardFromTheFieldBehindIt) {
    auto mobile = make<ui::TextField>(gfx::Rect{100, 100, 200, 30});
    window->addSubview(mobile);
    ASSERT_TRUE(mobile->becomeFirstResponder());
    auto typed = [&](const char *text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        push(e);
    };
    // Typed before the alert appears, so it reaches the field.
    typed("138");
    sdl.pump();
    auto alert =
        make<ui::Alert>("申请成功", "", base::Weak<ui::AlertDelegate>{}, "确定", std::vector<std::string>{});
    alert->show();
    // Showing the alert turns text input off.
    EXPECT_FALSE(SDL_IsTextInputActive());
    typed("6502");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    sdl.pump();
    // The text and the Backspace sent while the alert is up leave the field's text unchanged.
    EXPECT_EQ(mobile->text(), "138");
    alert->dismiss(0, false);
    // Dismissing the alert gives the field the keyboard back.
    EXPECT_TRUE(SDL_IsTextInputActive());
    typed("0");
    sdl.pump();
    EXPECT_EQ(mobile->text(), "1380");
    mobile->resignFirstResponder();
}

TEST_F(SdlTest, TheWheelAndTheArrowKeysTurnThePagesOfAPagingScrollView) {
    auto guide = make<ui::ScrollView>(gfx::Rect{0, 0, 400, 300});
    guide->pagingEnabled = true;
    guide->setContentSize({1200, 300});
    window->addSubview(guide);
    // One notch towards the user over the guide.
    SDL_Event wheel = wheelAt(200, 150, -1);
    push(wheel);
    sdl.pump();
    // Waits out the paging animation before reading the offset.
    clock.advance(ui::ScrollView::PagingDuration + 0.1);
    // The wheel turns one page, 400 wide.
    EXPECT_EQ(guide->contentOffset(), (gfx::Point{400, 0}));
    // Right moves on to the third page at 800, and Left goes back to 400.
    for (auto [sym, page] : {std::pair{SDLK_RIGHT, 800.f}, std::pair{SDLK_LEFT, 400.f}}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = sym;
        push(key);
        sdl.pump();
        clock.advance(ui::ScrollView::PagingDuration + 0.1);
        EXPECT_EQ(guide->contentOffset(), (gfx::Point{page, 0}));
    }
}

TEST(OffscreenHost, WritesTheKeyWindowToAPngWithoutADisplay) {
    // TestApp runs the interface without a display.
    TestApp app;
    app.window().setBackgroundColor(gfx::Color::blue());
    std::string path = base::Paths::join(base::Paths::temporary(), "offscreen-window.png");
    // The key window's 1024x768 picture is written to a PNG.
    ASSERT_TRUE(app.renderPng(path));
    gfx::Surface back = gfx::Surface::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.width(), 1024);
    EXPECT_EQ(back.height(), 768);
    EXPECT_EQ(back.pixel(500, 400), (gfx::Rgba8{0, 0, 255, 255}));
    base::FileManager::remove(path);
}

TEST(OffscreenHost, UsesTheCallersClockAndGivesTheOldOneBack) {
    // `outer` is current before TestApp starts, and `mine` is handed to TestApp.
    base::VirtualClock outer, mine;
    base::Clock::setCurrent(&outer);
    {
        TestApp app(&mine);
        // While the app lives, `mine` is the current clock.
        EXPECT_EQ(&base::Clock::current(), &mine);
        app.advance(2);
        EXPECT_EQ(mine.monotonic(), 2);
        ui::Toast::show("已断开");
        // The toast records the time on `mine`, which is 2 after the advance.
        EXPECT_EQ(app.toasts().at(0).time, 2);
    }
    // Destroying the app puts the outer clock back.
    EXPECT_EQ(&base::Clock::current(), &outer);
    base::Clock::setCurrent(nullptr);
}

TEST(OffscreenHost, RunsTheApplicationWithoutADisplayAndWritesItsWindow) {
    struct Delegate : ui::ApplicationDelegate {
        // The delegate creates a red 1024x768 window and shows it at launch.
        Ref<ui::Window> window = make<ui::Window>(gfx::Rect{0, 0, 1024, 768});
        bool didFinishLaunching(ui::Application &, const base::Dict &) override {
            window->setBackgroundColor(gfx::Color::red());
            window->makeKeyAndVisible();
            return true;
        }
    };
    auto delegate = make<Delegate>();
    RunOptions options;
    // With no display, run writes the key window to pngPath.
    options.useDisplay = false;
    options.pngPath = base::Paths::join(base::Paths::temporary(), "offscreen-run.png");
    // A successful run returns 0.
    EXPECT_EQ(run(delegate, {}, options), 0);
    EXPECT_EQ(gfx::Surface::readFile(options.pngPath).pixel(10, 10), (gfx::Rgba8{255, 0, 0, 255}));
    options.pngPath = "/nonexistent/dir/x.png";
    // A PNG path in a folder that does not exist makes run return 1.
    EXPECT_EQ(run(delegate, {}, options), 1);
    // Removes the window and relaunches with no delegate, so later tests do not see this one.
    ui::Application::shared().removeWindow(delegate->window.get());
    ui::Application::shared().launch(nullptr);
}

} // namespace
} // namespace host
