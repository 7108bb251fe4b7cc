// The main window's room and user notices: rooms dismissed or left leave the
// recent-contact list; the own user's record starts the soft phone.
#include "DAXCframe.h"

#include "ChatHelpers.h"
#include "DaxDataCollect.h"
#include "DaxFrmMain.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecentConnectController.h"
#include "JabberEvent.h"
#include "OrgEventTypes.h"
#include "PanelEventTypes.h"
#include "RoomNoticePackets.h"

namespace {
constexpr int kRecentRoom = 1;

bool IsOwnMultiUserRoom(const wxString& roomId) {
    return roomId.StartsWith("mucroom_");
}

/// The own bare JID is among `users` (exact match, as the room service lists them).
bool ListsMe(const wxArrayString& users) {
    const wxString me = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    return users.Index(me, true) != wxNOT_FOUND;
}
}  // namespace

void DAXCframe::RegisterRoomAndUserNotices() {
    Bind(cltEVT_MUCROOM_USERDISMISS, &DAXCframe::OnMucRoomDismiss, this);
    Bind(cltEVT_MUCROOM_USERQUIT, &DAXCframe::OnMucRoomQuit, this);
    Bind(cltEVT_MUCROOM_USERKICK, &DAXCframe::OnMucRoomKick, this);
    Bind(jabEVT_JABBER_USER_COME, &DAXCframe::OnUserCome, this);
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, cltEVT_MUCROOM_USERDISMISS, "DAXCframe", "cltEVT_MUCROOM_USERDISMISS");
    centre->Register(this, cltEVT_MUCROOM_USERQUIT, "DAXCframe", "cltEVT_MUCROOM_USERQUIT");
    centre->Register(this, cltEVT_MUCROOM_USERKICK, "DAXCframe", "cltEVT_MUCROOM_USERKICK");
    // Heard after the main panel registered: the own record is stored by then.
    centre->Register(this, jabEVT_JABBER_USER_COME, "DAXCframe", "jabEVT_JABBER_USER_COME");
}

void DAXCframe::OnMucRoomDismiss(wxCommandEvent& event) {
    event.Skip();
    const auto* dismiss = dynamic_cast<const MucRoomUserDismiss*>(event.GetClientObject());
    if (dismiss && IsOwnMultiUserRoom(dismiss->GetMucRoomid()))
        DaxRecentConnectController::Get()->DeleteRecent(dismiss->GetMucRoomid(), kRecentRoom);
}

void DAXCframe::OnMucRoomQuit(wxCommandEvent& event) {
    event.Skip();
    const auto* quit = dynamic_cast<const MucRoomUserQuit*>(event.GetClientObject());
    if (quit && IsOwnMultiUserRoom(quit->GetMucRoomid()) && ListsMe(quit->GetMucRoomQuitUsers()))
        DaxRecentConnectController::Get()->DeleteRecent(quit->GetMucRoomid(), kRecentRoom);
}

void DAXCframe::OnMucRoomKick(wxCommandEvent& event) {
    OnMucRoomQuit(event);
}

void DAXCframe::OnUserCome(JabberEvent& event) {
    event.Skip();
    const auto* users = dynamic_cast<const DepartUser*>(event.GetDaxXml());
    if (!users || !m_mainPanel || users->GetJids().size() != 1) return;
    if (IsEqualJid(users->GetJids()[0], GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid())))
        m_mainPanel->LoadSoftPhone();
}
