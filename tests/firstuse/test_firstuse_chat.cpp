// Chats as a new user starts them, on real windows under openbox with the
// real pointer and keyboard: a double click, Return or the menu key on a
// person of the organisation tree opens their chat window (a department still
// opens); the chat window sends on Return, keeps Shift+Return and
// Ctrl+Return as new lines, sends no trailing line ends, is titled with the
// person's name, opens wholly on the screen beside the main window and
// cascaded; a group chat lists its members, a one-to-one chat offers files;
// tips and toasters show in the work area's corner as the X server shows them.
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/richtext/richtextctrl.h>

#include "DaxChatRoom.h"
#include "DaxJabberEventCenter.h"
#include "JabberMessageEvent.h"
#include "TopFrameEventTypes.h"
#include "DaxRichText.h"
#include "MessageManager.h"
#include "OrgTabPanel.h"
#include "OrtTreeList.h"
#include "RoomInviteDlg.h"
#include "RoomMemberList.h"
#include "SessionWindow.h"
#include "ToasterBox.h"
#include "qTipFrmBase.h"
#include "DaxTaskBarManager.h"
#include "bare_xmpp_client.h"
#include "contacts_window.h"
#include "event_pump.h"
#include "firstuse_shots.h"
#include "imcore_fixture.h"
#include "openbox_session.h"
#include "prosody_server.h"
#include "screen_panel.h"
#include "signed_in_client.h"
#include "wait_limits.h"
#include "window_frame.h"
#include "wxTreeListMainWindow.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::OpenboxSession;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

const char* const kFixture = R"json({
  "departments": [
    {"id": "d1", "name": "Head office", "parent": "", "order": "1"},
    {"id": "d2", "name": "Sales", "parent": "d1", "order": "2"},
    {"id": "d3", "name": "Support", "parent": "d1", "order": "3"}
  ],
  "users": {
    "alice@localhost": {"name": "Alice", "depart": "d2", "order": "1"},
    "bob@localhost": {"name": "Bob Builder", "depart": "d2", "order": "2"},
    "carol@localhost": {"name": "Carol", "depart": "d2", "order": "3"}
  }
})json";

bool Key(const std::string& keys) { return OpenboxSession::Run({"xdotool", "key", "--clearmodifiers", keys}); }
bool Type(const std::string& text) { return OpenboxSession::Run({"xdotool", "type", "--delay", "20", text}); }

/// Waits until the window manager has put `window` in its place: its place
/// on the screen stays the same for a few rounds.
bool Settled(wxWindow* window) {
    wxRect last;
    int same = 0;
    return PumpUntil([&] {
        wxMilliSleep(50);
        const wxRect now = window->GetScreenRect();
        same = now == last ? same + 1 : 0;
        last = now;
        return window->IsShownOnScreen() && same >= 4;
    }, kSlowWaitMs);
}

/// How far from the work area's corner a tip may stand (its own margin), and
/// where it first shows (before the window manager's frame is known, the
/// window's height is a guess off by a few pixels).
const int kCornerGap = 8;
const int kFirstShowingGap = 16;
const int kTitleBar = 32;

std::string Describe(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

/// True once the X server shows `window`, frame included, at one place for a
/// few looks in a row; `shown` is that place.
bool FrameSettled(const wxWindow* window, wxRect* shown) {
    wxRect last;
    int same = 0;
    return PumpUntil([&] {
        wxMilliSleep(50);
        const wxRect now = talvix::test::FrameOnScreen(window);
        same = now == last ? same + 1 : 0;
        last = now;
        *shown = now;
        return !now.IsEmpty() && same >= 4;
    }, kSlowWaitMs);
}

/// Puts the real pointer on the screen point `at` and clicks `count` times.
bool ClickAt(const wxPoint& at, int count = 1) {
    if (!OpenboxSession::Run({"xdotool", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)}))
        return false;
    if (!PumpUntil([&] { return wxGetMousePosition() == at; })) return false;
    return OpenboxSession::Run({"xdotool", "click", "--repeat", std::to_string(count), "--delay", "40", "1"});
}

