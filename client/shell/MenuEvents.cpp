/*
 * Holds the single definition of the contact refresh event type that the header declares.
 */
#include "MenuEvents.h"

wxDEFINE_EVENT(cltEVT_MYCONTACT_REFRESH, wxCommandEvent);
