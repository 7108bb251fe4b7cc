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
    const auto entry = m_windows.find(session);
    if (entry != m_windows.end() && entry->second == window) entry->second = nullptr;
}

DeskcallTipFrame* SessionWindowMap::Find(const wxString& session) {
    // Looked up without inserting: session ids come from the service, and an
    // entry per unknown id would grow the map for ever.
    wxMutexLocker lock(m_lock);
    const auto entry = m_windows.find(session);
    return entry == m_windows.end() ? nullptr : entry->second;
}

size_t SessionWindowMap::EntryCount() {
    wxMutexLocker lock(m_lock);
    return m_windows.size();
}

void SessionWindowMap::ForEach(const wxString& number, int lineState, const wxString& session) {
    // A window may close itself on the way: walk a copy of the windows.
    std::vector<DeskcallTipFrame*> windows;
    {
        wxMutexLocker lock(m_lock);
        for (const auto& entry : m_windows)
            if (entry.second) windows.push_back(entry.second);
    }
    for (DeskcallTipFrame* window : windows)
        if (!window->IsBeingDeleted()) window->ApplyLineState(number, lineState, session);
}
