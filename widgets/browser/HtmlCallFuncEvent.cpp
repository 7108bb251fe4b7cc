/*
 * Allocates the event type at start-up and supplies the wxWidgets class information for
 * HtmlCallFuncEvent.
 */
#include "HtmlCallFuncEvent.h"

const wxEventType htmlEVT_HTMLCALL_FUNCTION = wxNewEventType();

wxIMPLEMENT_DYNAMIC_CLASS(HtmlCallFuncEvent, wxCommandEvent);

HtmlCallFuncEvent::HtmlCallFuncEvent(int eventType) : wxCommandEvent(eventType, -1) {}

HtmlCallFuncEvent::~HtmlCallFuncEvent() = default;
