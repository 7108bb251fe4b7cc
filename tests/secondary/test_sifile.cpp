// Files offered by stream initiation (XEP-0095/0096) and received over a
// SOCKS5 bytestream (XEP-0065): a bare XMPP client on the test prosody offers
// them and serves the bytes from its own stream host on loopback, as a sender
// with a direct host does; the signed-in client accepts, declines or fails.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <random>
#include <thread>
#include <vector>

#include "ChatConfig.h"
#include "DaxChatRoom.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "FileOfferBar.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "MessageManager.h"
#include "Socks5Receive.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "file_size_limit.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "suite_prosody.h"
#include "transfer_home.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::OfferRecorder;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
namespace fs = std::filesystem;

namespace {

const int kWaitMs = 20000;

std::string RandomBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

bool ReadExactly(int fd, std::string* out, size_t n) {
    out->resize(n);
    for (size_t got = 0; got < n;) {
        const ssize_t r = read(fd, &(*out)[got], n - got);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t w = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (w <= 0) return false;
        sent += static_cast<size_t>(w);
    }
    return true;
}

/// The sender's own SOCKS5 stream host on loopback: takes one connection for
/// `address`, then, once `mayWrite` says the target was told, writes `bytes`,
/// holds the connection for `holdMs` and closes it.
class DirectStreamHost {
public:
    DirectStreamHost() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 4);
    }
    ~DirectStreamHost() {
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        if (m_thread.joinable()) m_thread.join();
    }
    int Port() const { return m_port; }
    std::atomic<bool> handshaken{false};
    std::atomic<bool> addressMatched{false};

    void Serve(const std::string& address, const std::string& bytes, int holdMs, std::function<bool()> mayWrite) {
        m_thread = std::thread([this, address, bytes, holdMs, mayWrite] {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            std::string greeting, request, host;
            if (ReadExactly(fd, &greeting, 2) && ReadExactly(fd, &request, static_cast<unsigned char>(greeting[1])) &&
                WriteAll(fd, std::string("\x05\x00", 2)) && ReadExactly(fd, &request, 5) &&
                ReadExactly(fd, &host, static_cast<unsigned char>(request[4]) + 2)) {
                addressMatched = host.substr(0, host.size() - 2) == address;
                const std::string reply = std::string("\x05\x00\x00\x03", 4) + request.substr(4, 1) + host;
                handshaken = WriteAll(fd, reply);
                if (addressMatched && handshaken && mayWrite()) {
                    WriteAll(fd, bytes);
                    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                }
            }
            close(fd);
        });
    }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

/// Connects to the SOCKS5 stream host on loopback `port` for `address` as a
/// client does; the socket once the host took it, else -1.
int Socks5Connect(int port, const std::string& address) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    const std::string request = std::string("\x05\x01\x00\x03", 4) + static_cast<char>(address.size()) + address +
                                std::string("\0\0", 2);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && WriteAll(fd, std::string("\x05\x01\x00", 3)) &&
        ReadExactly(fd, &reply, 2) && reply[1] == 0 && WriteAll(fd, request) &&
        ReadExactly(fd, &reply, request.size()) && reply[1] == 0)
        return fd;
    close(fd);
    return -1;
}

/// A stream host that never answers, as a sender behind NAT listing its
/// private address looks: a listener whose one queue place a filler holds,
/// so the SYNs of further connects are dropped.
class DeafStreamHost {
public:
    DeafStreamHost() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 0);
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_fillers.push_back(fd);
        }
        m_fillersWaiting = ConnectsWaiting();  // on loopback the fillers' connects settle at once
    }
    ~DeafStreamHost() {
        for (int fd : m_fillers) close(fd);
        close(m_listen);
    }
    int Port() const { return m_port; }

    /// Whether a connect to this host waits for an answer (beyond the fillers').
    bool Waited() const { return ConnectsWaiting() > m_fillersWaiting; }

private:
    int ConnectsWaiting() const {
        constexpr unsigned long kSynSent = 2;
        std::ifstream in("/proc/net/tcp");
        std::string line;
        std::getline(in, line);  // the column names
        int count = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = remote.find(':');
            if (colon != std::string::npos && std::stoul(remote.substr(colon + 1), nullptr, 16) == unsigned(m_port) &&
                std::stoul(state, nullptr, 16) == kSynSent)
                ++count;
        }
        return count;
    }

    int m_listen = -1;
    int m_port = 0;
    int m_fillersWaiting = 0;
    std::vector<int> m_fillers;
};

