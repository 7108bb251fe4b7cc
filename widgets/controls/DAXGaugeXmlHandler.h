#pragma once
// Builds DAXGauge from XRC objects of class "DAXGauge".
#include <wx/xrc/xmlres.h>

class DAXGaugeXmlHandler : public wxXmlResourceHandler {
public:
    DAXGaugeXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(DAXGaugeXmlHandler);
};
