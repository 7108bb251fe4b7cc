#pragma once
// The page of other instant-messaging accounts bound to the user.
#include <wx/panel.h>

/// Shows the accounts of other messengers bound to the user.
class DaxMsnQQPanel : public wxPanel {
public:
    DaxMsnQQPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    /// The bound account; empty when none is bound.
    wxString GetMyMsnAccount() const { return m_account; }
    void SetMyMsnAccount(const wxString& account) { m_account = account; }
    /// Brings the accounts' lists up to date.
    void ShowMsn();
    int GetShowCount() const { return m_shows; }

private:
    wxString m_account;
    int m_shows = 0;
};
