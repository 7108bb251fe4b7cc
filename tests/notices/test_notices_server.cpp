// Alice's client against a private prosody: messages left while she was
// offline, the server's count of them, and the server's session notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "DaxChatRoom.h"
#include "DaxCooperationFrm.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxRecentConnectController.h"
#include "DaxRecordManager.h"
#include "DaxSMSSearchCondition.h"
#include "DaxSmsManager.h"
#include "FileOfferBar.h"
#include "FileOfferList.h"
#include "MessageConfig.h"
#include "MessageVideoTip.h"
#include "MsnCenter.h"
#include "MulticastManager.h"
#include "PbxDirectory.h"
#include "RoomManager.h"
#include "DAXCframe.h"
#include "PersonalSettingManager.h"
#include "PresenceManager.h"
#include "ReplyMessageManager.h"
#include "ViewConfig.h"
#include "FileTransferManager.h"
#include "DaxSelectUser.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "MsgUnreadManager.h"
#include "MyWebManager.h"
#include "PellamToasterBox.h"
#include "QGroupManager.h"
#include "RoomInviteDlg.h"
#include "qTipFrmBase.h"
#include "qTipFrmManager.h"
#include "SkinButton.h"
#include "wxIEHtmlWin.h"
#include "wxIEPanel.h"
#include "DaxUserSimpleInfo.h"
#include "AxWebBrowser.h"
#include "LoopbackServer.h"
#include "bare_xmpp_client.h"
#include "wxFriendDialog.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "bmPhoneControlCenter.h"
#include "topframe_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::LoopbackServer;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;

namespace {
/// The organisation, with the deployment's notice page served from `noticeUrl`.
std::string FixtureJson(const std::string& noticeUrl) {
    return R"json({
  "weblinks": {"systemnotice": ")json" + noticeUrl + R"json("},
  "departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
  "users": {
    "alice@localhost": {"name": "Alice Archer", "depart": "d1", "order": "1"},
    "bob@localhost": {"name": "Bob Builder", "depart": "d1", "order": "2"}
  },
  "iq_replies": {"jabber:iq:talvix:systemconfig": [
    "<query xmlns='jabber:iq:talvix:systemconfig'><company name='Localhost &amp; Co &quot;North&quot;'/></query>"],
    "jabber:iq:talvix:personalsetting": [
    "<query xmlns='jabber:iq:talvix:personalsetting'><reply> Back at 3 </reply><reply/><reply>In a meeting</reply><tips show='false'/><sound on='maybe'/></query>"]}
})json";
}

/// The notice page keeps what "shownewaffiche" was called with.
const char* const kNoticePage =
    "<!doctype html><title>notices</title><script>window.got=null;"
    "function shownewaffiche(){window.got=Array.prototype.slice.call(arguments);}</script>";

using talvix::test::Has;
}  // namespace

class NoticesServer : public talvix::test::TopFrameFixture {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}, {"pusher", "secret"}};
        s_pages = std::make_unique<LoopbackServer>();
        s_pages->Add("/notice.html", kNoticePage);
        s_pages->Add("/cooperation.html", "<!doctype html><title>cooperation</title>together");
        o.fixtureJson = FixtureJson(s_pages->Url("/notice.html"));
        o.pushers = {"pusher@localhost"};
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_pages.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->IsRunning());
        TopFrameFixture::SetUp();
        talvix::test::ForgetOrganisation();
        Start();
    }
    void TearDown() override {
        // Request windows have no parent: each test starts without them.
        for (wxWindow* w : Windows<wxDialog>())
            if (dynamic_cast<wxFriendDialog*>(w) || dynamic_cast<wxFileRespDlg*>(w) ||
                dynamic_cast<wxGroupInviteDialog*>(w) || dynamic_cast<wxGroupDialog*>(w))
                w->Destroy();
        talvix::test::EndSignedInSession();
        MyWebManager::GetInstance()->Clear();
        TopFrameFixture::TearDown();
        MsgUnreadManager::Release();  // its counts belong to this test's user
    }
    static bool SignIn() { return talvix::test::SignInWithRecords(*s_server); }
    std::unique_ptr<BareXmppClient> Peer(const std::string& user) {
        auto peer = std::make_unique<BareXmppClient>(user, "localhost", "secret", "desk", "127.0.0.1", s_server->Port(),
                                                     s_server->CaFile());
        return peer->SignIn(talvix::test::kSlowWaitMs) ? std::move(peer) : nullptr;
    }
    wxString Counter(int id) const {
        SkinButton* button = MainWindow()->GetFrmMain()->GetRenderer().GetSkinButton(id);
        return button ? button->GetText() : wxString();
    }
    /// Pushes a group-service notice to alice through the pusher account.
    static void PushGroup(BareXmppClient& pusher, const std::string& attributes) {
        static int n = 0;
        pusher.Send("<iq type='set' id='g" + std::to_string(++n) +
                    "' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
                    "<group xmlns='urn:talvix:group' " + attributes + "/></message></push></iq>");
    }
    static size_t LiveOfflineToasters() {
        size_t n = 0;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* t = dynamic_cast<PellamToasterBox*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t))
                n += t->GetFlashTask().kind == TASK_FLASH_OFFLINE;
        return n;
    }

    static std::unique_ptr<ProsodyServer> s_server;
    static std::unique_ptr<LoopbackServer> s_pages;
};
std::unique_ptr<ProsodyServer> NoticesServer::s_server;
std::unique_ptr<LoopbackServer> NoticesServer::s_pages;

TEST_F(NoticesServer, MessagesLeftWhileOfflineAreCountedFlashedAndAnnouncedOnce) {
    // What would go to the desktop's notification server.
    std::vector<wxString> notices;
    DaxTaskBarManager::GetInstance()->SetNotifier(
        [&](const wxString& summary, const wxString& body, const wxString&, int) {
            notices.push_back(summary + "|" + body);
        });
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
    // Announced once, as they arrived: bob's conversation flashes and one
    // notice tells of them; the server's count of them is no second notice.
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing("bob@localhost"));
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("system"));
    EXPECT_EQ(LiveOfflineToasters(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }, talvix::test::kSlowWaitMs));
    talvix::test::PumpPending();
    wxString all;
    for (const wxString& n : notices) all += n + "\n";
    EXPECT_EQ(notices.size(), 1u) << all;
    EXPECT_EQ(all.Find("ffline message"), wxNOT_FOUND) << all;
    DaxTaskBarManager::GetInstance()->SetNotifier({});
    // bob's room exists already: the unread search adds no second one.
    EXPECT_NE(MessageManager::GetInstance()->FindSingleRoom("bob@localhost"), nullptr);
}

