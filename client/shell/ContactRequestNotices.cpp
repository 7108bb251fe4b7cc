// The main window's contact and group notices: a friend request, a group
// invitation or a group join query becomes a waiting answer window and a
// flashing tray entry; answers to the user's own requests become a response
// window. Also the menu command that adds users to the own contacts.
#include "DAXCframe.h"

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "ContactRequests.h"
#include "DaxJabberEventCenter.h"
#include "PresenceManager.h"
#include "QGroupManager.h"
#include "RosterPush.h"
#include "DaxSelectUser.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "HeldRequests.h"
#include "wxFriendDialog.h"

namespace {
const wxSize kDialogSize(337, 170);

struct AnswerRow {
    const char* trayTitle;
    bool isFriend;
    bool agreed;
    bool request;
    int flashKind;
};

AnswerRow RowOf(int code) {
    switch (code) {
        case 1: return {"Agree adding Friends", true, true, false, 13};
        case 2: return {"Refuse adding Friends", true, false, false, 14};
        case 3: return {"Agree join group", false, true, false, 15};
        case 4: return {"Refuse join group", false, false, false, 16};
        case 5: return {"adding Friends", true, false, true, 13};
        case 6: return {"join group", false, false, true, 13};
        default: return {"", false, false, false, 0};
    }
}

wxString NameOf(const QJoinUser& user) {
    if (!user.GetUserNameW().empty()) return user.GetUserNameW();
    const wxString bare = GetJidWithoutResource(user.GetUserJid());
    const wxString nick = GetUserSimpleInfo(bare).GetNick();
    return nick.empty() ? ParseName(bare) : nick;
}

/// The server tells every session of the account that a friend request was
/// accepted: the requester now sees the user ("from", "both"). Accepted by
/// another session, the request's window and tray entry (with its notice)
/// go. (A refusal changes no roster item: the server tells nothing of it.)
void SettleAnsweredRequest(JabberEvent& event) {
    event.Skip();
    const auto* change = static_cast<const chatkernel::RosterChange*>(event.GetData());
    if (!change || (change->subscription != "from" && change->subscription != "both")) return;
    if (wxFriendDialog* request = wxFriendDialog::Find(change->jid)) request->Settled();
    DaxTaskBarManager::GetInstance()->StopFlashTask(change->jid, TASK_FLASH_FRIEND_REQUEST, wxEmptyString);
}

wxString AnswerMessage(const AnswerRow& row, const wxString& name) {
    if (row.agreed)
        return row.isFriend ? wxString::Format(_("%s accept to be your friend and add you into his friends."), name)
                            : wxString::Format(_("%s accept you to join group:"), name);
    if (row.isFriend)
        return row.request ? wxString::Format(_("%s already be your friend."), name)
                           : wxString::Format(_("%s refuse to be your friend."), name);
    return row.request ? wxString() : wxString(_("you are refused to join group:"));
}
}  // namespace

void DAXCframe::RegisterNotices() {
    Bind(talEVT_JOINUSER_CONTACTADD, &DAXCframe::OnContactAdd, this);
    Bind(talEVT_JOINUSER_GROUPUSERADD, &DAXCframe::OnGroupUserAdd, this);
    Bind(talEVT_JOINGROUP_ADDQUERY, &DAXCframe::OnGroupUserQuery, this);
    Bind(talEVT_CONTACTADD_AGREE, &DAXCframe::OnContactAddAgree, this);
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, talEVT_JOINUSER_CONTACTADD, "DAXCframe", "talEVT_JOINUSER_CONTACTADD");
    centre->Register(this, talEVT_JOINUSER_GROUPUSERADD, "DAXCframe", "talEVT_JOINUSER_GROUPUSERADD");
    centre->Register(this, talEVT_JOINGROUP_ADDQUERY, "DAXCframe", "talEVT_JOINGROUP_ADDQUERY");
    centre->Register(this, talEVT_CONTACTADD_AGREE, "DAXCframe", "talEVT_CONTACTADD_AGREE");
    Bind(jabEVT_JABBER_ROSTER_PUSH, &SettleAnsweredRequest);
    centre->Register(this, jabEVT_JABBER_ROSTER_PUSH, "DAXCframe", "jabEVT_JABBER_ROSTER_PUSH");
    RegisterRoomAndUserNotices();
    RegisterServerNotices();
}

