// The softphone program's video command words under Xvfb: its pictures go
// into windows of this test (standing in for the client) and the test reads
// them back; the log shows which commands ran.
#include "AgentTestSupport.h"
#include "OwnerWindow.h"
#include "PhoneCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sipagent::test;
using namespace video::test;

namespace {

/// A UDP socket bound to every address at `port`, held for the test.
class UdpHolder {
public:
    explicit UdpHolder(uint16_t port) : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in in {};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&in), sizeof(in)), 0) << port;
    }
    UdpHolder(UdpHolder&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UdpHolder(const UdpHolder&) = delete;
    UdpHolder& operator=(const UdpHolder&) = delete;
    UdpHolder& operator=(UdpHolder&&) = delete;
    ~UdpHolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd;
};

/// A softphone with a client connected; `pattern` names its test camera
/// (none: a machine without capture devices).
class VideoAgent {
public:
    explicit VideoAgent(const char* pattern)
    {
        if (pattern)
            ::setenv("TALVIX_VIDEO_TEST_PATTERN", pattern, 1);
        m_agent = std::make_unique<AgentProcess>();
        ::unsetenv("TALVIX_VIDEO_TEST_PATTERN");
    }

    bool Connect() { return m_client.Connect(); }
    bool Send(const std::string& command) { return m_client.Send(command); }
    std::string Send(const std::string& word, const OwnerWindow& window)
    {
        const std::string command = word + "\\" + std::to_string(window.Id());
        m_client.Send(command);
        return command;
    }
    /// How many times the video thread has logged `text` so far.
    int Logged(const std::string& text) const
    {
        const std::string log = m_agent->Log();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    bool WaitLogged(const std::string& text, int times)
    {
        return WaitUntil([&] { return Logged(text) >= times; });
    }
    /// After "InitPhone" the program answers a volume request: proof it serves.
    bool Serves()
    {
        const size_t from = m_client.Count();
        return m_client.Send("InitPhone") && m_client.Send("GetSpeakerVolume\\")
               && m_client.WaitEvent(Sipagent_Speaker_VOLUME, talvix::test::kSlowWaitMs, from) >= 0;
    }
    std::string Output() const { return m_agent->Output() + m_agent->Log(); }
    /// The program's exit status once it ended, or -1 on time-out.
    int WaitExit() { return m_agent->Wait(talvix::test::kSlowWaitMs); }

private:
    std::unique_ptr<AgentProcess> m_agent;
    AgentClient m_client;
};

TEST(VideoCommands, LocalPictureMovesBetweenWindowsAndStopsWithoutTheRemote)
{
    VideoAgent agent("red");
    ASSERT_TRUE(agent.Connect()) << agent.Output();
    OwnerWindow first, second, remote;

    agent.Send("StartLocalVideo", first);
    ASSERT_TRUE(WaitForColour(first, Colour::Red)) << Describe(first.Centre()) << agent.Output();
    EXPECT_EQ(first.Children(), 1);

    // Again with another window: the same picture moves there.
    agent.Send("StartLocalVideo", second);
    ASSERT_TRUE(WaitUntil([&] { return second.Children() == 1 && first.Children() == 0; })) << agent.Output();
    EXPECT_TRUE(WaitForColour(second, Colour::Red)) << Describe(second.Centre());

    // "UpdateVideoWindow" with a zero handle hides at once; a handle places again.
    agent.Send("UpdateVideoWindow\\0/0");
    ASSERT_TRUE(WaitUntil([&] { return second.Children() == 0; }));
    agent.Send("UpdateVideoWindow\\" + std::to_string(first.Id()) + "/0");
    EXPECT_TRUE(WaitForColour(first, Colour::Red)) << Describe(first.Centre());

    // StopLocalVideo ends the local picture only.
    agent.Send("StartRemoteVideo", remote);
    ASSERT_TRUE(agent.WaitLogged("VC_Start_RemoteVideo", 1)) << agent.Output();
    agent.Send("StopLocalVideo");
    ASSERT_TRUE(agent.WaitLogged("VC_Destroy_LocalVideo", 1)) << agent.Output();
    EXPECT_EQ(first.Children(), 0);
    EXPECT_EQ(agent.Logged("VC_STOP_Destroy_RemoteVideo"), 0);

    // StopVideo ends both; a new start then creates the local picture afresh.
    agent.Send("StartLocalVideo", second);
    ASSERT_TRUE(WaitForColour(second, Colour::Red)) << Describe(second.Centre());
    agent.Send("StopVideo");
    ASSERT_TRUE(agent.WaitLogged("VC_STOP_Destroy_RemoteVideo", 1)) << agent.Output();
    EXPECT_TRUE(agent.WaitLogged("VC_Destroy_LocalVideo", 2));
    EXPECT_EQ(second.Children(), 0);
}

TEST(VideoCommands, RemoteStartWithoutAWindowUsesTheLastOneAndNothingBeforeThat)
{
    VideoAgent agent("red");
    ASSERT_TRUE(agent.Connect()) << agent.Output();
    OwnerWindow remote;
    agent.Send("StartRemoteVideo\\0");
    agent.Send("StartRemoteVideo", remote);
    ASSERT_TRUE(agent.WaitLogged("VC_Start_RemoteVideo", 1)) << agent.Output();
    agent.Send("StopRemoteVideo");
    agent.Send("StartRemoteVideo\\0");
    EXPECT_TRUE(agent.WaitLogged("VC_Start_RemoteVideo", 2)) << agent.Output();
    // The restarted picture waits hidden for frames of the peer.
    EXPECT_EQ(remote.Children(), 0);
    // The video thread runs the commands in order: once the last stop is
    // logged, every start before it is too. The first zero handle found no
    // window, so exactly two starts ran.
    agent.Send("StopRemoteVideo");
    ASSERT_TRUE(agent.WaitLogged("VC_STOP_Destroy_RemoteVideo", 2)) << agent.Output();
    EXPECT_EQ(agent.Logged("VC_Start_RemoteVideo"), 2) << agent.Output();
}

TEST(VideoCommands, WithoutACameraTheCallsPictureStaysEmptyAndTheProgramServes)
{
    VideoAgent agent(nullptr);
    ASSERT_TRUE(agent.Connect()) << agent.Output();
    OwnerWindow local, remote;
    agent.Send("StartVideo\\" + std::to_string(local.Id()) + "/" + std::to_string(remote.Id()));
    ASSERT_TRUE(agent.WaitLogged("VC_Start_RemoteVideo", 1)) << agent.Output();
    EXPECT_NE(agent.Output().find("Local------获取IMoniker接口失败!!"), std::string::npos) << agent.Output();
    EXPECT_EQ(local.Children(), 0);
    agent.Send("StopVideo");
    ASSERT_TRUE(agent.WaitLogged("VC_STOP_Destroy_RemoteVideo", 1)) << agent.Output();
    EXPECT_TRUE(agent.Serves()) << agent.Output();
}

TEST(VideoCommands, VideoTransportsThatCannotBeMadeEndTheProgramWithExitCode1)
{
    // Every port the first call slot's video transport could take is held
    // (this program's network namespace is its own).
    std::vector<UdpHolder> held;
    for (uint16_t port = 6000; port < 6200; port += 2)
        held.emplace_back(port);
    VideoAgent agent("red");
    ASSERT_TRUE(agent.Connect()) << agent.Output();
    agent.Send("InitPhone\\127.0.0.2/5060");
    agent.Send("Login");
    EXPECT_EQ(agent.WaitExit(), 1) << agent.Output();
    const std::string output = agent.Output();
    EXPECT_NE(output.find("Error starting pjsua"), std::string::npos) << output;
    EXPECT_EQ(output.find("initializePjSip   SUCCEED"), std::string::npos) << output;
}

} // namespace
