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
#include "DesktopNotification.h"
#include "EditableAdmission.h"
#include "InterceptorHelper.h"
#include "CorlanEventTypes.h"
#include "FaxEventTypes.h"
#include "HtmlCallFuncEvent.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "MessageManager.h"
#include "OtherClientWindows.h"
#include "OstrelEventTypes.h"
#include "PanelEventTypes.h"
#include "PresenceNotices.h"
#include "RequestNoticeActions.h"
#include "RosterContacts.h"
#include "TopFrameEventTypes.h"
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
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      m_presenceNotices(std::make_unique<PresenceNotices>()) {
    s_topFrame = this;
    // Whatever the user puts into a field of any window reaches the shaper admitted.
    talvix::shell::AdmitEditableInput();
    Bind(jabEVT_JABBER_WEBAPP, &DaxMainFrame::OnWebApp, this);
    Bind(jabEVT_JABBER_MSG, &DaxMainFrame::OnReceiveMsg, this);
    // A line the server confirmed shows as sent in its chat.
    Bind(jabEVT_JABBER_LINE_DELIVERED, [](JabberEvent& event) {
        if (MessageManager* messages = MessageManager::Find()) messages->NoteLineDelivered(event.GetString());
    });
    Bind(jabEVT_JABBER_SMS_MOBILE, &DaxMainFrame::OnReceiveSms, this);
    Bind(jabEVT_JABBER_PRESENCE, &DaxMainFrame::OnReceivePresence, this);
    Bind(talEVT_USER_ACTIVITY, &DaxMainFrame::OnUserChangeStatus, this);
    Bind(talEVT_P2PAUDIO_REQUEST, &DaxMainFrame::OnP2PAudioRequest, this);
    Bind(talEVT_PHONE_COMING, &DaxMainFrame::OnPhoneComing, this);
    Bind(talEVT_VIDEO_SELECT_COME, &DaxMainFrame::OnVideoSelectCome, this);
    Bind(cltEVT_AUDIOROOM_CREATED, &DaxMainFrame::OnAudioRoomCreate, this);
    Bind(cltEVT_AUDIOROOM_INVITE, &DaxMainFrame::OnAudioRoomInvite, this);
    Bind(cltEVT_ASSISTENCE_REQUEST, &DaxMainFrame::OnAssistnceRequest, this);
    Bind(cltEVT_AUDIOSTATE_COME, &DaxMainFrame::OnAudioStateCome, this);
    Bind(cltEVT_AUDIOROOM_RECALL, &DaxMainFrame::OnAudioRoomRecall, this);
    Bind(wxEventTypeTag<HtmlCallFuncEvent>(htmlEVT_HTMLCALL_FUNCTION), &DaxMainFrame::OnHtmlFunction, this);
    Bind(talEVT_SHOW_SELECTED_HISTROYMSG, &DaxMainFrame::OnShowSelectHistoryMsg, this);
    Bind(talEVT_UPDATE_NONE, &DaxMainFrame::OnCheckNoUpdate, this);
    Bind(jabEVT_JABBER_SECRETARYQUERY_COME, &DaxMainFrame::OnSecretaryQueryCome, this);
    Bind(talEVT_OSTREL_HISTORY_FRAME_SHOW, &DaxMainFrame::OnHistoryFrameShow, this);
    Bind(jabEVT_JABBER_AUDIENCE_COME, &DaxMainFrame::OnAudienceCome, this);
    Bind(jabEVT_JABBER_NETFAX_RESULTCOME, &DaxMainFrame::OnNetFaxResultCome, this);
    RegisterGlobalEvents();
    // The chat windows' manager listens for the peers' picture requests from the start.
    MessageManager::GetInstance();

    DAXCFrameSniffing* hook = DAXCSniffingManager::GetInstance()->GetDaxcframeSniffing();
    const bool noTrayWanted = hook && hook->IsDisableTaskbar();
    long style = DAXCframe::kDefaultStyle;
    if (GetWindowsVersionAfterXP()) style &= ~wxSYSTEM_MENU;
    // Without a tray the main window keeps its task-bar entry, or nothing
    // would lead back to it once it is behind other windows.
    if (noTrayWanted || !wxTaskBarIcon::IsAvailable()) style &= ~wxFRAME_NO_TASKBAR;
    m_mainFrame = new DAXCframe(this, style);

    if (!hook || !hook->IsEmbedded()) {
        // In the middle of the work area, unless a client started before is
        // there; on a screen lower or narrower than the window, made to fit.
        const wxRect area = wxDisplay(0u).GetClientArea();
        const wxRect place =
            talvix::shell::PlaceClearOf(m_mainFrame->GetSize(), area, talvix::shell::OtherClientWindows());
        const wxSize least = m_mainFrame->GetMinSize();
        if (least.x > place.width || least.y > place.height)
            m_mainFrame->SetMinSize(wxSize(std::min(least.x, place.width), std::min(least.y, place.height)));
        m_mainFrame->SetSize(place);
        m_mainFrame->Show(InterceptorHelper::execute("IsShowMainFrm") == 0);
        m_mainFrame->ShowTip(false);
    }

    // Without a tray host, what would flash there also becomes a desktop notice.
    // A waiting request's notice carries its window's answers, as nothing else would lead to it.
    m_notifier = std::make_unique<talvix::shell::DesktopNotifier>();
    DaxTaskBarManager::GetInstance()->SetNotifier(
        [notifier = m_notifier.get()](const wxString& summary, const wxString& body, const wxString& key, int kind) {
            notifier->Send(summary, body, talvix::shell::RequestNoticeActions(key, kind), {key, kind});
        });
    // A request settled elsewhere (or answered in its window) takes its notice's buttons back.
    DaxTaskBarManager::GetInstance()->SetWithdrawer(
        [notifier = m_notifier.get()](const wxString& key, int kind) { notifier->Withdraw({key, kind}); });
    if (noTrayWanted) {
        DaxTaskBarManager::GetInstance()->SetMainFrame(m_mainFrame);
    } else {
        SetUpTrayIcon();
    }
    Register(m_mainFrame);
    Bind(jabEVT_JABBER_PARSE_COMPLETED, &DaxMainFrame::OnParseComplete, this);
    // Presence toasts need the roster of each session.
    RosterContacts::GetInstance();
}

