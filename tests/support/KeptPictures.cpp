// A test program that draws starts the application and its screens over and over; decoding the
// same bundle pictures again at every start would be much of its work, so they stay decoded for
// the program's life. Compiled into every program that compares renderings.
#include "gfx/Image.h"

namespace {

const bool keptPictures = (gfx::Image::keepNamed(true), true);

} // namespace
