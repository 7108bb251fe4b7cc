#include "DeskcallUIPanel.h"

#include <type_traits>

#include <wx/weakref.h>

DeskcallUIPanel::DeskcallUIPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0)) {
    SetBackgroundColour(*wxWHITE);
}

wxWindow* GetDeskcallUIPanel(wxWindow* parent) {
    static wxWeakRef<DeskcallUIPanel> panel;
    if (!parent) return nullptr;
    if (panel && panel->GetParent() == parent) return panel.get();
    panel = new DeskcallUIPanel(parent);
    return panel.get();
}
