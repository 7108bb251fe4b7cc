/*
 * Turns a resource node of class DaxCheckBox into a live control: CanHandle claims the node, then
 * DoCreateResource creates the box and applies its optional properties on top.
 */
#include "DaxCheckBoxXmlHandler.h"

#include <wx/log.h>

#include "DaxCheckBox.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxCheckBoxXmlHandler, wxXmlResourceHandler);

DaxCheckBoxXmlHandler::DaxCheckBoxXmlHandler() {
    AddWindowStyles();
}

bool DaxCheckBoxXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "DaxCheckBox");
}

wxObject* DaxCheckBoxXmlHandler::DoCreateResource() {
    // Malformed properties fall back to their defaults without messages.
    wxLogNull quiet;
    XRC_MAKE_INSTANCE(box, DaxCheckBox)
    box->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(),
                GetStyle("style", wxNO_BORDER | wxTRANSPARENT_WINDOW | 0x1));
    SetupWindow(box);
    // Only a node without a size asks for auto-sizing; a size given in the resource is kept.
    if (GetSize() == wxDefaultSize) box->SetAutoSize(true);
    box->SetToolTip(GetText("tooltip"));
    if (HasParam("font")) {
        const wxFont font = GetFont("font");
        if (font.IsOk()) box->SetFont(font);
    }
    box->SetValue(GetBool("checked", false));
    return box;
}
