#include "RichTextStyleValues.h"

#include "InstalledFonts.h"

#include <algorithm>

#include <wx/font.h>
#include <wx/textctrl.h>

namespace glyphpad {
namespace {

/// A whole decimal number (sign allowed), nothing else; false on overflow.
bool ReadNumber(const wxString& value, long* number) {
    return !value.empty() && value.ToLong(number, 10);
}

std::optional<wxString> Clamped(const wxString& value, long low, long high) {
    long number = 0;
    if (!ReadNumber(value, &number)) return std::nullopt;
    return wxString::Format("%ld", std::clamp(number, low, high));
}

std::optional<wxString> OneOf(const wxString& value, std::initializer_list<long> allowed) {
    long number = 0;
    if (!ReadNumber(value, &number) || std::find(allowed.begin(), allowed.end(), number) == allowed.end())
        return std::nullopt;
    return wxString::Format("%ld", number);
}

/// wx asserts on weights that are no multiple of 100 in 100..1000; the old
/// light, normal and bold constants (91, 90, 92) are read as theirs.
std::optional<wxString> Weight(const wxString& value) {
    long weight = 0;
    if (!ReadNumber(value, &weight)) return std::nullopt;
    if (weight == wxNORMAL) weight = wxFONTWEIGHT_NORMAL;
    else if (weight == wxLIGHT) weight = wxFONTWEIGHT_LIGHT;
    else if (weight == wxBOLD) weight = wxFONTWEIGHT_BOLD;
    weight = std::clamp(weight, long(wxFONTWEIGHT_THIN), long(wxFONTWEIGHT_MAX));
    return wxString::Format("%ld", (weight + 50) / 100 * 100);
}

/// "#RRGGBB" only: wx reads any other text as a colour name and asserts on
/// the ones it does not know.
std::optional<wxString> Colour(const wxString& value) {
    if (value.length() != 7 || value[0] != '#') return std::nullopt;
    for (size_t i = 1; i < value.length(); ++i)
        if (!wxIsxdigit(value[i])) return std::nullopt;
    return value.Upper();
}

std::optional<wxString> FaceName(const wxString& value) {
    if (value.empty() || value.length() > kMaxFaceNameChars) return std::nullopt;
    for (wxUniChar c : value)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    // Only a face this system has: any other name makes the font matcher
    // search every font again for each run, to show a fallback anyway.
    if (!IsInstalledFontFamily(value)) return std::nullopt;
    return value;
}

std::optional<wxString> CharacterValue(const wxString& name, const wxString& value) {
    if (name == "fontpointsize" || name == "fontsize") return Clamped(value, kMinFontPoints, kMaxFontPoints);
    if (name == "fontfamily")
        return OneOf(value, {wxFONTFAMILY_DEFAULT, wxFONTFAMILY_DECORATIVE, wxFONTFAMILY_ROMAN, wxFONTFAMILY_SCRIPT,
                             wxFONTFAMILY_SWISS, wxFONTFAMILY_MODERN, wxFONTFAMILY_TELETYPE});
    if (name == "fontstyle") return OneOf(value, {wxFONTSTYLE_NORMAL, wxFONTSTYLE_ITALIC, wxFONTSTYLE_SLANT});
    if (name == "fontweight") return Weight(value);
    if (name == "fontunderlined") return OneOf(value, {0, 1});
    if (name == "fontface") return FaceName(value);
    if (name == "textcolor" || name == "bgcolor") return Colour(value);
    return std::nullopt;
}

std::optional<wxString> ParagraphValue(const wxString& name, const wxString& value) {
    if (name == "alignment")
        return OneOf(value, {wxTEXT_ALIGNMENT_DEFAULT, wxTEXT_ALIGNMENT_LEFT, wxTEXT_ALIGNMENT_CENTRE,
                             wxTEXT_ALIGNMENT_RIGHT, wxTEXT_ALIGNMENT_JUSTIFIED});
    // A sub-indent is relative to the left indent; a negative one would put
    // the following lines left of the box.
    if (name == "leftindent" || name == "rightindent" || name == "leftsubindent") return Clamped(value, 0, kMaxIndent);
    if (name == "parspacingbefore" || name == "parspacingafter") return Clamped(value, 0, kMaxParagraphSpacing);
    if (name == "linespacing") return Clamped(value, kMinLineSpacing, kMaxLineSpacing);
    return CharacterValue(name, value);
}

}  // namespace

std::optional<wxString> SaneStyleValue(StyleScope scope, const wxString& name, const wxString& value) {
    return scope == StyleScope::Paragraph ? ParagraphValue(name, value) : CharacterValue(name, value);
}

}  // namespace glyphpad