class StreamFileOffers : public talvix::test::SignedInTransfers<StreamFileOffers> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        talvix::test::ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "carol"});
        o.proxy65 = true;
        return o;
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTransfers::SetUp());
        m_alice = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();
        m_bob = std::make_unique<BareXmppClient>("bob", "localhost", "secret", "sender", "127.0.0.1", s_server->Port(),
                                                 s_server->CaFile());
        ASSERT_TRUE(m_bob->SignIn(kWaitMs));
        ASSERT_TRUE(m_bob->Sync(kWaitMs));
    }
    void ReleasePeers() override {
        MessageManager::GetInstance()->DeleteAllPages();
        m_bob.reset();
    }

    /// Bob offers `name` of `size` bytes as stream `sid`; the offer as the client got it.
    Dax_xml_StreamInitiation Offer(OfferRecorder& recorder, const std::string& sid, const std::string& name,
                                   size_t size) {
        const size_t before = recorder.offers.size();
        m_bob->Send("<iq type='set' to='" + m_alice + "' id='offer-" + sid +
                    "'><si xmlns='http://jabber.org/protocol/si' id='" + sid +
                    "' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
                    "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='" + name + "' size='" +
                    std::to_string(size) +
                    "'/><feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
                    "<field var='stream-method' type='list-single'><option><value>"
                    "http://jabber.org/protocol/bytestreams</value></option></field></x></feature></si></iq>");
        EXPECT_TRUE(PumpUntil([&] { return recorder.offers.size() > before; }));
        return recorder.offers.size() > before ? recorder.offers.back() : Dax_xml_StreamInitiation();
    }

    /// Bob offers his direct stream host for `sid`.
    void OfferStreamHost(const std::string& sid, int port) {
        m_bob->Send("<iq type='set' to='" + m_alice + "' id='hosts-" + sid +
                    "'><query xmlns='http://jabber.org/protocol/bytestreams' sid='" + sid +
                    "' mode='tcp'><streamhost jid='bob@localhost/sender' host='127.0.0.1' port='" +
                    std::to_string(port) + "'/></query></iq>");
    }

    /// Bob, once the client named the proxy for `sid`, connects to it too,
    /// activates the stream and sends `bytes` (a sender's part).
    std::thread SendOverProxy(const std::string& sid, const std::string& bytes, std::atomic<bool>* activated) {
        return std::thread([this, sid, bytes, activated] {
            if (WaitAnswer("hosts-" + sid).find("jid='proxy.localhost'") == std::string::npos) return;
            const int fd = Socks5Connect(s_server->Proxy65Port(),
                                         talvix::socks5::StreamAddress(sid, "bob@localhost/sender", m_alice));
            if (fd < 0) return;
            m_bob->Send("<iq type='set' to='proxy.localhost' id='activate-" + sid +
                        "'><query xmlns='http://jabber.org/protocol/bytestreams' sid='" + sid + "'><activate>" +
                        m_alice + "</activate></query></iq>");
            *activated = WaitAnswer("activate-" + sid).find("type='result'") != std::string::npos;
            if (*activated) WriteAll(fd, bytes);
            close(fd);
        });
    }

    /// Bob offers the server's proxy (at `proxyPort`, its own by default),
    /// and after it his direct host when `directPort` is set.
    void OfferProxy(const std::string& sid, int directPort = 0, int proxyPort = 0) {
        const std::string direct = directPort ? "<streamhost jid='bob@localhost/sender' host='127.0.0.1' port='" +
                                                    std::to_string(directPort) + "'/>"
                                              : std::string();
        m_bob->Send("<iq type='set' to='" + m_alice + "' id='hosts-" + sid +
                    "'><query xmlns='http://jabber.org/protocol/bytestreams' sid='" + sid +
                    "' mode='tcp'><streamhost jid='proxy.localhost' host='127.0.0.1' port='" +
                    std::to_string(proxyPort ? proxyPort : s_server->Proxy65Port()) + "'/>" + direct + "</query></iq>");
    }

    /// Bob's answer to his iq `id` ("" when none came in `timeoutMs`); any thread.
    std::string WaitAnswer(const std::string& id, int timeoutMs = kWaitMs) {
        return m_bob->WaitForIq([&](const std::string& iq) { return iq.find("id='" + id + "'") != std::string::npos ||
                                                                   iq.find("id=\"" + id + "\"") != std::string::npos; },
                                timeoutMs);
    }
    /// The same on the GUI thread, which goes on delivering the client's stanzas meanwhile.
    std::string AnswerTo(const std::string& id) {
        std::string answer;
        PumpUntil([&] { return !(answer = WaitAnswer(id, 0)).empty(); });
        return answer;
    }

    /// The lines of Bob's chat window, one text.
    static std::string BobsWindow() {
        std::string text;
        if (DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost"))
            for (const ChatLine& line : room->GetLines()) text += line.text.utf8_string() + "\n";
        return text;
    }

    /// Whether the transfer of `sid` ended (its worker joined, its record kept).
    bool Ended(const std::string& sid) {
        return !FileTransferManager::GetInstance()->GetTransferFromSession(wxString::FromUTF8(sid));
    }

    std::string m_alice;
    std::unique_ptr<BareXmppClient> m_bob;
};

