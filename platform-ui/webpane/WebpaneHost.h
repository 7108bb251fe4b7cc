#pragma once
// One page's browser and what it reports to the page window.
#include <wx/window.h>

#include "wxActiveXEvent.h"
#include "wxIEHtmlWin.h"

/// The browser of a work-area page. Its pages answer no page calls, and it
/// opens new windows only for web addresses and "about:blank".
class WebpaneBrowser : public wxIEHtmlWin {
public:
    using wxIEHtmlWin::wxIEHtmlWin;

protected:
    AxWindowAnswer PageWindowRequest(const AxPageCaller& caller, const wxString& url, bool viaEngine) override;
};

/// Holds the browser inside the page window and turns its events into the
/// page window's title, address and navigation-state events.
class WebpaneHost : public wxWindow {
public:
    WebpaneHost(wxWindow* page, const wxRect& rect);
    /// The host inside `page`; null when the page has none.
    static WebpaneHost* Of(void* page);

    WebpaneBrowser* GetBrowser() const { return m_browser; }
    void Place(const wxRect& rect);

private:
    void OnSize(wxSizeEvent& event);
    void OnTitle(wxActiveXEvent& event);
    void OnNavigated(wxActiveXEvent& event);
    void OnDocumentComplete(wxActiveXEvent& event);
    void OnNewWindow(wxActiveXEvent& event);
    void PostNavigationState();

    WebpaneBrowser* m_browser = nullptr;  // child window

    wxDECLARE_EVENT_TABLE();
};

/// The function that answers pages for new windows (null: none open).
void SetNewWindowFunc(void* (*func)());
