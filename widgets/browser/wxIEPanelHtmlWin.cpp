/*
 * Judges which documents may call into the client, open windows or close them, and carries out the
 * calls it accepts. The decision rests on the document's address, and each such question ends in
 * IsDocumentTrusted. A page call first passes PageMayCall; the client's own names are then sent as
 * an event through DaxJabberJob or opened as a web address, and other names go to the receiver.
 * Before an address is opened the interceptors run, and a frame or the desktop browser follows
 * only if they return 0.
 */
#include "wxIEPanelHtmlWin.h"

#include <wx/log.h>
#include <wx/webview.h>

#include "AxWebBrowser.h"
#include "BrowserAddress.h"
#include "DaxJabberJob.h"
#include "DefaultInterceptorContext.h"
#include "HtmlCallFuncEvent.h"
#include "InterceptorHelper.h"
#include "WebUrlChecker.h"
#include "wxIECallBase.h"
#include "wxIEFrame.h"

namespace {
bool Is(const wxString& name, const char* what) { return name.CmpNoCase(what) == 0; }
}  // namespace

wxIEPanelHtmlWin::wxIEPanelHtmlWin(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name)
    : wxIEHtmlWin(parent, id, pos, size, style, name) {}

wxString wxIEPanelHtmlWin::GetCurrentAddress() const {
    auto* browser = dynamic_cast<AxWebBrowser*>(GetBrowser());
    return browser && browser->GetView() ? browser->GetView()->GetCurrentURL() : wxString();
}

// The comparison is exact: only "about:blank" itself depends on m_blankTrusted, which
// OnStringDocument clears. WebUrlChecker judges every other address.
bool wxIEPanelHtmlWin::IsDocumentTrusted(const wxString& address) const {
    if (address == "about:blank") return m_blankTrusted;
    return WebUrlChecker::IsBridgeAllowed(address);
}

bool wxIEPanelHtmlWin::IsCallerTrusted(const AxPageCaller& caller) const {
    // The engine's committed address guards against a document that lies;
    // the document's own guards against a load that commits meanwhile.
    return caller.top && IsDocumentTrusted(caller.committed) && IsDocumentTrusted(caller.document);
}

bool wxIEPanelHtmlWin::IsShownDocumentTrusted() const {
    auto* browser = dynamic_cast<AxWebBrowser*>(GetBrowser());
    return browser && IsDocumentTrusted(browser->GetCommittedAddress());
}

// No browser, a browser of another type and no current caller all end in the refusal below.
bool wxIEPanelHtmlWin::PageMayCall() const {
    auto* browser = dynamic_cast<AxWebBrowser*>(GetBrowser());
    const AxPageCaller* caller = browser ? browser->GetPageCaller() : nullptr;
    if (caller && IsCallerTrusted(*caller)) return true;
    wxLogWarning("Refused a page call from a page the client does not trust.");
    return false;
}

AxWindowAnswer wxIEPanelHtmlWin::PageWindowRequest(const AxPageCaller& caller, const wxString& url, bool viaEngine) {
    const bool file = url.Lower().StartsWith("file:");
    if (viaEngine) {
        // The engine's pop-up rules let it through; local files open only at
        // a trusted page's own request.
        if (!file) return AxWindowAnswer::kOpen;
        wxLogWarning("Refused a page's request to open a local file.");
        return AxWindowAnswer::kRefuse;
    }
    // Other pages are not refused here but left to the engine's pop-up rules. The install folder
    // test below is therefore reached only for an accepted caller.
    if (!IsCallerTrusted(caller)) return AxWindowAnswer::kLeaveToEngine;
    if (file && !WebUrlChecker::IsLocalPage(url)) {
        wxLogWarning("Refused a page's request to open a file outside the install folder.");
        return AxWindowAnswer::kRefuse;
    }
    return AxWindowAnswer::kOpen;
}

bool wxIEPanelHtmlWin::PageMayClose(const AxPageCaller& caller) { return IsCallerTrusted(caller); }

bool wxIEPanelHtmlWin::JScriptCheck(const wxString& name) {
    if (!PageMayCall()) return false;
    // These names are answered without a receiver; any other name is unknown while none is set.
    if (Is(name, "FetchUsers") || Is(name, "OpenUrl") || Is(name, "OpenIM") || Is(name, "OpenIE")) return true;
    return m_receiver && m_receiver->JScriptCheck(name);
}

// The event lives on the stack and its result is read as soon as SendEvent returns, so a handler
// must set the result before then.
wxString wxIEPanelHtmlWin::SendCallEvent(const wxString& name, const wxArrayString& args) {
    HtmlCallFuncEvent event(htmlEVT_HTMLCALL_FUNCTION);
    event.SetId(-1);
    event.SetFunction(name, args);
    event.SetIEWin(this);
    DaxJabberJob::GetInstance()->SendEvent(event, 0);
    return event.GetResult();
}

wxString wxIEPanelHtmlWin::JScriptProcess(const wxString& name, wxArrayString& args) {
    // Asked again here, because nothing ties this call to an earlier JScriptCheck.
    if (!PageMayCall()) return wxString();
    // Without arguments, FetchUsers and OpenUrl fall through to the receiver at the end, while
    // OpenIE returns an empty string.
    if (Is(name, "FetchUsers") && !args.empty()) return SendCallEvent(name, args);
    if (Is(name, "OpenIM")) return SendCallEvent(name, args);
    if (Is(name, "OpenUrl") && !args.empty()) {
        // Filled before the check, so that the address tested is the one opened.
        const wxString address = BrowserAddress::FillPlaceholders(args[0], BrowserAddress::kPageCall);
        if (!WebUrlChecker::IsWebAddress(address)) {
            wxLogWarning("Refused to open a page address that is no web address.");
            return wxString();
        }
        auto* context = new DefaultInterceptorContext;  // released by the run
        context->SetStrParam(address);
        // A result other than 0 keeps the client from opening its own frame. The context is gone
        // after the run, so the code below uses the local address.
        if (InterceptorHelper::execute("OpenUrl", context) == 0) {
            auto* frame = new wxIEFrame(nullptr, -1, wxString(), wxDefaultPosition, wxDefaultSize);
            if (args.size() >= 2) frame->SetTitle(args[1]);
            frame->LoadUrl(address);
            frame->Show();
        }
        return wxString();
    }
    if (Is(name, "OpenIE")) {
        if (args.empty()) return wxString();
        // One call yields two forms: the filled address is checked and opened, the kept one only
        // goes to the interceptors.
        const BrowserAddress::Filled filled = BrowserAddress::FillKeepingForm(args[0], BrowserAddress::kPageCall);
        const wxString& address = filled.address;
        if (!WebUrlChecker::IsWebAddress(address)) {
            wxLogWarning("Refused to open a page address that is no web address.");
            return wxString();
        }
        auto* context = new DefaultInterceptorContext;
        context->SetStrParam(address);
        // The form a work area may show of it: the password placeholders as the page wrote them.
        context->SetArrParam(wxArrayString(1, &filled.kept));
        if (InterceptorHelper::execute("OpenIE", context) == 0) BrowserAddress::OpenInDesktopBrowser(address);
        return wxString();
    }
    return m_receiver ? m_receiver->JScriptProcess(name, args) : wxString();
}
