/*
 * Remembers partial downloads in the partPath field of the user's received-file records, with no
 * storage of its own. Every operation first finds the record by stream id; saving and deleting
 * then change that one field and store the record again. Without a record, nothing is saved.
 */
#include "ResumeFileManager.h"

#include <wx/filename.h>

#include "ChatHelpers.h"
#include "DaxFileComeSearchCondition.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DownloadNames.h"

bool FindOwnFileComeRecord(const wxString& streamId, FileComeRecord* record) {
    DaxFileComeSearchCondition condition;
    condition.SearchRecordByStreamId(GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()), streamId);
    const auto records = DaxRecordManager::GetInstance()->SearchFileCome(condition);
    if (records.empty()) return false;
    *record = records.front();
    return true;
}

ResumeFileManager* ResumeFileManager::GetInstance() {
    static ResumeFileManager instance;
    return &instance;
}

wxString ResumeFileManager::GetResumeFileByStreameId(const wxString& streamId, const wxString& downloadFolder,
                                                     DaxResumeFile* file) {
    FileComeRecord record;
    if (!FindOwnFileComeRecord(streamId, &record) || record.partPath.empty()) return wxString();
    const wxString partFolder = chatkernel::CanonicalPath(wxFileName(record.partPath).GetPath());
    const wxString folder = chatkernel::CanonicalPath(downloadFolder);
    // An empty folder is refused on its own, as it would otherwise equal a part folder that also
    // came out empty. Any failure here drops the remembered path, so the next attempt starts
    // afresh.
    if (!wxFileName::FileExists(record.partPath) || folder.empty() || partFolder != folder) {
        DeleteResumeFile(streamId);
        return wxString();
    }
    file->streamId = streamId;
    file->partPath = record.partPath;
    // Cuts the last extension only: "song.mp3.part" becomes "song.mp3".
    file->filePath = record.partPath.BeforeLast('.');
    return record.partPath;
}

void ResumeFileManager::SaveResumeFile(const DaxResumeFile& file) {
    FileComeRecord record;
    if (!FindOwnFileComeRecord(file.streamId, &record)) return;
    record.partPath = file.partPath;
    DaxRecordManager::GetInstance()->SaveRecordA(0, record);
}

void ResumeFileManager::DeleteResumeFile(const wxString& streamId) {
    FileComeRecord record;
    if (!FindOwnFileComeRecord(streamId, &record) || record.partPath.empty()) return;
    // Only the path is cleared; the record of the received file stays.
    record.partPath.clear();
    DaxRecordManager::GetInstance()->SaveRecordA(0, record);
}