TEST_F(NoticesServer, UnreadAndOfflineCountersGoUpWithWaitingLinesAndDownWhenRead) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    for (int i = 1; i <= 2; ++i)
        bob->Send("<message to='alice@localhost' type='chat'><body>kept for you " + std::to_string(i) +
                  "</body></message>");
    bob->Send("<message to='bob@localhost/desk' type='chat'><body>sync</body></message>");
    ASSERT_FALSE(bob->WaitForMessage([](const std::string& m) { return Has(m, "sync"); }, talvix::test::kSlowWaitMs).empty());

    ASSERT_TRUE(SignIn());
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return records->CountUnread("bob@localhost") == 2; }, talvix::test::kSlowWaitMs));
    wxTimerEvent tick(MainWindow()->GetOfflineTimer());
    MainWindow()->GetEventHandler()->ProcessEvent(tick);
    ASSERT_TRUE(PumpUntil([&] { return Counter(1251) == "[2]" && Counter(1252) == "[2]"; }, talvix::test::kSlowWaitMs))
        << Counter(1251) << " " << Counter(1252);

    // A line while the window stays hidden: one more unread, no more offline.
    bob->Send("<message to='alice@localhost/DAXJABBER' type='chat'><body>and now</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return Counter(1251) == "[3]"; }, talvix::test::kSlowWaitMs)) << Counter(1251);
    EXPECT_EQ(Counter(1252), "[2]");

    // alice reads the conversation: both counters go down, the lines are read.
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    MessageManager::GetInstance()->ShowRoom(room);
    ASSERT_TRUE(PumpUntil([&] { return Counter(1251) == "[0]" && Counter(1252) == "[0]"; }, talvix::test::kSlowWaitMs))
        << Counter(1251) << " " << Counter(1252);
    EXPECT_EQ(records->CountUnread("bob@localhost"), 0);

    // A line from someone else, whose window is not open, counts again.
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    carol->Send("<message to='alice@localhost/DAXJABBER' type='chat'><body>hello from carol</body></message>");
    EXPECT_TRUE(PumpUntil([&] { return Counter(1251) == "[1]"; }, talvix::test::kSlowWaitMs)) << Counter(1251);
    EXPECT_EQ(Counter(1252), "[0]");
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

// The server may push a notice at sign-in, before its answer with the
// deployment's links: the notice page opens once the links are in.
TEST_F(NoticesServer, ANoticeBeforeTheLinksOpensItsPageWhenTheyCome) {
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    ASSERT_TRUE(SignIn());
    ASSERT_NE(MainWindow()->GetFrmMain()->GetNoticePanel(), nullptr);
    MyWebManager::GetInstance()->SetLinks({});  // as before the server's answer
    MyWebManager::GetInstance()->SetWebClient(WebClientNotice());
    const int hitsBefore = s_pages->Hits("/notice.html");
    pusher->Send("<iq type='set' id='early' to='localhost'><push xmlns='urn:talvix:push'><message "
                 "to='alice@localhost/DAXJABBER'><webclient xmlns='urn:talvix:webclient' type='notice'/>"
                 "</message></push></iq>");
    ASSERT_TRUE(PumpUntil([] { return MyWebManager::GetInstance()->GetWebClient().type == "notice"; },
                          talvix::test::kSlowWaitMs));
    MyWebManager::GetInstance()->RequestLinks();
    EXPECT_TRUE(PumpUntil([&] { return s_pages->Hits("/notice.html") > hitsBefore; }, talvix::test::kSlowWaitMs));
}

TEST_F(NoticesServer, SystemNoticeReachesTheNoticePageWithItsArgumentsWhole) {
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    const int hitsBefore = s_pages->Hits("/notice.html");
    ASSERT_TRUE(SignIn());
    wxIEPanel* panel = MainWindow()->GetFrmMain()->GetNoticePanel();
    ASSERT_NE(panel, nullptr);
    // Any notice but "system" and "bindgroup" loads the deployment's notice page.
    pusher->Send("<iq type='set' id='n1' to='localhost'><push xmlns='urn:talvix:push'><message "
                 "to='alice@localhost/DAXJABBER'><webclient xmlns='urn:talvix:webclient' type='notice'/>"
                 "</message></push></iq>");
    ASSERT_TRUE(PumpUntil([&] { return s_pages->Hits("/notice.html") > hitsBefore; }, talvix::test::kSlowWaitMs));
    auto* page = panel->GetIEWindow() ? dynamic_cast<AxWebBrowser*>(panel->GetIEWindow()->GetBrowser()) : nullptr;
    ASSERT_NE(page, nullptr);
    auto eval = [&](const wxString& code) {
        AxVariant r;
        return page->RunScript(code, &r) && r.vt == VT_BSTR ? r.bstrVal.text : wxString();
    };
    ASSERT_TRUE(PumpUntil([&] { return eval("typeof shownewaffiche") == "function"; }, talvix::test::kSlowWaitMs));

    // A heading that would break out of a naively quoted script call.
    pusher->Send("<iq type='set' id='n2' to='localhost'><push xmlns='urn:talvix:push'><message "
                 "to='alice@localhost/DAXJABBER'><webclient xmlns='urn:talvix:webclient' type='system' "
                 "uri='http://intranet.example.org/a?b=1&amp;c=2' affichetype='7' "
                 "heading='it&apos;s &quot;new&quot; \\ &lt;/script&gt; &#x2028;end' issued='2026-12-15 01:00' "
                 "action='open'/></message></push></iq>");
    ASSERT_TRUE(PumpUntil([&] { return eval("window.got ? JSON.stringify(window.got) : ''") != ""; },
                          talvix::test::kSlowWaitMs));
    const wxString expected[] = {"http://intranet.example.org/a?b=1&c=2", "7",
                                 wxString::FromUTF8("it's \"new\" \\ </script> \u2028end"), "2026-12-15 01:00",
                                 "open"};
    EXPECT_EQ(eval("String(window.got.length)"), "5");
    for (int k = 0; k < 5; ++k) EXPECT_EQ(eval(wxString::Format("window.got[%d]", k)), expected[k]) << k;
    EXPECT_EQ(eval("document.title"), "notices");  // the call ran in the page, not over it
}

TEST_F(NoticesServer, PageLinksOpenInTheCooperationWindowsPageBesideTheMainWindow) {
    ASSERT_TRUE(SignIn());
    DAXCframe* main = MainWindow();
    main->ShowWebPhone(true);  // the first call only makes and places the window
    DaxCooperationFrm* cooperation = DaxCooperationFrm::GetInstance();
    EXPECT_FALSE(cooperation->IsShown());

    const std::string address = s_pages->Url("/cooperation.html");
    const int hitsBefore = s_pages->Hits("/cooperation.html");
    wxCommandEvent link(wxEVT_COMMAND_HTML_URL, 0);
    link.SetString(wxString::FromUTF8(address));
    main->GetFrmMain()->GetEventHandler()->ProcessEvent(link);
    EXPECT_TRUE(cooperation->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return s_pages->Hits("/cooperation.html") > hitsBefore; }, talvix::test::kSlowWaitMs));
    auto* page = dynamic_cast<AxWebBrowser*>(cooperation->GetPage()->GetIEWindow()->GetBrowser());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpUntil(
        [&] {
            AxVariant r;
            return page->RunScript("document.title", &r) && r.vt == VT_BSTR && r.bstrVal.text == "cooperation";
        },
        talvix::test::kSlowWaitMs));

    // Shown now, the next call docks it beside the main window.
    main->ShowWebPhone(true);
    const wxRect mainRect = main->GetScreenRect();
    const wxRect placed = cooperation->GetScreenRect();
    EXPECT_TRUE(placed.GetLeft() >= mainRect.GetRight() || placed.GetRight() <= mainRect.GetLeft())
        << placed.x << "," << placed.width << " beside " << mainRect.x << "," << mainRect.width;

    // A refused link leaves the page where it is.
    wxCommandEvent script(wxEVT_COMMAND_HTML_URL, 0);
    script.SetString("javascript:document.title='taken'");
    main->GetFrmMain()->GetEventHandler()->ProcessEvent(script);
    EXPECT_EQ(cooperation->GetOpenedLinks().back(), wxString::FromUTF8(address));
    cooperation->Destroy();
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
    // alice asked bob (as the client asks: its own requests are the ones answered); bob refuses.
    wxArrayString asked;
    asked.Add("bob@localhost");
    ASSERT_EQ(PresenceManager::GetInstance()->SubcribePresence(asked, "", false), 1);
    bob->Send("<presence to='alice@localhost' type='unsubscribed'/>");
    const wxString refused = "Bob Builder refuse to be your friend.";
    ASSERT_TRUE(PumpUntil([&] { return wxFileRespDlg::Find("bob@localhost", refused) != nullptr; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashKind("bob@localhost"), 14);
}

TEST_F(NoticesServer, SignInStartsTheSoftPhoneFromTheOwnRecordAndForgetsTheOfflineSignIn) {
    SetConfig_("offlinelogin", "account", "alice@127.0.0.1");
    SetConfig_("offlinelogin", "time", "2026-12-14 08:00:00");
    SetConfig_("status", "AutoAwayTime", "7");
    // With its start switch on the phone takes the own record's VoIP number as its account when started.
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    SetUserSimpleInfo(DaxUserSimpleInfo("alice@localhost", "Alice Archer", 0, "", "7001"));
    phone->SetStartSwitch(true);
    phone->SetNumber("");
    ASSERT_TRUE(SignIn());
    EXPECT_TRUE(PumpUntil([&] { return phone->GetNumber() == "7001"; }, 10000));
    phone->SetStartSwitch(false);
    phone->SetNumber("");
    EXPECT_TRUE(PumpUntil([] { return GetConfig_("offlinelogin", "account").empty(); }, 5000));
    EXPECT_TRUE(GetConfig_("offlinelogin", "time").empty());
    EXPECT_EQ(GetConfig_("status", "AutoAwayTime"), "7");
    std::ifstream file(talGetConfigFile().utf8_string());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(Has(text, "[offlinelogin]"));
}

TEST_F(NoticesServer, GroupInvitationWaitsOnceAndJoiningReachesTheInviter) {
    auto pusher = Peer("pusher");
    auto bob = Peer("bob");
    ASSERT_TRUE(pusher && bob);
    ASSERT_TRUE(SignIn());
    // bob cannot pose as the group service.
    bob->Send("<message to='alice@localhost/DAXJABBER'><group xmlns='urn:talvix:group' action='invite' id='forged' "
              "user='bob@localhost'/></message>");
    for (int i = 0; i < 2; ++i) PushGroup(*pusher, "action='invite' id='g-7' user='bob@localhost' name='Bob'");
    ASSERT_TRUE(PumpUntil([] { return wxGroupInviteDialog::Find("bob@localhost", "g-7") != nullptr; }, 10000));
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashKind("bob@localhost"), TASK_FLASH_GROUP_INVITE);
    // The second push was sent after the first: wait until the server answered it too.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(Windows<wxGroupInviteDialog>().size(), 1u);
    EXPECT_EQ(wxGroupInviteDialog::Find("bob@localhost", "forged"), nullptr);
    wxGroupInviteDialog* dialog = wxGroupInviteDialog::Find("bob@localhost", "g-7");
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Add Group");
    EXPECT_EQ(dialog->GetSize(), wxSize(337, 170));

    // A click on the flashing tray entry shows the waiting window.
    DaxTaskBarManager::GetInstance()->OpenSession("bob@localhost", TASK_FLASH_GROUP_INVITE);
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShown(); }, 5000));
    dialog->Answer(true);
    const std::string told = bob->WaitForMessage(
        [](const std::string& m) { return Has(m, "urn:talvix:group") && Has(m, "agree") && Has(m, "g-7"); }, 10000);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(Has(told, "alice@localhost"));
}

