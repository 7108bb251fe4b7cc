// The reconnect supervisor under a fake clock, and the sign-in road's pure rules.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AutoRun.h"
#include "ReconnectSupervisor.h"
#include "SignInGuard.h"
#include "SignInRules.h"
#include "capability_skip.h"
#include "wait_limits.h"

using namespace talvix::shell;

namespace {

// Both timers under a clock that moves in whole seconds; timers due at the
// same second fire in the order they were started.
class FakeHost : public ReconnectSupervisor::Host {
public:
    enum Outcome { Fail, Succeed };
    // Holds a reference to this host. The supervisor calls back through the overrides below, and
    // the tests read its public state directly.
    ReconnectSupervisor sup{*this};
    int now = 0;  // ms
    bool network = true;
    int nextPresence = 0;
    int backups = 0;
    Outcome outcome = Fail;
    std::string log;        // N: normal attempt, B: backup attempt, G: gave up
    std::vector<int> attemptTimes;
    // Entry i is the loss that attempt i answers, so attemptTimes[i] - lossTimes[i] is the delay
    // waited. A test that reports the first loss itself has to add that entry by hand.
    std::vector<int> lossTimes;
    std::vector<std::string> tips;

    struct Timer {
        bool running = false;
        int period = 0;
        int next = 0;
        // The value of startCounter at the latest start; the lower one fires first when both
        // timers are due in the same second.
        int order = 0;
    };
    Timer reconnect, countdown;
    int startCounter = 0;

    bool IsNetworkUp() override { return network; }
    int GetNextPresence() override { return nextPresence; }
    int GetBackupCount() override { return backups; }
    void StartReconnectTimer() override { Start(reconnect, 2000); }
    void StopReconnectTimer() override { reconnect.running = false; }
    void StartCountdownTimer() override { Start(countdown, 1000); }
    void StopCountdownTimer() override { countdown.running = false; }
    bool IsCountdownRunning() override { return countdown.running; }
    void ShowOfflineTip(const wxString& suffix) override { tips.push_back(suffix.ToStdString()); }
    void Attempt() override { Outcome_('N'); }
    // Passing false does nothing here. Passing true spends one backup and counts as an attempt, so
    // GetBackupCount reports what is left: 2, then 1, then 0.
    void UseNextBackupServer(bool use) override {
        if (!use) return;
        --backups;
        Outcome_('B');
    }
    void GiveUp() override { log += 'G'; }

    // Also serves as a restart: the full period counts again from now, and the timer moves behind
    // the other one in firing order.
    void Start(Timer& t, int period) {
        t.running = true;
        t.period = period;
        t.next = now + period;
        t.order = ++startCounter;
    }
    bool pending = false;
    // Records an attempt without answering it. Calling the supervisor back from here would
    // re-enter it while it is still inside its own tick.
    void Outcome_(char kind) {
        log += kind;
        attemptTimes.push_back(now);
        pending = true;  // the result comes back later, as the session's event
    }
    // A refused connection is a lost connection with "loginfailed".
    void Deliver() {
        // The flag is cleared before the supervisor is told, so each attempt gets one result even
        // if the callback starts another attempt.
        if (!pending) return;
        pending = false;
        if (outcome == Fail) {
            lossTimes.push_back(now);
            sup.OnLoginFailed();
        } else {
            sup.OnLoginSuccess();
        }
    }
    // Runs the clock up to `until` ms.
    void RunUntil(int until) {
        // Each pass delivers the waiting result before the clock moves, so a loss carries the same
        // time as its attempt. An attempt made in the last pass stays unanswered until the next
        // call.
        while (now < until) {
            Deliver();
            now += 1000;
            Timer* first = &reconnect;
            Timer* second = &countdown;
            if (countdown.order < reconnect.order) std::swap(first, second);
            for (Timer* t : {first, second}) {
                // Tested just before firing, not when the order is chosen: the first timer's
                // callback may have stopped or restarted the second, which must then not fire in
                // this second.
                if (!t->running || t->next > now) continue;
                // Moved on before the callback, so that a restart from inside the callback sets
                // the next time and is not shifted by another period.
                t->next += t->period;
                if (t == &reconnect)
                    sup.OnSupervisorTick();
                else
                    sup.OnCountdownTick();
            }
        }
    }
};

}  // namespace

