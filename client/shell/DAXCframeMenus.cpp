// The main window's menu bar and the states of its entries.
#include "DAXCframe.h"

#include <memory>

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "ChatHelpers.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "DaxUserSimpleInfo.h"
#include "MainMenuStates.h"
#include "MainWindowEmbedding.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "SkinInfo.h"
#include "SystemConfigManage.h"
#include "UserRightsManager.h"
#include "wxFlatMenuBar.h"
#include "wxFlatMenuSkin.h"
#include "wxFlatMenuSkinManager.h"

using talvix::shell::HookEmbedded;

// Builds the flat menu bar from the XRC menu "main_menu" and keeps its entries enabled or disabled
// to match the user, presence and video service. CreateMenubar makes the bar once and refills it
// on later calls, then UpdateMenus sets the states. Status changes and Jabber events run
// UpdateMenus again, while the two video entries are also adjusted on clicks and by update-UI
// events. In an embedded window no bar is created, so the other methods test m_menuBar before
// using it.
void DAXCframe::CreateMenubar() {
    if (HookEmbedded()) return;
    std::unique_ptr<wxMenuBar> loaded;
    {
        wxLogNull quiet;  // a missing resource leaves the bar empty
        loaded.reset(wxXmlResource::Get()->LoadMenuBar(nullptr, "main_menu"));
    }
    // An empty bar instead of null lets the steps below run unchanged.
    if (!loaded) loaded = std::make_unique<wxMenuBar>();

    // The skin is applied only when the bar is created; a later call replaces the entries and
    // keeps the bar and its skin.
    if (!m_menuBar) {
        DaxSkinManager* skins = DaxSkinManager::GetInstance();
        // With no skin installed there is no menu skin either: the bar keeps its own colours.
        if (SkinInfo* info = skins->GetSkinInfo(skins->GetSelectedSkin())) {
            wxFlatMenuSkinManager::GetInstance()->LoadSkin(info->GetSkinMenuFile());
        } else {
            wxFlatMenuSkinManager::GetInstance()->Clear();
        }
        wxFlatMenuSkin* skin = wxFlatMenuSkinManager::GetInstance()->GetMenuSkin("main_menu");
        if (skin) {
            const wxColour border = DaxSkinResource::GetInstance()->GetColour("color_menu_border");
            if (border.IsOk()) skin->SetBorderColour(border);
        }
        m_menuBar = new wxFlatMenuBar(this, wxID_ANY, skin, false, 16);
        // Bound on the bar itself, so OnMouseLeftDown sees clicks on it before the bar's own
        // handling.
        m_menuBar->Bind(wxEVT_LEFT_DOWN, &DAXCframe::OnMouseLeftDown, this);
    }

    // The entry must go before the flat bar is filled from the loaded menus. FindItem also returns
    // the menu holding the item, since only that menu can destroy it.
    if (!DaxRecordManager::GetInstance()->GetEnableHistory()) {
        const int id = wxXmlResource::GetXRCID("operator_view_message");
        wxMenu* owner = nullptr;
        if (wxMenuItem* item = loaded->FindItem(id, &owner)) {
            if (owner) owner->Destroy(item);
        }
    }
    m_menuBar->CoverWithWXMenuBar(loaded.get());
    loaded.reset();
    // The refilled entries carry the states of the resource, so the current ones are set anew.
    UpdateMenus();
}

void DAXCframe::UpdateMenus() {
    if (!m_menuBar) return;
    talvix::shell::MenuStateInput in;
    const DaxUserSimpleInfo record =
        GetUserSimpleInfo(GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()));
    in.hasUserRecord = record.IsValid();
    in.userType = record.GetUserType();
    in.mainShown = m_mainPanel && m_mainPanel->IsShown();
    const Presence* presence = PresenceManager::GetInstance()->GetMyPresence();
    in.online = presence && presence->GetType() != PTYPE_OFFLINE;
    // A missing right leaves hasVideoRight untouched, which keeps it distinct from a right whose
    // value is 0.
    if (const UserRightsInfo* video = UserRightsManager::GetInstance()->GetUserRightsInfo("video")) {
        in.hasVideoRight = true;
        in.videoRight = video->GetRightsValue();
    }
    // Applied in the order returned, so for a name listed twice the last setting wins.
    for (const talvix::shell::MenuSetting& step : talvix::shell::ComputeMenuStates(in))
        m_menuBar->Enable(wxXmlResource::GetXRCID(step.name), step.enable);
}

void DAXCframe::StatusChanged() {
    const Presence* presence = PresenceManager::GetInstance()->GetMyPresence();
    // Going offline is not handed on as the next presence; only the menus are updated then.
    if (presence && presence->GetType() != PTYPE_OFFLINE) PresenceManager::GetInstance()->SetNextPresence(presence->GetType());
    UpdateMenus();
}

void DAXCframe::ResetMenus(JabberEvent&) {
    UpdateMenus();
}

void DAXCframe::OnMouseLeftDown(wxMouseEvent& event) {
    if (m_mainPanel) {
        // A click on the bar is passed to the main panel as an empty move event, as in
        // OnMouseAttach.
        wxMoveEvent move;
        m_mainPanel->OnMove(move);
    }
    event.Skip();
    const wxString state = SystemConfigManage::GetInstance()->GetVideoConferenceState();
    // This handler only ever disables. An empty state, or an available service, leaves both
    // entries as they are; OnUpdateCreateVideo and OnUpdateVideoList can enable them again.
    if (state.empty() || talvix::shell::VideoServiceAvailable(state) || !m_menuBar) return;
    for (const char* name : {"operator_createvideo", "operator_videolist"}) {
        if (wxMenuItem* item = m_menuBar->FindMenuItem(wxXmlResource::GetXRCID(name))) item->Enable(false);
    }
}

void DAXCframe::OnUpdateCreateVideo(wxUpdateUIEvent&) {
    if (!m_menuBar) return;
    if (wxMenuItem* item = m_menuBar->FindMenuItem(wxXmlResource::GetXRCID("operator_createvideo")))
        item->Enable(talvix::shell::VideoServiceAvailable(SystemConfigManage::GetInstance()->GetVideoConferenceState()));
}

void DAXCframe::OnUpdateVideoList(wxUpdateUIEvent&) {
    if (!m_menuBar) return;
    if (wxMenuItem* item = m_menuBar->FindMenuItem(wxXmlResource::GetXRCID("operator_videolist")))
        item->Enable(talvix::shell::VideoServiceAvailable(SystemConfigManage::GetInstance()->GetVideoConferenceState()));
}
