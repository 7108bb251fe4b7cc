#pragma once
// Builds wxTextLinkCtrl from XRC objects of class "wxTextLinkCtrl".
#include <wx/xrc/xmlres.h>

class wxTextLinkCtrlXmlHandler : public wxXmlResourceHandler {
public:
    wxTextLinkCtrlXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(wxTextLinkCtrlXmlHandler);
};