TEST_F(StreamFileOffers, AcceptedFileArrivesIntactOverTheSendersDirectHost) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(700 * 1024 + 3, 11);
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-direct", "report 2026.bin", bytes.size());
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_NE(AnswerTo("offer-sid-direct").find("type='result'"), std::string::npos);

    DirectStreamHost host;
    host.Serve(talvix::socks5::StreamAddress("sid-direct", "bob@localhost/sender", m_alice), bytes, 0,
               [&] { return WaitAnswer("hosts-sid-direct").find("streamhost-used") != std::string::npos; });
    OfferStreamHost("sid-direct", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return !recorder.completed.empty(); }));
    EXPECT_TRUE(host.addressMatched);
    const fs::path file = m_downloads / "report 2026.bin";
    EXPECT_EQ(fs::path(recorder.completed.back().utf8_string()), file);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(FilesIn(m_downloads).size(), 1u) << "the partial file stayed";
}

// The sender offers only the server's proxy: the client takes the stream
// there, and the sender connects too, activates it and sends, as a sender
// behind a firewall does.
TEST_F(StreamFileOffers, AcceptedFileArrivesIntactOverTheServersProxy) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(900 * 1024 + 7, 12);
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-proxy", "via proxy.bin", bytes.size());
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_NE(AnswerTo("offer-sid-proxy").find("type='result'"), std::string::npos);

    std::atomic<bool> activated{false};
    std::thread sender = SendOverProxy("sid-proxy", bytes, &activated);
    OfferProxy("sid-proxy");
    const bool completed = PumpUntil([&] { return !recorder.completed.empty(); });
    sender.join();
    ASSERT_TRUE(completed);
    EXPECT_TRUE(activated);
    const fs::path file = m_downloads / "via proxy.bin";
    EXPECT_EQ(fs::path(recorder.completed.back().utf8_string()), file);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(FilesIn(m_downloads).size(), 1u) << "the partial file stayed";
}

// A sender that lists the proxy before its own host: the direct host is
// tried first, and the proxy is left alone.
TEST_F(StreamFileOffers, DirectHostIsTriedBeforeTheProxy) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(5000, 13);
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-order", "order.bin", bytes.size());
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    DirectStreamHost host;
    std::string used;
    host.Serve(talvix::socks5::StreamAddress("sid-order", "bob@localhost/sender", m_alice), bytes, 0, [&] {
        used = WaitAnswer("hosts-sid-order");
        return used.find("streamhost-used") != std::string::npos;
    });
    OfferProxy("sid-order", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return !recorder.completed.empty(); }));
    EXPECT_NE(used.find("jid='bob@localhost/sender'"), std::string::npos) << used;
}

