#pragma once
// Builds wxLinkText from XRC objects of class "wxLinkText".
#include <wx/xrc/xmlres.h>

class wxLinkTextXmlHandler : public wxXmlResourceHandler {
public:
    wxLinkTextXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(wxLinkTextXmlHandler);
};
