#include "OrgDownloadThread.h"

#include "OrgDownload.h"
#include "OrgUserDatabase.h"

wxThread::ExitCode OrgDownloadThread::Entry() {
    m_download->Download();
    return 0;
}

void OrgDownloadThread::OnExit() {
    OrgUserDatabase::GetInstance()->Close();
    m_download->OnThreadEnded();
}