TEST_F(NoticesServer, GroupJoinQueryShowsItsTextOnceAndAnswersByCode) {
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo("bob@localhost").GetNick() == "Bob Builder"; }, 10000));
    PushGroup(*pusher, "action='query' id='g-9' creator='bob@localhost' text='Join &quot;Sales&quot;?'");
    ASSERT_TRUE(PumpUntil([] { return wxGroupDialog::Find("g-9") != nullptr; }, 10000));
    EXPECT_EQ(wxGroupDialog::Find("g-9")->GetGroupContent(), "Join \"Sales\"?");
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashKind("g-9"), 12);
    DaxTaskBarManager::GetInstance()->OpenSession("g-9", 12);
    ASSERT_TRUE(PumpUntil([] { return wxGroupDialog::Find("g-9")->IsShown(); }, 5000));
    // The window shown from the tray still waits: a repeated query makes no second one.
    PushGroup(*pusher, "action='query' id='g-9' creator='bob@localhost' text='again'");
    // Answers: code 6 (a join request) has no message; code 3 names bob; a
    // notice without a user is dropped.
    PushGroup(*pusher, "action='request' id='g-9' user='bob@localhost'");
    PushGroup(*pusher, "action='agree' id='g-9' user=''");
    PushGroup(*pusher, "action='agree' id='g-9' user='bob@localhost'");
    const wxString agreed = "Bob Builder accept you to join group:";
    ASSERT_TRUE(PumpUntil([&] { return wxFileRespDlg::Find("bob@localhost", agreed) != nullptr; }, 10000));
    EXPECT_NE(wxFileRespDlg::Find("bob@localhost", ""), nullptr);
    EXPECT_EQ(Windows<wxGroupDialog>().size(), 1u);
    EXPECT_EQ(wxGroupDialog::Find("g-9")->GetGroupContent(), "Join \"Sales\"?");
}

