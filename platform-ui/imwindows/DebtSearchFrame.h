#pragma once
// The user search: people of the local organisation store by account or name.
#include <vector>

#include <wx/frame.h>
#include <wx/string.h>

#include "DaxPeopleStore.h"

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

/// The one user-search window. It searches the stored organisation of a
/// server (the signed-in one by default) without asking the server; a double
/// click on a result opens the chat with that user.
class DebtSearchFrame : public wxFrame {
public:
    static DebtSearchFrame* GetInstance();
    /// The open window, or null (never creates one).
    static DebtSearchFrame* Find();
    ~DebtSearchFrame() override;

    /// Fills the search box; the search type and kind are kept for the next search.
    void SetInitContent(const wxString& text, int type, int kind, int flags);
    /// Searches `server` (empty: the signed-in server) from now on.
    void SetServerContent(int kind, const wxString& server);
    /// Shows the users matching `text` from position `start` (at most `count`,
    /// both decimal texts; anything else gives the first page of 20).
    void SearchUserOffline(const wxString& text, int type, int kind, const wxString& server, const wxString& start,
                           const wxString& count);

    const std::vector<OrgUserRecord>& GetResults() const { return m_results; }
    wxString GetSearchText() const;
    const wxString& GetServer() const { return m_server; }
    wxString GetStatusText() const;
    /// Opens the chat with the result at `index` (as a double click does); false when there is none.
    bool OpenChat(size_t index);

private:
    DebtSearchFrame();
    void Search(int start);
    void ShowResults();
    void OnSearch(wxCommandEvent& event);
    void OnPage(wxCommandEvent& event);
    void OnActivated(wxListEvent& event);

    wxTextCtrl* m_text = nullptr;
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_status = nullptr;
    wxButton* m_previous = nullptr;
    wxButton* m_next = nullptr;
    wxString m_server;
    int m_type = 0;
    int m_kind = 0;
    int m_start = 0;
    int m_count = 20;
    std::vector<OrgUserRecord> m_results;
};
