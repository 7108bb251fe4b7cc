#pragma once
// Event types of the IM core's session, delivered through the event centre.
#include <wx/event.h>

#include "JabberEvent.h"

/// Signed in: resource bound and initial presence sent.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_LOGIN_SUCCESS, JabberEvent);
/// Sent after every jabEVT_JABBER_LOGIN_SUCCESS, once its handlers ran; same string.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_ACTIVELOGIN_SUCCESS, JabberEvent);
/// Sign-in refused; the event's integer is one of LoginErrorCode.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_LOGIN_ERROR, JabberEvent);
/// Connection gone; the event's string is "conflict", "logout", "loginfailed", "serverClosed" or "unkept"
/// (ended because received lines cannot be stored).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_CONNECTION_LOST, JabberEvent);
/// An IQ that no provider took; the event carries the packet (mode 0 only).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_IQ, JabberEvent);
/// One of the user's lines reached the server; the string is its message id.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_LINE_DELIVERED, JabberEvent);
/// The own presence changed; the event's integer is the new PTYPE.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_MYPRESENCE, JabberEvent);
/// The server moves the session to another server of its cluster; the
/// address is in OrgUtil::GetLoadClusterServer (both empty: sign out).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_CLUSTERCOME, JabberEvent);
/// The server asks the user to choose a new password.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_CHECKPASS_COME, JabberEvent);
/// The server took the new password (DaxJabberJob::GetPrivatePassword).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_CHECKPASS_CHANGED, JabberEvent);
/// The server refused the new password; the string is its condition.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_CHECKPASS_FAILED, JabberEvent);

/// Codes of jabEVT_JABBER_LOGIN_ERROR.
enum LoginErrorCode {
    LOGIN_ERROR_AUTH = 401,           ///< wrong account or password (or no common mechanism)
    LOGIN_ERROR_TLS = 602,            ///< the server's certificate did not verify, or no TLS offered
    LOGIN_ERROR_STREAM_REFUSED = 606, ///< the server broke the stream limits the same way at every attempt
    LOGIN_ERROR_CLIENT_TOO_OLD = 621  ///< the server asks for a newer client
};
