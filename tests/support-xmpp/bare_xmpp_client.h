#pragma once
// A plain gloox client for tests: a second user, a second session of an
// account, or the baseline of the sign-in benchmark.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvix::test {

/// Signs in on a thread of its own and records the IQs and messages it receives.
///
///   BareXmppClient bob("bob", "localhost", "secret", "res", 127.0.0.1, port, server.CaFile());
///   ASSERT_TRUE(bob.SignIn(5000));
///   bob.Send("<iq type='set' to='alice@localhost/DAXJABBER' id='x1'>...</iq>");
///   bob.WaitForIq([](const std::string& iq) { return iq.find("x1") != npos; }, 5000);
class BareXmppClient {
public:
    BareXmppClient(std::string user, std::string domain, std::string password, std::string resource,
                   std::string host, int port, std::string caFile, bool tls = true);
    ~BareXmppClient();
    BareXmppClient(const BareXmppClient&) = delete;
    BareXmppClient& operator=(const BareXmppClient&) = delete;

    /// Connects and waits until signed in (resource bound, presence sent).
    bool SignIn(int timeoutMs);
    /// Waits until the server has taken everything sent so far (the initial
    /// presence too): the answer to a request sent after it has come. A
    /// headline to the bare JID before then would find no available resource
    /// and be dropped. The answer is not kept for the waits below.
    bool Sync(int timeoutMs);
    /// Queues raw stanza text.
    void Send(const std::string& xml);
    /// Sees each received message first, on the client's thread, with the
    /// sender's full JID and the body; a tap answering true takes the message
    /// (it is not kept for the waits below).
    using MessageTap = std::function<bool(const std::string& from, const std::string& body)>;
    void SetMessageTap(MessageTap tap);
    /// Waits for a received iq whose text satisfies `match`; returns it or "".
    template <class Pred>
    std::string WaitForIq(Pred match, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const std::string& iq : m_iqs)
                if (match(iq)) {
                    found = iq;
                    return true;
                }
            return m_ended;
        });
        return found;
    }
    /// Waits for a received message whose text satisfies `match`; returns it or "".
    template <class Pred>
    std::string WaitForMessage(Pred match, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const std::string& m : m_messages)
                if (match(m)) {
                    found = m;
                    return true;
                }
            return m_ended;
        });
        return found;
    }
    /// The messages received so far, in order.
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::vector<std::string>(m_messages.begin(), m_messages.end());
    }
    /// Waits for a received presence whose text satisfies `match`; returns it or "".
    template <class Pred>
    std::string WaitForPresence(Pred match, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (auto it = m_presences.rbegin(); it != m_presences.rend(); ++it)
                if (match(*it)) {
                    found = *it;
                    return true;
                }
            return m_ended;
        });
        return found;
    }
    /// Forgets the presences received so far.
    void ClearPresences() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presences.clear();
    }
    /// Waits until `count` messages arrived; false when they did not in time.
    bool WaitForMessageCount(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_messages.size() >= count || m_ended; }) &&
               m_messages.size() >= count;
    }
    /// Whether the connection ended, and gloox's reason.
    bool Ended() const;
    int EndReason() const;
    void Disconnect();

private:
    class Impl;
    void Run();

    std::unique_ptr<Impl> m_impl;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_outbox;
    std::vector<std::string> m_iqs;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_presences;
    int m_syncs = 0;
    MessageTap m_tap;
    bool m_signedIn = false;
    bool m_ended = false;
    int m_endReason = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace talvix::test
