/*
 * Holds settings as in-memory sections of keys and merges them into a file that another program
 * may change in the meantime. IniText parses and prints raw bytes in file order, the store keeps
 * wxString maps behind a mutex, and ToBytes and FromBytes convert between the two. Load merges a
 * file into the maps, and Write changes them and records which key it touched. Nothing reaches the
 * disk until Flush, which parses the file afresh under its lock and lays the store over it.
 * Protected values take the same route, sealed before Write and opened after Read.
 */
#include "PhoneIniConfig.h"

#include <vector>

#include <wx/log.h>

#include "AppFolder.h"
#include "LockedFile.h"
#include "ProtectedText.h"

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

std::string TrimRight(const std::string& text) {
    const size_t last = text.find_last_not_of(kBlanks);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    return first == std::string::npos ? std::string() : TrimRight(text.substr(first));
}

/// A settings file as read by the store, sections and keys in file order.
struct IniText {
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    std::vector<Section> sections;

    // Finds the section or appends it. The reference points into the vector, so adding another
    // section may invalidate it.
    Section& AddSection(const std::string& name) {
        for (Section& section : sections)
            if (section.name == name) return section;
        sections.push_back(Section{name, {}});
        return sections.back();
    }

    bool Has(const std::string& section, const std::string& key) const {
        for (const Section& s : sections) {
            if (s.name != section) continue;
            for (const auto& entry : s.keys)
                if (entry.first == key) return true;
        }
        return false;
    }

    // Replacing in place keeps a key's position, and a repeated key collapses into its first
    // place: a=1, b=2, a=3 become a=3, b=2.
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        Section& s = AddSection(section);
        for (auto& entry : s.keys) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        s.keys.emplace_back(key, value);
    }

    /// Lines before the first section, lines without "=", lines that begin
    /// with "=" and lines under a blank section name are not read.
    static IniText Parse(const std::string& text) {
        IniText ini;
        Section* current = nullptr;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without a newline ends at the text's end; `start` then passes the size
            // and the loop stops.
            if (end == std::string::npos) end = text.size();
            // Trimming the right side removes the \r of a Dos line end, and with it any blanks
            // that end a value.
            const std::string line = TrimRight(text.substr(start, end - start));
            start = end + 1;
            // The size test comes first because front() and back() need a non-empty line. "[
            // /General ]" names the section "/General".
            if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
                const std::string name = Trim(line.substr(1, line.size() - 2));
                // A repeated header returns to its existing section, so the keys merge. A null
                // pointer keeps keys under a blank name from landing in the section before it.
                current = name.empty() ? nullptr : &ini.AddSection(name);
                continue;
            }
            const size_t eq = line.find('=');
            if (eq == std::string::npos || eq == 0 || !current) continue;
            const std::string key = Trim(line.substr(0, eq));
            // The first "=" splits the line and the value keeps its leading blanks: "a = b=c"
            // gives key "a" and value " b=c". The section already exists, so Set appends none and
            // `current` stays valid.
            if (!key.empty()) ini.Set(current->name, key, line.substr(eq + 1));
        }
        return ini;
    }

    // Prints what Parse kept, so lines it did not read are absent from a rewritten file. A section
    // without keys still gets its header.
    std::string Serialise(const char* eol) const {
        std::string out;
        for (const Section& section : sections) {
            out += "[" + section.name + "]" + eol;
            for (const auto& entry : section.keys) out += entry.first + "=" + entry.second + eol;
        }
        return out;
    }
};

std::string ToBytes(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString FromBytes(const std::string& bytes) {
    // FromUTF8 answers an empty string for invalid input, so an empty result from non-empty bytes
    // marks the failure. ISO 8859-1 then maps each byte to one character.
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Not UTF-8: keep every byte rather than lose the value.
    if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

// A line break inside a name or value would make the next Parse see two lines.
bool OneLine(const wxString& text) { return text.find_first_of("\r\n") == wxString::npos; }

const char* LineEnd(wxTextFileType type) {
    switch (type) {
    case wxTextFileType_Dos: return "\r\n";
    case wxTextFileType_Mac: return "\r";
    default: return "\n";
    }
}

}  // namespace

PhoneIniConfig::PhoneIniConfig(const wxString& path) : m_path(path) {}

bool PhoneIniConfig::Load(const wxString& path) {
    std::string text;
    if (!talvix::ReadWholeFile(ToBytes(path), &text)) return false;
    const IniText ini = IniText::Parse(text);
    // Reading and parsing happen before the lock, which covers just the merge. Entries the file
    // lacks stay in the store, and loaded keys are not marked as written.
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const IniText::Section& section : ini.sections) {
        KeyMap& keys = m_sections[FromBytes(section.name)];
        for (const auto& entry : section.keys) keys[FromBytes(entry.first)] = FromBytes(entry.second);
    }
    return true;
}

wxString PhoneIniConfig::Read(const wxString& section, const wxString& key, const wxString& defaultValue) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Looking up with find rather than operator[] adds no entry, which Flush would otherwise write
    // to the file.
    const auto s = m_sections.find(section);
    if (s == m_sections.end()) return defaultValue;
    const auto k = s->second.find(key);
    return k == s->second.end() ? defaultValue : k->second;
}

