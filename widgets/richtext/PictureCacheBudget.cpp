/*
 * Keeps running totals of one folder's files and a queue of files picked for removal. Count walks
 * the folder, resets the totals and fills the queue when a limit is exceeded; Note adds to the
 * totals between walks and then has RemoveSome take a few files from the front of the queue, while
 * Prune counts and empties the queue in one call. Count and RemoveSome take no lock themselves, so
 * their callers must hold m_lock.
 */
#include "PictureCacheBudget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {
struct CachedFile {
    struct timespec used;
    std::string name;
    uint64_t bytes;
};

// Files removed at one note at most: the GUI thread notes what it stores.
constexpr size_t kRemovedPerNote = 32;

bool IsKept(const std::string& name) {
    if (name == "." || name == "..") return false;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) return false;
    return name.compare(0, 7, "daxface") != 0;
}

// The name breaks ties between equal times, so the order of removal does not depend on the order
// readdir gives.
bool OlderThan(const CachedFile& a, const CachedFile& b) {
    return std::tie(a.used.tv_sec, a.used.tv_nsec, a.name) < std::tie(b.used.tv_sec, b.used.tv_nsec, b.name);
}
}  // namespace

void PictureCacheBudget::SetLimits(uint64_t maxBytes, size_t maxFiles) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_maxBytes = maxBytes;
    m_maxFiles = maxFiles;
    // The queue was picked under the old limits, so the next Note has to walk the folder again.
    m_counted = false;
    m_victims.clear();
}

void PictureCacheBudget::Note(const wxString& folder, const wxString& path) {
    if (folder.empty() || path.empty()) return;
    struct stat st {};
    // Used now: the file is the last to go.
    if (utimensat(AT_FDCWD, path.fn_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0 ||
        lstat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_counted || folder != m_folder) {
        Count(folder);
    } else {
        // Counted as new even when it was there already: the count only errs high.
        m_bytes += static_cast<uint64_t>(st.st_size);
        ++m_files;
        // While picks are still waiting, going over a limit starts no new walk; the queue is
        // drained first.
        if ((m_bytes > m_maxBytes || m_files > m_maxFiles) && m_victims.empty()) Count(folder);
    }
    RemoveSome(kRemovedPerNote);
}

uint64_t PictureCacheBudget::Prune(const wxString& folder) {
    std::lock_guard<std::mutex> lock(m_lock);
    Count(folder);
    RemoveSome(m_victims.size());
    return m_bytes;
}

void PictureCacheBudget::Count(const wxString& folder) {
    m_folder = folder;
    m_counted = true;
    m_bytes = 0;
    m_files = 0;
    m_victims.clear();
    DIR* dir = opendir(folder.fn_str());
    if (!dir) return;
    std::vector<CachedFile> files;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (!IsKept(name) || fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back({st.st_mtim, name, static_cast<uint64_t>(st.st_size)});
        m_bytes += files.back().bytes;
    }
    closedir(dir);
    m_files = files.size();
    if (m_bytes <= m_maxBytes && m_files <= m_maxFiles) return;
    std::sort(files.begin(), files.end(), OlderThan);
    uint64_t bytes = m_bytes;
    size_t count = m_files;
    for (const CachedFile& file : files) {
        // Both totals must fit. The division comes first and rounds down: a limit of 10 files
        // gives 10 / 4 * 3 = 6, and one below 4 gives 0, so every file is picked.
        if (bytes <= m_maxBytes / 4 * 3 && count <= m_maxFiles / 4 * 3) break;
        m_victims.push_back({file.name, file.used});
        bytes -= file.bytes;
        --count;
    }
}

void PictureCacheBudget::RemoveSome(size_t count) {
    if (m_victims.empty()) return;
    const std::string root(m_folder.fn_str());
    DIR* dir = opendir(root.c_str());
    if (!dir) {
        // Without picks left, a later note over the limit counts again.
        m_victims.clear();
        return;
    }
    for (; count > 0 && !m_victims.empty(); --count) {
        const Victim victim = m_victims.front();
        m_victims.pop_front();
        struct stat st {};
        if (fstatat(dirfd(dir), victim.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // Skipping leaves the totals as they are, since the file still takes up its space.
        if (st.st_mtim.tv_sec != victim.used.tv_sec || st.st_mtim.tv_nsec != victim.used.tv_nsec) continue;  // used again
        if (unlinkat(dirfd(dir), victim.name.c_str(), 0) != 0) continue;
        // Held at zero, because an unsigned total would wrap to a huge value and look over budget.
        m_bytes -= std::min<uint64_t>(m_bytes, static_cast<uint64_t>(st.st_size));
        m_files -= m_files > 0 ? 1 : 0;
    }
    closedir(dir);
}
