#pragma once
// Conference rooms and video names.
#include <wx/string.h>

/// Conference rooms and video names. Requests go out at once; answers come later as events. GUI thread only.
class ConfUtil {
public:
    static ConfUtil* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetVideoName();
    /// Sends the request; false when not signed in.
    bool GetRoomUsers(const wxString& room);

private:
    ConfUtil() = default;
};
