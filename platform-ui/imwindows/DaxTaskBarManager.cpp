/*
 * Keeps an ordered list of waiting entries and shows the oldest one through the tray icon's
 * picture and tooltip. Starting an entry appends it and runs a timer that swaps the icon on each
 * tick; stopping entries removes them, withdraws their notices and halts the timer once the list
 * is empty. Without a tray icon, new entries can go to a notifier callback instead. Clicks and
 * menu choices become events queued to the main window, so SetMainFrame must come first or they
 * are dropped.
 */
#include "DaxTaskBarManager.h"

#include <algorithm>

#include <wx/bmpbndl.h>
#include <wx/window.h>

#include "DaxTaskBarIcon.h"
#include "MsgUnreadManager.h"
#include "ShownLine.h"
#include "wxTaskEvent.h"
#include "wxTaskMenuEvent.h"
#include "wxFriendDialog.h"

namespace {
DaxTaskBarManager* s_taskBarManager = nullptr;
const int kFlashPeriodMs = 500;
/// Characters of a tooltip: a title names a person or a room.
constexpr size_t kTipChars = 128;

/// What the tray's tooltip lays out of `text`: a room's or a person's name
/// as a peer or server wrote it, on one line and admitted.
wxString TipText(const wxString& text) {
    return glyphpad::OneLineText(text, kTipChars);
}
}  // namespace

void DaxTaskBarManager::IconDeleter::operator()(DaxTaskBarIcon* icon) const {
    // The icon leaves the tray at once, although the object itself lives on until its delayed
    // deletion.
    icon->RemoveIcon();
    // The icon may be inside its own event handler (menu choice): delete it later.
    icon->Destroy();
}

DaxTaskBarManager* DaxTaskBarManager::GetInstance() {
    if (!s_taskBarManager) s_taskBarManager = new DaxTaskBarManager;
    return s_taskBarManager;
}

void DaxTaskBarManager::Release() {
    delete s_taskBarManager;
    s_taskBarManager = nullptr;
}

DaxTaskBarManager::DaxTaskBarManager() : m_flashTimer(this) {
    Bind(wxEVT_TIMER, &DaxTaskBarManager::OnFlashTimer, this);
}

DaxTaskBarManager::~DaxTaskBarManager() {
    m_flashTimer.Stop();
}

bool DaxTaskBarManager::SetTaskBar(const wxIcon& icon, const wxString& tip) {
    // Icon and tip are stored before the tray check, so the getters return them even when the
    // answer is false.
    m_icon = icon;
    m_tip = tip;
    if (!wxTaskBarIcon::IsAvailable()) return false;
    if (!m_trayIcon) m_trayIcon.reset(new DaxTaskBarIcon(this));
    if (!m_trayIcon->SetIcon(icon, TipText(tip))) {
        // Dropping the icon makes HasTaskBar false, which lets NotifyWithoutTray pass new entries
        // to the notifier.
        m_trayIcon.reset();
        return false;
    }
    // Entries may have been recorded before the icon existed; this replaces the plain tip with the
    // oldest entry's title.
    ShowCurrentIcon();
    return true;
}

void DaxTaskBarManager::RemoveTaskBar() {
    m_flashTimer.Stop();
    // The entries stay in m_tasks; only their display ends.
    m_trayIcon.reset();
}

void DaxTaskBarManager::RegisterFlashIcon(const wxIcon& icon, int kind) {
    m_flashIcons[kind] = icon;
}

namespace {
bool IsChatKind(int kind) {
    return kind == TASK_FLASH_SINGLECHAT || kind == TASK_FLASH_GIRL || kind == TASK_FLASH_BOY;
}

/// One entry per key and kind; a chat is one entry whatever kind its sender's record gave it.
bool SameEntry(const DaxTaskBarManager::FlashTask& task, const wxString& key, int kind) {
    // A chat waiting as kind 2 matches a query for kind 0 or 3 with the same key, while kind 11
    // with that key stays a separate entry.
    return task.key == key && (task.kind == kind || (IsChatKind(task.kind) && IsChatKind(kind)));
}
}  // namespace

