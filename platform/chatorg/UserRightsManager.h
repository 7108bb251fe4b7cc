#pragma once
// The signed-in user's rights.
#include <map>
#include <memory>

#include <wx/string.h>

#include "UserRightsInfo.h"

/// The signed-in user's rights. Requests go out at once; answers come later as events. GUI thread only.
class UserRightsManager {
public:
    static UserRightsManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendUserRightsRequest();
    /// The right of that name, or null when the server sent none.
    UserRightsInfo* GetUserRightsInfo(const wxString& name) const;
    /// Records a right (the answer to the rights request sets these).
    void SetUserRights(const wxString& name, const wxString& value);
    void ClearRights() { m_rights.clear(); }

private:
    UserRightsManager() = default;
    std::map<wxString, std::unique_ptr<UserRightsInfo>> m_rights;
};
