#pragma once
// The message store's registry of receivers of asynchronous history results.
#include <vector>

class wxEvtHandler;
class wxEvent;

/// Message records: windows that want history results register here and
/// must unregister before they go away.
class DaxRecordManager {
public:
    static DaxRecordManager* GetInstance();

    /// Registers `handler` once; a second registration is ignored.
    void RegistAsyncSessionKey(wxEvtHandler* handler);
    void UnRegistAsyncSessionKey(wxEvtHandler* handler);
    bool IsRegistered(wxEvtHandler* handler) const;
    /// Queues a copy of `event` on every registered handler.
    void PostAsyncResult(const wxEvent& event);

    /// Whether message history is kept (the user's history switch).
    bool GetEnableHistory() const { return m_enableHistory; }
    void SetEnableHistory(bool enable) { m_enableHistory = enable; }

private:
    DaxRecordManager() = default;
    std::vector<wxEvtHandler*> m_handlers;
    bool m_enableHistory = true;
};
