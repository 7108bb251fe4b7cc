// Automation events as subscribers on the session bus receive them, with the
// client signed in to a real prosody on loopback; and the chat, message and
// message-type methods of the automation object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/utils.h>

#include <AutomationEventTypes.h>
#include <Dax_xml_Message.h>
#include <DaxJabberEventCenter.h>
#include <DaxJabberJob.h>
#include <DefaultInterceptorContext.h>
#include <InterceptorHelper.h>
#include <OstrelEventTypes.h>
#include <PresenceManager.h>
#include <QuitEventTypes.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "AutomationServer.h"
#include "CTalvixClient.h"
#include "HResult.h"
#include "DaxChatRoom.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "HostMessageFunctions.h"
#include "MessageManager.h"
#include "TalvixModule.h"
#include "bare_xmpp_client.h"
#include "bus_client.h"
#include "event_subscriber.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "test_peer_process.h"
#include "transfer_home.h"
#include "xmpp_signin.h"

using talvix::automation::kObjectInterface;
using talvix::test::BareXmppClient;
using talvix::test::BusClient;
using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
using talvix::test::SendMarker;
using talvix::test::Subscriber;

namespace {

// Handed to prosody through ProsodyOptions below. The one type it defines has id 1, so the type
// with id 40 that ConfirmedMessageTypeReachesTheSubscriber adds is a new one.
const char* const kFixture = R"({"msgtypes": [{"typeId": "1", "label": "Notice"}]})";

// One prosody serves the whole suite, while each test gets its own automation server and, if it
// calls SignIn, its own home directory. Tests create the Subscriber before they raise anything,
// then compare each signal's arguments as printed text. A string argument prints as a pair: (true,
// 'x') for a present one, (false, '') for an absent one. SendMarker serves as a fence: signals
// keep their order, so once the marker is in, whatever was raised before it is in too, and a
// missing signal can be asserted without a fixed delay.
class AutomationEvents : public ::testing::Test {
protected:
    // A failed start drops the pointer again, so the check in SetUp fails every test with a clear
    // message instead of letting it run against a dead server.
    static void SetUpTestSuite() {
        talvix::test::ProsodyOptions options;
        // alice is the client under test, bob the peer, and pusher the account that sends the
        // recording reports.
        options.users = {{"alice", "secret"}, {"bob", "secret"}, {"pusher", "secret"}};
        options.fixtureJson = kFixture;
        options.pushers = {"pusher@localhost"};
        // The file transfer test needs the upload service, both for the slot it gets and for the
        // one it is refused.
        options.upload = true;
        s_server = std::make_unique<ProsodyServer>(options);
        if (!s_server->Start()) s_server.reset();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    // A failed assertion here skips the test body, but gtest still calls TearDown, which therefore
    // also runs when InitATL was not reached.
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        ASSERT_TRUE(s_server) << "prosody did not start";
        ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));
    }
    // Goes backwards through the set-up: first the automation server, then the session, and last
    // the home directory the session was started with. Tests without a sign-in have no home, and
    // resetting the empty pointer does nothing.
    void TearDown() override {
        ATLModuleHandle::GetInstance()->ExitATL();
        DaxJabberJob::Release();
        m_home.reset();
    }

    // Valid between InitATL in SetUp and ExitATL in TearDown. Tests use it to find the object
    // behind a subscriber's path and call its methods directly, without the bus.
    static talvix::automation::AutomationServer& Server() { return *ATLModuleHandle::GetInstance()->Server(); }

    // The home must exist before the sign-in, so that the client finds the temporary directory and
    // not the user's own. The void return type is needed by ASSERT_TRUE, which returns from this
    // helper on failure.
    void SignIn() {
        m_home = std::make_unique<talvix::test::TempAppHome>();
        ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret")) << s_server->Log();
    }

    // Static, because gtest makes a new fixture object for every test while the server has to
    // outlive them.
    static std::unique_ptr<ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
};
std::unique_ptr<ProsodyServer> AutomationEvents::s_server;

