/*
 * Maps an MD5 to the path and size of its file, for one folder at a time. ListOnce fills the map
 * from file names at the first lookup in a folder, Add enters files stored after that, and Find
 * checks an entry against the disk before handing it out. The map is only touched under m_lock.
 */
#include "PictureCacheIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <wx/filename.h>

#include "PicWire.h"
#include "PictureKind.h"

namespace {
// Entries kept at most: the cache folder's budget keeps it to a few thousand
// files; a folder filled beyond that by other means is looked up by fetching.
constexpr size_t kMaxEntries = 16384;

// Uses lstat, so a symbolic link is refused, not followed; `bytes` is set only on success.
bool RegularFile(const wxString& path, uint64_t* bytes) {
    struct stat st {};
    if (lstat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > glyphpad::kMaxPictureBytes)
        return false;
    *bytes = static_cast<uint64_t>(st.st_size);
    return true;
}
}  // namespace

// Splits at the first dot, so a name with a second dot, such as "<md5>.png.part", is refused by
// its extension. Lower case makes the key match what Find is asked for.
wxString PictureCacheIndex::Md5OfName(const wxString& name) {
    const int dot = name.Find('.');
    if (dot == wxNOT_FOUND) return wxString();
    const wxString stem = name.Left(static_cast<size_t>(dot));
    const wxString extension = name.Mid(static_cast<size_t>(dot) + 1);
    if (!picwire::IsPictureId(stem) || extension.empty() || extension == "part" || extension.Find('.') != wxNOT_FOUND)
        return wxString();
    return stem.Lower();
}

// Only one folder is remembered: going back to an earlier one clears the map and lists it again.
void PictureCacheIndex::ListOnce(const wxString& folder) {
    if (m_listed && folder == m_folder) return;
    m_folder = folder;
    m_listed = true;
    m_entries.clear();
    DIR* dir = opendir(folder.fn_str());
    if (!dir) return;
    while (const dirent* item = readdir(dir)) {
        if (m_entries.size() >= kMaxEntries) break;
        const wxString name(item->d_name, wxConvFile);
        const wxString md5 = Md5OfName(name);
        if (md5.empty()) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<uint64_t>(st.st_size) > glyphpad::kMaxPictureBytes)
            continue;
        // Two files with the same MD5 but different extensions share a key, and the one read last
        // stays.
        m_entries[md5] = Entry{wxFileName(folder, name).GetFullPath(), static_cast<uint64_t>(st.st_size)};
    }
    closedir(dir);
}

bool PictureCacheIndex::Find(const wxString& folder, const wxString& md5, Entry* entry) {
    if (folder.empty()) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    ListOnce(folder);
    auto found = m_entries.find(md5);
    if (found == m_entries.end()) return false;
    // Removed by the cache's budget, or changed: fetched again.
    uint64_t bytes = 0;
    if (!RegularFile(found->second.path, &bytes) || bytes != found->second.bytes) {
        // The folder is not listed again for this, so the MD5 stays unknown until Add enters it or
        // another listing finds it.
        m_entries.erase(found);
        return false;
    }
    *entry = found->second;
    return true;
}

void PictureCacheIndex::Add(const wxString& folder, const wxString& md5, const wxString& path) {
    uint64_t bytes = 0;
    if (folder.empty() || md5.empty() || !RegularFile(path, &bytes)) return;
    std::lock_guard<std::mutex> lock(m_lock);
    // A folder not listed yet (or another one) finds the file when it is listed.
    if (!m_listed || folder != m_folder) return;
    // A full map still takes a new path for an MD5 it holds, as that does not make it grow.
    if (m_entries.size() >= kMaxEntries && !m_entries.count(md5)) return;
    m_entries[md5] = Entry{path, bytes};
}
