#include "FileTransferManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxChatRoom.h"
#include "DaxFileComeSearchCondition.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DefaultInterceptorContext.h"
#include "DownloadNames.h"
#include "FileOffers.h"
#include "GaugeManager.h"
#include "HttpFileTransfer.h"
#include "IGauge.h"
#include "IQProviderManager.h"
#include "MessageManager.h"
#include "InterceptorHelper.h"
#include "MessageConfig.h"
#include "ResumeFileManager.h"
#include "wxXml2.h"

namespace {
const char* const kUploadNs = "urn:xmpp:http:upload:0";
const char* const kContentType = "application/octet-stream";
// How often the accepted stream offers are checked for a sender that sends no stream hosts.
const int kHostsCheckMs = 500;
// How long the shut-down waits for the workers; every wait of theirs asks
// the stop flag several times a second (name lookups included), but a slow
// disk may not.
const int kQuitWaitMs = 2000;

wxString OwnBareJid() { return GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()); }

/// Received files come only from the upload service (plain http only on loopback).
bool IsAllowedDownload(const wxString& url) {
    const std::string address = url.utf8_string();
    return talvix::httpfile::IsAllowedScheme(address) &&
           talvix::httpfile::OriginOf(address) == talvix::httpfile::OriginOf(GetFileShareOrigin().utf8_string());
}

/// Observers of the "DaxTransferFileCtrl" hook learn how each transfer
/// ended ("SendFile" or "RecvFile"); they only watch.
void RaiseTransferEnd(const char* action, bool ok, const wxString& file, const wxString& peer) {
    auto* context = new DefaultInterceptorContext;
    context->SetAction(action);
    context->SetIParam(ok ? 1 : 0);
    context->SetStrParam(file);
    wxArrayString parties;
    parties.Add(GetJidWithoutResource(peer));
    context->SetArrParam(parties);
    InterceptorHelper::execute("DaxTransferFileCtrl", context);
}

/// Tells the user's chat window with `peer` how a file the user sent there fares.
void TellSender(const wxString& peer, const wxString& text) {
    if (DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom(GetJidWithoutResource(peer)))
        room->AppendOwnNotice(text);
}

void TellNotSent(const wxString& peer, const wxString& name, const wxString& reason) {
    TellSender(peer, wxString::Format(_("The file \"%s\" was not sent: %s."), name, reason));
}

using WorkerState = FileTransferManager::WorkerState;

/// Worker: posts `call` to the GUI thread unless the shut-down has begun.
void CallOnGuiThread(WorkerState& state, std::function<void()> call) {
    state.ReachGui([&call] {
        if (wxAppConsole* app = wxAppConsole::GetInstance()) app->CallAfter(std::move(call));
    });
}

/// The CAs the file service is trusted by: those the connection to the same server trusts.
talvix::httpfile::Trust ServerTrust() { return {GetConfig_CAFile().utf8_string()}; }

/// Progress for the gauges: one report per whole percent, and whether to go on.
talvix::httpfile::Progress GaugeProgress(const wxString& streamId, std::shared_ptr<WorkerState> state) {
    auto last = std::make_shared<int>(-1);
    return [id = streamId.Clone(), state = std::move(state), last](int64_t done, int64_t total) {
        const int percent = chatkernel::DownloadPercent(done, total);
        bool reached = true;
        if (percent != *last) {
            *last = percent;
            reached = state->ReachGui([&] { GaugeManager::GetInstance()->PostValue(id, done); });
        }
        return reached && !state->cancel.load();
    };
}
}  // namespace

bool FileTransferManager::WorkerState::ReachGui(const std::function<void()>& reach) {
    // Held while reaching: once CutOff has taken the gate, no reach is under way.
    std::lock_guard<std::mutex> lock(m_gate);
    if (m_cutOff) return false;
    reach();
    return true;
}

void FileTransferManager::WorkerState::CutOff() {
    cancel = true;
    std::lock_guard<std::mutex> lock(m_gate);
    m_cutOff = true;
}

FileTransferManager* FileTransferManager::GetInstance() {
    static FileTransferManager instance;
    return &instance;
}

FileTransferManager::FileTransferManager() {
    m_streamEvents.Bind(jabEVT_JABBER_BYTESTREAM_COME, [this](JabberEvent& e) {
        if (auto* request = static_cast<chatkernel::BytestreamRequest*>(e.GetData())) OnBytestream(*request);
    });
    m_streamEvents.Bind(wxEVT_TIMER, &FileTransferManager::OnHostsTimer, this);
    IQProviderManager::GetInstance()->RegisterProvider(kUploadNs, "IQFileShareProvider");
}

