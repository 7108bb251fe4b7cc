#pragma once
// The worker thread of the organisation download.
#include <wx/thread.h>

class OrgDownload;

/// A joinable thread that runs OrgDownload::Download; on exit it closes the
/// user database and tells the download it ended. The download owns it and
/// joins it, so none outlives the shut-down chain. Named "org-download".
class OrgDownloadThread : public wxThread {
public:
    explicit OrgDownloadThread(OrgDownload* download) : wxThread(wxTHREAD_JOINABLE), m_download(download) {}

protected:
    void OnExit() override;
    ExitCode Entry() override;

private:
    OrgDownload* m_download;
};
