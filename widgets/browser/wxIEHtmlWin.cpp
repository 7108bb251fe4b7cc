/*
 * Hosts the browser control in a window and turns the client's requests into calls on it. The
 * constructor sets up the control, binds the edit keys to menu commands and starts a timer that
 * closes the surrounding frame once the document is gone. Strings and streams meet in one
 * LoadStream, which collects all bytes and hands them to the browser as a single text. Loading
 * such text and running script both need an existing document and give up quietly without one.
 */
#include "wxIEHtmlWin.h"

#include <cstring>
#include <sstream>
#include <vector>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/webview.h>

#include "AxWebBrowser.h"
#include "IStdStreamAdaptor.h"
#include "IWxStreamAdaptor.h"
#include "WebUrlChecker.h"
#include "wxHeapMemoryInputStream.h"

wxBEGIN_EVENT_TABLE(wxIEHtmlWin, wxActiveX)
    EVT_MENU(wxID_COPY, wxIEHtmlWin::OnCopy)
    EVT_MENU(wxID_PASTE, wxIEHtmlWin::OnPaste)
    EVT_MENU(wxID_CUT, wxIEHtmlWin::OnCut)
    EVT_MENU(wxID_REDO, wxIEHtmlWin::OnRedo)
    EVT_MENU(wxID_UNDO, wxIEHtmlWin::OnUndo)
    EVT_MENU(wxID_SELECTALL, wxIEHtmlWin::OnSelectAll)
    EVT_MENU(wxID_CLEAR, wxIEHtmlWin::OnClear)
    EVT_MENU(wxID_FIND, wxIEHtmlWin::OnFind)
    EVT_MENU(wxID_DELETE, wxIEHtmlWin::OnDelete)
    EVT_CHAR(wxIEHtmlWin::OnChar)
    EVT_TIMER(wxIEHtmlWin::kCloseWatchTimerId, wxIEHtmlWin::OnKillSelf)
wxEND_EVENT_TABLE()

