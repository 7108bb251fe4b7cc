/*
 * Opens, fills, arranges and closes chat rooms on request, through the rooms MessageManager keeps.
 * The window operations look a room up by id and answer 0 when it has no live window. Opening for
 * several people gathers them first, from receiver XML or the picker, then chooses the kind of
 * room from what was gathered. Remote starts arrive as events from DaxJabberEventCenter and take
 * the same path. Sending needs no open room: it goes through DaxJabberJob, and lines to a person
 * are then recorded here.
 */
#include "ChatSessionMgr.h"

#include <algorithm>

#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "ChatHelpers.h"
#include "ChatRoomPeople.h"
#include "CoreLog.h"
#include "DaxChatRoom.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxSelectUser.h"
#include "HResult.h"
#include "JabberEvent.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "OstrelEventTypes.h"

ChatSessionMgr* ChatSessionMgr::m_hInstance = nullptr;
std::mutex ChatSessionMgr::m_mutex;

namespace {
constexpr int kSelectUserMode = 14;
constexpr wxWindowID kSelectUserId = 10018;

wxSize DisplaySize() {
    // Index 0 is the first display, so rooms are placed and sized against that one even when their
    // window is on another. The "u" matters: a plain 0 could also be taken for a null window
    // pointer.
    return wxDisplay(0u).GetGeometry().GetSize();
}
}  // namespace

bool PickPeople(ChatRoomPeople* people, int mode, bool single) {
    DaxSelectUser dialog(nullptr, mode, !single, _("Select User:"), kSelectUserId, _("Usrer:"),
                         wxDefaultPosition, wxSize(450, 330), wxDEFAULT_DIALOG_STYLE);
    dialog.Restore();
    dialog.SetWindowStyleFlag(dialog.GetWindowStyleFlag() | wxSTAY_ON_TOP);
    if (dialog.ShowModal() != wxID_OK) return false;
    // The lists are replaced, and only after OK, so a cancelled dialog leaves the caller's people
    // untouched.
    people->departs = dialog.GetSelectedDeparts();
    people->users = dialog.GetSelectedUsers();
    people->groups = dialog.GetSelectedGroups();
    return true;
}

DaxChatRoom* CreateMultiUserRoom(const ChatRoomPeople& people, const wxString& roomInfo) {
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateMultiUserChatRoom("mucroom_" + GetNewConfJid(wxEmptyString, true));
    if (!room) return nullptr;
    if (!roomInfo.empty()) room->ChangeRoomInfo(roomInfo);
    room->AddUser2ChatRoom(people.users);
    room->AddDepart2ChatRoom(people.departs);
    room->AddGroup2ChatRoom(people.groups);
    return room;
}

ChatSessionMgr* ChatSessionMgr::GetInstance() {
    // A function-local static is created once even when threads race to it.
    static ChatSessionMgr* instance = [] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hInstance = new ChatSessionMgr();  // lives to the process end by design
        return m_hInstance;
    }();
    return instance;
}

ChatSessionMgr::ChatSessionMgr() {
    // Bind connects the handler to the event type, and Register asks the event center to deliver
    // that type to this object. Both must name the same type.
    Bind(talEVT_OSTREL_RYM_REMOTESTART, &ChatSessionMgr::OnCreateUserChatRoom, this);
    DaxJabberEventCenter::GetInstance()->Register(this, talEVT_OSTREL_RYM_REMOTESTART, "ChatSessionMgr",
                                                  "talEVT_OSTREL_RYM_REMOTESTART");
}

ChatSessionMgr::~ChatSessionMgr() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, talEVT_OSTREL_RYM_REMOTESTART);
}

DaxChatRoom* ChatSessionMgr::FindLiveRoom(const wxString& room) const {
    DaxChatRoom* found = MessageManager::GetInstance()->FindChatRoom(room);
    // A room can still be known to the manager when its window handle is no longer valid; such a
    // room counts as not found.
    return found && found->CheckHandle() ? found : nullptr;
}

