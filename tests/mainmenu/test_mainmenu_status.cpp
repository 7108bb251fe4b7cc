// The status menus on a client signed in to a private prosody: the login
// panel's choice of an automatic reply, the main window's status submenu,
// the presence a second session of the user sees, and the automatic reply a
// peer gets; the organisation refresh's question as the server sees it.
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "BackUpServerManager.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxMainFrame.h"
#include "DAXCframe.h"
#include "DAXLoginDlg.h"
#include "DAXSetFrm.h"
#include "DaxAppProxy.h"
#include "DaxAutoMessageFrm.h"
#include "DaxFrmLogin.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxMenuProvider.h"
#include "JabberMessageEvent.h"
#include "MessageBean.h"
#include "OrgUtil.h"
#include "PresenceManager.h"
#include "QBitmapButton.h"
#include "ReplyMessageManager.h"
#include "SignInEvents.h"
#include "TopFrameEventTypes.h"
#include "bare_xmpp_client.h"
#include "box_catcher.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "shell_fixture.h"
#include "wxFlatMenu.h"
#include "wxFlatMenuBar.h"

using talvix::test::BareXmppClient;
using talvix::test::BoxCatcher;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

ProsodyServer* s_server = nullptr;

/// Counts the chat lines from one peer that reached the client, after the
/// top frame (registered first) has handled each.
class LinesFrom : public wxEvtHandler {
public:
    explicit LinesFrom(const wxString& peer) : m_peer(peer) {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_MSG, "test", "jabEVT_JABBER_MSG");
        Bind(jabEVT_JABBER_MSG, [this](JabberMessageEvent& e) {
            if (e.GetBean().GetSender().StartsWith(m_peer)) ++count;
            e.Skip();
        });
    }
    ~LinesFrom() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int count = 0;

private:
    wxString m_peer;
};

/// The status choices as the provider fills a menu: id -> label.
std::vector<std::pair<int, wxString>> Choices(wxMenu& menu) {
    std::vector<std::pair<int, wxString>> out;
    for (const wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator()) out.emplace_back(item->GetId(), item->GetItemLabelText());
    return out;
}

class StatusMenus : public talvix::test::ShellFixture {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        o.fixtureJson = R"({"departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
            "users": {"alice@localhost": {"name": "Alice", "depart": "d1", "order": "1"},
                      "bob@localhost": {"name": "Bob", "depart": "d1", "order": "2"}}})";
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
        ASSERT_TRUE(LoadSkinWindowResources());
        m_runtime = m_home + "/run";
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        SetDaxApp(&m_proxy);
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(wxString::Format("%d", s_server->Port()));
        SetConfig_XmppDomain(s_server->Domain());
        SetConfig_CAFile(s_server->CaFile());
        SetConfig_AllowPlainStream(false);
        PresenceManager::GetInstance()->SetNextPresence(0);
        BackUpServerManager::GetInstance()->Clear();
        SetConfig_SetUseBackupServer(false);
        SetAutoReply(false);
    }
    void TearDown() override {
        wxFlatMenu::SetPopupHook(nullptr);
        SetAutoReply(false);
        if (DaxAutoMessageFrm* frame = DaxAutoMessageFrm::Get()) frame->Destroy();
        DaxJabberJob::GetInstance()->JabberSessionDisconnect();
        PumpPending();
        ShellFixture::TearDown();
        SetDaxApp(nullptr);
        unsetenv("XDG_RUNTIME_DIR");
        SetTalLoadCompleted(false);
    }
    DAXLoginDlg* Open() {
        StartClient();
        wxTheApp->SetTopWindow(m_top);
        DAXCframe* frame = MainWindow();
        if (!frame || !frame->GetLoginPanel()) return nullptr;
        DAXLoginDlg* dlg = frame->GetLoginPanel()->GetLoginDlg();
        dlg->GetAccountText()->ChangeValue("alice");
        dlg->GetPasswordText()->ChangeValue("secret");
        return dlg;
    }
    /// The main window's status submenu, rebuilt as an update of its item does.
    wxFlatMenu* StatusSubmenu() {
        wxUpdateUIEvent update(wxXmlResource::GetXRCID("change_status"));
        update.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(update);
        wxMenuItem* item = MainWindow()->GetFlatMenuBar()->FindMenuItem(wxXmlResource::GetXRCID("change_status"));
        return item ? dynamic_cast<wxFlatMenu*>(item->GetSubMenu()) : nullptr;
    }
    /// Picks a status choice the way a click on it does: the command goes to the main window.
    void Pick(int id) {
        wxCommandEvent click(wxEVT_MENU, id);
        click.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(click);
    }

    talvix::test::NullAppProxy m_proxy;
    std::string m_runtime;
};

