#pragma once
// Stanza sizes as they travel: what the user's server takes, what a line we
// send takes, and what a received stanza took on its way.
#include <cstddef>
#include <string>

#include <wx/string.h>

namespace chatkernel {

/// The largest stanza the server takes when nothing else is known: prosody's
/// default stanza limit (c2s_stanza_size_limit), in bytes.
constexpr size_t kDefaultStanzaLimit = 256 * 1024;
/// What the server may add to a stanza it hands on (the sender's full
/// address, its stanza id, a delay stamp, addressing): room beyond its limit.
constexpr size_t kServerAddedBytes = 16 * 1024;

/// The largest stanza the user's server takes, in bytes as they travel
/// (setting server/StanzaLimit, else kDefaultStanzaLimit); within 4 KiB and
/// the stream's own 4 MiB per element.
size_t StanzaLimit();

/// The fewest bytes `xml` (a stanza as the XML library wrote it again, its
/// characters escaped anew) can have taken on the wire: each character in
/// UTF-8, each entity or character reference as the one character it names.
/// The library writes "'" out again as "&apos;": measured on `xml` itself, a
/// line of apostrophes within the server's limit would seem six times longer.
size_t ArrivedBytes(const wxString& xml);

/// The bytes of a stanza we send, as it travels.
inline size_t SentBytes(const std::string& utf8) { return utf8.size(); }

/// The message `xml` (as received) took `bytes`, beyond what the server could
/// have handed on: logged, and its sender told that the line was not taken
/// (an error with the reason), unless it is an error itself or a room's line
/// (a room may take an occupant's error for a gone occupant).
void RefuseOversizedMessage(const wxString& xml, size_t bytes);

}  // namespace chatkernel
