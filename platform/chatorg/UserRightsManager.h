#pragma once
// The signed-in user's rights.
#include <wx/string.h>

/// The signed-in user's rights. Requests go out at once; answers come later as events. GUI thread only.
class UserRightsManager {
public:
    static UserRightsManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendUserRightsRequest();

private:
    UserRightsManager() = default;
};
