#include "MsgUnreadManager.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/window.h>

#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"

wxDEFINE_EVENT(talEVT_RESET_UNREAD_MSG, wxCommandEvent);
wxDEFINE_EVENT(talEVT_RESET_OFFLINE_MSG, wxCommandEvent);
wxDEFINE_EVENT(talEVT_RESET_UNREAD_EMAIL, wxCommandEvent);

MsgUnreadManager* MsgUnreadManager::m_instance = nullptr;

MsgUnreadManager* MsgUnreadManager::GetInstance() {
    if (!m_instance) m_instance = new MsgUnreadManager;
    return m_instance;
}

void MsgUnreadManager::Release() {
    delete m_instance;
    m_instance = nullptr;
}

void MsgUnreadManager::Send(wxEventType type, int count) const {
    if (!m_headPanel) return;
    wxCommandEvent event(type, 0);
    event.SetInt(count);
    m_headPanel->GetEventHandler()->ProcessEvent(event);
}

int MsgUnreadManager::UnreadShown(int lines) {
    // A request waits as much as a line does, and the same button opens it.
    return lines + static_cast<int>(DaxTaskBarManager::GetInstance()->CountWaitingRequests());
}

void MsgUnreadManager::ResetUnreadNums(int count) {
    m_unread = count;
    Send(talEVT_RESET_UNREAD_MSG, UnreadShown(count));
}

void MsgUnreadManager::WaitingRequestsChanged() {
    if (m_instance) m_instance->Send(talEVT_RESET_UNREAD_MSG, UnreadShown(m_instance->m_unread));
}

void MsgUnreadManager::ResetOfflineNums(int count) {
    m_offline = count;
    if (count == 0) {
        m_offlineWaiting.clear();
        m_offlineRead = 0;
    }
    Send(talEVT_RESET_OFFLINE_MSG, count);
}

void MsgUnreadManager::ResetUnreadEmailNums(int count) {
    m_email = count;
    Send(talEVT_RESET_UNREAD_EMAIL, count);
}

void MsgUnreadManager::CountUnreadLines() {
    const DaxRecordManager* records = DaxRecordManager::Find();
    ResetUnreadNums(records ? records->CountUnreadRecords() : 0);
}

void MsgUnreadManager::LineWaiting(const wxString& conversation, bool offline) {
    ++m_unread;
    if (offline) ++m_offlineWaiting[conversation];
    SendUnreadLater();
}

void MsgUnreadManager::SendUnreadLater() {
    // One counter update per burst of lines, once the GUI thread's queued work is done.
    if (m_unreadUpdateQueued || !wxTheApp) return;
    m_unreadUpdateQueued = true;
    wxTheApp->CallAfter([] {
        MsgUnreadManager* self = MsgUnreadManager::m_instance;
        if (!self) return;
        self->m_unreadUpdateQueued = false;
        self->Send(talEVT_RESET_UNREAD_MSG, UnreadShown(self->m_unread));
    });
}

void MsgUnreadManager::ConversationRead(const wxString& conversation) {
    CountUnreadLines();
    const auto waiting = m_offlineWaiting.find(conversation);
    if (waiting == m_offlineWaiting.end()) return;
    const int seen = waiting->second;
    m_offlineWaiting.erase(waiting);
    m_offlineRead += seen;
    m_offline = std::max(0, m_offline - seen);
    Send(talEVT_RESET_OFFLINE_MSG, m_offline);
}

void MsgUnreadManager::ServerOfflineCount(int count) {
    m_offline = std::max(0, count - m_offlineRead);
    Send(talEVT_RESET_OFFLINE_MSG, m_offline);
}

void MsgUnreadManager::NoteUnreadEmailCount(int count) {
    m_email = count;
}
