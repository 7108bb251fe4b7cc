#pragma once
// Registrations of windows for the IM window library's own notifications.
#include <map>
#include <set>

class wxEvent;
class wxEvtHandler;

/// Windows that take the IM window library's notifications; a window
/// removes itself before it goes. GUI thread only.
class DaxEventManager {
public:
    static DaxEventManager* GetInstance();
    /// Registers `handler` for every notification.
    static void Register(wxEvtHandler* handler);
    /// Registers `handler` for the library's notifications of `type`.
    static void Register(wxEvtHandler* handler, int type);
    static void UnRegister(wxEvtHandler* handler);
    static bool IsRegistered(wxEvtHandler* handler);
    /// Hands `event` to every window registered for its type (or for all),
    /// at once; a window that unregisters meanwhile is skipped.
    static void SendEvent(wxEvent& event);

private:
    /// The types each window takes; an empty set takes every type.
    static std::map<wxEvtHandler*, std::set<int>>& Handlers();
};
