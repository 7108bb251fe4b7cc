#include "CorlanEventTypes.h"

// Sent by the plug-in's lecture provider once the plug-in is built.
wxDEFINE_EVENT(jabEVT_JABBER_AUDIENCE_COME, JabberEvent);
