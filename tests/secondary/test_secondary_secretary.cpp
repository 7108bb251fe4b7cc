// The secretary settings window against the test prosody: the server keeps
// each user's candidates and chosen secretary, and a reopened window shows them.
#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxSecretaryFrm.h"
#include "DaxSecretaryTree.h"
#include "DaxUserSimpleInfo.h"
#include "JabberEvent.h"
#include "MySecretaryManager.h"
#include "OrgEventTypes.h"
#include "OrgUtil.h"
#include "PanelEventTypes.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "test_skin.h"
#include "wxXml2.h"
#include "xmpp_signin.h"

using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

namespace {

/// Counts the secretary notices of the IM core.
class SecretaryNotices : public wxEvtHandler {
public:
    // Registering makes the centre deliver the two events to this handler, and the bindings count
    // them. Tests wait for a count to rise, because the server's answers arrive only while events
    // are pumped.
    SecretaryNotices() {
        DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
        centre->Register(this, jabEVT_JABBER_SECRETARY_COME, "test", "jabEVT_JABBER_SECRETARY_COME");
        centre->Register(this, jabEVT_JABBER_SECRETARYSETTING_CHANGE, "test", "jabEVT_JABBER_SECRETARYSETTING_CHANGE");
        Bind(jabEVT_JABBER_SECRETARY_COME, [this](JabberEvent&) { ++come; });
        Bind(jabEVT_JABBER_SECRETARYSETTING_CHANGE, [this](JabberEvent&) { ++changes; });
    }
    // The registration must end before the handler does, or the centre could deliver to a
    // destroyed object.
    ~SecretaryNotices() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int come = 0;
    int changes = 0;
};

/// Answers the user picker at once, picking nobody.
class PickerCanceller : public wxModalDialogHook {
public:
    // A modal hook is consulted for dialogs run modally anywhere in the program while it is
    // registered, so keep the object's scope as small as the step that needs it.
    PickerCanceller() { Register(); }
    ~PickerCanceller() override { Unregister(); }
    int shown = 0;

protected:
    // A result other than wxID_NONE makes ShowModal return that value at once, without showing the
    // dialog, so the test does not block in a modal loop.
    int Enter(wxDialog*) override {
        ++shown;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Hands the manager a settings reply without any server. The assertions leave only this helper
// when they fail, so the calling test still runs on.
void TakeSettings(const char* xml) {
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString(xml));
    ASSERT_TRUE(MySecretaryManager::GetInstance()->TakeReply(doc.GetRoot())) << xml;
}

// Sends the command event straight to the target's handler, with no pointer involved. The target
// may be the panel itself with the id of a skin button, which is how the tests press OK.
void Click(wxWindow* target, wxEventType type, int id) {
    wxCommandEvent click(type, id);
    click.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

class SecretarySettings : public ::testing::Test {
protected:
    // One server serves the whole suite, so what a user stores there outlives the test that stored
    // it. The tests that sign in therefore use different users, alice and bob.
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}};
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
        // The panel's OK and Cancel are skin buttons.
        wxSetWorkingDirectory(TALVIX_TEST_DATA_DIR);
        talvix::test::LoadSkinFrom(TALVIX_TEST_DATA_DIR);
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        // A server that failed to start is caught here again, for each test, before anything
        // relies on it.
        ASSERT_TRUE(s_server && s_server->IsRunning());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        MySecretaryManager::GetInstance()->Clear();
        // Bob and Carol are made known before a window opens. The user nobody@localhost is left
        // out on purpose, so that adding an unknown candidate can be tried.
        SetUserSimpleInfo(DaxUserSimpleInfo("bob@localhost", "Bob", 0, ""));
        SetUserSimpleInfo(DaxUserSimpleInfo("carol@localhost", "Carol", 1, ""));
    }
    void TearDown() override {
        // Destroying a frame is completed later by the event loop, hence the pumping before the
        // singletons behind it are cleared. The people store is closed before the temporary home
        // is removed.
        if (DaxSecretaryFrm* frame = DaxSecretaryFrm::Existing()) frame->Destroy();
        PumpPending();
        MySecretaryManager::GetInstance()->Clear();
        DaxJabberJob::Release();
        DaxPeopleStore::Close();
        m_home.reset();
    }

    // The panel belongs to the frame, so the pointer is worthless once the frame has closed. Tests
    // fetch a new one after each reopening.
    static DaxSecretaryPanel* OpenPanel() {
        DaxSecretaryFrm* frame = DaxSecretaryFrm::GetInstance();
        frame->Show();
        return frame->GetPanel();
    }
    // Waits until the frame is really gone. Otherwise the next OpenPanel could get the old window,
    // with the old settings in it.
    static void CloseFrame() {
        if (DaxSecretaryFrm* frame = DaxSecretaryFrm::Existing()) frame->Close();
        ASSERT_TRUE(PumpUntil([] { return DaxSecretaryFrm::Existing() == nullptr; }));
    }
    /// Secretary changes `user` sent, as the server logged them.
    static size_t ChangesFrom(const std::string& user) {
        // Counts matching log lines rather than matches. The "@" behind the name ends it, so a
        // user whose name merely begins with the given one is not counted.
        std::istringstream log(s_server->Log());
        const std::regex line("talvix-request set jabber:iq:talvix:secretary from " + user + "@");
        size_t n = 0;
        for (std::string text; std::getline(log, text);) n += std::regex_search(text, line) ? 1 : 0;
        return n;
    }

