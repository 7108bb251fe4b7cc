/*
 * Decodes pictures and reads picture headers on worker threads and hands the results back on the
 * GUI thread. A request joins the waiters of its key or becomes a job in m_queue; Work takes the
 * job, Run reads and decodes without the lock, and CallAfter carries the result to Finish or
 * FinishProbe, which call the waiters. m_lock guards the queue, the waiters and the pictures kept,
 * while the admission records belong to the GUI thread alone. A caller that admits a picture not
 * yet decoded must follow with a decode of the same key, since its outcome ends the pending
 * charge.
 */
#include "PictureStore.h"

#include <wx/app.h>
#include <wx/module.h>

#include "PictureKind.h"

namespace glyphpad {
namespace {
constexpr size_t kWorkers = 2;
constexpr size_t kKeptBytes = 32u << 20;
// Bytes of pictures waiting for a worker; more are not decoded.
constexpr size_t kMaxQueuedBytes = 64u << 20;
// Distinct picture files waiting to be read (each up to kMaxPictureBytes,
// read one at a time by each worker).
constexpr size_t kMaxQueuedProbes = 512;

// The static is a pointer, not the store itself, so that Release can end the threads at a chosen
// moment; a later Get makes a fresh store.
std::unique_ptr<PictureStore>& Instance() {
    static std::unique_ptr<PictureStore> store;
    return store;
}
}  // namespace

PictureStore& PictureStore::Get() {
    std::unique_ptr<PictureStore>& store = Instance();
    if (!store) store = std::make_unique<PictureStore>(kWorkers, kKeptBytes);
    return *store;
}

void PictureStore::Release() {
    Instance().reset();
}

// No thread starts here; Enqueue does that. m_lifeHandle is built from m_life, so m_life has to
// stay declared before it.
PictureStore::PictureStore(size_t workers, size_t keptBytes)
    : m_workerCount(workers), m_keptBudget(keptBytes), m_life(std::make_shared<int>(0)),
      m_lifeHandle(m_life) {}

PictureStore::~PictureStore() {
    Stop();
}

// m_life goes first, so that results already posted find it expired and leave the store alone.
// m_stopping is set under the lock so that no worker can miss it between testing its condition and
// going to sleep.
void PictureStore::Stop() {
    m_life.reset();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_queue.clear();
        m_waiting.clear();
        m_probing.clear();
    }
    m_wake.notify_all();
    // Joined with the lock released, since a worker has to take it again in Work before it can
    // return.
    for (std::thread& worker : m_workers)
        if (worker.joinable()) worker.join();
    m_workers.clear();
}

std::shared_ptr<const DecodedPicture> PictureStore::Find(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_shown.find(key);
    if (found == m_shown.end()) return nullptr;
    std::shared_ptr<const DecodedPicture> picture = found->second.lock();
    // The map holds weak pointers, so an entry can outlive its picture; the leftover is dropped
    // and the caller has to decode again.
    if (!picture) m_shown.erase(found);
    return picture;
}

void PictureStore::Decode(const std::string& key, std::string bytes, std::weak_ptr<void> alive, Done done) {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_stopping) return;
    auto waiting = m_waiting.find(key);
    if (waiting != m_waiting.end()) {
        waiting->second.push_back({std::move(alive), std::move(done)});
        return;
    }
    // A request that joined a waiting key above adds no bytes and is not judged. With 60 MiB
    // queued, a picture of 4 MiB still fits exactly and one of 5 MiB is refused.
    if (m_queuedBytes + bytes.size() > kMaxQueuedBytes) {
        lock.unlock();
        Refuse(key, std::move(alive), std::move(done));
        return;
    }
    m_waiting[key].push_back({std::move(alive), std::move(done)});
    Job job;
    job.key = key;
    job.size = bytes.size();
    job.bytes = std::move(bytes);
    Enqueue(std::move(job));
}

