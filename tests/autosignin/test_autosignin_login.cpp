// Signing the client in over the session bus, as another program would with
// talvixctl: the modes, the wait, the refusals, and the state and identity
// methods around a sign-in.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/clntdata.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "ATLModuleHandle.h"
#include "AutomationServer.h"
#include "AutomationSignIn.h"
#include "ChatConfig.h"
#include "ProxyConfig.h"
#include "DAXCframe.h"
#include "DAXLoginDlg.h"
#include "DaxFrmLogin.h"
#include "QBitmapButton.h"
#include "ClientEventTypes.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "SingleSignOnFile.h"
#include "autosignin_fixture.h"
#include "silent_server.h"
#include "child_program.h"
#include "event_pump.h"

using talvix::test::ChildProgram;
using talvix::test::CtlAnswer;
using talvix::test::PumpUntil;
using talvix::test::SilentServer;

namespace {

// The line talvixctl prints for a call that succeeds. ShowMainFrame's whole output is compared
// with it plus a newline, so a further printed value would fail that check.
constexpr const char* kOk = "hr=0x00000000";

class AutoSignIn : public talvix::test::AutoSignInFixture {};

}  // namespace

// The steps build on each other: an unknown mode and a wrong password must leave no session
// behind, or the good sign-in after them would answer 1 instead of 0. The last Login runs on
// purpose while alice is still signed in.
TEST_F(AutoSignIn, PlainSignInReachesTheMainPanelAndAnswersOnceSignedIn) {
    // A mode it does not know: 2 and nothing changed.
    const wxString serverBefore = GetConfig_ServerPort();
    EXPECT_EQ(Login("alice", "secret", 2).Result(), 2);
    EXPECT_EQ(GetConfig_ServerPort(), serverBefore);
    EXPECT_FALSE(DaxJabberJob::GetInstance()->IsJabberSessionExisting());
    // Holds only before the first real sign-in of this test, as signing in stores a profile.
    EXPECT_EQ(DaxJabberJob::GetInstance()->GetConfigFile()->GetProfileCount(), 0u);

    // A wrong password gives 2 just as an unknown mode does. The result alone can't tell the two
    // apart, which is why the settings, session and profiles are checked above.
    EXPECT_EQ(Login("alice", "wrong", 0).Result(), 2);
    SignOut();

    const CtlAnswer answer = Login("alice", "secret", 0);
    // hr tells whether the call itself went through, result how the sign-in ended; both must be
    // zero here.
    EXPECT_EQ(answer.Value("hr"), "0x00000000") << answer.output;
    EXPECT_EQ(answer.Result(), 0) << answer.output << Server().Log();
    EXPECT_TRUE(MainPanelShown());
    EXPECT_EQ(Ctl({"IsLoggedIn"}).Value("logged_in"), "1");
    // 1 rather than 2: a session exists already, so bob's password doesn't matter. The two name
    // checks below show that alice's session was left alone.
    EXPECT_EQ(Login("bob", "secret", 0).Result(), 1);
    EXPECT_EQ(Ctl({"GetMyName"}).Value("name"), "alice");
    EXPECT_EQ(Ctl({"GetUserName"}).Value("user_name"), "alice");

    // "Remember Password" was clear: the password is nowhere at rest.
    EXPECT_EQ(AllFilesText().find("secret"), std::string::npos);
}

TEST_F(AutoSignIn, AnAtInTheAccountBecomesAnUnderscoreWhenAPasswordIsGiven) {
    const struct {
        const char* account;
        const char* password;
        long result;
        const char* user;
    } cases[] = {
        {"carol@x", "secret", 0, "carol_x"},
        {"carol_x", "secret", 0, "carol_x"},
        {"carol@x", "wrong", 2, nullptr},
    };
    // Each row needs the sign-out at its end. Without it the first row would leave carol_x signed
    // in, and the second would get 1 instead of 0. The failing row has no user to compare, hence
    // its null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(Login(c.account, c.password, 0).Result(), c.result);
        if (c.user) EXPECT_EQ(Ctl({"GetUserName"}).Value("user_name"), c.user);
        SignOut();
    }
}