/// Hands the messages the session receives to the chat windows, as the client's top frame does.
class MessageRouter : public wxEvtHandler {
public:
    MessageRouter() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_MSG, "test", "jabEVT_JABBER_MSG");
        Bind(jabEVT_JABBER_MSG, [](JabberMessageEvent& event) {
            MessageBean bean = event.GetBean();
            MessageManager::GetInstance()->DoMessage(bean);
        });
    }
    ~MessageRouter() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
};

/// Pumps with the idle work the client's event loop does (windows closed, text laid out).
bool PumpWithIdleUntil(const std::function<bool()>& done, int timeoutMs = kSlowWaitMs) {
    return PumpUntil([&] {
        wxTheApp->ProcessIdle();
        return done();
    }, timeoutMs);
}

class FirstUseChat : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_openbox = std::make_unique<OpenboxSession>();
        ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}};
        o.fixtureJson = kFixture;
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_openbox.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_openbox->Ready()) << "openbox did not start";
        m_home = std::make_unique<talvix::test::TempAppHome>();
        talvix::test::ForgetOrganisation();
        // The main window stands at the left; chat windows open beside it.
        m_contacts = std::make_unique<talvix::test::ContactsWindow>(wxPoint(20, 20));
        m_frame = m_contacts->Frame();
        m_tabs = m_contacts->Tabs();
        DaxTaskBarManager::GetInstance()->SetMainFrame(m_frame);
        ASSERT_TRUE(Settled(m_frame));
        m_frame->SendSizeEvent();
        ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret", kSlowWaitMs));
        ASSERT_TRUE(PumpUntil([&] { return Tree() && Tree()->GetUserCount() == 3 && Tree()->IsFilled(); }, kSlowWaitMs));
        m_tabs->SelectTab(1001);
        ASSERT_TRUE(PumpUntil([&] {
            // The skinned tab panel places its pages by the skin; here the tree simply fills the window.
            m_tabs->SetSize(m_frame->GetClientSize());
            Tree()->GetParent()->SetSize(m_frame->GetClientSize());
            Tree()->SetSize(wxRect(wxPoint(0, 0), m_frame->GetClientSize()));
            return Tree()->GetMainWindow()->GetClientSize().y > 100;
        }, kSlowWaitMs)) << "the tree has no room";
    }
    void TearDown() override {
        MessageManager::GetInstance()->DeleteAllPages();
        DaxTaskBarManager::GetInstance()->SetMainFrame(nullptr);
        m_contacts.reset();
        talvix::test::PumpPending();
        talvix::test::EndSignedInSession();
        m_home.reset();
    }

    OrtTreeList* Tree() const { return m_contacts->Tree(); }
    /// A point on the screen where the tree finds `row` (scrolled into view).
    wxPoint RowOnScreen(const wxTreeItemId& row) {
        Tree()->EnsureVisible(row);
        talvix::test::PumpPending();
        wxWindow* area = Tree()->GetMainWindow();
        const wxSize size = area->GetClientSize();
        for (int y = 1; y < size.y; y += 2)
            for (int x = 8; x < size.x; x += 8) {
                const wxPoint screen = area->ClientToScreen(wxPoint(x, y));
                int flags = 0, column = 0;
                if (Tree()->HitTest(Tree()->ScreenToClient(screen), flags, column) == row) return screen + wxPoint(8, 0);
            }
        return wxPoint(-1, -1);
    }
    /// The room's input box: its editable rich-text control.
    static wxRichTextCtrl* InputOf(wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* text = dynamic_cast<wxRichTextCtrl*>(child); text && text->IsEditable()) return text;
            if (wxRichTextCtrl* inner = InputOf(child)) return inner;
        }
        return nullptr;
    }
    /// Whether what the user types now goes into the input box of `room`.
    static ::testing::AssertionResult TypesIntoInput(DaxChatRoom* room, const std::string& text) {
        wxRichTextCtrl* input = room ? InputOf(room) : nullptr;
        if (!input) return ::testing::AssertionFailure() << "no window";
        // The window manager hands the keyboard to a new window after the toolkit
        // has put the focus in its input box: keys typed before then go elsewhere.
        if (!PumpUntil([&] { return input->HasFocus() && room->IsActive(); }, kSlowWaitMs))
            return ::testing::AssertionFailure() << "the input box of " << room->GetRoomId() << " has no focus";
        if (!Type(text)) return ::testing::AssertionFailure() << "xdotool";
        if (!PumpUntil([&] { return input->GetValue() == text; }, kSlowWaitMs))
            return ::testing::AssertionFailure() << "typed: \"" << input->GetValue() << "\"";
        return ::testing::AssertionSuccess();
    }
    static DaxChatRoom* ShownRoom(const wxString& jid) {
        DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom(jid);
        return room && room->IsShownOnScreen() ? room : nullptr;
    }

    static std::unique_ptr<OpenboxSession> s_openbox;
    static std::unique_ptr<ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<talvix::test::ContactsWindow> m_contacts;
    wxFrame* m_frame = nullptr;
    OrgTabPanel* m_tabs = nullptr;
};
std::unique_ptr<OpenboxSession> FirstUseChat::s_openbox;
std::unique_ptr<ProsodyServer> FirstUseChat::s_server;

}  // namespace

