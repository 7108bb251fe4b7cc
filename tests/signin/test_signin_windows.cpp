// The sign-in road on a real X display against a real prosody: the login
// panel's request and profile, the results and refusals, the reconnect, the
// guard across processes, and the main window's sign-in lifecycle.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "AutoRun.h"
#include "BackUpServerManager.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "OstrelManager.h"
#include "DAXLoginDlg.h"
#include "DAXSetFrm.h"
#include "DaxAppProxy.h"
#include "DaxBaseShowSetting.h"
#include "DaxFrmLogin.h"
#include "DaxFrmMain.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxNetFaxManager.h"
#include "DaxTaskBarManager.h"
#include "DaxWaitPanel.h"
#include "DaxZoomConfig.h"
#include "Dax_xml_Configfile.h"
#include "JabberEventTypes.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "QBitmapButton.h"
#include "ShellEvents.h"
#include "SignInEvents.h"
#include "SignInGuard.h"
#include "SignInRules.h"
#include "bare_xmpp_client.h"
#include "box_catcher.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "qTipFrmBase.h"
#include "shell_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::BoxCatcher;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

// Whether another process finds the lock file held (the way a second client would).
bool HeldForAnotherProcess(const wxString& path) {
    const std::string p = path.ToStdString();
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) _exit(2);
        _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

ProsodyServer* s_server = nullptr;

/// The guard's key of `account` on the suite's server, as the login panel forms it.
wxString GuardKey(const wxString& account) {
    return talvix::shell::SignInGuardKey(account, "127.0.0.1", wxString::Format("%d", s_server->Port()));
}

// The tray tip's text before any suffix: the deployment's, else "Talvix".
wxString TrayTip() {
    const wxString tip = DaxBaseShowSetting::GetInstance()->GetShowContent("icontip");
    return tip.empty() ? wxString("Talvix") : tip;
}

}  // namespace

class SignIn : public talvix::test::ShellFixture {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}, {"dave", "secret"}};
        o.fixtureJson = R"({"departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
            "netfax": {"ftpurl": "ftp://localhost/fax/", "username": "fax", "password": "pw", "sendright": "true"},
            "users": {"alice@localhost": {"name": "Alice", "title": "Manager", "depart": "d1", "order": "1"},
                      "bob@localhost": {"name": "Bob", "title": "Sales", "depart": "d1", "order": "2"}},
            "msgtypes": [{"typeId": "1", "label": "Notice"}]})";
        s_server = new ProsodyServer(o);
        if (!s_server->Start()) {
            delete s_server;
            s_server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_server, nullptr) << "prosody did not start";
        ShellFixture::SetUp();
        m_runtime = m_home + "/run";
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        SetDaxApp(&m_proxy);
        PointAt(*s_server);
        SetConfig_AllowPlainStream(false);
        PresenceManager::GetInstance()->SetNextPresence(0);
        BackUpServerManager::GetInstance()->Clear();
        SetConfig_SetUseBackupServer(false);
    }
    void TearDown() override {
        DaxJabberJob::GetInstance()->JabberSessionDisconnect();
        PumpPending();
        ShellFixture::TearDown();
        m_proxy.m_signInGuard.reset();
        SetDaxApp(nullptr);
        unsetenv("XDG_RUNTIME_DIR");
        SetTalLoadCompleted(false);
    }
    static void PointAt(const ProsodyServer& server) {
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(wxString::Format("%d", server.Port()));
        SetConfig_XmppDomain(server.Domain());
        SetConfig_CAFile(server.CaFile());
    }
    DAXLoginDlg* Open(const wxString& account, const wxString& password) {
        StartClient();
        DAXCframe* frame = MainWindow();
        if (!frame || !frame->GetLoginPanel()) return nullptr;
        DAXLoginDlg* dlg = frame->GetLoginPanel()->GetLoginDlg();
        dlg->GetAccountText()->ChangeValue(account);
        dlg->GetPasswordText()->ChangeValue(password);
        return dlg;
    }
    static void Click(DAXLoginDlg* dlg) {
        wxCommandEvent click(wxEVT_BUTTON, DAXLoginDlg::ID_LOGIN_BUTTON);
        dlg->OnLoginButton(click);
    }
    bool SignedIn(DAXLoginDlg* dlg, int ms = kSlowWaitMs) {
        return PumpUntil([&] { return dlg->GetState() == DAXLoginDlg::STATE_SIGNED_IN && MainWindow()->IsLoginSuccess(); },
                         ms);
    }
    static void LoadComplete() {
        // What the organisation panel posts once its data is in.
        wxCommandEvent done(cltEVT_LOAD_COMPLETE, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(done, 0);
    }

    talvix::test::NullAppProxy m_proxy;
    std::string m_runtime;
};

