/*
 * Reads a hit-list reply into a bean and posts it as one event. The reply's action chooses both
 * the reader and the event type, and the bean is posted only when both its fields are filled.
 * ParseIQ returns null in every case, so the event is the one way the result gets out.
 */
#include "IQHistListProvider.h"

#include "CorlanEventTypes.h"
#include "CorlanPackets.h"
#include "HitListPeerBean.h"
#include "PluginEvents.h"
#include "PluginReply.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQHistListProvider, IQProvider);

using plugincommon::IsNamed;

namespace {

/// getip: each `peer` lends its `name` and `ip`; the first complete pair counts.
void ReadAddress(const wxXml2Node& x, HitListPeerBean& bean) {
    for (wxXml2Node c = x.GetChildren(); c; c = c.GetNext()) {
        if (!IsNamed(c, "peer")) continue;
        for (wxXml2Node p = c.GetChildren(); p; p = p.GetNext()) {
            if (IsNamed(p, "name")) bean.SetPeerName(p.GetNodeContent());
            else if (IsNamed(p, "ip")) bean.SetPeerIp(p.GetNodeContent());
        }
        // Tested after the whole peer is read, so `name` and `ip` may come in either order.
        if (bean.IsOK()) return;
    }
}

/// add_success / add_fail: the peer's `name` and the server's `reason`
/// (kept in the IP field); the walk stops once both are known.
void ReadAddAnswer(const wxXml2Node& x, HitListPeerBean& bean) {
    for (wxXml2Node c = x.GetChildren(); c; c = c.GetNext()) {
        if (IsNamed(c, "peer")) {
            for (wxXml2Node p = c.GetChildren(); p; p = p.GetNext())
                if (IsNamed(p, "name")) bean.SetPeerName(p.GetNodeContent());
        } else if (IsNamed(c, "reason")) {
            // With the reason in the IP field, IsOK answers "name and reason known" here; `reason`
            // is a sibling of `peer`, not its child.
            bean.SetPeerIp(c.GetNodeContent());
        }
        if (bean.IsOK()) return;
    }
}

}  // namespace

Packet_Iq* IQHistListProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    const IQHitList copy(*packet);
    const wxXml2Node x = plugincommon::ReplyPayload(copy);
    if (!x) return nullptr;
    const wxString action = x.GetPropVal("action");
    HitListPeerBean bean;
    // Stays wxEVT_NULL for an unknown action, which then posts nothing.
    wxEventType type = wxEVT_NULL;
    if (action.CmpNoCase("getip") == 0) {
        ReadAddress(x, bean);
        type = JabEVT_JABBER_HITLIST_GETIP;
    } else if (action.CmpNoCase("add_success") == 0) {
        ReadAddAnswer(x, bean);
        type = JabEVT_JABBER_HITLIST_ADDSUCCESS;
    } else if (action.CmpNoCase("add_fail") == 0) {
        ReadAddAnswer(x, bean);
        type = JabEVT_JABBER_HITLIST_ADDFAIL;
    }
    // The bean is on this stack, which is enough because the handlers finish before
    // SendPluginEvent returns. An add answer without a reason fails IsOK and posts nothing.
    if (type != wxEVT_NULL && bean.IsOK()) plugincommon::SendPluginEvent(type, wxEmptyString, &bean);
    return nullptr;
}
