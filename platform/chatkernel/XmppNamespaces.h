#pragma once
// Namespaces of the XMPP extensions by which the session learns what its
// server and rooms keep: their features, their archives and their ids.
namespace chatkernel::xmppns {

inline constexpr const char* kDiscoInfo = "http://jabber.org/protocol/disco#info";
/// Message archives (XEP-0313): an archive stamps every line it keeps.
inline constexpr const char* kArchive = "urn:xmpp:mam:2";
/// Unique and stable stanza ids (XEP-0359).
inline constexpr const char* kStanzaId = "urn:xmpp:sid:0";
/// Delayed delivery (XEP-0203): when, and by whom, a stanza was kept.
inline constexpr const char* kDelay = "urn:xmpp:delay";
/// The stream's own namespace, which a received stanza's children are in.
inline constexpr const char* kClient = "jabber:client";

}  // namespace chatkernel::xmppns
