#include "OrgDownload.h"

#include <array>
#include <iterator>
#include <memory>
#include <vector>

#include <wx/strconv.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "OfflineOrg.h"
#include "OrgDownloadText.h"
#include "OrgDownloadThread.h"
#include "OrgUserDatabase.h"
#include "PluginRequest.h"
#include "PluginSingleton.h"

std::atomic<OrgDownload*> OrgDownload::m_instance{nullptr};
wxMutex OrgDownload::m_mutex;

using orgcache::DecimalValue;
using orgcache::RecordFields;

namespace {

/// The charset the server writes its records in (in place of the ANSI code
/// page): UTF-8 unless the settings name another, GBK for older servers.
wxString ConfiguredCharset() {
    const wxString charset = GetConfig_("orgdownload", "Charset", "UTF-8").Strip(wxString::both);
    return charset.empty() ? wxString("UTF-8") : charset;  // a blank setting names none
}

wxString UpdateSql(bool departId, bool userType, bool voipPhone) {
    wxString sql = "UPDATE daxuser_simple SET username = ?, abcname = ?, sex = ?";
    if (departId) sql += ", departid = ?";
    sql += ", nick = ?, priority = ?, updateTime = ?, selfpriority = ?, fulljid = ?, label = ?";
    if (userType) sql += ", usertype = ?";
    if (voipPhone) sql += ", voipphone = ?";
    return sql + ", phone = ?, mobile = ?, email = ? WHERE userjid = ?;";
}

wxString InsertSql(bool departId) {
    wxString sql = "INSERT INTO daxuser_simple(userjid, username, abcname, sex";
    if (departId) sql += ", departid";
    sql += ", nick, priority, updateTime, selfpriority, fulljid, label, voipphone, phone, mobile, email, usertype)"
           " VALUES(?, ?, ?, ?";
    if (departId) sql += ", ?";
    return sql + ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
}

}  // namespace

OrgDownload::OrgDownload() = default;

OrgDownload::~OrgDownload() { StopAndWait(); }

OrgDownload::OrgDownload(const OrgDownload& other) : wxObject(other) { CopyFrom(other); }

OrgDownload& OrgDownload::operator=(const OrgDownload& other) {
    if (this != &other) {
        wxObject::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

void OrgDownload::CopyFrom(const OrgDownload& other) {
    {
        std::lock_guard<std::mutex> lock(other.m_chunkMutex);
        m_chunks = other.m_chunks;
    }
    m_max = other.m_max.load();
    m_batch = other.m_batch.load();
    m_updateVal = other.m_updateVal.load();
    m_stop = other.m_stop.load();
    m_writing = other.m_writing.load();
    m_updateFlag = other.m_updateFlag.load();
    m_downloadAll = other.m_downloadAll.load();
    m_finished = other.m_finished.load();
    m_timing = other.m_timing.load();
    m_failed = other.m_failed.load();
}

OrgDownload* OrgDownload::GetInstance() {
    return plugincommon::CreateOnce(m_instance, m_mutex, [] { return new OrgDownload(); });
}

void OrgDownload::SendDownloadOrg(const wxString& to, const wxString& downloadTime) {
    OfflineOrg request;
    request.SetRootTo(to);
    request.SetDownloadTime(downloadTime);
    {
        // Chunks of an earlier request that never completed would join this
        // download, or keep its count from ever reaching the batch.
        std::lock_guard<std::mutex> lock(m_chunkMutex);
        m_chunks.clear();
        ++m_requestNumber;
    }
    m_failed = false;  // an earlier failure is not this request's
    plugincommon::SendRequest(request, "get", plugincommon::Addressing::Unaddressed);
}

void OrgDownload::SetUserFolder(const wxString& folder) {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    m_userFolder = folder;
}

// ---- chunk store and run state ------------------------------------------------

void OrgDownload::StoreChunk(int number, const wxString& chunk) {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    m_chunks[number] = chunk;
}

size_t OrgDownload::GetStoredChunkCount() const {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    return m_chunks.size();
}

bool OrgDownload::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    return m_running;
}

void OrgDownload::SetRecordHook(RecordHook hook) {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    m_recordHook = std::move(hook);
}

void OrgDownload::Start() {
    m_stop = false;
    m_updateFlag = 1;
    m_finished = false;
    m_failed = false;
    // The settings and the IM core are read on this (GUI) thread, once per
    // download: the thread never reaches into the IM core, which may be gone.
    const wxString charset = ConfiguredCharset();
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    JoinEndedThreads();
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    m_charset = charset;
    m_userFolder = folder;
    if (m_closing) return;
    if (m_running) {
        // The running download writes these chunks too, or, when it is
        // already ending, a new thread follows it.
        m_startAsked = true;
        return;
    }
    LaunchThread();
}

void OrgDownload::LaunchThread() {
    auto thread = std::make_unique<OrgDownloadThread>(this);
    m_running = true;
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        chatkernel::LogError("organisation download: cannot start its thread");
        m_running = false;
        m_ended.notify_all();
        return;
    }
    m_threads.push_back(std::move(thread));
}

void OrgDownload::JoinEndedThreads() {
    std::vector<std::unique_ptr<OrgDownloadThread>> ended;
    {
        std::lock_guard<std::mutex> lock(m_chunkMutex);
        // Every thread but a running last one has left OnThreadEnded (it held this lock there).
        const size_t keep = m_running && !m_threads.empty() ? 1 : 0;
        const auto last = m_threads.end() - static_cast<std::ptrdiff_t>(keep);
        std::move(m_threads.begin(), last, std::back_inserter(ended));
        m_threads.erase(m_threads.begin(), last);
    }
    for (const auto& thread : ended) thread->Wait();
}

