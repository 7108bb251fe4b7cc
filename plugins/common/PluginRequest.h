#pragma once
// Sending a request packet through the IM core.
#include <wx/string.h>

class Packet_Iq;

namespace plugincommon {

/// Whether a request names the signed-in user as from and the server as to.
enum class Addressing { Server, Unaddressed };

/// The common sending steps: sets the root type ("get" for queries, "set"
/// for changes), the addresses when asked, and hands the stanza text to the
/// IM core's raw send. The result of the send is not looked at: a request
/// that cannot go out is not retried, and nothing waits for its reply.
void SendRequest(Packet_Iq& packet, const wxString& type, Addressing addressing = Addressing::Server);

}  // namespace plugincommon
