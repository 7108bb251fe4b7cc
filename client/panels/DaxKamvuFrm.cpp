/*
 * Shows the session's meeting pages in browser frames. LoadVideoRoom picks the page by kind, adds
 * the room and the user's name, navigates and brings the window to the front.
 */
#include "DaxKamvuFrm.h"

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "VideoUnit.h"
#include "wxIEPanel.h"

KamvuFrameBase::KamvuFrameBase(const wxString& title) : HtmlFrame(nullptr, wxEmptyString) {
    SetTitle(title);
    SetSize(800, 600);
}

wxString KamvuFrameBase::PageOf(int kind) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // A kind other than 1 or 2 gives an empty page, which LoadVideoRoom refuses.
    const wxString page = kind == 1 ? job->GetCreatemeetingUrl() : kind == 2 ? job->GetjoinmeetingUrl() : wxString();
    // Only web pages: the address is checked the same way it is built.
    return VideoUnit::MeetingAddress(page, wxEmptyString, wxEmptyString).empty() ? wxString() : page;
}

bool KamvuFrameBase::LoadVideoRoom(const wxString& room, int kind) {
    const wxString page = PageOf(kind);
    // Checked before anything changes, so a refused call leaves the loaded page and m_address as
    // they were.
    if (page.empty()) return false;
    m_address = VideoUnit::MeetingAddress(page, room, ParseName(DaxJabberJob::GetInstance()->GetMyJid()));
    GetPanel()->SetBackgroundColour(wxColour(255, 255, 255));
    GetPanel()->OnNavigate(m_address);
    BringForward();
    return true;
}

void KamvuFrameBase::BringForward() {
    Centre(wxBOTH);
    if (IsIconized()) Iconize(false);
    Show();
    Raise();
}

DaxKamvuFrm::DaxKamvuFrm() : KamvuFrame(_("Video Conference")) {}

DaxKamvuFrm1::DaxKamvuFrm1() : KamvuFrame(_("Video Conference List")) {}
