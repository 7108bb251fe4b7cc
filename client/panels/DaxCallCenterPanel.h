#pragma once
// The call-centre page of the work area.
#include <wx/panel.h>

#include "wxIECallBase.h"
#include "wxIEPanel.h"

/// The server's call-centre web application (the local wait page while the
/// server configures none). Its page may show the subject talk window
/// through "ShowWebCall".
class DaxCallCenterPanel : public wxPanel, public wxIECallBase {
public:
    DaxCallCenterPanel() = default;
    DaxCallCenterPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 4);

    /// Loads the configured call-centre address, stamped, or the wait page.
    void LoadCallCenterPage();
    wxIEPanel* GetBrowserPanel() const { return m_browser; }

    bool JScriptCheck(const wxString name) override;
    wxString JScriptProcess(const wxString name, wxArrayString args) override;

    /// The wait page shown while no address is configured.
    static wxString LocalWaitPage();

private:
    void OnSize(wxSizeEvent& event);

    wxIEPanel* m_browser = nullptr;  // child window

    wxDECLARE_DYNAMIC_CLASS(DaxCallCenterPanel);
    wxDECLARE_EVENT_TABLE();
};

/// A browser panel whose new windows open in the desktop's browser (web
/// addresses only); created by class name only.
class CallCenterIEPanel : public wxIEPanel {
public:
    CallCenterIEPanel() = default;
    void OnMSHTMLNewWindow2X(wxActiveXEvent& event) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CallCenterIEPanel);
};
