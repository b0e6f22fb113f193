/*
 * Decodes PNG and JPEG bytes into cairo ARGB32 image surfaces, writes surfaces back out as PNG or
 * JPEG files, and keeps a running total of the pixel bytes held by live surfaces. Surfaces made
 * through adopt get a shared_ptr from share, whose deleter subtracts what share added, so each is
 * counted once until its last handle goes; wrap's surfaces skip the count. decode picks a decoder
 * by the bytes' signature, and both decoders route their library's errors through setjmp/longjmp,
 * so broken input gives an empty Surface. Both writers go through writeAtomically, which fills a
 * temporary file and renames it over the target.
 */
#include "gfx/Surface.h"

#include "gfx/MemoryUse.h"

#include <atomic>
#include <bit>
#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>
#include <vector>

namespace gfx {

namespace {

// Cairo's own limit on image surfaces.
constexpr int MaxSide = 32767;

// The pixel bytes of every surface alive, for the memory report.
std::atomic<size_t> liveBytes{0};

// Stride, not width times four, because cairo may pad rows: a 100×50 surface with a 400-byte
// stride counts 20000 bytes.
size_t byteCount(cairo_surface_t *surface) {
    return size_t(cairo_image_surface_get_stride(surface)) * size_t(cairo_image_surface_get_height(surface));
}

// The deleter recomputes the same count, since a surface's stride and height never change, so the
// add and the subtract always match; call it only once per surface.
std::shared_ptr<cairo_surface_t> share(cairo_surface_t *surface) {
    liveBytes += byteCount(surface);
    return {surface, [](cairo_surface_t *s) {
                liveBytes -= byteCount(s);
                cairo_surface_destroy(s);
            }};
}

// mgr comes first so that the libjpeg error pointer, which points at mgr, can be cast back to the
// whole JpegError to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's error_exit must not return; this jumps back to the setjmp in decodeJpeg instead of
// letting the library exit the process.
void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// Warnings are dropped rather than printed.
void jpegQuiet(j_common_ptr, int) {}

// Decodes into `pixels` (RGB, rows from the top); false on any decoder error.
bool decodeJpeg(std::span<const uint8_t> bytes, std::vector<uint8_t> &pixels, int &width, int &height) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.emit_message = jpegQuiet;
    // setjmp is nonzero only after jpegFail jumps here; the decompressor is destroyed so its
    // memory is freed on every failure.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Grey and colour sources alike are asked for as RGB; any output that still does not have
    // three components is rejected below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Output dimensions are known only after jpeg_start_decompress, so the size check sits here
    // rather than after the header.
    if (info.output_width > MaxSide || info.output_height > MaxSide || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    pixels.resize(static_cast<size_t>(width) * height * 3);
    // One scanline per call; output_scanline advances with each read and picks the destination
    // row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

Surface jpegSurface(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!decodeJpeg(bytes, rgb, width, height))
        return {};
    Surface surface(width, height);
    if (!surface)
        return {};
    // Flush before writing the data directly and mark it dirty after, so cairo neither overwrites
    // nor ignores these bytes.
    cairo_surface_flush(surface.cairo());
    unsigned char *data = cairo_image_surface_get_data(surface.cairo());
    int stride = cairo_image_surface_get_stride(surface.cairo());
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
        const uint8_t *src = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, src += 3)
            row[x] = 0xff000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
    }
    cairo_surface_mark_dirty(surface.cairo());
    return surface;
}

// PNG pictures are read with libpng straight into the surface's rows, the way cairo's own reader
// reads them (palette and grey made RGB, transparency keys made alpha, 16 bits cut to 8, the same
// rounding when premultiplying) but without its conversion call for every row: libpng writes the
// bytes in the surface's order, and only pixels that are not opaque are premultiplied after.
// The zlib stream's own checksum is not verified (each chunk's CRC still is): on the bundle's
// pictures it cost a sixth of the decoding.
static_assert(std::endian::native == std::endian::little, "PNG bytes are read as B, G, R, A words");

