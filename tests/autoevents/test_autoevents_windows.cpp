// The client's own windows in this process, signed in to prosody: chat
// windows announce themselves to subscribers, and the main window follows
// the automation commands within the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <DaxChatRoom.h>
#include <DaxJabberJob.h>
#include <DaxRecordManager.h>
#include <MessageManager.h>
#include <MyWebManager.h>
#include <PresenceManager.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "AutomationServer.h"
#include "CTalvixClient.h"
#include "DAXCframe.h"
#include "HResult.h"
#include "LoopbackServer.h"
#include "bare_xmpp_client.h"
#include "bus_client.h"
#include "client_fixture.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "wxIEPanel.h"
#include "xmpp_signin.h"

using talvix::test::BusClient;
using talvix::test::LoopbackServer;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;

namespace {

// One prosody server with two accounts serves the whole suite, while the client, its automation
// server and its sign-in are set up and taken down for each test.
class AutomationWindows : public talvix::test::ClientFixture {
protected:
    static void SetUpTestSuite() {
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}, {"bob", "secret"}};
        s_server = std::make_unique<ProsodyServer>(options);
        // A server that failed to start is dropped, so the null pointer makes SetUp fail each test
        // with a clear message.
        if (!s_server->Start()) s_server.reset();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override {
        ClientFixture::SetUp();
        ASSERT_TRUE(s_server) << "prosody did not start";
    }
    void TearDown() override {
        // The automation server goes first and the Jabber job next, both while the client that the
        // base fixture takes down is still there.
        ATLModuleHandle::GetInstance()->ExitATL();
        DaxJabberJob::Release();
        ClientFixture::TearDown();
    }
    /// Makes an instance on the automation server for `caller` (its path in
    /// `path`) and subscribes `caller` to its events.
    static void AdviseNewInstance(BusClient& caller, std::string* path) {
        // Returns nothing because the ASSERT macros need a void function; a failure here ends only
        // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. Subscribing comes before
        // Advise so that no event sent after it can be missed.
        ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";
        ASSERT_EQ(caller.CreateInstance(path), comlite::S_OK);
        caller.Subscribe();
        guint32 cookie = 0;
        ASSERT_EQ(caller.Advise(*path, &cookie), comlite::S_OK);
    }
    // Drains the connection first, so it can be polled from PumpUntil. Signals are not used up:
    // each call returns all arguments received under that name since the subscription, in order of
    // arrival.
    static std::vector<std::string> ArgsOf(BusClient& bus, const std::string& name) {
        bus.Drain();
        std::vector<std::string> args;
        for (const auto& s : bus.Signals())
            if (s.name == name) args.push_back(s.args);
        return args;
    }

    static std::unique_ptr<ProsodyServer> s_server;
};
std::unique_ptr<ProsodyServer> AutomationWindows::s_server;

