// Media datagrams per second from an endpoint to the relay server: through
// the relay library's media socket, and directly between the same sockets.
// At most a window of datagrams is in flight, so nothing is lost to full
// buffers and the rate is the path's own. Target: through the relay at least
// half the direct rate, as the median of several runs of each, the two
// interleaved so that a busy spell of the machine falls on both.
#include "RegistryStore.h"
#include "RelayTestPeers.h"

#include <benchmark/benchmark.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include "bench_targets.h"

namespace {

constexpr uint16_t kEndpointPort = 6000;
constexpr uint16_t kRelayMediaPort = 8888;
constexpr int kWindow = 8;  // within the relay's 8192-byte socket buffers

/// A network namespace of the process's own with loopback up: the relay's
/// fixed ports are ours alone.
bool EnterOwnNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request {};
    std::strcpy(request.ifr_name, "lo");
    const bool up = ::ioctl(sock, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(sock, SIOCSIFFLAGS, &request) == 0);
    ::close(sock);
    return up;
}

std::atomic<int> g_registered {0};

/// The library loaded and registered with the server; the media relay up.
struct RegisteredRelay {
    RelayServer server;
    std::unique_ptr<RelayLibrary> library;
    bool ok = false;

    RegisteredRelay()
    {
        char home[] = "/tmp/talvix-bench-relay-XXXXXX";
        ::setenv("TALVIX_HOME", ::mkdtemp(home), 1);
        talvix::WriteRegistryValue(talvix::kTalvixRegistryKey, "RelayAllowedEndpoints", "127.0.0.1");
        library = std::make_unique<RelayLibrary>();
        library->RegisterCallback([] { ++g_registered; });
        if (library->tcspcInit(kServerIp, kTunnelPort) != 0 || !server.Accept() || server.ReadMessage().size() != 43)
            return;
        server.Send(RegisterResponse(kServerMediaPort, kServerControlPort, 1));
        ok = WaitFor([] { return g_registered.load() > 0 && UdpPortBound(8888) && UdpPortBound(8889); });
    }
};

/// Sends `count` datagrams from `from` to `toIp:toPort`, reading them at
/// `sink`, with at most kWindow in flight. False when one went missing.
bool Pump(int from, const char* toIp, uint16_t toPort, int sink, int count)
{
    const Bytes payload(172, 0x55);  // an RTP packet of 20 ms G.711
    int sent = 0, received = 0;
    while (received < count) {
        while (sent < count && sent - received < kWindow) {
            SendDatagram(from, payload, toIp, toPort);
            ++sent;
        }
        if (ReceiveDatagram(sink, 1000).empty())
            return false;
        ++received;
    }
    return true;
}

void BM_MediaDirect(benchmark::State& state)
{
    Fd endpoint = UdpBind(kEndpointIp, kEndpointPort);
    Fd server = UdpBind(kServerIp, 7101);
    for (auto _ : state)
        if (!Pump(endpoint.Get(), kServerIp, 7101, server.Get(), 10000)) {
            state.SkipWithError("datagram lost");
            break;
        }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_MediaThroughRelay(benchmark::State& state)
{
    static RegisteredRelay relay;
    if (!relay.ok) {
        state.SkipWithError("relay did not register");
        return;
    }
    Fd endpoint = UdpBind(kEndpointIp, kEndpointPort);
    for (auto _ : state)
        if (!Pump(endpoint.Get(), kEndpointIp, kRelayMediaPort, relay.server.Media(), 10000)) {
            state.SkipWithError("datagram lost");
            break;
        }
    state.SetItemsProcessed(state.iterations() * 10000);
}

constexpr int kRuns = 7;
BENCHMARK(BM_MediaDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRuns);
BENCHMARK(BM_MediaThroughRelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRuns);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("relay-media-time", "BM_MediaThroughRelay", "BM_MediaDirect", 2.0);
    return true;
}();

int main(int argc, char** argv)
{
    if (!EnterOwnNetwork()) {
        std::fprintf(stderr, "bench_relay: needs root for a network namespace of its own\n");
        return 1;
    }
    // The runs of both alternate (the command line may still say otherwise).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    talvix::bench::RunBenchmarksWithTargets();
    benchmark::Shutdown();
    return 0;
}
