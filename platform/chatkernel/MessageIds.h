#pragma once
// Ids for the message stanzas the client sends.
#include <cstddef>

#include <wx/string.h>

namespace chatkernel {

/// A new id for a message stanza: a random prefix drawn once per process and
/// a counter, so no two stanzas of this client or of another run share one.
/// A receiver knows a line the server hands over again (after a crash, from
/// its offline store) by its sender and this id.
wxString NewMessageId();
/// The most characters such an id has ("m", 16 hex digits, "-", 20 digits).
constexpr size_t kMaxMessageIdChars = 38;

}  // namespace chatkernel
