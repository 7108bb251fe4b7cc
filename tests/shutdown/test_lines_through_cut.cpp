// The real client's network cut while the user types in a chat and a program
// sends through its automation: the packets of its connection dropped (in
// the test's own network namespace), then the old connection reset once the
// network is back. The client finds the dead connection by itself, signs in
// again and sends what the server never confirmed: every line reaches the
// colleague once. With the server's stream management (acknowledgement
// requests) and without it (pings).
#include <chrono>
#include <csignal>
#include <map>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChatConfig.h"
#include "bare_xmpp_client.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using talvix::test::RunToEnd;
using namespace talvix::test::quit;

namespace {

constexpr int kTypedLines = 5;
constexpr int kAutomationLines = 5;
// Short, so the test waits seconds (a dead connection is found within their
// sum), yet long enough that a server slowed by a loaded machine is not taken
// for a dead one (that would send its lines again).
constexpr int kKeepAliveSeconds = 2;
constexpr int kAnswerSeconds = 15;

bool Iptables(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "iptables");
    std::string output;
    return RunToEnd(arguments, kSlowWaitMs, &output) == 0;
}

/// A port of 127.0.0.1 that leads to `target` (translated in this network
/// namespace) and whose connections the test can cut as a dropped network
/// does: their packets vanish, and so do those of new ones, while the
/// target's own port stays open to the colleague.
class CuttableWay {
public:
    explicit CuttableWay(int target) : m_target(target), m_port(talvix::test::FindFreePort()) {
        m_ready = Iptables(Nat("-A"));
    }
    ~CuttableWay() {
        if (m_cut) Iptables(Drop("-D"));
        if (m_ready) Iptables(Nat("-D"));
    }
    CuttableWay(const CuttableWay&) = delete;
    CuttableWay& operator=(const CuttableWay&) = delete;

    bool Ready() const { return m_ready; }
    int Port() const { return m_port; }
    bool Cut() { return m_cut = Iptables(Drop("-A")); }
    bool Restore() {
        if (!Iptables(Drop("-D"))) return false;
        m_cut = false;
        return true;
    }

private:
    std::vector<std::string> Nat(const char* op) const {
        return {"-t", "nat", op, "OUTPUT", "-p", "tcp", "-d", "127.0.0.1", "--dport", std::to_string(m_port),
                "-j", "DNAT", "--to-destination", "127.0.0.1:" + std::to_string(m_target)};
    }
    // Both ways: what the client sends and what the server answers on those connections.
    std::vector<std::string> Drop(const char* op) const {
        return {op, "INPUT", "-p", "tcp", "-m", "conntrack", "--ctorigdstport", std::to_string(m_port), "-j", "DROP"};
    }

    int m_target;
    int m_port;
    bool m_ready = false;
    bool m_cut = false;
};

bool Xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string ignored;
    return RunToEnd(argv, kSlowWaitMs, output ? output : &ignored) == 0;
}

struct CutCase {
    const char* name;
    bool streamManagement;  // the server acknowledges stanzas (and offers resumption)
};

const CutCase kCases[] = {
    {"StreamManagement", true},
    {"NoStreamManagement", false},
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class LinesThroughCut : public QuitProcess, public ::testing::WithParamInterface<CutCase> {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = GetParam().streamManagement;
    }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }

    /// Types `line` and Return into the chat window `window` as the user does.
    ::testing::AssertionResult TypeLine(const std::string& window, const std::string& line) {
        if (!Xdotool({"windowfocus", "--sync", window}) || !Xdotool({"type", "--delay", "5", line}) ||
            !Xdotool({"key", "Return"}))
            return ::testing::AssertionFailure() << "could not type into the chat window";
        return ::testing::AssertionSuccess();
    }

    /// The chat window with bob, once it shows.
    std::string ChatWindow() {
        std::string found;
        PumpUntil([&] {
            std::string ids;
            if (!Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(m_client->Pid()), "--name", "Bob"}, &ids))
                return false;
            found = ids.substr(0, ids.find('\n'));
            return !found.empty();
        }, kSlowWaitMs);
        return found;
    }

    /// How often bob received each body so far.
    static std::map<std::string, int> Received(BareXmppClient& bob) {
        std::map<std::string, int> times;
        for (const std::string& xml : bob.Messages())
            if (const std::string body = BodyOf(xml); !body.empty()) ++times[body];
        return times;
    }
};

}  // namespace

