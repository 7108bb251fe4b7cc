/*
 * Turns the sign-in state into an ordered list of menu settings. A first pass follows whether the
 * main panel is shown; a second follows whether the user is online and overrides the first
 * wherever it names the same item. The list must therefore be applied from front to back.
 */
#include "MainMenuStates.h"

namespace talvix::shell {

bool HasBroadcastRight(bool hasUserRecord, const wxString& userType) {
    if (!hasUserRecord) return true;
    if (userType == "67") return false;
    return true;
}

std::vector<MenuSetting> ComputeMenuStates(const MenuStateInput& in) {
    // Each entry holds a bare pointer to its name. The names are string literals, so the list
    // stays valid after the return; a name built at run time would not.
    std::vector<MenuSetting> out;
    const bool broadcast = HasBroadcastRight(in.hasUserRecord, in.userType);
    const bool shown = in.mainShown;

    for (const char* name : {"change_user", "change_user_state", "viewBy", "viewOnLineOnly", "buddy_view",
                             "operator_file_send", "operator_im_send", "operator_sms_send", "operator_video_begin",
                             "operator_video_conference", "operator_audio_begin", "operator_net_fax",
                             "operator_email_send", "operator_fax_send"})
        out.push_back({name, shown});
    // Needs the right as well as the panel, so it stands outside the loops.
    out.push_back({"operator_broadcast_send", shown && broadcast});
    for (const char* name : {"operator_timer_broadcast_send", "operator_timer_broadcast_mgr", "operator_CustomizedURL",
                             "operator_view_doc", "operator_view_message"})
        out.push_back({name, shown});

    // The reverse of the items above. Only register_account keeps this setting, as both branches
    // below set the other two again.
    for (const char* name : {"register_account", "buddy_addmycontact", "viewMyDepartment"})
        out.push_back({name, !shown});

    // Online, the send items end enabled even while the main panel is not shown:
    // operator_file_send is first set to false, then to true here.
    if (in.online) {
        out.push_back({"operator_view_servers", true});
        // Only a right that was sent with the value "false", in any letter case, turns video off;
        // a missing right or any other value leaves it on.
        const bool video = !(in.hasVideoRight && in.videoRight.CmpNoCase("false") == 0);
        out.push_back({"operator_videolist", video});
        out.push_back({"operator_createvideo", video});
        for (const char* name :
             {"operator_view_message", "operator_multalklist", "operator_ssomanager", "operator_filemanage",
              "external_manager", "operator_org_update", "operator_mycontact_update", "operator_org_download",
              "operator_sub_business", "operator_file_send", "operator_im_send", "operator_sms_send",
              "operator_video_begin", "operator_video_conference", "operator_audio_begin", "operator_net_fax",
              "operator_email_send", "operator_fax_send"})
            out.push_back({name, true});
        // Set from the right again and not simply to true, or going online would give the item to
        // a user of type "67".
        out.push_back({"operator_broadcast_send", broadcast});
        for (const char* name :
             {"operator_timer_broadcast_send", "operator_timer_broadcast_mgr", "buddy_find", "buddy_manager",
              "buddy_manager_depart", "buddy_manager_group", "viewBy", "viewOnLineOnly", "help_update",
              "status_person_set", "status_system_set", "buddy_addmycontact", "viewMyDepartment"})
            out.push_back({name, true});
    } else {
        // Items missing from this list keep the first pass's setting: change_user, buddy_view and
        // operator_view_message, for example, stay enabled offline while the main panel is shown.
        for (const char* name :
             {"operator_view_servers", "operator_createvideo", "operator_videolist", "operator_multalklist",
              "operator_ssomanager", "operator_filemanage", "external_manager", "operator_org_update",
              "operator_mycontact_update", "operator_org_download", "operator_sub_business", "operator_file_send",
              "operator_im_send", "operator_sms_send", "operator_video_begin", "operator_video_conference",
              "operator_audio_begin", "operator_net_fax", "operator_email_send", "operator_fax_send",
              "operator_broadcast_send", "operator_timer_broadcast_send", "operator_timer_broadcast_mgr",
              "buddy_find", "buddy_manager", "buddy_manager_depart", "buddy_manager_group", "viewBy",
              "viewOnLineOnly", "help_update", "status_person_set", "status_system_set", "buddy_addmycontact",
              "viewMyDepartment"})
            out.push_back({name, false});
    }
    return out;
}

}  // namespace talvix::shell
