// Test support for the softphone program.
#include "AgentTestSupport.h"

#include "CommandFrame.h"
#include "FrameAssembler.h"
#include "port_wait.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sipagent::test {

std::string MakeTempDir(uid_t owner)
{
    // mkdtemp writes the chosen name over the X characters, so the template must be a writable
    // array. The folder it creates is open to its owner only.
    char tmpl[] = "/tmp/talvix-sipagent-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir)
        return "/tmp";
    // The value -1 stands for "no other owner". Otherwise the same number is used as user and as
    // group.
    if (owner != static_cast<uid_t>(-1)) {
        if (::chown(dir, owner, owner) != 0)
            return dir;
    }
    return dir;
}

namespace {

// Copies the bytes but not the mode, so callers set the execute bits themselves.
void CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

/// Whether a user other than the owner can reach and run `program`: every
/// folder on the way lets others through.
bool OthersCanRun(const std::string& program)
{
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
        return false;
    // Cuts one folder off the path per round: "/a/b/prog" checks "/a/b", then "/a", and stops at
    // the empty string. The path must be absolute for the cutting to end there. On a folder the
    // execute bit means permission to pass through.
    for (std::string folder = program.substr(0, program.rfind('/')); !folder.empty();
         folder = folder.substr(0, folder.rfind('/'))) {
        if (::stat(folder.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
    }
    return true;
}

/// Copies of the build's programs that another user can run: the build tree
/// may sit in a folder only its owner enters (a checkout in root's home or a
/// `mktemp -d` folder). Each program comes with the libraries of its own
/// folder that it links (ldd) or loads by name beside itself (the codecs);
/// the folder lives as long as the test program.
class StagedPrograms {
public:
    ~StagedPrograms()
    {
        if (!m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    /// The copy of `program` (staged on first use) and its folder.
    std::string For(const std::string& program)
    {
        // Held for the whole staging, so two callers cannot create two folders or write the same
        // copy at once.
        std::lock_guard<std::mutex> guard(m_lock);
        // The folder is created on first need. It has to be opened to others with chmod, because a
        // new temporary folder admits its owner only.
        if (m_dir.empty()) {
            m_dir = MakeTempDir();
            ::chmod(m_dir.c_str(), 0755);
        }
        const std::string name = program.substr(program.rfind('/') + 1);
        const std::string copy = m_dir + "/" + name;
        // A copy under the final name was staged earlier and is used again.
        if (::access(copy.c_str(), X_OK) == 0)
            return copy;
        const std::string folder = program.substr(0, program.rfind('/') + 1);
        // These two are loaded by name at run time, so ldd does not list them and they have to be
        // added by hand.
        std::vector<std::string> companions{folder + "libavcpack.so", folder + "libavcunpack.so"};
        if (FILE* ldd = ::popen(("ldd '" + program + "' 2>/dev/null").c_str(), "r")) {
            char line[PATH_MAX + 128];
            while (std::fgets(line, sizeof(line), ldd)) {
                // A line such as "libx.so => /build/libx.so (0x7f00)" is cut to "/build/libx.so".
                // Lines without an arrow name no file to copy.
                const char* at = std::strstr(line, "=> ");
                if (!at)
                    continue;
                std::string path(at + 3);
                path = path.substr(0, path.find(" ("));
                // Only libraries from the program's own folder are copied; system libraries are
                // still found in their usual place.
                if (path.compare(0, folder.size(), folder) == 0)
                    companions.push_back(path);
            }
            ::pclose(ldd);
        }
        for (const std::string& library : companions) {
            // A companion that does not exist beside this program is passed over, so programs
            // without codecs can be staged too.
            if (::access(library.c_str(), R_OK) != 0)
                continue;
            const std::string target = m_dir + "/" + library.substr(library.rfind('/') + 1);
            CopyFile(library, target);
            ::chmod(target.c_str(), 0755);
        }
        // The copy is written and made executable under a temporary name and then renamed. The
        // final name thus appears only once those steps are over, which the check for an earlier
        // copy relies on.
        CopyFile(program, copy + ".part");
        ::chmod((copy + ".part").c_str(), 0755);
        ::rename((copy + ".part").c_str(), copy.c_str());
        return copy;
    }

    // Empty until For has run, which is why Spawn calls For first.
    const std::string& Folder() const { return m_dir; }

private:
    std::mutex m_lock;
    std::string m_dir;
};

StagedPrograms& Staged()
{
    // Created on first use and destroyed when the test program exits, which removes the folder.
    static StagedPrograms staged;
    return staged;
}

}  // namespace

// The first argument must be a path, since execve does not search PATH. The caller gets a pid even
// if the program cannot start: the child then exits with 126 when changing the user failed, or 127
// when execve failed. Only a failed fork answers -1.
pid_t Spawn(const std::vector<std::string>& argvIn, const std::vector<std::string>& envIn, uid_t uid,
            const std::string& logPath)
{
    std::vector<std::string> argv = argvIn;
    std::vector<std::string> env = envIn;
    if (uid != static_cast<uid_t>(-1) && !argv.empty() && !OthersCanRun(argv[0])) {
        // Another user runs a copy it can reach, with the copied libraries
        // found before the build folder named in the program.
        argv[0] = Staged().For(argv[0]);
        env.push_back("LD_LIBRARY_PATH=" + Staged().Folder());
    }

    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Compares names up to and including the "=". A given "TALVIX_HOME=/b" replaces an
        // inherited "TALVIX_HOME=/a" because their first 12 characters agree, but
        // "TALVIX_HOME2=/a" stays. Without this the child could see the inherited value first.
        for (const auto& mine : env)
            replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced)
            envText.push_back(entry);
    }
    envText.insert(envText.end(), env.begin(), env.end());
    // These arrays point into envText and args, so neither may change from here until execve. Each
    // ends with the null pointer that execve expects.
    std::vector<char*> cenv, cargv;
    for (auto& e : envText)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    std::vector<std::string> args = argv;
    for (auto& a : args)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    // The close-on-exec flag does not pass to the duplicates made by dup2, so the new program
    // keeps only descriptors 1 and 2 for its log.
    const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out >= 0 && uid != static_cast<uid_t>(-1) && ::fchown(out, uid, uid) != 0) {
        // The child still writes through the descriptor it inherits.
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Keeps the child from reading the input of the test run.
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            ::dup2(devnull, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (uid != static_cast<uid_t>(-1)) {
            // The order matters: dropping the extra groups and changing the group need root's
            // rights, which are gone after setuid.
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        }
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    // The child has its own descriptor, so the parent's can go.
    if (out >= 0)
        ::close(out);
    return pid;
}

int WaitExit(pid_t pid, int timeoutMs)
{
    // waitpid reads 0 and negative numbers as groups of children, so such a pid could reap a child
    // that belongs to someone else.
    if (pid <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A child ended by a signal answers 128 plus its number, so SIGKILL (9) gives 137 and
        // cannot be taken for a small exit status.
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // No such child, for example because it was reaped before. The caller cannot tell this
        // from a time-out.
        if (r < 0)
            return -1;
        // The deadline is checked after the child, so even a time-out of 0 looks once.
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void KillChild(pid_t pid)
{
    // Needed because kill with -1 would signal every process the user may reach.
    if (pid <= 0)
        return;
    // Zero means the child still runs. If it has ended, this call reaps it, and if it was reaped
    // before, the call fails. In both cases no signal is sent, so a pid that the system has given
    // to another process is not hit.
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

std::string ReadFile(const std::string& path)
{
    // A missing file reads as an empty text, so logs can be asked for before the program has
    // written them.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

HostProcess::HostProcess(uid_t uid)
{
    m_dir = MakeTempDir();
    const std::string copy = m_dir + "/talvix";
    {
        // The inner block closes both streams before the copy is started. Linux refuses to execute
        // a file that is still open for writing.
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    ::chmod(m_dir.c_str(), 0755);
    ::chmod(copy.c_str(), 0755);
    // Sleep ends by itself after 300 seconds, which limits how long a forgotten process can stay.
    m_pid = Spawn({copy, "300"}, {}, uid, "/dev/null");
}

HostProcess::~HostProcess()
{
    Kill();
}

void HostProcess::Kill()
{
    KillChild(m_pid);
    // Makes a second Kill, such as the one in the destructor, do nothing.
    m_pid = -1;
}

AgentProcess::AgentProcess(uid_t uid, std::string home) : m_home(std::move(home))
{
    // A new folder is handed to the user the program runs as, because it writes its files there. A
    // folder given by the caller is used as it is, so a test can start the program again on the
    // same data.
    if (m_home.empty())
        m_home = MakeTempDir(uid);
    m_pid = Spawn({SIPAGENT_PROGRAM}, {"TALVIX_HOME=" + m_home}, uid, m_home + "/sipagent.out");
}

AgentProcess::~AgentProcess()
{
    KillChild(m_pid);
}

int AgentProcess::Wait(int timeoutMs)
{
    // The child is already reaped and cannot be waited for again, so the kept status is answered.
    if (m_pid < 0)
        return m_status;
    m_status = WaitExit(m_pid, timeoutMs);
    // After a time-out the pid stays, so the test can wait again and the destructor can still kill
    // the child.
    if (m_status >= 0)
        m_pid = -1;
    return m_status;
}

AgentClient::~AgentClient()
{
    // The reader thread must be joined before its object is destroyed, or the program would be
    // terminated.
    Close();
}

bool AgentClient::Connect(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Each attempt uses a new socket, since one whose connect has failed cannot be relied on
        // for another try.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(8889);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            // Must be set before the thread starts, because ReadLoop reads it without a lock.
            // Connecting again requires Close first: assigning to a thread that is still joinable
            // ends the program.
            m_fd = fd;
            m_reader = std::thread([this] { ReadLoop(); });
            return true;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string AgentClient::CommandFrameBytes(const std::string& body)
{
    int length = 0;
    const auto frame = BuildCommandFrame(body.data(), static_cast<int>(body.size()), kFrameMarker, kNextSequence,
                                         FRAME_COMMAND, 0, &length);
    // The text gets its own copy of the bytes, with the length reported by the builder, so zero
    // bytes inside the frame are kept.
    return std::string(reinterpret_cast<const char*>(frame->Data()), static_cast<size_t>(length));
}

bool AgentClient::Send(const std::string& command)
{
    return SendRaw(CommandFrameBytes(command));
}

bool AgentClient::SendRaw(const std::string& bytes)
{
    if (m_fd < 0)
        return false;
    // If the server has closed the connection, the flag turns the SIGPIPE that would kill the test
    // into a false result. A partly sent text also counts as failure.
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void AgentClient::Close()
{
    // Shutdown comes first because it wakes the reader from recv. Only after the join may the
    // descriptor be closed; otherwise its number could be reused while the reader still uses it.
    // Calling Close again does nothing.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void AgentClient::ReadLoop()
{
    FrameAssembler assembler;
    uint8_t buf[2048];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // TCP does not keep frame borders: one recv may bring part of a frame or several. The
        // assembler keeps the rest between calls and runs this function once for each complete
        // frame.
        assembler.Feed(buf, static_cast<size_t>(n), [this](const uint8_t* data, int length) {
            CommandFrame frame;
            const int kind = frame.Parse(data, length);
            // Other kinds are not recorded, so they take up no index.
            if (kind != FRAME_EVENT && kind != FRAME_STATE)
                return;
            std::lock_guard<std::mutex> guard(m_lock);
            m_frames.push_back({kind == FRAME_STATE, frame.GetCode(), frame.GetBody()});
            m_changed.notify_all();
        });
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Set for a close by either side and never cleared. It wakes WaitClosed, but Wait does not
    // look at it and goes on until its own time-out.
    m_closed = true;
    m_changed.notify_all();
}

int AgentClient::Wait(bool isState, int code, int timeoutMs, size_t from)
{
    std::unique_lock<std::mutex> guard(m_lock);
    int found = -1;
    // The condition is checked before sleeping, so a frame that arrived earlier is found too.
    // Frames are only appended, so an index stays valid. With E12 S1 E12 recorded, searching for
    // event 12 from index 1 answers 2.
    m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (size_t i = from; i < m_frames.size(); ++i) {
            if (m_frames[i].isState == isState && m_frames[i].code == code) {
                found = static_cast<int>(i);
                return true;
            }
        }
        return false;
    });
    return found;
}

int AgentClient::WaitEvent(int code, int timeoutMs, size_t from)
{
    return Wait(false, code, timeoutMs, from);
}

int AgentClient::WaitState(int state, int timeoutMs, size_t from)
{
    return Wait(true, state, timeoutMs, from);
}

bool AgentClient::WaitClosed(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_closed; });
}

std::vector<Frame> AgentClient::Frames()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, because the reader may append and move the list once the lock is released.
    return m_frames;
}

size_t AgentClient::Count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Taken before an action and passed as `from`, the count makes a later wait skip older frames.
    return m_frames.size();
}

std::string AgentClient::Sequence(size_t from)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string out;
    for (size_t i = from; i < m_frames.size(); ++i) {
        if (!out.empty())
            out += ' ';
        out += (m_frames[i].isState ? "S" : "E") + std::to_string(m_frames[i].code);
    }
    return out;
}

std::string AgentClient::Text(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_frames.size())
        return "<none>";
    return m_frames[static_cast<size_t>(index)].text;
}

Sipp::Sipp(const std::string& scenario, const std::vector<std::string>& args, int localPort, int mediaPort)
{
    m_dir = MakeTempDir();
    std::vector<std::string> argv = {SIPP_PROGRAM, "-sf", scenario, "-i", "127.0.0.2", "-p", std::to_string(localPort),
                                     "-mi", "127.0.0.2", "-mp", std::to_string(mediaPort), "-nostdin", "-timeout",
                                     "60s", "-timeout_error", "-trace_err", "-trace_msg", "-error_file",
                                     m_dir + "/errors.log", "-message_file", m_dir + "/messages.log"};
    // The test's own arguments follow the fixed ones, so they can add the remote address or
    // further options.
    argv.insert(argv.end(), args.begin(), args.end());
    m_pid = Spawn(argv, {}, static_cast<uid_t>(-1), m_dir + "/sipp.log");
    // Nobody may send to sipp before it has bound its port: a request to a
    // closed port fails at once.
    talvix::test::WaitForPort([localPort] { return talvix::test::UdpBound("127.0.0.2", localPort); },
                              [this] { return ::waitpid(m_pid, nullptr, WNOHANG) == 0; });
}

Sipp::~Sipp()
{
    KillChild(m_pid);
}

int Sipp::Wait(int timeoutMs)
{
    const int status = WaitExit(m_pid, timeoutMs);
    // Forgets the child once it is reaped. Unlike AgentProcess, the status is not kept, so a
    // second call answers -1.
    if (status >= 0)
        m_pid = -1;
    return status;
}

std::string Sipp::Log() const
{
    std::string out;
    // A log that was not written appears as an empty section under its heading.
    for (const char* name : {"/sipp.log", "/errors.log", "/messages.log"})
        out += std::string("---- ") + name + "\n" + ReadFile(m_dir + name) + "\n";
    return out;
}

std::string Scenario(const std::string& name)
{
    return std::string(SIPAGENT_SCENARIO_DIR) + "/" + name;
}

std::vector<pid_t> LiveAgents()
{
    std::vector<pid_t> pids;
    char wanted[PATH_MAX];
    // The links in /proc name the resolved path, so the program's path must be resolved too before
    // they are compared.
    if (!::realpath(SIPAGENT_PROGRAM, wanted))
        return pids;
    DIR* proc = ::opendir("/proc");
    while (const dirent* e = proc ? ::readdir(proc) : nullptr) {
        const std::string dir = std::string("/proc/") + e->d_name;
        char exe[PATH_MAX] = {};
        // readlink adds no closing zero, hence the cleared buffer and the one byte held back.
        // Entries that are not processes have no such link and drop out here, as do processes
        // whose link may not be read.
        if (::readlink((dir + "/exe").c_str(), exe, sizeof(exe) - 1) <= 0 || std::strcmp(exe, wanted) != 0)
            continue;
        const std::string stat = ReadFile(dir + "/stat");
        // The name in parentheses may itself contain ")", so the last one counts. In "42 (a) b) Z"
        // it is at index 8 and the state letter at 10. A "Z" is a process that has ended but is
        // not reaped, which does not count as live.
        const size_t paren = stat.rfind(')');
        if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z')
            pids.push_back(std::atoi(e->d_name));
    }
    if (proc)
        ::closedir(proc);
    return pids;
}

bool WaitNoAgents(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Looks before checking the time, so a time-out of 0 still answers true when none runs.
    while (!LiveAgents().empty()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool CanSwitchUser()
{
    // Spawn changes groups and user in the child, which needs root; tests that use another user
    // can ask here first.
    return ::geteuid() == 0;
}

}  // namespace sipagent::test
