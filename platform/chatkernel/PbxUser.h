#pragma once
// The PBX record of a user, the payload of jabEVT_JABBER_PBXUSERS_COME.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Dax_Xml2.h"

/// A desk-phone (Avaya) number or a mobile number and the users reached under it.
class PbxUser : public Dax_Xml2 {
public:
    PbxUser() = default;
    PbxUser(const wxString& avayaNumber, const wxString& mobileNumber, const wxArrayString& avayaUsers)
        : m_avaya(avayaNumber), m_mobile(mobileNumber), m_users(avayaUsers) {}
    wxString GetAvayaNumber() const { return m_avaya; }
    wxString GetMobileNumber() const { return m_mobile; }
    /// The users' JIDs.
    const wxArrayString& GetAvayaUsers() const { return m_users; }

private:
    wxString m_avaya;
    wxString m_mobile;
    wxArrayString m_users;
};