// offset is how far into bytes libpng has read.
struct PngInput {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto *input = static_cast<PngInput *>(png_get_io_ptr(png));
    // Comparing against the bytes left avoids overflowing offset + length; png_error ends in
    // pngFail's longjmp.
    if (length > input->bytes.size() - input->offset)
        png_error(png, "cut short");
    std::memcpy(out, input->bytes.data() + input->offset, length);
    input->offset += length;
}

// libpng's error handler must not return.
void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) {}

// Sets libpng to give 8-bit B, G, R, A bytes whatever the file holds; false for a picture too large.
bool askForBgra(png_structp png, png_infop info) {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width > MaxSide || height > MaxSide)
        return false;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    // Together with the expansions above, this makes low bit-depth samples one byte each.
    if (depth < 8)
        png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Lets png_read_image assemble interlaced passes into whole rows.
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // BGR order plus an 0xff filler after gives B, G, R, A bytes, which on a little-endian machine
    // are the 0xAARRGGBB words of cairo's ARGB32.
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // The rows are written straight into the surface, so anything other than 8 bits and four bytes
    // per pixel would not fit them.
    return png_get_bit_depth(png, info) == 8 && png_get_rowbytes(png, info) == size_t(width) * 4;
}

// Decodes into `surface`, made once the size is known; false on any decoder error. What the
// decoder touches after an error lives in the caller.
bool readPng(png_structp png, png_infop info, PngInput &input, cairo_surface_t *&surface,
             std::vector<png_bytep> &rows) {
    // Any libpng error lands here; surface and rows belong to the caller so they remain valid for
    // cleanup after the jump.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &input, readPngBytes);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    if (!askForBgra(png, info))
        return false;
    int width = int(png_get_image_width(png, info)), height = int(png_get_image_height(png, info));
    // A surface creation that fails (out of memory) is reported through its status, not a null
    // pointer.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return false;
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = data + size_t(y) * stride;
    // Each row pointer addresses the surface's own memory, so libpng decodes in place with no
    // copy.
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

// Cairo's rounding of a colour times alpha.
uint8_t timesAlpha(uint8_t alpha, uint8_t colour) {
    // Rounds alpha × colour / 255: alpha 128 and colour 255 give 32768, then (32768 + 128) >> 8 =
    // 128.
    int product = alpha * colour + 0x80;
    return uint8_t((product + (product >> 8)) >> 8);
}

void premultiply(std::vector<png_bytep> &rows, int width) {
    for (png_bytep row : rows)
        for (png_bytep pixel = row; pixel < row + size_t(width) * 4; pixel += 4) {
            const uint8_t alpha = pixel[3];
            // Opaque pixels are already premultiplied; alpha 0 turns every channel to 0.
            if (alpha == 0xff)
                continue;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = timesAlpha(alpha, pixel[channel]);
        }
}

Surface pngSurface(std::span<const uint8_t> bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    // Each struct is made only if the one before it was; a null info means no read is tried.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngInput input{bytes};
    cairo_surface_t *surface = nullptr;
    std::vector<png_bytep> rows;
    const bool read = info && readPng(png, info, input, surface, rows);
    // The colour type has to be read before png_destroy_read_struct frees info.
    const bool alpha = read && (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        cairo_surface_destroy(surface);
        return {};
    }
    if (alpha)
        premultiply(rows, cairo_image_surface_get_width(surface));
    cairo_surface_mark_dirty(surface);
    // adopt takes over the reference and adds the bytes to the live total.
    return Surface::adopt(surface);
}

bool hasPrefix(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

cairo_status_t writeToFile(void *closure, const unsigned char *data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<FILE *>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                : CAIRO_STATUS_WRITE_ERROR;
}

// Writes through `write` into a temporary file next to `path`, then renames it into place.
template <class Write> bool writeAtomically(const std::string &path, Write write) {
    // The process id in the name keeps two processes writing the same path from sharing one
    // temporary file.
    std::string temporary = path + ".tmp" + std::to_string(getpid());
    FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = write(file);
    // Flush and close are done and checked even when writing failed, so the file is always closed
    // and any failure clears ok.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // On any failure the temporary file is removed and the target is left untouched.
    std::remove(temporary.c_str());
    return false;
}

} // namespace

Surface::Surface(int width, int height) {
    // Sizes outside 1 to MaxSide give an empty handle without calling cairo.
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        return;
    *this = adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Surface Surface::adopt(cairo_surface_t *surface) {
    Surface result;
    if (!surface)
        return result;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return result;
    }
    // ARGB32 surfaces are shared as they are; any other format is drawn onto a new transparent
    // ARGB32 surface, and the original is released either way.
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        result.surface_ = share(surface);
        return result;
    }
    result = Surface(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    if (result) {
        cairo_t *cr = cairo_create(result.cairo());
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
    return result;
}

// Uses a plain deleter instead of share: these bytes are not added to the live total, and the
// pixels themselves are never freed here.
Surface Surface::wrap(unsigned char *pixels, int width, int height, int stride) {
    Surface result;
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return result;
    }
    result.surface_ = {surface, cairo_surface_destroy};
    return result;
}

Surface Surface::decode(std::span<const uint8_t> bytes) {
    // JPEG files start with FF D8 FF and PNG files with 0x89 "PNG"; any other bytes are refused.
    if (hasPrefix(bytes, {0xff, 0xd8, 0xff}))
        return jpegSurface(bytes);
    if (!hasPrefix(bytes, {0x89, 'P', 'N', 'G'}))
        return {};
    return pngSurface(bytes);
}

Surface Surface::readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // The whole file is read into memory before decoding.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes);
}