std::map<int, wxString> OrgDownload::TakeChunks() {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    m_startAsked = false;
    std::map<int, wxString> taken;
    taken.swap(m_chunks);
    return taken;
}

void OrgDownload::OnThreadEnded() {
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    if (m_startAsked && !m_closing) {
        m_startAsked = false;
        LaunchThread();
        return;
    }
    m_running = false;
    m_ended.notify_all();
}

void OrgDownload::StopAndWait(bool allowRestart) {
    {
        std::unique_lock<std::mutex> lock(m_chunkMutex);
        m_closing = true;
        m_startAsked = false;
        m_stop = true;
        m_ended.wait(lock, [this] { return !m_running; });
    }
    // The flag says the work is done; the join waits for the thread's real end.
    JoinEndedThreads();
    std::lock_guard<std::mutex> lock(m_chunkMutex);
    m_closing = !allowRestart;
}

// ---- the download thread ---------------------------------------------------------

void OrgDownload::Download() {
    std::map<int, wxString> chunks = TakeChunks();
    if (chunks.empty()) {
        m_updateFlag = 0;
        m_updateVal = m_max.load();
        m_finished = true;
        m_timing = false;
        return;
    }
    // Chunks that arrive while this runs are written by it as well.
    while (!chunks.empty()) {
        for (const auto& chunk : chunks) SplitUsersInfo(ChunkText(chunk.second, chunk.first), chunk.first);
        chunks = TakeChunks();
    }
}

std::string OrgDownload::Decode(const std::string& text) { return orgcache::DecodeBase64(text); }

wxString OrgDownload::ChunkText(const wxString& chunk, int number) {
    std::string ascii;
    ascii.reserve(chunk.length());
    for (wxUniChar c : chunk)
        if (c.IsAscii()) ascii += static_cast<char>(c.GetValue());
    const std::string bytes = Decode(ascii);
    wxString charset;
    {
        std::lock_guard<std::mutex> lock(m_chunkMutex);
        charset = m_charset;
    }
    // UTF-8 through wx's own converter; another charset through the system's.
    std::unique_ptr<wxCSConv> other;
    const wxMBConv* use = &wxConvUTF8;
    if (charset.CmpNoCase("UTF-8") != 0 && charset.CmpNoCase("UTF8") != 0) {
        other = std::make_unique<wxCSConv>(charset);
        if (other->IsOk())
            use = other.get();
        else
            chatkernel::LogError("organisation download: unknown charset '" + charset + "', reading UTF-8");
    }
    bool lossy = false;
    const wxString text = orgcache::ConvertChunk(bytes, *use, &lossy);
    if (lossy)
        chatkernel::LogWarning(wxString::Format(
            "organisation download: chunk %d is not valid %s; bytes that do not convert were replaced", number,
            charset));
    return text;
}

void OrgDownload::SplitUsersInfo(wxString text, int start) {
    OrgUserDatabase* db = OrgUserDatabase::GetInstance();
    RecordHook hook;
    {
        std::lock_guard<std::mutex> lock(m_chunkMutex);
        hook = m_recordHook;
        db->SetFolder(m_userFolder);
    }
    db->Begin();
    // A file that cannot be used now is tried again at the next chunk, not at every record.
    const bool usable = db->EnsureOpen();
    if (!usable) {
        // Nothing of this chunk lands: the download must not pass for a success.
        m_failed = true;
        m_updateFlag = 0;
    }
    int counter = start;
    for (const wxString& record : orgcache::SplitRecords(text)) {
        if (hook) hook(counter);
        if (counter > m_max || m_stop) break;
        if (usable) AddUserInfo(record);
        ++counter;
        m_timing = true;
        m_updateVal = counter;
    }
    m_finished = true;
    db->Commit();
}

void OrgDownload::AddUserInfo(wxString record) {
    const RecordFields f = orgcache::SplitFields(record);
    const wxString key = GetJidWithoutResource(f[0]);
    if (key.empty()) return;  // a record without a JID names nobody
    m_writing = true;
    OrgUserDatabase* db = OrgUserDatabase::GetInstance();
    const int sex = DecimalValue(f[8]);
    const bool hasDepart = !f[12].empty();
    std::vector<OrgUserDatabase::Param> p;
    if (db->UserExists(key)) {
        const bool hasType = !f[14].empty();
        const bool hasVoip = !f[11].empty();
        p = {f[2], f[17], sex};
        if (hasDepart) p.emplace_back(f[12]);
        for (int i : {2, 15, 7, 16, 0, 5}) p.emplace_back(f[i]);
        if (hasType) p.emplace_back(f[14]);
        if (hasVoip) p.emplace_back(f[11]);
        for (int i : {10, 9, 6}) p.emplace_back(f[i]);
        p.emplace_back(key);
        db->ExecuteUpdate(UpdateSql(hasDepart, hasType, hasVoip), p);
        return;
    }
    p = {key, f[2], f[17], sex};
    if (hasDepart) p.emplace_back(f[12]);
    for (int i : {2, 15, 7, 16, 0, 5, 11, 10, 9, 6}) p.emplace_back(f[i]);
    p.emplace_back(f[14].empty() ? wxString("0") : f[14]);
    if (!db->ExecuteUpdate(InsertSql(hasDepart), p)) return;
    db->ExecuteUpdate("INSERT OR REPLACE INTO daxuser_rich(userjid, age) VALUES(?, ?);",
                      {key, f[4].empty() ? wxString("0") : f[4]});
}
