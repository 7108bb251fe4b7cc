#pragma once
// One right of the signed-in user.
#include <wx/string.h>

/// One right of the signed-in user: a name and its value text.
class UserRightsInfo {
public:
    UserRightsInfo(const wxString& name, const wxString& value) : m_name(name), m_value(value) {}
    wxString GetRightsName() const { return m_name; }
    wxString GetRightsValue() const { return m_value; }

private:
    wxString m_name;
    wxString m_value;
};