// The sender names the server's proxy with an address that does not reach
// it from here: the client found the proxy by service discovery and
// connects where the server says it is.
TEST_F(StreamFileOffers, ServersProxyIsReachedAtTheDiscoveredAddress) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(64 * 1024, 14);
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-disco", "disco.bin", bytes.size());
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    const auto& proxies = FileTransferManager::GetInstance()->GetStreamProxies();
    ASSERT_TRUE(PumpUntil([&] { return !proxies.Known().empty(); })) << "no proxy discovered";
    EXPECT_EQ(proxies.Known().front().jid, "proxy.localhost");
    EXPECT_EQ(proxies.Known().front().port, s_server->Proxy65Port());

    std::atomic<bool> activated{false};
    std::thread sender = SendOverProxy("sid-disco", bytes, &activated);
    const talvix::test::RefusingPort unusedPort;  // the offer's own port answers nothing
    OfferProxy("sid-disco", 0, unusedPort.Port());
    const bool completed = PumpUntil([&] { return !recorder.completed.empty(); });
    sender.join();
    ASSERT_TRUE(completed);
    EXPECT_TRUE(activated);
    std::ifstream in(m_downloads / "disco.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

// A stream that ends short, brings more than offered or stalls fails and
// leaves neither its partial file nor its reserved name behind.
TEST_F(StreamFileOffers, FailedStreamLeavesNoFile) {
    struct Case {
        const char* sid;
        size_t offered;
        size_t sent;
        int holdMs;
        rlim_t diskRoom;  // 0: room enough
    };
    const Case cases[] = {
        {"sid-short", 200000, 150000, 0, 0},
        {"sid-long", 1000, 5000, 0, 0},
        {"sid-stall", 200000, 100000, 8000, 0},  // the sender holds the stream open, silent
        {"sid-full", 20 << 20, 20 << 20, 0, 16 << 20},  // the disk fills up midway
    };
    SetConfig_("file", "StreamStallSeconds", "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sid);
        OfferRecorder recorder;
        // Made before the offer, whose acceptance waits for the stream only so long.
        const std::string sent = RandomBytes(c.sent, 5);
        const Dax_xml_StreamInitiation offer = Offer(recorder, c.sid, std::string(c.sid) + ".bin", c.offered);
        chatkernel::AnswerFileOffer(offer, true);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        DirectStreamHost host;
        const std::string hostsId = std::string("hosts-") + c.sid;
        host.Serve(talvix::socks5::StreamAddress(c.sid, "bob@localhost/sender", m_alice), sent,
                   c.holdMs, [&] { return WaitAnswer(hostsId).find("streamhost-used") != std::string::npos; });
        std::optional<talvix::test::FileSizeLimit> full;
        if (c.diskRoom) full.emplace(c.diskRoom);
        OfferStreamHost(c.sid, host.Port());
        ASSERT_TRUE(PumpUntil([&] { return host.handshaken.load() && Ended(c.sid); }));
        full.reset();
        EXPECT_TRUE(recorder.completed.empty());
        EXPECT_TRUE(FilesIn(m_downloads).empty()) << FilesIn(m_downloads).front();
        const std::string note =
            std::string("The file \"") + c.sid + ".bin\" was not received" + (c.diskRoom ? ": cannot write the file" : "");
        EXPECT_NE(BobsWindow().find(note), std::string::npos) << BobsWindow();
    }
}

// The sender's own host never answers (its SYNs are dropped) and the
// server's proxy works: the direct host gets only its share of the stall
// time, and the file arrives over the proxy within that time.
TEST_F(StreamFileOffers, DeafDirectHostLeavesTimeForTheProxy) {
    SetConfig_("file", "StreamStallSeconds", "6");
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(300 * 1024 + 1, 15);
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-deaf-proxy", "deaf then proxy.bin", bytes.size());
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_NE(AnswerTo("offer-sid-deaf-proxy").find("type='result'"), std::string::npos);

    DeafStreamHost deaf;
    std::atomic<bool> activated{false};
    std::thread sender = SendOverProxy("sid-deaf-proxy", bytes, &activated);
    const auto start = std::chrono::steady_clock::now();
    OfferProxy("sid-deaf-proxy", deaf.Port());
    const bool completed = PumpUntil([&] { return !recorder.completed.empty(); }, kWaitMs);
    const auto took = std::chrono::steady_clock::now() - start;
    sender.join();
    ASSERT_TRUE(completed);
    EXPECT_TRUE(activated);
    EXPECT_LT(took, std::chrono::seconds(6)) << "longer than the stall time";
    std::ifstream in(m_downloads / "deaf then proxy.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(FilesIn(m_downloads).size(), 1u) << "the partial file stayed";
}

// While the client waits for a host that never answers, the user stops the
// transfer, or quits: either returns within seconds, and neither the
// reserved name nor a part is left.
TEST_F(StreamFileOffers, StopOrQuitWhileAHostDoesNotAnswerIsPromptAndLeavesNoFile) {
    struct Case {
        const char* sid;
        bool quit;
    };
    const Case cases[] = {{"sid-deaf-stop", false}, {"sid-deaf-quit", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sid);
        OfferRecorder recorder;
        const Dax_xml_StreamInitiation offer = Offer(recorder, c.sid, std::string(c.sid) + ".bin", 1000);
        chatkernel::AnswerFileOffer(offer, true);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        DeafStreamHost deaf;
        OfferStreamHost(c.sid, deaf.Port());
        ASSERT_TRUE(PumpUntil([&] { return deaf.Waited(); }, kWaitMs)) << "the client never connected";
        ASSERT_FALSE(FilesIn(m_downloads).empty()) << "no name was reserved";
        const auto start = std::chrono::steady_clock::now();
        if (c.quit) {
            FileTransferManager::GetInstance()->StopAll();
        } else {
            FileTransferManager::GetInstance()->StopTrans(wxString::FromUTF8(c.sid));
            EXPECT_TRUE(PumpUntil([&] { return Ended(c.sid); }, kWaitMs));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_TRUE(Ended(c.sid));
        EXPECT_TRUE(FilesIn(m_downloads).empty()) << FilesIn(m_downloads).front();
        EXPECT_TRUE(recorder.completed.empty());
    }
}

TEST_F(StreamFileOffers, DeclinedOrTooLargeOfferTakesNoStream) {
    OfferRecorder recorder;
    const Dax_xml_StreamInitiation declined = Offer(recorder, "sid-declined", "no.bin", 100);
    chatkernel::AnswerFileOffer(declined, false);
    EXPECT_NE(AnswerTo("offer-sid-declined").find("forbidden"), std::string::npos);
    OfferStreamHost("sid-declined", 9);
    EXPECT_NE(AnswerTo("hosts-sid-declined").find("item-not-found"), std::string::npos);

    SetConfig_("file", "StreamMaxBytes", "1000");
    const Dax_xml_StreamInitiation large = Offer(recorder, "sid-large", "large.bin", 1001);
    FileTransferManager::GetInstance()->AcceptFile(large);
    OfferStreamHost("sid-large", 9);
    EXPECT_NE(AnswerTo("hosts-sid-large").find("item-not-found"), std::string::npos);
    EXPECT_TRUE(FilesIn(m_downloads).empty());
}

// The offer bar checks the size before it answers: a file larger than the
// setting is declined, so the sender never opens a stream for it, and the
// window says why.
TEST_F(StreamFileOffers, OfferBarDeclinesAFileLargerThanTheSetting) {
    SetConfig_("file", "StreamMaxBytes", "1000");
    OfferRecorder recorder;
    const Dax_xml_StreamInitiation large = Offer(recorder, "sid-bar-large", "bar large.bin", 1001);
    FileOfferBar* bar = MessageManager::GetInstance()->DoFileComing(large);
    ASSERT_NE(bar, nullptr);
    bar->Answer(true);
    EXPECT_NE(AnswerTo("offer-sid-bar-large").find("forbidden"), std::string::npos);
    EXPECT_NE(BobsWindow().find("The file \"bar large.bin\" cannot be received"), std::string::npos) << BobsWindow();
    EXPECT_TRUE(Ended("sid-bar-large"));
    EXPECT_TRUE(FilesIn(m_downloads).empty());

    const Dax_xml_StreamInitiation fits = Offer(recorder, "sid-bar-fits", "fits.bin", 1000);
    bar = MessageManager::GetInstance()->DoFileComing(fits);
    ASSERT_NE(bar, nullptr);
    bar->Answer(true);
    EXPECT_NE(AnswerTo("offer-sid-bar-fits").find("type='result'"), std::string::npos);
}

// A sender that accepted nothing further: no stream hosts come, the wait
// ends after the stall setting, the reserved name goes and the window says
// why; hosts that come later are refused.
TEST_F(StreamFileOffers, SenderThatNeverSendsHostsTimesOut) {
    SetConfig_("file", "StreamStallSeconds", "1");
    OfferRecorder recorder;
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-silent", "silent.bin", 100);
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_FALSE(Ended("sid-silent"));
    ASSERT_TRUE(PumpUntil([&] { return Ended("sid-silent"); }));
    EXPECT_TRUE(FilesIn(m_downloads).empty()) << FilesIn(m_downloads).front();
    EXPECT_NE(BobsWindow().find("The file \"silent.bin\" was not received: the sender did not open the stream"),
              std::string::npos)
        << BobsWindow();
    OfferStreamHost("sid-silent", 9);
    EXPECT_NE(AnswerTo("hosts-sid-silent").find("item-not-found"), std::string::npos);
}

// The user stops a transfer still waiting for the sender's stream: the
// reserved name goes, and hosts that come later are refused.
TEST_F(StreamFileOffers, StopWhileWaitingForHostsLeavesNoFile) {
    OfferRecorder recorder;
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-stopped", "stopped.bin", 100);
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_FALSE(Ended("sid-stopped"));
    FileTransferManager::GetInstance()->StopTrans("sid-stopped");
    EXPECT_TRUE(Ended("sid-stopped"));
    EXPECT_TRUE(FilesIn(m_downloads).empty()) << FilesIn(m_downloads).front();
    OfferStreamHost("sid-stopped", 9);
    EXPECT_NE(AnswerTo("hosts-sid-stopped").find("item-not-found"), std::string::npos);
}

// The bounds are settings; what is no usable number keeps the default.
TEST_F(StreamFileOffers, LimitsComeFromTheSettings) {
    EXPECT_EQ(GetStreamFileMaxBytes(), int64_t(2) << 30);
    EXPECT_EQ(GetStreamFileStallSeconds(), 60);
    struct Case {
        const char* value;
        int64_t bytes;
        int seconds;
    };
    const Case cases[] = {
        {"5000000000", 5000000000, 60}, {"30", 30, 30},          {"0", int64_t(2) << 30, 60},
        {"-4", int64_t(2) << 30, 60},   {"lots", int64_t(2) << 30, 60}, {"999999999", 999999999, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetConfig_("file", "StreamMaxBytes", c.value);
        SetConfig_("file", "StreamStallSeconds", c.value);
        EXPECT_EQ(GetStreamFileMaxBytes(), c.bytes);
        EXPECT_EQ(GetStreamFileStallSeconds(), c.seconds);
    }
}

TEST_F(StreamFileOffers, NameWithFoldersIsRefused) {
    OfferRecorder recorder;
    for (const std::string name : {"../../escape.bin", "sub/dir.bin", "..\\win.bin"}) {
        SCOPED_TRACE(name);
        const std::string id = "sid-" + std::to_string(std::hash<std::string>()(name));
        m_bob->Send("<iq type='set' to='" + m_alice + "' id='offer-" + id +
                    "'><si xmlns='http://jabber.org/protocol/si' id='" + id +
                    "' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
                    "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='" + name +
                    "' size='10'/></si></iq>");
        EXPECT_NE(AnswerTo("offer-" + id).find("bad-request"), std::string::npos);
    }
    talvix::test::PumpPending();
    EXPECT_TRUE(recorder.offers.empty());
    EXPECT_TRUE(FilesIn(m_downloads).empty());
}

}  // namespace

namespace {

// Carol offers under the stream id of bob's accepted offer: her accept is
// declined with the reason, her window says why, and bob's file still
// arrives whole under bob's name.
TEST_F(StreamFileOffers, SecondPersonsOfferUnderAUsedStreamIdIsDeclinedNotSwapped) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(64 * 1024 + 5, 17);
    const Dax_xml_StreamInitiation fromBob = Offer(recorder, "sid-shared", "bobs file.bin", bytes.size());
    chatkernel::AnswerFileOffer(fromBob, true);
    FileTransferManager::GetInstance()->AcceptFile(fromBob);
    ASSERT_NE(AnswerTo("offer-sid-shared").find("type='result'"), std::string::npos);

    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(kWaitMs));
    const size_t before = recorder.offers.size();
    carol.Send("<iq type='set' to='" + m_alice +
               "' id='carol-offer'><si xmlns='http://jabber.org/protocol/si' id='sid-shared'"
               " profile='http://jabber.org/protocol/si/profile/file-transfer'>"
               "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='carol.bin' size='10'/>"
               "<feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
               "<field var='stream-method' type='list-single'><option><value>"
               "http://jabber.org/protocol/bytestreams</value></option></field></x></feature></si></iq>");
    ASSERT_TRUE(PumpUntil([&] { return recorder.offers.size() > before; }));
    FileOfferBar* bar = MessageManager::GetInstance()->DoFileComing(recorder.offers.back());
    ASSERT_NE(bar, nullptr);
    bar->Answer(true);
    std::string answer;
    ASSERT_TRUE(PumpUntil([&] {
        return !(answer = carol.WaitForIq([](const std::string& iq) { return iq.find("carol-offer") != std::string::npos; },
                                          0))
                    .empty();
    }));
    EXPECT_NE(answer.find("forbidden"), std::string::npos) << answer;
    EXPECT_NE(answer.find("already uses its stream id"), std::string::npos) << answer;
    std::string carols;
    if (DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("carol@localhost"))
        for (const ChatLine& line : room->GetLines()) carols += line.text.utf8_string() + "\n";
    EXPECT_NE(carols.find("The file \"carol.bin\" cannot be received"), std::string::npos) << carols;

    DirectStreamHost host;
    host.Serve(talvix::socks5::StreamAddress("sid-shared", "bob@localhost/sender", m_alice), bytes, 0,
               [&] { return WaitAnswer("hosts-sid-shared").find("streamhost-used") != std::string::npos; });
    OfferStreamHost("sid-shared", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return !recorder.completed.empty(); }));
    EXPECT_EQ(fs::path(recorder.completed.back().utf8_string()), m_downloads / "bobs file.bin");
    std::ifstream in(m_downloads / "bobs file.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(FilesIn(m_downloads).size(), 1u);
}

/// A non-loopback IPv4 address of this computer that is up, or empty.
std::string OutsideAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
    }
    freeifaddrs(list);
    return found;
}

