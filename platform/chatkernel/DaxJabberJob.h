#pragma once
// The IM core's session singleton (DaxJabber is the same object).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <wx/event.h>
#include <wx/string.h>

#include "RosterRecords.h"

class wxTimer;
class wxXml2Document;

class Dax_xml_Configfile;
namespace chatkernel {
class IdleTurn;
class JabberSession;
struct SessionResult;
struct PresenceNote;
class ReceiveBacklog;
}  // namespace chatkernel

/// The XMPP session of the signed-in user.
///
/// The connection runs on a session thread of its own; every outcome comes
/// back to the GUI thread and is delivered through the event centre:
/// jabEVT_JABBER_SIGNIN_STARTED once an attempt is under way, then
/// jabEVT_JABBER_LOGIN_SUCCESS, jabEVT_JABBER_LOGIN_ERROR (code in the
/// integer), jabEVT_JABBER_CONNECTION_LOST (reason in the string). Other
/// users' presences go out one by one as jabEVT_JABBER_PRESENCE, those that
/// arrived together in one hop to the GUI thread. Outcomes of a cancelled
/// attempt, or after Release, are dropped.
class DaxJabberJob : public wxEvtHandler {
public:
    static DaxJabberJob* GetInstance();
    /// Ends the session, joins its thread and drops every pending outcome.
    static void Release();
    /// The job when it exists (never makes one).
    static DaxJabberJob* Find();
    /// GUI thread, the client quitting: handles at once every outcome the
    /// session has read, however many, and ends the session. Signed in, it
    /// first tells the server the user is unavailable (what comes for the
    /// user from then on stays with the server) and asks for an answer, reads
    /// on until it came (everything routed here before it is then read, and
    /// what follows is not waited for), or until `limit` has passed, then ends
    /// the stream and handles all that was read before the end.
    void DeliverWaitingResults(std::chrono::milliseconds limit = std::chrono::milliseconds(30000));
    ~DaxJabberJob() override;

    /// Sends an event through the event centre (see DaxJabberEventCenter::SendEvent).
    bool SendEvent(wxEvent& event, int mode = 0);

    // ---- sign-in ------------------------------------------------------------
    /// The login profiles (`<app>/config/profiles.xml`).
    Dax_xml_Configfile* GetConfigFile();
    /// Reads the profiles again from their file.
    bool RefreshFile();
    void SetMyPassWord(const wxString& password);
    wxString GetMyPassWord() const;
    /// Single sign-on: with both switches on, sessions authenticate with
    /// `key` in place of the password, which is then never sent.
    void SetSingleSignOn(const wxString& key, bool useKey, bool keyOnly);
    bool IsSingleSignOn() const;
    /// Starts signing in with the selected (else first) profile and the server
    /// settings; false when nothing was started (no account, server or port).
    bool JabberSessionConnect();
    /// Signs in as JabberSessionConnect does, to `ip`:`port` of the same
    /// cluster (same XMPP domain, certificate checked against it); false
    /// when nothing was started.
    bool JabberSessionConnectForCluster(const wxString& ip, const wxString& port);
    /// Cancels a sign-in (no event) or signs out ("logout").
    void JabberSessionDisconnect(const wxString& text = wxEmptyString);
    /// Ends a signed-in stream because what it brings cannot be stored: the
    /// server is told nothing more, keeps what was not acknowledged for the
    /// next stream, and whatever this one still hands on is dropped. The
    /// connection is reported lost with "unkept" (no reconnect follows by
    /// itself).
    void EndStreamUnstored();
    /// 0 signed out, 1 signing in, 2 signed in.
    int GetSessionState() const { return m_state; }
    bool IsConnected() const { return m_state == 2; }
    /// Changes with every connection attempt: what was asked on an earlier one gets no answer.
    uint64_t GetConnectionAttempt() const { return m_attempt.load(); }
    /// True while a session is signing in or signed in.
    bool IsJabberSessionExisting() const { return m_state != 0; }
    /// The received stanzas waiting for the GUI thread, and their peak (read-only figures).
    const chatkernel::ReceiveBacklog& GetReceiveBacklog() const;
    /// Why the last attempt or session failed, in the user's words; empty
    /// after a sign-in, a sign-out or a cancelled attempt. Set before the
    /// failure's event is sent.
    wxString GetLastFailure() const;