TEST_P(LinesThroughCut, EveryLineSentDuringTheCutReachesTheColleagueOnce) {
    CuttableWay way(m_server->Port());
    ASSERT_TRUE(way.Ready()) << "iptables could not translate a port";
    SetConfig_ServerPort(wxString::Format("%d", way.Port()));
    SetConfig_Int("login", "KeepAliveSeconds", kKeepAliveSeconds);
    SetConfig_Int("login", "AnswerSeconds", kAnswerSeconds);
    ASSERT_EQ(Ctl({"Quit", "1"}), 0);
    ASSERT_TRUE(EndsCleanly());
    ASSERT_TRUE(StartClient());

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(), m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    ASSERT_TRUE(SignIn());
    std::string opened;
    ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='1' id='bob'/></rooms>"}, &opened), 0) << opened;
    const std::string window = ChatWindow();
    ASSERT_FALSE(window.empty()) << m_client->Output();
    ASSERT_TRUE(TypeLine(window, "before the cut"));
    std::string name, focused, focusedName;
    Xdotool({"getwindowname", window}, &name);
    Xdotool({"getwindowfocus"}, &focused);
    Xdotool({"getwindowname", focused.substr(0, focused.find('\n'))}, &focusedName);
    ASSERT_FALSE(bob.WaitForMessage([](const std::string& m) { return BodyOf(m) == "before the cut"; }, kSlowWaitMs)
                     .empty())
        << "window " << window << " '" << name << "', focus " << focused << " '" << focusedName << "'\n"
        << m_client->Output();

    ASSERT_TRUE(way.Cut());
    const auto cutAt = std::chrono::steady_clock::now();
    std::vector<std::string> lines;
    for (int i = 0; i < kTypedLines; ++i) {
        lines.push_back("typed during the cut " + std::to_string(i));
        ASSERT_TRUE(TypeLine(window, lines.back()));
    }
    for (int i = 0; i < kAutomationLines; ++i) {
        lines.push_back("sent by a program during the cut " + std::to_string(i));
        std::string answer;
        ASSERT_EQ(Ctl({"SendMessage", "<messages><message userid='bob' body='" + lines.back() + "'/></messages>"},
                      &answer),
                  0)
            << answer;
    }
    // Found by the client itself, well within a minute (its settings here make it seconds).
    ASSERT_TRUE(m_client->WaitForOutput("the connection is taken as lost", kSlowWaitMs)) << m_client->Output();
    const auto noticed = std::chrono::steady_clock::now() - cutAt;
    EXPECT_LT(noticed, std::chrono::seconds(60));
    RecordProperty("cut_noticed_after_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(noticed).count()));
    EXPECT_TRUE(Received(bob).count(lines.front()) == 0) << "a line went through the cut";

    // The network is back: the old connection is reset, the client signs in again by itself.
    ASSERT_TRUE(way.Restore());
    ASSERT_TRUE(PumpUntil([&] {
        const std::map<std::string, int> times = Received(bob);
        for (const std::string& line : lines)
            if (!times.count(line)) return false;
        return true;
    }, 4 * kSlowWaitMs))
        << m_client->Output();
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));
    const std::map<std::string, int> times = Received(bob);
    for (const std::string& line : lines) EXPECT_EQ(times.at(line), 1) << line;
    EXPECT_EQ(times.at("before the cut"), 1);
}

