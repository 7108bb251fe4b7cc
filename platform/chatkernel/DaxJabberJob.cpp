#include "DaxJabberJob.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <unordered_set>

#include <malloc.h>

#include <libxml/tree.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/module.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "Dax_xml_Message.h"
#include "DefaultInterceptorContext.h"
#include "InterceptorHelper.h"
#include "FailureCauses.h"
#include "IdleTurn.h"
#include "Dax_xml_Configfile.h"
#include "IQProviderManager.h"
#include "IncomingMessage.h"
#include "ContactRequests.h"
#include "DeliveryError.h"
#include "RoomDepartures.h"
#include "FileOffers.h"
#include "RosterPush.h"
#include "JabberEventTypes.h"
#include "JabberSession.h"
#include "MessageIds.h"
#include "MessageStore.h"
#include "MyWebManager.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "ProxyConfig.h"
#include "SessionIdentity.h"
#include "OwnServerFacts.h"
#include "StanzaSize.h"
#include "SignInStartedEvent.h"
#include "wxXml2.h"

namespace {
std::unique_ptr<DaxJabberJob> s_job;
std::mutex s_jobMutex;

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}
DaxJabberJob* CurrentJob() {
    std::lock_guard<std::mutex> lock(s_jobMutex);
    return s_job.get();
}
// Connection attempts are numbered across the process, not per job: a job
// made after a released one must not repeat its numbers, or what waits on an
// ended session's attempt would take the new session for it.
std::atomic<uint64_t> s_lastAttempt{0};
uint64_t NextAttempt() { return ++s_lastAttempt; }
}  // namespace

/// Presences waiting for the GUI thread; a hop is under way while it is not empty.
struct DaxJabberJob::PresenceQueue {
    std::mutex mutex;
    std::vector<chatkernel::PresenceNote> notes;
    std::shared_ptr<chatkernel::ReceiveBacklog> backlog;  // told of every presence taken off the queue
};

namespace {
template <class Item>
void TakeFromBacklog(const std::shared_ptr<chatkernel::ReceiveBacklog>& backlog, const Item& item) {
    if (backlog) backlog->Take(chatkernel::ReceiveBacklog::SizeOf(item));
}
}  // namespace

/// The session's other outcomes (sign-in results, IQs, messages) waiting for
/// the GUI thread, in arrival order. A burst of messages travels in one hop
/// rather than one queued call each.
namespace {

/// GUI-thread time one delivery may take before the toolkit gets a turn:
/// a server answering many requests at once must not freeze the window.
constexpr std::chrono::milliseconds kDeliverySlice(25);

}  // namespace

struct DaxJabberJob::ResultQueue {
    std::mutex mutex;
    std::condition_variable arrived;  // a result was queued (a draining GUI thread waits on it)
    std::deque<chatkernel::SessionResult> results;
    bool hopQueued = false;  // a call to DeliverResults is on its way
    std::shared_ptr<chatkernel::ReceiveBacklog> backlog;  // told of every result taken off the queue
};

DaxJabberJob::DaxJabberJob()
    : m_alive(std::make_shared<int>(0)),
      m_presences(std::make_shared<PresenceQueue>()),
      m_results(std::make_shared<ResultQueue>()) {
    // Small blocks freed go straight back to the heap, not to the allocator's
    // fast lists: a signed-out roster of 100,000 contacts left a million
    // blocks there, and the next large allocation merged them all with the
    // heap locked, the GUI thread waiting 100 ms and more for it.
    mallopt(M_MXFAST, 0);
    std::weak_ptr<int> alive = m_alive;
    auto onPresence = [alive, queue = m_presences](std::vector<chatkernel::PresenceNote>&& batch) {
        // Session thread: one hop carries everything that arrives before the GUI thread takes it.
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app || alive.expired()) {
            for (const chatkernel::PresenceNote& n : batch) TakeFromBacklog(queue->backlog, n);
            return;
        }
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            post = queue->notes.empty();
            if (post)
                queue->notes = std::move(batch);
            else
                queue->notes.insert(queue->notes.end(), std::make_move_iterator(batch.begin()),
                                    std::make_move_iterator(batch.end()));
        }
        if (!post) return;
        app->CallAfter([alive] {
            if (!alive.lock()) return;
            if (DaxJabberJob* job = CurrentJob()) job->DeliverPresences();
        });
    };
    auto onResult = [alive, queue = m_results](chatkernel::SessionResult&& result) {
        // Session thread: queue the outcome; the GUI thread is called once per batch.
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app || alive.expired()) {
            TakeFromBacklog(queue->backlog, result);
            return;
        }
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            queue->results.push_back(std::move(result));
            post = !queue->hopQueued;
            queue->hopQueued = true;
        }
        queue->arrived.notify_all();
        if (!post) return;
        app->CallAfter([alive] {
            if (!alive.lock()) return;
            // Handlers run outside the job lock: they call GetInstance themselves.
            if (DaxJabberJob* job = CurrentJob()) job->DeliverResults();
        });
    };
    m_session = std::make_unique<chatkernel::JabberSession>(onResult, onPresence);
    // Set before anything can be received: the session connects on request only.
    m_presences->backlog = m_session->Backlog();
    m_results->backlog = m_session->Backlog();
}

