// The real client, in a process of its own, signed in to a real prosody:
// a quit ends it cleanly whatever box it raised on its own, and the desktop
// session's SIGTERM quits it as Quit does, every received line stored.
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "ChatConfig.h"
#include "bare_xmpp_client.h"
#include "child_program.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "wait_limits.h"

using talvix::test::BareXmppClient;
using talvix::test::ChildProgram;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

namespace {

/// Runs talvixctl to its end; its exit code, its output in `output`.
int Ctl(std::vector<std::string> arguments, std::string* output = nullptr, const std::string& input = {}) {
    arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
    ChildProgram run(arguments, input);
    if (!run.Wait(kSlowWaitMs)) return -1;
    if (output) *output = run.Output();
    return run.ExitCode();
}

/// Whether a shown window titled exactly `title` is on the display.
bool WindowShown(const std::string& title) {
    std::string found;
    return talvix::test::RunToEnd({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, kSlowWaitMs,
                                  &found) == 0 &&
           !found.empty();
}

/// The bodies of every stored message record under `home`.
std::multiset<std::string> StoredBodies(const std::string& home) {
    std::multiset<std::string> bodies;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT body FROM records WHERE outgoing = 0", -1, &query, nullptr) ==
                SQLITE_OK) {
                while (sqlite3_step(query) == SQLITE_ROW) {
                    const unsigned char* body = sqlite3_column_text(query, 0);
                    if (body) bodies.insert(reinterpret_cast<const char*>(body));
                }
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return bodies;
}

class QuitProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}, {"bob", "secret"}};
        Configure(options);
        // Each sees the other's presence.
        options.rosters["alice"] = {{"bob@localhost", "Bob", "", "both"}};
        options.rosters["bob"] = {{"alice@localhost", "Alice", "", "both"}};
        m_server = std::make_unique<talvix::test::ProsodyServer>(options);
        ASSERT_TRUE(m_server->Start()) << m_server->Error();

        m_home = wxFileName::CreateTempFileName("talvix-quit-process").ToStdString();
        wxRemoveFile(m_home);
        ASSERT_TRUE(wxFileName::Mkdir(m_home, 0700, wxPATH_MKDIR_FULL));
        setenv("TALVIX_HOME", m_home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_home.c_str(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(wxString::Format("%d", m_server->Port()));
        SetConfig_XmppDomain(m_server->Domain());
        SetConfig_CAFile(m_server->CaFile());

        m_client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        // Its automation server answers once the main window stands.
        ASSERT_TRUE(PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kSlowWaitMs)) << m_client->Output();
    }
    void TearDown() override {
        m_client.reset();
        m_server.reset();
        unsetenv("TALVIX_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    /// The server's options beyond the two accounts.
    virtual void Configure(talvix::test::ProsodyOptions&) {}

    /// Waits for the client's end: true when it exited with status 0 (no signal).
    ::testing::AssertionResult EndsCleanly() {
        if (!m_client->Wait(kSlowWaitMs)) return ::testing::AssertionFailure() << "still running\n" << m_client->Output();
        if (m_client->ExitCode() != 0)
            return ::testing::AssertionFailure() << "ended with " << m_client->ExitCode() << " (-1: a signal)\n"
                                                 << m_client->Output();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<talvix::test::ProsodyServer> m_server;
    std::string m_home;
    std::unique_ptr<ChildProgram> m_client;
};

/// One way the person or the desktop asks the client to quit.
struct QuitWay {
    const char* name;
    std::function<bool(QuitProcess&, pid_t)> quit;
};

bool BusQuit(QuitProcess&, pid_t) {
    std::string answer;
    return Ctl({"Quit", "0"}, &answer) == 0 && answer.find("result=1") != std::string::npos;
}
bool BusForcedQuit(QuitProcess&, pid_t) { return Ctl({"Quit", "1"}) == 0; }
bool Sigterm(QuitProcess&, pid_t pid) { return kill(pid, SIGTERM) == 0; }
bool Sighup(QuitProcess&, pid_t pid) { return kill(pid, SIGHUP) == 0; }
bool Sigint(QuitProcess&, pid_t pid) { return kill(pid, SIGINT) == 0; }

const QuitWay kQuitWays[] = {
    {"BusQuit", BusQuit}, {"BusForcedQuit", BusForcedQuit}, {"Sigterm", Sigterm}, {"Sighup", Sighup}, {"Sigint", Sigint},
};
// Signed in and loaded, a Quit without force asks the person first (the close question).
const QuitWay kQuitWaysWithoutQuestion[] = {
    {"BusForcedQuit", BusForcedQuit}, {"Sigterm", Sigterm}, {"Sighup", Sighup}, {"Sigint", Sigint},
};

class QuitUnderBox : public QuitProcess, public ::testing::WithParamInterface<QuitWay> {};

}  // namespace

TEST_P(QuitUnderBox, RefusedSignInBoxUpTheClientEndsCleanly) {
    // A wrong password: the login page tells of it in a box and waits there.
    ChildProgram login({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, "wrong");
    ASSERT_TRUE(PumpUntil([] { return WindowShown("Information"); }, kSlowWaitMs))
        << m_client->Output() << login.Output();

    ASSERT_TRUE(GetParam().quit(*this, m_client->Pid()));
    EXPECT_TRUE(EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitUnderBox, ::testing::ValuesIn(kQuitWays),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

class QuitAfterBurst : public QuitProcess, public ::testing::WithParamInterface<QuitWay> {};

TEST_P(QuitAfterBurst, EveryLineReceivedBeforeTheQuitIsStored) {
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    // Bob's chat window is open: what it shows is drawn, which is slow.
    std::string opened;
    ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='1' id='bob'/></rooms>"}, &opened), 0) << opened;
    // Long lines, more than the client handles before the quit comes.
    constexpr int kLines = 1500;
    const std::string filler(4000, 'x');
    std::set<std::string> sent;
    for (int i = 0; i < kLines; ++i) {
        const std::string body = "burst line " + std::to_string(i) + " " + filler;
        bob.Send("<message type='chat' to='alice@" + m_server->Domain() + "'><body>" + body + "</body></message>");
        sent.insert(body);
    }
    // The server has taken every line, and sent each on to the client.
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));

    ASSERT_TRUE(GetParam().quit(*this, m_client->Pid()));
    ASSERT_TRUE(EndsCleanly());

    std::set<std::string> missing = sent;
    for (const std::string& body : StoredBodies(m_home)) missing.erase(body);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << kLines << " lines not stored, first: "
                                 << missing.begin()->substr(0, 20);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitAfterBurst, ::testing::ValuesIn(kQuitWaysWithoutQuestion),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

namespace {

/// A colleague's lines that are still coming when the quit does.
struct BurstCase {
    const char* name;
    QuitWay way;
    int lines;
    size_t chars;          // of each line
    int sentBeforeQuit;    // taken by the server before the quit
    int perSecond;         // 0: as fast as the server takes them
    bool streamManagement; // the server offers it; every 5th line then goes to the client's own resource
};

const BurstCase kBurstCases[] = {
    {"ShortLinesBySigterm", {"Sigterm", Sigterm}, 6000, 40, 1500, 0, true},
    {"ShortLinesByBus", {"BusForcedQuit", BusForcedQuit}, 6000, 40, 1500, 0, true},
    {"LongLinesBySigterm", {"Sigterm", Sigterm}, 300, 20000, 60, 0, true},
    {"LongLinesByBus", {"BusForcedQuit", BusForcedQuit}, 300, 20000, 60, 0, true},
    {"ChatPaceBySigterm", {"Sigterm", Sigterm}, 120, 60, 30, 20, true},
    {"ChatPaceByBus", {"BusForcedQuit", BusForcedQuit}, 120, 60, 30, 20, true},
    // Pauses between lines longer than a drain that stops at a pause waits.
    {"SlowPaceBySigterm", {"Sigterm", Sigterm}, 40, 60, 4, 4, true},
    {"SlowPaceByBus", {"BusForcedQuit", BusForcedQuit}, 40, 60, 4, 4, true},
    // Without stream management only lines to the bare address are routed
    // by presence; the server keeps them once the client is unavailable.
    {"ShortLinesNoStreamManagement", {"Sigterm", Sigterm}, 6000, 40, 1500, 0, false},
    {"ChatPaceNoStreamManagement", {"BusForcedQuit", BusForcedQuit}, 120, 60, 30, 20, false},
};

void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.name; }

std::string BodyOf(const std::string& xml) {
    const size_t open = xml.find("<body>");
    const size_t close = xml.find("</body>");
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    return xml.substr(open + 6, close - open - 6);
}

class QuitDuringBurst : public QuitProcess, public ::testing::WithParamInterface<BurstCase> {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = GetParam().streamManagement;
    }
};

}  // namespace

TEST_P(QuitDuringBurst, EveryLineTheServerTookIsStoredOrKeptForTheNextSignIn) {
    const BurstCase& c = GetParam();
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::string bare = "alice@" + m_server->Domain();
    std::vector<std::string> lines;
    for (int i = 0; i < c.lines; ++i) {
        std::string body = "burst " + std::to_string(i) + " ";
        if (body.size() < c.chars) body.append(c.chars - body.size(), 'x');
        lines.push_back(body);
    }
    auto send = [&](int i) {
        // Lines to the full address reach the stream whatever its presence says.
        const std::string to = c.streamManagement && i % 5 == 4 ? bare + "/DAXJABBER" : bare;
        bob.Send("<message type='chat' to='" + to + "'><body>" + lines[i] + "</body></message>");
    };
    for (int i = 0; i < c.sentBeforeQuit; ++i) send(i);
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));
    // The rest keeps coming while the client quits.
    std::thread rest([&] {
        for (int i = c.sentBeforeQuit; i < c.lines; ++i) {
            send(i);
            if (c.perSecond > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1000 / c.perSecond));
        }
    });
    const bool quitAsked = c.way.quit(*this, m_client->Pid());
    rest.join();
    ASSERT_TRUE(quitAsked);
    ASSERT_TRUE(bob.Sync(kSlowWaitMs)) << "the server did not take every line";
    ASSERT_TRUE(EndsCleanly());

    // The next sign-in: the server hands over what it kept.
    BareXmppClient next("alice", m_server->Domain(), "secret", "next", "127.0.0.1", m_server->Port(),
                        m_server->CaFile());
    ASSERT_TRUE(next.SignIn(kSlowWaitMs));
    ASSERT_TRUE(next.Sync(kSlowWaitMs));
    const std::multiset<std::string> stored = StoredBodies(m_home);
    std::multiset<std::string> kept;
    for (const std::string& xml : next.Messages()) kept.insert(BodyOf(xml));
    std::vector<int> missing;
    for (int i = 0; i < c.lines; ++i)
        if (!stored.count(lines[i]) && !kept.count(lines[i])) missing.push_back(i);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << c.lines << " lines lost (" << stored.size()
                                 << " stored, " << kept.size() << " kept by the server), first: line "
                                 << missing.front() << "\n"
                                 << m_client->Output();
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitDuringBurst, ::testing::ValuesIn(kBurstCases),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });
class QuitWhilePresenceFlips : public QuitProcess, public ::testing::WithParamInterface<QuitWay> {};

// Bob switches between available and away 50 times a second at alice's
// client, before and during the quit: the notices it makes (and those
// waiting their turn) do not keep the client from ending.
TEST_P(QuitWhilePresenceFlips, TheClientEndsCleanly) {
    std::string answer;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
    ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    std::thread flipper([&] {
        const std::string to = "<presence to='alice@" + m_server->Domain() + "'";
        for (int i = 0; !stop; ++i) {
            bob.Send(i % 2 ? to + "><show>away</show></presence>" : to + "/>");
            ++flips;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Some seconds of it first: notices are open and others wait.
    const bool flipped = PumpUntil([&] { return flips >= 150; }, kSlowWaitMs);
    const bool asked = flipped && GetParam().quit(*this, m_client->Pid());
    const ::testing::AssertionResult ended = asked ? EndsCleanly() : ::testing::AssertionFailure() << "no quit";
    stop = true;
    flipper.join();
    EXPECT_TRUE(ended);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWhilePresenceFlips, ::testing::ValuesIn(kQuitWaysWithoutQuestion),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });
