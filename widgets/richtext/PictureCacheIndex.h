#pragma once
// The picture cache's files by MD5, in memory: the GUI thread finds a cached
// picture without reading or hashing a byte of it.
#include <cstdint>
#include <map>
#include <mutex>

#include <wx/string.h>

/// Which file of a cache folder holds the picture of an MD5. A file is
/// entered when it is stored (its bytes checked by whoever stored it, off the
/// GUI thread for fetched pictures) or, at the first look into a folder, by
/// its name "<md5>.<ext>": only those checked writes give a cached file such
/// a name, in a folder of this user alone. Any thread.
class PictureCacheIndex {
public:
    struct Entry {
        wxString path;
        uint64_t bytes = 0;
    };

    /// The picture of `md5` (lower case) in `folder`: a regular file still
    /// there at the size it was entered with; false when none. Lists the
    /// folder's names at its first look (no file is read).
    bool Find(const wxString& folder, const wxString& md5, Entry* entry);
    /// Enters the picture file at `path` of `folder` for `md5` (the folder
    /// listed; another is listed, this file with it, at its first look).
    void Add(const wxString& folder, const wxString& md5, const wxString& path);
    /// The MD5 a cache file's name gives ("<md5>.<ext>"), or empty.
    static wxString Md5OfName(const wxString& name);

private:
    /// Lists `folder` (lock held) when it is not the one listed.
    void ListOnce(const wxString& folder);

    std::mutex m_lock;
    wxString m_folder;
    bool m_listed = false;
    std::map<wxString, Entry> m_entries;  // by MD5
};
