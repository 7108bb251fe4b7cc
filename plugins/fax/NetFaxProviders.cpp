/*
 * Reads the fax service's replies and passes them on. Action and property replies are copied into
 * a typed packet, filled from the payload and sent out as an event, while a configuration reply
 * goes straight into DaxNetFaxManager without one. Each ParseIQ returns null on every path, so the
 * outcome shows only in the event or the manager. Element order within a payload does not matter,
 * as children are matched by name.
 */
#include "NetFaxProviders.h"

#include <memory>

#include "DaxNetFaxManager.h"
#include "FaxEventTypes.h"
#include "FaxReplyText.h"
#include "IQNetFaxAction.h"
#include "IQNetFaxProperty.h"
#include "PluginEvents.h"
#include "PluginReply.h"

// Registers the providers with wx's run-time class information, so that they can be created by
// class name.
wxIMPLEMENT_DYNAMIC_CLASS(IQNetFaxActionProvider, IQProvider);
wxIMPLEMENT_DYNAMIC_CLASS(IQNetFaxConfigProvider, IQProvider);
wxIMPLEMENT_DYNAMIC_CLASS(IQNetFaxPropertyProvider, IQProvider);

using plugincommon::ForEachChild;
using plugincommon::IsNamed;
using plugincommon::ReplyPayload;
using plugincommon::TextContent;

namespace {

/// One `user` element: nick, number and code; a later child of a name wins.
void AddRecipient(IQNetFaxAction& fax, const wxXml2Node& user) {
    wxString nick, number;
    // Stays -1 when there is no code element; an empty one gives 0 through ResultCode.
    int code = -1;
    ForEachChild(user, [&](const wxXml2Node& c) {
        if (IsNamed(c, "nick"))
            nick = TextContent(c);
        else if (IsNamed(c, "number"))
            number = TextContent(c);
        else if (IsNamed(c, "code"))
            code = netfax::ResultCode(TextContent(c));
    });
    fax.AddRecipient(nick, number, code);
}

}  // namespace

Packet_Iq* IQNetFaxActionProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    auto fax = std::make_unique<IQNetFaxAction>(*packet);
    const wxXml2Node x = ReplyPayload(*fax);
    if (!x) return nullptr;
    const wxString action = x.GetPropVal("action", wxEmptyString);
    const bool all = action.CmpNoCase("getresult") == 0;
    // Any other action is dropped without an event.
    if (!all && action.CmpNoCase("result") != 0) return nullptr;
    ForEachChild(x, [&](const wxXml2Node& c) {
        if (IsNamed(c, "sessionId")) {
            fax->SetSessionId(TextContent(c));
        } else if (IsNamed(c, "filename")) {
            fax->SetFileName(TextContent(c));
        } else if (all && IsNamed(c, "recipients")) {
            // A getresult reply nests its users in recipients, while a result reply has them
            // directly under the payload; users in the other place are ignored.
            ForEachChild(c, [&](const wxXml2Node& u) {
                if (IsNamed(u, "user")) AddRecipient(*fax, u);
            });
        } else if (!all && IsNamed(c, "user")) {
            AddRecipient(*fax, c);
        }
    });
    plugincommon::SendPluginEvent(all ? jabEVT_JABBER_NETFAX_ALLRESULTCOME : jabEVT_JABBER_NETFAX_RESULTCOME,
                                  fax->GetSessionId(), fax.get());
    return nullptr;
}

Packet_Iq* IQNetFaxConfigProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    // An error leaves the last known configuration as it was, unlike a reply without payload,
    // which turns the service off.
    if (packet->GetRootType().CmpNoCase("error") == 0) return nullptr;
    const wxXml2Node x = ReplyPayload(*packet);
    DaxNetFaxManager* manager = DaxNetFaxManager::GetInstance();
    // A reply without a child has no "available" action either: the service is off.
    if (!x || x.GetPropVal("action", wxEmptyString).CmpNoCase("available") != 0) {
        // Only availability changes; the FTP settings and the rights keep their values.
        manager->SetNetFaxConfig(false);
        return nullptr;
    }
    manager->SetNetFaxConfig(true);
    // Starting from the current settings keeps whatever the reply leaves out: one with just ftpurl
    // changes the address and keeps user and password. The lock is not held between this copy and
    // SetFtpSettings, so it relies on no other thread writing the settings meanwhile.
    DaxNetFaxManager::FtpSettings ftp = manager->CopyFtpSettings();
    ForEachChild(x, [&](const wxXml2Node& c) {
        if (IsNamed(c, "ftpurl"))
            ftp.url = TextContent(c);
        else if (IsNamed(c, "username"))
            ftp.user = TextContent(c);
        else if (IsNamed(c, "password"))
            ftp.password = TextContent(c);
        else if (IsNamed(c, "sendright"))
            manager->SetSendRight(netfax::RightValue(TextContent(c)));
        else if (IsNamed(c, "recvright"))
            manager->SetRecvRight(netfax::RightValue(TextContent(c)));
    });
    // Written back in one step, so an upload thread never copies a half-updated login.
    manager->SetFtpSettings(ftp);
    return nullptr;
}

Packet_Iq* IQNetFaxPropertyProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    auto property = std::make_unique<IQNetFaxProperty>(*packet);
    const wxXml2Node x = ReplyPayload(*property);
    if (!x || x.GetPropVal("action", wxEmptyString).CmpNoCase("getsip") != 0) return nullptr;
    property->SetAction(1);
    ForEachChild(x, [&](const wxXml2Node& sip) {
        if (!IsNamed(sip, "sip")) return;
        wxString ip, label;
        ForEachChild(sip, [&](const wxXml2Node& c) {
            if (IsNamed(c, "ip"))
                ip = TextContent(c);
            else if (IsNamed(c, "label"))
                label = TextContent(c);
        });
        // An entry needs both address and label to be listed. The event goes out even when none
        // qualifies, with an empty list.
        if (!ip.empty() && !label.empty()) property->AddProperty(ip, label);
    });
    plugincommon::SendPluginEvent(jabEVT_JABBER_NETFAX_SIPCOME, wxEmptyString, property.get());
    return nullptr;
}
