#pragma once
// Writes a message's rich-text node tree as XML text in one linear pass.
#include <wx/string.h>

class wxXmlNode;

namespace glyphpad {

/// The element `root` and everything below it as XML text, without a
/// declaration or indentation, such that ReadMessageXml reads back the same
/// tree: text escaped, carriage returns and an attribute's blanks written as
/// references (the parser would turn them into line feeds and spaces),
/// CDATA kept as CDATA, characters XML cannot carry left out. Comments and
/// processing instructions are left out. Linear in what it writes: wx's own
/// writer converts and appends piece by piece through a stream.
wxString WriteMessageXml(const wxXmlNode& root);

}  // namespace glyphpad
