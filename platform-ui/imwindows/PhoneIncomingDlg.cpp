#include "PhoneIncomingDlg.h"

#include <wx/intl.h>

#include "bmPhoneControlCenter.h"

PhoneIncomingDlg::PhoneIncomingDlg(const wxString& number, wxWindow*)
    : qTipFrmBase(_("Incoming call"), wxString::Format(_("Call from %s"), number), 15000), m_number(number) {
    // The soft phone answers or refuses the ringing call; the tip goes either way.
    AddAction(_("Answer"), [this] {
        bmPhoneControlCenter::GetInstance()->TakeCall();
        Close(true);
    });
    AddAction(_("Refuse"), [this] {
        wxCommandEvent hangUp(wxEVT_NULL, 0);
        bmPhoneControlCenter::GetInstance()->OnCallHangUp(hangUp);
        Close(true);
    });
}