    // ---- password change (XEP-0077) -----------------------------------------
    /// Asks the server to take `password` as the account's new password;
    /// jabEVT_JABBER_CHECKPASS_CHANGED or _FAILED tells the outcome. False
    /// when nothing was sent (not signed in, empty password).
    bool ChangePassword(const wxString& password);
    /// The server's answer to ChangePassword (its reply provider).
    void OnPasswordChangeAnswer(bool taken, const wxString& condition);
    /// The password the server last took through ChangePassword; empty before.
    wxString GetPrivatePassword() const;

    // ---- identity -----------------------------------------------------------
    /// The signed-in user's full JID (the offline JID before any sign-in).
    wxString GetMyJid() const;
    wxString GetMyJidWithResource() const { return GetMyJid(); }
    /// The own JID without resource.
    wxString GetMyOfflineJid() const;
    void SetMyJid(const wxString& jid);
    /// The account name of the running or last session, as it signed in.
    wxString GetUserNameW() const;
    /// The server's domain of the session.
    wxString GetServername() const;
    /// The server of the last successful sign-in.
    wxString GetLastServename() const;
    /// The address the last sign-in connected to (host name or IP).
    wxString GetServerAddress() const;
    /// The own data folder (no trailing separator); empty before any JID is
    /// known. Safe from any thread.
    wxString GetUserLocal() const;

    // ---- sending (any thread) -----------------------------------------------
    /// Sends one stanza (iq, message or presence) as it is. Text that is not
    /// one well-formed stanza is refused, and so is one larger than the
    /// server's stanza limit (chatkernel::StanzaLimit), which would end the
    /// stream. False when not signed in.
    bool StringSend(const wxString& text);
    /// The chat message SendJabberMessage sends, with the id `id`.
    static wxString ChatMessageXml(const wxString& id, const wxString& jid, const wxString& body,
                                   const wxString& subject, const wxString& thread, const wxString& extension);
    /// Sends a chat message.
    bool SendJabberMessage(const wxString& jid, const wxString& body, const wxString& subject = wxEmptyString,
                           const wxString& thread = wxEmptyString, bool receipt = false, bool offline = false,
                           const wxString& extension = wxEmptyString);
    /// Sends a chat message; `id` receives its id (its
    /// jabEVT_JABBER_LINE_DELIVERED names it once the server has it).
    bool SendJabberMessage(const wxString& jid, const wxString& body, const wxString& subject,
                           const wxString& thread, bool receipt, bool offline, const wxString& extension,
                           wxString* id);
    /// Sends a broadcast of `message` to the listed contact groups, departments
    /// (ids) and users (bare JIDs), each list separated by ","; `title` is its
    /// title. The last two texts are kept for the host's calls and unused.
    /// False when nobody is listed or nothing could be sent.
    bool SendDefinedBroad(const wxString& message, const wxString& groups, const wxString& departments,
                          const wxString& users, const wxString& title, const wxString& kind,
                          const wxString& reserved);
    /// The contacts of the roster result being delivered, read on the
    /// session thread (its document no longer holds the items); null for
    /// any other stanza, one whose items only its text gives, or once taken.
    std::unique_ptr<RosterRecords> TakeRosterReply() { return std::move(m_rosterReply); }
    /// Has the session thread give memory freed in the process back to the
    /// system (see JabberSession::ReleaseFreedMemory) once the GUI thread
    /// has been asked no more for kReleaseQuietMs: those asking (the views
    /// done listing a large roster) finish one after another, and a release
    /// while one still lists slows it down. Nothing when no session runs.
    void ReleaseFreedMemory();
    static constexpr int kReleaseQuietMs = 1500;
    /// Maps an IQ payload namespace to its provider class (see IQProviderManager).
    bool RegisterIQProvider(const wxString& xmlns, const wxString& className, bool anySender = false);

