#pragma once
// The stanza event: how IM results reach the windows.
#include <wx/arrstr.h>
#include <wx/event.h>

class Dax_Xml2;

/// A command event that carries a stanza, an untyped pointer and a string list.
/// The stanza and the data pointer stay with the producer; the list is the event's.
class JabberEvent : public wxCommandEvent {
public:
    JabberEvent(wxEventType eventType = wxEVT_NULL, int id = 0, Dax_Xml2* stanza = nullptr, void* data = nullptr)
        : wxCommandEvent(eventType, id), m_stanza(stanza), m_data(data) {}
    JabberEvent(const JabberEvent& other)
        : wxCommandEvent(other), m_x(other.m_x), m_y(other.m_y), m_stanza(other.m_stanza), m_data(other.m_data),
          m_strings(other.m_strings) {}
    ~JabberEvent() override;  // IM core

    Dax_Xml2* GetDaxXml() const { return m_stanza; }
    void SetDaxXml(Dax_Xml2* stanza) { m_stanza = stanza; }
    int GetX() const { return m_x; }
    void SetX(int x) { m_x = x; }
    int GetY() const { return m_y; }
    void SetY(int y) { m_y = y; }
    void* GetData() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    wxArrayString GetStringArrData() const { return m_strings; }
    void SetStringArrData(const wxArrayString& strings) { m_strings = strings; }

    /// A copy for queued delivery; it shares the stanza and data pointers.
    wxEvent* Clone() const override { return new JabberEvent(*this); }

private:
    int m_x = 0;
    int m_y = 0;
    Dax_Xml2* m_stanza = nullptr;
    void* m_data = nullptr;
    wxArrayString m_strings;

    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(JabberEvent);
};

typedef void (wxEvtHandler::*JabberEventFunction)(JabberEvent&);
#define JabberEventHandler(func) wxEVENT_HANDLER_CAST(JabberEventFunction, func)
