#include "MainPanelEvents.h"

wxDEFINE_EVENT(talEVT_HEADBMP_ALTER, wxCommandEvent);
wxDEFINE_EVENT(talEVT_CLIENTCHATROOM_CHANGE, wxCommandEvent);
wxDEFINE_EVENT(talEVT_HIDE_FRAME, wxCommandEvent);
wxDEFINE_EVENT(talEVT_SHOW_FRAME, wxCommandEvent);
