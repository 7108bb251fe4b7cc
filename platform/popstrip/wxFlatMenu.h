#pragma once
// A menu of the flat menu bar.
#include <functional>

#include <wx/menu.h>

/// A popup menu of the flat menu bar.
class wxFlatMenu : public wxMenu {
public:
    wxFlatMenu() = default;

    /// Replaces the items by copies of `menu`'s (submenus included).
    void CoverWithWXMenu(const wxMenu* menu);
    /// Removes every item (submenus go with their items).
    void Clear();
    /// Pops the menu up at the screen position `pos` over `owner`, which
    /// receives the chosen command; returns once the menu closed. A menu
    /// shown as a submenu of `parent` (unused here: wx places submenus).
    void Popup(const wxPoint& pos, wxWindow* owner, wxFlatMenu* parent = nullptr);

    /// Called instead of showing a popup while set: tests stand in for the
    /// user and post the command they pick. Returns the previous hook.
    using PopupHook = std::function<void(wxFlatMenu* menu, const wxPoint& pos, wxWindow* owner)>;
    static PopupHook SetPopupHook(PopupHook hook);
};
