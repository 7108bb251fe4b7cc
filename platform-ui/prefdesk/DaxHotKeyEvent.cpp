/*
 * Window id stays 0; the key's number travels separately in m_number.
 */
#include "DaxHotKeyEvent.h"

wxDEFINE_EVENT(wxEVT_HOTKEY_MSG, DaxHotKeyEvent);

DaxHotKeyEvent::DaxHotKeyEvent(wxEventType type, int number) : wxEvent(0, type), m_number(number) {}
