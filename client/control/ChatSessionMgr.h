#pragma once
// The one way other programs, the host and the server's remote start open,
// fill, close and arrange chat rooms.
#include <mutex>

#include <wx/event.h>
#include <wx/string.h>

class DaxChatRoom;
class JabberEvent;
struct ChatRoomPeople;

/// The select-user dialog over everything else; `single`: one may be picked.
/// False when it did not end with OK; otherwise `people` holds the choice.
bool PickPeople(ChatRoomPeople* people, int mode, bool single);
/// A new multi-user room ("mucroom_" and a new conference id) with the
/// users, departments and groups of `people` invited; null on failure.
DaxChatRoom* CreateMultiUserRoom(const ChatRoomPeople& people, const wxString& roomInfo);

/// Kinds of room the facade opens.
enum ROOMTYPE { ROOMTYPE_SINGLE = 1, ROOMTYPE_GROUP = 3, ROOMTYPE_TYPE5 = 6 };

/// Where `CreateUserChatRoomWithSelectUserDlg` takes its people from and what
/// it does besides (see the operation).
enum ChatRequestKind {
    CHATREQ_PORTAL = 0,       ///< the picker
    CHATREQ_REMOTE_START = 1, ///< the picker; several people need a room description
    CHATREQ_SIMPLE = 2,       ///< the picker; the text goes into the room
    CHATREQ_RECEIVERS = 3,    ///< the receiver XML; the text goes into the room
};

/// Chat rooms for automation, exported host functions and remote starts.
/// Everything runs on the GUI thread; the instance lives to the process end.
class ChatSessionMgr : public wxEvtHandler {
public:
    static ChatSessionMgr* GetInstance();
    ~ChatSessionMgr() override;

    /// Type 1: the single chat with `name`; type 3: the group room `name`.
    /// 1 when a room was shown, 0 otherwise.
    long OpenChat(const wxString& name, ROOMTYPE type);
    /// Sends `body` as a chat message to `user` (to `room` when named); kept
    /// until the server has it, or said in its chat not to be delivered.
    /// Always 0.
    long SendMessageW(const wxString& room, const wxString& user, const wxString& body, ROOMTYPE type);
    /// Closes the room `room`, or every room for exactly "all"; 0 when not found.
    int CloseChat(const wxString& room);
    int MinizeChat(const wxString& room, bool iconize);
    int MaxizeChat(const wxString& room);
    /// Moves or sizes a room's window within the display; 0 when not found.
    int MoveChat(const wxString& room, int x, int y);
    int SizeChat(const wxString& room, int width, int height);
    /// Opens a room for the people named by `receivers` (kind 3) or picked in
    /// the select-user dialog (other kinds). -1: nobody; E_INVALIDARG: bad
    /// receivers or room description; 0 otherwise (also when cancelled).
    long CreateUserChatRoomWithSelectUserDlg(const wxString& receivers, int kind, const wxString& text,
                                             bool editable);

    /// The server asked to open a room; the event's text is the room description.
    void OnCreateUserChatRoom(JabberEvent& event);

    static ChatSessionMgr* m_hInstance;
    static std::mutex m_mutex;

private:
    /// Records an own line sent to `to` (a person), as the chat window does;
    /// logs when it is not kept.
    static void RecordSent(const wxString& to, const wxString& body);
    ChatSessionMgr();
    /// A room found by id that still has a live window, or null.
    DaxChatRoom* FindLiveRoom(const wxString& room) const;
};
