#include "PhoneRequestDlg.h"

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "bmPhoneControlCenter.h"

PhoneRequestDlg::PhoneRequestDlg(const wxString& peer, wxWindow*)
    : qTipFrmBase(_("Voice call"), wxString::Format(_("%s asks for a voice call"), ParseName(peer)), 20000),
      m_peer(peer) {
    AddAction(_("Accept"), [this] { Accept(); });
}

void PhoneRequestDlg::Accept() {
    // The peer asked for a voice call: call its VoIP number as the people
    // store knows it.
    bmPhoneControlCenter::GetInstance()->CallUser(m_peer);
    Destroy();
}