TEST_F(SignIn, SignsInRewritesTheProfileAndReachesTheMainPanel) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("alice", "secret");
    ASSERT_NE(dlg, nullptr);
    DAXCframe* frame = MainWindow();
    Click(dlg);
    // The request shows the wait page with the account until the result.
    EXPECT_TRUE(frame->GetWaitPanel()->IsShown());
    EXPECT_EQ(dlg->GetLoginButton()->GetLabel(), "Cancel");
    ASSERT_TRUE(SignedIn(dlg)) << s_server->Log();
    EXPECT_TRUE(boxes.boxes.empty());

    Dax_xml_Configfile* config = DaxJabberJob::GetInstance()->GetConfigFile();
    ASSERT_EQ(config->GetProfileCount(), 1u);
    config->SelectProfile(config->GetFirstProfile());
    EXPECT_EQ(config->GetProfileName(config->GetFirstProfile()), "alice@127.0.0.1");
    EXPECT_EQ(config->Selected_GetUsername(), "alice");
    EXPECT_EQ(config->Selected_GetResource(), "DAXJABBER");
    EXPECT_EQ(config->Selected_GetPriority(), "5");
    // "Remember Password" was clear: nothing of the password is kept.
    EXPECT_TRUE(config->Selected_GetPassword().empty());
    std::ifstream file(config->GetPath().ToStdString());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().find("secret"), std::string::npos);

    // Guard held for other processes while signed in.
    const wxString lock = SignInGuard::LockPath(GuardKey("alice"));
    EXPECT_TRUE(HeldForAnotherProcess(lock));

    // The server has the session: it routes a ping to the client's resource.
    BareXmppClient bob("bob", "localhost", "secret", "probe", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    bob.Send("<iq type='get' to='alice@localhost/DAXJABBER' id='sees1'><ping xmlns='urn:xmpp:ping'/></iq>");
    const std::string reply =
        bob.WaitForIq([](const std::string& iq) { return iq.find("sees1") != std::string::npos; }, kSlowWaitMs);
    EXPECT_NE(reply.find("result"), std::string::npos) << reply;

    // The organisation page loads the organisation and tells the main window.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetFrmMain()->IsShown(); }, kSlowWaitMs));
    EXPECT_FALSE(frame->GetLoginPanel()->IsShown());
    EXPECT_FALSE(frame->GetWaitPanel()->IsShown());
    EXPECT_TRUE(frame->IsStatusTimerRunning());
    EXPECT_TRUE(frame->IsOfflineTimerRunning());
    EXPECT_TRUE(GetTalLoadCompleted());
    // After every sign-in the message types are fetched and kept.
    EXPECT_TRUE(PumpUntil([] { return OstrelManager::GetInstance()->GetMsgTypeLabel("urn:talvix:msgtype:1") == "Notice"; },
                          kSlowWaitMs))
        << s_server->Log();

    // The main window asked for the fax service's configuration after signing in.
    ASSERT_TRUE(PumpUntil([] { return DaxNetFaxManager::GetInstance()->GetNetFaxFtpConfig(); }, kSlowWaitMs))
        << s_server->Log();
    EXPECT_EQ(DaxNetFaxManager::GetInstance()->GetFtpUrl(), "ftp://localhost/fax/");
    EXPECT_TRUE(DaxNetFaxManager::GetInstance()->GetSendRight());

    // Signing out frees the guard.
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetState() == DAXLoginDlg::STATE_IDLE; }, kSlowWaitMs));
    EXPECT_FALSE(HeldForAnotherProcess(lock));
    EXPECT_FALSE(frame->IsStatusTimerRunning());
}

