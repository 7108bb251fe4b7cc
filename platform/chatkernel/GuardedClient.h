#pragma once
// The gloox client of the IM core's session.
#include <functional>
#include <string>
#include <unordered_set>

#include <gloox/client.h>

#include "StreamGuard.h"

namespace chatkernel {

/// gloox's client with its raw-text send opened up (stanzas of the plug-ins
/// are written as text by their request packets), and with every received
/// byte passed through a StreamGuard before gloox parses it: the plain bytes
/// before TLS and the decrypted ones after. gloox gets every byte the guard
/// admits, also those around a stanza it skipped; once the guard refuses the
/// stream nothing more reaches gloox, and the owner ends the stream (the
/// session thread does so after each read).
class GuardedClient : public gloox::Client {
public:
    /// Told once per sender of the stanzas skipped from it (see StreamGuard).
    using SkipFn = StreamGuard::SkipFn;

    using gloox::Client::Client;
    void SendText(const std::string& xml) {
        NoteRequest(xml);
        gloox::ClientBase::send(xml);
    }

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

    void handleReceivedData(const gloox::ConnectionBase* connection, const std::string& data) override {
        if (!m_guardFault.empty()) return;
        // Once TLS is on, these bytes are records; their plain text comes through handleDecryptedData.
        if (m_encryptionActive) {
            gloox::Client::handleReceivedData(connection, data);
            return;
        }
        std::string admitted;
        Admit(m_plainGuard, data, &admitted);
        if (!admitted.empty()) gloox::Client::handleReceivedData(connection, admitted);
    }
    void handleDecryptedData(const gloox::TLSBase* tls, const std::string& data) override {
        if (!m_guardFault.empty()) return;
        std::string admitted;
        Admit(m_tlsGuard, data, &admitted);
        if (!admitted.empty()) gloox::Client::handleDecryptedData(tls, admitted);
    }

private:
    void Admit(StreamGuard& guard, const std::string& data, std::string* admitted) {
        admitted->reserve(data.size());
        if (!guard.Feed(data, admitted)) m_guardFault = guard.Fault();
    }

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
};

}  // namespace chatkernel