TEST_F(NoticesServer, AddToMyContactsAddsNewUsersOnlyAndCancelAddsNobody) {
    // alice's other session keeps her roster: bob is a contact already (group "Friends").
    auto desk = Peer("alice");
    ASSERT_TRUE(desk);
    desk->Send("<iq type='set' id='r1'><query xmlns='jabber:iq:roster'><item jid='bob@localhost'><group>Friends</group>"
               "</item></query></iq>");
    ASSERT_FALSE(desk->WaitForIq([](const std::string& iq) { return Has(iq, "r1"); }, 10000).empty());
    desk->Send("<iq type='get' id='roster1'><query xmlns='jabber:iq:roster'/></iq>");
    ASSERT_FALSE(desk->WaitForIq([](const std::string& iq) { return Has(iq, "roster1"); }, 10000).empty());
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([] { return QGroupManager::GetInstance()->GetGroup(GetMyContactGroupId()) != nullptr; },
                          10000));
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    ASSERT_TRUE(DaxPeopleStore::ForFolder(job->GetUserLocal())
                    ->Save(job->GetServername().Lower(), {{"d1", "Head office", "", "1"}},
                           {{"bob@localhost", "Bob Builder", "", "d1", "", "", "2"},
                            {"carol@localhost", "Carol", "", "d1", "", "", "3"}}));
    auto command = [&] {
        wxCommandEvent menu(wxEVT_MENU, wxXmlResource::GetXRCID("buddy_addmycontact"));
        MainWindow()->GetEventHandler()->ProcessEvent(menu);
    };
    int picked = 0;
    auto pick = [&](int answer) {
        return [&picked, answer](wxDialog* d) {
            auto* picker = dynamic_cast<DaxSelectUser*>(d);
            if (picker && picker->SelectUser("bob@localhost") && picker->SelectUser("carol@localhost")) ++picked;
            return answer;
        };
    };
    {
        talvix::test::ModalAnswer cancel(pick(wxID_CANCEL));
        command();
    }
    EXPECT_FALSE(QGroupManager::GetInstance()->GetGroup(GetMyContactGroupId())->HasUser("carol@localhost"));
    {
        talvix::test::ModalAnswer ok(pick(wxID_OK));
        command();
    }
    ASSERT_EQ(picked, 2);
    // The roster sets follow the subscriptions in the order sent: once carol
    // is in "My Contacts", every change alice made has been pushed.
    const std::string carol = desk->WaitForIq(
        [](const std::string& iq) { return Has(iq, "carol@localhost") && Has(iq, "My Contacts"); }, 10000);
    ASSERT_FALSE(carol.empty());
    EXPECT_FALSE(desk->WaitForIq([](const std::string& iq) { return Has(iq, "bob@localhost") && Has(iq, "ask="); },
                                 5000)
                     .empty());  // bob was still asked for his presence
    EXPECT_TRUE(desk->WaitForIq([](const std::string& iq) { return Has(iq, "bob@localhost") && Has(iq, "My Contacts"); },
                                0)
                    .empty());
    EXPECT_TRUE(QGroupManager::GetInstance()->GetGroup(GetMyContactGroupId())->HasUser("carol@localhost"));
}

namespace {
const char* const kRoom = "mucroom_team@conference.localhost";

/// Waits until the room service lists `room` (someone entered it first).
bool WaitForRoom(BareXmppClient& asker, const std::string& room) {
    for (int i = 0; i < 50; ++i) {
        const std::string id = "info" + std::to_string(i);
        asker.Send("<iq type='get' id='" + id + "' to='" + room +
                   "'><query xmlns='http://jabber.org/protocol/disco#info'/></iq>");
        const std::string reply = asker.WaitForIq([&](const std::string& iq) { return Has(iq, "'" + id + "'") || Has(iq, "\"" + id + "\""); },
                                                  talvix::test::kSlowWaitMs);
        if (!reply.empty() && !Has(reply, "type='error'") && !Has(reply, "type=\"error\"")) return true;
        PumpUntil([] { return false; }, 100);
    }
    return false;
}

void Enter(BareXmppClient& who, const std::string& nick) {
    who.Send("<presence to='" + std::string(kRoom) + "/" + nick + "'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
}
}  // namespace

TEST_F(NoticesServer, RoomServiceKickLeaveAndDestroyFollowTheServerAndForgeriesDoNot) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    ASSERT_TRUE(SignIn());
    // alice opens the room (and owns it), then bob and carol come in.
    MessageManager* manager = MessageManager::GetInstance();
    DaxChatRoom* room = manager->CreateMultiUserChatRoom("mucroom_team");
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->GetRoomId(), kRoom);
    ASSERT_TRUE(manager->JoinRoom(room->GetRoomId(), true));
    ASSERT_TRUE(WaitForRoom(*bob, kRoom));
    Enter(*bob, "bob");
    Enter(*carol, "carol");
    ASSERT_FALSE(carol->WaitForPresence([](const std::string& p) { return Has(p, "/bob"); }, talvix::test::kSlowWaitMs).empty());
    DaxRecentConnectController* recent = DaxRecentConnectController::Get();
    recent->Release();
    recent->AddRecent(kRoom);
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    for (const char* sender : {"bob", "carol"}) {
        MessageRecord line;
        line.peer = kRoom;
        line.sender = sender;
        // As the room gave the writer's address to alice, its owner.
        line.senderJid = std::string(sender) + "@localhost";
        line.body = std::string("from ") + sender;
        line.kind = RECORD_GROUPCHAT;
        records->AddRecord(line);
    }
    const auto senders = [&] {
        wxString text;
        for (const MessageRecord& r : records->LoadRecords(kRoom, 10)) text += r.sender + " ";
        return text;
    };

    // bob forges the service's kick of himself; a chat line after it shows it was heard.
    bob->Send("<presence type='unavailable' to='alice@localhost/DAXJABBER'><x xmlns='http://jabber.org/protocol/muc#user'>"
              "<item role='none' jid='bob@localhost'/><status code='307'/></x></presence>");
    bob->Send("<message type='chat' to='alice@localhost/DAXJABBER'><body>after the forgery</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return !records->LoadRecords("bob@localhost", 10).empty(); }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(senders(), "bob carol ");

    // alice, the room's owner, removes carol: the service announces the kick.
    DaxJabberJob::GetInstance()->StringSend(wxString("<iq type='set' id='kick1' to='") + kRoom +
                                            "'><query xmlns='http://jabber.org/protocol/muc#admin'>"
                                            "<item nick='carol' role='none'/></query></iq>");
    ASSERT_TRUE(PumpUntil([&] { return senders() == "bob "; }, talvix::test::kSlowWaitMs)) << senders();

    // bob leaves: a departure of someone else keeps the room in alice's recent list.
    bob->Send(std::string("<presence type='unavailable' to='") + kRoom + "/bob'/>");
    ASSERT_FALSE(bob->WaitForPresence([](const std::string& p) { return Has(p, "unavailable") && Has(p, "/bob"); },
                                      talvix::test::kSlowWaitMs).empty());
    EXPECT_NE(recent->GetRecent().Index(kRoom), wxNOT_FOUND);
    EXPECT_EQ(senders(), "bob ");

    // alice destroys the room: the dismissal takes it off the recent list.
    DaxJabberJob::GetInstance()->StringSend(wxString("<iq type='set' id='destroy1' to='") + kRoom +
                                            "'><query xmlns='http://jabber.org/protocol/muc#owner'><destroy/></query></iq>");
    EXPECT_TRUE(PumpUntil([&] { return recent->GetRecent().Index(kRoom) == wxNOT_FOUND; }, talvix::test::kSlowWaitMs));
    recent->Release();
}

