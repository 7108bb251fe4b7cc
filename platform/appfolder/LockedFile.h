#pragma once
// Files that several processes rewrite: a lock file beside them, re-read under
// the lock, a temporary file renamed over the original.
#include <functional>
#include <string>

#include <sys/types.h>

namespace talvix {

/// Reads a whole file. False when it cannot be opened (`*text` is then empty);
/// `*missing` tells a missing file apart from an unreadable one.
bool ReadWholeFile(const std::string& path, std::string* text, bool* missing = nullptr);

/// Rewrites `path` while holding an exclusive flock on "<path>.lock" (a lock on
/// the file itself would be lost when the rename replaces it): the current
/// text is read (empty when the file is missing), `edit` changes it and
/// answers whether to write, then a temporary file beside it (mode `mode`) is
/// written, synced and renamed over `path`. False when any step fails; the
/// original file is then left as it was. `*error` says which step failed.
bool UpdateFileLocked(const std::string& path, const std::function<bool(std::string& text)>& edit,
                      mode_t mode = 0600, std::string* error = nullptr);

}  // namespace talvix