DaxJabberJob::~DaxJabberJob() {
    m_alive.reset();
    if (m_session) m_session->Stop();
}

DaxJabberJob* DaxJabberJob::GetInstance() {
    std::lock_guard<std::mutex> lock(s_jobMutex);
    if (!s_job) s_job.reset(new DaxJabberJob);
    return s_job.get();
}

void DaxJabberJob::Release() {
    std::unique_ptr<DaxJabberJob> job;
    {
        std::lock_guard<std::mutex> lock(s_jobMutex);
        job = std::move(s_job);
    }
    job.reset();  // joins the session thread outside the lock
    IQProviderManager::GetInstance()->ForgetSent();
    chatkernel::SetSessionToken(wxString());
}

DaxJabberJob* DaxJabberJob::Find() {
    return CurrentJob();
}

const chatkernel::ReceiveBacklog& DaxJabberJob::GetReceiveBacklog() const { return *m_session->Backlog(); }

bool DaxJabberJob::SendEvent(wxEvent& event, int mode) {
    return DaxJabberEventCenter::GetInstance()->SendEvent(event, mode);
}

// ---- sign-in ----------------------------------------------------------------

Dax_xml_Configfile* DaxJabberJob::GetConfigFile() {
    if (!m_configFile) {
        const wxString dir = wxFileName(talGetConfigFile()).GetPath();
        m_configFile = std::make_unique<Dax_xml_Configfile>(wxFileName(dir, "profiles.xml").GetFullPath());
    }
    return m_configFile.get();
}

bool DaxJabberJob::RefreshFile() { return GetConfigFile()->LoadConfigfile(); }

void DaxJabberJob::SetMyPassWord(const wxString& password) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_password = password;
}

wxString DaxJabberJob::GetMyPassWord() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_password;
}

void DaxJabberJob::SetSingleSignOn(const wxString& key, bool useKey, bool keyOnly) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ssoKey = key;
    m_ssoUseKey = useKey;
    m_ssoKeyOnly = keyOnly;
}

bool DaxJabberJob::IsSingleSignOn() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ssoUseKey && m_ssoKeyOnly && !m_ssoKey.empty();
}

bool DaxJabberJob::JabberSessionConnect() { return Connect(wxString(), wxString()); }

bool DaxJabberJob::JabberSessionConnectForCluster(const wxString& ip, const wxString& port) {
    if (ip.empty() || port.empty()) return false;
    return Connect(ip, port);
}

bool DaxJabberJob::Connect(const wxString& clusterHost, const wxString& clusterPort) {
    Dax_xml_Configfile* profiles = GetConfigFile();
    if (!profiles->GetSelectedProfile() && profiles->GetFirstProfile()) profiles->SelectProfile(profiles->GetFirstProfile());
    const wxString user = profiles->Selected_GetUsername().Strip(wxString::both);

    wxString host, port;
    if (GetConfig_UseBackupServer()) {
        host = GetConfig_CurrentBackupServerIP();
        port = GetConfig_CurrentBackupServerPort();
    } else if (GetConfig_SelectServer() == 2) {
        host = GetConfig_RemoteServerIP();
        port = GetConfig_RemoteServerPort();
    } else {
        host = GetConfig_ServerIP();
        port = GetConfig_ServerPort();
    }
    if (!clusterHost.empty()) {
        host = clusterHost;
        port = clusterPort;
    }
    if (host.empty()) host = profiles->Selected_GetServername();
    if (port.empty()) port = profiles->Selected_GetServerport();
    long portNumber = 0;
    if (user.empty() || host.empty() || !port.ToLong(&portNumber) || portNumber < 1 || portNumber > 65535) {
        chatkernel::LogWarning("sign-in not started: account, server or port missing");
        return false;
    }

    chatkernel::SessionParams p;
    p.user = Utf8(user);
    wxString domain = GetConfig_XmppDomain();
    if (domain.empty() && !clusterHost.empty()) {
        // Another server of the same cluster serves the same domain, and its
        // certificate must name it.
        std::lock_guard<std::mutex> lock(m_mutex);
        domain = m_domain;
    }
    if (domain.empty()) domain = host;
    p.domain = Utf8(domain);
    p.host = Utf8(host);
    p.port = static_cast<int>(portNumber);
    wxString resource = profiles->Selected_GetResource();
    p.resource = Utf8(resource.empty() ? wxString("DAXJABBER") : resource);
    long priority = 5;
    if (!profiles->Selected_GetPriority().ToLong(&priority)) priority = 5;
    p.priority = static_cast<int>(priority);
    if (IsSingleSignOn()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        p.password = Utf8(m_ssoKey);
    } else {
        p.password = Utf8(GetMyPassWord());
    }
    p.signInTimeoutMs = 1000 * std::max(1, GetConfig_Int("login", "SignInTimeout", 30));
    // A dead connection is found within their sum.
    p.keepAliveMs = 1000 * std::clamp(GetConfig_Int("login", "KeepAliveSeconds", 25), 1, 3600);
    p.answerTimeoutMs = 1000 * std::clamp(GetConfig_Int("login", "AnswerSeconds", 30), 1, 3600);
    // Named here: the toolkit's translations belong to the GUI thread.
    p.defaultGroup = Utf8(_("Other contacts"));
    p.presence = PresenceManager::GetInstance()->GetNextPresence() == PTYPE_AWAY ? 1 : 0;
    if (GetConfig_AllowPlainStream()) {
        if (IsLoopbackAddress(host))
            p.plain = true;
        else
            chatkernel::LogWarning("plain streams are allowed to loopback addresses only; " + host + " needs TLS");
    }
    const wxString caFile = GetConfig_CAFile();
    if (!caFile.empty()) p.caFiles.push_back(Utf8(caFile));
    if (!ProxyParamsFromConfig(&p.proxy)) {
        // Going direct instead would pass by a proxy the user relies on.
        chatkernel::LogWarning("sign-in not started: the proxy's address or port is missing or not valid");
        return false;
    }

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_domain = domain;
        m_serverAddress = host;
        m_userName = user;
        m_lastFailure.clear();
    }
    IQProviderManager::GetInstance()->ForgetSent();
    m_state = 1;
    m_attempt = NextAttempt();
    m_session->Connect(p, m_attempt);
    // What the signed-in client needs first can get ready while the server
    // answers: at once on the GUI thread, not after the paints and idle work
    // already queued there.
    JabberEvent started(jabEVT_JABBER_SIGNIN_STARTED, 0);
    SendEvent(started, wxThread::IsMain() ? 0 : 1);
    return true;
}