TEST_F(NoticesServer, SentShortMessageIsMarkedByTheResultOfItsCookieFromTheServerOnly) {
    auto pusher = Peer("pusher");
    auto bob = Peer("bob");
    ASSERT_TRUE(pusher && bob);
    EXPECT_TRUE(DaxSmsManager::SendShortMessage("+1 555 0100", "not signed in").empty());
    ASSERT_TRUE(SignIn());
    EXPECT_TRUE(DaxSmsManager::SendShortMessage("  ", "no receiver").empty());
    const wxString cookie = DaxSmsManager::SendShortMessage("+1 555 0100", "call me back");
    ASSERT_FALSE(cookie.empty());
    const std::string logged = "talvix-sms from alice@localhost/DAXJABBER cookie " + cookie.ToStdString();
    ASSERT_TRUE(PumpUntil([&] { return Has(s_server->Log(), logged); }, talvix::test::kSlowWaitMs));
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    const std::vector<MessageRecord> sent = records->LoadRecords("+1 555 0100", 10);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].outgoing);
    EXPECT_EQ(sent[0].kind, RECORD_SMS);
    EXPECT_EQ(records->GetSmsState(sent[0].id), SMS_STATE_UNKNOWN);

    const auto result = [&](const wxString& codes) {
        wxString items;
        for (const wxString& code : wxSplit(codes, ','))
            items += "<result mobiles='+1 555 0100' code='" + code + "'/>";
        return "<smsresult xmlns='urn:talvix:smsresult' cookie='" + cookie + "'>" + items + "</smsresult>";
    };
    // bob forges a failure (a chat line after it shows it was heard); a pending
    // result changes nothing; then the gateway reports delivery.
    bob->Send("<message to='alice@localhost/DAXJABBER'>" + result("7").ToStdString() + "</message>");
    bob->Send("<message type='chat' to='alice@localhost/DAXJABBER'><body>after the forgery</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return !records->LoadRecords("bob@localhost", 10).empty(); }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(records->GetSmsState(sent[0].id), SMS_STATE_UNKNOWN);
    pusher->Send("<iq type='set' id='s1' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>" +
                 result("150").ToStdString() + "</message></push></iq>");
    pusher->Send("<iq type='set' id='s2' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>" +
                 result("0,9").ToStdString() + "</message></push></iq>");
    ASSERT_TRUE(PumpUntil([&] { return records->GetSmsState(sent[0].id) != SMS_STATE_UNKNOWN; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(records->GetSmsState(sent[0].id), SMS_STATE_SUCCESS);  // the first marking of a result holds
}

TEST_F(NoticesServer, CompanyRecordOfTheSystemConfigurationTitlesTheMainWindow) {
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([&] { return MainWindow()->GetTitle() == "Localhost & Co \"North\""; }, talvix::test::kSlowWaitMs))
        << MainWindow()->GetTitle();
}

namespace {
std::string FileOffer(const std::string& id, const std::string& sid, const std::string& name) {
    return "<iq type='set' id='" + id + "' to='alice@localhost/DAXJABBER'><si xmlns='http://jabber.org/protocol/si' id='" +
           sid + "' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
           "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='" + name + "' size='2048'/>"
           "<feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
           "<field var='stream-method' type='list-single'><option><value>http://jabber.org/protocol/bytestreams</value>"
           "</option></field></x></feature></si></iq>";
}

/// The answer to `id`, while alice's client goes on working.
std::string ReplyTo(BareXmppClient& peer, const std::string& id) {
    std::string reply;
    PumpUntil([&] {
        reply = peer.WaitForIq([&](const std::string& iq) { return Has(iq, "id='" + id + "'") || Has(iq, "id=\"" + id + "\""); }, 0);
        return !reply.empty();
    }, talvix::test::kSlowWaitMs);
    return reply;
}
}  // namespace

TEST_F(NoticesServer, FileOfferShowsInTheSendersChatWindowOnceAndIsAnsweredByTheUser) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_TRUE(SignIn());
    FileTransferManager::GetInstance()->ClearRequests();
    // A name with folders is refused at once.
    bob->Send(FileOffer("f0", "s0", "../../.profile"));
    EXPECT_TRUE(Has(ReplyTo(*bob, "f0"), "bad-request"));

    bob->Send(FileOffer("f1", "s1", "report.pdf"));
    bob->Send(FileOffer("f1", "s1", "report.pdf"));  // sent twice: one bar
    // A chat line after them shows both offers were heard.
    bob->Send("<message type='chat' to='alice@localhost/DAXJABBER'><body>after the offers</body></message>");
    // (The offer is a record of bob's too: the line is waited for by its text.)
    ASSERT_TRUE(PumpUntil([&] {
        for (const MessageRecord& r : DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 10))
            if (r.body == "after the offers") return true;
        return false;
    }, talvix::test::kSlowWaitMs));
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(FileOfferBar::Find(room, "s1"), nullptr);
    ASSERT_NE(FileOfferList::Find(room), nullptr);
    EXPECT_EQ(FileOfferList::Find(room)->GetRows().size(), 1u);
    EXPECT_EQ(MessageManager::GetInstance()->FindSingleRoom("bob@localhost"), room);
    FileOfferBar* bar = FileOfferBar::Find(room, "s1");
    EXPECT_TRUE(bar->GetText().Contains("report.pdf")) << bar->GetText();
    EXPECT_TRUE(bar->GetText().Contains("bob@localhost")) << bar->GetText();
    EXPECT_TRUE(room->IsShown());
    bar->Answer(true);
    const std::string accepted = ReplyTo(*bob, "f1");
    EXPECT_TRUE(Has(accepted, "result") && Has(accepted, "http://jabber.org/protocol/bytestreams")) << accepted;
    EXPECT_EQ(FileTransferManager::GetInstance()->GetAcceptedStreams(), std::vector<wxString>{"s1"});
    EXPECT_EQ(FileOfferBar::Find(room, "s1"), nullptr);

    bob->Send(FileOffer("f2", "s2", "photo.jpg"));
    ASSERT_TRUE(PumpUntil([&] { return FileOfferBar::Find(room, "s2") != nullptr; }, talvix::test::kSlowWaitMs));
    FileOfferBar::Find(room, "s2")->Answer(false);
    EXPECT_TRUE(Has(ReplyTo(*bob, "f2"), "forbidden"));
    EXPECT_EQ(FileTransferManager::GetInstance()->GetAcceptedStreams().size(), 1u);
    EXPECT_TRUE(room->GetTranscript().Contains("photo.jpg"));
}

