/*
 * Lets the control's own XML handler read a text element, and leaves it to wx under any other
 * handler.
 */
#include "wxKespRichTextText.h"

#include "wxKespRichTextXMLHandler.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxKespRichTextText, wxRichTextPlainText);

bool wxKespRichTextText::ImportFromXML(wxRichTextBuffer* buffer, wxXmlNode* node, wxRichTextXMLHandler* handler,
                                       bool* recurse) {
    if (auto* kesp = dynamic_cast<wxKespRichTextXMLHandler*>(handler)) {
        // The handler reads the children itself, so wx must not descend into them.
        if (recurse) *recurse = false;
        return kesp->ImportObjects(buffer, this, node);
    }
    return wxRichTextPlainText::ImportFromXML(buffer, node, handler, recurse);
}
