/*
 * Runs the application in an SDL window when a display is wanted and the window opens. Otherwise
 * it launches under an Offscreen host, advances its clock by offscreenSeconds and, given a path,
 * writes the key window as a PNG.
 */
#include "host/Run.h"

#include "host/Offscreen.h"
#include "host/Sdl.h"

namespace host {

int run(base::Ref<ui::ApplicationDelegate> delegate, const std::function<void()> &buildMainInterface,
        const RunOptions &options) {
    if (options.useDisplay) {
        Sdl sdl;
        sdl.onFramePresented = options.framePresented;
        if (sdl.open(options.title))
            return ui::Application::shared().run(std::move(delegate), buildMainInterface);
    }
    Offscreen offscreen;
    ui::Application::shared().launch(std::move(delegate), buildMainInterface);
    offscreen.advance(options.offscreenSeconds);
    if (options.pngPath.empty())
        return 0;
    return offscreen.renderPng(options.pngPath) ? 0 : 1;
}

} // namespace host
