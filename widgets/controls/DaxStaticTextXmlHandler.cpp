/*
 * Turns a resource node of class DaxStaticText into a live control. The constructor registers the
 * style names a node may use; DoCreateResource then creates the text and applies the optional
 * properties to it.
 */
#include "DaxStaticTextXmlHandler.h"

#include <wx/log.h>
#include <wx/stattext.h>

#include "DaxStaticText.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxStaticTextXmlHandler, wxXmlResourceHandler);

DaxStaticTextXmlHandler::DaxStaticTextXmlHandler() {
    // Sets no bit; it is listed so that a resource may name it.
    AddStyle("wxALIGN_LEFT", 0);
    AddStyle("wxALIGN_RIGHT", wxALIGN_RIGHT);
    AddStyle("wxALIGN_CENTRE", wxALIGN_CENTRE);
    XRC_ADD_STYLE(wxST_NO_AUTORESIZE);
    AddWindowStyles();
}

bool DaxStaticTextXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "DaxStaticText");
}

wxObject* DaxStaticTextXmlHandler::DoCreateResource() {
    wxLogNull quiet;
    XRC_MAKE_INSTANCE(text, DaxStaticText)
    text->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(),
                 GetStyle("style", wxST_NO_AUTORESIZE | wxNO_BORDER | wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL),
                 "staticText");
    SetupWindow(text);
    if (GetSize() == wxDefaultSize) text->SetAutoSize(true);
    text->SetToolTip(GetText("tooltip"));
    if (HasParam("font")) {
        const wxFont font = GetFont("font");
        if (font.IsOk()) text->SetFont(font);
    }
    // An invalid colour stands for a missing one and leaves the control's text colour as it is.
    const wxColour colour = GetColour("color", wxColour());
    if (colour.IsOk()) text->SetFontColour(colour);
    return text;
}
