#include "PhoneRequestDlg.h"

#include <wx/intl.h>

#include <wx/log.h>

#include "ChatHelpers.h"
#include "DaxUserSimpleInfo.h"
#include "bmPhoneControlCenter.h"

PhoneRequestDlg::PhoneRequestDlg(const wxString& peer, wxWindow*)
    : qTipFrmBase(_("Voice call"), wxString::Format(_("%s asks for a voice call"), ParseName(peer)), 20000),
      m_peer(peer) {
    AddAction(_("Accept"), [this] { Accept(); });
}

void PhoneRequestDlg::Accept() {
    // The peer asked for a voice call: call its VoIP number as the people
    // store knows it.
    wxCommandEvent dial(wxEVT_NULL, 0);
    dial.SetString(GetUserSimpleInfo(m_peer).GetVoipPhone());
    if (!bmPhoneControlCenter::GetInstance()->OnCallDial(dial))
        wxLogWarning("voice call to %s not placed: no VoIP number or the phone is busy", m_peer);
    Destroy();
}
