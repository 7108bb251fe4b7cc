#pragma once
// The tip of a peer's invitation into a group chat.
#include "qTipFrmBase.h"

/// Names the inviting peer, the room and the reason, and offers to join;
/// registered under the room's key, so the room's window closes it once shown.
class RoomInviteDlg : public qTipFrmBase {
public:
    RoomInviteDlg(const wxString& roomKey, const wxString& inviter, const wxString& reason);
    /// How long the tip waits for an answer; unanswered, the invitation goes
    /// to the held requests (as a call's tip does after its own time).
    static constexpr int kWaitMs = 60000;
    ~RoomInviteDlg() override;
    const wxString& GetRoomKey() const { return m_roomKey; }
    const wxString& GetInviter() const { return m_inviter; }
    /// Enters the group chat and shows its window.
    void Join();
    /// Enters the group chat `roomKey` and shows its window, its tip (if
    /// still shown) closing: what Join does, without the tip.
    static void JoinRoom(const wxString& roomKey);

private:
    wxString m_roomKey;
    wxString m_inviter;
};
