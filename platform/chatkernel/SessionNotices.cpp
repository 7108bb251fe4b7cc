/*
 * Turns the server's counts and web-client notices into events for the rest of the client. The
 * offline count is requested by an IQ, and its reply is read by the provider registered for that
 * namespace. The other two arrive inside messages and must pass a sender check first. Both count
 * paths share ReadCount and SendCount, so an unreadable number raises no event.
 */
#include "SessionNotices.h"

#include <climits>

#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "IQProviderManager.h"
#include "JabberEvent.h"
#include "MyWebManager.h"
#include "PanelEventTypes.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQOfflineCountProvider, IQProvider);

namespace chatkernel {

namespace ns {
const char* const kOffline = "urn:talvix:offline";
const char* const kWebClient = "urn:talvix:webclient";
const char* const kMailCount = "urn:talvix:mailcount";
}  // namespace ns

namespace {
class OfflineCountRequest : public Packet_Iq {
public:
    wxString GetChildElementXML() const override {
        return wxString("<offline xmlns=\"") + ns::kOffline + "\" action=\"getcount\"/>";
    }
};

/// A count from the server: a non-negative decimal that fits an int.
bool ReadCount(const wxString& text, int* count) {
    long value = 0;
    // ToLong refuses empty text and trailing characters, so "12x" fails. Where long is wider than
    // int, 2147483648 fails here instead of changing value in the cast. On failure `count` is left
    // untouched.
    if (!text.ToLong(&value) || value < 0 || value > INT_MAX) return false;
    *count = static_cast<int>(value);
    return true;
}

void SendCount(wxEventType type, int count) {
    JabberEvent event(type, 0);
    event.SetInt(count);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
}
}  // namespace

void RequestOfflineMessageCount() {
    IQProviderManager* providers = IQProviderManager::GetInstance();
    // Registered before the request goes out, so that the reply finds its parser; later calls find
    // the provider already there.
    if (!providers->GetProvider(ns::kOffline)) providers->RegisterProvider(ns::kOffline, "IQOfflineCountProvider");
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    OfflineCountRequest request;
    request.SetRootType("get");
    request.SetRootTo(job->GetServername());
    job->StringSend(request.ToXml());
}

// An empty result means the stanza is no session notice, false that it is one but was dropped, for
// its sender or for an unreadable count. A caller must therefore test for a value before reading
// it.
std::optional<bool> DispatchSessionNotice(const wxXml2Node& root, const wxXml2Node& notice, const SessionIdentity& who) {
    if (notice) {
        // This alias stays usable further down, where a local `notice` hides the parameter.
        const wxXml2Node& c = notice;
        const wxString kind = c.GetNamespace();
        if (kind != ns::kWebClient && kind != ns::kMailCount) return std::nullopt;
        if (!IsServerSender(root.GetPropVal("from"), who)) {
            LogWarning("notice <" + c.GetName() + " xmlns='" + kind + "'> dropped: only the server sends it");
            return false;
        }
        if (kind == ns::kMailCount) {
            int count = 0;
            if (!ReadCount(c.GetPropVal("count"), &count)) return false;
            SendCount(jabEVT_JABBER_UNREADEMAIL_NUM, count);
            return true;
        }
        WebClientNotice notice;
        notice.type = c.GetPropVal("type");
        notice.uri = c.GetPropVal("uri");
        notice.afficheType = c.GetPropVal("affichetype");
        notice.heading = c.GetPropVal("heading");
        notice.issuedTime = c.GetPropVal("issued");
        notice.action = c.GetPropVal("action");
        // Stored before the event is sent, so a handler can already read the notice there; the
        // event itself carries only the "open" value.
        MyWebManager::GetInstance()->SetWebClient(notice);
        JabberEvent event(jabEVT_JABBER_MYWEBCLIENT, 0);
        event.SetString(c.GetPropVal("open"));
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
        return true;
    }
    return std::nullopt;
}

}  // namespace chatkernel

// Returns null on each path, since the count leaves as an event and not as a packet.
Packet_Iq* IQOfflineCountProvider::ParseIQ(Packet_Iq* packet) {
    if (packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node answer = packet->GetNode().GetFirstChildElement();
    int count = 0;
    if (!answer || !chatkernel::ReadCount(answer.GetPropVal("count"), &count)) {
        chatkernel::LogWarning("offline-message count without a count");
        return nullptr;
    }
    chatkernel::SendCount(jabEVT_JABBER_OFFLINE_NUM, count);
    return nullptr;
}

bool IQOfflineCountProvider::DoWithIQ(Packet_Iq*) { return true; }
