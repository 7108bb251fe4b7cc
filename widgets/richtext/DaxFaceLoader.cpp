#include "DaxFaceLoader.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/module.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "FoundationFiles.h"
#include "PicWire.h"
#include "PictureGuiBytes.h"
#include "PictureKind.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "WriteWhole.h"
#include "wxKespRichTextAnimation.h"
#include "wxKespRichTextCtrl.h"

namespace {
constexpr int kTimerId = 1000;
constexpr size_t kMaxIncoming = 4096;  // chunks waiting for the queue thread
constexpr size_t kMaxOutgoing = 32;    // requests waiting for the sending worker
// The picture cache on disk: what colleagues send fills it, nothing else empties it.
constexpr uint64_t kMaxCacheBytes = 128u << 20;
// Fetches under way, each writing up to a picture's bytes beside the cache:
// per sender (a message carries at most 64 pictures) and in all.
constexpr size_t kMaxFetchesPerSender = 64;
constexpr size_t kMaxFetches = 256;
// Bytes all fetches under way have written, together.
constexpr uint64_t kMaxFetchingBytes = 64u << 20;
constexpr size_t kMaxCacheFiles = 4096;
const char* const kServerSender = "Server";
// The sender of a "fetch" that waits for an inline picture being written here.
const char* const kKeepingSender = "keeping";
// Inline pictures waiting to be written: a few messages' worth.
constexpr size_t kMaxKeepingPictures = 1024;
constexpr size_t kMaxKeepingBytes = 16u << 20;

std::unique_ptr<DaxFaceLoader>& Instance() {
    static std::unique_ptr<DaxFaceLoader> instance;
    return instance;
}

/// Reads a whole regular file, refusing links, devices and oversized files.
bool ReadRegularFile(const wxString& path, std::string* bytes) {
    const int fd = open(path.fn_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<size_t>(st.st_size) <= glyphpad::kMaxPictureBytes;
    if (ok) {
        bytes->resize(static_cast<size_t>(st.st_size));
        glyphpad::NotePictureBytesRead(bytes->size());
        size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t n = read(fd, &(*bytes)[got], bytes->size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == bytes->size();
    }
    close(fd);
    return ok;
}

/// Replaces the content of the regular file at `path` with `bytes`.
bool RewriteFile(const wxString& path, const std::string& bytes) {
    const int fd = open(path.fn_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole = richtext::WriteWhole(fd, bytes);
    return close(fd) == 0 && whole;
}

wxString BareKey(const wxString& jid) {
    return GetJidWithoutResource(jid).Lower();
}
}  // namespace

DaxFaceLoader* DaxFaceLoader::GetInstance() {
    std::unique_ptr<DaxFaceLoader>& instance = Instance();
    if (!instance) instance.reset(new DaxFaceLoader);
    return instance.get();
}

void DaxFaceLoader::Release() {
    Instance().reset();
}

DaxFaceLoader::DaxFaceLoader()
    : m_clientLimit(GetConfig_Int("chat", "PictureWaitSeconds", 60)),
      m_serverLimit(GetConfig_Int("chat", "ServerPictureWaitSeconds", 180)),
      m_cacheBudget(kMaxCacheBytes, kMaxCacheFiles), m_writer(kMaxKeepingPictures, kMaxKeepingBytes) {
    m_timer = std::make_unique<wxTimer>(this, kTimerId);
    Bind(wxEVT_TIMER, &DaxFaceLoader::OnTimer, this, kTimerId);
    m_timer->Start(1000);
}

DaxFaceLoader::~DaxFaceLoader() {
    Shutdown();
}

void DaxFaceLoader::Shutdown() {
    m_writer.Stop();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_stopping = true;
        m_incoming.clear();
        m_outgoing.clear();
    }
    m_queueWake.notify_all();
    m_sendWake.notify_all();
    if (m_queueThread.joinable()) m_queueThread.join();
    if (m_sendThread.joinable()) m_sendThread.join();
    if (m_timer) m_timer->Stop();
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (auto& entry : m_waiting) unlink(PartPath(entry.first).fn_str());
    m_waiting.clear();
}

// ---- settings ------------------------------------------------------------------

void DaxFaceLoader::SetMessageSender(MessageSender sender) {
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_sender = std::move(sender);
}

void DaxFaceLoader::SetOnlineProbe(OnlineProbe probe) {
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_online = std::move(probe);
}

void DaxFaceLoader::SetCacheFolder(const wxString& folder) {
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_cacheFolder = folder;
}

void DaxFaceLoader::NoteCachedPicture(const wxString& path) {
    const wxFileName name(path);
    m_cacheBudget.Note(name.GetPath(), path);
    // Only checked writes name a cache file "<md5>.<ext>" (and uses of those).
    m_index.Add(name.GetPath(), PictureCacheIndex::Md5OfName(name.GetFullName()), path);
}

wxString DaxFaceLoader::KeepInlinePicture(const wxString& folder, const wxString& md5, std::string bytes) {
    const wxString id = md5.Lower();
    if (folder.empty() || !picwire::IsPictureId(id)) return wxString();
    const wxString path = wxFileName(folder, id + ".gif").GetFullPath();
    const size_t size = bytes.size();
    auto kept = std::make_shared<const std::string>(std::move(bytes));
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        const auto keeping = m_keeping.equal_range(id);
        for (auto it = keeping.first; it != keeping.second; ++it)
            if (it->second.path == path) return path;  // written already by a job waiting
        m_keeping.emplace(id, Keeping{path, kept});
    }
    if (m_writer.Post(size, [this, folder, id, path, kept] { KeepNow(folder, id, path, *kept); })) return path;
    // The writer far behind (a slow disk) or stopped: written here, as a
    // picture is never lost to a bound.
    return KeepNow(folder, id, path, *kept) ? path : wxString();
}

bool DaxFaceLoader::KeepNow(const wxString& folder, const wxString& md5, const wxString& path,
                            const std::string& bytes) {
    // A copy the cache holds already is not written again, only noted as used.
    bool kept = folder == GetCacheFolder() && CachedPicture(md5) == path;
    if (!kept && WritePictureFile(folder, path, bytes)) {
        NoteCachedPicture(path);
        kept = true;
    }
    // Noted in the cache before it is no longer being kept: a line naming it
    // finds it in one or the other.
    std::lock_guard<std::mutex> lock(m_tableLock);
    const auto keeping = m_keeping.equal_range(md5);
    for (auto it = keeping.first; it != keeping.second; ++it)
        if (it->second.path == path) {
            m_keeping.erase(it);
            break;
        }
    auto found = m_waiting.find(md5);
    if (found == m_waiting.end() || found->second.done) return kept;
    if (kept) {
        Finish(md5, found->second, path);  // a fetch of it under way is served as well
    } else if (found->second.sender == kKeepingSender && m_keeping.count(md5) == 0) {
        Finish(md5, found->second, wxString());
    }
    return kept;
}

wxString DaxFaceLoader::CachedPicture(const wxString& md5) {
    if (!picwire::IsPictureId(md5)) return wxString();
    PictureCacheIndex::Entry entry;
    if (!m_index.Find(GetCacheFolder(), md5.Lower(), &entry)) return wxString();
    m_cacheBudget.Note(wxFileName(entry.path).GetPath(), entry.path);
    return entry.path;
}

void DaxFaceLoader::SetCacheBudget(uint64_t maxBytes, size_t maxFiles) {
    m_cacheBudget.SetLimits(maxBytes, maxFiles);
}

void DaxFaceLoader::SetLimits(int clientSeconds, int serverSeconds) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_clientLimit = clientSeconds;
    m_serverLimit = serverSeconds;
}

