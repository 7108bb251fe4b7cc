/*
 * Shows the names of the manager's links and opens the double-clicked one. The list box holds
 * names alone and a row number is the index into the manager's list, so LoadOuterLinker has to run
 * after each change of the links.
 */
#include "OuterLinkerPanel.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

#include "OuterLinkerManager.h"

OuterLinkerPanel::OuterLinkerPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE) {
    SetBackgroundColour(*wxWHITE);
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxBORDER_NONE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_list, 1, wxEXPAND);
    SetSizer(column);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        const int row = m_list->GetSelection();
        const auto& links = OuterLinkerManager::GetInstance()->GetLinks();
        // The manager's list may have become shorter since the rows were filled.
        if (row != wxNOT_FOUND && static_cast<size_t>(row) < links.size())
            OuterLinkerManager::GetInstance()->Open(links[row], this);
    });
}

void OuterLinkerPanel::LoadOuterLinker() {
    ++m_loads;
    m_list->Clear();
    for (const OuterLink& link : OuterLinkerManager::GetInstance()->GetLinks()) m_list->Append(link.name);
}
