#pragma once
// A chat line's rich text, carried as an extension element of ours.
#include <cstddef>

#include <wx/string.h>

namespace richline {
/// Namespace of the element that carries a line's message XML.
extern const char* const kNamespace;  // "urn:talvix:richtext"
/// Most characters of a line's extension read as rich text, on arrival and
/// back from the records alike: the message XML the rich-text control takes
/// (DaxRichText::kMaxMessageXmlChars).
constexpr size_t kMaxExtensionChars = 512 * 1024;

/// The element carrying `messageXml` (as escaped text).
wxString MakeExtension(const wxString& messageXml);

/// What a received line keeps of the rich text `messageXml` (the text of our
/// element in its stanza): only what our own writer makes and the window
/// shows, its texts whole and as they are (glyphpad::KeptRichText), written
/// anew in one linear pass as MakeExtension writes it. Empty when it is no message the control reads or the kept form
/// is longer than kMaxExtensionChars: the line is then its plain body.
wxString KeptExtension(const wxString& messageXml);

/// A stored line's extension as it is read back.
struct ReadBack {
    wxString extension;       ///< our element alone (as MakeExtension writes it), or empty
    size_t leftOutChars = 0;  ///< characters of our element left out for being longer than kMaxExtensionChars
};
/// What of the stored extension `stored` a line is read back with: our rich
/// text element alone, found without a parser, within kMaxExtensionChars;
/// any other element (lines stored before only this was kept) is left out.
ReadBack ReadBackExtension(const wxString& stored);

/// The message XML carried in a line's extension (our element alone, within
/// kMaxExtensionChars), read in one pass; empty when none.
wxString MessageXmlOf(const wxString& extension);
}  // namespace richline
