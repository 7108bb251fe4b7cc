#pragma once
// An event of a hosted control, carrying its named parameters.
#include <wx/event.h>
#include <wx/variant.h>

#include "AxVariant.h"

class wxActiveXEvent : public wxCommandEvent {
public:
    wxActiveXEvent();
    wxActiveXEvent(const wxActiveXEvent& other);

    wxEvent* Clone() const override { return new wxActiveXEvent(*this); }

    wxString EventName() const { return m_params.GetName(); }
    int ParamCount() const { return static_cast<int>(m_params.GetCount()); }
    wxString ParamType(int index) const;
    wxString ParamName(int index) const;
    wxVariant& operator[](int index);
    /// The first parameter of that name (without case); otherwise one shared
    /// empty variant.
    wxVariant& operator[](const wxString& name);

    /// The parameter list; its own name is the event's name.
    wxVariant& Params() { return m_params; }

private:
    wxVariant m_params;
};

typedef void (wxEvtHandler::*wxActiveXEventFunction)(wxActiveXEvent&);
#define wxActiveXEventHandler(func) wxEVENT_HANDLER_CAST(wxActiveXEventFunction, func)

/// The event type made for a control event's name (without case) or member id.
const wxEventType& wxGetActiveXEventType(const wxChar* eventName);
const wxEventType& wxGetActiveXEventType(DISPID dispid);

/// The type registered for the member id, else for the name; false when
/// no window asked for either (nothing is made).
bool wxFindActiveXEventType(DISPID dispid, const wxString& eventName, wxEventType* type);

/// Static event-table entries for a control's events, by name or member id.
#define EVT_ACTIVEX(id, eventName, fn) \
    wx__DECLARE_EVT1(wxGetActiveXEventType(wxT(eventName)), id, wxActiveXEventHandler(fn))
#define EVT_ACTIVEX_DISPID(id, dispid, fn) \
    wx__DECLARE_EVT1(wxGetActiveXEventType(static_cast<DISPID>(dispid)), id, wxActiveXEventHandler(fn))