    wxString GetCreatemeetingUrl() const { return m_createMeetingUrl; }
    void SetCreatemeetingUrl(const wxString& url) { m_createMeetingUrl = url; }
    wxString GetjoinmeetingUrl() const { return m_joinMeetingUrl; }
    void SetJoinmeetingUrl(const wxString& url) { m_joinMeetingUrl = url; }

private:
    DaxJabberJob();
    /// Signs in; a non-empty `clusterHost` replaces the configured server.
    bool Connect(const wxString& clusterHost, const wxString& clusterPort);
    /// `result`'s document, if any, is taken.
    void OnSessionResult(chatkernel::SessionResult& result);
    /// A line reached the server, or was given up: its chat is told.
    void OnLineOutcome(const chatkernel::SessionResult& result);
    /// Hands a received document back to the session thread, which built it
    /// and frees it there (unless a handler still holds it).
    void FreeOnSession(wxXml2Document& doc);
    /// GUI thread: sends the queued presences as jabEVT_JABBER_PRESENCE, the
    /// latest of each resource only, for a slice of time; the rest follow
    /// in an idle turn, as DeliverResults's do. `resumed`: called by that turn.
    void DeliverPresences(bool resumed = false);
    /// GUI thread: forgets the queued presences (the quit shows none).
    void DropPresences();
    /// Sends the quit's request the server answers after all it sent
    /// before; its id, or empty when nothing was sent.
    std::string SendQuitSync();
    /// Handles the session's outcomes in arrival order, until none waits or
    /// a slice of the GUI thread's time is used up; the rest follows in an
    /// idle turn (chatkernel::IdleTurn), so the toolkit paints, takes input
    /// and serves queued calls between slices. `resumed`: called by that turn.
    void DeliverResults(bool resumed = false);
    void SendLost(const wxString& reason);
    void SendLoginError(int code);
    /// Counts a stream refusal (or any other end, which breaks the row);
    /// true when the same refusal came often enough to stop reconnecting.
    bool RefusedAgain(const chatkernel::SessionResult& result, const wxString& detail);
    void EndSession();

    std::unique_ptr<chatkernel::JabberSession> m_session;
    std::unique_ptr<Dax_xml_Configfile> m_configFile;
    std::shared_ptr<int> m_alive;  // outcomes queued to the GUI thread check it
    struct PresenceQueue;
    std::shared_ptr<PresenceQueue> m_presences;  // filled by the session thread
    struct ResultQueue;
    std::shared_ptr<ResultQueue> m_results;  // filled by the session thread
    std::unique_ptr<RosterRecords> m_rosterReply;  // see TakeRosterReply
    std::unique_ptr<chatkernel::IdleTurn> m_resumeDelivery;  // made on the GUI thread at first use
    std::unique_ptr<chatkernel::IdleTurn> m_resumePresences;  // made on the GUI thread at first use
    std::unique_ptr<wxTimer> m_releaseMemory;  // made on the GUI thread at first use
    std::atomic<uint64_t> m_attempt{0};
    std::atomic<int> m_state{0};

    mutable std::mutex m_mutex;  // guards the texts below
    wxString m_password;
    wxString m_userName;
    wxString m_ssoKey;
    wxString m_pendingPassword;  // sent to the server, not yet taken
    wxString m_privatePassword;  // taken by the server
    bool m_ssoUseKey = false;
    bool m_ssoKeyOnly = false;
    wxString m_myJid;
    wxString m_domain;
    wxString m_serverAddress;
    wxString m_lastServer;
    wxString m_lastFailure;
    // The stream refusal the last attempts ended with, and how often in a
    // row: a server that breaks the limits the same way every time is not
    // reconnected to for ever (GUI thread only).
    wxString m_lastRefusal;
    int m_sameRefusals = 0;

    wxString m_createMeetingUrl;
    wxString m_joinMeetingUrl;
};

typedef DaxJabberJob DaxJabber;
