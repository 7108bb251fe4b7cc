#pragma once
// Small helpers of the IM core: addresses, encodings, file digests, load state.
#include <wx/string.h>

/// Whether two JIDs name the same account (node and domain compared without
/// case; resources ignored).
bool IsEqualJid(const wxString& a, const wxString& b);
/// The JID without its resource part.
wxString GetJidWithoutResource(const wxString& jid);
/// The node (user) part of a JID; empty when it has none.
wxString ParseName(const wxString& jid);
/// The domain part of a JID.
wxString ParseServer(const wxString& jid);
/// The resource part of a JID; empty when it has none.
wxString ParseResource(const wxString& jid);
/// Percent-encodes everything but unreserved characters (RFC 3986), over UTF-8.
wxString UrlEncode(const wxString& text);
/// The MD5 of a file's bytes as 32 lower-case hexadecimal digits; empty when
/// the file cannot be read. Safe from any thread.
wxString GetFileMd5Value(const wxString& path);
/// A random token of the current sign-in for web pages; empty while signed out.
wxString GetTalvixSession();
/// Whether `host` is a literal loopback address (127.0.0.0/8, ::1); names do not count.
bool IsLoopbackAddress(const wxString& host);
/// A server host name or address as settings and servers may give it: 1 to
/// 253 letters, digits, '.', '-', '_' or ':'.
bool IsServerAddressText(const wxString& address);
/// A port number from 1 to 65535, digits only.
bool IsServerPortText(const wxString& port);

/// Whether the client finished loading after sign-in.
bool GetTalLoadCompleted();
void SetTalLoadCompleted(bool completed);

namespace chatkernel {
/// Sets or clears the sign-in token GetTalvixSession answers (the session does this).
void SetSessionToken(const wxString& token);
/// A fresh random token of 32 hexadecimal digits.
wxString MakeRandomToken();
}  // namespace chatkernel
