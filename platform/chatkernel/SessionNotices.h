#pragma once
// Notices of the session after sign-in: the offline-message count, the
// web-client notice and the unread e-mail count (docs/org-protocol.md).
#include <optional>

#include <wx/string.h>

#include "IQProvider.h"
#include "SessionIdentity.h"

class wxXml2Node;

namespace chatkernel {

namespace ns {
extern const char* const kOffline;
extern const char* const kWebClient;
extern const char* const kMailCount;
}  // namespace ns

/// Asks the server how many offline messages it delivered at sign-in; the
/// answer arrives as jabEVT_JABBER_OFFLINE_NUM (its integer is the count).
void RequestOfflineMessageCount();

/// Handles a session notice carried in a message stanza from the server:
/// a web-client notice (kept in MyWebManager, then jabEVT_JABBER_MYWEBCLIENT)
/// or an unread e-mail count (jabEVT_JABBER_UNREADEMAIL_NUM). Empty when the
/// stanza carries none; Dropped when its sender may not send it. GUI thread.
/// `notice`: the stanza's first child in one of the two namespaces, found
/// with the others' (MessageChildren), or empty.
std::optional<bool> DispatchSessionNotice(const wxXml2Node& root, const wxXml2Node& notice, const SessionIdentity& who);

}  // namespace chatkernel

/// Reads the server's offline-message count.
class IQOfflineCountProvider : public IQProvider {
public:
    IQOfflineCountProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQOfflineCountProvider);
};
