// The sipagent program as a process: one client of its own user, refusals,
// its end with the client or with the host program, and a quick restart.
#include "AgentTestSupport.h"

#include "PhoneCodes.h"
#include "port_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include "capability_skip.h"

using namespace sipagent::test;
using talvix::test::kSlowWaitMs;
using talvix::test::TcpListening;
using talvix::test::WaitForPort;

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

/// After "InitPhone" the program answers "GetSpeakerVolume\" with event 24:
/// proof it serves.
bool Serves(AgentClient& client)
{
    const size_t from = client.Count();
    return client.Send("InitPhone") && client.Send("GetSpeakerVolume\\") && client.WaitEvent(Sipagent_Speaker_VOLUME, kSlowWaitMs, from) >= 0;
}

TEST(SipagentServer, OneClientOnlyAndItsEndEndsTheProgramWhichRestartsAtOnce)
{
    auto agent = std::make_unique<AgentProcess>();
    AgentClient first;
    ASSERT_TRUE(first.Connect()) << agent->Output();
    ASSERT_TRUE(Serves(first)) << agent->Output();

    // The listening socket is gone once the first client is in.
    AgentClient second;
    EXPECT_FALSE(second.Connect(300));

    first.Close();
    EXPECT_EQ(agent->Wait(kSlowWaitMs), 0) << agent->Output();
    EXPECT_NE(agent->Log().find("退出"), std::string::npos) << agent->Log();

    // The next copy binds 8889 at once, though the old connection lingers.
    AgentProcess again;
    AgentClient next;
    ASSERT_TRUE(next.Connect()) << again.Output();
    EXPECT_TRUE(Serves(next));
    EXPECT_EQ(again.Output().find("bind() failed"), std::string::npos) << again.Output();
}

TEST(SipagentServer, ClientOfAnotherUserIsRefusedAndTheOwnUserStillServed)
{
    if (!CanSwitchUser())
        TALVIX_SKIP_WITHOUT_CAPABILITY("needs root to start a client of another user");
    AgentProcess agent;
    const std::string home = MakeTempDir();
    const pid_t probe = Spawn({SIPAGENT_PROBE, "30000", "InitPhone\\evil/1/mallory/x"}, {}, kOtherUid,
                              home + "/probe.out");
    // The server ends that connection at once and keeps listening.
    EXPECT_EQ(WaitExit(probe, kSlowWaitMs), 0) << ReadFile(home + "/probe.out");
    EXPECT_NE(agent.Log().find("refused a client of user 65534"), std::string::npos) << agent.Log();
    EXPECT_EQ(agent.Log().find("InitPhone"), std::string::npos) << "a refused client's command ran";

    AgentClient own;
    ASSERT_TRUE(own.Connect()) << agent.Output();
    EXPECT_TRUE(Serves(own)) << agent.Output();
}

// The watchdog runs as a user of its own, so that host programs of other
// tests running at the same time cannot keep it alive.
TEST(SipagentServer, WatchdogEndsTheProgramWhenTheHostProgramEnds)
{
    if (!CanSwitchUser())
        TALVIX_SKIP_WITHOUT_CAPABILITY("needs root to run the program as a user of its own");
    auto host = std::make_unique<HostProcess>(kOtherUid);
    AgentProcess agent(kOtherUid);
    const std::string out = agent.Home() + "/probe.out";
    const auto start = Clock::now();
    const pid_t probe = Spawn({SIPAGENT_PROBE, "10000", "RegClientHander\\127.0.0.1/5000"}, {}, kOtherUid, out);

    // While the host runs the connection stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(WaitExit(probe, 0), -1) << ReadFile(out) << agent.Output();
    host->Kill();
    const auto killed = Clock::now();

    EXPECT_EQ(WaitExit(probe, kSlowWaitMs), 0) << ReadFile(out);
    EXPECT_LE(ElapsedMs(killed), 3500) << "the watchdog looks every 2 s";
    EXPECT_EQ(agent.Wait(kSlowWaitMs), 0) << agent.Output();
    EXPECT_NE(agent.Log().find("程序超时退出"), std::string::npos) << agent.Log();
    EXPECT_GE(ElapsedMs(start), 1200);
}

TEST(SipagentServer, RegistrationWithoutHostProgramEndsAtOnce)
{
    if (!CanSwitchUser())
        TALVIX_SKIP_WITHOUT_CAPABILITY("needs root to run the program as a user of its own");
    AgentProcess agent(kOtherUid);
    const std::string out = agent.Home() + "/probe.out";
    // Counted from the moment the program serves: its start is no part of it.
    ASSERT_TRUE(WaitForPort([] { return TcpListening("127.0.0.1", 8889); },
                            [&] { return WaitExit(agent.Pid(), 0) == -1; }))
        << agent.Output();
    const auto start = Clock::now();
    const pid_t probe = Spawn({SIPAGENT_PROBE, "5000", "RegClientHander\\127.0.0.1/5000"}, {}, kOtherUid, out);
    EXPECT_EQ(WaitExit(probe, kSlowWaitMs), 0) << ReadFile(out);
    EXPECT_LT(ElapsedMs(start), 2000);
    EXPECT_EQ(agent.Wait(kSlowWaitMs), 0) << agent.Output();
}

TEST(SipagentServer, StartingAnotherCopyEndsTheFirstBeforeItBinds)
{
    auto first = std::make_unique<AgentProcess>();
    AgentClient client;
    ASSERT_TRUE(client.Connect()) << first->Output();
    ASSERT_TRUE(Serves(client));

    AgentProcess second;
    EXPECT_TRUE(client.WaitClosed(kSlowWaitMs));
    EXPECT_GE(first->Wait(kSlowWaitMs), 0) << "the first copy still runs";
    AgentClient next;
    ASSERT_TRUE(next.Connect()) << second.Output();
    EXPECT_TRUE(Serves(next));
    EXPECT_NE(second.Log().find("KillAnotherProcess"), std::string::npos) << second.Log();
}

TEST(SipagentServer, LogFileIsPrivate)
{
    AgentProcess agent;
    AgentClient client;
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(Serves(client));
    struct stat st {};
    ASSERT_EQ(::stat((agent.Home() + "/tal-sipagent.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
