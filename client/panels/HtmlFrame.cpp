/*
 * Shows a web page in a frame of its own, which the page can close by a script call or by an HTML
 * event, both carrying HT_CLOSE.
 */
#include "HtmlFrame.h"

#include "DaxWindowManager.h"
#include "SkinWindowEngine.h"
#include "wxHtmlExternalEvent.h"
#include "wxIEPanel.h"

HtmlFrame::HtmlFrame(wxWindow* parent, const wxString& url)
    : wxFrame(parent, -1, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN) {
    DaxWindowManager::Get()->Register(this);
    m_panel = new wxIEPanel(this, this, -1, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | 0x4, "panel");
    if (!url.empty()) {
        m_panel->SetBackgroundColour(wxColour(255, 255, 255));
        m_panel->OnNavigate(url);
    }
    SkinWindowEngine::Get()->Attach(this, "SmsSend_Frame", 2, 0);
    Bind(wxEVT_SIZE, &HtmlFrame::OnSize, this);
    Bind(wxEventTypeTag<wxHtmlExternalEvent>(wxEVT_HTML_EXTERNAL), &HtmlFrame::OnHtmlExternal, this);
}

HtmlFrame::~HtmlFrame() {
    DaxWindowManager::Get()->UnRegister(this);
    SkinWindowEngine::Get()->Detach(this);
}

bool HtmlFrame::JScriptCheck(const wxString name) { return name.CmpNoCase("SendMessage") == 0; }

wxString HtmlFrame::JScriptProcess(const wxString name, wxArrayString args) {
    // The test for empty args must stand before args[0] is read, so a call without arguments does
    // nothing. Close(false) sends a close event that a handler may still veto.
    if (name.CmpNoCase("SendMessage") == 0 && !args.empty() && args[0].CmpNoCase("HT_CLOSE") == 0) Close(false);
    return wxString();
}

// The browser panel is fitted to the client area by hand on each size event, as no sizer is set.
void HtmlFrame::OnSize(wxSizeEvent&) {
    if (m_panel) m_panel->SetSize(GetClientSize());
}

void HtmlFrame::OnHtmlExternal(wxHtmlExternalEvent& event) {
    if (event.GetHtmlEvtTyoe() == "HT_CLOSE") Close(false);
}
