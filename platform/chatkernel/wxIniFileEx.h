#pragma once
// The IM core's ini file: keyed texts and integers in sections.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>
#include <wx/textfile.h>

class wxFileConfig;

/// An ini file opened from a path. Reads see the file as loaded; writes are
/// kept in memory and written by SaveFile.
///
/// Several processes may write one file (the process-state table, the
/// registry store), so SaveFile takes an exclusive lock on a separate lock
/// file beside it, re-reads the file, applies only the keys this object
/// changed, writes a temporary file and renames it over the original.
/// Values are stored as they are: no environment-variable expansion.
class wxIniFileEx {
public:
    wxIniFileEx();
    explicit wxIniFileEx(const wxString& path);
    ~wxIniFileEx();
    wxIniFileEx(const wxIniFileEx&) = delete;
    wxIniFileEx& operator=(const wxIniFileEx&) = delete;

    /// Opens `path`; a missing file opens empty (and is created by SaveFile).
    /// False when the file exists but cannot be read.
    bool LoadFile(const wxString& path);
    bool IsInitOk() const { return m_ok; }
    const wxString& GetPath() const { return m_path; }

    wxString GetString(const wxString& section, const wxString& key, const wxString& defaultValue = wxEmptyString) const;
    int GetInt(const wxString& section, const wxString& key, int defaultValue = 0) const;
    bool HasKey(const wxString& section, const wxString& key) const;
    /// Sets a value; `write` is kept for callers' sake, the value is written by SaveFile.
    bool SetString(const wxString& section, const wxString& key, const wxString& value, bool write = true);
    bool SetInt(const wxString& section, const wxString& key, int value, bool write = true);
    bool DeleteKey(const wxString& section, const wxString& key);

    using SectionItems = std::vector<std::pair<wxString, wxString>>;
    /// The keys and values of a section, in file order.
    SectionItems GetSectionItem(const wxString& section) const;

    /// Saves to `path`, or to the file it was opened from when `path` is empty.
    /// The line ending is the platform's whatever `type` says.
    bool SaveFile(const wxString& path = wxEmptyString, wxTextFileType type = wxTextFileType_None);

    /// Removes the file at `path` under the same lock SaveFile takes, so a
    /// writer in another process never resurrects half of it. True when the
    /// file is gone afterwards.
    static bool RemoveFile(const wxString& path);

    /// File mode of files this object creates (0600 by default: settings may be private).
    void SetCreateMode(int mode) { m_createMode = mode; }

private:
    struct Change {
        bool deleted;
        wxString value;
    };
    static wxString Entry(const wxString& section, const wxString& key);

    std::unique_ptr<wxFileConfig> m_config;
    std::map<std::pair<wxString, wxString>, Change> m_changes;
    wxString m_path;
    bool m_ok = false;
    int m_createMode = 0600;
};
