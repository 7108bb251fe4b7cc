#pragma once
// The chat picture cache: shows pictures by MD5, fetches missing ones from
// their sender in chunks and serves this client's own pictures to peers.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>

#include "PictureCacheBudget.h"
#include "PictureCacheIndex.h"
#include "PictureFileWriter.h"

class wxKespRichTextAnimation;
class wxKespRichTextCtrl;

/// The process-wide picture loader. Pictures arrive as "<md5>.part" in the
/// cache folder and become "<md5>.gif" only when the whole file has the MD5
/// asked for; a chunk is taken only from the JID the picture was asked from.
/// Waiting animations are updated on the GUI thread.
class DaxFaceLoader : public wxEvtHandler {
public:
    static DaxFaceLoader* GetInstance();
    /// Ends the loader: threads joined, fetches dropped (process end; tests).
    static void Release();
    ~DaxFaceLoader() override;

    /// Shows picture `md5` in `animation` (may be null): from the cache, or
    /// fetched from `sender` (a full JID, or "Server"). GUI thread.
    void LoadPic(wxKespRichTextAnimation* animation, const wxString& md5, const wxString& sender);
    /// Answers a peer's "msgctrl:getpic": the picture when this client sent
    /// it to that peer (or its group chat), else "not available". Returns at once.
    void SendPic(const wxString& md5, const wxString& recipient);
    /// Takes a "msgctrl:picdata" text (prefix removed) from `sender`'s full JID.
    /// Returns at once; the chunk is written on the queue thread.
    void OnPicCome(const wxString& text, const wxString& sender);
    /// A picture arrived another way: re-points its waiters. GUI thread.
    void OnPicLoadComplete(const wxString& md5, const wxString& path);
    int IsHasPicLoading(wxKespRichTextCtrl* control);
    /// Forgets the control's waiting animations (the control goes away).
    void RemovePicReciver(wxKespRichTextCtrl* control);
    static wxString GetLoadingAniPath();
    static wxString GetLoadFailedAniPath();
    void OnTimer(wxTimerEvent& event);

    /// Remembers that this client sent picture `md5` to `recipient` (a JID or
    /// group chat); only such pictures are served, and only to them.
    void NoteSentPicture(const wxString& md5, const wxString& recipient);
    /// The cache folder (made 0700 when missing); empty before sign-in.
    wxString GetCacheFolder() const;
    /// The cached picture of `md5`: a regular file "<md5>.*" with that MD5.
    /// Reads and hashes every candidate: for the workers only.
    wxString FindCachedPicture(const wxString& md5) const;
    /// The cached picture of `md5` as the cache's index knows it, noted as
    /// used; empty when there is none. Reads no byte of it: GUI thread.
    wxString CachedPicture(const wxString& md5);
    /// Whether a fetch of `md5` is under way.
    bool IsFetching(const wxString& md5);
    /// Whether a picture `md5` carried inline is still waiting for the
    /// picture writer (KeepInlinePicture): its file is not there yet.
    bool IsKeeping(const wxString& md5);
    /// Bytes of `md5` received so far without a hole (0 when not fetching).
    uint64_t GetReceivedBytes(const wxString& md5);

