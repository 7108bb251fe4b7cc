// Alice's client against a private prosody: messages left while she was
// offline, the server's count of them, and the server's session notices.
#include <gtest/gtest.h>

#include <memory>

#include <wx/timer.h>

#include "ChatConfig.h"
#include "DaxChatRoom.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "Dax_xml_Configfile.h"
#include "MessageManager.h"
#include "MyWebManager.h"
#include "OrgUtil.h"
#include "PellamToasterBox.h"
#include "SkinButton.h"
#include "DaxUserSimpleInfo.h"
#include "bare_xmpp_client.h"
#include "wxFriendDialog.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "topframe_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;

namespace {
const char* const kFixture = R"json({
  "departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
  "users": {
    "alice@localhost": {"name": "Alice Archer", "depart": "d1", "order": "1"},
    "bob@localhost": {"name": "Bob Builder", "depart": "d1", "order": "2"}
  }
})json";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

class NoticesServer : public talvix::test::TopFrameFixture {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"pusher", "secret"}};
        o.fixtureJson = kFixture;
        o.pushers = {"pusher@localhost"};
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->IsRunning());
        TopFrameFixture::SetUp();
        OrgUtil::GetInstance()->Reset();
        Start();
    }
    void TearDown() override {
        MessageManager::GetInstance()->DeleteAllPages();
        DaxTaskBarManager::GetInstance()->StopFlashTask();
        DaxJabberJob::Release();
        DaxPeopleStore::Close();
        DaxRecordManager::Release();
        MyWebManager::GetInstance()->Clear();
        TopFrameFixture::TearDown();
    }
    bool SignIn() {
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(wxString::Format("%d", s_server->Port()));
        SetConfig_XmppDomain(s_server->Domain());
        SetConfig_CAFile(s_server->CaFile());
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        Dax_xml_Configfile* profiles = job->GetConfigFile();
        if (!profiles->GetFirstProfile()) profiles->CreateProfile("alice@127.0.0.1");
        profiles->SelectProfile(profiles->GetFirstProfile());
        profiles->Selected_SetResource("DAXJABBER");
        profiles->SaveConfigfile();
        job->RefreshFile();
        job->SetMyPassWord("secret");
        if (!job->JabberSessionConnect()) return false;
        return PumpUntil([&] { return job->IsConnected() && DaxRecordManager::GetInstance()->IsOpen(); }, talvix::test::kSlowWaitMs);
    }
    std::unique_ptr<BareXmppClient> Peer(const std::string& user) {
        auto peer = std::make_unique<BareXmppClient>(user, "localhost", "secret", "desk", "127.0.0.1", s_server->Port(),
                                                     s_server->CaFile());
        return peer->SignIn(talvix::test::kSlowWaitMs) ? std::move(peer) : nullptr;
    }
    wxString Counter(int id) const {
        SkinButton* button = MainWindow()->GetFrmMain()->GetRenderer().GetSkinButton(id);
        return button ? button->GetText() : wxString();
    }
    static size_t LiveOfflineToasters() {
        size_t n = 0;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* t = dynamic_cast<PellamToasterBox*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t))
                n += t->GetFlashTask().kind == TASK_FLASH_OFFLINE;
        return n;
    }

    static std::unique_ptr<ProsodyServer> s_server;
};
std::unique_ptr<ProsodyServer> NoticesServer::s_server;

TEST_F(NoticesServer, MessagesLeftWhileOfflineAreCountedFlashedAndToastedOnce) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    for (int i = 1; i <= 3; ++i)
        bob->Send("<message to='alice@localhost' type='chat'><body>while you were out " + std::to_string(i) +
                  "</body></message>");
    // The server handles bob's stanzas in order: once his note to himself is
    // back, the three wait in alice's offline store.
    bob->Send("<message to='bob@localhost/desk' type='chat'><body>sync</body></message>");
    ASSERT_FALSE(bob->WaitForMessage([](const std::string& m) { return Has(m, "sync"); }, talvix::test::kSlowWaitMs).empty());

    ASSERT_TRUE(SignIn());
    // They flow in as any message, stamped by the server as delayed.
    ASSERT_TRUE(PumpUntil([] { return DaxRecordManager::GetInstance()->CountUnread("bob@localhost") == 3; }, talvix::test::kSlowWaitMs));

    // The offline timer's work, without its twenty seconds.
    wxTimerEvent tick(MainWindow()->GetOfflineTimer());
    MainWindow()->GetEventHandler()->ProcessEvent(tick);
    ASSERT_TRUE(PumpUntil([&] { return Counter(1252) == "[3]"; }, talvix::test::kSlowWaitMs)) << Counter(1252);
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashKind("system"), TASK_FLASH_OFFLINE);
    EXPECT_EQ(LiveOfflineToasters(), 1u);
    // bob's room exists already: the unread search adds no second one.
    EXPECT_NE(MessageManager::GetInstance()->FindSingleRoom("bob@localhost"), nullptr);
}

