/*
 * Reads and writes ini files that several processes may share. ReadConfig parses a cleaned copy of
 * the file into m_config, which answers the getters. Setters and DeleteKey change m_config and
 * also note the change in m_changes. SaveFile replays those notes on a fresh reading of the file
 * under FileLock, so keys that other writers saved in the meantime survive, and then puts the
 * result in place with a rename.
 */
#include "wxIniFileEx.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>

#include "CoreLog.h"

namespace {

constexpr long kConfigStyle = wxCONFIG_USE_NO_ESCAPE_CHARACTERS;

/// The file's bytes without NUL bytes and without lines whose key is empty
/// ("=value"), which wxFileConfig rejects with an assertion: a damaged or
/// planted file must read as what it sanely holds.
std::string WithoutUnnamedEntries(wxInputStream& in) {
    std::string text;
    char buffer[8192];
    while (in.CanRead()) {
        in.Read(buffer, sizeof buffer);
        const size_t n = in.LastRead();
        if (n == 0) break;
        text.append(buffer, n);
    }
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // NUL bytes go before the key test, so a line whose "=" follows only NULs and blanks is
        // caught too.
        line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
        const size_t first = line.find_first_not_of(" \t\r");
        // "  =x" is dropped, while "a=" and blank lines stay.
        const bool unnamed = first != std::string::npos && line[first] == '=';
        if (!unnamed) out += line + "\n";
        start = end + 1;
    }
    return out;
}

std::unique_ptr<wxFileConfig> ReadConfig(const wxString& path, bool* ok) {
    *ok = true;
    wxLogNull quiet;
    if (path.empty() || !wxFileName::FileExists(path)) {
        wxStringInputStream empty(wxEmptyString);
        auto cfg = std::make_unique<wxFileConfig>(empty);
        // wxFileConfig would otherwise replace text such as "$HOME" in a value when it is read.
        cfg->SetExpandEnvVars(false);
        return cfg;
    }
    wxFileInputStream in(path);
    if (!in.IsOk()) {
        *ok = false;
        wxStringInputStream empty(wxEmptyString);
        auto cfg = std::make_unique<wxFileConfig>(empty);
        cfg->SetExpandEnvVars(false);
        return cfg;
    }
    const std::string text = WithoutUnnamedEntries(in);
    // The stream reads from text's own buffer without copying, so text must live until the config
    // below has been parsed.
    wxMemoryInputStream clean(text.data(), text.size());
    auto cfg = std::make_unique<wxFileConfig>(clean);
    cfg->SetExpandEnvVars(false);
    return cfg;
}