void DaxJabberJob::JabberSessionDisconnect(const wxString&) {
    if (m_state == 1) {
        m_attempt = NextAttempt();  // whatever the cancelled attempt reports is dropped
        m_state = 0;
        m_session->Disconnect(false);
        return;
    }
    if (m_state == 2) m_session->Disconnect(true);
}

void DaxJabberJob::EndStreamUnstored() {
    if (m_state != 2) return;
    m_attempt = NextAttempt();  // what the ended stream still hands on is dropped: the server keeps it
    m_session->Disconnect(false);
    EndSession();
    SendLost("unkept");
}

void DaxJabberJob::EndSession() {
    m_state = 0;
    IQProviderManager::GetInstance()->ForgetSent();
    chatkernel::SetSessionToken(wxString());
    PresenceManager::GetInstance()->OnSignedOut();
}

void DaxJabberJob::SendLost(const wxString& reason) {
    JabberEvent event(jabEVT_JABBER_CONNECTION_LOST, 0);
    event.SetString(reason);
    SendEvent(event, 0);
}

void DaxJabberJob::SendLoginError(int code) {
    JabberEvent event(jabEVT_JABBER_LOGIN_ERROR, 0);
    event.SetInt(code);
    SendEvent(event, 0);
}

bool DaxJabberJob::RefusedAgain(const chatkernel::SessionResult& r, const wxString& detail) {
    using chatkernel::SessionResult;
    // The first refusal and two reconnects that met the same one.
    static const int kSameRefusalsToStop = 3;
    switch (r.kind) {
        case SessionResult::SignedIn:
        case SessionResult::Iq:
        case SessionResult::Message:
        case SessionResult::Subscription:
        case SessionResult::RoomPresence:
        case SessionResult::LineDelivered:
        case SessionResult::LineNotDelivered:
        case SessionResult::RoomOccupant:
            return false;  // a refusal after the sign-in still continues the row
        default:
            break;
    }
    if (r.cause != chatkernel::FailureCause::StreamRefused) {
        m_sameRefusals = 0;
        m_lastRefusal.clear();
        return false;
    }
    m_sameRefusals = detail == m_lastRefusal ? m_sameRefusals + 1 : 1;
    m_lastRefusal = detail;
    return m_sameRefusals >= kSameRefusalsToStop;
}

void DaxJabberJob::FreeOnSession(wxXml2Document& doc) {
    // Freed where it was built (unless a handler keeps it).
    if (void* built = doc.ReleaseIfSole()) {
        chatkernel::XmlDocPtr owned(static_cast<_xmlDoc*>(built));
        if (m_session) m_session->Discard(std::move(owned));
    }
}

