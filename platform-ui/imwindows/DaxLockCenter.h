#pragma once
// The screen lock's knowledge of the client's main window.
#include <wx/event.h>

class wxWindow;

/// The screen lock asks the client to quit.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, daxEVT_QUITTALVIX, wxCommandEvent);

/// Screen lock of the IM windows; it locks and unlocks over the main window.
class DaxLockCenter {
public:
    static DaxLockCenter* GetInstance();
    static void Release();

    void RegistMainFrm(wxWindow* window) { m_mainFrame = window; }
    wxWindow* GetMainFrm() const { return m_mainFrame; }

    /// Whether the screen is locked (`handler`: a window that asks for itself; null: any).
    bool IsLockDax(wxEvtHandler* handler = nullptr) const { return m_locked; }
    void SetLockDax(bool locked) { m_locked = locked; }
    /// Brings the lock forward so the user unlocks first.
    void CheckLock();
    /// Locks the client: a modal lock window over the main window that opens
    /// with the signed-in account's password (compared in memory) or asks
    /// the client to quit (daxEVT_QUITTALVIX to the main window). Returns once
    /// unlocked or quitting; a second call while locked does nothing.
    void LockDax();

private:
    DaxLockCenter() = default;
    wxWindow* m_mainFrame = nullptr;
    bool m_locked = false;
};