FileTransferManager::~FileTransferManager() { StopAll(); }

void FileTransferManager::StopAll() {
    m_hostsTimer.reset();
    // Workers still running, or let go below, reach nothing of the GUI from here on.
    for (auto& entry : m_transfers) entry.second->state->CutOff();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuitWaitMs);
    for (auto& entry : m_transfers) {
        Transfer& transfer = *entry.second;
        if (!transfer.worker.joinable()) continue;
        while (!transfer.state->ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (transfer.state->ended) {
            transfer.worker.join();
        } else {
            // Its state is shared: the worker may go on alone without harm.
            chatkernel::LogWarning("transfer of stream " + entry.first + " did not end in time at shut-down");
            transfer.worker.detach();
        }
    }
    // The completion of a stream no longer runs: what did not arrive whole goes.
    for (auto& entry : m_transfers) {
        const Transfer& transfer = *entry.second;
        if (!transfer.stream) continue;
        // A stream that arrived whole just before is kept.
        if (transfer.state->ended && transfer.state->ok &&
            rename((transfer.path + ".part").utf8_str(), transfer.path.utf8_str()) == 0)
            continue;
        RemoveReserved(transfer);
    }
    m_transfers.clear();
    m_slotRequests.clear();
}

void FileTransferManager::StartWorker(Transfer& transfer, std::function<void()> work) {
    transfer.worker = std::thread([work = std::move(work), state = transfer.state] {
        work();
        state->ended = true;
    });
}

void FileTransferManager::RemoveReserved(const Transfer& transfer) {
    std::remove((transfer.path + ".part").utf8_str());
    std::remove(transfer.path.utf8_str());
}

bool FileTransferManager::NoteOffer(const Dax_xml_StreamInitiation& offer) {
    if (offer.GetUrl().empty() || OwnBareJid().empty()) return false;
    FileComeRecord existing;
    // A stream id keeps the record of whoever offered under it first: another
    // person's offer under it is refused, never put in its place.
    if (FindOwnFileComeRecord(offer.GetSid(), &existing))
        return existing.sender == GetJidWithoutResource(offer.GetFrom());
    FileComeRecord record;
    record.owner = OwnBareJid();
    record.stream = offer.GetSid();
    record.sender = GetJidWithoutResource(offer.GetFrom());
    record.name = offer.GetFileName();
    record.url = offer.GetUrl();
    record.size = offer.GetFileSize().GetValue();
    record.time = static_cast<int64_t>(std::time(nullptr));
    return DaxRecordManager::GetInstance()->SaveRecordA(0, record);
}

bool FileTransferManager::IsOtherPersonsStream(const wxString& streamId, const wxString& from) const {
    const wxString sender = GetJidWithoutResource(from);
    FileComeRecord record;
    if (FindOwnFileComeRecord(streamId, &record) && record.sender != sender) return true;
    const auto it = m_transfers.find(streamId);
    return it != m_transfers.end() && (it->second->sending || GetJidWithoutResource(it->second->peer) != sender);
}

void FileTransferManager::AcceptFile(const Dax_xml_StreamInitiation& offer) {
    m_accepted.push_back(offer.GetSid());
    if (offer.GetUrl().empty()) {
        AcceptStreamOffer(offer);
        return;
    }
    // The gauge of this stream id may be another person's: only the chat is told.
    // Asked again: the offer bar checked before it answered, but space may have gone since.
    wxString refusal;
    if (!CanReceive(offer, &refusal) || !NoteOffer(offer)) {
        const wxString reason = refusal.empty() ? _("it could not be recorded") : refusal;
        chatkernel::LogWarning("file " + offer.GetFileName() + " from " + offer.GetFrom() + " not received: " + reason);
        ReportStreamFailure(offer.GetFrom(), offer.GetFileName(), reason);
        return;
    }
    PreDownLoad(offer.GetSid(), nullptr);
}

wxString FileTransferManager::OtherPersonsStreamReason() {
    return _("another person's offer to you already uses its stream id");
}

void FileTransferManager::OnFileComplete(const wxString& text) { m_completed.push_back(text); }

