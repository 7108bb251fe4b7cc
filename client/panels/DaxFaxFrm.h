#pragma once
// The fax window: the deployment's fax web page in a browser frame.
#include "HtmlFrame.h"

/// The fax page (the server's web link "fax") for one receiver or none.
class DaxFaxFrm : public HtmlFrame {
public:
    /// Opens a fax window for `receiver` (a fax number or empty) and shows
    /// it; null when the deployment has no fax page.
    static DaxFaxFrm* SendFaxFrm(const wxString& receiver);
    /// The page address the window opened.
    const wxString& GetAddress() const { return m_address; }

private:
    explicit DaxFaxFrm(const wxString& address);
    wxString m_address;
};