TEST_F(FirstUseChat, ADoubleClickReturnOrTheMenuKeyOnAPersonOpensTheirChat) {
    OrtTreeList* tree = Tree();
    tree->Expand(tree->FindDepart("d1"));
    tree->Expand(tree->FindDepart("d2"));
    const wxTreeItemId bob = tree->FindUser("bob@localhost");
    const wxTreeItemId carol = tree->FindUser("carol@localhost");
    ASSERT_TRUE(bob.IsOk() && carol.IsOk());
    // The rows stay where they are drawn: the opened branches are laid out first.
    tree->Refresh();
    tree->Update();
    ASSERT_TRUE(Settled(tree->GetMainWindow()));

    // However it was opened, the window takes the keyboard in its input box:
    // what the user types next is the first line, nothing goes astray.
    const auto typesIntoInput = [](const char* jid, const std::string& text) { return TypesIntoInput(ShownRoom(jid), text); };
    ASSERT_TRUE(ClickAt(RowOnScreen(bob), 2));
    ASSERT_TRUE(PumpUntil([] { return ShownRoom("bob@localhost") != nullptr; }, kSlowWaitMs)) << "double click";
    EXPECT_EQ(ShownRoom("bob@localhost")->GetTitle(), "Bob Builder");
    EXPECT_TRUE(typesIntoInput("bob@localhost", "hello bob")) << "double click";

    ASSERT_TRUE(ClickAt(RowOnScreen(carol)));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelection() == carol && tree->GetMainWindow()->HasFocus(); }));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(PumpUntil([] { return ShownRoom("carol@localhost") != nullptr; }, kSlowWaitMs)) << "Return";
    EXPECT_TRUE(typesIntoInput("carol@localhost", "hello carol")) << "Return";

    MessageManager::GetInstance()->DeleteAllPages();
    talvix::test::PumpPending();
    ASSERT_TRUE(ClickAt(RowOnScreen(bob)));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelection() == bob && tree->GetMainWindow()->HasFocus(); }));
    ASSERT_TRUE(Key("Menu"));
    ASSERT_TRUE(PumpUntil([] { return ShownRoom("bob@localhost") != nullptr; }, kSlowWaitMs)) << "menu key";
    EXPECT_TRUE(typesIntoInput("bob@localhost", "again")) << "menu key";

    // A department opens and closes on a double click and opens no chat.
    const wxTreeItemId sales = tree->FindDepart("d2");
    ASSERT_TRUE(tree->IsExpanded(sales));
    const size_t rooms = MessageManager::GetInstance()->GetRoomCount();
    ASSERT_TRUE(ClickAt(RowOnScreen(sales), 2));
    EXPECT_TRUE(PumpUntil([&] { return !tree->IsExpanded(sales); }, kSlowWaitMs));
    EXPECT_EQ(MessageManager::GetInstance()->GetRoomCount(), rooms);
}

