#pragma once
// The phone-status web window.
#include "QInfoFrame.h"

/// The phone server's status page; at most one is open. While it is,
/// GetCurrent names it and IsOpen answers true.
class QPhoneStatusFrame : public QInfoFrame {
public:
    QPhoneStatusFrame(const wxString& url, int delay, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~QPhoneStatusFrame() override;
    static QPhoneStatusFrame* GetCurrent();
    static bool IsOpen();

private:
    void OnClose(wxCloseEvent& event);

    wxDECLARE_CLASS(QPhoneStatusFrame);
};
