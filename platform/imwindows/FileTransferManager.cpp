/*
 * One shared instance that notes accepted stream ids, finished-transfer texts and requested sends
 * in call order. No file is moved here, and SendFile reports success once the request is noted.
 */
#include "FileTransferManager.h"

#include "FileOffers.h"

FileTransferManager* FileTransferManager::GetInstance() {
    static FileTransferManager instance;
    return &instance;
}

void FileTransferManager::AcceptFile(const Dax_xml_StreamInitiation& offer) { m_accepted.push_back(offer.GetSid()); }

void FileTransferManager::OnFileComplete(const wxString& text) { m_completed.push_back(text); }

bool FileTransferManager::SendFile(const wxString& jid, const wxString& path) {
    m_requested.emplace_back(jid, path);
    return true;
}
