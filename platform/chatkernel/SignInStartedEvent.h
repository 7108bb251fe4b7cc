#pragma once
// The session's first event of a sign-in attempt.
#include <wx/event.h>

#include "JabberEvent.h"

/// A sign-in attempt has started; the server has not answered yet. Queued
/// through the event centre: its handlers run after the call that started
/// the attempt returned. What the signed-in client needs first can get
/// ready while the user waits.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SIGNIN_STARTED, JabberEvent);
