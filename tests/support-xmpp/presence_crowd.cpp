/*
 * Signs a list of accounts in to an XMPP server on loopback and keeps them online from one
 * background thread. SignIn builds a Session per user and hands the list to that thread, which
 * connects them and then loops in Run, moving them through the handshake as the server's replies
 * arrive. The caller and the thread share the stop and settled flags, the online count, and the
 * outbox and first error, which the mutex guards. SignIn waits for the settled flag; the
 * destructor sets the stop flag and joins.
 */
#include "presence_crowd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace talvix::test {

namespace {

/// Handshakes under way at once: enough to keep the server busy, few enough
/// not to time out behind each other.
constexpr size_t kHandshakesAtOnce = 64;

// The last group may hold fewer than three bytes: it is filled up with zero bits, and n bytes give
// n + 1 digits before the padding. For "a", n is 1 and v is 0x610000, so the digits are numbers 24
// and 16 and the result is "YQ==".
std::string Base64(const std::string& in) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const size_t n = std::min<size_t>(3, in.size() - i);
        unsigned v = 0;
        for (size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(in[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::string StreamHeader(const std::string& domain) {
    // The element stays open, as an XMPP stream lasts as long as its connection. Run sends this
    // header twice: at the start, and again after SASL succeeds, when the protocol restarts the
    // stream.
    return "<?xml version='1.0'?><stream:stream to='" + domain +
           "' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";
}

}  // namespace

// One account's connection, used by the crowd's thread alone once SignIn has moved it there.
// Between Idle and Online a step names the reply being waited for; nothing leads out of Failed.
struct PresenceCrowd::Session {
    enum class Step { Idle, Features, Auth, BoundFeatures, Bind, Online, Failed };
    std::string user;
    std::string auth;  // the SASL PLAIN element
    int fd = -1;
    Step step = Step::Idle;
    std::string received;
};

PresenceCrowd::~PresenceCrowd() {
    // The thread uses this object's members, so it has to end before they are destroyed.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

std::string PresenceCrowd::Error() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void PresenceCrowd::Fail(const std::string& why) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first reason is kept and later ones are dropped.
    if (m_error.empty()) m_error = why;
}

bool PresenceCrowd::SignIn(const std::vector<std::string>& users, const std::string& password,
                           const std::string& domain, int port, int timeoutMs) {
    // The thread stays joinable until destruction, so a second call is refused here, without
    // setting an error.
    if (m_thread.joinable()) return false;
    std::vector<Session> sessions(users.size());
    for (size_t i = 0; i < users.size(); ++i) {
        Session& s = sessions[i];
        s.user = users[i];
        // SASL PLAIN is an empty authorization name, NUL, user, NUL, password. The NULs are made
        // by count because a literal "\0" would convert to an empty string.
        s.auth = "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
                 Base64(std::string(1, '\0') + users[i] + std::string(1, '\0') + password) + "</auth>";
    }
    m_thread = std::thread([this, sessions = std::move(sessions), domain, port, timeoutMs]() mutable {
        for (Session& s : sessions) {
            // Connected here, sent to as each one's turn comes.
            s.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (s.fd < 0 || connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                Fail("cannot connect for " + s.user);
                s.step = Session::Step::Failed;
            }
        }
        Run(&sessions, domain, timeoutMs);
        // Run returns only once the stop flag is set, so nothing waits for the outcome of this
        // farewell.
        for (Session& s : sessions)
            if (s.fd >= 0) {
                (void)!write(s.fd, "</stream:stream>", 16);
                close(s.fd);
            }
    });
    while (!m_settled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Error().empty() && m_online == users.size();
}

void PresenceCrowd::Send(size_t index, std::string xml) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outbox.emplace_back(index, std::move(xml));
}

void PresenceCrowd::Run(std::vector<Session>* sessions, std::string domain, int timeoutMs) {
    using Step = Session::Step;
    // The time counts from here, after the connects.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto send = [this](Session& s, const std::string& text) {
        if (write(s.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            Fail("cannot send for " + s.user);
            s.step = Step::Failed;
        }
    };
    size_t next = 0;  // the next session to start
    std::vector<pollfd> fds;
    std::vector<Session*> polled;
    while (!m_stop) {
        size_t underWay = 0;
        // Counts the handshakes begun but not finished. With 100 users the first turn starts 64;
        // once 10 of those are online, the next turn starts 10 more.
        for (const Session& s : *sessions) underWay += s.step != Step::Idle && s.step != Step::Online && s.step != Step::Failed;
        for (; next < sessions->size() && underWay < kHandshakesAtOnce; ++next) {
            Session& s = (*sessions)[next];
            if (s.step != Step::Idle) continue;
            s.step = Step::Features;
            send(s, StreamHeader(domain));
            ++underWay;
        }
        // Settles once, on the first failure, on full attendance or at the deadline. The loop then
        // goes on, to serve the outbox and read from the server.
        if (!m_settled) {
            bool failed = false;
            for (const Session& s : *sessions) failed = failed || s.step == Step::Failed;
            if (failed || m_online == sessions->size() || std::chrono::steady_clock::now() > deadline) {
                if (!failed && m_online != sessions->size()) Fail("not every session signed in in time");
                m_settled = true;
            }
        }
        std::vector<std::pair<size_t, std::string>> outbox;
        {
            // The queue is taken out under the lock and written after it is released: a failing
            // write calls Fail, which locks the same mutex and would otherwise deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            outbox.swap(m_outbox);
        }
        // An item for an unknown index, or for a member not online at this moment, is dropped
        // rather than kept for later.
        for (const auto& item : outbox)
            if (item.first < sessions->size() && (*sessions)[item.first].step == Step::Online)
                send((*sessions)[item.first], item.second);
        fds.clear();
        polled.clear();
        // The two lists are filled in step, so polled[i] is the session behind fds[i]. The
        // pointers hold because the session list never changes size here.
        for (Session& s : *sessions)
            if (s.fd >= 0 && s.step != Step::Idle && s.step != Step::Failed) {
                fds.push_back(pollfd{s.fd, POLLIN, 0});
                polled.push_back(&s);
            }
        // The 50 ms limit bounds how long a quiet connection can delay a stop request, a queued
        // stanza or the deadline check.
        if (poll(fds.data(), fds.size(), 50) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            // Hang-ups and errors go to read() as well, where a result of 0 or less marks the
            // session failed.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Session& s = *polled[i];
            char buf[16384];
            const ssize_t n = read(s.fd, buf, sizeof buf);
            if (n <= 0) {
                if (s.step == Step::Online) --m_online;
                Fail("the server closed the session of " + s.user);
                s.step = Step::Failed;
                continue;
            }
            if (s.step == Step::Online) continue;  // what others send an online member is not looked at
            // One reply may arrive over several reads, so the text is gathered until the awaited
            // closing tag is in it.
            s.received.append(buf, static_cast<size_t>(n));
            const auto has = [&s](const char* text) { return s.received.find(text) != std::string::npos; };
            if (has("<failure") || has("stream:error")) {
                Fail("sign-in of " + s.user + " refused: " + s.received);
                s.step = Step::Failed;
            } else if (s.step == Step::Features && has("</stream:features>")) {
                // Cleared at each step, or the first feature list would still be there to match
                // when the second one is awaited.
                s.received.clear();
                s.step = Step::Auth;
                send(s, s.auth);
            } else if (s.step == Step::Auth && has("<success")) {
                s.received.clear();
                s.step = Step::BoundFeatures;
                send(s, StreamHeader(domain));
            } else if (s.step == Step::BoundFeatures && has("</stream:features>")) {
                s.received.clear();
                s.step = Step::Bind;
                send(s, "<iq type='set' id='bind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                        "<resource>crowd</resource></bind></iq>");
            } else if (s.step == Step::Bind && has("</jid>")) {
                s.received.clear();
                s.received.shrink_to_fit();
                s.step = Step::Online;
                send(s, "<presence/>");
                ++m_online;
            }
        }
    }
}

}  // namespace talvix::test
