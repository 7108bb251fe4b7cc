#pragma once
// The XMPP connection of the IM core: one thread owns the gloox client.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OutboundLines.h"
#include "ReceiveBacklog.h"
#include "RosterRecords.h"
#include "StanzaAcks.h"
#include "StanzaDocument.h"

namespace chatkernel {

/// The proxy a sign-in goes through; texts are UTF-8.
struct ProxyParams {
    enum Mode { None = 0, Http = 1, Socks5 = 2 };
    Mode mode = None;
    std::string host;
    int port = 0;
    std::string user;      ///< empty: the proxy asks for no credentials
    std::string password;
};

/// What a sign-in needs; texts are UTF-8.
struct SessionParams {
    std::string user;      ///< node part, already escaped ("\40" for "@")
    std::string domain;    ///< XMPP domain of the account
    std::string host;      ///< address to connect to
    int port = 5222;
    std::string resource;
    std::string password;
    int priority = 5;
    int presence = 0;      ///< 0 available, 1 away
    bool plain = false;    ///< no TLS (loopback only, checked by the caller)
    std::vector<std::string> caFiles;
    ProxyParams proxy;     ///< TLS is still checked against `domain` through it
    /// A server that has not signed the session in by then ends the attempt
    /// (ConnectFailed): one that accepts the connection and never answers
    /// would otherwise keep it waiting for ever.
    int signInTimeoutMs = 30000;
    /// The group of a roster contact that names none, in the user's
    /// language: the roster reply is read whole on the session thread.
    std::string defaultGroup;
    /// A signed-in stream quiet this long is asked for a sign of life; one
    /// whose server leaves a request (that one, or the one after a line)
    /// unanswered for `answerTimeoutMs` is taken as lost and ended, so the
    /// client reconnects: a dead connection is found within their sum.
    int keepAliveMs = 25000;
    int answerTimeoutMs = 30000;
};

/// Why an attempt or a session failed, as far as the user can act on it.
enum class FailureCause {
    None,
    Unreachable,           ///< no TCP connection to the address and port
    UnknownDomain,         ///< the server does not serve the XMPP domain
    CertificateUntrusted,  ///< the certificate's issuer is not trusted
    CertificateWrongName,  ///< the certificate is not for the XMPP domain
    CertificateInvalid,    ///< expired, not yet valid, revoked or damaged
    NoTls,                 ///< the server offers no TLS
    Refused,               ///< account or password refused
    StreamRefused,         ///< the server broke the stream limits
    Other,
};

/// What happened to an attempt; delivered from the session thread.
struct SessionResult {
    enum Kind { SignedIn, AuthFailed, TlsFailed, ClientTooOld, ConnectFailed, Conflict, Closed, LoggedOut, Iq, Message,
                Subscription, RoomPresence, RoomOccupant,
                LineDelivered,      ///< a line of SendLine reached the server; `text` is its id
                LineNotDelivered,   ///< a line of SendLine was given up; `text` is the stanza
    };
    Kind kind;
    uint64_t attempt;
    std::string text;  ///< the full JID for SignedIn, the stanza for Iq, "<type> <bare JID>"
                       ///< for Subscription, "<full JID> <muc#user x>" (a departure) or "<full JID> <error>"
                       ///< (a refused join) for RoomPresence, "<full JID> <muc#user x>" for
                       ///< RoomOccupant (an occupant present), a detail otherwise
    FailureCause cause = FailureCause::None;
    /// Iq: the stanza as a document, built on the session thread (`text` is
    /// then empty), and the characters of its text; null when only the text
    /// gives it exactly (see StanzaDocument). Message: the stanza as a
    /// document, made on the session thread (`text` stays empty), and the
    /// characters of its text; null when they pass kMaxMessageChars or the
    /// parser refused it (see ParsedStanzaDocument).
    XmlDocPtr document{};
    size_t documentChars = 0;
    /// A message over the characters read at once: the bytes it took as it
    /// travelled (its start tag in `text` when that is past the server's limit).
    size_t arrivedBytes = 0;
    /// Iq: a roster result's items, read here and taken out of `document`.
    std::unique_ptr<RosterRecords> roster{};
    /// Iq, Message, Subscription, RoomPresence, RoomOccupant with stream management on:
    /// finished by whoever handles the stanza (a message once its record is
    /// stored); the server is told of it only then.
    StanzaTicket ticket{};
    /// SignedIn: whether the server said, before anything it kept for the
    /// user came, that it stamps its own stanza-ids; unknown when it did not
    /// answer in time.
    std::optional<bool> serverStampsIds{};
};

/// Another user's presence as the session received it.
struct PresenceNote {
    uint64_t attempt;
    std::string jid;     ///< full JID of the sender
    int type;            ///< 0 available, 1 away, 2 offline
    std::string status;  ///< the status text, UTF-8
    int priority = 0;    ///< of the sender's resource (RFC 6121 4.7.2.3)
};

/// The client's presence type (0 available, 1 away, 2 offline) for a
/// presence stanza's type attribute and show text; -1 for stanzas that say
/// nothing about availability (probes, errors, subscriptions).
int PresenceTypeFromStanza(const std::string& type, const std::string& show);

/// Runs the XMPP session on its own thread. Other threads only queue
/// commands; results come back through the callback on the session thread,
/// tagged with the attempt they belong to.
///
/// Whoever receives the results and presences tells Backlog() when it takes
/// each for handling (ReceiveBacklog::Take with its SizeOf): while too many
/// wait, the session holds what it has read and reads no more.
class JabberSession {
public:
    using ResultFn = std::function<void(SessionResult&&)>;
    /// Presences that arrived together, in order; called on the session thread.
    using PresenceFn = std::function<void(std::vector<PresenceNote>&&)>;

