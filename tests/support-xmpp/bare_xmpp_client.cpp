/*
 * Drives a gloox client on a thread of its own and hands what it receives to the test's thread.
 * Run owns the connection: it sends the stanza text queued by Send and calls recv, from which
 * gloox calls the handlers of Impl. These store each stanza as text in the owner's lists under
 * m_mutex and notify m_changed, on which SignIn, Sync and the waits of the header sleep. m_ended
 * releases all of these waits early, so a lost connection does not cost a test its full timeout.
 */
#include "bare_xmpp_client.h"

#include <algorithm>

#include <gloox/client.h>
#include <gloox/connectionlistener.h>
#include <gloox/iq.h>
#include <gloox/iqhandler.h>
#include <gloox/message.h>
#include <gloox/messagehandler.h>
#include <gloox/presence.h>
#include <gloox/presencehandler.h>
#include <gloox/stanzaextension.h>
#include <gloox/tag.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by a macro, Clang through __has_feature; the latter is tested in
// a nested #if because a preprocessor without it could not parse the call.
#define TALVIX_PEER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVIX_PEER_ASAN 1
#endif
#endif
#if defined(TALVIX_PEER_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace talvix::test {

namespace {
// This peer uses gloox 1.0.24's built-in GnuTLS client, which leaks:
// cleanup() frees the credentials (the system CA list included) and calls
// init() for fresh ones that the destructor never frees, and channelBinding()
// never frees the buffer GnuTLS returns. Whatever the peer allocates is left
// out of the leak check, on its own thread and while it is made and ended;
// the client under test is checked in full and stays cheap to unwind.
struct PeerLeaksIgnored {
#if defined(TALVIX_PEER_ASAN)
    __lsan::ScopedDisabler disabler;
#endif
};

// Each stanza kind has its own extension type, by which its handler finds the RawStanza again with
// findExtension.
const int kRawType = gloox::ExtUser + 91;
const int kRawMessageType = gloox::ExtUser + 92;
const int kRawPresenceType = gloox::ExtUser + 93;

/// The whole received stanza as text.
class RawStanza : public gloox::StanzaExtension {
public:
    // Without a tag this is the prototype that gloox registers; newInstance then makes one for
    // each matching stanza. The tag is cloned because the extension keeps it in a unique_ptr,
    // apart from the one gloox passed in.
    RawStanza(int type, std::string filter, const gloox::Tag* tag = nullptr)
        : StanzaExtension(type), m_filter(std::move(filter)), m_tag(tag ? tag->clone() : nullptr) {}
    const std::string& filterString() const override { return m_filter; }
    gloox::StanzaExtension* newInstance(const gloox::Tag* tag) const override {
        return new RawStanza(extensionType(), m_filter, tag);
    }
    gloox::Tag* tag() const override { return nullptr; }
    gloox::StanzaExtension* clone() const override { return new RawStanza(extensionType(), m_filter, m_tag.get()); }
    std::string Xml() const { return m_tag ? m_tag->xml() : std::string(); }

private:
    std::string m_filter;
    std::unique_ptr<gloox::Tag> m_tag;
};

class TextClient : public gloox::Client {
public:
    using gloox::Client::Client;
    void SendText(const std::string& xml) { gloox::ClientBase::send(xml); }
};
}  // namespace

class BareXmppClient::Impl : public gloox::ConnectionListener,
                             public gloox::IqHandler,
                             public gloox::MessageHandler,
                             public gloox::PresenceHandler {
public:
    Impl(BareXmppClient& owner, const gloox::JID& jid, const std::string& password, const std::string& host, int port,
         const std::string& caFile, bool tls)
        : m_owner(owner), m_client(jid, password, port) {
        m_client.setServer(host);
        m_client.setTls(tls ? gloox::TLSRequired : gloox::TLSDisabled);
        m_client.setCompression(false);
        if (!caFile.empty()) m_client.setCACerts({caFile});
        m_client.disableRoster();
        m_client.registerConnectionListener(this);
        m_client.registerStanzaExtension(new RawStanza(kRawType, "/iq"));
        m_client.registerIqHandler(this, kRawType);
        m_client.registerStanzaExtension(new RawStanza(kRawMessageType, "/message"));
        m_client.registerMessageHandler(this);
        m_client.registerStanzaExtension(new RawStanza(kRawPresenceType, "/presence"));
        m_client.registerPresenceHandler(this);
    }
    void onConnect() override {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        m_owner.m_signedIn = true;
        m_owner.m_changed.notify_all();
    }
    void onDisconnect(gloox::ConnectionError e) override {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        m_owner.m_ended = true;
        m_owner.m_endReason = e;
        m_owner.m_changed.notify_all();
    }
    // A test peer on loopback: whatever certificate the private server has.
    bool onTLSConnect(const gloox::CertInfo&) override { return true; }
    bool handleIq(const gloox::IQ& iq) override {
        const auto* raw = iq.findExtension<RawStanza>(kRawType);
        if (raw) {
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            m_owner.m_iqs.push_back(raw->Xml());
            m_owner.m_changed.notify_all();
        }
        // False tells gloox that the request was not handled here; the IQ has only been recorded.
        return false;
    }
    void handleIqID(const gloox::IQ&, int) override {}
    void handleMessage(const gloox::Message& message, gloox::MessageSession*) override {
        const auto* raw = message.findExtension<RawStanza>(kRawMessageType);
        if (!raw) return;
        MessageTap tap;
        {
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            // The tap is copied so that it can run without m_mutex. A tap that calls Send, which
            // takes this non-recursive mutex, would otherwise deadlock.
            tap = m_owner.m_tap;
        }
        if (tap && tap(message.from().full(), message.body())) return;
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        m_owner.m_messages.push_back(raw->Xml());
        m_owner.m_changed.notify_all();
    }

    void handlePresence(const gloox::Presence& presence) override {
        const auto* raw = presence.findExtension<RawStanza>(kRawPresenceType);
        if (!raw) return;
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        m_owner.m_presences.push_back(raw->Xml());
        m_owner.m_changed.notify_all();
    }

    BareXmppClient& m_owner;
    TextClient m_client;
};

