#pragma once
/// Texts of SIP addresses: the peer's user part and safe user parts for URIs.

#include <string>

namespace sipua {

/// The user part of a peer's address text ("Name" <sip:user@host>), by the
/// four rules of the softphone; every length is clamped, impossible input
/// gives an empty text.
std::string ExtractSipUserPart(const std::string& address);

/// Escapes a phone number for the user part of a SIP URI (RFC 3261):
/// characters allowed there stay, other printable ASCII is %-escaped.
/// Answers false (out empty) for empty text, control characters or
/// non-ASCII bytes.
bool EscapeSipUser(const std::string& number, std::string& out);

/// "sip:" + escaped number + "@" + host (+ ":" + port when given); empty
/// when the number or host cannot go into a URI.
std::string MakeSipUri(const std::string& number, const std::string& host, const std::string& port = "");

/// True for a host (name, IPv4, or bracketed IPv6) that may go into a URI.
bool IsValidSipHost(const std::string& host);

} // namespace sipua
