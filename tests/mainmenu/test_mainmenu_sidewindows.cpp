// The side windows of the main window's menu on a started client: the user
// search over the local people store, and broadcasts (at once and timed)
// through our server module to users, departments and contact groups.
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <regex>
#include <sstream>

#include "BroadcastProtocol.h"
#include "BroadcastWindows.h"
#include "DAXCframe.h"
#include "DaxChatRoom.h"
#include "DaxFaxFrm.h"
#include "DaxJabberEventCenter.h"
#include "DaxTalkHeadFrame.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxMenuProvider.h"
#include "DaxPeopleStore.h"
#include "DebtSearchFrame.h"
#include "MessageManager.h"
#include "MulTalkListFrame.h"
#include "MyWebManager.h"
#include "OuterLinkerManager.h"
#include "OuterLinkerSettingFrm.h"
#include "OrgUtil.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "shell_fixture.h"
#include "wait_limits.h"
#include "wxXml2.h"
#include "xmpp_signin.h"

namespace talvix::test {
namespace {

template <class T>
std::vector<T*> Windows() {
    std::vector<T*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t)) out.push_back(t);
    return out;
}

template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
        if (T* deeper = FindChild<T>(child)) return deeper;
    }
    return nullptr;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SideWindows : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(LoadSkinWindowResources());
        StartClient();
        wxTheApp->SetTopWindow(m_top);
    }
    void TearDown() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (w != m_top && w != MainWindow()) w->Destroy();
        PumpPending();
        MessageManager::GetInstance()->DeleteAllPages();
        DaxJabberJob::Release();
        DaxPeopleStore::Close();
        ShellFixture::TearDown();
    }
    /// Sends the menu command of `name` to the main window as a click would;
    /// false when the menu provider was handed it too.
    bool Command(const char* name) {
        const int before = DaxMenuProvider::GetInstance()->GetDealtCount();
        wxCommandEvent click(wxEVT_MENU, wxXmlResource::GetXRCID(name));
        click.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(click);
        return DaxMenuProvider::GetInstance()->GetDealtCount() == before;
    }
};

// ---- user search ----

TEST_F(SideWindows, UserSearchMatchesTextLiterallyPagesAndOpensAChat) {
    DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/desk");
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Save(OrgUtil::StoreKey(wxEmptyString), {{"d1", "Sales", "", "1"}},
                            {{"pct@example.org", "100% sure", "", "d1", "", "", "1"},
                             {"under@example.org", "a_b", "", "d1", "", "", "2"},
                             {"axb@example.org", "axb", "", "d1", "", "", "3"},
                             {"zed@example.org", "Zed", "Lead", "d1", "", "", "4"}}));
    ASSERT_TRUE(store->Save("east.example.org", {}, {{"far@east.example.org", "Far Away", "", "", "", "", "1"}}));

    ASSERT_TRUE(Command("buddy_find"));
    DebtSearchFrame* search = DebtSearchFrame::Find();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsShown());

    struct Case {
        const char* text;
        const char* server;
        std::vector<wxString> jids;  // in the order shown (by name)
    };
    const Case cases[] = {
        {"%", "", {"pct@example.org"}},
        {"_", "", {"under@example.org"}},
        {"a_b", "", {"under@example.org"}},
        {"A", "", {"under@example.org", "axb@example.org"}},  // names and accounts, any case
        {"under", "", {"under@example.org"}},                 // the account
        {"example", "", {}},                                  // never the server part
        {"far", "", {}},                                      // another server's user
        {"far", "east.example.org", {"far@east.example.org"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search->SearchUserOffline(c.text, 0, 6, c.server, "0", "20");
        std::vector<wxString> got;
        for (const OrgUserRecord& user : search->GetResults()) got.push_back(user.jid);
        EXPECT_EQ(got, c.jids);
        if (c.jids.empty()) {
            EXPECT_EQ(search->GetStatusText(), "No user found.");
        }
    }

    // Pages: two at a time, the list shows the department's name.
    search->SearchUserOffline("", 0, 6, "", "2", "2");
    ASSERT_EQ(search->GetResults().size(), 2u);
    EXPECT_EQ(search->GetResults()[0].jid, "axb@example.org");  // "100% sure" < "a_b" < "axb" < "Zed"
    EXPECT_EQ(search->GetStatusText(), "Users 3 to 4");
    wxListCtrl* list = FindChild<wxListCtrl>(search);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemText(1, 2), "Sales");

    // A double click on a row opens the chat with that user.
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activate.SetEventObject(list);
    activate.m_itemIndex = 1;
    list->GetEventHandler()->ProcessEvent(activate);
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("zed@example.org");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return room->IsShown(); }, kSlowWaitMs));

    // The search box's call: initial text and another server, kept for the search.
    search->SetInitContent("zed", 0, 6, 0);
    search->SetServerContent(0, "east.example.org");
    EXPECT_EQ(search->GetSearchText(), "zed");
    EXPECT_EQ(search->GetServer(), "east.example.org");
}

