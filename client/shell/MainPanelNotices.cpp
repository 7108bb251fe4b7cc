// The main panel's notices: the web-client notice, the three counters, the
// offline-message toaster, removed room members, and requests to hide or
// show the main window.
#include "DaxFrmMain.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "ChatHelpers.h"
#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DaxChatRoom.h"
#include "DaxCooperationFrm.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "InterceptorHelper.h"
#include "JabberEvent.h"
#include "MainPanelEvents.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MsgUnreadManager.h"
#include "MyWebManager.h"
#include "PanelEventTypes.h"
#include "RoomNoticePackets.h"
#include "SkinButton.h"
#include "WebInfoIEFrame.h"
#include "wxIEHtmlWin.h"
#include "wxIEPanel.h"

namespace {
constexpr int kUnreadCounter = 1251;
constexpr int kOfflineCounter = 1252;
constexpr int kEmailCounter = 1253;
constexpr int kWorkAreaButton = 1215;
constexpr int kHistoryButton = 1203;

void PostClick(wxEvtHandler* panel, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    panel->AddPendingEvent(click);
}

bool CallCenterCondition() {
    return GetEnableCallCenter() || GetMyUserRole() == 2;
}

/// A removal is believed only when the room service announced it for a
/// room this client is in: anyone else could otherwise erase history.
bool IsFromRoomServiceOfJoinedRoom(const MucRoomUserQuit& quit) {
    const wxString from = GetJidWithoutResource(quit.GetFrom()).Lower();
    const wxString service = GetConferenceDomain().Lower();
    if (from.empty() || service.empty()) return false;
    if (from != service && from.AfterFirst('@') != service) return false;
    DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom(quit.GetMucRoomid());
    return room && room->IsMultiUser();
}
}  // namespace

void DaxFrmMain::ShowCounter(int id, int count) {
    if (SkinButton* button = m_renderer.GetSkinButton(id)) {
        button->SetText(wxString::Format("[%d]", count));
    }
}

void DaxFrmMain::OnWebClientCome(JabberEvent& event) {
    // Tabs 1103 and 1109 load their addresses again on their next show.
    m_myPanelLoaded = false;
    m_viewBoardLoaded = false;
    m_chatRoomPagesPending = true;
    MyWebManager* web = MyWebManager::GetInstance();
    if (m_noticePanel) {
        const WebClientNotice notice = web->GetWebClient();
        if (notice.type.CmpNoCase("system") == 0) {
            wxIEHtmlWin* browser = m_noticePanel->GetIEWindow();
            if (!browser) return;
            wxArrayString args;
            for (const wxString& arg :
                 {notice.uri, notice.afficheType, notice.heading, notice.issuedTime, notice.action})
                args.Add(arg);
            browser->CallJScript("shownewaffiche", args);
        } else if (notice.type.CmpNoCase("bindgroup") != 0) {
            const wxString address = web->GetURL("systemnotice", "", "", "");
            // A notice pushed at sign-in may come before the links do: it opens with them.
            m_noticePageWaiting = address.empty();
            if (!address.empty()) m_noticePanel->OnNavigate(address);
        }
    }
    if (event.GetString() == "url" && CallCenterCondition()) PostClick(this, kWorkAreaButton);
    InterceptorHelper::execute("OnWebClientCome");
}

void DaxFrmMain::OnWebLinksCome(JabberEvent& event) {
    event.Skip();
    if (!m_noticePageWaiting || !m_noticePanel) return;
    const wxString address = MyWebManager::GetInstance()->GetURL("systemnotice", "", "", "");
    if (address.empty()) return;
    m_noticePageWaiting = false;
    m_noticePanel->OnNavigate(address);
}

void DaxFrmMain::OnResetUnreadMsg(wxCommandEvent& event) {
    ShowCounter(kUnreadCounter, event.GetInt());
}

void DaxFrmMain::OnDepartCome(JabberEvent& event) {
    if (event.GetExtraLong() == 1) return;
    ShowCounter(kUnreadCounter, 0);
}

void DaxFrmMain::OnResetOfflineMsg(wxCommandEvent& event) {
    ShowCounter(kOfflineCounter, std::max(0, event.GetInt()));
}

void DaxFrmMain::OnResetUnreadEmail(wxCommandEvent& event) {
    ShowCounter(kEmailCounter, std::max(0, event.GetInt()));
}

void DaxFrmMain::OnUnReadEmailNumCome(JabberEvent& event) {
    ShowCounter(kEmailCounter, event.GetInt());
    MsgUnreadManager::GetInstance()->NoteUnreadEmailCount(event.GetInt());
}

void DaxFrmMain::OnOfflineMsgNumCome(JabberEvent& event) {
    const int count = event.GetInt();
    if (count <= 0) return;
    ShowCounter(kOfflineCounter, count);
    // From here the count goes down as the user reads those messages. The
    // messages themselves were announced as they arrived (their senders
    // flash, one notice counts the burst): the server's count of them is no
    // second announcement.
    MsgUnreadManager::GetInstance()->ServerOfflineCount(count);
}

void DaxFrmMain::OnMucRoomUserKick(wxCommandEvent& event) {
    const auto* quit = dynamic_cast<const MucRoomUserQuit*>(event.GetClientObject());
    if (!quit || quit->GetMucRoomid().empty()) return;
    if (!IsFromRoomServiceOfJoinedRoom(*quit)) return;
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    for (const wxString& user : quit->GetMucRoomQuitUsers())
        records->DeleteRoomRecordsOf(quit->GetMucRoomid(), GetJidWithoutResource(user));
}

void DaxFrmMain::OnViewHistoryMsg(wxCommandEvent&) {
    PostClick(this, kHistoryButton);
}

void DaxFrmMain::OnIsFrameShow(wxCommandEvent& event) {
    auto* main = dynamic_cast<DAXCframe*>(wxGetTopLevelParent(this));
    if (!main) return;
    if (event.GetEventType() == talEVT_HIDE_FRAME) {
        // Lowered and hidden; the short pause lets the window system settle
        // before whatever asked for the hiding carries on.
        main->Lower();
        main->Show(false);
        wxMilliSleep(100);
    } else if (event.GetEventType() == talEVT_SHOW_FRAME) {
        if (!main->IsShown() && !main->IsIconized()) main->ShowMainFrmOnTop();
    }
}

void DaxFrmMain::OnHTMLCommand(wxCommandEvent& event) {
    wxCommandEvent link(wxEVT_COMMAND_HTML_URL, 0);
    link.SetString(event.GetString());
    DaxCooperationFrm::GetInstance()->OnCommand(link);
    event.Skip();
}

void DaxFrmMain::OnTodayInfoTimer(wxTimerEvent&) {
    if (m_todayInfoTimer.IsRunning()) m_todayInfoTimer.Stop();
    WebInfoIEFrame::ShowPage(_("Message to do"), MyWebManager::GetInstance()->GetURL("messagetodo", "", "", ""));
}