// A chat opened from the unread button (the tray's entry opens it the same
// way) and a room opened by Join take the keys in their input box too.
TEST_F(FirstUseChat, AChatOpenedFromTheUnreadButtonOrARoomJoinedTakesTheKeysInItsInputBox) {
    MessageRouter router;
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    bob.Send("<message to='alice@localhost' type='chat'><body>are you there?</body></message>");
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return tray->IsFlashing("bob@localhost"); }, kSlowWaitMs)) << "nothing waits";
    const DaxTaskBarManager::FlashTask* waiting = tray->GetFlashTask();
    ASSERT_NE(waiting, nullptr);
    talvix::shell::OpenSessionWindow(waiting->key, waiting->kind);  // what the button does
    EXPECT_TRUE(TypesIntoInput(ShownRoom("bob@localhost"), "yes")) << "the unread button";

    const wxString key = "planning@conference.localhost";
    auto* invitation = new RoomInviteDlg(key, "Bob Builder", "planning");
    invitation->StartTip();
    ASSERT_TRUE(PumpUntil([&] { return invitation->IsShownOnScreen(); }, kSlowWaitMs));
    invitation->Join();
    DaxChatRoom* room = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        room = MessageManager::GetInstance()->FindChatRoom(key);
        return room && room->IsShownOnScreen();
    }, kSlowWaitMs)) << "Join opened no room";
    EXPECT_TRUE(TypesIntoInput(room, "hello all")) << "Join";
}

TEST_F(FirstUseChat, TheChatWindowSendsOnReturnAndKeepsNewLinesInside) {
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    rooms->ShowRoom(room);
    ASSERT_TRUE(Settled(room));
    EXPECT_EQ(room->GetTitle(), "Bob Builder");
    wxRichTextCtrl* input = InputOf(room);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(ClickAt(input->GetScreenRect().GetPosition() + wxPoint(20, 10)));
    ASSERT_TRUE(PumpUntil([&] { return input->HasFocus(); }, kSlowWaitMs));

    ASSERT_TRUE(Type("first"));
    ASSERT_TRUE(Key("shift+Return"));
    ASSERT_TRUE(Type("second"));
    ASSERT_TRUE(Key("ctrl+Return"));
    ASSERT_TRUE(Type("third"));
    ASSERT_TRUE(Key("shift+Return"));  // a line end at the end is not sent
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Key("Return"));  // nothing to send
    ASSERT_TRUE(Type("next"));
    ASSERT_TRUE(Key("Return"));
    std::vector<std::string> bodies;
    ASSERT_TRUE(PumpUntil([&] {
        bodies.clear();
        for (const std::string& m : bob.Messages()) {
            const size_t open = m.find("<body>");
            if (open != std::string::npos) bodies.push_back(m.substr(open + 6, m.find("</body>") - open - 6));
        }
        return !bodies.empty() && bodies.back() == "next";
    }, kSlowWaitMs)) << "the lines did not arrive";
    EXPECT_EQ(bodies, (std::vector<std::string>{"first\nsecond\nthird", "next"}));
    EXPECT_TRUE(input->GetValue().empty());
}

