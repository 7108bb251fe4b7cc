/*
 * Turns an XRC node into a wxTextLinkCtrl, with the node's "label" as its initial text.
 */
#include "wxTextLinkCtrlXmlHandler.h"

#include "wxTextLinkCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxTextLinkCtrlXmlHandler, wxXmlResourceHandler);

wxTextLinkCtrlXmlHandler::wxTextLinkCtrlXmlHandler() {
    // Style names must be registered here for GetStyle to recognise them in a resource.
    XRC_ADD_STYLE(wxTE_READONLY);
    XRC_ADD_STYLE(wxTE_MULTILINE);
    XRC_ADD_STYLE(wxTE_LEFT);
    XRC_ADD_STYLE(wxTE_CENTRE);
    XRC_ADD_STYLE(wxTE_RIGHT);
    XRC_ADD_STYLE(wxHSCROLL);
    XRC_ADD_STYLE(wxTE_NOHIDESEL);
    AddWindowStyles();
}

bool wxTextLinkCtrlXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "wxTextLinkCtrl");
}

wxObject* wxTextLinkCtrlXmlHandler::DoCreateResource() {
    XRC_MAKE_INSTANCE(text, wxTextLinkCtrl)
    text->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle("style", 0),
                 wxDefaultValidator, GetName());
    // Applies the common window attributes, so the window must already be created.
    SetupWindow(text);
    return text;
}
