#pragma once
// An event that carries one polymorphic bean (a presence, for example).
#include <wx/event.h>

class SimpleBean;

/// Carries a SimpleBean pointer, which stays with the producer.
class JabberSimpleEvent : public wxCommandEvent {
public:
    JabberSimpleEvent(wxEventType eventType = wxEVT_NULL, int id = 0) : wxCommandEvent(eventType, id) {}
    JabberSimpleEvent(const JabberSimpleEvent& other) : wxCommandEvent(other), m_bean(other.m_bean) {}

    SimpleBean* GetBean() const { return m_bean; }
    void SetBean(SimpleBean* bean) { m_bean = bean; }

    wxEvent* Clone() const override { return new JabberSimpleEvent(*this); }

private:
    SimpleBean* m_bean = nullptr;
};

typedef void (wxEvtHandler::*JabberSimpleEventFunction)(JabberSimpleEvent&);
#define JabberSimpleEventHandler(func) wxEVENT_HANDLER_CAST(JabberSimpleEventFunction, func)