TEST_F(SignIn, RememberedPasswordAndEscapedAccountComeBackInTheFields) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("ann@corp", "pw");
    dlg->GetRememberCheck()->SetValue(true);
    // The profile is written before the connection starts; the sign-in itself fails.
    Click(dlg);
    Dax_xml_Configfile* config = DaxJabberJob::GetInstance()->GetConfigFile();
    config->SelectProfile(config->GetFirstProfile());
    EXPECT_EQ(config->Selected_GetUsername(), "ann\\40corp");
    EXPECT_EQ(config->GetProfileName(config->GetFirstProfile()), "ann\\40corp@127.0.0.1");
    EXPECT_FALSE(config->Selected_GetPassword().empty());
    PumpUntil([&] { return dlg->GetState() == DAXLoginDlg::STATE_IDLE; }, kSlowWaitMs);
    dlg->GetAccountText()->ChangeValue("");
    dlg->GetPasswordText()->ChangeValue("");
    dlg->LoadProfile();
    EXPECT_EQ(dlg->GetAccountText()->GetValue(), "ann@corp");
    EXPECT_EQ(dlg->GetPasswordText()->GetValue(), "pw");
}

TEST_F(SignIn, WrongPasswordShowsTheMessageAndTheLoginPageAgain) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("alice", "wrong");
    Click(dlg);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, kSlowWaitMs));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Connection failed! Please check your account/password and the IP address/port of server\n"
              "The account or the password was refused.");
    EXPECT_EQ(boxes.boxes[0].caption, "Information");
    EXPECT_EQ(dlg->GetState(), DAXLoginDlg::STATE_IDLE);
    EXPECT_EQ(dlg->GetLoginButton()->GetLabel(), "Login");
    EXPECT_TRUE(dlg->GetAccountText()->IsEnabled());
    EXPECT_TRUE(MainWindow()->GetLoginPanel()->IsShown());
    EXPECT_FALSE(MainWindow()->GetWaitPanel()->IsShown());
    EXPECT_FALSE(MainWindow()->IsLoginSuccess());
}

TEST_F(SignIn, SecondClickWhileConnectingCancelsAndTheNextClickSignsIn) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("alice", "secret");
    ASSERT_NE(dlg, nullptr);
    Click(dlg);
    ASSERT_EQ(dlg->GetState(), DAXLoginDlg::STATE_CONNECTING);
    EXPECT_FALSE(dlg->GetAccountText()->IsEnabled());
    Click(dlg);
    EXPECT_EQ(dlg->GetState(), DAXLoginDlg::STATE_IDLE);
    EXPECT_EQ(dlg->GetLoginButton()->GetLabel(), "Login");
    EXPECT_TRUE(dlg->GetAccountText()->IsEnabled());
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetSessionState(), 0) << "the connection was dropped";
    EXPECT_TRUE(boxes.boxes.empty());
    // Nothing of the cancelled request is left to interfere with the next one.
    Click(dlg);
    ASSERT_TRUE(SignedIn(dlg)) << s_server->Log();
}

TEST_F(SignIn, AutorunBoxWritesAndRemovesTheDesktopAutostartEntry) {
    const std::string config = m_home + "/xdg-config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    DAXLoginDlg* dlg = Open("alice", "secret");
    ASSERT_NE(dlg, nullptr);
    wxCheckBox* box = dlg->GetAutorunCheck();
    auto tick = [box](bool on) {
        box->SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, DAXLoginDlg::ID_AUTORUN);
        click.SetInt(on ? 1 : 0);
        click.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(click);
    };
    const wxString entry = wxString::FromUTF8(config + "/autostart/talvix.desktop");

    tick(true);
    ASSERT_TRUE(wxFileExists(entry));
    std::ifstream in(entry.ToStdString());
    std::stringstream text;
    text << in.rdbuf();
    // The running program, by its absolute path, with no shell between.
    EXPECT_NE(text.str().find("Exec=\"" + chatkernel::RunningProgramPath() + "\"\n"), std::string::npos)
        << text.str();
    EXPECT_EQ(chatkernel::RunningProgramPath().front(), '/');
    EXPECT_NE(text.str().find("Type=Application\n"), std::string::npos);
    EXPECT_TRUE(GetConfig_SystemAutoRun());
    EXPECT_TRUE(box->GetValue());

    tick(false);
    EXPECT_FALSE(wxFileExists(entry));
    EXPECT_FALSE(GetConfig_SystemAutoRun());
    tick(false);  // nothing to remove is no failure
    EXPECT_FALSE(box->GetValue());

    // A plain file where the autostart folder belongs: the entry cannot be
    // written, and the box and the setting say so.
    {
        std::ofstream blocker(config + "/autostart-blocker");
    }
    ASSERT_TRUE(wxRmdir(wxString::FromUTF8(config + "/autostart")));
    ASSERT_TRUE(wxRenameFile(wxString::FromUTF8(config + "/autostart-blocker"),
                             wxString::FromUTF8(config + "/autostart")));
    tick(true);
    EXPECT_FALSE(box->GetValue());
    EXPECT_FALSE(GetConfig_SystemAutoRun());
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SignIn, RefusalsShowOneMessageEach) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("   ", "secret");
    Click(dlg);
    ASSERT_EQ(boxes.boxes.size(), 1u);  // not followed by "The server is not found!"
    EXPECT_EQ(boxes.boxes[0].text, "Account and password must be not empty");
    EXPECT_EQ(boxes.boxes[0].caption, "Warning");
    EXPECT_EQ(dlg->GetState(), DAXLoginDlg::STATE_IDLE);

    // No server address: the settings open on their server page.
    boxes.boxes.clear();
    SetConfig_ServerIP("");
    dlg->GetAccountText()->ChangeValue("alice");
    EXPECT_FALSE(dlg->DoLogin(true, false));
    EXPECT_EQ(dlg->GetState(), DAXLoginDlg::STATE_IDLE);
    DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, false);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetShownPanel(), DAXSetFrm::PAGE_SYSTEM);
    settings->Destroy();
    PumpPending();
}

