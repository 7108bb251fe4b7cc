#pragma once
// The list of recently contacted users.
#include <wx/arrstr.h>

/// Recent contacts of the IM windows; released when the main window is built
/// and at shut-down, so the list is read afresh for the signed-in user.
class DaxRecentConnectController {
public:
    static DaxRecentConnectController* Get();
    /// Forgets the list; the next Get starts empty.
    void Release();

    void AddRecent(const wxString& jid);
    /// Removes `id` from the list; `kind` 1 is a multi-user room (the list
    /// keeps ids of every kind together).
    void DeleteRecent(const wxString& id, int kind);
    const wxArrayString& GetRecent() const { return m_recent; }

private:
    DaxRecentConnectController() = default;
    wxArrayString m_recent;
};
