/*
 * Checks how pictures are found, cached, decoded, drawn, written and given back, and that each
 * picture name the application's sources and bundle configuration use has a file. Named lookups
 * are compared by object identity to show sharing, and a fixture puts the keep-named setting back
 * after the cases that change it. Hand-built PNG files of many colour types and depths are decoded
 * both by the code under test and by cairo's own reader, and the two pixel lists must match word
 * for word. The last test scans source folders and .plist files with small text scanners for
 * quoted names and checks each one against the bundle.
 */
#include "gfx/Image.h"
#include "Golden.h"
#include "base/Bundle.h"
#include "base/Paths.h"
#include "gfx/BitmapContext.h"
#include "gfx/Color.h"
#include "gfx/MemoryUse.h"

#include <cairo.h>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <png.h>
#include <sstream>
#include <string_view>

namespace gfx {
namespace {

namespace fs = std::filesystem;

// The source tree's root, two levels above the fixtures folder: a fixtures path of
// root/tests/fixtures gives root. The manifest and the scanned source folders are found from it.
const fs::path sourceRoot = fs::path(QV_FIXTURES_DIR).parent_path().parent_path();

// Whole contents of a file, read as bytes; a file that cannot be opened gives an empty string.
std::string readAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the characters into bytes so that text from readAll can go to the decoders that take
// bytes.
std::vector<uint8_t> bytesOf(const std::string &text) {
    return {text.begin(), text.end()};
}

// The text from `from` up to the first of `stops`, when that stop is `end` and the text is not empty.
std::optional<std::string_view> runUpTo(std::string_view text, size_t from, const char *stops, char end) {
    // find_first_of stops at whichever stop character comes first, so a '%' or newline before the
    // closing quote makes the run fail. In "a%d.png" the stop is '%', not '"', and nothing is
    // returned, which keeps format strings and unterminated literals out.
    size_t stop = text.find_first_of(stops, from);
    if (stop == std::string_view::npos || text[stop] != end || stop == from)
        return std::nullopt;
    return text.substr(from, stop - from);
}

// Index of the first non-space character at or after `at`, or text.size() when only spaces remain.
// The cast to unsigned char keeps std::isspace defined for bytes above 127, such as those in UTF-8
// text.
size_t skipSpace(std::string_view text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// Literal file names of pictures anywhere in a source text.
std::vector<std::string> literalPictureNames(std::string_view text) {
    std::vector<std::string> names;
    // Walks the text quote by quote, treating each quote as a possible opening one.
    for (size_t open = text.find('"'); open != std::string_view::npos;) {
        auto name = runUpTo(text, open + 1, "\"%\n", '"');
        // Only runs longer than four characters that end in .png or .jpg count, so a bare ".png"
        // is rejected.
        if (name && name->size() > 4 && (name->ends_with(".png") || name->ends_with(".jpg"))) {
            names.emplace_back(*name);
            // Resumes past the closing quote, which is size + 2 past `open` (opening quote, name,
            // closing quote), so that closing quote is not taken as the opening of another
            // literal.
            open = text.find('"', open + name->size() + 2);
        } else {
            // Otherwise it moves just past this quote. The closing quote of a non-picture literal
            // is then tried as an opening one, and runUpTo or the extension check rejects what
            // follows it unless that is a picture name.
            open = text.find('"', open + 1);
        }
    }
    return names;
}

// Literal names, with or without an extension, that a source text hands to an image loader.
std::vector<std::string> loadedPictureNames(std::string_view text) {
    std::vector<std::string> names;
    // Names are collected loader by loader, so the result is grouped by loader rather than in text
    // order.
    for (std::string_view loader : {"Image::named", "Image::forScale", "Image::fromBundle", "imageNamed"}) {
        for (size_t at = text.find(loader); at != std::string_view::npos; at = text.find(loader, at + 1)) {
            size_t call = at + loader.size();
            // Identifier characters after the loader's name are skipped, so a longer name that
            // begins with a loader's name, such as imageNamedX(, is accepted too. The '(' must
            // then follow at once.
            while (call < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[call])) || text[call] == '_'))
                ++call;
            if (call >= text.size() || text[call] != '(')
                continue;
            // Only a call whose first argument starts with a string literal, after optional
            // whitespace, yields a name; calls given a variable are skipped.
            size_t quote = skipSpace(text, call + 1);
            if (quote >= text.size() || text[quote] != '"')
                continue;
            // Names without an extension are kept as written; the caller adds .png.
            if (auto name = runUpTo(text, quote + 1, "\"%\n", '"'))
                names.emplace_back(*name);
        }
    }
    return names;
}