/// Every address of this computer's interfaces that is up, but loopback and
/// IPv6 link-local (those are refused by their range): its LAN, VPN and
/// container-bridge addresses, each IPv4 one also written within IPv6.
std::vector<std::string> OtherAddressesOfThisComputer() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::vector<std::string> found;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (i->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
            found.push_back(text);
            found.push_back(std::string("::ffff:") + text);
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& a = reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(&a)) continue;
            inet_ntop(AF_INET6, &a, text, sizeof text);
            found.push_back(text);
        }
    }
    freeifaddrs(list);
    return found;
}

/// A listener on every address of both families that only counts whether a connect reached it.
class WatchedPort {
public:
    WatchedPort() {
        m_listen = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int off = 0;
        setsockopt(m_listen, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_any;
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin6_port);
        listen(m_listen, 8);
    }
    ~WatchedPort() { close(m_listen); }
    int Port() const { return m_port; }
    bool Reached() const {
        pollfd p{m_listen, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

private:
    int m_listen = -1;
    int m_port = 0;
};

/// Takes connections at `address` (not loopback) and relays each to the test
/// server's client port on loopback: a server the client reaches elsewhere.
class Relay {
public:
    Relay(const std::string& address, int serverPort) : m_serverPort(serverPort) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 8) != 0) return;
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~Relay() {
        m_stop = true;
        if (m_acceptor.joinable()) m_acceptor.join();
        for (std::thread& t : m_pipes) t.join();
        close(m_listen);
    }
    int Port() const { return m_port; }

private:
    void Accept() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(m_serverPort));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(server);
                close(client);
                continue;
            }
            m_pipes.emplace_back([this, client, server] { Pipe(client, server); });
        }
    }
    void Pipe(int a, int b) {
        char buffer[16384];
        bool open = true;
        while (open && !m_stop) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
                open = n > 0 && WriteAll(i == 0 ? b : a, std::string(buffer, static_cast<size_t>(n)));
            }
        }
        close(a);
        close(b);
    }

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_pipes;  // added only by the acceptor
};

