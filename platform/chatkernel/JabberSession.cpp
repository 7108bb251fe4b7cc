#include "JabberSession.h"

#include <fcntl.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

#include <gloox/client.h>
#include <gloox/connectionhttpproxy.h>
#include <gloox/connectionsocks5proxy.h>
#include <gloox/connectiontcpbase.h>
#include <gloox/connectiontcpclient.h>
#include <gloox/connectionlistener.h>
#include <gloox/error.h>
#include <gloox/iq.h>
#include <gloox/iqhandler.h>
#include <gloox/message.h>
#include <gloox/messagehandler.h>
#include <gloox/presence.h>
#include <gloox/presencehandler.h>
#include <gloox/stanzaextension.h>
#include <gloox/subscription.h>
#include <gloox/subscriptionhandler.h>
#include <gloox/tag.h>
#include <libxml/tree.h>

#include "CoreLog.h"
#include "GuardedClient.h"
#include "IncomingMessage.h"
#include "TcpConnect.h"
#include "VerifiedTls.h"

namespace chatkernel {

namespace {

const int kRawIqType = gloox::ExtUser + 73;
const int kRawMessageType = gloox::ExtUser + 74;
const int kRawRoomPresenceType = gloox::ExtUser + 75;
const int kConnectTimeoutMs = 15000;
/// Longest wait for the server's features before the initial presence goes anyway.
constexpr std::chrono::milliseconds kFeaturesWait{10000};
const char* const kTalvixErrorsNs = "urn:talvix:errors";
/// How long ending the stream waits for what was handed on to be finished.
const int kEndAckWaitMs = 2000;

/// Keeps the whole received stanza element, so that payloads of any
/// namespace reach the core as they came (gloox only parses the namespaces
/// it knows). An iq or a message becomes the document the GUI thread reads,
/// made here, so that it is parsed once, not written out and parsed again by
/// each of its readers; an iq only its text gives exactly and other stanzas
/// become text.
class RawStanzaExtension : public gloox::StanzaExtension {
public:
    enum class Form {
        Text,
        Document,        ///< built from gloox's tree where that gives it exactly, else text
        ParsedDocument,  ///< built from the tree, else parsed from its text here; up to maxChars
    };

    RawStanzaExtension(int type, std::string filter, Form form, size_t maxChars = 0)
        : gloox::StanzaExtension(type), m_filter(std::move(filter)), m_form(form), m_maxChars(maxChars) {}

    const std::string& filterString() const override { return m_filter; }
    // Converted at once: keeping a copy of the element to convert later cost
    // as much again (a reply may hold thousands of users).
    gloox::StanzaExtension* newInstance(const gloox::Tag* tag) const override {
        auto made = std::make_unique<RawStanzaExtension>(extensionType(), m_filter, m_form, m_maxChars);
        if (!tag) return made.release();
        switch (m_form) {
            case Form::Text:
                made->m_xml = tag->xml();
                break;
            case Form::Document:
                made->m_document = StanzaDocument(*tag, &made->m_documentChars);
                if (!made->m_document) made->m_xml = tag->xml();
                break;
            case Form::ParsedDocument:
                made->m_document = ParsedStanzaDocument(*tag, m_maxChars, &made->m_documentChars);
                if (made->m_documentChars > m_maxChars) made->ReadLongMessage(*tag);
                break;
        }
        return made.release();
    }
    // Never serialised: the extension only carries what was received.
    gloox::Tag* tag() const override { return nullptr; }
    gloox::StanzaExtension* clone() const override {
        auto copy = std::make_unique<RawStanzaExtension>(extensionType(), m_filter, m_form, m_maxChars);
        copy->m_xml = m_xml;
        if (m_document) copy->m_document.reset(xmlCopyDoc(m_document.get(), 1));
        copy->m_documentChars = m_documentChars;
        copy->m_arrivedBytes = m_arrivedBytes;
        return copy.release();
    }

    const std::string& Xml() const { return m_xml; }
    /// Moves what was received into `result` (once: gloox hands the stanza on as const).
    void MoveInto(SessionResult& result) const {
        result.text = std::move(m_xml);
        result.document = std::move(m_document);
        result.documentChars = m_documentChars;
        result.arrivedBytes = m_arrivedBytes;
    }

private:
    /// A message gloox writes out longer than the bound may have travelled
    /// within the server's limit (each "'" comes back as "&apos;"): sized as
    /// it travelled, it is parsed here when the server could have taken it;
    /// else its start tag is kept, for the refusal to its sender.
    void ReadLongMessage(const gloox::Tag& tag) {
        m_document = ParsedLongMessage(tag, &m_arrivedBytes, &m_xml);
    }