// Lets every attempt fail and checks the whole sequence of attempts, their delays and the state
// left after giving up. The log tells which limit ended it: two backups run out after "BB", while
// ten are cut off at five, by the total of ten attempts.
TEST(ReconnectSupervisor, DelaysGrowThenBackupServersThenGiveUp) {
    struct Case {
        int backups;
        std::string log;
    } cases[] = {
        {0, "NNNNNG"},        // no backup server: give up after five attempts
        {2, "NNNNNBBG"},      // the two backups, then none left
        {10, "NNNNNBBBBBG"},  // attempts 5 to 9 take backups, ten give up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backups);
        FakeHost h;
        h.backups = c.backups;
        h.sup.OnLoginFailed();
        // The loss at time 0 was reported directly and not through Deliver, so it is entered here
        // to keep losses and attempts paired.
        h.lossTimes.push_back(0);
        // Ample time: the five normal delays add up to 75 s, or 85 s with two extra seconds each,
        // which leaves over 300 s for the backups.
        h.RunUntil(400000);
        EXPECT_EQ(h.log, c.log);
        // The first five attempts wait 5, 10, 15, 20 and 25 s (+ up to two ticks).
        for (int i = 0; i < 5; ++i) {
            const int waited = h.attemptTimes[i] - h.lossTimes[i];
            EXPECT_GE(waited, (i + 1) * 5000) << i;
            EXPECT_LE(waited, (i + 1) * 5000 + 2000) << i;
        }
        EXPECT_FALSE(h.reconnect.running);
        EXPECT_EQ(h.sup.attempts, 0);
        EXPECT_FALSE(h.sup.backupPhase);
    }
}

TEST(ReconnectSupervisor, FirstAttemptAtTheThirdTickWithTheCountdownInTheTip) {
    FakeHost h;
    h.outcome = FakeHost::Succeed;
    h.sup.OnLoginFailed();
    // Shown by OnLoginFailed itself, before the clock has moved at all.
    EXPECT_EQ(h.tips.front(), " will reconnect after  0: 5");
    h.RunUntil(20000);
    ASSERT_EQ(h.attemptTimes.size(), 1u);
    // The supervisor ticks at 2, 4 and 6 s. The 5 s delay is still running at the second tick, so
    // the third is the first that can attempt.
    EXPECT_EQ(h.attemptTimes[0], 6000);
    // The countdown reached 0 at 5 s and stayed there; then the attempt's tip.
    EXPECT_NE(std::find(h.tips.begin(), h.tips.end(), " will reconnect after  0: 0"), h.tips.end());
    EXPECT_EQ(h.tips.back(), " is reconnectting......");
    EXPECT_FALSE(h.reconnect.running);
    EXPECT_FALSE(h.countdown.running);
}

TEST(ReconnectSupervisor, NetworkOutageWaitsThenAttemptsAtOnce) {
    FakeHost h;
    h.outcome = FakeHost::Succeed;
    h.network = false;
    h.sup.OnLoginFailed();
    h.RunUntil(60000);
    EXPECT_TRUE(h.attemptTimes.empty());
    EXPECT_FALSE(h.sup.networkSeenUp);
    // A minute without network uses up no retry: the number is still that of the first loss.
    EXPECT_EQ(h.sup.retryNumber, 1);
    h.network = true;
    h.RunUntil(62000);
    ASSERT_EQ(h.attemptTimes.size(), 1u);
    // The delay ran out long ago, so the first two-second tick after the network's return at 60 s
    // attempts without a new wait.
    EXPECT_EQ(h.attemptTimes[0], 62000);
}

TEST(ReconnectSupervisor, OfflineChoiceStopsTheSupervisor) {
    FakeHost h;
    h.sup.OnLoginFailed();
    // Set after the loss, so the supervisor is already running and has to notice the choice at one
    // of its ticks.
    h.nextPresence = 2;
    h.RunUntil(30000);
    EXPECT_TRUE(h.attemptTimes.empty());
    EXPECT_FALSE(h.reconnect.running);
    EXPECT_EQ(h.sup.delayMs, 0);  // the countdown ran down regardless
}