/// Answers the chat window's file dialogs: with `path` once the chooser shows
/// it (GTK's chooser loads its folder asynchronously), or cancelled when
/// `path` is empty, from a timer inside the dialog's own loop.
class FileDialogAnswer : public wxModalDialogHook, public wxTimer {
public:
    FileDialogAnswer() { Register(); }
    ~FileDialogAnswer() override {
        wxTimer::Stop();
        Unregister();
    }
    void Choose(const wxString& path) { m_path = path; }
    int Enter(wxDialog* dialog) override {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files || files == m_files) return wxID_NONE;  // the file dialog and its base both tell the hook
        ++shown;
        m_files = files;
        m_deadline = wxGetLocalTimeMillis().GetValue() + kSlowWaitMs;
        wxTimer::Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog != m_files) return;
        m_files = nullptr;
        ++ended;
        wxTimer::Stop();
    }
    void Notify() override {
        if (!m_files || !m_files->IsShown()) return;
        if (m_path.empty() || wxGetLocalTimeMillis().GetValue() >= m_deadline) {
            m_files->EndModal(wxID_CANCEL);
        } else if (m_files->GetPath() == m_path) {
            m_files->EndModal(wxID_OK);
        } else {
            m_files->SetPath(m_path);
        }
    }
    int shown = 0;
    int ended = 0;

private:
    wxString m_path;
    wxFileDialog* m_files = nullptr;
    long long m_deadline = 0;
};

// Each button of the input's bar, used with the real pointer, leaves the
// keyboard with the input box: a face chosen from the Faces menu, a picture
// chosen in Insert Picture's dialog, Send File's dialog cancelled. A space
// and letters typed next go into the box and press no button again.
TEST_F(FirstUseChat, EachButtonOfTheInputBarLeavesTheKeysWithTheInputBox) {
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    rooms->ShowRoom(room);
    ASSERT_TRUE(Settled(room));
    wxRichTextCtrl* input = InputOf(room);
    ASSERT_NE(input, nullptr);
    const auto button = [&](const wxString& label) -> wxButton* {
        for (wxWindow* child : input->GetParent()->GetChildren())
            if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == label) return b;
        return nullptr;
    };
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxString picture = m_home->Dir() + "/dot.png";
    wxImage dot(8, 8);
    dot.SetRGB(wxRect(0, 0, 8, 8), 200, 30, 30);
    ASSERT_TRUE(dot.SaveFile(picture, wxBITMAP_TYPE_PNG));

    // Once the menu is up (the toolkit holds the keyboard by then), the
    // first face is chosen with the keys.
    int menus = 0;
    room->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        event.Skip();
        if (++menus == 1) room->CallAfter([] { Key("Down"); Key("Return"); });
    });
    FileDialogAnswer dialogs;
    const struct {
        const char* label;
        wxString chosen;  // the file chosen in its dialog; empty: cancelled
        bool fillsInput;  // a face or a picture goes in
    } cases[] = {
        {"Faces", "", true},
        {"Insert Picture", picture, true},
        {"Send File", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        wxButton* pressed = button(c.label);
        ASSERT_NE(pressed, nullptr);
        input->Clear();
        dialogs.Choose(c.chosen);
        const int dialogsBefore = dialogs.ended;
        ASSERT_TRUE(ClickAt(pressed->GetScreenRect().GetPosition() + wxPoint(10, 8)));
        ASSERT_TRUE(PumpWithIdleUntil([&] {
            const bool over = c.label == std::string("Faces") ? menus > 0 : dialogs.ended > dialogsBefore;
            return over && (!c.fillsInput || input->GetLastPosition() > 0);
        })) << "nothing went in";
        ASSERT_TRUE(PumpUntil([&] { return input->HasFocus(); }, kSlowWaitMs))
            << "the keyboard stays on the " << c.label << " button";
        // A space and letters go into the box; none of them opens a menu or a dialog again.
        const int shown = menus + dialogs.shown;
        ASSERT_TRUE(Type(" ab"));
        EXPECT_TRUE(PumpWithIdleUntil([&] { return input->GetValue().EndsWith(" ab"); }))
            << "\"" << input->GetValue() << "\"";
        EXPECT_EQ(menus + dialogs.shown, shown);
    }
    EXPECT_EQ(menus, 1);
}

