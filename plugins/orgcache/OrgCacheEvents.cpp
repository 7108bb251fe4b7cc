/*
 * Defines the event type that announces an arrived chunk and total.
 */
#include "OrgCacheEvents.h"

wxDEFINE_EVENT(jabEVT_JABBER_OFFLINEORG_COME, JabberEvent);
