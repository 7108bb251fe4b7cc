#pragma once
// A message of ours that came back as an error (`<message type=error>`).
#include <wx/string.h>

#include "IncomingMessage.h"

class wxXml2Node;

namespace chatkernel {

/// Most characters of a returned error's reason, and of the returned line's
/// start quoted with it.
constexpr size_t kMaxErrorReasonChars = 200;
constexpr size_t kMaxErrorQuoteChars = 80;

/// The reason of an error stanza as the user reads it: its text, else its
/// condition ("service-unavailable" -> "service unavailable"), cut to
/// kMaxErrorReasonChars; "unknown error" when it names none.
wxString ErrorReason(const wxXml2Node& stanza);

/// Sends a returned message (`root` of type error, from the address it was
/// sent to) as a jabEVT_JABBER_MSG of type MESSAGE_ERROR: sender the address,
/// body the reason, title the start of the returned line when the error
/// carries it, root id the line's id. GUI thread.
MessageOutcome DispatchDeliveryError(const wxXml2Node& root, const wxString& from);

/// Tells, as DispatchDeliveryError does, that the server never took one of
/// the user's lines (`root`, the message as sent): sender its addressee, body
/// `reason`, title the start of its text, root id its id. GUI thread.
MessageOutcome DispatchUndeliveredLine(const wxXml2Node& root, const wxString& reason);

}  // namespace chatkernel