TEST_F(AutomationEvents, MessagesReachTheSubscriberBothWays) {
    // Created ahead of the sign-in, so that nothing the session raises can come before the
    // subscription.
    auto alice = Subscriber::Create();
    SignIn();
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));

    bob.Send("<message type='chat' to='alice@localhost' id='m1'><body>hello alice</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return !alice->ArgsOf("OnReceiveMsg").empty(); }));
    // The sender is the bare address, although bob signed in with the resource desk. The leading 1
    // is what a signed-in client reports; without a session the same signal starts with 0, as in
    // TextsThatGLibWouldRefuseStillArrive.
    EXPECT_EQ(alice->ArgsOf("OnReceiveMsg")[0], "(1, (true, 'hello alice'), (true, 'bob@localhost'))");

    // Her answer reaches bob and the subscriber, with her own address.
    ASSERT_TRUE(DaxJabberJob::GetInstance()->SendJabberMessage("bob@localhost", "hi bob"));
    // An empty result means that no matching message came within the time limit.
    ASSERT_FALSE(bob.WaitForMessage([](const std::string& m) { return m.find("hi bob") != std::string::npos; },
                                    kSlowWaitMs).empty());
    // ArgsOf keeps the earlier signals, so the answer is the second entry, at index 1.
    ASSERT_TRUE(PumpUntil([&] { return alice->ArgsOf("OnReceiveMsg").size() == 2; }));
    EXPECT_EQ(alice->ArgsOf("OnReceiveMsg")[1], "(1, (true, 'hi bob'), (true, 'alice@localhost'))");

    // Her own presence is reported, bob's is not.
    bob.Send("<presence to='alice@localhost'><show>dnd</show></presence>");
    PresenceManager::GetInstance()->SetMyPresence(PTYPE_AWAY);
    // This waits for a presence whose first value is 1, whatever its text. The marker after it
    // then brings in the rest, so that the checks below see the complete list and back() is the
    // last presence raised.
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& args : alice->ArgsOf("OnReceivePresence"))
            if (args.rfind("(1, ", 0) == 0) return true;
        return false;
    }));
    SendMarker();
    ASSERT_TRUE(alice->WaitForMarker());
    // bob's dnd was sent before her own change and would show up in this list if it were reported.
    for (const std::string& args : alice->ArgsOf("OnReceivePresence"))
        EXPECT_EQ(args.find("dnd"), std::string::npos) << args;
    EXPECT_EQ(alice->ArgsOf("OnReceivePresence").back(), "(1, (true, 'away'))");
}

// A colleague's burst of a thousand lines through the server reaches the
// subscriber whole: one OnReceiveMsg per line, none dropped, in order.
TEST_F(AutomationEvents, EveryLineOfAColleaguesBurstReachesTheSubscriber) {
    auto alice = Subscriber::Create();
    SignIn();
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    constexpr size_t kLines = 1000;
    // The number appears in both the id and the body, so every line is distinct and a lost,
    // doubled or swapped one can be told from its neighbours.
    for (size_t i = 0; i < kLines; ++i)
        bob.Send("<message type='chat' to='alice@localhost' id='burst" + std::to_string(i) + "'><body>line " +
                 std::to_string(i) + "</body></message>");
    // Waiting for at least kLines lets a surplus signal end the wait too; the exact count is
    // checked after the marker, when a late duplicate would also have arrived.
    ASSERT_TRUE(PumpUntil([&] { return alice->ArgsOf("OnReceiveMsg").size() >= kLines; }, 2 * kSlowWaitMs))
        << alice->ArgsOf("OnReceiveMsg").size() << " of " << kLines;
    SendMarker();
    ASSERT_TRUE(alice->WaitForMarker());
    const std::vector<std::string> received = alice->ArgsOf("OnReceiveMsg");
    ASSERT_EQ(received.size(), kLines);
    for (size_t i = 0; i < kLines; ++i)
        ASSERT_EQ(received[i], "(1, (true, 'line " + std::to_string(i) + "'), (true, 'bob@localhost'))") << i;
}