bool IsAway(const std::string& presence) {
    return presence.find("alice@localhost/DAXJABBER") != std::string::npos &&
           presence.find("<show>away</show>") != std::string::npos;
}
bool IsAvailable(const std::string& presence) {
    return presence.find("alice@localhost/DAXJABBER") != std::string::npos &&
           presence.find("<show>") == std::string::npos && presence.find("type=") == std::string::npos;
}

TEST_F(StatusMenus, LoginChoiceAnswersPeersAndTheSubmenuSetsThePresenceOthersSee) {
    BoxCatcher boxes;
    ReplyMessageManager* replies = ReplyMessageManager::GetInstance();
    const wxArrayString texts = replies->GetTexts();
    ASSERT_GE(texts.size(), 2u);
    DAXLoginDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);

    // The login panel's status button: the provider's choices, without the
    // session's presence; the test picks the second automatic reply.
    std::vector<std::pair<int, wxString>> offered;
    wxFlatMenu::SetPopupHook([&](wxFlatMenu* menu, const wxPoint&, wxWindow*) {
        offered = Choices(*menu);
        menu->SendEvent(ReplyMessageManager::GetApplyId(1));
    });
    wxCommandEvent press(wxEVT_BUTTON, DAXLoginDlg::ID_STATUS_BUTTON);
    dlg->OnStatusButton(press);
    ASSERT_EQ(offered.size(), texts.size() + 3);
    EXPECT_EQ(offered.front().first, DaxMenuProvider::ID_STATUS_ONLINE);
    EXPECT_EQ(offered[1].first, DaxMenuProvider::ID_STATUS_AWAY);
    EXPECT_EQ(offered.back().first, DaxMenuProvider::ID_STATUS_OFFLINE);
    EXPECT_EQ(dlg->GetStatusChoice(), 1);
    EXPECT_EQ(PresenceManager::GetInstance()->GetNextPresence(), 1);
    EXPECT_TRUE(GetAutoReply());
    EXPECT_EQ(replies->GetSelectedText(), texts[1]);

    // Signed in away: a second session of the account sees it.
    BareXmppClient mine("alice", "localhost", "secret", "second", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(mine.SignIn(10000));
    wxCommandEvent click(wxEVT_BUTTON, DAXLoginDlg::ID_LOGIN_BUTTON);
    dlg->OnLoginButton(click);
    ASSERT_TRUE(PumpUntil([&] { return MainWindow()->IsLoginSuccess() && DaxJabberJob::GetInstance()->IsConnected(); },
                          kSlowWaitMs))
        << s_server->Log();
    ASSERT_TRUE(PumpUntil([&] { return !mine.WaitForPresence(IsAway, 0).empty(); }, kSlowWaitMs));

    // Bob's first two lines: the first is answered with the chosen text, the second is not.
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(10000));
    LinesFrom lines("bob@localhost");
    const std::string expected = "<body>" + std::string(texts[1].utf8_str()) + "</body>";
    for (const char* id : {"m1", "m2"})
        bob.Send(std::string("<message to='alice@localhost' type='chat' id='") + id + "'><body>hello</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return lines.count == 2; }, kSlowWaitMs));
    EXPECT_EQ(replies->GetAnsweredCount(), 1u);
    const std::string reply = bob.WaitForMessage([&](const std::string& m) { return m.find(expected) != std::string::npos; },
                                                 kSlowWaitMs);
    EXPECT_NE(reply.find("from='alice@localhost/DAXJABBER'"), std::string::npos) << reply;

    // The main window's status submenu: the same choices, the reply checked.
    wxFlatMenu* submenu = StatusSubmenu();
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(Choices(*submenu).size(), texts.size() + 3);
    wxMenuItem* chosen = submenu->FindItem(ReplyMessageManager::GetApplyId(1));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->IsChecked());
    EXPECT_FALSE(submenu->FindItem(DaxMenuProvider::ID_STATUS_AWAY)->IsChecked());

    // Online from the submenu: the other session sees it, replies stop.
    const int dealt = DaxMenuProvider::GetInstance()->GetDealtCount();
    mine.ClearPresences();
    Pick(DaxMenuProvider::ID_STATUS_ONLINE);
    EXPECT_EQ(DaxMenuProvider::GetInstance()->GetDealtCount(), dealt + 1);
    EXPECT_FALSE(GetAutoReply());
    ASSERT_TRUE(PumpUntil([&] { return !mine.WaitForPresence(IsAvailable, 0).empty(); }, kSlowWaitMs));

    // Away with the first reply: announced to the main window, which brings the
    // automatic-reply window up; a topmost settings frame stops being topmost.
    DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, true);
    settings->SetWindowStyleFlag(settings->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    mine.ClearPresences();
    Pick(ReplyMessageManager::GetApplyId(0));
    EXPECT_TRUE(GetAutoReply());
    ASSERT_TRUE(PumpUntil([&] { return DaxAutoMessageFrm::Get() && DaxAutoMessageFrm::Get()->IsShown(); }, kSlowWaitMs));
    EXPECT_EQ(DaxAutoMessageFrm::Get()->GetShownText(), texts[0]);
    EXPECT_FALSE(settings->GetWindowStyleFlag() & wxSTAY_ON_TOP);
    ASSERT_TRUE(PumpUntil([&] { return !mine.WaitForPresence(IsAway, 0).empty(); }, kSlowWaitMs));
    // A new start answers bob again, with the new text.
    const std::string second = "<body>" + std::string(texts[0].utf8_str()) + "</body>";
    bob.Send("<message to='alice@localhost' type='chat' id='m3'><body>still there?</body></message>");
    EXPECT_TRUE(PumpUntil(
        [&] { return !bob.WaitForMessage([&](const std::string& m) { return m.find(second) != std::string::npos; }, 0).empty(); },
        kSlowWaitMs));

    // Plain away ends the automatic reply and closes its window.
    Pick(DaxMenuProvider::ID_STATUS_AWAY);
    EXPECT_FALSE(GetAutoReply());
    EXPECT_TRUE(PumpUntil([] { return DaxAutoMessageFrm::Get() == nullptr; }, kSlowWaitMs));
    EXPECT_TRUE(boxes.boxes.empty());
}