int Surface::width() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int Surface::height() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

Rgba8 Surface::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height())
        return {};
    // Flush so drawing still pending in cairo is in memory before reading it.
    cairo_surface_flush(surface_.get());
    const unsigned char *row = cairo_image_surface_get_data(surface_.get()) +
                               static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_.get());
    uint32_t argb = reinterpret_cast<const uint32_t *>(row)[x];
    uint8_t a = argb >> 24;
    if (a == 0)
        return {};
    // Undoes premultiplication with rounding: stored 64 at alpha 128 gives (64 × 255 + 64) / 128 =
    // 128.
    auto straight = [a](uint32_t c) { return static_cast<uint8_t>(((c & 0xff) * 255 + a / 2) / a); };
    return {straight(argb >> 16), straight(argb >> 8), straight(argb), a};
}

Surface Surface::copy() const {
    // An empty source has width 0, so result stays empty and cairo is never handed a null surface.
    Surface result(width(), height());
    if (result) {
        cairo_t *cr = cairo_create(result.cairo());
        cairo_set_source_surface(cr, surface_.get(), 0, 0);
        // SOURCE replaces the destination pixels, alpha included, instead of blending over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return result;
}

bool Surface::writePng(const std::string &path) const {
    if (!surface_)
        return false;
    return writeAtomically(path, [this](FILE *file) {
        return cairo_surface_write_to_png_stream(surface_.get(), writeToFile, file) == CAIRO_STATUS_SUCCESS;
    });
}

bool Surface::writeJpeg(const std::string &path, int quality) const {
    if (!surface_)
        return false;
    // Alpha is dropped: each pixel is un-premultiplied through pixel, and the first three bytes of
    // Rgba8, r, g, b, are copied.
    cairo_surface_flush(surface_.get());
    return writeAtomically(path, [this, quality](FILE *file) {
        jpeg_compress_struct info{};
        jpeg_error_mgr error{};
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = width();
        info.image_height = height();
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        std::vector<uint8_t> row(static_cast<size_t>(width()) * 3);
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                Rgba8 p = pixel(x, y);
                std::memcpy(&row[static_cast<size_t>(x) * 3], &p, 3);
            }
            JSAMPROW rows[] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        return true;
    });
}

size_t pixelBytes(const Surface &surface) {
    return surface ? byteCount(surface.cairo()) : 0;
}

size_t livePixelBytes() {
    return liveBytes;
}

} // namespace gfx
