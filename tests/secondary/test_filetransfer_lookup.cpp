// Stream hosts named by a host name whose lookup never ends: the name server
// of the test's own (its resolver configuration points at a server on
// loopback that takes queries and answers none) holds every lookup. A
// connect gives up at its deadline or on a stop, the lookup included, and a
// quit while a received file's worker looks up its sender's host ends that
// worker instead of letting it go. Needs root: the resolver configuration is
// replaced in a mount namespace of the test's own.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FileOffers.h"
#include "FileTransferManager.h"
#include "MessageManager.h"
#include "TcpConnect.h"
#include "bare_xmpp_client.h"
#include "capability_skip.h"
#include "event_pump.h"
#include "transfer_home.h"

using talvix::test::BareXmppClient;
using talvix::test::OfferRecorder;
using talvix::test::PumpUntil;
namespace fs = std::filesystem;

namespace {

const int kWaitMs = 20000;
// A host name no file of the system knows: only the name server is asked.
const char* const kSlowHost = "slow-host.talvix.test";

/// A name server on 127.0.0.1:53 that counts the queries and answers none
/// until told to refuse them all.
class SilentNameServer {
public:
    SilentNameServer() {
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bound = bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        m_thread = std::thread([this] { Serve(); });
    }
    ~SilentNameServer() {
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }
    bool Bound() const { return m_bound; }
    int Queries() const { return m_queries; }
    /// From now on every query is refused at once.
    void Refuse() { m_refuse = true; }

private:
    void Serve() {
        char packet[512];
        while (!m_stop) {
            pollfd p{m_socket, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(m_socket, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 12) continue;
            ++m_queries;
            if (!m_refuse) continue;
            packet[2] = static_cast<char>(packet[2] | 0x80);          // a response
            packet[3] = static_cast<char>((packet[3] & 0xF0) | 0x05);  // REFUSED
            sendto(m_socket, packet, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    int m_socket = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<int> m_queries{0};
    std::thread m_thread;
};

/// Points this process's resolver at 127.0.0.1, each query waited for 30 s,
/// in a mount namespace of its own (threads made from here on share it).
/// The reason when it cannot, else empty.
std::string UseLoopbackNameServer() {
    if (geteuid() != 0) return "needs root to replace the resolver configuration";
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
    const fs::path conf = fs::temp_directory_path() / ("talvix-resolv-" + std::to_string(getpid()));
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
    if (mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return std::string("cannot replace /etc/resolv.conf: ") + std::strerror(errno);
    return {};
}

class StreamHostLookups : public talvix::test::SignedInTransfers<StreamHostLookups> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        return talvix::test::SuiteServerOptions({"alice", "bob"});
    }
    static void SetUpTestSuite() {
        s_cannot = UseLoopbackNameServer();
        if (s_cannot.empty()) SignedInTransfers::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        if (s_cannot.empty()) SignedInTransfers::TearDownTestSuite();
    }

protected:
    void SetUp() override {
        if (!s_cannot.empty()) TALVIX_SKIP_WITHOUT_CAPABILITY(s_cannot);
        ASSERT_TRUE(m_names.Bound()) << "port 53 of loopback is taken";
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

    /// Bob offers `name` as stream `sid`, the client accepts it, and Bob names `host` as his stream host.
    void OfferWithHost(OfferRecorder& recorder, const std::string& sid, const std::string& name, const char* host) {
        m_bob->Send("<iq type='set' to='" + m_alice + "' id='offer-" + sid +
                    "'><si xmlns='http://jabber.org/protocol/si' id='" + sid +
                    "' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
                    "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='" + name +
                    "' size='1000'/><feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' "
                    "type='form'><field var='stream-method' type='list-single'><option><value>"
                    "http://jabber.org/protocol/bytestreams</value></option></field></x></feature></si></iq>");
        ASSERT_TRUE(PumpUntil([&] { return !recorder.offers.empty(); }));
        chatkernel::AnswerFileOffer(recorder.offers.back(), true);
        FileTransferManager::GetInstance()->AcceptFile(recorder.offers.back());
        m_bob->Send("<iq type='set' to='" + m_alice + "' id='hosts-" + sid +
                    "'><query xmlns='http://jabber.org/protocol/bytestreams' sid='" + sid +
                    "' mode='tcp'><streamhost jid='bob@localhost/sender' host='" + host + "' port='7625'/></query></iq>");
    }

    static inline std::string s_cannot;  // why the suite cannot run, if so
    SilentNameServer m_names;
    std::string m_alice;
    std::unique_ptr<BareXmppClient> m_bob;
};

// The lookup counts into the connect's deadline, and a stop ends it.
TEST_F(StreamHostLookups, AConnectGivesUpOnALookupAtItsDeadlineOrAStop) {
    struct Case {
        const char* name;
        std::chrono::milliseconds deadline;
        std::chrono::milliseconds stopAfter;
        const char* why;
    };
    const Case cases[] = {{"deadline", std::chrono::milliseconds(1000), std::chrono::hours(1), "in time"},
                          {"stop", std::chrono::minutes(5), std::chrono::milliseconds(300), "stopped"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int queries = m_names.Queries();
        const auto start = std::chrono::steady_clock::now();
        std::string why;
        const int fd = talvix::net::ConnectWithin(
            kSlowHost, 7625, start + c.deadline,
            [&] { return std::chrono::steady_clock::now() - start >= c.stopAfter; }, &why);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_LT(fd, 0);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_LT(took.count(), (std::min<std::chrono::milliseconds>(c.deadline, c.stopAfter) + std::chrono::seconds(1)).count())
            << "ms";
        EXPECT_GT(m_names.Queries(), queries) << "the lookup did not ask the name server";
    }
}

// A quit while a received file's worker waits for the name of its sender's
// host: the worker ends with the quit, rather than being let go to reach the
// windows later, and neither the reserved name nor a part stays.
TEST_F(StreamHostLookups, QuitDuringAStreamHostsLookupEndsItsWorker) {
    OfferRecorder recorder;
    ASSERT_NO_FATAL_FAILURE(OfferWithHost(recorder, "sid-lookup-quit", "lookup.bin", kSlowHost));
    ASSERT_TRUE(PumpUntil([&] { return m_names.Queries() > 0; }, kWaitMs)) << "the client never looked the host up";
    FileTransferManager::Transfer* transfer =
        FileTransferManager::GetInstance()->GetTransferFromSession("sid-lookup-quit");
    ASSERT_NE(transfer, nullptr);
    const std::shared_ptr<FileTransferManager::WorkerState> worker = transfer->state;

    const auto start = std::chrono::steady_clock::now();
    FileTransferManager::GetInstance()->StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(worker->ended) << "the worker was let go, still waiting for the name";
    EXPECT_TRUE(fs::is_empty(m_downloads));
    // The abandoned lookup ends now rather than after the resolver's 30 s.
    m_names.Refuse();
}

}  // namespace