TEST_F(SignIn, SecondProcessOfTheSameAccountAndServerIsRefused) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("carol", "secret");
    // Another client process is signed in with carol on this server.
    const wxString lock = SignInGuard::LockPath(GuardKey("carol"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string path = lock.ToStdString();
    const pid_t other = fork();
    if (other == 0) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        const char c = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    Dax_xml_Configfile* config = DaxJabberJob::GetInstance()->GetConfigFile();
    const size_t profilesBefore = config->GetProfileCount();
    EXPECT_TRUE(dlg->DoLogin(true, false));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const wxString where = wxString::Format("127.0.0.1:%d", s_server->Port());
    EXPECT_EQ(boxes.boxes[0].text,
              "carol is already signed in to " + where + " by another Talvix on this computer. Sign out there first.");
    EXPECT_EQ(boxes.boxes[0].caption, "Already Signed In");
    EXPECT_EQ(dlg->GetState(), DAXLoginDlg::STATE_IDLE);
    EXPECT_EQ(config->GetProfileCount(), profilesBefore);
    // The same account on another server address, or on another port of this
    // one, is not refused by this guard.
    EXPECT_FALSE(SignInGuard::IsHeldElsewhere(
        talvix::shell::SignInGuardKey("carol", "127.0.0.2", wxString::Format("%d", s_server->Port()))));
    EXPECT_FALSE(SignInGuard::IsHeldElsewhere(
        talvix::shell::SignInGuardKey("carol", "127.0.0.1", wxString::Format("%d", s_server->Port() + 1))));
    // Once the other process is gone, the sign-in goes through.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    boxes.boxes.clear();
    EXPECT_TRUE(dlg->DoLogin(true, false));
    EXPECT_TRUE(SignedIn(dlg));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SignIn, ConflictShowsTheTipAndDoesNotReconnect) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("dave", "secret");
    Click(dlg);
    ASSERT_TRUE(SignedIn(dlg));
    // The same account and resource signs in elsewhere: the server ends ours.
    BareXmppClient other("dave", "localhost", "secret", "DAXJABBER", "127.0.0.1", s_server->Port(),
                         s_server->CaFile());
    ASSERT_TRUE(other.SignIn(kSlowWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetState() == DAXLoginDlg::STATE_IDLE; }, kSlowWaitMs));
    qTipFrmBase* tip = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* t = dynamic_cast<qTipFrmBase*>(w)) tip = t;
            return tip != nullptr;
        },
        kSlowWaitMs));
    EXPECT_EQ(tip->GetText(), "You have logined in system in another place, you will be kicked out here now");
    EXPECT_EQ(tip->GetTitle(), "Message");
    EXPECT_FALSE(dlg->IsReconnectRunning());
    EXPECT_FALSE(dlg->IsCountdownRunning());
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetTip(), TrayTip());
    EXPECT_FALSE(MainWindow()->IsLoginSuccess());
    EXPECT_FALSE(HeldForAnotherProcess(SignInGuard::LockPath(GuardKey("dave"))));
    EXPECT_TRUE(boxes.boxes.empty());
    // The tip closes itself after 5000 ms.
    EXPECT_TRUE(PumpUntil(
        [] {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<qTipFrmBase*>(w) && w->IsShown() && !w->IsBeingDeleted()) return false;
            return true;
        },
        kSlowWaitMs));
}

