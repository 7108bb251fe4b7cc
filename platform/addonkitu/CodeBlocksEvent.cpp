/*
 * Defines the event type under which an attached plug-in is announced.
 */
#include "CodeBlocksEvent.h"

wxDEFINE_EVENT(cbEVT_PLUGIN_ATTACHED, CodeBlocksEvent);
