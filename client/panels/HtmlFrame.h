#pragma once
// A web application the server pushed, in a free-standing skinned frame.
#include <wx/frame.h>

#include "wxIECallBase.h"

class wxIEPanel;
class wxHtmlExternalEvent;

/// A frame with one browser panel over its client area; the page closes it
/// with "SendMessage" and "HT_CLOSE".
class HtmlFrame : public wxFrame, public wxIECallBase {
public:
    HtmlFrame(wxWindow* parent, const wxString& url);
    ~HtmlFrame() override;

    bool JScriptCheck(const wxString name) override;
    wxString JScriptProcess(const wxString name, wxArrayString args) override;
    wxIEPanel* GetPanel() const { return m_panel; }

private:
    void OnSize(wxSizeEvent& event);
    void OnHtmlExternal(wxHtmlExternalEvent& event);

    wxIEPanel* m_panel = nullptr;  // child window
};
