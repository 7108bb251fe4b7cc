/*
 * Gives the event types declared in the header their single definition.
 */
#include "ShellEvents.h"

wxDEFINE_EVENT(talEVT_USER_ACTIVITY, wxCommandEvent);
wxDEFINE_EVENT(talEVT_UPDATE_FOUND, wxCommandEvent);
wxDEFINE_EVENT(talEVT_UPDATE_NONE, wxCommandEvent);
