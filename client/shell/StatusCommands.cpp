// The main window's status menus: the status submenu of the menu bar, the
// status pop-up over the status pictures, and the automatic-reply window.
#include <wx/xrc/xmlres.h>

#include "DAXCframe.h"
#include "DAXSetFrm.h"
#include "DaxAutoMessageFrm.h"
#include "DaxMenuProvider.h"
#include "ReplyMessageManager.h"
#include "wxFlatMenu.h"
#include "wxFlatMenuBar.h"

void DAXCframe::BindStatusCommands() {
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnLeaveHighlight, this, wxXmlResource::GetXRCID("change_status"));
    Bind(cltEVT_AUTOFRM_SHOW, &DAXCframe::OnAutoFrmShow, this);
}

// Null when there is no menu bar or no such item, so callers must check. A missing or plain
// submenu is replaced by an empty wxFlatMenu, which later calls then find through the cast.
wxFlatMenu* DAXCframe::FlatSubmenuOf(const char* name) {
    if (!m_menuBar) return nullptr;
    wxMenuItem* item = m_menuBar->FindMenuItem(wxXmlResource::GetXRCID(name));
    if (!item) return nullptr;
    auto* flat = dynamic_cast<wxFlatMenu*>(item->GetSubMenu());
    if (!flat) {
        flat = new wxFlatMenu;
        item->SetSubMenu(flat);
    }
    return flat;
}

// Refills the submenu from DaxMenuProvider at each UI update event of change_status, so its
// entries are as fresh as the last event.
void DAXCframe::OnLeaveHighlight(wxUpdateUIEvent&) {
    wxFlatMenu* flat = FlatSubmenuOf("change_status");
    if (!flat) return;
    wxMenu choices;
    DaxMenuProvider::GetInstance()->HandleStatusMenu(&choices, true, 0);
    flat->Clear();
    flat->CoverWithWXMenu(&choices);
}

void DAXCframe::OnMouseEvent(wxMouseEvent& event) {
    // Skipped before any test, so that the window under the mouse still gets its normal handling
    // on every path.
    event.Skip();
    if (!event.LeftDown()) return;
    const auto* over = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!over) return;
    const int id = over->GetId();
    if (id != wxXmlResource::GetXRCID("ID_status_online") && id != wxXmlResource::GetXRCID("ID_status_offline") &&
        id != wxXmlResource::GetXRCID("ID_status_away"))
        return;
    if (!m_statusPopup) m_statusPopup = std::make_unique<wxFlatMenu>();
    // Kept in a member so that the source menu is still alive after this handler returns; the next
    // press on a status picture replaces it.
    m_statusPopupSource = std::make_unique<wxMenu>();
    DaxMenuProvider::GetInstance()->HandleStatusMenu(m_statusPopupSource.get(), true, 0);
    m_statusPopup->Clear();
    m_statusPopup->CoverWithWXMenu(m_statusPopupSource.get());
    m_statusPopup->Popup(wxGetMousePosition(), this);
}

void DAXCframe::OnAutoFrmShow(wxCommandEvent&) {
    // The settings frame may be topmost: it would cover the window.
    if (DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, false))
        settings->SetWindowStyleFlag(settings->GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
    DaxAutoMessageFrm::ShowOnTop();
}
