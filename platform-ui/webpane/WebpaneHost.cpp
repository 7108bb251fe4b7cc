/*
 * Puts one browser inside a page window and relays what the engine reports. The event table
 * catches the browser's ActiveX events; the handlers copy the title, address or history state into
 * command events carrying the page's id and queue them on the page's own handler. Requests for new
 * windows take another path: a function shared by all hosts supplies a page, which gets a host of
 * its own.
 */
#include "WebpaneHost.h"

#include <wx/log.h>
#include <wx/webview.h>

#include "AxWebBrowser.h"
#include "WebUrlChecker.h"
#include "WebpaneEvents.h"

namespace {
void* (*newWindowFunc)() = nullptr;
}  // namespace

// Replaces any function set before; with null, OnNewWindow cancels every request.
void SetNewWindowFunc(void* (*func)()) { newWindowFunc = func; }

AxWindowAnswer WebpaneBrowser::PageWindowRequest(const AxPageCaller&, const wxString& url, bool) {
    if (url == "about:blank" || WebUrlChecker::IsWebAddress(url)) return AxWindowAnswer::kOpen;
    wxLogWarning("Refused a work-area page's request to open a window at a '%s' address.", url.BeforeFirst(':'));
    return AxWindowAnswer::kRefuse;
}

wxBEGIN_EVENT_TABLE(WebpaneHost, wxWindow)
    EVT_SIZE(WebpaneHost::OnSize)
    EVT_ACTIVEX(wxID_ANY, "TitleChange", WebpaneHost::OnTitle)
    EVT_ACTIVEX(wxID_ANY, "NavigateComplete2", WebpaneHost::OnNavigated)
    EVT_ACTIVEX(wxID_ANY, "DocumentComplete", WebpaneHost::OnDocumentComplete)
    EVT_ACTIVEX(wxID_ANY, "NewWindow2", WebpaneHost::OnNewWindow)
wxEND_EVENT_TABLE()

WebpaneHost::WebpaneHost(wxWindow* page, const wxRect& rect)
    : wxWindow(page, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE, "webpane") {
    // As a child window the browser is destroyed together with the host.
    m_browser = new WebpaneBrowser(this, wxID_ANY, wxPoint(0, 0), rect.GetSize(), wxBORDER_NONE);
}

// The cast from void* checks nothing, so `page` must really be a wxWindow*. Direct children alone
// are searched, and a host whose deletion has begun is passed over.
WebpaneHost* WebpaneHost::Of(void* page) {
    auto* window = static_cast<wxWindow*>(page);
    if (!window) return nullptr;
    for (wxWindow* child : window->GetChildren())
        if (auto* host = dynamic_cast<WebpaneHost*>(child); host && !host->IsBeingDeleted()) return host;
    return nullptr;
}

void WebpaneHost::Place(const wxRect& rect) { SetSize(rect); }

void WebpaneHost::OnSize(wxSizeEvent& event) {
    if (m_browser) m_browser->SetSize(GetClientSize());
    event.Skip();
}

void WebpaneHost::OnTitle(wxActiveXEvent& event) {
    // AddPendingEvent queues a copy, so the page reacts after the engine's event has returned.
    wxCommandEvent out(wxEVT_WEBPANE_TITLE, GetParent()->GetId());
    out.SetString(event["Text"].GetString());
    GetParent()->GetEventHandler()->AddPendingEvent(out);
    // Pages taken from the engine's page cache (back, forward) report little else.
    PostNavigationState();
}

void WebpaneHost::OnNavigated(wxActiveXEvent& event) {
    wxCommandEvent out(wxEVT_WEBPANE_ADDRESS, GetParent()->GetId());
    out.SetString(event["URL"].GetString());
    GetParent()->GetEventHandler()->AddPendingEvent(out);
    PostNavigationState();
}

void WebpaneHost::OnDocumentComplete(wxActiveXEvent&) { PostNavigationState(); }

// The int carries "can go back" and the extra long "can go forward"; without a web view both are
// 0.
void WebpaneHost::PostNavigationState() {
    auto* ax = m_browser ? dynamic_cast<AxWebBrowser*>(m_browser->GetBrowser()) : nullptr;
    wxWebView* view = ax ? ax->GetView() : nullptr;
    wxCommandEvent out(wxEVT_WEBPANE_NAVSTATE, GetParent()->GetId());
    out.SetInt(view && view->CanGoBack() ? 1 : 0);
    out.SetExtraLong(view && view->CanGoForward() ? 1 : 0);
    GetParent()->GetEventHandler()->AddPendingEvent(out);
}

void WebpaneHost::OnNewWindow(wxActiveXEvent& event) {
    // The new page comes from the page owner; without one nothing opens.
    auto* page = newWindowFunc ? static_cast<wxWindow*>(newWindowFunc()) : nullptr;
    if (!page) {
        event["Cancel"] = true;
        return;
    }
    // The new host fills the page, and its browser's dispatch goes back through ppDisp so that the
    // engine opens the window there. Cancel is cleared when that dispatch exists.
    auto* host = new WebpaneHost(page, wxRect(wxPoint(0, 0), page->GetClientSize()));
    AxDispatch* app = host->GetBrowser() ? host->GetBrowser()->GetApplication() : nullptr;
    event["ppDisp"] = static_cast<void*>(app);
    event["Cancel"] = app == nullptr;
}
