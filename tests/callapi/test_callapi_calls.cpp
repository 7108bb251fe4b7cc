// End to end: a host program named "talvix" loads the phone API library,
// which starts the softphone beside it; calls against sipp peers on
// 127.0.0.2, with the events the host's callback receives checked in order.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "AgentTestSupport.h"
#include "HostRun.h"
#include "PhoneCodes.h"

using callapi::test::HostRun;
using sipagent::test::LiveAgents;
using sipagent::test::Scenario;
using sipagent::test::Sipp;
using sipagent::test::WaitNoAgents;
using talvix::test::kSlowWaitMs;

namespace {

/// Runs an export and checks the events the callback then receives, in order.
::testing::AssertionResult Expect(HostRun& host, const std::string& command, const std::string& events,
                                  int timeoutMs = kSlowWaitMs)
{
    const size_t from = host.Count();
    if (host.Do(command) == LONG_MIN)
        return ::testing::AssertionFailure() << command << ": no answer\n" << host.Output();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (host.Events(from).size() < events.size() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(events.empty() ? 300 : 100));
    const std::string got = host.Events(from);
    if (got != events)
        return ::testing::AssertionFailure() << command << ": got \"" << got << "\", expected \"" << events << "\"\n"
                                             << host.Output();
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CallApiEndToEnd, RegistersCallsHoldsRetrievesTransfersAndUnloads)
{
    Sipp sipp(Scenario("registrar_callee.xml"), {"-m", "4"}, 5060, 7000);
    HostRun host;
    ASSERT_TRUE(host.Ready()) << host.Output();
    ASSERT_EQ(LiveAgents().size(), 1u);
    host.Do("SetPhoneServer 127.0.0.2 5060");
    host.Do("SetUserName alice");
    host.Do("SetUserNumeber s3cret");
    EXPECT_TRUE(Expect(host, "InitPhone", ""));
    ASSERT_TRUE(Expect(host, "Login", "E26 E0 E1")) << sipp.Log();
    EXPECT_EQ(host.Do("GetCallState"), CALLSTATE_IDLE);

    ASSERT_TRUE(Expect(host, "MakeCall 2001", "E12 E12 E13")) << sipp.Log();
    EXPECT_TRUE(host.WaitState(CALLSTATE_TALKING));
    EXPECT_EQ(host.Do("GetCallType"), 1);
    EXPECT_TRUE(Expect(host, "SendDTMF 5", ""));
    EXPECT_TRUE(Expect(host, "HoldCall 1", "E21"));
    EXPECT_TRUE(host.WaitState(CALLSTATE_HELD));
    EXPECT_EQ(host.Do("GetCallType"), 0);
    EXPECT_TRUE(Expect(host, "HoldCall 0", "E22"));
    EXPECT_TRUE(host.WaitState(CALLSTATE_TALKING));
    EXPECT_TRUE(Expect(host, "ClearCall", "E14"));
    EXPECT_TRUE(host.WaitState(CALLSTATE_IDLE));

    ASSERT_TRUE(Expect(host, "ReCall", "E12 E12 E13")) << sipp.Log();
    EXPECT_TRUE(host.WaitState(CALLSTATE_TALKING));
    EXPECT_TRUE(Expect(host, "TransferCall bob", "E14")) << sipp.Log();
    EXPECT_TRUE(host.WaitState(CALLSTATE_IDLE));
    EXPECT_EQ(host.Do("SetSpeakerVolume 40"), 0) << "audio is ready after event 26";

    // Unloading closes the channel, which ends the softphone.
    host.Do("unload");
    EXPECT_TRUE(WaitNoAgents(kSlowWaitMs));
    // The library took with it what it made (the host runs no wx of its own).
    EXPECT_EQ(host.Finish(), 0) << host.Output();
}

TEST(CallApiEndToEnd, IncomingCallIsAnsweredAndTransferred)
{
    HostRun host;
    ASSERT_TRUE(host.Ready()) << host.Output();
    host.Do("SetPhoneServer 127.0.0.2 5060");
    EXPECT_TRUE(Expect(host, "InitPhone", ""));
    ASSERT_TRUE(Expect(host, "Login", "E26")) << host.Output();

    const size_t from = host.Count();
    Sipp caller(Scenario("caller_transfer.xml"), {"-s", "sipagent", "-m", "1", "127.0.0.1:5060"}, 5062, 7100);
    ASSERT_GE(host.WaitLine("E 4 ", kSlowWaitMs, from), 0) << caller.Log() << host.Output();
    EXPECT_EQ(host.Events(from), "E4");
    EXPECT_TRUE(host.WaitState(CALLSTATE_RINGING));
    EXPECT_TRUE(Expect(host, "TakeCall", "E13")) << caller.Log();
    EXPECT_TRUE(host.WaitState(CALLSTATE_TALKING));
    EXPECT_TRUE(Expect(host, "TransferCall bob", "E14")) << caller.Log();
    EXPECT_TRUE(host.WaitState(CALLSTATE_IDLE));
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
    EXPECT_EQ(host.Finish(), 0) << host.Output();
}

TEST(CallApiEndToEnd, LoadingTwiceLeavesOneSoftphone)
{
    HostRun first;
    ASSERT_TRUE(first.Ready()) << first.Output();
    const std::vector<pid_t> before = LiveAgents();
    ASSERT_EQ(before.size(), 1u);
    HostRun second;
    ASSERT_TRUE(second.Ready()) << second.Output();
    const std::vector<pid_t> after = LiveAgents();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0], before[0]);
    // The first host's channel went with its softphone: commands find it
    // down once its receiver has seen the end (-1 until then: up, not started).
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (first.Do("SetSpeakerVolume 10") != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(first.Do("SetSpeakerVolume 10"), 0);
    EXPECT_EQ(second.Do("SetSpeakerVolume 10"), -1) << "up, waiting for the softphone's start";
    second.Do("unload");
    EXPECT_TRUE(WaitNoAgents(kSlowWaitMs));
    EXPECT_EQ(second.Finish(), 0) << second.Output();
}