void DaxTaskBarManager::StartFlashTask(const wxString& title, const wxString& key, int kind, const wxString& text,
                                        bool notify) {
    // A repeated start changes nothing: the old title stays and no second notice is sent.
    if (key.empty() || IsFlashing(key, kind)) return;
    AddTask(FlashTask{title, key, kind, wxEmptyString});
    if (notify) NotifyWithoutTray(title.empty() ? key : title, text, key, kind);
}

bool DaxTaskBarManager::StartGroupFlashTask(const wxString& title, const wxString& groupId, const wxString& creatorId,
                                            int kind, const wxString& text) {
    if (groupId.empty() || IsFlashing(groupId, kind)) return false;
    AddTask(FlashTask{title, groupId, kind, creatorId});
    NotifyWithoutTray(title.empty() ? groupId : title, text, groupId, kind);
    return true;
}

void DaxTaskBarManager::AddTask(FlashTask task) {
    // The kind is read now because the task is moved from on the next line.
    const bool request = IsRequestFlashKind(task.kind);
    m_tasks.push_back(std::move(task));
    // Starting a running timer would restart its period, so entries arriving faster than every 500
    // ms would keep the icon from ever changing.
    if (!m_flashTimer.IsRunning()) m_flashTimer.Start(kFlashPeriodMs);
    if (request) MsgUnreadManager::WaitingRequestsChanged();
}

void DaxTaskBarManager::SetFlashTitle(const wxString& key, int kind, const wxString& title) {
    for (FlashTask& task : m_tasks)
        if (SameEntry(task, key, kind)) task.title = title;
    ShowCurrentIcon();
}

void DaxTaskBarManager::NotifyWithoutTray(const wxString& summary, const wxString& body, const wxString& key,
                                          int kind) {
    if (m_trayIcon || !m_notifier) return;  // the flashing icon tells it
    m_notifier(summary, body, key, kind);
}

void DaxTaskBarManager::StopFlashTask(const wxString& key, int kind, const wxString& text) {
    // Counted before the removal so that TasksRemoved can tell whether the number of requests
    // changed.
    const size_t requests = CountWaitingRequests();
    const auto gone = std::remove_if(m_tasks.begin(), m_tasks.end(),
                                     [&](const FlashTask& t) { return SameEntry(t, key, kind); });
    // This must be tested before erase, which invalidates the iterator.
    const bool removed = gone != m_tasks.end();
    m_tasks.erase(gone, m_tasks.end());
    if (!text.empty()) m_tip = text;
    // Its notice with buttons would otherwise still answer a request that is settled.
    if (removed && m_withdrawer) m_withdrawer(key, kind);
    TasksRemoved(requests);
}

void DaxTaskBarManager::StopSessionFlashTasks(const wxString& key) {
    // The kinds are collected first because StopFlashTask erases from m_tasks, which would break a
    // loop still running over it.
    std::vector<int> kinds;
    for (const FlashTask& task : m_tasks)
        if (task.key == key && !IsRequestFlashKind(task.kind)) kinds.push_back(task.kind);
    for (int kind : kinds) StopFlashTask(key, kind, wxEmptyString);
}

void DaxTaskBarManager::StopFlashTask() {
    const size_t requests = CountWaitingRequests();
    // The list is emptied before the withdrawer runs, so a callback that asks the manager finds
    // nothing waiting.
    const std::vector<FlashTask> gone = std::move(m_tasks);
    m_tasks.clear();
    if (m_withdrawer)
        for (const FlashTask& task : gone) m_withdrawer(task.key, task.kind);
    TasksRemoved(requests);
}

void DaxTaskBarManager::TasksRemoved(size_t requestsBefore) {
    if (m_tasks.empty()) {
        m_flashTimer.Stop();
        // The next entry then starts from the plain icon, and its first tick after 500 ms shows
        // the flashing one.
        m_flashOn = false;
    }
    ShowCurrentIcon();
    // The unread counter is told only on a real change; ending a plain chat entry leaves it alone.
    if (CountWaitingRequests() != requestsBefore) MsgUnreadManager::WaitingRequestsChanged();
}

bool DaxTaskBarManager::IsFlashing(const wxString& key) const {
    return std::any_of(m_tasks.begin(), m_tasks.end(), [&](const FlashTask& t) { return t.key == key; });
}

