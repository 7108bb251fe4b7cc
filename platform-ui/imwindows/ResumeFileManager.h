#pragma once
// Partial downloads kept for resuming, by stream id (in the received-file records).
#include <wx/string.h>

/// A partial download that may be continued.
struct DaxResumeFile {
    wxString streamId;
    wxString partPath;  ///< "<file>.part"
    wxString filePath;  ///< the file it becomes
};

struct FileComeRecord;

/// The signed-in user's received-file record of `streamId`, if there is one.
bool FindOwnFileComeRecord(const wxString& streamId, FileComeRecord* record);

class ResumeFileManager {
public:
    static ResumeFileManager* GetInstance();
    /// The partial download of `streamId` that may be continued in `downloadFolder`:
    /// it exists and lies in that folder (canonical paths compared exactly).
    /// Its part path, or empty (a record of another folder is forgotten).
    wxString GetResumeFileByStreameId(const wxString& streamId, const wxString& downloadFolder, DaxResumeFile* file);
    /// Remembers the partial download of `file.streamId`.
    void SaveResumeFile(const DaxResumeFile& file);
    void DeleteResumeFile(const wxString& streamId);

private:
    ResumeFileManager() = default;
};