void DaxJabberJob::OnSessionResult(chatkernel::SessionResult& r) {
    using chatkernel::SessionResult;
    // The user's lines outlive the attempt that carried them.
    if (r.kind == SessionResult::LineDelivered || r.kind == SessionResult::LineNotDelivered) {
        OnLineOutcome(r);
        return;
    }
    if (r.attempt != m_attempt) return;  // a cancelled or replaced attempt
    // A received IQ (up to a megabyte) is parsed from the session's UTF-8 as
    // it stands; a message comes as its document.
    const wxString detail = r.kind == SessionResult::Iq || r.kind == SessionResult::Message
                                ? wxString()
                                : wxString::FromUTF8(r.text.c_str());
    if (r.kind != SessionResult::Iq) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastFailure = chatkernel::FailureCauseText(r.cause, m_domain, detail);
    }
    if (RefusedAgain(r, detail)) {
        // Reconnecting would meet the same refusal: the user is told why instead.
        chatkernel::LogWarning(wxString::Format("the same stream refusal %d times in a row; no further reconnects: ",
                                                m_sameRefusals) + detail);
        m_sameRefusals = 0;
        m_lastRefusal.clear();
        EndSession();
        SendLoginError(LOGIN_ERROR_STREAM_REFUSED);
        return;
    }
    switch (r.kind) {
        case SessionResult::SignedIn: {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_myJid = detail;
                m_lastServer = m_domain;
            }
            m_state = 2;
            SetConfig_("login", "LastServer", GetServername());
            chatkernel::SetSessionToken(chatkernel::MakeRandomToken());
            PresenceManager::GetInstance()->OnSignedIn(detail);
            chatkernel::AskOwnServerFacts(detail.BeforeFirst('/'), GetServername(), r.serverStampsIds);
            JabberEvent event(jabEVT_JABBER_LOGIN_SUCCESS, 0);
            event.SetString(detail);
            SendEvent(event, 0);
            if (m_state == 2) {
                JabberEvent active(jabEVT_JABBER_ACTIVELOGIN_SUCCESS, 0);
                active.SetString(detail);
                SendEvent(active, 0);
            }
            if (m_state == 2) MyWebManager::GetInstance()->RequestLinks();
            return;
        }
        case SessionResult::Iq: {
            if (m_state != 2) return;
            wxString reply;
            // Read on the session thread; whoever asked for the roster takes it while the reply is routed.
            m_rosterReply = std::move(r.roster);
            if (r.document) {
                // Built on the session thread: nothing is parsed here.
                wxXml2Document doc;
                doc.TakeOwnership(r.document.release());
                // A file offer is answered when the user chose, not at once.
                const bool taken = chatkernel::DispatchFileOffer(doc) || chatkernel::DispatchRosterPush(doc);
                if (!taken)
                    reply = IQProviderManager::GetInstance()->RouteDocument(doc, r.documentChars,
                                                                           chatkernel::CurrentSessionIdentity());
                FreeOnSession(doc);
                if (taken) {
                    m_rosterReply.reset();
                    return;
                }
            } else {
                if (chatkernel::DispatchFileOfferUtf8(r.text) || chatkernel::DispatchRosterPushUtf8(r.text)) return;
                reply = IQProviderManager::GetInstance()->RouteUtf8(r.text, chatkernel::CurrentSessionIdentity());
            }
            m_rosterReply.reset();
            if (!reply.empty() && m_state == 2) StringSend(reply);
            return;
        }
        case SessionResult::Message: {
            if (m_state != 2) return;
            // Made on the session thread: every reader (offers, links, lines,
            // requests, notices) reads this one document; nothing is parsed here.
            wxXml2Document doc;
            if (r.document) doc.TakeOwnership(r.document.release());
            // Past what the server could have handed on: its sender is told.
            if (!doc.GetRoot() && r.arrivedBytes > 0) {
                chatkernel::RefuseOversizedMessage(wxString::FromUTF8(r.text.data(), r.text.size()), r.arrivedBytes);
                return;
            }
            if (!chatkernel::DispatchFileOfferMessage(doc))
                chatkernel::DispatchMessageStanza(doc, r.documentChars, chatkernel::CurrentSessionIdentity());
            FreeOnSession(doc);
            return;
        }
        case SessionResult::Subscription:
            if (m_state == 2) chatkernel::DispatchSubscription(detail.BeforeFirst(' '), detail.AfterFirst(' '));
            return;
        case SessionResult::RoomPresence:
            if (m_state == 2) chatkernel::DispatchRoomDeparture(detail.BeforeFirst(' '), detail.AfterFirst(' '));
            return;
        case SessionResult::RoomOccupant:
            if (m_state == 2) chatkernel::DispatchRoomOccupant(detail.BeforeFirst(' '), detail.AfterFirst(' '));
            return;
        case SessionResult::AuthFailed:
            chatkernel::LogWarning("sign-in refused: " + detail);
            EndSession();
            SendLoginError(LOGIN_ERROR_AUTH);
            return;
        case SessionResult::TlsFailed:
            chatkernel::LogWarning("sign-in refused: " + detail);
            EndSession();
            SendLoginError(LOGIN_ERROR_TLS);
            return;
        case SessionResult::ClientTooOld:
            chatkernel::LogWarning(detail);
            EndSession();
            SendLoginError(LOGIN_ERROR_CLIENT_TOO_OLD);
            return;
        case SessionResult::ConnectFailed:
            chatkernel::LogWarning("sign-in failed: " + detail);
            EndSession();
            SendLost("loginfailed");
            return;
        case SessionResult::Conflict:
            EndSession();
            SendLost("conflict");
            return;
        case SessionResult::Closed:
            chatkernel::LogWarning("session ended: " + detail);
            EndSession();
            SendLost("serverClosed");
            return;
        case SessionResult::LoggedOut:
            EndSession();
            SendLost("logout");
            return;
    }
}

