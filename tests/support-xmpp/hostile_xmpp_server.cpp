/*
 * Plays the server's side of an XMPP connection from canned text and then sends the chosen
 * oversized or endless input, to see whether the client hangs up. One thread accepts and serves
 * the connections in turn: Serve exchanges the stream headers, lets SignIn do the login if asked,
 * and passes the attack to Repeat. Conversation does the socket work beneath them and finds its
 * way by searching for text, not by parsing XML. The test reads the outcome from atomic counters.
 */
#include "hostile_xmpp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

namespace talvix::test {

namespace {

// Sent twice when signing in, since XMPP starts a new stream after SASL succeeds.
const char kHeader[] =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='hostile' from='localhost' version='1.0'>";

/// The client's side of the conversation as it arrives.
class Conversation {
public:
    explicit Conversation(int fd) : m_fd(fd) {}

    /// Reads until the received text after the last match contains `needle`;
    /// false on close or timeout. `passed` gets the text up to the match's end.
    bool WaitFor(const std::string& needle, std::string* passed = nullptr, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // The search starts behind the last match, so consecutive calls walk forward. For
            // "<stream:stream to='x'>", waiting for "<stream:stream" consumes 14 characters, and
            // waiting for ">" then ends at 22, past the whole tag.
            const size_t at = m_received.find(needle, m_consumed);
            if (at != std::string::npos) {
                if (passed) *passed = m_received.substr(m_consumed, at + needle.size() - m_consumed);
                m_consumed = at + needle.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            // The time left is worked out anew on each round, so a client that trickles bytes
            // cannot stretch the wait past the deadline.
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
        }
    }
    /// Writes everything; false once the client closed.
    bool Send(const char* data, size_t size) {
        size_t done = 0;
        while (done < size) {
            pollfd p{m_fd, POLLOUT | POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return false;
            if (p.revents & (POLLERR | POLLHUP)) return false;
            // Whatever the client says meanwhile (its stream error) is read, so it never blocks.
            if ((p.revents & POLLIN) && !ReadSome(0)) return false;
            if (!(p.revents & POLLOUT)) continue;
            // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would
            // by default end the whole test process. A partial send is normal and only moves
            // `done` forward.
            const ssize_t n = ::send(m_fd, data + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    bool Send(const std::string& text) { return Send(text.data(), text.size()); }

private:
    bool ReadSome(int timeoutMs) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) < 0) return false;
        // No event is a failure only for a caller that waited: Send polls with 0 and goes on,
        // while WaitFor has run out of time.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return timeoutMs == 0;
        char buffer[4096];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        m_received.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int m_fd;
    std::string m_received;
    size_t m_consumed = 0;
};

/// Plain SASL and resource binding, whatever the password.
bool SignIn(Conversation& c) {
    if (!c.Send("<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                "<mechanism>PLAIN</mechanism></mechanisms></stream:features>"))
        return false;
    if (!c.WaitFor("</auth>")) return false;
    if (!c.Send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>")) return false;
    if (!c.WaitFor("<stream:stream") || !c.WaitFor(">")) return false;
    if (!c.Send(std::string(kHeader) + "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                                       "</stream:features>"))
        return false;
    std::string request;
    if (!c.WaitFor("</iq>", &request)) return false;
    // The \s keeps an attribute that merely ends in "id" from matching. "<iq type='set' id='b7'>"
    // gives b7, which the result must repeat for the client to pair it with its request.
    static const std::regex idPattern("<iq[^>]*\\sid=['\"]([^'\"]+)['\"]");
    std::smatch id;
    if (!std::regex_search(request, id, idPattern)) return false;
    if (!c.Send("<iq type='result' id='" + id[1].str() +
                "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>alice@localhost/DAXJABBER</jid></bind></iq>"))
        return false;
    // The client asks the account's features before its presence; none here.
    if (!c.WaitFor("</iq>", &request) || !std::regex_search(request, id, idPattern)) return false;
    if (!c.Send("<iq type='result' id='" + id[1].str() +
                "'><query xmlns='http://jabber.org/protocol/disco#info'/></iq>"))
        return false;
    // Signed in: the client announces its presence.
    return c.WaitFor("<presence");
}

/// Sends `piece` again and again after `head` until the client closes or `max` bytes went out; true when all went.
bool Repeat(Conversation& c, const std::string& head, const std::string& piece, size_t max) {
    if (!c.Send(head)) return false;
    // Holds whole pieces only, so that no element is cut between blocks: "<a>" is repeated 21846
    // times, giving 65538 bytes. An empty piece would never fill it.
    std::string block;
    while (block.size() < 64 * 1024) block += piece;
    for (size_t sent = head.size(); sent < max; sent += block.size())
        if (!c.Send(block)) return false;
    return true;
}

}  // namespace

HostileXmppServer::HostileXmppServer(Attack attack, bool signInFirst, size_t maxAttackBytes)
    : m_attack(attack), m_signInFirst(signInFirst), m_maxAttackBytes(maxAttackBytes) {}

// The listener is closed only after the join, because Run still polls it until then. A connection
// being served is not interrupted, so the join waits for Serve to return.
HostileXmppServer::~HostileXmppServer() {
    m_stop = true;
    if (m_listener >= 0) shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) close(m_listener);
}

bool HostileXmppServer::Start() {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in `addr` is zero, which has the kernel pick a free one; getsockname reads back
    // which.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listener, 4) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void HostileXmppServer::Run() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 100 ms limit brings the loop back to m_stop when nobody connects.
        if (poll(&p, 1, 100) <= 0) continue;
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        close(fd);
        // Also counts a client that left before the attack began, so it can exceed m_attacks.
        ++m_finished;
    }
}

void HostileXmppServer::Serve(int fd) {
    Conversation c(fd);
    if (!c.WaitFor("<stream:stream") || !c.WaitFor(">") || !c.Send(kHeader)) return;
    if (m_signInFirst && !SignIn(c)) return;
    ++m_attacks;
    bool all = false;
    switch (m_attack) {
        case Attack::DeepNesting:
            all = Repeat(c, "<message to='alice@localhost'>", "<a>", m_maxAttackBytes);
            break;
        case Attack::HugeAttribute:
            // The size is fixed here and does not follow m_maxAttackBytes: 1024 blocks of 65536
            // bytes make the value 64 MiB, and only then is the element closed.
            all = Repeat(c, "<message to='alice@localhost'><body a='", "x", 64u * 1024 * 1024) &&
                  c.Send("'/></message>");
            break;
        case Attack::Flood:
            all = Repeat(c, "", "<x xmlns='urn:test:flood'/>", m_maxAttackBytes);
            break;
    }
    // Never cleared, so one connection that took everything decides ClientAlwaysClosedEarly for
    // good. "Everything" means that the kernel accepted the bytes, not that the client read them.
    if (all) m_sentAll = true;
}

}  // namespace talvix::test
