/*
 * Fills menus with check items and carries out the status command that was picked.
 * HandleStatusMenu reads the state from PresenceManager and ReplyMessageManager, and DealWithMenu
 * writes to the same two, so the marks are worked out afresh whenever a menu is filled. The ids
 * tie both halves together: fixed ids for the plain states, and ReplyMessageManager's ids for the
 * reply texts.
 */
#include "DaxMenuProvider.h"

#include <memory>

#include <wx/intl.h>
#include <wx/menu.h>

#include "DaxAutoMessageFrm.h"
#include "ImTypes.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "ReplyMessageManager.h"

namespace {
std::unique_ptr<DaxMenuProvider> s_provider;

/// The presence the menu shows as chosen for a signed-in window.
int OwnPresence() {
    const Presence* mine = PresenceManager::GetInstance()->GetMyPresence();
    if (!mine) return PTYPE_OFFLINE;
    // Any type other than available and away is shown as Offline, so the result is one of the
    // three values the menu has an item for.
    return mine->GetType() == PTYPE_AVAILABLE || mine->GetType() == PTYPE_AWAY ? mine->GetType() : PTYPE_OFFLINE;
}

/// Menu labels show '&' literally.
wxString MenuText(const wxString& text) {
    wxString out = text;
    // wxWidgets takes a single '&' as the mark of a shortcut letter. "Q&A" becomes "Q&&A" and is
    // drawn as "Q&A".
    out.Replace("&", "&&");
    return out;
}
}  // namespace

DaxMenuProvider* DaxMenuProvider::GetInstance() {
    if (!s_provider) s_provider.reset(new DaxMenuProvider);
    return s_provider.get();
}

void DaxMenuProvider::HandleStayMenu(wxMenu* menu) {
    if (!menu) return;
    menu->AppendCheckItem(ID_STAY_ALWAYS, _("Always on top"));
    menu->AppendCheckItem(ID_STAY_AUTOHIDE, _("Hide at the screen edge"));
}

void DaxMenuProvider::HandleStatusMenu(wxMenu* menu, bool signedIn, int presence) {
    if (!menu) return;
    ReplyMessageManager* replies = ReplyMessageManager::GetInstance();
    const int current = signedIn ? OwnPresence() : presence;
    const bool replying = replies->GetAutoReply();
    menu->AppendCheckItem(ID_STATUS_ONLINE, _("Online"))->Check(current == PTYPE_AVAILABLE);
    // While the automatic reply is on, the mark belongs to the chosen text below and not to plain
    // Away.
    menu->AppendCheckItem(ID_STATUS_AWAY, _("Away"))->Check(current == PTYPE_AWAY && !replying);
    const wxArrayString texts = replies->GetTexts();
    if (!texts.empty()) {
        menu->AppendSeparator();
        const int chosen = replies->GetSelectedApply();
        for (size_t i = 0; i < texts.size(); ++i) {
            const int id = ReplyMessageManager::GetApplyId(i);
            wxString label = texts[i];
            // A text of 41 characters becomes 37 plus "...", 40 in all. The cut comes before
            // MenuText, so it cannot split a doubled '&'; the full text still goes along as the
            // item's help string.
            if (label.length() > 40) label = label.Left(37) + "...";
            menu->AppendCheckItem(id, wxString::Format(_("Away: %s"), MenuText(label)), texts[i])
                ->Check(current == PTYPE_AWAY && replying && id == chosen);
        }
        menu->AppendSeparator();
    }
    menu->AppendCheckItem(ID_STATUS_OFFLINE, _("Offline"))->Check(current == PTYPE_OFFLINE);
}

bool DaxMenuProvider::DealWithMenu(wxCommandEvent& event) {
    ++m_dealt;
    const int id = event.GetId();
    ReplyMessageManager* replies = ReplyMessageManager::GetInstance();
    PresenceManager* presence = PresenceManager::GetInstance();
    if (id == ID_STATUS_ONLINE || id == ID_STATUS_AWAY || id == ID_STATUS_OFFLINE) {
        // A plain status, Away included, ends the automatic reply; left on, it would keep the mark
        // off plain Away in the next menu.
        replies->SetAutoReply(false);
        presence->SetMyPresence(id == ID_STATUS_ONLINE ? PTYPE_AVAILABLE : id == ID_STATUS_AWAY ? PTYPE_AWAY : PTYPE_OFFLINE);
        DaxAutoMessageFrm::FollowStatus();
        return true;
    }
    if (replies->ExistsApply(id)) {
        replies->SelectApply(id);
        replies->SetAutoReply(true);
        presence->SetMyPresence(PTYPE_AWAY);
        DaxAutoMessageFrm::Announce();
        return true;
    }
    return false;
}
