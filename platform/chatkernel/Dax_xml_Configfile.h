#pragma once
// The login profiles of the IM core.
#include <memory>
#include <vector>

#include "Dax_xml.h"

/// The list of login profiles, one of them selected, kept in a file of ours
/// (`<app>/config/profiles.xml`, mode 0600, replaced atomically on save).
///
/// The two password fields hold whatever the client puts there
/// (`LoginEncode` output), but the file never does: on save each goes to the
/// desktop keyring under the profile's name, or, without a keyring, into the
/// file in the protected "PWv1" form.
class Dax_xml_Configfile : public Dax_xml {
public:
    Dax_xml_Configfile();
    /// Opens `path`; a missing file is an empty list.
    explicit Dax_xml_Configfile(const wxString& path);
    ~Dax_xml_Configfile() override;

    /// Reads the file again (or another one); the selection is kept by name.
    /// False when the file exists but is unreadable (the list is then empty).
    bool LoadConfigfile(const wxString& path = wxEmptyString);
    bool SaveConfigfile();
    const wxString& GetPath() const { return m_path; }

    Dax_xml_Item* GetFirstProfile();
    /// Adds a profile named `name` ("account@server": the part after the
    /// last "@" becomes its server name, the part before its user name).
    Dax_xml_Item* CreateProfile(const wxString& name);
    bool SelectProfile(Dax_xml_Item* profile);
    Dax_xml_Item* GetSelectedProfile();
    /// Removes every profile of that server name, with its stored passwords.
    bool RemoveProfile(const wxString& servername);
    size_t GetProfileCount() const { return m_profiles.size(); }
    wxString GetProfileName(const Dax_xml_Item* profile) const;

    // The selected profile's fields; getters answer empty with no selection.
    wxString Selected_GetUsername() const;
    /// False (nothing set) when no profile is selected.
    bool Selected_SetUsername(const wxString& value);
    wxString Selected_GetPassword() const;
    void Selected_SetPassword(const wxString& value);
    wxString Selected_GetEncryptPassword() const;
    void Selected_SetEncryptPassword(const wxString& value);
    wxString Selected_GetIsEncodePassword() const;
    void Selected_SetIsEncodePassword(const wxString& value);
    wxString Selected_GetServername() const;
    void Selected_SetServername(const wxString& value);
    wxString Selected_GetServerport() const;
    void Selected_SetServerport(const wxString& value);
    wxString Selected_GetResource() const;
    void Selected_SetResource(const wxString& value);
    wxString Selected_GetPriority() const;
    void Selected_SetPriority(const wxString& value);

private:
    struct Profile;
    Profile* Find(const Dax_xml_Item* item) const;
    Profile* Selected() const;

    wxString m_path;
    std::vector<std::unique_ptr<Profile>> m_profiles;
    Profile* m_selected = nullptr;
    std::vector<wxString> m_removedNames;  // their secrets go at the next save

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(Dax_xml_Configfile);
};
