// Orders of the server to a signed-in client: the move to another server of
// its cluster, and the new password a flagged account must choose. Real
// prosody servers; the sign-in goes over the session bus with talvixctl.
#include <memory>

#include <gtest/gtest.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DAXSetFrm.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "Interceptor.h"
#include "OrgUtil.h"
#include "autosignin_fixture.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"

using talvix::test::BareXmppClient;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;

namespace {

const char* const kResource = "DAXJABBER";

std::unique_ptr<BareXmppClient> Peer(const ProsodyServer& server, const std::string& user,
                                     const std::string& password = "secret") {
    auto peer = std::make_unique<BareXmppClient>(user, server.Domain(), password, "peer", "127.0.0.1", server.Port(),
                                                 server.CaFile());
    if (!peer->SignIn(talvix::test::kSlowWaitMs)) return nullptr;
    return peer;
}

bool ClusterServerCleared() {
    wxString ip, port;
    OrgUtil::GetInstance()->GetLoadClusterServer(ip, port);
    return ip.empty() && port.empty();
}

// ---- cluster move ---------------------------------------------------------------

/// Two servers of one cluster: the same domain and CA, other ports.
class ClusterMove : public talvix::test::AutoSignInFixture {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o = DefaultServerOptions();
        o.users.push_back({"admin", "secret"});
        o.pushers = {"admin@localhost"};
        StartSuiteServer(o);
        ProsodyOptions other;
        other.users = {{"alice", "secret"}, {"bob", "secret"}};
        s_other = new ProsodyServer(other);
        if (!s_other->Start()) {
            delete s_other;
            s_other = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_other;
        s_other = nullptr;
        AutoSignInFixture::TearDownTestSuite();
    }

    /// Has the server tell alice's session to move to `host`:`port`.
    static void Move(BareXmppClient& admin, const std::string& host, const std::string& port) {
        static int n = 0;
        const std::string id = "move" + std::to_string(++n);
        admin.Send("<iq type='set' id='" + id + "' to='localhost'><push xmlns='urn:talvix:push'><move-session jid='alice@localhost/" +
                   kResource + "' host='" + host + "' port='" + port + "'/></push></iq>");
        admin.WaitForIq([&](const std::string& iq) { return iq.find(id) != std::string::npos; }, talvix::test::kSlowWaitMs);
    }

    /// Whether alice's session asked the other server for anything (it signed in there).
    static bool AliceOnOther() { return s_other->Log().find("from alice@localhost/") != std::string::npos; }

    static ProsodyServer* s_other;
};
ProsodyServer* ClusterMove::s_other = nullptr;

TEST_F(ClusterMove, OnlyTheServerMovesTheSessionToItsClusterServer) {
    ASSERT_NE(s_other, nullptr);
    ASSERT_EQ(Login("alice", "secret", 0).Result(), 0);
    ASSERT_TRUE(MainPanelShown());
    const std::string otherPort = std::to_string(s_other->Port());

    // Another user's notice is refused before any provider reads it.
    auto bob = Peer(Server(), "bob");
    ASSERT_TRUE(bob);
    bob->Send("<iq type='set' id='bobmove' to='alice@localhost/DAXJABBER'><cluster xmlns='urn:talvix:cluster' "
              "host='127.0.0.1' port='" + otherPort + "'/></iq>");

    // Ports out of range are not taken: the session stays.
    auto admin = Peer(Server(), "admin");
    ASSERT_TRUE(admin);
    for (const char* port : {"0", "65536", "52x2"}) {
        SCOPED_TRACE(port);
        Move(*admin, "127.0.0.1", port);
        EXPECT_TRUE(PumpUntil([] { return Server().Log().find("talvix-cluster-move") != std::string::npos; }));
        EXPECT_TRUE(ClusterServerCleared());
        EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
    }

    // Neither bob's notice nor the bad ports moved anything meanwhile.
    EXPECT_FALSE(AliceOnOther());
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetSessionState(), 2);

