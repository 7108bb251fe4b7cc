#include "DownloadNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <wx/filename.h>

#include "HiddenChars.h"

namespace chatkernel {
namespace {
const size_t kMaxNameChars = 120;
const size_t kMaxExtensionChars = 16;
const int kMaxTries = 1000;

// Creates the file only when it does not exist; false when it does or cannot be made.
bool CreateNew(const wxString& path) {
    const int fd = open(path.utf8_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}
}  // namespace

wxString SafeDownloadName(const wxString& offered) {
    wxString name = offered.AfterLast('/').AfterLast('\\');
    wxString kept;
    for (wxUniChar c : name)
        if (c.GetValue() >= 0x20 && c.GetValue() != 0x7f && !(c.GetValue() >= 0x80 && c.GetValue() < 0xa0)) kept += c;
    // Bidirectional and invisible characters are written out as the offer
    // showed them: a saved "invoice<U+202E>gpj.sh" cannot pass for a picture.
    wxString clean = ShowHiddenChars(kept);
    clean.Trim(true).Trim(false);
    if (clean.length() > kMaxNameChars) {
        const int dot = clean.Find('.', true);
        const wxString ext = dot > 0 && clean.length() - dot <= kMaxExtensionChars ? clean.Mid(dot) : wxString();
        clean = clean.Left(kMaxNameChars - ext.length()) + ext;
    }
    if (clean.empty()) return "file";
    // A hidden name is what a shell or a desktop reads at login (".bash_profile",
    // ".xsessionrc"): none is made from an offer, nor "." or ".." or their kin.
    if (clean.find_first_not_of(". ") == wxString::npos) return "_";
    if (clean[0] == '.') clean[0] = '_';
    return clean;
}

wxString ReserveDownloadFile(const wxString& folder, const wxString& name) {
    const wxString safe = SafeDownloadName(name);
    const int dot = safe.Find('.', true);
    const wxString stem = dot > 0 ? safe.Left(dot) : safe;
    const wxString ext = dot > 0 ? safe.Mid(dot) : wxString();
    for (int n = 1; n <= kMaxTries; ++n) {
        const wxString file = n == 1 ? safe : wxString::Format("%s (%d)%s", stem, n, ext);
        const wxString path = wxFileName(folder, file).GetFullPath();
        if (!CreateNew(path)) {
            if (!wxFileName::DirExists(folder)) return wxString();
            continue;
        }
        if (CreateNew(path + ".part")) return path;
        unlink(path.utf8_str());  // only the placeholder we just made
    }
    return wxString();
}

wxString ReclaimDownloadFile(const wxString& folder, const wxString& name, const wxString& target,
                             const wxString& part) {
    struct stat st{};
    const bool held = lstat(target.utf8_str(), &st) == 0 ? S_ISREG(st.st_mode) && st.st_size == 0 : CreateNew(target);
    if (held) return target;
    const wxString fresh = ReserveDownloadFile(folder, name);
    if (fresh.empty()) return wxString();
    // Over the fresh empty part just made: ours.
    if (rename(part.utf8_str(), (fresh + ".part").utf8_str()) == 0) return fresh;
    unlink((fresh + ".part").utf8_str());
    unlink(fresh.utf8_str());
    return wxString();
}

int DownloadPercent(int64_t done, int64_t total) {
    if (total <= 0 || done <= 0) return 0;
    if (done >= total) return 100;
    return static_cast<int>(done * 100 / total);
}

wxString DefaultDownloadFolder(const wxString& home, const wxString& desktopDownloads) {
    // Without a desktop's folder list the toolkit names the home folder
    // itself: a received ".profile" would then run at the next login.
    const wxString desktop = CanonicalPath(desktopDownloads);
    if (!desktop.empty() && desktop != CanonicalPath(home) && wxFileName::DirExists(desktop)) return desktopDownloads;
    const wxString folder = wxFileName(home, "Downloads").GetFullPath();
    if (!wxFileName::DirExists(folder)) mkdir(folder.utf8_str(), 0700);
    return folder;
}

wxString CanonicalPath(const wxString& path) {
    std::unique_ptr<char, decltype(&free)> real(realpath(path.utf8_str(), nullptr), free);
    return real ? wxString::FromUTF8(real.get()) : wxString();
}

}  // namespace chatkernel
