// The real client, signed in to a private prosody, is asked to quit (by the
// bus's forced Quit and by SIGTERM) while a colleague's lines still come in,
// on a machine made slow: three busy loops per processor and a records disk
// whose every write waits. Every line the server took must be in the records
// at the end or handed over by the server at the next sign-in, and the client
// must end within 5 s of the quit (the last line the server routed before it).
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>
#include <wx/string.h>

#include "ChatConfig.h"
#include "bare_xmpp_client.h"
#include "bench_targets.h"
#include "prosody_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Forks and runs argv[0] by its path, with no PATH search, and returns the child's pid without
// waiting, so the caller must reap it through WaitFor. Entries of `env` are NAME=value pairs laid
// over the inherited environment. An empty `input` leaves the child the parent's standard input;
// an empty `output` drops what it prints, otherwise stdout and stderr are appended to that file.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& input,
            const std::string& output) {
    int in[2] = {-1, -1};
    // Close-on-exec keeps the program from inheriting the pipe's write end; holding it, it would
    // never see the end of its own input. The dup2 below clears the flag for descriptor 0 alone.
    if (!input.empty() && pipe2(in, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // The setting outlives the exec, so a bench that dies early leaves no client running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (in[0] >= 0) dup2(in[0], 0);
        const int out = open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        // putenv keeps the pointer it is given instead of copying the text, hence the strdup.
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached when the exec failed. _exit skips the parent's exit handlers and buffered
        // output, which the fork copied.
        _exit(127);
    }
    if (in[0] >= 0) {
        close(in[0]);
        if (pid > 0 && write(in[1], input.data(), input.size()) < 0) {
        }
        // Closing the last write end is what ends the child's input.
        close(in[1]);
    }
    return pid;
}

/// Waits for `pid` up to `ms`; its exit code, -1 for a signal, -2 when still running (then killed).
int WaitFor(pid_t pid, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so the loop can watch its deadline.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            // Blocks only until the kill takes effect, and reaps the child so that no zombie
            // stays.
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs the control program to its end, within 60 s, and returns its exit code as WaitFor gives it;
// RunCase takes 0 as yes or done.
int Ctl(const std::vector<std::string>& args, const std::string& input = {}, const std::string& output = {}) {
    std::vector<std::string> argv = {TALVIXCTL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return WaitFor(Spawn(argv, {}, input, output), 60000);
}

/// Busy loops, three per processor, for as long as the object lives.
class BusyProcessors {
public:
    BusyProcessors() {
        // hardware_concurrency may return 0 when the count is unknown, so at least three loops
        // run; 8 processors get 24.
        const unsigned n = 3 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                // The volatile counter keeps the loop from being optimised away. It never ends, so
                // the child cannot run on into the parent's code.
                for (volatile unsigned long x = 0;; x = x + 1) {
                }
            }
            if (pid > 0) m_pids.push_back(pid);
        }
    }
    ~BusyProcessors() {
        // All are killed before the first is awaited, so none keeps a processor busy while another
        // is reaped.
        for (pid_t pid : m_pids) kill(pid, SIGKILL);
        for (pid_t pid : m_pids) waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> m_pids;
};

// The distinct incoming bodies from every Msg.db under `home`. A database that cannot be opened or
// queried adds nothing, so its lines count as lost unless the server kept them.
std::set<std::string> StoredBodies(const std::string& home) {
    std::set<std::string> bodies;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (entry.path().filename() != "Msg.db") continue;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT body FROM records WHERE outgoing = 0", -1, &query, nullptr) ==
                SQLITE_OK)
                while (sqlite3_step(query) == SQLITE_ROW)
                    if (const unsigned char* body = sqlite3_column_text(query, 0))
                        bodies.insert(reinterpret_cast<const char*>(body));
            sqlite3_finalize(query);
        }
        // SQLite wants the handle closed even when the open failed.
        sqlite3_close(db);
    }
    return bodies;
}

// The raw text between the first body tags, or empty without them. Entities are not decoded, which
// suits lines made of letters, digits and spaces: they compare equal to what was sent.
std::string BodyOf(const std::string& xml) {
    const size_t open = xml.find("<body>");
    const size_t close = xml.find("</body>");
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    return xml.substr(open + 6, close - open - 6);
}

// One quit to measure: the first `sentBeforeQuit` of `lines` go out before the load starts, the
// rest while the client is quitting.
struct Case {
    const char* name;
    bool bySignal;
    int lines;
    size_t chars;
    int sentBeforeQuit;
    int perSecond;  // 0: as fast as the server takes them
};

// `ran` holds only when `why` stayed empty; otherwise main reports the case as not measured.
struct Outcome {
    bool ran = false;
    int lost = 0;
    double secondsToEnd = 0;
    std::string why;
};

