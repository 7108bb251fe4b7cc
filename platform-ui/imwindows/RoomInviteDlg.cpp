/*
 * Shows an invitation as a tip with a Join action and carries out the joining. The tip, its
 * flashing task and the room share one key, so JoinRoom can end all three steps without a tip
 * object at hand.
 */
#include "RoomInviteDlg.h"

#include <wx/intl.h>

#include "DaxChatRoom.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "qTipFrmManager.h"

namespace {
wxString InviteText(const wxString& roomKey, const wxString& inviter, const wxString& reason) {
    wxString text = wxString::Format(_("%s invites you to the group chat %s"), inviter, roomKey);
    if (!reason.empty()) text += "\n" + reason;
    return text;
}
}  // namespace

RoomInviteDlg::RoomInviteDlg(const wxString& roomKey, const wxString& inviter, const wxString& reason)
    : qTipFrmBase(_("Group chat"), InviteText(roomKey, inviter, reason), kWaitMs, roomKey),
      m_roomKey(roomKey),
      m_inviter(inviter) {
    AddAction(_("Join"), [this] { Join(); });
}

RoomInviteDlg::~RoomInviteDlg() {
    // Joined or closed, the invitation no longer waits.
    DaxTaskBarManager::GetInstance()->StopFlashTask(m_roomKey, TASK_NOTICE_ROOM_INVITE, wxEmptyString);
}

void RoomInviteDlg::Join() {
    // A copy, because JoinRoom still reads the key after UnRegister, which may close this very
    // tip.
    const wxString key = m_roomKey;
    // Asked before JoinRoom, which takes the key out of the manager; a tip not registered there
    // has to destroy itself.
    const bool registered = qTipFrmManager::GetInstance()->Find(key) == this;
    JoinRoom(key);  // closes the tip registered under the room's key
    if (!registered) Destroy();
}

void RoomInviteDlg::JoinRoom(const wxString& roomKey) {
    MessageManager* messages = MessageManager::GetInstance();
    // Without a room no window is shown, but the tip and the flashing still end.
    if (DaxChatRoom* room = messages->CreateMultiUserChatRoom(roomKey)) messages->ShowRoom(room);
    qTipFrmManager::GetInstance()->UnRegister(roomKey);
    DaxTaskBarManager::GetInstance()->StopFlashTask(roomKey, TASK_NOTICE_ROOM_INVITE, wxEmptyString);
}
