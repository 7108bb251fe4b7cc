#pragma once
// The event centre: routes IM events to the windows that registered for them.
#include <memory>

#include <wx/event.h>
#include <wx/list.h>
#include <wx/string.h>

/// Routes IM events by type to registered handlers on the GUI thread.
///
/// Mode 0 dispatches synchronously, on the GUI thread, to the handlers
/// registered when the call starts, in registration order; a handler
/// unregistered during the dispatch is skipped, and the event never travels
/// on to parent windows. The sender may free the payload when the call returns.
///
/// Mode 1 may be called from any thread: a clone of the event is dispatched
/// later on the GUI thread. Only events whose payload lives in the event
/// itself may travel that way; one carrying a stanza, data or client-data
/// pointer is logged and dropped, since the pointer would dangle.
///
/// After Release every call is a harmless no-op.
class DaxJabberEventCenter : public wxList {
public:
    DaxJabberEventCenter();
    DaxJabberEventCenter(const DaxJabberEventCenter& other);
    DaxJabberEventCenter& operator=(const DaxJabberEventCenter& other);
    ~DaxJabberEventCenter() override;

    static DaxJabberEventCenter* GetInstance();
    /// Ends all delivery for the rest of the process (shut-down).
    static void Release();

    /// Records `handler` for `type`; the names are informative only. A second
    /// registration of the same handler and type is refused (false).
    bool Register(wxEvtHandler* handler, wxEventType type, const wxString& ownerName = wxEmptyString,
                  const wxString& eventName = wxEmptyString);
    /// Removes the handler's registration for `type`, or all of them for -1.
    bool UnRegister(wxEvtHandler* handler, wxEventType type);
    /// Delivers `event` (mode 0 synchronous, mode 1 queued); false when dropped.
    bool SendEvent(wxEvent& event, int mode = 0);

    /// Number of handlers registered for `type` (wxEVT_ANY: all registrations).
    size_t GetHandlerCount(wxEventType type = wxEVT_ANY) const;
    bool IsReleased() const;

private:
    struct Impl;
    void Dispatch(wxEvent& event);

    std::shared_ptr<Impl> m_impl;
};
