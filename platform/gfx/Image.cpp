#include "gfx/Image.h"

#include "base/Bundle.h"
#include "base/Str.h"
#include "gfx/Color.h"
#include "gfx/MemoryUse.h"

#include <atomic>
#include <cairo.h>
#include <map>
#include <mutex>
#include <set>

namespace gfx {

using base::Ref;

namespace {

// Images stay shared while someone holds them; one that nobody shows is read again when asked for,
// rather than kept decoded for the life of the process.
std::mutex cacheLock;
// Pictures are made on loader threads too.
std::atomic<uint64_t> nextSerial = 0;
std::map<std::string, base::Weak<Image>, std::less<>> &cache() {
    static std::map<std::string, base::Weak<Image>, std::less<>> images;
    return images;
}

// The named images held while keepNamed is set, beside the weak cache.
std::map<std::string, Ref<Image>, std::less<>> &kept() {
    static std::map<std::string, Ref<Image>, std::less<>> images;
    return images;
}
bool keeping = false;

std::string withoutPng(std::string_view name) {
    return std::string(name.ends_with(".png") ? name.substr(0, name.size() - 4) : name);
}

// Files of the bundle stay as they are while the application runs; others may change or go.
bool inBundle(std::string_view path) {
    std::string_view bundle = base::Bundle::main().resourcePath();
    if (bundle.ends_with('/'))
        bundle.remove_suffix(1);
    return !bundle.empty() && path.size() > bundle.size() && path.starts_with(bundle) &&
           path[bundle.size()] == '/';
}

} // namespace

// The pixels of a bundle file, decoded while wanted: the file stays, so they can be let go and
// decoded again. Every one alive is listed for releaseBundlePixels; one lock keeps the list and the
// pixels, as pictures are made and dropped on loader threads too.
class Image::FilePixels {
public:
    FilePixels(std::string path, Surface pixels)
        : path_(std::move(path)), width_(pixels.width()), height_(pixels.height()),
          pixels_(std::move(pixels)) {
        std::lock_guard lock(listLock);
        all().insert(this);
    }
    ~FilePixels() {
        std::lock_guard lock(listLock);
        all().erase(this);
    }
    FilePixels(const FilePixels &) = delete;
    FilePixels &operator=(const FilePixels &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Surface pixels() {
        std::lock_guard lock(listLock);
        if (!pixels_)
            pixels_ = Surface::readFile(path_);
        return pixels_;
    }
    size_t decodedBytes() const {
        std::lock_guard lock(listLock);
        return pixelBytes(pixels_);
    }
    static void releaseAll() {
        std::lock_guard lock(listLock);
        for (FilePixels *file : all())
            file->pixels_ = {};
    }

private:
    static inline std::mutex listLock;
    // Never destroyed: pictures held by other statics go after it at exit.
    static std::set<FilePixels *> &all() {
        static auto *files = new std::set<FilePixels *>;
        return *files;
    }

    const std::string path_;
    const int width_, height_;
    Surface pixels_;
};

Image::Image(Surface pixels, float scale, int leftCap, int topCap)
    : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1), leftCap_(std::max(leftCap, 0)),
      topCap_(std::max(topCap, 0)), serial_(++nextSerial) {}

Ref<Image> Image::fromFile(const std::string &path, float scale) {
    Surface pixels = Surface::readFile(path);
    if (!pixels)
        return nullptr;
    if (!inBundle(path))
        return base::make<Image>(std::move(pixels), scale);
    auto image = base::make<Image>(Surface(), scale);
    image->file_ = std::make_shared<FilePixels>(path, std::move(pixels));
    return image;
}

Ref<Image> Image::fromBytes(std::span<const uint8_t> bytes, float scale) {
    Surface pixels = Surface::decode(bytes);
    return pixels ? base::make<Image>(std::move(pixels), scale) : nullptr;
}

Ref<Image> Image::named(std::string_view name) {
    std::string key = withoutPng(name);
    std::lock_guard lock(cacheLock);
    if (auto it = cache().find(key); it != cache().end())
        if (Ref<Image> alive = it->second.lock())
            return alive;
    // A name with an extension of its own ("guide1.jpg") is that file; others are PNG pictures.
    auto path = base::Bundle::main().pathFor(key, key.ends_with(".jpg") ? "" : "png");
    Ref<Image> image = path ? fromFile(*path) : nullptr;
    if (image)
        cache()[key] = image;
    if (image && keeping)
        kept()[key] = image;
    return image;
}

Ref<Image> Image::named(std::string_view name, int leftCap, int topCap) {
    Ref<Image> image = named(name);
    return image ? image->stretchable(leftCap, topCap) : nullptr;
}

Ref<Image> Image::fromBundle(std::string_view fileName) {
    auto path = base::Bundle::main().pathFor(fileName);
    return path ? fromFile(*path) : nullptr;
}

Ref<Image> Image::forScale(std::string_view name, float screenScale) {
    float scale = screenScale > 0 ? screenScale : 1;
    auto path = base::Bundle::main().pathFor(base::str::format("%s%s.png", name, scale > 1 ? "@2x" : ""));
    return path ? fromFile(*path, scale) : nullptr;
}

void Image::clearCache() {
    std::lock_guard lock(cacheLock);
    cache().clear();
    kept().clear();
}

void Image::keepNamed(bool keep) {
    std::lock_guard lock(cacheLock);
    keeping = keep;
    if (!keep)
        kept().clear();
}

void Image::releaseBundlePixels() {
    FilePixels::releaseAll();
}

Size Image::size() const {
    int width = file_ ? file_->width() : pixels_.width();
    int height = file_ ? file_->height() : pixels_.height();
    return {width / scale_, height / scale_};
}

Surface Image::surface() const {
    return file_ ? file_->pixels() : pixels_;
}

size_t Image::decodedBytes() const {
    return file_ ? file_->decodedBytes() : pixelBytes(pixels_);
}

Ref<Image> Image::stretchable(int leftCap, int topCap) const {
    return sharing(scale_, leftCap, topCap);
}

Ref<Image> Image::withScale(float scale) const {
    return sharing(scale, leftCap_, topCap_);
}

Ref<Image> Image::sharing(float scale, int leftCap, int topCap) const {
    auto image = base::make<Image>(pixels_, scale, leftCap, topCap);
    image->file_ = file_;
    return image;
}

Ref<Image> Image::tinted(const Color &color) const {
    const Surface pixels = surface();
    Surface out = pixels.copy();
    if (!out)
        return nullptr;
    cairo_t *cr = cairo_create(out.cairo());
    cairo_set_source_rgba(cr, color.r(), color.g(), color.b(), color.a());
    cairo_set_operator(cr, CAIRO_OPERATOR_HSL_COLOR);
    cairo_paint(cr);
    // The colour blend also paints where the picture is transparent; keep only its own shape.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr, pixels.cairo(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return base::make<Image>(std::move(out), scale_, leftCap_, topCap_);
}

std::string Image::description() const {
    return base::str::format("<UIImage: %g x %g, scale %g>", size().w, size().h, scale_);
}

std::pair<size_t, size_t> cachedImages() {
    std::lock_guard lock(cacheLock);
    size_t bytes = 0;
    size_t count = 0;
    for (const auto &[name, weak] : cache())
        if (Ref<Image> image = weak.lock()) {
            bytes += image->decodedBytes();
            ++count;
        }
    return {count, bytes};
}

} // namespace gfx
