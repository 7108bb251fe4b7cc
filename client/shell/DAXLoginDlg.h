#pragma once
// The login panel: account, password, options and the sign-in request.
#include <wx/panel.h>

/// The login fields and the sign-in request; its controls live on the login
/// window. The fields and the request come with the sign-in work; until then
/// the panel only keeps its place.
class DAXLoginDlg : public wxPanel {
public:
    DAXLoginDlg();
    DAXLoginDlg(wxWindow* parent, int id, const wxString& name, const wxPoint& pos, const wxSize& size, long style);

    /// Places the controls relative to `origin` (computed by the login window).
    void LayoutControls(const wxPoint& origin);
    const wxPoint& GetLayoutOrigin() const { return m_origin; }
    /// Starts or cancels a sign-in; false when nothing was started.
    bool DoLogin(bool interactive, bool fresh);

private:
    wxPoint m_origin;

    wxDECLARE_DYNAMIC_CLASS(DAXLoginDlg);
};
