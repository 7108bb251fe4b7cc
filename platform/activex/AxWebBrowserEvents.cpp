// The browser control's events: what the engine reports becomes the
// browser's events, and a page's new windows are admitted or refused.
#include "AxWebBrowser.h"

#include <wx/log.h>
#include <wx/utils.h>
#include <wx/webview.h>

bool AxWebBrowser::FireBeforeNavigate2(const wxString& url, const wxString& target) {
    AxVariant urlV = AxVariant::Bstr(url), flagsV = AxVariant::I4(0), targetV = AxVariant::Bstr(target);
    AxVariant postV, headersV = AxVariant::Bstr(wxString());
    VARIANT_BOOL cancel = VARIANT_FALSE;
    AxVariant disp;
    disp.vt = VT_DISPATCH;
    disp.pdispVal = this;
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Ref(VT_BOOL, &cancel),    AxVariant::Ref(VT_VARIANT, &headersV),
                AxVariant::Ref(VT_VARIANT, &postV),  AxVariant::Ref(VT_VARIANT, &targetV),
                AxVariant::Ref(VT_VARIANT, &flagsV), AxVariant::Ref(VT_VARIANT, &urlV),
                disp};
    FireEvent(DISPID_BEFORENAVIGATE2, p);
    return cancel != VARIANT_FALSE;
}

void AxWebBrowser::FireUrlEvent(DISPID dispid, const wxString& url) {
    AxVariant urlV = AxVariant::Bstr(url);
    AxVariant disp;
    disp.vt = VT_DISPATCH;
    disp.pdispVal = this;
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Ref(VT_VARIANT, &urlV), disp};
    FireEvent(dispid, p);
}

void AxWebBrowser::FireTextEvent(DISPID dispid, const wxString& text) {
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Bstr(text)};
    FireEvent(dispid, p);
}

void AxWebBrowser::FireNoArgs(DISPID dispid) {
    DISPPARAMS p;
    FireEvent(dispid, p);
}

void AxWebBrowser::FireProgress(int progress, int max) {
    DISPPARAMS p;
    p.rgvarg = {AxVariant::I4(max), AxVariant::I4(progress)};
    FireEvent(DISPID_PROGRESSCHANGE, p);
}

void AxWebBrowser::OnNavigating(wxWebViewEvent& e) {
    const std::shared_ptr<bool> alive = m_alive;
    m_userClick = m_userClickPending;
    m_userClickPending = false;
    const bool cancel = FireBeforeNavigate2(e.GetURL(), e.GetTarget());
    if (!*alive) return;
    m_userClick = false;
    if (cancel) e.Veto();
}

void AxWebBrowser::OnNavigated(wxWebViewEvent& e) {
    m_lostDocument = false;
    FireUrlEvent(DISPID_NAVIGATECOMPLETE2, e.GetURL());
}

void AxWebBrowser::OnLoaded(wxWebViewEvent& e) {
    m_firstLoadDone = true;
    const std::shared_ptr<bool> alive = m_alive;
    // A failed page has no document of its own: its error page is announced instead.
    if (!m_failedUrl.empty() && e.GetURL() == m_failedUrl) m_failedUrl.clear();
    else FireUrlEvent(DISPID_DOCUMENTCOMPLETE, e.GetURL());
    if (*alive) FireNoArgs(DISPID_DOWNLOADCOMPLETE);
}

void AxWebBrowser::OnPageFailed(const wxString& url) {
    if (!m_view) return;
    m_failedUrl = url;
    ShowErrorPage(url);
}

void AxWebBrowser::ShowErrorPage(const wxString& url) {
    // Once the engine has finished with the page, announce the engine's error
    // page the way handlers know it, so they may load their own instead.
    const std::shared_ptr<bool> alive = m_alive;
    m_view->CallAfter([this, alive, url] {
        if (!*alive) return;
        const bool cancel = FireBeforeNavigate2("res://shdoclc.dll/navcancl.htm#" + url, wxString());
        if (!*alive || cancel) return;
        wxString shown = url;
        shown.Replace("&", "&amp;");
        shown.Replace("<", "&lt;");
        shown.Replace(">", "&gt;");
        LoadHtml("<!doctype html><title>The page cannot be displayed</title><h3>The page cannot be displayed</h3><p>" +
                 shown + "</p>");
    });
}

void AxWebBrowser::OnTitle(wxWebViewEvent& e) { FireTextEvent(DISPID_TITLECHANGE, e.GetString()); }