TEST_F(AutomationEvents, FileTransfersWithTheTestPeerReachTheSubscriber) {
    auto s = Subscriber::Create();
    SignIn();
    // Works on the home directory that SignIn made, so it has to come after it.
    const std::filesystem::path downloads = talvix::test::PrepareTransferHome(*s_server, *m_home);
    ASSERT_FALSE(downloads.empty()) << "the record store did not open";
    // The real sign-in above is the user's active sign-in.
    ASSERT_TRUE(PumpUntil([&] { return !s->ArgsOf("OnActiveLoginSuccess").empty(); }));
    talvix::test::TestPeerProcess bob(*s_server, "bob", "secret");
    ASSERT_TRUE(bob.Start()) << bob.Error();

    // Bob's file, fetched by alice: received from bob by her.
    const std::filesystem::path offered = std::filesystem::path(bob.Downloads()) / "minutes.txt";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before bob is told to send it.
    std::ofstream(offered) << "minutes of the meeting\n";
    // Stands in for the user who accepts an offer: each incoming file offer is passed straight to
    // AcceptFile. The cast gives null for an event that carries some other stanza, and such an
    // event is ignored.
    class AcceptOffers : public wxEvtHandler {
    public:
        AcceptOffers() {
            DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_FILE_COME, "test", "FILE_COME");
            Bind(jabEVT_JABBER_FILE_COME, [](JabberEvent& e) {
                if (auto* offer = dynamic_cast<const Dax_xml_StreamInitiation*>(e.GetDaxXml()))
                    FileTransferManager::GetInstance()->AcceptFile(*offer);
            });
        }
        // The centre was given a pointer to this handler, which lives on the test's stack, so it
        // has to be taken out before the object goes.
        ~AcceptOffers() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    } accept;
    // rfind with position 0 is a starts-with test: the peer's answer must begin with "ok ".
    ASSERT_EQ(bob.Command("send alice@localhost " + offered.string()).rfind("ok ", 0), 0u);
    ASSERT_TRUE(PumpUntil([&] { return !s->ArgsOf("OnFileRecvSuccess").empty(); }, kSlowWaitMs));
    const std::string received = (downloads / "minutes.txt").string();
    // The arguments are the local path, the sender and the receiver. For this download bob comes
    // first; for her own sends below, alice does.
    EXPECT_EQ(s->ArgsOf("OnFileRecvSuccess")[0],
              "((true, '" + received + "'), (true, 'bob@localhost'), (true, 'alice@localhost'))");

    // Alice's file reaches bob: sent by her to bob.
    bob.Send("accept 60000");
    // The file just received is used again as the one to send, which is why its path is also
    // expected in OnFileSendSuccess.
    ASSERT_TRUE(FileTransferManager::GetInstance()->SendFile("bob@localhost", wxString::FromUTF8(received)));
    std::string answer;
    // ReadLine with a wait of 0 just looks for a line, and PumpUntil repeats it while it keeps the
    // client's events running; a blocking read would stall the upload it waits for.
    ASSERT_TRUE(PumpUntil([&] { return bob.ReadLine(0, &answer); }, kSlowWaitMs));
    EXPECT_EQ(answer.rfind("ok minutes.txt ", 0), 0u) << answer;
    ASSERT_TRUE(PumpUntil([&] { return !s->ArgsOf("OnFileSendSuccess").empty(); }));
    EXPECT_EQ(s->ArgsOf("OnFileSendSuccess")[0],
              "((true, '" + received + "'), (true, 'alice@localhost'), (true, 'bob@localhost'))");

    // A file beyond the upload service's limit gets no slot: her send failed.
    const std::filesystem::path huge = std::filesystem::path(m_home->Dir()) / "huge.bin";
    std::ofstream(huge).put('x');
    // One byte is written to create the file, then it is stretched to 11 MiB (11534336 bytes)
    // without writing that much data.
    std::filesystem::resize_file(huge, 11 * 1024 * 1024);
    ASSERT_TRUE(FileTransferManager::GetInstance()->SendFile("bob@localhost", huge.string()));
    ASSERT_TRUE(PumpUntil([&] { return !s->ArgsOf("OnFileSendFailure").empty(); }));
    EXPECT_EQ(s->ArgsOf("OnFileSendFailure")[0],
              "((true, '" + huge.string() + "'), (true, 'alice@localhost'), (true, 'bob@localhost'))");
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());
    EXPECT_TRUE(s->ArgsOf("OnFileRecvFailure").empty());
    // The refused file must add to the failures alone: the counts stay at one sent and one
    // received.
    EXPECT_EQ(s->ArgsOf("OnFileSendSuccess").size(), 1u);
    EXPECT_EQ(s->ArgsOf("OnFileRecvSuccess").size(), 1u);
    // Ends the transfers while the peer process and the session still exist.
    FileTransferManager::GetInstance()->StopAll();
}

