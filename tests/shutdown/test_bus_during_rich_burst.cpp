// A colleague's burst of long rich lines while the user's chat with him is
// closed: every line is stored with its rich text, and the client's
// automation bus keeps answering throughout. Delivery to the GUI thread
// takes its turns behind the main loop's idle work (queued calls, which
// serve the bus), and a rich line costs that thread little of its own.
// The latency target is bench_topframe's; this test holds a bound that a
// loaded machine keeps, where a delivery that holds the loop for the whole
// burst (seconds) misses it.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "bare_xmpp_client.h"
#include "bus_probe.h"
#include "quit_process_fixture.h"
#include "rich_burst.h"
#include "thread_cpu.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::kStallLimitScale;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

/// Waits until `lines` lines of a burst are stored, reading the records at
/// most every 100 ms (the client's own work is what is measured).
bool StoredWithin(const std::string& home, int lines, int timeoutMs) {
    auto next = std::chrono::steady_clock::now();
    return PumpUntil(
        [&] {
            if (std::chrono::steady_clock::now() < next) return false;
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            return talvix::test::StoredRichBurstLines(home) >= lines;
        },
        timeoutMs);
}

class BusDuringRichBurst : public QuitProcess {
protected:
    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_F(BusDuringRichBurst, TheBusAnswersWhileLongRichLinesArrive) {
    ASSERT_TRUE(SignIn());
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::string alice = "alice@" + m_server->Domain();
    // A first line, stored: the probe measures the burst, not the first chat's setting up.
    bob.Send(talvix::test::RichBurstStanza(alice, -1, 1000));
    ASSERT_TRUE(StoredWithin(m_home, 1, kSlowWaitMs)) << m_client->Output();

    talvix::test::BusProbe probe;
    ASSERT_TRUE(PumpUntil([&] { return probe.Calls() > 0; }, kSlowWaitMs));
    const double cpuBefore = talvix::test::MainThreadCpuMsOf(m_client->Pid());
    std::thread burst([&] {
        for (int i = 0; i < talvix::test::kRichBurstLines; ++i) bob.Send(talvix::test::RichBurstStanza(alice, i));
    });
    const bool stored = StoredWithin(m_home, 1 + talvix::test::kRichBurstLines, 4 * kSlowWaitMs);
    const int callsDuringBurst = probe.Calls();
    const talvix::test::BusProbe::Answers answers = probe.Stop();
    burst.join();
    const double cpuMs = talvix::test::MainThreadCpuMsOf(m_client->Pid()) - cpuBefore;
    ASSERT_TRUE(stored) << talvix::test::StoredRichBurstLines(m_home) << " rich lines stored\n"
                        << m_client->Output();
    EXPECT_EQ(talvix::test::StoredRichBurstLines(m_home), 1 + talvix::test::kRichBurstLines);
    std::printf("bus: %d calls answered during the burst, the longest in %.0f ms; GUI thread: %.0f ms for %d lines "
                "(%.1f ms a line)\n",
                callsDuringBurst, answers.worstMs, cpuMs, talvix::test::kRichBurstLines,
                cpuMs / talvix::test::kRichBurstLines);
    EXPECT_EQ(answers.failed, 0);
    EXPECT_GT(callsDuringBurst, 1);
    // Generous: a loaded machine's scheduling, not the client, makes up most of it.
    EXPECT_LT(answers.worstMs, 2000.0 * kStallLimitScale);
}
