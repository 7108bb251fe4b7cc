#pragma once
// One access to the softphone's settings file, with the semantics of a
// Windows profile file: "[section]" lines, "key=value" lines, names compared
// without regard to case, the first match wins, values trimmed.
#include <string>

/// A settings object on one file: the caller selects a section, reads or
/// writes, and drops the object. Every read looks at the file afresh, so a
/// value another process wrote is seen at once. Every write locks the file's
/// lock file, re-reads it, changes the one line of its key (adding the key or
/// the section when missing, keeping every other line as it was), writes a
/// temporary file and renames it over the original (mode 0600).
class ProfileConfig {
public:
    explicit ProfileConfig(std::string path, std::string section = std::string());

    void SetDefaultSection(const std::string& section) { m_section = section; }
    const std::string& GetDefaultSection() const { return m_section; }
    const std::string& GetPath() const { return m_path; }

    bool HasKey(const std::string& key) const;
    /// The value, or `defaultValue` when the key is missing.
    std::string GetString(const std::string& key, const std::string& defaultValue = std::string()) const;
    /// Signed decimal; a present value without digits reads as 0.
    long GetInteger(const std::string& key, long defaultValue = 0) const;
    /// "True"/"T"/"Yes"/a non-zero number read as true, anything else present as false.
    bool GetBoolean(const std::string& key, bool defaultValue = false) const;

    /// False when the file cannot be written, or when a name or the value
    /// holds a line break (it would add lines of its own to the file).
    bool SetString(const std::string& key, const std::string& value);
    bool SetInteger(const std::string& key, long value);
    /// Written as "True" or "False".
    bool SetBoolean(const std::string& key, bool value);

    /// A password: stored in the protected form, never in clear. False (and
    /// nothing written) when it cannot be protected.
    bool SetProtectedString(const std::string& key, const std::string& plain);
    /// The clear text of a protected value; a value not in the protected form
    /// reads unchanged; one that cannot be opened reads as empty, with a log
    /// line that names the key but not the value.
    std::string GetProtectedString(const std::string& key) const;

private:
    bool Lookup(const std::string& key, std::string* value) const;

    std::string m_path;
    std::string m_section;
};
