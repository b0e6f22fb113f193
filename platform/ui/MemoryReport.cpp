/*
 * Builds a text report of memory use. It walks every window's view trees and every loaded
 * controller view, charging each view's content pixels to the nearest controller view above it.
 * Those per-screen sums are set beside cached bundle images and the remaining live picture bytes,
 * sorted largest first. Font counts and glibc's mallinfo2 and malloc_info heap totals are
 * appended.
 */
#include "ui/MemoryReport.h"

#include "base/Str.h"
#include "gfx/MemoryUse.h"
#include "ui/Application.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace ui {

namespace {

std::string className(const ViewController &controller) {
    const char *mangled = typeid(controller).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so its result is freed with std::free; when it fails
    // (status not 0) the raw typeid name is shown.
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && name ? name.get() : mangled;
}

// Adds the content bytes of a tree to its screens: a view that is some controller's view starts
// that controller's share.
void countTree(const View &view, const std::map<const View *, std::string> &screens, std::string owner,
               std::map<std::string, size_t> &bytes) {
    // owner is passed by value, so a controller's name covers only its own subtree and siblings
    // keep the caller's owner.
    if (auto it = screens.find(&view); it != screens.end())
        owner = it->second;
    bytes[owner] += gfx::pixelBytes(view.content());
    for (const auto &sub : view.subviews())
        countTree(*sub, screens, owner, bytes);
}

// The C heap: bytes in use, bytes free but kept, and the arenas (from malloc_info's XML).
std::string heapLine() {
    struct mallinfo2 info = mallinfo2();
    char *text = nullptr;
    size_t size = 0;
    int arenas = 0;
    if (FILE *out = open_memstream(&text, &size)) {
        malloc_info(0, out);
        std::fclose(out);
        // Counts each occurrence of the heap tag in the XML; ++p steps past a match so the next
        // strstr searches further on.
        for (const char *p = text; (p = std::strstr(p, "<heap nr=")); ++p)
            ++arenas;
        std::free(text);
    }
    return base::str::format(
        "  C heap: %.1f MB in use, %.1f MB free but kept, %.1f MB mapped apart, %d arenas\n",
        double(info.uordblks) / 1e6, double(info.fordblks) / 1e6, double(info.hblkhd) / 1e6, arenas);
}

} // namespace

std::string memoryReport() {
    std::map<const View *, std::string> screens;
    for (ViewController *c : liveControllers())
        if (View *v = c->viewIfLoaded())
            screens[v] = className(*c);
    std::map<std::string, size_t> bytes;
    for (const auto &window : Application::shared().windows()) {
        countTree(*window, screens, "(window)", bytes);
        countTree(window->popoverLayer(), screens, "(popovers)", bytes);
        countTree(window->alertLayer(), screens, "(alerts)", bytes);
    }
    // A loaded controller view in no window is reached by none of the walks above. The empty map
    // means controllers nested inside it are not split out.
    for (ViewController *c : liveControllers())
        if (View *v = c->viewIfLoaded(); v && !v->window())
            countTree(*v, {}, "(off screen)", bytes);
    size_t drawn = 0;
    std::vector<std::pair<size_t, std::string>> owners;
    for (const auto &[name, n] : bytes)
        if (n > 0) {
            owners.emplace_back(n, "view content of " + name);
            drawn += n;
        }
    auto [images, imageBytes] = gfx::cachedImages();
    owners.emplace_back(imageBytes, base::str::format("bundle images (%zu cached)", images));
    size_t pictures = gfx::livePixelBytes();
    // Live pixel bytes left after view content and bundle images; std::min keeps the unsigned
    // subtraction from wrapping when those parts exceed the total.
    owners.emplace_back(pictures - std::min(pictures, drawn + imageBytes), "other pictures and frames");
    // std::greater on the pairs sorts by bytes descending, the name breaking ties.
    std::sort(owners.begin(), owners.end(), std::greater<>());
    std::string report = base::str::format("  pixels: %.1f MB in all\n", double(pictures) / 1e6);
    for (const auto &[n, name] : owners)
        report += base::str::format("  %.2f MB  %s\n", double(n) / 1e6, name);
    report += base::str::format("  fonts: %zu cached\n", gfx::cachedFonts());
    report +=
        base::str::format("  font files: %.1f MB resident\n", double(gfx::residentFontFileBytes()) / 1e6);
    return report + heapLine();
}

} // namespace ui
