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

bool IsKept(const std::string& name) {
    if (name == "." || name == "..") return false;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) return false;
    return name.compare(0, 7, "daxface") != 0;
}

bool OlderThan(const CachedFile& a, const CachedFile& b) {
    return std::tie(a.used.tv_sec, a.used.tv_nsec, a.name) < std::tie(b.used.tv_sec, b.used.tv_nsec, b.name);
}
}  // namespace

void PictureCacheBudget::SetLimits(uint64_t maxBytes, size_t maxFiles) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_maxBytes = maxBytes;
    m_maxFiles = maxFiles;
    m_counted = false;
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
        PruneLocked(folder);
        return;
    }
    // Counted as new even when it was there already: the count only errs high.
    m_bytes += static_cast<uint64_t>(st.st_size);
    ++m_files;
    if (m_bytes > m_maxBytes || m_files > m_maxFiles) PruneLocked(folder);
}

uint64_t PictureCacheBudget::Prune(const wxString& folder) {
    std::lock_guard<std::mutex> lock(m_lock);
    return PruneLocked(folder);
}

uint64_t PictureCacheBudget::PruneLocked(const wxString& folder) {
    m_folder = folder;
    m_counted = true;
    m_bytes = 0;
    m_files = 0;
    const std::string root(folder.fn_str());
    DIR* dir = opendir(root.c_str());
    if (!dir) return 0;
    std::vector<CachedFile> files;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (!IsKept(name) || fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back({st.st_mtim, name, static_cast<uint64_t>(st.st_size)});
        m_bytes += files.back().bytes;
    }
    m_files = files.size();
    if (m_bytes > m_maxBytes || m_files > m_maxFiles) {
        const uint64_t bytesGoal = m_maxBytes / 4 * 3;
        const size_t filesGoal = m_maxFiles / 4 * 3;
        std::sort(files.begin(), files.end(), OlderThan);
        for (const CachedFile& file : files) {
            if (m_bytes <= bytesGoal && m_files <= filesGoal) break;
            if (unlinkat(dirfd(dir), file.name.c_str(), 0) != 0) continue;
            m_bytes -= file.bytes;
            --m_files;
        }
    }
    closedir(dir);
    return m_bytes;
}
