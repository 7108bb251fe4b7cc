// The chat-session facade on alice's client signed in to a private prosody:
// rooms arranged within the display, rooms opened from receiver XML, from the
// picker and from a server's remote start, and a multi-user room bob joins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include "ChatRoomPeople.h"
#include "ChatSessionMgr.h"
#include "DaxChatRoom.h"
#include "DaxEmailFrame.h"
#include "DaxSmsComposer.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxSelectUser.h"
#include "DaxUserSimpleInfo.h"
#include "AutomationEventTypes.h"
#include "HResult.h"
#include "HostMessageFunctions.h"
#include "Interceptor.h"
#include "InterceptorContext.h"
#include "DefaultInterceptorPoint.h"
#include "MessageBean.h"
#include "PellamToasterBox.h"
#include "MyWebManager.h"
#include "ReceiverList.h"
#include "SniffingEvtHandler.h"
#include "JabberEvent.h"
#include "MessageManager.h"
#include "OstrelEventTypes.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "RosterContacts.h"
#include "signed_in_topframe.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::ModalAnswer;
using talvix::test::ProsodyOptions;
using talvix::test::PumpForMessage;
using talvix::test::PumpUntil;

namespace {

using talvix::test::Has;
using talvix::test::kFixture;

/// What the picker is made to choose, or a cancel.
struct Pick {
    wxArrayString users, departs, groups;
    bool ok = true;
};

/// Answers the select-user dialog with `pick`; message boxes with `boxAnswer`.
std::unique_ptr<ModalAnswer> AnswerPicker(const Pick& pick, int boxAnswer = wxID_OK) {
    return std::make_unique<ModalAnswer>([pick, boxAnswer](wxDialog* dialog) -> int {
        auto* picker = dynamic_cast<DaxSelectUser*>(dialog);
        if (!picker) return boxAnswer;
        for (const wxString& u : pick.users) EXPECT_TRUE(picker->SelectUser(u)) << u;
        for (const wxString& d : pick.departs) EXPECT_TRUE(picker->SelectDepart(d)) << d;
        for (const wxString& g : pick.groups) EXPECT_TRUE(picker->SelectGroup(g)) << g;
        return pick.ok ? wxID_OK : wxID_CANCEL;
    });
}

}  // namespace

class ChatFacade : public talvix::test::SignedInTopFrame<ChatFacade> {
public:
    /// The suite's server; `fixtureEntry` ("name": value) is added to the organisation fixture.
    static ProsodyOptions ServerOptions(const std::string& fixtureEntry = "") {
        ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "carol", "pusher"}, kFixture);
        if (!fixtureEntry.empty()) o.fixtureJson.insert(o.fixtureJson.find('{') + 1, fixtureEntry + ",");
        o.pushers = {"pusher@localhost"};
        o.upload = true;  // files offered from the portal
        return o;
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTopFrame::SetUp());
        // The picker lists the organisation once it has arrived.
        ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo("bob@localhost").GetNick() == "Bob Builder"; }, kSlowWaitMs));
    }
    static size_t Rooms() { return MessageManager::GetInstance()->GetRoomCount(); }
    /// The one multi-user room the facade made, or null.
    static DaxChatRoom* MucRoom() {
        for (DaxChatRoom* room : Windows<DaxChatRoom>())
            if (room->IsMultiUser() && room->GetRoomId().StartsWith("mucroom_")) return room;
        return nullptr;
    }
    static ChatSessionMgr& Facade() { return *ChatSessionMgr::GetInstance(); }
};

