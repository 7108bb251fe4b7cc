#include "SessionWindowMap.h"

#include <vector>

#include "DeskcallTipFrame.h"

SessionWindowMap& SessionWindowMap::Get() {
    static SessionWindowMap* map = new SessionWindowMap;  // lives while the library is loaded
    return *map;
}

void SessionWindowMap::Register(const wxString& session, DeskcallTipFrame* window) {
    wxMutexLocker lock(m_lock);
    m_windows[session] = window;
}

void SessionWindowMap::ClearEntry(const wxString& session, const DeskcallTipFrame* window) {
    wxMutexLocker lock(m_lock);
    DeskcallTipFrame*& entry = m_windows[session];
    if (entry == window) entry = nullptr;
}

DeskcallTipFrame* SessionWindowMap::Find(const wxString& session) { return m_windows[session]; }

void SessionWindowMap::ForEach(const wxString& number, int lineState, const wxString& session) {
    // A window may close itself on the way: walk a copy of the windows.
    std::vector<DeskcallTipFrame*> windows;
    for (const auto& entry : m_windows)
        if (entry.second) windows.push_back(entry.second);
    for (DeskcallTipFrame* window : windows)
        if (!window->IsBeingDeleted()) window->ApplyLineState(number, lineState, session);
}