// 200 offers from bob: one list a few rows tall holds the first ones, the rest
// are declined with a reason, and the chat window keeps its input box. Each
// row shows who sent what, all of it, as it is.
TEST_F(NoticesServer, AFloodOfFileOffersStaysInOneCappedListThatShowsEachOfferWhole) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_TRUE(SignIn());
    FileTransferManager::GetInstance()->ClearRequests();
    const wxString rlo = wxString::FromUTF8("invoice\xE2\x80\xAEgpj.sh");
    bob->Send(FileOffer("o0", "t0", std::string(rlo.utf8_str())));
    // A standard client's link to a file on the upload service.
    bob->Send("<message type='chat' to='alice@localhost/DAXJABBER'><body>https://upload.localhost/share/x1/"
              "quarterly%20report%20for%20the%20whole%20northern%20region.pdf</body><x xmlns='jabber:x:oob'><url>"
              "https://upload.localhost/share/x1/quarterly%20report%20for%20the%20whole%20northern%20region.pdf"
              "</url></x></message>");
    for (int i = 1; i < 200; ++i)
        bob->Send(FileOffer("o" + std::to_string(i), "t" + std::to_string(i), "holiday-photo-" + std::to_string(i) + ".jpg"));
    const std::string refused = ReplyTo(*bob, "o199");
    EXPECT_TRUE(Has(refused, "resource-constraint") && Has(refused, "too many file offers")) << refused;
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    FileOfferList* list = FileOfferList::Find(room);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRows().size(), FileOfferList::kMaxPending);
    talvix::test::PumpPending();

    // The window keeps its transcript and input box in sight; the list scrolls.
    wxWindow* panel = room->GetChildren().front();
    const wxRect content(wxPoint(0, 0), panel->GetClientSize());
    for (wxWindow* control : panel->GetChildren())  // the input box and the buttons among them
        if (control->IsShown() && control != list)
            EXPECT_TRUE(content.Contains(control->GetRect())) << control->GetName() << " at " << control->GetRect().y
                                                              << "+" << control->GetRect().height << " in " << content.height;
    // The transcript's row comes first in the window's sizer.
    EXPECT_GT(panel->GetSizer()->GetItem(size_t{0})->GetSize().y, list->GetSize().y);
    EXPECT_LT(list->GetSize().y, content.height / 2);
    EXPECT_GT(list->GetVirtualSize().y, list->GetClientSize().y);

    // Sender, whole name with its override visible, and size; nothing wider than the list.
    const std::vector<FileOfferBar*> rows = list->GetRows();
    const struct {
        const char* sid;
        wxString fileLine;
    } shown[] = {
        {"t0", "\"invoice<U+202E>gpj.sh\" (" + wxFileName::GetHumanReadableSize(wxULongLong(2048)) + ")"},
        {"", "\"quarterly report for the whole northern region.pdf\" (size unknown)"},
    };
    for (const auto& expected : shown) {
        SCOPED_TRACE(expected.fileLine);
        auto row = std::find_if(rows.begin(), rows.end(), [&](FileOfferBar* r) {
            return r->GetFileLine() == expected.fileLine;
        });
        ASSERT_NE(row, rows.end());
        EXPECT_TRUE((*row)->GetText().StartsWith("bob@localhost/desk offers the file ")) << (*row)->GetText();
        if (*expected.sid) EXPECT_EQ((*row)->GetOffer().GetSid(), expected.sid);
        wxString label = (*row)->GetFileLabel()->GetLabelText();
        label.Replace("\n", "");
        EXPECT_EQ(label, expected.fileLine);
        EXPECT_LE((*row)->GetFileLabel()->GetBestSize().x, list->GetClientSize().x);
    }
    FileOfferBar::Find(room, "t0")->Answer(false);
    EXPECT_TRUE(Has(ReplyTo(*bob, "o0"), "forbidden"));
    EXPECT_EQ(FileOfferList::Find(room)->GetRows().size(), FileOfferList::kMaxPending - 1);
}

// Names as long as a stanza allows, or made of bidirectional controls that
// each show as an 8-character code: each row keeps its Accept and Decline in
// view and shows a bounded part of the name.
TEST_F(NoticesServer, LongAndBidiFileNamesKeepTheirRowsAnswerable) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_TRUE(SignIn());
    FileTransferManager::GetInstance()->ClearRequests();
    std::string overrides;
    for (int i = 0; i < 1000; ++i) overrides += "\xE2\x80\xAE";
    const struct {
        const char* sid;
        std::string name;
    } offers[] = {{"rlo", overrides + "gpj.sh"}, {"long", std::string(20000, 'n') + ".txt"}};
    for (const auto& o : offers) bob->Send(FileOffer(std::string("f-") + o.sid, o.sid, o.name));
    DaxChatRoom* room = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
            return room && FileOfferBar::Find(room, "rlo") && FileOfferBar::Find(room, "long");
        },
        talvix::test::kSlowWaitMs));
    room->SetSize(wxSize(480, 420));
    talvix::test::PumpPending();
    FileOfferList* list = FileOfferList::Find(room);
    ASSERT_NE(list, nullptr);
    int unitY = 1;
    list->GetScrollPixelsPerUnit(nullptr, &unitY);
    for (const auto& o : offers) {
        SCOPED_TRACE(o.sid);
        FileOfferBar* row = FileOfferBar::Find(room, o.sid);
        EXPECT_LE(row->GetFileLine().length(), 600u);
        EXPECT_FALSE(row->GetFileLine().Contains(wxUniChar(0x202E)));
        // Scrolled to the row's top, as the list shows a row: both buttons in
        // sight once the list has laid the rows out after the resize.
        for (int id : {wxID_YES, wxID_NO}) ASSERT_NE(row->FindWindow(id), nullptr) << id;
        std::string where;
        EXPECT_TRUE(PumpUntil(
            [&] {
                list->Scroll(0, list->CalcUnscrolledPosition(row->GetPosition()).y / std::max(1, unitY));
                talvix::test::PumpPending();
                const wxRect shown(list->ClientToScreen(wxPoint(0, 0)), list->GetClientSize());
                where.clear();
                for (int id : {wxID_YES, wxID_NO}) {
                    const wxRect button = row->FindWindow(id)->GetScreenRect();
                    if (!shown.Contains(button))
                        where += std::to_string(id) + " at " + std::to_string(button.y) + "+" +
                                 std::to_string(button.height) + ", list " + std::to_string(shown.y) + "+" +
                                 std::to_string(shown.height) + "; ";
                }
                return where.empty();
            },
            talvix::test::kSlowWaitMs))
            << where;
    }
    // The transcript's note names the file as the row did.
    FileOfferBar::Find(room, "rlo")->Answer(false);
    EXPECT_TRUE(Has(ReplyTo(*bob, "f-rlo"), "forbidden"));
    EXPECT_TRUE(room->GetTranscript().Contains("<U+202E><U+202E>"));
    EXPECT_FALSE(room->GetTranscript().Contains(wxUniChar(0x202E)));
}