    std::string m_filter;
    Form m_form;
    size_t m_maxChars;
    mutable std::string m_xml;
    mutable XmlDocPtr m_document;
    size_t m_documentChars = 0;
    size_t m_arrivedBytes = 0;
};

/// A clock that goes on while the computer sleeps (and while the process is stopped).
std::chrono::milliseconds BootClock() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::milliseconds(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

/// Outcome of reaching the server's port before gloox takes over.
enum class Reach { Ok, Failed, Cancelled };

/// Opens and closes a TCP connection to host:port with a deadline, giving up
/// early when `cancelled` says so. gloox's own connect blocks the session
/// thread until the system gives up on an unreachable host; this keeps
/// cancellation and shut-down prompt.
template <class Cancelled>
Reach ReachServer(const std::string& host, int port, int timeoutMs, Cancelled cancelled, std::string* why) {
    bool stopped = false;
    const int fd = talvix::net::ConnectWithin(
        host, port, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
        [&] { return stopped = cancelled(); }, why);
    if (fd >= 0) {
        close(fd);
        return Reach::Ok;
    }
    return stopped ? Reach::Cancelled : Reach::Failed;
}

/// The stanza texts gloox parsed a presence from.
void StanzaTexts(gloox::Presence::PresenceType t, std::string* type, std::string* show) {
    switch (t) {
        case gloox::Presence::Available: break;
        case gloox::Presence::Chat: *show = "chat"; break;
        case gloox::Presence::Away: *show = "away"; break;
        case gloox::Presence::DND: *show = "dnd"; break;
        case gloox::Presence::XA: *show = "xa"; break;
        case gloox::Presence::Unavailable: *type = "unavailable"; break;
        case gloox::Presence::Probe: *type = "probe"; break;
        case gloox::Presence::Error: *type = "error"; break;
        case gloox::Presence::Invalid: *type = "invalid"; break;  // a type or show gloox does not know
    }
}

}  // namespace

int PresenceTypeFromStanza(const std::string& type, const std::string& show) {
    if (type == "unavailable") return 2;
    if (!type.empty()) return -1;
    if (show.empty() || show == "chat") return 0;
    if (show == "away" || show == "xa" || show == "dnd") return 1;
    return 0;  // an unknown show still means the sender is there
}

/// One sign-in attempt and the session that follows it; lives on the session thread.
class JabberSession::Worker : public gloox::ConnectionListener,
                              public gloox::IqHandler,
                              public gloox::MessageHandler,
                              public gloox::PresenceHandler,
                              public gloox::SubscriptionHandler {
public:
    Worker(JabberSession& owner, uint64_t attempt) : m_owner(owner), m_attempt(attempt) {}
    ~Worker() override {
        if (m_client && !m_finished) {
            m_silent = true;
            m_client->disconnect();
        }
        m_owner.m_signedIn = false;
    }

    void Start(const SessionParams& p) {
        m_defaultGroup = wxString::FromUTF8(p.defaultGroup);
        m_keepAlive = std::chrono::milliseconds(std::max(100, p.keepAliveMs));
        m_answerTimeout = std::chrono::milliseconds(std::max(100, p.answerTimeoutMs));
        m_signInDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1, p.signInTimeoutMs));
        gloox::JID jid;
        if (!jid.setJID(p.user + "@" + p.domain + "/" + p.resource)) {
            Finish(SessionResult::AuthFailed, "the account is not a valid address", FailureCause::Refused);
            return;
        }
        m_client = std::make_unique<GuardedClient>(jid, p.password, p.port);
        m_client->setServer(p.host);
        m_client->setTls(p.plain ? gloox::TLSDisabled : gloox::TLSRequired);
        m_client->setCompression(false);
        if (!p.plain) {
            auto tls = std::make_unique<VerifiedTls>(m_client.get(), p.domain, p.caFiles);
            tls->init();
            m_tls = tls.get();
            m_client->setEncryptionImpl(tls.release());  // the client owns it from here
        }
        m_client->disableRoster();
        // Where the server offers stream management, what it sent and this
        // session never stored is kept for the next sign-in when the stream
        // ends (no resumption: a new sign-in is a new session).
        m_client->setStreamManagement(true, false);
        // Tickets are finished on the GUI thread, also after this worker is
        // gone: the session, which outlives every worker, is woken.
        m_client->SetOnAcksAdvance([owner = &m_owner] { owner->Wake(); });
        m_client->SetOnConfirmed([this](uint64_t mark) {
            ReleaseAfterPause();
            m_owner.ConfirmLines(mark);
        });
        m_client->setPresence(p.presence == 1 ? gloox::Presence::Away : gloox::Presence::Available, p.priority);
        // Within the sign-in's own deadline.
        m_client->SetFeaturesWait(std::min(kFeaturesWait, std::chrono::milliseconds(std::max(1, p.signInTimeoutMs) / 2)));
        m_client->registerConnectionListener(this);
        m_client->SetOnSkip([](const std::string& from, const std::string& why) {
            LogWarning("stanza from '" + wxString::FromUTF8(from.c_str()) + "' skipped: " +
                       wxString::FromUTF8(why.c_str()) + " (told once per sender)");
        });
        m_client->registerStanzaExtension(new RawStanzaExtension(kRawIqType, "/iq", RawStanzaExtension::Form::Document));
        m_client->registerIqHandler(this, kRawIqType);
        m_client->registerStanzaExtension(new RawStanzaExtension(kRawMessageType, "/message",
                                                                 RawStanzaExtension::Form::ParsedDocument, kMaxMessageChars));
        m_client->registerMessageHandler(this);
        // Departures from group chats carry the room service's reasons (XEP-0045).
        m_client->registerStanzaExtension(new RawStanzaExtension(
            kRawRoomPresenceType, "/presence/x[@xmlns='http://jabber.org/protocol/muc#user']",
            RawStanzaExtension::Form::Text));
        m_client->registerPresenceHandler(this);
        m_client->registerSubscriptionHandler(this);
        UseProxy(p);
        const bool proxied = p.proxy.mode != ProxyParams::None;
        std::string why;
        switch (ReachServer(proxied ? p.proxy.host : p.host, proxied ? p.proxy.port : p.port, kConnectTimeoutMs, [this] { return m_owner.HasNewerCommand(); }, &why)) {
            case Reach::Cancelled:
                m_silent = true;
                m_finished = true;
                return;
            case Reach::Failed:
                Finish(SessionResult::ConnectFailed, why, FailureCause::Unreachable);
                return;
            case Reach::Ok:
                break;
        }
        if (!m_client->connect(false) && !m_finished) {
            Finish(SessionResult::ConnectFailed, "connection refused", FailureCause::Unreachable);
            return;
        }
        // gloox opens its socket without close-on-exec: the programs the
        // client starts (web processes among them) must not hold the session.
        if (const int fd = SocketFd(); fd >= 0) {
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
            KeepSocketAlive(fd);
        }
    }

