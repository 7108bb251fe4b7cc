#pragma once
// The chat windows of the client, one per conversation.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <wx/string.h>

class DaxChatRoom;
class JabberMucRoomEvent;
class Dax_xml_StreamInitiation;
class FileOfferBar;
class wxFrame;
class wxWindow;
class MessageBean;
class ChatPictureRelay;
class ArrivalAnnouncer;
class DeliveryErrors;
class RoomCatchUp;
class RoomOccupants;
struct ChatLine;

/// Finds, creates and shows the chat windows; incoming messages land in
/// theirs, broadcasts and system notices in their own windows. Every line
/// shown or sent goes to the message records.
class MessageManager {
public:
    /// Sends a room's text; the IM core's session by default.
    using Sender = std::function<bool(const wxString& roomId, bool multiUser, const wxString& text)>;
    /// Sends a stanza of the rooms (group-chat presence, invitations); the session by default.
    using StanzaSender = std::function<bool(const wxString& xml)>;

    static MessageManager* GetInstance();
    /// The manager when it exists (never makes one).
    static MessageManager* Find();
    static void Release();

    /// Shows an incoming message by its type: chats in their sender's room,
    /// group-chat lines in their room, broadcasts in a MsgRecvFrame, system
    /// notices in a SysMsgRecDlg. A window that stays hidden flashes the tray
    /// and shows a toaster. False for a message without sender or text.
    bool DoMessage(MessageBean& message);

    DaxChatRoom* FindChatRoom(const wxString& roomId) const;
    /// The one-to-one window of `jid` (resource ignored), or null.
    DaxChatRoom* FindSingleRoom(const wxString& jid) const;
    /// The group chat a secretary query built for the key
    /// "mucroom_secretary_<first>_<second>_<own>_", or null.
    DaxChatRoom* FindSingleRoomBySecretary(const wxString& key) const;
    DaxChatRoom* CreateSingleUserChatRoom(const wxString& jid, const wxString& title = wxEmptyString);
    DaxChatRoom* CreateMultiUserChatRoom(const wxString& roomId, const wxString& title = wxEmptyString);
    /// The room of a group's conference JID (see TryParseGroupConfJid); `join`
    /// enters it at once, `kind` is the group's kind (informative).
    DaxChatRoom* CreateGroupChatRoom(const wxString& jid, bool join, int kind);
    /// The chat of a lecture session (`kind` 2) or expert consultation.
    DaxChatRoom* CreateExpertChatRoom(const wxString& sessionId, int kind);
    /// Shows the window and brings it forward; nothing for null.
    void ShowRoom(DaxChatRoom* room);
    /// Shows the conversation `key` (a flash kind): a one-to-one chat that
    /// waited without a window gets one, holding its unread lines. Its room, or null.
    DaxChatRoom* OpenConversation(const wxString& key, int kind);
    /// Hidden windows made for arriving one-to-one chats; the lines of further
    /// conversations wait in the records until the user opens them, so a
    /// flood from many colleagues makes no window at all.
    static constexpr size_t kMaxPreparedRooms = 8;
    /// Broadcast and system-notice windows open at once, shown or waiting.
    static constexpr size_t kMaxNoticeWindows = 8;
    /// Opens windows, hidden and flashing, for the oldest unread broadcasts and
    /// system notices that no window shows, while there is room: at sign-in
    /// and as notice windows close, so that every one is shown in turn. The
    /// number opened.
    size_t OpenWaitingNotices();
    /// OpenWaitingNotices once the GUI thread's queued work is done (a notice window closed).
    void QueueWaitingNotices();
    /// Chats in which file offers wait at once (each up to FileOfferList::kMaxPending).
    static constexpr size_t kMaxChatsWithOffers = 8;
    /// Whether another hidden window may be made for a conversation nobody opened.
    bool MayPrepareRoom() const { return CountHiddenRooms() < kMaxPreparedRooms; }
    /// The subject chat room's window (made hidden on first use).
    wxFrame* GetSubjectTalkFrameEx();

    /// A room of the room list changed: an open window of it takes the room's
    /// new name (a removal, text "1", leaves the window as it is).
    void OnMucDisp(JabberMucRoomEvent& event);

    /// A file offer: shown with Accept and Decline in the sender's chat
    /// window (made and shown when needed); a repeated offer of the same
    /// stream keeps its one bar.
    FileOfferBar* DoFileComing(const Dax_xml_StreamInitiation& offer);
    /// A file offer kept in the records from an earlier run (a quit or a
    /// crash left it unanswered), opened again: a link comes back as a row
    /// with Accept and Decline, its record the same; a stream offer ended
    /// with that run, so its chat says so and its sender is asked to offer
    /// it again. False when nothing opened.
    bool ReopenFileOffer(const Dax_xml_StreamInitiation& offer);
    /// A transfer ended: the transfers hear it.
    void DoFileComplete(const wxString& text);

    /// Pastes the clipboard's picture (a screen capture) into the input box
    /// of the active chat window, as "Insert Picture" does, so it leaves
    /// with the next send. Nothing without an open chat window or a picture.
    /// False when nothing was pasted.
    bool PasteCutScreen();
    /// The chat window last activated that is still open and shown, or null.
    DaxChatRoom* GetActiveRoom() const;

