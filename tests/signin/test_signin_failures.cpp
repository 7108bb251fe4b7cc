// Why a sign-in fails, as a user without a tray host meets it: each refusal
// gives one box with its text and the cause on a second line; a server that
// cannot be reached starts the countdown, with the cause on the wait page.
// Either way a desktop notification (the mock daemon on the test's own
// session bus) says why.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DAXLoginDlg.h"
#include "DaxAppProxy.h"
#include "DaxFrmLogin.h"
#include "DaxJabberJob.h"
#include "DaxTaskBarManager.h"
#include "DaxWaitPanel.h"
#include "DesktopNotification.h"
#include "PresenceManager.h"
#include "QBitmapButton.h"
#include "box_catcher.h"
#include "event_pump.h"
#include "notification_daemon.h"
#include "prosody_server.h"
#include "shell_fixture.h"

using talvix::test::BoxCatcher;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

namespace {

// The first line of a refusal box. The test joins it to the case's cause with a newline and
// compares the whole text, so a change of wording in the client has to be made here too.
const char* const kRefusedText =
    "Connection failed! Please check your account/password and the IP address/port of server";

// Filled by SetUpTestSuite, deleted and cleared by TearDownTestSuite. They are still null when
// kCases is built, so its entries read them from inside lambdas that run later.
ProsodyServer* s_tls = nullptr;
ProsodyServer* s_plain = nullptr;
talvix::test::MockNotificationDaemon* s_daemon = nullptr;

// Writes the connection settings from one running server. A case that spoils a single setting must
// do so after this call, which would otherwise overwrite the spoiled value.
void PointAt(const ProsodyServer& server) {
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server.Port()));
    SetConfig_XmppDomain(server.Domain());
    SetConfig_CAFile(server.CaFile());
}

struct FailureCase {
    const char* name;
    // Called inside the test, once the servers have their ports. A plain function pointer is
    // enough because the lambdas capture nothing and reach the servers through the file's statics.
    void (*arrange)();
    const char* password;
    bool box;           ///< a refusal: one box; else the countdown on the wait page
    const char* cause;  ///< the second line
};

const FailureCase kCases[] = {
    {"WrongPassword", [] { PointAt(*s_tls); }, "wrong", true, "The account or the password was refused."},
    {"UntrustedCertificate", [] { PointAt(*s_tls); SetConfig_CAFile(""); }, "secret", true,
     "The server's certificate is not from a trusted authority (see the CA file in the server settings)."},
    {"NoTlsOffered", [] { PointAt(*s_plain); }, "secret", true,
     "The server does not offer an encrypted connection (TLS)."},
    {"ClosedPort", [] {
         // If the port were released again, another program could take it and answer the client.
         static const talvix::test::RefusingPort closed;  // held for the whole program
         PointAt(*s_tls);
         // Replaces the live server's port that PointAt has just written; in the opposite order
         // the client would reach the server.
         SetConfig_ServerPort(wxString::Format("%d", closed.Port()));
     },
     "secret", false, "The server is not reachable at this address and port."},
    {"WrongDomain", [] { PointAt(*s_tls); SetConfig_XmppDomain(""); }, "secret", false,
     "The server does not serve the XMPP domain \"127.0.0.1\"."},
};

}  // namespace

class SignInFailures : public talvix::test::ShellFixture, public ::testing::WithParamInterface<FailureCase> {
protected:
    static void SetUpTestSuite() {
        s_daemon = new talvix::test::MockNotificationDaemon;
        ProsodyOptions o;
        o.users = {{"alice", "secret"}};
        s_tls = new ProsodyServer(o);
        // Both servers are made from the same options, so they know the same account and differ in
        // TLS alone.
        o.tls = false;
        s_plain = new ProsodyServer(o);
        // One server that fails to start takes the whole set down. SetUp then finds null pointers
        // and fails each case with a message, instead of running against half a setup.
        if (!s_tls->Start() || !s_plain->Start()) TearDownTestSuite();
    }
    // May run twice, once from a failed SetUpTestSuite and once from gtest at the end. Clearing
    // the pointers makes the second run harmless, since deleting null does nothing.
    static void TearDownTestSuite() {
        delete s_tls;
        delete s_plain;
        delete s_daemon;
        s_tls = s_plain = nullptr;
        s_daemon = nullptr;
    }
    void SetUp() override {
        // Has to stay ahead of the daemon check: after a failed start s_daemon is null as well,
        // and this fatal assertion returns before it is dereferenced.
        ASSERT_TRUE(s_tls && s_plain) << "prosody did not start";
        ASSERT_TRUE(s_daemon->IsRunning()) << "no notification daemon";
        ShellFixture::SetUp();
        setenv("XDG_RUNTIME_DIR", (m_home + "/run").c_str(), 1);
        SetDaxApp(&m_proxy);
        SetConfig_AllowPlainStream(false);
        PresenceManager::GetInstance()->SetNextPresence(0);
    }
    // Disconnects first and pumps the events this leaves behind while the client and its proxy are
    // still in place. The proxy is unregistered after the base fixture is torn down, and before
    // m_proxy itself goes away.
    void TearDown() override {
        DaxJabberJob::GetInstance()->JabberSessionDisconnect();
        PumpPending();
        ShellFixture::TearDown();
        m_proxy.m_signInGuard.reset();
        SetDaxApp(nullptr);
        unsetenv("XDG_RUNTIME_DIR");
    }
    talvix::test::NullAppProxy m_proxy;
};

