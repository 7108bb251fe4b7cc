#pragma once
// Phone numbers of the PBX for the phone directory.
#include <map>

#include <wx/arrstr.h>
#include <wx/string.h>

/// The users reached under each desk-phone and mobile number, as the PBX
/// announced them. GUI thread.
class PbxDirectory {
public:
    static PbxDirectory* GetInstance();
    void OnPbxUserCome(const wxString& avayaNumber, const wxArrayString& users) { m_desk[avayaNumber] = users; }
    void OnPbxUserMobileCome(const wxString& mobileNumber, const wxArrayString& users) { m_mobile[mobileNumber] = users; }
    /// The users of a desk-phone number; empty when unknown.
    wxArrayString GetDeskUsers(const wxString& number) const;
    wxArrayString GetMobileUsers(const wxString& number) const;
    size_t GetCount() const { return m_desk.size() + m_mobile.size(); }
    void Clear() {
        m_desk.clear();
        m_mobile.clear();
    }

private:
    PbxDirectory() = default;
    std::map<wxString, wxArrayString> m_desk;
    std::map<wxString, wxArrayString> m_mobile;
};
