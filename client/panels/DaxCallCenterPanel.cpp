/*
 * Hosts the call-centre web page in one inner browser that fills the panel and answers the page's
 * script calls. LoadCallCenterPage picks the address at each call, so calling it again picks up a
 * changed setting. A second browser class hands its new windows to the desktop browser.
 */
#include "DaxCallCenterPanel.h"

#include <ctime>

#include <wx/filename.h>
#include <wx/log.h>

#include "BrowserAddress.h"
#include "ChatWindowConfig.h"
#include "DaxChatRoom.h"
#include "MessageManager.h"
#include "MyWebManager.h"
#include "TimeStampedUrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxCallCenterPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CallCenterIEPanel, wxIEPanel);

wxBEGIN_EVENT_TABLE(DaxCallCenterPanel, wxPanel)
    EVT_SIZE(DaxCallCenterPanel::OnSize)
wxEND_EVENT_TABLE()

DaxCallCenterPanel::DaxCallCenterPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : wxPanel(parent, id, pos, size, style) {
    // No 3D border and no scroll bars for the inner browser.
    m_browser = new wxIEPanel(this, this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER | 0x4 | 0x8,
                              "panel");
}

wxString DaxCallCenterPanel::LocalWaitPage() { return wxFileName(GetLocalPath(), "localwait.html").GetFullPath(); }

void DaxCallCenterPanel::LoadCallCenterPage() {
    if (!m_browser) return;
    const long now = static_cast<long>(std::time(nullptr));
    const wxString url = MyWebManager::GetInstance()->GetURL("callcenter", "", "", "");
    // The wait page is a local file, so its path becomes a file URL; only the server's address
    // gets a time stamp.
    if (url.empty()) {
        m_browser->OnNavigate(wxFileName::FileNameToURL(wxFileName(LocalWaitPage())));
        return;
    }
    m_browser->OnNavigate(talvix::panels::AddTimeStamp(url, now, talvix::panels::StampJoin::kQuery));
}

// Names accepted here must match those JScriptProcess acts on; there, an unknown name does nothing
// and gives the same empty result as a handled one.
bool DaxCallCenterPanel::JScriptCheck(const wxString name) { return name == "ShowWebCall"; }

wxString DaxCallCenterPanel::JScriptProcess(const wxString name, wxArrayString) {
    if (name == "ShowWebCall") DaxChatRoom::ShowFrame(MessageManager::GetInstance()->GetSubjectTalkFrameEx());
    return wxString();
}

void DaxCallCenterPanel::OnSize(wxSizeEvent&) {
    if (m_browser) m_browser->SetSize(0, 0, GetSize().x, GetSize().y);
}

void CallCenterIEPanel::OnMSHTMLNewWindow2X(wxActiveXEvent& event) {
    wxVariant& url = event["URL"];
    // Without a usable URL argument the event is left to the default handling.
    if (url.IsNull() || url.GetName().CmpNoCase("URL") != 0) {
        event.Skip();
        return;
    }
    const wxString address = url.GetString();
    if (address != "about:blank" && !BrowserAddress::OpenInDesktopBrowser(address))
        wxLogWarning("Did not open a call-centre page's window in the desktop browser.");
}
