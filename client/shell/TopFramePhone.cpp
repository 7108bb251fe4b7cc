// The top frame's phone, audio-conference, video and assistance requests.
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "AssistenceDlg.h"
#include "AudioConferenceDlg.h"
#include "ChatHelpers.h"
#include "ChatWindowConfig.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxUserSimpleInfo.h"
#include "HeldRequests.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "OrgUtil.h"
#include "PhoneDial.h"
#include "PhoneIncomingDlg.h"
#include "PhoneRequestDlg.h"
#include "TopFrameEventTypes.h"
#include "TopFramePackets.h"
#include "TopPhoneIncomingFrm.h"
#include "VideoControl.h"
#include "VideoManager.h"
#include "bmPhoneControlCenter.h"

namespace {

bool IsOwnJid(const wxString& jid) {
    return IsEqualJid(jid, DaxJabberJob::GetInstance()->GetMyJid());
}

/// An audio conference the user is asked into, as the held requests keep it
/// (each conference a request of its own).
HeldRequest ConferenceNotice(const AudioData& data) {
    // The room number in the details tells two conferences of the same creator apart, as the other
    // fields would be equal for both.
    return HeldRequest{HeldRequests::kNotice, GetJidWithoutResource(data.GetAudioCreater()), wxEmptyString,
                       wxString::Format(_("%s invites you to an audio conference"), ParseName(data.GetAudioCreater())),
                       {{"room", data.GetAudioRoomID()}}};
}

}  // namespace

