// The application: its window on the desktop, or, without a display, the start-up run offscreen
// for a few seconds with the window written to the PNG named by QV_SCREENSHOT.
//
// With QV_LAUNCH_MARKS naming a file, a line is written to it at the first frame in the window
// ("first_frame"), at the first frame after the market login has built the tabs ("logged_in": the
// splash's closing animation starts) and at the first frame of the tab bar ("tab_bar"), so that
// the start-up bench can time them from the launch.
#include "QVNSolvaneMobileAppDelegate.h"
#include "TabScreens.h"
#include "host/Run.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

std::function<void()> launchMarks(const char *path, base::Ref<QVNSolvaneMobileAppDelegate> delegate) {
    std::FILE *file = std::fopen(path, "w");
    if (!file)
        return {};
    auto reached = [delegate](int mark) {
        switch (mark) {
        case 0:
            return true;
        case 1:
            return !delegate->mtabBarController->viewControllers().empty();
        default:
            return delegate->window->rootViewController() == delegate->mtabBarController.get();
        }
    };
    return [file, reached, next = 0]() mutable {
        static const char *const marks[] = {"first_frame", "logged_in", "tab_bar"};
        for (; next < 3 && reached(next); ++next)
            std::fprintf(file, "%s\n", marks[next]);
        std::fflush(file);
    };
}

} // namespace

int main() {
    // Pictures (view contents, decoded images) are large blocks made and dropped as screens come
    // and go: mapped apart they go back to the system when dropped instead of leaving holes in the
    // heap, and two arenas are enough for a main thread and a few helpers.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_ARENA_MAX, 2);
    registerTabScreens();
    host::RunOptions options;
    if (const char *png = std::getenv("QV_SCREENSHOT"))
        options.pngPath = png;
    auto delegate = base::make<QVNSolvaneMobileAppDelegate>();
    if (const char *marks = std::getenv("QV_LAUNCH_MARKS"))
        options.framePresented = launchMarks(marks, delegate);
    auto build = [delegate] {
        delegate->window = base::make<ui::Window>(gfx::Rect{{0, 0}, ui::Screen::main().windowSize()});
        delegate->window->setBackgroundColor(gfx::Color::black());
        delegate->mtabBarController = base::make<CMTabBarController>();
    };
    int status = host::run(delegate, build, options);
    // The application's objects live until the process ends, as the platform's do: no static
    // destructor runs under them.
    ui::Application::shared().terminate(status);
    return status;
}