TEST_F(NoticesServer, PersonalSettingsAnswerAfterSignInReachesThePersonalPageSettings) {
    SetShowAtStartup(true);
    SetAudioSwitch(true);
    const int before = PersonalSettingManager::GetInstance()->GetAnswerCount();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([&] { return PersonalSettingManager::GetInstance()->GetAnswerCount() > before; },
                          talvix::test::kSlowWaitMs));
    const wxArrayString texts = ReplyMessageManager::GetInstance()->GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Back at 3");
    EXPECT_EQ(texts[1], "In a meeting");
    EXPECT_FALSE(GetShowAtStartup());
    EXPECT_TRUE(GetAudioSwitch());  // "maybe" is no switch value
    SetShowAtStartup(true);
}

TEST_F(NoticesServer, MsnAccountSignsInWithTheClientOnlyWhenSwitchedOn) {
    // The settings are asked for right after the MSN step: their answer marks
    // that the step is behind us.
    const struct {
        bool autoLog;
        const char* account;
        bool attempted;
    } cases[] = {{false, "alice@msn.example", false}, {true, "", false}, {true, "alice@msn.example", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoLog << " '" << c.account << "'");
        SetMsnAutoLog(c.autoLog);
        MsnCenter::GetInstance()->SetMyMsnAccount(c.account);
        const size_t attemptsBefore = JournalCount("msn sign-in skipped");
        const int answersBefore = PersonalSettingManager::GetInstance()->GetAnswerCount();
        ASSERT_TRUE(SignIn());
        ASSERT_TRUE(PumpUntil([&] { return PersonalSettingManager::GetInstance()->GetAnswerCount() > answersBefore; },
                              talvix::test::kSlowWaitMs));
        EXPECT_EQ(JournalCount("msn sign-in skipped") - attemptsBefore, c.attempted ? 1u : 0u);
        if (c.attempted) EXPECT_EQ(JournalCount("msn sign-in skipped alice@msn.example"), 1u);
        DaxJabberJob::Release();  // signed out for the next row
    }
    SetMsnAutoLog(false);
}

TEST_F(NoticesServer, VideoRoomFromTheServerShowsItsTipAndAForgedOneDoesNot) {
    auto pusher = Peer("pusher");
    auto bob = Peer("bob");
    ASSERT_TRUE(pusher && bob);
    ASSERT_TRUE(SignIn());
    const auto tips = [] {
        std::vector<MessageVideoTip*> found;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* t = dynamic_cast<MessageVideoTip*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t))
                found.push_back(t);
        return found;
    };
    bob->Send("<message to='alice@localhost/DAXJABBER'><videoroom xmlns='urn:talvix:videoroom' room='666' "
              "creator='bob@localhost'/></message>");
    pusher->Send("<iq type='set' id='v1' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
                 "<videoroom xmlns='urn:talvix:videoroom' room='8003' name='Weekly' creator='bob@localhost/desk' "
                 "address='192.0.2.7:5000'/></message></push></iq>");
    ASSERT_TRUE(PumpUntil([&] { return !tips().empty(); }, talvix::test::kSlowWaitMs));
    // bob's forgery came first on its own path; a chat line after it shows it was heard.
    bob->Send("<message type='chat' to='alice@localhost/DAXJABBER'><body>after the room</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return !DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 10).empty(); },
                          talvix::test::kSlowWaitMs));
    const std::vector<MessageVideoTip*> shown = tips();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetVideoData().GetRoom(), "8003");
    EXPECT_EQ(shown[0]->GetVideoData().GetCreator(), "bob@localhost");
    EXPECT_TRUE(shown[0]->GetText().Contains("Weekly")) << shown[0]->GetText();
    EXPECT_TRUE(shown[0]->IsShown());
    shown[0]->Destroy();
}

