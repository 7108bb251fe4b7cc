/*
 * Builds a placeholder desk-phone page and hands it out through GetDeskcallUIPanel, which reuses
 * the last page while its parent stays the same.
 */
#include "DeskcallUIPanel.h"

#include <type_traits>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

DeskcallUIPanel::DeskcallUIPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0)) {
    SetBackgroundColour(*wxWHITE);
    auto* text = new wxStaticText(this, wxID_ANY, _("Desk phone not available"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 0, wxALL, 8);
    SetSizer(column);
}

wxWindow* GetDeskcallUIPanel(wxWindow* parent) {
    // The weak reference turns null when the parent deletes the page, so the next call builds a
    // new one.
    static wxWeakRef<DeskcallUIPanel> panel;
    if (!parent) return nullptr;
    if (panel && panel->GetParent() == parent) return panel.get();
    panel = new DeskcallUIPanel(parent);
    return panel.get();
}
