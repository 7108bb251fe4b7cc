// Two softphones see each other. Two host programs, each with its softphone
// in network and process namespaces of its own, are joined by a veth pair
// (both ends and their addresses live only in those namespaces, and go with
// them). A calls B with video, B answers and starts its video; each remote
// window must show the other side's test pattern. The video packets on the
// pair are read on A's end to check the handshake and the frame numbers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HostRun.h"
#include "OwnerWindow.h"
#include "PhoneCodes.h"
#include "VideoFragment.h"
#include "capability_skip.h"

using callapi::test::HostLaunch;
using callapi::test::HostRun;
using namespace video::test;

namespace {

using Clock = std::chrono::steady_clock;

/// One side of the call: its end of the pair, address, camera and windows.
struct Side {
    const char* name;
    const char* user;
    const char* device;
    const char* address;
    const char* pattern;
    Colour colour;
    int windowsY;
};

const Side kCaller {"A", "alice", "tvpeera", "10.43.0.1", "red", Colour::Red, 10};
const Side kCallee {"B", "bob", "tvpeerb", "10.43.0.2", "green", Colour::Green, 300};

/// Run in the side's new namespaces before the host: waits for its end of
/// the pair to arrive, gives it the address and the default route (the
/// softphone offers the address that route leaves from), then runs the host.
/// The shell stays the namespace's first process, so the host is found by
/// name as on a desktop.
const char* const kNamespaceScript =
    "i=0; while ! ip link show dev \"$1\" >/dev/null 2>&1; do"
    "  i=$((i+1)); [ $i -gt 1200 ] && { echo \"no $1\" >&2; exit 3; }; sleep 0.05; done;"
    "ip link set lo up && ip addr add \"$2/24\" dev \"$1\" && ip link set \"$1\" up"
    " && ip route add default via 10.43.0.254 dev \"$1\" || exit 4;"
    "shift 2; \"$@\"; exit $?";

HostLaunch InNamespaces(const Side& side)
{
    HostLaunch launch;
    // --kill-child: whatever ends the wrapper ends the namespace's processes.
    launch.wrapper = {"unshare", "--net", "--pid", "--fork", "--mount-proc", "--kill-child",
                      "sh", "-c", kNamespaceScript, "peer-namespace", side.device, side.address};
    launch.environment = {std::string("TALVIX_VIDEO_TEST_PATTERN=") + side.pattern};
    return launch;
}

ino_t NetworkNamespace(const std::string& process)
{
    struct stat st {};
    return ::stat(("/proc/" + process + "/ns/net").c_str(), &st) == 0 ? st.st_ino : 0;
}

/// Runs a command; its exit status and what it wrote.
int RunCommand(const std::vector<std::string>& command, std::string* output)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof(buffer))) > 0)
        output->append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// The video packets (RTP payload type 98) crossing the pair, both ways,
/// read from a packet socket on A's end inside A's network namespace.
class VideoWire {
public:
    enum class Kind { Invite, Ok, Fragment };
    struct Packet {
        bool fromCaller;
        Kind kind;
        uint32_t frameNumber;
    };

    VideoWire(pid_t inNamespaceOf, const char* device, const char* callerAddress)
    {
        ::inet_pton(AF_INET, callerAddress, &m_caller);
        std::promise<std::string> opened;
        std::future<std::string> result = opened.get_future();
        m_thread = std::thread([this, inNamespaceOf, device, &opened] {
            opened.set_value(Open(inNamespaceOf, device));
            if (m_socket >= 0)
                ReadLoop();
        });
        m_error = result.get();
    }
    ~VideoWire()
    {
        m_stop = true;
        m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }

    /// Empty when the wire is read, else why not.
    const std::string& Error() const { return m_error; }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_packets.size();
    }
    std::vector<Packet> Since(size_t from)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return {m_packets.begin() + static_cast<long>(std::min(from, m_packets.size())), m_packets.end()};
    }
    /// True once no video packet has crossed for `quietMs`.
    bool WaitQuiet(int quietMs)
    {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(m_lock);
            return Clock::now() - m_last > std::chrono::milliseconds(quietMs);
        });
    }