TEST_F(AutoSignIn, OtherCallsAreServedWhileASignInWaitsAndASilentServerEndsIt) {
    // The listening socket lets the client connect but nothing is ever sent back, so the sign-in
    // stays in state 1 until its own time limit ends it.
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    SetConfig_ServerPort(wxString::Format("%d", silent.Port()));
    // This limit is what ends alice's sign-in. It must leave enough time for two more programs to
    // start and get their answers, and must run out before the kSlowWaitMs wait on the first
    // program does.
    SetConfig_Int("login", "SignInTimeout", 15);

    // The first call's wait runs this thread's events: the others are
    // started from a timer as soon as the sign-in is under way.
    std::unique_ptr<ChildProgram> second, state;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // State 1 is a sign-in under way. Once second is set the later ticks do nothing, so each
        // program is started a single time.
        if (second || DaxJabberJob::GetInstance()->GetSessionState() != 1) return;
        second = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIXCTL_PROGRAM, "Login", "bob", "-", "0"},
                                                "secret");
        state = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIXCTL_PROGRAM, "IsLoggedIn"});
    });
    poll.Start(20);
    ChildProgram first({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, "secret");
    ASSERT_TRUE(first.Wait(talvix::test::kSlowWaitMs));
    poll.Stop();
    EXPECT_NE(first.Output().find("result=2"), std::string::npos) << first.Output();
    // Both pointers are still null if no tick ever saw state 1; stopping here keeps the lines
    // below from dereferencing them.
    ASSERT_TRUE(second && state);
    ASSERT_TRUE(second->Wait(talvix::test::kSlowWaitMs));
    ASSERT_TRUE(state->Wait(talvix::test::kSlowWaitMs));
    // A sign-in that is still waiting blocks another one with 1, just as a finished one does.
    EXPECT_NE(second->Output().find("result=1"), std::string::npos) << second->Output();
    // Signing in to a server that does not answer is not being signed in.
    EXPECT_NE(state->Output().find("logged_in=0"), std::string::npos) << state->Output();
    EXPECT_FALSE(DaxJabberJob::GetInstance()->IsJabberSessionExisting());
}

// A caller that leaves while its sign-in waits: its object, whose call is
// still on the stack, is kept until that call returns and then goes; other
// callers are served meanwhile.
TEST_F(AutoSignIn, ACallerLeavingDuringItsSignInsWaitKeepsItsObjectUntilTheCallReturns) {
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    SetConfig_ServerPort(wxString::Format("%d", silent.Port()));
    SetConfig_Int("login", "SignInTimeout", 15);
    talvix::automation::AutomationServer* server = ATLModuleHandle::GetInstance()->Server();
    ASSERT_NE(server, nullptr);
    // Taken before the caller starts, so that the later counts are measured against whatever
    // objects the server already holds.
    const size_t before = server->ObjectCount();

    ChildProgram caller({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, "secret");
    std::unique_ptr<ChildProgram> state;
    // The two flags make the timer a small sequence: stop the caller once its sign-in waits, start
    // IsLoggedIn, and when that program has ended, count the objects and set checked.
    bool left = false, checked = false;
    size_t heldAfterLeaving = 0;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (checked || DaxJabberJob::GetInstance()->GetSessionState() != 1) return;
        if (!left) {
            // If the program has not ended in time, left stays false and a later tick tries again.
            left = caller.Stop(talvix::test::kSlowWaitMs);
            // Served after the bus told of the caller's leaving.
            if (left) state = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIXCTL_PROGRAM, "IsLoggedIn"});
            return;
        }
        // A zero wait only asks whether the program has ended; if not, the next tick asks again
        // and events keep running in between.
        if (!state || !state->Wait(0)) return;
        heldAfterLeaving = server->ObjectCount();
        checked = true;
    });
    poll.Start(20);
    // checked is needed in this condition: there is no session before the caller's sign-in begins
    // either, so the second half alone could be true at once.
    ASSERT_TRUE(PumpUntil([&] { return checked && !DaxJabberJob::GetInstance()->IsJabberSessionExisting(); },
                          talvix::test::kSlowWaitMs));
    poll.Stop();
    ASSERT_TRUE(state);
    // Signing in to a server that does not answer is not being signed in.
    EXPECT_NE(state->Output().find("logged_in=0"), std::string::npos) << state->Output();
    EXPECT_EQ(heldAfterLeaving, before + 1) << "the waiting call's object went while the call was on the stack";
    // The object may go a little after the session ends, since the waiting call has to return
    // first; so the count is waited for, not read once.
    EXPECT_TRUE(PumpUntil([&] { return server->ObjectCount() == before; }, talvix::test::kSlowWaitMs))
        << server->ObjectCount();
}