    /// The client quits: from now on incoming lines, notices and requests go
    /// to the records as unread, and nothing is shown, announced or made for
    /// them. The senders of the file offers left waiting, and of those still
    /// coming, are told they were not taken.
    void StoreOnly();
    bool IsStoreOnly() const { return m_storeOnly; }
    /// Closes every chat window (the client quits).
    void DeleteAllPages();
    /// Closes every window and forgets the state of the signed-in user.
    void RemoveAll();
    /// A new broadcast window, not yet shown.
    wxFrame* CreateBroadcastRoom(wxWindow* parent);
    /// `mode` 0: a new timed broadcast; 1: the list of the waiting timed broadcasts.
    wxFrame* CreateTimerBroadcastRoom(wxWindow* parent, int mode);
    /// Closes the dialog of received broadcasts; none is open in this layer.
    void CloseBroadcastRecDlg() {}

    bool SendToRoom(const wxString& roomId, bool multiUser, const wxString& text);
    /// Sends a line with an extension element of ours (rich text); the
    /// session by default.
    using RichSender = std::function<bool(const wxString& roomId, bool multiUser, const wxString& text,
                                          const wxString& extension)>;
    bool SendToRoom(const wxString& roomId, bool multiUser, const wxString& text, const wxString& extension);
    /// The bytes the line `text` (with `extension`) takes on its way to
    /// `roomId`, escapes and the longest id included: what the server's
    /// stanza limit is held against.
    static size_t LineBytes(const wxString& roomId, bool multiUser, const wxString& text, const wxString& extension);
    /// The id of the line the last SendToRoom sent (its look changes once
    /// the server has it); empty when the sender names none.
    const wxString& LastLineId() const { return m_lastLineId; }
    /// The server has the line `id`: its chat shows it as sent.
    void NoteLineDelivered(const wxString& id);
    void SetRichSender(RichSender sender) { m_richSender = std::move(sender); }
    void SetSender(Sender sender) { m_sender = std::move(sender); }
    void SetStanzaSender(StanzaSender sender) { m_stanzaSender = std::move(sender); }
    /// Enters (`join`) or leaves a group chat under the own nick.
    bool JoinRoom(const wxString& roomKey, bool join);
    /// Signed in (again): every room open here, and every room the user was
    /// in when the client last ended, is entered again with what was written
    /// meanwhile.
    void RejoinRooms();
    /// The connection is gone: the open rooms say the user is outside them.
    void RoomsLeft();
    /// Sends a direct invitation to the group chat `roomKey`.
    bool Invite(const wxString& roomKey, const wxString& jid);
    /// The own nick in group chats: the user part of the own JID.
    wxString GetOwnNick() const;
    /// The nick the user holds in the group chat `roomKey`: another one when
    /// the room refused the own (GetOwnNick otherwise).
    wxString GetNickIn(const wxString& roomKey) const;
    /// Stores a shown or sent line in the message records; its record id, or 0.
    int64_t RecordLine(const DaxChatRoom& room, const ChatLine& line, bool unread);
    /// The same for a conversation without a window.
    int64_t RecordLine(const wxString& roomId, bool multiUser, const ChatLine& line, bool unread);

    /// The key of a conversation: a bare JID, or a group chat's address.
    static wxString RoomKey(const wxString& roomId, bool multiUser);
    void ForgetRoom(DaxChatRoom* room);
    /// Lists a room under its (new) key.
    void AdoptRoom(DaxChatRoom* room);
    size_t GetRoomCount() const { return m_rooms.size(); }
    /// Lines of ours returned as errors in the chat `roomId` while its window stood.
    size_t CountReturnedLines(const wxString& roomId) const;

    ~MessageManager();

private:
    MessageManager();
    DaxChatRoom* CreateRoom(const wxString& roomId, const wxString& title, bool multiUser);
    bool DoChat(MessageBean& message);
    bool DoNotice(MessageBean& message);
    /// A peer's group-chat invitation: a tip that offers to join.
    bool DoInvitation(MessageBean& message);
    /// A line of ours came back as an error: a notice in the chat it was written in.
    bool DoDeliveryError(MessageBean& message);
    /// Flashes the tray for a hidden window and shows a toaster that opens it.
    void Announce(const wxString& key, int kind, const wxString& who, const wxString& text);
    size_t CountHiddenRooms() const;
    /// A room's line was stored: how far the room is stored follows it.
    /// Moves the room's marks past a line, when `record` (its record id, 0 when the store refused it) is
    /// stored; else its delivery `key` (0: none) is forgotten, so that it is taken when it comes again.
    void NoteRoomLineStored(const DaxChatRoom& room, const MessageBean& message, int64_t record, uint64_t key);
    /// The chats in which file offers wait.
    size_t CountChatsWithOffers() const;

    std::map<wxString, DaxChatRoom*> m_rooms;  // windows owned by wx
    DaxChatRoom* m_activeRoom = nullptr;       // one of m_rooms, or null
    bool m_storeOnly = false;
    bool m_noticesOverflowTold = false;  // the log said the notice windows are full
    bool m_waitingNoticesQueued = false;
    Sender m_sender;
    RichSender m_richSender;
    wxString m_lastLineId;  // see LastLineId
    std::unique_ptr<ChatPictureRelay> m_pictureRelay;  // peers' picture requests and chunks
    StanzaSender m_stanzaSender;
    std::unique_ptr<ArrivalAnnouncer> m_arrivals;  // chat lines for conversations not on screen
    std::unique_ptr<DeliveryErrors> m_deliveryErrors;  // returned lines, counted per chat
    std::unique_ptr<RoomCatchUp> m_catchUp;  // rooms entered and caught up
    std::unique_ptr<RoomOccupants> m_occupants;  // who holds each nick, where the rooms say
    std::set<wxString> m_roomsLeftUnsaid;  // rooms told the connection was lost, not yet back
};
