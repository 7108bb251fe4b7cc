#include "DownloadNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>

#include <wx/filename.h>
#include <wx/intl.h>

#include "HiddenChars.h"

namespace chatkernel {
namespace {
const size_t kMaxNameChars = 120;
const size_t kMaxExtensionChars = 16;
const int kMaxTries = 1000;
// What a reserved name may grow by: " (1000)" when taken, and ".part" beside it.
const size_t kNameRoom = sizeof " (1000)" - 1 + sizeof ".part" - 1;
// The common file systems' limit of a name, in bytes, when the folder tells none.
const long kDefaultNameMax = 255;

size_t Utf8Bytes(wxUniChar c) {
    const auto v = c.GetValue();
    return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}

size_t Utf8Bytes(const wxString& text) {
    size_t bytes = 0;
    for (wxUniChar c : text) bytes += Utf8Bytes(c);
    return bytes;
}

// Creates the file only when it does not exist: 0, or the system's error (EEXIST when it does).
int CreateNew(const wxString& path) {
    const int fd = open(path.utf8_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}
}  // namespace

wxString SafeDownloadName(const wxString& offered, size_t maxBytes) {
    wxString name = offered.AfterLast('/').AfterLast('\\');
    wxString kept;
    for (wxUniChar c : name)
        if (c.GetValue() >= 0x20 && c.GetValue() != 0x7f && !(c.GetValue() >= 0x80 && c.GetValue() < 0xa0)) kept += c;
    // Bidirectional and invisible characters are written out as the offer
    // showed them: a saved "invoice<U+202E>gpj.sh" cannot pass for a picture.
    wxString clean = ShowHiddenChars(kept);
    clean.Trim(true).Trim(false);
    if (clean.length() > kMaxNameChars || Utf8Bytes(clean) > maxBytes) {
        // Cut on a whole character, in characters and in the bytes the file
        // system counts (84 Chinese characters fill 255), the extension kept.
        const int dot = clean.Find('.', true);
        wxString ext = dot > 0 && clean.length() - dot <= kMaxExtensionChars ? clean.Mid(dot) : wxString();
        if (Utf8Bytes(ext) * 2 > maxBytes) ext.clear();
        const size_t chars = kMaxNameChars - ext.length();
        const size_t bytes = maxBytes - Utf8Bytes(ext);
        wxString stem;
        size_t used = 0;
        for (wxUniChar c : clean.Left(clean.length() - ext.length())) {
            if (stem.length() == chars || used + Utf8Bytes(c) > bytes) break;
            stem += c;
            used += Utf8Bytes(c);
        }
        clean = stem.Trim(true) + ext;
    }
    if (clean.empty()) return "file";
    // A hidden name is what a shell or a desktop reads at login (".bash_profile",
    // ".xsessionrc"): none is made from an offer, nor "." or ".." or their kin.
    if (clean.find_first_not_of(". ") == wxString::npos) return "_";
    if (clean[0] == '.') clean[0] = '_';
    return clean;
}

wxString ReserveDownloadFile(const wxString& folder, const wxString& name, wxString* why) {
    wxString ignored;
    if (!why) why = &ignored;
    if (!wxFileName::DirExists(folder)) {
        *why = wxString::Format(_("the folder %s does not exist"), folder);
        return wxString();
    }
    long nameMax = pathconf(folder.utf8_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = kDefaultNameMax;
    const size_t limit = static_cast<size_t>(nameMax);
    const size_t maxBytes = limit > kNameRoom * 2 ? limit - kNameRoom : limit / 2;
    const wxString safe = SafeDownloadName(name, maxBytes);
    const int dot = safe.Find('.', true);
    const wxString stem = dot > 0 ? safe.Left(dot) : safe;
    const wxString ext = dot > 0 ? safe.Mid(dot) : wxString();
    for (int n = 1; n <= kMaxTries; ++n) {
        const wxString file = n == 1 ? safe : wxString::Format("%s (%d)%s", stem, n, ext);
        const wxString path = wxFileName(folder, file).GetFullPath();
        int error = CreateNew(path);
        if (error == EEXIST) continue;
        if (error == 0) {
            error = CreateNew(path + ".part");
            if (error == 0) return path;
            unlink(path.utf8_str());  // only the placeholder we just made
            if (error == EEXIST) continue;
        }
        *why = wxString::Format(_("cannot make the file \"%s\" in %s: %s"), file, folder, wxString(std::strerror(error)));
        return wxString();
    }
    *why = wxString::Format(_("the names \"%s\" to \"%s (%d)%s\" are all taken in %s"), safe, stem, kMaxTries, ext,
                            folder);
    return wxString();
}

wxString ReclaimDownloadFile(const wxString& folder, const wxString& name, const wxString& target,
                             const wxString& part, wxString* why) {
    struct stat st{};
    const bool held = lstat(target.utf8_str(), &st) == 0 ? S_ISREG(st.st_mode) && st.st_size == 0 : CreateNew(target) == 0;
    if (held) return target;
    const wxString fresh = ReserveDownloadFile(folder, name, why);
    if (fresh.empty()) return wxString();
    // Over the fresh empty part just made: ours.
    if (rename(part.utf8_str(), (fresh + ".part").utf8_str()) == 0) return fresh;
    if (why)
        *why = wxString::Format(_("cannot move the partial file %s: %s"), part, wxString(std::strerror(errno)));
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
