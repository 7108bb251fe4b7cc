#pragma once
// The on-disk picture cache kept within a byte and a file budget: pictures
// used longest ago are removed first.
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>

#include <wx/string.h>

/// Bounds one cache folder. Every picture written or taken from the folder
/// is noted (its time set to now); once the folder is over its budget, the
/// files used longest ago are picked until it would be within three
/// quarters of it, so a folder is walked rarely, and they go a few at each
/// note, so that no one note (on the GUI thread) removes a thousand files.
/// A file used again meanwhile stays. Fetches in progress (".part") and
/// files being written ("daxface...") are left alone. Any thread.
class PictureCacheBudget {
public:
    PictureCacheBudget(uint64_t maxBytes, size_t maxFiles) : m_maxBytes(maxBytes), m_maxFiles(maxFiles) {}

    /// Notes that the picture at `path` (in `folder`) was written or used now.
    void Note(const wxString& folder, const wxString& path);
    /// Removes the files used longest ago until `folder` is within three
    /// quarters of the budget, all at once; answers the bytes left in it.
    uint64_t Prune(const wxString& folder);
    void SetLimits(uint64_t maxBytes, size_t maxFiles);

private:
    struct Victim {
        std::string name;
        struct timespec used;
    };
    /// Counts the folder's files and picks those to remove when over budget.
    void Count(const wxString& folder);
    /// Removes up to `count` of the files picked.
    void RemoveSome(size_t count);

    std::mutex m_lock;
    uint64_t m_maxBytes;
    size_t m_maxFiles;
    wxString m_folder;         // the folder the counts are of
    bool m_counted = false;    // whether they were counted at all
    uint64_t m_bytes = 0;      // at most what the folder holds since counted
    size_t m_files = 0;
    std::deque<Victim> m_victims;  // oldest first
};
