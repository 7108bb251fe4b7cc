#pragma once
// The search box of the main panel.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/panel.h>

#include "SearchSuggestions.h"

class wxListBox;
class wxPopupWindow;
class wxTextCtrl;
struct OrgUserRecord;

/// A search was confirmed in a search box. Client data: the box; integer:
/// the kind (0 the typed text, 1 a suggested user of the own organisation,
/// 2 one of a branch server); string: the chosen user's JID (kinds 1, 2).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, daxEVT_SEARCH_BEGIN, wxCommandEvent);

/// A one-line search field. While the user types it suggests people of the
/// stored organisations below itself; Enter, or a click on a suggestion,
/// sends daxEVT_SEARCH_BEGIN through DaxEventManager. The people are looked
/// up off the GUI thread (a large organisation takes long to search); each
/// keystroke starts a new search and ends the older one, whose results are
/// never shown. The suggestions shown stay until the new ones come.
class DaxSearchPanel : public wxPanel {
public:
    DaxSearchPanel(wxWindow* parent, int id, int mode);
    ~DaxSearchPanel() override;

    /// Colours the box from the skin panel `name` when the skin has one.
    void SetWindowSkin(const wxString& name);
    wxString GetSkinName() const { return m_skin; }
    wxTextCtrl* GetText() const { return m_text; }

    /// The typed text.
    wxString GetSearchContent() const;
    /// Closes the suggestions.
    void HideSearchHelp();
    bool IsSearchHelpShown() const;
    const std::vector<SearchSuggestion>& GetSuggestions() const { return m_suggestions; }
    /// Whether the search of the typed text has not yet delivered all its results.
    bool IsSearching() const { return m_ticket != 0; }
    /// The shown suggestion list (a child of the popup).
    wxListBox* GetSuggestionList() const { return m_list; }
    /// Sends the search for suggestion `index` (as a click on it does); false when there is none.
    bool ChooseSuggestion(size_t index);
    /// Sends the search for the highlighted suggestion, else for the typed text (as Enter does).
    void ConfirmSearch();

private:
    void OnSize(wxSizeEvent& event);
    void OnText(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnListClick(wxCommandEvent& event);
    void ShowSearchHelp();
    void SendSearch(int kind, const wxString& entry);
    /// Results of search `ticket`: part 1 the own organisation's users, part 2 the branch servers'.
    void OnFound(uint64_t ticket, int part, std::vector<OrgUserRecord>& users);

    /// Hands results from the search thread to the box while the box lives.
    struct Receiver;
    std::shared_ptr<Receiver> m_receiver;
    uint64_t m_ticket = 0;  // the search of the typed text, while it runs

    wxTextCtrl* m_text = nullptr;      // child
    wxPopupWindow* m_help = nullptr;   // child (destroyed with the box)
    wxListBox* m_list = nullptr;       // child of m_help
    std::vector<SearchSuggestion> m_suggestions;
    bool m_pressed = false;  // the mouse went down on the list: its next selection is the user's
    wxString m_skin;
    int m_mode = 0;
};
