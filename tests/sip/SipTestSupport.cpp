// SIP test fixture: sipp runner, report log and settings in memory.
#include "SipTestSupport.h"

#include "IAXSoundPlayer.h"
#include "VideoSignalling.h"
#include "bmPhoneControlCenter.h"
#include "phoneimpl.h"
#include "port_wait.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a SIP user agent in the test process against a sipp child process and records what the
// agent reports. SetUp hooks the phone's event and state callbacks to a ReportLog, and Start then
// hands options and settings to the agent before bringing up its stack. Callbacks append reports
// under a lock, while a test blocks in WaitFor or polls the shared call state. A Sipp object owns
// its child process, from the spawn in the constructor to the kill in the destructor.
extern char** environ;

namespace sipua::test {

// A missing entry gives nullopt, which keeps it distinct from a stored empty string. Section and
// key are joined with a bar, so "/General" and "InComingRingPath" are looked up as
// "/General|InComingRingPath".
std::optional<std::string> MemorySettings::Read(const std::string& section, const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_values.find(section + "|" + key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

bool MemorySettings::Write(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_values[section + "|" + key] = value;
    return true;
}

std::map<std::string, std::string> MemorySettings::Snapshot()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_values;
}

void ReportLog::Add(Report r)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Stamping inside the lock keeps the times in the same order as the entries.
    r.when = std::chrono::steady_clock::now();
    m_reports.push_back(std::move(r));
    m_changed.notify_all();
}

// Returns the index of the first match at or after from, or -1 on timeout. Reports already logged
// count, because the predicate runs before any waiting. With the log "S1 E180 S1", a search for
// state 1 from 0 gives 0, and from 1 it gives 2, so passing the last index plus one finds the next
// occurrence.
int ReportLog::WaitFor(bool isState, int code, int timeoutMs, size_t from)
{
    std::unique_lock<std::mutex> guard(m_lock);
    int found = -1;
    m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (size_t i = from; i < m_reports.size(); ++i) {
            if (m_reports[i].isState == isState && m_reports[i].code == code) {
                found = static_cast<int>(i);
                return true;
            }
        }
        return false;
    });
    return found;
}

// Hands out a copy, so the caller can walk it without the lock while callbacks keep adding.
std::vector<Report> ReportLog::All()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reports;
}

// State 1 followed by event 180 reads as "S1 E180", which lets a test compare a whole run as one
// string.
std::string ReportLog::Sequence()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string out;
    for (const auto& r : m_reports) {
        if (!out.empty())
            out += ' ';
        out += (r.isState ? "S" : "E") + std::to_string(r.code);
    }
    return out;
}

std::string ScenarioPath(const std::string& name)
{
    return std::string(SIP_SCENARIO_DIR) + "/" + name;
}

std::string TempDir()
{
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/talvix-sip-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}

Sipp::Sipp(const std::string& scenario, const std::vector<std::string>& args, int localPort, int mediaPort)
{
    m_dir = TempDir();
    m_logPath = m_dir + "/sipp.log";
    std::vector<std::string> argv = {SIPP_PROGRAM, "-sf", scenario, "-i", "127.0.0.2", "-p",
        std::to_string(localPort), "-mi", "127.0.0.2", "-mp", std::to_string(mediaPort), "-m", "1",
        "-nostdin", "-timeout", "20s", "-timeout_error", "-trace_err", "-trace_msg", "-error_file",
        m_dir + "/errors.log", "-message_file", m_dir + "/messages.log"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers borrow the strings in argv, which must stay unchanged until the spawn.
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open of descriptor 1, so that stderr lands in the same log file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&m_pid, SIPP_PROGRAM, &actions, nullptr, cargv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Nobody may send to sipp before it has bound its port: a request to a
    // closed port fails at once.
    talvix::test::WaitForPort([localPort] { return talvix::test::UdpBound("127.0.0.2", localPort); },
                              [this] { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; });
}

Sipp::~Sipp()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Reaps the killed child, so no zombie is left behind.
        waitpid(m_pid, nullptr, 0);
    }
}

int Sipp::Wait(int timeoutMs)
{
    if (m_pid <= 0)
        return m_status;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Forgetting the reaped pid stops the destructor from signalling a process that no
            // longer belongs to it; later calls return the stored status.
            m_pid = -1;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return m_status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string Sipp::Log() const
{
    std::stringstream out;
    for (const char* name : {"/sipp.log", "/errors.log", "/messages.log"}) {
        std::ifstream in(m_dir + name);
        out << "---- " << name << "\n" << in.rdbuf() << "\n";
    }
    return out.str();
}

void SipFixture::SetUp()
{
    auto& centre = bmPhoneControlCenter::Instance();
    centre.ResetRegisters();
    SetCallMediaType(CALLTYPE_NONE);
    phoneimpl::RegCallEvent([this](int code, const char* text) {
        Report r;
        r.code = code;
        // Keeps a null text distinguishable from an empty one, since both are stored as "".
        r.hasText = text != nullptr;
        r.text = text ? text : "";
        r.currentCall = bmPhoneControlCenter::Instance().m_currentCall;
        reports.Add(r);
    });
    phoneimpl::RegStateEvent([this](int state) {
        Report r;
        r.isState = true;
        r.code = state;
        r.currentCall = bmPhoneControlCenter::Instance().m_currentCall;
        reports.Add(r);
    });
    settings = std::make_shared<MemorySettings>();
    settings->Write("/General", "InComingRingPath", "");
    // Start uses this pointer, so a test can replace the settings before calling it.
    activeSettings = settings;
    options.localAddress = "127.0.0.1";
    options.openSoundDevice = false;
}

void SipFixture::TearDown()
{
    // The stack goes down while the callbacks are still registered, so reports raised during
    // shutdown still reach the log. They capture this fixture and are cleared last.
    ua.ShutdownSipStack();
    IAXSoundPlayer::Stop();
    IAXSoundPlayer::WaitIdle(3000);
    phoneimpl::RegCallEvent(nullptr);
    phoneimpl::RegStateEvent(nullptr);
}

int SipFixture::Start(const std::string& host, const std::string& user, const std::string& password)
{
    ua.SetOptions(options);
    ua.SetSettings(activeSettings);
    return ua.initializePjSip(host, "5060", user, password);
}

// Samples the current state every 10 ms, so it suits states that last; look for brief ones in the
// report log.
bool SipFixture::WaitState(int state, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (bmPhoneControlCenter::Instance().m_callState == state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Returns the id of the answered call, or -1 if nothing rang in time or the answer was refused.
int SipFixture::AnswerRinging()
{
    if (!WaitState(CALLSTATE_RINGING))
        return -1;
    const int id = bmPhoneControlCenter::Instance().m_currentCall;
    return ua.AnswerCall(id, 200) == 0 ? id : -1;
}

} // namespace sipua::test