    /// The kernel's share of finding a dead connection: probes while quiet,
    /// and an end to data left unacknowledged (else it retries for about
    /// sixteen minutes, and a write into a full buffer would wait as long).
    void KeepSocketAlive(int fd) const {
        const int on = 1;
        const int idle = std::max(1, static_cast<int>(m_keepAlive.count() / 1000));
        const int interval = std::max(1, static_cast<int>(m_answerTimeout.count() / 3000));
        const int count = 3;
        const unsigned int userTimeout = static_cast<unsigned int>(m_answerTimeout.count());
        if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
            setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0 ||
            setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0 ||
            setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) != 0 ||
            setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) != 0)
            LogWarning(wxString::Format("the connection's keep-alive could not be set (%s)", strerror(errno)));
    }

    bool IsSignedIn() const { return Active() && m_signedIn; }
    std::chrono::milliseconds AnswerTimeout() const { return m_answerTimeout; }

    /// Sends one of the user's lines; it is confirmed by the answer to the probe that follows it.
    void SendLine(OutboundLines::Line& line) {
        m_client->SendText(line.xml);
        line.number = m_client->SentMark();
        m_probeOwed = true;
    }

    /// The process did not run for longer than the server waits for an
    /// answer (stopped, or the computer asleep): the server may have given
    /// up the stream meanwhile and kept what it had sent and not seen
    /// acknowledged for the next sign-in. What is read now is held until
    /// the server answers a request sent now, and dropped, unacknowledged,
    /// when the stream turns out to be dead: otherwise those lines would be
    /// stored now and again when the server hands them over at the next
    /// sign-in, then with a stamp that proves no repeat.
    void SuspectAfterPause() {
        if (!IsSignedIn() || !m_client->Acks() || m_suspect) return;
        m_suspect = true;
        LogWarning("the client did not run for a while: what arrives is held until the server answers");
        m_client->Probe();
        m_lastProbe = std::chrono::steady_clock::now();
    }

    /// Asks for a sign of life after lines and while quiet; ends a stream
    /// whose server leaves a request unanswered too long. `reading`: the
    /// stream was read just now (while it is not, an answer cannot be seen).
    void KeepAlive(bool reading) {
        if (!IsSignedIn()) return;
        const auto now = std::chrono::steady_clock::now();
        if (!reading) {
            m_client->RestartProbeClocks();
            return;
        }
        if (m_probeOwed || (!m_client->OldestUnansweredProbe() && now - m_lastProbe >= m_keepAlive)) {
            m_probeOwed = false;
            m_lastProbe = now;
            m_client->Probe();
            return;
        }
        const auto oldest = m_client->OldestUnansweredProbe();
        if (!oldest || now - *oldest < m_answerTimeout) return;
        const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(m_answerTimeout).count();
        LogWarning(wxString::Format("the server did not answer within %lld s: the connection is taken as lost", seconds));
        // Nothing more is written into it: a write could wait on a dead peer.
        if (const int fd = SocketFd(); fd >= 0) shutdown(fd, SHUT_RDWR);
        m_finished = true;
        m_client->disconnect();
        m_signedIn = false;
        m_owner.m_signedIn = false;
        Report(SessionResult::Closed, "no answer from the server within " + std::to_string(seconds) + " s");
    }

    bool Active() const { return m_client && !m_finished; }

    /// Ends an attempt whose server has not signed it in in time.
    void CheckSignInDeadline() {
        if (!Active() || m_signedIn) return;
        if (m_client->ReleaseLatePresence())
            LogWarning("the server did not say in time whether it stamps its own ids; the presence went without its answer");
        if (!Active() || m_signedIn || std::chrono::steady_clock::now() < m_signInDeadline) return;
        m_finished = true;  // the disconnect below reports nothing of its own
        m_client->disconnect();
        Report(SessionResult::ConnectFailed, "the server did not answer the sign-in in time", FailureCause::Unreachable);
    }

    /// Routes the stream through the configured proxy: a TCP connection to
    /// the proxy, asked to open the way to the server (HTTP CONNECT or
    /// SOCKS5). The stream's TLS runs through it end to end.
    void UseProxy(const SessionParams& p) {
        if (p.proxy.mode == ProxyParams::None) return;
        auto tcp = std::make_unique<gloox::ConnectionTCPClient>(m_client->logInstance(), p.proxy.host, p.proxy.port);
        m_proxyTcp = tcp.get();
        if (p.proxy.mode == ProxyParams::Http) {
            auto http = std::make_unique<gloox::ConnectionHTTPProxy>(m_client.get(), tcp.release(),
                                                                    m_client->logInstance(), p.host, p.port);
            http->setHTTP11(true);
            if (!p.proxy.user.empty()) http->setProxyAuth(p.proxy.user, p.proxy.password);
            m_client->setConnectionImpl(http.release());  // the client owns it from here
        } else {
            auto socks = std::make_unique<gloox::ConnectionSOCKS5Proxy>(m_client.get(), tcp.release(),
                                                                       m_client->logInstance(), p.host, p.port);
            if (!p.proxy.user.empty()) socks->setProxyAuth(p.proxy.user, p.proxy.password);
            m_client->setConnectionImpl(socks.release());
        }
    }

    /// The connected socket, -1 while there is none (or gloox reads elsewhere).
    int SocketFd() const {
        if (m_proxyTcp) return m_proxyTcp->socket();
        const auto* tcp = m_client ? dynamic_cast<const gloox::ConnectionTCPBase*>(m_client->connectionImpl()) : nullptr;
        return tcp ? tcp->socket() : -1;
    }

    void Poll(int microseconds) {
        if (!Active()) return;
        const gloox::ConnectionError e = m_client->recv(microseconds);
        if (!m_client->GuardFault().empty() && !m_finished) {
            // Tell the server why, then close; OnEnded reports the fault.
            m_client->SendText("<stream:error><policy-violation xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
                               "</stream:error>");
            m_client->disconnect();
            if (!m_finished) OnEnded(gloox::ConnUserDisconnected);
            return;
        }
        if (e != gloox::ConnNoError && !m_finished) OnEnded(e);
    }

    void End(bool announce, uint64_t lastHandedOn) {
        if (!Active()) return;
        m_userEnded = true;
        m_announce = announce;
        // The server learns what was finished of what was handed on, and
        // keeps for the next sign-in the rest and what is still on its way.
        if (m_signedIn && m_client->Acks()) {
            m_client->Acks()->WaitHandled(lastHandedOn, kEndAckWaitMs);
            m_client->Acknowledge();
        }
        m_client->disconnect();
        if (!m_finished) OnEnded(gloox::ConnUserDisconnected);
    }

    size_t PendingPresences() const { return m_presences.size(); }

    void AnswerOwedAck() {
        if (Active() && m_signedIn) m_client->AnswerOwedAck();
    }

    /// Hands on the presences the last read brought, as one batch.
    void FlushPresences() {
        if (m_presences.empty()) return;
        std::vector<PresenceNote> batch;
        batch.swap(m_presences);
        if (!m_silent) m_owner.DeliverPresences(std::move(batch));
    }

    void SendRaw(const std::string& xml) {
        if (Active() && m_signedIn) m_client->SendText(xml);
    }

    // gloox::ConnectionListener
    void onConnect() override {
        m_client->GuardSignedIn();
        m_signedIn = true;
        m_owner.m_signedIn = true;
        SessionResult signedIn{SessionResult::SignedIn, m_attempt, m_client->jid().full()};
        signedIn.serverStampsIds = m_client->ServerStampsIds();
        m_owner.Deliver(std::move(signedIn));
        for (SessionResult& early : m_early) m_owner.Deliver(std::move(early));
        m_early.clear();
        m_lastProbe = std::chrono::steady_clock::now();
        // Lines the last stream did not see confirmed go first, in their order.
        m_owner.SendKeptLines(*this);
    }
    void onDisconnect(gloox::ConnectionError e) override {
        if (!m_finished) OnEnded(e);
    }
    bool onTLSConnect(const gloox::CertInfo& info) override {
        // Only a certificate that verifies against the system's or the configured CAs.
        if (info.status == gloox::CertOk) return true;
        m_tlsRejected = true;
        m_certStatus = info.status;
        LogWarning(wxString::Format("server certificate refused (status %d, issuer %s)", info.status,
                                    wxString::FromUTF8(info.issuer.c_str())));
        return false;
    }

    // gloox::IqHandler
    bool handleIq(const gloox::IQ& iq) override {
        const auto* raw = iq.findExtension<RawStanzaExtension>(kRawIqType);
        if (!raw || m_silent) return false;
        SessionResult result{SessionResult::Iq, m_attempt, std::string()};
        raw->MoveInto(result);
        result.ticket = m_client->TakeTicket();
        // A roster of 100,000 contacts is read here, not on the GUI thread.
        if (result.document && iq.subtype() == gloox::IQ::Result)
            result.roster = TakeRosterReply(result.document.get(), m_defaultGroup);
        Hand(std::move(result));
        // A request is answered by the core once its provider ran.
        return iq.subtype() == gloox::IQ::Get || iq.subtype() == gloox::IQ::Set;
    }
    void handleIqID(const gloox::IQ&, int) override {}

    // gloox::MessageHandler: every message goes to the core as received.
    void handleMessage(const gloox::Message& message, gloox::MessageSession*) override {
        if (m_silent) return;
        const auto* raw = message.findExtension<RawStanzaExtension>(kRawMessageType);
        if (!raw) return;
        SessionResult result{SessionResult::Message, m_attempt, std::string()};
        raw->MoveInto(result);
        result.ticket = m_client->TakeTicket();
        if (m_signedIn) {
            Hand(std::move(result));
        } else {
            // Lines to this resource can come between the binding and the
            // sign-in's end; the server takes them as delivered. They follow
            // the sign-in's report (the stream's limits before the sign-in
            // bound how many).
            m_early.push_back(std::move(result));
        }
    }

    // gloox::PresenceHandler
    void handlePresence(const gloox::Presence& presence) override {
        if (m_silent || !m_signedIn || !presence.from()) return;
        // A departure from a group chat: "<room JID>/<nick> <x of muc#user>".
        if (const auto* room = presence.findExtension<RawStanzaExtension>(kRawRoomPresenceType)) {
            if (presence.subtype() == gloox::Presence::Unavailable)
                ReportStanza(SessionResult::RoomPresence, presence.from().full() + " " + room->Xml());
            else if (presence.subtype() != gloox::Presence::Error)
                ReportStanza(SessionResult::RoomOccupant, presence.from().full() + " " + room->Xml());
        }
        // A room that refuses a join answers the occupant's address with an error (XEP-0045).
        if (presence.subtype() == gloox::Presence::Error && !presence.from().resource().empty() && presence.error())
            if (const std::unique_ptr<gloox::Tag> error(presence.error()->tag()); error)
                ReportStanza(SessionResult::RoomPresence, presence.from().full() + " " + error->xml());
        std::string type, show;
        StanzaTexts(presence.subtype(), &type, &show);
        const int t = PresenceTypeFromStanza(type, show);
        if (t < 0) return;
        m_presences.push_back(PresenceNote{m_attempt, presence.from().full(), t, presence.status(), presence.priority()});
    }

    // gloox::SubscriptionHandler: contact requests and their answers (RFC 6121).
    void handleSubscription(const gloox::Subscription& subscription) override {
        if (m_silent || !m_signedIn || !subscription.from()) return;
        const char* type = nullptr;
        switch (subscription.subtype()) {
            case gloox::Subscription::Subscribe: type = "subscribe"; break;
            case gloox::Subscription::Subscribed: type = "subscribed"; break;
            case gloox::Subscription::Unsubscribe: type = "unsubscribe"; break;
            case gloox::Subscription::Unsubscribed: type = "unsubscribed"; break;
            default: return;
        }
        ReportStanza(SessionResult::Subscription, std::string(type) + " " + subscription.from().bare());
    }