TEST_P(SignInFailures, OneBoxOrTheCountdownWithTheCauseAndANotification) {
    const FailureCase& c = GetParam();
    c.arrange();
    // Installed before the client starts, so that a modal box is answered at once; a box left open
    // would wait for a user and block the test.
    BoxCatcher boxes;
    StartClient();
    ASSERT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar()) << "the test display has no tray host";
    DAXLoginDlg* dlg = MainWindow()->GetLoginPanel()->GetLoginDlg();
    dlg->GetAccountText()->ChangeValue("alice");
    dlg->GetPasswordText()->ChangeValue(c.password);
    // The daemon serves the whole suite, so its log already holds the notifications of earlier
    // cases. The length at this point marks where this case's own lines begin.
    const std::string before = s_daemon->Log();
    wxCommandEvent click(wxEVT_BUTTON, DAXLoginDlg::ID_LOGIN_BUTTON);
    dlg->OnLoginButton(click);

    const wxString cause = wxString::FromUTF8(c.cause);
    if (c.box) {
        // The refusal ends with the login page back; the box came before it.
        ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty() && dlg->GetState() == DAXLoginDlg::STATE_IDLE &&
                                           !MainWindow()->GetWaitPanel()->IsShown(); }, talvix::test::kSlowWaitMs));
        // Reading the second box is sound here: the message is built only when the count is not 1,
        // and the wait above has already ruled out 0.
        ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes[1].text;
        EXPECT_EQ(boxes.boxes[0].text, wxString(kRefusedText) + "\n" + cause);
        EXPECT_EQ(boxes.boxes[0].caption, "Information");
        EXPECT_EQ(boxes.boxes[0].over, MainWindow()) << "centred on the main window";
        EXPECT_FALSE(dlg->IsReconnectRunning());
    } else {
        wxStaticText* status = MainWindow()->GetWaitPanel()->GetStatusInfo();
        // The text is wrapped to the page's width.
        auto shown = [&] {
            // Undoes the wrapping by turning line breaks back into spaces, so the label can be
            // compared with the unwrapped cause.
            wxString text = status->GetLabel();
            text.Replace("\n", " ");
            return text;
        };
        // Waits for the text as well as the timer, because the label may be filled in after the
        // reconnect has started. The leading space shows that something, the tip, stands before
        // the cause.
        ASSERT_TRUE(PumpUntil([&] { return dlg->IsReconnectRunning() && status->IsShown() &&
                                           shown().EndsWith(" " + cause); }, talvix::test::kSlowWaitMs))
            << status->GetLabel();
        EXPECT_TRUE(shown().StartsWith(DaxTaskBarManager::GetInstance()->GetTip())) << "the tray's tip, then why";
        EXPECT_TRUE(MainWindow()->GetWaitPanel()->IsShown());
        // "Cancel" is below the cause, on the page, not over its last lines.
        const wxRect cancel = MainWindow()->GetWaitPanel()->GetCancelButton()->GetRect();
        EXPECT_GT(cancel.GetTop(), status->GetRect().GetBottom()) << "cancel " << cancel.GetTop() << ", cause ends "
                                                                  << status->GetRect().GetBottom();
        EXPECT_TRUE(wxRect(MainWindow()->GetWaitPanel()->GetClientSize()).Contains(cancel));
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // The body goes out markup-escaped, as every notification body does.
    const std::string expected(talvix::shell::NotificationBody(cause).utf8_str().data());
    // Searches from the old end of the log, so an earlier case's notification cannot satisfy this
    // one. It polls because the daemon is another process and writes its log in its own time.
    EXPECT_TRUE(PumpUntil([&] { return s_daemon->Log().find(expected, before.size()) != std::string::npos; }, talvix::test::kSlowWaitMs))
        << s_daemon->Log();
}

// The case's name becomes the end of the test's name, as in
// "Causes/SignInFailures.<test>/WrongPassword". gtest therefore needs the names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Causes, SignInFailures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });
