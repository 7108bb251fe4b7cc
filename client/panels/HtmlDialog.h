#pragma once
// A web application the server pushed, in a modal dialog.
#include <wx/dialog.h>

#include "wxIECallBase.h"

class wxIEPanel;
class wxHtmlExternalEvent;

/// A dialog with one browser panel over its client area; the page ends it
/// with "SendMessage" and "HT_CLOSE" (5100 from ShowModal).
class HtmlDialog : public wxDialog, public wxIECallBase {
public:
    static constexpr int kClosedByPage = 5100;

    HtmlDialog(wxWindow* parent, const wxString& url);
    ~HtmlDialog() override;

    bool JScriptCheck(const wxString name) override;
    wxString JScriptProcess(const wxString name, wxArrayString args) override;
    wxIEPanel* GetPanel() const { return m_panel; }

private:
    void CloseByPage();
    void OnSize(wxSizeEvent& event);
    void OnHtmlExternal(wxHtmlExternalEvent& event);

    wxIEPanel* m_panel = nullptr;  // child window
};