// The tab pictures a bundle configuration names.
std::vector<std::string> tabPictureNames(std::string_view text) {
    std::vector<std::string> names;
    // Matches plist text of the form <key>Tab_Image</key>, then optional whitespace, then
    // <string>name</string>.
    const std::string_view key = "<key>Tab_Image</key>", open = "<string>";
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        size_t value = skipSpace(text, at + key.size());
        // A key whose value is not a <string> element is skipped.
        if (text.substr(value, open.size()) != open)
            continue;
        auto name = runUpTo(text, value + open.size(), "<", '<');
        // The value must end exactly in </string>. runUpTo already refuses an empty value, so
        // <string></string> gives no name.
        if (name && text.substr(value + open.size() + name->size()).starts_with("</string>"))
            names.emplace_back(*name);
    }
    return names;
}

// Named lookups share one object: with and without .png they return the same pointer, and the
// picture measures 22x38.
TEST(Image, NamedImagesAreSharedWithOrWithoutTheExtension) {
    auto plain = Image::named("vernier");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain, Image::named("vernier.png"));
    EXPECT_EQ(plain->size(), Size({22, 38}));
    EXPECT_FALSE(Image::named("no_such_picture.png"));
    auto fresh = Image::fromBundle("vernier.png");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, plain) << "the uncached loader reads the file again";
}

// This program keeps named pictures, as every program that compares renderings does; these cases
// set what they check and put the program's setting back.
class NamedImageKeeping : public ::testing::Test {
protected:
    // The destructor runs after each case, so keepNamed goes back to true even when a failed
    // assertion ends the case early.
    ~NamedImageKeeping() override { Image::keepNamed(true); }
};

TEST_F(NamedImageKeeping, OneNobodyHoldsIsReadAgainRatherThanKept) {
    Image::keepNamed(false);
    // `held` keeps vernier alive through the case, to show that a held picture is still shared
    // while keeping is off.
    auto held = Image::named("vernier");
    // The Ref returned by named is a temporary that dies at the end of this statement. With
    // keeping off, nothing then holds the picture, and the weak reference expires at once.
    base::Weak<Image> released = Image::named("red_01.png");
    EXPECT_TRUE(released.expired()) << "a picture nobody shows is not kept decoded";
    auto again = Image::named("red_01.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), Size({160, 160}));
    EXPECT_EQ(Image::named("vernier"), held) << "a picture still shown is shared";
}

TEST_F(NamedImageKeeping, KeptOnesStaySharedUntilKeepingEnds) {
    Image::keepNamed(true);
    // With keeping on, the cache itself holds the picture after the temporary Ref is gone.
    base::Weak<Image> kept = Image::named("red_02.png");
    ASSERT_FALSE(kept.expired()) << "a kept picture stays while nobody shows it";
    EXPECT_EQ(Image::named("red_02"), kept.lock());
    // Turning keeping off drops the cache's hold, and because nothing else holds red_02 it is
    // freed right away.
    Image::keepNamed(false);
    EXPECT_TRUE(kept.expired()) << "ending keeping lets go of those nobody shows";
}

TEST(Image, LoadsFromSubdirectoriesJpegAndByScale) {
    // Names may include bundle subfolders and spaces.
    auto tile = Image::named("MonthCalendar.bundle/Images/calendar/Month Calendar Date Tile.png");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->size(), Size({46, 44}));
    auto guide = Image::fromBundle("guide1.jpg");
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->size(), Size({1024, 748}));
    auto cached = Image::named("guide1.jpg");
    ASSERT_TRUE(cached) << "a JPEG picture is found by its full name";
    EXPECT_EQ(cached->size(), Size({1024, 748}));
    EXPECT_EQ(Image::named("guide1.jpg"), cached);
    // A JPEG is found only by its full name; "guide1" without the extension gives nothing.
    EXPECT_FALSE(Image::named("guide1"));

    auto arrow = Image::forScale("MonthCalendar.bundle/Images/calendar/Month Calendar Left Arrow", 1);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->scale(), 1);
    // At scale 2 the @2x file is read. The size in points stays that of the scale-1 picture, while
    // the surface is twice as wide in pixels.
    auto sharp = Image::forScale("MonthCalendar.bundle/Images/calendar/Month Calendar Left Arrow", 2);
    ASSERT_TRUE(sharp) << "a screen of scale 2 reads the @2x file";
    EXPECT_EQ(sharp->scale(), 2);
    EXPECT_EQ(sharp->size(), arrow->size());
    EXPECT_EQ(sharp->surface().width(), 2 * arrow->surface().width());
    // The shadow has no file for scale 2, and forScale gives nothing instead of falling back to
    // the scale-1 file.
    EXPECT_FALSE(Image::forScale("MonthCalendar.bundle/Images/calendar/Month Calendar Shadow", 2));
    // withScale reuses the same pixels at a new scale, so the size halves: a 20x30 picture at
    // scale 1 would measure 10x15 at scale 2.
    auto doubled = arrow->withScale(2);
    EXPECT_EQ(doubled->size(), Size({arrow->size().w / 2, arrow->size().h / 2}));
}

