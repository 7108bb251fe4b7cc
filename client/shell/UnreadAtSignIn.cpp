// The main window after sign-in: conversations that still hold unread
// messages get their (hidden) window and a flashing tray entry; broadcasts
// and notices left unread open one by one, each in a window of its own.
#include "DAXCframe.h"

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "DaxChatRoom.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "HeldRequests.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MsgUnreadManager.h"

namespace {
// Chat types of GetChatFrameType and the frame type that opens nothing.
constexpr int kMultiUserChat = 1;
constexpr int kGroupChat = 2;
constexpr int kFrameNone = 2;
// The most unread lines a prepared window loads; older ones stay unread in
// the records (and in the history window).
constexpr int kPreparedLines = 200;

int FlashKindOfUser(const wxString& jid) {
    switch (GetUserSimpleInfo(GetJidWithoutResource(jid)).GetGender()) {
        case 0: return TASK_FLASH_BOY;
        case 1: return TASK_FLASH_GIRL;
        default: return TASK_FLASH_SINGLECHAT;
    }
}
}  // namespace

void DAXCframe::LoadUnReadMessage() {
    using Handler = void (DAXCframe::*)(const std::vector<MessageRecord>&);
    const std::pair<int, Handler> searches[] = {{RECORD_CHAT, &DAXCframe::OnUnreadChats},
                                                {RECORD_GROUPCHAT, &DAXCframe::OnUnreadRooms}};
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    MsgUnreadManager::GetInstance()->CountUnreadLines();
    for (const auto& search : searches) {
        const Handler handler = search.second;
        // Delivered on the GUI thread, and only while this window is registered.
        records->SearchDistinctUnreadAsync(this, search.first,
                                           [this, handler](std::vector<MessageRecord> found) { (this->*handler)(found); });
    }
    // Each notice is a record of its own, not one per sender; the rest open as windows close.
    MessageManager::GetInstance()->OpenWaitingNotices();
    HeldRequests::GetInstance()->Refresh();
}

void DAXCframe::OnUnreadChats(const std::vector<MessageRecord>& records) {
    MessageManager* messages = MessageManager::GetInstance();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    size_t waiting = 0;
    wxString first;
    for (const MessageRecord& record : records) {
        if (messages->FindSingleRoom(record.peer)) continue;
        // Lines that came in this session already flash and were announced
        // with their burst: only conversations left from before are news.
        if (tray->IsFlashing(record.peer, TASK_FLASH_SINGLECHAT)) continue;
        // A few conversations get their window ready; the others wait in the
        // records, flashing, until the user opens them.
        DaxChatRoom* room = nullptr;
        if (messages->MayPrepareRoom()) room = messages->CreateSingleUserChatRoom(record.peer, record.senderName);
        if (room) room->LoadUnreadLines(kPreparedLines);
        if (room && room->IsShown()) continue;
        tray->StartFlashTask(wxEmptyString, record.peer, FlashKindOfUser(record.peer), wxEmptyString, false);
        if (waiting++ == 0) first = record.peer;
    }
    // One notice for them all, not one per conversation.
    if (waiting == 1) tray->NotifyWithoutTray(first, wxEmptyString);
    if (waiting > 1)
        tray->NotifyWithoutTray(_("Unread messages"),
                                wxString::Format(_("Unread messages from %zu people"), waiting));
}

void DAXCframe::OnUnreadRooms(const std::vector<MessageRecord>& records) {
    MessageManager* messages = MessageManager::GetInstance();
    for (const MessageRecord& record : records) {
        if (messages->FindChatRoom(record.peer)) continue;
        DaxChatRoom* room = nullptr;
        if (TryParseGroupConfJid(record.peer, nullptr)) {
            if (GetChatFrameType(kGroupChat) != kFrameNone) room = messages->CreateGroupChatRoom(record.peer, true, 0);
        } else if (GetChatFrameType(kMultiUserChat) != kFrameNone) {
            room = messages->CreateMultiUserChatRoom(record.peer);
        }
        if (room) room->LoadUnreadLines(kPreparedLines);
        if (room && !room->IsShown())
            DaxTaskBarManager::GetInstance()->StartFlashTask(wxEmptyString, room->GetRoomId(), TASK_FLASH_MULTICHAT);
    }
}