/// The part of the server's log after the line holding `from` up to the line
/// holding `to` (empty when either is missing).
std::string LogBetween(const std::string& log, const std::string& from, const std::string& to) {
    const size_t start = log.find(from);
    if (start == std::string::npos) return std::string();
    const size_t end = log.find(to, start);
    return end == std::string::npos ? std::string() : log.substr(start, end - start);
}

TEST_F(StatusMenus, DeclinedOrganisationRefreshSendsNothingAndAnAcceptedOneAsksAgain) {
    // The suite shares its server: only this test's part of the log counts.
    const size_t before = s_server->Log().size();
    const auto log = [before] { return s_server->Log().substr(before); };
    DAXLoginDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, DAXLoginDlg::ID_LOGIN_BUTTON);
    dlg->OnLoginButton(click);
    ASSERT_TRUE(PumpUntil([&] { return MainWindow()->IsLoginSuccess() && DaxJabberJob::GetInstance()->IsConnected(); },
                          kSlowWaitMs))
        << s_server->Log();
    const std::string departments = "talvix-request get jabber:iq:talvix:departments from alice@localhost";
    const std::string ownInfo = "talvix-userinfo alice@localhost";
    // The sign-in's own organisation requests are through before the first
    // marker: asked and answered, with nothing more waiting.
    ASSERT_TRUE(PumpUntil([&] {
        const std::string text = log();
        return text.find(departments) != std::string::npos && text.find(ownInfo) != std::string::npos &&
               !OrgUtil::GetInstance()->HasPendingRequests();
    }, kSlowWaitMs)) << log();

    // Requests leave in order on one stream: whatever the declined question
    // sent would reach the server between the two markers.
    const auto marker = [](const char* user) { OrgUtil::GetInstance()->GetUserInfo(wxString(user), false); };
    marker("marker-one@localhost");
    ASSERT_TRUE(PumpUntil([&] { return log().find("talvix-userinfo marker-one@localhost") != std::string::npos; },
                          kSlowWaitMs));
    {
        BoxCatcher no(wxID_NO);
        Pick(wxXmlResource::GetXRCID("operator_org_update"));
        ASSERT_EQ(no.boxes.size(), 1u);
    }
    marker("marker-two@localhost");
    std::string declined;
    ASSERT_TRUE(PumpUntil([&] {
        declined = LogBetween(log(), "talvix-userinfo marker-one@localhost", "talvix-userinfo marker-two@localhost");
        return !declined.empty();
    }, kSlowWaitMs));
    // The refresh asks for the user's own record first; the pages may still
    // ask for departments they show, so those prove nothing here.
    EXPECT_EQ(declined.find(ownInfo), std::string::npos) << declined;

    // Accepted: the own record and the top departments are asked for again.
    {
        BoxCatcher yes(wxID_YES);
        Pick(wxXmlResource::GetXRCID("operator_org_update"));
    }
    marker("marker-three@localhost");
    std::string accepted;
    ASSERT_TRUE(PumpUntil([&] {
        accepted = LogBetween(log(), "talvix-userinfo marker-two@localhost", "talvix-userinfo marker-three@localhost");
        return !accepted.empty();
    }, kSlowWaitMs));
    EXPECT_NE(accepted.find(departments), std::string::npos) << accepted;
    EXPECT_NE(accepted.find(ownInfo), std::string::npos) << accepted;
}

}  // namespace
