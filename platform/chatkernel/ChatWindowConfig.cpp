/*
 * Reads the main window's shape and the call-centre switch from one configuration section, giving
 * a fallback value with each read. The user role is the exception: it lives in a process-wide
 * atomic and starts at 0 on every run.
 */
#include "ChatWindowConfig.h"

#include <atomic>

#include "AppFolder.h"
#include "ChatConfig.h"

namespace {
const char* const kWindows = "Windows";
std::atomic<int> s_userRole{0};
}  // namespace

wxSize GetMainFrmMinSize() {
    return wxSize(GetConfig_Int(kWindows, "MainFrmMinWidth", 225), GetConfig_Int(kWindows, "MainFrmMinHeight", 600));
}

int GetMyUserRole() {
    return s_userRole.load();
}

void SetMyUserRole(int role) {
    s_userRole.store(role);
}

bool GetEnableCallCenter() {
    return GetConfig_Int(kWindows, "EnableCallCenter", 0) != 0;
}

void SetEnableCallCenter(bool enable) {
    SetConfig_Int(kWindows, "EnableCallCenter", enable ? 1 : 0);
}

bool GetMainOrgDirection() {
    // Any non-zero value puts the column on the right.
    return GetConfig_Int(kWindows, "MainOrgOnRight", 1) != 0;
}

wxString GetLocalPath() {
    return wxString::FromUTF8(talvix::InstallFolder());
}

bool GetWindowsVersionAfterXP() {
    return false;
}
