/*
 * Locates the install and application folders, seeds per-user settings files from shipped ones,
 * saves files whole and parses numbers leniently. GetUserCopy ties the folder helpers together: it
 * makes the user's folder, has CopyFileIfMissing put the shipped file there and returns the path.
 * Both writing routes go through TempFile, which builds the content under a temporary name in the
 * target's folder; the finished file is then linked (a copy) or renamed (a save) into place.
 * SaveXmlAtomic puts serialising in front of WriteFileAtomic. The bool functions report failure by
 * returning false.
 */
#include "FoundationFiles.h"

#include "ChatConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

namespace daxfoundation {

namespace {

// An unset variable and one set to the empty string give the same result, so GetInstallFolder
// passes over both.
wxString EnvOrEmpty(const char* name) {
    wxString value;
    return wxGetEnv(name, &value) ? value : wxString();
}

// Appends to `data`, which the caller passes in empty; after a false return it may hold part of
// the file.
bool ReadWholeFile(const wxString& path, std::vector<char>* data) {
    wxLogNull quiet;
    wxFFile in;
    if (!in.Open(path, "rb")) return false;
    char chunk[65536];
    size_t n;
    while ((n = in.Read(chunk, sizeof chunk)) > 0) data->insert(data->end(), chunk, chunk + n);
    // Read gives 0 at the end of the file and on an error alike, so the error flag tells the two
    // apart.
    return !in.Error();
}

/// A temporary file beside `path`, open for writing; removed unless released.
class TempFile {
public:
    explicit TempFile(const wxString& path) {
        const wxString pattern = path + ".XXXXXX";
        const wxCharBuffer name = pattern.fn_str();
        // mkostemp overwrites the six X's in place, so the name needs a writable buffer with its
        // own terminating zero.
        m_name.assign(name.data(), name.data() + name.length());
        m_name.push_back('\0');
        // The file must be in the target's folder because link and rename work only within one
        // file system. O_CLOEXEC keeps the descriptor out of programs the process starts.
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        m_created = m_fd >= 0;
    }
    ~TempFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (m_created && !m_released) ::unlink(m_name.data());
    }
    bool IsOk() const { return m_fd >= 0; }
    const char* Name() const { return m_name.data(); }

    // write may take less than asked: if 4 of 10 bytes go out, the next round starts at byte 4
    // with 6 left. A signal interruption is retried.
    bool WriteAll(const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    /// Flushes and closes; false when the data may not have reached the disk.
    bool Finish() {
        const bool ok = ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        // Marks the descriptor as gone, so the destructor does not close a number that may by then
        // belong to another file.
        m_fd = -1;
        return ok && closed;
    }
    // Called after a successful rename, when the temporary name no longer exists and there is
    // nothing left to unlink.
    void Release() { m_released = true; }
    int Fd() const { return m_fd; }

private:
    std::vector<char> m_name;
    int m_fd = -1;
    bool m_created = false;
    bool m_released = false;
};

}  // namespace

wxString GetInstallFolder() {
    const wxString fromEnv = EnvOrEmpty("TALVIX_DATA_DIR");
    if (!fromEnv.empty()) return wxFileName::DirName(fromEnv).GetPath();
    // Beside the executable in the build tree, <prefix>/share/talvix when installed.
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    if (wxFileName::DirExists(wxFileName(exe.GetPath(), "locale").GetFullPath())) return exe.GetPath();
    // For an executable in /usr/bin this steps up to /usr and gives /usr/share/talvix.
    wxFileName shared = wxFileName::DirName(exe.GetPath());
    shared.RemoveLastDir();
    shared.AppendDir("share");
    shared.AppendDir("talvix");
    if (shared.DirExists()) return shared.GetPath();
    return exe.GetPath();
}

wxString GetAppFolder() { return talGetAppFolder(); }

bool MakePrivateFolder(const wxString& path) {
    if (wxFileName::DirExists(path)) return true;
    wxLogNull quiet;
    if (wxFileName::Mkdir(path, 0700, wxPATH_MKDIR_FULL)) return true;
    wxLogWarning("cannot create folder %s", path);
    return false;
}

// The path is returned even if the folder or the copy could not be made, so callers must cope with
// a missing file, as LoadLanguage does.
wxString GetUserCopy(const wxString& subFolder, const wxString& name) {
    const wxString folder = wxFileName(GetAppFolder(), subFolder).GetFullPath();
    MakePrivateFolder(folder);
    const wxString copy = wxFileName(folder, name).GetFullPath();
    if (!wxFileName::FileExists(copy)) {
        wxFileName shipped(GetInstallFolder(), name);
        shipped.AppendDir(subFolder);
        if (shipped.FileExists()) CopyFileIfMissing(shipped.GetFullPath(), copy);
    }
    return copy;
}

bool CopyFileIfMissing(const wxString& from, const wxString& to) {
    if (wxFileName::Exists(to)) return false;
    std::vector<char> data;
    if (!ReadWholeFile(from, &data)) return false;
    TempFile temp(to);
    if (!temp.IsOk()) return false;
    if (::fchmod(temp.Fd(), 0600) != 0 || !temp.WriteAll(data.data(), data.size()) || !temp.Finish()) return false;
    // link() refuses an existing target, so a copy made meanwhile by another
    // process is never replaced.
    const bool linked = ::link(temp.Name(), to.fn_str()) == 0;
    return linked;  // the temporary name is removed either way
}

bool WriteFileAtomic(const wxString& path, const void* data, size_t size) {
    TempFile temp(path);
    if (!temp.IsOk()) return false;
    struct stat st {};
    // The mask drops the file type bits: a regular file with st_mode 0100644 gives 0644.
    const mode_t mode = ::stat(path.fn_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    // The data is flushed before the rename, so `path` does not come to name a file whose content
    // is still unwritten. On failure the old file stays as it was.
    if (::fchmod(temp.Fd(), mode) != 0 || !temp.WriteAll(data, size) || !temp.Finish()) return false;
    if (::rename(temp.Name(), path.fn_str()) != 0) return false;
    temp.Release();
    return true;
}

bool SaveXmlAtomic(const wxXmlDocument& doc, const wxString& path) {
    wxMemoryOutputStream out;
    {
        wxLogNull quiet;
        if (!doc.IsOk() || !doc.Save(out, 1)) return false;
    }
    // The document is serialised in memory first, so a failed Save leaves the file on disk
    // untouched.
    std::vector<char> data(out.GetSize());
    out.CopyTo(data.data(), data.size());
    return WriteFileAtomic(path, data.data(), data.size());
}

long ParseLong(const wxString& text) {
    const wxWCharBuffer wide = text.wc_str();
    errno = 0;
    return std::wcstol(wide.data(), nullptr, 10);  // no digits gives 0, overflow clamps
}

int ParseInt(const wxString& text) {
    const long value = ParseLong(text);
    // Where long has 64 bits, "3000000000" parses to 3000000000 and is cut to 2147483647 here
    // instead of wrapping in the cast.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double ParseDouble(const wxString& text) {
    const wxWCharBuffer wide = text.wc_str();
    return std::wcstod(wide.data(), nullptr);
}

}  // namespace daxfoundation
