#pragma once
// The worker thread of one upload job.
#include <wx/thread.h>

class NetFaxTransferManager;
class UpLoadNetFaxTransfer;

/// A joinable thread bound to one job: uploads, then (in OnExit) sends the
/// fax request when the upload worked and queues the job's exit on the
/// manager. The manager owns it and joins it. Named "fax-upload".
class NetFaxUploadThread : public wxThread {
public:
    NetFaxUploadThread(NetFaxTransferManager* manager, UpLoadNetFaxTransfer* job);

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    NetFaxTransferManager* m_manager;
    UpLoadNetFaxTransfer* m_job;  // owned by the manager's job list
};