void PictureStore::DecodeFile(const std::string& key, const wxString& path, size_t bytes, std::weak_ptr<void> alive,
                              Done done) {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_stopping) return;
    auto waiting = m_waiting.find(key);
    if (waiting != m_waiting.end()) {
        waiting->second.push_back({std::move(alive), std::move(done)});
        return;
    }
    // Judged by the size the caller passes, because the file is not read until a worker runs the
    // job.
    if (m_queuedBytes + bytes > kMaxQueuedBytes) {
        lock.unlock();
        Refuse(key, std::move(alive), std::move(done));
        return;
    }
    m_waiting[key].push_back({std::move(alive), std::move(done)});
    Job job;
    job.key = key;
    job.path = path;
    job.size = bytes;
    Enqueue(std::move(job));
}

void PictureStore::Probe(const std::string& key, const wxString& path, std::weak_ptr<void> alive, ProbeDone done) {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_stopping) return;
    auto probing = m_probing.find(key);
    if (probing != m_probing.end()) {
        probing->second.push_back({std::move(alive), std::move(done)});
        return;
    }
    if (m_probing.size() >= kMaxQueuedProbes) {
        // Said so later like any answer: the asker may not be where it goes yet.
        lock.unlock();
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->CallAfter([alive = std::move(alive), done = std::move(done)] {
                Probed refused;
                refused.refused = true;
                if (!alive.expired()) done(refused);
            });
        return;
    }
    m_probing[key].push_back({std::move(alive), std::move(done)});
    // The job's size stays 0: probes are bounded by the number of distinct keys not yet answered,
    // not by queued bytes.
    Job job;
    job.key = key;
    job.path = path;
    job.probe = true;
    Enqueue(std::move(job));
}

// Adds one worker per job until m_workerCount is reached, even when another is idle. A fresh
// worker first waits for the lock held here, then finds the job through its wait condition without
// needing the notification.
void PictureStore::Enqueue(Job job) {
    m_queuedBytes += job.size;
    m_queue.push_back(std::move(job));
    if (m_workers.size() < m_workerCount) m_workers.emplace_back(&PictureStore::Work, this);
    m_wake.notify_one();
}

// The pending charge of the key is given back at once; only the answer waits for the event loop.
// The request never enters m_waiting, so nothing is left there for Finish.
void PictureStore::Refuse(const std::string& key, std::weak_ptr<void> alive, Done done) {
    // Refused, and said so later like any outcome: the asker may not be
    // where the answer goes yet.
    Settle(key, nullptr);
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->CallAfter([alive = std::move(alive), done = std::move(done)] {
            if (!alive.expired()) done(DecodeOutcome{nullptr, OverBudgetPlaceholder()});
        });
}

size_t PictureStore::Pending() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_waiting.size() + m_probing.size();
}

void PictureStore::Work() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Counted out as soon as a worker takes the job: the bound covers bytes waiting, not those
        // being decoded.
        m_queuedBytes -= job.size;
        lock.unlock();
        Run(job);
        lock.lock();
    }
}

void PictureStore::Run(Job& job) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    // Copied from m_lifeHandle because Stop may be resetting m_life on another thread at this
    // moment.
    std::weak_ptr<int> life = m_lifeHandle;
    if (job.probe) {
        Probed probed;
        std::string bytes;
        if (ReadPictureFile(job.path, &bytes)) {
            probed.header = ReadPictureHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            probed.bytes = bytes.size();
        }
        if (app) app->CallAfter([this, life, key = std::move(job.key), probed] {
            if (!life.expired()) FinishProbe(key, probed);
        });
        return;
    }
    // A file that cannot be read still goes on to Finish, so that its waiters are answered and its
    // pending charge is settled.
    if (!job.path.empty() && !ReadPictureFile(job.path, &job.bytes)) job.bytes.clear();
    DecodeOutcome outcome = DecodePicture(job.bytes, &m_stopping);
    job.bytes.clear();
    job.bytes.shrink_to_fit();
    // Kept and handed out on the GUI thread, which alone makes, shares
    // and drops the bitmaps.
    if (app) app->CallAfter([this, life, key = std::move(job.key), outcome = std::move(outcome)] {
        if (!life.expired()) Finish(key, outcome);
    });
}

void PictureStore::FinishProbe(const std::string& key, const Probed& probed) {
    std::vector<ProbeWaiter> waiters;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_probing.find(key);
        if (found == m_probing.end()) return;
        // Taken out before any of them runs: a callback may ask the store again, which needs the
        // lock and has to start a new entry for the key.
        waiters = std::move(found->second);
        m_probing.erase(found);
    }
    for (const ProbeWaiter& waiter : waiters)
        if (!waiter.alive.expired()) waiter.done(probed);
}

