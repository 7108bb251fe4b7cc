/*
 * Defines the main-window and login event types, each carrying a wxCommandEvent.
 */
#include "ClientEventTypes.h"

wxDEFINE_EVENT(cltEVT_SHOW_SESSION, wxCommandEvent);
wxDEFINE_EVENT(cltEVT_MAINFRM_STAYONTOP_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(talEVT_CLIENT_LOGIN, wxCommandEvent);
wxDEFINE_EVENT(cltEVT_ATL_LOGIN, wxCommandEvent);
