#pragma once
// Uploading fax documents to the fax store, one worker thread per fax.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/thread.h>

#include "FaxBeans.h"

class NetFaxUploadThread;
class UpLoadNetFaxTransfer;

/// Starts one upload job per fax and reports each job's end on the GUI
/// thread as jabEVT_JABBER_NETFAX_UPLOADED or jabEVT_JABBER_NETFAX_UPLOADFAILED
/// (string: the session id). The fax request follows a successful upload.
class WXEXPORT NetFaxTransferManager : public wxEvtHandler {
public:
    static NetFaxTransferManager* GetInstance();
    ~NetFaxTransferManager() override;

    /// Starts uploading `localFile` for the fax `sessionId`; answers the
    /// session id, or empty text when nothing was started (no recipients,
    /// no such file, or a session id that would name a file outside the store).
    wxString SendFile(const wxString& sessionId, const wxString& localFile, const wxString& senderNum,
                      wxString sipIp, const wxRecipientBeanArray& recipients);

    /// Jobs not yet reported.
    size_t GetJobCount() const;

    /// Cancels every upload and waits until their threads have ended (at
    /// most `timeoutMs`) and joins them; true when none is left. The
    /// client's shut-down chain calls it while wx and the IM core still run,
    /// so no thread outlives them; the cancelled jobs report a failure.
    bool StopAndWait(int timeoutMs = 10000);
    /// Called by each upload thread as its very last step.
    void ThreadEnded();

    static std::atomic<NetFaxTransferManager*> m_Instance;
    static wxMutex m_mutex;

protected:
    /// A new job for the session, appended to the job list.
    UpLoadNetFaxTransfer* CreateUpLoadFileTransfer(const wxString& sessionId);
    void OnThreadExit(wxCommandEvent& event);

private:
    NetFaxTransferManager();
    /// Takes the job out of the list; null when it is not there.
    std::unique_ptr<UpLoadNetFaxTransfer> TakeJob(const UpLoadNetFaxTransfer* job);
    /// Joins the thread of `job` (null: every thread); each has passed ThreadEnded.
    void JoinThreads(const UpLoadNetFaxTransfer* job);

    mutable wxMutex m_jobsMutex;
    std::vector<std::unique_ptr<UpLoadNetFaxTransfer>> m_jobs;

    std::mutex m_runningMutex;
    std::condition_variable m_runningEnded;
    int m_running = 0;  // upload threads started and not yet ended
    // Upload threads not yet joined, by job (guarded by m_runningMutex).
    std::vector<std::pair<const UpLoadNetFaxTransfer*, std::unique_ptr<NetFaxUploadThread>>> m_threads;
};
