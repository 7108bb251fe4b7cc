/*
 * Places one browser window inside a scrolled panel and stands between that browser and the
 * panel's receiver. OnNavigate fills in the address, takes the label it carries and loads it
 * unless an interceptor objects. Browser events return through the event table, where the panel
 * may cancel a navigation, show the local error page or open a new frame before passing the event
 * to the receiver. A label ties the panel to the registry and to the interceptors until DropLabel
 * undoes both.
 */
#include "wxIEPanel.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "AxWebBrowser.h"
#include "BrowserAddress.h"
#include "BrowserLabelRegistry.h"
#include "DefaultInterceptorContext.h"
#include "FoundationFiles.h"
#include "InterceptorHelper.h"
#include "LanguageHandler.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "WebUrlChecker.h"
#include "wxIECallBase.h"
#include "wxIEFrame.h"
#include "wxIEPanelHtmlWin.h"

wxDEFINE_EVENT(wxEVT_COMMAND_HTML_URL, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxIEPanel, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(wxIEPanel, wxScrolledWindow)
    EVT_ACTIVEX_DISPID(wxID_ANY, DISPID_STATUSTEXTCHANGE, wxIEPanel::OnMSHTMLStatusTextChangeX)
    EVT_ACTIVEX(wxID_ANY, "BeforeNavigate2", wxIEPanel::OnMSHTMLBeforeNavigate2X)
    EVT_ACTIVEX(wxID_ANY, "TitleChange", wxIEPanel::OnMSHTMLTitleChangeX)
    EVT_ACTIVEX(wxID_ANY, "NewWindow2", wxIEPanel::OnMSHTMLNewWindow2X)
    EVT_ACTIVEX(wxID_ANY, "ProgressChange", wxIEPanel::OnMSHTMLProgressChangeX)
    EVT_ACTIVEX(wxID_ANY, "DownloadComplete", wxIEPanel::OnMSHTMLDownloadComplete)
    EVT_ACTIVEX(wxID_ANY, "DocumentComplete", wxIEPanel::OnMSHTMLDocumentComplete)
    EVT_ACTIVEX(wxID_ANY, "NavigateComplete2", wxIEPanel::OnMSHTMLNavigateComplete2)
    EVT_ACTIVEX(wxID_ANY, "OnQuit", wxIEPanel::OnWebBrowserClose)
    EVT_SIZE(wxIEPanel::OnSize)
wxEND_EVENT_TABLE()

namespace {
constexpr const char kErrorPageName[] = "talvix_localerr.html";

/// The active element's link in the page, for plug-ins taking new windows.
wxString ActiveHref(wxIEHtmlWin* win) {
    // The attribute is read as the page wrote it, so a relative link such as "a.html" stays
    // relative. A missing browser, a failed script or a result that is not a string gives an empty
    // string.
    auto* browser = win ? dynamic_cast<AxWebBrowser*>(win->GetBrowser()) : nullptr;
    AxVariant r;
    if (!browser || !browser->RunScript("(function(){var e=document.activeElement;"
                                        "var h=e&&e.getAttribute&&e.getAttribute('href');return h===null?'':h;})()",
                                        &r))
        return wxString();
    return r.vt == VT_BSTR ? r.bstrVal.text : wxString();
}
}  // namespace

wxIEPanel::wxIEPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name) {
    Create(parent, nullptr, id, pos, size, style, name);
}

wxIEPanel::wxIEPanel(wxWindow* parent, wxIECallBase* receiver, int id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name) {
    Create(parent, receiver, id, pos, size, style, name);
}

// Without this the registry could still hand out a panel that no longer exists.
wxIEPanel::~wxIEPanel() { DropLabel(); }

bool wxIEPanel::Create(wxWindow* parent, wxIECallBase* receiver, int id, const wxPoint& pos, const wxSize& size,
                       long style, const wxString& name) {
    if (!wxScrolledWindow::Create(parent, id, pos, size, style, name)) return false;
    m_style = style;
    m_receiver = receiver;
    CreateInnerBrowser();
    return true;
}

void wxIEPanel::CreateInnerBrowser() {
    // Create makes the browser; OnNavigate and PrepareBrowser call this again only if there is
    // none yet.
    if (!m_browser) {
        m_browser = new wxIEPanelHtmlWin(this, -1, wxPoint(0, 0), GetSize(), m_style);
        m_browser->SetReceiver(m_receiver);
        m_browser->SetBackgroundColour(wxColour(192, 192, 192, 255));
    }
    // The browser stays hidden until OnNavigate shows it.
    m_browser->Hide();
}

wxIEHtmlWin* wxIEPanel::GetIEWindow() const { return m_browser; }

void wxIEPanel::PrepareBrowser() {
    if (!m_browser) CreateInnerBrowser();
    m_browser->PrepareEngine();
}

