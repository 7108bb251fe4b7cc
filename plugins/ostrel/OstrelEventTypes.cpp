#include "OstrelEventTypes.h"

// Created in this order when the library loads.
wxDEFINE_EVENT(talEVT_OSTREL_MSGTYPE_ADD, JabberEvent);
wxDEFINE_EVENT(talEVT_OSTREL_MSGTYPE_DELETE, JabberEvent);
wxDEFINE_EVENT(talEVT_OSTREL_MSGTYPE_COME, JabberEvent);
wxDEFINE_EVENT(talEVT_OSTREL_RYM_REMOTESTART, JabberEvent);
wxDEFINE_EVENT(talEVT_OSTREL_HISTORY_FRAME_SHOW, JabberEvent);
wxDEFINE_EVENT(talEVT_OSTREL_PLX_OTHERPASSWORD, JabberEvent);
