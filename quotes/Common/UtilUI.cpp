/*
 * Wrappers that load bundle images by name, the second tagging the bitmap as scale 2.
 */
#include "Common/UtilUI.h"

base::Ref<gfx::Image> UtilUI::imageNamed(std::string_view name) {
    return gfx::Image::named(name);
}

base::Ref<gfx::Image> UtilUI::retinaImageNamed(std::string_view name) {
    auto image = gfx::Image::named(name);
    return image ? image->withScale(2) : nullptr;
}