TEST_F(FirstUseChat, NewChatWindowsOpenOnTheScreenBesideTheMainWindowAndCascade) {
    MessageManager* rooms = MessageManager::GetInstance();
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect main = m_frame->GetScreenRect();
    std::vector<wxRect> placed;
    for (const char* jid : {"bob@localhost", "carol@localhost", "dave@localhost"}) {
        DaxChatRoom* room = rooms->CreateSingleUserChatRoom(jid);
        rooms->ShowRoom(room);
        ASSERT_TRUE(PumpUntil([&] { return room->IsShownOnScreen(); }, kSlowWaitMs));
        placed.push_back(room->GetScreenRect());
        EXPECT_TRUE(area.Contains(room->GetScreenRect())) << jid;
        EXPECT_FALSE(main.Intersects(room->GetScreenRect())) << jid << " covers the main window";
    }
    EXPECT_EQ(rooms->FindSingleRoom("dave@localhost")->GetTitle(), "dave@localhost") << "no name: the address";
    EXPECT_GT(placed[1].x, placed[0].x);
    EXPECT_GT(placed[1].y, placed[0].y);
    EXPECT_GT(placed[2].y, placed[1].y);
}

TEST_F(FirstUseChat, AGroupChatListsItsMembersAndAOneToOneChatOffersFiles) {
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* single = rooms->CreateSingleUserChatRoom("bob@localhost");
    auto* file = dynamic_cast<wxButton*>(single->FindWindow(DaxChatRoom::ID_SEND_FILE));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsShown());
    EXPECT_EQ(single->GetMemberList(), nullptr);

    DaxChatRoom* group = rooms->CreateMultiUserChatRoom("planning@conference.localhost");
    ASSERT_NE(group, nullptr);
    rooms->ShowRoom(group);
    ASSERT_NE(group->GetMemberList(), nullptr);
    EXPECT_EQ(group->FindWindow(DaxChatRoom::ID_SEND_FILE), nullptr);
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    bob.Send("<presence to='planning@conference.localhost/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    RoomMemberList* members = group->GetMemberList();
    EXPECT_TRUE(PumpUntil([&] { return wxJoin(members->GetMembers(), ',') == "alice,bob"; }, kSlowWaitMs));
    bob.Send("<presence to='planning@conference.localhost/bob' type='unavailable'/>");
    EXPECT_TRUE(PumpUntil([&] { return wxJoin(members->GetMembers(), ',') == "alice"; }, kSlowWaitMs));
}

