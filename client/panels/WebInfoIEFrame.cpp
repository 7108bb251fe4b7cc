#include "WebInfoIEFrame.h"

#include <mutex>

#include <wx/log.h>

#include "BrowserAddress.h"
#include "DaxWindowManager.h"
#include "SkinWindowEngine.h"

wxIMPLEMENT_DYNAMIC_CLASS(WebInfoIEPanel, wxIEPanel);
wxIMPLEMENT_DYNAMIC_CLASS(WebInfoIEFrame, wxFrame);

namespace {
WebInfoIEFrame* instance = nullptr;  // the frame owns itself; cleared by its destructor

std::vector<WebInfoIEFrame::Request>& WebInfoRequests() {
    static std::vector<WebInfoIEFrame::Request> requests;
    return requests;
}
}  // namespace

WebInfoIEPanel::WebInfoIEPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : wxIEPanel(parent, nullptr, id, pos, size, style, name) {
    Bind(wxEVT_SIZE, [](wxSizeEvent& e) { e.Skip(); });
}

void WebInfoIEPanel::OnMSHTMLNewWindow2X(wxActiveXEvent& event) {
    int found = -1;
    for (int i = 0; i < event.ParamCount(); ++i)
        if (event.ParamName(i).CmpNoCase("URL") == 0) found = i;
    if (found < 0) {
        event.Skip();
        return;
    }
    const wxString url = event[found].GetString();
    if (url != "about:blank" && !BrowserAddress::OpenInDesktopBrowser(url))
        wxLogWarning("Did not open a web-information page's window in the desktop browser.");
}

WebInfoIEFrame* WebInfoIEFrame::GetInstance() {
    static std::mutex creation;
    if (instance) return instance;
    std::lock_guard<std::mutex> hold(creation);
    if (!instance) instance = new WebInfoIEFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(600, 430));
    return instance;
}

WebInfoIEFrame::WebInfoIEFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE) {
    DaxWindowManager::Get()->Register(this);
    m_page = new WebInfoIEPanel(this, wxID_ANY, wxPoint(0, 0), GetClientSize(), wxBORDER_NONE | 0x0C, "panel");
    SkinWindowEngine::Get()->Attach(this, "Search_Frame", 2, 0);
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);
    Bind(wxEVT_SIZE, &WebInfoIEFrame::OnSize, this);
}

WebInfoIEFrame::~WebInfoIEFrame() {
    if (instance == this) instance = nullptr;
    DaxWindowManager::Get()->UnRegister(this);
    SkinWindowEngine::Get()->Detach(this);
}

void WebInfoIEFrame::Navigate(const wxString& url) {
    if (m_page && IsShown()) m_page->OnNavigate(url);
}

void WebInfoIEFrame::OnSize(wxSizeEvent& event) {
    if (m_page) m_page->SetSize(GetClientSize());
    event.Skip();
}

void WebInfoIEFrame::ShowPage(const wxString& title, const wxString& address) {
    WebInfoRequests().push_back({title, address});
    WebInfoIEFrame* frame = GetInstance();
    frame->SetTitle(title);
    frame->Centre(wxBOTH);
    frame->Show();
    frame->Raise();  // (the toolkit's attention request crashes on a frame shown this moment)
    frame->Navigate(address);
}

const std::vector<WebInfoIEFrame::Request>& WebInfoIEFrame::GetRequests() { return WebInfoRequests(); }

void WebInfoIEFrame::ClearRequests() { WebInfoRequests().clear(); }