// In mode 1 the account argument carries the cipher and the password argument the name of the key.
TEST_F(AutoSignIn, EncryptedListSignsInAndBadInputConnectsNothing) {
    ASSERT_EQ(Ctl({"genkey", "autokey"}).exitCode, 0);
    const auto encryptWith = [](const std::string& key, const std::string& list) {
        std::string hex = Ctl({"encrypt", key}, list).output;
        while (!hex.empty() && hex.back() == '\n') hex.pop_back();
        // The newline that ends talvixctl's output must go, since the cipher's length is itself
        // checked.
        return hex;
    };
    const auto encrypt = [&](const std::string& list) { return encryptWith("autokey", list); };
    const std::string good = encrypt("2|account|password|alice|secret");
    ASSERT_FALSE(good.empty());

    // Refused before anything connects.
    const std::string folder = m_home + "/keys";
    ASSERT_EQ(Ctl({"genkey", "openkey"}).exitCode, 0);
    // Mode 0644: reading by group and others is what the "key others may read" row is about.
    ASSERT_TRUE(wxFileName(folder + "/openkey").SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_GROUP_READ | wxPOSIX_OTHERS_READ));
    const std::string openCipher = encryptWith("openkey", "2|account|password|alice|secret");
    std::string tampered = good;
    // Puts in 'A', or 'B' where an 'A' stands already, so the text always differs from good while
    // its length stays the same.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    // Most rows spoil one thing at a time. Dropping one character of good makes the length odd;
    // dropping two keeps it even but one byte short; the row of 'Z' keeps the length and breaks
    // only the digits.
    const struct {
        const char* name;
        std::string cipher;
        std::string key;
    } bad[] = {
        {"empty", "", "autokey"},
        {"odd length", good.substr(1), "autokey"},
        {"wrong length", good.substr(2), "autokey"},
        {"not hexadecimal", std::string(good.size(), 'Z'), "autokey"},
        {"tampered", tampered, "autokey"},
        {"unknown key", good, "nokey"},
        {"path as key", good, "../keys/autokey"},
        {"key others may read", openCipher, "openkey"},
        {"no account", encrypt("1|password|secret"), "autokey"},
        {"N = -1", encrypt("-1|account|password|alice|secret"), "autokey"},
        {"N = 0", encrypt("0|account|password|alice|secret"), "autokey"},
        {"N = 10^9", encrypt("1000000000|account|password|alice|secret"), "autokey"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Login(c.cipher, c.key, 1).Result(), 2);
        // A server's refusal also gives 2, so the session state is checked as well.
        EXPECT_EQ(DaxJabberJob::GetInstance()->GetSessionState(), 0);
    }
    // The unchanged cipher and key sign in, which shows that the refusals above came from what
    // each row altered.
    EXPECT_EQ(Login(good, "autokey", 1).Result(), 0);
    EXPECT_TRUE(MainPanelShown());
    EXPECT_EQ(Ctl({"GetUserName"}).Value("user_name"), "alice");
}

// In mode 4 the password argument is used as the single-sign-on key.
TEST_F(AutoSignIn, SingleSignOnKeySignsInAndLeavesNoHandOffFile) {
    EXPECT_EQ(Login("alice", "secret", 4).Result(), 0);
    EXPECT_TRUE(MainPanelShown());
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsSingleSignOn());
    EXPECT_FALSE(wxFileExists(SslConfigPath()));
    // The key is nowhere at rest, and the hand-off was consumed.
    EXPECT_EQ(AllFilesText().find("secret"), std::string::npos);
    // A file written later is not read: the hand-off lives in memory.
    {
        wxFileName::Mkdir(wxFileName(SslConfigPath()).GetPath(), 0700, wxPATH_MKDIR_FULL);
        wxFile file;
        // Readable and writable by the owner alone and holding both a name and a key, this is a
        // hand-off that a starting client would follow. The empty answers below therefore can't be
        // put down to a file it would refuse anyway.
        ASSERT_TRUE(file.Create(SslConfigPath(), true, wxS_IRUSR | wxS_IWUSR));
        file.Write("[ssl]\nusername=mallory\nsessionkey=other\n");
    }
    EXPECT_TRUE(GetSslUserName().empty());
    EXPECT_TRUE(GetSslSessionKey().empty());
}

