#pragma once
// Builds DaxBorder from XRC objects of class "DaxBorder"; the framed child is
// given inside a "DaxBorderContent" object.
#include <wx/xrc/xmlres.h>

class DaxBorder;

class DaxBorderXmlHandler : public wxXmlResourceHandler {
public:
    DaxBorderXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    DaxBorder* m_border = nullptr;  // the panel whose content is being built
    bool m_isInside = false;

    wxDECLARE_DYNAMIC_CLASS(DaxBorderXmlHandler);
};