TEST_F(ChatFacade, RoomWindowsStayWithinTheDisplay) {
    ASSERT_EQ(Facade().OpenChat("bob@localhost", ROOMTYPE_SINGLE), 1);
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsShown());
    const wxSize display = wxDisplay(0u).GetGeometry().GetSize();
    ASSERT_EQ(display, wxSize(1280, 1024)) << "the test display";

    struct Case {
        const char* what;
        bool move;
        int a, b;
        wxPoint pos;  // expected for moves
        wxSize size;  // expected for sizes
    };
    const Case cases[] = {
        {"left and below the display", true, -5, 99999, {0, 1022}, {}},
        {"right of the display", true, 5000, 10, {1278, 10}, {}},
        {"inside", true, 100, 200, {100, 200}, {}},
        {"larger than the display", false, 5000, 5000, {}, {1280, 1024}},
        {"negative width", false, -3, 0, {}, {1, 1}},
        {"ordinary", false, 500, 400, {}, {500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxRect before = room->GetRect();
        if (c.move) {
            ASSERT_EQ(Facade().MoveChat(room->GetRoomId(), c.a, c.b), 1);
            EXPECT_EQ(room->GetPosition(), c.pos);
            EXPECT_EQ(room->GetSize(), before.GetSize());
        } else {
            ASSERT_EQ(Facade().SizeChat(room->GetRoomId(), c.a, c.b), 1);
            EXPECT_EQ(room->GetSize(), c.size);
            EXPECT_EQ(room->GetPosition(), before.GetPosition());
        }
    }
    // Unknown rooms: nothing, 0.
    EXPECT_EQ(Facade().MoveChat("nobody@localhost", 1, 1), 0);
    EXPECT_EQ(Facade().SizeChat("nobody@localhost", 1, 1), 0);
    EXPECT_EQ(Facade().MinizeChat("nobody@localhost", true), 0);
    EXPECT_EQ(Facade().MaxizeChat("nobody@localhost"), 0);
    EXPECT_EQ(Facade().CloseChat("nobody@localhost"), 0);
    EXPECT_EQ(Facade().OpenChat("bob@localhost", static_cast<ROOMTYPE>(2)), 0);

    // "All" is a room name, not every room.
    const size_t open = Rooms();
    EXPECT_EQ(Facade().CloseChat("All"), 0);
    EXPECT_EQ(Rooms(), open);
    EXPECT_EQ(Facade().CloseChat("all"), 1);
    EXPECT_EQ(Rooms(), 0u);
}

TEST_F(ChatFacade, RoomWindowsMaximizeIconizeAndRestoreUnderAWindowManager) {
    // Only a window manager carries a maximize or iconize out and reports it.
    talvix::test::OpenboxSession openbox;
    ASSERT_TRUE(openbox.Ready()) << "openbox did not start";
    ASSERT_EQ(Facade().OpenChat("bob@localhost", ROOMTYPE_SINGLE), 1);
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return room->IsShownOnScreen(); }, kSlowWaitMs));

    EXPECT_EQ(Facade().MaxizeChat(room->GetRoomId()), 1);
    EXPECT_TRUE(PumpUntil([&] { return room->IsMaximized(); }, kSlowWaitMs));
    EXPECT_EQ(Facade().MinizeChat(room->GetRoomId(), true), 1);
    EXPECT_TRUE(PumpUntil([&] { return room->IsIconized(); }, kSlowWaitMs));
    EXPECT_EQ(Facade().MinizeChat(room->GetRoomId(), false), 1);
    EXPECT_TRUE(PumpUntil([&] { return !room->IsIconized() && room->IsShownOnScreen(); }, kSlowWaitMs));
}

TEST_F(ChatFacade, ReceiverXmlChoosesTheRoom) {
    ChatSessionMgr& facade = Facade();
    // Not XML: one user at the server, the text in the input.
    EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("bob", CHATREQ_RECEIVERS, "plain", true), 0);
    DaxChatRoom* bob = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->GetInput(), "plain");
    EXPECT_TRUE(bob->IsInputEditable());

    // Refused or empty receivers create nothing.
    const size_t open = Rooms();
    EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("<to><user username='bob'/></to>", CHATREQ_RECEIVERS, "x", true),
              comlite::E_INVALIDARG);
    EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("<receiver><user username='bob' type='boss'/></receiver>",
                                                         CHATREQ_RECEIVERS, "x", true), -1);
    EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("<Receiver><user username=''/><other username='bob'/></Receiver>",
                                                         CHATREQ_RECEIVERS, "x", true), -1);
    EXPECT_EQ(Rooms(), open);

    // Receiver types in any letter case, as a caller's list writes them: one
    // group opens its group room; a department a multi-user room inviting it
    // (one without members here: nobody is left an invitation for later tests).
    const struct {
        const char* list;
        bool groupRoom;
    } typed[] = {{"team[group]", true}, {"team[GROUP]", true}, {"sales[depart]", false}, {"sales[DEPART]", false}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.list);
        ASSERT_EQ(facade.CloseChat("all"), 1);
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg(BuildReceiverXml(c.list), CHATREQ_RECEIVERS, "for them",
                                                             false), 0);
        DaxChatRoom* room = c.groupRoom ? MessageManager::GetInstance()->FindChatRoom("group_team@conference.localhost")
                                        : MucRoom();
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetInput(), "for them");
        EXPECT_FALSE(room->IsInputEditable());
        if (!c.groupRoom) EXPECT_EQ(room->GetInvitedDeparts(), wxArrayString(1, "sales"));
    }
}

TEST_F(ChatFacade, MultiUserRoomInvitesBobWhoJoinsAndTalks) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // A contact group of the roster: its members are invited too.
    ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); }, kSlowWaitMs));
    RosterContact dave;
    dave.jid = "dave@localhost";
    dave.groups.Add("team");
    RosterContacts::GetInstance()->SetContacts({dave});
    ASSERT_EQ(Facade().CreateUserChatRoomWithSelectUserDlg(
                  "<receiver><USER username='bob@localhost' type='User'/><user username='team' type='group'/>"
                  "<user username='d1' type='depart'/></receiver>",
                  CHATREQ_RECEIVERS, "agenda", true),
              0);
    DaxChatRoom* room = MucRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsShown());
    EXPECT_EQ(room->GetInput(), "agenda");
    EXPECT_EQ(room->GetInvitedDeparts(), wxArrayString(1, "d1"));
    EXPECT_EQ(room->GetInvitedGroups(), wxArrayString(1, "team"));
    // Named once, in the department, in the group: each invited once; never alice herself.
    wxArrayString invited = room->GetInvited();
    invited.Sort();
    const wxString expected[] = {"bob@localhost", "carol@localhost", "dave@localhost"};
    EXPECT_EQ(invited, wxArrayString(3, expected));

    const std::string invite = PumpForMessage(
        *bob, [](const std::string& m) { return Has(m, "jabber:x:conference") && Has(m, "mucroom_"); }, kSlowWaitMs);
    ASSERT_FALSE(invite.empty()) << s_server->Log();
    const std::string roomJid = room->GetRoomId().ToStdString();
    ASSERT_TRUE(Has(invite, roomJid)) << invite;
    bob->Send("<presence to='" + roomJid + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    bob->Send("<message to='" + roomJid + "' type='groupchat'><body>bob joined</body></message>");
    ASSERT_TRUE(PumpUntil([&] {
        for (const ChatLine& line : room->GetLines())
            if (line.text == "bob joined") return true;
        return false;
    }, kSlowWaitMs));
    ASSERT_TRUE(room->SendInput());
    EXPECT_FALSE(PumpForMessage(*bob, [](const std::string& m) { return Has(m, "agenda"); }, kSlowWaitMs).empty());

    // A plain message to a user needs no room.
    EXPECT_EQ(Facade().SendMessageW(wxEmptyString, "bob@localhost", "direct line", ROOMTYPE_SINGLE), 0);
    const std::string direct =
        PumpForMessage(*bob, [](const std::string& m) { return Has(m, "direct line"); }, kSlowWaitMs);
    EXPECT_TRUE(Has(direct, "type='chat'") || Has(direct, "type=\"chat\"")) << direct;
}