TEST_F(SignIn, ServerDownThenUpSignsInByItselfWithCountdownTips) {
    BoxCatcher boxes;
    // A server of its own that is down at the first attempt.
    ProsodyOptions o;
    o.users = {{"erin", "secret"}};
    ProsodyServer late(o);
    ASSERT_TRUE(late.Start()) << late.Error();
    late.Stop();
    PointAt(late);
    const int port = late.Port();
    DAXLoginDlg* dlg = Open("erin", "secret");
    Click(dlg);
    std::vector<wxString> tips;
    auto watchTips = [&] {
        const wxString tip = DaxTaskBarManager::GetInstance()->GetTip();
        if (tips.empty() || tips.back() != tip) tips.push_back(tip);
    };
    // The tip is looked at before every event the program handles, not only
    // between pumps: on a busy machine the last countdown tick and the
    // reconnect attempt that replaces its tip come in one pump.
    struct EveryEvent : wxEventFilter {
        std::function<void()> look;
        int FilterEvent(wxEvent&) override {
            look();
            return Event_Skip;
        }
    } tipWatch;
    tipWatch.look = watchTips;
    wxEvtHandler::AddFilter(&tipWatch);
    struct RemoveFilter {
        wxEventFilter* filter;
        ~RemoveFilter() { wxEvtHandler::RemoveFilter(filter); }
    } removeFilter{&tipWatch};
    ASSERT_TRUE(PumpUntil([&] { watchTips(); return dlg->IsReconnectRunning(); }, kSlowWaitMs));
    // The countdown runs in the tray tip; the server comes up meanwhile.
    ASSERT_TRUE(late.Start()) << late.Error();
    SetConfig_ServerPort(wxString::Format("%d", late.Port()));
    (void)port;
    ASSERT_TRUE(PumpUntil([&] { watchTips(); return dlg->GetState() == DAXLoginDlg::STATE_SIGNED_IN; }, 60000))
        << late.Log();
    auto seen = [&](const wxString& text) { return std::find(tips.begin(), tips.end(), text) != tips.end(); };
    EXPECT_TRUE(seen(TrayTip() + " will reconnect after  0: 5"));
    EXPECT_TRUE(seen(TrayTip() + " will reconnect after  0: 0"));
    EXPECT_TRUE(seen(TrayTip() + " is reconnectting......"));
    EXPECT_FALSE(dlg->IsReconnectRunning());
    EXPECT_FALSE(dlg->IsCountdownRunning());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SignIn, OfflineSignInUsesTheEarlierSessionsFolderOnly) {
    BoxCatcher boxes;
    DAXLoginDlg* dlg = Open("alice", "secret");
    Click(dlg);
    ASSERT_TRUE(SignedIn(dlg));
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetState() == DAXLoginDlg::STATE_IDLE; }, kSlowWaitMs));
    PresenceManager::GetInstance()->SetNextPresence(2);
    // Account texts that would leave the users' folder, or were never signed in here.
    // "../users/alice" names alice's folder when not escaped.
    for (const char* account : {"../users/alice", "..", "nobody"}) {
        SCOPED_TRACE(account);
        boxes.boxes.clear();
        dlg->GetAccountText()->ChangeValue(account);
        Click(dlg);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Username is error,please check it");
        EXPECT_EQ(boxes.boxes[0].caption, "Message:");
    }
    boxes.boxes.clear();
    dlg->GetAccountText()->ChangeValue("alice");
    Click(dlg);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetMyJid(), "alice@localhost");
    // The organisation page loads the stored tree and the main panel shows.
    EXPECT_TRUE(PumpUntil([&] { return MainWindow()->GetFrmMain()->IsShown(); }, kSlowWaitMs));
    PresenceManager::GetInstance()->SetNextPresence(0);
}

