/*
 * Reserves a new event type during static initialisation; AttachMouseHook does nothing.
 */
#include "DaxMouseHook.h"

const wxEventType jabEVT_MOUSE_HOOK = wxNewEventType();

void AttachMouseHook() {}