void DaxJabberJob::OnLineOutcome(const chatkernel::SessionResult& r) {
    if (r.kind == chatkernel::SessionResult::LineDelivered) {
        JabberEvent delivered(jabEVT_JABBER_LINE_DELIVERED, 0);
        delivered.SetString(wxString::FromUTF8(r.text.c_str()));
        SendEvent(delivered, 0);
        return;
    }
    wxXml2Document doc;
    wxString error;
    if (!doc.LoadFromString(wxString::FromUTF8(r.text.c_str()), &error)) return;
    chatkernel::DispatchUndeliveredLine(
        doc.GetRoot(), _("the server never confirmed it before the connection ended. Copy it and send it again."));
}

namespace {
/// The stanza `result` brought is handled: the server may be told of it, of
/// a message once its record is stored for good.
void FinishHandled(chatkernel::SessionResult& result) {
    if (result.kind == chatkernel::SessionResult::Message)
        chatkernel::FinishWhenStored(std::move(result.ticket));
    else
        result.ticket.Finish();
}
}  // namespace

void DaxJabberJob::DeliverResults(bool resumed) {
    // While a slice's continuation waits for its timer, hops posted earlier leave the rest to it.
    if (!resumed && m_resumeDelivery && m_resumeDelivery->IsQueued()) return;
    std::shared_ptr<ResultQueue> queue = m_results;  // a handler may release the job
    std::weak_ptr<int> alive = m_alive;
    {
        // Outcomes from here on need a new hop: a handler that waits in a
        // nested event loop (a message box) must not hold up the rest.
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->hopQueued = false;
    }
    const auto sliceEnd = std::chrono::steady_clock::now() + kDeliverySlice;
    for (;;) {
        chatkernel::SessionResult result;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            if (queue->results.empty()) return;
            if (std::chrono::steady_clock::now() > sliceEnd) {
                queue->hopQueued = true;  // no hops meanwhile: the timer takes the rest
                break;
            }
            result = std::move(queue->results.front());
            queue->results.pop_front();
        }
        TakeFromBacklog(queue->backlog, result);
        OnSessionResult(result);
        FinishHandled(result);
        if (!alive.lock()) return;  // the job was released by the handler
    }
    // The rest waits its turn behind input, redraws and queued calls (the
    // automation bus among them): a burst of long lines must not hold them off.
    if (!m_resumeDelivery) m_resumeDelivery = std::make_unique<chatkernel::IdleTurn>([this] { DeliverResults(true); });
    m_resumeDelivery->Queue();
}