wxString DaxFaceLoader::GetCacheFolder() const {
    wxString folder;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        folder = m_cacheFolder;
    }
    if (folder.empty()) {
        const wxString user = DaxJabberJob::GetInstance()->GetUserLocal();
        if (user.empty()) return wxString();
        folder = wxFileName(user, "ImageCache").GetFullPath();
    }
    daxfoundation::MakePrivateFolder(folder);
    return folder;
}

bool DaxFaceLoader::Send(const wxString& jid, const wxString& body) {
    MessageSender sender;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        sender = m_sender;
    }
    if (sender) return sender(jid, body);
    return DaxJabberJob::GetInstance()->SendJabberMessage(jid, body);
}

wxString DaxFaceLoader::GetLoadingAniPath() {
    return wxFileName(daxfoundation::GetInstallFolder() + "/locale/images", "Waiting.gif").GetFullPath();
}

wxString DaxFaceLoader::GetLoadFailedAniPath() {
    return wxFileName(daxfoundation::GetInstallFolder() + "/locale/images", "load_failed.gif").GetFullPath();
}

wxString DaxFaceLoader::PartPath(const wxString& md5) const {
    return wxFileName(GetCacheFolder(), md5 + ".part").GetFullPath();
}

wxString DaxFaceLoader::FindCachedPicture(const wxString& md5) const {
    if (!picwire::IsPictureId(md5)) return wxString();
    const wxString id = md5.Lower();
    const wxString folder = GetCacheFolder();
    if (folder.empty()) return wxString();
    DIR* dir = opendir(folder.fn_str());
    if (!dir) return wxString();
    wxString found;
    while (dirent* entry = readdir(dir)) {
        const wxString name(entry->d_name, wxConvFile);
        if (!name.StartsWith(id + ".") || name.EndsWith(".part")) continue;
        const wxString path = wxFileName(folder, name).GetFullPath();
        std::string bytes;
        if (ReadRegularFile(path, &bytes) && picwire::Md5Of(bytes) == id) {
            found = path;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool DaxFaceLoader::IsFetching(const wxString& md5) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    return m_waiting.count(md5.Lower()) != 0;
}

bool DaxFaceLoader::IsKeeping(const wxString& md5) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    return m_keeping.count(md5.Lower()) != 0;
}

std::shared_ptr<const std::string> DaxFaceLoader::BytesBeingKept(const wxString& md5) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    const auto found = m_keeping.find(md5);
    return found == m_keeping.end() ? nullptr : found->second.bytes;
}