// Shows an incoming call, but only if it has a number, the phone is registered and no conversation
// is running; otherwise the event is dropped silently.
void DaxMainFrame::OnPhoneComing(wxCommandEvent& event) {
    const wxString number = event.GetString();
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    if (number.empty() || phone->GetRegisterEvent() != bmPhoneControlCenter::REGISTERED ||
        phone->GetCallState() == bmPhoneControlCenter::CALL_TALKING)
        return;
    // The small tip is for users who have neither the call centre enabled nor role 2. Either one
    // is enough to get the phone page in a window of its own.
    if (!GetEnableCallCenter() && GetMyUserRole() != 2) {
        (new PhoneIncomingDlg(number, nullptr))->StartTip();
        return;
    }
    auto* frame = new TopPhoneIncomingFrm(number);
    frame->LoadUrl(GetLocalPath() + "/phoneCenter/phoneIncoming.html");
    frame->CentreOnScreen(wxBOTH);
    frame->SetWindowStyleFlag(frame->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    frame->Show();
}

void DaxMainFrame::OnP2PAudioRequest(wxCommandEvent& event) {
    const wxString peer = event.GetString();
    if (peer.empty()) return;
    // The held request is filed under the peer's address without its resource, while the dialog
    // below gets the address as it came.
    const HeldRequest held{HeldRequests::kVoiceCall, GetJidWithoutResource(peer), wxEmptyString,
                           wxString::Format(_("%s asks for a voice call"), ParseName(peer)), {}};
    HeldRequests::GetInstance()->Arrive(held, "voice call request", [&peer] {
        // The peer's record, not the own, asked for only when its tip opens.
        if (!GetUserSimpleInfo(peer).IsValid()) OrgUtil::GetInstance()->GetUserInfo(peer, false);
        return new PhoneRequestDlg(peer, nullptr);
    });
}

// Answers a video packet by its type, always towards the sender's address without the resource.
// Types other than the three below are ignored.
void DaxMainFrame::OnVideoSelectCome(wxCommandEvent& event) {
    const auto* video = static_cast<const VideoIQ*>(event.GetClientData());
    if (!video) return;
    const wxString peer = GetJidWithoutResource(video->GetRootFrom());
    if (peer.empty()) return;
    switch (video->GetVideoType()) {
        case 601:
            // The direct answer needs both the option switched on and the phone not registered.
            // With a registered phone the soft variant is sent even if the option is on.
            if (GetP2PVideoOpen() &&
                bmPhoneControlCenter::GetInstance()->GetRegisterEvent() != bmPhoneControlCenter::REGISTERED)
                VideoManager::SendAudioP2P(peer, video->GetVoipNumber(), video->GetAddress());
            else
                VideoManager::SendAudioSoft(peer, video->GetVoipNumber());
            break;
        case 602:
            VideoControl::OnSelectP2PAudio(peer);
            break;
        case 603:
            VideoControl::OnSelectSoftAudio(peer);
            break;
        default:
            break;
    }
}

// Builds the text in steps: the general text for the code first, then the server's own words for
// 607, and last the replacements for 405 and 500. Those two replace the text only if withRefusals
// is set, so an invitation that fails with 405 keeps the general text, while a failed creation
// gets the sentence about the room.
void DaxMainFrame::ShowConferenceError(const AudioData& data, bool withRefusals) {
    long code = 0;
    // A code that is no number still reports a failure, under its own text.
    if (!data.GetAudioCode().ToLong(&code)) code = -1;
    wxString message = DaxErrorManager::GetErrorInfo(static_cast<int>(code));
    if (code == 607) message += data.GetErrorContent();
    if (withRefusals && code == 405) message = _("the room already have audio conference, request failed!");
    if (withRefusals && code == 500) message = _("haven't free conference id, request failed!");
    wxMessageBox(message, _("tip"), wxOK | wxCENTRE, nullptr);
}

// Handles the answer to a conference creation. A non-empty code means failure and concerns only
// the user who created it. Without a code the creator dials the room number, and everyone else
// gets the conference as a held request.
void DaxMainFrame::OnAudioRoomCreate(wxCommandEvent& event) {
    const auto* data = static_cast<const AudioData*>(event.GetClientData());
    if (!data) return;
    if (!data->GetAudioCode().empty()) {
        if (!IsOwnJid(data->GetAudioCreater())) return;
        // Sent before the error is shown, because the message box is modal and would hold the
        // event back until the user closes it.
        wxCommandEvent failed(talEVT_PHONE_CALLFAIL, 0);
        DaxJabberJob::GetInstance()->SendEvent(failed, 1);
        ShowConferenceError(*data, true);
        return;
    }
    if (data->GetAudioRoomID().empty()) return;
    if (IsOwnJid(data->GetAudioCreater()))
        talvix::shell::Dial(data->GetAudioRoomID());
    else
        HeldRequests::GetInstance()->Arrive(ConferenceNotice(*data), "audio conference",
                                            [data] { return new AudioConferenceDlg(*data, nullptr, nullptr); });
}

// Handles an invitation to a conference. Unlike a creation, it never dials by itself: a listed
// user is asked through the held requests.
void DaxMainFrame::OnAudioRoomInvite(wxCommandEvent& event) {
    const auto* data = static_cast<const AudioData*>(event.GetClientData());
    if (!data) return;
    if (!data->GetAudioCode().empty()) {
        // A failed invitation is reported only to the conference's creator, and only while the
        // chat room it belongs to can still be found.
        if (MessageManager::GetInstance()->FindChatRoom(data->GetConfid()) && IsOwnJid(data->GetAudioCreater()))
            ShowConferenceError(*data, false);
        return;
    }
    // The packet lists all invited users, so it counts only if the own address is among them.
    // Returning at the first match keeps a list that names the user twice from raising two
    // requests.
    for (const wxString& user : data->GetAudioUsers())
        if (IsOwnJid(user)) {
            HeldRequests::GetInstance()->Arrive(ConferenceNotice(*data), "audio conference invitation",
                                                [data] { return new AudioConferenceDlg(*data, nullptr, nullptr); });
            return;
        }
}

// Dials the conference again without asking, so the conditions are strict: a registered phone, a
// packet without an error code and no call of any state in progress.
void DaxMainFrame::OnAudioRoomRecall(wxCommandEvent& event) {
    const auto* data = static_cast<const AudioData*>(event.GetClientData());
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    if (!data || phone->GetRegisterEvent() != bmPhoneControlCenter::REGISTERED) return;
    if (!data->GetAudioCode().empty()) return;
    if (phone->GetCallState() == bmPhoneControlCenter::CALL_NONE) talvix::shell::Dial(data->GetAudioRoomID());
}

// Passes the audio state on to the chat room named by the event's string. Without a state no room
// is looked up, and without a room the event is dropped.
void DaxMainFrame::OnAudioStateCome(wxCommandEvent& event) {
    void* state = event.GetClientData();
    DaxChatRoom* room = state ? MessageManager::GetInstance()->FindChatRoom(event.GetString()) : nullptr;
    if (!room) return;
    wxCommandEvent refresh(cltEVT_REFRESH_AUDIOSTATE, 0);
    refresh.SetClientData(state);
    // ProcessEvent runs the room's handlers before it returns, so the state pointer is used while
    // the event that brought it is still being handled.
    room->GetEventHandler()->ProcessEvent(refresh);
}

void DaxMainFrame::OnAssistnceRequest(wxCommandEvent& event) {
    const auto* request = static_cast<const AssistenceRequest*>(event.GetClientData());
    const wxString peer = event.GetString();
    if (!request || peer.empty()) return;
    // The details hold strings, so the control flag is stored as "1" or "0" beside the request's
    // text.
    const HeldRequest held{HeldRequests::kAssistance, GetJidWithoutResource(peer), wxEmptyString,
                           ParseName(peer) + ": " + request->text,
                           {{"text", request->text}, {"control", request->control ? "1" : "0"}}};
    HeldRequests::GetInstance()->Arrive(held, "assistance request", [&] {
        auto* dialog = new AssistenceDlg(peer, request->text, request->control,
                                         wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        dialog->SetSize(200, 150);
        return dialog;
    });
}