    explicit JabberSession(ResultFn onResult, PresenceFn onPresence = {});
    ~JabberSession();  ///< stops and joins the thread
    JabberSession(const JabberSession&) = delete;
    JabberSession& operator=(const JabberSession&) = delete;

    /// Starts an attempt (ending any current one silently).
    void Connect(const SessionParams& params, uint64_t attempt);
    /// Ends the current attempt or session; `announce` reports LoggedOut when
    /// signed in, after everything read before. Nothing more is read; a
    /// server with stream management is told which stanzas were finished
    /// (what was handed on is waited for, a little): it keeps the rest for
    /// the next sign-in.
    void Disconnect(bool announce);
    /// Queues raw stanza text; false when no session is signed in.
    bool Send(const std::string& xml);
    /// Queues a line (a message stanza with the id `id`): kept until the
    /// server confirms it, sent again on the next stream of the same account
    /// when one ends first, and reported LineDelivered, or LineNotDelivered
    /// when given up (a sign-out, another account, too many waiting).
    /// False when no session is signed in.
    bool SendLine(const std::string& xml, const std::string& id);
    /// Frees a received document on the session thread, which built it: the
    /// allocator's deferred work after freeing a large one (a roster of
    /// thousands) would otherwise fall on the caller, tens of milliseconds later.
    void Discard(XmlDocPtr document);
    /// Gives the memory freed in the process back to the system, on the
    /// session thread (after a large roster is listed: its reply's parse
    /// trees leave hundreds of megabytes resident otherwise).
    void ReleaseFreedMemory();
    bool IsSignedIn() const;
    /// Stops the thread; no result is delivered afterwards.
    void Stop();
    /// What was handed on and not yet taken; outlives the session for late takers.
    const std::shared_ptr<ReceiveBacklog>& Backlog() const { return m_backlog; }

private:
    struct Command {
        enum Kind { Connect, Disconnect, Send, SendLine, Discard, ReleaseMemory } kind;
        SessionParams params{};
        uint64_t attempt = 0;
        bool announce = false;
        std::string xml{};
        XmlDocPtr document{};
        std::string id{};
    };
    class Worker;

    void Run();
    void Queue(Command command);
    /// Ends the session thread's wait (any thread).
    void Wake();
    /// Waits up to `timeoutMs` for the worker's socket to have data or for a
    /// queued command, then reads what is there.
    void WaitAndPoll(Worker& worker, int timeoutMs);
    /// Whether a stop, connect or disconnect waits (an attempt in progress gives way).
    bool HasNewerCommand() const;
    // Session thread: hand outcomes on while the backlog has room, hold them otherwise.
    void Deliver(SessionResult&& result);
    void DeliverPresences(std::vector<PresenceNote>&& batch);
    /// Hands on what was held, as far as the backlog has room.
    void ForwardHeld();
    bool HoldsAny() const { return !m_held.empty() || !m_heldPresences.empty(); }
    /// Whether the socket may be read: nothing held and the backlog open.
    bool MayRead() const { return !HoldsAny() && m_backlog->Open(); }
    /// Waits up to `timeoutMs` for room in the backlog or a queued command.
    void WaitForRoom(int timeoutMs);
    // Session thread: the user's lines on their way.
    /// Sends on `worker`'s stream the lines it has not carried yet.
    void SendKeptLines(Worker& worker);
    /// The server confirmed its stream up to `mark`.
    void ConfirmLines(uint64_t mark);
    /// Reports `lines` as not delivered, saying `why` in the log.
    void GiveUpLines(std::vector<OutboundLines::Line> lines, const char* why);
    /// The current stream's worker is gone.
    void EndWorker(std::unique_ptr<Worker>& worker);

    ResultFn m_onResult;
    PresenceFn m_onPresence;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_wakeFd = -1;  // readable while commands are queued: a request leaves at once, not after a read times out
    std::deque<Command> m_queue;
    bool m_stop = false;
    std::atomic<bool> m_signedIn{false};
    std::shared_ptr<ReceiveBacklog> m_backlog = std::make_shared<ReceiveBacklog>();
    uint64_t m_lastHandedOn = 0;                // session thread: the ticket number last handed on
    std::deque<SessionResult> m_held;           // session thread: read, waiting for room
    std::vector<PresenceNote> m_heldPresences;  // session thread: read, waiting for room
    OutboundLines m_lines;                      // session thread: the user's lines not yet confirmed
    std::string m_linesAccount;                 // session thread: whose lines they are (user@domain)
    uint64_t m_lastAttempt = 0;                 // session thread: of the last Connect
    std::thread m_thread;
};

}  // namespace chatkernel