uint64_t DaxFaceLoader::GetReceivedBytes(const wxString& md5) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    const auto found = m_waiting.find(md5.Lower());
    return found == m_waiting.end() ? 0 : found->second.received;
}

// ---- showing -------------------------------------------------------------------

void DaxFaceLoader::Show(wxKespRichTextAnimation* animation, const wxString& path, const wxString& md5) {
    if (!animation) return;
    animation->SetAnimationFile(path);
    if (md5.empty())
        animation->ReloadFromPath();
    else
        animation->ShowFile(path, std::string(md5.ToAscii()));
}

void DaxFaceLoader::LoadPic(wxKespRichTextAnimation* animation, const wxString& md5, const wxString& sender) {
    if (!picwire::IsPictureId(md5)) {
        Show(animation, GetLoadFailedAniPath());
        return;
    }
    const wxString id = md5.Lower();
    wxString cached = CachedPicture(id);
    if (!cached.empty()) {
        Show(animation, cached, id);
        return;
    }
    bool request = false;
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        auto found = m_waiting.find(id);
        if (found == m_waiting.end() && m_keeping.count(id) != 0) {
            // Carried inline by a line just read, and written in a moment: waited for as a fetch is.
            found = m_waiting.emplace(id, Record()).first;
            found->second.sender = kKeepingSender;
        }
        // Or written since the look above (the cache notes it before it stops being kept).
        if (found == m_waiting.end()) cached = CachedPicture(id);
        if (found == m_waiting.end() && cached.empty()) {
            OnlineProbe online;
            {
                std::lock_guard<std::mutex> settings(m_settingsLock);
                online = m_online;
            }
            const bool fromServer = sender == kServerSender;
            const bool signedIn = online ? online() : [] {
                const Presence* own = PresenceManager::GetInstance()->GetMyPresence();
                return own && static_cast<int>(own->GetType()) != 2;
            }();
            if (sender.empty() || (!fromServer && !signedIn) || !MayFetchFrom(sender)) {
                failed = true;
            } else {
                Record& record = m_waiting[id];
                record.sender = sender;
                request = !fromServer;
                found = m_waiting.find(id);
            }
        }
        if (!failed && cached.empty() && animation)
            found->second.waiters.push_back({animation->GetRichTextCtrl(), animation->GetSerial()});
    }
    if (!cached.empty()) {
        Show(animation, cached, id);
        return;
    }
    Show(animation, failed ? GetLoadFailedAniPath() : GetLoadingAniPath());
    if (request) {
        unlink(PartPath(id).fn_str());  // a stale piece of an earlier fetch
        Send(sender, picwire::FormatGetPic(id));
    }
}