TEST_F(AutoSignIn, StateAndIdentityMethods) {
    DaxJabberJob::GetInstance()->SetMyJid(wxString());  // as in a process that never signed in
    EXPECT_EQ(Ctl({"GetMyName"}).Value("name"), "NULL");
    // The password and its digest only where the settings allow it.
    EXPECT_EQ(Login("alice", "secret", 0).Result(), 0);
    // 0x80070005 is the standard access-denied code. alice is signed in by now, so it is the
    // setting that refuses, not the lack of a password.
    EXPECT_EQ(Ctl({"GetPassword"}).Value("hr"), "0x80070005");
    EXPECT_EQ(Ctl({"GetPasswordMd5"}).Value("hr"), "0x80070005");
    SetConfig_Int("security", "RevealPassword", 1);
    EXPECT_EQ(Ctl({"GetPassword"}).Value("password"), "secret");
    // The plain MD5 of "secret", in lower-case hexadecimal.
    EXPECT_EQ(Ctl({"GetPasswordMd5"}).Value("digest"), "5eb65d433a752f20d1da4eb86c784c8a");
    SetConfig_Int("security", "RevealPassword", 0);

    DAXCframe* frame = MainWindow();
    EXPECT_EQ(Ctl({"ShowMainFrame", "0"}).output, std::string(kOk) + "\n");
    EXPECT_TRUE(PumpUntil([&] { return !frame->IsShown(); }));
    EXPECT_EQ(Ctl({"ShowMainFrame", "1"}).output, std::string(kOk) + "\n");
    EXPECT_TRUE(PumpUntil([&] { return frame->IsShown(); }));
    // Showing the window with 1 also sets it to stay above others.
    EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));

    // 0x80070057 is the standard invalid-argument code. m_home exists but is a folder, and that
    // doesn't count as a file.
    EXPECT_EQ(Ctl({"CheckFileExists", m_home}).Value("hr"), "0x80070057");
    EXPECT_EQ(Ctl({"CheckFileExists", ""}).Value("hr"), "0x80070057");
    const wxString file = m_home + "/present.txt";
    { wxFile f; ASSERT_TRUE(f.Create(file, true)); }
    EXPECT_EQ(Ctl({"CheckFileExists", file.ToStdString()}).Value("hr"), "0x00000000");

    // Kept to show that a refused pair changes neither half: with "example.org" and "65536" the
    // host is fine, yet it must not be stored when the port fails.
    const wxString ip = GetConfig_ServerIP(), port = GetConfig_ServerPort();
    const struct {
        const char* address;
        const char* port;
    } refused[] = {{"", "5222"}, {"bad host", "5222"}, {"host;rm", "5222"}, {"example.org", "0"},
                   {"example.org", "65536"}, {"example.org", "-1"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.address) + ":" + c.port);
        EXPECT_EQ(Ctl({"SetServer", c.address, c.port}).Value("hr"), "0x80070057");
        EXPECT_EQ(GetConfig_ServerIP(), ip);
        EXPECT_EQ(GetConfig_ServerPort(), port);
    }
    // Comes after the sign-in above, since from here on the settings name a server this test
    // doesn't run.
    EXPECT_EQ(Ctl({"SetServer", "chat.example.org", "5223"}).Value("hr"), "0x00000000");
    EXPECT_EQ(GetConfig_ServerIP(), "chat.example.org");
    EXPECT_EQ(GetConfig_ServerPort(), "5223");

    // The proxy document reaches the core's settings.
    EXPECT_EQ(Ctl({"SetProxy", "<proxy><type>1</type><address addr='127.0.0.1' port='1080'/></proxy>"}).Value("hr"),
              "0x00000000");
    // The numbering differs: type 1 in the document is stored as 2.
    EXPECT_EQ(GetConfig_Proxy(), 2);
    EXPECT_EQ(GetConfig_ProxyServerIP(), "127.0.0.1");
    EXPECT_EQ(GetConfig_ProxyServerPort(), "1080");
}

