#pragma once
// The file transfers of the client. Stand-in until the transfer window
// exists: it records what it is asked to do.
#include <vector>

#include <wx/string.h>

class Dax_xml_StreamInitiation;

/// Receives accepted offers and finished transfers.
class FileTransferManager {
public:
    static FileTransferManager* GetInstance();
    /// An offer the user accepted: its stream is to be received.
    void AcceptFile(const Dax_xml_StreamInitiation& offer);
    /// A transfer ended (the file-complete notice's text).
    void OnFileComplete(const wxString& text);

    /// What was asked so far: stream ids of accepted offers, texts of finished transfers.
    const std::vector<wxString>& GetAcceptedStreams() const { return m_accepted; }
    const std::vector<wxString>& GetCompleted() const { return m_completed; }
    void ClearRequests() {
        m_accepted.clear();
        m_completed.clear();
    }

private:
    FileTransferManager() = default;
    std::vector<wxString> m_accepted;
    std::vector<wxString> m_completed;
};
