/*
 * Registers the event class with wxWidgets' run-time class information and defines the click's
 * event type.
 */
#include "wxFileTransferLinkEvent.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxFileTransferLinkEvent, wxCommandEvent);

wxDEFINE_EVENT(wxEVT_FILETRNSFER_LEFT_CLICK, wxCommandEvent);