private:
    void OnEnded(gloox::ConnectionError e) {
        if (m_finished && !m_userEnded) return;
        if (!m_heldAfterPause.empty())
            LogWarning(wxString::Format("%zu stanzas read after a pause are left to the server, which kept them",
                                        m_heldAfterPause.size()));
        m_heldAfterPause.clear();
        const bool wasSignedIn = m_signedIn;
        m_signedIn = false;
        m_owner.m_signedIn = false;
        if (m_silent) {
            m_finished = true;
            return;
        }
        if (m_userEnded) {
            m_finished = true;
            if (wasSignedIn && m_announce) Report(SessionResult::LoggedOut, "");
            return;
        }
        if (!m_client->GuardFault().empty()) {
            LogWarning("stream refused: " + wxString::FromUTF8(m_client->GuardFault().c_str()));
            Finish(wasSignedIn ? SessionResult::Closed : SessionResult::ConnectFailed,
                   "stream refused: " + m_client->GuardFault(), FailureCause::StreamRefused);
            return;
        }
        if (e == gloox::ConnStreamError) {
            const gloox::Tag* app = m_client->streamErrorAppCondition();
            if (app && app->name() == "client-too-old" && app->xmlns() == kTalvixErrorsNs) {
                Finish(SessionResult::ClientTooOld, "the server asks for a newer client");
                return;
            }
            if (m_client->streamError() == gloox::StreamErrorConflict) {
                Finish(SessionResult::Conflict, "another session of this account took over");
                return;
            }
            if (!wasSignedIn && m_client->streamError() == gloox::StreamErrorHostUnknown) {
                Finish(SessionResult::ConnectFailed, "the server does not serve this domain",
                       FailureCause::UnknownDomain);
                return;
            }
        }
        if (!wasSignedIn) {
            if (e == gloox::ConnAuthenticationFailed || e == gloox::ConnNoSupportedAuth) {
                Finish(SessionResult::AuthFailed,
                       e == gloox::ConnNoSupportedAuth ? "no common sign-in mechanism" : "authentication failed",
                       FailureCause::Refused);
                return;
            }
            if (m_tlsRejected || e == gloox::ConnTlsFailed || e == gloox::ConnTlsNotAvailable) {
                // A server that never took up TLS did not offer it, whatever gloox calls it.
                if (e == gloox::ConnTlsNotAvailable || (m_tls && !m_tls->HandshakeStarted() && !m_tlsRejected))
                    Finish(SessionResult::TlsFailed, "the server offers no TLS", FailureCause::NoTls);
                else
                    Finish(SessionResult::TlsFailed, "TLS failed", CertificateCause());
                return;
            }
            Finish(SessionResult::ConnectFailed,
                   std::string("connection failed (gloox error ") + std::to_string(static_cast<int>(e)) + ")",
                   FailureCause::Other);
            return;
        }
        Finish(SessionResult::Closed, std::string("connection ended (gloox error ") +
                                          std::to_string(static_cast<int>(e)) + ")");
    }

    void Finish(SessionResult::Kind kind, const std::string& detail, FailureCause cause = FailureCause::None) {
        m_finished = true;
        Report(kind, detail, cause);
    }

    /// Hands on a received stanza, or holds it while the stream is in doubt.
    void Hand(SessionResult&& result) {
        if (m_suspect)
            m_heldAfterPause.push_back(std::move(result));
        else
            m_owner.Deliver(std::move(result));
    }
    void ReleaseAfterPause() {
        if (!m_suspect) return;
        m_suspect = false;
        for (SessionResult& held : m_heldAfterPause) m_owner.Deliver(std::move(held));
        m_heldAfterPause.clear();
    }

    void Report(SessionResult::Kind kind, const std::string& text, FailureCause cause = FailureCause::None) {
        m_owner.Deliver(SessionResult{kind, m_attempt, text, cause});
    }
    /// Hands on what a received stanza brought, with its ticket. Presences
    /// have none: their ticket is finished once read, as the server sends
    /// everyone's presence afresh at each sign-in and nothing of it is stored.
    void ReportStanza(SessionResult::Kind kind, const std::string& text) {
        SessionResult result{kind, m_attempt, text};
        result.ticket = m_client->TakeTicket();
        Hand(std::move(result));
    }

    /// The user's side of a refused certificate.
    FailureCause CertificateCause() const {
        if (m_certStatus & (gloox::CertSignerUnknown | gloox::CertSignerNotCa)) return FailureCause::CertificateUntrusted;
        if (m_certStatus & gloox::CertWrongPeer) return FailureCause::CertificateWrongName;
        return m_certStatus ? FailureCause::CertificateInvalid : FailureCause::Other;
    }

    JabberSession& m_owner;
    uint64_t m_attempt;
    std::unique_ptr<GuardedClient> m_client;
    const VerifiedTls* m_tls = nullptr;  // owned by m_client
    gloox::ConnectionTCPBase* m_proxyTcp = nullptr;  // owned by the proxy connection, which m_client owns
    bool m_signedIn = false;
    bool m_finished = false;
    bool m_userEnded = false;
    bool m_announce = false;
    bool m_silent = false;
    wxString m_defaultGroup;  // see SessionParams::defaultGroup
    bool m_tlsRejected = false;
    int m_certStatus = 0;  // gloox's CertStatus bits of a refused certificate
    std::chrono::steady_clock::time_point m_signInDeadline;
    std::vector<PresenceNote> m_presences;  // received, not yet handed on
    std::vector<SessionResult> m_early;     // messages received before the sign-in's end
    bool m_suspect = false;                 // see SuspectAfterPause
    std::vector<SessionResult> m_heldAfterPause;
    std::chrono::milliseconds m_keepAlive{25000};
    std::chrono::milliseconds m_answerTimeout{30000};
    std::chrono::steady_clock::time_point m_lastProbe;
    bool m_probeOwed = false;  // lines went since the last probe
};

