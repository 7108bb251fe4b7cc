/*
 * Defines the tray activation event type; wxEvent takes the id before the type.
 */
#include "wxTaskEvent.h"

wxDEFINE_EVENT(wxEVT_TASK_MSG, wxTaskEvent);

wxTaskEvent::wxTaskEvent(wxEventType type, int id) : wxEvent(id, type) {}
