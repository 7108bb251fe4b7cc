#pragma once
// An event type and an entry point kept for libraries that link the shared
// controls library; nothing in the client sends, handles or needs them.
#include <wx/event.h>

extern const wxEventType jabEVT_MOUSE_HOOK;

void AttachMouseHook();