TEST_F(FirstUseChat, TheTranscriptFollowsNewLinesAtItsEndAndKeepsAReadersPlace) {
    MessageRouter router;
    BareXmppClient bob("bob", "localhost", "secret", "desk", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom("bob@localhost");
    rooms->ShowRoom(room);
    ASSERT_TRUE(Settled(room));
    DaxRichText* transcript = room->GetTranscriptCtrl();
    // Whether the end of `text`'s last showing is in view.
    const auto inView = [&](const wxString& text) {
        const wxString shown = room->GetTranscript();
        const size_t at = shown.rfind(text);
        return at != wxString::npos && transcript->IsPositionVisible(static_cast<long>(at + text.length()) - 1);
    };
    const auto say = [&](const std::string& id, const std::string& body) {
        bob.Send("<message to='alice@localhost' type='chat' id='" + id + "'><body>" + body + "</body></message>");
    };
    std::string longLine;
    while (longLine.size() < 10 * 1024) longLine += "a long report line that wraps many times ";
    say("l1", longLine);
    say("l2", "after the long one");
    EXPECT_TRUE(PumpWithIdleUntil([&] { return inView("after the long one"); }, kSlowWaitMs)) << "an incoming line stays below";
    room->SetInput("my own reply");
    ASSERT_TRUE(room->SendInput());
    EXPECT_TRUE(PumpWithIdleUntil([&] { return inView("my own reply"); }, kSlowWaitMs)) << "the own line stays below";
    EXPECT_FALSE(room->HasNewLinesBelow());

    // Scrolled up to read: the place stays, and the window says that lines wait below.
    ASSERT_TRUE(ClickAt(transcript->GetScreenRect().GetPosition() + wxPoint(30, 30)));
    ASSERT_TRUE(PumpUntil([&] { return transcript->HasFocus(); }, kSlowWaitMs));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(PumpWithIdleUntil([&] { return transcript->GetViewStart().y == 0 && !inView("my own reply"); }, kSlowWaitMs));
    say("l3", "while the user reads");
    ASSERT_TRUE(PumpWithIdleUntil([&] { return room->GetTranscript().Contains("while the user reads"); }, kSlowWaitMs));
    talvix::test::PumpPending();
    EXPECT_EQ(transcript->GetViewStart().y, 0);
    EXPECT_FALSE(inView("while the user reads"));
    EXPECT_TRUE(room->HasNewLinesBelow());
    talvix::test::SaveShot("2-reading-back-with-new-lines-below");
    // Back at the end, the new line shows and the note goes.
    ASSERT_TRUE(Key("ctrl+End"));
    EXPECT_TRUE(PumpWithIdleUntil([&] { return inView("while the user reads") && !room->HasNewLinesBelow(); }, kSlowWaitMs));
    say("l4", "and one more");
    EXPECT_TRUE(PumpWithIdleUntil([&] { return inView("and one more"); }, kSlowWaitMs));
    talvix::test::SaveShot("2-following-the-end");
}

TEST_F(FirstUseChat, ANewChatWindowTakesAFreedCascadePlaceNotAHeldOne) {
    MessageManager* rooms = MessageManager::GetInstance();
    std::vector<DaxChatRoom*> open;
    for (const char* jid : {"bob@localhost", "carol@localhost"}) {
        DaxChatRoom* room = rooms->CreateSingleUserChatRoom(jid);
        rooms->ShowRoom(room);
        ASSERT_TRUE(Settled(room)) << jid;
        open.push_back(room);
    }
    const wxRect held = open[1]->GetScreenRect();
    open[0]->Close(true);
    ASSERT_TRUE(PumpWithIdleUntil([&] { return rooms->FindSingleRoom("bob@localhost") == nullptr; }, kSlowWaitMs));
    DaxChatRoom* next = rooms->CreateSingleUserChatRoom("dave@localhost");
    rooms->ShowRoom(next);
    ASSERT_TRUE(Settled(next));
    EXPECT_NE(next->GetScreenRect().GetPosition(), held.GetPosition()) << "lands on carol's window";
    EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(next->GetScreenRect()));
}

