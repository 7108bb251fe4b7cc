#pragma once
// The directory page of the main panel.
#include <vector>

#include <wx/panel.h>

#include "DaxPeopleStore.h"

class wxListBox;

/// The phone directory: the people of the downloaded organisation with a
/// VoIP number. A double click asks the main panel to dial the number
/// (cltEVT_DISDIALPANEL_CALL, the number as its string).
class DirectPanel : public wxPanel {
public:
    DirectPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    /// Reads the directory again.
    void LoadDirects();
    int GetLoadCount() const { return m_loads; }
    wxListBox* GetList() const { return m_list; }
    const std::vector<OrgUserRecord>& GetEntries() const { return m_entries; }
    /// Asks for a call to the entry at `index` (as a double click does); false when there is none.
    bool DialEntry(size_t index);

    /// At most this many people are listed.
    static constexpr int kMaxEntries = 2000;

private:
    int m_loads = 0;
    wxListBox* m_list = nullptr;  // child
    std::vector<OrgUserRecord> m_entries;
};