TEST_F(ChatFacade, PickerRequestsByKind) {
    ChatSessionMgr& facade = Facade();
    {   // Cancelled: 0, nothing made.
        Pick cancel;
        cancel.ok = false;
        auto answer = AnswerPicker(cancel);
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("", CHATREQ_PORTAL, "", true), 0);
        EXPECT_EQ(Rooms(), 0u);
    }
    {   // Nobody picked: -1.
        auto answer = AnswerPicker(Pick{});
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("", CHATREQ_PORTAL, "", true), -1);
    }
    {   // Kind 2, not editable: the text stays, the input is locked.
        Pick one;
        one.users.Add("bob@localhost");
        auto answer = AnswerPicker(one);
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("", CHATREQ_SIMPLE, "locked text", false), 0);
        DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetInput(), "locked text");
        EXPECT_FALSE(room->IsInputEditable());
        EXPECT_TRUE(room->IsShown());
    }
    {   // Kind 1, two users: a room description of domain ostrel is needed.
        Pick two;
        two.users.Add("bob@localhost");
        two.users.Add("carol@localhost");
        auto answer = AnswerPicker(two);
        const size_t open = Rooms();
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("<roominfo domain='elsewhere'/>", CHATREQ_REMOTE_START, "", true),
                  comlite::E_INVALIDARG);
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("not xml", CHATREQ_REMOTE_START, "", true), comlite::E_INVALIDARG);
        EXPECT_EQ(Rooms(), open);
        const wxString info = "<roominfo domain='OSTREL' subject='plans'/>";
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg(info, CHATREQ_REMOTE_START, "", true), 0);
        ASSERT_NE(MucRoom(), nullptr);
        EXPECT_EQ(MucRoom()->GetRoomInfo(), info);
    }
    {   // Kind 1, one contact group: its group room, no description needed.
        ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); }, kSlowWaitMs));
        RosterContact dave;
        dave.jid = "dave@localhost";
        dave.groups.Add("team");
        RosterContacts::GetInstance()->SetContacts({dave});
        Pick group;
        group.groups.Add("team");
        auto answer = AnswerPicker(group);
        EXPECT_EQ(facade.CreateUserChatRoomWithSelectUserDlg("", CHATREQ_REMOTE_START, "", true), 0);
        EXPECT_NE(MessageManager::GetInstance()->FindChatRoom("group_team@conference.localhost"), nullptr);
    }
}

namespace {
/// Answers a file chooser with `path` once the chooser itself holds it (GTK
/// selects a file only after its folder has loaded); cancels at the deadline.
class FileChooserAnswer : public wxTimer {
public:
    explicit FileChooserAnswer(wxString path) : m_path(std::move(path)) {}
    ~FileChooserAnswer() override { Stop(); }
    void Answer(wxFileDialog* files) {
        if (files == m_files) return;  // the dialog and its base both tell the hooks
        m_files = files;
        files->SetPath(m_path);
        m_deadline = wxGetLocalTimeMillis().GetValue() + kSlowWaitMs;
        Start(20);
    }
    void Notify() override {
        if (!m_files) return;
        const bool held = m_files->GetPath() == m_path;
        if (!held && wxGetLocalTimeMillis().GetValue() < m_deadline) return;
        Stop();
        m_files->EndModal(held ? wxID_OK : wxID_CANCEL);
        m_files = nullptr;
    }

private:
    wxString m_path;
    wxFileDialog* m_files = nullptr;
    wxLongLong_t m_deadline = 0;
};
}  // namespace