    // Settings and stand-ins. Defaults: the IM core's session, its own
    // presence, the user's cache folder, the [chat] limits (60 and 180 s,
    // counted from the request or the last chunk).
    using MessageSender = std::function<bool(const wxString& jid, const wxString& body)>;
    void SetMessageSender(MessageSender sender);
    using OnlineProbe = std::function<bool()>;
    void SetOnlineProbe(OnlineProbe probe);
    void SetCacheFolder(const wxString& folder);
    void SetLimits(int clientSeconds, int serverSeconds);
    /// Notes that the picture at `path` of a cache folder was written or
    /// used now; its folder keeps within its budget (PictureCacheBudget).
    void NoteCachedPicture(const wxString& path);
    /// Keeps the picture `bytes` (whose MD5 is `md5`) carried inline by a
    /// message in `folder` as "<md5>.gif", unless the cache holds it there
    /// already: on the picture writer's thread, the cache noting it there.
    /// Its path at once (written here when the writer is too far behind),
    /// or empty when it cannot be written. Until it is written, a line
    /// naming it waits for it (LoadPic). GUI thread.
    wxString KeepInlinePicture(const wxString& folder, const wxString& md5, std::string bytes);
    /// The cache folder's budget (defaults: 128 MB, 4,096 files; tests).
    void SetCacheBudget(uint64_t maxBytes, size_t maxFiles);
    /// Stops the worker threads and drops every fetch (process end).
    void Shutdown();

protected:
    DaxFaceLoader();
    void ReleaseAll() {}

private:
    struct Waiter {
        wxKespRichTextCtrl* control;
        long serial;
    };
    struct Record {
        int seconds = 0;
        wxString sender;
        std::vector<Waiter> waiters;
        uint64_t received = 0;  // bytes of the file written without a hole
        bool done = false;      // finished; the GUI thread completes it
        wxString result;        // the picture, or empty for the failure picture
    };
    struct SendJob {
        wxString md5;
        wxString recipient;
    };

    /// Keeps an inline picture (KeepInlinePicture) and hands it to the lines
    /// waiting for it; whether it is kept. On the writer thread, or on the
    /// GUI thread when the writer is too far behind.
    bool KeepNow(const wxString& folder, const wxString& md5, const wxString& path, const std::string& bytes);
    void QueueLoop();
    void SendLoop();
    void ProcessChunk(const wxString& text, const wxString& sender);
    void ServePicture(const SendJob& job);
    /// Marks the record finished (table lock held) and completes it on the GUI thread.
    void Finish(const wxString& md5, Record& record, const wxString& path);
    /// GUI thread: shows the result in every waiter still there.
    void Complete(const wxString& md5);
    /// Shows the picture file at `path` (the cached picture of `md5`, or an
    /// install picture when `md5` is empty) in `animation`; read on the
    /// picture workers. Lays out nothing.
    void Show(wxKespRichTextAnimation* animation, const wxString& path, const wxString& md5 = wxString());
    /// Worker: whether a fetched picture's bytes may be kept as they came,
    /// by the rules of a picture carried inline; `compact` receives a smaller
    /// file of what is shown when its bytes are far more than its pixels need.
    static bool CheckFetched(const std::string& bytes, std::string* compact);
    wxString PartPath(const wxString& md5) const;
    bool Send(const wxString& jid, const wxString& body);
    bool WasSentTo(const wxString& md5, const wxString& asker);
    /// Whether another fetch from `sender` may start (table lock held).
    bool MayFetchFrom(const wxString& sender) const;
    /// The bytes of an inline picture `md5` still being kept, or null.
    std::shared_ptr<const std::string> BytesBeingKept(const wxString& md5);

    std::unique_ptr<wxTimer> m_timer;
    std::mutex m_tableLock;
    std::map<wxString, Record> m_waiting;

    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::deque<std::pair<wxString, wxString>> m_incoming;  // text, sender
    std::deque<SendJob> m_outgoing;
    std::condition_variable m_sendWake;
    bool m_stopping = false;
    std::thread m_queueThread;
    std::thread m_sendThread;

    mutable std::mutex m_settingsLock;
    MessageSender m_sender;
    OnlineProbe m_online;
    wxString m_cacheFolder;
    int m_clientLimit;
    int m_serverLimit;
    std::set<std::pair<wxString, wxString>> m_sent;  // md5, lower-case bare JID
    PictureCacheBudget m_cacheBudget;
    PictureCacheIndex m_index;
    struct Keeping {
        wxString path;
        std::shared_ptr<const std::string> bytes;  // served to a peer until the file is there
    };
    std::multimap<wxString, Keeping> m_keeping;  // inline pictures being written, by MD5 (table lock)
    PictureFileWriter m_writer;  // last: joined before what its jobs use goes
};
