#pragma once
// The organisation download: chunks collected from the server's replies,
// written into the local user database on a worker thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/object.h>
#include <wx/string.h>
#include <wx/thread.h>

class OrgDownloadThread;

/// The download singleton. The main client sends the request, learns of
/// each reply through jabEVT_JABBER_OFFLINEORG_COME and follows the
/// progress fields with a timer; the provider stores the chunks; Start runs
/// the thread that writes them.
///
/// The progress fields are atomics read and written from the GUI thread and
/// the download thread without a lock (readers accept slightly stale
/// values). The chunk store is guarded by its own lock, held only to insert
/// or take chunks, never while the database works.
class WXEXPORT OrgDownload : public wxObject {
public:
    /// Called before each record with the record counter (tests).
    using RecordHook = std::function<void(int counter)>;

    static OrgDownload* GetInstance();

    /// A copy takes the chunks and fields, never the threads.
    OrgDownload(const OrgDownload& other);
    OrgDownload& operator=(const OrgDownload& other);
    ~OrgDownload() override;

    /// Asks `to` for the organisation's users changed since `downloadTime`
    /// ("0": all). Chunks left from an earlier request that never completed
    /// are dropped: they belong to no download any more.
    void SendDownloadOrg(const wxString& to, const wxString& downloadTime);
    /// Starts writing the stored chunks on a new thread; while a download
    /// runs, that one writes them too and no second thread starts. The
    /// signed-in user's folder is read here, once per download.
    void Start();
    /// The thread's work: every stored chunk, until none is left.
    void Download();
    /// Base64 to bytes, up to the first zero byte.
    std::string Decode(const std::string& text);
    /// Writes the records of one chunk whose first record has the number `start`.
    void SplitUsersInfo(wxString text, int start);
    /// Writes one record: a new row in each table, or an update of its row.
    void AddUserInfo(wxString record);

    /// Stores a chunk under its number, replacing one of the same number (provider).
    void StoreChunk(int number, const wxString& chunk);
    /// Chunks stored and not yet taken by a download.
    size_t GetStoredChunkCount() const;
    /// Whether a download thread runs.
    bool IsRunning() const;
    /// Asks the running download to stop and joins its thread: it ends before
    /// its next record, the chunk's transaction committed, and no thread of
    /// the download is left when this returns. No download starts afterwards
    /// unless `allowRestart` (quitting: false). The client's shut-down chain
    /// calls it while wx and the IM core still run.
    void StopAndWait(bool allowRestart = false);
    /// The request number of the last SendDownloadOrg: the provider forgets
    /// the chunks it counted for an earlier one.
    unsigned GetRequestNumber() const { return m_requestNumber; }
    /// The folder whose User.db the next download writes (Start sets it from the IM core).
    void SetUserFolder(const wxString& folder);
    void SetRecordHook(RecordHook hook);

    // Progress, read and written directly by the main client.
    void SetMax(int max) { m_max = max; }
    int GetMax() const { return m_max; }
    void SetBatch(int batch) { m_batch = batch; }
    int GetUpdateVal() const { return m_updateVal; }
    void SetUpdateVal(int value) { m_updateVal = value; }
    void SetIsStop(bool stop) { m_stop = stop; }
    bool GetIsStop() const { return m_stop; }
    bool GetIsWriting() const { return m_writing; }
    void SetIsWriting(bool writing) { m_writing = writing; }
    int GetUpdateFlag() const { return m_updateFlag; }
    void SetDownloadAll(int all) { m_downloadAll = all; }
    int GetDownloadAll() const { return m_downloadAll; }
    bool GetIsFinished() const { return m_finished; }
    bool GetIsTiming() const { return m_timing; }
    /// Set when a chunk could not be written (the user database unusable):
    /// the download failed, though it ran to its end. Cleared at each start.
    bool GetIsFailed() const { return m_failed; }
    // The markers are the thread's to set; a progress view is tried on a state set by hand.
    void SetUpdateFlag(int flag) { m_updateFlag = flag; }
    void SetIsFinished(bool finished) { m_finished = finished; }
    void SetIsTiming(bool timing) { m_timing = timing; }
    void SetIsFailed(bool failed) { m_failed = failed; }

    static std::atomic<OrgDownload*> m_instance;

private:
    friend class OrgDownloadThread;
    OrgDownload();
    void CopyFrom(const OrgDownload& other);
    /// Launches a thread; the chunk lock is held.
    void LaunchThread();
    /// Takes every stored chunk out of the store.
    std::map<int, wxString> TakeChunks();
    /// The thread ended (its database closed): another starts if one was asked for meanwhile.
    void OnThreadEnded();
    /// Joins the threads that have passed OnThreadEnded (not under the chunk lock).
    void JoinEndedThreads();
    /// The chunk's text as the server wrote it, in the configured charset.
    wxString ChunkText(const wxString& chunk, int number);

    std::map<int, wxString> m_chunks;
    // Started and not yet joined; only the last one may still run.
    std::vector<std::unique_ptr<OrgDownloadThread>> m_threads;
    std::atomic<int> m_max{0};
    std::atomic<int> m_batch{0};
    std::atomic<int> m_updateVal{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_writing{false};
    std::atomic<int> m_updateFlag{0};
    std::atomic<int> m_downloadAll{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_timing{false};
    std::atomic<bool> m_failed{false};
    std::atomic<unsigned> m_requestNumber{0};

    mutable std::mutex m_chunkMutex;  // the chunk store and the run state below
    std::condition_variable m_ended;
    bool m_running = false;
    bool m_startAsked = false;  // Start came while a thread ran
    bool m_closing = false;     // no more downloads (quitting)
    wxString m_charset = "UTF-8";  // of the records, read from the settings at each start
    wxString m_userFolder;         // holds User.db, read from the IM core at each start
    RecordHook m_recordHook;

    static wxMutex m_mutex;
};