namespace {

/// The local port of this namespace's established connection to 127.0.0.1:`port`; 0 when none.
int LocalPortTo(int port) {
    std::string listing;
    if (RunToEnd({"ss", "-tnH", "state", "established", "dst", "127.0.0.1:" + std::to_string(port)}, kSlowWaitMs,
                 &listing) != 0)
        return 0;
    std::istringstream words(listing);
    for (std::string word; words >> word;)
        if (word.rfind("127.0.0.1:", 0) == 0 && word != "127.0.0.1:" + std::to_string(port))
            return std::atoi(word.c_str() + 10);
    return 0;
}

class LinesAfterPause : public QuitProcess {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
    }
};

}  // namespace

// The client stopped (as by SIGSTOP, or a computer asleep) while a colleague
// writes, and the server gives its connection up meanwhile: the server keeps
// what it never saw acknowledged for the next sign-in, and the same lines
// wait in the stopped client's socket. Each is stored once.
TEST_F(LinesAfterPause, LinesTheServerKeptWhileTheClientWasStoppedAreStoredOnce) {
    constexpr int kAnswer = 10;
    constexpr int kLines = 40;
    CuttableWay way(m_server->Port());
    ASSERT_TRUE(way.Ready()) << "iptables could not translate a port";
    SetConfig_ServerPort(wxString::Format("%d", way.Port()));
    SetConfig_Int("login", "KeepAliveSeconds", kKeepAliveSeconds);
    SetConfig_Int("login", "AnswerSeconds", kAnswer);
    ASSERT_EQ(Ctl({"Quit", "1"}), 0);
    ASSERT_TRUE(EndsCleanly());
    ASSERT_TRUE(StartClient());

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(), m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0);
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer;
    const auto aliceThere = [&](bool in) {
        return !bob.WaitForPresence(
                       [&](const std::string& p) {
                           return p.find("alice@localhost/") != std::string::npos &&
                                  (p.find("unavailable") == std::string::npos) == in;
                       },
                       2 * kSlowWaitMs)
                    .empty();
    };
    ASSERT_TRUE(aliceThere(true));
    bob.Send("<message to='alice@localhost' type='chat' id='b0'><body>before the pause</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return StoredBodies(m_home).count("before the pause") > 0; }, kSlowWaitMs));

    const int alicePort = LocalPortTo(way.Port());
    ASSERT_NE(alicePort, 0);
    bob.ClearPresences();
    ASSERT_EQ(::kill(m_client->Pid(), SIGSTOP), 0);
    const auto stoppedAt = std::chrono::steady_clock::now();
    const std::vector<std::string> lines = BurstLines("while stopped", kLines, 40);
    for (const std::string& line : lines)
        bob.Send("<message to='alice@localhost' type='chat' id='1'><body>" + line + "</body></message>");
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));
    // The server gives the silent client up: its end of the connection aborted.
    std::string killed;
    ASSERT_EQ(RunToEnd({"ss", "-K", "-tn", "src", "127.0.0.1", "sport", "=", ":" + std::to_string(m_server->Port()),
                        "dport", "=", ":" + std::to_string(alicePort)},
                       kSlowWaitMs, &killed),
              0)
        << killed;
    ASSERT_TRUE(aliceThere(false)) << m_server->Log();
    // Stopped for longer than the client waits for an answer: it knows it did not run.
    std::this_thread::sleep_until(stoppedAt + std::chrono::seconds(2 * kAnswer));
    ASSERT_EQ(::kill(m_client->Pid(), SIGCONT), 0);

    ASSERT_TRUE(aliceThere(true)) << m_client->Output();
    bob.Send("<message to='alice@localhost' type='chat' id='b1'><body>after the pause</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return StoredBodies(m_home).count("after the pause") > 0; }, 2 * kSlowWaitMs))
        << m_client->Output();
    std::map<std::string, int> times;
    for (const std::string& body : StoredBodies(m_home)) ++times[body];
    int missing = 0, twice = 0;
    for (const std::string& line : lines) {
        if (times[line] == 0) ++missing;
        if (times[line] > 1) ++twice;
    }
    EXPECT_EQ(missing, 0) << m_client->Output();
    EXPECT_EQ(twice, 0) << twice << " of " << kLines << " lines stored twice\n" << m_client->Output();
}

INSTANTIATE_TEST_SUITE_P(Cases, LinesThroughCut, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });
