#include "contacts_window.h"

#include "OrgPanel.h"
#include "OrgTabPanel.h"
#include "OrtTreeList.h"

namespace talvix::test {

namespace {
constexpr int kOrgTab = 1001;
}

ContactsWindow::ContactsWindow(const wxPoint& pos)
    : m_frame(new wxFrame(nullptr, wxID_ANY, "contacts", pos, wxSize(260, 520))),
      m_tabs(new OrgTabPanel(m_frame, wxID_ANY)) {
    m_frame->Show();
}

// A top-level frame is deleted here rather than destroyed later, so that the
// next test starts without it.
ContactsWindow::~ContactsWindow() { delete m_frame; }

OrgPanel* ContactsWindow::Org() const { return dynamic_cast<OrgPanel*>(m_tabs->GetTabPanel(kOrgTab)); }

OrtTreeList* ContactsWindow::Tree() const {
    OrgPanel* org = Org();
    return org ? org->GetOrgTree() : nullptr;
}

}  // namespace talvix::test