TEST(Image, DamagedFilesGiveNoImage) {
    // The damaged inputs are cut from real bundle files, so the cut-off ones start with valid
    // headers and fail only further in.
    std::string png = readAll(*base::Bundle::main().pathFor("vernier.png"));
    std::string jpeg = readAll(*base::Bundle::main().pathFor("guide2.jpg"));
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not an image", "hello, world"},
        {"PNG cut short", png.substr(0, png.size() / 2)},
        {"PNG signature only", png.substr(0, 8)},
        {"JPEG cut short", jpeg.substr(0, 200)},
        {"JPEG marker only", "\xff\xd8\xff"},
    };
    // Each case must give a null image rather than a partial picture.
    for (const auto &c : cases)
        EXPECT_FALSE(Image::fromBytes(bytesOf(c.bytes))) << c.what;
    // The whole PNG decodes, which shows that the failures above come from the damage and not from
    // fromBytes itself.
    EXPECT_TRUE(Image::fromBytes(bytesOf(png)));
    // A path that does not exist gives a null image as well.
    EXPECT_FALSE(Image::fromFile("/nonexistent/picture.png"));
}

// The kinds of PNG file a picture can come in.
struct PngKind {
    const char *what;
    // `colour` is a libpng PNG_COLOR_TYPE_* value and `depth` is the bits per sample. The flags
    // add a tRNS colour key, Adam7 interlacing or a gAMA chunk.
    int colour, depth;
    bool transparentColour = false, interlaced = false, gamma = false;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // libpng's write callback. The io pointer set by png_set_write_fn is the output vector, and
    // each chunk of encoded bytes is appended in order.
    auto &out = *static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

// A small PNG file of the kind, its samples an arbitrary but fixed mixture.
std::vector<uint8_t> pngOfKind(const PngKind &kind) {
    // With 13 columns a 1-bit row holds 13 bits and is padded to 2 bytes, and all seven Adam7
    // passes of a 13x7 picture contain pixels.
    constexpr int Width = 13, Height = 7;
    // Channels per pixel by colour type; grey and palette have one each.
    const int channels = kind.colour == PNG_COLOR_TYPE_RGB          ? 3
                         : kind.colour == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : kind.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    // Bytes per row, rounded up: 1-bit grey gives (13 + 7) / 8 = 2, and 16-bit RGB with alpha
    // gives (13 * 4 * 16 + 7) / 8 = 104.
    const size_t rowBytes = (size_t(Width) * channels * kind.depth + 7) / 8;
    std::vector<uint8_t> samples(rowBytes * Height);
    // A fixed fill that is the same on every run. For the 4-bit palette kind each byte packs two
    // indices, and all of them fall within the 16-entry palette.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 73 + (i >> 3) * 29 + 11);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Sends the encoded bytes into `out` through appendBytes instead of a FILE.
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, Width, Height, kind.depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
        // A full palette of 2^depth entries, 16 for the 4-bit case, so every packed index names an
        // entry.
        for (int i = 0; i < 1 << kind.depth; ++i)
            palette.push_back({png_byte(i * 17), png_byte(255 - i * 13), png_byte(i * 101)});
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // Alpha is given for the first five palette entries only; under the PNG rules the
        // remaining entries stay opaque.
        alphas = {0, 40, 128, 255, 7};
    }
    // Zeroed, so a kind without a colour key still passes defined values to png_set_tRNS.
    png_color_16 key{};
    if (kind.transparentColour) {
        // The first pixel's colour is the transparent one.
        key.red = key.gray = samples[0];
        // For RGB the key is the first pixel, samples 0 to 2; for 8-bit grey only `gray`, equal to
        // sample 0, applies.
        key.green = samples[1];
        key.blue = samples[2];
    }
    // Palette kinds pass their alpha list, while colour-key kinds pass no alphas and the key.
    if (kind.transparentColour || !alphas.empty())
        png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(), int(alphas.size()), &key);
    // A gAMA chunk of 0.5; the comparison below then shows whether both readers treat it the same
    // way.
    if (kind.gamma)
        png_set_gAMA(png, info, 0.5);
    png_write_info(png, info);
    // Interlace handling is switched on after the header is written, so png_write_image writes the
    // rows once per Adam7 pass.
    if (kind.interlaced)
        png_set_interlace_handling(png);
    // Row pointers into the packed samples, rowBytes apart.
    std::vector<png_bytep> rows;
    for (int y = 0; y < Height; ++y)
        rows.push_back(samples.data() + y * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    // Frees both libpng structures; by now `out` holds the complete file.
    png_destroy_write_struct(&png, &info);
    return out;
}

