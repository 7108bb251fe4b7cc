#include "OrgDownloadThread.h"

#include <pthread.h>

#include "OrgDownload.h"
#include "OrgUserDatabase.h"

wxThread::ExitCode OrgDownloadThread::Entry() {
    pthread_setname_np(pthread_self(), "org-download");  // found by name in a process's task list
    m_download->Download();
    return 0;
}

void OrgDownloadThread::OnExit() {
    OrgUserDatabase::GetInstance()->Close();
    m_download->OnThreadEnded();
}