bool DaxTaskBarManager::IsFlashing(const wxString& key, int kind) const {
    return std::any_of(m_tasks.begin(), m_tasks.end(), [&](const FlashTask& t) { return SameEntry(t, key, kind); });
}

size_t DaxTaskBarManager::CountWaitingRequests() const {
    return static_cast<size_t>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const FlashTask& t) {
            // Entries of kinds 11, 17 and 18 give a count of 2, since 18 is the room invitation.
            return IsRequestFlashKind(t.kind) && t.kind != TASK_NOTICE_ROOM_INVITE;
        }));
}

void DaxTaskBarManager::ForgetWindow(wxWindow* window) {
    // Both pointers are raw and not owned, so a window that goes away would leave them dangling.
    // The two tests are separate because one window may hold both roles.
    if (m_mainFrame == window) m_mainFrame = nullptr;
    if (m_loginPanel == window) m_loginPanel = nullptr;
}

void DaxTaskBarManager::OnFlashTimer(wxTimerEvent&) {
    m_flashOn = !m_flashOn;
    ShowCurrentIcon();
}

void DaxTaskBarManager::ShowCurrentIcon() {
    if (!m_trayIcon) return;
    if (m_tasks.empty()) {
        m_trayIcon->SetIcon(m_icon, GetShownTip());
        return;
    }
    const FlashTask& first = m_tasks.front();
    const auto flash = m_flashIcons.find(first.kind);
    // A kind with no registered icon keeps the main icon in both phases, and only the tooltip
    // shows that it waits.
    const wxIcon& shown = (m_flashOn && flash != m_flashIcons.end()) ? flash->second : m_icon;
    m_trayIcon->SetIcon(shown, GetShownTip());
}

wxString DaxTaskBarManager::GetShownTip() const {
    // An oldest entry without a title falls back to the client's tip, even if later entries have
    // titles.
    const bool titled = !m_tasks.empty() && !m_tasks.front().title.empty();
    return TipText(titled ? m_tasks.front().title : m_tip);
}

namespace {
/// A waiting contact or group request (kinds 11 to 17) is answered in its
/// own window, which this library keeps: the answered entry shows it here,
/// before the main window hears of the activation.
void ShowRequestsOf(const wxString& key, int kind) {
    if (IsRequestFlashKind(kind)) ShowWaitingRequests(key, kind);
}
}  // namespace

void DaxTaskBarManager::LeftDClick() {
    wxTaskEvent event(wxEVT_TASK_MSG);
    event.SetActivate(true);
    if (!m_tasks.empty()) {
        ShowRequestsOf(m_tasks.front().key, m_tasks.front().kind);
        event.SetSession(true);
        event.SetSessionId(m_tasks.front().key);
        event.SetSessionKind(m_tasks.front().kind);
    }
    Post(event);
}

void DaxTaskBarManager::ShowMainWindow() {
    // No session is set on the event, even when entries wait, unlike in LeftDClick.
    wxTaskEvent event(wxEVT_TASK_MSG);
    event.SetActivate(true);
    Post(event);
}

void DaxTaskBarManager::OpenSession(const wxString& key, int kind) {
    ShowRequestsOf(key, kind);
    wxTaskEvent event(wxEVT_TASK_MSG);
    event.SetActivate(true);
    event.SetSession(true);
    event.SetSessionId(key);
    event.SetSessionKind(kind);
    Post(event);
}

void DaxTaskBarManager::SendTaskMenu(bool quit, bool show) {
    wxTaskMenuEvent event(wxEVT_TASK_MENU_MSG);
    event.SetQuit(quit);
    event.SetShow(show);
    Post(event);
}

void DaxTaskBarManager::Post(wxEvent& event) {
    if (!m_mainFrame) return;
    event.SetEventObject(m_mainFrame);
    // AddPendingEvent queues a clone, so the caller's local event may go out of scope before the
    // main window handles it in a later loop pass.
    m_mainFrame->GetEventHandler()->AddPendingEvent(event);
}

int DaxTaskBarManager::GetFlashKind(const wxString& key) const {
    for (const FlashTask& task : m_tasks)
        if (task.key == key) return task.kind;
    // No task kind is negative, so -1 cannot be mistaken for one.
    return -1;
}