// Alice signed in to the server at an address of this computer that is not
// loopback, as a client signed in to a server elsewhere: the sender's
// stream hosts on this computer's own or link-local addresses are not
// reached, while the server's own proxy is.
class StreamHostsOfAServerElsewhere : public StreamFileOffers {
protected:
    bool SignInAlice() override {
        m_outside = OutsideAddress();
        if (m_outside.empty()) return SignedInTransfers::SignInAlice();
        m_relay = std::make_unique<Relay>(m_outside, s_server->Port());
        if (!m_relay->Port()) return false;
        talvix::test::PrepareSignIn(*s_server, "alice", talvix::test::kSuitePassword);
        SetConfig_ServerIP(wxString::FromUTF8(m_outside));
        SetConfig_ServerPort(wxString::Format("%d", m_relay->Port()));
        return DaxJabberJob::GetInstance()->JabberSessionConnect() &&
               PumpUntil([] { return DaxJabberJob::GetInstance()->IsConnected(); });
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StreamFileOffers::SetUp());
        if (m_outside.empty()) GTEST_SKIP() << "this computer has no address but loopback";
        ASSERT_EQ(DaxJabberJob::GetInstance()->GetServerAddress().utf8_string(), m_outside);
    }

    /// Bob names one stream host of his own for `sid` at `host`.
    void OfferHostAt(const std::string& sid, const std::string& host, int port) {
        m_bob->Send("<iq type='set' to='" + m_alice + "' id='hosts-" + sid +
                    "'><query xmlns='http://jabber.org/protocol/bytestreams' sid='" + sid +
                    "' mode='tcp'><streamhost jid='bob@localhost/sender' host='" + host + "' port='" +
                    std::to_string(port) + "'/></query></iq>");
    }

    void TearDown() override {
        StreamFileOffers::TearDown();  // the session ends before its relay
        m_relay.reset();
    }

    std::string m_outside;
    std::unique_ptr<Relay> m_relay;
};

