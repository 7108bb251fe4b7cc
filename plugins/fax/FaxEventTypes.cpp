#include "FaxEventTypes.h"

// Sent by the plug-in's fax provider once the plug-in is built.
wxDEFINE_EVENT(jabEVT_JABBER_NETFAX_RESULTCOME, JabberEvent);
