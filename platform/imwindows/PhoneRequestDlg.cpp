#include "PhoneRequestDlg.h"

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "Journal.h"

PhoneRequestDlg::PhoneRequestDlg(const wxString& peer, wxWindow*)
    : qTipFrmBase(_("Voice call"), wxString::Format(_("%s asks for a voice call"), ParseName(peer)), 20000),
      m_peer(peer) {
    AddAction(_("Accept"), [this] { Accept(); });
}

void PhoneRequestDlg::Accept() {
    // Seam: the softphone's peer video answers the request; until it does,
    // the acceptance is recorded.
    talvix::JournalNote(std::string("PhoneRequestDlg::Accept ") + m_peer.utf8_str().data());
    Destroy();
}