JabberSession::JabberSession(ResultFn onResult, PresenceFn onPresence)
    : m_onResult(std::move(onResult)), m_onPresence(std::move(onPresence)) {
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_thread = std::thread([this] { Run(); });
}

JabberSession::~JabberSession() {
    Stop();
    if (m_wakeFd >= 0) close(m_wakeFd);
}

void JabberSession::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_wakeFd >= 0) eventfd_write(m_wakeFd, 1);
    if (m_thread.joinable()) m_thread.join();
}

void JabberSession::Queue(Command command) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) return;
        m_queue.push_back(std::move(command));
    }
    m_wake.notify_all();
    if (m_wakeFd >= 0) eventfd_write(m_wakeFd, 1);
}

void JabberSession::WaitAndPoll(Worker& worker, int timeoutMs) {
    const int fd = worker.SocketFd();
    if (fd < 0 || m_wakeFd < 0) {
        worker.Poll(timeoutMs * 1000);
        return;
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const std::chrono::milliseconds before = BootClock();
    if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN)) {
        eventfd_t ignored = 0;
        eventfd_read(m_wakeFd, &ignored);  // the commands are taken at the top of the loop
    }
    // Stopped or asleep in the wait: what waits in the socket may be what the server has given up.
    if (BootClock() - before > std::chrono::milliseconds(timeoutMs) + worker.AnswerTimeout()) worker.SuspectAfterPause();
    worker.Poll(0);
}

