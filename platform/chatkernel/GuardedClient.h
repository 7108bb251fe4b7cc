#pragma once
// The gloox client of the IM core's session.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <gloox/client.h>

#include "StanzaAcks.h"
#include "StreamGuard.h"

namespace chatkernel {

/// gloox's client with its raw-text send opened up (stanzas of the plug-ins
/// are written as text by their request packets), and with every received
/// byte passed through a StreamGuard before gloox parses it: the plain bytes
/// before TLS and the decrypted ones after. gloox gets every byte the guard
/// admits, also those around a stanza it skipped; once the guard refuses the
/// stream nothing more reaches gloox, and the owner ends the stream (the
/// session thread does so after each read).
///
/// With stream management on, the server's acknowledgement requests are
/// answered here, not by gloox (which counts a stanza as soon as it parsed
/// it): each received stanza gets a ticket, taken by the handler that hands
/// it on, and the answer counts only the stanzas whose tickets are finished.
///
/// The initial presence waits for the server to say whether it stamps its
/// own stanza-ids on what it hands the account (its disco#info): what it
/// kept for the user comes right after that presence, and only those ids
/// tell a line handed over again from a new one.
class GuardedClient : public gloox::Client {
public:
    /// Told once per sender of the stanzas skipped from it (see StreamGuard).
    using SkipFn = StreamGuard::SkipFn;

    using gloox::Client::Client;
    /// Sends one stanza written as text (the callers send one at a time).
    void SendText(const std::string& xml) {
        NoteRequest(xml);
        gloox::ClientBase::send(xml);
        if (m_smContext >= CtxSMEnabled) ++m_textStanzasSent;
        else ++m_textStanzasBeforeSm;
    }

    /// What this stream sent so far, numbered as the server numbers it: the
    /// stanzas since stream management was enabled (gloox's own and those
    /// sent as text); without stream management the stanzas sent as text.
    uint64_t SentMark() const;
    /// Asks the server to confirm what was sent so far: an acknowledgement
    /// request (XEP-0198) with stream management, else a ping (XEP-0199),
    /// which the server answers only after what came before it.
    void Probe();
    /// When the oldest unanswered probe went, or the last stanza came after
    /// it (the server is alive, its answer behind what it sent before);
    /// nullopt when none waits.
    std::optional<std::chrono::steady_clock::time_point> OldestUnansweredProbe() const;
    /// The unanswered probes' clocks start again (the stream was not read
    /// meanwhile, so an answer could not have been seen).
    void RestartProbeClocks();
    /// Called with the mark (see SentMark) up to which the server confirmed
    /// what was sent; before connecting.
    void SetOnConfirmed(std::function<void(uint64_t)> onConfirmed) { m_onConfirmed = std::move(onConfirmed); }

    /// Limits other than the defaults; before connecting.
    void SetLimits(const StreamLimits& limits) {
        m_plainGuard = StreamGuard(limits);
        m_tlsGuard = StreamGuard(limits);
        WatchSkips();
    }
    void SetOnSkip(SkipFn onSkip) {
        m_onSkip = std::move(onSkip);
        WatchSkips();
    }
    /// Why the stream was refused; empty while the server keeps to the limits.
    const std::string& GuardFault() const { return m_guardFault; }
    void GuardSignedIn() {
        m_plainGuard.SetSignedIn();
        m_tlsGuard.SetSignedIn();
    }

    /// Called whenever more received stanzas are finished, on the thread
    /// that finished them (it should wake this client's thread, which then
    /// calls AnswerOwedAck); before connecting.
    void SetOnAcksAdvance(std::function<void()> onAdvance) { m_onAcksAdvance = std::move(onAdvance); }
    /// The ticket of the stanza being handled, for a handler that hands it
    /// on; empty when stream management is off or it was taken already.
    StanzaTicket TakeTicket() { return std::move(m_ticket); }
    /// The received stanzas of this stream; null until stream management is on.
    const std::shared_ptr<StanzaAcks>& Acks() const { return m_acks; }
    /// Tells the server how many stanzas are finished, when it asked for
    /// more than it was last told and more are finished now.
    void AnswerOwedAck();
    /// Tells the server how many stanzas are finished (the stream's end).
    void Acknowledge();

