#pragma once
// The small incoming-call tip.
#include "qTipFrmBase.h"

/// Shows the caller's number near the tray; frees itself.
class PhoneIncomingDlg : public qTipFrmBase {
public:
    PhoneIncomingDlg(const wxString& number, wxWindow* parent);
    const wxString& GetNumber() const { return m_number; }

private:
    wxString m_number;
};
