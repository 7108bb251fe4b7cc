#pragma once
// The list of messages that arrived while the user was offline.
#include <wx/arrstr.h>

/// Collects offline messages and shows them in one window on request.
class OfflineMsgFrm {
public:
    static OfflineMsgFrm* Get();

    void AddOfflineMsg(const wxString& line) { m_lines.Add(line); }
    size_t GetCount() const { return m_lines.size(); }
    /// Shows the collected messages in a window and empties the list.
    void ShowOfflineMsg();
    /// Forgets the collected messages (the session ended).
    void DeleteAllListMessage() { m_lines.Clear(); }

private:
    OfflineMsgFrm() = default;
    wxArrayString m_lines;
};