// Settles the charge before the waiters run, so a callback that asks for admission is judged by
// the picture's real size.
void PictureStore::Finish(const std::string& key, const DecodeOutcome& outcome) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (outcome.picture) Keep(key, outcome.picture);
        Settle(key, outcome.picture);
        auto found = m_waiting.find(key);
        if (found != m_waiting.end()) {
            waiters = std::move(found->second);
            m_waiting.erase(found);
        }
    }
    for (const Waiter& waiter : waiters)
        if (!waiter.alive.expired()) waiter.done(outcome);
}

// m_recent owns pictures, m_shown only remembers them, so one pushed out of the budget stays
// findable while something else holds it. With 20 MiB kept of 32, a new picture of 15 MiB makes
// 35, and the oldest go until the sum fits. One larger than the whole budget empties the list,
// itself included, yet lives on through the outcome being handed out.
void PictureStore::Keep(const std::string& key, const std::shared_ptr<const DecodedPicture>& picture) {
    m_shown[key] = picture;
    m_recent.emplace_front(key, picture);
    m_recentBytes += picture->Bytes();
    while (m_recentBytes > m_keptBudget && !m_recent.empty()) {
        m_recentBytes -= m_recent.back().second->Bytes();
        m_recent.pop_back();
    }
    // Forget pictures nothing shows any longer.
    for (auto it = m_shown.begin(); it != m_shown.end();) it = it->second.expired() ? m_shown.erase(it) : std::next(it);
}

bool PictureStore::Admit(const std::string& key, unsigned long long keptBytes,
                         const std::shared_ptr<const DecodedPicture>& decoded) {
    auto found = m_admitted.find(key);
    if (found != m_admitted.end()) {
        if (found->second.pending || !found->second.picture.expired()) return true;
        m_admittedBytes -= found->second.bytes;
        m_admitted.erase(found);
    }
    // Pictures let go of are only counted out when room is needed.
    if (m_admittedBytes + keptBytes > kMaxShownKeptBytes) SweepShown();
    if (m_admittedBytes + keptBytes > kMaxShownKeptBytes) return false;
    Shown& entry = m_admitted[key];
    entry.picture = decoded;
    entry.bytes = keptBytes;
    // Without a picture the weak pointer looks expired, so this flag is what keeps SweepShown from
    // dropping the entry before Settle.
    entry.pending = !decoded;
    m_admittedBytes += keptBytes;
    return true;
}

unsigned long long PictureStore::ShownBytes() {
    SweepShown();
    return m_admittedBytes;
}

// Swaps the expected size for the real one: charged 1000 and decoded to 900 bytes, the total falls
// by 100. An entry that is not pending is left alone, so a repeated decode cannot charge it twice.
void PictureStore::Settle(const std::string& key, const std::shared_ptr<const DecodedPicture>& picture) {
    auto found = m_admitted.find(key);
    if (found == m_admitted.end() || !found->second.pending) return;
    m_admittedBytes -= found->second.bytes;
    if (!picture) {
        m_admitted.erase(found);
        return;
    }
    found->second.pending = false;
    found->second.picture = picture;
    found->second.bytes = picture->Bytes();
    m_admittedBytes += found->second.bytes;
}

// An entry is dead once the last shared pointer to its picture is gone, the one in m_recent
// included.
void PictureStore::SweepShown() {
    for (auto it = m_admitted.begin(); it != m_admitted.end();) {
        if (it->second.pending || !it->second.picture.expired()) {
            ++it;
            continue;
        }
        m_admittedBytes -= it->second.bytes;
        it = m_admitted.erase(it);
    }
}

/// Joins the workers before wx goes away.
class PictureStoreModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { PictureStore::Release(); }

private:
    wxDECLARE_DYNAMIC_CLASS(PictureStoreModule);
};
// Registers the class with wx, which finds modules by their class information and creates this one
// itself.
wxIMPLEMENT_DYNAMIC_CLASS(PictureStoreModule, wxModule);

}  // namespace glyphpad