bool DaxFaceLoader::MayFetchFrom(const wxString& sender) const {
    if (m_waiting.size() >= kMaxFetches) return false;
    const wxString who = BareKey(sender);
    size_t fromSender = 0;
    for (const auto& entry : m_waiting)
        if (!entry.second.done && BareKey(entry.second.sender) == who && ++fromSender >= kMaxFetchesPerSender)
            return false;
    return true;
}

void DaxFaceLoader::Finish(const wxString& md5, Record& record, const wxString& path) {
    record.done = true;
    record.result = path;
    if (path.empty()) unlink(PartPath(md5).fn_str());
    // The application as its base class: a console one (the test peer without a
    // display) is no wxApp, and wxTheApp would cast it to one.
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->CallAfter([md5] {
        if (DaxFaceLoader* loader = Instance().get()) loader->Complete(md5);
    });
}

void DaxFaceLoader::Complete(const wxString& md5) {
    std::vector<Waiter> waiters;
    wxString path;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        auto found = m_waiting.find(md5);
        if (found == m_waiting.end() || !found->second.done) return;
        waiters = std::move(found->second.waiters);
        path = found->second.result.empty() ? GetLoadFailedAniPath() : found->second.result;
        m_waiting.erase(found);
    }
    // Only controls still registered are touched: a closed window removed its
    // waiters first (RemovePicReciver), and the GUI thread runs both. Each
    // control is laid out once, however many of its pictures this was.
    const wxString id = path == GetLoadFailedAniPath() ? wxString() : md5;
    std::map<wxKespRichTextCtrl*, std::set<long>> serials;
    for (const Waiter& waiter : waiters)
        if (waiter.control) serials[waiter.control].insert(waiter.serial);
    for (const auto& control : serials) {
        control.first->ForEachAnimation([&](wxKespRichTextAnimation& animation) {
            if (control.second.count(animation.GetSerial())) Show(&animation, path, id);
        });
        control.first->QueueLayout();
    }
}

void DaxFaceLoader::OnPicLoadComplete(const wxString& md5, const wxString& path) {
    wxString id = md5.Lower(), file = path;
    if (file.empty() && !id.empty()) file = CachedPicture(id);
    if (id.empty() && !file.empty()) id = PictureCacheIndex::Md5OfName(wxFileName(file).GetFullName());
    if (id.empty() || file.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        auto found = m_waiting.find(id);
        if (found == m_waiting.end()) return;
        found->second.done = true;
        found->second.result = file;
    }
    Complete(id);
}

int DaxFaceLoader::IsHasPicLoading(wxKespRichTextCtrl* control) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (const auto& entry : m_waiting)
        for (const Waiter& waiter : entry.second.waiters)
            if (waiter.control == control) return 1;
    return 0;
}