void DaxMainFrame::RegisterGlobalEvents() {
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    const struct {
        wxEventType type;
        const char* name;
    } registrations[] = {
        {jabEVT_JABBER_SMS_MOBILE, "jabEVT_JABBER_SMS_MOBILE"},
        {jabEVT_JABBER_MSG, "jabEVT_JABBER_MSG"},
        {jabEVT_JABBER_LINE_DELIVERED, "jabEVT_JABBER_LINE_DELIVERED"},
        {jabEVT_JABBER_WEBAPP, "jabEVT_JABBER_WEBAPP"},
        {jabEVT_JABBER_PRESENCE, "jabEVT_JABBER_PRESENCE"},
        {cltEVT_AUDIOROOM_CREATED, "cltEVT_AUDIOROOM_CREATED"},
        {cltEVT_ASSISTENCE_REQUEST, "cltEVT_ASSISTENCE_REQUEST"},
        {cltEVT_AUDIOSTATE_COME, "cltEVT_AUDIOSTATE_COME"},
        {htmlEVT_HTMLCALL_FUNCTION, "htmlEVT_HTMLCALL_FUNCTION"},
        {cltEVT_AUDIOROOM_INVITE, "cltEVT_AUDIOROOM_INVITE"},
        {talEVT_SHOW_SELECTED_HISTROYMSG, "talEVT_SHOW_SELECTED_HISTROYMSG"},
        {talEVT_VIDEO_SELECT_COME, "talEVT_VIDEO_SELECT_COME"},
        {jabEVT_JABBER_SECRETARYQUERY_COME, "jabEVT_JABBER_SECRETARYQUERY_COME"},
        {talEVT_OSTREL_HISTORY_FRAME_SHOW, "talEVT_OSTREL_HISTORY_FRAME_SHOW"},
        {jabEVT_JABBER_AUDIENCE_COME, "jabEVT_JABBER_AUDIENCE_COME"},
        {jabEVT_JABBER_NETFAX_RESULTCOME, "jabEVT_JABBER_NETFAX_RESULTCOME"},
    };
    for (const auto& r : registrations) centre->Register(this, r.type, "DaxMainFrame", r.name);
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
    if (m_notifier) {
        DaxTaskBarManager::GetInstance()->SetNotifier({});
        DaxTaskBarManager::GetInstance()->SetWithdrawer({});
    }
    SkinWindowEngine::Get()->Detach(this);
    if (s_topFrame == this) s_topFrame = nullptr;
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    Unbind(jabEVT_JABBER_PARSE_COMPLETED, &DaxMainFrame::OnParseComplete, this);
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
