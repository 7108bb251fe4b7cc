#pragma once
// The screen lock's knowledge of the client's main window.
class wxWindow;

/// Screen lock of the IM windows; it locks and unlocks over the main window.
class DaxLockCenter {
public:
    static DaxLockCenter* GetInstance();
    static void Release();

    void RegistMainFrm(wxWindow* window) { m_mainFrame = window; }
    wxWindow* GetMainFrm() const { return m_mainFrame; }

private:
    DaxLockCenter() = default;
    wxWindow* m_mainFrame = nullptr;
};
