// The main panel's status button (1207) and unread-message button (1208).
#include <memory>

#include <wx/utils.h>

#include "DaxChatRoom.h"
#include "DaxFrmMain.h"
#include "DaxMenuProvider.h"
#include "DaxSmsManager.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "MsgRecvFrame.h"
#include "SysMsgRecDlg.h"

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
    switch (kind) {
        case 0:
        case 2:
        case 3:
        case 4: {
            MessageManager* messages = MessageManager::GetInstance();
            if (DaxChatRoom* room = messages->FindChatRoom(key)) messages->ShowRoom(room);
            break;
        }
        case 1:
            if (MsgRecvFrame* frame = MsgRecvFrame::GetFrame(key)) frame->Show(true);
            break;
        case 5:
            if (const auto* sms = DaxSmsManager::FindReceSms(key)) DaxSmsManager::ShowReceSms(sms);
            break;
        case 7:
            if (SysMsgRecDlg* dialog = SysMsgRecDlg::GetFrame(key)) dialog->Show(true);
            break;
        default:
            break;
    }
    tray->StopFlashTask(key, kind, wxEmptyString);
}
