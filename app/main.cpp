// The application: its window on the desktop, or, without a display, the start-up run offscreen
// for a few seconds with the window written to the PNG named by QV_SCREENSHOT.
#include "QVNSolvaneMobileAppDelegate.h"
#include "TabScreens.h"
#include "host/Run.h"

#include <cstdlib>
#include <malloc.h>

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
