// The menu commands that open the IM windows' side windows: user search,
// broadcasts, the room list, the outer links, subscribed business and fax;
// the talk head.
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/xrc/xmlres.h>

#include "DAXCframe.h"
#include "DaxFaxFrm.h"
#include "DaxJabberEventCenter.h"
#include "DaxTalkHeadFrame.h"
#include "DebtSearchFrame.h"
#include "MessageManager.h"
#include "MulTalkListFrame.h"
#include "MyWebManager.h"
#include "OuterLinkerManager.h"
#include "OuterLinkerSettingFrm.h"
#include "ShowCentred.h"
#include "webAppManager.h"

void DAXCframe::BindSideWindowCommands() {
    const auto id = [](const char* name) { return wxXmlResource::GetXRCID(name); };
    Bind(wxEVT_MENU, &DAXCframe::OnBuddyFind, this, id("buddy_find"));
    Bind(wxEVT_MENU, &DAXCframe::OnOperatorBroadcastSend, this, id("operator_broadcast_send"));
    Bind(wxEVT_MENU, &DAXCframe::OnOperatorTimerBroadcast, this, id("operator_timer_broadcast_send"));
    Bind(wxEVT_MENU, &DAXCframe::OnOperatorTimerBroadcastMgr, this, id("operator_timer_broadcast_mgr"));
    Bind(wxEVT_MENU, &DAXCframe::OnViewMulTalkList, this, id("operator_multalklist"));
    Bind(wxEVT_MENU, &DAXCframe::OnExternalMgr, this, id("external_manager"));
    Bind(wxEVT_MENU, &DAXCframe::OnSubbusiness, this, id("operator_sub_business"));
    Bind(wxEVT_MENU, &DAXCframe::OnOperatorFaxSend, this, id("operator_fax_send"));
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateOperatorFaxSend, this, id("operator_fax_send"));
    Bind(talEVT_HEADICON_CHANGED, &DAXCframe::OnHeadIconChange, this);
    DaxJabberEventCenter::GetInstance()->Register(this, talEVT_HEADICON_CHANGED, "DAXCframe", "talEVT_HEADICON_CHANGED");
    BindVideoAndRecordCommands();
}

void DAXCframe::OnBuddyFind(wxCommandEvent&) {
    DebtSearchFrame* search = DebtSearchFrame::GetInstance();
    search->Centre(wxBOTH);
    search->Show();
    // wxGTK yields to the running event loop here: without one (a command
    // sent before the main loop runs) it would crash, so the mark is skipped.
    if (wxEventLoopBase::GetActive()) search->RequestUserAttention(wxUSER_ATTENTION_INFO);
}

void DAXCframe::OnOperatorBroadcastSend(wxCommandEvent&) {
    MessageManager::GetInstance()->CreateBroadcastRoom(nullptr)->Show();
}

using talvix::shell::ShowCentred;

void DAXCframe::OnOperatorTimerBroadcast(wxCommandEvent&) {
    ShowCentred(MessageManager::GetInstance()->CreateTimerBroadcastRoom(nullptr, 0));
}

void DAXCframe::OnOperatorTimerBroadcastMgr(wxCommandEvent&) {
    ShowCentred(MessageManager::GetInstance()->CreateTimerBroadcastRoom(nullptr, 1));
}

void DAXCframe::OnViewMulTalkList(wxCommandEvent&) {
    // A new window asks for the rooms itself; an open one asks again.
    MulTalkListFrame* list = MulTalkListFrame::Find();
    if (list)
        list->Reload();
    else
        list = MulTalkListFrame::GetInstance();
    ShowCentred(list);
}

// The head picture changed: the talk head shows it on top.
void DAXCframe::OnHeadIconChange(wxCommandEvent& event) {
    DaxTalkHeadFrame* head = DaxTalkHeadFrame::GetInstance();
    head->SetPicture(event.GetString());
    ShowCentred(head);
}

void DAXCframe::OnExternalMgr(wxCommandEvent&) {
    OuterLinkerManager::GetInstance()->Load();
    OuterLinkerSettingFrm* settings = OuterLinkerSettingFrm::GetSetFrame();
    settings->ShowLinks();
    ShowCentred(settings);
}

void DAXCframe::OnSubbusiness(wxCommandEvent&) {
    const wxString url = MyWebManager::GetInstance()->GetURL("subbusiness");
    if (url.empty()) return;
    webAppManager::GetInstance()->ShowWeb("frame", url, _("Subscribe business"), 500, 400, 0);
}

void DAXCframe::OnOperatorFaxSend(wxCommandEvent&) {
    if (MyWebManager::GetInstance()->GetURL("fax").empty()) return;
    DaxFaxFrm::SendFaxFrm(wxEmptyString);
}

// Without a fax page the entry is disabled; otherwise it is left alone.
void DAXCframe::OnUpdateOperatorFaxSend(wxUpdateUIEvent& event) {
    if (MyWebManager::GetInstance()->GetURL("fax").empty()) event.Enable(false);
}
