#pragma once
// Builds FileTransferLink from XRC objects of class "FileTransferLink".
#include <wx/xrc/xmlres.h>

class wxFileTransferLinkXmlHandler : public wxXmlResourceHandler {
public:
    wxFileTransferLinkXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(wxFileTransferLinkXmlHandler);
};
