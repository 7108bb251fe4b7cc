/*
 * Runs each fax upload as a job with its own joinable thread. SendFile fills the job, lists both
 * and starts the thread; when that ends, it queues an event that brings OnThreadExit to join it,
 * take the job out and report the outcome. Jobs and threads are kept in separate lists under
 * separate mutexes, and a count of running threads lets StopAndWait wait with a time limit.
 */
#include "NetFaxTransferManager.h"

#include <algorithm>
#include <chrono>

#include <wx/filefn.h>
#include <wx/log.h>

#include "ChatConfig.h"
#include "FaxEventTypes.h"
#include "FaxFileNames.h"
#include "FaxThreadExit.h"
#include "NetFaxUploadThread.h"
#include "PluginEvents.h"
#include "PluginSingleton.h"
#include "UpLoadNetFaxTransfer.h"

std::atomic<NetFaxTransferManager*> NetFaxTransferManager::m_Instance{nullptr};
wxMutex NetFaxTransferManager::m_mutex;

NetFaxTransferManager* NetFaxTransferManager::GetInstance() {
    return plugincommon::CreateOnce(m_Instance, m_mutex, [] { return new NetFaxTransferManager; });
}

NetFaxTransferManager::NetFaxTransferManager() {
    Bind(jabEVT_JABBER_NETFAX_THREADEXIT, &NetFaxTransferManager::OnThreadExit, this);
}

NetFaxTransferManager::~NetFaxTransferManager() {
    StopAndWait();
    Unbind(jabEVT_JABBER_NETFAX_THREADEXIT, &NetFaxTransferManager::OnThreadExit, this);
}

UpLoadNetFaxTransfer* NetFaxTransferManager::CreateUpLoadFileTransfer(const wxString& sessionId) {
    wxMutexLocker lock(m_jobsMutex);
    // Held by pointer, so the address handed to the thread stays valid when the vector grows.
    m_jobs.push_back(std::make_unique<UpLoadNetFaxTransfer>(sessionId));
    return m_jobs.back().get();
}

std::unique_ptr<UpLoadNetFaxTransfer> NetFaxTransferManager::TakeJob(const UpLoadNetFaxTransfer* job) {
    wxMutexLocker lock(m_jobsMutex);
    // Only addresses are compared, so a job already taken out is simply not found.
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [job](const auto& j) { return j.get() == job; });
    if (it == m_jobs.end()) return nullptr;
    std::unique_ptr<UpLoadNetFaxTransfer> taken = std::move(*it);
    m_jobs.erase(it);
    return taken;
}

size_t NetFaxTransferManager::GetJobCount() const {
    wxMutexLocker lock(m_jobsMutex);
    return m_jobs.size();
}

wxString NetFaxTransferManager::SendFile(const wxString& sessionId, const wxString& localFile,
                                         const wxString& senderNum, wxString sipIp,
                                         const wxRecipientBeanArray& recipients) {
    if (recipients.IsEmpty()) return wxString();
    // The store's name comes from the session id: it must not leave the store's folder.
    if (!netfax::IsSafeRemoteName(netfax::RemoteFileName(sessionId, localFile))) return wxString();

    UpLoadNetFaxTransfer* job = CreateUpLoadFileTransfer(sessionId);
    job->m_localFile = localFile;
    job->m_senderNum = senderNum;
    job->m_sipIp = sipIp;
    job->m_recipients = recipients;
    // Only "try", in upper or lower case, relaxes the rule: a mistyped value such as "tyr" still
    // requires TLS.
    job->m_tlsRequired = GetConfig_("netfax", "FtpTls", "required").CmpNoCase("try") != 0;
    job->m_extraCaFile = GetConfig_CAFile();

    bool exists;
    {
        wxLogNull quiet;
        exists = wxFileExists(localFile);
    }
    if (!exists) {
        TakeJob(job);  // never started, never reported: not kept
        return wxString();
    }
    auto thread = std::make_unique<NetFaxUploadThread>(this, job);
    // Set before it runs: once running, the job may end and go at any time.
    job->m_thread = thread.get();
    NetFaxUploadThread* starting = thread.get();
    {
        std::lock_guard<std::mutex> lock(m_runningMutex);
        // Counted and listed before Run: a short upload could otherwise call ThreadEnded first and
        // take the count from 0 to -1.
        ++m_running;
        m_threads.emplace_back(job, std::move(thread));
    }
    if (starting->Create() != wxTHREAD_NO_ERROR || starting->Run() != wxTHREAD_NO_ERROR) {
        wxLogError("cannot start the upload of fax %s", sessionId);
        std::unique_ptr<NetFaxUploadThread> unused;  // never ran: deleted, not joined
        {
            std::lock_guard<std::mutex> lock(m_runningMutex);
            // Unlisted before ThreadEnded lowers the count: StopAndWait, seeing zero, would
            // otherwise join a thread that never ran.
            auto it = std::find_if(m_threads.begin(), m_threads.end(), [job](const auto& t) { return t.first == job; });
            unused = std::move(it->second);
            m_threads.erase(it);
        }
        ThreadEnded();
        TakeJob(job);
        return wxString();
    }
    return sessionId;
}

void NetFaxTransferManager::ThreadEnded() {
    std::lock_guard<std::mutex> lock(m_runningMutex);
    --m_running;
    m_runningEnded.notify_all();
}

bool NetFaxTransferManager::StopAndWait(int timeoutMs) {
    {
        wxMutexLocker lock(m_jobsMutex);
        // The lock keeps TakeJob from removing a job in the middle of this loop. Cancel only sets
        // a flag, so it is held briefly.
        for (const auto& job : m_jobs) job->Cancel();
    }
    {
        std::unique_lock<std::mutex> lock(m_runningMutex);
        // The count is tested under the mutex ThreadEnded takes, so the last notification cannot
        // slip between test and wait. On a timeout the threads stay listed and a later call can
        // join them.
        if (!m_runningEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_running == 0; }))
            return false;  // a thread still uploads: it cannot be joined without waiting for it
    }
    // ThreadEnded is each thread's last step; the join waits for its real end.
    JoinThreads(nullptr);
    return true;
}

void NetFaxTransferManager::JoinThreads(const UpLoadNetFaxTransfer* job) {
    std::vector<std::unique_ptr<NetFaxUploadThread>> ended;
    {
        std::lock_guard<std::mutex> lock(m_runningMutex);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (job && it->first != job) {
                ++it;
                continue;
            }
            ended.push_back(std::move(it->second));
            it = m_threads.erase(it);
        }
    }
    // Waited for without the mutex: OnThreadExit may get here while the thread is still about to
    // take it in ThreadEnded, and each would then wait for the other.
    for (const auto& thread : ended) thread->Wait();
}

// After a StopAndWait that joined it, the thread is no longer listed and nothing is waited for.
void NetFaxTransferManager::OnThreadExit(wxCommandEvent& event) {
    auto* ended = static_cast<UpLoadNetFaxTransfer*>(event.GetClientData());
    JoinThreads(ended);  // the thread queued this as it ended: the join is short
    std::unique_ptr<UpLoadNetFaxTransfer> job = TakeJob(ended);
    if (!job) return;
    job->m_thread = nullptr;
    // Reported after the list is unlocked: a receiver may start the next fax at once.
    plugincommon::SendPluginEvent(job->m_result > 0 ? jabEVT_JABBER_NETFAX_UPLOADED : jabEVT_JABBER_NETFAX_UPLOADFAILED,
                                  job->m_sessionId);
}