namespace {

/// The login panel's answer to the automation server's sign-in preparation,
/// by the panel's state: one row after the other on the same panel.
TEST_F(AutoSignIn, AtlLoginEventPreparesThePanelByItsState) {
    DAXLoginDlg* dlg = MainWindow()->GetLoginPanel()->GetLoginDlg();
    ASSERT_NE(dlg, nullptr);
    dlg->GetRememberCheck()->SetValue(false);
    Dax_xml_Configfile* profiles = DaxJabberJob::GetInstance()->GetConfigFile();
    // Selects the first profile afresh on each call, because a sign-in may have rewritten it since
    // the last row.
    const auto profileUser = [&] {
        profiles->SelectProfile(profiles->GetFirstProfile());
        return profiles->GetFirstProfile() ? profiles->Selected_GetUsername() : wxString("(none)");
    };
    // The rows must keep their order, as each starts from the state the one before left. The same
    // event with kind 0 cancels in the second row, where the panel is connecting, but starts a
    // sign-in in the fifth, where it is idle and takes bob from the stored profile.
    const struct {
        const char* what;
        std::function<void()> before;
        int kind;              // the event's integer: 1 carries account and password
        const char* account;
        const char* password;  // the client object's text (null: none)
        int state;
        const char* accountField;
        const char* passwordField;  // null: not checked
        const char* label;          // null: not checked
        // The profile holds the escaped form, with "\40" for the at sign, while the account field
        // shows the plain one.
        const char* storedUser;     // null: not checked
    } rows[] = {
        {"idle, account and password handed over", nullptr, 1, "carol_x", "secret", DAXLoginDlg::STATE_CONNECTING,
         "carol_x", "secret", "Cancel", "carol_x"},
        {"connecting: the running sign-in is cancelled", nullptr, 0, "", nullptr, DAXLoginDlg::STATE_IDLE, "carol_x",
         nullptr, "Login", nullptr},
        {"an at sign is escaped in the profile", nullptr, 1, "bob@elsewhere", "handed-pw-3", DAXLoginDlg::STATE_CONNECTING,
         "bob@elsewhere", "handed-pw-3", "Cancel", "bob\\40elsewhere"},
        {"cancelled again", nullptr, 0, "", nullptr, DAXLoginDlg::STATE_IDLE, "bob@elsewhere", nullptr, "Login",
         nullptr},
        {"nothing handed over: the stored profile's account", nullptr, 0, "ignored", nullptr,
         DAXLoginDlg::STATE_CONNECTING, "bob@elsewhere", nullptr, "Cancel", "bob\\40elsewhere"},
        {"cancelled a third time", nullptr, 0, "", nullptr, DAXLoginDlg::STATE_IDLE, "bob@elsewhere", nullptr, "Login",
         nullptr},
        {"signed in: nothing changes", [this] { ASSERT_EQ(Login("alice", "secret", 0).Result(), 0); ASSERT_TRUE(MainPanelShown()); },
         1, "carol_x", "handed-pw-4", DAXLoginDlg::STATE_SIGNED_IN, "alice", nullptr, nullptr, "alice"},
        // Last: a single-sign-on hand-off changes the panel for good.
        {"a waiting hand-off takes over and nothing else happens",
         [this] {
             // alice is still signed in from the row before, and in that state the panel would
             // leave everything as it is.
             SignOut();
             SetSslUserName("alice");
             SetSslSessionKey("handed-key");
         },
         1, "carol_x", "secret", DAXLoginDlg::STATE_IDLE, "alice", nullptr, "Login", nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.before) r.before();
        dlg = MainWindow()->GetLoginPanel()->GetLoginDlg();  // the panel may be built anew after a sign-out
        auto handed = std::make_unique<wxStringClientData>(r.password ? r.password : "");
        wxCommandEvent prepare(cltEVT_ATL_LOGIN, 0);
        prepare.SetInt(r.kind);
        prepare.SetString(r.account);
        // The event only points to the object and doesn't own it. A null password attaches
        // nothing, which is not the same as handing over an empty text.
        if (r.password) prepare.SetClientObject(handed.get());
        // The event is read back right below, so its handlers must have run by the time this
        // returns.
        DaxJabberJob::GetInstance()->SendEvent(prepare, 0);
        // A cleared pointer means the panel now owns the object, and release keeps it from being
        // deleted twice. If the pointer is still set, handed deletes the object at the end of the
        // round.
        if (r.password && !prepare.GetClientObject()) handed.release();  // the panel took it over
        prepare.SetClientObject(nullptr);

        EXPECT_EQ(dlg->GetState(), r.state);
        EXPECT_EQ(dlg->GetAccountText()->GetValue(), r.accountField);
        if (r.passwordField) EXPECT_EQ(dlg->GetPasswordText()->GetValue(), r.passwordField);
        if (r.label) EXPECT_EQ(dlg->GetLoginButton()->GetLabel(), r.label);
        if (r.storedUser) EXPECT_EQ(profileUser(), r.storedUser);
    }
    // The hand-off was consumed and armed the session's single sign-on.
    EXPECT_TRUE(GetSslUserName().empty());
    EXPECT_TRUE(GetSslSessionKey().empty());
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsSingleSignOn());
    // Nothing of the handed passwords at rest: "Remember Password" is off.
    for (const char* password : {"secret", "handed-pw-3", "handed-pw-4"})
        EXPECT_EQ(AllFilesText().find(password), std::string::npos) << password;
}

}  // namespace
