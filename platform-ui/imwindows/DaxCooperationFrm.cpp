/*
 * Shows web pages and local install pages in one shared window that GetInstance builds on first
 * use. OnCommand passes each link through IsAllowedLink, then records it, navigates the page and
 * brings the window up. A refused link leaves the record, the page and the window as they were.
 */
#include "DaxCooperationFrm.h"

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "wxIEPanel.h"

namespace {
DaxCooperationFrm* s_cooperationFrm = nullptr;
}  // namespace

DaxCooperationFrm* DaxCooperationFrm::GetInstance() {
    if (!s_cooperationFrm) s_cooperationFrm = new DaxCooperationFrm;
    return s_cooperationFrm;
}

DaxCooperationFrm::DaxCooperationFrm()
    : wxFrame(nullptr, wxID_ANY, _("Cooperation"), wxDefaultPosition, wxSize(300, 600),
              wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxFRAME_NO_TASKBAR) {
    m_page = new wxIEPanel(this, wxID_ANY, wxDefaultPosition, GetClientSize(), wxBORDER_NONE, "cooperation");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_page, 1, wxEXPAND);
    SetSizer(sizer);
}

DaxCooperationFrm::~DaxCooperationFrm() {
    // Clears the shared pointer so the next GetInstance builds a new window instead of returning a
    // destroyed one.
    if (s_cooperationFrm == this) s_cooperationFrm = nullptr;
}

bool DaxCooperationFrm::IsAllowedLink(const wxString& link) {
    const wxString lower = link.Lower();
    if (lower.StartsWith("http://") || lower.StartsWith("https://")) return link.length() > 8;
    if (!lower.StartsWith("file://")) return false;
    // A local page: only one that lies inside the install folder, after
    // resolving "..", so a page cannot point at the user's own files.
    wxFileName page(wxFileName::URLToFileName(link));
    if (!page.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG)) return false;
    // The empty name makes the whole path count as a folder; otherwise its last part would be
    // taken for a file name.
    wxFileName install(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(), wxEmptyString);
    install.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG);
    // The trailing separator keeps a sibling folder out: with root "/opt/app/", "/opt/app2/x.html"
    // does not match.
    const wxString root = install.GetPathWithSep();
    return page.GetFullPath().StartsWith(root) && page.FileExists();
}

bool DaxCooperationFrm::OnCommand(wxCommandEvent& event) {
    const wxString link = event.GetString();
    if (!IsAllowedLink(link)) {
        wxLogWarning("page link refused: not a web address or a page of the installation");
        return false;
    }
    m_opened.push_back(link);
    m_page->OnNavigate(link);
    if (IsIconized()) Restore();
    Show();
    Raise();
    return true;
}