void DAXCframe::OnContactAdd(wxCommandEvent& event) {
    const auto* user = dynamic_cast<const QJoinUser*>(event.GetClientObject());
    if (!user) return;
    // A repeated request finds its waiting window: one per JID.
    if (!wxFriendDialog::Find(user->GetUserJid())) {
        auto* dialog = new wxFriendDialog(nullptr, *user, wxID_ANY, _("Add Friends"), wxDefaultPosition, kDialogSize);
        dialog->SetWindowStyleFlag(dialog->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    }
    DaxTaskBarManager::GetInstance()->StartFlashTask(
        _("Add Friend"), user->GetUserJid(), TASK_FLASH_FRIEND_REQUEST,
        wxString::Format(_("%s asks to add you as a friend."), NameOf(*user)));
    event.Skip();
}

void DAXCframe::OnGroupUserAdd(wxCommandEvent& event) {
    const auto* user = dynamic_cast<const QJoinUser*>(event.GetClientObject());
    if (!user) return;
    // One waiting invitation per inviter and group; the tray keeps it apart
    // from a friend request of the same person.
    if (!wxGroupInviteDialog::Find(user->GetUserJid(), user->GetGroupID())) {
        if (!MayWaitForGroupRequest(user->GetUserJid())) {
            // Beyond the windows that may wait it waits in the records.
            HeldRequests::GetInstance()->Hold(HeldRequest{
                HeldRequests::kGroupInvitation, GetJidWithoutResource(user->GetUserJid()), user->GetUserNameW(),
                wxString::Format(_("%s invites you to join the group %s."), NameOf(*user), user->GetGroupID()),
                {{"group", user->GetGroupID()}}});
            event.Skip();
            return;
        }
        new wxGroupInviteDialog(nullptr, *user, wxID_ANY, _("Add Group"), wxDefaultPosition, kDialogSize);
    }
    DaxTaskBarManager::GetInstance()->StartFlashTask(
        _("Group invitation"), user->GetUserJid(), TASK_FLASH_GROUP_INVITE,
        wxString::Format(_("%s invites you to a group."), NameOf(*user)));
    event.Skip();
}

void DAXCframe::OnGroupUserQuery(wxCommandEvent& event) {
    const auto* group = dynamic_cast<const QSearchGroupResult*>(event.GetClientObject());
    if (!group) return;
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    // A group whose query already waits gets no new window; a window opened
    // from the tray (its flash ended) still waits for its answer: one per group.
    if (tray->IsFlashing(group->GetGroupID(), TASK_FLASH_GROUP_QUERY)) {
        event.Skip();
        return;
    }
    // The notice says who asks, for which group, and the query's own text.
    const wxString name = group->GetGroupName().empty() ? group->GetGroupID() : group->GetGroupName();
    wxString text = wxString::Format(_("%s asks you to join the group %s."), NameOf(QJoinUser(group->GetCreaterID())), name);
    if (!event.GetString().empty()) text += "\n" + event.GetString();
    // The window first: the flash's notice offers its answers, found through it.
    if (!wxGroupDialog::Find(group->GetGroupID())) {
        if (!MayWaitForGroupRequest(wxString())) {
            // Beyond the windows that may wait it waits in the records.
            HeldRequests::GetInstance()->Hold(HeldRequest{
                HeldRequests::kGroupQuery, GetJidWithoutResource(group->GetCreaterID()), wxEmptyString, text,
                {{"group", group->GetGroupID()}, {"name", group->GetGroupName()}, {"content", event.GetString()}}});
            event.Skip();
            return;
        }
        auto* dialog = new wxGroupDialog(nullptr, *group, wxID_ANY, _("Add Group"));
        if (!event.GetString().empty()) dialog->SetGroupContent(event.GetString());
        dialog->SetWindowStyleFlag(dialog->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    }
    tray->StartGroupFlashTask(_("Add Group"), group->GetGroupID(), group->GetCreaterID(), TASK_FLASH_GROUP_QUERY,
                              text);
    event.Skip();
}

void DAXCframe::OnAddMyContact(wxCommandEvent&) {
    QGroup* contacts = QGroupManager::GetInstance(1)->GetGroup(GetMyContactGroupId());
    if (!contacts) return;
    DaxSelectUser picker(nullptr, 2, true, _("Select User:"), 10018, _("Usrer:"), wxDefaultPosition, wxSize(450, 330),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // Only a confirmed choice adds anyone: Cancel or the close box leave the contacts as they are.
    if (picker.ShowModal() != wxID_OK) return;
    const wxArrayString users = picker.GetSelectedUsers();
    PresenceManager::GetInstance()->SubcribePresence(users, wxEmptyString, false);
    std::vector<DaxGroupUser> added;
    for (const wxString& jid : users) {
        const wxString bare = GetJidWithoutResource(jid);
        if (!contacts->HasUser(bare)) added.push_back(DaxGroupUser{contacts->GetId(), bare, 0});
    }
    QGroupManager::GetInstance(1)->AddGroupUsers(contacts->GetId(), added, picker.GetSelectedDeparts(),
                                                 picker.GetSelectedGroups());
}

void DAXCframe::OnContactAddAgree(wxCommandEvent& event) {
    const auto* user = dynamic_cast<const QJoinUser*>(event.GetClientObject());
    if (!user) return;
    // An answer code of no known kind says nothing the user could be shown:
    // it is no refusal, and a user's JID is no chat to flash for.
    if (event.GetInt() < 1 || event.GetInt() > 6) {
        event.Skip();
        return;
    }
    const AnswerRow row = RowOf(event.GetInt());
    const wxString message = AnswerMessage(row, NameOf(*user));
    if (!wxFileRespDlg::Find(user->GetUserJid(), message)) {
        if (!MayWaitForAnswer()) {
            // Beyond the windows that may wait, what it says waits in the records.
            HeldRequests::GetInstance()->Hold(HeldRequest{HeldRequests::kNotice,
                                                          GetJidWithoutResource(user->GetUserJid()),
                                                          user->GetUserNameW(), message, {}});
            event.Skip();
            return;
        }
        auto* dialog = new wxFileRespDlg(nullptr, *user, row.isFriend, row.agreed, message, wxID_ANY, _("Add Friends"),
                                         wxDefaultPosition, kDialogSize);
        dialog->SetWindowStyleFlag(dialog->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    }
    DaxTaskBarManager::GetInstance()->StartFlashTask(wxGetTranslation(row.trayTitle), user->GetUserJid(), row.flashKind);
    event.Skip();
}