// Follows a chat from its creation to its closing as a subscriber on the bus sees it, then moves
// and sizes the main window by commands. The order matters: the first command must fail because
// nobody is signed in yet.
TEST_F(AutomationWindows, ChatWindowsAndTheMainWindowAsSubscribersSeeThem) {
    DAXCframe* main = StartClient();
    ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));
    BusClient caller;
    std::string path;
    ASSERT_NO_FATAL_FAILURE(AdviseNewInstance(caller, &path));
    // The path that came over the bus leads to the instance in this process, so the window
    // commands below can be called directly, without a round trip.
    CTalvixClient* client = ATLModuleHandle::GetInstance()->Server()->Find(path);
    long result = -1;
    EXPECT_EQ(client->ControlMainWindow(wxString("<mainwin>\n<method name='maxize'/></mainwin>"), &result),
              comlite::E_FAIL) << "no session yet";
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret")) << s_server->Log();

    // A single chat: created and opened; a group room's window is not reported.
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* chat = rooms->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(chat, nullptr);
    rooms->CreateMultiUserChatRoom("team");

    // Bob writes; alice answers by typing into the chat window and pressing Send.
    talvix::test::BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(),
                                     s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(talvix::test::kSlowWaitMs));
    bob.Send("<message type='chat' to='alice@localhost' id='m1'><body>are you there?</body></message>");
    // Only these two messages are checked: the group room may report its own.
    const auto reported = [&](const std::string& args) {
        const auto all = ArgsOf(caller, "OnReceiveMsg");
        return std::find(all.begin(), all.end(), args) != all.end();
    };
    ASSERT_TRUE(PumpUntil([&] { return reported("(1, (true, 'are you there?'), (true, 'bob@localhost'))"); }));
    chat->AppendWriteMessage("yes, here", false);  // as typed into the input
    // The window's Send button carries the stock id wxID_OK. Its click is built by hand and
    // processed at once, so no real mouse input is needed.
    auto* send = dynamic_cast<wxButton*>(chat->FindWindow(wxID_OK));
    ASSERT_NE(send, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(send);
    send->ProcessWindowEvent(click);
    EXPECT_FALSE(bob.WaitForMessage([](const std::string& m) { return m.find("yes, here") != std::string::npos; },
                                    talvix::test::kSlowWaitMs).empty());
    // Messages that alice sends are reported too, with her own address as the sender.
    EXPECT_TRUE(PumpUntil([&] { return reported("(1, (true, 'yes, here'), (true, 'alice@localhost'))"); }));
    chat->CloseRoom();
    ASSERT_TRUE(PumpUntil([&] {
        wxTheApp->ProcessIdle();  // a closed window goes at idle time
        return !ArgsOf(caller, "OnChatRoomClosed").empty();
    }));
    // Comparing whole lists also proves that the group room "team" caused none of these events.
    // The session event names the full address, while the window events carry only "bob".
    EXPECT_EQ(ArgsOf(caller, "OnSessionCreate"), std::vector<std::string>{"(1, (true, 'bob@localhost'))"});
    EXPECT_EQ(ArgsOf(caller, "OnChatRoomOpened"), std::vector<std::string>{"((true, 'bob'), 1)"});
    EXPECT_EQ(ArgsOf(caller, "OnChatRoomClosed"), std::vector<std::string>{"((true, 'bob'), 1)"});

    const wxSize display = wxGetDisplaySize();
    main->Show();
    // A known starting place inside the display, so that each move or size below has a visible
    // effect to check.
    main->SetSize(100, 100, 400, 300);
    // Values out of range are clamped, not refused. A position of -50 becomes 0, and x 100000
    // stops two pixels short of the right edge, at 1278 on a display 1280 wide. A height of 100000
    // becomes the display's height, and a size of -5 becomes 1.
    const struct {
        const char* command;
        wxPoint position;  // wxDefaultPosition: not checked
        wxSize size;       // wxDefaultSize: not checked
    } cases[] = {
        {"<method name='move'><param name='x' value='-50'/><param name='y' value='-50'/></method>", {0, 0}, wxDefaultSize},
        {"<method name='move'><param name='x' value='100000'/><param name='y' value='20'/></method>",
         {display.x - 2, 20}, wxDefaultSize},
        {"<method name='move'><param name='x' value='30'/><param name='y' value='40'/></method>", {30, 40}, wxDefaultSize},
        {"<method name='size'><param name='x' value='500'/><param name='y' value='100000'/></method>",
         wxDefaultPosition, {500, display.y}},
        {"<method name='size'><param name='x' value='-5'/><param name='y' value='-5'/></method>",
         wxDefaultPosition, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        result = -1;
        EXPECT_EQ(client->ControlMainWindow(wxString("<mainwin>\n") + c.command + "</mainwin>", &result), comlite::S_OK);
        EXPECT_EQ(result, 1);
        if (c.position != wxDefaultPosition) EXPECT_EQ(main->GetPosition(), c.position);
        if (c.size != wxDefaultSize) {
            // The window keeps to its own least size; never below one pixel.
            const wxSize least = main->GetMinSize();
            // The larger of the clamped size and the window's own minimum wins. With a minimum of
            // 300 by 200, a request for 1 by 1 gives 300 by 200; an unset minimum is -1 and never
            // wins.
            EXPECT_EQ(main->GetSize(), wxSize(std::max(c.size.x, least.x), std::max(c.size.y, least.y)));
        }
    }
    result = -1;
    EXPECT_EQ(client->ControlMainWindow(wxString("<mainwin>\n<method name='minize'><param name='iconize' value='true'/>"
                                                 "</method></mainwin>"),
                                        &result),
              comlite::S_OK);
    EXPECT_EQ(result, 1);  // the display has no window manager to iconize it
    // A command whose root element is not mainwin is refused as a bad argument, unlike the
    // out-of-range values above.
    EXPECT_EQ(client->ControlMainWindow(wxString("<other/>"), &result), comlite::E_INVALIDARG);
}

}  // namespace

