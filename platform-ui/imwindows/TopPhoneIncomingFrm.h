#pragma once
// The incoming-call page window of the call-centre mode.
#include "wxIEFrame.h"

/// A browser frame on the shipped page phoneCenter/phoneIncoming.html; the
/// page asks for the caller's number with the page call "GetIncomingNumber".
class TopPhoneIncomingFrm : public wxIEFrame {
public:
    explicit TopPhoneIncomingFrm(const wxString& number);
    const wxString& GetNumber() const { return m_number; }
    /// The frames open right now (the top frame's tests look for them).
    static int GetOpenCount();

    bool JScriptCheck(const wxString name) override;
    wxString JScriptProcess(const wxString name, wxArrayString args) override;

private:
    wxString m_number;
};