TEST_F(ChatFacade, FilePortalToSeveralPeopleOffersTheFileToEach) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    const wxString folder = wxFileName::CreateTempFileName("talvix-portal");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    const wxString file = folder + "/minutes.txt";
    {
        wxFFile out(file, "w");
        ASSERT_TRUE(out.IsOpened() && out.Write(wxString("minutes of the meeting")));
    }

    FileChooserAnswer chooser(file);
    const auto answerWith = [&chooser](const Pick& pick) {
        return std::make_unique<ModalAnswer>([&chooser, pick](wxDialog* dialog) -> int {
            if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
                chooser.Answer(files);
                return wxID_NONE;
            }
            auto* picker = dynamic_cast<DaxSelectUser*>(dialog);
            if (!picker) return wxID_OK;
            for (const wxString& u : pick.users) EXPECT_TRUE(picker->SelectUser(u)) << u;
            for (const wxString& g : pick.groups) EXPECT_TRUE(picker->SelectGroup(g)) << g;
            return wxID_OK;
        });
    };

    // Two people: a room for both, and the file offered to each of them.
    Pick two;
    two.users.Add("bob@localhost");
    two.users.Add("carol@localhost");
    {
        auto answer = answerWith(two);
        EXPECT_EQ(BeginPortalNativeImpl(2, wxEmptyString), 0);
        EXPECT_TRUE(answer->messages.empty());
    }
    ASSERT_NE(MucRoom(), nullptr);
    for (BareXmppClient* peer : {bob.get(), carol.get()}) {
        const std::string offer = PumpForMessage(
            *peer, [](const std::string& m) { return Has(m, "urn:talvix:file") && Has(m, "minutes.txt"); }, kSlowWaitMs);
        EXPECT_FALSE(offer.empty()) << s_server->Log();
    }

    // A contact group's room names nobody to send to: the user is told.
    ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); }, kSlowWaitMs));
    RosterContact dave;
    dave.jid = "dave@localhost";
    dave.groups.Add("team");
    RosterContacts::GetInstance()->SetContacts({dave});
    Pick group;
    group.groups.Add("team");
    auto answer = answerWith(group);
    EXPECT_EQ(BeginPortalNativeImpl(2, wxEmptyString), 0);
    EXPECT_NE(MessageManager::GetInstance()->FindChatRoom("group_team@conference.localhost"), nullptr);
    ASSERT_EQ(answer->messages.size(), 1u);
    EXPECT_EQ(answer->messages[0], "A file is sent to people, not to a group's room. Choose the people to send it to.");
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(ChatFacade, RemoteStartAsksAgainUntilSomeonePickedOrTheUserCloses) {
    // Nobody picked, the user says Cancel once (pick again), then OK (close).
    int boxes = 0;
    int pickers = 0;
    auto answer = std::make_unique<ModalAnswer>([&](wxDialog* dialog) -> int {
        if (dynamic_cast<DaxSelectUser*>(dialog)) {
            ++pickers;
            return wxID_OK;
        }
        return ++boxes == 1 ? wxID_CANCEL : wxID_OK;
    });
    Facade();  // the facade hears remote starts once it exists
    JabberEvent start(talEVT_OSTREL_RYM_REMOTESTART);
    start.SetString("<roominfo domain='ostrel'/>");
    DaxJabberEventCenter::GetInstance()->SendEvent(start, 0);
    EXPECT_EQ(pickers, 2);
    EXPECT_EQ(boxes, 2);
    ASSERT_FALSE(answer->messages.empty());
    EXPECT_EQ(answer->messages.back(), "No users selected, Close?");
    answer.reset();

    // A department picked: a multi-user room carrying the description.
    ModalAnswer group([](wxDialog* dialog) -> int {
        if (auto* picker = dynamic_cast<DaxSelectUser*>(dialog)) {
            picker->SelectDepart("d1");
            return wxID_OK;
        }
        return wxID_OK;
    });
    JabberEvent again(talEVT_OSTREL_RYM_REMOTESTART);
    again.SetString("<roominfo domain='ostrel'/>");
    DaxJabberEventCenter::GetInstance()->SendEvent(again, 0);
    ASSERT_NE(MucRoom(), nullptr);
    EXPECT_EQ(MucRoom()->GetInvitedDeparts(), wxArrayString(1, "d1"));
    EXPECT_EQ(MucRoom()->GetInvited().size(), 2u);  // bob and carol of the department
    EXPECT_EQ(MucRoom()->GetRoomInfo(), "<roominfo domain='ostrel'/>");
}

TEST_F(ChatFacade, PushedMeetingAddOpensARoomWithItsDescription) {
    ModalAnswer answer([](wxDialog* dialog) -> int {
        if (auto* picker = dynamic_cast<DaxSelectUser*>(dialog)) {
            picker->SelectUser("bob@localhost");
            picker->SelectUser("carol@localhost");
        }
        return wxID_OK;
    });
    Facade();
    // The server pushes a meeting "add" (sent for it by the pusher account).
    auto pusher = Peer("pusher");
    ASSERT_TRUE(pusher);
    const std::string me = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();
    pusher->Send("<iq type='set' id='p1' to='localhost'><push xmlns='urn:talvix:push'><iq type='set' id='m1' to='" + me +
                 "'><x xmlns='jabber:iq:messageToword'><meeting action='add'><roomId>r9</roomId>"
                 "<title>Plans &amp; budget</title></meeting></x></iq></push></iq>");
    ASSERT_TRUE(PumpUntil([] { return MucRoom() != nullptr; }, kSlowWaitMs));
    DaxChatRoom* room = MucRoom();
    EXPECT_TRUE(IsOstrelRoomInfo(room->GetRoomInfo())) << room->GetRoomInfo();
    EXPECT_NE(room->GetRoomInfo().Find("Plans &amp; budget"), wxNOT_FOUND) << room->GetRoomInfo();
    wxArrayString invited = room->GetInvited();
    invited.Sort();
    ASSERT_EQ(invited.size(), 2u);
    EXPECT_EQ(invited[0], "bob@localhost");
    EXPECT_EQ(invited[1], "carol@localhost");
}