private:
    std::string Open(pid_t pid, const char* device)
    {
        // The namespace is this thread's alone: the socket stays in it.
        const int ns = ::open(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
            if (ns >= 0)
                ::close(ns);
            return std::string("cannot enter the namespace: ") + std::strerror(errno);
        }
        ::close(ns);
        // Only a socket for every protocol sees the packets A sends as well.
        m_socket = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
        sockaddr_ll at {};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_ALL);
        at.sll_ifindex = static_cast<int>(::if_nametoindex(device));
        if (m_socket < 0 || at.sll_ifindex == 0
            || ::bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0)
            return std::string("cannot read the pair: ") + std::strerror(errno);
        return std::string();
    }

    void ReadLoop()
    {
        uint8_t buffer[2048];
        while (!m_stop) {
            pollfd p {m_socket, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            sockaddr_ll from {};
            socklen_t size = sizeof(from);
            const ssize_t n =
                ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n > 0 && from.sll_protocol == htons(ETH_P_IP))
                Take(buffer, static_cast<size_t>(n));
        }
    }

    /// IPv4, UDP, RTP with payload type 98: a handshake word or a fragment.
    void Take(const uint8_t* ip, size_t size)
    {
        if (size < 20 || (ip[0] >> 4) != 4 || ip[9] != IPPROTO_UDP)
            return;
        const size_t ipHeader = static_cast<size_t>(ip[0] & 0x0f) * 4;
        if (size < ipHeader + 8 + 12)
            return;
        const uint8_t* rtp = ip + ipHeader + 8;
        const size_t rtpSize = size - ipHeader - 8;
        if ((rtp[0] >> 6) != 2 || (rtp[1] & 0x7f) != 98)
            return;
        const size_t rtpHeader = 12 + static_cast<size_t>(rtp[0] & 0x0f) * 4;
        if (rtpSize < rtpHeader)
            return;
        const uint8_t* payload = rtp + rtpHeader;
        const size_t payloadSize = rtpSize - rtpHeader;
        Packet packet {std::memcmp(ip + 12, &m_caller, 4) == 0, Kind::Fragment, 0};
        sipua::FragmentHeader header;
        if (payloadSize == 6 && std::memcmp(payload, sipua::kShakeInvite, 6) == 0)
            packet.kind = Kind::Invite;
        else if (payloadSize == 2 && std::memcmp(payload, sipua::kShakeOk, 2) == 0)
            packet.kind = Kind::Ok;
        else if (sipua::ReadFragmentHeader(payload, payloadSize, &header))
            packet.frameNumber = header.frameNumber;
        else
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_packets.push_back(packet);
        m_last = Clock::now();
    }

    in_addr m_caller {};
    int m_socket = -1;
    std::string m_error;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<Packet> m_packets;
    Clock::time_point m_last = Clock::now();
};

/// How one side's handshake went in `packets`: the "INVITE"s it sent before
/// the peer's first "OK" reached it (-1: no "OK" came).
int InvitesBeforeAnswer(const std::vector<VideoWire::Packet>& packets, bool caller)
{
    int invites = 0;
    for (const auto& p : packets) {
        if (p.fromCaller == caller && p.kind == VideoWire::Kind::Invite)
            ++invites;
        else if (p.fromCaller != caller && p.kind == VideoWire::Kind::Ok)
            return invites;
    }
    return -1;
}

/// The frame number of the first fragment a side sent in `packets`.
long FirstFrameNumber(const std::vector<VideoWire::Packet>& packets, bool caller)
{
    for (const auto& p : packets)
        if (p.fromCaller == caller && p.kind == VideoWire::Kind::Fragment)
            return p.frameNumber;
    return -1;
}

/// Why this machine cannot make the namespaces, or empty.
std::string MissingFacility()
{
    if (::geteuid() != 0)
        return "making network namespaces and a veth pair needs root";
    for (const char* tool : {"unshare", "nsenter", "ip"}) {
        std::string out;
        if (RunCommand({"sh", "-c", std::string("command -v ") + tool}, &out) != 0)
            return std::string(tool) + " is not installed";
    }
    return std::string();
}

/// A host in the namespaces of `side`, its softphone started, its windows open.
struct Peer {
    explicit Peer(const Side& s) : side(s), host(InNamespaces(s)) {}

    /// Sets the phone up (no registrar answers, as for a peer-to-peer call)
    /// and opens the windows.
    ::testing::AssertionResult Prepare()
    {
        if (!host.Ready())
            return ::testing::AssertionFailure() << side.name << " did not start\n" << host.Output();
        const size_t from = host.Count();
        host.Do("SetPhoneServer 127.0.0.2 5060");
        host.Do(std::string("SetUserName ") + side.user);
        host.Do("InitPhone");
        host.Do("Login");
        if (host.WaitLine("E 26 ", talvix::test::kSlowWaitMs, from) < 0)
            return ::testing::AssertionFailure() << side.name << "'s phone is not ready\n" << host.Output();
        const size_t before = host.Count();
        if (host.Do("windows 10 " + std::to_string(side.windowsY)) != 0)
            return ::testing::AssertionFailure() << side.name << " has no windows\n" << host.Output();
        const std::string line = host.Line(host.WaitLine("W ", 1000, before));
        unsigned long local = 0, remote = 0;
        if (std::sscanf(line.c_str(), "W %lu %lu", &local, &remote) != 2)
            return ::testing::AssertionFailure() << line;
        localWindow = std::make_unique<WindowView>(local);
        remoteWindow = std::make_unique<WindowView>(remote);
        return ::testing::AssertionSuccess();
    }

    const Side& side;
    HostRun host;
    std::unique_ptr<WindowView> localWindow;
    std::unique_ptr<WindowView> remoteWindow;
};

