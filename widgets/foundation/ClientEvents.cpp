/*
 * Allocates the quit notice's event type value during static initialisation.
 */
#include "ClientEvents.h"

wxDEFINE_EVENT(cltEVT_TALVIX_CLOSED, wxCommandEvent);