// ---- host message functions -------------------------------------------------

namespace {
/// Counts the receiver-check answers the IM core sends out.
struct CheckAnswers : wxEvtHandler {
    CheckAnswers() {
        Bind(jabEVT_JABBER_CHECK_USERS, [this](JabberEvent& e) {
            e.Skip();
            ++count;
        });
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_CHECK_USERS, "test", "check");
    }
    ~CheckAnswers() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, jabEVT_JABBER_CHECK_USERS); }
    int count = 0;
};
}  // namespace

TEST(HostMessageRules, ReceiverListsAndXml) {
    const struct {
        const char* list;
        const char* xml;
    } cases[] = {
        {"alice,sales[depart],team[group]",
         "<receiver><user username=\"alice\" type=\"\"/><user username=\"sales\" type=\"depart\"/>"
         "<user username=\"team\" type=\"group\"/></receiver>"},
        {"a,,b", "<receiver><user username=\"a\" type=\"\"/><user username=\"\" type=\"\"/>"
                 "<user username=\"b\" type=\"\"/></receiver>"},
        {"a,", "<receiver><user username=\"a\" type=\"\"/></receiver>"},
        {"", "<receiver></receiver>"},
        {"x[user", "<receiver><user username=\"x\" type=\"user\"/></receiver>"},
        {"R&D<1>", "<receiver><user username=\"R&amp;D&lt;1&gt;\" type=\"\"/></receiver>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(BuildReceiverXml(wxString::FromUTF8(c.list)), wxString::FromUTF8(c.xml));
    }
    // A crafted name stays one user: no group smuggled in.
    const wxString crafted = "a\"/><user username=\"g\" type=\"group\"/><x y=\"";
    ChatRoomPeople people;
    ASSERT_TRUE(ReadReceivers(BuildReceiverXml(crafted), "localhost", &people));
    EXPECT_EQ(people.users.size(), 1u);
    EXPECT_TRUE(people.groups.empty());
    EXPECT_EQ(JoinReceiverList(ParseReceiverList("bob,team[GROUP],d1[depart]")), "bob,team[GROUP],d1[depart]");
}

TEST(HostMessageRules, ActionIdsAndStateAnswers) {
    talvix::hostmsg::SetActionCounter(1048575);
    const long before = static_cast<long>(std::time(nullptr));
    long id = 0;
    ASSERT_TRUE(GetNextActionID().ToLong(&id));
    EXPECT_GE(id, before);  // the counter wrapped to 0, not 1048576
    EXPECT_LE(id, static_cast<long>(std::time(nullptr)));
    long next = 0;
    ASSERT_TRUE(GetNextActionID().ToLong(&next));
    EXPECT_GE(next - id, 1);

    const struct {
        const char* response;
        const char* kept;
    } answers[] = {
        {"<x><result>bob:1</result></x>", "bob:1"},
        {"</result>a<result>b", "</result>a<result>b"},  // no closing tag after the opening one
        {"</result><result>b</result>", "b"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.response);
        EXPECT_EQ(talvix::hostmsg::ResultOfResponse(a.response), a.kept);
    }
    EXPECT_EQ(talvix::hostmsg::BatchStateRequest("a&b<c>"),
              "<talvix><action type='get'>talvix.action.statecheck</action><body><usernames>a&amp;b&lt;c&gt;"
              "</usernames></body></talvix>");
    EXPECT_EQ(talvix::hostmsg::BatchStateRequest(wxString()),
              "<talvix><action type='get'>talvix.action.statecheck</action><body><usernames></usernames></body>"
              "</talvix>");
}

TEST_F(ChatFacade, CheckedMessagesAndBroadcastsReachTheirReceivers) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    const auto InputIs = [](const wxString& text) {
        for (DaxChatRoom* room : Windows<DaxChatRoom>())
            if (room->GetInput() == text) return true;
        return false;
    };
    // Null receivers refuse at once; nothing is stored.
    EXPECT_EQ(SendMessageToImpl(L"x", 1, nullptr), 1);
    EXPECT_EQ(SendBroadcastToImpl(L"x", nullptr), 1);
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());

    // No automation object alive: the answer is carried out all the same.
    CheckAnswers answers;
    EXPECT_EQ(SendMessageToImpl(L"no object alive", 1, L"bob"), 0);
    ASSERT_TRUE(PumpUntil([&] { return InputIs("no object alive"); }, kSlowWaitMs)) << s_server->Log();
    EXPECT_EQ(answers.count, 1);
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());

    // The shut-down chain releases the process's answer handler while wx and
    // the event centre run (none outlives them); a later check makes a new one.
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    const size_t listening = centre->GetHandlerCount(jabEVT_JABBER_CHECK_USERS);
    talvix::hostmsg::ReleaseCheckAnswers();
    EXPECT_EQ(centre->GetHandlerCount(jabEVT_JABBER_CHECK_USERS), listening - 1);
    talvix::hostmsg::ReleaseCheckAnswers();  // twice is harmless
    EXPECT_EQ(SendMessageToImpl(L"after a release", 1, L"bob"), 0);
    EXPECT_EQ(centre->GetHandlerCount(jabEVT_JABBER_CHECK_USERS), listening);
    // Only the handler takes the action off the pending list.
    ASSERT_TRUE(PumpUntil([&] { return answers.count == 2 && talvix::hostmsg::PendingActionIds().empty(); },
                          kSlowWaitMs))
        << s_server->Log();
    answers.count = 1;

    // Two taps (two automation objects): the action is carried out once.
    SniffingEvtHandler tap1, tap2;
    EXPECT_EQ(SendMessageToImpl(L"agenda for all", 0, L"bob,nobody,d1[depart]"), 0);
    ASSERT_TRUE(PumpUntil([&] { return InputIs("agenda for all"); }, kSlowWaitMs)) << s_server->Log();
    EXPECT_TRUE(Has(s_server->Log(), "kept bob,d1")) << s_server->Log();
    DaxChatRoom* room = MucRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetInput(), "agenda for all");
    EXPECT_FALSE(room->IsInputEditable());
    EXPECT_EQ(room->GetInvitedDeparts(), wxArrayString(1, "d1"));
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());

    // A crafted name is no user of the server: the check drops it, nothing opens.
    const size_t rooms = Rooms();
    EXPECT_EQ(SendMessageToImpl(L"crafted", 1, L"a\"/><user username=\"g\" type=\"group\"/><x y=\""), 0);
    ASSERT_TRUE(PumpUntil([&] { return answers.count == 3; }, kSlowWaitMs));
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());
    EXPECT_EQ(Rooms(), rooms);

    // Broadcasts: bob by name, carol through the department. Before the
    // server's answer is taken, answers that are not the answer to this
    // request run nothing: one naming another action (it must not choose what
    // runs), one for an id nobody stored, one of a form nobody knows.
    EXPECT_EQ(SendBroadcastToImpl(L"fire drill at noon", L"bob,d1[depart]"), 0);
    const wxArrayString waiting = talvix::hostmsg::PendingActionIds();
    ASSERT_EQ(waiting.size(), 1u);
    const struct {
        int form;
        const char* action;
        wxString id;
    } foreign[] = {{0, "SendMessageToImpl", waiting[0]}, {0, "SendBroadcastToImpl", "no-such-id"}, {7, "", waiting[0]}};
    for (const auto& f : foreign) {
        SCOPED_TRACE(f.action);
        JabberEvent answer(jabEVT_JABBER_CHECK_USERS, 0);
        answer.SetInt(f.form);
        answer.SetString(f.id);
        wxArrayString texts;
        texts.Add(f.action);
        texts.Add(f.id);
        texts.Add("bob");
        answer.SetStringArrData(texts);
        DaxJabberEventCenter::GetInstance()->SendEvent(answer, 0);
        EXPECT_EQ(Rooms(), rooms);
        EXPECT_EQ(talvix::hostmsg::PendingActionIds(), waiting);
    }
    for (BareXmppClient* peer : {bob.get(), carol.get()})
        EXPECT_FALSE(
            PumpForMessage(*peer, [](const std::string& m) { return Has(m, "fire drill at noon"); }, kSlowWaitMs).empty())
            << s_server->Log();
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());
    EXPECT_EQ(Rooms(), rooms);

    // A checked portal start takes the server's confirmed list: "nobody" is
    // no user of the server and gets no place among the receivers.
    EXPECT_EQ(BeginPortalExFromImpl(7, "bob,nobody", 1), 0);
    ASSERT_TRUE(PumpUntil([] { return Windows<DaxSmsComposer>().size() == 1; }, kSlowWaitMs)) << s_server->Log();
    EXPECT_EQ(Windows<DaxSmsComposer>()[0]->GetReceivers(), "bob@localhost");
    for (auto* w : Windows<DaxSmsComposer>()) w->Destroy();

    // Form B (the server does not check): the stored list goes ahead; a
    // crafted name stays one user.
    EXPECT_EQ(SendMessageToImpl(L"unchecked", 1, L"bob,a\"/><user username=\"g\" type=\"group\"/><x y=\""), 0);
    const wxArrayString ids = talvix::hostmsg::PendingActionIds();
    ASSERT_EQ(ids.size(), 1u);
    JabberEvent formB(jabEVT_JABBER_CHECK_USERS, 0);
    formB.SetInt(1);
    formB.SetString(ids[0]);
    DaxJabberEventCenter::GetInstance()->SendEvent(formB, 0);
    ASSERT_TRUE(PumpUntil([&] { return InputIs("unchecked"); }, kSlowWaitMs));
    for (DaxChatRoom* r : Windows<DaxChatRoom>())
        if (r->GetInput() == "unchecked") {
            EXPECT_TRUE(r->GetInvitedGroups().empty());
            EXPECT_FALSE(r->GetRoomId().StartsWith("group_"));
        }
    // The history page goes to the server's history account.
    EXPECT_EQ(ShowMessageHistoryImpl(nullptr, L"bob", L"chat"), 0);
    EXPECT_EQ(ShowMessageHistoryImpl(L"alice", L"bob", L"chat"), 1);
    EXPECT_TRUE(PumpUntil([] { return Has(s_server->Log(), "jabber:iq:messageToword from alice@localhost"); },
                          kSlowWaitMs))
        << s_server->Log();

    // The state check fails against a closed port: an empty answer.
    MyWebManager::GetInstance()->SetLinks({{"webserviceurl", "http://127.0.0.1:9/services/TalvixWebservice"}});
    wchar_t* state = GetBatchStateImpl(L"bob");
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state, L"");
    std::free(state);
}

