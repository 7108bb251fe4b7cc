#include "HelpFrame.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "DaxWindowManager.h"
#include "wxIEHtmlWin.h"

namespace {
const wxSize kHelpSize(640, 560);
}  // namespace

HelpFrame* HelpFrame::Find() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* help = dynamic_cast<HelpFrame*>(window); help && !help->IsBeingDeleted()) return help;
    return nullptr;
}

HelpFrame* HelpFrame::ShowPage(const wxString& page) {
    if (!wxFileName::FileExists(page)) {
        wxMessageBox(_("Fail to open file"), _("Message:"), wxOK | wxCENTRE);
        return nullptr;
    }
    HelpFrame* help = Find();
    if (!help) help = new HelpFrame;  // owns itself, as every top-level window
    help->Load(page);
    help->Show();
    if (help->IsIconized()) help->Restore();
    help->Raise();
    return help;
}

HelpFrame::HelpFrame()
    // No parent: the help stays open when the main window hides to the tray.
    : wxFrame(nullptr, wxID_ANY, _("Talvix Help"), wxDefaultPosition, kHelpSize) {
    DaxWindowManager::Get()->Register(this);
    m_browser = new wxIEHtmlWin(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_browser, 1, wxEXPAND);
    SetSizer(sizer);
    Centre(wxBOTH);
}

HelpFrame::~HelpFrame() {
    DaxWindowManager::Get()->UnRegister(this);
}

void HelpFrame::Load(const wxString& page) {
    m_page = page;
    wxFileName file(page);
    file.MakeAbsolute();
    m_browser->LoadUrl(wxFileName::FileNameToURL(file));
}
