#pragma once
// The count of unread e-mail.
#include <wx/string.h>

/// The count of unread e-mail. Requests go out at once; answers come later as events. GUI thread only.
class UnReadEmailManager {
public:
    static UnReadEmailManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendUnReadEmailRequest();

private:
    UnReadEmailManager() = default;
};
