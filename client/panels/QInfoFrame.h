#pragma once
// A frame that shows a web address.
#include <wx/frame.h>

/// A skinned browser frame for one address. Until the browser page joins,
/// it keeps the address and shows itself with the title and size given.
class QInfoFrame : public wxFrame {
public:
    QInfoFrame(const wxString& url, int delay, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    const wxString& GetUrl() const { return m_url; }

private:
    wxString m_url;
};
