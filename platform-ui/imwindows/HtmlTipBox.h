#pragma once
// A web application shown as a tip.
#include "qTipFrmBase.h"

class wxIEHtmlWin;

/// A tip window with a browser on a web page; frees itself after its time.
class HtmlTipBox : public qTipFrmBase {
public:
    HtmlTipBox(wxWindow* parent, const wxString& url);
    const wxString& GetUrl() const { return m_url; }
    /// How long the tip stays, in seconds (0: until closed).
    void SetDelay(int seconds) { m_seconds = seconds; }
    int GetDelay() const { return m_seconds; }
    void StartTip() override;
    /// Tips alive right now.
    static int GetLiveCount();

private:
    wxString m_url;
    int m_seconds = 0;
    wxIEHtmlWin* m_browser = nullptr;
};