// Pixels as premultiplied ARGB words, an RGB surface's spare byte read as opaque.
std::vector<uint32_t> argbWords(cairo_surface_t *surface) {
    // Flushes so that pending cairo drawing reaches the data before it is read.
    cairo_surface_flush(surface);
    // In RGB24 the top byte of each word is unused, so it is forced to 0xff; this lets such pixels
    // compare as opaque against ARGB32 ones.
    const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    std::vector<uint32_t> words;
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        const unsigned char *row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            uint32_t word;
            // memcpy reads the word in native byte order, the order in which cairo stores its
            // 32-bit pixels, and avoids an unaligned cast.
            std::memcpy(&word, row + 4 * x, 4);
            words.push_back(opaque ? word | 0xff000000u : word);
        }
    }
    return words;
}

// Cairo's own PNG reader.
std::vector<uint32_t> cairoReads(const std::vector<uint8_t> &png) {
    // Read state: the bytes, and how many of them have been handed out so far.
    std::pair<const std::vector<uint8_t> *, size_t> input{&png, 0};
    auto read = [](void *closure, unsigned char *out, unsigned int length) {
        auto &[bytes, offset] = *static_cast<std::pair<const std::vector<uint8_t> *, size_t> *>(closure);
        // A request for more than what remains fails the read instead of running past the end.
        // offset only grows by lengths that fit, so the subtraction cannot wrap.
        if (length > bytes->size() - offset)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, bytes->data() + offset, length);
        offset += length;
        return CAIRO_STATUS_SUCCESS;
    };
    // cairo reads through the callback, with `input` as its closure.
    cairo_surface_t *surface = cairo_image_surface_create_from_png_stream(read, &input);
    std::vector<uint32_t> words = argbWords(surface);
    cairo_surface_destroy(surface);
    return words;
}

