/*
 * Keeps the application's delegate, its windows and which one is key, and passes lifecycle events,
 * whether from launch, quit or the simulate calls, on to the delegate. Termination goes through an
 * optional handler or else the host and quick_exit. The file also gives the Screen and Device
 * singletons, and a per-user device identifier that persists in a file.
 */
#include "ui/Application.h"

#include "base/FileManager.h"
#include "base/NotificationCenter.h"
#include "base/Paths.h"
#include "base/RunLoop.h"
#include "gfx/FontRegistry.h"
#include "gfx/Image.h"
#include "ui/Host.h"
#include "ui/Window.h"

#include <algorithm>
#include <malloc.h>
#include <random>

namespace ui {

namespace {

std::function<void(int)> &terminateHandler() {
    // Function-local static, so the handler lives independently of any Application object.
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

Application &Application::shared() {
    static Application application;
    return application;
}

bool Application::launch(base::Ref<ApplicationDelegate> delegate,
                         const std::function<void()> &buildMainInterface, const base::Dict &options) {
    // The delegate is stored before the interface is built, and the interface is built even when
    // there is no delegate, in which case launch answers false.
    delegate_ = std::move(delegate);
    if (buildMainInterface)
        buildMainInterface();
    if (!delegate_)
        return false;
    bool answer = delegate_->didFinishLaunching(*this, options);
    // Sent whatever didFinishLaunching answered.
    delegate_->didBecomeActive(*this);
    return answer;
}

int Application::run(base::Ref<ApplicationDelegate> delegate,
                     const std::function<void()> &buildMainInterface) {
    launch(std::move(delegate), buildMainInterface);
    base::RunLoop &loop = base::RunLoop::main();
    // The keep-alive source stops run() from returning just because no other source is left.
    // launch's answer is ignored and 0 comes back only if the loop ends.
    loop.addKeepAliveSource();
    loop.run();
    return 0;
}

Window *Application::keyWindow() const {
    return key_;
}

void Application::makeKey(base::Ref<Window> window) {
    if (!window)
        return;
    // A window is listed once however often it is made key.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.push_back(window);
    key_ = window.get();
}

void Application::removeWindow(const Window *window) {
    if (key_ == window)
        key_ = nullptr;
    std::erase_if(windows_, [&](auto &w) { return w.get() == window; });
    // When the key window goes, the most recently listed remaining window becomes key.
    if (!key_ && !windows_.empty())
        key_ = windows_.back().get();
}

bool Application::openUrl(const std::string &url) {
    Host *host = Host::current();
    return host && !url.empty() && host->openUrl(url);
}

void Application::setTerminateHandler(std::function<void(int)> handler) {
    terminateHandler() = std::move(handler);
}

void Application::terminate(int status) {
    // A set handler replaces the default path entirely and the process keeps running.
    if (terminateHandler()) {
        terminateHandler()(status);
        return;
    }
    if (Host *host = Host::current())
        host->shutdown();
    // quick_exit skips static destructors and atexit handlers, running only at_quick_exit ones.
    std::quick_exit(status);
}

uint64_t Application::beginBackgroundTask(std::function<void()>) {
    // The expiration handler is dropped; only a fresh id from the counter comes back.
    return nextTask_++;
}

void Application::simulateResignActive() {
    if (delegate_)
        delegate_->willResignActive(*this);
}

void Application::simulateBecomeActive() {
    if (delegate_)
        delegate_->didBecomeActive(*this);
}

void Application::simulateEnterBackground() {
    if (delegate_)
        delegate_->didEnterBackground(*this);
}

void Application::simulateEnterForeground() {
    if (delegate_)
        delegate_->willEnterForeground(*this);
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    // exchange answers the previous value, so setting true twice posts one notification.
    if (networkActivity_.exchange(visible) != visible)
        base::NotificationCenter::shared().post(NetworkActivityChangedNotification);
}

void Application::simulateMemoryWarning() {
    if (delegate_)
        delegate_->didReceiveMemoryWarning(*this);
    base::NotificationCenter::shared().post(MemoryWarningNotification);
    // Delegate first, then observers, then releasing bundle pixels, heap and font pages.
    releaseRereadable();
}

void Application::releaseRereadable() {
    gfx::Image::releaseBundlePixels();
    // What the screens let go of goes back to the system too, not kept in the heap for later.
    malloc_trim(0);
    gfx::FontRegistry::shared().releaseFilePages();
}

void Application::quit() {
    // Order of the lifecycle on quit: resign active, enter background, willTerminate, then
    // terminate(0).
    simulateResignActive();
    simulateEnterBackground();
    if (delegate_)
        delegate_->willTerminate(*this);
    terminate(0);
}

void Application::deliverDeviceToken(const base::Data &token) {
    if (delegate_)
        delegate_->didRegisterForRemoteNotifications(*this, token);
}

void Application::deliverRemoteNotification(const base::Dict &payload) {
    if (delegate_)
        delegate_->didReceiveRemoteNotification(*this, payload);
}

Screen &Screen::main() {
    static Screen screen;
    return screen;
}

Device &Device::current() {
    static Device device;
    return device;
}

std::string Device::uniqueIdentifier() const {
    // Static, so every Device shares one identifier per process once found or made.
    static std::string cached;
    if (!cached.empty())
        return cached;
    const std::string dir = base::Paths::join(base::Paths::home(), "Library");
    const std::string path = base::Paths::join(dir, "device-identifier");
    if (auto data = base::FileManager::read(path)) {
        std::string text(data->view());
        // A stored identifier is accepted only as exactly 40 lowercase hex digits; anything else
        // is replaced by a fresh one.
        if (text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos)
            return cached = text;
    }
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 40; ++i)
        id += digits[random() % 16];
    // Creates the directory, intermediate ones included, before the atomic write.
    base::FileManager::createDirectory(dir, true);
    base::FileManager::writeAtomically(path, base::Data::fromString(id));
    return cached = id;
}

} // namespace ui
