#pragma once
// The file transfers of the client: files sent through the server's upload
// service (XEP-0363) and offered in a chat message, and received offers
// fetched into the download folder, resumable.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/longlong.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "StreamProxies.h"

class Dax_xml_StreamInitiation;
namespace chatkernel { struct BytestreamRequest; }
class IGauge;
struct FileComeRecord;

/// Sends files, receives accepted offers and reports progress through
/// GaugeManager. Public calls on the GUI thread; each transfer runs on a
/// worker of its own.
class FileTransferManager {
public:
    static FileTransferManager* GetInstance();
    ~FileTransferManager();

    /// What a transfer's worker shares with the GUI thread; it outlives a
    /// worker let go at quit.
    struct WorkerState {
        std::atomic<bool> cancel{false};
        std::atomic<bool> ended{false};
        std::atomic<bool> ok{false};  ///< a received stream arrived whole

        /// Worker: runs `reach` (a post to the GUI thread or its gauges)
        /// unless the shut-down has begun; false then.
        bool ReachGui(const std::function<void()>& reach);
        /// GUI thread, at shut-down: from its return on, the worker reaches
        /// nothing of the GUI (and is asked to stop).
        void CutOff();

    private:
        std::mutex m_gate;
        bool m_cutOff = false;
    };

    /// One running transfer.
    struct Transfer {
        wxString streamId;
        bool sending = false;
        wxString peer;        ///< the other user
        wxString name;        ///< the file's name (sending) or the offered name
        wxString path;        ///< the file sent, or the file being received
        wxLongLong size = 0;
        /// A file offered by stream initiation: never resumed, so an
        /// unfinished one leaves neither its part nor its reserved name.
        bool stream = false;
        /// An accepted stream offer waits for the sender's stream hosts until then.
        bool awaitingHosts = false;
        std::chrono::steady_clock::time_point hostsDeadline;
        std::shared_ptr<WorkerState> state = std::make_shared<WorkerState>();
        std::thread worker;
    };

    /// An offer of an uploaded file arrived: it is kept as a received-file
    /// record of the signed-in user. False when it is not: a stream offer,
    /// or a stream id whose record is another person's (never replaced).
    bool NoteOffer(const Dax_xml_StreamInitiation& offer);
    /// Whether an offer can be taken: its stream id is no other person's
    /// (record or transfer); for a file offered by stream initiation, its size
    /// against the size setting and the download folder's free space.
    /// False with the reason, for the user, when not. The offer bar asks
    /// before it answers; an offer of an uploaded file is always taken.
    bool CanReceive(const Dax_xml_StreamInitiation& offer, wxString* refusal) const;
    /// An offer the user accepted in a chat window: it is fetched into the download folder.
    void AcceptFile(const Dax_xml_StreamInitiation& offer);
    /// A transfer ended (the file-complete notice's text).
    void OnFileComplete(const wxString& text);
    /// Uploads the file at `path` and offers it to `jid`. False when it
    /// cannot be started (not signed in, not a regular file).
    bool SendFile(const wxString& jid, const wxString& path);

    /// Starts fetching the received file of `streamId` (its record) into the
    /// download folder, continuing a partial download there. `gauge` (may
    /// be null) is registered for its progress. False when it cannot start.
    bool PreDownLoad(const wxString& streamId, IGauge* gauge = nullptr);
    /// The running transfer of `streamId`, or null.
    Transfer* GetTransferFromSession(const wxString& streamId);
    /// Cancels a running transfer; its gauge gets Stop.
    void StopTrans(const wxString& streamId);
    /// Whether the finished download of `streamId` continued an earlier part (a ranged request).
    bool WasResumed(const wxString& streamId) const;
    /// The server's bytestream proxies, as far as discovered.
    const StreamProxies& GetStreamProxies() const { return m_proxies; }
    /// Cancels every transfer and waits a little for the workers (shut-down):
    /// one that does not end in time is let go.
    void StopAll();

    /// The upload slot the service granted for the slot request `requestId`
    /// (`putUrl` with its headers; the file is fetched from `getUrl`), or a
    /// refusal (empty urls).
    void OnSlot(const wxString& requestId, const wxString& putUrl,
                const std::vector<std::pair<wxString, wxString>>& headers, const wxString& getUrl);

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
    FileTransferManager();
    /// Runs `work` on the transfer's worker; the worker's end is noted in its state.
    static void StartWorker(Transfer& transfer, std::function<void()> work);
    /// Removes what a stream transfer reserved: its name and its part.
    static void RemoveReserved(const Transfer& transfer);
    void StartDownload(Transfer& transfer, const FileComeRecord& record, const wxString& partPath);
    void StartUpload(Transfer& transfer, const wxString& putUrl, std::vector<std::pair<std::string, std::string>> headers,
                     const wxString& getUrl);
    /// Runs on the GUI thread when a worker ended: joins it and forgets the transfer.
    void Finished(const wxString& streamId);
    /// A download ended: the file is in place, or the user is told why not (row and chat).
    void OnDownloadDone(const wxString& streamId, bool ok, const wxString& error);
    /// After a failed download: removes the empty file that held its name
    /// (nothing there passes for the file), and its part when not a byte
    /// came. True when the part went; one that holds bytes stays for a resume,
    /// which takes the name again (ReclaimDownloadFile).
    static bool ClearAfterFailure(const wxString& target);
    /// Whether `streamId` belongs to a record or transfer of someone other than `from`.
    bool IsOtherPersonsStream(const wxString& streamId, const wxString& from) const;
    static wxString OtherPersonsStreamReason();
    /// A stream-initiation offer the user accepted: a file is reserved and
    /// the transfer waits for the sender's stream hosts.
    void AcceptStreamOffer(const Dax_xml_StreamInitiation& offer);
    /// The sender's stream hosts for an accepted offer: a worker receives the file.
    void OnBytestream(chatkernel::BytestreamRequest& request);
    void OnStreamDone(const wxString& streamId, bool ok, const wxString& error);
    /// Ends the accepted stream offers whose sender sent no stream hosts in time.
    void OnHostsTimer(wxTimerEvent& event);
    /// Tells the user in the sender's chat window why a file did not come
    /// (files offered by stream initiation and uploaded files alike).
    void ReportStreamFailure(const wxString& peer, const wxString& name, const wxString& reason);
    void OnUploadDone(const wxString& streamId, bool ok, const wxString& getUrl, const wxString& error);

    std::map<wxString, std::unique_ptr<Transfer>> m_transfers;
    std::map<wxString, wxString> m_slotRequests;  // slot request id -> stream id
    std::map<wxString, bool> m_ranged;            // finished downloads: continued a part
    std::vector<wxString> m_accepted;
    std::vector<wxString> m_completed;
    std::vector<std::pair<wxString, wxString>> m_requested;
    wxEvtHandler m_streamEvents;  // receives the senders' stream hosts
    StreamProxies m_proxies;
    std::unique_ptr<wxTimer> m_hostsTimer;  // runs while an accepted offer waits for hosts
};
