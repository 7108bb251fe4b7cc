#pragma once
// A misbehaving XMPP server on loopback for tests of the client's limits.
//
//   talvix::test::HostileXmppServer server(HostileXmppServer::Attack::DeepNesting, /*signInFirst=*/true);
//   ASSERT_TRUE(server.Start());
//   ... connect a client without TLS to 127.0.0.1:server.Port(), domain "localhost" ...
//   server.WaitForConnections(1, 5000);
//
// It speaks plain XMPP (no TLS): the stream header, and with `signInFirst`
// SASL PLAIN (any password) and resource binding, then the attack, sent until
// the client closes the connection or `maxAttackBytes` went out. Each
// connection (a reconnect too) gets the same treatment, one at a time.
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace talvix::test {

class HostileXmppServer {
public:
    enum class Attack {
        DeepNesting,    ///< one message nesting elements without end
        HugeAttribute,  ///< one message with a single 64 MiB attribute
        Flood,          ///< small complete elements without end
    };

    HostileXmppServer(Attack attack, bool signInFirst, size_t maxAttackBytes = 80u * 1024 * 1024);
    ~HostileXmppServer();
    HostileXmppServer(const HostileXmppServer&) = delete;
    HostileXmppServer& operator=(const HostileXmppServer&) = delete;

    /// Listens on a free port of 127.0.0.1; false when it cannot.
    bool Start();
    int Port() const { return m_port; }
    /// Connections whose attack has ended (the client closed, or everything was sent).
    int FinishedConnections() const { return m_finished; }
    /// Whether a client got as far as the attack (after binding, with `signInFirst`).
    int AttacksStarted() const { return m_attacks; }
    /// Whether the client closed before the whole attack was sent, on every connection so far.
    bool ClientAlwaysClosedEarly() const { return !m_sentAll; }

private:
    void Run();
    void Serve(int fd);

    Attack m_attack;
    bool m_signInFirst;
    size_t m_maxAttackBytes;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_finished{0};
    std::atomic<int> m_attacks{0};
    std::atomic<bool> m_sentAll{false};
    std::thread m_thread;
};

}  // namespace talvix::test
