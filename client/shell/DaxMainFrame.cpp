#include "DaxMainFrame.h"

#include <wx/display.h>
#include <wx/intl.h>
#include <wx/taskbar.h>

#include <algorithm>

#include "ChatHelpers.h"
#include "ChatWindowConfig.h"
#include "DAXCFrameSniffing.h"
#include "DAXCSniffingManager.h"
#include "DAXCframe.h"
#include "DaxBaseShowSetting.h"
#include "DaxJabberEventCenter.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "InterceptorHelper.h"
#include "JabberEvent.h"
#include "ShellEvents.h"
#include "SkinWindowEngine.h"

namespace {
DaxMainFrame* s_topFrame = nullptr;

// Flash icons of the waiting-session kinds, in registration order (kind 6 has none).
const struct {
    const char* icon;
    int kind;
} kFlashIcons[] = {{"ico_taskbar_sms", 5},       {"ico_taskbar_boy", 0},       {"ico_taskbar_mutiluser", 4},
                   {"ico_taskbar_boy", 3},       {"ico_taskbar_girl", 2},      {"ico_taskbar_broadcast", 1},
                   {"ico_taskbar_msn", 8},       {"ico_taskbar_system", 7},    {"ico_taskbar_netfax", 10},
                   {"ico_taskbar_system", 9}};
}  // namespace

DaxMainFrame* DaxMainFrame::GetTopFrame() {
    return s_topFrame;
}

DaxMainFrame::DaxMainFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE) {
    s_topFrame = this;
    Bind(talEVT_USER_ACTIVITY, &DaxMainFrame::OnUserChangeStatus, this);
    Bind(talEVT_UPDATE_NONE, &DaxMainFrame::OnCheckNoUpdate, this);
    // The fifteen global IM event types are registered here as the IM core
    // and the plug-ins offer them (messages, presence, web applications, ...).

    DAXCFrameSniffing* hook = DAXCSniffingManager::GetInstance()->GetDaxcframeSniffing();
    const bool noTrayWanted = hook && hook->IsDisableTaskbar();
    long style = DAXCframe::kDefaultStyle;
    if (GetWindowsVersionAfterXP()) style &= ~wxSYSTEM_MENU;
    // Without a tray the main window keeps its task-bar entry, or nothing
    // would lead back to it once it is behind other windows.
    if (noTrayWanted || !wxTaskBarIcon::IsAvailable()) style &= ~wxFRAME_NO_TASKBAR;
    m_mainFrame = new DAXCframe(this, style);

    if (!hook || !hook->IsEmbedded()) {
        const wxSize display = wxGetDisplaySize();
        const wxSize size = m_mainFrame->GetSize();
        m_mainFrame->Move((display.x - size.x) / 2, (display.y - size.y) / 2);
        m_mainFrame->Show(InterceptorHelper::execute("IsShowMainFrm") == 0);
        m_mainFrame->ShowTip(false);
    }

    if (noTrayWanted) {
        DaxTaskBarManager::GetInstance()->SetMainFrame(m_mainFrame);
    } else {
        SetUpTrayIcon();
    }
    Register(m_mainFrame);
}

void DaxMainFrame::SetUpTrayIcon() {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    wxIcon icon = skin->GetIcon(GetTalLoadCompleted() ? "ico_taskbar_online" : "ico_taskbar_offline");
    wxString tip = DaxBaseShowSetting::GetInstance()->GetShowContent("icontip");
    if (tip.empty()) tip = "Talvix";
    // The login page finds the main window through the tray manager, so it
    // is stored whether or not a tray icon could be put up.
    tray->SetMainFrame(m_mainFrame);
    if (!tray->SetTaskBar(icon, tip)) return;
    for (const auto& flash : kFlashIcons) tray->RegisterFlashIcon(skin->GetIcon(flash.icon), flash.kind);
}

DaxMainFrame::~DaxMainFrame() {
    SkinWindowEngine::Get()->Detach(this);
    if (s_topFrame == this) s_topFrame = nullptr;
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    m_windows.clear();
}

void DaxMainFrame::Register(wxWindow* window) {
    m_windows.push_back(window);
}

void DaxMainFrame::UnRigister(wxWindow* window) {
    const auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it != m_windows.end()) m_windows.erase(it);
}

void DaxMainFrame::OnUserChangeStatus(wxCommandEvent& event) {
    for (wxWindow* window : m_windows) {
        if (window) window->GetEventHandler()->AddPendingEvent(event);
    }
}

void DaxMainFrame::OnCheckNoUpdate(wxCommandEvent&) {
    if (DAXCSniffingManager::IsEmbedded()) return;
    if (m_mainFrame) m_mainFrame->Show(true);
}

void DaxMainFrame::InitLocalePo() {}

void DaxMainFrame::OnHistorySavingChange(JabberEvent&) {}

void DaxMainFrame::OnWebApp(JabberEvent&) {}
void DaxMainFrame::OnReceiveMsg(JabberEvent&) {}
void DaxMainFrame::OnReceiveSms(JabberEvent&) {}
void DaxMainFrame::OnReceivePresence(JabberEvent&) {}
void DaxMainFrame::OnP2PAudioRequest(wxCommandEvent&) {}
void DaxMainFrame::OnPhoneComing(wxCommandEvent&) {}
void DaxMainFrame::OnVideoSelectCome(wxCommandEvent&) {}
void DaxMainFrame::OnAudioRoomCreate(wxCommandEvent&) {}
void DaxMainFrame::OnAudioRoomInvite(wxCommandEvent&) {}
void DaxMainFrame::OnAssistnceRequest(wxCommandEvent&) {}
void DaxMainFrame::OnAudioStateCome(wxCommandEvent&) {}
void DaxMainFrame::OnAudioRoomRecall(wxCommandEvent&) {}
void DaxMainFrame::OnHtmlFunction(wxCommandEvent&) {}
void DaxMainFrame::OnShowSelectHistoryMsg(wxCommandEvent&) {}
void DaxMainFrame::OnSecretaryQueryCome(JabberEvent&) {}
void DaxMainFrame::OnHistoryFrameShow(JabberEvent&) {}
void DaxMainFrame::OnAudienceCome(JabberEvent&) {}
void DaxMainFrame::OnNetFaxResultCome(JabberEvent&) {}
void DaxMainFrame::OnParseComplete(JabberEvent&) {}
