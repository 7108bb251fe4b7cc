#pragma once
// Writes a message's rich-text node tree as XML text in one linear pass.
#include <wx/string.h>

class wxXmlNode;

namespace glyphpad {

/// How the XML text is put down: as it is, or escaped once more as
/// wxXml2Escape escapes it, for XML carried as the text of an element.
enum class XmlTextForm { AsItIs, EscapedAgain };

/// Appends the element `root` and everything below it as XML text to `out`,
/// without a declaration or indentation, such that ReadMessageXml reads back
/// the same tree: text escaped, carriage returns and an attribute's blanks
/// written as references (the parser would turn them into line feeds and
/// spaces), CDATA kept as CDATA, characters XML cannot carry left out.
/// Comments and processing instructions are left out. Linear in what it
/// writes, and in the form asked for at once: a long line's text is not
/// copied again to be escaped (wx's own writer converts and appends piece by
/// piece through a stream).
void AppendMessageXml(wxString& out, const wxXmlNode& root, XmlTextForm form = XmlTextForm::AsItIs);

/// AppendMessageXml's text as it is, on its own.
wxString WriteMessageXml(const wxXmlNode& root);

}  // namespace glyphpad
