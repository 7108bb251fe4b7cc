#pragma once
// The call window of each session.
#include <map>

#include <wx/string.h>
#include <wx/thread.h>

class DeskcallTipFrame;

class SessionWindowMap {
public:
    static SessionWindowMap& Get();

    void Register(const wxString& session, DeskcallTipFrame* window);
    /// The entry stays, without a window, unless another window took it.
    void ClearEntry(const wxString& session, const DeskcallTipFrame* window);
    /// The session's window, or null; an unknown session adds no entry.
    DeskcallTipFrame* Find(const wxString& session);
    size_t EntryCount();
    /// ApplyLineState on every window, in the map's order.
    void ForEach(const wxString& number, int lineState, const wxString& session);

private:
    std::map<wxString, DeskcallTipFrame*> m_windows;
    wxMutex m_lock;
};
