#include "RoomLines.h"

#include <string>

#include <wx/datetime.h>

#include "Fnv1a.h"
#include "ChatHelpers.h"
#include "wxXml2.h"

namespace chatkernel {

namespace {

const char* const kStanzaIdNs = "urn:xmpp:sid:0";

std::string RoomLineUtf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

}  // namespace

wxString RoomHistoryRequest(const wxString& lastLineTime) {
    wxDateTime when;
    wxString::const_iterator end;
    if (lastLineTime.empty() || !when.ParseFormat(lastLineTime, "%Y-%m-%d %H:%M:%S", &end) ||
        end != lastLineTime.end())
        return wxString();
    when -= wxTimeSpan::Seconds(kRoomReplayMarginSeconds);
    return wxString::Format("<history since=\"%s\" maxstanzas=\"%d\" maxchars=\"%ld\"/>",
                            when.Format("%Y-%m-%dT%H:%M:%SZ", wxDateTime::UTC), kMaxRoomReplayLines,
                            kMaxRoomReplayChars);
}

uint64_t RoomLineKey(const wxXml2Node& message) {
    const wxString from = message.GetPropVal("from");
    const wxString room = GetJidWithoutResource(from);
    if (room.empty()) return 0;
    for (wxXml2Node c = message.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.GetName() != "stanza-id" || c.GetNamespace() != kStanzaIdNs) continue;
        const wxString id = c.GetPropVal("id");
        if (!id.empty() && c.GetPropVal("by").CmpNoCase(room) == 0)
            return Fnv1a64("room-stanza-id\n" + RoomLineUtf8(room.Lower()) + '\n' + RoomLineUtf8(id));
    }
    const wxString id = message.GetPropVal("id");
    if (id.empty()) return 0;
    wxString body;
    for (wxXml2Node c = message.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == "body") {
            body = c.GetNodeContent();
            break;
        }
    return Fnv1a64("room-line-id\n" + RoomLineUtf8(from) + '\n' + RoomLineUtf8(id) + '\n' + RoomLineUtf8(body));
}

}  // namespace chatkernel