TEST_F(ChatFacade, PendingActionsOfAnEndedSessionAreDropped) {
    EXPECT_EQ(SendBroadcastToImpl(L"later", L"bob"), 0);
    EXPECT_EQ(talvix::hostmsg::PendingActionIds().size(), 1u);
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    EXPECT_TRUE(PumpUntil([] { return talvix::hostmsg::PendingActionIds().empty(); }, kSlowWaitMs));
}

// ---- hooks the IM core and the toaster raise ----------------------------------

namespace {
/// Answers its hook with `answer` and keeps what the last run carried.
class RecordingHook : public Interceptor {
public:
    explicit RecordingHook(int answer) : m_answer(answer) {}
    int intercept(DefaultInterceptorPoint* point) override {
        ++runs;
        if (InterceptorContext* c = point->getContext()) {
            iParam = c->GetIParam();
            strParam = c->GetStrParam();
            arrParam = c->GetArrParam();
        }
        return m_answer;
    }
    int runs = 0;
    int iParam = -1;
    wxString strParam;
    wxArrayString arrParam;

private:
    int m_answer;
};
}  // namespace

TEST_F(ChatFacade, UnclaimedIqReachesItsHookWhichMaySilenceTheError) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    const std::string alice = DaxJabberJob::GetInstance()->GetMyJid().ToStdString();
    const auto ask = [&](const std::string& id) {
        bob->Send("<iq type='get' id='" + id + "' to='" + alice + "'><q xmlns='urn:example:unclaimed'/></iq>");
    };
    auto taking = std::make_shared<RecordingHook>(1);
    ASSERT_TRUE(RegisterInerceptor("ParseIQ", taking));
    ask("taken1");
    ASSERT_TRUE(PumpUntil([&] { return taking->runs == 1; }, kSlowWaitMs));
    EXPECT_TRUE(Has(taking->strParam.ToStdString(), "urn:example:unclaimed")) << taking->strParam;
    ASSERT_TRUE(UnRegisterInterceptor("ParseIQ", taking.get()));

    auto declining = std::make_shared<RecordingHook>(0);
    ASSERT_TRUE(RegisterInerceptor("ParseIQ", declining));
    ask("declined2");
    // Declined: the usual error answer; the taken one before it got none.
    std::string error;
    PumpUntil([&] {
        error = bob->WaitForIq([](const std::string& s) { return Has(s, "declined2"); }, 0);
        return !error.empty();
    }, kSlowWaitMs);
    UnRegisterInterceptor("ParseIQ", declining.get());
    ASSERT_FALSE(error.empty());
    EXPECT_TRUE(Has(error, "service-unavailable")) << error;
    EXPECT_TRUE(bob->WaitForIq([](const std::string& s) { return Has(s, "taken1"); }, 0).empty());
    EXPECT_EQ(declining->runs, 1);
}