wxIEHtmlWin::wxIEHtmlWin(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxActiveX(parent, CLSID{AxWebBrowser::kClassId}, id, pos, size, style, name) {
    SetupBrowser();
    wxAcceleratorEntry entries[9];
    // Each key sends a menu command with the given id, and the event table routes that id to its
    // handler, so the two lists must stay in step.
    entries[0].Set(wxACCEL_CTRL, 'C', wxID_COPY);
    entries[1].Set(wxACCEL_CTRL, 'V', wxID_PASTE);
    entries[2].Set(wxACCEL_CTRL, 'X', wxID_CUT);
    entries[3].Set(wxACCEL_CTRL, 'Y', wxID_REDO);
    entries[4].Set(wxACCEL_CTRL, 'Z', wxID_UNDO);
    entries[5].Set(wxACCEL_CTRL, 'A', wxID_SELECTALL);
    entries[6].Set(wxACCEL_CTRL, 'D', wxID_CLEAR);
    entries[7].Set(wxACCEL_CTRL, 'F', wxID_FIND);
    entries[8].Set(wxACCEL_NORMAL, WXK_DELETE, wxID_DELETE);
    SetAcceleratorTable(wxAcceleratorTable(9, entries));
    // The watch starts last, after SetupBrowser has fetched the control, because a tick that finds
    // no browser closes the frame. It then looks every 100 milliseconds.
    m_timer = std::make_unique<wxTimer>(this, kCloseWatchTimerId);
    m_timer->Start(100);
}

wxIEHtmlWin::~wxIEHtmlWin() {
    // The timer goes first so that no tick reaches a window being torn down. The control belongs
    // to the base class, so its pointer is only dropped.
    m_timer.reset();
    m_webBrowser = nullptr;
}

void wxIEHtmlWin::SetupBrowser() {
    // The cast gives null when the control could not be made or is of another type, and the other
    // methods therefore test this pointer.
    m_webBrowser = dynamic_cast<AxWebBrowser*>(GetControl());
    if (!m_webBrowser) return;
    // Sets a property by name and skips a name the control does not know. Automation expects the
    // new value of a property as an argument named DISPID_PROPERTYPUT.
    auto put = [&](const char* name, bool value) {
        DISPID id;
        if (FAILED(m_webBrowser->GetIDsOfNames(name, &id))) return;
        DISPPARAMS p;
        p.rgvarg = {AxVariant::Bool(value)};
        p.rgdispidNamedArgs = {DISPID_PROPERTYPUT};
        m_webBrowser->Invoke(id, DISPATCH_PROPERTYPUT, p, nullptr);
    };
    put("MenuBar", false);
    put("AddressBar", false);
    put("StatusBar", false);
    put("ToolBar", false);
    put("RegisterAsBrowser", true);
    put("RegisterAsDropTarget", true);
    put("Visible", true);
    m_webBrowser->Navigate2("about:blank", 0, wxString());
}

AxWindowAnswer wxIEHtmlWin::PageWindowRequest(const AxPageCaller&, const wxString& url, bool) {
    // Only file addresses are tested, in lower case so that "FILE:" counts too; an address of
    // another kind may open.
    if (url.Lower().StartsWith("file:") && !WebUrlChecker::IsLocalPage(url)) {
        wxLogWarning("Refused a page's request to open a file outside the install folder.");
        return AxWindowAnswer::kRefuse;
    }
    return AxWindowAnswer::kOpen;
}

AxControl* wxIEHtmlWin::GetBrowser() const { return GetControl(); }

AxDispatch* wxIEHtmlWin::GetApplication() const { return m_webBrowser ? m_webBrowser->GetApplication() : nullptr; }

void wxIEHtmlWin::PrepareEngine() {
    if (m_webBrowser) m_webBrowser->PrepareView();
}

void wxIEHtmlWin::PrepareEngineContext() { AxWebBrowser::PrepareEngineContext(); }

void wxIEHtmlWin::LoadUrl(const wxString& url) { LoadUrl(url, wxString()); }

void wxIEHtmlWin::LoadUrl(const wxString& url, const wxString& targetFrame) {
    constexpr int navNoReadFromCache = 4;
    if (m_webBrowser) m_webBrowser->Navigate2(url, navNoReadFromCache, targetFrame);
}

// Only S_OK counts as success in these four, so a missing browser, an error code and S_FALSE all
// give false.
bool wxIEHtmlWin::GoBack() { return m_webBrowser && m_webBrowser->GoBack() == S_OK; }
bool wxIEHtmlWin::GoForward() { return m_webBrowser && m_webBrowser->GoForward() == S_OK; }
bool wxIEHtmlWin::GoSearch() { return m_webBrowser && m_webBrowser->GoSearch() == S_OK; }
bool wxIEHtmlWin::Stop() { return m_webBrowser && m_webBrowser->Stop() == S_OK; }

bool wxIEHtmlWin::GoHome() {
    try {
        // This one goes through the call by name, which reports failure by an exception; the catch
        // turns that into false.
        CallMethod("GoHome", static_cast<VARIANT*>(nullptr), -1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool wxIEHtmlWin::Refresh(wxIEHtmlRefreshLevel level) {
    // The level's number is passed on unchanged, so the enumerators must keep their values 0, 1
    // and 3.
    return m_webBrowser && m_webBrowser->Refresh2(static_cast<int>(level)) == S_OK;
}

void wxIEHtmlWin::ExecWB(int cmd, int option, VARIANT* in, VARIANT* out) {
    if (m_webBrowser) m_webBrowser->ExecWB(cmd, option);
}

void wxIEHtmlWin::OnCopy(wxCommandEvent&) { ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER); }
void wxIEHtmlWin::OnPaste(wxCommandEvent&) { ExecWB(OLECMDID_PASTE, OLECMDEXECOPT_DONTPROMPTUSER); }
void wxIEHtmlWin::OnCut(wxCommandEvent&) { ExecWB(OLECMDID_CUT, OLECMDEXECOPT_DONTPROMPTUSER); }
void wxIEHtmlWin::OnRedo(wxCommandEvent&) { ExecWB(OLECMDID_REDO, OLECMDEXECOPT_DONTPROMPTUSER); }
void wxIEHtmlWin::OnUndo(wxCommandEvent&) { ExecWB(OLECMDID_UNDO, OLECMDEXECOPT_DONTPROMPTUSER); }
void wxIEHtmlWin::OnSelectAll(wxCommandEvent&) { ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER); }
void wxIEHtmlWin::OnClear(wxCommandEvent&) { ExecWB(OLECMDID_CLEARSELECTION, OLECMDEXECOPT_DONTPROMPTUSER); }
void wxIEHtmlWin::OnDelete(wxCommandEvent&) { ExecWB(OLECMDID_DELETE, OLECMDEXECOPT_DONTPROMPTUSER); }

void wxIEHtmlWin::OnFind(wxCommandEvent&) {
    if (m_webBrowser) m_webBrowser->ShowFindDialog();
}

void wxIEHtmlWin::OnChar(wxKeyEvent& event) { event.Skip(); }

void wxIEHtmlWin::OnNavigationKey(wxNavigationKeyEvent& event) {
    if (event.IsFromTab()) event.Skip();
}

void wxIEHtmlWin::OnKillSelf(wxTimerEvent&) {
    const bool noBrowser = m_webBrowser == nullptr;
    // The document goes only when the client quits the browser or a trusted
    // page closes its window (a failed load or a dead web process shows an
    // error page instead).
    if (!noBrowser && m_webBrowser->HasDocument()) return;
    // A script call into the page waits in an event loop of its own; the
    // frame stays until it has its answer, as it would while a blocking
    // call runs.
    if (!noBrowser && m_webBrowser->IsWaitingForScript()) return;
    // Stopping before the close matters when the frame merely hides: the window lives on, and a
    // running timer would close it again at every tick. IsCloseWatchRunning reports false from
    // here on.
    m_timer->Stop();
    // The frame around the browser (through its panel, or holding it
    // directly) closes as its user would close it, so its close handling
    // (hide instead of close) applies. The casts are checked: the parent
    // chain holds panels as well as frames.
    wxWindow* p = GetParent();
    wxWindow* g = p ? p->GetParent() : nullptr;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // In a wxIEFrame the parent is the panel and the grandparent the frame, so the grandparent is
    // tried first. If it is the application's top window it is passed over, and the parent is
    // closed only if it is itself a frame; with a panel as parent nothing closes.
    auto* outer = dynamic_cast<wxFrame*>(g);
    wxFrame* frame = outer && outer != top ? outer : dynamic_cast<wxFrame*>(p);
    if (frame) frame->Close();
}

// Takes over one reference from the caller and releases it even when there is no document to load
// into, so the caller must not use the adaptor afterwards without a reference of its own.
bool wxIEHtmlWin::LoadStream(IStreamAdaptorBase* adaptor) {
    if (!adaptor) return false;
    bool ok = false;
    if (m_webBrowser && m_webBrowser->HasDocument()) {
        // Derived windows are told before the load begins, so they can note that the coming
        // document is a string.
        OnStringDocument();
        // The prefix comes ahead of the stream's own bytes: the text "<p>Hi</p>" loads as
        // "<html><p>Hi</p>".
        adaptor->m_pendingBytes = "<html>";
        // All bytes are gathered before decoding, because a character of several UTF-8 bytes may
        // be split between two reads of 8192.
        std::string bytes;
        char buf[8192];
        for (;;) {
            // Reset on each pass, so a read that delivers nothing ends the loop even if it leaves
            // the count untouched.
            unsigned long got = 0;
            adaptor->Read(buf, sizeof buf, &got);
            if (got == 0) break;
            bytes.append(buf, got);
        }
        // One encoding for the whole document: UTF-8.
        ok = m_webBrowser->LoadHtml(wxString::FromUTF8(bytes.data(), bytes.size()));
    }
    adaptor->Release();  // the caller's reference
    return ok;
}

bool wxIEHtmlWin::LoadStream(std::istream* is) {
    auto* adaptor = new IStdStreamAdaptor(is);
    // This is the reference that the shared LoadStream gives up at its end.
    adaptor->AddRef();
    return LoadStream(adaptor);
}

bool wxIEHtmlWin::LoadStream(wxInputStream* is) {
    auto* adaptor = new IWxStreamAdaptor(is);
    adaptor->AddRef();
    return LoadStream(adaptor);
}

bool wxIEHtmlWin::LoadStringW(wxString html) {
    const wxScopedCharBuffer utf8 = html.utf8_str();
    // The length counts bytes, not characters: "é" is one character but two bytes. An empty text
    // still gets a buffer of one byte, while the stream's size stays 0.
    const size_t n = utf8.length();
    std::unique_ptr<char[]> buffer(new char[n ? n : 1]);
    std::memcpy(buffer.get(), utf8.data(), n);
    return LoadStream(new wxHeapMemoryInputStream(std::move(buffer), n));
}

int wxIEHtmlWin::CallJScript(const wxString& function, const wxArrayString& args) {
    if (!m_webBrowser || !m_webBrowser->HasDocument()) return 0;
    std::vector<wxString> a(args.begin(), args.end());
    return m_webBrowser->CallFunction(function, a) ? 1 : 0;
}

void wxIEHtmlWin::RunScriptByFrame(wxString code, wxString language) {
    if (!m_webBrowser || !m_webBrowser->HasDocument()) return;
    // Lower case makes "JavaScript" and "JScript" match; an empty language counts as script, and
    // anything else is dropped without an error.
    const wxString lang = language.Lower();
    if (!lang.empty() && lang != "javascript" && lang != "jscript") return;  // the engine runs script only
    m_webBrowser->RunScript(code, nullptr);
}

// Splits a script element into its language and its body. For the text <script
// language="JScript">go()</script> it sets the language to "jscript", cuts the text to "go()" and
// returns 1. When the closing tag is missing or the body is empty it returns 0, but by then the
// language is set and the opening tag is already cut off.
int wxIEHtmlWin::GetScriptLangCode(wxString& text, wxString& language) {
    const int lt = text.Find('<');
    const int gt = text.Find('>');
    if (lt == wxNOT_FOUND || gt == wxNOT_FOUND || lt > gt) return 0;
    const wxString tag = text.Mid(lt, gt - lt + 1).Lower();
    const wxString afterFirst = tag.Mid(1);
    if (afterFirst.Contains("javascript")) language = "javascript";
    else if (afterFirst.Contains("jscript")) language = "jscript";
    else if (afterFirst.Contains("vbscript")) language = "vbscript";
    else return 0;
    text = text.Mid(gt + 1);
    // The search runs on a lower-case copy so that "</SCRIPT>" is found, while the cut is made in
    // the text with its original case.
    const int end = text.Lower().Find("</script>");
    if (end != wxNOT_FOUND && end > 0) {
        text = text.Left(end);
        return 1;
    }
    return 0;
}

bool wxIEHtmlWin::GetScriptTexts(wxArrayString& texts) {
    if (!m_webBrowser || !m_webBrowser->HasDocument()) return false;
    // A script that fails to run still gives true with nothing added, so true means only that
    // there was a document.
    AxVariant r;
    if (!m_webBrowser->RunScript(
            "(function(){var r=[],s=document.scripts;for(var i=0;i<s.length;i++)r.push(s[i].text);return r;})()", &r))
        return true;
    // Entries that are empty or not strings are left out, which drops script elements that merely
    // name an outside source and have no text of their own.
    if ((r.vt & VT_ARRAY) && r.parray) {
        for (const AxVariant& e : *r.parray)
            if (e.vt == VT_BSTR && !e.bstrVal.text.empty()) texts.Add(e.bstrVal.text);
    }
    return true;
}

// Only a string result comes back; a number, a null or a failed run gives an empty string. The
// scripts passed in therefore end in '' where they have nothing to return.
wxString wxIEHtmlWin::EvalString(const wxString& code) {
    if (!m_webBrowser || !m_webBrowser->HasDocument()) return wxString();
    AxVariant r;
    if (!m_webBrowser->RunScript(code, &r) || r.vt != VT_BSTR) return wxString();
    return r.bstrVal.text;
}

wxString wxIEHtmlWin::GetTitle() {
    // Read from the engine, not the page: safe while the page waits for us.
    if (!m_webBrowser || !m_webBrowser->HasDocument() || !m_webBrowser->GetView()) return wxString();
    return m_webBrowser->GetView()->GetCurrentTitle();
}

wxString wxIEHtmlWin::GetText(bool asHTML) {
    return EvalString(asHTML ? "document.body ? document.body.innerHTML : ''"
                             : "document.body ? document.body.innerText : ''");
}

wxString wxIEHtmlWin::GetStringSelection(bool asHTML) {
    // The rangeCount test comes first because a page may have no selection at all, and getRangeAt
    // fails then.
    if (!asHTML) return EvalString("(function(){var s=window.getSelection();return s&&s.rangeCount?s.toString():'';})()");
    // The selected parts are cloned into an element outside the page, so their HTML can be read
    // without changing the document.
    return EvalString(
        "(function(){var s=window.getSelection();if(!s||!s.rangeCount)return '';var d=document.createElement('div');"
        "for(var i=0;i<s.rangeCount;i++)d.appendChild(s.getRangeAt(i).cloneContents());return d.innerHTML;})()");
}

void wxIEHtmlWin::SetCharset(wxString charset) {
    if (m_webBrowser && m_webBrowser->HasDocument()) m_webBrowser->SetCharset(charset);
}

void wxIEHtmlWin::SetEditMode(bool on) {
    // Edit mode is the reverse of the ambient user mode. The flag is set before the notice,
    // because the control may ask for the new value while it is being told.
    m_bAmbientUserMode = !on;
    AmbientPropertyChanged(DISPID_AMBIENT_USERMODE);
}