TEST_F(NoticesServer, RoomListAndPbxRecordsPushedByTheServerReachTheirOwners) {
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    ASSERT_TRUE(SignIn());
    DAXCframe::ClearRooms();
    PbxDirectory::GetInstance()->Clear();
    const auto push = [&](const std::string& id, const std::string& payload) {
        pusher->Send("<iq type='set' id='" + id + "' to='localhost'><push xmlns='urn:talvix:push'>"
                     "<message to='alice@localhost/DAXJABBER'>" + payload + "</message></push></iq>");
    };
    push("r1", "<mucroom xmlns='urn:talvix:mucroom' code='1' id='mucroom_9' name='Ops' multicast='239.0.0.9' port='6000' kind='2'/>");
    push("p1", "<pbxuser xmlns='urn:talvix:pbxuser' avaya='8001'><user jid='bob@localhost/desk'/></pbxuser>");
    ASSERT_TRUE(PumpUntil([] { return RoomManager::GetInstance()->FindRoom("mucroom_9") != nullptr; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(RoomManager::GetInstance()->FindRoom("mucroom_9")->GetName(), "Ops");
    ASSERT_NE(MulticastManager::GetInstance()->FindReceiver("mucroom_9"), nullptr);
    EXPECT_EQ(MulticastManager::GetInstance()->FindReceiver("mucroom_9")->port, 6000);
    ASSERT_TRUE(PumpUntil([] { return PbxDirectory::GetInstance()->GetCount() == 1; }, talvix::test::kSlowWaitMs));
    const wxArrayString deskUsers = PbxDirectory::GetInstance()->GetDeskUsers("8001");
    ASSERT_EQ(deskUsers.size(), 1u);
    EXPECT_EQ(deskUsers[0], "bob@localhost");
    push("r2", "<mucroom xmlns='urn:talvix:mucroom' code='1' id='mucroom_9' remove='1'/>");
    EXPECT_TRUE(PumpUntil([] { return RoomManager::GetInstance()->FindRoom("mucroom_9") == nullptr; }, talvix::test::kSlowWaitMs));
    PbxDirectory::GetInstance()->Clear();
}

// A group's notices say what they are: an invitation by its own title and
// who invites, a join query who asks, for which group, and the query's text.
TEST_F(NoticesServer, GroupNoticesSayWhatTheyAreWhoAsksAndTheirText) {
    std::vector<wxString> notices;
    DaxTaskBarManager::GetInstance()->SetNotifier(
        [&](const wxString& summary, const wxString& body, const wxString&, int) {
            notices.push_back(summary + "|" + body);
        });
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo("bob@localhost").GetNick() == "Bob Builder"; }, 10000));
    const struct {
        const char* push;
        const char* notice;  // summary|body
    } cases[] = {
        {"action='invite' id='g-1' user='bob@localhost' name='Bob'", "Group invitation|Bob invites you to a group."},
        {"action='invite' id='g-2' user='carol@localhost'", "Group invitation|carol invites you to a group."},
        {"action='query' id='g-3' creator='bob@localhost' groupname='Sales' text='Join us &amp; sell'",
         "Add Group|Bob Builder asks you to join the group Sales.\nJoin us & sell"},
        {"action='query' id='g-4' creator='bob@localhost'", "Add Group|Bob Builder asks you to join the group g-4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.push);
        notices.clear();
        PushGroup(*pusher, c.push);
        ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }, talvix::test::kSlowWaitMs));
        EXPECT_EQ(notices.front(), wxString::FromUTF8(c.notice));
    }
    DaxTaskBarManager::GetInstance()->SetNotifier({});
}

// The server tells every session of the account the answer to a request for
// presence: an answer to the user's other session makes no window here (the
// contact simply appears in the roster), while one to this session's own
// request does.
TEST_F(NoticesServer, OnlyTheAnswerToThisSessionsOwnRequestOpensAWindow) {
    auto carol = Peer("carol");
    auto bob = Peer("bob");
    auto phone = Peer("alice");  // the user's other session ("desk")
    ASSERT_TRUE(carol && bob && phone);
    ASSERT_TRUE(SignIn());
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    const auto answers = [] { return Windows<wxFileRespDlg>().size(); };


    // The other session asks carol; she accepts, then writes: once her line
    // is in, her answer was handled before it.
    // The server noted the request when it pushes the pending item to the account's sessions.
    const auto asked = [&](const char* jid) {
        return !phone->WaitForIq([&](const std::string& iq) { return Has(iq, jid) && Has(iq, "ask="); },
                                 talvix::test::kSlowWaitMs).empty();
    };
    // (The server pushes roster items to the sessions that fetched the roster.)
    phone->Send("<iq type='get' id='roster1'><query xmlns='jabber:iq:roster'/></iq>");
    ASSERT_FALSE(phone->WaitForIq([](const std::string& iq) { return Has(iq, "roster1"); }, 10000).empty());
    phone->Send("<presence to='carol@localhost' type='subscribe'/>");
    ASSERT_TRUE(asked("carol@localhost"));
    carol->Send("<presence to='alice@localhost' type='subscribed'/>");
    carol->Send("<message to='alice@localhost' type='chat'><body>added you</body></message>");
    ASSERT_TRUE(PumpUntil([] { return DaxRecordManager::GetInstance()->CountUnread("carol@localhost") == 1; },
                          talvix::test::kSlowWaitMs));
    talvix::test::PumpPending();
    EXPECT_EQ(answers(), 0u);
    EXPECT_FALSE(tray->IsFlashing("carol@localhost", 13));

    // This session asks bob; his answer is for it.
    ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo("bob@localhost").GetNick() == "Bob Builder"; }, 10000));
    wxArrayString wanted;
    wanted.Add("bob@localhost");
    ASSERT_EQ(PresenceManager::GetInstance()->SubcribePresence(wanted, "", false), 1);
    ASSERT_TRUE(asked("bob@localhost"));
    bob->Send("<presence to='alice@localhost' type='subscribed'/>");
    ASSERT_TRUE(PumpUntil([&] { return answers() == 1u; }, talvix::test::kSlowWaitMs));
    EXPECT_NE(wxFileRespDlg::Find("bob@localhost", "Bob Builder accept to be your friend and add you into his friends."),
              nullptr);
    EXPECT_TRUE(tray->IsFlashing("bob@localhost", 13));
}

// A standard client's invitation into a group chat waits as a request does:
// the unread button counts it, and its turn in the button's round brings its
// tip (with Join) up; joined, it is read and waits no more.
TEST_F(NoticesServer, ARoomInvitationIsCountedAndItsTurnShowsIt) {
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    ASSERT_TRUE(SignIn());
    const wxString key = "budget@conference.localhost";
    carol->Send("<message to='alice@localhost'><x xmlns='jabber:x:conference' jid='budget@conference.localhost' "
                "reason='the quarterly numbers'/></message>");
    ASSERT_TRUE(PumpUntil([&] { return Counter(1251) == "[1]"; }, talvix::test::kSlowWaitMs)) << Counter(1251);
    EXPECT_TRUE(DaxTaskBarManager::GetInstance()->IsFlashing(key, TASK_NOTICE_ROOM_INVITE));
    qTipFrmBase* tip = qTipFrmManager::GetInstance()->Find(key);
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip->GetText().Find("the quarterly numbers"), wxNOT_FOUND) << tip->GetText();
    // Out of sight (behind other windows), its turn brings it back.
    tip->Hide();
    wxCommandEvent click(wxEVT_BUTTON, 1208);  // the unread button
    MainWindow()->GetFrmMain()->ProcessWindowEvent(click);
    EXPECT_TRUE(tip->IsShown());
    // Shown is not answered: still counted.
    EXPECT_EQ(Counter(1251), "[1]");
    // Joined from the tip: it is gone and nothing waits for it.
    static_cast<RoomInviteDlg*>(tip)->Join();
    EXPECT_TRUE(PumpUntil([&] { return qTipFrmManager::GetInstance()->Find(key) == nullptr; }, talvix::test::kSlowWaitMs));
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing(key, TASK_NOTICE_ROOM_INVITE));
    EXPECT_TRUE(PumpUntil([&] { return Counter(1251) == "[0]"; }, talvix::test::kSlowWaitMs)) << Counter(1251);
    MessageManager::GetInstance()->DeleteAllPages();
}
