/*
 * Loads a script's text after checks on its path, its file and its folders. The path is first
 * compared with the root as text, then the file is opened and its descriptor examined, then the
 * folders are walked upwards, and only after that are bytes read. A refusal fills the reason and
 * ends the work, while an absent file returns with an empty reason.
 */
#include "ScriptFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

namespace luahost {
namespace {

// Mode 0644 passes and 0664 fails on the group's write bit; the owner must be root or the
// effective user.
bool OwnedSafely(const struct stat& st) {
    const bool owner = st.st_uid == 0 || st.st_uid == ::geteuid();
    return owner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Why `folder` and its parents up to `root` may not hold a script; empty when they may.
wxString FolderProblem(wxFileName folder, const wxFileName& root) {
    const wxString top = root.GetPath();
    for (;;) {
        struct stat st {};
        const wxString path = folder.GetPath();
        if (::stat(path.fn_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "folder " + path + " is not a folder";
        if (!OwnedSafely(st)) return "folder " + path + " is writable by others or owned by another user";
        // This test follows the checks, so the root folder is examined too: for /opt/app/ui under
        // /opt/app, both ui and app are checked.
        if (path == top || folder.GetDirCount() == 0) return {};
        folder.RemoveLastDir();
    }
}

}  // namespace

ScriptFileState ReadTrustedScript(const wxString& path, const wxString& root, std::string* text, wxString* reason) {
    text->clear();
    reason->clear();
    wxFileName file(path);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxFileName top = wxFileName::DirName(root);
    top.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxString topPath = top.GetPath();
    // The separator belongs to the prefix, so /opt/app2/a.lua does not pass for the root /opt/app.
    if (file.GetPath() != topPath && !file.GetPath().StartsWith(topPath + wxFileName::GetPathSeparator())) {
        *reason = path + " lies outside " + root;
        return ScriptFileState::Untrusted;
    }
    // The descriptor is checked, so the file cannot be swapped between check and read.
    const int fd = ::open(file.GetFullPath().fn_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ScriptFileState::Missing;
        *reason = path + (errno == ELOOP ? wxString(" is a link") : ": " + wxString(std::strerror(errno)));
        return errno == ELOOP ? ScriptFileState::Untrusted : ScriptFileState::Unreadable;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Because of O_NONBLOCK a FIFO without a writer gets this far instead of blocking in open, and
    // is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = path + " is not a regular file";
        return ScriptFileState::Untrusted;
    }
    if (!OwnedSafely(st)) {
        *reason = path + " is writable by others or owned by another user";
        return ScriptFileState::Untrusted;
    }
    const wxString folderProblem = FolderProblem(wxFileName::DirName(file.GetPath()), top);
    if (!folderProblem.empty()) {
        *reason = folderProblem;
        return ScriptFileState::Untrusted;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return ScriptFileState::Read;
        if (n < 0) {
            if (errno == EINTR) continue;
            *reason = path + ": " + wxString(std::strerror(errno));
            // Earlier chunks may already be appended; they are dropped so that the caller gets no
            // partial script.
            text->clear();
            return ScriptFileState::Unreadable;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace luahost
