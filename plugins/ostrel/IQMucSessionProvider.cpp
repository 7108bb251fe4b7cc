/*
 * Sorts incoming `meeting` elements by their action and passes them on as events. An "add" becomes
 * a queued start event that carries the room as XML text; a "getfile" becomes a synchronous event
 * that points at the packet itself. ParseIQ returns null in each case, so results travel by these
 * events alone.
 */
#include "IQMucSessionProvider.h"

#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "OstrelEventTypes.h"
#include "Packet_Iq.h"
#include "PluginReply.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQMucSessionProvider, IQProvider);

using plugincommon::IsNamed;
using plugincommon::TextContent;

namespace ostrel {

wxString RoomText(const wxXml2Node& meeting) {
    wxXml2Document doc;
    wxXml2Node room = doc.Create("roominfo");
    room.AddProperty("domain", "ostrel");
    // Each child keeps its name and text; its attributes are not carried over.
    plugincommon::ForEachChild(meeting, [&](const wxXml2Node& c) { room.AddTextChild(c.GetName(), TextContent(c)); });
    return room.ToString();
}

}  // namespace ostrel

namespace {

/// The text of the first child named `name`, or empty.
wxString ChildText(const wxXml2Node& parent, const wxString& name, bool* present = nullptr) {
    for (wxXml2Node c = parent.GetFirstChildElement(); c; c = c.GetNextElement())
        if (IsNamed(c, name)) {
            if (present) *present = true;
            return TextContent(c);
        }
    if (present) *present = false;
    return wxString();
}

}  // namespace

Packet_Iq* IQMucSessionProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    for (wxXml2Node x = packet->GetNode().GetFirstChildElement(); x; x = x.GetNextElement()) {
        if (!IsNamed(x, "x")) continue;
        const wxXml2Node meeting = x.GetFirstChildElement();
        if (!IsNamed(meeting, "meeting")) continue;
        const wxString action = meeting.GetPropVal("action");
        if (action.CmpNoCase("add") == 0) {
            // Queued: the room opens after this reply is done, with the text only.
            JabberEvent start(talEVT_OSTREL_RYM_REMOTESTART, 0);
            start.SetString(ostrel::RoomText(meeting));
            DaxJabberJob::GetInstance()->SendEvent(start, 1);
            // An "add" or "delete" ends the walk, whereas after a "getfile" it goes on to the next
            // `x`, so one packet can send several show events.
            return nullptr;
        }
        if (action.CmpNoCase("delete") == 0) return nullptr;
        if (action.CmpNoCase("getfile") == 0) {
            bool hasResource = false;
            // Only the presence of `resource` matters: an empty element still makes the event's
            // int 1.
            ChildText(meeting, "resource", &hasResource);
            wxString key = ChildText(meeting, "roomId");
            // The sender stands in when `roomId` is missing or empty; with neither, the key is
            // empty and the event is still sent.
            if (key.empty()) key = ChildText(meeting, "sender");
            // Synchronous: the handlers read the reply while this call lasts.
            JabberEvent show(talEVT_OSTREL_HISTORY_FRAME_SHOW, 0, packet, nullptr);
            show.SetInt(hasResource ? 1 : 0);
            show.SetString(key);
            DaxJabberJob::GetInstance()->SendEvent(show, 0);
        }
    }
    return nullptr;
}
