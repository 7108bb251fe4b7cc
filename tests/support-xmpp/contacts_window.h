#pragma once
// The organisation tabs alone in a top-level window, as the main panel holds
// them, for tests of the contacts without the whole client.
#include <wx/frame.h>

class OrgPanel;
class OrgTabPanel;
class OrtTreeList;

namespace talvix::test {

class ContactsWindow {
public:
    /// Shows a 260x520 window "contacts" at `pos` holding the tabs.
    explicit ContactsWindow(const wxPoint& pos = wxDefaultPosition);
    ~ContactsWindow();
    ContactsWindow(const ContactsWindow&) = delete;
    ContactsWindow& operator=(const ContactsWindow&) = delete;

    wxFrame* Frame() const { return m_frame; }
    OrgTabPanel* Tabs() const { return m_tabs; }
    /// The organisation tab's page and its tree; null until made.
    OrgPanel* Org() const;
    OrtTreeList* Tree() const;

private:
    wxFrame* m_frame;
    OrgTabPanel* m_tabs;
};

}  // namespace talvix::test
