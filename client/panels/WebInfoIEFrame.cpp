/*
 * Shows web-information pages in one shared frame that is created on demand and reused. ShowPage
 * and ShowBeside fetch the frame, place it and hand over to Present, which shows it before
 * navigating. Windows that a page tries to open go to the desktop browser instead. The destructor
 * clears the shared pointer, so the next request builds a new frame.
 */
#include "WebInfoIEFrame.h"

#include <algorithm>
#include <mutex>

#include <wx/display.h>
#include <wx/log.h>

#include "BrowserAddress.h"
#include "DaxWindowManager.h"
#include "SkinWindowEngine.h"
#include "WindowUrgency.h"

wxIMPLEMENT_DYNAMIC_CLASS(WebInfoIEPanel, wxIEPanel);
wxIMPLEMENT_DYNAMIC_CLASS(WebInfoIEFrame, wxFrame);

namespace {
WebInfoIEFrame* instance = nullptr;  // the frame owns itself; cleared by its destructor
}  // namespace

WebInfoIEPanel::WebInfoIEPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : wxIEPanel(parent, nullptr, id, pos, size, style, name) {
    Bind(wxEVT_SIZE, [](wxSizeEvent& e) { e.Skip(); });
}

void WebInfoIEPanel::OnMSHTMLNewWindow2X(wxActiveXEvent& event) {
    int found = -1;
    // The address is looked up by parameter name, ignoring case, so its position in the event does
    // not matter.
    for (int i = 0; i < event.ParamCount(); ++i)
        if (event.ParamName(i).CmpNoCase("URL") == 0) found = i;
    if (found < 0) {
        // Without a URL parameter there is nothing to redirect, so the event is passed on.
        event.Skip();
        return;
    }
    const wxString url = event[found].GetString();
    // The blank page fails the first test, so it is neither opened nor logged as a failure.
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
    // Activation ends the attention hint that Present switches on.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive()) SetWindowUrgency(*this, false);  // the user came
        event.Skip();
    });
}

WebInfoIEFrame::~WebInfoIEFrame() {
    // The constructor is public, so a frame made outside GetInstance must not clear the shared
    // pointer when it goes.
    if (instance == this) instance = nullptr;
    DaxWindowManager::Get()->UnRegister(this);
    SkinWindowEngine::Get()->Detach(this);
}

void WebInfoIEFrame::Navigate(const wxString& url) {
    // Present must call Show first, since a hidden frame ignores the request.
    if (m_page && IsShown()) m_page->OnNavigate(url);
}

void WebInfoIEFrame::OnSize(wxSizeEvent& event) {
    if (m_page) m_page->SetSize(GetClientSize());
    event.Skip();
}

void WebInfoIEFrame::Present(const wxString& title, const wxString& address) {
    SetTitle(title);
    Show();
    Raise();
    // The hint blinks the task entry until the user comes to the frame (the
    // toolkit's own attention request crashes on a frame shown this moment).
    SetWindowUrgency(*this, true);
    // Recorded separately from loading: a direct call to Navigate leaves this address unchanged.
    m_address = address;
    Navigate(address);
}

WebInfoIEFrame* WebInfoIEFrame::ShowPage(const wxString& title, const wxString& address, const wxSize& size) {
    WebInfoIEFrame* frame = GetInstance();
    // The default size is not fully specified, so a reused frame then keeps the size it had.
    // Resizing comes before centring because the centre depends on the size.
    if (size.IsFullySpecified()) frame->SetSize(size);
    frame->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    frame->Present(title, address);
    return frame;
}

WebInfoIEFrame* WebInfoIEFrame::ShowBeside(const wxString& title, const wxString& address, const wxWindow* mainWindow) {
    WebInfoIEFrame* frame = GetInstance();
    if (mainWindow)
        frame->Move(WebInfoPlaceBeside(wxGetDisplaySize().x, mainWindow->GetScreenRect(), frame->GetSize(),
                                       frame->GetPosition(), wxGetClientDisplayRect()));
    frame->Present(title, address);
    return frame;
}

// With a usable area of 1920 by 1040 at the origin and a 600 by 430 frame, a main window at x =
// 1500 gives 900. One at x = 100 that is 1700 wide gives 1799, which the clamp brings back to
// 1320. A main window exactly at 960 keeps the current place, still clamped.
wxPoint WebInfoPlaceBeside(int display, const wxRect& main, const wxSize& frame, const wxPoint& current,
                           const wxRect& area) {
    wxPoint place = current;
    if (main.x < display / 2) {
        place = wxPoint(main.x + main.width - 1, main.y);
    } else if (main.x > display / 2 && main.x < display && main.x - frame.x > 0) {
        place = wxPoint(main.x - frame.x, main.y);
    }
    // A main window near an edge would push the frame off the display.
    place.x = std::max(area.x, std::min(place.x, area.GetRight() + 1 - frame.x));
    // The lower bound is applied last, so a frame taller than the area starts at its top edge: for
    // a height of 400 and a frame of 430, -30 becomes 0.
    place.y = std::max(area.y, std::min(place.y, area.GetBottom() + 1 - frame.y));
    return place;
}
