#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace gfx {

// Resolves the font names the application asks for to the fonts installed with it, through
// fontconfig. The bundle's "fonts.conf" limits fontconfig to those fonts, so text looks the same
// whatever the user's own font set-up. Text is laid out at 72 dpi: one point is one pixel.
class FontRegistry {
public:
    struct Face {
        std::string family; // a Pango family list, the first entry preferred
        bool bold = false;
    };

    static FontRegistry &shared();
    // The face for a font name; empty for names the application does not know.
    static std::optional<Face> resolve(std::string_view name);
    static constexpr std::string_view SystemName = "system";
    static constexpr std::string_view BoldSystemName = "system-bold";

    PangoFontMap *fontMap() const { return fontMap_; }
    // A context for measuring text outside any drawing (no transform).
    PangoContext *measuringContext() const { return measuring_; }
    // A new context with the project's rendering options (no hinting, grey antialiasing); the
    // caller releases it with g_object_unref.
    PangoContext *newContext() const;
    // Whether the bundle's font configuration was found and loaded.
    bool usesBundleConfig() const { return bundleConfig_; }

    // A mapping of a font file into the process, and the bytes of it that are resident.
    struct FileMapping {
        uintptr_t start;
        size_t length, resident;
    };
    std::vector<FileMapping> fileMappings() const;
    // Hands back the resident pages of the font files' mappings, which stay mapped; answers the
    // bytes handed back. Safe at any time (see the definition).
    size_t releaseFilePages() const;

private:
    FontRegistry();
    PangoFontMap *fontMap_ = nullptr;
    PangoContext *measuring_ = nullptr;
    bool bundleConfig_ = false;
    std::set<std::string, std::less<>> files_;
};

} // namespace gfx
