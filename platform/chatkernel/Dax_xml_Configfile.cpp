/*
 * Holds the login profiles in memory and moves them between an XML file and the secret store.
 * Loading rebuilds the whole list from the file; edits then touch memory alone until
 * SaveConfigfile writes everything back. Callers see a profile as a pointer to its embedded item,
 * which Find maps back to the full record, while the Selected_ accessors work on the one selected
 * profile. The selection is a plain pointer into the owned list, so whatever removes or reloads
 * profiles must also reset it.
 */
#include "Dax_xml_Configfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include <wx/filename.h>

#include "CoreLog.h"
#include "SecretStore.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(Dax_xml_Configfile, Dax_xml);

struct Dax_xml_Configfile::Profile {
    Dax_xml_Item item;  // m_tag.m_name: the profile's name
    wxString username;
    wxString password;
    wxString encryptPassword;
    wxString isEncode;
    wxString servername;
    wxString serverport;
    wxString resource;
    wxString priority;
};

namespace {
const char* const kPasswordField = "password";
const char* const kEncryptField = "encryptpassword";

// Replaces the file in one step: the data goes to a temporary file in the same directory, which is
// then renamed over `path`. A failure at any step removes the temporary file and leaves the old
// contents in place.
bool WriteFileAtomically(const wxString& path, const wxScopedCharBuffer& data) {
    const wxString tmp = wxString::Format("%s.%ld.tmp", path, static_cast<long>(getpid()));
    const wxScopedCharBuffer tfn = tmp.fn_str();
    // A leftover of the same name has to go first, because O_EXCL refuses to open an existing
    // file.
    unlink(tfn.data());
    const int fd = open(tfn.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < data.length()) {
        // write may take fewer bytes than asked, so the loop goes on from `done`: with 100 bytes
        // and a first write of 60, the next one offers the last 40.
        const ssize_t w = write(fd, data.data() + done, data.length() - done);
        if (w <= 0) ok = false; else done += static_cast<size_t>(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is closed even after an earlier
    // failure.
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(tfn.data(), static_cast<const char*>(path.fn_str())) == 0;
    if (!ok) unlink(tfn.data());
    return ok;
}
}  // namespace

Dax_xml_Configfile::Dax_xml_Configfile() = default;

Dax_xml_Configfile::Dax_xml_Configfile(const wxString& path) { LoadConfigfile(path); }

Dax_xml_Configfile::~Dax_xml_Configfile() = default;

bool Dax_xml_Configfile::LoadConfigfile(const wxString& path) {
    if (!path.empty()) m_path = path;
    // The name is copied before the list is cleared, since m_selected points into that list and
    // would dangle.
    const wxString selectedName = m_selected ? m_selected->item.m_tag.m_name : wxString();
    m_profiles.clear();
    m_selected = nullptr;
    // No file counts as success with an empty list; m_path is kept, so a later save can create the
    // file.
    if (m_path.empty() || !wxFileName::FileExists(m_path)) return true;

    wxXml2Document doc;
    wxString error;
    if (!doc.Load(m_path, &error) || doc.GetRoot().GetName() != "profiles") {
        chatkernel::LogError("login profiles " + m_path + " unreadable: " + error);
        return false;
    }
    for (wxXml2Node p = doc.GetRoot().GetFirstChildElement(); p; p = p.GetNextElement()) {
        if (p.GetName() != "profile") continue;
        auto profile = std::make_unique<Profile>();
        profile->item.m_tag.m_name = p.GetPropVal("name");
        // The name is the key for the secrets read below, so a profile without one is skipped.
        if (profile->item.m_tag.m_name.empty()) continue;
        for (wxXml2Node f = p.GetFirstChildElement(); f; f = f.GetNextElement()) {
            const wxString name = f.GetName();
            const wxString value = f.GetNodeContent();
            if (name == "username") profile->username = value;
            else if (name == "servername") profile->servername = value;
            else if (name == "serverport") profile->serverport = value;
            else if (name == "resource") profile->resource = value;
            else if (name == "priority") profile->priority = value;
            else if (name == "isencodepassword") profile->isEncode = value;
            else if (name == kPasswordField)
                profile->password = chatkernel::LoadSecret(profile->item.m_tag.m_name, kPasswordField, value);
            else if (name == kEncryptField)
                profile->encryptPassword = chatkernel::LoadSecret(profile->item.m_tag.m_name, kEncryptField, value);
        }
        long port = 0;
        // Text that is not wholly a number gives port 0: "5222" becomes 5222, while "52x" or an
        // empty text becomes 0.
        profile->item.m_port = profile->serverport.ToLong(&port) ? static_cast<int>(port) : 0;
        const bool wasSelected = p.GetPropVal("selected") == "1";
        m_profiles.push_back(std::move(profile));
        // The file's own mark counts only when nothing was selected before this load.
        if (wasSelected && selectedName.empty()) m_selected = m_profiles.back().get();
    }
    // An earlier selection is found again by name; if that name is gone from the file, nothing is
    // selected.
    if (!selectedName.empty())
        for (auto& p : m_profiles)
            if (p->item.m_tag.m_name == selectedName) m_selected = p.get();
    return true;
}

bool Dax_xml_Configfile::SaveConfigfile() {
    if (m_path.empty()) return false;
    // Secrets of removed profiles are deleted before the current ones are stored. The other way
    // round, a profile removed and created again under the same name would lose its new secrets.
    for (const wxString& name : m_removedNames) {
        chatkernel::DeleteSecret(name, kPasswordField);
        chatkernel::DeleteSecret(name, kEncryptField);
    }
    m_removedNames.clear();

    wxXml2Document doc;
    wxXml2Node root = doc.Create("profiles");
    root.AddProperty("version", "1");
    for (const auto& p : m_profiles) {
        wxXml2Node node = root.AddChild("profile");
        node.AddProperty("name", p->item.m_tag.m_name);
        if (p.get() == m_selected) node.AddProperty("selected", "1");
        node.AddTextChild("username", p->username);
        node.AddTextChild("servername", p->servername);
        node.AddTextChild("serverport", p->serverport);
        node.AddTextChild("resource", p->resource);
        node.AddTextChild("priority", p->priority);
        node.AddTextChild("isencodepassword", p->isEncode);
        // The file receives what StoreSecret returns, and LoadConfigfile passes that text to
        // LoadSecret under the same name and field.
        node.AddTextChild(kPasswordField, chatkernel::StoreSecret(p->item.m_tag.m_name, kPasswordField, p->password));
        node.AddTextChild(kEncryptField,
                          chatkernel::StoreSecret(p->item.m_tag.m_name, kEncryptField, p->encryptPassword));
    }
    const wxFileName fn(m_path);
    if (!fn.DirExists() && !wxFileName::Mkdir(fn.GetPath(), 0700, wxPATH_MKDIR_FULL)) return false;
    if (!WriteFileAtomically(m_path, doc.ToString(true).utf8_str())) {
        chatkernel::LogError("cannot save login profiles to " + m_path);
        return false;
    }
    return true;
}

Dax_xml_Item* Dax_xml_Configfile::GetFirstProfile() { return m_profiles.empty() ? nullptr : &m_profiles[0]->item; }

// Adds a profile without selecting it. The returned pointer survives later additions, as each
// profile is allocated separately, but not its removal or a reload.
Dax_xml_Item* Dax_xml_Configfile::CreateProfile(const wxString& name) {
    if (name.empty()) return nullptr;
    auto profile = std::make_unique<Profile>();
    profile->item.m_tag.m_name = name;
    const int at = name.Find('@', true);
    if (at != wxNOT_FOUND) {
        profile->username = name.Left(at);
        profile->servername = name.Mid(at + 1);
    }
    m_profiles.push_back(std::move(profile));
    return &m_profiles.back()->item;
}

bool Dax_xml_Configfile::SelectProfile(Dax_xml_Item* item) {
    Profile* p = Find(item);
    if (!p) return false;
    m_selected = p;
    return true;
}

Dax_xml_Item* Dax_xml_Configfile::GetSelectedProfile() { return m_selected ? &m_selected->item : nullptr; }

// Removes every profile of that server, not just the first, and returns false when none matched.
bool Dax_xml_Configfile::RemoveProfile(const wxString& servername) {
    const size_t before = m_profiles.size();
    m_profiles.erase(std::remove_if(m_profiles.begin(), m_profiles.end(),
                                    [&](const std::unique_ptr<Profile>& p) {
                                        if (p->servername != servername) return false;
                                        if (p.get() == m_selected) m_selected = nullptr;
                                        // The name is noted here and its secrets stay until
                                        // SaveConfigfile runs.
                                        m_removedNames.push_back(p->item.m_tag.m_name);
                                        return true;
                                    }),
                     m_profiles.end());
    return m_profiles.size() != before;
}

wxString Dax_xml_Configfile::GetProfileName(const Dax_xml_Item* item) const {
    const Profile* p = Find(item);
    return p ? p->item.m_tag.m_name : wxString();
}

// Compares addresses and never reads through `item`, so null or a pointer to a profile already
// removed is not dereferenced.
Dax_xml_Configfile::Profile* Dax_xml_Configfile::Find(const Dax_xml_Item* item) const {
    for (const auto& p : m_profiles)
        if (&p->item == item) return p.get();
    return nullptr;
}

Dax_xml_Configfile::Profile* Dax_xml_Configfile::Selected() const { return m_selected; }

// Generates a getter and setter pair; with no profile selected the getter returns an empty text
// and the setter does nothing.
#define SELECTED_FIELD(Name, member)                                                         \
    wxString Dax_xml_Configfile::Selected_Get##Name() const {                                \
        return m_selected ? m_selected->member : wxString();                                 \
    }                                                                                        \
    void Dax_xml_Configfile::Selected_Set##Name(const wxString& value) {                     \
        if (m_selected) m_selected->member = value;                                          \
    }

