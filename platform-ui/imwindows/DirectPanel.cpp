/*
 * Fills a list box from the people store and turns a double click into a dial request event. Rows
 * and m_entries are built in the same order, so a row's index is also its entry's index. Until
 * LoadDirects has run there is nothing to dial.
 */
#include "DirectPanel.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

#include "ChatHelpers.h"
#include "OrgUtil.h"
#include "PanelEventTypes.h"

DirectPanel::DirectPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE) {
    SetBackgroundColour(*wxWHITE);
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxBORDER_NONE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_list, 1, wxEXPAND);
    SetSizer(column);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        if (m_list->GetSelection() != wxNOT_FOUND) DialEntry(static_cast<size_t>(m_list->GetSelection()));
    });
}

void DirectPanel::LoadDirects() {
    ++m_loads;
    // Cleared first, so that without a store the page shows an empty list instead of an earlier
    // load.
    m_entries.clear();
    if (const DaxPeopleStore* store = OrgUtil::PeopleStore()) m_entries = store->LoadVoipUsers(kMaxEntries);
    wxArrayString rows;
    for (const OrgUserRecord& user : m_entries)
        rows.Add(wxString::Format("%s (%s)", user.name.empty() ? ParseName(user.jid) : user.name, user.mobile));
    m_list->Set(rows);
}

bool DirectPanel::DialEntry(size_t index) {
    if (index >= m_entries.size()) return false;
    // A command event: it rises from the page to the main panel that dials.
    wxCommandEvent call(cltEVT_DISDIALPANEL_CALL, GetId());
    call.SetEventObject(this);
    call.SetString(m_entries[index].mobile);
    // Posted, not handled on the spot: the receiver runs from the event loop, after DialEntry has
    // returned.
    wxPostEvent(this, call);
    return true;
}
