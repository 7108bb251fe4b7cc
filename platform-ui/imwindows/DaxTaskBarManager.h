#pragma once
// The tray icon of the client and the flashing of waiting sessions.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/icon.h>
#include <wx/timer.h>

class DaxTaskBarIcon;

/// Kinds of waiting sessions; each may have its own flashing icon.
enum task_flash_type {
    TASK_FLASH_SINGLECHAT = 0,
    TASK_FLASH_BROADCAST = 1,
    TASK_FLASH_GIRL = 2,
    TASK_FLASH_BOY = 3,
    TASK_FLASH_MULTICHAT = 4,
    TASK_FLASH_SMS = 5,
    TASK_FLASH_OTHER = 6,
    TASK_FLASH_SYSTEM = 7,
    TASK_FLASH_MSN = 8,
    TASK_FLASH_OFFLINE = 9,
    TASK_FLASH_NETFAX = 10,
    TASK_FLASH_FRIEND_REQUEST = 11,
    TASK_FLASH_GROUP_QUERY = 12,
    // 13 to 16: answers to the user's own requests
    TASK_FLASH_GROUP_INVITE = 17,
    /// A peer's invitation into a group chat, waiting in its tip until joined or closed.
    TASK_NOTICE_ROOM_INVITE = 18,
    /// Colleagues' requests that waited beyond the tips that may open (HeldRequests).
    TASK_NOTICE_HELD_REQUESTS = 19
};

/// Whether `kind` is a request or an answer waiting in its own window (11
/// to 17, and a group chat invitation's tip).
inline bool IsRequestFlashKind(int kind) {
    return (kind >= TASK_FLASH_FRIEND_REQUEST && kind <= TASK_FLASH_GROUP_INVITE) || kind == TASK_NOTICE_ROOM_INVITE;
}

/// Keeps the client's tray icon, the sessions waiting in it, and the main
/// window that receives the tray's events (wxEVT_TASK_MSG, wxEVT_TASK_MENU_MSG).
///
/// Without a tray host (GNOME has none) SetTaskBar answers false; flash tasks
/// are still recorded and an activation asked for by the client (LeftDClick)
/// still reaches the main window.
class DaxTaskBarManager : public wxEvtHandler {
public:
    static DaxTaskBarManager* GetInstance();
    /// Removes the icon and frees the manager (end of the process).
    static void Release();

    /// Puts up the main icon with its tip, or changes them; false when no
    /// tray host is running.
    bool SetTaskBar(const wxIcon& icon, const wxString& tip);
    bool HasTaskBar() const { return m_trayIcon != nullptr; }
    void RemoveTaskBar();

    /// The icon that flashes for sessions of `kind`.
    void RegisterFlashIcon(const wxIcon& icon, int kind);
    bool HasFlashIcon(int kind) const { return m_flashIcons.count(kind) != 0; }
    /// Starts flashing for the session `key` of `kind`; an entry already waiting
    /// keeps its place. Entries are told apart by key and kind (the chat kinds
    /// 0, 2 and 3 are one): a request from someone whose chat waits is an
    /// entry of its own. Without a tray host a new entry also becomes a desktop notice (`title`,
    /// and `text` when given), so that nothing waits unseen, unless `notify`
    /// is false (the caller announces it itself).
    void StartFlashTask(const wxString& title, const wxString& key, int kind, const wxString& text = wxEmptyString,
                        bool notify = true);
    /// Shows desktop notices for the tray entries while no tray host runs (the client shell's notifier).
    /// `key` and `kind` name the tray entry (empty and -1 for a notice of no entry).
    using Notifier =
        std::function<void(const wxString& summary, const wxString& body, const wxString& key, int kind)>;
    void SetNotifier(Notifier notifier) { m_notifier = std::move(notifier); }
    /// Takes back the desktop notices of an entry that no longer waits.
    using Withdrawer = std::function<void(const wxString& key, int kind)>;
    void SetWithdrawer(Withdrawer withdrawer) { m_withdrawer = std::move(withdrawer); }

