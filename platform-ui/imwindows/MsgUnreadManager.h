#pragma once
// Counters of unread and offline messages, and the panel that shows them.
#include <map>

#include <wx/event.h>
#include <wx/string.h>

/// The unread-message counter is to show the event's integer (unread lines
/// and the requests waiting for an answer).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_RESET_UNREAD_MSG, wxCommandEvent);
/// The offline-message counter is to show the event's integer.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_RESET_OFFLINE_MSG, wxCommandEvent);
/// The unread e-mail counter is to show the event's integer.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_RESET_UNREAD_EMAIL, wxCommandEvent);

/// The unread, offline and e-mail counts the main panel shows. Each change
/// reaches the head panel as its reset event. Unread lines are the unread
/// message records of every kind (chats, rooms, broadcasts, notices and the
/// requests that waited beyond their windows); offline lines are those the server kept
/// while the user was away. GUI thread only.
class MsgUnreadManager {
public:
    /// The shared instance; null until made (callers make it first).
    static MsgUnreadManager* m_instance;
    static MsgUnreadManager* GetInstance();
    /// Frees the shared instance (end of the process, tests).
    static void Release();

    void SetHeadPanel(wxWindow* panel) { m_headPanel = panel; }
    wxWindow* GetHeadPanel() const { return m_headPanel; }

    void ResetUnreadNums(int count);
    /// 0 also forgets the offline lines still waiting (the session ended).
    void ResetOfflineNums(int count);
    /// The server's e-mail count no longer holds once signed out (0).
    void ResetUnreadEmailNums(int count);
    int GetUnreadNums() const { return m_unread; }
    int GetOfflineNums() const { return m_offline; }
    int GetUnreadEmailNums() const { return m_email; }

    /// Counts the unread records again.
    void CountUnreadLines();
    /// A line of `conversation` was stored unread; `offline` when the server
    /// had kept it while the user was away. A burst updates the counter once.
    void LineWaiting(const wxString& conversation, bool offline);
    /// The user has seen the lines of `conversation`: the counters go down.
    void ConversationRead(const wxString& conversation);
    /// The server's count of the offline messages it delivered at sign-in;
    /// those the user has read since are not counted again.
    void ServerOfflineCount(int count);
    /// The server's unread e-mail count, shown by the panel as it came.
    void NoteUnreadEmailCount(int count);
    /// The tray's waiting requests changed: the unread counter, which counts
    /// them too, is shown again (when the shared instance exists).
    static void WaitingRequestsChanged();

private:
    MsgUnreadManager() = default;
    void Send(wxEventType type, int count) const;
    /// What the unread counter shows: `lines` and the waiting requests.
    static int UnreadShown(int lines);
    void SendUnreadLater();

    wxWindow* m_headPanel = nullptr;  // the main panel; it clears itself before it goes
    int m_unread = 0;
    int m_offline = 0;
    int m_email = 0;
    int m_offlineRead = 0;                     // offline lines read since sign-in
    std::map<wxString, int> m_offlineWaiting;  // offline lines not yet seen, by conversation
    bool m_unreadUpdateQueued = false;
};