namespace {

wxString PropOf(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return wxString();
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

/// How long ending the stream at the quit waits while nothing arrives.
constexpr std::chrono::milliseconds kCloseWait(3000);

/// Whether `result` reports the end of its session (not something received).
bool EndsSession(const chatkernel::SessionResult& result) {
    using chatkernel::SessionResult;
    switch (result.kind) {
        case SessionResult::SignedIn:
        case SessionResult::Iq:
        case SessionResult::Message:
        case SessionResult::Subscription:
        case SessionResult::RoomPresence:
        case SessionResult::LineDelivered:
        case SessionResult::LineNotDelivered:
        case SessionResult::RoomOccupant:
            return false;
        default:
            return true;
    }
}

/// Whether `result` is the server's answer (result or error) to the request `id`.
bool IsAnswerTo(const chatkernel::SessionResult& result, const std::string& id, const wxString& server) {
    if (id.empty() || result.kind != chatkernel::SessionResult::Iq) return false;
    wxString name, iqId, type, from;
    if (result.document) {
        xmlNode* root = xmlDocGetRootElement(result.document.get());
        if (!root || !root->name) return false;
        name = wxString::FromUTF8(reinterpret_cast<const char*>(root->name));
        iqId = PropOf(root, "id");
        type = PropOf(root, "type");
        from = PropOf(root, "from");
    } else {
        wxXml2Document doc;
        if (!doc.LoadFromString(wxString::FromUTF8(result.text.c_str()))) return false;
        const wxXml2Node root = doc.GetRoot();
        if (!root) return false;
        name = root.GetName();
        iqId = root.GetPropVal("id");
        type = root.GetPropVal("type");
        from = root.GetPropVal("from");
    }
    if (name != "iq" || iqId != wxString::FromUTF8(id.c_str())) return false;
    return (type == "result" || type == "error") && (from.empty() || from.CmpNoCase(server) == 0);
}

}  // namespace

std::string DaxJabberJob::SendQuitSync() {
    if (m_state != 2) return std::string();
    const std::string id = "quit-" + Utf8(chatkernel::MakeRandomToken());
    const wxString xml = "<iq type=\"get\" id=\"" + wxString::FromUTF8(id.c_str()) + "\" to=\"" +
                         wxXml2Escape(GetServername()) + "\"><ping xmlns=\"urn:xmpp:ping\"/></iq>";
    return StringSend(xml) ? id : std::string();
}

void DaxJabberJob::DeliverWaitingResults(std::chrono::milliseconds limit) {
    std::shared_ptr<ResultQueue> queue = m_results;  // a handler may release the job
    std::weak_ptr<int> alive = m_alive;
    const wxString server = GetServername();
    const uint64_t attempt = m_attempt;
    // No longer a delivery target: from here on the server keeps what comes
    // for the user (offline storage) instead of routing it to this stream,
    // so that what it did route all comes before the answer below.
    if (m_state == 2) StringSend("<presence type=\"unavailable\"/>");
    const std::string syncId = SendQuitSync();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + limit;
    bool answered = syncId.empty();
    bool closing = false;  // the stream is being ended; its end is reported after all read before
    auto lastArrival = start;
    for (;;) {
        if (answered && !closing) {
            if (m_state != 2) break;  // nothing more is read
            // Read no more: what is still on its way stays with the server
            // (told exactly what was read, where it manages the stream).
            m_session->Disconnect(true);
            closing = true;
            lastArrival = std::chrono::steady_clock::now();
        }
        chatkernel::SessionResult result;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            if (queue->results.empty()) {
                lock.unlock();
                // Ending the stream waits for what was handled to be stored
                // for good, to tell the server: stored before waiting.
                if (closing) chatkernel::StoreRecordedMessages();
                // They count in the backlog too; at the quit nobody's presence is shown.
                DropPresences();
                if (!alive.lock()) return;
                lock.lock();
                // Ending the stream waits only while the session still hands
                // on what it read before (bounded by the backlog).
                const auto until = closing ? lastArrival + kCloseWait : deadline;
                if (!queue->arrived.wait_until(lock, until, [&] { return !queue->results.empty(); })) {
                    if (closing) break;
                    answered = true;  // no answer in time: end the stream all the same
                    continue;
                }
            }
            result = std::move(queue->results.front());
            queue->results.pop_front();
        }
        lastArrival = std::chrono::steady_clock::now();
        TakeFromBacklog(queue->backlog, result);
        if (!answered && lastArrival > deadline) answered = true;  // a server that never stops sending
        if (!answered && IsAnswerTo(result, syncId, server)) {
            answered = true;
            result.ticket.Finish();
            continue;
        }
        if (closing && result.attempt == attempt && EndsSession(result)) {
            // The quit's own end: no sign-out is announced to the windows.
            EndSession();
            break;
        }
        OnSessionResult(result);
        FinishHandled(result);
        if (!alive.lock()) return;  // the job was released by the handler
    }
    // Whatever else was read is handled too; the queue is bounded by the
    // backlog, so is this.
    std::deque<chatkernel::SessionResult> rest;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        rest.swap(queue->results);
    }
    for (chatkernel::SessionResult& result : rest) {
        TakeFromBacklog(queue->backlog, result);
        if (!answered && IsAnswerTo(result, syncId, server)) {
            result.ticket.Finish();
            continue;
        }
        if (closing && result.attempt == attempt && EndsSession(result)) {
            EndSession();
            continue;
        }
        OnSessionResult(result);
        FinishHandled(result);
        if (!alive.lock()) return;
    }
    chatkernel::StoreRecordedMessages();
    DropPresences();
}

namespace {
/// Keeps of each sender's resource only its latest presence in `notes`, in
/// arrival order; what the dropped ones held in the backlog is given back.
/// A burst (a colleague flipping, a server announcing a crowd) reaches the
/// windows as its outcome, each resource once.
void KeepLatestPerResource(std::vector<chatkernel::PresenceNote>& notes,
                           const std::shared_ptr<chatkernel::ReceiveBacklog>& backlog) {
    if (notes.size() < 2) return;
    std::unordered_set<std::string> seen;
    seen.reserve(notes.size());
    std::vector<bool> keep(notes.size(), false);
    for (size_t i = notes.size(); i-- > 0;) keep[i] = seen.insert(notes[i].jid).second;
    size_t kept = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!keep[i]) {
            TakeFromBacklog(backlog, notes[i]);
            continue;
        }
        if (kept != i) notes[kept] = std::move(notes[i]);
        ++kept;
    }
    notes.resize(kept);
}
}  // namespace

