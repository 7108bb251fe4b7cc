#pragma once
// The page of a server-defined label tab.
#include "wxIEPanel.h"

/// A browser page that shows one label's address.
class LabelIEPanel : public wxIEPanel {
public:
    LabelIEPanel(wxWindow* parent, wxIECallBase* receiver);

    /// Navigates to `url` when it is not empty and differs from the address
    /// the page holds.
    void Reload(const wxString& url);
    wxString GetUrl() const { return m_url; }

private:
    wxString m_url;
};
