#pragma once
// One page of the work area's notebook.
#include <wx/scrolwin.h>

#include "BrowserAddress.h"

/// The window of a work-area page; the browser library hosts a browser in
/// it and reports the page's title, address and navigation state.
class DaxMainWorkBrowserPanel : public wxScrolledWindow {
public:
    DaxMainWorkBrowserPanel() = default;
    explicit DaxMainWorkBrowserPanel(wxWindow* notebook);

    const wxString& GetUrl() const { return m_url; }
    /// The page was opened at an address the client filled with the user's password.
    void SetFilledAddress(const BrowserAddress::Filled& filled) { m_filled = filled; }
    /// The address as the address box may show it: the kept form while the
    /// page shows the filled address.
    wxString GetShownUrl() const { return BrowserAddress::Shown(m_url, m_filled); }
    bool CanGoBack() const { return m_canGoBack; }
    bool CanGoForward() const { return m_canGoForward; }

    /// Longest tab text in pixels before it is cut with "...".
    static constexpr int kTitleWidth = 100;

private:
    void OnTitle(wxCommandEvent& event);
    void OnAddress(wxCommandEvent& event);
    void OnNavigationState(wxCommandEvent& event);

    wxString m_url;
    BrowserAddress::Filled m_filled;
    bool m_canGoBack = false;
    bool m_canGoForward = false;

    wxDECLARE_DYNAMIC_CLASS(DaxMainWorkBrowserPanel);
};
