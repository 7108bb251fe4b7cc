/*
 * Uploads one document under a name built from the session id and the local file. A positive
 * result means success; 0 is set when curl cannot be initialised and -1 when the file is missing.
 * SendFaxRequest follows on the same thread and relies on that result.
 */
#include "UpLoadNetFaxTransfer.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include "DaxNetFaxManager.h"
#include "FaxFileNames.h"
#include "talDaxFileTransfer.h"

UpLoadNetFaxTransfer::UpLoadNetFaxTransfer(const wxString& sessionId) : m_sessionId(sessionId) {}
// Defined here, where the transfer class that the unique_ptr deletes is complete.
UpLoadNetFaxTransfer::~UpLoadNetFaxTransfer() = default;

void UpLoadNetFaxTransfer::Upload() {
    bool exists;
    {
        wxLogNull quiet;
        exists = wxFileExists(m_localFile);
    }
    if (!exists) {
        m_result = -1;
        return;
    }
    if (!talDaxFileTransfer::m_bInit && !talDaxFileTransfer::initCURLcode()) {
        m_result = 0;
        return;
    }
    if (!m_transfer) m_transfer = std::make_unique<talDaxFileTransfer>();
    m_transfer->SetTlsRequired(m_tlsRequired);
    m_transfer->SetExtraCaFile(std::string(m_extraCaFile.fn_str()));
    m_transfer->SetCancelFlag(&m_cancel);
    const wxString remoteName = netfax::RemoteFileName(m_sessionId, m_localFile);
    // Taken as a copy, so the settings stay the same for the whole call.
    const DaxNetFaxManager::FtpSettings ftp = DaxNetFaxManager::GetInstance()->CopyFtpSettings();
    // The path in the file system's encoding; the address and login as UTF-8 (what FTP servers take).
    m_result = m_transfer->upload(m_localFile.fn_str(), ftp.url.utf8_str(), remoteName.utf8_str(),
                                  ftp.user.utf8_str(), ftp.password.utf8_str(), nullptr, 0);
    if (m_result > 0) m_remoteName = remoteName;
}

void UpLoadNetFaxTransfer::SendFaxRequest() const {
    // A cancel that comes after a finished upload still stops the request here.
    if (m_result <= 0 || m_cancel) return;
    DaxNetFaxManager::GetInstance()->SendNetFax(m_sessionId, netfax::BareFileName(m_localFile), m_remoteName,
                                                m_senderNum, m_sipIp, m_recipients);
}
