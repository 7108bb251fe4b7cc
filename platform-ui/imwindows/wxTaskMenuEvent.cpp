/*
 * Defines the tray menu event type; a new event requests neither action.
 */
#include "wxTaskMenuEvent.h"

wxDEFINE_EVENT(wxEVT_TASK_MENU_MSG, wxTaskMenuEvent);

wxTaskMenuEvent::wxTaskMenuEvent(wxEventType type, int id) : wxEvent(id, type) {}