TEST_F(ChatFacade, ToasterClickReachesItsHook) {
    const auto click = [](int answer) {
        auto hook = std::make_shared<RecordingHook>(answer);
        RegisterInerceptor("PellamToasterBox::OnLeftMouseClick", hook);
        auto* toaster = new PellamToasterBox(nullptr, 4, "toast-" + std::to_string(answer));
        MessageBean message;
        message.SetRootFrom("bob@localhost");
        message.SetBody("meeting moved");
        toaster->InitShowContent(message);
        toaster->StartTip();
        wxMouseEvent up(wxEVT_LEFT_UP);
        EXPECT_FALSE(toaster->GetChildren().empty());
        if (!toaster->GetChildren().empty()) {
            wxWindow* child = toaster->GetChildren().front();
            up.SetEventObject(child);
            child->GetEventHandler()->ProcessEvent(up);
        }
        UnRegisterInterceptor("PellamToasterBox::OnLeftMouseClick", hook.get());
        return hook;
    };
    auto taken = click(1);
    EXPECT_EQ(taken->runs, 1);
    EXPECT_EQ(taken->iParam, 4);
    EXPECT_EQ(taken->strParam, "bob@localhost");
    EXPECT_EQ(taken->arrParam, wxArrayString(1, "meeting moved"));
}