namespace {
/// The text of a (i(bs)) reply's string, or "(null)".
std::string ReplyText(GVariant* reply, int* hr) {
    gboolean has = FALSE;
    const char* text = nullptr;
    // The format borrows the string from the reply instead of copying it. It is therefore copied
    // into out before the reply is released, and the caller must not use the reply again.
    g_variant_get(reply, "(i(b&s))", hr, &has, &text);
    const std::string out = has ? text : "(null)";
    g_variant_unref(reply);
    return out;
}
// Reads only the first member, so it fits replies of different shapes as long as they begin with
// the result code. No reply gives -1; otherwise the reply is released here.
int ReplyCode(GVariant* reply) {
    if (!reply) return -1;
    gint32 hr = 0;
    g_variant_get_child(reply, 0, "i", &hr);
    g_variant_unref(reply);
    return hr;
}
// Builds an argument tuple holding one optional text, with TRUE marking it as present. The result
// is a floating variant, which BusClient::Call takes over.
GVariant* TextArg(const char* text) { return g_variant_new("((bs))", TRUE, text); }
}  // namespace

// A colleague's burst of a thousand lines while the client's windows store
// them: every line is reported to the subscriber, in order, and stored.
TEST_F(AutomationWindows, EveryLineOfABurstIsReportedAndStored) {
    StartClient();
    ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));
    BusClient caller;
    std::string path;
    ASSERT_NO_FATAL_FAILURE(AdviseNewInstance(caller, &path));
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret")) << s_server->Log();
    // The record store opens some time after the sign-in. Waiting for it keeps the burst from
    // starting before lines can be stored.
    ASSERT_TRUE(PumpUntil([] { return DaxRecordManager::GetInstance()->IsOpen(); })) << "the records did not open";

    talvix::test::BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(),
                                     s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(talvix::test::kSlowWaitMs));
    constexpr size_t kLines = 1000;
    for (size_t i = 0; i < kLines; ++i)
        bob.Send("<message type='chat' to='alice@localhost' id='burst" + std::to_string(i) + "'><body>line " +
                 std::to_string(i) + "</body></message>");
    // Keeps only the reports that name bob as the sender, so that other messages cannot disturb
    // the count.
    const auto lines = [&] {
        std::vector<std::string> fromBob;
        for (const std::string& args : ArgsOf(caller, "OnReceiveMsg"))
            if (args.find("'bob@localhost'") != std::string::npos) fromBob.push_back(args);
        return fromBob;
    };
    ASSERT_TRUE(PumpUntil([&] { return lines().size() >= kLines; }, 2 * talvix::test::kSlowWaitMs))
        << lines().size() << " of " << kLines << " reported";
    const std::vector<std::string> reported = lines();
    // The wait above ends at a thousand or more, so this exact check is what catches a line
    // reported twice.
    ASSERT_EQ(reported.size(), kLines);
    for (size_t i = 0; i < kLines; ++i)
        ASSERT_EQ(reported[i], "(1, (true, 'line " + std::to_string(i) + "'), (true, 'bob@localhost'))") << i;
    // Storing may lag behind reporting, hence the polling. The limit of 2000 lies above the
    // thousand expected, so doubled records would show as a larger count.
    EXPECT_TRUE(PumpUntil([] { return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2000).size() == kLines; }))
        << DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2000).size();
}