bool Dax_xml_Configfile::Selected_SetUsername(const wxString& value) {
    if (!m_selected) return false;
    m_selected->username = value;
    return true;
}
wxString Dax_xml_Configfile::Selected_GetUsername() const { return m_selected ? m_selected->username : wxString(); }
SELECTED_FIELD(Password, password)
SELECTED_FIELD(EncryptPassword, encryptPassword)
SELECTED_FIELD(IsEncodePassword, isEncode)
SELECTED_FIELD(Servername, servername)
SELECTED_FIELD(Resource, resource)

wxString Dax_xml_Configfile::Selected_GetServerport() const { return m_selected ? m_selected->serverport : wxString(); }
// Keeps the text and the item's numeric port in step, with the same fallback to 0 as loading.
void Dax_xml_Configfile::Selected_SetServerport(const wxString& value) {
    if (!m_selected) return;
    m_selected->serverport = value;
    long port = 0;
    m_selected->item.m_port = value.ToLong(&port) ? static_cast<int>(port) : 0;
}
wxString Dax_xml_Configfile::Selected_GetPriority() const { return m_selected ? m_selected->priority : wxString(); }
void Dax_xml_Configfile::Selected_SetPriority(const wxString& value) {
    if (!m_selected) return;
    m_selected->priority = value;
    long priority = 0;
    // Negative values are kept, so "-5" gives -5; text that is no number gives 0.
    m_selected->item.m_priority = value.ToLong(&priority) ? static_cast<int>(priority) : 0;
}
