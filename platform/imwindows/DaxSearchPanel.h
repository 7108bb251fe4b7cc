#pragma once
// The search box of the main panel.
#include <wx/event.h>
#include <wx/panel.h>

class wxTextCtrl;

/// A search was started in a search box; the string is the text.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, daxEVT_SEARCH_BEGIN, wxCommandEvent);

/// A one-line search field. The suggestions and the search itself come with
/// the search box's own work.
class DaxSearchPanel : public wxPanel {
public:
    DaxSearchPanel(wxWindow* parent, int id, int mode);

    /// Colours the box from the skin panel `name` when the skin has one.
    void SetWindowSkin(const wxString& name);
    wxString GetSkinName() const { return m_skin; }
    wxTextCtrl* GetText() const { return m_text; }

private:
    void OnSize(wxSizeEvent& event);

    wxTextCtrl* m_text = nullptr;  // child
    wxString m_skin;
    int m_mode = 0;
};
