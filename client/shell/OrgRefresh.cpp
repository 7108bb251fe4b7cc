// The main window's organisation commands: refresh the tree, refresh the own
// groups, download the whole organisation with a progress dialog.
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/xrc/xmlres.h>

#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "MenuEvents.h"
#include "OrgDownload.h"
#include "OrgUtil.h"
#include "QGroupManager.h"
#include "SignInEvents.h"
#include "wxFlatMenuBar.h"

namespace {

bool ConfirmRefresh(wxWindow* parent, const wxString& question) {
    wxMessageDialog ask(parent, question, _("Confirm:"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxSTAY_ON_TOP);
    return ask.ShowModal() == wxID_YES;
}

void SendRefresh(wxEventType type) {
    wxCommandEvent refresh(type, 0);
    refresh.SetInt(2);
    DaxJabberJob::GetInstance()->SendEvent(refresh, 0);
}

}  // namespace

void DAXCframe::EnableOrgDownloadItem(bool enable) {
    if (m_menuBar) m_menuBar->Enable(wxXmlResource::GetXRCID("operator_org_download"), enable);
}

void DAXCframe::OnOrgUpdate(wxCommandEvent&) {
    if (!ConfirmRefresh(this, _("Are you sure to Refresh Organization?"))) return;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString local = job->GetUserLocal();
    if (!local.empty()) {
        const wxString stored = wxFileName(local, "directdepart.xml").GetFullPath();
        if (wxFileName::FileExists(stored)) wxRemoveFile(stored);
    }
    OrgUtil* org = OrgUtil::GetInstance();
    org->GetUserInfo(GetJidWithoutResource(job->GetMyJid()), true);
    SendRefresh(cltEVT_ORG_REFRESH);
    wxString server = org->GetOrgSelServer();
    org->SetOrgDownloadTime(server, "0");
    if (server == job->GetServername()) server.clear();
    org->GetDepart("0", "0", server, wxEmptyString);
}

void DAXCframe::OnMyContactUpdate(wxCommandEvent&) {
    if (!ConfirmRefresh(this, _("Are you sure to Refresh MyContact?"))) return;
    SendRefresh(cltEVT_MYCONTACT_REFRESH);
    QGroupManager::GetInstance(1)->GetUserGroups(wxEmptyString, wxEmptyString);
}

void DAXCframe::OnOrgDownload(wxCommandEvent&) {
    EnableOrgDownloadItem(false);
    // The stall watch starts afresh with each download.
    m_lastValue = -1;
    m_repeatCount = 0;
    OrgDownload* download = OrgDownload::GetInstance();
    download->SendDownloadOrg(OrgUtil::GetInstance()->GetOrgSelServer(), "0");
    download->SetUpdateVal(0);
}

void DAXCframe::OnOfflineOrgCome(JabberEvent& event) {
    event.Skip();
    m_max = OrgDownload::GetInstance()->GetMax();
    StartProgDownload(this);
}

// The dialog's timer, once a second. The download thread's counters and
// markers are atomics: each is read once here, never under a lock.
void DAXCframe::UpdateOrgProgrss() {
    OrgDownload* download = OrgDownload::GetInstance();
    // Records that could not be written are no finished download: the
    // user is told, and the download time stays as it was.
    if (download->GetIsFailed()) {
        CancelProgDownload();
        return;
    }
    int value = download->GetUpdateVal();
    if (download->GetDownloadAll() == 1) {
        if (download->GetIsTiming()) {
            value = std::min(value, m_max);
            if (value == m_max) {
                FinishProgDownload();
            } else {
                GoOnProgDownload(value);
            }
        }
    } else if (download->GetIsFinished()) {
        FinishProgDownload();
    }
    if (value != m_lastValue) {
        m_lastValue = value;
        m_repeatCount = 0;
    } else {
        ++m_repeatCount;
    }
    // Ten ticks without progress: the download counts as failed (and stays
    // failed on every later tick the dialog may still give).
    if (m_repeatCount >= 10) {
        CancelProgDownload();
    } else {
        IsProgDownloadFailure();
    }
}

void DAXCframe::FinishProgDownload() {
    IProgressUsers::FinishProgDownload();
    OrgDownload* download = OrgDownload::GetInstance();
    const int updating = download->GetUpdateFlag();
    download->SetUpdateVal(0);
    if (updating == 1) SaveOrgDownloadTime();
}

void DAXCframe::CancelProgDownload() {
    IProgressUsers::CancelProgDownload();
    EnableOrgDownloadItem(true);
    OrgDownload::GetInstance()->SetIsStop(true);
}

void DAXCframe::ClearProgDownload() {
    IProgressUsers::ClearProgDownload();
    if (!OrgDownload::GetInstance()->GetIsFinished()) EnableOrgDownloadItem(true);
}

void DAXCframe::SaveOrgDownloadTime() {
    const wxString now = wxString::Format("%lld", static_cast<long long>(wxGetLocalTimeMillis().GetValue()));
    OrgUtil::GetInstance()->SetOrgDownloadTime(DaxJabberJob::GetInstance()->GetServername(), now);
}
