#pragma once
// The deployment's system settings.
#include <wx/string.h>

/// The deployment's system settings. Requests go out at once; answers come later as events. GUI thread only.
class SystemConfigManage {
public:
    static SystemConfigManage* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetSystemConfig();

private:
    SystemConfigManage() = default;
};
