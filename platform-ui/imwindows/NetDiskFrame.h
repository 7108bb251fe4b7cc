#pragma once
// The network disk's page in a frame of its own.
#include <wx/frame.h>

class wxIEPanel;
class wxStaticText;

/// A frame over the net disk's web page. Without a page (the deployment
/// offers none, or the address is no web address) it says so instead.
class NetDiskFrame : public wxFrame {
public:
    NetDiskFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style);

    /// Loads the net disk's page; false (the notice shown) for an empty or
    /// non-web address.
    bool ShowNetDisk(const wxString& address);
    const wxString& GetAddress() const { return m_address; }
    /// Whether the frame shows the "no net disk" notice instead of a page.
    bool ShowsNotice() const;

private:
    wxString m_address;
    wxStaticText* m_notice = nullptr;  // child
    wxIEPanel* m_page = nullptr;       // child
};