// Feeds the event centre directly, without a sign-in. Kinds 1 and 6 are reported and kind 3 is
// not, and the room's name is cut at the @: bob@localhost/desk arrives as 'bob'.
TEST_F(AutomationEvents, ObjectEventsFireForTheirKindsOnly) {
    auto s = Subscriber::Create();
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    const struct {
        wxEventType type;
        int kind;
        const char* room;
    } rooms[] = {{talEVT_CHATROOM_OPENED, 1, "bob@localhost/desk"},
                 {talEVT_CHATROOM_OPENED, 6, "hall@localhost"},
                 {talEVT_CHATROOM_OPENED, 3, "group_x@conference.localhost"},
                 {talEVT_CHATROOM_CLOSED, 6, "hall@localhost"},
                 {talEVT_CHATROOM_CLOSED, 3, "group_x@conference.localhost"}};
    for (const auto& r : rooms) {
        wxCommandEvent event(r.type);
        event.SetInt(r.kind);
        event.SetString(r.room);
        centre->SendEvent(event);
    }
    JabberEvent login(jabEVT_JABBER_ACTIVELOGIN_SUCCESS);
    centre->SendEvent(login);
    JabberEvent deleted(talEVT_OSTREL_MSGTYPE_DELETE);
    deleted.SetString("urn:talvix:msgtype:9");
    centre->SendEvent(deleted);
    wxCommandEvent closed(cltEVT_TALVIX_CLOSED);
    centre->SendEvent(closed);
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());

    // The marker is itself an opened room of kind 1, so it ends the list. The two kind-3 rooms
    // appear in neither the opened nor the closed list.
    const std::vector<std::string> opened = {"((true, 'bob'), 1)", "((true, 'hall'), 6)", "((true, 'marker'), 1)"};
    EXPECT_EQ(s->ArgsOf("OnChatRoomOpened"), opened);
    EXPECT_EQ(s->ArgsOf("OnChatRoomClosed"), std::vector<std::string>{"((true, 'hall'), 6)"});
    EXPECT_EQ(s->ArgsOf("OnActiveLoginSuccess").size(), 1u);
    // A deletion carries the type's address, id 0, no label and a final 1. An added type ends in
    // 0, as ConfirmedMessageTypeReachesTheSubscriber shows.
    EXPECT_EQ(s->ArgsOf("OnMessageTypeChanged"),
              std::vector<std::string>{"((true, 'urn:talvix:msgtype:9'), 0, (false, ''), 1)"});
    EXPECT_EQ(s->ArgsOf("OnClientClosed"), std::vector<std::string>{"(0,)"});
}

TEST_F(AutomationEvents, BurstsArriveInOrderAndAQuietSpellDoesNotHoldTheNextSignal) {
    auto s = Subscriber::Create();
    // A burst is written by the bus thread in the order it was raised.
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    std::vector<std::string> expected;
    for (int i = 0; i < 500; ++i) {
        wxCommandEvent opened(talEVT_CHATROOM_OPENED);
        opened.SetInt(1);
        opened.SetString(wxString::Format("room%d@localhost", i));
        centre->SendEvent(opened);
        // Room 7, sent as room7@localhost, is expected as ((true, 'room7'), 1).
        expected.push_back("((true, 'room" + std::to_string(i) + "'), 1)");
    }
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());
    expected.push_back("((true, 'marker'), 1)");
    EXPECT_EQ(s->ArgsOf("OnChatRoomOpened"), expected);

    // Once the bus thread has stopped looking for signals by itself, the
    // next one still wakes it.
    wxMilliSleep(300);
    SendMarker();
    // The 2 counts the marker from the burst above, which is still in the subscriber's list;
    // waiting for one would succeed at once.
    EXPECT_TRUE(s->WaitForMarker(2));
}