    // The server's notice moves the session, with its credentials, to the other server.
    Move(*admin, "127.0.0.1", otherPort);
    EXPECT_TRUE(PumpUntil([] { return AliceOnOther() && DaxJabberJob::GetInstance()->IsConnected(); },
                          talvix::test::kSlowWaitMs))
        << s_other->Log();
    EXPECT_TRUE(ClusterServerCleared());
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetMyOfflineJid(), "alice@localhost");
    EXPECT_EQ(AllFilesText().find("secret"), std::string::npos);
}

TEST_F(ClusterMove, ANoticeWithoutPortSignsOut) {
    ASSERT_EQ(Login("alice", "secret", 0).Result(), 0);
    ASSERT_TRUE(MainPanelShown());
    auto admin = Peer(Server(), "admin");
    ASSERT_TRUE(admin);
    Move(*admin, "127.0.0.1", "");
    EXPECT_TRUE(PumpUntil([] { return !DaxJabberJob::GetInstance()->IsJabberSessionExisting(); },
                          talvix::test::kSlowWaitMs));
    EXPECT_TRUE(ClusterServerCleared());
}

// ---- password change ----------------------------------------------------------------

/// Answers "IsNotMainLoopActive" as the test says.
class MainLoopState : public Interceptor {
public:
    int intercept(DefaultInterceptorPoint*) override {
        ++asked;
        return busy;
    }
    int busy = 0;
    int asked = 0;
};

/// alice and dave must choose a new password at their next sign-in.
class PasswordChange : public talvix::test::AutoSignInFixture {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"dave", "secret"}};
        o.fixtureJson = R"({"password_change": ["alice@localhost", "dave@localhost"]})";
        StartSuiteServer(o);
    }
    void SetUp() override {
        SetTalLoadCompleted(false);
        RegisterInerceptor("IsNotMainLoopActive", &m_mainLoop);
        AutoSignInFixture::SetUp();
    }
    void TearDown() override {
        if (DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, false)) settings->Destroy();
        UnRegisterInterceptor("IsNotMainLoopActive", &m_mainLoop);
        AutoSignInFixture::TearDown();
    }
    void BeforeStart() override { SetConfig_SavePassWord(m_remember); }

    /// Signs `user` in; the prompt waits while a modal loop runs and until the
    /// client is loaded, then shows the Password page.
    DAXSetFrm* SignInAndWaitForPrompt(const std::string& user) {
        m_mainLoop.busy = 1;
        const int signedIn = Login(user, "secret", 0).Result();
        EXPECT_EQ(signedIn, 0);
        const bool shown = MainPanelShown();
        EXPECT_TRUE(shown);
        if (signedIn != 0 || !shown) return nullptr;  // every wait below would only time out
        EXPECT_TRUE(PumpUntil([this] { return MainWindow()->IsCheckPassRunning(); }, talvix::test::kSlowWaitMs));
        SetTalLoadCompleted(true);
        // Two ticks with a modal loop above the main one: no prompt.
        m_mainLoop.asked = 0;
        EXPECT_TRUE(PumpUntil([this] { return m_mainLoop.asked >= 2; }, talvix::test::kSlowWaitMs));
        EXPECT_EQ(DAXSetFrm::GetFrame(wxEmptyString, false), nullptr);
        m_mainLoop.busy = 0;
        DAXSetFrm* settings = nullptr;
        EXPECT_TRUE(PumpUntil([&] {
            settings = DAXSetFrm::GetFrame(wxEmptyString, false);
            return settings && settings->IsShown() && !MainWindow()->IsCheckPassRunning();
        }, talvix::test::kSlowWaitMs));
        if (settings) {
            EXPECT_EQ(settings->GetShownPanel(), DAXSetFrm::PAGE_PASSWORD);
        }
        return settings;
    }

    static bool Submit(DAXSetFrm* settings, const wxString& password, const wxString& confirm) {
        settings->GetNewPasswordText()->ChangeValue(password);
        settings->GetConfirmPasswordText()->ChangeValue(confirm);
        return settings->SubmitNewPassword();
    }

    MainLoopState m_mainLoop;
    bool m_remember = true;
};