TEST_F(NoticesServer, NoOfflineMessagesChangeNothing) {
    ASSERT_TRUE(SignIn());
    wxTimerEvent tick(MainWindow()->GetOfflineTimer());
    MainWindow()->GetEventHandler()->ProcessEvent(tick);
    // The answer (0) comes back; wait for the server's log to show the request, then a little pumping.
    ASSERT_TRUE(PumpUntil([&] { return Has(s_server->Log(), "urn:talvix:offline"); }, talvix::test::kSlowWaitMs));
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(Counter(1252), "[0]");
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("system"));
    EXPECT_EQ(LiveOfflineToasters(), 0u);
}

TEST_F(NoticesServer, ServerNoticesReachThePanelAndForgedOnesDoNot) {
    auto pusher = Peer("pusher");
    auto bob = Peer("bob");
    ASSERT_TRUE(pusher && bob);
    ASSERT_TRUE(SignIn());
    bob->Send("<message to='alice@localhost/DAXJABBER'><mailcount xmlns='urn:talvix:mailcount' count='99'/></message>");
    pusher->Send("<iq type='set' id='m1' to='localhost'><push xmlns='urn:talvix:push'><message "
                 "to='alice@localhost/DAXJABBER'><mailcount xmlns='urn:talvix:mailcount' count='4'/></message></push></iq>");
    ASSERT_TRUE(PumpUntil([&] { return Counter(1253) == "[4]"; }, talvix::test::kSlowWaitMs)) << Counter(1253);
    pusher->Send("<iq type='set' id='m2' to='localhost'><push xmlns='urn:talvix:push'><message "
                 "to='alice@localhost/DAXJABBER'><webclient xmlns='urn:talvix:webclient' type='bindgroup' "
                 "heading='Quarterly &quot;numbers&quot;'/></message></push></iq>");
    ASSERT_TRUE(PumpUntil([] { return MyWebManager::GetInstance()->GetType() == "bindgroup"; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(MyWebManager::GetInstance()->GetAfficheHeading(), "Quarterly \"numbers\"");
    EXPECT_EQ(Counter(1253), "[4]");  // bob's forged count was never taken
}

TEST_F(NoticesServer, RepeatedFriendRequestGivesOneWaitingWindowAndAcceptReachesThePeer) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // Fetching his roster makes the server push its changes to bob.
    bob->Send("<iq type='get' id='roster1'><query xmlns='jabber:iq:roster'/></iq>");
    ASSERT_FALSE(bob->WaitForIq([](const std::string& iq) { return Has(iq, "roster1"); }, talvix::test::kSlowWaitMs).empty());
    ASSERT_TRUE(SignIn());
    for (int i = 0; i < 3; ++i) bob->Send("<presence to='alice@localhost' type='subscribe'/>");
    ASSERT_TRUE(PumpUntil([] { return wxFriendDialog::Find("bob@localhost") != nullptr; }, talvix::test::kSlowWaitMs));
    // The server may hand on each repeat: pump until the tray heard them, then count the windows.
    ASSERT_TRUE(PumpUntil([] { return DaxTaskBarManager::GetInstance()->GetFlashKind("bob@localhost") == 11; }, talvix::test::kSlowWaitMs));
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(Windows<wxFriendDialog>().size(), 1u);
    wxFriendDialog* dialog = wxFriendDialog::Find("bob@localhost");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Add Friends");

    dialog->Answer(true);
    EXPECT_EQ(wxFriendDialog::Find("bob@localhost"), nullptr);
    // bob's roster now lets him see alice: the server pushes the change to him.
    const std::string push = bob->WaitForIq(
        [](const std::string& iq) {
            return Has(iq, "alice@localhost") && (Has(iq, "subscription='to'") || Has(iq, "subscription=\"to\"") ||
                                                  Has(iq, "subscription='both'") || Has(iq, "subscription=\"both\""));
        },
        talvix::test::kSlowWaitMs);
    EXPECT_FALSE(push.empty());
}

TEST_F(NoticesServer, AnswersToOwnRequestsShowTheirResponse) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo("bob@localhost").GetNick() == "Bob Builder"; }, talvix::test::kSlowWaitMs));
    // alice asked bob; bob refuses.
    DaxJabberJob::GetInstance()->StringSend("<presence to='bob@localhost' type='subscribe'/>");
    bob->Send("<presence to='alice@localhost' type='unsubscribed'/>");
    const wxString refused = "Bob Builder refuse to be your friend.";
    ASSERT_TRUE(PumpUntil([&] { return wxFileRespDlg::Find("bob@localhost", refused) != nullptr; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashKind("bob@localhost"), 14);
}
