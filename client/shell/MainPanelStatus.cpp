// The main panel's status button (1207) and unread-message button (1208).
#include <memory>

#include <wx/utils.h>

#include "DaxFrmMain.h"
#include "DaxMenuProvider.h"
#include "DaxTaskBarManager.h"
#include "SessionWindow.h"
#include "wxFriendDialog.h"

void DaxFrmMain::ShowStatusMenu() {
    const auto choices = std::make_unique<wxMenu>();
    DaxMenuProvider::GetInstance()->HandleStatusMenu(choices.get(), true, 0);
    m_statusMenu.Clear();
    m_statusMenu.CoverWithWXMenu(choices.get());
    // The chosen status comes back to the panel as a menu command (OnUserStatusChange).
    m_statusMenu.Popup(wxGetMousePosition(), this, nullptr);
}

void DaxFrmMain::OpenFlashingSession() {
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    const DaxTaskBarManager::FlashTask* task = tray->GetFlashTask();
    if (tray->GetUnReadCount() == 0 || !task) return;
    // Copied: stopping the flash below drops the task.
    const wxString key = task->key;
    const int kind = task->kind;
    // The button opens the kinds up to the system message, and the held
    // requests; every kind stops flashing.
    constexpr int kLastKindOpened = 7;
    if (kind <= kLastKindOpened || kind == TASK_NOTICE_HELD_REQUESTS) talvix::shell::OpenSessionWindow(key, kind);
    // A waiting request has no tray entry to open it without a tray host: the button opens it.
    if (IsRequestFlashKind(kind)) ShowWaitingRequests(key, kind);
    tray->StopFlashTask(key, kind, wxEmptyString);
}