long ChatSessionMgr::OpenChat(const wxString& name, ROOMTYPE type) {
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = nullptr;
    if (type == ROOMTYPE_SINGLE)
        room = rooms->CreateSingleUserChatRoom(name, wxEmptyString);
    else if (type == ROOMTYPE_GROUP)
        room = rooms->CreateGroupChatRoom(name, true, 0);
    // Reached with null both when creation failed and for a type without a branch, such as
    // ROOMTYPE_TYPE5.
    if (!room) return 0;
    room->ShowRoom();
    return 1;
}

long ChatSessionMgr::SendMessageW(const wxString& room, const wxString& user, const wxString& body, ROOMTYPE) {
    // A room's message goes to the room, any other to the user, as a plain
    // chat message. Nothing to address is no message: the core would send
    // it to the server itself.
    const wxString to = room.empty() ? user : room;
    if (to.empty()) {
        chatkernel::LogWarning("automation message not sent: it names neither a user nor a room");
        return 0;
    }
    if (!DaxJabberJob::GetInstance()->SendJabberMessage(to, body)) {
        chatkernel::LogWarning("automation message to " + to + " not sent");
        return 0;
    }
    // A room's own line comes back from the room and is recorded then; a
    // person's is recorded here, as the chat window records what it sends.
    if (room.empty()) RecordSent(to, body);
    // Handed on: kept until the server has it, sent again after a lost
    // connection, or said in its chat not to be delivered. The facade's send
    // answers 0 all the same, as its callers count on.
    return 0;
}

void ChatSessionMgr::RecordSent(const wxString& to, const wxString& body) {
    ChatLine line;
    line.sender = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    line.senderName = _("Me");
    line.time = wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S");
    line.text = body;
    line.outgoing = true;
    const wxString peer = MessageManager::RoomKey(to, false);
    const int64_t id = MessageManager::GetInstance()->RecordLine(peer, false, line, false);
    // The line is handed to the record store before this check. With history turned off, a line
    // that is not kept is the user's choice and must not be logged as a failure.
    DaxRecordManager* records = DaxRecordManager::Find();
    if (records && !records->GetEnableHistory()) return;  // the user keeps no history
    // Not kept: said in the log here; the main window says why records are not kept.
    auto tell = [peer](bool kept) {
        if (!kept) chatkernel::LogWarning("automation message to " + peer + " was sent but could not be kept in the records");
    };
    // Without a record manager, or with id 0, there is no commit to wait for, so the failure is
    // reported at once.
    if (!records || id == 0)
        tell(false);
    else
        records->AfterCommit(tell);
}

int ChatSessionMgr::CloseChat(const wxString& room) {
    if (room == "all") {
        // Answers 1 even when no room was open.
        MessageManager::GetInstance()->RemoveAll();
        return 1;
    }
    // Uses the plain lookup, not FindLiveRoom, so a room whose window is gone can still be closed.
    DaxChatRoom* found = MessageManager::GetInstance()->FindChatRoom(room);
    if (!found) return 0;
    found->CloseRoom();
    return 1;
}

int ChatSessionMgr::MinizeChat(const wxString& room, bool iconize) {
    DaxChatRoom* found = FindLiveRoom(room);
    if (!found) return 0;
    found->GetTalkFrmProxy().Iconize(iconize);
    return 1;
}

int ChatSessionMgr::MaxizeChat(const wxString& room) {
    DaxChatRoom* found = FindLiveRoom(room);
    if (!found) return 0;
    found->GetTalkFrmProxy().Maximize();
    return 1;
}

