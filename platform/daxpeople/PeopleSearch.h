#pragma once
// Searches of the people store on a thread of their own: a search of a large
// organisation reads every stored user, which must not hold up the window.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <wx/string.h>

struct OrgUserRecord;
class PeopleWriter;
struct sqlite3;

/// The users of `server` whose account (the user part of the JID) or name
/// contains `text` as typed (`%` and `_` plain), by name, `count` after
/// skipping `start`; with `withDownloaded` the downloaded organisation's users
/// that `server` lacks too. A query `db`'s interrupt ends early returns what
/// was read, which the caller drops.
std::vector<OrgUserRecord> QueryPeople(sqlite3* db, const wxString& server, const wxString& text, int start, int count,
                                       bool withDownloaded);
/// As QueryPeople, over the users of every server but `server`, the first `count` by name.
std::vector<OrgUserRecord> QueryPeopleElsewhere(sqlite3* db, const wxString& server, const wxString& text, int count);

/// Runs the searches of the search box on its own connection to the store's
/// file, one at a time: a newer search ends the one running (its results
/// are never delivered). Each search first waits for the store's saves
/// queued before it started, so it sees what was saved.
class PeopleSearch {
public:
    /// Results of one search, on the searcher's thread: part 1 the own
    /// organisation's users, then part 2 those of the other servers. The
    /// records are the receiver's; nothing else refers to them.
    using Found = std::function<void(uint64_t ticket, int part, std::vector<OrgUserRecord>&& users)>;
    struct Query {
        wxString server;  ///< the own organisation's store key
        wxString text;
        int ownCount = 0;
        int otherCount = 0;
    };

    /// `writer` outlives the searcher.
    PeopleSearch(const wxString& path, PeopleWriter* writer);
    ~PeopleSearch();
    PeopleSearch(const PeopleSearch&) = delete;
    PeopleSearch& operator=(const PeopleSearch&) = delete;

    /// Starts `query` after the saves up to `writes`; returns its ticket,
    /// which `found` receives with its results.
    uint64_t Start(const Query& query, uint64_t writes, Found found);
    /// Ends the running search, if any; nothing more is delivered for it.
    void Cancel();

private:
    struct Job {
        uint64_t ticket = 0;
        uint64_t writes = 0;
        Query query;
        Found found;
    };
    void Run();
    void RunJob(Job& job);
    bool Stale(uint64_t ticket) const { return m_latest.load() != ticket; }

    const std::string m_path;  // UTF-8
    PeopleWriter* m_writer;
    sqlite3* m_db = nullptr;  // the searcher thread's, opened on first use
    std::atomic<uint64_t> m_latest{0};
    uint64_t m_running = 0;  // the searcher thread's
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_next;
    bool m_stop = false;
    std::thread m_thread;  // last: starts after everything above exists
};
