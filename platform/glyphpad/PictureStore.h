#pragma once
// The chat's decoded pictures: decoded off the GUI thread by a small pool of
// workers, the same picture (by MD5) decoded once and shared, the most
// recent ones kept within a byte budget.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PictureDecoder.h"
#include "PictureKind.h"

namespace glyphpad {

class PictureStore {
public:
    /// The process's store; its workers start at the first decode.
    static PictureStore& Get();
    /// Stops and joins the workers, drops the queue and the pictures kept
    /// (wx module end; tests). Results not yet delivered never are.
    static void Release();

    PictureStore(size_t workers, size_t keptBytes);
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    /// The decoded picture of `key` when one is at hand (kept, or shown somewhere).
    std::shared_ptr<const DecodedPicture> Find(const std::string& key);

    using Done = std::function<void(const DecodeOutcome&)>;
    /// Decodes `bytes` (whose key is `key`) on a worker; `done` runs on the
    /// GUI thread afterwards, only while `alive` still lives. One decode
    /// serves every request for the same key made meanwhile.
    void Decode(const std::string& key, std::string bytes, std::weak_ptr<void> alive, Done done);

    /// Decodes the file at `path` (`bytes` long when probed) as Decode
    /// decodes bytes: the file is read on the worker.
    void DecodeFile(const std::string& key, const wxString& path, size_t bytes, std::weak_ptr<void> alive, Done done);

    /// What a picture file holds: its header, and its size in bytes (a
    /// header of no kind when it cannot be read).
    struct Probed {
        PictureHeader header;
        size_t bytes = 0;
        bool refused = false;  // over the bound of files waiting to be read
    };
    using ProbeDone = std::function<void(const Probed&)>;
    /// Reads the file at `path` on a worker and walks its header; `done`
    /// runs on the GUI thread afterwards, only while `alive` still lives.
    /// One read serves every probe of the same key made meanwhile. The GUI
    /// thread never reads a picture file: it asks this, then admits and
    /// decodes by what the header says.
    void Probe(const std::string& key, const wxString& path, std::weak_ptr<void> alive, ProbeDone done);

    /// Decodes queued, under way or not yet handed out (tests, benchmarks).
    size_t Pending();

    /// GUI thread. Whether a picture may be shown at `keptBytes`: the
    /// distinct pictures shown or decoding in all windows together stay
    /// within kMaxShownKeptBytes. One shown or decoding already costs
    /// nothing more. Charges it when it may; `decoded` is the picture when
    /// it is at hand, else its decode is to follow.
    bool Admit(const std::string& key, unsigned long long keptBytes,
               const std::shared_ptr<const DecodedPicture>& decoded);
    /// Bytes of the pictures admitted and still shown or decoding (tests).
    unsigned long long ShownBytes();

private:
    struct Waiter {
        std::weak_ptr<void> alive;
        Done done;
    };
    struct Job {
        std::string key;
        std::string bytes;
        wxString path;  // read on the worker when set
        size_t size = 0;  // bytes counted against the queue's bound
        bool probe = false;
    };
    struct ProbeWaiter {
        std::weak_ptr<void> alive;
        ProbeDone done;
    };

    void Work();
    /// Queues `job` (lock held) for the workers.
    void Enqueue(Job job);
    /// Answers a decode refused for the queue's bound, later like any outcome.
    void Refuse(const std::string& key, std::weak_ptr<void> alive, Done done);
    /// Reads and decodes one job on a worker (lock not held).
    void Run(Job& job);
    /// GUI thread: hands a file's header to its waiters.
    void FinishProbe(const std::string& key, const Probed& probed);
    /// GUI thread: keeps the picture and hands it to its waiters.
    void Finish(const std::string& key, const DecodeOutcome& outcome);
    void Keep(const std::string& key, const std::shared_ptr<const DecodedPicture>& picture);
    /// GUI thread: the admitted picture of `key` decoded as `picture`, or not at all.
    void Settle(const std::string& key, const std::shared_ptr<const DecodedPicture>& picture);
    /// Drops the admitted pictures nothing shows any longer.
    void SweepShown();
    void Stop();

    const size_t m_workerCount;
    const size_t m_keptBudget;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    std::deque<Job> m_queue;
    size_t m_queuedBytes = 0;
    std::map<std::string, std::vector<Waiter>> m_waiting;  // queued or decoding, by key
    std::map<std::string, std::vector<ProbeWaiter>> m_probing;  // files queued or being read, by key
    std::map<std::string, std::weak_ptr<const DecodedPicture>> m_shown;
    std::list<std::pair<std::string, std::shared_ptr<const DecodedPicture>>> m_recent;  // newest first
    size_t m_recentBytes = 0;
    struct Shown {
        std::weak_ptr<const DecodedPicture> picture;
        unsigned long long bytes = 0;
        bool pending = false;
    };
    std::map<std::string, Shown> m_admitted;  // GUI thread only
    unsigned long long m_admittedBytes = 0;
    std::shared_ptr<int> m_life;  // results of a store gone are dropped
    std::weak_ptr<int> m_lifeHandle;  // read by the workers, never changed
    std::vector<std::thread> m_workers;
};

}  // namespace glyphpad