TEST_F(SignIn, AutoLoginAtStart) {
    BoxCatcher boxes;
    // 2 (left by a change of user): no sign-in now, and 1 from then on.
    SetConfig_UserAutoLogin(2);
    DAXLoginDlg* dlg = Open("alice", "secret");
    PumpPending();
    EXPECT_EQ(dlg->GetState(), DAXLoginDlg::STATE_IDLE);
    EXPECT_EQ(GetConfig_UserAutoLogin(), 1);
    // Remember the password through one sign-in, then start again: the
    // remembered profile signs in by itself.
    dlg->GetRememberCheck()->SetValue(true);
    dlg->GetAutoLoginCheck()->SetValue(true);
    Click(dlg);
    ASSERT_TRUE(SignedIn(dlg));
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetState() == DAXLoginDlg::STATE_IDLE; }, kSlowWaitMs));
    delete m_top;
    m_top = nullptr;
    PumpPending();
    StartClient();
    dlg = MainWindow()->GetLoginPanel()->GetLoginDlg();
    EXPECT_EQ(dlg->GetAccountText()->GetValue(), "alice");
    EXPECT_EQ(dlg->GetPasswordText()->GetValue(), "secret");
    EXPECT_TRUE(SignedIn(dlg));
    EXPECT_TRUE(boxes.boxes.empty());
    SetConfig_UserAutoLogin(0);
}

TEST_F(SignIn, StatusMenuChoosesThePresenceAfterSignIn) {
    DAXLoginDlg* dlg = Open("alice", "secret");
    struct Case {
        int id;
        int presence;
    } cases[] = {{1009, 2}, {1008, 1}, {1005, 0}};
    for (const Case& c : cases) {
        wxCommandEvent pick(wxEVT_MENU, c.id);
        dlg->OnStatusMenu(pick);
        EXPECT_EQ(PresenceManager::GetInstance()->GetNextPresence(), c.presence) << c.id;
    }
    // An unknown item changes nothing.
    wxCommandEvent other(wxEVT_MENU, 4242);
    dlg->OnStatusMenu(other);
    EXPECT_EQ(PresenceManager::GetInstance()->GetNextPresence(), 0);
}

TEST_F(SignIn, ErrorCode621AsksToUpdate) {
    for (int answer : {wxID_OK, wxID_CANCEL}) {
        BoxCatcher boxes(answer);
        if (!MainWindow()) Open("alice", "secret");
        JabberEvent error(jabEVT_JABBER_LOGIN_ERROR, 0);
        error.SetInt(LOGIN_ERROR_CLIENT_TOO_OLD);
        DaxJabberEventCenter::GetInstance()->SendEvent(error, 0);
        // The main window asks; the login panel shows nothing of its own for 621.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  "You must update your version to up-to-date before loading! Whether do you update now?");
        EXPECT_EQ(boxes.boxes[0].caption, "Tip");
        EXPECT_FALSE(MainWindow()->IsLoginSuccess());
    }
}

