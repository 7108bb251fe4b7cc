// The main menu's video conferences, file manager and phone records.
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxKamvuFrm.h"
#include "DaxSelectUser.h"
#include "FileManagerFrame.h"
#include "InterceptorHelper.h"
#include "QInfoFrame.h"
#include "RecendPhoneRecordFrm.h"
#include "ShowCentred.h"
#include "VideoUnit.h"

namespace {
// The answer 2 selects the video-conference windows of the IM windows.
bool ConferenceWindowsProvideVideo() {
    return InterceptorHelper::execute("GetVideoProvider") == 2;
}

// Opens the session's meeting page for `room` (none: the list); false when
// the session has no join-meeting page.
bool OpenMeeting(const wxString& room) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString address =
        VideoUnit::MeetingAddress(job->GetjoinmeetingUrl(), room, ParseName(job->GetMyJid()));
    if (address.empty()) {
        wxMessageBox(_("Failed to connect to Vedio Server"), _("Message:"), wxOK | wxCENTRE | wxSTAY_ON_TOP);
        return false;
    }
    new QInfoFrame(address, 0, "Video", wxDefaultPosition, wxSize(600, 400));
    return true;
}
}  // namespace

void DAXCframe::BindVideoAndRecordCommands() {
    const auto id = [](const char* name) { return wxXmlResource::GetXRCID(name); };
    Bind(wxEVT_MENU, &DAXCframe::OnCreateVideo, this, id("operator_createvideo"));
    Bind(wxEVT_MENU, &DAXCframe::OnVideoList, this, id("operator_videolist"));
    Bind(wxEVT_MENU, &DAXCframe::OnFileManage, this, id("operator_filemanage"));
    Bind(wxEVT_MENU, &DAXCframe::OnPhoneRecord, this, id("operator_phone_record"));
    Bind(cltEVT_VIDEOROOM_READY, &DAXCframe::OnVideoRoomReady, this);
    DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_VIDEOROOM_READY, "DAXCframe", "cltEVT_VIDEOROOM_READY");
}

void DAXCframe::OnCreateVideo(wxCommandEvent&) {
    if (ConferenceWindowsProvideVideo()) {
        DaxKamvuFrm* conference = DaxKamvuFrm::GetInstance();
        if (DaxKamvuFrm::PrepareIsOK())
            conference->LoadVideoRoom(wxEmptyString, 1);
        else
            conference->BringForward();
        return;
    }
    DaxSelectUser picker(nullptr, 2, true, _("Select User:"), 10018, _("Usrer:"), wxDefaultPosition,
                         wxSize(450, 330), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU);
    if (picker.ShowModal() != wxID_OK) return;
    const wxArrayString users = picker.GetSelectedUsers();
    const wxArrayString groups = picker.GetSelectedGroups();
    const wxArrayString departs = picker.GetSelectedDeparts();
    if (users.empty() && groups.empty() && departs.empty()) return;
    if (VideoUnit::GetInstance()->CreateAutoVideoRoom(users, groups, departs, wxEmptyString).empty())
        wxMessageBox(_("Not connected to the server."), _("Message:"), wxOK | wxCENTRE);
}

void DAXCframe::OnVideoList(wxCommandEvent&) {
    if (ConferenceWindowsProvideVideo()) {
        DaxKamvuFrm1* list = DaxKamvuFrm1::GetInstance();
        if (DaxKamvuFrm1::PrepareIsOK()) {
            list->LoadVideoRoom(wxEmptyString, 2);
            list->SetSize(630, 400);  // the position is kept
        } else {
            list->BringForward();
        }
        return;
    }
    OpenMeeting(wxEmptyString);
}

// The server named the room the user asked for: its meeting page opens.
void DAXCframe::OnVideoRoomReady(wxCommandEvent& event) {
    if (event.GetInt() < 0) {
        wxMessageBox(wxString::Format(_("The video conference could not be created: %s"), event.GetString()),
                     _("Message:"), wxOK | wxCENTRE);
        return;
    }
    OpenMeeting(event.GetString());
}

void DAXCframe::OnFileManage(wxCommandEvent&) {
    talvix::shell::ShowCentred(FileManagerFrame::GetInstance());
}

// A new window each time, with the calls as they are now.
void DAXCframe::OnPhoneRecord(wxCommandEvent&) {
    auto* records = new RecendPhoneRecordFrm(nullptr, 1, "RecendPhoneRecordFrm");
    talvix::shell::ShowCentred(records);
}