namespace {

TEST_F(ChatFacade, MessageAndMailPortalsOpenTheirWindowWithTheReceivers) {
    const struct {
        int kind;  // 7 text message, 8 e-mail
        const char* receivers;
        int result;
        const char* shown;  // the receiver field of the window opened
    } cases[] = {
        {7, "<receiver><user username='bob'/><user username='sales' type='group'/><item username='x'/>"
            "<user username=''/></receiver>", 0, "bob@localhost,sales@localhost"},
        {7, "", 0, ""},
        {7, "carol", 0, "carol@localhost"},
        {8, "<Receiver><USER username='bob@elsewhere'/><user username='carol'/><user username='bob'/></Receiver>", 0,
         "bob@localhost,carol@localhost"},
        {8, "not <xml", 0, "not <xml@localhost"},
        {8, "<rooms><user username='bob'/></rooms>", static_cast<int>(comlite::E_INVALIDARG), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receivers);
        EXPECT_EQ(BeginPortalNativeImpl(c.kind, c.receivers), c.result);
        wxString shown = "(no window)";
        if (c.kind == 7 && Windows<DaxSmsComposer>().size() == 1) shown = Windows<DaxSmsComposer>()[0]->GetReceivers();
        if (c.kind == 8 && Windows<DaxEmailFrame>().size() == 1) shown = Windows<DaxEmailFrame>()[0]->GetReceivers();
        EXPECT_EQ(shown, c.shown);
        for (auto* w : Windows<DaxSmsComposer>()) w->Destroy();
        for (auto* w : Windows<DaxEmailFrame>()) w->Destroy();
        talvix::test::PumpPending();
    }
}

}  // namespace

/// A server that does not check receivers: it answers the check
/// feature-not-implemented, so the caller's own list goes ahead (form B).
class ChatFacadeUncheckedServer : public ChatFacade {
protected:
    static void SetUpTestSuite() { StartServer(ServerOptions(R"("checkusers": false)")); }
};

TEST_F(ChatFacadeUncheckedServer, CallersOwnListGoesAheadOnlyForFeatureNotImplemented) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    CheckAnswers answers;
    SniffingEvtHandler tap;

    // A message: the unchecked list as given, a name the server does not know included.
    EXPECT_EQ(SendMessageToImpl(L"not checked", 1, L"bob,nobody,d1[depart]"), 0);
    ASSERT_TRUE(PumpUntil([] { return MucRoom() && MucRoom()->GetInput() == "not checked"; }, kSlowWaitMs))
        << s_server->Log();
    DaxChatRoom* room = MucRoom();
    EXPECT_NE(room->GetInvited().Index("bob@localhost"), wxNOT_FOUND);
    EXPECT_NE(room->GetInvited().Index("nobody@localhost"), wxNOT_FOUND);
    EXPECT_EQ(room->GetInvitedDeparts(), wxArrayString(1, "d1"));
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());

    // A broadcast reaches bob by name and carol through the department.
    EXPECT_EQ(SendBroadcastToImpl(L"unchecked drill", L"bob,d1[depart]"), 0);
    for (BareXmppClient* peer : {bob.get(), carol.get()})
        EXPECT_FALSE(
            PumpForMessage(*peer, [](const std::string& m) { return Has(m, "unchecked drill"); }, kSlowWaitMs).empty())
            << s_server->Log();

    // A checked portal start: the text-message window opens with the stored receivers.
    EXPECT_EQ(BeginPortalExFromImpl(7, "bob,carol", 1), 0);
    ASSERT_TRUE(PumpUntil([] { return Windows<DaxSmsComposer>().size() == 1; }, kSlowWaitMs)) << s_server->Log();
    EXPECT_EQ(Windows<DaxSmsComposer>()[0]->GetReceivers(), "bob@localhost,carol@localhost");
    EXPECT_EQ(answers.count, 3);
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());
}

/// A server without the check at all: prosody itself answers the unknown
/// request service-unavailable, which is no form B: nothing is carried out.
class ChatFacadeServerWithoutCheck : public ChatFacade {
protected:
    static void SetUpTestSuite() {
        StartServer(ServerOptions(R"("checkusers": "unhandled", "weblinks": {"probe": "http://127.0.0.1/probe"})"));
    }
};

TEST_F(ChatFacadeServerWithoutCheck, OtherErrorsCarryNothingOut) {
    CheckAnswers answers;
    SniffingEvtHandler tap;
    const size_t rooms = Rooms();
    MyWebManager::GetInstance()->Clear();
    EXPECT_EQ(SendMessageToImpl(L"never sent", 1, L"bob"), 0);
    ASSERT_EQ(talvix::hostmsg::PendingActionIds().size(), 1u);
    const wxString id = talvix::hostmsg::PendingActionIds()[0];
    ASSERT_TRUE(PumpUntil([] { return Has(s_server->Log(), "talvix-checkusers unhandled"); }, kSlowWaitMs))
        << s_server->Log();
    // The links asked for after the check come back after prosody's error
    // answer on the same stream: once they are in, the error was handled.
    MyWebManager::GetInstance()->RequestLinks();
    ASSERT_TRUE(PumpUntil([] { return !MyWebManager::GetInstance()->GetRealURL("probe").empty(); }, kSlowWaitMs));
    EXPECT_EQ(answers.count, 0);
    EXPECT_EQ(Rooms(), rooms);
    EXPECT_EQ(talvix::hostmsg::PendingActionIds(), wxArrayString(1, id));
}
