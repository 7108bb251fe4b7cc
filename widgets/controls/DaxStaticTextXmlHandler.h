#pragma once
// Builds DaxStaticText from XRC objects of class "DaxStaticText".
#include <wx/xrc/xmlres.h>

class DaxStaticTextXmlHandler : public wxXmlResourceHandler {
public:
    DaxStaticTextXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(DaxStaticTextXmlHandler);
};