void JabberSession::WaitForRoom(int timeoutMs) {
    pollfd fds[2] = {{m_backlog->RoomFd(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0) {
        if (fds[0].revents & POLLIN) m_backlog->ClearRoomSignal();
        if (fds[1].revents & POLLIN) {
            eventfd_t ignored = 0;
            eventfd_read(m_wakeFd, &ignored);  // the commands are taken at the top of the loop
        }
    }
}

void JabberSession::Wake() {
    if (m_wakeFd >= 0) eventfd_write(m_wakeFd, 1);
}

void JabberSession::Deliver(SessionResult&& result) {
    if (!m_onResult) return;
    const size_t bytes = ReceiveBacklog::SizeOf(result);
    if (m_held.empty() && m_backlog->Fits(bytes)) {
        m_backlog->Add(bytes);
        if (result.ticket) m_lastHandedOn = result.ticket.Number();
        m_onResult(std::move(result));
    } else {
        m_held.push_back(std::move(result));
    }
}

void JabberSession::DeliverPresences(std::vector<PresenceNote>&& batch) {
    if (!m_onPresence || batch.empty()) return;
    if (!m_heldPresences.empty()) {
        m_heldPresences.insert(m_heldPresences.end(), std::make_move_iterator(batch.begin()),
                               std::make_move_iterator(batch.end()));
        return;
    }
    size_t fitting = 0;
    for (; fitting < batch.size(); ++fitting) {
        const size_t bytes = ReceiveBacklog::SizeOf(batch[fitting]);
        if (!m_backlog->Fits(bytes)) break;
        m_backlog->Add(bytes);
    }
    if (fitting < batch.size()) {
        m_heldPresences.assign(std::make_move_iterator(batch.begin() + fitting), std::make_move_iterator(batch.end()));
        batch.resize(fitting);
    }
    if (!batch.empty()) m_onPresence(std::move(batch));
}

void JabberSession::ForwardHeld() {
    while (!m_held.empty()) {
        const size_t bytes = ReceiveBacklog::SizeOf(m_held.front());
        if (!m_backlog->Fits(bytes)) return;
        m_backlog->Add(bytes);
        SessionResult result = std::move(m_held.front());
        m_held.pop_front();
        if (result.ticket) m_lastHandedOn = result.ticket.Number();
        if (m_onResult) m_onResult(std::move(result));
    }
    std::vector<PresenceNote> presences;
    presences.swap(m_heldPresences);
    DeliverPresences(std::move(presences));
}

void JabberSession::Connect(const SessionParams& params, uint64_t attempt) {
    Command c{Command::Connect, params, attempt, false, {}};
    Queue(std::move(c));
}

void JabberSession::Disconnect(bool announce) { Queue(Command{Command::Disconnect, {}, 0, announce, {}}); }

bool JabberSession::Send(const std::string& xml) {
    if (!m_signedIn) return false;
    Queue(Command{Command::Send, {}, 0, false, xml});
    return true;
}

bool JabberSession::SendLine(const std::string& xml, const std::string& id) {
    if (!m_signedIn) return false;
    Command c{Command::SendLine, {}, 0, false, xml};
    c.id = id;
    Queue(std::move(c));
    return true;
}

void JabberSession::Discard(XmlDocPtr document) {
    if (!document) return;
    Command c{Command::Discard};
    c.document = std::move(document);
    Queue(std::move(c));
}

void JabberSession::ReleaseFreedMemory() { Queue(Command{Command::ReleaseMemory}); }

bool JabberSession::IsSignedIn() const { return m_signedIn; }

bool JabberSession::HasNewerCommand() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop) return true;
    for (const Command& c : m_queue)
        if (c.kind == Command::Connect || c.kind == Command::Disconnect) return true;
    return false;
}

