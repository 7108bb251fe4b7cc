#pragma once
// The toolkit's AUI notebook with a tab double-click and a switch that hides
// the tab strip.
#include <wx/aui/auibook.h>

/// Sent by the notebook when a tab is double-clicked with the left button;
/// the selection is the page index under the mouse.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_COMMAND_AUINOTEBOOK_TAB_LDBCLICK, wxAuiNotebookEvent);

/// The style the work area gives its notebook: no border, tabs on top that
/// move, scroll buttons, the window list, a close button on the active tab
/// and middle-click close.
constexpr long kQAuiNoteBookWorkStyle = wxBORDER_NONE | wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE |
                                        wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON |
                                        wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_MIDDLE_CLICK_CLOSE;

class QAuiNoteBook : public wxAuiNotebook {
public:
    QAuiNoteBook(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = kQAuiNoteBookWorkStyle);
    ~QAuiNoteBook() override;

    /// Shows or hides the tab strip (hidden: the pages take its height).
    void ShowTab(bool show);
    bool IsTabShown() const { return m_tabShown; }
    // Adding pages may make the first tab control: each way in hooks it.
    bool AddPage(wxWindow* page, const wxString& caption, bool select = false,
                 const wxBitmapBundle& bitmap = wxBitmapBundle());
    bool InsertPage(size_t index, wxWindow* page, const wxString& caption, bool select = false,
                    const wxBitmapBundle& bitmap = wxBitmapBundle());
    bool AddPage(wxWindow* page, const wxString& caption, bool select, int imageId) override;
    bool InsertPage(size_t index, wxWindow* page, const wxString& caption, bool select, int imageId) override;
    /// Both drop the page's unread record with the page.
    bool DeletePage(size_t page) override;
    bool RemovePage(size_t page) override;

private:
    /// Tab controls appear with pages and splits: each gets the double-click.
    void HookTabControls();
    void OnTabDoubleClick(wxMouseEvent& event);

    bool m_tabShown = true;
};
