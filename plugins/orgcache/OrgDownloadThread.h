#pragma once
// The worker thread of the organisation download.
#include <wx/thread.h>

class OrgDownload;

/// A detached thread that runs OrgDownload::Download and frees itself; on
/// exit it closes the user database and tells the download it ended.
class OrgDownloadThread : public wxThread {
public:
    explicit OrgDownloadThread(OrgDownload* download) : wxThread(wxTHREAD_DETACHED), m_download(download) {}

protected:
    void OnExit() override;
    ExitCode Entry() override;

private:
    OrgDownload* m_download;
};
