#pragma once
// Counters of unread and offline messages, and the panel that shows them.
class wxWindow;

/// The unread and offline message counts the main panel shows. GUI thread only.
class MsgUnreadManager {
public:
    /// The shared instance; null until made (callers make it first).
    static MsgUnreadManager* m_instance;
    static MsgUnreadManager* GetInstance();
    /// Frees the shared instance (end of the process, tests).
    static void Release();

    void SetHeadPanel(wxWindow* panel) { m_headPanel = panel; }
    wxWindow* GetHeadPanel() const { return m_headPanel; }

    void ResetUnreadNums(int count) { m_unread = count; }
    void ResetOfflineNums(int count) { m_offline = count; }
    int GetUnreadNums() const { return m_unread; }
    int GetOfflineNums() const { return m_offline; }

private:
    MsgUnreadManager() = default;
    wxWindow* m_headPanel = nullptr;  // the main panel; it clears itself before it goes
    int m_unread = 0;
    int m_offline = 0;
};