wxString wxIEPanel::LocalErrorPage() {
    LanguageHandler* languages = LanguageHandler::GetInstance();
    wxFileName page(daxfoundation::GetInstallFolder(), kErrorPageName);
    // The language's folder is relative to the install folder ("locale/en").
    const wxString local = languages->GetLanguageLocal(languages->GetSelected());
    // With "locale/en" the page lies in the folders "locale" and "en" below the install folder.
    // Leaving out ".." keeps the path from climbing out of it, and the 0 turns off wxSplit's
    // escape character.
    for (const wxString& dir : wxSplit(local, '/', 0))
        if (!dir.empty() && dir != "." && dir != "..") page.AppendDir(dir);
    return wxFileName::FileNameToURL(page);
}

void wxIEPanel::OnNavigate(const wxString address) {
    const wxString filled = BrowserAddress::FillPlaceholders(address, BrowserAddress::kNavigate);
    if (!m_browser) CreateInnerBrowser();
    m_browser->SetSize(GetClientSize());
    // The label is looked up in the original address, while the interceptors get the filled one.
    // If they object, the browser is neither shown nor loaded by this call.
    if (!TakeLabel(address, filled)) return;
    m_browser->Show();
    if (filled.empty()) return;  // nothing to load: the panel just shows
    m_browser->LoadUrl(filled);
}

// An address without a label keeps the panel's current one, and an empty label drops it. Any other
// label is registered and announced, and only the answer 0 lets the navigation go on. A panel
// labelled "a" that is given "b" releases "a" first; given "a" again, it registers and announces
// it again without a release.
bool wxIEPanel::TakeLabel(const wxString& address, const wxString& filled) {
    bool present = false;
    const wxString label = BrowserAddress::LabelOf(address, &present);
    if (!present) return true;
    if (label != m_label) DropLabel();  // a panel answers to its latest label only
    m_label = label;
    if (label.empty()) return true;
    BrowserLabelRegistry::Register(label, this);
    auto* context = new DefaultInterceptorContext;  // released by the run
    context->SetStrParam(label);
    wxArrayString addresses;
    addresses.Add(filled);
    context->SetArrParam(addresses);
    context->SetPtrParam(m_browser->GetBrowser());
    return InterceptorHelper::execute("BrowserCtrlCreate", context) == 0;
}

void wxIEPanel::DropLabel() {
    if (m_label.empty()) return;
    const wxString label = m_label;
    // Cleared before the interceptors run, so a nested call finds no label and returns at once.
    m_label.clear();
    if (!BrowserLabelRegistry::Unregister(label, this)) return;  // another panel has it now
    auto* context = new DefaultInterceptorContext;
    context->SetStrParam(label);
    InterceptorHelper::execute("BrowserCtrlRelease", context);
}

void wxIEPanel::LoadErrorPageLater() {
    // The browser is still deciding on the refused navigation: load afterwards.
    CallAfter([this] {
        if (m_browser) m_browser->LoadUrl(LocalErrorPage());
    });
}

void wxIEPanel::OnMSHTMLBeforeNavigate2X(wxActiveXEvent& event) {
    const wxString url = event["URL"].GetString();
    // The blank page skips the checks below, and the receiver does not hear of it.
    if (url == "about:blank" || !m_browser) return;
    // The name alone is not enough: a web address that merely contains it still goes through the
    // checks. The real error page must be exempt, or it would be cancelled and asked for again
    // without end.
    const bool isErrorPage = url.Contains(kErrorPageName) && WebUrlChecker::IsLocalPage(url);
    if (!isErrorPage) {
        const Presence* presence = PresenceManager::GetInstance()->GetMyPresence();
        if (!presence || presence->GetType() == 2) {
            event["Cancel"] = true;
            LoadErrorPageLater();
        } else if (url.Contains("shdoclc.dll") || url.Contains("http:///") || url.Contains("http://?")) {
            // The address is the engine's own error page or has no host, so the local page takes
            // its place. An ending of "#" and the local page's address marks that page as the one
            // that failed, and then nothing more is loaded.
            event["Cancel"] = true;
            // A missing error page must not fail over to itself for ever.
            if (!url.EndsWith("#" + LocalErrorPage())) LoadErrorPageLater();
        } else if (!event["Cancel"].GetBool() &&
                   (url.Contains("tal_start.htm") || url.Contains("tal_group.htm") || url.Contains("tal_myspace.htm"))) {
            // These pages are not loaded here. The parent gets the address, less its first three
            // characters, as a pending event that it handles after this one; a navigation
            // cancelled earlier sends nothing.
            event["Cancel"] = true;
            if (GetParent()) {
                wxCommandEvent command(wxEVT_COMMAND_HTML_URL, 0);
                command.SetString(url.Mid(3));
                GetParent()->GetEventHandler()->AddPendingEvent(command);
            }
        }
    }
    // Labels come only from the client's own navigations (OnNavigate): a
    // page must not claim a label that other programs then reach.
    if (m_receiver) m_receiver->OnMSHTMLBeforeNavigate2X(this, event);
    event.Skip();
}