bool PhoneIniConfig::Write(const wxString& section, const wxString& key, const wxString& value, bool create) {
    const wxString name = wxString(key).Trim().Trim(false);
    // These names would not survive Parse: key "a=b" with value "c" would come back as "a" with
    // "b=c", blanks around a key would be trimmed off, and a leading "[" could turn the line into
    // a header.
    if (section.empty() || name != key || key.empty() || key.find('=') != wxString::npos || key.StartsWith("[") ||
        !OneLine(section) || !OneLine(key) || !OneLine(value)) {
        wxLogWarning("callapi settings: refused to write [%s] %s: a name or the value does not fit on one line",
                     section, key);
        return false;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!create) {
        const auto s = m_sections.find(section);
        if (s == m_sections.end()) return false;
        const auto k = s->second.find(key);
        if (k == s->second.end()) return false;
        k->second = value;
    } else {
        m_sections[section][key] = value;
    }
    // The mark makes Flush prefer this value to the file's, even when the value did not change.
    m_written.emplace(section, key);
    return true;
}

bool PhoneIniConfig::WriteInt(const wxString& section, const wxString& key, long number, bool create) {
    return Write(section, key, wxString::Format("%ld", number), create);
}

bool PhoneIniConfig::WriteBool(const wxString& section, const wxString& key, bool value, bool create) {
    return Write(section, key, value ? "1" : "0", create);
}

bool PhoneIniConfig::WriteProtected(const wxString& section, const wxString& key, const wxString& plain, bool create) {
    const std::optional<std::string> sealed = talvix::secrets::Protect(ToBytes(plain));
    // Returning before Write leaves any earlier value in place.
    if (!sealed) {
        wxLogWarning("callapi settings: cannot protect [%s] %s: the key file %s cannot be read or made; nothing written",
                     section, key, wxString::FromUTF8(talvix::secrets::KeyFilePath()));
        return false;
    }
    return Write(section, key, wxString::FromUTF8(*sealed), create);
}

wxString PhoneIniConfig::ReadProtected(const wxString& section, const wxString& key) const {
    // Read has released the mutex by the time the value is opened.
    const talvix::secrets::Revealed revealed = talvix::secrets::Reveal(ToBytes(Read(section, key)));
    if (revealed.status == talvix::secrets::RevealStatus::Failed)
        wxLogWarning("callapi settings: the protected value of [%s] %s cannot be opened (changed, or protected with "
                     "another key); it reads as empty",
                     section, key);
    return FromBytes(revealed.text);
}

bool PhoneIniConfig::Flush(const wxString& path, wxTextFileType type) {
    const wxString target = path.empty() ? m_path : path;
    // Held through the whole file update, so no Write can slip in between merging a value and
    // clearing its mark.
    std::lock_guard<std::mutex> guard(m_mutex);
    std::string error;
    const bool ok = talvix::UpdateFileLocked(
        ToBytes(target),
        [&](std::string& text) {
            IniText ini = IniText::Parse(text);
            for (const auto& [section, keys] : m_sections) {
                const std::string sectionBytes = ToBytes(section);
                ini.AddSection(sectionBytes);
                for (const auto& [key, value] : keys) {
                    const std::string keyBytes = ToBytes(key);
                    // With volume=5 loaded and the file since changed to 7, the 7 stays. After
                    // Write set 3, the file gets 3. If the file lost the key, the store's value is
                    // put back.
                    if (m_written.count({section, key}) || !ini.Has(sectionBytes, keyBytes))
                        ini.Set(sectionBytes, keyBytes, ToBytes(value));
                }
            }
            text = ini.Serialise(LineEnd(type));
            return true;
        },
        0600, &error);
    // The marks survive a failure, so the next Flush tries the same keys again.
    if (!ok) {
        wxLogWarning("callapi settings: cannot write %s: %s", target, wxString::FromUTF8(error));
        return false;
    }
    // Flushing to another path is a side copy: the changes still count as unwritten for the
    // store's own file.
    if (target == m_path) m_written.clear();
    return true;
}

PhoneIniConfig& GetPhoneConfig() {
    // A local static is initialised once even when threads race here. A folder that cannot be made
    // is merely logged, and the store still works in memory.
    static PhoneIniConfig store([] {
        const std::string folder = talvix::ApplicationFolder();
        if (!talvix::EnsurePrivateFolder(folder))
            wxLogDebug("callapi settings: cannot create the folder %s", wxString::FromUTF8(folder));
        wxLogDebug("callapi settings: folder %s/", wxString::FromUTF8(folder));
        return wxString::FromUTF8(folder + "/davadizo.ini");
    }());
    // A static so that the load runs once, after `store` exists; later calls do not read the file
    // again.
    static const bool loaded = [] {
        wxLogNull quiet;  // a missing file is the normal first start
        return store.Load(store.GetPath());
    }();
    (void)loaded;
    return store;
}

std::string GetPhoneAppValue() { return ToBytes(GetPhoneConfig().Read("/General", "phoneapp")); }
