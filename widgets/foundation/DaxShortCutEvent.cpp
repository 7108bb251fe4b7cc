/*
 * Registers the shortcut event's class and its event type with the toolkit.
 */
#include "DaxShortCutEvent.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxShortCutEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SHORTCUT_BUTTON_CLICKED, DaxShortCutEvent);

DaxShortCutEvent::DaxShortCutEvent(wxEventType commandType, int id) : wxCommandEvent(commandType, id) {}
