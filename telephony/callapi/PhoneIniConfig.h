#pragma once
// The phone API library's copy of the softphone settings file "davadizo.ini".
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include <wx/string.h>
#include <wx/textfile.h>

/// Sections of keys and values read once from the settings file, changed in
/// memory and written back by Flush. Names are compared exactly (case
/// matters); booleans are stored as "1" and "0". Every operation holds the
/// store's mutex.
///
/// The softphone writes the same file, so Flush does not write the store's
/// copy over it: under the file's lock it re-reads the file, sets the keys
/// this store wrote since its last flush, adds the keys and sections the store
/// holds that the file lacks, and renames a temporary file over the original.
class PhoneIniConfig {
public:
    explicit PhoneIniConfig(const wxString& path);
    PhoneIniConfig(const PhoneIniConfig&) = delete;
    PhoneIniConfig& operator=(const PhoneIniConfig&) = delete;

    /// Reads `path` into the store (a later line overrides an earlier one).
    /// False when the file is missing or cannot be read.
    bool Load(const wxString& path);

    /// The value when the key exists in the section (even empty), else `defaultValue`.
    wxString Read(const wxString& section, const wxString& key, const wxString& defaultValue = wxEmptyString) const;

    /// With `create` false, changes the value only when the key exists; with
    /// `create` true, adds the section and key when missing. False when
    /// nothing was set, also when a name or the value would not stay one line
    /// of the file.
    bool Write(const wxString& section, const wxString& key, const wxString& value, bool create);
    bool WriteInt(const wxString& section, const wxString& key, long number, bool create);
    bool WriteBool(const wxString& section, const wxString& key, bool value, bool create);

    /// A password: `Write` of its protected form; nothing is written (false)
    /// when it cannot be protected.
    bool WriteProtected(const wxString& section, const wxString& key, const wxString& plain, bool create);
    /// The clear text of a protected value; a value not in the protected form
    /// reads unchanged; one that cannot be opened reads as empty, with a log
    /// line that names the key but not the value.
    wxString ReadProtected(const wxString& section, const wxString& key) const;

    /// Writes the store to `path` (its own path when empty), as described
    /// above, with the line ends of `type`. True on success.
    bool Flush(const wxString& path = wxEmptyString, wxTextFileType type = wxTextFileType_None);

    const wxString& GetPath() const { return m_path; }

private:
    using KeyMap = std::unordered_map<wxString, wxString>;

    const wxString m_path;
    std::unordered_map<wxString, KeyMap> m_sections;
    std::set<std::pair<wxString, wxString>> m_written;  // written since the last flush to m_path
    mutable std::mutex m_mutex;
};

/// The one store of the process, made and loaded on first use from
/// "davadizo.ini" in the per-user application folder (created, mode 0700).
PhoneIniConfig& GetPhoneConfig();

/// "phoneapp" of "/General" as 8-bit text; empty when the value is.
std::string GetPhoneAppValue();
