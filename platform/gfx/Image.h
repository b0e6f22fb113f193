#pragma once

#include "base/Object.h"
#include "gfx/Geometry.h"
#include "gfx/Surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gfx {

class Color;

// Pixels with a scale (pixels per point), optionally stretchable: a left cap and a top cap stay
// as they are, the one column and row after them stretch, and the rest is the right and bottom cap.
// A picture read from a bundle file can let its decoded pixels go (releaseBundlePixels) and decodes
// them again from the file when next asked for them; pictures made in memory always keep theirs.
class Image : public base::Object {
public:
    explicit Image(Surface pixels, float scale = 1, int leftCap = 0, int topCap = 0);

    // PNG or JPEG; empty when the file is missing or unreadable.
    static base::Ref<Image> fromFile(const std::string &path, float scale = 1);
    static base::Ref<Image> fromBytes(std::span<const uint8_t> bytes, float scale = 1);
    // The bundle image of that name ("x" and "x.png" are the same image; "x.jpg" is the JPEG
    // picture), shared by every caller while any of them holds it; one nobody holds is read from
    // the bundle again when asked for. Empty when the bundle has no such file.
    static base::Ref<Image> named(std::string_view name);
    // That image made stretchable with the caps; empty as well when the bundle has no such file.
    static base::Ref<Image> named(std::string_view name, int leftCap, int topCap);
    // The bundle file of exactly that name ("%@/%@" of the bundle directory), read afresh each time.
    static base::Ref<Image> fromBundle(std::string_view fileName);
    // The bundle file "<name>@2x.png" on screens of a scale above 1, else "<name>.png", at that scale.
    static base::Ref<Image> forScale(std::string_view name, float screenScale);
    static void clearCache();
    // While set, every named image stays shared (and its pixels decoded) even when nobody holds
    // it; unset, those nobody holds go. For a process that starts the application over and over (a
    // test program), where reading the same pictures again at every start is much of its work.
    static void keepNamed(bool keep);
    // Lets go of the decoded pixels of every picture read from a bundle file: views keep what
    // they drew, and the next drawing of such a picture decodes its file again.
    static void releaseBundlePixels();

    // In points: pixels divided by the scale.
    Size size() const;
    float scale() const { return scale_; }
    // Decodes the pixels of a bundle picture again when they were let go.
    Surface surface() const;
    // The bytes its pixels take now, without decoding any: none for pixels let go.
    size_t decodedBytes() const;
    int leftCap() const { return leftCap_; }
    int topCap() const { return topCap_; }
    bool isStretchable() const { return leftCap_ > 0 || topCap_ > 0; }
    // Stands for the picture across frames: unlike its address it is never reused by a later one.
    uint64_t serial() const { return serial_; }

    base::Ref<Image> stretchable(int leftCap, int topCap) const;
    base::Ref<Image> withScale(float scale) const;
    // The picture recoloured with the colour's hue and saturation, its own luminosity and alpha kept.
    base::Ref<Image> tinted(const Color &color) const;
    bool writePng(const std::string &path) const { return surface().writePng(path); }
    std::string description() const override;

private:
    class FilePixels;

    // The same pixels, a bundle file's shared, at another scale or with other caps.
    base::Ref<Image> sharing(float scale, int leftCap, int topCap) const;

    // Pixels made in memory; empty for a picture read from a bundle file, whose file_ holds them.
    Surface pixels_;
    // Shared with the pictures made from it with other caps or another scale.
    std::shared_ptr<FilePixels> file_;
    float scale_;
    int leftCap_, topCap_;
    uint64_t serial_;
};

} // namespace gfx