    /// Longest wait for the server's features before the initial presence
    /// goes anyway; before connecting.
    void SetFeaturesWait(std::chrono::milliseconds wait) { m_featuresWait = wait; }
    /// Whether the server said it stamps its own stanza-ids (XEP-0359: it
    /// archives, XEP-0313, or says so) on what it hands the account; unknown
    /// when it did not answer before the initial presence went.
    std::optional<bool> ServerStampsIds() const { return m_serverStampsIds; }
    /// Sends the held initial presence once its wait is over; true when it
    /// went so (the server did not answer in time). Call after each read.
    bool ReleaseLatePresence();

    void handleTag(gloox::Tag* tag) override;
    void handleReceivedData(const gloox::ConnectionBase* connection, const std::string& data) override {
        if (!m_guardFault.empty()) return;
        // Once TLS is on, these bytes are records; their plain text comes through handleDecryptedData.
        if (m_encryptionActive) {
            gloox::Client::handleReceivedData(connection, data);
            return;
        }
        Admit(m_plainGuard, data,
              [this, connection](const std::string& admitted) { gloox::Client::handleReceivedData(connection, admitted); });
    }
    void handleDecryptedData(const gloox::TLSBase* tls, const std::string& data) override {
        if (!m_guardFault.empty()) return;
        Admit(m_tlsGuard, data, [this, tls](const std::string& admitted) { gloox::Client::handleDecryptedData(tls, admitted); });
    }

private:
    using PassFn = std::function<void(const std::string&)>;
    // Where gloox sends the initial presence and reports the sign-in
    // (private in gloox::Client, overridden all the same): the server's
    // features are asked first.
    void rosterFilled() override;
    /// Sends the initial presence and reports the sign-in, gloox's way.
    void ReleasePresence();
    /// Whether `tag` answers the features request; takes the answer.
    bool TakeFeatures(const gloox::Tag& tag);
    /// Passes what `guard` admits of `data` to gloox through `pass`.
    void Admit(StreamGuard& guard, const std::string& data, const PassFn& pass);
    void SendAck(uint64_t handled);
    /// Whether `tag` answers a probe; takes the answer.
    bool TakeProbeAnswer(const gloox::Tag& tag);
    /// Stream-management elements: the server does not count them.
    void SendControl(const std::string& xml) { gloox::ClientBase::send(xml); }

    /// An iq get or set of this client: its reply may be larger than other stanzas.
    void NoteRequest(const std::string& xml);
    void WatchSkips();
    /// Once per sender, and for a bounded number of senders.
    void OnSkipped(const std::string& from, const std::string& why);

    StreamGuard m_plainGuard;
    StreamGuard m_tlsGuard;
    std::string m_guardFault;
    SkipFn m_onSkip;
    std::unordered_set<std::string> m_skippedSenders;
    // While Admit runs: what is admitted so far and where it goes.
    std::string* m_admitting = nullptr;
    const PassFn* m_pass = nullptr;
    std::function<void()> m_onAcksAdvance;
    std::shared_ptr<StanzaAcks> m_acks;
    StanzaTicket m_ticket;          // of the stanza gloox is handling
    uint64_t m_requested = 0;       // stanzas received when the server last asked
    uint64_t m_told = 0;            // the count last sent
    std::chrono::milliseconds m_featuresWait{10000};
    std::string m_featuresId;       // of the request under way, while the presence waits
    std::chrono::steady_clock::time_point m_presenceDeadline;
    std::optional<bool> m_serverStampsIds;
    uint64_t m_textStanzasSent = 0;       // sent as text with stream management on
    uint64_t m_textStanzasBeforeSm = 0;   // sent as text before (or without) it
    struct ProbeSent {
        std::string pingId;  // empty for an acknowledgement request
        uint64_t mark;
        std::chrono::steady_clock::time_point at;
    };
    std::deque<ProbeSent> m_probes;  // unanswered, oldest first
    uint64_t m_probesMade = 0;
    std::function<void(uint64_t)> m_onConfirmed;
    bool m_miscountTold = false;
};

}  // namespace chatkernel