    static std::unique_ptr<ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
};
std::unique_ptr<ProsodyServer> SecretarySettings::s_server;

TEST_F(SecretarySettings, TheStateChoosesTheRadioButtonsAndTheListShowsTheChosenSecretary) {
    struct Case {
        const char* settings;
        bool on;
        bool off;
    };
    // State 2 is on, 3 is off and 0 is neither, in which case both radio buttons stay clear.
    const Case cases[] = {
        {"<query state='2'/>", true, false},
        {"<query state='3'/>", false, true},
        {"<query state='0'/>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TakeSettings(c.settings);
        DaxSecretaryPanel* panel = OpenPanel();
        EXPECT_EQ(panel->GetOn()->GetValue(), c.on);
        EXPECT_EQ(panel->GetOff()->GetValue(), c.off);
        EXPECT_FALSE(panel->IsOkEnabled());
        // Closing in each round makes the next panel start from the settings just taken.
        CloseFrame();
    }

    // A listed secretary equal to the chosen one but for its resource is the chosen secretary.
    TakeSettings("<query state='2' chosen='bob@localhost'><secretary jid='carol@localhost'/>"
                 "<secretary jid='bob@localhost'/></query>");
    MySecretaryManager* manager = MySecretaryManager::GetInstance();
    ASSERT_EQ(manager->GetSecIds().size(), 2u);
    DaxSecretaryPanel* panel = OpenPanel();
    EXPECT_EQ(panel->GetTree()->GetSelSecID(), "bob@localhost");
    EXPECT_EQ(panel->GetTree()->GetSelected(0).size(), 2u);

    // Adding someone listed already adds nothing; an unknown user is not added now.
    panel->AddCandidate("carol@localhost");
    // The capital B makes no difference: Bob@localhost counts as the listed bob@localhost, so the
    // list still holds two.
    panel->AddCandidate("Bob@localhost");
    panel->AddCandidate("nobody@localhost");
    EXPECT_EQ(panel->GetTree()->GetSelected(0).size(), 2u);

    // OK starts disabled: a radio button or the select button enables it.
    ASSERT_NE(panel->GetRenderer().GetSkinButton(DaxSecretaryPanel::ID_OK), nullptr);
    EXPECT_FALSE(panel->IsOkEnabled());
    // Only the event is sent here, and that alone is enough to enable OK.
    Click(panel->GetOff(), wxEVT_RADIOBUTTON, DaxSecretaryPanel::ID_OFF);
    EXPECT_TRUE(panel->IsOkEnabled());
    // The window is closed without OK, and the reopened one must start with OK disabled again.
    CloseFrame();
    panel = OpenPanel();
    EXPECT_FALSE(panel->IsOkEnabled());
    {
        // The hook lives just for this block, so no later dialog is answered by it.
        PickerCanceller picker;
        wxWindow* select = panel->FindWindow(DaxSecretaryPanel::ID_SELECT);
        ASSERT_NE(select, nullptr);
        Click(select, wxEVT_BUTTON, DaxSecretaryPanel::ID_SELECT);
        // Shows that the select button really asked for a user. OK becomes enabled even though the
        // picker was cancelled.
        EXPECT_EQ(picker.shown, 1);
    }
    EXPECT_TRUE(panel->IsOkEnabled());
    CloseFrame();
}

TEST_F(SecretarySettings, TheServerKeepsTheSettingsAndAReopenedWindowShowsThem) {
    // Listening starts before the sign-in, so no notice of this session can be missed.
    SecretaryNotices notices;
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret"));
    MySecretaryManager* manager = MySecretaryManager::GetInstance();
    ASSERT_TRUE(manager->SendGetSecretary());
    // The request returns at once and the answer comes later, so the state may be read only after
    // the notice.
    ASSERT_TRUE(PumpUntil([&] { return notices.come == 1; }));
    EXPECT_EQ(manager->GetState(), MySecretaryManager::kNone);

    // Neither on nor off: OK sends nothing and closes.
    DaxSecretaryPanel* panel = OpenPanel();
    // The event goes to the panel with the id of OK, because OK is a skin button and has no window
    // of its own to click.
    Click(panel, wxEVT_BUTTON, DaxSecretaryPanel::ID_OK);
    ASSERT_TRUE(PumpUntil([] { return DaxSecretaryFrm::Existing() == nullptr; }));

    // On with two candidates, Carol chosen.
    panel = OpenPanel();
    // SetValue changes the button without sending an event. The panel must therefore read the
    // radio buttons when OK is handled.
    panel->GetOn()->SetValue(true);
    panel->AddCandidate("bob@localhost");
    panel->AddCandidate("carol@localhost");
    ASSERT_TRUE(panel->GetTree()->ChooseSecretary("carol@localhost"));
    Click(panel, wxEVT_BUTTON, DaxSecretaryPanel::ID_OK);
    // The change notice marks the point where the server's log and the manager can be checked. On
    // a timeout the log is printed.
    ASSERT_TRUE(PumpUntil([&] { return notices.changes == 1; })) << s_server->Log();
    EXPECT_EQ(ChangesFrom("alice"), 1u);  // the first OK sent nothing
    ASSERT_TRUE(PumpUntil([] { return DaxSecretaryFrm::Existing() == nullptr; }));

    // What the server stored comes back after the settings are forgotten.
    manager->Clear();
    // The manager was emptied just before, so the state, the choice and the candidates checked
    // below can only come from the server.
    ASSERT_TRUE(manager->SendGetSecretary());
    ASSERT_TRUE(PumpUntil([&] { return notices.come == 2; }));
    EXPECT_EQ(manager->GetState(), MySecretaryManager::kOn);
    EXPECT_EQ(manager->GetSelectSecId(), "carol@localhost");
    panel = OpenPanel();
    EXPECT_TRUE(panel->GetOn()->GetValue());
    const wxArrayString listed = panel->GetTree()->GetSelected(0);
    // The vectors are compared element by element, so the order in which the candidates were added
    // must survive the round trip too.
    EXPECT_EQ(std::vector<wxString>(listed.begin(), listed.end()),
              (std::vector<wxString>{"bob@localhost", "carol@localhost"}));
    EXPECT_EQ(panel->GetTree()->GetSelSecID(), "carol@localhost");

    // Off keeps the candidates on the server.
    panel->GetOff()->SetValue(true);
    Click(panel, wxEVT_BUTTON, DaxSecretaryPanel::ID_OK);
    ASSERT_TRUE(PumpUntil([&] { return notices.changes == 2; }));
    // No new request is made here: the manager's own copy must already hold the new state, the two
    // candidates and the choice when the notice arrives.
    EXPECT_EQ(manager->GetState(), MySecretaryManager::kOff);
    EXPECT_EQ(manager->GetSecIds().size(), 2u);
    EXPECT_EQ(manager->GetSelectSecId(), "carol@localhost");
}

TEST_F(SecretarySettings, MalformedSettingsAreRefusedOnBothSides) {
    MySecretaryManager* manager = MySecretaryManager::GetInstance();
    // Valid settings to begin with, so that a refusal can be seen to leave them alone.
    TakeSettings("<query state='2' chosen='bob@localhost'><secretary jid='bob@localhost'/></query>");
    // The cases are a state outside the known ones, a chosen secretary who is not listed, a JID
    // with a resource, a JID with a space and an empty JID.
    for (const char* bad : {"<query state='5'/>", "<query state='2' chosen='carol@localhost'/>",
                            "<query state='2'><secretary jid='bob@localhost/desk'/></query>",
                            "<query state='2'><secretary jid='a b@localhost'/></query>",
                            "<query state='2'><secretary jid=''/></query>"}) {
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(bad));
        EXPECT_FALSE(manager->TakeReply(doc.GetRoot())) << bad;
        // Refusal is all or nothing. The second case, for example, names Carol, yet Bob stays
        // chosen.
        EXPECT_EQ(manager->GetSelectSecId(), "bob@localhost") << bad;
    }

    // The client sends no value the server would refuse.
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "bob", "secret"));
    // The first call fails on the space in the JID, the second because the chosen alice@localhost
    // is not among the candidates.
    EXPECT_FALSE(manager->TurnOnMySecretary(wxArrayString(1, "x y@localhost"), ""));
    EXPECT_FALSE(manager->TurnOnMySecretary(wxArrayString(1, "carol@localhost"), "alice@localhost"));

    // A hand-made change with a bad JID is refused by the server and stores nothing.
    SecretaryNotices notices;
    // The stanza is written by hand to get past the manager's own checks, so that the server's
    // check is what is tried.
    const wxString bad = "<iq type='set' id='bad1' to='localhost'><query xmlns='jabber:iq:talvix:secretary' "
                         "state='2'><secretary jid='carol@localhost/desk'/></query></iq>";
    ASSERT_TRUE(DaxJabberJob::GetInstance()->StringSend(bad));
    // The server answers in order: the next answer comes after the refusal.
    manager->Clear();
    // The manager has just been cleared, so the state read below is the server's view of bob. Had
    // the bad change been stored, it would be on, with Carol listed.
    ASSERT_TRUE(manager->SendGetSecretary());
    ASSERT_TRUE(PumpUntil([&] { return notices.come == 1; }));
    EXPECT_EQ(manager->GetState(), MySecretaryManager::kNone);
    EXPECT_TRUE(manager->GetSecIds().empty());
}
