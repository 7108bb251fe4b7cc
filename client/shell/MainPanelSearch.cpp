// The main panel's search box: a confirmed search opens the chosen user's
// chat, finds the user in the organisation tree (call-centre mode) or starts
// the search frame; a click elsewhere closes the suggestions.
#include "DaxFrmMain.h"

#include "ChatHelpers.h"
#include "ChatWindowConfig.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxSearchPanel.h"
#include "DaxUserSimpleInfo.h"
#include "DebtSearchFrame.h"
#include "MessageManager.h"
#include "OrgPanel.h"
#include "OrgTabPanel.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"

namespace {
constexpr int kSearchType = 0;
constexpr int kSearchKind = 6;
constexpr int kOrgPage = 1001;

/// Starts the search frame's offline search for `text`; `checkServer` gives
/// the frame `server` as its server content when it is not the own one.
void SearchOffline(const wxString& text, const wxString& server, bool checkServer) {
    DebtSearchFrame* frame = DebtSearchFrame::GetInstance();
    frame->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    frame->SetInitContent(text, kSearchType, kSearchKind, 0);
    if (checkServer && server != DaxJabberJob::GetInstance()->GetServername()) frame->SetServerContent(0, server);
    frame->Show(true);
    frame->SearchUserOffline(text, kSearchType, kSearchKind, server, "0", "20");
}

bool IsCallCenter() {
    return GetEnableCallCenter() || GetMyUserRole() == 2;
}
}  // namespace

void DaxFrmMain::OnSearchBegin(wxCommandEvent& event) {
    if (!m_searchPanel || event.GetClientData() != m_searchPanel) return;  // another search box's
    OnSearchEnterPressed(event);
    ShowTab(ID_TAB_ORG);
}

void DaxFrmMain::OnSearchEnterPressed(wxCommandEvent& event) {
    if (!m_searchPanel) return;
    wxString text = m_searchPanel->GetSearchContent();
    wxString server;
    const int kind = event.GetInt();
    const wxString selected = event.GetString();
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    if (!text.empty() && kind == 1 && !selected.empty()) {
        const wxString own = job->GetMyJid();
        const wxString ownServer = ParseServer(own);
        if (!ownServer.empty() && ownServer != ParseServer(selected)) server = ParseServer(selected);
        if (selected == own) {
            text = GetJidWithoutResource(selected);
        } else {
            const DaxUserSimpleInfo record = GetUserSimpleInfo(selected);
            if (!record.IsValid() || record.GetDepartId().empty()) OrgUtil::GetInstance()->GetUserInfo(selected, false);
            if (DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom(selected, wxEmptyString))
                room->ShowRoom();
            else
                SearchOffline(ParseName(selected), server, false);
            return;
        }
    } else if (!text.empty() && kind == 2 && !selected.empty()) {
        text = GetJidWithoutResource(selected);
        const wxString ownServer = job->GetServername();
        if (!ownServer.empty() && ownServer != ParseServer(selected)) server = ParseServer(selected);
    }
    if (text.empty()) return;

    if (IsCallCenter()) {
        ShowDefaultWindow();
        auto* tabs = dynamic_cast<OrgTabPanel*>(GetTabPage(ID_TAB_ORG));
        auto* page = tabs ? dynamic_cast<OrgPanel*>(tabs->GetTabPanel(kOrgPage)) : nullptr;
        OrtTreeList* tree = page ? page->GetOrgTree() : nullptr;
        if (tree && tree->PositionUser(text)) return;
    }
    if (kind == 1 || kind == 2) text = ParseName(text);
    SearchOffline(text, server, true);
}

void DaxFrmMain::OnMove(wxMoveEvent& event) {
    event.Skip();
    if (m_searchPanel) m_searchPanel->HideSearchHelp();
}

void DaxFrmMain::OnMouseDown(wxMouseEvent& event) {
    event.Skip();
    if (m_searchPanel) m_searchPanel->HideSearchHelp();
}
