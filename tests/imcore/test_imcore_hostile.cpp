// Servers that send what no client should swallow: elements nested without
// end, one giant attribute, a flood before authentication. Before the
// sign-in the client ends the stream, says why, keeps its memory, and does
// the same on a reconnect; after it, such a stanza costs that stanza only:
// the client skips it in constant memory and keeps the session.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "event_pump.h"
#include "hostile_xmpp_server.h"
#include "imcore_fixture.h"

using talvix::test::HostileXmppServer;
using talvix::test::kOwnCodeSlowdown;
using talvix::test::PumpUntil;

namespace {

/// A field of /proc/self/status in kB.
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

/// Starts counting the peak resident size afresh.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct HostileCase {
    const char* name;
    HostileXmppServer::Attack attack;
    bool signInFirst;
    const char* lostReason;  ///< the reason of jabEVT_JABBER_CONNECTION_LOST
    const char* cause;       ///< part of the text the user is shown; empty: the client ended nothing
};

const HostileCase kCases[] = {
    {"DeepNestingBeforeSignIn", HostileXmppServer::Attack::DeepNesting, false, "loginfailed", "nested more than 64"},
    // The server sends the whole attack and hangs up: the client never refused the stream.
    {"DeepNestingAfterSignIn", HostileXmppServer::Attack::DeepNesting, true, "serverClosed", ""},
    {"HugeAttributeAfterSignIn", HostileXmppServer::Attack::HugeAttribute, true, "serverClosed", ""},
    {"FloodBeforeSignIn", HostileXmppServer::Attack::Flood, false, "loginfailed", "before the sign-in completed"},
};

class HostileStream : public ::testing::TestWithParam<HostileCase> {
protected:
    void TearDown() override { DaxJabberJob::Release(); }
};

}  // namespace

TEST_P(HostileStream, ClientRefusesOrSkipsSaysWhyAndKeepsItsMemory) {
    const HostileCase& c = GetParam();
    talvix::test::TempAppHome home;
    talvix::test::EventRecorder recorder;
    HostileXmppServer server(c.attack, c.signInFirst);
    ASSERT_TRUE(server.Start());

    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server.Port()));
    SetConfig_XmppDomain("localhost");
    SetConfig_AllowPlainStream(true);
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    job->GetConfigFile()->CreateProfile("alice@127.0.0.1");
    job->GetConfigFile()->SelectProfile(job->GetConfigFile()->GetFirstProfile());
    job->SetMyPassWord("secret");

    [[maybe_unused]] const long startKb = StatusKb("VmRSS");
    ResetPeak();
    // The first attempt and two reconnects meet the same server. A refusal
    // met every time ends the reconnects: the third is a sign-in error that
    // says why, where the reconnect logic does not try again.
    const bool refused = *c.cause != '\0';
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const size_t before = recorder.records.size();
        ASSERT_TRUE(job->JabberSessionConnect());
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (size_t i = before; i < recorder.records.size(); ++i)
                    if (recorder.records[i].type == jabEVT_JABBER_CONNECTION_LOST ||
                        recorder.records[i].type == jabEVT_JABBER_LOGIN_ERROR)
                        return true;
                return false;
            },
            // The client reads up to 80 MiB before the server gives up.
            60000 * kOwnCodeSlowdown))
            << "attempt " << attempt;
        const auto& lost = recorder.records.back();
        if (refused && attempt == 3) {
            EXPECT_EQ(lost.type, jabEVT_JABBER_LOGIN_ERROR);
            EXPECT_EQ(lost.code, LOGIN_ERROR_STREAM_REFUSED);
        } else {
            EXPECT_EQ(lost.type, jabEVT_JABBER_CONNECTION_LOST);
            EXPECT_EQ(lost.text, c.lostReason);
        }
        if (*c.cause)
            EXPECT_NE(job->GetLastFailure().Find(c.cause), wxNOT_FOUND) << job->GetLastFailure();
        else
            EXPECT_EQ(job->GetLastFailure().Find("ended:"), wxNOT_FOUND) << job->GetLastFailure();
        EXPECT_EQ(job->GetSessionState(), 0);
        ASSERT_TRUE(PumpUntil([&] { return server.FinishedConnections() >= attempt; }, 30000 * kOwnCodeSlowdown));
    }
    EXPECT_EQ(server.AttacksStarted(), 3);
    EXPECT_EQ(server.ClientAlwaysClosedEarly(), refused);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine and adds its shadow:
    // the peak says nothing about the client's own use there.
    const long peakKb = StatusKb("VmHWM");
    EXPECT_LT(peakKb - startKb, 50 * 1024) << "start " << startKb << " kB, peak " << peakKb << " kB";
#endif
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileStream, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });
