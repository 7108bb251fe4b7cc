#include "NoticeRecords.h"

#include <vector>

#include <wx/app.h>
#include <wx/intl.h>

#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "MsgRecvFrame.h"
#include "MsgUnreadManager.h"
#include "SysMsgRecDlg.h"

void NoticeShown(const wxString& peer, int64_t id) {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->MarkRead(peer, std::vector<int64_t>{id})) return;
    MsgUnreadManager::GetInstance()->CountUnreadLines();
}

void NoticeWindowClosed() {
    if (MessageManager* messages = MessageManager::Find()) messages->QueueWaitingNotices();
}

void MessageManager::QueueWaitingNotices() {
    if (m_storeOnly || m_waitingNoticesQueued || !wxTheApp) return;
    m_waitingNoticesQueued = true;
    wxTheApp->CallAfter([] {
        MessageManager* self = MessageManager::Find();
        if (!self) return;
        self->m_waitingNoticesQueued = false;
        self->OpenWaitingNotices();
    });
}

namespace {
/// Windows left hidden from before (a tray that was made anew at sign-in)
/// flash again: each stays reachable from the tray.
template <class Frame>
void FlashHidden(int kind) {
    for (Frame* frame : Frame::All())
        if (!frame->IsShown())
            DaxTaskBarManager::GetInstance()->StartFlashTask(frame->GetTitle(), frame->GetKey(), kind, wxEmptyString,
                                                             false);
}
}  // namespace

size_t MessageManager::OpenWaitingNotices() {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (m_storeOnly || !records || !records->IsOpen()) return 0;
    FlashHidden<MsgRecvFrame>(TASK_FLASH_BROADCAST);
    FlashHidden<SysMsgRecDlg>(TASK_FLASH_SYSTEM);
    const size_t open = MsgRecvFrame::Count() + SysMsgRecDlg::Count();
    if (open >= kMaxNoticeWindows) return 0;
    const size_t room = kMaxNoticeWindows - open;
    // The open windows' records come first among the oldest unread: read past them.
    const int wanted = static_cast<int>(kMaxNoticeWindows + room);
    size_t opened = 0;
    for (const MessageRecord& record : records->LoadOldestUnread({RECORD_BROADCAST, RECORD_NOTICE}, wanted)) {
        if (opened == room) break;
        if (MsgRecvFrame::ShowsRecord(record.id) || SysMsgRecDlg::ShowsRecord(record.id)) continue;
        const bool broadcast = record.kind == RECORD_BROADCAST;
        const wxString key = wxString::Format("record-%lld", static_cast<long long>(record.id));
        const wxString title =
            !record.senderName.empty() ? record.senderName : broadcast ? _("Broadcast") : _("System message");
        if (broadcast) {
            auto* frame = new MsgRecvFrame(key, title, record.body);
            frame->SetRecord(record.peer, record.id);
        } else {
            auto* frame = new SysMsgRecDlg(key, title, record.body);
            frame->SetRecord(record.peer, record.id);
        }
        DaxTaskBarManager::GetInstance()->StartFlashTask(title, key, broadcast ? TASK_FLASH_BROADCAST : TASK_FLASH_SYSTEM,
                                                         record.body);
        ++opened;
    }
    return opened;
}
