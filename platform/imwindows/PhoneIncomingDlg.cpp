/*
 * A tip built from the caller's number, which it keeps; the parent argument is unused.
 */
#include "PhoneIncomingDlg.h"

#include <wx/intl.h>

PhoneIncomingDlg::PhoneIncomingDlg(const wxString& number, wxWindow*)
    : qTipFrmBase(_("Incoming call"), wxString::Format(_("Call from %s"), number), 15000), m_number(number) {}