TEST_F(FirstUseChat, TipsAndToastersShowWhollyInTheWorkAreasCornerFrameIncluded) {
    // Shown together, as a burst of notices brings them: the first stands in
    // the bottom-right corner of the work area with the window manager's
    // frame, as the X server shows it (the toolkit's own idea of the frame can
    // lag), the others above it, none hiding another, on the whole screen,
    // above a desktop panel, and when the window manager answers only after
    // the client has long gone on.
    struct Case {
        const char* name;
        int panelHeight;
        bool busyWindowManager;
    };
    const Case cases[] = {
        {"a busy window manager", 0, true},
        {"a bottom panel", 48, false},
        {"the whole screen", 0, false},
    };
    const wxRect screen = wxDisplay(0u).GetGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<talvix::test::BottomPanel> panel;
        if (c.panelHeight > 0) panel = std::make_unique<talvix::test::BottomPanel>(c.panelHeight);
        ASSERT_TRUE(!panel || panel->Shown());
        ASSERT_TRUE(PumpUntil(
            [&] { return wxDisplay(0u).GetClientArea().GetBottom() == screen.GetBottom() - c.panelHeight; }, kSlowWaitMs))
            << "the work area ends at " << wxDisplay(0u).GetClientArea().GetBottom();
        const wxRect area = wxDisplay(0u).GetClientArea();

        talvix::test::FirstShowings showings;
        ASSERT_TRUE(showings.Watching());
        if (c.busyWindowManager) s_openbox->Pause();
        auto* toaster = new ToasterBox(nullptr, "bob@localhost");
        toaster->InitShowContent("Bob Builder", "a first line long enough to wrap over the toaster's width, and more");
        auto* invitation = new RoomInviteDlg("planning@conference.localhost", "Carol", "the roadmap");
        auto* notice = new qTipFrmBase("Group chat invitation", "carol invites you to the group chat planning.", 0);
        const std::vector<std::pair<const char*, qTipFrmBase*>> tips = {
            {"toaster", toaster}, {"invitation", invitation}, {"notice", notice}};
        for (const auto& [name, tip] : tips) tip->StartTip();
        if (c.busyWindowManager) {
            // The client's own work on the new windows runs before the window manager wakes.
            for (int round = 0; round < 5; ++round) {
                wxTheApp->ProcessIdle();
                talvix::test::PumpPending();
            }
            s_openbox->Resume();
        }
        std::vector<wxRect> frames;
        for (const auto& [name, tip] : tips) {
            wxRect shown;
            EXPECT_TRUE(FrameSettled(tip, &shown)) << name;
            frames.push_back(shown);
            // What it says and offers shows whole: every control has its
            // height and lies inside the window.
            const wxSize client = tip->GetClientSize();
            for (wxWindow* panel : tip->GetChildren())
                for (wxWindow* control : panel->GetChildren()) {
                    const wxRect rect = control->GetRect();
                    const std::string what = std::string(name) + ": " + control->GetLabel().utf8_string() + " at " +
                                             Describe(rect) + " in " + std::to_string(client.x) + "x" +
                                             std::to_string(client.y);
                    EXPECT_GE(rect.height, control->GetBestSize().y) << what;
                    EXPECT_LE(rect.GetBottom(), client.y - 1) << what;
                }
            // Nor does it show first where the window manager puts a window
            // that was not told where to go, and jump to the corner after.
            // GTK may map a new window at 1x1 for an instant before it takes
            // its size: where it first showed is told by its origin, which
            // must be where it settled.
            const wxRect first = showings.FirstShownAt(tip);
            const std::string settled = std::string(name) + " shows at " + Describe(shown) + " in " + Describe(area);
            EXPECT_TRUE(area.Contains(shown)) << settled;
            EXPECT_LE(area.GetRight() - shown.GetRight(), kCornerGap) << settled;
            if (frames.size() == 1) {
                EXPECT_LE(area.GetBottom() - shown.GetBottom(), kCornerGap) << settled;
            }
            const std::string firstly = std::string(name) + " first showed at " + Describe(first) + ", settled at " +
                                        Describe(shown);
            EXPECT_TRUE(area.Contains(first.GetTopLeft())) << firstly;
            EXPECT_LE(std::abs(first.x - shown.x), kFirstShowingGap) << firstly;
            // A tip above others first shows where their frames (and its own)
            // stand as far as the client knows them before the window
            // manager told it: it settles by at most a title bar per tip below.
            const int below = static_cast<int>(frames.size()) - 1;
            EXPECT_LE(std::abs(first.y - shown.y), kFirstShowingGap + below * kTitleBar) << firstly;
        }
        for (size_t i = 0; i < frames.size(); ++i)
            for (size_t j = i + 1; j < frames.size(); ++j)
                EXPECT_FALSE(frames[i].Intersects(frames[j]))
                    << tips[i].first << " at " << Describe(frames[i]) << " hides " << tips[j].first << " at "
                    << Describe(frames[j]);
        for (const auto& [name, tip] : tips) tip->Destroy();
        talvix::test::PumpPending();
    }
}
