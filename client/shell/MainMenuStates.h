#pragma once
// The enabling rules of the main window's menu bar, apart from any window.
#include <vector>

#include <wx/string.h>

namespace talvix::shell {

/// What the menu states depend on.
struct MenuStateInput {
    bool mainShown = false;     ///< the main panel is shown (from the load complete on)
    bool online = false;        ///< the own presence exists and is not offline
    bool hasUserRecord = false; ///< the user store has a record of the signed-in user
    wxString userType;          ///< that record's user type
    bool hasVideoRight = false; ///< the server sent the right "video"
    wxString videoRight;        ///< its value
};

/// One enabling step: the item of that XRC name set to `enable`.
struct MenuSetting {
    const char* name;
    bool enable;
};

/// Whether the user may send broadcasts: type "67" may not, every other
/// user may (also without a record).
bool HasBroadcastRight(bool hasUserRecord, const wxString& userType);

/// The enabling steps in the order they are applied; an item named twice
/// ends with its last setting.
std::vector<MenuSetting> ComputeMenuStates(const MenuStateInput& in);

/// Whether the video-meeting items may be enabled under the video-conference
/// service's state text: only "false" (exactly) turns them off.
inline bool VideoServiceAvailable(const wxString& state) {
    return state != "false";
}

}  // namespace talvix::shell