void AxWebBrowser::OnNewWindow(wxWebViewEvent& e) {
    if (AdmitEngineWindow(e.GetURL())) HandleNewWindow(e.GetURL());
}

void AxWebBrowser::OnMainFrameCommitted(const wxString& url) { m_committed = url; }

bool AxWebBrowser::AdmitEngineWindow(const wxString& url) {
    // Judged now, against the document the engine has committed: by the time
    // the window opens that may have changed.
    AxPageCaller caller;
    caller.document = caller.committed = m_committed;
    AxWindowAnswer verdict = AxWindowAnswer::kRefuse;
    return AdmitNewWindow(caller, url, true, &verdict);
}

void AxWebBrowser::OnCreateRequest(const wxString& url) {
    if (!m_view || !AdmitEngineWindow(url)) return;
    // The engine is inside its own call: answer once it has returned.
    const std::shared_ptr<bool> alive = m_alive;
    m_view->CallAfter([this, alive, url] {
        if (*alive) HandleNewWindow(url);
    });
}

bool AxWebBrowser::AdmitNewWindow(const AxPageCaller& caller, const wxString& url, bool viaEngine,
                                  AxWindowAnswer* answer) {
    // A page may open web pages and local files in a new window, never
    // script or inline documents: those would run in the new window with the
    // client's bridge, whoever asked for them.
    const wxString lower = url.Lower();
    if (!(lower.StartsWith("http://") || lower.StartsWith("https://") || lower.StartsWith("file:") ||
          lower == "about:blank")) {
        wxLogWarning("Refused a page's request to open a window at a '%s' address.", lower.BeforeFirst(':'));
        *answer = AxWindowAnswer::kRefuse;
        return false;
    }
    AxClientSite* site = GetClientSite();
    *answer = site ? site->AnswerWindowRequest(caller, url, viaEngine) : AxWindowAnswer::kOpen;
    if (*answer != AxWindowAnswer::kOpen) return false;
    if (m_windowAllowance <= 0) {
        wxLogWarning("Refused a page's request to open more windows than one user action allows.");
        *answer = AxWindowAnswer::kRefuse;
        return false;
    }
    --m_windowAllowance;
    return true;
}

void AxWebBrowser::HandleNewWindow(const wxString& url) {
    AxDispatch* target = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Ref(VT_BOOL, &cancel), AxVariant::Ref(VT_DISPATCH, &target)};
    const std::shared_ptr<bool> alive = m_alive;
    FireEvent(DISPID_NEWWINDOW2, p);
    if (!*alive || cancel) return;
    if (target) {
        if (auto* other = dynamic_cast<AxWebBrowser*>(target)) other->Navigate2(url, 0, wxString());
        return;
    }
    // Nobody took the window: hand web addresses to the desktop's browser.
    if (url.StartsWith("http://") || url.StartsWith("https://")) wxLaunchDefaultBrowser(url);
}

void AxWebBrowser::LoseDocument() {
    if (m_lostDocument) return;
    m_lostDocument = true;
    FireNoArgs(DISPID_ONQUIT);
}

void AxWebBrowser::OnWebProcessGone() {
    if (!m_view) return;
    // The page's process ended (it crashed, or the engine ended it for what
    // the page did): the window stays, with an error page for the document.
    // Only the client or a page allowed to close its window ends the document.
    ShowErrorPage(m_committed);
}

void AxWebBrowser::OnMouseTarget(const wxString& link) {
    m_hoverLink = link;
    // The engine hit-tests the pointer's move after the press reached us:
    // its first report, still at the press's point, tells what was pressed.
    if (m_pressAwaitingTarget && wxGetMousePosition() == *m_pressAwaitingTarget) m_pressedLink = link;
    m_pressAwaitingTarget.reset();
    FireTextEvent(DISPID_STATUSTEXTCHANGE, link);
}

void AxWebBrowser::OnPointerPress(const wxPoint& at) {
    OnUserInput();
    m_pressedLink = m_hoverLink;
    m_pressAwaitingTarget = at;
}

void AxWebBrowser::OnKeyPress() {
    OnUserInput();
    m_pressedLink.clear();
    m_pressAwaitingTarget.reset();
}

bool AxWebBrowser::TakeClickedLink(const wxString& url) {
    if (m_pressedLink.empty() || url != m_pressedLink) return false;
    m_pressedLink.clear();
    return true;
}

void AxWebBrowser::OnProgressNotify(double progress) {
    if (progress >= 1.0) FireProgress(-1, 10000);
    else FireProgress(static_cast<int>(progress * 10000), 10000);
}
