/*
 * Compares a rendered surface with a stored PNG fixture, or rewrites the fixture when the update
 * flag is set. Both surfaces are walked row by row over their raw 32-bit stored words. Only words
 * that differ are converted to seen pixels and measured channel by channel. A rendering fails when
 * more than one pixel in 200 differs by more than the tolerance, and the failing image is then
 * written to the test temp directory. identical uses the same row shortcut but allows no
 * difference at all.
 */
#include "Golden.h"

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <span>

namespace qvtest {

namespace {

std::string goldenPath(const std::string &name) {
    return std::string(QV_FIXTURES_DIR) + "/" + name + ".png";
}

bool updating() {
    const char *flag = std::getenv("QV_UPDATE_GOLDENS");
    // Only the exact value "1" turns updating on; an unset variable or any other value means
    // compare.
    return flag && std::strcmp(flag, "1") == 0;
}

int distance(gfx::Rgba8 a, gfx::Rgba8 b) {
    // Colour only counts where there is something to see.
    int alpha = std::abs(a.a - b.a);
    // When either pixel is fully transparent its colour channels say nothing, so only the alpha
    // gap counts: (a=0, r=255) against (a=0, r=0) gives 0.
    if (a.a == 0 || b.a == 0)
        return alpha;
    return std::max({alpha, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The stored pixels of a row as they stand (premultiplied): the same stored pixel is the same seen
// pixel, so only those that differ are converted and compared, a whole screen being mostly alike.
std::span<const uint32_t> row(const gfx::Surface &surface, int y) {
    cairo_surface_t *pixels = surface.cairo();
    // Flushed so pending drawing reaches the image data before the raw memory is read.
    cairo_surface_flush(pixels);
    const unsigned char *start =
        cairo_image_surface_get_data(pixels) + size_t(y) * size_t(cairo_image_surface_get_stride(pixels));
    // Rows are found by stride, which may exceed width times four, and the span covers only the
    // width's pixels, so any padding is skipped.
    return {reinterpret_cast<const uint32_t *>(start), size_t(surface.width())};
}

} // namespace

::testing::AssertionResult matchesGolden(const gfx::Surface &rendering, const std::string &name,
                                         int tolerance) {
    std::string path = goldenPath(name);
    if (updating()) {
        // No comparison happens in update mode; the assertion passes as soon as the file is
        // written.
        if (!rendering.writePng(path))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    gfx::Surface golden = gfx::Surface::readFile(path);
    // A missing or unreadable fixture fails with a hint on how to create it, instead of passing.
    if (!golden)
        return ::testing::AssertionFailure()
               << "no golden image " << path << " (run with QV_UPDATE_GOLDENS=1)";
    if (golden.width() != rendering.width() || golden.height() != rendering.height())
        return ::testing::AssertionFailure()
               << name << ": size " << rendering.width() << "x" << rendering.height() << ", golden "
               << golden.width() << "x" << golden.height();
    int outliers = 0, worst = 0;
    for (int y = 0; y < golden.height(); ++y) {
        std::span<const uint32_t> goldenRow = row(golden, y), renderedRow = row(rendering, y);
        for (int x = 0; x < golden.width(); ++x) {
            if (goldenRow[size_t(x)] == renderedRow[size_t(x)])
                continue;
            int d = distance(golden.pixel(x, y), rendering.pixel(x, y));
            worst = std::max(worst, d);
            // The bool adds 1 only for pixels beyond tolerance; small differences still raise
            // worst.
            outliers += d > tolerance;
        }
    }
    // Half a percent of the pixels, with integer division: 400x300 gives 120000 / 200 = 600
    // allowed, and a surface under 200 pixels allows none.
    int allowed = golden.width() * golden.height() / 200;
    if (outliers > allowed) {
        std::string actual = name;
        // Slashes become dashes so the file lands directly in the temp directory, e.g.
        // "ui/small-screen" becomes "ui-small-screen.actual.png".
        std::replace(actual.begin(), actual.end(), '/', '-');
        actual = ::testing::TempDir() + actual + ".actual.png";
        rendering.writePng(actual);
        return ::testing::AssertionFailure()
               << name << ": " << outliers << " pixels differ by more than " << tolerance << " (worst "
               << worst << "); rendering written to " << actual;
    }
    return ::testing::AssertionSuccess();
}

bool identical(const gfx::Surface &a, const gfx::Surface &b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    // Two different stored words that convert to the same seen pixel still count as equal.
    for (int y = 0; y < a.height(); ++y) {
        std::span<const uint32_t> rowA = row(a, y), rowB = row(b, y);
        for (int x = 0; x < a.width(); ++x)
            if (rowA[size_t(x)] != rowB[size_t(x)] && !(a.pixel(x, y) == b.pixel(x, y)))
                return false;
    }
    return true;
}

} // namespace qvtest
