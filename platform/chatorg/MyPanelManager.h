#pragma once
// The user's own panels of the main window.
#include <wx/string.h>

/// The user's own panels of the main window. Requests go out at once; answers come later as events. GUI thread only.
class MyPanelManager {
public:
    static MyPanelManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetMyPanelRequest();

private:
    MyPanelManager() = default;
};