TEST_F(SideWindows, HeadPictureChangeShowsTheTalkHeadOnTop) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    const wxString good = wxString::FromUTF8(m_home.c_str()) + "/head.png";
    const wxString broken = wxString::FromUTF8(m_home.c_str()) + "/broken.png";
    wxImage picture(40, 40);
    picture.SetRGB(wxRect(0, 0, 40, 40), 200, 30, 30);
    ASSERT_TRUE(picture.SaveFile(good, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(wxFFile(broken, "w").Write("not a picture"));
    struct Case {
        wxString file;
        bool picture;
    };
    for (const Case& c : {Case{good, true}, Case{broken, false}, Case{"/no/such/head.png", false}}) {
        SCOPED_TRACE(c.file);
        wxCommandEvent changed(talEVT_HEADICON_CHANGED);
        changed.SetString(c.file);
        DaxJabberEventCenter::GetInstance()->SendEvent(changed, 0);
        DaxTalkHeadFrame* head = DaxTalkHeadFrame::Find();
        ASSERT_NE(head, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return head->IsShown(); }, kSlowWaitMs));
        EXPECT_TRUE(head->HasFlag(wxSTAY_ON_TOP));
        EXPECT_EQ(head->HasPicture(), c.picture);
    }
}

TEST_F(SideWindows, OuterLinksKeepOnlyLinksAndOpenThroughTheDesktop) {
    DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/desk");
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    const wxString doc = folder + "/handbook.txt";
    ASSERT_TRUE(wxFFile(doc, "w").Write("read me"));
    ASSERT_TRUE(wxFFile(OuterLinkerManager::LinksFile(), "w")
                    .Write("[link1]\nname=Intranet\naddress=https://intranet.example.org/\n"
                           "[link2]\nname=Script\naddress=javascript:alert(1)\n"
                           "[link3]\nname=Relative\naddress=bin/run.sh\n"
                           "[link4]\nname=Handbook\naddress=" + doc + "\n"
                           "[link5]\nname=Gone\naddress=/no/such/file\n"
                           "[link6]\nname=Command\naddress=http://x.example.org/ ; rm -rf ~\n"));
    std::vector<wxString> opened;
    OuterLinkerManager::GetInstance()->SetOpener([&](const wxString& address, wxWindow*) {
        opened.push_back(address);
        return true;
    });

    ASSERT_TRUE(Command("external_manager"));
    OuterLinkerSettingFrm* settings = OuterLinkerSettingFrm::Find();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsShown());
    const auto names = [&] {
        std::vector<wxString> out;
        for (const OuterLink& link : settings->GetEdited()) out.push_back(link.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<wxString>{"Intranet", "Handbook"}));

    EXPECT_FALSE(settings->AddLink("Shell", "sh -c 'touch /tmp/x'"));
    EXPECT_EQ(settings->GetStatusText(), "A link is a web address (http, https) or a file on this computer.");
    EXPECT_TRUE(settings->AddLink("", " http://wiki.example.org/start "));
    EXPECT_TRUE(settings->RemoveLink(0));
    ASSERT_TRUE(settings->SaveLinks());
    struct stat info {};
    ASSERT_EQ(stat(OuterLinkerManager::LinksFile().fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Read back from the file as the next sign-in does.
    ASSERT_TRUE(OuterLinkerManager::GetInstance()->Load());
    const auto& links = OuterLinkerManager::GetInstance()->GetLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].address, doc);
    EXPECT_EQ(links[1].name, "http://wiki.example.org/start");

    EXPECT_TRUE(OuterLinkerManager::GetInstance()->Open(links[1], settings));
    EXPECT_FALSE(OuterLinkerManager::GetInstance()->Open(OuterLink{"Script", "javascript:alert(1)"}, settings));
    EXPECT_EQ(opened, (std::vector<wxString>{"http://wiki.example.org/start"}));
    OuterLinkerManager::GetInstance()->SetOpener({});
    OuterLinkerManager::GetInstance()->Release();
}