void DaxJabberJob::DeliverPresences(bool resumed) {
    // While a slice's continuation waits for its timer, hops posted earlier leave the rest to it.
    if (!resumed && m_resumePresences && m_resumePresences->IsQueued()) return;
    std::shared_ptr<PresenceQueue> queue = m_presences;  // a handler may release the job
    std::weak_ptr<int> alive = m_alive;
    std::vector<chatkernel::PresenceNote> notes;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        notes.swap(queue->notes);
    }
    KeepLatestPerResource(notes, queue->backlog);
    // A slice of GUI-thread time per turn: the rest waits for the next turn,
    // ahead of what arrives meanwhile.
    const auto sliceEnd = std::chrono::steady_clock::now() + kDeliverySlice;
    size_t next = 0;
    for (; next < notes.size(); ++next) {
        if (next > 0 && std::chrono::steady_clock::now() > sliceEnd) break;
        const chatkernel::PresenceNote& n = notes[next];
        TakeFromBacklog(queue->backlog, n);
        if (n.attempt != m_attempt || m_state != 2) {
            // The session they belong to is over.
            for (size_t i = next + 1; i < notes.size(); ++i) TakeFromBacklog(queue->backlog, notes[i]);
            return;
        }
        // While the own presence is offline nobody's is shown; the server
        // sends them again when it is back.
        if (PresenceManager::GetInstance()->GetMySubPrence() == PTYPE_OFFLINE) continue;
        Presence presence;
        presence.SetJid(wxString::FromUTF8(n.jid.c_str()));
        presence.SetType(static_cast<PTYPE>(n.type));
        presence.SetShow(n.type == PTYPE_AWAY ? "away" : wxString());
        presence.SetStatus(wxString::FromUTF8(n.status.c_str()));
        presence.SetPriority(n.priority);
        JabberSimpleEvent event(jabEVT_JABBER_PRESENCE, 0);
        event.SetBean(&presence);
        SendEvent(event, 0);
        if (!alive.lock()) {
            for (size_t i = next + 1; i < notes.size(); ++i) TakeFromBacklog(queue->backlog, notes[i]);
            return;
        }
    }
    if (next >= notes.size()) return;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->notes.insert(queue->notes.begin(), std::make_move_iterator(notes.begin() + next),
                            std::make_move_iterator(notes.end()));
    }
    if (!m_resumePresences) m_resumePresences = std::make_unique<chatkernel::IdleTurn>([this] { DeliverPresences(true); });
    m_resumePresences->Queue();
}

void DaxJabberJob::DropPresences() {
    std::vector<chatkernel::PresenceNote> notes;
    {
        std::lock_guard<std::mutex> lock(m_presences->mutex);
        notes.swap(m_presences->notes);
    }
    for (const chatkernel::PresenceNote& n : notes) TakeFromBacklog(m_presences->backlog, n);
}

// ---- password change ------------------------------------------------------------

bool DaxJabberJob::ChangePassword(const wxString& password) {
    if (password.empty() || m_state != 2) return false;
    const wxString user = GetUserNameW();
    const wxString id = "pwchange-" + chatkernel::MakeRandomToken();
    const wxString xml = "<iq type=\"set\" id=\"" + id + "\" to=\"" + wxXml2Escape(GetServername()) +
                         "\"><query xmlns=\"jabber:iq:register\"><username>" + wxXml2Escape(user) +
                         "</username><password>" + wxXml2Escape(password) + "</password></query></iq>";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pendingPassword = password;
    }
    if (StringSend(xml)) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingPassword.clear();
    return false;
}

void DaxJabberJob::OnPasswordChangeAnswer(bool taken, const wxString& condition) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pendingPassword.empty()) return;  // nothing of ours waits
        if (taken) m_privatePassword = m_pendingPassword;
        m_pendingPassword.clear();
    }
    if (!taken) {
        chatkernel::LogWarning("the server refused the new password: " + condition);
        JabberEvent failed(jabEVT_JABBER_CHECKPASS_FAILED, 0);
        failed.SetString(condition);
        SendEvent(failed, 0);
        return;
    }
    JabberEvent changed(jabEVT_JABBER_CHECKPASS_CHANGED, 0);
    SendEvent(changed, 0);
}

wxString DaxJabberJob::GetPrivatePassword() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_privatePassword;
}

wxString DaxJabberJob::GetLastFailure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFailure;
}

// ---- identity -----------------------------------------------------------------

wxString DaxJabberJob::GetMyJid() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_myJid;
}

wxString DaxJabberJob::GetUserNameW() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userName;
}

wxString DaxJabberJob::GetMyOfflineJid() const { return GetJidWithoutResource(GetMyJid()); }

void DaxJabberJob::SetMyJid(const wxString& jid) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_myJid = jid;
}

wxString DaxJabberJob::GetServername() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_domain.empty() ? ParseServer(m_myJid) : m_domain;
}

wxString DaxJabberJob::GetServerAddress() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serverAddress;
}

wxString DaxJabberJob::GetLastServename() const {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_lastServer.empty()) return m_lastServer;
    }
    return GetConfig_("login", "LastServer");
}

wxString DaxJabberJob::GetUserLocal() const {
    const wxString bare = GetMyOfflineJid();
    if (bare.empty()) return wxString();
    return talGetUserFolder(bare);
}

// ---- sending ----------------------------------------------------------------------

