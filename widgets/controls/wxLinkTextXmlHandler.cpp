/*
 * Turns an XRC node into a finished wxLinkText: CanHandle picks the node, DoCreateResource creates
 * the window, then applies colours, pictures and border.
 */
#include "wxLinkTextXmlHandler.h"

#include "wxLinkText.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxLinkTextXmlHandler, wxXmlResourceHandler);

wxLinkTextXmlHandler::wxLinkTextXmlHandler() {
    XRC_ADD_STYLE(wxBITMAP_LEFT);
    XRC_ADD_STYLE(wxBITMAP_RIGHT);
    AddWindowStyles();
}

bool wxLinkTextXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "wxLinkText");
}

wxObject* wxLinkTextXmlHandler::DoCreateResource() {
    // Uses the instance the XRC caller supplied, or allocates a new one.
    XRC_MAKE_INSTANCE(link, wxLinkText)
    link->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle("style", 0),
                 GetName());
    link->SetMouseOverColour(GetColour("overcolour", *wxBLACK));
    if (HasParam("bitmap")) link->SetBitmap(GetBitmap("bitmap", wxART_OTHER));
    if (HasParam("bkbitmap")) link->SetBkBitmap(GetBitmap("bkbitmap", wxART_OTHER));
    link->SetBitmapStyle(GetStyle("bitmapstyle", wxBITMAP_LEFT));
    // Naming a border colour is what switches the border on; black is only the fallback.
    link->DrawBorder(HasParam("bordercolour"), GetColour("bordercolour", *wxBLACK));
    SetupWindow(link);
    return link;
}
