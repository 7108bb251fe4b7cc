#pragma once
// Builds DaxCheckBox from XRC objects of class "DaxCheckBox".
#include <wx/xrc/xmlres.h>

class DaxCheckBoxXmlHandler : public wxXmlResourceHandler {
public:
    DaxCheckBoxXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(DaxCheckBoxXmlHandler);
};