TEST(ReconnectSupervisor, BackupPhaseWithFewAttemptsRunsTheNormalReconnect) {
    // A signed-in session that loses its server, and a failure after a
    // success that kept the backup phase: both reconnect after 5 s.
    for (bool serverClosed : {true, false}) {
        SCOPED_TRACE(serverClosed);
        FakeHost h;
        h.outcome = FakeHost::Succeed;
        h.backups = 3;
        // Set by hand, with no attempts counted. Three backups are on offer, yet the log must show
        // a normal attempt and no "B".
        h.sup.backupPhase = true;
        if (serverClosed)
            h.sup.OnServerClosed();
        else
            h.sup.OnLoginFailed();
        h.RunUntil(20000);
        EXPECT_EQ(h.log, "N");
        ASSERT_EQ(h.attemptTimes.size(), 1u);
        EXPECT_EQ(h.attemptTimes[0], 6000);
    }
}

TEST(ReconnectSupervisor, SignInErrorDuringRotationTakesTheNextBackup) {
    FakeHost h;
    h.outcome = FakeHost::Succeed;
    h.backups = 1;
    h.sup.backupRotation = true;
    // True means that the supervisor has dealt with the error. The backup is taken inside the
    // call, which is why "B" is logged although the clock never runs.
    EXPECT_TRUE(h.sup.OnLoginError());
    EXPECT_EQ(h.log, "B");
    // None left: the rotation ends and the next error is the user's.
    h.sup.backupRotation = true;
    EXPECT_TRUE(h.sup.OnLoginError());
    EXPECT_FALSE(h.sup.backupRotation);
    EXPECT_FALSE(h.sup.OnLoginError());
}

TEST(SignInRules, GuardKeysKeepAccountServerAndPortApart) {
    // Each pair must name two different locks.
    const struct {
        const char* account[2];
        const char* server[2];
        const char* port[2];
    } apart[] = {
        {{"ab", "a"}, {"c.example", "bc.example"}, {"5222", "5222"}},
        {{"alice", "alice"}, {"10.0.0.1", "10.0.0.2"}, {"5222", "5222"}},
        {{"alice", "alice"}, {"10.0.0.1", "10.0.0.1"}, {"5222", "5223"}},
        {{"alice", "alice"}, {"10.0.0.1", "10.0.0.15"}, {"5222", "222"}},
    };
    for (const auto& c : apart)
        EXPECT_NE(SignInGuardFileName(SignInGuardKey(c.account[0], c.server[0], c.port[0])),
                  SignInGuardFileName(SignInGuardKey(c.account[1], c.server[1], c.port[1])))
            << c.account[0] << "@" << c.server[0] << ":" << c.port[0];
    EXPECT_EQ(SignInGuardKey("alice", "10.0.0.1", "5222"), SignInGuardKey("alice", "10.0.0.1", "5222"));
    // An account may hold slashes and dots; with no slash in the name, the lock file cannot land
    // in another folder.
    const wxString name = SignInGuardFileName(SignInGuardKey("a/../../x", "h", "1"));
    EXPECT_EQ(name.Find('/'), wxNOT_FOUND);
    EXPECT_EQ(EscapeAccount("ann@corp@x"), "ann\\40corp\\40x");
    EXPECT_EQ(UnescapeAccount("ann\\40corp"), "ann@corp");
}