    /// Without a tray host: hands `summary` and `body` to the notifier.
    void NotifyWithoutTray(const wxString& summary, const wxString& body, const wxString& key = wxEmptyString,
                           int kind = -1);
    /// Starts flashing for a group's join query, keyed by `groupId`; false
    /// when that group's query already waits.
    bool StartGroupFlashTask(const wxString& title, const wxString& groupId, const wxString& creatorId, int kind,
                             const wxString& text = wxEmptyString);
    /// Gives the waiting entry of `key` and `kind` a new title (a count that changed).
    void SetFlashTitle(const wxString& key, int kind, const wxString& title);
    /// Ends the flashing of the entry of `key` and `kind`, and takes back its
    /// desktop notices; a non-empty `text` becomes the tip.
    void StopFlashTask(const wxString& key, int kind, const wxString& text);
    /// Ends the flashing of the entries of `key` that a shown session answers
    /// (every kind but the requests, which wait for their own answer).
    void StopSessionFlashTasks(const wxString& key);
    /// Whether an entry of `key` waits, of any kind.
    bool IsFlashing(const wxString& key) const;
    /// Whether the entry of `key` and `kind` waits.
    bool IsFlashing(const wxString& key, int kind) const;
    /// The waiting requests and answers (kinds 11 to 17); the unread counter
    /// counts them with the unread records. A room invitation's entry is not
    /// among them: its record is counted.
    size_t CountWaitingRequests() const;
    /// The kind of the first waiting entry of `key`; -1 when none waits.
    int GetFlashKind(const wxString& key) const;
    /// The number of waiting entries (unread items the tray flashes for).
    size_t GetUnReadCount() const { return m_tasks.size(); }
    /// Ends the flashing of every waiting entry.
    void StopFlashTask();
    size_t GetFlashTaskCount() const { return m_tasks.size(); }

    void SetMainFrame(wxWindow* window) { m_mainFrame = window; }
    wxWindow* GetMainFrame() const { return m_mainFrame; }
    void RegisterLoginPanel(wxWindow* panel) { m_loginPanel = panel; }
    wxWindow* GetLoginPanel() const { return m_loginPanel; }
    /// Forgets `window` wherever it is kept (a window going away).
    void ForgetWindow(wxWindow* window);

    DaxTaskBarIcon* GetMainIcon() const { return m_trayIcon.get(); }
    const wxString& GetTip() const { return m_tip; }
    /// The tooltip the icon shows now: the first waiting entry's title (a
    /// person's or room's name, as a peer or server wrote it), else the
    /// client's, on one line and admitted.
    wxString GetShownTip() const;
    /// The main icon last set (shown while nothing flashes).
    const wxIcon& GetIcon() const { return m_icon; }

    /// What a double click on the main icon does: the oldest waiting session
    /// is opened, or else the main window is asked to come forward.
    void LeftDClick();
    /// Asks the main window to come forward (restored, shown, raised),
    /// whatever waits: the program started again for the same user.
    void ShowMainWindow();
    /// Asks the main window to open the session `key` of `kind` (as a click on its flashing entry).
    void OpenSession(const wxString& key, int kind);
    /// Whether a flash task of `key` waits.
    bool GetTask(const wxString& key) const { return IsFlashing(key); }
    /// A tray-menu choice for the main window.
    void SendTaskMenu(bool quit, bool show);

    /// One session waiting in the tray.
    struct FlashTask {
        wxString title;
        wxString key;  ///< a JID for chats
        int kind;
        wxString creator;  ///< a group's creator (group join queries)
    };
    /// The session the tray flashes for now (the oldest waiting); null when none waits.
    const FlashTask* GetFlashTask() const { return m_tasks.empty() ? nullptr : &m_tasks.front(); }

private:
    struct IconDeleter {
        void operator()(DaxTaskBarIcon* icon) const;
    };

    DaxTaskBarManager();
    ~DaxTaskBarManager() override;
    void OnFlashTimer(wxTimerEvent& event);
    void ShowCurrentIcon();
    void Post(wxEvent& event);
    void AddTask(FlashTask task);
    /// After entries went: the timer, the icon and the unread counter.
    void TasksRemoved(size_t requestsBefore);

    std::unique_ptr<DaxTaskBarIcon, IconDeleter> m_trayIcon;
    wxIcon m_icon;
    wxString m_tip;
    std::map<int, wxIcon> m_flashIcons;
    std::vector<FlashTask> m_tasks;
    wxTimer m_flashTimer;
    bool m_flashOn = false;
    wxWindow* m_mainFrame = nullptr;
    wxWindow* m_loginPanel = nullptr;
    Notifier m_notifier;
    Withdrawer m_withdrawer;
};
