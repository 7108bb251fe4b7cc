/*
 * Chooses the buttons of a request's notification from its kind and from whether its window still
 * exists. The window is looked up twice: once here to decide if answers can be offered, and again
 * when a button is pressed. Accepting or refusing goes through the window's own Answer, so a
 * notice and its window share one path.
 */
#include "RequestNoticeActions.h"

#include <wx/intl.h>

#include "DaxTaskBarManager.h"
#include "RoomInviteDlg.h"
#include "wxFriendDialog.h"

namespace talvix::shell {

namespace {
/// Answers the waiting window of `key` (found again when the button is
/// pressed: it may have been answered meanwhile) and ends its tray entry.
template <class Find>
NotificationAction AnswerAction(const wxString& key, int kind, const char* name, const wxString& label, bool accept,
                                Find find) {
    // The lambda holds copies of the key and the finder, as it runs long after this call returned.
    // The tray entry is stopped even when the window is gone, so an already answered request does
    // not keep flashing.
    return NotificationAction{name, label, [key, kind, accept, find] {
                                  if (auto* dialog = find()) dialog->Answer(accept);
                                  DaxTaskBarManager::GetInstance()->StopFlashTask(key, kind, wxEmptyString);
                              }};
}

NotificationAction ShowAction(const wxString& key, int kind) {
    // "default" is the action name desktop notifications use for a click on the notice itself.
    return NotificationAction{"default", _("Show"),
                              [key, kind] { DaxTaskBarManager::GetInstance()->OpenSession(key, kind); }};
}
}  // namespace

std::vector<NotificationAction> RequestNoticeActions(const wxString& key, int kind) {
    if (kind == TASK_FLASH_FRIEND_REQUEST && wxFriendDialog::Find(key)) {
        const auto find = [key] { return wxFriendDialog::Find(key); };
        return {AnswerAction(key, kind, "accept", _("Accept"), true, find),
                AnswerAction(key, kind, "refuse", _("Refuse"), false, find), ShowAction(key, kind)};
    }
    if (kind == TASK_FLASH_GROUP_INVITE && wxGroupInviteDialog::FindFrom(key)) {
        const auto find = [key] { return wxGroupInviteDialog::FindFrom(key); };
        return {AnswerAction(key, kind, "join", _("Join"), true, find),
                AnswerAction(key, kind, "refuse", _("Refuse"), false, find), ShowAction(key, kind)};
    }
    if (kind == TASK_FLASH_GROUP_QUERY && wxGroupDialog::Find(key)) {
        const auto find = [key] { return wxGroupDialog::Find(key); };
        return {AnswerAction(key, kind, "join", _("Join"), true, find),
                AnswerAction(key, kind, "refuse", _("Refuse"), false, find), ShowAction(key, kind)};
    }
    // A group chat invitation's tip may have been closed; its notice still joins.
    if (kind == TASK_NOTICE_ROOM_INVITE) return {{"join", _("Join"), [key] { RoomInviteDlg::JoinRoom(key); }}};
    // Must stay after the kinds above: a request whose window was not found arrives here and gets
    // Show alone, since there is nothing to answer.
    if (IsRequestFlashKind(kind)) return {ShowAction(key, kind)};
    return {};
}

}  // namespace talvix::shell
