// The test host program as a child process.
#include "HostRun.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AgentTestSupport.h"

namespace callapi::test {

using sipagent::test::MakeTempDir;
using sipagent::test::ReadFile;

HostRun::HostRun(const HostLaunch& launch)
{
    m_home = MakeTempDir();
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> args = launch.wrapper;
    args.push_back(CALLAPI_HOST);
    args.push_back(CALLAPI_LIBRARY);
    const std::string errPath = m_home + "/host.err";
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0)
            ::dup2(err, 2);
        ::setenv("TALVIX_HOME", m_home.c_str(), 1);
        for (const std::string& setting : launch.environment)
            ::putenv(::strdup(setting.c_str()));
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (launch.wrapper.empty())
            ::execv(argv[0], argv.data());
        else
            ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
    m_reader = std::thread([this] { Read(); });
}

HostRun::~HostRun()
{
    // Without its input the host unloads the library and ends.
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

int HostRun::Finish()
{
    if (m_pid <= 0)
        return -1;
    ::close(m_in);
    m_in = -1;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long HostRun::Do(const std::string& command, int timeoutMs)
{
    const size_t from = Count();
    const std::string line = command + "\n";
    if (::write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return LONG_MIN;
    const int at = WaitLine("R " + command.substr(0, command.find(' ')) + " ", timeoutMs, from);
    return at < 0 ? LONG_MIN : std::atol(Line(at).substr(Line(at).rfind(' ') + 1).c_str());
}

std::string HostRun::Events(size_t from)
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

int HostRun::WaitLine(const std::string& prefix, int timeoutMs, size_t from)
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

size_t HostRun::Count()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines.size();
}

std::string HostRun::Line(int i)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return i >= 0 && static_cast<size_t>(i) < m_lines.size() ? m_lines[i] : std::string();
}

std::string HostRun::Output()
{
    std::string all;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& l : m_lines)
            all += l + "\n";
    }
    return all + "---- stderr\n" + ReadFile(m_home + "/host.err");
}

bool HostRun::WaitState(long state, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Do("GetCallState") != state) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void HostRun::Read()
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

} // namespace callapi::test
