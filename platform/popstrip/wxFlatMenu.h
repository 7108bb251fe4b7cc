#pragma once
// A menu of the flat menu bar.
#include <wx/menu.h>

/// A popup menu of the flat menu bar.
class wxFlatMenu : public wxMenu {
public:
    wxFlatMenu() = default;

    /// Replaces the items by copies of `menu`'s (submenus included).
    void CoverWithWXMenu(const wxMenu* menu);
};
