#pragma once
// Chat file transfers. Only the sending entry exists so far: until transfers
// are built it records each request, so callers can be driven and checked.
#include <utility>
#include <vector>

#include <wx/string.h>

/// GUI thread only.
class FileTransferManager {
public:
    static FileTransferManager* GetInstance();
    /// Offers the file at `path` to `jid`. False when it cannot be started.
    bool SendFile(const wxString& jid, const wxString& path);
    /// The requests so far (jid, path), oldest first.
    const std::vector<std::pair<wxString, wxString>>& RequestedSends() const { return m_requested; }

private:
    FileTransferManager() = default;
    std::vector<std::pair<wxString, wxString>> m_requested;
};