void DaxFaceLoader::RemovePicReciver(wxKespRichTextCtrl* control) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (auto& entry : m_waiting) {
        auto& waiters = entry.second.waiters;
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [control](const Waiter& w) { return w.control == control; }),
                      waiters.end());
    }
    // A fetch without waiters goes on: the picture lands in the cache for later.
}

void DaxFaceLoader::OnTimer(wxTimerEvent&) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (auto& entry : m_waiting) {
        Record& record = entry.second;
        if (record.done) continue;
        const int limit = record.sender == kServerSender ? m_serverLimit : m_clientLimit;
        if (++record.seconds >= limit) Finish(entry.first, record, wxString());
    }
}

// ---- receiving -----------------------------------------------------------------

void DaxFaceLoader::OnPicCome(const wxString& text, const wxString& sender) {
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (m_stopping || m_incoming.size() >= kMaxIncoming) return;
    m_incoming.emplace_back(text, sender);
    if (!m_queueThread.joinable()) m_queueThread = std::thread(&DaxFaceLoader::QueueLoop, this);
    m_queueWake.notify_one();
}

void DaxFaceLoader::QueueLoop() {
    std::unique_lock<std::mutex> lock(m_queueLock);
    for (;;) {
        m_queueWake.wait(lock, [this] { return m_stopping || !m_incoming.empty(); });
        if (m_stopping) return;
        std::pair<wxString, wxString> next = std::move(m_incoming.front());
        m_incoming.pop_front();
        lock.unlock();
        ProcessChunk(next.first, next.second);
        lock.lock();
    }
}

void DaxFaceLoader::ProcessChunk(const wxString& text, const wxString& sender) {
    picwire::PicChunk chunk;
    const picwire::ChunkKind kind = picwire::ParsePicData(text, &chunk);
    if (kind == picwire::ChunkKind::Foreign) return;
    std::unique_lock<std::mutex> lock(m_tableLock);
    auto found = m_waiting.find(chunk.md5);
    // Chunks nobody asked for, or from anyone but the one asked, are dropped.
    if (found == m_waiting.end() || found->second.done || found->second.sender != sender) return;
    Record& record = found->second;
    if (kind != picwire::ChunkKind::Data) {
        Finish(chunk.md5, record, wxString());
        return;
    }
    const uint64_t end = chunk.offset + chunk.count;
    uint64_t fetching = 0;
    for (const auto& entry : m_waiting) fetching += entry.second.done ? 0 : entry.second.received;
    if (chunk.offset > record.received || end > glyphpad::kMaxPictureBytes ||
        fetching + (end - std::min(end, record.received)) > kMaxFetchingBytes) {
        Finish(chunk.md5, record, wxString());
        return;
    }
    const wxString part = PartPath(chunk.md5);
    const int fd = open(part.fn_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = false;
    if (fd >= 0) {
        struct stat st {};
        written = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  pwrite(fd, chunk.bytes.data(), chunk.bytes.size(), static_cast<off_t>(chunk.offset)) ==
                      static_cast<ssize_t>(chunk.bytes.size());
        written = close(fd) == 0 && written;
    }
    if (!written) {
        Finish(chunk.md5, record, wxString());
        return;
    }
    record.received = std::max(record.received, end);
    record.seconds = 0;  // a slow transfer that keeps coming is not timed out
    if (!chunk.last) return;
    const bool complete = end == record.received;
    // Checked without the table held: the GUI thread looks into it meanwhile.
    lock.unlock();
    std::string bytes, compact;
    const bool whole = complete && ReadRegularFile(part, &bytes) && picwire::Md5Of(bytes) == chunk.md5 &&
                       CheckFetched(bytes, &compact);
    // A picture kept as what it shows is named for the MD5 asked for all
    // the same: the cache's index finds it by that name, its decoder is
    // chosen by its content, and peers are served only what this client sent.
    const wxString final = wxFileName(GetCacheFolder(), chunk.md5 + ".gif").GetFullPath();
    const bool kept =
        whole && (compact.empty() || RewriteFile(part, compact)) && rename(part.fn_str(), final.fn_str()) == 0;
    if (kept) NoteCachedPicture(final);
    lock.lock();
    found = m_waiting.find(chunk.md5);
    // Timed out meanwhile: what was kept stays in the cache for the next line.
    if (found == m_waiting.end() || found->second.done) return;
    Finish(chunk.md5, found->second, kept ? final : wxString());
}

bool DaxFaceLoader::CheckFetched(const std::string& bytes, std::string* compact) {
    // As a picture carried inline: a kind the chat shows. One too large to
    // show is kept, and shows its placeholder line as an inline one does.
    if (glyphpad::SniffPicture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) ==
        glyphpad::PictureKind::Unknown)
        return false;
    *compact = glyphpad::CompactPicture(bytes);
    return true;
}

