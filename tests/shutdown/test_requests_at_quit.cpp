// The real client, in a process of its own, signed in to a real prosody,
// ended by Quit or by SIGKILL while a colleague's request waits in its
// window: the request was stored as it arrived, so after the next sign-in it
// is reachable, once, behind the folded tip of the waiting requests. A file
// offer still waiting at the quit is declined, its sender told why.
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "bare_xmpp_client.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// Whether a shown window whose title matches `pattern` is on the display.
bool WindowShown(const std::string& pattern) {
    std::string found;
    return talvix::test::RunToEnd({"xdotool", "search", "--onlyvisible", "--name", pattern}, kSlowWaitMs, &found) ==
               0 &&
           !found.empty();
}

/// One kind of request that waits in a window of its own.
struct RequestKind {
    const char* name;
    const char* type;    // as the records keep it
    const char* stanza;  // what bob sends
    const char* window;  // the title of the window it waits in (a pattern)
    bool offer;          // a file offer: bob waits for its answer
};

const RequestKind kKinds[] = {
    {"Invitation", "room-invitation",
     "<message to='alice@localhost/DAXJABBER'><x xmlns='jabber:x:conference' jid='plans@conference.localhost' "
     "reason='the plans'/></message>",
     "^Group chat$", false},
    {"Assistance", "assistance",
     "<message to='alice@localhost/DAXJABBER'><assist xmlns='urn:talvix:assist' control='true'>my screen"
     "</assist></message>",
     "^Remote control$", false},
    {"VoiceCall", "voice-call",
     "<message to='alice@localhost/DAXJABBER'><voicecall xmlns='urn:talvix:voicecall'/></message>", "^Voice call$",
     false},
    {"FileOffer", "file-offer",
     "<iq type='set' id='offer-1' to='alice@localhost/DAXJABBER'><si xmlns='http://jabber.org/protocol/si' "
     "id='s-offer-1' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
     "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='plans.txt' size='2048'/>"
     "<feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
     "<field var='stream-method' type='list-single'><option><value>http://jabber.org/protocol/bytestreams"
     "</value></option></field></x></feature></si></iq>",
     "bob", true},
};

struct EndWay {
    const char* name;
    bool kill;  // SIGKILL; else the bus's forced Quit
};
const EndWay kWays[] = {{"Quit", false}, {"Kill", true}};

void PrintTo(const RequestKind& kind, std::ostream* out) { *out << kind.name; }
void PrintTo(const EndWay& way, std::ostream* out) { *out << way.name; }

using Case = std::tuple<RequestKind, EndWay>;

class RequestsAtQuit : public QuitProcess, public ::testing::WithParamInterface<Case> {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
    }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_P(RequestsAtQuit, ARequestUpAtQuitOrKillIsReachableAfterTheNextSignIn) {
    const RequestKind& kind = std::get<0>(GetParam());
    const EndWay& way = std::get<1>(GetParam());
    ASSERT_TRUE(SignIn());
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    bob.Send(kind.stanza);

    // Stored as it arrived, unread, while its window waits for an answer.
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(m_home, kind.type).unread == 1; }, kSlowWaitMs))
        << m_client->Output();
    ASSERT_TRUE(PumpUntil([&] { return WindowShown(kind.window); }, kSlowWaitMs)) << m_client->Output();

    if (way.kill) {
        ASSERT_EQ(::kill(m_client->Pid(), SIGKILL), 0);
        ASSERT_TRUE(m_client->Wait(kSlowWaitMs));
    } else {
        ASSERT_EQ(Ctl({"Quit", "1"}), 0);
        ASSERT_TRUE(EndsCleanly());
    }
    if (kind.offer && !way.kill) {
        // The sender learns the offer was not taken, and why.
        const std::string answer = bob.WaitForIq(
            [](const std::string& iq) {
                return Has(iq, "offer-1") && (Has(iq, "type='error'") || Has(iq, "type=\"error\""));
            },
            kSlowWaitMs);
        EXPECT_TRUE(Has(answer, "recipient-unavailable") && Has(answer, "quit")) << answer;
    }

    ASSERT_TRUE(StartClient());
    ASSERT_TRUE(SignIn());
    // Behind the folded tip of the waiting requests, kept once.
    EXPECT_TRUE(PumpUntil([] { return WindowShown("^Requests$"); }, kSlowWaitMs)) << m_client->Output();
    const Kept kept = RequestsOf(m_home, kind.type);
    EXPECT_EQ(kept.records, 1);
    EXPECT_EQ(kept.unread, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestsAtQuit, ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kWays)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });
