/*
 * Runs one upload job on its own thread, then queues the job's exit on the manager.
 */
#include "NetFaxUploadThread.h"

#include <pthread.h>

#include "FaxThreadExit.h"
#include "NetFaxTransferManager.h"
#include "UpLoadNetFaxTransfer.h"

NetFaxUploadThread::NetFaxUploadThread(NetFaxTransferManager* manager, UpLoadNetFaxTransfer* job)
    : wxThread(wxTHREAD_JOINABLE), m_manager(manager), m_job(job) {}

wxThread::ExitCode NetFaxUploadThread::Entry() {
    pthread_setname_np(pthread_self(), "fax-upload");  // found by name in a process's task list
    m_job->Upload();
    return 0;
}

void NetFaxUploadThread::OnExit() {
    m_job->SendFaxRequest();
    wxCommandEvent exit(jabEVT_JABBER_NETFAX_THREADEXIT);
    exit.SetClientData(m_job);
    // Queued before ThreadEnded: once the count reaches zero the manager may be destroyed, so
    // nothing may touch it afterwards.
    m_manager->AddPendingEvent(exit);
    m_manager->ThreadEnded();
}