BareXmppClient::BareXmppClient(std::string user, std::string domain, std::string password, std::string resource,
                               std::string host, int port, std::string caFile, bool tls) {
    [[maybe_unused]] PeerLeaksIgnored ignored;
    gloox::JID jid(user + "@" + domain + "/" + resource);
    m_impl = std::make_unique<Impl>(*this, jid, password, host, port, caFile, tls);
}

// The thread is joined first because Run uses m_impl. The reset is explicit so that gloox's
// cleanup happens while `ignored` still exists; left to the member's own destructor, it would come
// after.
BareXmppClient::~BareXmppClient() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    [[maybe_unused]] PeerLeaksIgnored ignored;
    m_impl.reset();
}

// The thread is started once, so a call after a timeout just waits again for the same attempt.
bool BareXmppClient::SignIn(int timeoutMs) {
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_signedIn || m_ended; });
    return m_signedIn && !m_ended;
}

bool BareXmppClient::Sync(int timeoutMs) {
    const std::string id = "sync-" + std::to_string(++m_syncs);
    Send("<iq type='get' id='" + id + "'><ping xmlns='urn:xmpp:ping'/></iq>");
    // The quotes belong to the match, in either style, so that "sync-1" is not found in an answer
    // to "sync-12".
    auto answers = [&](const std::string& iq) {
        return iq.find("'" + id + "'") != std::string::npos || iq.find("\"" + id + "\"") != std::string::npos;
    };
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool answered = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_ended || std::any_of(m_iqs.begin(), m_iqs.end(), answers);
    });
    const auto before = m_iqs.size();
    m_iqs.erase(std::remove_if(m_iqs.begin(), m_iqs.end(), answers), m_iqs.end());
    // The wait also succeeds when the connection ends, so only an answer really removed from m_iqs
    // counts. An error reply with the right id counts as well, since it too shows that the server
    // got that far.
    return answered && m_iqs.size() < before;
}

// Only queues the text, which may be done before SignIn: Run leaves the outbox alone until
// m_signedIn is set, then sends in the order queued.
void BareXmppClient::Send(const std::string& xml) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outbox.push_back(xml);
}

void BareXmppClient::SetMessageTap(MessageTap tap) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tap = std::move(tap);
}

bool BareXmppClient::Ended() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

int BareXmppClient::EndReason() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_endReason;
}

// Must not be called from a message tap: that runs on m_thread, which cannot join itself.
void BareXmppClient::Disconnect() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void BareXmppClient::Run() {
    [[maybe_unused]] PeerLeaksIgnored ignored;
    // With false, connect does not block but leaves the receiving to the loop below. When it fails
    // at once, m_ended is set here so that SignIn does not sit out its timeout.
    if (!m_impl->m_client.connect(false)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
        return;
    }
    while (!m_stop) {
        std::deque<std::string> out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ended) break;
            // Swapping the queue out lets the sending happen without the lock, which the gloox
            // handlers take on this same thread.
            if (m_signedIn) out.swap(m_outbox);
        }
        for (const std::string& xml : out) m_impl->m_client.SendText(xml);
        // The timeout is in microseconds, so an idle connection still looks at m_stop and the
        // outbox about every 10 ms.
        m_impl->m_client.recv(10000);
    }
    bool ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ended = m_ended;
    }
    // disconnect can call onDisconnect on this thread, and that locks m_mutex; hence `ended` is
    // read in a block that has already released it.
    if (!ended) m_impl->m_client.disconnect();
}

}  // namespace talvix::test
