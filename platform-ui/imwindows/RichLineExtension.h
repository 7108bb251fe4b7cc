#pragma once
// A chat line's rich text, carried as an extension element of ours.
#include <wx/string.h>

namespace richline {
/// Namespace of the element that carries a line's message XML.
extern const char* const kNamespace;  // "urn:talvix:richtext"
/// The element carrying `messageXml` (as escaped text).
wxString MakeExtension(const wxString& messageXml);
/// The message XML carried in a line's extension elements; empty when none.
wxString MessageXmlOf(const wxString& extensions);
}  // namespace richline
