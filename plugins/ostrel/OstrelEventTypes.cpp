#include "OstrelEventTypes.h"

// Sent by the plug-in's room-history pages once the plug-in is built.
wxDEFINE_EVENT(talEVT_OSTREL_HISTORY_FRAME_SHOW, JabberEvent);