TEST_F(StreamHostsOfAServerElsewhere, SendersHostsOnThisComputerOrItsLinkAreNotReached) {
    WatchedPort port;
    // Loopback, unspecified, link-local and a name for them, then every other
    // address of this computer (the signed-in server's among them): a host
    // firewall would not stop a connection from the machine to itself.
    std::vector<std::string> hosts{"127.0.0.1", "::1", "0.0.0.0", "169.254.10.20", "localhost"};
    const std::vector<std::string> own = OtherAddressesOfThisComputer();
    ASSERT_NE(std::find(own.begin(), own.end(), m_outside), own.end());
    hosts.insert(hosts.end(), own.begin(), own.end());
    for (size_t i = 0; i < hosts.size(); ++i) {
        const std::string& host = hosts[i];
        SCOPED_TRACE(host);
        const std::string sid = "sid-internal-" + std::to_string(i);
        const std::string name = sid + ".bin";
        OfferRecorder recorder;
        const Dax_xml_StreamInitiation offer = Offer(recorder, sid, name, 1000);
        chatkernel::AnswerFileOffer(offer, true);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        ASSERT_NE(AnswerTo("offer-" + sid).find("type='result'"), std::string::npos);
        OfferHostAt(sid, host, port.Port());
        const std::string answer = AnswerTo("hosts-" + sid);
        EXPECT_NE(answer.find("item-not-found"), std::string::npos) << answer;
        EXPECT_NE(answer.find(talvix::socks5::kOnlyInternalHosts), std::string::npos) << answer;
        ASSERT_TRUE(PumpUntil([&] { return Ended(sid); }));
        const std::string line = "The file \"" + name + "\" was not received: " + talvix::socks5::kOnlyInternalHosts;
        EXPECT_NE(BobsWindow().find(line), std::string::npos) << BobsWindow();
        EXPECT_FALSE(port.Reached());
        EXPECT_TRUE(FilesIn(m_downloads).empty());
    }
}

TEST_F(StreamHostsOfAServerElsewhere, ServersOwnProxyIsStillReached) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(200 * 1024 + 9, 21);
    const Dax_xml_StreamInitiation offer = Offer(recorder, "sid-elsewhere-proxy", "elsewhere.bin", bytes.size());
    chatkernel::AnswerFileOffer(offer, true);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_NE(AnswerTo("offer-sid-elsewhere-proxy").find("type='result'"), std::string::npos);
    // The proxy counts as the server's once discovery named it.
    ASSERT_TRUE(PumpUntil([] { return !FileTransferManager::GetInstance()->GetStreamProxies().Known().empty(); }));

    WatchedPort direct;
    std::atomic<bool> activated{false};
    std::thread sender = SendOverProxy("sid-elsewhere-proxy", bytes, &activated);
    OfferProxy("sid-elsewhere-proxy", direct.Port());  // the proxy, and bob's own host on loopback
    const bool completed = PumpUntil([&] { return !recorder.completed.empty(); });
    sender.join();
    ASSERT_TRUE(completed);
    EXPECT_TRUE(activated);
    std::ifstream in(m_downloads / "elsewhere.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_FALSE(direct.Reached());
}

}  // namespace
