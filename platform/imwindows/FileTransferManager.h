#pragma once
// The file transfers of the client. Stand-in until the transfer window
// exists: it records what it is asked to do, so callers can be driven and checked.
#include <utility>
#include <vector>

#include <wx/string.h>

class Dax_xml_StreamInitiation;

/// Sends files, receives accepted offers and finished transfers. GUI thread only.
class FileTransferManager {
public:
    static FileTransferManager* GetInstance();
    /// An offer the user accepted: its stream is to be received.
    void AcceptFile(const Dax_xml_StreamInitiation& offer);
    /// A transfer ended (the file-complete notice's text).
    void OnFileComplete(const wxString& text);
    /// Offers the file at `path` to `jid`. False when it cannot be started.
    bool SendFile(const wxString& jid, const wxString& path);

    /// What was asked so far: stream ids of accepted offers, texts of finished transfers.
    const std::vector<wxString>& GetAcceptedStreams() const { return m_accepted; }
    const std::vector<wxString>& GetCompleted() const { return m_completed; }
    /// The sends asked for so far (jid, path), oldest first.
    const std::vector<std::pair<wxString, wxString>>& RequestedSends() const { return m_requested; }
    void ClearRequests() {
        m_accepted.clear();
        m_completed.clear();
        m_requested.clear();
    }

private:
    FileTransferManager() = default;
    std::vector<wxString> m_accepted;
    std::vector<wxString> m_completed;
    std::vector<std::pair<wxString, wxString>> m_requested;
};
