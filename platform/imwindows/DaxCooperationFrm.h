#pragma once
// The cooperation frame: built-in page links of the client's browser pages.
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

/// Takes the built-in page links (wxEVT_COMMAND_HTML_URL) the main panel
/// forwards. Only http(s) addresses and pages inside the install folder are
/// opened; anything else is refused and logged.
class DaxCooperationFrm {
public:
    static DaxCooperationFrm* GetInstance();
    /// Opens the link of `event` (its string); false when it was refused.
    bool OnCommand(wxCommandEvent& event);
    /// Links opened so far, oldest first.
    const std::vector<wxString>& GetOpenedLinks() const { return m_opened; }
    /// Whether `link` may be opened (an http(s) address or an install-folder page).
    static bool IsAllowedLink(const wxString& link);

private:
    DaxCooperationFrm() = default;
    std::vector<wxString> m_opened;
};
