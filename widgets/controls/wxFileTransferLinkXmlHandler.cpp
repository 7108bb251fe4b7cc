/*
 * Lets XRC files create the link control: CanHandle claims the node by class name, then
 * DoCreateResource reads its attributes and builds it.
 */
#include "wxFileTransferLinkXmlHandler.h"

#include "FileTransferLink.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxFileTransferLinkXmlHandler, wxXmlResourceHandler);

wxFileTransferLinkXmlHandler::wxFileTransferLinkXmlHandler() {
    // GetStyle recognises only style names registered here.
    XRC_ADD_STYLE(wxNO_BORDER);
    AddWindowStyles();
}

bool wxFileTransferLinkXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "FileTransferLink");
}

wxObject* wxFileTransferLinkXmlHandler::DoCreateResource() {
    // Takes the instance the XRC loader supplies, if there is one, or makes a new one; Create then
    // builds the window.
    XRC_MAKE_INSTANCE(link, FileTransferLink)
    link->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle("style", 0),
                 GetName());
    SetupWindow(link);
    return link;
}