void wxIEPanel::OnMSHTMLTitleChangeX(wxActiveXEvent& event) {
    // The panel may sit several windows deep, so the search climbs to the top-level window. Only a
    // wxIEFrame takes the page's title; other windows keep theirs.
    wxWindow* top = GetParent();
    while (top && !top->IsTopLevel()) top = top->GetParent();
    if (auto* frame = dynamic_cast<wxIEFrame*>(top)) {
        const wxString text = event["Text"].GetString();
        if (!text.empty() && text != "about:blank" && !text.StartsWith("http://")) frame->SetTitle(text);
    }
    if (m_receiver) m_receiver->OnMSHTMLTitleChangeX(this, event);
    event.Skip();
}

void wxIEPanel::OnMSHTMLNewWindow2X(wxActiveXEvent& event) {
    // With the flag at 1 the panel opens no frame and does not tell the receiver, but leaves the
    // request to other handlers.
    if (m_newWindowFlag == 1) {
        event.Skip();
        return;
    }
    if (!m_label.empty()) {
        auto* context = new DefaultInterceptorContext;
        context->SetStrParam(m_label);
        wxArrayString hrefs;
        // The event brings no address that is used here, so the focused link stands in for it;
        // without one the list stays empty.
        const wxString href = ActiveHref(m_browser);
        if (!href.empty()) hrefs.Add(href);
        context->SetArrParam(hrefs);
        context->SetPtrParam(m_browser ? m_browser->GetBrowser() : nullptr);
        if (InterceptorHelper::execute("BrowserNewWindow2", context) != 0) {
            event["Cancel"] = true;
            event.Skip();
            return;
        }
    }
    // The frame is given no address, so its own OnShow loads nothing over the page that the
    // browser puts there.
    auto* frame = new wxIEFrame(nullptr, -1, wxString(), wxPoint(0, 0), wxSize(800, 500));
    // The browser loads the page's address itself: show the frame's browser
    // without an address of its own.
    if (frame->GetPanel()) frame->GetPanel()->OnNavigate(wxString());
    wxIEHtmlWin* ie = frame->GetIE();
    // A blank window is the client's own only when a trusted page opened it.
    if (auto* opened = dynamic_cast<wxIEPanelHtmlWin*>(ie))
        opened->SetBlankTrusted(m_browser && m_browser->IsShownDocumentTrusted());
    // The browser loads the page's address into the browser we hand back.
    event["ppDisp"] = static_cast<void*>(ie ? ie->GetApplication() : nullptr);
    // An earlier refusal is lifted only when there is a browser to hand over; otherwise "Cancel"
    // keeps its value.
    if (ie && ie->GetApplication()) event["Cancel"] = false;
    frame->Centre(wxHORIZONTAL);
    frame->Show();
    if (m_receiver) m_receiver->OnMSHTMLNewWindow2X(this, event);
    event.Skip();
}

// The handlers from here to OnWebBrowserClose add nothing of their own: the receiver comes first,
// then Skip lets further handlers see the event.
void wxIEPanel::OnMSHTMLStatusTextChangeX(wxActiveXEvent& event) {
    if (m_receiver) m_receiver->OnMSHTMLStatusTextChangeX(this, event);
    event.Skip();
}

void wxIEPanel::OnMSHTMLProgressChangeX(wxActiveXEvent& event) {
    if (m_receiver) m_receiver->OnMSHTMLProgressChangeX(this, event);
    event.Skip();
}

void wxIEPanel::OnMSHTMLDownloadComplete(wxActiveXEvent& event) {
    if (m_receiver) m_receiver->OnMSHTMLDownloadComplete(this, event);
    event.Skip();
}

void wxIEPanel::OnMSHTMLDocumentComplete(wxActiveXEvent& event) {
    if (m_receiver) m_receiver->OnMSHTMLDocumentComplete(this, event);
    event.Skip();
}

void wxIEPanel::OnMSHTMLNavigateComplete2(wxActiveXEvent& event) {
    if (m_receiver) m_receiver->OnMSHTMLNavigateComplete2(this, event);
    event.Skip();
}

void wxIEPanel::OnWebBrowserClose(wxActiveXEvent& event) {
    if (m_receiver) m_receiver->OnWebBrowserClose(this, event);
    event.Skip();
}

void wxIEPanel::OnSize(wxSizeEvent& event) {
    // Size events can arrive while the base window is being created, before there is a browser.
    if (m_browser) m_browser->SetSize(0, 0, event.GetSize().x, event.GetSize().y, wxSIZE_AUTO);
}

// An unknown label, or a panel without a browser, gives an empty reference, so callers must test
// the result.
BrowserCtrlRef GetBrowserCtrl(const wxString& label) {
    wxIEPanel* panel = BrowserLabelRegistry::Find(label);
    if (!panel || !panel->GetIEWindow()) return BrowserCtrlRef();
    return BrowserCtrlRef(panel->GetIEWindow());
}
