/*
 * Copies plain wx menus into flat ones and pops them up. A static hook, shared by all menus, can
 * take the place of the real popup.
 */
#include "wxFlatMenu.h"

#include <wx/window.h>

namespace {
wxFlatMenu::PopupHook& Hook() {
    static wxFlatMenu::PopupHook hook;
    return hook;
}

void CopyItems(const wxMenu* from, wxMenu* to) {
    for (const wxMenuItem* item : from->GetMenuItems()) {
        if (item->IsSeparator()) {
            to->AppendSeparator();
            continue;
        }
        if (const wxMenu* sub = item->GetSubMenu()) {
            auto* copy = new wxFlatMenu;
            // Recursion copies nested submenus to any depth; each copy is owned by the menu it is
            // appended to.
            CopyItems(sub, copy);
            // The submenu's item keeps its id: callers enable it by name.
            wxMenuItem* entry = to->Append(item->GetId(), item->GetItemLabel(), copy, item->GetHelp());
            entry->Enable(item->IsEnabled());
            continue;
        }
        wxMenuItem* copy = to->Append(item->GetId(), item->GetItemLabel(), item->GetHelp(), item->GetKind());
        // Only checkable items may be given a check state; wx asserts on others.
        if (item->IsCheckable()) copy->Check(item->IsChecked());
        copy->Enable(item->IsEnabled());
    }
}
}  // namespace

void wxFlatMenu::Clear() {
    while (GetMenuItemCount() > 0) Destroy(FindItemByPosition(0));
}

// Clears before copying, so `menu` must not be this menu. Null just leaves it empty.
void wxFlatMenu::CoverWithWXMenu(const wxMenu* menu) {
    Clear();
    if (menu) CopyItems(menu, this);
}

void wxFlatMenu::Popup(const wxPoint& pos, wxWindow* owner, wxFlatMenu*) {
    if (!owner) return;
    if (Hook()) {
        Hook()(this, pos, owner);
        return;
    }
    // The hook takes the screen position as is, but PopupMenu expects the owner's client
    // coordinates.
    owner->PopupMenu(this, owner->ScreenToClient(pos));
}

// Passing an empty function brings real popups back; passing the returned hook restores the
// earlier state.
wxFlatMenu::PopupHook wxFlatMenu::SetPopupHook(PopupHook hook) {
    PopupHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}
