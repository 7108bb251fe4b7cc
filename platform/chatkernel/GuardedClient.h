#pragma once
// The gloox client of the IM core's session.
#include <string>

#include <gloox/client.h>

#include "StreamGuard.h"

namespace chatkernel {

/// gloox's client with its raw-text send opened up (stanzas of the plug-ins
/// are written as text by their request packets), and with every received
/// byte passed through a StreamGuard before gloox parses it: the plain bytes
/// before TLS and the decrypted ones after. Past a limit nothing more reaches
/// gloox; the owner then ends the stream (the session thread does so after
/// each read).
class GuardedClient : public gloox::Client {
public:
    using gloox::Client::Client;
    void SendText(const std::string& xml) { gloox::ClientBase::send(xml); }

    /// Limits other than the defaults; before connecting.
    void SetLimits(const StreamLimits& limits) {
        m_plainGuard = StreamGuard(limits);
        m_tlsGuard = StreamGuard(limits);
    }
    /// Why the stream was refused; empty while the server keeps to the limits.
    const std::string& GuardFault() const { return m_guardFault; }
    void GuardSignedIn() {
        m_plainGuard.SetSignedIn();
        m_tlsGuard.SetSignedIn();
    }

    void handleReceivedData(const gloox::ConnectionBase* connection, const std::string& data) override {
        // Once TLS is on, these bytes are records; their plain text comes through handleDecryptedData.
        if (!m_guardFault.empty() || (!m_encryptionActive && !Admit(m_plainGuard, data))) return;
        gloox::Client::handleReceivedData(connection, data);
    }
    void handleDecryptedData(const gloox::TLSBase* tls, const std::string& data) override {
        if (!m_guardFault.empty() || !Admit(m_tlsGuard, data)) return;
        gloox::Client::handleDecryptedData(tls, data);
    }

private:
    bool Admit(StreamGuard& guard, const std::string& data) {
        if (guard.Feed(data)) return true;
        m_guardFault = guard.Fault();
        return false;
    }

    StreamGuard m_plainGuard;
    StreamGuard m_tlsGuard;
    std::string m_guardFault;
};

}  // namespace chatkernel
