#pragma once
// One page of the work area's notebook.
#include <wx/scrolwin.h>

/// The window of a work-area page; the browser library hosts a browser in
/// it and reports the page's title, address and navigation state.
class DaxMainWorkBrowserPanel : public wxScrolledWindow {
public:
    DaxMainWorkBrowserPanel() = default;
    explicit DaxMainWorkBrowserPanel(wxWindow* notebook);

    const wxString& GetUrl() const { return m_url; }
    bool CanGoBack() const { return m_canGoBack; }
    bool CanGoForward() const { return m_canGoForward; }

    /// Longest tab text in pixels before it is cut with "...".
    static constexpr int kTitleWidth = 100;

private:
    void OnTitle(wxCommandEvent& event);
    void OnAddress(wxCommandEvent& event);
    void OnNavigationState(wxCommandEvent& event);

    wxString m_url;
    bool m_canGoBack = false;
    bool m_canGoForward = false;

    wxDECLARE_DYNAMIC_CLASS(DaxMainWorkBrowserPanel);
};
