#include "NetDiskFrame.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DaxWindowManager.h"
#include "WebUrlChecker.h"
#include "wxIEPanel.h"

NetDiskFrame::NetDiskFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    m_notice = new wxStaticText(this, wxID_ANY, _("The server offers no net hard disk."));
    m_page = new wxIEPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "netdisk");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notice, 0, wxALL, 12);
    sizer->Add(m_page, 1, wxEXPAND);
    SetSizer(sizer);
    m_page->Hide();
    DaxWindowManager::Get()->Register(this);
}

bool NetDiskFrame::ShowNetDisk(const wxString& address) {
    const bool web = WebUrlChecker::IsWebAddress(address);
    m_address = web ? address : wxString();
    m_notice->Show(!web);
    m_page->Show(web);
    if (web) m_page->OnNavigate(address);
    Layout();
    return web;
}

bool NetDiskFrame::ShowsNotice() const { return m_notice->IsShown(); }