TEST(SignInRules, LoopbackGuardKeysBelongToTheirNetworkNamespace) {
    const wxString here = SignInGuardKey("alice", "127.0.0.1", "5222");
    // A child in a network namespace of its own forms its key there.
    int keyPipe[2];
    ASSERT_EQ(pipe(keyPipe), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(keyPipe[0]);
        // Status 2 is kept for a refused namespace, so the parent can tell a missing privilege,
        // which skips the test, from a real failure.
        if (unshare(CLONE_NEWNET) != 0) _exit(2);
        const std::string loopback = SignInGuardKey("alice", "127.0.0.1", "5222").utf8_string();
        const std::string remote = SignInGuardKey("alice", "10.0.0.1", "5222").utf8_string();
        const std::string both = loopback + '\n' + remote;
        (void)!write(keyPipe[1], both.data(), both.size());
        _exit(0);
    }
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the data after the child exits.
    close(keyPipe[1]);
    std::string both;
    char buffer[512];
    ssize_t n;
    while ((n = read(keyPipe[0], buffer, sizeof buffer)) > 0) both.append(buffer, static_cast<size_t>(n));
    close(keyPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        TALVIX_SKIP_WITHOUT_CAPABILITY("a network namespace of its own (run as root)");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child wrote the loopback key, a newline and then the remote key, so the first newline
    // separates them.
    const size_t cut = both.find('\n');
    ASSERT_NE(cut, std::string::npos);
    // Another namespace's loopback is another machine's server; a remote
    // address is the same server from either namespace.
    EXPECT_NE(wxString::FromUTF8(both.substr(0, cut)), here);
    EXPECT_EQ(wxString::FromUTF8(both.substr(cut + 1)), SignInGuardKey("alice", "10.0.0.1", "5222"));
}

// The child takes the guard and sleeps while the parent looks at it from outside. The parent then
// kills it and checks that the guard can be taken, released and taken again.
TEST(SignInRules, GuardIsHeldAcrossProcessesAndFreedWhenTheHolderDies) {
    char dir[] = "/tmp/talvix-guard-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    const wxString key = SignInGuardKey("alice", "127.0.0.1", "5222");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        auto held = SignInGuard::Acquire(key);
        const char c = held ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        // Keeps the child, and with it the guard in "held", alive until the parent kills it.
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried to take the guard, so the checks below cannot run too
    // early.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    EXPECT_TRUE(SignInGuard::IsHeldElsewhere(key));
    EXPECT_FALSE(SignInGuard::Acquire(key));
    EXPECT_FALSE(SignInGuard::IsHeldElsewhere(SignInGuardKey("alice", "127.0.0.2", "5222")));
    // SIGKILL lets no destructor run, so the guard has to come free through the death of the
    // process alone. The wait that follows makes sure the process is gone before the next check.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(SignInGuard::IsHeldElsewhere(key));
    auto mine = SignInGuard::Acquire(key);
    EXPECT_TRUE(mine);
    mine.reset();
    // Shows that the reset released the guard. The result is a temporary and is dropped at the end
    // of this statement, before the folder is removed.
    EXPECT_TRUE(SignInGuard::Acquire(key));
    std::filesystem::remove_all(dir);
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(SignInRules, CountdownText) {
    struct Case {
        int delay;
        const char* text;
        int after;
    } cases[] = {{5000, " will reconnect after  0: 5", 5000},
                 {-1000, " will reconnect after  0: 0", 0},
                 {125000, " will reconnect after  2: 5", 125000},
                 {30000, " will reconnect after  0:30", 30000}};
    for (const Case& c : cases) {
        // A copy, because FormatCountdown also writes to its argument: -1000 comes back as 0,
        // while 125000 (2 min 5 s) stays as it was.
        int delay = c.delay;
        EXPECT_EQ(FormatCountdown(delay), c.text);
        EXPECT_EQ(delay, c.after);
    }
}

// A window pulled back keeps 5 pixels from the edge: x 1100 becomes 1280 - 300 - 5 = 975, and y
// 900 becomes 1024 - 600 - 5 = 419. The position (-1000, -1000) is returned as it is, not pulled
// to (5, 5).
TEST(SignInRules, RememberedPositionIsPulledOntoTheDisplay) {
    const wxSize display(1280, 1024), window(300, 600);
    struct Case {
        wxPoint in, out;
    } cases[] = {{{-20, 100}, {5, 100}},       {{1100, 100}, {975, 100}}, {{100, -3}, {100, 5}},
                 {{100, 900}, {100, 419}},     {{-1000, -1000}, {-1000, -1000}}, {{200, 200}, {200, 200}}};
    for (const Case& c : cases) EXPECT_EQ(ClampRemainPos(c.in, window, display), c.out) << c.in.x << "," << c.in.y;
}

TEST(SignInRules, IdleWatchDecisions) {
    IdleSettings on;
    on.autoAway = true;
    on.awayMinutes = 5;
    on.autoLock = true;
    on.lockMinutes = 10;
    IdleSettings negative = on;
    negative.awayMinutes = -1;
    negative.lockMinutes = -1;
    IdleSettings awayOff = on;
    awayOff.autoAway = false;
    // In seconds, and large enough that now - 99999 is still 1: a time of 0 stands for no pending
    // activity. The limits are 300 s for away and 600 s for the lock, so 700 s passes both and 200
    // s neither.
    const long now = 100000;
    struct Case {
        const char* name;
        IdleSettings s;
        IdleTick t;
        bool away, back, lock;
    } cases[] = {
        {"idle long enough: away and lock", on, {now, false, 0, false, now - 700, now - 700}, true, false, true},
        {"idle not long enough", on, {now, false, 0, false, now - 200, now - 200}, false, false, false},
        {"no pending activity", on, {now, false, 0, false, 0, 0}, false, false, false},
        {"negative times are off", negative, {now, false, 0, false, now - 99999, now - 99999}, false, false, false},
        {"away setting off never locks", awayOff, {now, false, 0, false, now - 99999, now - 99999}, false, false,
         false},
        {"moved while auto-away comes back", on, {now, true, 1, true, now, now}, false, true, false},
        {"still idle while auto-away", on, {now, false, 1, true, 0, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IdleDecision d = DecideIdle(c.t, c.s);
        EXPECT_EQ(d.setAway, c.away);
        EXPECT_EQ(d.setAvailable, c.back);
        EXPECT_EQ(d.lock, c.lock);
    }
}

TEST(SignInRules, ConferenceProgramMatchedByExactName) {
    namespace fs = std::filesystem;
    char dir[] = "/tmp/talvix-meet-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::map<std::string, pid_t> pids;
    // The wanted name, one that continues it and one that is its beginning, so a match on part of
    // the name would end the wrong process.
    for (const char* name : {"meetroom", "meetroomx", "meet"}) {
        const std::string path = std::string(dir) + "/" + name;
        fs::copy_file("/bin/sleep", path);
        const pid_t pid = fork();
        if (pid == 0) {
            // The copied program's file name and its first argument both carry the name under
            // test. Thirty seconds keeps it running through the checks.
            execl(path.c_str(), name, "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        pids[name] = pid;
    }
    std::vector<pid_t> found;
    // The child shows under its name once it has called exec: wait for that.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
    while (found.empty() && std::chrono::steady_clock::now() < until) {
        found = FindProcessesByExactName("meetroom", getuid(), getpid());
        if (found.empty()) usleep(20000);
    }
    EXPECT_EQ(found, std::vector<pid_t>{pids["meetroom"]});
    // The last argument is a process to leave out; with the one match excluded, nothing remains.
    EXPECT_TRUE(FindProcessesByExactName("meetroom", getuid(), pids["meetroom"]).empty());
    EXPECT_EQ(EndProcessesByExactName("meetroom"), 1);
    int status = 0;
    waitpid(pids["meetroom"], &status, 0);
    // Ended by a signal, so the process did not simply finish its sleep.
    EXPECT_TRUE(WIFSIGNALED(status));
    for (const char* name : {"meetroomx", "meet"}) {
        // With WNOHANG, 0 means the child exists and has not ended, so the similar names were
        // spared.
        EXPECT_EQ(waitpid(pids[name], nullptr, WNOHANG), 0) << name << " was ended";
        kill(pids[name], SIGKILL);
        waitpid(pids[name], nullptr, 0);
    }
    fs::remove_all(dir);
}

namespace {

// The autostart entry names the program as one quoted argument, whatever its
// path holds, so the session runs exactly that file.
TEST(AutoRunEntry, QuotesTheProgramPathAsOneArgument) {
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/talvix", "Exec=\"/usr/bin/talvix\"\n"},
        {"/opt/my apps/talvix", "Exec=\"/opt/my apps/talvix\"\n"},
        {"/opt/a\"b/$HOME/`x`/talvix", "Exec=\"/opt/a\\\\\"b/\\\\$HOME/\\\\`x\\\\`/talvix\"\n"},
        {"/opt/back\\slash/talvix", "Exec=\"/opt/back\\\\\\\\slash/talvix\"\n"},
        {"/opt/100%u/talvix", "Exec=\"/opt/100%%u/talvix\"\n"},
    };
    for (const auto& c : cases) {
        const std::string text = chatkernel::AutoRunEntryText(c.program);
        EXPECT_NE(text.find(c.exec), std::string::npos) << c.program << "\n" << text;
        // Searching backwards from position 0 can match at the very start only, so this checks
        // that the text begins with the group header.
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    }
}

}  // namespace
