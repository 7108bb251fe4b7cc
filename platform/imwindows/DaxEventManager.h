#pragma once
// Registrations of windows for the IM window library's own notifications.
#include <set>

class wxEvtHandler;

/// Windows that take the IM window library's notifications; a window
/// removes itself before it goes. GUI thread only.
class DaxEventManager {
public:
    static DaxEventManager* GetInstance();
    static void Register(wxEvtHandler* handler);
    /// Registers `handler` for the library's notifications of `type`.
    static void Register(wxEvtHandler* handler, int type);
    static void UnRegister(wxEvtHandler* handler);
    static bool IsRegistered(wxEvtHandler* handler);

private:
    static std::set<wxEvtHandler*>& Handlers();
};
