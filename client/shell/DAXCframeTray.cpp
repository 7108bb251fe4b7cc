// The main window's answers to the tray icons, the tray menu and the global hot keys.
#include "DAXCframe.h"

#include <wx/utils.h>

#include "DaxEmailManager.h"
#include "DaxHotKeyEvent.h"
#include "DaxHotKeyMonitor.h"
#include "DaxSmsManager.h"
#include "DaxTaskBarManager.h"
#include "ScreenDlg.h"
#include "SessionWindow.h"
#include "qTipFrmManager.h"
#include "wxTaskEvent.h"
#include "wxTaskMenuEvent.h"

void DAXCframe::OpenSession(const wxString& id, int kind) {
    talvix::shell::OpenSessionWindow(id, kind);
}

void DAXCframe::OnTaskCommand(wxTaskEvent& event) {
    if (!event.IsActivate()) return;
    if (event.IsSession()) {
        const wxString id = event.GetSessionId();
        OpenSession(id, event.GetSessionKind());
        // Only the entry opened: a request from the same person still waits.
        DaxTaskBarManager::GetInstance()->StopFlashTask(id, event.GetSessionKind(), wxEmptyString);
        qTipFrmManager::GetInstance()->UnRegister(id);
        return;
    }
    // A quit under way has hidden the window for good.
    if (m_isQuitting) return;
    if (!IsMaximized()) Move(talvix::shell::ComputeInsideDisplay(GetPosition(), GetSize(), wxGetDisplaySize()));
    m_dock.hiding = false;
    ShowMainFrmOnTop();
    KeepProgZOrder();
}

void DAXCframe::OnTaskMenu(wxTaskMenuEvent& event) {
    if (event.IsQuit()) {
        if (IsIconized()) ShowMainFrmOnTop();
        QuitApplication();
    } else if (event.IsShow()) {
        ShowMainFrmOnTop();
    }
}

void DAXCframe::OnShowSession(wxCommandEvent& event) {
    DaxTaskBarManager::GetInstance()->StopSessionFlashTasks(event.GetString());
}

void DAXCframe::OnHotKeyEvent(DaxHotKeyEvent& event) {
    switch (event.GetHotKey()) {
        case DaxHotKeyMonitor::HOTKEY_SMS:
            if (m_isLoginSuccess) DaxSmsManager::SendSms(wxEmptyString, wxEmptyString);
            break;
        case DaxHotKeyMonitor::HOTKEY_SHOWMAIN:
            DaxTaskBarManager::GetInstance()->LeftDClick();
            break;
        case DaxHotKeyMonitor::HOTKEY_SCREEN:
            if (m_isLoginSuccess) OpenScreenCapture();
            break;
        case DaxHotKeyMonitor::HOTKEY_EMAIL:
            if (m_isLoginSuccess) DaxEmailManager::SendEmail(wxEmptyString, wxEmptyString);
            break;
        default:
            break;
    }
}

// ---- later work: each body is filled by the work that owns it -------------------------------

void DAXCframe::OpenScreenCapture() {
    ScreenDlg capture(nullptr);  // stays on top of every window
    capture.ShowModal();         // the picture, if any, is on the clipboard
}
