#include "NetFaxUploadThread.h"

#include "FaxThreadExit.h"
#include "NetFaxTransferManager.h"
#include "UpLoadNetFaxTransfer.h"

NetFaxUploadThread::NetFaxUploadThread(NetFaxTransferManager* manager, UpLoadNetFaxTransfer* job)
    : wxThread(wxTHREAD_DETACHED), m_manager(manager), m_job(job) {}

wxThread::ExitCode NetFaxUploadThread::Entry() {
    m_job->Upload();
    return 0;
}

void NetFaxUploadThread::OnExit() {
    m_job->SendFaxRequest();
    wxCommandEvent exit(jabEVT_JABBER_NETFAX_THREADEXIT);
    exit.SetClientData(m_job);
    m_manager->AddPendingEvent(exit);
    m_manager->ThreadEnded();
}