// Follows a browser object from its lookup by label, through navigation, to the end of its panel
// and its release. The pages come from a server inside the test.
TEST_F(AutomationWindows, BrowserObjectLoadsWebPagesOnlyWhileItsPanelLives) {
    ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));
    LoopbackServer pages;
    pages.Add("/page.html", "<!doctype html><title>Page</title><p>page</p>");
    pages.Add("/next.html", "<!doctype html><title>Next</title><p>next</p>");
    MyWebManager::GetInstance()->SetLinks({{"test", wxString::FromUTF8(pages.Url("/"))}});
    PresenceManager::GetInstance()->SetMyPresence(0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(640, 480));
    auto* panel = new wxIEPanel(frame, nullptr, -1, wxPoint(0, 0), frame->GetClientSize(), 0x200004, "panel");
    frame->Show();
    // The label_id in the address is what the lookup goes by: this page makes the panel's browser
    // known as "crm".
    panel->OnNavigate(wxString::FromUTF8(pages.Url("/page.html?label_id=crm")));
    ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(GetBrowserCtrl("crm")); }));

    BusClient caller;
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);
    const auto getCtrl = [&](const char* label, std::string* object) {
        GVariant* reply = caller.Call(path, talvix::automation::kClientInterface, "GetBrowserCtrl", TextArg(label));
        if (!reply) return -1;
        gint32 hr = 0;
        const char* out = nullptr;
        g_variant_get(reply, "(i&o)", &hr, &out);
        *object = out;
        g_variant_unref(reply);
        return static_cast<int>(hr);
    };
    std::string browser;
    // An unknown label is no error: the call succeeds and returns "/", since D-Bus has no empty
    // object path.
    ASSERT_EQ(getCtrl("no-such-label", &browser), comlite::S_OK);
    EXPECT_EQ(browser, "/");
    ASSERT_EQ(getCtrl("crm", &browser), comlite::S_OK);
    // The object's path is built from the caller's instance path, so /org/talvix/Client/1 would
    // give /org/talvix/Client/1_b1.
    ASSERT_EQ(browser, path + "_b1");

    const char* const iface = talvix::automation::kBrowserInterface;
    const auto navigate = [&](BusClient& bus, const std::string& url) {
        return ReplyCode(bus.Call(browser, iface, "Navigate", TextArg(url.c_str())));
    };
    const auto location = [&](int* hr) { return ReplyText(caller.Call(browser, iface, "LocationURL", nullptr), hr); };
    EXPECT_EQ(navigate(caller, pages.Url("/next.html")), comlite::S_OK);
    int hr = -1;
    // Navigate answers before the page has loaded, so the address is polled until it changes.
    EXPECT_TRUE(PumpUntil([&] { return location(&hr) == pages.Url("/next.html"); })) << location(&hr);
    EXPECT_EQ(hr, comlite::S_OK);
    // Page script and local files are refused; the page stays.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "about:blank"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(navigate(caller, refused), comlite::E_INVALIDARG);
    }
    EXPECT_EQ(location(&hr), pages.Url("/next.html"));
    // Another connection cannot reach the object.
    BusClient other;
    std::string error;
    // A second connection calls the very same path and gets the error for an object that does not
    // exist, not a refusal.
    EXPECT_EQ(other.Call(browser, iface, "Navigate", TextArg(pages.Url("/page.html").c_str()), &error), nullptr);
    EXPECT_NE(error.find("UnknownObject"), std::string::npos) << error;

    // The panel goes: the object fails; released, it is gone.
    panel->Destroy();
    ASSERT_TRUE(PumpUntil([] { return !GetBrowserCtrl("crm"); }));
    // The object outlives its panel on the bus: calls still get an answer, but with E_FAIL and no
    // text. Only Release removes it, so a second Release gets no reply at all.
    EXPECT_EQ(navigate(caller, pages.Url("/page.html")), comlite::E_FAIL);
    EXPECT_EQ(location(&hr), "(null)");
    EXPECT_EQ(hr, comlite::E_FAIL);
    EXPECT_EQ(ReplyCode(caller.Call(browser, iface, "Release", nullptr)), comlite::S_OK);
    EXPECT_EQ(caller.Call(browser, iface, "Release", nullptr, &error), nullptr);
    frame->Destroy();
    // The link list belongs to a single shared manager, so it is emptied for the tests that
    // follow.
    MyWebManager::GetInstance()->Clear();
}