TEST_F(SideWindows, SubscribedBusinessAndFaxOpenTheirPagesOnlyWhenConfigured) {
    MyWebManager* links = MyWebManager::GetInstance();
    links->Clear();
    const int faxId = wxXmlResource::GetXRCID("operator_fax_send");
    const auto update = [&] {
        wxUpdateUIEvent event(faxId);
        event.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(event);
        return event;
    };
    // Without the links nothing opens and the fax entry is disabled.
    const size_t pages = Windows<HtmlFrame>().size();
    ASSERT_TRUE(Command("operator_sub_business"));
    ASSERT_TRUE(Command("operator_fax_send"));
    EXPECT_EQ(Windows<HtmlFrame>().size(), pages);
    wxUpdateUIEvent disabled = update();
    EXPECT_TRUE(disabled.GetSetEnabled());
    EXPECT_FALSE(disabled.GetEnabled());

    links->SetLinks({{"subbusiness", "http://127.0.0.1:9/sub"}, {"fax", "http://127.0.0.1:9/fax?box=1"}});
    EXPECT_FALSE(update().GetSetEnabled());  // left alone
    ASSERT_TRUE(Command("operator_sub_business"));
    HtmlFrame* business = nullptr;
    for (HtmlFrame* frame : Windows<HtmlFrame>())
        if (frame->GetTitle() == "Subscribe business") business = frame;
    ASSERT_NE(business, nullptr);
    EXPECT_TRUE(business->IsShown());
    EXPECT_EQ(business->GetSize(), wxSize(500, 400));

    ASSERT_TRUE(Command("operator_fax_send"));
    const auto faxes = Windows<DaxFaxFrm>();
    ASSERT_EQ(faxes.size(), 1u);
    EXPECT_EQ(faxes[0]->GetAddress(), "http://127.0.0.1:9/fax?box=1");
    // A receiver rides encoded in the address.
    DaxFaxFrm* toOne = DaxFaxFrm::SendFaxFrm("+1 555/0100&x");
    ASSERT_NE(toOne, nullptr);
    EXPECT_TRUE(toOne->GetAddress().StartsWith("http://127.0.0.1:9/fax?box=1&to=")) << toOne->GetAddress();
    EXPECT_FALSE(toOne->GetAddress().Mid(30).Contains(" ") || toOne->GetAddress().Mid(30).Contains("&x"));
    links->Clear();
}

TEST(BroadcastProtocol, RequestsEscapeTextAndListsRoundTrip) {
    BroadcastDraft draft;
    draft.title = "Q&A \"now\"";
    draft.body = "a < b\x01";
    draft.users.Add("bob@example.org");
    draft.departments.Add("d1");
    draft.groups.Add("Friends & Family");
    draft.at = talvix::broadcast::ParseTime("2026-12-15T08:00:00Z");
    ASSERT_TRUE(draft.at.IsValid());
    const wxString xml = talvix::broadcast::BuildSend("i1", "example.org", draft);
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString(xml)) << xml;
    wxXml2Node b = doc.GetRoot().GetFirstChildElement();
    EXPECT_EQ(b.GetNamespace(), talvix::broadcast::kNamespace);
    EXPECT_EQ(b.GetPropVal("title"), draft.title);
    EXPECT_EQ(b.GetPropVal("at"), "2026-12-15T08:00:00Z");
    // Read back as the server lists it: same receivers, the text without the control character.
    b.SetProperty("id", "t1");
    wxXml2Document list;
    ASSERT_TRUE(list.LoadFromString("<broadcasts xmlns='urn:talvix:broadcast'>" + b.ToString() +
                                    "<broadcast title='no id'/></broadcasts>"));
    const std::vector<BroadcastDraft> items = talvix::broadcast::ParseList(list.GetRoot());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "t1");
    EXPECT_EQ(items[0].body, "a < b");
    EXPECT_EQ(items[0].groups, draft.groups);
    EXPECT_EQ(items[0].users, draft.users);
    EXPECT_EQ(items[0].departments, draft.departments);
    EXPECT_TRUE(items[0].at.IsEqualTo(draft.at));
    for (const char* bad : {"", "2026-12-15 08:00:00", "2026-12-15T08:00:00Zjunk"})
        EXPECT_FALSE(talvix::broadcast::ParseTime(bad).IsValid()) << bad;
}

