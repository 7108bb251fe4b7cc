// Feeds bytes, as a server would send them, through the IM core's client
// connection: the stream guard, then gloox's parser and stanza handling.
// Nothing may crash, recurse without bound or grow without bound.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>

#include <gloox/connectionbase.h>
#include <gloox/jid.h>

#include "GuardedClient.h"

namespace {

/// A connection whose peer is the fuzz input, handed over in pieces.
class ScriptedConnection : public gloox::ConnectionBase {
public:
    ScriptedConnection(const uint8_t* data, size_t size) : gloox::ConnectionBase(nullptr), m_data(data), m_size(size) {}

    gloox::ConnectionError connect() override {
        m_state = gloox::StateConnected;
        if (m_handler) m_handler->handleConnect(this);
        return gloox::ConnNoError;
    }
    gloox::ConnectionError recv(int) override {
        if (m_state != gloox::StateConnected) return gloox::ConnNotConnected;
        if (m_at >= m_size) return gloox::ConnStreamClosed;
        // The first byte of each piece says how long it is: packets split anywhere.
        const size_t length = 1 + m_data[m_at++] % 64;
        const size_t n = std::min(length, m_size - m_at);
        const std::string piece(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        if (m_handler) m_handler->handleReceivedData(this, piece);
        return gloox::ConnNoError;
    }
    bool send(const std::string&) override { return m_state == gloox::StateConnected; }
    gloox::ConnectionError receive() override { return recv(0); }
    void disconnect() override { m_state = gloox::StateDisconnected; }
    void getStatistics(long int& in, long int& out) override { in = out = 0; }
    gloox::ConnectionBase* newInstance() const override { return new ScriptedConnection(m_data, m_size); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    chatkernel::GuardedClient client(gloox::JID("alice@localhost/fuzz"), "secret");
    client.setTls(gloox::TLSDisabled);
    client.setCompression(false);
    client.disableRoster();
    // Small limits, so that the fuzzer reaches them with short inputs.
    chatkernel::StreamLimits limits;
    limits.maxElementBytes = 16 * 1024;
    limits.maxBytesBeforeSignIn = 64 * 1024;
    limits.maxElementAttributes = 8;
    limits.maxStanzaAttributes = 32;
    client.SetLimits(limits);
    client.setConnectionImpl(new ScriptedConnection(data, size));  // the client owns it
    if (!client.connect(false)) return 0;
    // An odd first byte: the limits as after the sign-in (stanzas skipped, the stream kept).
    if (size > 0 && (data[0] & 1)) client.GuardSignedIn();
    for (int reads = 0; reads < 100000 && client.GuardFault().empty(); ++reads)
        if (client.recv(0) != gloox::ConnNoError) break;
    return 0;
}
