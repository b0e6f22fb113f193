#pragma once

#include "gfx/Surface.h"

#include <cstddef>
#include <utility>

namespace gfx {

// What the drawing layer holds, for the memory report.
// The bytes a surface's pixels take.
size_t pixelBytes(const Surface &surface);
// The bytes the pixels of every surface alive take.
size_t livePixelBytes();
// How many bundle images Image::named keeps, and the bytes of their pixels.
std::pair<size_t, size_t> cachedImages();
// How many fonts (name and size) have been made.
size_t cachedFonts();
// The bytes of the font files' mappings that are resident (FontRegistry::releaseFilePages).
size_t residentFontFileBytes();

} // namespace gfx