TEST_F(PasswordChange, TheFlaggedUserChoosesANewPasswordTheServerTakes) {
    DAXSetFrm* settings = SignInAndWaitForPrompt("alice");
    ASSERT_NE(settings, nullptr);
    // The entry rule first: nothing reaches the server.
    EXPECT_FALSE(Submit(settings, "abc1new9", "abc1new8"));
    EXPECT_FALSE(Submit(settings, "ab", "ab"));
    EXPECT_TRUE(DaxJabberJob::GetInstance()->GetPrivatePassword().empty());

    ASSERT_TRUE(Submit(settings, "abc1new9", "abc1new9"));
    EXPECT_TRUE(PumpUntil([] { return DaxJabberJob::GetInstance()->GetPrivatePassword() == "abc1new9"; },
                          talvix::test::kSlowWaitMs))
        << Server().Log();
    EXPECT_TRUE(PumpUntil([&] { return settings->GetPasswordStatus() == _("The password has been changed."); }));
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetMyPassWord(), "abc1new9");

    // The profile is alice's with the new password, kept protected.
    Dax_xml_Configfile* profiles = DaxJabberJob::GetInstance()->GetConfigFile();
    ASSERT_TRUE(DaxJabberJob::GetInstance()->RefreshFile());
    ASSERT_NE(profiles->GetFirstProfile(), nullptr);
    profiles->SelectProfile(profiles->GetFirstProfile());
    EXPECT_EQ(profiles->Selected_GetUsername(), "alice");
    const wxString stored = IsEncryptUserPwd() ? profiles->Selected_GetEncryptPassword() : profiles->Selected_GetPassword();
    EXPECT_EQ(LoginDecode(stored), "abc1new9");
    EXPECT_EQ(AllFilesText().find("abc1new9"), std::string::npos);

    // The server took it: the old one is refused, the new one signs in.
    EXPECT_FALSE(Peer(Server(), "alice", "secret"));
    EXPECT_TRUE(Peer(Server(), "alice", "abc1new9"));
    SignOut();
    EXPECT_EQ(Login("alice", "abc1new9", 0).Result(), 0);
    // Once changed, the server asks no more.
    EXPECT_EQ(Server().Log().find("talvix-password-check alice@localhost", Server().Log().find("talvix-password-changed alice@localhost")),
              std::string::npos);
}

/// The same with "Remember Password" clear.
class PasswordChangeNotRemembered : public PasswordChange {
protected:
    PasswordChangeNotRemembered() { m_remember = false; }
};

TEST_F(PasswordChangeNotRemembered, NothingIsStoredAndAnotherAccountsProfileStays) {
    DAXSetFrm* settings = SignInAndWaitForPrompt("dave");
    ASSERT_NE(settings, nullptr);

    // The first profile now belongs to bob, with his own stored password.
    Dax_xml_Configfile* profiles = DaxJabberJob::GetInstance()->GetConfigFile();
    profiles->SelectProfile(profiles->GetFirstProfile());
    profiles->RemoveProfile(profiles->Selected_GetServername());
    profiles->CreateProfile("bob@127.0.0.1");
    profiles->SelectProfile(profiles->GetFirstProfile());
    profiles->Selected_SetUsername("bob");
    profiles->Selected_SetPassword(LoginEncode("bobs-own"));
    profiles->Selected_SetIsEncodePassword("1");
    profiles->SaveConfigfile();

    ASSERT_TRUE(Submit(settings, "dave2pass", "dave2pass"));
    EXPECT_TRUE(PumpUntil([] { return DaxJabberJob::GetInstance()->GetMyPassWord() == "dave2pass"; },
                          talvix::test::kSlowWaitMs))
        << Server().Log();
    ASSERT_TRUE(DaxJabberJob::GetInstance()->RefreshFile());
    profiles->SelectProfile(profiles->GetFirstProfile());
    EXPECT_EQ(profiles->Selected_GetUsername(), "bob");
    EXPECT_EQ(LoginDecode(profiles->Selected_GetPassword()), "bobs-own");
    EXPECT_TRUE(Peer(Server(), "dave", "dave2pass"));
    const std::string files = AllFilesText();
    EXPECT_EQ(files.find("dave2pass"), std::string::npos);
    EXPECT_EQ(files.find("secret"), std::string::npos);
}

}  // namespace
