#pragma once
// The style attributes a chat message may carry, each value brought into a
// range that wx lays out without tripping its assertions.
#include <optional>

#include <wx/string.h>

namespace glyphpad {

/// Which of wx's style attributes an element's reader takes.
enum class StyleScope {
    Character,  ///< text and symbols: font and colours
    Paragraph,  ///< paragraphs and the paragraph layout: the above, alignment, indents, spacing
};

/// Point sizes a message may ask for; anything outside is brought to the nearer end.
constexpr long kMinFontPoints = 6;
constexpr long kMaxFontPoints = 72;
/// Indents and paragraph spacing, in tenths of a millimetre.
constexpr long kMaxIndent = 1000;
constexpr long kMaxParagraphSpacing = 500;
/// Line spacing in tenths of a line (10: single, 20: double).
constexpr long kMinLineSpacing = 10;
constexpr long kMaxLineSpacing = 30;
/// Longest font face name kept.
constexpr size_t kMaxFaceNameChars = 64;

/// The value to keep for the style attribute `name` of an element of
/// `scope`, in the form wx reads; nothing when the attribute is not one our
/// own writer uses there or its value cannot be read (the attribute is then
/// dropped). Numbers are clamped to the ranges above, enumerations and
/// colours must be exact.
std::optional<wxString> SaneStyleValue(StyleScope scope, const wxString& name, const wxString& value);

}  // namespace glyphpad
