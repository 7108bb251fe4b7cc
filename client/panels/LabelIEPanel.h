#pragma once
// The page of a server-defined label tab.
#include "wxIEPanel.h"

class JabberEvent;

/// A browser page that shows one label's address, loaded with a time stamp
/// so that the server answers and not a cache. A sign-in forgets the last
/// address, so the next reload of it loads again.
class LabelIEPanel : public wxIEPanel {
public:
    LabelIEPanel() = default;
    LabelIEPanel(wxWindow* parent, wxIECallBase* receiver);
    ~LabelIEPanel() override;

    /// Loads `url` stamped, unless it is the address loaded last (not
    /// empty); an empty address forgets the last one and loads nothing.
    void Reload(const wxString& url);
    /// The last address, without its stamp.
    wxString GetUrl() const { return m_url; }

private:
    void OnLoginSuccess(JabberEvent& event);

    wxString m_url;

    wxDECLARE_DYNAMIC_CLASS(LabelIEPanel);
};