// Four connections differ in one point each: two advised subscribers, one object without Advise,
// and one advised client that has dropped off the bus. One event must reach the first two once
// each.
TEST_F(AutomationEvents, EachObjectReportsOnceToItsOwnSubscribersOnly) {
    auto first = Subscriber::Create();
    auto second = Subscriber::Create();
    BusClient idle;  // an object without Advise
    std::string idlePath;
    ASSERT_EQ(idle.CreateInstance(&idlePath), comlite::S_OK);
    idle.Subscribe();
    auto killed = Subscriber::Create();
    killed->bus.Disconnect();  // gone from the bus: the others carry on

    auto* context = new DefaultInterceptorContext;
    context->SetStrParam("bob@localhost");
    InterceptorHelper::execute("CreateSingleUserChatRoom", context);
    SendMarker();
    ASSERT_TRUE(first->WaitForMarker());
    ASSERT_TRUE(second->WaitForMarker());
    // Comparing with a one-element list also catches a second delivery. Unlike OnChatRoomOpened,
    // this signal keeps the full address.
    for (Subscriber* s : {first.get(), second.get()})
        EXPECT_EQ(s->ArgsOf("OnSessionCreate"), std::vector<std::string>{"(1, (true, 'bob@localhost'))"});
    // The marker went to every object; the idle connection advised none.
    EXPECT_TRUE(idle.Signals().empty());
}

TEST_F(AutomationEvents, ReleasedObjectsReportNothing) {
    auto kept = Subscriber::Create();
    auto released = Subscriber::Create();
    // Releases the object but leaves its bus connection open, so the silence checked below comes
    // from the object and not from a lost connection. The reply belongs to the caller and must be
    // unreferenced.
    GVariant* reply = released->bus.Call(released->path, kObjectInterface, "Release", nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);

    auto* context = new DefaultInterceptorContext;
    context->SetAction("CallEvent");
    context->SetIParam(14);
    // The text is read after execute has returned, as the event is delivered later. A string
    // literal lives long enough for that; a local buffer might not. The cast is there because the
    // parameter is a non-const pointer.
    context->SetPtrParam(const_cast<char*>("bye"));
    InterceptorHelper::execute("CallEvent", context);
    // Phone events reach the taps later, on the GUI thread.
    ASSERT_TRUE(PumpUntil([&] { return !kept->ArgsOf("OnAudioHangUp").empty(); }));
    SendMarker();
    ASSERT_TRUE(kept->WaitForMarker());
    EXPECT_EQ(kept->ArgsOf("OnAudioHangUp"), std::vector<std::string>{"((true, 'bye'), (false, ''))"});
    // The released object's connection hears nothing more, not even the marker.
    EXPECT_TRUE(released->ArgsOf("OnAudioHangUp").empty());
    EXPECT_TRUE(released->ArgsOf("OnChatRoomOpened").empty());
}

TEST_F(AutomationEvents, TextsThatGLibWouldRefuseStillArrive) {
    // Run with G_DEBUG=fatal-criticals: a refused string would abort.
    auto s = Subscriber::Create();
    // A NUL inside the text ends it: 'before' is expected and 'after' is lost.
    wxString withNul("before");
    withNul.append(1, wxUniChar(0));
    withNul.append("after");
    wxString badCode;
    // 0xD800 is a lone surrogate and 0x110000 lies one past the last Unicode code point, so
    // neither has a valid UTF-8 form.
    badCode << "a" << wxUniChar(0xD800) << "b" << wxUniChar(0x110000) << "c";
    const wxString big(wxUniChar('x'), 1024 * 1024);
    for (const wxString& body : {withNul, badCode, big}) {
        Dax_xml_Message sent;
        sent.SetBody(body);
        auto* context = new DefaultInterceptorContext;
        // The message lives for one turn of the loop, so this pointer is good during execute and
        // no longer.
        context->SetPtrParam(&sent);
        InterceptorHelper::execute("SendJabberMessage", context);
    }
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());
    const auto args = s->ArgsOf("OnReceiveMsg");
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "(0, (true, 'before'), (true, ''))");
    // Each bad code arrives as U+FFFD, the bytes EF BF BD. The literal is split because a hex
    // escape takes in every hex digit that follows, and b and c are hex digits.
    EXPECT_EQ(args[1], "(0, (true, 'a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c'), (true, ''))");
    // Just the length is compared: 27 characters of frame plus 1048576 of body, 1048603 in total.
    EXPECT_EQ(args[2].size(), std::string("(0, (true, ''), (true, ''))").size() + 1024 * 1024);
}

