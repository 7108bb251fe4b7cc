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

/// The data stays the sender's: valid while the handlers run, taken back after.
void SendRoomNotice(wxEventType type, wxClientData& data) {
    wxCommandEvent event(type, 0);
    event.SetClientObject(&data);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    event.SetClientObject(nullptr);
}

bool FromRoomService(const wxString& room) {
    const wxString service = GetConferenceDomain();
    return !ParseName(room).empty() && !service.empty() && ParseServer(room).IsSameAs(service, false);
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
    if (!root || root.GetName() != "x" || root.GetNamespace() != kMucUserNs) return wxEVT_NULL;

    wxString realJid;
    bool destroyed = false, kicked = false;
    for (wxXml2Node c = root.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.GetName() == "destroy") destroyed = true;
        else if (c.GetName() == "status" && c.GetPropVal("code") == kKickedStatus) kicked = true;
        else if (c.GetName() == "item") realJid = GetJidWithoutResource(c.GetPropVal("jid"));
    }
    if (destroyed) {
        MucRoomUserDismiss dismiss(room, occupant);
        SendRoomNotice(cltEVT_MUCROOM_USERDISMISS, dismiss);
        return cltEVT_MUCROOM_USERDISMISS;
    }
    if (realJid.empty()) {
        if (nick.empty()) return wxEVT_NULL;
        realJid = nick + "@" + ParseServer(DaxJabberJob::GetInstance()->GetMyJid());
    }
    wxArrayString users;
    users.Add(realJid);
    MucRoomUserQuit quit(room, users, occupant);
    const wxEventType type = kicked ? cltEVT_MUCROOM_USERKICK : cltEVT_MUCROOM_USERQUIT;
    SendRoomNotice(type, quit);
    return type;
}

}  // namespace chatkernel
