#pragma once
// Builds QBitmapButton from XRC objects of class "QBitmapButton". Each optional
// state picture ("selected", "focus", "disabled", "hover") may carry its
// transparent colour in a "transcolour" attribute.
#include <wx/xrc/xmlres.h>

class QBitmapButtonXmlHandler : public wxXmlResourceHandler {
public:
    QBitmapButtonXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(QBitmapButtonXmlHandler);
};