Outcome RunCase(const Case& c) {
    Outcome outcome;
    talvix::test::ProsodyOptions options;
    options.users = {{"alice", "secret"}, {"bob", "secret"}};
    options.offline = true;
    options.streamManagement = true;
    talvix::test::ProsodyServer server(options);
    if (!server.Start()) {
        outcome.why = "prosody: " + server.Error();
        return outcome;
    }
    char tmpl[] = "/tmp/bench-shutdown-XXXXXX";
    if (!mkdtemp(tmpl)) return outcome;
    const std::string home = tmpl;
    // The client and each Ctl run inherit these, so they must be set before the first Spawn.
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server.Port()));
    SetConfig_XmppDomain(server.Domain());
    SetConfig_CAFile(server.CaFile());

    const std::string clientLog = home + "/client.log";
    // The preload goes to the client alone; Ctl passes no extra environment, so its runs are not
    // slowed by it.
    const pid_t client = Spawn({TALVIX_PROGRAM}, {"LD_PRELOAD=" SLOW_RECORDS_DISK, "SLOW_RECORDS_US=3000", "TALVIX_NO_STARTUP_TIP=1"}, {},
                               clientLog);
    const auto started = Clock::now();
    while (Ctl({"IsLoggedIn"}) != 0) {
        if (Clock::now() - started > std::chrono::seconds(60)) {
            outcome.why = "the client did not come up";
            kill(client, SIGKILL);
            WaitFor(client, 5000);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (Ctl({"Login", "alice", "-", "0"}, "secret") != 0) {
        outcome.why = "sign-in failed";
        kill(client, SIGKILL);
        WaitFor(client, 5000);
        return outcome;
    }
    talvix::test::BareXmppClient bob("bob", server.Domain(), "secret", "peer", "127.0.0.1", server.Port(),
                                     server.CaFile());
    if (!bob.SignIn(30000)) {
        outcome.why = "the colleague could not sign in";
        return outcome;
    }
    const std::string bare = "alice@" + server.Domain();
    std::vector<std::string> lines;
    for (int i = 0; i < c.lines; ++i) {
        std::string body = "bench " + std::to_string(i) + " ";
        if (body.size() < c.chars) body.append(c.chars - body.size(), 'x');
        lines.push_back(body);
    }
    auto send = [&](int i) {
        // Every 5th to the client's own resource, which presence does not stop.
        const std::string to = i % 5 == 4 ? bare + "/DAXJABBER" : bare;
        bob.Send("<message type='chat' to='" + to + "'><body>" + lines[i] + "</body></message>");
    };
    for (int i = 0; i < c.sentBeforeQuit; ++i) send(i);
    bob.Sync(60000);
    int exitCode = 0;
    {
        BusyProcessors busy;
        // Only this thread uses `bob` until the join.
        std::thread rest([&] {
            for (int i = c.sentBeforeQuit; i < c.lines; ++i) {
                send(i);
                // Whole milliseconds: 17 a second gives naps of 58 ms, so 500 lines take about 29
                // s.
                if (c.perSecond > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1000 / c.perSecond));
            }
        });
        // The server routed the lines sent so far before this moment.
        const auto quit = Clock::now();
        if (c.bySignal)
            kill(client, SIGTERM);
        else
            Ctl({"Quit", "1"});
        // Far above the 5 s target, so a slow end is still timed, not cut short.
        exitCode = WaitFor(client, 120000);
        outcome.secondsToEnd = std::chrono::duration<double>(Clock::now() - quit).count();
        rest.join();
    }
    bob.Sync(60000);
    if (exitCode != 0) outcome.why = "the client ended with " + std::to_string(exitCode);

    talvix::test::BareXmppClient next("alice", server.Domain(), "secret", "next", "127.0.0.1", server.Port(),
                                      server.CaFile());
    std::set<std::string> kept;
    // Signing in after the client has ended brings what the server held back for alice. If it
    // fails, `kept` stays empty and only stored lines count.
    if (next.SignIn(30000) && next.Sync(60000))
        for (const std::string& xml : next.Messages()) kept.insert(BodyOf(xml));
    const std::set<std::string> stored = StoredBodies(home);
    for (const std::string& line : lines)
        if (!stored.count(line) && !kept.count(line)) ++outcome.lost;
    std::printf("%s: %d of %d lost (%zu stored, %zu kept by the server), ended %.2f s after the quit %s\n", c.name,
                outcome.lost, c.lines, stored.size(), kept.size(), outcome.secondsToEnd, outcome.why.c_str());
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    outcome.ran = outcome.why.empty();
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        // The client's automation needs a session bus of its own.
        std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        // Starts this program again under dbus-run-session, which sets the address, so the second
        // run skips this branch. execvp returns only on failure.
        execvp(args[0], args.data());
        std::perror("dbus-run-session");
        return 1;
    }
    wxInitializer wx;
    setenv("NO_AT_BRIDGE", "1", 1);
    const Case cases[] = {
        {"short_lines_bus", false, 20000, 40, 4000, 0},  {"short_lines_sigterm", true, 20000, 40, 4000, 0},
        {"long_lines_bus", false, 1000, 20000, 200, 0},  {"long_lines_sigterm", true, 1000, 20000, 200, 0},
        {"chat_pace_bus", false, 600, 60, 100, 17},      {"chat_pace_sigterm", true, 600, 60, 100, 17},
    };
    // An argument picks the cases whose names contain it.
    const std::string only = argc > 1 ? argv[1] : "";
    for (const Case& c : cases) {
        // "sigterm" picks three cases, "chat_pace" two.
        if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
        const Outcome o = RunCase(c);
        const std::string name = std::string("quit_during_burst_") + c.name;
        if (!o.ran) {
            std::printf("%s: not measured: %s\n", c.name, o.why.c_str());
            // Both targets are still printed, with -1 as the value, so an unmeasured case stays
            // visible.
            talvix::bench::PrintTarget(name + "_lines_lost", -1, 0, 0);
            talvix::bench::PrintTarget(name + "_seconds_to_end", -1, 0, 1);
            continue;
        }
        // Lines lost: none (a bound of 0 on a yardstick of one line).
        talvix::bench::PrintTarget(name + "_lines_lost", o.lost, 1, 0);
        talvix::bench::PrintTarget(name + "_seconds_to_end", o.secondsToEnd, 5, 1);
    }
    return 0;
}
