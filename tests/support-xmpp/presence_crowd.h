#pragma once
// Many accounts online at once, for benchmarks that need a crowd (a large
// department's members) signed in to a ProsodyServer.
//
//   talvix::test::PresenceCrowd crowd;
//   ASSERT_TRUE(crowd.SignIn(names, "secret", server.Domain(), server.Port(), 60000)) << crowd.Error();
//   ... each is online with an available presence until the crowd is destroyed ...
//   crowd.Send(0, "<message to='alice@localhost' type='chat'><body>hi</body></message>");
//
// One thread of its own drives every connection with poll(): plain XMPP
// streams (the server must accept them: ProsodyOptions::plainClientsToo),
// SASL PLAIN, resource binding, then one available presence. A thread per
// session (BareXmppClient) would cost a thousand threads and TLS sessions.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace talvix::test {

class PresenceCrowd {
public:
    PresenceCrowd() = default;
    ~PresenceCrowd();
    PresenceCrowd(const PresenceCrowd&) = delete;
    PresenceCrowd& operator=(const PresenceCrowd&) = delete;

    /// Signs every user in (resource "crowd") and waits until all are
    /// online; false (see Error()) when one fails or `timeoutMs` passes.
    bool SignIn(const std::vector<std::string>& users, const std::string& password, const std::string& domain,
                int port, int timeoutMs);
    size_t Online() const { return m_online; }
    /// Queues `xml` for the member `index` (of the names signed in) to send
    /// from its session; the crowd's thread writes it.
    void Send(size_t index, std::string xml);
    std::string Error() const;

private:
    struct Session;
    void Run(std::vector<Session>* sessions, std::string domain, int timeoutMs);
    void Fail(const std::string& why);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_settled{false};
    std::atomic<size_t> m_online{0};
    mutable std::mutex m_mutex;
    std::string m_error;
    std::vector<std::pair<size_t, std::string>> m_outbox;  // guarded by m_mutex
};

}  // namespace talvix::test