/// Whether `xml` fits the server's stanza limit; a larger stanza would end
/// the stream and everything on its way with it.
static bool FitsStanzaLimit(const std::string& xml) {
    if (chatkernel::SentBytes(xml) <= chatkernel::StanzaLimit()) return true;
    chatkernel::LogError(wxString::Format("refused to send a stanza of %zu bytes: the server takes at most %zu",
                                          chatkernel::SentBytes(xml), chatkernel::StanzaLimit()));
    return false;
}

bool DaxJabberJob::StringSend(const wxString& text) {
    if (!m_session->IsSignedIn()) return false;
    wxXml2Document doc;
    wxString error;
    if (!doc.LoadFromString(text, &error)) {
        chatkernel::LogError("refused to send text that is not one well-formed stanza: " + error);
        return false;
    }
    const wxXml2Node root = doc.GetRoot();
    const wxString name = root.GetName();
    if (name != "iq" && name != "message" && name != "presence") {
        chatkernel::LogError("refused to send <" + name + ">: not a stanza");
        return false;
    }
    if (name == "message") {
        // Every line carries an id: the receiver knows it by it when the server hands it over twice.
        wxXml2Node stamped = root;
        wxString id = root.GetPropVal("id");
        const bool stamp = id.empty();
        if (stamp) {
            id = chatkernel::NewMessageId();
            stamped.AddProperty("id", id);
        }
        std::string xml = stamp ? Utf8(stamped.ToString()) : Utf8(text);
        if (!FitsStanzaLimit(xml)) return false;
        // A line is kept until the server confirms it, and sent again after a lost connection.
        bool line = false;
        for (wxXml2Node child = root.GetFirstChildElement(); child && !line; child = child.GetNextElement())
            line = child.GetName() == "body";
        return line ? m_session->SendLine(std::move(xml), Utf8(id)) : m_session->Send(std::move(xml));
    }
    if (name == "iq") {
        const wxString type = root.GetPropVal("type");
        if (type == "get" || type == "set") {
            const wxXml2Node payload = root.GetFirstChildElement();
            IQProviderManager::GetInstance()->NoteSent(root.GetPropVal("id"), root.GetPropVal("to"),
                                                       payload ? payload.GetNamespace() : wxString());
        }
    }
    std::string xml = Utf8(text);
    return FitsStanzaLimit(xml) && m_session->Send(std::move(xml));
}

wxString DaxJabberJob::ChatMessageXml(const wxString& id, const wxString& jid, const wxString& body,
                                      const wxString& subject, const wxString& thread, const wxString& extension) {
    wxString xml = "<message type=\"chat\" id=\"" + id + "\" to=\"" + wxXml2Escape(jid) + "\">";
    if (!subject.empty()) xml << "<subject>" << wxXml2Escape(subject) << "</subject>";
    xml << "<body>" << wxXml2Escape(body) << "</body>";
    if (!thread.empty()) xml << "<thread>" << wxXml2Escape(thread) << "</thread>";
    // An extension element of ours, as XML; the stanza is refused when it is not well formed.
    return xml << extension << "</message>";
}

bool DaxJabberJob::SendJabberMessage(const wxString& jid, const wxString& body, const wxString& subject,
                                     const wxString& thread, bool receipt, bool offline, const wxString& extension) {
    return SendJabberMessage(jid, body, subject, thread, receipt, offline, extension, nullptr);
}

bool DaxJabberJob::SendJabberMessage(const wxString& jid, const wxString& body, const wxString& subject,
                                     const wxString& thread, bool, bool, const wxString& extension, wxString* id) {
    if (jid.empty()) return false;
    const wxString lineId = chatkernel::NewMessageId();
    if (!StringSend(ChatMessageXml(lineId, jid, body, subject, thread, extension))) return false;
    if (id) *id = lineId;
    // Observers of the hook see each message sent; the message lives for the run.
    Dax_xml_Message sent;
    sent.SetMessageType(MESSAGE_CHAT);
    sent.SetBody(body);
    sent.SetSubject(subject);
    sent.SetThread(thread);
    auto* context = new DefaultInterceptorContext;
    context->SetAction("SendJabberMessage");
    context->SetStrParam(jid);
    context->SetPtrParam(&sent);
    InterceptorHelper::execute("SendJabberMessage", context);
    return true;
}

void DaxJabberJob::ReleaseFreedMemory() {
    if (!m_releaseMemory) {
        m_releaseMemory = std::make_unique<wxTimer>(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_session) m_session->ReleaseFreedMemory();
        }, m_releaseMemory->GetId());
    }
    m_releaseMemory->StartOnce(kReleaseQuietMs);
}

bool DaxJabberJob::RegisterIQProvider(const wxString& xmlns, const wxString& className, bool anySender) {
    return IQProviderManager::GetInstance()->RegisterProvider(xmlns, className, anySender);
}

// ---- shut-down ----------------------------------------------------------------------

/// Joins the session thread before wx goes away, whoever forgot Release.
class ChatKernelModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override {
        DaxJabberJob::Release();
        IQProviderManager::GetInstance()->Clear();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(ChatKernelModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(ChatKernelModule, wxModule);

