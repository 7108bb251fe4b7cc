/*
 * Turns clicks and menu choices on the tray icon into calls on the manager, which must outlive the
 * icon because only a raw pointer is kept.
 */
#include "DaxTaskBarIcon.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include "DaxTaskBarManager.h"

namespace {
enum { ID_TRAY_SHOW = wxID_HIGHEST + 701, ID_TRAY_QUIT };
}

DaxTaskBarIcon::DaxTaskBarIcon(DaxTaskBarManager* manager) : m_manager(manager) {
    // GTK's status icon reports a single click as "activate" (left down).
    Bind(wxEVT_TASKBAR_LEFT_DOWN, &DaxTaskBarIcon::OnActivate, this);
    Bind(wxEVT_TASKBAR_LEFT_DCLICK, &DaxTaskBarIcon::OnActivate, this);
    // The range covers both entries only while their ids stay consecutive.
    Bind(wxEVT_MENU, &DaxTaskBarIcon::OnMenu, this, ID_TRAY_SHOW, ID_TRAY_QUIT);
}

// wxWidgets deletes the returned menu after use, so each popup needs a new one.
wxMenu* DaxTaskBarIcon::CreatePopupMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_TRAY_SHOW, _("Open main window"));
    menu->AppendSeparator();
    menu->Append(ID_TRAY_QUIT, _("Exit"));
    return menu;
}

void DaxTaskBarIcon::OnActivate(wxTaskBarIconEvent&) {
    m_manager->LeftDClick();
}

void DaxTaskBarIcon::OnMenu(wxCommandEvent& event) {
    const bool quit = event.GetId() == ID_TRAY_QUIT;
    m_manager->SendTaskMenu(quit, !quit);
}
