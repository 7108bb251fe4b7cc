/*
 * Shows a web page in a dialog that the page itself can close, either by a script call that
 * reaches JScriptProcess or by an HTML event; both ways end in CloseByPage.
 */
#include "HtmlDialog.h"

#include "DaxWindowManager.h"
#include "wxHtmlExternalEvent.h"
#include "wxIEPanel.h"

HtmlDialog::HtmlDialog(wxWindow* parent, const wxString& url)
    : wxDialog(parent, -1, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN) {
    DaxWindowManager::Get()->Register(this);
    m_panel = new wxIEPanel(this, this, -1, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | 0x4, "panel");
    if (!url.empty()) {
        m_panel->SetBackgroundColour(wxColour(255, 255, 255));
        m_panel->OnNavigate(url);
    }
    Bind(wxEVT_SIZE, &HtmlDialog::OnSize, this);
    Bind(wxEventTypeTag<wxHtmlExternalEvent>(wxEVT_HTML_EXTERNAL), &HtmlDialog::OnHtmlExternal, this);
}

HtmlDialog::~HtmlDialog() { DaxWindowManager::Get()->UnRegister(this); }

bool HtmlDialog::JScriptCheck(const wxString name) { return name.CmpNoCase("SendMessage") == 0; }

// EndModal is valid only while ShowModal is running, so a dialog shown without it is closed by a
// close event instead.
void HtmlDialog::CloseByPage() {
    if (IsModal()) EndModal(kClosedByPage);
    else Close(false);
}

// The test for empty args must stand before args[0] is read. The result is an empty string whether
// or not the call was acted on.
wxString HtmlDialog::JScriptProcess(const wxString name, wxArrayString args) {
    if (name.CmpNoCase("SendMessage") == 0 && !args.empty() && args[0].CmpNoCase("HT_CLOSE") == 0) CloseByPage();
    return wxString();
}

void HtmlDialog::OnSize(wxSizeEvent&) {
    if (m_panel) m_panel->SetSize(GetClientSize());
}

void HtmlDialog::OnHtmlExternal(wxHtmlExternalEvent& event) {
    if (event.GetHtmlEvtTyoe() == "HT_CLOSE") CloseByPage();
}