// ---- against the server: broadcasts, the room list ----

const char* const kFixture = R"json({
  "departments": [{"id": "d1", "name": "Sales", "parent": "", "order": "1"},
                  {"id": "d2", "name": "Sales East", "parent": "d1", "order": "2"},
                  {"id": "d3", "name": "Support", "parent": "", "order": "3"}],
  "users": {
    "alice@localhost": {"name": "Alice Archer", "depart": "d3", "order": "1"},
    "bob@localhost": {"name": "Bob Builder", "depart": "d3", "order": "2"},
    "carol@localhost": {"name": "Carol", "depart": "d2", "order": "3"},
    "dave@localhost": {"name": "Dave", "depart": "d3", "order": "4"},
    "erin@localhost": {"name": "Erin", "depart": "d3", "order": "5"}
  }
})json";

class WithServer : public SideWindows {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        for (const char* user : {"alice", "bob", "carol", "dave", "erin"}) o.users.emplace_back(user, "secret");
        o.fixtureJson = kFixture;
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->IsRunning());
        SideWindows::SetUp();
        OrgUtil::GetInstance()->Reset();
    }
    bool SignIn() {
        if (!StartSignIn(*s_server, "alice", "secret")) return false;
        return PumpUntil([] { return DaxJabberJob::GetInstance()->IsConnected(); }, kSlowWaitMs);
    }
    std::unique_ptr<BareXmppClient> Peer(const std::string& user) {
        auto peer = std::make_unique<BareXmppClient>(user, "localhost", "secret", "desk", "127.0.0.1", s_server->Port(),
                                                     s_server->CaFile());
        return peer->SignIn(kSlowWaitMs) ? std::move(peer) : nullptr;
    }
    /// The receivers the module logged for broadcast `id`.
    static std::string DeliveredTo(const std::string& id) {
        std::istringstream log(s_server->Log());
        const std::regex line("talvix-broadcast " + id + " from \\S+ to ([^\\r\\n]*)");
        std::string text;
        std::smatch m;
        while (std::getline(log, text))
            if (std::regex_search(text, m, line)) return m[1];
        return "-";
    }
    static std::string BroadcastIdIn(const std::string& message) {
        std::smatch m;
        return std::regex_search(message, m, std::regex("id=['\"](b[0-9]+|t[0-9]+)['\"]")) ? std::string(m[1]) : "";
    }

    static std::unique_ptr<ProsodyServer> s_server;
};
std::unique_ptr<ProsodyServer> WithServer::s_server;

