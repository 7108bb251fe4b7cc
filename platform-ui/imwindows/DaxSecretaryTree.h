#pragma once
// The candidate secretaries, one of them marked as the chosen secretary.
#include "DaxSelectedTree.h"

/// The secretary settings' list: candidates, and the chosen secretary shown
/// in bold. A double click (or Enter) on a row marks that user as chosen;
/// the Delete key removes candidates (a removed chosen secretary leaves none
/// chosen).
class DaxSecretaryTree : public DaxSelectedTree {
public:
    DaxSecretaryTree(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle,
                     const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl");

    /// Adds the chosen secretary's row (or marks the existing one).
    void InsertSelSecItem(const wxString& jid);
    /// The chosen secretary's JID; empty when none is chosen.
    wxString GetSelSecID() const { return m_chosen; }
    /// Marks a listed user as the chosen secretary; false when not listed.
    bool ChooseSecretary(const wxString& jid);
    bool RemoveUser(const wxString& jid) override;

private:
    void OnActivated(wxTreeEvent& event);
    void MarkRow(const wxString& jid, bool chosen);

    wxString m_chosen;
};