// ---- sending -------------------------------------------------------------------

void DaxFaceLoader::NoteSentPicture(const wxString& md5, const wxString& recipient) {
    if (!picwire::IsPictureId(md5) || recipient.empty()) return;
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_sent.emplace(md5.Lower(), BareKey(recipient));
}

bool DaxFaceLoader::WasSentTo(const wxString& md5, const wxString& asker) {
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_sent.count({md5, BareKey(asker)}) != 0;
}

void DaxFaceLoader::SendPic(const wxString& md5, const wxString& recipient) {
    const wxString id = picwire::ParseGetPic(md5);
    if (id.empty() || recipient.empty()) return;  // refused: nothing looked up, nothing sent
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (m_stopping || m_outgoing.size() >= kMaxOutgoing) return;
    m_outgoing.push_back({id, recipient});
    if (!m_sendThread.joinable()) m_sendThread = std::thread(&DaxFaceLoader::SendLoop, this);
    m_sendWake.notify_one();
}

void DaxFaceLoader::SendLoop() {
    std::unique_lock<std::mutex> lock(m_queueLock);
    for (;;) {
        m_sendWake.wait(lock, [this] { return m_stopping || !m_outgoing.empty(); });
        if (m_stopping) return;
        SendJob job = std::move(m_outgoing.front());
        m_outgoing.pop_front();
        lock.unlock();
        ServePicture(job);
        lock.lock();
    }
}

void DaxFaceLoader::ServePicture(const SendJob& job) {
    if (!WasSentTo(job.md5, job.recipient)) {
        Send(job.recipient, picwire::FormatNotAvailable(job.md5));
        return;
    }
    // A picture that came inline and is not yet written goes out from the
    // bytes the writer holds: its file may not be there, or not whole.
    std::shared_ptr<const std::string> pending = BytesBeingKept(job.md5);
    std::string read;
    if (!pending) {
        const wxString path = FindCachedPicture(job.md5);
        if (!path.empty() && !ReadRegularFile(path, &read)) read.clear();
    }
    const std::string& bytes = pending ? *pending : read;
    // Checked again: what goes out is what has the MD5.
    if (bytes.empty() || picwire::Md5Of(bytes) != job.md5) {
        Send(job.recipient, picwire::FormatNotAvailable(job.md5));
        return;
    }
    for (size_t offset = 0; offset < bytes.size(); offset += picwire::kChunkBytes) {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (m_stopping) return;
        }
        const size_t count = std::min<size_t>(picwire::kChunkBytes, bytes.size() - offset);
        const bool last = offset + count >= bytes.size();
        if (!Send(job.recipient, picwire::FormatPicData(job.md5, last, offset, bytes.data() + offset, count))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Joins the loader's threads before wx goes away.
class DaxFaceLoaderModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { DaxFaceLoader::Release(); }

private:
    wxDECLARE_DYNAMIC_CLASS(DaxFaceLoaderModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(DaxFaceLoaderModule, wxModule);
