/*
 * Gives storage to the event types raised while the client shuts down.
 */
#include "QuitEventTypes.h"

wxDEFINE_EVENT(cltEVT_TALVIX_CLOSED, wxCommandEvent);
wxDEFINE_EVENT(talEVT_CMD_COLLECTGARBAGE, wxCommandEvent);
wxDEFINE_EVENT(talEVT_TALCLOSETIP_CHANGED, wxCommandEvent);
