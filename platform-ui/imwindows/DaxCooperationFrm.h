#pragma once
// The cooperation window that docks beside the main window, and the built-in
// page links of the client's browser pages that it opens.
#include <vector>

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/string.h>

class wxIEPanel;

/// The one cooperation window, created hidden on first use: a browser page
/// beside the main window. It takes the built-in page links
/// (wxEVT_COMMAND_HTML_URL) the main panel forwards and shows them in its
/// page: only http(s) addresses and pages inside the install folder are
/// opened; anything else is refused and logged.
class DaxCooperationFrm : public wxFrame {
public:
    static DaxCooperationFrm* GetInstance();
    ~DaxCooperationFrm() override;

    /// Opens the link of `event` (its string) in the page and shows the
    /// window; false when it was refused.
    bool OnCommand(wxCommandEvent& event);
    /// The browser page the links open in.
    wxIEPanel* GetPage() const { return m_page; }
    /// Links opened so far, oldest first.
    const std::vector<wxString>& GetOpenedLinks() const { return m_opened; }
    /// Whether `link` may be opened (an http(s) address or an install-folder page).
    static bool IsAllowedLink(const wxString& link);

private:
    DaxCooperationFrm();
    std::vector<wxString> m_opened;
    wxIEPanel* m_page = nullptr;  // child
};