class TwoSoftphones : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = MissingFacility();
        if (!missing.empty())
            TALVIX_SKIP_WITHOUT_CAPABILITY(missing);
        m_a = std::make_unique<Peer>(kCaller);
        m_b = std::make_unique<Peer>(kCallee);
        // Each wrapper has made its network namespace once its namespace differs from ours.
        const ino_t own = NetworkNamespace("self");
        ASSERT_TRUE(WaitUntil([&] {
            const ino_t a = NetworkNamespace(std::to_string(m_a->host.Pid()));
            const ino_t b = NetworkNamespace(std::to_string(m_b->host.Pid()));
            return a != 0 && b != 0 && a != own && b != own;
        })) << "the namespaces were not made";
        // The pair is made inside A's namespace with its other end in B's:
        // it never exists in ours.
        std::string out;
        const int status = RunCommand({"nsenter", "--net=/proc/" + std::to_string(m_a->host.Pid()) + "/ns/net",
                                       "ip", "link", "add", kCaller.device, "type", "veth", "peer", "name",
                                       kCallee.device, "netns", std::to_string(m_b->host.Pid())},
                                      &out);
        if (status != 0)
            TALVIX_SKIP_WITHOUT_CAPABILITY("no veth pair can be made here: " + out);
        m_wire = std::make_unique<VideoWire>(m_a->host.Pid(), kCaller.device, kCaller.address);
        ASSERT_EQ(m_wire->Error(), "");
        ASSERT_TRUE(m_a->Prepare());
        ASSERT_TRUE(m_b->Prepare());
    }

    void TearDown() override
    {
        // Ending the hosts ends their namespaces, and the pair with them.
        m_wire.reset();
        m_b.reset();
        m_a.reset();
    }

    std::string Output() { return "---- A\n" + m_a->host.Output() + "---- B\n" + m_b->host.Output(); }

    /// A calls B with video, B answers and starts its video; both see the other.
    void CallAndSee(const char* label)
    {
        SCOPED_TRACE(label);
        const size_t wireFrom = m_wire->Count();
        const size_t bFrom = m_b->host.Count();
        EXPECT_EQ(m_a->host.Do(std::string("MakeCallExVideo 2002 ") + kCallee.address), 0);
        ASSERT_GE(m_b->host.WaitLine("E 4 ", talvix::test::kSlowWaitMs, bFrom), 0) << Output();
        m_b->host.Do("TakeCall");
        m_b->host.Do("StartVideo");
        ASSERT_TRUE(m_a->host.WaitState(CALLSTATE_TALKING)) << Output();
        ASSERT_TRUE(m_b->host.WaitState(CALLSTATE_TALKING)) << Output();

        // Each remote window shows the other side's camera; each local window its own.
        EXPECT_TRUE(WaitForColour(*m_a->remoteWindow, kCallee.colour))
            << Describe(m_a->remoteWindow->Centre()) << Output();
        EXPECT_TRUE(WaitForColour(*m_b->remoteWindow, kCaller.colour))
            << Describe(m_b->remoteWindow->Centre()) << Output();
        EXPECT_TRUE(WaitForColour(*m_a->localWindow, kCaller.colour)) << Describe(m_a->localWindow->Centre());
        EXPECT_TRUE(WaitForColour(*m_b->localWindow, kCallee.colour)) << Describe(m_b->localWindow->Centre());

        // Both handshakes were answered before their fifth attempt; each
        // stream numbers its frames from 0.
        const auto packets = m_wire->Since(wireFrom);
        for (const bool caller : {true, false}) {
            const int invites = InvitesBeforeAnswer(packets, caller);
            EXPECT_GE(invites, 1) << (caller ? "A" : "B") << ": no answered handshake";
            EXPECT_LE(invites, 4) << (caller ? "A" : "B");
            EXPECT_EQ(FirstFrameNumber(packets, caller), 0) << (caller ? "A" : "B");
        }
    }

    /// A hangs up; B's user closes its video too. Both streams end.
    void HangUp()
    {
        m_a->host.Do("HangUp_P2pCall");
        ASSERT_TRUE(m_a->host.WaitState(CALLSTATE_IDLE)) << Output();
        ASSERT_TRUE(m_b->host.WaitState(CALLSTATE_IDLE)) << Output();
        m_b->host.Do("HangUp_P2pCall");
        EXPECT_TRUE(m_wire->WaitQuiet(1000)) << "video still flows after the hang-up";
        EXPECT_TRUE(WaitUntil([&] { return m_a->remoteWindow->Children() == 0 && m_b->remoteWindow->Children() == 0; }))
            << "the pictures of the peers stay";
    }

    std::unique_ptr<Peer> m_a;
    std::unique_ptr<Peer> m_b;
    std::unique_ptr<VideoWire> m_wire;
};

TEST_F(TwoSoftphones, EachSeesTheOtherAndTheNextCallStartsAfresh)
{
    ASSERT_NO_FATAL_FAILURE(CallAndSee("first call"));
    ASSERT_NO_FATAL_FAILURE(HangUp());
    ASSERT_NO_FATAL_FAILURE(CallAndSee("second call"));
    HangUp();
}

} // namespace