// Pictures of every kind come out pixel for pixel as cairo's own reader gives them.
TEST(Surface, PngFilesOfEveryKindReadAsCairoReadsThem) {
    // Covers grey, grey with alpha, RGB, RGB with alpha and palette at 1, 4, 8 and 16 bits, plus
    // colour keys, interlacing and gamma.
    const PngKind kinds[] = {
        {"RGB", PNG_COLOR_TYPE_RGB, 8},
        {"RGB and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"grey", PNG_COLOR_TYPE_GRAY, 8},
        {"1-bit grey", PNG_COLOR_TYPE_GRAY, 1},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"4-bit palette, some entries transparent", PNG_COLOR_TYPE_PALETTE, 4},
        {"16-bit RGB and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"16-bit grey", PNG_COLOR_TYPE_GRAY, 16},
        {"RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, true},
        {"grey with a transparent level", PNG_COLOR_TYPE_GRAY, 8, true},
        {"interlaced RGB and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        {"RGB with a gamma", PNG_COLOR_TYPE_RGB, 8, false, false, true},
    };
    for (const PngKind &kind : kinds) {
        std::vector<uint8_t> png = pngOfKind(kind);
        Surface pixels = Surface::decode(png);
        ASSERT_TRUE(pixels) << kind.what;
        // Both readers must give the same premultiplied words for every pixel; `what` names the
        // kind that fails.
        EXPECT_EQ(argbWords(pixels.cairo()), cairoReads(png)) << kind.what;
    }
    // Real bundle files are compared as well as the generated ones.
    for (const char *name : {"splash_bg.png", "frontpage_mask.png", "honeycomb_splash.png"}) {
        std::string file = readAll(*base::Bundle::main().pathFor(name));
        std::vector<uint8_t> png = bytesOf(file);
        EXPECT_EQ(argbWords(Surface::decode(png).cairo()), cairoReads(png)) << name;
    }
}

TEST(Image, WritesAPngThatReadsBack) {
    auto image = Image::named("red_01.png");
    ASSERT_TRUE(image);
    // A temporary path, removed at the end of the case.
    std::string path = base::Paths::join(base::Paths::temporary(), "gfx-roundtrip.png");
    ASSERT_TRUE(image->writePng(path));
    auto back = Image::fromFile(path);
    ASSERT_TRUE(back);
    // The centre pixel of the 160x160 picture must come through the write and the re-read
    // unchanged.
    EXPECT_EQ(back->surface().pixel(80, 80), image->surface().pixel(80, 80));
    fs::remove(path);
}

// What a picture shows drawn over a box larger than itself, its caps kept.
Surface drawn(const Image &image) {
    // Seven wider and five taller than the picture, so that a stretchable picture's caps and
    // stretched middle all show up in the drawing.
    Size box{image.size().w + 7, image.size().h + 5};
    BitmapContext c(int(box.w), int(box.h));
    c.drawImage({0, 0, box.w, box.h}, image);
    // The drawn pixels, kept for exact comparison with qvtest::identical.
    return c.makeImage()->surface();
}

TEST(Image, BundlePicturesLetTheirPixelsGoAndDrawTheSameFromTheirFileAgain) {
    const std::string calendar = "MonthCalendar.bundle/Images/calendar/";
    auto named = Image::named("vernier");
    ASSERT_TRUE(named);
    // Bundle pictures in several forms: named, a stretchable and a rescaled copy of it, an @2x
    // file, an uncached JPEG, and a bundle file opened by its full path.
    const std::vector<base::Ref<Image>> pictures = {
        named,
        named->stretchable(5, 10),
        named->withScale(2),
        Image::forScale(calendar + "Month Calendar Left Arrow", 2),
        Image::fromBundle("guide2.jpg"),
        Image::fromFile(base::Bundle::main().resourcePath() + "/" + calendar +
                        "Month Calendar Date Tile.png"),
    };
    // What a caller can see of a picture, recorded before its pixels are let go.
    struct Seen {
        Surface drawing;
        uint64_t serial;
        Size size;
        float scale;
        int leftCap, topCap;
    };
    std::vector<Seen> before;
    for (const auto &picture : pictures) {
        ASSERT_TRUE(picture);
        before.push_back({drawn(*picture), picture->serial(), picture->size(), picture->scale(),
                          picture->leftCap(), picture->topCap()});
    }
    // Drops the decoded pixels of bundle pictures; each decodes its file again when it is next
    // drawn.
    Image::releaseBundlePixels();
    EXPECT_EQ(cachedImages().second, 0u) << "the memory report counts no pixels let go";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Image &picture = *pictures[i];
        // Only the pixels go: serial, size, scale and caps stay as they were.
        EXPECT_EQ(picture.decodedBytes(), 0u) << picture.description();
        EXPECT_EQ(picture.serial(), before[i].serial) << "the same picture for the damage tracker";
        EXPECT_EQ(picture.size(), before[i].size);
        EXPECT_EQ(picture.scale(), before[i].scale);
        EXPECT_EQ(picture.leftCap(), before[i].leftCap);
        EXPECT_EQ(picture.topCap(), before[i].topCap);
    }
    // The stretchable copy is drawn first, and decoding for it also gives pixels back to `named`,
    // the picture it was made from.
    EXPECT_TRUE(qvtest::identical(drawn(*pictures[1]), before[1].drawing));
    EXPECT_GT(named->decodedBytes(), 0u) << "pictures made from one share the pixels decoded again";
    // After the release, each picture draws exactly as before, pixel for pixel.
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_TRUE(qvtest::identical(drawn(*pictures[i]), before[i].drawing)) << pictures[i]->description();
}

TEST(Image, PicturesMadeInMemoryKeepTheirPixels) {
    const std::string png = readAll(*base::Bundle::main().pathFor("vernier.png"));
    const std::string copy = base::Paths::join(base::Paths::temporary(), "gfx-kept.png");
    // A copy of the vernier file in the temporary folder, outside the bundle.
    std::ofstream(copy, std::ios::binary) << png;
    BitmapContext canvas(6, 4);
    canvas.setFill(Color(1, 0, 0, 1));
    // A 6x4 canvas with a red 3x2 block at (1, 1).
    canvas.fillRect({1, 1, 3, 2});
    // Pictures whose pixels have no bundle file to come back from: decoded bytes, a file outside
    // the bundle, a drawing and a tinted copy.
    const std::pair<const char *, base::Ref<Image>> pictures[] = {
        {"decoded from data", Image::fromBytes(bytesOf(png))},
        {"read from a file outside the bundle", Image::fromFile(copy)},
        {"drawn", canvas.makeImage()},
        {"tinted from a bundle picture", Image::named("vernier")->tinted(Color(0, 0, 1, 1))},
    };
    std::vector<size_t> bytes;
    for (const auto &[what, picture] : pictures) {
        ASSERT_TRUE(picture) << what;
        bytes.push_back(picture->decodedBytes());
        EXPECT_GT(bytes.back(), 0u) << what;
    }
    // After the release, each one keeps exactly the byte count it had.
    Image::releaseBundlePixels();
    for (size_t i = 0; i < std::size(pictures); ++i)
        EXPECT_EQ(pictures[i].second->decodedBytes(), bytes[i]) << pictures[i].first;
    fs::remove(copy);
}

// Every image of the manifest is in the bundle at its size, and every image name that the
// application's sources or bundle configuration load has a file.
TEST(BundleImages, EveryNameTheApplicationLoadsHasAFile) {
    // The manifest gives a tab-separated name, width and height on each line; empty lines and
    // lines starting with # are skipped.
    std::ifstream manifest(sourceRoot / "tools/images/images.tsv");
    ASSERT_TRUE(manifest);
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, width, height;
        // A line with too few fields leaves the width or height empty, and std::stoi then throws,
        // which fails the test with an exception.
        std::getline(fields, name, '\t');
        std::getline(fields, width, '\t');
        std::getline(fields, height, '\t');
        auto path = base::Bundle::main().pathFor(name);
        ASSERT_TRUE(path) << name << " is missing from the bundle";
        // Reads the file so its pixel size can be checked against the manifest.
        Surface pixels = Surface::readFile(*path);
        ASSERT_TRUE(pixels) << name;
        EXPECT_EQ(pixels.width(), std::stoi(width)) << name;
        EXPECT_EQ(pixels.height(), std::stoi(height)) << name;
    }

    std::vector<std::string> missing;
    // Records a name, together with the file that uses it, when the bundle has no such file. A
    // name without a dot is looked up as name.png, just as Image::named accepts "vernier" for
    // vernier.png.
    auto check = [&](const std::string &name, const fs::path &where) {
        std::string file = name.find('.') == std::string::npos ? name + ".png" : name;
        if (!base::Bundle::main().pathFor(file))
            missing.push_back(name + " (" + where.string() + ")");
    };
    // Folders that do not exist in this tree are skipped instead of failing the test.
    for (const char *folder : {"quotes", "trader", "Framework", "app", "platform/ui", "platform/host"}) {
        if (!fs::exists(sourceRoot / folder))
            continue;
        // Only .cpp and .h files are scanned, both for quoted picture literals and for literals
        // passed to a loader.
        for (const auto &item : fs::recursive_directory_iterator(sourceRoot / folder)) {
            auto ext = item.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::string text = readAll(item.path());
            for (const auto &name : literalPictureNames(text))
                check(name, item.path());
            for (const auto &name : loadedPictureNames(text))
                check(name, item.path());
        }
    }
    // Every .plist under the bundle's resources is scanned for Tab_Image values.
    for (const auto &item : fs::recursive_directory_iterator(base::Bundle::main().resourcePath())) {
        if (item.path().extension() != ".plist")
            continue;
        std::string text = readAll(item.path());
        for (const auto &name : tabPictureNames(text))
            check(name, item.path());
    }
    // All missing names are reported together instead of stopping at the first one.
    EXPECT_TRUE(missing.empty()) << "images without a file: " << ::testing::PrintToString(missing);
}

} // namespace
} // namespace gfx
