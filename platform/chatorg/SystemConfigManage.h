#pragma once
// The deployment's system settings.
#include <wx/string.h>

/// The deployment's system settings. Requests go out at once; answers come later as events. GUI thread only.
class SystemConfigManage {
public:
    static SystemConfigManage* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetSystemConfig();
    /// The state text of the video-conference service; "false" means the
    /// service is unavailable, empty that the server said nothing.
    wxString GetVideoConferenceState() const { return m_videoState; }
    void SetVideoConferenceState(const wxString& state) { m_videoState = state; }

private:
    SystemConfigManage() = default;
    wxString m_videoState;
};
