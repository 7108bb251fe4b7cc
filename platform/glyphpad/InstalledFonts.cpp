#include "InstalledFonts.h"

#include <memory>
#include <string>
#include <unordered_set>

#include <fontconfig/fontconfig.h>

namespace glyphpad {
namespace {

using FamilySet = std::unordered_set<std::string>;

std::string Folded(const wxString& name) {
    return std::string(name.Lower().utf8_str());
}

FamilySet ReadFamilies() {
    FamilySet families;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                            FcObjectSetDestroy);
    if (!pattern || !objects) return families;
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
    // The matcher's generic names: what our own writer puts for the desktop's
    // default font ("Sans" on GTK), resolved through its configuration.
    for (const char* generic : {"sans", "sans-serif", "serif", "monospace", "mono", "cursive", "fantasy", "system-ui",
                                "emoji", "math"})
        families.insert(generic);
    if (!fonts) return families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
            families.insert(Folded(wxString::FromUTF8(reinterpret_cast<const char*>(name))));
    }
    return families;
}

}  // namespace

bool IsInstalledFontFamily(const wxString& family) {
    // Fonts installed while the client runs are taken at its next start.
    static const FamilySet families = ReadFamilies();
    return families.count(Folded(family)) > 0;
}

}  // namespace glyphpad