TEST_F(SignIn, MoveRemainPosPullsTheWindowOntoTheDisplay) {
    Open("alice", "secret");
    DAXCframe* frame = MainWindow();
    frame->Show();
    PumpPending();
    const wxRect display = wxDisplay(0u).GetGeometry();
    const wxSize area = wxDisplay(0u).GetClientArea().GetSize();
    const wxSize remembered = frame->GetSize() + wxSize(20, 20);
    struct Case {
        wxPoint pos;
        int x;  // expected, from the window's width
    } cases[] = {{{-40, 30}, 5},
                 {{display.width + 100, 30}, display.width - remembered.x - 5},
                 {{200, 30}, 200},
                 {{-1, 30}, 5}};  // a stored place, not "nothing stored"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos.x);
        DaxZoomConfig::GetInstance()->SaveMainPos(c.pos);
        DaxZoomConfig::GetInstance()->SaveMainSize(remembered, area);
        frame->MoveRemainPos();
        EXPECT_TRUE(PumpUntil([&] { return frame->GetSize() == remembered && frame->GetPosition().x == c.x; }, kSlowWaitMs))
            << frame->GetPosition().x << " " << frame->GetSize().x;
    }
    // Nothing remembered: the place stays, the size is still applied.
    const wxPoint place = frame->GetPosition();
    DaxZoomConfig::GetInstance()->SaveMainPos(wxPoint(DaxZoomConfig::kNoPosition, DaxZoomConfig::kNoPosition));
    DaxZoomConfig::GetInstance()->SaveMainSize(remembered + wxSize(10, 0), area);
    frame->MoveRemainPos();
    EXPECT_TRUE(PumpUntil([&] { return frame->GetSize() == remembered + wxSize(10, 0); }, kSlowWaitMs));
    EXPECT_EQ(frame->GetPosition(), place);

    // A size chosen on a smaller screen is not used on this one.
    DaxZoomConfig::GetInstance()->SaveMainSize(wxSize(remembered.x, 540), wxSize(800, 570));
    frame->MoveRemainPos();
    PumpPending();
    EXPECT_EQ(frame->GetSize(), remembered + wxSize(10, 0));

    // Settings that cannot be read: neither place nor size changes.
    const wxString file = talGetConfigFile();
    ASSERT_TRUE(wxRenameFile(file, file + ".aside"));
    ASSERT_TRUE(wxMkdir(file));
    EXPECT_FALSE(DaxZoomConfig::GetInstance()->IsOk());
    const wxSize size = frame->GetSize();
    frame->MoveRemainPos();
    PumpPending();
    EXPECT_EQ(frame->GetSize(), size);
    EXPECT_EQ(frame->GetPosition(), place);
    ASSERT_TRUE(wxRmdir(file));
    ASSERT_TRUE(wxRenameFile(file + ".aside", file));
    EXPECT_TRUE(DaxZoomConfig::GetInstance()->IsOk());
}

TEST_F(SignIn, IdleAwayAndBackWithTheRealMouse) {
    BoxCatcher boxes;
    SetConfig_Int("status", "AutoAway", 1);
    SetConfig_Int("status", "AutoAwayTime", 1);
    SetConfig_Int("status", "AwayAutoBack", 1);
    DAXLoginDlg* dlg = Open("bob", "secret");
    Click(dlg);
    ASSERT_TRUE(SignedIn(dlg));
    LoadComplete();
    auto presence = [] {
        Presence* p = PresenceManager::GetInstance()->GetMyPresence();
        return p ? static_cast<int>(p->GetType()) : 2;
    };
    ASSERT_TRUE(PumpUntil([&] { return presence() == 0; }, kSlowWaitMs));
    // The last activity a minute and more ago: the next tick makes the user away.
    ASSERT_TRUE(Run("xdotool mousemove 10 10"));
    ASSERT_TRUE(PumpUntil([] { return DAXCframe::lastMoveTime != 0; }, kSlowWaitMs));
    DAXCframe::lastMoveTime = static_cast<long>(time(nullptr)) - 120;
    ASSERT_TRUE(PumpUntil([&] { return presence() == 1; }, kSlowWaitMs));
    EXPECT_TRUE(MainWindow()->IsAutoAway());
    // Typing while away brings the user back as the mouse does.
    wxCommandEvent typed(talEVT_USER_ACTIVITY, 0);
    MainWindow()->GetEventHandler()->ProcessEvent(typed);
    EXPECT_EQ(presence(), 0);
    // Away again, then the mouse moves: back.
    DAXCframe::lastMoveTime = static_cast<long>(time(nullptr)) - 120;
    ASSERT_TRUE(PumpUntil([&] { return presence() == 1; }, kSlowWaitMs));
    ASSERT_TRUE(Run("xdotool mousemove 200 200"));
    EXPECT_TRUE(PumpUntil([&] { return presence() == 0; }, kSlowWaitMs));
    EXPECT_FALSE(MainWindow()->IsAutoAway());
}

TEST_F(SignIn, KeyboardActivityReachesTheMainWindowThroughKeywatch) {
    DAXLoginDlg* dlg = Open("alice", "secret");
    Click(dlg);
    ASSERT_TRUE(SignedIn(dlg));
    LoadComplete();
    // A pending auto-away test is cancelled by typing while available.
    DAXCframe::lastMoveTime = static_cast<long>(time(nullptr));
    DAXCframe::lastMoveTime_Lock = 1;
    ASSERT_TRUE(Run("xdotool key shift"));
    EXPECT_TRUE(PumpUntil([] { return DAXCframe::lastMoveTime == 0 && DAXCframe::lastMoveTime_Lock > 1; }, kSlowWaitMs));
}
