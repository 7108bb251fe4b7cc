/*
 * Turns presences of room occupants into notices sent through the event center. Both entry points
 * accept only senders on the conference domain, then parse the XML and read the children of its
 * muc#user element; a departure may instead carry the error of a refused join. A refusal or a
 * destroyed room gives one notice, a kick or quit two: the departure first, then the occupant
 * marked as gone. The notice objects live on the caller's stack, so a handler must copy whatever
 * it keeps.
 */
#include "RoomDepartures.h"

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "MessageConfig.h"
#include "PanelEventTypes.h"
#include "RoomNoticePackets.h"
#include "wxXml2.h"

namespace chatkernel {

namespace {
const char* const kMucUserNs = "http://jabber.org/protocol/muc#user";
const char* const kKickedStatus = "307";
const char* const kSelfStatus = "110";
const char* const kStanzasNs = "urn:ietf:params:xml:ns:xmpp-stanzas";

/// The data stays the sender's: valid while the handlers run, taken back after.
void SendRoomNotice(wxEventType type, wxClientData& data) {
    wxCommandEvent event(type, 0);
    event.SetClientObject(&data);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    event.SetClientObject(nullptr);
}

// The room needs a name before the "@", so the service's own address does not pass. While no
// conference domain is known every room is refused. Domains are compared without regard to case.
bool FromRoomService(const wxString& room) {
    const wxString service = GetConferenceDomain();
    return !ParseName(room).empty() && !service.empty() && ParseServer(room).IsSameAs(service, false);
}

/// A room's refusal of a join (`error` the presence's error element).
wxEventType DispatchRoomJoinRefusal(const wxString& occupant, const wxXml2Node& error) {
    wxString condition, text;
    // Elements of other namespaces are skipped, and the first one that is not "text" names the
    // condition. The text is cut to 500 characters.
    for (wxXml2Node c = error.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.GetNamespace() != kStanzasNs) continue;
        if (c.GetName() == "text")
            text = c.GetNodeContent().Left(500);
        else if (condition.empty())
            condition = c.GetName();
    }
    if (condition.empty()) condition = "undefined-condition";
    MucRoomJoinRefusal refusal(occupant, condition, text);
    SendRoomNotice(cltEVT_MUCROOM_JOINREFUSED, refusal);
    return cltEVT_MUCROOM_JOINREFUSED;
}
}  // namespace

wxEventType DispatchRoomDeparture(const wxString& occupant, const wxString& x) {
    const wxString room = GetJidWithoutResource(occupant);
    const wxString nick = ParseResource(occupant);
    if (!FromRoomService(room)) {
        LogWarning("room presence from " + occupant + " dropped: not the room service");
        return wxEVT_NULL;
    }
    wxXml2Document doc;
    if (!doc.LoadFromString(x)) return wxEVT_NULL;
    const wxXml2Node root = doc.GetRoot();
    // Tested before the namespace check below, which an error element would not pass.
    if (root && root.GetName() == "error") return DispatchRoomJoinRefusal(occupant, root);
    if (!root || root.GetName() != "x" || root.GetNamespace() != kMucUserNs) return wxEVT_NULL;

    wxString realJid;
    bool destroyed = false, kicked = false, self = false;
    // All children are read before anything is decided, so the order of item, status and destroy
    // does not matter.
    for (wxXml2Node c = root.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.GetName() == "destroy") destroyed = true;
        else if (c.GetName() == "status" && c.GetPropVal("code") == kKickedStatus) kicked = true;
        else if (c.GetName() == "status" && c.GetPropVal("code") == kSelfStatus) self = true;
        else if (c.GetName() == "item") realJid = GetJidWithoutResource(c.GetPropVal("jid"));
    }
    // Takes precedence over a kick or quit, and sends no occupant notice.
    if (destroyed) {
        MucRoomUserDismiss dismiss(room, occupant);
        SendRoomNotice(cltEVT_MUCROOM_USERDISMISS, dismiss);
        return cltEVT_MUCROOM_USERDISMISS;
    }
    // Status 110 marks the user's own presence. This must come before the nick is tried, or the
    // own departure would be reported under an address made from the nick.
    if (realJid.empty() && self) realJid = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    if (realJid.empty() && !kicked) {
        // Who left, as far as a departure needs it; a nick proves no one's address.
        if (nick.empty()) return wxEVT_NULL;
        // Nick "desk7" with the own server "home" gives "desk7@home".
        realJid = nick + "@" + ParseServer(DaxJabberJob::GetInstance()->GetMyJid());
    }
    // A kick names only an address the room gave (its records go with it): without one, no one.
    wxArrayString users;
    if (!realJid.empty()) users.Add(realJid);
    MucRoomUserQuit quit(room, users, occupant);
    const wxEventType type = kicked ? cltEVT_MUCROOM_USERKICK : cltEVT_MUCROOM_USERQUIT;
    SendRoomNotice(type, quit);
    // The real address stays empty here; false says that the occupant is no longer present.
    MucRoomOccupant gone(occupant, wxString(), false);
    SendRoomNotice(cltEVT_MUCROOM_OCCUPANT, gone);
    return type;
}

void DispatchRoomOccupant(const wxString& occupant, const wxString& x) {
    const wxString room = GetJidWithoutResource(occupant);
    // A presence without a nick comes from the room itself and stands for no occupant.
    if (!FromRoomService(room) || ParseResource(occupant).empty()) return;
    wxXml2Document doc;
    if (!doc.LoadFromString(x)) return;
    const wxXml2Node root = doc.GetRoot();
    if (!root || root.GetName() != "x" || root.GetNamespace() != kMucUserNs) return;
    wxString realJid;
    for (wxXml2Node c = root.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == "item") realJid = GetJidWithoutResource(c.GetPropVal("jid")).Lower();
    // The address is empty where the room hides it; the notice is sent all the same.
    MucRoomOccupant present(occupant, realJid, true);
    SendRoomNotice(cltEVT_MUCROOM_OCCUPANT, present);
}

}  // namespace chatkernel