void JabberSession::Run() {
    std::unique_ptr<Worker> worker;
    std::chrono::milliseconds lastTurn = BootClock();
    for (;;) {
        std::deque<Command> commands;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if ((!worker || !worker->Active()) && !HoldsAny())
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) break;
            commands.swap(m_queue);
        }
        for (Command& c : commands) {
            switch (c.kind) {
                case Command::Connect: {
                    EndWorker(worker);  // a new attempt ends the old one without a report
                    // and what it read is no longer wanted (what became of the user's lines still is)
                    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                                [](const SessionResult& r) {
                                                    return r.kind != SessionResult::LineDelivered &&
                                                           r.kind != SessionResult::LineNotDelivered;
                                                }),
                                 m_held.end());
                    m_heldPresences.clear();
                    m_lastHandedOn = 0;
                    m_lastAttempt = c.attempt;
                    // Lines go again only on a stream of the account that wrote them.
                    const std::string account = c.params.user + "@" + c.params.domain;
                    if (account != m_linesAccount) GiveUpLines(m_lines.TakeAll(), "another account signs in");
                    m_linesAccount = account;
                    worker = std::make_unique<Worker>(*this, c.attempt);
                    worker->Start(c.params);
                    break;
                }
                case Command::Disconnect:
                    // Stanzas read and not handed on stay unacknowledged: the
                    // server keeps them for the next sign-in.
                    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                                [](const SessionResult& r) { return bool(r.ticket); }),
                                 m_held.end());
                    if (worker) worker->End(c.announce, m_lastHandedOn);
                    // The user ended the session: what the server did not confirm is not delivered.
                    GiveUpLines(m_lines.TakeAll(), "the session was ended");
                    break;
                case Command::Send:
                    if (worker) worker->SendRaw(c.xml);
                    break;
                case Command::SendLine:
                    GiveUpLines(m_lines.Add(std::move(c.id), std::move(c.xml)), "too many lines waited for the server");
                    if (worker && worker->IsSignedIn()) SendKeptLines(*worker);
                    break;
                case Command::Discard:
                    c.document.reset();
                    break;
                case Command::ReleaseMemory:
                    malloc_trim(0);
                    break;
            }
        }
        // A turn long after the last: the process was stopped or the computer slept.
        const std::chrono::milliseconds now = BootClock();
        if (worker && now - lastTurn > worker->AnswerTimeout()) worker->SuspectAfterPause();
        lastTurn = now;
        // A queued command ends the wait on the socket: replies to requests
        // sent in answer to earlier replies are not held back by the wait.
        ForwardHeld();
        if (worker) worker->AnswerOwedAck();
        if (worker && worker->Active() && MayRead()) {
            WaitAndPoll(*worker, 10);
            worker->CheckSignInDeadline();
            worker->KeepAlive(true);
            // Whatever else is already buffered joins the same batch.
            for (int i = 0; i < 256 && worker->Active() && MayRead() && worker->PendingPresences() < 4096; ++i) {
                const size_t before = worker->PendingPresences();
                worker->Poll(0);
                if (worker->PendingPresences() == before) break;
            }
            worker->FlushPresences();
        } else if ((worker && worker->Active()) || HoldsAny()) {
            // The GUI thread is behind: the server keeps the rest until it catches up.
            WaitForRoom(100);
            if (worker) {
                worker->CheckSignInDeadline();
                worker->KeepAlive(false);
            }
        }
        if (worker && !worker->Active()) EndWorker(worker);
    }
    EndWorker(worker);
    m_signedIn = false;
    if (!m_lines.Empty())
        LogWarning(wxString::Format("%zu lines were not confirmed by the server when the session ended", m_lines.Size()));
}

void JabberSession::EndWorker(std::unique_ptr<Worker>& worker) {
    if (!worker) return;
    worker.reset();
    m_lines.StreamEnded();
}

void JabberSession::SendKeptLines(Worker& worker) {
    while (OutboundLines::Line* line = m_lines.NextUnsent()) worker.SendLine(*line);
}

void JabberSession::ConfirmLines(uint64_t mark) {
    for (OutboundLines::Line& line : m_lines.Confirm(mark))
        Deliver(SessionResult{SessionResult::LineDelivered, m_lastAttempt, std::move(line.id)});
}

void JabberSession::GiveUpLines(std::vector<OutboundLines::Line> lines, const char* why) {
    if (lines.empty()) return;
    LogWarning(wxString::Format("%zu lines not confirmed by the server are given up: %s", lines.size(), why));
    for (OutboundLines::Line& line : lines)
        Deliver(SessionResult{SessionResult::LineNotDelivered, m_lastAttempt, std::move(line.xml)});
}

}  // namespace chatkernel