TEST_F(WithServer, ReachNamedUsersDepartmentMembersAndGroupMembersOnce) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    auto dave = Peer("dave");
    ASSERT_TRUE(bob && carol && dave);
    ASSERT_TRUE(SignIn());
    // dave is in alice's contact group "Friends"; bob is named twice over (user and group).
    for (const char* contact : {"dave@localhost", "bob@localhost"})
        ASSERT_TRUE(DaxJabberJob::GetInstance()->StringSend(
            "<iq type='set' id='r-" + wxString(contact) + "'><query xmlns='jabber:iq:roster'><item jid='" +
            wxString(contact) + "'><group>Friends</group></item></query></iq>"));

    ASSERT_TRUE(Command("operator_broadcast_send"));
    const auto frames = Windows<DaxBroadcastFrm>();
    ASSERT_EQ(frames.size(), 1u);
    DaxBroadcastFrm* frame = frames[0];
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->IsTimed());
    EXPECT_FALSE(frame->Send());
    EXPECT_EQ(frame->GetStatusText(), "Choose the receivers first.");

    wxArrayString users, departs, groups;
    users.Add("bob@localhost");
    departs.Add("d1");
    groups.Add("Friends");
    frame->SetReceivers(users, departs, groups);
    frame->SetText("Notice", "Maintenance tonight");
    ASSERT_TRUE(frame->Send());
    ASSERT_TRUE(PumpUntil([&] { return frame->GetStatusText().StartsWith("Sent to "); }, kSlowWaitMs));
    EXPECT_EQ(frame->GetStatusText(), "Sent to 3 users.") << s_server->Log();

    const auto isBroadcast = [](const std::string& m) { return Has(m, "Maintenance tonight") && Has(m, "broadcast"); };
    const std::string atBob = bob->WaitForMessage(isBroadcast, kSlowWaitMs);
    ASSERT_FALSE(atBob.empty());
    EXPECT_TRUE(Has(atBob, "alice@localhost"));
    EXPECT_FALSE(carol->WaitForMessage(isBroadcast, kSlowWaitMs).empty());  // Sales East lies under Sales
    EXPECT_FALSE(dave->WaitForMessage(isBroadcast, kSlowWaitMs).empty());
    // Each once; erin (another department, no group) is not among them.
    EXPECT_EQ(DeliveredTo(BroadcastIdIn(atBob)), "bob@localhost carol@localhost dave@localhost");
}

TEST_F(WithServer, TimedBroadcastWaitsIsListedAndCancelled) {
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(Command("operator_timer_broadcast_send"));
    const auto frames = Windows<DaxBroadcastFrm>();
    ASSERT_EQ(frames.size(), 1u);
    DaxBroadcastFrm* frame = frames[0];
    ASSERT_TRUE(frame->IsTimed());
    wxArrayString users;
    users.Add("erin@localhost");
    frame->SetReceivers(users, {}, {});
    frame->SetText("Later", "Tomorrow's plan");
    frame->SetTime(wxDateTime::Now() - wxTimeSpan::Hours(2));
    EXPECT_FALSE(frame->Send());
    EXPECT_EQ(frame->GetStatusText(), "Choose a time in the future.");
    frame->SetTime(wxDateTime::Now() + wxTimeSpan::Hours(2));
    ASSERT_TRUE(frame->Send());
    ASSERT_TRUE(PumpUntil([&] { return frame->GetStatusText().StartsWith("It will be sent at "); }, kSlowWaitMs))
        << frame->GetStatusText();

    ASSERT_TRUE(Command("operator_timer_broadcast_mgr"));
    TimerBroadcastListFrm* list = TimerBroadcastListFrm::GetInstance();
    EXPECT_TRUE(list->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return list->GetItems().size() == 1; }, kSlowWaitMs));
    const BroadcastDraft waiting = list->GetItems()[0];
    EXPECT_EQ(waiting.body, "Tomorrow's plan");
    EXPECT_EQ(waiting.users, users);
    EXPECT_TRUE(waiting.at.IsLaterThan(wxDateTime::Now() + wxTimeSpan::Hour()));

    const int loads = list->GetLoadCount();
    ASSERT_TRUE(list->CancelBroadcast(waiting.id));
    ASSERT_TRUE(PumpUntil([&] { return list->GetLoadCount() > loads && list->GetItems().empty(); }, kSlowWaitMs));
    EXPECT_TRUE(Has(s_server->Log(), "talvix-broadcast " + waiting.id.ToStdString() + " cancelled"));
    EXPECT_EQ(DeliveredTo(waiting.id.ToStdString()), "-");
}

