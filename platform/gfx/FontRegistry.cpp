#include "gfx/FontRegistry.h"

#include "base/Bundle.h"
#include "gfx/MemoryUse.h"

#include <array>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/mman.h>

namespace gfx {

namespace {

constexpr const char *Sans = "Noto Sans CJK SC";
constexpr const char *Serif = "Noto Serif CJK SC,Noto Sans CJK SC";
// Liberation Sans has no Chinese; "万" and "亿" in quote figures come from the sans.
constexpr const char *Helvetica = "Liberation Sans,Noto Sans CJK SC";

struct Alias {
    std::string_view name;
    const char *family;
    bool bold;
};

constexpr std::array aliases{
    Alias{FontRegistry::SystemName, Sans, false},
    Alias{FontRegistry::BoldSystemName, Sans, true},
    Alias{"Helvetica", Helvetica, false},
    Alias{"Helvetica-Bold", Helvetica, true},
    Alias{"Gurmukhi", Helvetica, false},
    Alias{"AppleColorEmoji", Sans, false},
    Alias{"宋体", Serif, false},
    Alias{"SimSun", Serif, false},
    Alias{"Noto Sans CJK SC", Sans, false},
    Alias{"Noto Serif CJK SC", Serif, false},
    Alias{"Liberation Sans", Helvetica, false},
};

FcConfig *loadBundleConfig() {
    auto path = base::Bundle::main().pathFor("fonts", "conf");
    if (!path)
        return nullptr;
    FcConfig *config = FcConfigCreate();
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(path->c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// The files of the fonts that fontconfig offers.
std::set<std::string, std::less<>> fontFiles(FcConfig *config) {
    std::set<std::string, std::less<>> files;
    FcFontSet *fonts = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.emplace(reinterpret_cast<const char *>(file));
    }
    return files;
}

} // namespace

// Fontconfig links its patterns with encoded offsets that the leak checker cannot follow, so the
// fonts it keeps for the whole run would be reported as lost.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

FontRegistry &FontRegistry::shared() {
    static FontRegistry registry;
    return registry;
}

FontRegistry::FontRegistry() {
    FcConfig *config = loadBundleConfig();
    // Made the process's configuration before the font map, whose start-up would otherwise load
    // the system's configuration and font lists (on a thread of its own, that the first font then
    // waits for) only to have them replaced.
    if (config)
        FcConfigSetCurrent(config);
    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (config) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
        FcConfigDestroy(config);
        bundleConfig_ = true;
    }
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 72);
    measuring_ = newContext();
    files_ = fontFiles(pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(fontMap_)));
}

PangoContext *FontRegistry::newContext() const {
    PangoContext *context = pango_font_map_create_context(fontMap_);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    return context;
}

// Read from the kernel's list of the process's mappings: a mapping's line (start-end, access,
// offset, device, inode, path), then lines of its counts, the resident kilobytes among them.
std::vector<FontRegistry::FileMapping> FontRegistry::fileMappings() const {
    std::ifstream smaps("/proc/self/smaps");
    std::vector<FileMapping> mappings;
    bool font = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long start = 0, end = 0, kilobytes = 0;
        char access[5] = {};
        int path = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &start, &end, access, &path) >= 3) {
            font = path > 0 && std::string_view(access) == "r--p" &&
                   files_.contains(std::string_view(line).substr(size_t(path)));
            if (font)
                mappings.push_back({start, end - start, 0});
        } else if (font && std::sscanf(line.c_str(), "Rss: %lu kB", &kilobytes) == 1) {
            mappings.back().resident = kilobytes * 1024;
        }
    }
    return mappings;
}

// FreeType (for cairo's outlines) and HarfBuzz (for Pango's shaping) each map a face's whole file
// and read it in place. A Chinese face's outlines and subroutines are spread over some 15 MB, and
// the kernel maps the 64 KB around every page read, so a few hundred different glyphs keep many
// megabytes of the file resident, although cairo keeps every glyph it has drawn. Pango and cairo
// open the faces themselves, so the two cannot share one mapping, and reading through a FreeType
// stream instead would copy each face's subroutines (over 1 MB) into the heap. Dropping the pages
// of these read-only private mappings loses nothing: they stay in the page cache, and the next read
// maps them again. So it is safe at any time and on any thread.
size_t FontRegistry::releaseFilePages() const {
    size_t released = 0;
    for (const FileMapping &mapping : fileMappings())
        if (mapping.resident > 0 &&
            madvise(reinterpret_cast<void *>(mapping.start), mapping.length, MADV_DONTNEED) == 0)
            released += mapping.resident;
    return released;
}

size_t residentFontFileBytes() {
    size_t bytes = 0;
    for (const auto &mapping : FontRegistry::shared().fileMappings())
        bytes += mapping.resident;
    return bytes;
}

std::optional<FontRegistry::Face> FontRegistry::resolve(std::string_view name) {
    for (const Alias &alias : aliases)
        if (alias.name == name)
            return Face{alias.family, alias.bold};
    return std::nullopt;
}

} // namespace gfx
