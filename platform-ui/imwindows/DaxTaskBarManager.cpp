#include "DaxTaskBarManager.h"

#include <algorithm>

#include <wx/bmpbndl.h>
#include <wx/window.h>

#include "DaxTaskBarIcon.h"
#include "wxTaskEvent.h"
#include "wxTaskMenuEvent.h"
#include "wxFriendDialog.h"

namespace {
DaxTaskBarManager* s_taskBarManager = nullptr;
const int kFlashPeriodMs = 500;
}  // namespace

void DaxTaskBarManager::IconDeleter::operator()(DaxTaskBarIcon* icon) const {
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
    m_icon = icon;
    m_tip = tip;
    if (!wxTaskBarIcon::IsAvailable()) return false;
    if (!m_trayIcon) m_trayIcon.reset(new DaxTaskBarIcon(this));
    if (!m_trayIcon->SetIcon(icon, tip)) {
        m_trayIcon.reset();
        return false;
    }
    ShowCurrentIcon();
    return true;
}

void DaxTaskBarManager::RemoveTaskBar() {
    m_flashTimer.Stop();
    m_trayIcon.reset();
}

void DaxTaskBarManager::RegisterFlashIcon(const wxIcon& icon, int kind) {
    m_flashIcons[kind] = icon;
}

void DaxTaskBarManager::StartFlashTask(const wxString& title, const wxString& key, int kind, const wxString& text,
                                        bool notify) {
    if (key.empty()) return;
    // Another kind of thing from the same person (a request after a chat) is news too.
    const bool known = std::any_of(m_tasks.begin(), m_tasks.end(),
                                   [&](const FlashTask& t) { return t.key == key && t.kind == kind; });
    if (!known && notify) NotifyWithoutTray(title.empty() ? key : title, text, key, kind);
    if (IsFlashing(key)) return;
    m_tasks.push_back(FlashTask{title, key, kind, wxEmptyString});
    if (!m_flashTimer.IsRunning()) m_flashTimer.Start(kFlashPeriodMs);
}

bool DaxTaskBarManager::StartGroupFlashTask(const wxString& title, const wxString& groupId, const wxString& creatorId,
                                            int kind, const wxString& text) {
    if (groupId.empty() || IsFlashing(groupId)) return false;
    m_tasks.push_back(FlashTask{title, groupId, kind, creatorId});
    if (!m_flashTimer.IsRunning()) m_flashTimer.Start(kFlashPeriodMs);
    NotifyWithoutTray(title.empty() ? groupId : title, text, groupId, kind);
    return true;
}

void DaxTaskBarManager::NotifyWithoutTray(const wxString& summary, const wxString& body, const wxString& key,
                                          int kind) {
    if (m_trayIcon || !m_notifier) return;  // the flashing icon tells it
    m_notifier(summary, body, key, kind);
}

void DaxTaskBarManager::StopFlashTask(const wxString& key, int /*kind*/, const wxString& text) {
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), [&](const FlashTask& t) { return t.key == key; }),
                  m_tasks.end());
    if (!text.empty()) m_tip = text;
    if (m_tasks.empty()) {
        m_flashTimer.Stop();
        m_flashOn = false;
    }
    ShowCurrentIcon();
}

void DaxTaskBarManager::StopFlashTask() {
    m_tasks.clear();
    m_flashTimer.Stop();
    m_flashOn = false;
    ShowCurrentIcon();
}

bool DaxTaskBarManager::IsFlashing(const wxString& key) const {
    return std::any_of(m_tasks.begin(), m_tasks.end(), [&](const FlashTask& t) { return t.key == key; });
}

void DaxTaskBarManager::ForgetWindow(wxWindow* window) {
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
        m_trayIcon->SetIcon(m_icon, m_tip);
        return;
    }
    const FlashTask& first = m_tasks.front();
    const auto flash = m_flashIcons.find(first.kind);
    const wxIcon& shown = (m_flashOn && flash != m_flashIcons.end()) ? flash->second : m_icon;
    m_trayIcon->SetIcon(shown, first.title.empty() ? m_tip : first.title);
}

namespace {
/// A waiting contact or group request (kinds 11 to 16) is answered in its
/// own window, which this library keeps: the answered entry shows it here,
/// before the main window hears of the activation.
void ShowRequestsOf(const wxString& key, int kind) {
    if (kind >= 11 && kind <= 16) ShowWaitingRequests(key, kind);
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
    m_mainFrame->GetEventHandler()->AddPendingEvent(event);
}

int DaxTaskBarManager::GetFlashKind(const wxString& key) const {
    for (const FlashTask& task : m_tasks)
        if (task.key == key) return task.kind;
    return -1;
}