TEST_F(WithServer, ServerRefusesBadRequestsAndSendsTimedOnesAtTheirTime) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    struct Case {
        const char* payload;
        const char* condition;
    };
    const Case cases[] = {
        {"<broadcast xmlns='urn:talvix:broadcast'><user jid='carol@localhost'/><body></body></broadcast>", "bad-request"},
        {"<broadcast xmlns='urn:talvix:broadcast'><user jid='carol@elsewhere.org'/><body>x</body></broadcast>", "bad-request"},
        {"<broadcast xmlns='urn:talvix:broadcast'><department id='nobody-here'/><body>x</body></broadcast>", "bad-request"},
        {"<broadcast xmlns='urn:talvix:broadcast' at='soon'><user jid='carol@localhost'/><body>x</body></broadcast>", "bad-request"},
        {"<broadcasts xmlns='urn:talvix:broadcast'><cancel id='t999'/></broadcasts>", "item-not-found"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const std::string id = "bad" + std::to_string(++n);
        bob->Send("<iq type='set' id='" + id + "' to='localhost'>" + std::string(c.payload) + "</iq>");
        const std::string reply = bob->WaitForIq([&](const std::string& iq) { return Has(iq, "'" + id + "'") || Has(iq, "\"" + id + "\""); }, kSlowWaitMs);
        EXPECT_TRUE(Has(reply, "error") && Has(reply, c.condition)) << reply;
    }
    // A timed one a moment ahead: listed while it waits, then delivered.
    const std::string at = talvix::broadcast::FormatTime(wxDateTime::Now() + wxTimeSpan::Seconds(3)).ToStdString();
    bob->Send("<iq type='set' id='soon1' to='localhost'><broadcast xmlns='urn:talvix:broadcast' at='" + at +
              "'><user jid='carol@localhost'/><body>In a moment</body></broadcast></iq>");
    const std::string accepted = bob->WaitForIq([](const std::string& iq) { return Has(iq, "soon1"); }, kSlowWaitMs);
    ASSERT_TRUE(Has(accepted, "result")) << accepted;
    EXPECT_FALSE(carol->WaitForMessage([](const std::string& m) { return Has(m, "In a moment"); }, kSlowWaitMs).empty());
    EXPECT_EQ(DeliveredTo(BroadcastIdIn(accepted)), "carol@localhost");
}

TEST_F(WithServer, RoomListShowsTheServiceRoomsAndEntersOne) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    bob->Send("<presence to='planning@conference.localhost/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    // Rooms are hidden by default: bob makes his public.
    bob->Send("<iq type='set' id='cfg1' to='planning@conference.localhost'><query "
              "xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='submit'><field var='FORM_TYPE'>"
              "<value>http://jabber.org/protocol/muc#roomconfig</value></field><field var='muc#roomconfig_publicroom'>"
              "<value>1</value></field></x></query></iq>");
    bob->Send("<iq type='get' id='rooms1' to='conference.localhost'><query xmlns='http://jabber.org/protocol/disco#items'/></iq>");
    const std::string rooms = bob->WaitForIq([](const std::string& iq) { return Has(iq, "rooms1"); }, kSlowWaitMs);
    ASSERT_TRUE(Has(rooms, "planning@")) << rooms;
    ASSERT_TRUE(SignIn());

    ASSERT_TRUE(Command("operator_multalklist"));
    MulTalkListFrame* list = MulTalkListFrame::Find();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return list->GetLoadCount() > 0; }, kSlowWaitMs)) << list->GetStatusText();
    ASSERT_EQ(list->GetRooms().size(), 1u) << list->GetStatusText();
    EXPECT_EQ(list->GetRooms()[0].jid, "planning@conference.localhost");

    // A double click enters the room: bob's line reaches alice's room window.
    wxListCtrl* rows = FindChild<wxListCtrl>(list);
    ASSERT_NE(rows, nullptr);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, rows->GetId());
    activate.SetEventObject(rows);
    activate.m_itemIndex = 0;
    rows->GetEventHandler()->ProcessEvent(activate);
    DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom("planning@conference.localhost");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return room->IsShown(); }, kSlowWaitMs));
    const auto heard = [&] {
        for (const auto& line : room->GetLines())
            if (line.text.Contains("hello room")) return true;
        return false;
    };
    // alice's presence may reach the service after bob's line: he says it again until she hears it.
    bool got = false;
    for (int i = 0; i < 60 && !got; ++i) {
        bob->Send("<message to='planning@conference.localhost' type='groupchat'><body>hello room</body></message>");
        got = PumpUntil(heard, 1000);
    }
    EXPECT_TRUE(got);
}

}  // namespace
}  // namespace talvix::test
