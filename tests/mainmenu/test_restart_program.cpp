// talvix-restart as the client starts it: it waits for the process the file
// names while that process runs the named program, then starts the program;
// a bad file starts nothing.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "event_pump.h"

extern char** environ;

namespace {

// Finds the folder of the running test binary, where talvix-restart and restart_probe are expected
// too, whatever the working directory is. readlink writes no terminating zero, so the string is
// built from the returned length.
std::string SelfFolder() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}

// argv borrows the characters of `args`, which outlives the call. posix_spawn does no PATH search,
// so argv[0] must be a path. Passing environ is what carries RESTART_PROBE_MARK from SetUp to the
// child. Gives -1 when nothing was started.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

/// The exit status of `pid` once it ended (-1 when it did not within the limit).
int WaitExit(pid_t pid) {
    int status = 0;
    // WNOHANG keeps waitpid from blocking, so PumpUntil can enforce its limit. Success reaps the
    // child, after which its pid must not be used again. A child ended by a signal also gives -1.
    const bool ended = talvix::test::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, talvix::test::kSlowWaitMs);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Whether `pid` holds a pidfd: it is waiting for the process it opened.
bool HoldsPidfd(pid_t pid) {
    // A descriptor that is not open makes readlink fail and is passed over. Linux shows a pidfd as
    // a link such as "anon_inode:[pidfd]", hence the search for the word inside the target.
    for (int fd = 0; fd < 64; ++fd) {
        char link[256] = {};
        const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n > 0 && std::string(link, static_cast<size_t>(n)).find("pidfd") != std::string::npos) return true;
    }
    return false;
}

class RestartProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/talvix-restart-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_root = pattern;
        m_mark = m_root + "/started";
        m_ini = m_root + "/restart.ini";
        m_restart = SelfFolder() + "/talvix-restart";
        m_probe = SelfFolder() + "/restart_probe";
        setenv("RESTART_PROBE_MARK", m_mark.c_str(), 1);
    }
    void TearDown() override {
        // Pids in m_children are reaped nowhere else, so a child that has already ended is still a
        // zombie holding its pid, and the kill cannot hit an unrelated process.
        for (pid_t pid : m_children) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::system(("rm -rf '" + m_root + "'").c_str());
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // later Spawn reads it.
    void WriteIni(const std::string& text) { std::ofstream(m_ini) << text; }
    // Command(4242, "/x/probe") gives a [restart] section with the line command=4242 "/x/probe".
    std::string Command(pid_t pid, const std::string& program) const {
        return "[restart]\ncommand=" + std::to_string(pid) + " \"" + program + "\"\n";
    }
    // For processes that TearDown must end. The talvix-restart processes use plain Spawn because
    // WaitExit reaps them.
    pid_t Child(const std::vector<std::string>& args) {
        const pid_t pid = Spawn(args);
        if (pid > 0) m_children.push_back(pid);
        return pid;
    }

    std::string m_root, m_mark, m_ini, m_restart, m_probe;
    std::vector<pid_t> m_children;
};

}  // namespace

TEST_F(RestartProgram, WaitsForTheClientThenStartsIt) {
    const pid_t client = Child({m_probe, "wait"});
    ASSERT_GT(client, 0);
    WriteIni("[other]\nkept=1\n" + Command(client, m_probe));
    const pid_t restart = Spawn({m_restart, m_ini});
    ASSERT_GT(restart, 0);
    // Without this wait the next check would prove nothing: the mark could be absent merely
    // because talvix-restart had not read its file yet.
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return HoldsPidfd(restart); }, talvix::test::kSlowWaitMs));
    EXPECT_FALSE(FileExists(m_mark));  // the client still runs: nothing started yet
    // The client stays a zombie until TearDown, so the wait has to end when the process exits, not
    // when it is reaped.
    kill(client, SIGTERM);
    EXPECT_EQ(0, WaitExit(restart));  // it became the started program, which wrote its mark
    std::ifstream mark(m_mark);
    long started = 0;
    mark >> started;
    EXPECT_EQ(restart, started);  // the new program, with a pid of its own
    EXPECT_NE(client, started);
}

TEST_F(RestartProgram, PidHeldByAnotherProgramIsNotWaitedFor) {
    const pid_t other = Child({"/bin/sleep", "60"});
    ASSERT_GT(other, 0);
    WriteIni(Command(other, m_probe));
    const pid_t restart = Spawn({m_restart, m_ini});
    EXPECT_EQ(0, WaitExit(restart));
    EXPECT_TRUE(FileExists(m_mark));
    EXPECT_EQ(0, kill(other, 0));  // started while the other program still ran
}

TEST_F(RestartProgram, EndedClientStartsAtOnce) {
    // Spawn rather than Child: this test reaps the client itself, and TearDown must not signal a
    // pid that is free for reuse.
    const pid_t client = Spawn({m_probe, "wait"});
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
    WriteIni(Command(client, m_probe));
    EXPECT_EQ(0, WaitExit(Spawn({m_restart, m_ini})));
    EXPECT_TRUE(FileExists(m_mark));
}

TEST_F(RestartProgram, BadOrMissingFileStartsNothing) {
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
    };
    const std::string notAProgram = m_root + "/plain.txt";
    std::ofstream(notAProgram) << "text";
    const Case cases[] = {
        {"missing file", ""},
        {"no restart section", "[other]\ncommand=1 \"" + m_probe + "\"\n"},
        {"relative program", "[restart]\ncommand=1 \"restart_probe\"\n"},
        {"pid zero", "[restart]\ncommand=0 \"" + m_probe + "\"\n"},
        {"trailing arguments", "[restart]\ncommand=1 \"" + m_probe + "\" -x\n"},
        {"missing program", "[restart]\ncommand=1 \"" + m_root + "/nothing\"\n"},
        {"not executable", "[restart]\ncommand=1 \"" + notAProgram + "\"\n"},
        {"a folder", "[restart]\ncommand=1 \"" + m_root + "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the case before, so a case with empty text really runs without one.
        unlink(m_ini.c_str());
        if (!c.text.empty()) WriteIni(c.text);
        const int code = WaitExit(Spawn({m_restart, m_ini}));
        EXPECT_NE(0, code);
        // -1 means a hang or death by a signal; a refusal has to be an ordinary exit with a
        // nonzero status.
        EXPECT_NE(-1, code);
        EXPECT_FALSE(FileExists(m_mark));
    }
    EXPECT_EQ(2, WaitExit(Spawn({m_restart})));
    EXPECT_EQ(2, WaitExit(Spawn({m_restart, m_ini, "extra"})));
}
