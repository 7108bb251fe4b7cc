#pragma once
// The chat windows of the client, one per room.
#include <functional>
#include <map>

#include <wx/string.h>

class DaxChatRoom;
class MessageBean;

/// Finds, creates and shows the chat windows; incoming messages land in theirs.
class MessageManager {
public:
    /// Sends a room's text; the IM core's session by default.
    using Sender = std::function<bool(const wxString& roomId, bool multiUser, const wxString& text)>;

    static MessageManager* GetInstance();
    static void Release();

    /// Shows an incoming message in its sender's window, creating it hidden
    /// when missing; false for a message without sender or text.
    bool DoMessage(MessageBean& message);

    DaxChatRoom* FindChatRoom(const wxString& roomId) const;
    /// The one-to-one window of `jid` (resource ignored), or null.
    DaxChatRoom* FindSingleRoom(const wxString& jid) const;
    DaxChatRoom* CreateSingleUserChatRoom(const wxString& jid, const wxString& title = wxEmptyString);
    DaxChatRoom* CreateMultiUserChatRoom(const wxString& roomId, const wxString& title = wxEmptyString);
    /// Shows the window and brings it forward; nothing for null.
    void ShowRoom(DaxChatRoom* room);

    /// Closes every chat window (the client quits).
    void DeleteAllPages();
    /// Closes every window and forgets the state of the signed-in user.
    void RemoveAll();
    /// Closes the dialog of received broadcasts; none is open in this layer.
    void CloseBroadcastRecDlg() {}

    bool SendToRoom(const wxString& roomId, bool multiUser, const wxString& text);
    void SetSender(Sender sender) { m_sender = std::move(sender); }
    void ForgetRoom(DaxChatRoom* room);
    size_t GetRoomCount() const { return m_rooms.size(); }

private:
    MessageManager();
    DaxChatRoom* CreateRoom(const wxString& roomId, const wxString& title, bool multiUser);

    std::map<wxString, DaxChatRoom*> m_rooms;  // windows owned by wx
    Sender m_sender;
};
