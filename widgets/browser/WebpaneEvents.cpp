/*
 * Defines the three event types declared in the header, all using wxCommandEvent.
 */
#include "WebpaneEvents.h"

wxDEFINE_EVENT(wxEVT_WEBPANE_TITLE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_WEBPANE_ADDRESS, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_WEBPANE_NAVSTATE, wxCommandEvent);
