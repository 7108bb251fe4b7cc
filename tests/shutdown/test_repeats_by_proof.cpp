// What a colleague sent while the user was away, handed over by the suite's
// prosody at the real client's next sign-in: kept as many times as it was
// sent, whatever ids the colleague's client reused (they count from 1 in
// each stream) or forged, and a line the server hands over again after a
// kill -9 kept once where the server gives its own ids.
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "bare_xmpp_client.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

/// What is counted among alice's records: the body of a line, or a request's type.
struct Counted {
    const char* body;
    const char* request;
    int times;
};

struct RepeatCase {
    const char* name;
    bool archive;  // the server archives and gives each message its own id (XEP-0313, XEP-0359)
    /// Bob's sessions one after another while alice is offline, each sending its stanzas.
    std::vector<std::vector<std::string>> sessions;
    std::vector<Counted> kept;
};

const std::string kOk = "<message type='chat' id='1' to='alice@localhost'><body>ok</body></message>";
const std::string kForged =
    "<message type='chat' id='1' to='alice@localhost'><body>ok</body>"
    "<stanza-id xmlns='urn:xmpp:sid:0' by='alice@localhost' id='forged'/></message>";
std::string Invitation(const std::string& room) {
    return "<message id='1' to='alice@localhost'><x xmlns='jabber:x:conference' jid='" + room +
           "@conference.localhost' reason='the plans'/></message>";
}
std::string Assistance(const std::string& text) {
    return "<message id='2' to='alice@localhost'><assist xmlns='urn:talvix:assist' control='true'>" + text +
           "</assist></message>";
}

const RepeatCase kRepeatCases[] = {
    {"SameTextIdsRestartingPerStream", false, {{kOk}, {kOk}, {kOk}}, {{"ok", nullptr, 3}}},
    {"SameTextIdsRestartingPerStreamArchived", true, {{kOk}, {kOk}, {kOk}}, {{"ok", nullptr, 3}}},
    {"DifferentRequestReusedId",
     false,
     {{Invitation("plans"), Assistance("my screen")}, {Invitation("budget"), Assistance("the printer")}},
     {{nullptr, "room-invitation", 2}, {nullptr, "assistance", 2}}},
    {"DifferentRequestReusedIdArchived",
     true,
     {{Invitation("plans"), Assistance("my screen")}, {Invitation("budget"), Assistance("the printer")}},
     {{nullptr, "room-invitation", 2}, {nullptr, "assistance", 2}}},
    {"ForgedStanzaIdWithoutArchive", false, {{kForged}, {kForged}}, {{"ok", nullptr, 2}}},
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }

/// Alice's client, not signed in, and a server that keeps her messages while she is away.
class RepeatsProcess : public QuitProcess {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
        options.archive = Archives();
    }
    virtual bool Archives() const = 0;

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }

    /// A session of bob's that sends `stanzas` and ends once the server took them.
    ::testing::AssertionResult BobSends(const std::vector<std::string>& stanzas) {
        BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                           m_server->CaFile());
        if (!bob.SignIn(kSlowWaitMs)) return ::testing::AssertionFailure() << "bob did not sign in";
        for (const std::string& stanza : stanzas) bob.Send(stanza);
        if (!bob.Sync(kSlowWaitMs)) return ::testing::AssertionFailure() << "the server did not take bob's stanzas";
        return ::testing::AssertionSuccess();
    }

    /// Bob's line after all else, stored after all the server handed over before it.
    ::testing::AssertionResult LastLineStored() {
        if (::testing::AssertionResult sent = BobSends(
                {"<message type='chat' to='alice@localhost/DAXJABBER'><body>the last line</body></message>"});
            !sent)
            return sent;
        if (!PumpUntil([&] { return StoredBodies(m_home).count("the last line") > 0; }, 4 * kSlowWaitMs))
            return ::testing::AssertionFailure() << StoredBodies(m_home).size() << " lines stored\n"
                                                 << m_client->Output();
        return ::testing::AssertionSuccess();
    }
};

class RepeatsThroughTheServer : public RepeatsProcess, public ::testing::WithParamInterface<RepeatCase> {
protected:
    bool Archives() const override { return GetParam().archive; }
};

/// Lines kept while alice was away, the client killed while storing them.
class ReDeliveryAfterKill : public RepeatsProcess, public ::testing::WithParamInterface<bool> {
protected:
    bool Archives() const override { return true; }
};

}  // namespace

TEST_P(RepeatsThroughTheServer, EachIsKeptAsManyTimesAsItWasSent) {
    const RepeatCase& c = GetParam();
    for (const auto& session : c.sessions) ASSERT_TRUE(BobSends(session));
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(LastLineStored());
    const std::multiset<std::string> bodies = StoredBodies(m_home);
    for (const Counted& what : c.kept) {
        if (what.body)
            EXPECT_EQ(static_cast<int>(bodies.count(what.body)), what.times) << what.body << "\n" << m_client->Output();
        else
            EXPECT_EQ(RequestsOf(m_home, what.request).records, what.times) << what.request << "\n" << m_client->Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatsThroughTheServer, ::testing::ValuesIn(kRepeatCases),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// The client killed while it stores what the server kept: the server hands
// over again what it was not told of, and its own ids tell what was stored,
// whether bob's client gave ids (restarting per stream) or none.
TEST_P(ReDeliveryAfterKill, EachLineIsStoredOnce) {
    const bool ids = GetParam();
    constexpr int kLines = 3000;
    const std::vector<std::string> lines = BurstLines("kept", kLines, 40);
    std::vector<std::string> stanzas;
    for (int i = 0; i < kLines; ++i)
        stanzas.push_back("<message type='chat'" + std::string(ids ? " id='" + std::to_string(i % 100) + "'" : "") +
                          " to='alice@localhost'><body>" + lines[i] + "</body></message>");
    ASSERT_TRUE(BobSends(stanzas));
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([&] { return StoredBodies(m_home).size() >= kLines / 3; }, 4 * kSlowWaitMs));
    ASSERT_EQ(::kill(m_client->Pid(), SIGKILL), 0);
    ASSERT_TRUE(m_client->Wait(kSlowWaitMs));
    ASSERT_TRUE(StartClient());
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(LastLineStored());

    std::map<std::string, int> times;
    for (const std::string& body : StoredBodies(m_home)) ++times[body];
    int missing = 0, twice = 0;
    for (const std::string& line : lines) {
        const int n = times.count(line) ? times[line] : 0;
        missing += n == 0;
        twice += n > 1;
    }
    EXPECT_EQ(missing, 0) << "of " << kLines;
    EXPECT_EQ(twice, 0) << "of " << kLines;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReDeliveryAfterKill, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithIds" : "WithoutIds");
                         });