/// Holds an exclusive flock on "<path>.lock" for its lifetime.
class FileLock {
public:
    explicit FileLock(const wxString& path) {
        const wxString lockPath = path + ".lock";
        // The lock sits on a file of its own because SaveFile's rename replaces the target, and a
        // lock on the old file would not stop a writer who opens the new one. O_CLOEXEC keeps a
        // started program from inheriting the descriptor and holding the lock.
        m_fd = ::open(lockPath.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until the current holder lets go. The lock is advisory: it holds back only those
        // who also take it.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    bool IsOk() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace

wxIniFileEx::wxIniFileEx() { m_config = ReadConfig(wxEmptyString, &m_ok); }

wxIniFileEx::wxIniFileEx(const wxString& path) { LoadFile(path); }

wxIniFileEx::~wxIniFileEx() = default;

// The leading slash makes the path absolute, so a lookup does not depend on the config's current
// path: "view" and "ShowType" give "/view/ShowType".
wxString wxIniFileEx::Entry(const wxString& section, const wxString& key) { return "/" + section + "/" + key; }

bool wxIniFileEx::LoadFile(const wxString& path) {
    m_path = path;
    // Unsaved changes belong to the file opened before and are dropped, even if the new one cannot
    // be read.
    m_changes.clear();
    m_config = ReadConfig(path, &m_ok);
    return m_ok;
}

wxString wxIniFileEx::GetString(const wxString& section, const wxString& key, const wxString& defaultValue) const {
    wxString value;
    return m_config->Read(Entry(section, key), &value) ? value : defaultValue;
}

int wxIniFileEx::GetInt(const wxString& section, const wxString& key, int defaultValue) const {
    long value = 0;
    wxString text;
    // The whole trimmed text must be a number: " 42 " gives 42, "42px" gives the default.
    if (!m_config->Read(Entry(section, key), &text) || !text.Trim().Trim(false).ToLong(&value)) return defaultValue;
    return static_cast<int>(value);
}

bool wxIniFileEx::HasKey(const wxString& section, const wxString& key) const {
    return m_config->HasEntry(Entry(section, key));
}

bool wxIniFileEx::SetString(const wxString& section, const wxString& key, const wxString& value, bool) {
    if (section.empty() || key.empty()) return false;
    // One entry per key, so the last call before saving wins, be it a set or a delete.
    m_changes[{section, key}] = Change{false, value};
    return m_config->Write(Entry(section, key), value);
}

bool wxIniFileEx::SetInt(const wxString& section, const wxString& key, int value, bool write) {
    return SetString(section, key, wxString::Format("%d", value), write);
}

bool wxIniFileEx::DeleteKey(const wxString& section, const wxString& key) {
    // Noted even when this copy lacks the key, since another process may have added it to the
    // file; the return value speaks of this copy only.
    m_changes[{section, key}] = Change{true, wxString()};
    return m_config->DeleteEntry(Entry(section, key), false);
}

wxIniFileEx::SectionItems wxIniFileEx::GetSectionItem(const wxString& section) const {
    SectionItems items;
    // The walk needs the section as current path, and that path is state of the shared m_config,
    // so it is put back afterwards.
    const wxString oldPath = m_config->GetPath();
    m_config->SetPath("/" + section);
    wxString key;
    long cookie = 0;
    for (bool more = m_config->GetFirstEntry(key, cookie); more; more = m_config->GetNextEntry(key, cookie)) {
        wxString value;
        m_config->Read(key, &value);
        items.emplace_back(key, value);
    }
    m_config->SetPath(oldPath);
    return items;
}

bool wxIniFileEx::SaveFile(const wxString& path, wxTextFileType) {
    // With another path, our changes are applied to that file's content, not to the values loaded
    // here, and m_path stays as it was.
    const wxString target = path.empty() ? m_path : path;
    if (target.empty()) return false;

    // Held until the method returns. Releasing it between the re-read and the rename would let
    // another writer's save be overwritten.
    FileLock lock(target);
    if (!lock.IsOk()) {
        chatkernel::LogError("cannot lock " + target + ".lock");
        return false;
    }
    // Re-read what other writers saved, then apply only our own changes.
    bool ok = true;
    std::unique_ptr<wxFileConfig> current = ReadConfig(target, &ok);
    // Stop here, or the empty config of a failed read would replace a file that still has content.
    if (!ok) {
        chatkernel::LogError("cannot read " + target);
        return false;
    }
    for (const auto& [where, change] : m_changes) {
        if (change.deleted)  // a section whose last key goes goes with it
            current->DeleteEntry(Entry(where.first, where.second), true);
        else
            current->Write(Entry(where.first, where.second), change.value);
    }

    const wxString temp = target + ".tmp";
    {
        wxLogNull quiet;
        // The temporary file becomes the target, so m_createMode, less the umask, sets the mode of
        // the saved file. It lies beside the target because rename works only within one file
        // system.
        const int fd = ::open(temp.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, m_createMode);
        if (fd < 0) {
            chatkernel::LogError("cannot write " + temp);
            return false;
        }
        wxFileOutputStream out(fd);  // wxFile takes ownership and closes it
        // Close is checked as well, since a write error may show only then.
        const bool written = current->Save(out) && out.Close();
        if (!written) {
            ::unlink(temp.fn_str());
            chatkernel::LogError("cannot write " + temp);
            return false;
        }
    }
    // The rename swaps the file in one step: a reader finds the old content or the new, never a
    // part.
    if (::rename(temp.fn_str(), target.fn_str()) != 0) {
        ::unlink(temp.fn_str());
        chatkernel::LogError("cannot replace " + target);
        return false;
    }
    // Reached only on success. After a failure m_changes is still complete, so SaveFile can be
    // called again.
    m_config = std::move(current);
    m_changes.clear();
    return true;
}

bool wxIniFileEx::RemoveFile(const wxString& path) {
    if (path.empty()) return false;
    FileLock lock(path);
    if (!lock.IsOk()) {
        chatkernel::LogError("cannot lock " + path + ".lock");
        return false;
    }
    // A file that is already missing counts as removed. The lock file itself stays.
    if (::unlink(path.fn_str()) != 0 && errno != ENOENT) {
        chatkernel::LogError("cannot remove " + path);
        return false;
    }
    return true;
}
