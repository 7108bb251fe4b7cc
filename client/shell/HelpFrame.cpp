#include "HelpFrame.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "AxWebBrowser.h"
#include "BrowserAddress.h"
#include "DaxWindowManager.h"
#include "WebUrlChecker.h"
#include "wxActiveXEvent.h"
#include "wxIEHtmlWin.h"

namespace {
const wxSize kHelpSize(640, 560);

/// The help window's browser: it keeps to one folder's pages.
class HelpBrowser : public wxIEHtmlWin {
public:
    explicit HelpBrowser(wxWindow* parent) : wxIEHtmlWin(parent, wxID_ANY) {}

    /// The folder whose pages the window shows.
    void SetFolder(const wxString& folder) { m_folder = folder; }

    /// Lets a navigation stay in the folder, hands a clicked web address to
    /// the desktop's browser, and refuses the rest (the browser's events
    /// reach its parent window, which calls this).
    void JudgeNavigation(wxActiveXEvent& event) {
        const wxString url = event["URL"].GetString();
        if (url == "about:blank" || WebUrlChecker::IsFileInFolder(url, m_folder)) return;
        event["Cancel"] = true;
        auto* browser = dynamic_cast<AxWebBrowser*>(GetBrowser());
        if (browser && browser->IsUserClickNavigation() && IsClickedLink(url))
            BrowserAddress::OpenInDesktopBrowser(url);
        else
            wxLogWarning("The help window refused to leave its help pages.");
    }

protected:
    AxWindowAnswer PageWindowRequest(const AxPageCaller&, const wxString& url, bool viaEngine) override {
        // A script's window.open is refused; a link the user clicked with a
        // new-window target reaches here through the engine, which lets one
        // through only on a user action, and goes to the desktop's browser
        // when it is a web address (nobody takes its window here).
        if (viaEngine && IsClickedLink(url)) return AxWindowAnswer::kOpen;
        wxLogWarning("The help window refused a page's request to open a window.");
        return AxWindowAnswer::kRefuse;
    }
    bool PageMayClose(const AxPageCaller&) override { return false; }

private:
    /// A web address may leave only as the link the user's click was on: a
    /// click's script may otherwise send it anywhere, with the click's gesture.
    bool IsClickedLink(const wxString& url) {
        auto* browser = dynamic_cast<AxWebBrowser*>(GetBrowser());
        return browser && WebUrlChecker::IsWebAddress(url) && browser->TakeClickedLink(url);
    }

    wxString m_folder;
};

}  // namespace

HelpFrame* HelpFrame::Find() {
    for (wxWindow* window : wxTopLevelWindows)
        // A window closed but not yet deleted (that waits for the next idle time) is no help window.
        if (auto* help = dynamic_cast<HelpFrame*>(window);
            help && !help->IsBeingDeleted() && !wxPendingDelete.Member(help))
            return help;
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
    auto* browser = new HelpBrowser(this);
    m_browser = browser;
    Bind(wxEventTypeTag<wxActiveXEvent>(wxGetActiveXEventType(wxT("BeforeNavigate2"))),
         [browser](wxActiveXEvent& event) { browser->JudgeNavigation(event); });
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
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    static_cast<HelpBrowser*>(m_browser)->SetFolder(file.GetPath());
    m_browser->LoadUrl(wxFileName::FileNameToURL(file));
}
