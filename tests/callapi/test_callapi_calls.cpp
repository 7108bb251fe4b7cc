// End to end: a host program named "talvix" loads the phone API library,
// which starts the softphone beside it; calls against sipp peers on
// 127.0.0.2, with the events the host's callback receives checked in order.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AgentTestSupport.h"
#include "PhoneCodes.h"

using sipagent::test::LiveAgents;
using sipagent::test::MakeTempDir;
using sipagent::test::ReadFile;
using sipagent::test::Scenario;
using sipagent::test::Sipp;
using sipagent::test::WaitNoAgents;
using talvix::test::kSlowWaitMs;

namespace {

/// The test host program, driven line by line.
class HostRun {
public:
    HostRun()
    {
        m_home = MakeTempDir();
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        const std::string errPath = m_home + "/host.err";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0)
                ::dup2(err, 2);
            ::setenv("TALVIX_HOME", m_home.c_str(), 1);
            ::execl(CALLAPI_HOST, "talvix", CALLAPI_LIBRARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_reader = std::thread([this] { Read(); });
    }
    ~HostRun()
    {
        if (m_in >= 0)
            ::close(m_in);
        if (m_pid > 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= end) {
                    ::kill(m_pid, SIGKILL);
                    ::waitpid(m_pid, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (m_reader.joinable())
            m_reader.join();
        if (m_out >= 0)
            ::close(m_out);
    }

    bool Ready(int timeoutMs = kSlowWaitMs) { return WaitLine("ready", timeoutMs) >= 0; }

    /// Ends the host's input and waits for it to leave: its exit code, or -1
    /// when it was killed or did not leave in time. A sanitized host reports
    /// what the library left behind through this code.
    int Finish()
    {
        if (m_pid <= 0)
            return -1;
        ::close(m_in);
        m_in = -1;
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    /// Runs one export; its result line's value, or LONG_MIN on time-out.
    long Do(const std::string& command, int timeoutMs = kSlowWaitMs)
    {
        const size_t from = Count();
        const std::string line = command + "\n";
        if (::write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return LONG_MIN;
        const int at = WaitLine("R " + command.substr(0, command.find(' ')) + " ", timeoutMs, from);
        return at < 0 ? LONG_MIN : std::atol(Line(at).substr(Line(at).rfind(' ') + 1).c_str());
    }

    /// "E26 E0 E1": the events from line `from` on.
    std::string Events(size_t from)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::string out;
        for (size_t i = from; i < m_lines.size(); ++i) {
            if (m_lines[i].rfind("E ", 0) != 0)
                continue;
            out += (out.empty() ? "E" : " E") + m_lines[i].substr(2, m_lines[i].find(' ', 2) - 2);
        }
        return out;
    }

    int WaitLine(const std::string& prefix, int timeoutMs, size_t from = 0)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        int found = -1;
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (size_t i = from; i < m_lines.size(); ++i)
                if (m_lines[i].rfind(prefix, 0) == 0) {
                    found = static_cast<int>(i);
                    return true;
                }
            return false;
        });
        return found;
    }

    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines.size();
    }
    std::string Line(int i)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return i >= 0 && static_cast<size_t>(i) < m_lines.size() ? m_lines[i] : std::string();
    }
    std::string Output()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::string all;
        for (const auto& l : m_lines)
            all += l + "\n";
        return all + "---- stderr\n" + ReadFile(m_home + "/host.err");
    }

    /// Waits for the call state to become `state`.
    bool WaitState(long state, int timeoutMs = kSlowWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Do("GetCallState") != state) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

private:
    void Read()
    {
        std::string pending;
        char buffer[1024];
        for (;;) {
            const ssize_t n = ::read(m_out, buffer, sizeof(buffer));
            if (n <= 0)
                return;
            pending.append(buffer, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_lines.push_back(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                m_changed.notify_all();
            }
        }
    }

    std::string m_home;
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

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