TEST_F(AutomationEvents, ConfirmedMessageTypeReachesTheSubscriber) {
    auto s = Subscriber::Create();
    SignIn();
    CTalvixClient* client = Server().Find(s->path);
    long count = -1;
    EXPECT_EQ(client->AddMessageType(wxString("<messagetype><message id='40' label='Poll'/></messagetype>"), &count),
              comlite::S_OK);
    // The count is there when the call returns, while the signal has to be waited for. Starting
    // from -1 shows that the method wrote it.
    ASSERT_EQ(count, 1);
    ASSERT_TRUE(PumpUntil([&] { return !s->ArgsOf("OnMessageTypeChanged").empty(); })) << s_server->Log();
    const std::string added = s->ArgsOf("OnMessageTypeChanged")[0];
    // The end of the address is not known beforehand, so the two fixed parts of the text are
    // looked for separately.
    EXPECT_NE(added.find("'urn:talvix:msgtype:"), std::string::npos) << added;
    EXPECT_NE(added.find("), 40, (true, 'Poll'), 0)"), std::string::npos) << added;
}

TEST_F(AutomationEvents, PushedRecordingReportsReachTheSubscriber) {
    auto s = Subscriber::Create();
    SignIn();
    BareXmppClient pusher("pusher", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(pusher.SignIn(kSlowWaitMs));
    const std::string me = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();
    // The server pushes the recording reports (sent for it by the pusher account).
    const auto push = [&](const std::string& id, const std::string& report) {
        // Two stanzas, one inside the other: the outer is addressed to the server, the inner to
        // alice's client. Id 1 outside becomes r1 inside.
        pusher.Send("<iq type='set' id='" + id + "' to='localhost'><push xmlns='urn:talvix:push'><iq type='set' id='r" +
                    id + "' to='" + me + "'><x xmlns='jabber:iq:audiorecording'>" + report + "</x></iq></push></iq>");
    };
    push("1", "<success caller='8001' called='8002'>/rec/8001-8002.wav</success>");
    push("2", "<error caller='8001'>disk full</error>");
    // The failure is pushed second, so once it has arrived the success is expected to be there
    // already.
    ASSERT_TRUE(PumpUntil([&] { return !s->ArgsOf("OnAudioRecordingFailure").empty(); })) << s_server->Log();
    EXPECT_EQ(s->ArgsOf("OnAudioRecordingSuccess"),
              std::vector<std::string>{"((true, '8001'), (true, '8002'), (true, '/rec/8001-8002.wav'))"});
    // The report has no called attribute, which arrives as a present but empty string, (true, ''),
    // and not as an absent one.
    EXPECT_EQ(s->ArgsOf("OnAudioRecordingFailure"),
              std::vector<std::string>{"((true, '8001'), (true, ''), (true, 'disk full'))"});
}

TEST_F(AutomationEvents, ChatAndMessageMethodsCallTheFacadeAndHostFunctions) {
    auto s = Subscriber::Create();
    CTalvixClient* client = Server().Find(s->path);
    long out = -1;
    const wxString rooms = "<rooms><room type='1' id='bob'/><room type='3' id='sales'/><room type='5' id='hall'/></rooms>";
    // Without a session the room, window, message and type methods refuse.
    EXPECT_EQ(client->OpenChat(rooms, &out), comlite::E_FAIL);
    // Portals refuse without a session too.
    EXPECT_EQ(client->BeginPortalTo(3, wxString("alice,sales[depart]")), 1);
    SignIn();

    using Call = std::function<comlite::HRESULT(CTalvixClient&, long*)>;
    // The order matters: "open" makes bob's window, "minize" and "size" act on it, and "close"
    // removes it. An expected out of -1 means that a refused call leaves the caller's value
    // untouched.
    const struct {
        const char* name;
        Call call;
        comlite::HRESULT hr;
        long out;
    } cases[] = {
        // The chat facade opens real rooms: a single and a group room; the kind-5 type it refuses.
        {"open", [&](CTalvixClient& c, long* o) { return c.OpenChat(rooms, o); }, comlite::S_OK, 2},
        {"minize", [](CTalvixClient& c, long* o) {
             // A single method with two iconize parameters still counts as 1.
             return c.ControlChatWindow(wxString("<room owner='bob'>\n<method name='minize'><param name='iconize' value='false'/>"
                                                 "<param name='iconize' value='true'/></method></room>"), o); },
         comlite::S_OK, 1},
        {"size", [](CTalvixClient& c, long* o) {
             return c.ControlChatWindow(wxString("<room owner='bob'>\n<method name='size'><param name='x' value='300'/>"
                                                 "<param name='y' value='200'/></method></room>"), o); },
         comlite::S_OK, 1},
        {"close", [&](CTalvixClient& c, long* o) { return c.CloseChat(rooms, o); }, comlite::S_OK, 2},
        {"open null", [](CTalvixClient& c, long* o) { return c.OpenChat(std::nullopt, o); }, comlite::E_INVALIDARG, -1},
        {"owner with @", [](CTalvixClient& c, long* o) {
             // An owner is given as the bare name; the same user with a host part is refused.
             return c.ControlChatWindow(wxString("<room owner='bob@localhost'>\n<method name='maxize'/></room>"), o); },
         comlite::E_INVALIDARG, -1},
        {"type without root", [](CTalvixClient& c, long* o) { return c.AddMessageType(wxString("<x/>"), o); },
         comlite::E_INVALIDARG, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, so that a value left by the one before cannot pass for a result.
        long result = -1;
        EXPECT_EQ(c.call(*client, &result), c.hr);
        EXPECT_EQ(result, c.out);
    }

    // Messages reach the peer: a user's by the user's address, a type-5
    // room's by the room's; the facade's send answers 0, so the count is 0.
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    long sent = -1;
    // The room id is also bob, so the message addressed to the room lands in bob's account and can
    // be checked there as well.
    EXPECT_EQ(client->SendMessage(wxString("<messages><message roomtype='1' userid='bob' body='to the user'/>"
                                           "<message roomtype='5' roomid='bob' body='to the room'/></messages>"),
                                  &sent),
              comlite::S_OK);
    EXPECT_EQ(sent, 0);
    for (const char* body : {"to the user", "to the room"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(bob.WaitForMessage([&](const std::string& m) { return m.find(body) != std::string::npos; },
                                        kSlowWaitMs).empty())
            << s_server->Log();
    }

    // Message lists wait for the server's check (answered in the chat-facade
    // tests); an unknown portal kind does nothing.
    EXPECT_EQ(client->BeginPortalTo(99, wxString("alice")), 0);
    // S_OK comes back before anything is sent: the text is kept as one pending action until the
    // server has answered.
    EXPECT_EQ(client->SendMessageTo(wxString("text"), true, wxString("bob")), comlite::S_OK);
    EXPECT_EQ(talvix::hostmsg::PendingActionIds().size(), 1u);
    // The server's answer carries it out: the chat with bob holds the text.
    EXPECT_TRUE(PumpUntil([] {
        // The room is null until the answer has opened it. This bob is the chat room and hides the
        // XMPP client of the same name.
        DaxChatRoom* bob = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
        return bob && bob->GetInput() == "text" && talvix::hostmsg::PendingActionIds().empty();
    })) << s_server->Log();
    EXPECT_EQ(client->ShowMessageHistory(wxString("alice"), std::nullopt, wxString("chat")), comlite::S_OK);
    // The call's S_OK alone would not show that anything was asked, so the query is looked for in
    // the server's log.
    EXPECT_TRUE(PumpUntil([] { return s_server->Log().find("jabber:iq:messageToword from alice@") != std::string::npos; }))
        << s_server->Log();

    EXPECT_EQ(client->DeleteMessageType(wxString()), comlite::E_INVALIDARG);
    // Filled beforehand, so that the check below shows the method clearing it: an unknown key is
    // S_OK with no address, not an error.
    comlite::BStr url = wxString("x");
    EXPECT_EQ(client->GetRealURL(wxString("no-such-key"), &url), comlite::S_OK);
    EXPECT_FALSE(url.has_value());
}

}  // namespace