int ChatSessionMgr::MoveChat(const wxString& room, int x, int y) {
    DaxChatRoom* found = FindLiveRoom(room);
    if (!found) return 0;
    const wxSize display = DisplaySize();
    // Negative coordinates become 0, and one beyond the display is pulled back to 2 pixels before
    // its edge: on a 1920 pixel wide display, x = 2500 becomes 1918.
    if (x < 0) x = 0;
    if (x > display.GetWidth()) x = display.GetWidth() - 2;
    if (y < 0) y = 0;
    if (y > display.GetHeight()) y = display.GetHeight() - 2;
    found->Move(x, y);
    return 1;
}

int ChatSessionMgr::SizeChat(const wxString& room, int width, int height) {
    DaxChatRoom* found = FindLiveRoom(room);
    if (!found) return 0;
    const wxSize display = DisplaySize();
    // GTK cannot size a window to nothing or less: one pixel at least.
    width = std::max(1, std::min(width, display.GetWidth()));
    // The upper limit is applied first and the lower one last, so the result is at least 1: on a
    // display 1080 high, 5000 becomes 1080 and -3 becomes 1.
    height = std::max(1, std::min(height, display.GetHeight()));
    found->SetSize(width, height);
    return 1;
}

long ChatSessionMgr::CreateUserChatRoomWithSelectUserDlg(const wxString& receivers, int kind, const wxString& text,
                                                         bool editable) {
    ChatRoomPeople people;
    const wxString server = DaxJabberJob::GetInstance()->GetServername();
    // For this kind `receivers` is the list of people. For a remote start it holds the room
    // description instead, and the people come from the picker.
    if (kind == CHATREQ_RECEIVERS) {
        if (!ReadReceivers(receivers, server, &people)) return comlite::E_INVALIDARG;
    } else if (!PickPeople(&people, kSelectUserMode, false)) {
        // Cancelling answers 0, not -1, so the retry loop in OnCreateUserChatRoom ends without
        // asking again.
        return 0;
    }
    if (people.IsEmpty()) return -1;

    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = nullptr;
    // Each test needs the other two lists to be empty: one user together with one department is
    // neither case and gets a multi-user room.
    const bool oneUser = people.users.size() == 1 && people.departs.empty() && people.groups.empty();
    const bool oneGroup = people.groups.size() == 1 && people.users.empty() && people.departs.empty();
    if (oneGroup) {
        room = rooms->CreateGroupChatRoom("group_" + people.groups[0] + "@conference." + server, true, 0);
    } else if (kind == CHATREQ_REMOTE_START) {
        if (!IsOstrelRoomInfo(receivers)) return comlite::E_INVALIDARG;
        room = CreateMultiUserRoom(people, receivers);
    } else if (oneUser) {
        room = rooms->CreateSingleUserChatRoom(people.users[0], wxEmptyString);
    } else {
        room = CreateMultiUserRoom(people, wxEmptyString);
    }
    if (!room) return 0;
    room->ShowRoom();

    // The other two kinds ignore `text` and `editable` and leave the room as ShowRoom presented
    // it.
    if (kind == CHATREQ_SIMPLE || kind == CHATREQ_RECEIVERS) {
        room->AppendWriteMessage(text, true);
        room->DisEditableRoom(!editable);
        room->Restore();
        room->Show();
        room->Raise();
    }
    return 0;
}

void ChatSessionMgr::OnCreateUserChatRoom(JabberEvent& event) {
    static bool running = false;  // one remote start at a time, process-wide
    // The picker and the message box are modal and keep dispatching events, so another remote
    // start can arrive while this one is open. It is dropped, not queued.
    if (running) return;
    running = true;
    const wxString description = event.GetString();
    // Only -1, an OK with nobody chosen, leads to the question. OK there gives up, and Cancel
    // opens the picker again. Every other result, including a bad room description, ends the loop
    // silently.
    while (CreateUserChatRoomWithSelectUserDlg(description, CHATREQ_REMOTE_START, wxEmptyString, true) == -1) {
        if (wxMessageBox(_("No users selected, Close?"), _("M/7"), wxOK | wxCANCEL) == wxOK) break;
    }
    running = false;
}
