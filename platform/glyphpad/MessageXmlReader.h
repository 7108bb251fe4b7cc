#pragma once
// Reads a message's rich-text XML into wx's node tree in one linear pass.
#include <memory>

#include <wx/string.h>

class wxXmlNode;

namespace glyphpad {

/// The root element of `xml` as wx nodes, or null when it is no
/// well-formed document or nests deeper than `maxDepth`. libxml2 reads it
/// (no network, no DTD, no entity substitution) and keeps each text whole:
/// wx's own reader joins every piece the parser hands over (each line end is
/// one) by copying all the text before it. Text nodes of blanks only are left
/// out, as wx's reader leaves them; comments and processing instructions too.
std::unique_ptr<wxXmlNode> ReadMessageXml(const wxString& xml, int maxDepth = 64);

}  // namespace glyphpad
