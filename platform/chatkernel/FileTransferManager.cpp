/*
 * Appends every send request, duplicates included, to one process-wide list without touching the
 * file.
 */
#include "FileTransferManager.h"

FileTransferManager* FileTransferManager::GetInstance()
{
    static FileTransferManager instance;
    return &instance;
}

bool FileTransferManager::SendFile(const wxString& jid, const wxString& path)
{
    m_requested.emplace_back(jid, path);
    return true;
}
