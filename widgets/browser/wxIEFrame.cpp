/*
 * Builds a top-level window around one browser panel and acts as that panel's receiver. An address
 * is stored first and loaded once the frame is visible: LoadUrl loads at once or leaves a pending
 * mark that OnShow picks up. Page calls arrive in JScriptProcess, which hands a number to the
 * shared phone handler or asks the frame to close. Close requests end in OnIEFrameClose, which
 * either hides the frame or leaves the event to the default handling.
 */
#include "wxIEFrame.h"

#include <wx/log.h>

#include "BrowserAddress.h"
#include "DaxWindowManager.h"
#include "PhoneCallBase.h"
#include "SkinWindowEngine.h"
#include "wxIEPanel.h"

// Stays null until RegisterPhoneHandler is called; until then "MakeCall" does nothing.
PhoneCallBase* wxIEFrame::m_handler = nullptr;

wxIMPLEMENT_DYNAMIC_CLASS(wxIEFrame, wxFrame);

wxBEGIN_EVENT_TABLE(wxIEFrame, wxFrame)
    EVT_SIZE(wxIEFrame::OnSizeChange)
    EVT_SHOW(wxIEFrame::OnShow)
    EVT_CLOSE(wxIEFrame::OnIEFrameClose)
wxEND_EVENT_TABLE()

wxIEFrame::wxIEFrame(wxWindow* parent, int id, const wxString title, wxPoint pos, wxSize size) {
    Build(parent, id, title, pos, size);
}

wxIEFrame::wxIEFrame(const wxString address, wxWindow* parent, int id, const wxString title, wxPoint pos,
                     wxSize size) {
    m_url = address;
    Build(parent, id, title, pos, size);
}

void wxIEFrame::Build(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size) {
    // If creation fails, m_panel stays null, which the other methods test before using it.
    if (!wxFrame::Create(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN)) return;
    DaxWindowManager::Get()->Register(this);
    // The frame passes itself twice, as the parent window and as the receiver of page calls and
    // events.
    m_panel = new wxIEPanel(this, this, -1, wxPoint(0, 0), GetClientSize(), wxBORDER_NONE, "panel");
    SkinWindowEngine::Get()->Attach(this, "IE_Frame", 2, 0);
}

wxIEFrame::~wxIEFrame() {
    DaxWindowManager::Get()->UnRegister(this);
    SkinWindowEngine::Get()->Detach(this);
}

wxIEHtmlWin* wxIEFrame::GetIE() const { return m_panel ? m_panel->GetIEWindow() : nullptr; }

void wxIEFrame::NavigateStored() {
    if (m_panel && !m_url.empty()) m_panel->OnNavigate(m_url);
}

void wxIEFrame::LoadUrl(const wxString address) {
    if (!m_panel) return;
    m_url = address;
    if (IsShown()) {
        NavigateStored();
        m_loadPending = false;
    } else {
        m_loadPending = true;
    }
}

void wxIEFrame::OnShow(wxShowEvent& event) {
    // A frame that hides on close keeps its page when shown again, unless it
    // has not loaded the address it was last given (its first show included).
    if (event.IsShown() && m_panel && (!m_hideOnClose || m_loadPending)) {
        NavigateStored();
        m_loadPending = false;
    }
    event.Skip();
}

void wxIEFrame::OnSizeChange(wxSizeEvent& event) {
    if (m_panel) m_panel->SetSize(GetClientSize());
    event.Skip();
}

void wxIEFrame::OnIEFrameClose(wxCloseEvent& event) {
    if (m_hideOnClose) {
        Hide();
        // Returning without Skip keeps the default handler from destroying the frame, so the page
        // survives until the next show.
        return;
    }
    event.Skip();
}

bool wxIEFrame::JScriptCheck(const wxString name) {
    return name.CmpNoCase("MakeCall") == 0 || name.CmpNoCase("HT_CLOSE") == 0 || name.CmpNoCase("SendMessage") == 0;
}

wxString wxIEFrame::JScriptProcess(const wxString name, wxArrayString args) {
    if (name.CmpNoCase("MakeCall") == 0 && !args.empty()) {
        if (!m_handler) return wxString();
        // Page text reaches the softphone only as a dialable number.
        const wxString number = BrowserAddress::DialNumber(args[0]);
        if (number.empty()) {
            wxLogWarning("Refused a page's call request: the number holds more than dial characters.");
            return wxString();
        }
        m_handler->OnMakeCall(number);
    } else if (name.CmpNoCase("HT_CLOSE") == 0) {
        // This raises an ordinary close event, so a frame set to hide on close only hides.
        Close(false);
    } else if (name.CmpNoCase("SendMessage") == 0 && !args.empty() && args[0].CmpNoCase("HT_CLOSE") == 0) {
        Close(false);
    }
    return wxString();
}
