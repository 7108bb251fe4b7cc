/*
 * Carries three independent strings through the wxWidgets event system, so that a handler bound to
 * the event type reads exactly what the sender stored.
 */
#pragma once
// A command event with three strings on which HTML frames and dialogs act.
#include <wx/event.h>

extern const wxEventType wxEVT_HTML_EXTERNAL;

class wxHtmlExternalEvent : public wxCommandEvent {
public:
    explicit wxHtmlExternalEvent(int eventType = wxEVT_NULL, int id = 0) : wxCommandEvent(eventType, id) {}
    wxHtmlExternalEvent(const wxHtmlExternalEvent& other) = default;
    // Queued events are delivered as clones; the defaulted copy constructor takes all three
    // strings along, so the sender's object may go.
    wxEvent* Clone() const override { return new wxHtmlExternalEvent(*this); }

    void SetHtmlEvtTyoe(const wxString& type) { m_type = type; }
    wxString GetHtmlEvtTyoe() const { return m_type; }
    void SetHtmlWParam(const wxString& wparam) { m_wparam = wparam; }
    wxString GetHtmlWParam() const { return m_wparam; }
    void SetHtmlLParam(const wxString& lparam) { m_lparam = lparam; }
    wxString GetHtmlLParam() const { return m_lparam; }

private:
    wxString m_type;
    wxString m_wparam;
    wxString m_lparam;
};
