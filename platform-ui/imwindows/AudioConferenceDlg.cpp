/*
 * Names a conference's creator in a tip whose Join action passes the room id to
 * bmPhoneControlCenter inside a command event built by hand, then destroys the tip.
 */
#include "AudioConferenceDlg.h"

#include <wx/clntdata.h>
#include <wx/intl.h>

#include "ChatHelpers.h"
#include "bmPhoneControlCenter.h"

AudioConferenceDlg::AudioConferenceDlg(const AudioData& data, wxWindow*, void*)
    : qTipFrmBase(_("Audio conference"),
                  wxString::Format(_("%s invites you to an audio conference"), ParseName(data.GetAudioCreater())),
                  30000),
      m_data(data) {
    AddAction(_("Join"), [this] { Join(); });
}

void AudioConferenceDlg::Join() {
    wxCommandEvent dial(wxEVT_NULL, 0);
    // It lives on the stack, so the event's pointer to it is valid only until Join returns.
    wxStringClientData room(m_data.GetAudioRoomID());  // a command event does not own its client object
    dial.SetClientObject(&room);
    bmPhoneControlCenter::GetInstance()->OnCallDial(dial);
    Destroy();
}