FileTransferManager::Transfer* FileTransferManager::GetTransferFromSession(const wxString& streamId) {
    const auto it = m_transfers.find(streamId);
    return it == m_transfers.end() ? nullptr : it->second.get();
}

bool FileTransferManager::PreDownLoad(const wxString& streamId, IGauge* gauge) {
    if (gauge) GaugeManager::GetInstance()->Register(streamId, gauge);
    if (GetTransferFromSession(streamId)) return false;
    gauge = GaugeManager::GetInstance()->Find(streamId);
    FileComeRecord record;
    if (!FindOwnFileComeRecord(streamId, &record)) {
        chatkernel::LogWarning("download of stream " + streamId + ": no such received file");
        if (gauge) gauge->Fail(_("no such received file"));
        return false;
    }
    if (!IsAllowedDownload(record.url) || record.size < -1) {  // -1: a link that told no size
        chatkernel::LogWarning("download of stream " + streamId + " refused: " + record.url +
                               " is not on the upload service " + GetFileShareOrigin());
        const wxString reason = _("it is not on the server's file service");
        if (gauge) gauge->Fail(reason);
        ReportStreamFailure(record.sender, record.name, reason);
        return false;
    }
    const wxString folder = GetDownFilePath();
    if (!wxFileName::DirExists(folder)) wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    DaxResumeFile resume;
    wxString part = ResumeFileManager::GetInstance()->GetResumeFileByStreameId(streamId, folder, &resume);
    wxString target = resume.filePath;
    wxString reason;
    if (!part.empty())
        // The empty file that held the name went when the download failed.
        target = chatkernel::ReclaimDownloadFile(folder, record.name, resume.filePath, part, &reason);
    else
        target = chatkernel::ReserveDownloadFile(folder, record.name, &reason);
    if (target.empty()) {
        chatkernel::LogWarning("download of stream " + streamId + ": " + reason);
        if (gauge) gauge->Fail(reason);
        ReportStreamFailure(record.sender, record.name, reason);
        return false;
    }
    if (part.empty() || target != resume.filePath) {
        part = target + ".part";
        ResumeFileManager::GetInstance()->SaveResumeFile({streamId, part, target});
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->streamId = streamId;
    transfer->peer = record.sender;
    transfer->name = record.name;
    transfer->path = target;
    transfer->size = record.size;
    Transfer& running = *transfer;
    m_transfers[streamId] = std::move(transfer);
    GaugeManager::GetInstance()->PostRange(streamId, record.size);
    GaugeManager::GetInstance()->PostSavePath(streamId, target);
    StartDownload(running, record, part);
    return true;
}

void FileTransferManager::StartDownload(Transfer& transfer, const FileComeRecord& record, const wxString& partPath) {
    const wxString id = transfer.streamId.Clone();
    StartWorker(transfer, [id, url = record.url.utf8_string(), part = partPath.utf8_string(), size = record.size,
                           folder = wxFileName(partPath).GetPath(), state = transfer.state,
                           progress = GaugeProgress(id, transfer.state), trust = ServerTrust()] {
        const auto result = talvix::httpfile::GetFile(url, part, size, progress, trust);
        CallOnGuiThread(*state, [id, result, folder] {
            GetInstance()->m_ranged[id] = result.ranged;
            // Said as a stream offer's refusal is, with the folder named.
            const wxString error = result.noRoom ? wxString::Format(_("there is not enough free space in %s"), folder)
                                                 : wxString::FromUTF8(result.error);
            GetInstance()->OnDownloadDone(id, result.ok, error);
        });
    });
}

void FileTransferManager::OnDownloadDone(const wxString& streamId, bool ok, const wxString& error) {
    Transfer* transfer = GetTransferFromSession(streamId);
    if (!transfer) return;
    const bool cancelled = transfer->state->cancel;
    const wxString target = transfer->path, peer = transfer->peer, name = transfer->name;
    const wxString part = target + ".part";
    Finished(streamId);
    IGauge* gauge = GaugeManager::GetInstance()->Find(streamId);
    if (ok && !cancelled && rename(part.utf8_str(), target.utf8_str()) == 0) {
        FileComeRecord record;
        if (FindOwnFileComeRecord(streamId, &record)) {
            record.downloaded = true;
            record.path = target;
            record.partPath.clear();
            DaxRecordManager::GetInstance()->SaveRecordA(0, record);
        }
        if (gauge) gauge->Succeed(target);
        RaiseTransferEnd("RecvFile", true, target, peer);
        wxString text = target;
        JabberEvent complete(jabEVT_JABBER_FILE_TRANSFER_COMPLETE, 0, nullptr, &text);
        DaxJabberEventCenter::GetInstance()->SendEvent(complete, 0);
        return;
    }
    // A partial file that holds bytes stays for a later resume.
    RaiseTransferEnd("RecvFile", false, target, peer);
    if (cancelled) {
        if (gauge) gauge->Stop(0);
        return;
    }
    const wxString reason = error.empty() ? _("the transfer failed") : error;
    chatkernel::LogWarning("download of stream " + streamId + " failed: " + reason);
    if (ClearAfterFailure(target)) ResumeFileManager::GetInstance()->DeleteResumeFile(streamId);
    if (gauge) gauge->Fail(reason);
    ReportStreamFailure(peer, name, reason);
}

bool FileTransferManager::ClearAfterFailure(const wxString& target) {
    struct stat st{};
    // The empty file that held the name would pass for the file; a filled one is never touched.
    if (lstat(target.utf8_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) std::remove(target.utf8_str());
    const wxString part = target + ".part";
    if (lstat(part.utf8_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0)) return false;
    std::remove(part.utf8_str());
    return true;
}

bool FileTransferManager::WasResumed(const wxString& streamId) const {
    const auto it = m_ranged.find(streamId);
    return it != m_ranged.end() && it->second;
}

void FileTransferManager::StopTrans(const wxString& streamId) {
    if (Transfer* transfer = GetTransferFromSession(streamId)) transfer->state->cancel = true;
    for (auto it = m_slotRequests.begin(); it != m_slotRequests.end();)
        it = it->second == streamId ? m_slotRequests.erase(it) : std::next(it);
    // A send still waiting for its slot, or an accepted offer still waiting
    // for its stream, has no worker to end it.
    if (Transfer* transfer = GetTransferFromSession(streamId); transfer && !transfer->worker.joinable()) {
        if (transfer->awaitingHosts) RemoveReserved(*transfer);  // only the name and its part were reserved
        RaiseTransferEnd(transfer->sending ? "SendFile" : "RecvFile", false, transfer->path, transfer->peer);
        if (transfer->sending)
            TellSender(transfer->peer, wxString::Format(_("You stopped sending the file \"%s\"."), transfer->name));
        Finished(streamId);
        GaugeManager::GetInstance()->PostStop(streamId, 0);
    }
}

void FileTransferManager::Finished(const wxString& streamId) {
    const auto it = m_transfers.find(streamId);
    if (it == m_transfers.end()) return;
    if (it->second->worker.joinable()) it->second->worker.join();
    m_transfers.erase(it);
}

bool FileTransferManager::SendFile(const wxString& jid, const wxString& path) {
    m_requested.emplace_back(jid, path);
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    struct stat st{};
    const wxString real = chatkernel::CanonicalPath(path);
    if (!job->IsConnected() || jid.empty() || real.empty() || stat(real.utf8_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        chatkernel::LogWarning("file " + path + " not sent to " + jid + ": not signed in or not a regular file");
        TellNotSent(jid, wxFileName(path).GetFullName(),
                    job->IsConnected() ? _("it is no readable file") : _("you are not signed in"));
        return false;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->streamId = chatkernel::MakeRandomToken();
    transfer->sending = true;
    transfer->peer = jid;
    transfer->path = real;
    transfer->name = wxFileName(real).GetFullName();
    transfer->size = static_cast<wxLongLong_t>(st.st_size);
    const wxString requestId = "slot-" + transfer->streamId;
    const wxString xml = "<iq type=\"get\" id=\"" + wxXml2Escape(requestId) + "\" to=\"" +
                         wxXml2Escape(GetFileShareService()) + "\"><request xmlns=\"" + kUploadNs + "\" filename=\"" +
                         wxXml2Escape(transfer->name) + "\" size=\"" + transfer->size.ToString() +
                         "\" content-type=\"" + kContentType + "\"/></iq>";
    m_slotRequests[requestId] = transfer->streamId;
    const wxString streamId = transfer->streamId;
    m_transfers[streamId] = std::move(transfer);
    const wxString name = m_transfers[streamId]->name;
    const wxString size = wxFileName::GetHumanReadableSize(wxULongLong(st.st_size));
    if (!job->StringSend(xml)) {
        m_slotRequests.erase(requestId);
        m_transfers.erase(streamId);
        TellNotSent(jid, name, _("the connection was lost"));
        return false;
    }
    TellSender(jid, wxString::Format(_("Sending the file \"%s\" (%s)."), name, size));
    return true;
}

void FileTransferManager::OnSlot(const wxString& requestId, const wxString& putUrl,
                                 const std::vector<std::pair<wxString, wxString>>& headers, const wxString& getUrl) {
    const auto it = m_slotRequests.find(requestId);
    if (it == m_slotRequests.end()) return;
    const wxString streamId = it->second;
    m_slotRequests.erase(it);
    Transfer* transfer = GetTransferFromSession(streamId);
    if (!transfer) return;
    // The slot's addresses come from the server: plain http only on loopback.
    if (putUrl.empty() || getUrl.empty() || !talvix::httpfile::IsAllowedScheme(putUrl.utf8_string()) ||
        !talvix::httpfile::IsAllowedScheme(getUrl.utf8_string())) {
        chatkernel::LogWarning("file " + transfer->path + " not sent: the upload service gave no usable slot");
        RaiseTransferEnd("SendFile", false, transfer->path, transfer->peer);
        TellNotSent(transfer->peer, transfer->name, _("the server's file service refused it"));
        Finished(streamId);
        GaugeManager::GetInstance()->PostFail(streamId, _("the server's file service refused it"));
        return;
    }
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& h : headers) {
        // Only the headers the upload protocol allows, without line breaks.
        const wxString name = h.first.Lower();
        if ((name == "authorization" || name == "cookie" || name == "expires") &&
            h.second.find_first_of("\r\n") == wxString::npos && h.first.find_first_of("\r\n:") == wxString::npos)
            kept.emplace_back(h.first.utf8_string(), h.second.utf8_string());
    }
    StartUpload(*transfer, putUrl, std::move(kept), getUrl);
}

void FileTransferManager::StartUpload(Transfer& transfer, const wxString& putUrl,
                                      std::vector<std::pair<std::string, std::string>> headers, const wxString& getUrl) {
    const wxString id = transfer.streamId.Clone();
    GaugeManager::GetInstance()->PostRange(id, transfer.size.GetValue());
    StartWorker(transfer, [id, url = putUrl.utf8_string(), headers = std::move(headers),
                           path = transfer.path.utf8_string(), get = getUrl.Clone(), state = transfer.state,
                           progress = GaugeProgress(id, transfer.state), trust = ServerTrust()] {
        const auto result = talvix::httpfile::PutFile(url, headers, path, kContentType, progress, trust);
        CallOnGuiThread(*state, [id, get, result] {
            GetInstance()->OnUploadDone(id, result.ok, get, wxString::FromUTF8(result.error));
        });
    });
}

void FileTransferManager::OnUploadDone(const wxString& streamId, bool ok, const wxString& getUrl, const wxString& error) {
    Transfer* transfer = GetTransferFromSession(streamId);
    if (!transfer) return;
    const bool cancelled = transfer->state->cancel;
    const wxString peer = transfer->peer, name = transfer->name, path = transfer->path;
    const wxLongLong size = transfer->size;
    Finished(streamId);
    IGauge* gauge = GaugeManager::GetInstance()->Find(streamId);
    if (!ok || cancelled) {
        if (!cancelled) chatkernel::LogWarning("file " + path + " not sent to " + peer + ": " + error);
        RaiseTransferEnd("SendFile", false, path, peer);
        if (cancelled)
            TellSender(peer, wxString::Format(_("You stopped sending the file \"%s\"."), name));
        else
            TellNotSent(peer, name, error.empty() ? _("the upload failed") : error);
        if (gauge) cancelled ? gauge->Stop(0) : gauge->Fail(error);
        return;
    }
    const bool offered =
        DaxJabberJob::GetInstance()->StringSend(chatkernel::MakeFileOfferMessage(peer, streamId, name, size, getUrl));
    RaiseTransferEnd("SendFile", offered, path, peer);
    // A link offer has no answer: the receiver's acceptance and fetch are
    // never told back, so the user learns what is known, that it was offered.
    if (offered)
        TellSender(peer, wxString::Format(_("The file \"%s\" was offered: it waits on the server until it is fetched."),
                                          name));
    else
        TellNotSent(peer, name, _("the connection was lost"));
    if (gauge) gauge->Succeed(path);
}

// Files offered by stream initiation (XEP-0095/0096) come over a SOCKS5
// bytestream (XEP-0065) the sender opens after the acceptance.

bool FileTransferManager::CanReceive(const Dax_xml_StreamInitiation& offer, wxString* refusal) const {
    if (IsOtherPersonsStream(offer.GetSid(), offer.GetFrom())) {
        *refusal = OtherPersonsStreamReason();
        return false;
    }
    // A link's size, when it tells one, is the upload service's to bound; one
    // of unknown size is stopped at the free space as it comes (GetFile).
    const bool link = !offer.GetUrl().empty();
    const int64_t size = offer.GetFileSize().GetValue();
    const int64_t allowed = link ? std::numeric_limits<int64_t>::max() : GetStreamFileMaxBytes();
    const wxString folder = GetDownFilePath();
    if (!wxFileName::DirExists(folder)) wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    wxLongLong free = 0;
    if (size > allowed)
        *refusal = wxString::Format(_("it is larger than the %s allowed"),
                                    wxFileName::GetHumanReadableSize(wxULongLong(allowed)));
    else if (wxGetDiskSpace(folder, nullptr, &free) && size > free.GetValue())
        *refusal = wxString::Format(_("there is not enough free space in %s"), folder);
    else
        return true;
    return false;
}

void FileTransferManager::AcceptStreamOffer(const Dax_xml_StreamInitiation& offer) {
    const wxString sid = offer.GetSid();
    if (OwnBareJid().empty()) return;
    // Neither the record nor the transfer of another person's offer is taken over.
    if (IsOtherPersonsStream(sid, offer.GetFrom())) {
        chatkernel::LogWarning("file " + offer.GetFileName() + " from " + offer.GetFrom() +
                               " not received: its stream id is another person's");
        ReportStreamFailure(offer.GetFrom(), offer.GetFileName(), OtherPersonsStreamReason());
        return;
    }
    if (GetTransferFromSession(sid)) return;
    // The event centre is made anew per session: registering again is harmless.
    DaxJabberEventCenter::GetInstance()->Register(&m_streamEvents, jabEVT_JABBER_BYTESTREAM_COME, "FileTransferManager",
                                                  "jabEVT_JABBER_BYTESTREAM_COME");
    // Known by the time the sender's hosts come, which may name the server's proxy.
    m_proxies.Discover();
    const int64_t size = offer.GetFileSize().GetValue();
    const wxString folder = GetDownFilePath();
    // Asked again: the offer bar checked before it answered, but space may have gone since.
    wxString refusal;
    const wxString target =
        CanReceive(offer, &refusal) ? chatkernel::ReserveDownloadFile(folder, offer.GetFileName(), &refusal) : wxString();
    if (!refusal.empty()) {
        chatkernel::LogWarning("file " + offer.GetFileName() + " from " + offer.GetFrom() + " not received: " + refusal);
        GaugeManager::GetInstance()->PostFail(sid, refusal);
        ReportStreamFailure(offer.GetFrom(), offer.GetFileName(), refusal);
        return;
    }
    FileComeRecord record;
    record.owner = OwnBareJid();
    record.stream = sid;
    record.sender = GetJidWithoutResource(offer.GetFrom());
    record.name = offer.GetFileName();
    record.size = size;
    record.time = static_cast<int64_t>(std::time(nullptr));
    DaxRecordManager::GetInstance()->SaveRecordA(0, record);
    auto transfer = std::make_unique<Transfer>();
    transfer->streamId = sid;
    transfer->peer = offer.GetFrom();  // the full JID: the stream must come from it
    transfer->name = offer.GetFileName();
    transfer->path = target;
    transfer->size = size;
    transfer->stream = true;
    transfer->awaitingHosts = true;
    transfer->hostsDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(GetStreamFileStallSeconds());
    m_transfers[sid] = std::move(transfer);
    GaugeManager::GetInstance()->PostRange(sid, size);
    GaugeManager::GetInstance()->PostSavePath(sid, target);
    if (!m_hostsTimer) m_hostsTimer = std::make_unique<wxTimer>(&m_streamEvents);
    if (!m_hostsTimer->IsRunning()) m_hostsTimer->Start(kHostsCheckMs);
}

void FileTransferManager::OnHostsTimer(wxTimerEvent&) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<wxString> late;
    bool waiting = false;
    for (const auto& entry : m_transfers) {
        if (!entry.second->awaitingHosts) continue;
        if (now >= entry.second->hostsDeadline)
            late.push_back(entry.first);
        else
            waiting = true;
    }
    if (!waiting && m_hostsTimer) m_hostsTimer->Stop();
    for (const wxString& sid : late) {
        Transfer* transfer = GetTransferFromSession(sid);
        if (!transfer) continue;
        const wxString peer = transfer->peer, name = transfer->name;
        RemoveReserved(*transfer);  // only the name and its part were reserved: nothing of the file came
        RaiseTransferEnd("RecvFile", false, transfer->path, peer);
        Finished(sid);
        const wxString reason = _("the sender did not open the stream");
        chatkernel::LogWarning("file " + name + " from " + peer + " not received: " + reason);
        GaugeManager::GetInstance()->PostFail(sid, reason);
        ReportStreamFailure(peer, name, reason);
    }
}

void FileTransferManager::ReportStreamFailure(const wxString& peer, const wxString& name, const wxString& reason) {
    MessageManager* rooms = MessageManager::GetInstance();
    const wxString sender = GetJidWithoutResource(peer);
    DaxChatRoom* room = rooms->FindSingleRoom(sender);
    if (!room) room = rooms->CreateSingleUserChatRoom(sender);
    if (room) room->AppendMessage(wxEmptyString, wxString::Format(_("The file \"%s\" was not received: %s."), name, reason));
}

void FileTransferManager::OnBytestream(chatkernel::BytestreamRequest& request) {
    Transfer* transfer = GetTransferFromSession(request.sid);
    if (!transfer || !transfer->awaitingHosts || transfer->peer != request.from) return;
    request.taken = true;
    transfer->awaitingHosts = false;
    talvix::socks5::ReceiveRequest receive;
    receive.sid = request.sid.utf8_string();
    receive.initiator = request.from.utf8_string();
    receive.target = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();
    receive.hosts = request.hosts;
    // The sender's own hosts first: a proxy relays every byte through the server.
    const std::string sender = request.from.utf8_string();
    std::stable_partition(receive.hosts.begin(), receive.hosts.end(),
                          [&sender](const talvix::socks5::StreamHost& host) { return host.jid == sender; });
    // The server's own proxy is reached where the server says, whatever address the sender saw.
    for (talvix::socks5::StreamHost& host : receive.hosts) {
        talvix::socks5::StreamHost known;
        if (host.jid != sender && m_proxies.Find(host.jid, &known)) {
            host = known;
            host.fromServer = true;
        }
    }
    receive.signedInServer = DaxJabberJob::GetInstance()->GetServerAddress().utf8_string();
    receive.partPath = (transfer->path + ".part").utf8_string();
    receive.expectedSize = transfer->size.GetValue();
    receive.stallMs = GetStreamFileStallSeconds() * 1000;
    const wxString id = transfer->streamId.Clone();
    StartWorker(*transfer, [id, receive = std::move(receive), answer = request, state = transfer->state,
                             progress = GaugeProgress(id, transfer->state)] {
        const auto connected = [&answer, &state](const talvix::socks5::StreamHost& host) {
            CallOnGuiThread(*state, [answer, used = wxString::FromUTF8(host.jid)] {
                chatkernel::AnswerStreamHostUsed(answer, used);
            });
            return !state->cancel.load();
        };
        const auto result = talvix::socks5::Receive(receive, connected, progress);
        state->ok = result.ok;
        CallOnGuiThread(*state, [id, answer, result] {
            // The sender waits for an answer while no host took the stream.
            if (result.usedHost.empty())
                chatkernel::RefuseBytestream(answer.from, answer.iqId, "item-not-found",
                                             result.error == talvix::socks5::kOnlyInternalHosts
                                                 ? wxString::FromUTF8(result.error)
                                                 : wxString());
            GetInstance()->OnStreamDone(id, result.ok, wxString::FromUTF8(result.error));
        });
    });
}

void FileTransferManager::OnStreamDone(const wxString& streamId, bool ok, const wxString& error) {
    Transfer* transfer = GetTransferFromSession(streamId);
    if (!transfer) return;
    // A stream is never resumed: a failed one leaves neither its part nor its reserved name.
    if (!ok || transfer->state->cancel) RemoveReserved(*transfer);
    OnDownloadDone(streamId, ok, error);
}
