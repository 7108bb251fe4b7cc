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

private:
    DaxRecordManager() = default;
    std::vector<wxEvtHandler*> m_handlers;
};
