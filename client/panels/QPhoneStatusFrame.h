#pragma once
// The phone-status web window.
#include <wx/frame.h>

/// The phone server's status page. While one exists, GetCurrent names it.
class QPhoneStatusFrame : public wxFrame {
public:
    QPhoneStatusFrame(const wxString& url, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~QPhoneStatusFrame() override;
    static QPhoneStatusFrame* GetCurrent();
    const wxString& GetUrl() const { return m_url; }

private:
    wxString m_url;
};
