// The main panel's action buttons and label tabs on a started client: which
// address or window each id opens, what a script interceptor swallows, and
// how labels, roles and fax rights place and gate the buttons.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/listctrl.h>

#include <gtk/gtk.h>

#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DAXSetFrm.h"
#include "DaxChatRoom.h"
#include "DaxFrmMain.h"
#include "DaxMainFrame.h"
#include "DaxEmailManager.h"
#include "DaxNetFaxManager.h"
#include "DaxNetFaxSelectDlg.h"
#include "DebtSearchFrame.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "MsgRecvFrame.h"
#include "SysMsgRecDlg.h"
#include "DefaultInterceptorPoint.h"
#include "Interceptor.h"
#include "InterfaceLabelsManager.h"
#include "LectureListFrm.h"
#include "LectureManager.h"
#include "NetDiskFrame.h"
#include "NetFaxTransferManager.h"
#include "SubjectTalkFrame.h"
#include "SystemConfigManage.h"
#include "JabberEvent.h"
#include "CorlanEventTypes.h"
#include "MainPanelEvents.h"
#include "MyWebManager.h"
#include "SkinButton.h"
#include "DaxSkinManager.h"
#include "SkinWindowEngine.h"
#include "WeatherManager.h"
#include "WebInfoIEFrame.h"
#include "DetailsWeatherControllor.h"
#include "PanelEventTypes.h"
#include "MySecretaryManager.h"
#include "wxXml2.h"
#include "event_pump.h"
#include "recorder_desktop.h"
#include "topframe_fixture.h"

using talvix::test::ModalAnswer;
using talvix::test::PumpUntil;
using talvix::test::RecorderDesktop;

namespace {
/// Answers a fixed value for every run of its hook.
class FixedInterceptor : public Interceptor {
public:
    explicit FixedInterceptor(int answer) : m_answer(answer) {}
    // Counts the run before it answers, so a test can tell a click that reached the hook from one
    // that did not. An answer of 1 makes the panel drop the click, as the test with `swallow`
    // relies on.
    int intercept(DefaultInterceptorPoint*) override {
        ++calls;
        return m_answer;
    }
    int calls = 0;

private:
    int m_answer;
};
}  // namespace

// Each test starts the client afresh through TopFrameFixture, while the recording desktop is
// shared by the whole suite. Clicks are handed to the panel as events, and what they launch is
// read back from that desktop or from the windows that appear.
class MainActionsWindows : public talvix::test::TopFrameFixture {
protected:
    // gtest calls this once per suite, and the derived fixture inherits it, so that suite gets a
    // recorder of its own after the first one was reset. The three schemes are those the tests
    // expect to be launched.
    static void SetUpTestSuite() {
        s_desktop = std::make_unique<RecorderDesktop>(std::initializer_list<const char*>{"http", "https", "mailto"});
    }
    static void TearDownTestSuite() { s_desktop.reset(); }
    void SetUp() override {
        TopFrameFixture::SetUp();
        Start();
        // Runs after Start(), so an address recorded while the client starts cannot end up in a
        // test's exact comparison of the recorded list.
        s_desktop->Forget();
    }
    void TearDown() override {
        // The links, the role and the call centre flag live outside the fixture object and would
        // carry over into the next test, so they are reset here before the base class takes the
        // client down.
        MyWebManager::GetInstance()->Clear();
        SetMyUserRole(0);
        SetEnableCallCenter(false);
        TopFrameFixture::TearDown();
    }
    DaxFrmMain* Panel() const { return MainWindow()->GetFrmMain(); }
    void Click(int id) {
        // The event goes straight to the panel's handler and is processed before ProcessEvent
        // returns. No mouse or visible button is involved, so an id can be clicked whether or not
        // the skin shows it, and a test may check most results at once.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(Panel());
        Panel()->GetEventHandler()->ProcessEvent(click);
    }
    // Null when the skin has no button of that id, which several tests use as a check of its own.
    SkinButton* Button(int id) const { return Panel()->GetRenderer().GetSkinButton(id); }
    struct ServerLabel {
        const char* name;
        const char* label;
        // The id of the skin button that is to carry the label, such as 31001.
        long index;
        // Sorts the labels, the larger value first: 3 is placed before 2, and 2 before 1.
        long order;
    };
    /// Stores `defined` as the server's labels, has the panel take them in
    /// (their tabs), and removes them from the store again.
    void DefineLabels(std::initializer_list<ServerLabel> defined) {
        InterfaceLabelsManager* labels = InterfaceLabelsManager::GetInstance();
        for (const ServerLabel& d : defined) {
            InterfaceLabel label;
            label.SetName(d.name);
            label.SetLabel(d.label);
            label.SetIndex(d.index);
            label.SetOrder(d.order);
            label.SetUrl("https://labels.example.org/");
            labels->PersisteSaveLabel(label);
        }
        // The event carries no labels, the panel reads them from the store. It therefore has to be
        // processed after the saves and before the deletes below.
        JabberEvent definedEvent(JabEVT_JABBER_INTERFACE_LABELS_DEFINE, 0);
        Panel()->GetEventHandler()->ProcessEvent(definedEvent);
        // The store deletes by the label key ("l1"), not by the shown name ("Portal"). The panel
        // keeps its tabs, while the store is left without these entries for the next test.
        for (const ServerLabel& d : defined) labels->PersisteDeleteLabel(d.label);
    }
    /// Stores three server labels, larger order first: "Portal" (31001),
    /// "Wiki" (31060, which no skin button has) and "Mail" (31003); defines
    /// them, and checks the first placed at `first` and the third at `third`,
    /// the second left out but counted.
    void ExpectLabelsPlacedFrom(int first, int third) {
        // Places are 38 pixels apart. With `first` at 100, "Portal" stands at 100, "Wiki" uses up
        // the place at 138 without showing anything, and "Mail" comes to 176, which is why `third`
        // is `first` + 76.
        DefineLabels({{"Portal", "l1", 31001, 3}, {"Wiki", "l2", 31060, 2}, {"Mail", "l3", 31003, 1}});
        // 31002 gets no label from the server, so its button has to be hidden. Its y and text in
        // the table are fillers that the loop skips.
        const struct {
            long index;
            bool shown;
            int y;
            const char* text;
        } placed[] = {{31001, true, first, "Portal"}, {31002, false, 0, ""}, {31003, true, third, "Mail"}};
        // If the skin had a button 31060, "Wiki" would be shown and the case of a label that is
        // left out but counted would not be tested.
        ASSERT_EQ(Button(31060), nullptr);
        for (const auto& p : placed) {
            SkinButton* button = Button(static_cast<int>(p.index));
            ASSERT_NE(button, nullptr) << p.index;
            EXPECT_EQ(button->IsShown(), p.shown) << p.index;
            if (!p.shown) continue;
            EXPECT_EQ(button->GetText(), p.text);
            EXPECT_EQ(button->GetRect(wxSize(0, 0)).y, p.y) << p.index;
        }
        // The id list holds the labels that found a button, in placing order, so "Wiki" is missing
        // here although it took up a place.
        ASSERT_EQ(Panel()->GetLabelButtonIds().GetCount(), 2u);
        EXPECT_EQ(Panel()->GetLabelButtonIds()[0], 31001);
        EXPECT_EQ(Panel()->GetLabelButtonIds()[1], 31003);
    }
    /// The web-information frame when it is shown, else null.
    static WebInfoIEFrame* ShownInfoFrame() {
        // wxWidgets deletes top-level windows late, so a frame already destroyed can still be in
        // this list. The IsBeingDeleted check keeps such a frame from being taken for a new one.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<WebInfoIEFrame*>(w); frame && frame->IsShown() && !frame->IsBeingDeleted())
                return frame;
        return nullptr;
    }
    // Called before a click, so that a frame found by ShownInfoFrame afterwards was shown by that
    // click and is not left from an earlier case.
    static void HideInfoFrame() {
        if (WebInfoIEFrame* frame = ShownInfoFrame()) frame->Hide();
    }

    // Set for the length of a suite, from SetUpTestSuite to TearDownTestSuite. Tests that read it
    // call Forget() between cases.
    static std::unique_ptr<RecorderDesktop> s_desktop;
};
std::unique_ptr<RecorderDesktop> MainActionsWindows::s_desktop;

TEST_F(MainActionsWindows, ActionIdsOpenTheirAddressOrWindow) {
    // Each key is the name under which the panel looks up a button's page. The sign-on link
    // already has a query, so the label the panel adds continues it: "go?u=alice" becomes
    // "go?u=alice&label=today_info" for 1128.
    MyWebManager::GetInstance()->SetLinks({{"ssologin", "https://sso.example.org/go?u=alice"},
                                           {"bbs", "https://bbs.example.org/"},
                                           {"TalvixMyBlog", "https://blog.example.org/"},
                                           {"TalvixMyForum", "http://forum.example.org/"},
                                           {"TalvixMyWiki", "https://wiki.example.org/"},
                                           {"szwork_unreademail", "https://mail.example.org/unread"},
                                           {"Talvixseathead", "https://crm.example.org/seat"},
                                           {"messagetodo", "https://todo.example.org/"}});
    // These ids hand their address to the desktop's browser, unlike the ids in `pages`, which open
    // it in the client's own frame.
    const struct {
        int id;
        const char* address;
    } browser[] = {
        {1127, "https://sso.example.org/go?u=alice&label=online_bussniss_hall_emp"},
        {1205, "https://bbs.example.org/"},
        {1701, "https://blog.example.org/"},
        {1702, "http://forum.example.org/"},
        {1703, "https://wiki.example.org/"},
        {1214, "https://mail.example.org/unread"},
    };
    for (const auto& c : browser) {
        s_desktop->Forget();
        Click(c.id);
        // Comparing the whole list also proves that one click launches exactly one address.
        EXPECT_EQ(s_desktop->Recorded(), std::vector<std::string>{c.address}) << c.id;
    }

    const struct {
        int id;
        const char* title;
        const char* address;
    } pages[] = {
        {1128, "Today Info", "https://sso.example.org/go?u=alice&label=today_info"},
        {1271, "Customer State", "https://crm.example.org/seat"},
        {1272, "Message to do", "https://todo.example.org/"},
    };
    for (const auto& c : pages) {
        // Without this, a frame still shown from the case before would satisfy the check even if
        // the click did nothing.
        HideInfoFrame();
        Click(c.id);
        WebInfoIEFrame* frame = ShownInfoFrame();
        ASSERT_NE(frame, nullptr) << c.id;
        EXPECT_EQ(frame->GetTitle(), c.title);
        EXPECT_EQ(frame->GetAddress(), c.address);
    }

    // The head picture opens the settings frame on the personal page, 1222
    // on its system page.
    Click(1001);
    // Gets hold of the frame the click on 1001 opened. The same pointer is used after the click on
    // 1222, so the second check covers an open settings frame switching its page.
    DAXSetFrm* settings = DAXSetFrm::GetFrame("", false);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsShown());
    EXPECT_EQ(settings->GetShownPanel(), static_cast<int>(DAXSetFrm::PAGE_PERSONAL));
    Click(1222);
    EXPECT_EQ(settings->GetShownPanel(), static_cast<int>(DAXSetFrm::PAGE_SYSTEM));

    // (1202, the screen capture, is a modal dialog: the capture tests click it.)

    // 1204: the search frame, shown in the top-most band.
    Click(1204);
    DebtSearchFrame* search = DebtSearchFrame::Find();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsShown());
    // The top-most band is a window style in wxWidgets, so it can be read from the frame's flags
    // without asking the window manager.
    EXPECT_TRUE(search->HasFlag(wxSTAY_ON_TOP));
}

TEST_F(MainActionsWindows, EmptySignOnAddressOpensNothingAndAnInterceptorSwallowsClicks) {
    // The blog link is the only one set, so both sign-on buttons find an empty base address, while
    // 1701 still has somewhere to go.
    MyWebManager::GetInstance()->SetLinks({{"TalvixMyBlog", "https://blog.example.org/"}});
    HideInfoFrame();
    Click(1127);  // no "ssologin": "&label=..." is no address
    Click(1128);
    EXPECT_EQ(ShownInfoFrame(), nullptr);
    Click(1701);
    // The list covers the clicks on 1127 and 1701 together. An address launched by 1127 would
    // stand before the blog's and fail the comparison.
    EXPECT_EQ(s_desktop->Recorded(), std::vector<std::string>{"https://blog.example.org/"});

    FixedInterceptor swallow(1);
    // The hook gets a pointer to a local object, so it has to be unregistered before this test
    // returns. The name is the key the panel's click handler runs its hook under.
    ASSERT_TRUE(RegisterInerceptor("DaxFrmMain::OnIconButton", &swallow));
    MyWebManager::GetInstance()->SetLinks({{"ssologin", "https://sso.example.org/go"}});
    Click(1128);
    Click(1221);
    // Both clicks ran the hook, so the missing frame and the missing fax selection below are the
    // interceptor's doing and not that of a click that got lost.
    EXPECT_EQ(swallow.calls, 2);
    EXPECT_EQ(ShownInfoFrame(), nullptr);
    EXPECT_EQ(DaxNetFaxSelectDlg::Find(), nullptr);
    UnRegisterInterceptor("DaxFrmMain::OnIconButton", &swallow);
    // The same click that was swallowed above now opens its page, which shows that unregistering
    // took effect.
    Click(1128);
    ASSERT_NE(ShownInfoFrame(), nullptr);
    EXPECT_EQ(ShownInfoFrame()->GetAddress(), "https://sso.example.org/go&label=today_info");
}

TEST_F(MainActionsWindows, TodayInfoOpensBesideTheMainWindowAndCustomerStateAtItsSize) {
    MyWebManager::GetInstance()->SetLinks(
        {{"ssologin", "https://sso.example.org/go"}, {"Talvixseathead", "https://crm.example.org/seat"}});
    DAXCframe* main = MainWindow();
    main->Show();
    const wxSize display = wxGetDisplaySize();
    const struct {
        wxPoint mainAt;
        int mainWidth;
        const char* why;
    } cases[] = {
        {{100, 50}, 300, "left half: to the right of the main window"},
        {{display.x - 400, 80}, 300, "right half: to the left of it"},
        {{display.x / 2 - 100, 60}, 300, "left half, no room on the right: kept on the display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        HideInfoFrame();
        main->SetSize(c.mainAt.x, c.mainAt.y, c.mainWidth, main->GetSize().y);
        // A move is carried out by the window manager some time after SetSize returns. The panel
        // places its frame by the main window's position, so clicking earlier would test the old
        // place.
        ASSERT_TRUE(PumpUntil([&] { return main->GetScreenPosition() == c.mainAt; }, talvix::test::kSlowWaitMs));
        Click(1128);
        WebInfoIEFrame* frame = ShownInfoFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetTitle(), "Today Info");
        const wxSize size = frame->GetSize();
        // The frame overlaps the main window's last pixel column: a window at x = 100 and 300 wide
        // puts it at 399. Its top is level with the main window's.
        wxPoint expected(c.mainAt.x + c.mainWidth - 1, c.mainAt.y);
        // In the right half the frame's right edge meets the main window's left edge, so its own
        // width is subtracted.
        if (c.mainAt.x > display.x / 2) expected.x = c.mainAt.x - size.x;
        // Keeps the right edge on the display. On a display 1280 wide, the third case starts at
        // 540 and asks for 839; a frame 650 wide is moved back to 630.
        expected.x = std::min(expected.x, display.x - size.x);
        EXPECT_TRUE(PumpUntil([&] { return frame->GetScreenPosition() == expected; }, talvix::test::kSlowWaitMs))
            << frame->GetScreenPosition().x << "," << frame->GetScreenPosition().y << " not " << expected.x << ","
            << expected.y;
        // A rectangle equals its intersection with the display only when no part of it sticks out.
        EXPECT_TRUE(frame->GetScreenRect().Intersect(wxRect(wxPoint(0, 0), display)) == frame->GetScreenRect());
        // It asks for the user's attention: the window's urgency hint.
        EXPECT_TRUE(gtk_window_get_urgency_hint(GTK_WINDOW(frame->GetHandle())));
    }

    HideInfoFrame();
    Click(1271);
    WebInfoIEFrame* frame = ShownInfoFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Customer State");
    // Size and position are waited for separately, as the window manager may apply them one after
    // the other. On a 1280 by 1024 display the centred frame stands at 315, 272.
    EXPECT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(650, 480); }, talvix::test::kSlowWaitMs))
        << frame->GetSize().x << "x" << frame->GetSize().y;
    // Centred on the screen.
    EXPECT_TRUE(PumpUntil(
        [&] { return frame->GetScreenPosition() == wxPoint((display.x - 650) / 2, (display.y - 480) / 2); },
        talvix::test::kSlowWaitMs))
        << frame->GetScreenPosition().x << "," << frame->GetScreenPosition().y;
}

TEST_F(MainActionsWindows, UnreadButtonOpensTheFlashingSessionAndStopsIt) {
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    // Without a key this ends the flashing of every session, so the first click on 1208 finds
    // nothing waiting.
    tray->StopFlashTask();
    Click(1208);  // nothing waits: nothing happens
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("carol@localhost");
    ASSERT_NE(room, nullptr);
    // Hidden beforehand, because the test tells an opened session by its window becoming shown.
    room->Hide();
    // The kind tells the panel which sort of window the key belongs to: 0 a chat room found by its
    // user, 1 a broadcast frame, 7 a system message window. The two frames are made here but not
    // shown, and the click has to find them by key.
    const struct {
        int kind;
        const char* key;
        wxWindow* window;
    } cases[] = {
        {0, "carol@localhost", room},
        {1, "broadcast-1", new MsgRecvFrame("broadcast-1", "Broadcast", "text")},
        {7, "system-1", new SysMsgRecDlg("system-1", "System message", "text")},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.window->IsShown()) << c.kind;
        // One session waits at a time in this loop, so the window that opens can be matched to its
        // kind without depending on the order of the queue.
        tray->StartFlashTask("title", c.key, c.kind);
        Click(1208);
        EXPECT_TRUE(c.window->IsShown()) << c.kind;
        EXPECT_FALSE(tray->IsFlashing(c.key)) << c.kind;
    }
    // The oldest waiting session is the one opened.
    cases[1].window->Hide();
    // "broadcast-1" starts to wait first and "system-1" second. One click opens the first and
    // leaves the second flashing, so opening a session does not clear the whole queue.
    tray->StartFlashTask("title", "broadcast-1", 1);
    tray->StartFlashTask("title", "system-1", 7);
    Click(1208);
    EXPECT_TRUE(cases[1].window->IsShown());
    EXPECT_TRUE(tray->IsFlashing("system-1"));
    tray->StopFlashTask();
}

TEST_F(MainActionsWindows, FaxRightsGateTheFaxButton) {
    DaxNetFaxManager* fax = DaxNetFaxManager::GetInstance();
    const struct {
        bool available, send, recv;
        const char* box;  // "" none: the fax selection opens
    } cases[] = {
        {false, true, true, "You have no right to send netfax!"},
        {true, false, false, "You have no right to operate netfax!"},
        {true, false, true, ""},
        {true, true, false, ""},
    };
    for (const auto& c : cases) {
        // Answers a message box in place of a user, so that the click does not block, and keeps
        // its text. A new one per case starts with an empty list.
        ModalAnswer answer(nullptr);
        fax->SetNetFaxConfig(c.available);
        fax->SetSendRight(c.send);
        fax->SetRecvRight(c.recv);
        Click(1221);
        const wxString box = c.box;
        DaxNetFaxSelectDlg* selection = DaxNetFaxSelectDlg::Find();
        if (box.empty()) {
            EXPECT_TRUE(answer.messages.empty());
            ASSERT_NE(selection, nullptr);
            EXPECT_TRUE(selection->IsShown());
            // Only the send right lets the selection send.
            EXPECT_EQ(selection->GetSendButton()->IsEnabled(), c.send);
            // Closed so that the next case does not find this selection still shown.
            selection->Close();
        } else {
            EXPECT_EQ(answer.messages, std::vector<wxString>{box});
            // A selection from an earlier case may still exist after a refusal, as long as it is
            // hidden.
            EXPECT_TRUE(!selection || !selection->IsShown());
        }
    }
    // The manager is a singleton, so fax is switched off again for the tests that follow.
    fax->SetNetFaxConfig(false);
}

TEST_F(MainActionsWindows, LabelsRolesAndButtonTexts) {
    // The template button at y = 100: the first label at 100, the second
    // (no skin button of its index) left out but counted, the third at 176.
    SkinButton* templ = Button(DaxFrmMain::ID_LABEL_TEMPLATE);
    ASSERT_NE(templ, nullptr);
    wxRect templRect = templ->GetRect(wxSize(0, 0));
    // Only the y is changed. The labels take their starting height from the template button, so a
    // fixed 100 makes the expected places independent of the skin.
    templRect.y = 100;
    templ->SetRect(templRect);
    ExpectLabelsPlacedFrom(100, 176);

    // A script sets a button's text.
    Panel()->OnSetLableValue(1250, "From a page");
    ASSERT_NE(Button(1250), nullptr);
    EXPECT_EQ(Button(1250)->GetText(), "From a page");

    // Roles: 1 shows the subject button, 0 hides it, 2 leaves it.
    SkinButton* subject = Button(1121);
    ASSERT_NE(subject, nullptr);
    // The order of the steps matters: role 2 comes once after 1 and once after 0, and has to keep
    // the button visible the first time and hidden the second.
    for (const auto& [role, visible] : {std::pair<int, bool>{1, true}, {2, true}, {0, false}, {2, false}}) {
        // Has to precede the event, which carries no role itself; the panel reads the stored one.
        SetMyUserRole(role);
        wxCommandEvent change(talEVT_USERROLE_CHANGE, 0);
        Panel()->GetEventHandler()->ProcessEvent(change);
        EXPECT_EQ(subject->IsShown(), visible) << role;
    }

    // The web-information pair toggles.
    SkinButton* on = Button(1117);
    SkinButton* off = Button(1118);
    // A skin may lack this pair, in which case there is nothing to toggle and the check is
    // skipped.
    if (on && off) {
        Click(1117);
        EXPECT_FALSE(on->IsShown());
        EXPECT_TRUE(off->IsShown());
        Click(1118);
        EXPECT_TRUE(on->IsShown());
        EXPECT_FALSE(off->IsShown());
    }
}

// As on a 600-pixel screen with the server's "Portal" and "Reports" label
// tabs: however low the panel, every tab of the side rail stands above the
// pages' bottom edge (the notice strip and the bottom bar below it), whole
// enough to be told apart, and a click on it reaches that tab; the contacts
// page with the online count at its foot ends there too.
TEST_F(MainActionsWindows, OnALowPanelEveryRailTabStandsAboveThePagesAndTakesItsClicks) {
    DefineLabels({{"Portal", "portal", 31001, 10}, {"Reports", "reports", 31002, 5}});
    // Both labels must have found a skin button, otherwise the rail below would be shorter than
    // the case that is to be tested.
    ASSERT_EQ(Panel()->GetLabelButtonIds().GetCount(), 2u);

    // Ten tabs of the skin, followed by the two label tabs defined above.
    const std::vector<int> rail = {1100, 1103, 1106, 1107, 1108, 1109, 1114, 1115, 1120, 1122, 31001, 31002};
    const BitmapPanelRenderer& renderer = Panel()->GetRenderer();
    for (int height : {700, 560, 520}) {
        SCOPED_TRACE(height);
        Panel()->SetSize(wxSize(Panel()->GetSize().x, height));
        // The new height has to have reached the client area before Relayout computes positions
        // from it.
        ASSERT_TRUE(PumpUntil([&] { return Panel()->GetClientSize().y == height; }));
        Panel()->Relayout();
        // The y of skin point 3004 is the bottom edge of the pages. It is read after Relayout,
        // because it changes with the panel's height.
        const int bottom = renderer.GetSkinPoint(3004).y;
        std::vector<wxRect> placed;
        for (int id : rail) {
            SkinButton* tab = renderer.GetSkinButton(id);
            if (!tab || !tab->IsShown()) continue;
            const wxRect r = tab->GetRect();
            // GetBottom is the last row inside the rectangle, so a tab may end exactly on the
            // edge: one at y = 476 and 24 high has its bottom at 499.
            EXPECT_LE(r.GetBottom(), bottom) << id << " under the pages' bottom edge";
            EXPECT_GE(r.height, 24) << id;
            // Each tab is compared with those accepted before it, so by the end of the loop each
            // pair has been checked once.
            for (const wxRect& other : placed) EXPECT_FALSE(other.Intersects(r)) << id << " overlaps another tab";
            placed.push_back(r);
            const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
            // The renderer has to name this very button at its centre. Another button lying over
            // it would take the click even if the positions looked right.
            EXPECT_EQ(renderer.HitTest(centre), tab) << id;
        }
        // Absent and hidden tabs are skipped above. This lower bound allows for one of the twelve
        // and keeps the test from passing on an almost empty rail.
        EXPECT_GE(placed.size(), 11u);

        // The contacts page ends where the pages do: its foot (the online
        // count) is not under the bottom bar.
        wxWindow* contacts = Panel()->GetTabPage(DaxFrmMain::ID_TAB_ORG);
        ASSERT_NE(contacts, nullptr);
        // The contacts page and its children may be laid out in later events, so the condition is
        // polled. The page is measured against the panel's edge, its shown children against the
        // page's own client height, where row `height` is already outside.
        EXPECT_TRUE(PumpUntil([&] {
            if (contacts->GetRect().GetBottom() > bottom) return false;
            for (wxWindow* page : contacts->GetChildren())
                if (page->IsShown() && page->GetRect().GetBottom() >= contacts->GetClientSize().y) return false;
            return true;
        })) << "contacts " << contacts->GetRect().GetBottom() << " of " << bottom;
    }
}

/// The main panel of a skin without the label template button (31000).
class MainActionsWithoutLabelTemplate : public MainActionsWindows {
protected:
    // Calls TopFrameFixture::SetUp directly and not the parent's, because the parent would also
    // call Start(). The changed skin has to be loaded between those two steps for the panel to be
    // built from it.
    void SetUp() override {
        TopFrameFixture::SetUp();
        SkinInfo* skin = DaxSkinManager::GetInstance()->GetSkinInfo(DaxSkinManager::GetInstance()->GetSelectedSkin());
        ASSERT_NE(skin, nullptr);
        m_skinConfig = skin->GetSkinConfig();
        wxString text;
        wxFile original(m_skinConfig);
        ASSERT_TRUE(original.IsOpened() && original.ReadAll(&text));
        wxString without;
        bool left = false;
        // The third argument switches off wxSplit's escape character. With the default, a
        // backslash before a line break would join two lines and change the copy.
        for (const wxString& line : wxSplit(text, '\n', 0)) {
            // The whole line is dropped, which leaves well-formed XML as long as the button's
            // element begins and ends on that line.
            if (line.Contains("<button id=\"31000\"")) {
                left = true;
                continue;
            }
            without += line + "\n";
        }
        // If nothing was removed, the test would run with the ordinary skin and fail later with a
        // misleading position.
        ASSERT_TRUE(left) << "the skin has no button 31000 to leave out";
        const wxString copy = wxString::FromUTF8(m_home) + "/skinconfig-without-31000.xml";
        wxFile out(copy, wxFile::write);
        ASSERT_TRUE(out.IsOpened() && out.Write(without));
        // Closed before the engine opens the same file by its name.
        out.Close();
        ASSERT_TRUE(SkinWindowEngine::Get()->LoadConfig(copy));
        Start();
        s_desktop->Forget();
    }
    void TearDown() override {
        MainActionsWindows::TearDown();
        // The skin engine outlives the test, so the complete configuration is loaded again once
        // the client is down. The path is empty if SetUp stopped before finding it, and then there
        // is nothing to restore.
        if (!m_skinConfig.empty()) SkinWindowEngine::Get()->LoadConfig(m_skinConfig);
    }
    // Path of the selected skin's own configuration file. It is read but not written; the change
    // is made in a copy under the test's home directory.
    wxString m_skinConfig;
};

TEST_F(MainActionsWithoutLabelTemplate, LabelsStartAt204) {
    ASSERT_EQ(Button(DaxFrmMain::ID_LABEL_TEMPLATE), nullptr);
    // With no template button to take a height from, the first label stands at 204, the one left
    // out uses up 242 and the third stands at 280.
    ExpectLabelsPlacedFrom(204, 280);
}

TEST_F(MainActionsWindows, WeatherPictureShowsOnlyWithASkinPictureAndLinksToTheWeatherPage) {
    DetailsWeatherControllor* controller = DetailsWeatherControllor::GetInstance();
    SkinButton* picture = Button(DaxFrmMain::ID_WEATHER);
    ASSERT_NE(picture, nullptr);
    // The order of the cases matters: the first expects that no forecast card exists yet, which
    // would no longer hold once the second has made one.
    const struct {
        const char* days;
        bool shown;
    } cases[] = {
        {"<day name='today' code='9999' text='Unknown'/>", false},  // no skin picture
        {"<day name='today' code='1' text='Sunny'/>", true},
    };
    for (const auto& c : cases) {
        // Hidden first, so that a shown picture is the work of the event and not left from
        // earlier.
        picture->Show(false);
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(wxString("<query>") + c.days + "</query>"));
        // The manager has to hold the reply before the event is sent, since the event only tells
        // the panel that there is news.
        ASSERT_TRUE(WeatherManager::GetInstance()->TakeReply(doc.GetRoot()));
        JabberEvent come(jabEVT_JABBER_WEATHER_COME, 0);
        Panel()->GetEventHandler()->ProcessEvent(come);
        EXPECT_EQ(picture->IsShown(), c.shown) << c.days;
        EXPECT_EQ(controller->GetCard() != nullptr, c.shown) << c.days;  // the forecast card is made
    }
    EXPECT_EQ(Panel()->GetWeatherRect(), picture->GetRect(wxSize(Panel()->GetSize().x, 0)));
    WeatherManager::GetInstance()->Clear();

    // The same address is set for both languages, so the test does not depend on the one the
    // client runs in.
    MyWebManager::GetInstance()->SetLinks({{"moreweatherinfo_cn", "https://weather.example.org/more#today"},
                                           {"moreweatherinfo_en", "https://weather.example.org/more#today"}});
    Click(5800);
    const std::vector<std::string> opened = s_desktop->Recorded();
    ASSERT_EQ(opened.size(), 1u);
    // A query has to stand before the fragment in an address, so the user name goes in between:
    // "more#today" becomes "more?username=...#today". Searching backwards from position 0 makes
    // this a check of the beginning.
    EXPECT_EQ(opened[0].rfind("https://weather.example.org/more?username=", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("#today"), std::string::npos) << opened[0];
}

namespace {
/// The parentless frames of a kind that are shown.
template <typename Frame>
std::vector<Frame*> ShownFrames() {
    // The result is a copy, so a caller can destroy the frames while looping over it without
    // walking the list that wxWidgets itself changes.
    std::vector<Frame*> frames;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<Frame*>(window); frame && frame->IsShown() && !frame->IsBeingDeleted())
            frames.push_back(frame);
    return frames;
}
}  // namespace

TEST_F(MainActionsWindows, NetDiskAndAdviceMailOpenWhatTheServerConfigured) {
    // The net disk: a frame of its own per click, on the "netdisk" page or
    // saying there is none.
    const struct {
        const char* link;  // "" none configured
        bool page;
    } disks[] = {{"https://disk.example.org/home", true}, {"", false}};
    for (const auto& c : disks) {
        // Each click makes a new frame, so those of the case before are removed. Destroyed frames
        // no longer count as shown, and the count below is that of a single click.
        for (NetDiskFrame* old : ShownFrames<NetDiskFrame>()) old->Destroy();
        std::map<wxString, wxString> links;
        // Without a link the key is left out of the map altogether, rather than set to an empty
        // address.
        if (*c.link) links["netdisk"] = c.link;
        MyWebManager::GetInstance()->SetLinks(links);
        Click(1206);
        const std::vector<NetDiskFrame*> shown = ShownFrames<NetDiskFrame>();
        ASSERT_EQ(shown.size(), 1u) << c.link;
        EXPECT_EQ(shown[0]->GetTitle(), "Net Hard Disk");
        EXPECT_EQ(shown[0]->GetAddress(), c.link);
        EXPECT_EQ(shown[0]->ShowsNotice(), !c.page);
        EXPECT_TRUE(shown[0]->HasFlag(wxRESIZE_BORDER) && !shown[0]->HasFlag(wxMAXIMIZE_BOX));
        shown[0]->Destroy();
    }

    // The advice mail: a composer addressed to the configured address.
    const struct {
        const char* advice;
        const char* opened;
    } mails[] = {
        {"advice@example.org", "mailto:advice@example.org"},
        {"", "mailto:"},
    };
    for (const auto& c : mails) {
        s_desktop->Forget();
        SystemConfigManage::GetInstance()->SetAdviceEmail(c.advice);
        Click(1218);
        // The mail program is given up to ten seconds to be recorded, unlike the browser
        // addresses, which are read right after the click.
        ASSERT_TRUE(PumpUntil([&] { return !s_desktop->Recorded().empty(); }, 10000)) << c.advice;
        EXPECT_EQ(s_desktop->Recorded(), std::vector<std::string>{c.opened});
    }
    SystemConfigManage::GetInstance()->SetAdviceEmail("");

    // A composer takes plain addresses only, once each.
    EmailComposer composer("first@example.org", "Hello world");
    // Besides an empty text, a missing or doubled "@" and an empty side, this covers characters
    // with a meaning in a mailto address: "?" would begin header fields such as cc, and a comma
    // would add a second recipient.
    for (const char* refused : {"", "no-at", "a@b@c", "x@y?cc=z@evil", "x y@z", "x@y,z@w", "@y", "x@"})
        EXPECT_FALSE(DaxEmailManager::AddReceEmail(composer, refused)) << refused;
    EXPECT_TRUE(DaxEmailManager::AddReceEmail(composer, "second@example.org"));
    EXPECT_TRUE(DaxEmailManager::AddReceEmail(composer, "Second@example.org"));
    EXPECT_EQ(composer.MakeMailto(), "mailto:first@example.org,second@example.org?subject=Hello%20world");
}

TEST_F(MainActionsWindows, LectureListShowsTheStoreAndOpensALectureRoom) {
    LectureManager* store = LectureManager::GetInstance();
    store->PersisteClearLecture();
    // Saved with the later start first, so that a list in saving order would fail the check for
    // the earliest lecture on top.
    const struct {
        const char* session;
        const char* title;
        const char* start;
        const char* figure;
    } lectures[] = {
        {"lec-b", "Budgets", "2026-12-16 09:00", "audience"},
        {"lec-a", "Annual plan", "2026-12-15 14:00", "expert"},
    };
    for (const auto& l : lectures) {
        LectureBean bean;
        bean.SetSessionId(l.session);
        bean.SetTitle(l.title);
        bean.SetStartTime(l.start);
        bean.SetExpert("carol@localhost");
        bean.SetFigure(l.figure);
        store->PersisteSaveLecture(bean);
    }
    Click(1119);
    LectureListFrm* list = LectureListFrm::Find();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsShown());
    wxListCtrl* rows = list->GetList();
    ASSERT_EQ(rows->GetItemCount(), 2);
    EXPECT_EQ(rows->GetItemText(0), "Annual plan") << "earliest start first";
    // Column 4 shows the lecture's figure as a readable word: "expert" is stored and "Expert"
    // displayed.
    EXPECT_EQ(rows->GetItemText(0, 4), "Expert");
    EXPECT_EQ(rows->GetItemText(1), "Budgets");
    EXPECT_EQ(rows->GetItemText(1, 4), "Audience");

    // Shown again, the list follows the store.
    store->PersisteDeleteLecture("lec-a");
    // The click refills the list window that is already open, which is why `rows` can still be
    // used.
    Click(1119);
    ASSERT_EQ(rows->GetItemCount(), 1);
    // One row is left, so index 1 is past the end and is refused with false instead of opening
    // anything.
    EXPECT_FALSE(list->OpenLecture(1));
    ASSERT_TRUE(list->OpenLecture(0));
    DaxChatRoom* room = MessageManager::GetInstance()->CreateExpertChatRoom("lec-b", 2);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsShown());
    store->PersisteClearLecture();
    list->Close();
}

TEST_F(MainActionsWindows, SubjectChatRoomLoadsItsPagesOncePerNoticeAndShows) {
    MyWebManager::GetInstance()->SetLinks({{"Talvixseathead", "https://crm.example.org/seat"},
                                           {"Talvixwelcome", "https://crm.example.org/welcome"}});
    JabberEvent notice(jabEVT_JABBER_MYWEBCLIENT, 0);
    // Comes before the first click, so that the window finds its pages marked as due for loading.
    Panel()->GetEventHandler()->ProcessEvent(notice);
    Click(1121);
    SubjectTalkFrame* subject = SubjectTalkFrame::Find();
    ASSERT_NE(subject, nullptr);
    EXPECT_TRUE(subject->IsShown());
    EXPECT_EQ(subject->GetSeatHeadAddress(), "https://crm.example.org/seat");
    EXPECT_EQ(subject->GetWelcomeAddress(), "https://crm.example.org/welcome");

    // The pages load again only after the next web-client notice.
    MyWebManager::GetInstance()->SetLinks({{"Talvixseathead", "https://crm.example.org/seat2"}});
    subject->Hide();
    Click(1121);
    EXPECT_TRUE(subject->IsShown());
    EXPECT_EQ(subject->GetSeatHeadAddress(), "https://crm.example.org/seat");
    Panel()->GetEventHandler()->ProcessEvent(notice);
    Click(1121);
    EXPECT_EQ(subject->GetSeatHeadAddress(), "https://crm.example.org/seat2");
    EXPECT_EQ(subject->GetWelcomeAddress(), "https://crm.example.org/welcome") << "no welcome link keeps the page";

    // 1212 and 1213 show the same window; anything but a web page is refused.
    for (const int id : {1212, 1213}) {
        // Both minimised and hidden, the state from which the two buttons have to bring the window
        // back without making a second one.
        subject->Iconize(true);
        subject->Hide();
        Click(id);
        EXPECT_TRUE(subject->IsShown()) << id;
        EXPECT_EQ(SubjectTalkFrame::Find(), subject) << id;
    }
    EXPECT_FALSE(subject->LoadWelcome("file:///etc/passwd"));
    EXPECT_FALSE(subject->LoadSeatHead("javascript:alert(1)"));
    EXPECT_EQ(subject->GetWelcomeAddress(), "https://crm.example.org/welcome");

    // An empty display name falls back to the user name in the greeting.
    subject->SetUser("alice", "");
    EXPECT_EQ(subject->GetHeaderText(), "Welcome, alice");
    subject->SetUser("alice", "Alice A.");
    EXPECT_EQ(subject->GetHeaderText(), "Welcome, Alice A.");
    subject->Close();
    EXPECT_EQ(SubjectTalkFrame::Find(), nullptr) << "a closing window is not handed out again";
}

TEST_F(MainActionsWindows, FaxSelectionChecksTheChoiceBeforeAnyUpload) {
    DaxNetFaxManager* fax = DaxNetFaxManager::GetInstance();
    fax->SetNetFaxConfig(true);
    fax->SetSendRight(true);
    wxRecipientBeanArray parsed;
    wxString bad;
    // Commas, semicolons and line breaks separate numbers, and empty parts are skipped. Within a
    // number, blanks, brackets and dashes are removed and a leading plus is kept: "+49 (30)
    // 555-01" becomes "+493055501".
    const struct {
        const char* text;
        std::vector<const char*> numbers;  // empty: refused
        const char* bad;
    } numbers[] = {
        {"5550101", {"5550101"}, ""},
        {" +49 (30) 555-01 ; 5550102,\n5550103 ", {"+493055501", "5550102", "5550103"}, ""},
        {"5550101, call me", {}, "call me"},
        {"5550101;;", {"5550101"}, ""},
        {"", {}, ""},
    };
    for (const auto& c : numbers) {
        const bool ok = DaxNetFaxSelectDlg::ParseNumbers(c.text, parsed, &bad);
        EXPECT_EQ(ok, !c.numbers.empty()) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
        // One bad part refuses the whole text, and `parsed` is then empty: for "5550101, call me"
        // the valid first number is not kept either.
        ASSERT_EQ(parsed.GetCount(), ok ? c.numbers.size() : 0u) << c.text;
    }
    // The last argument may be null when the caller does not need to know the bad part.
    ASSERT_TRUE(DaxNetFaxSelectDlg::ParseNumbers("+49 (30) 555-01", parsed, nullptr));
    EXPECT_EQ(parsed[0].number, "+493055501");

    const wxString document = wxFileName::CreateTempFileName("fax-doc");
    ASSERT_FALSE(document.empty());
    // The temporary wxFile closes at the end of the statement, so the document is complete on disk
    // before it is sent.
    wxFile(document, wxFile::write).Write("%PDF-1.4 test");
    // The document is checked before the numbers, and it has to exist, not just be named. The
    // refused cases leave the selection open for correction.
    const struct {
        wxString document;
        const char* numbers;
        const char* message;  // "" sent
    } sends[] = {
        {"", "5550101", "Choose the document to fax."},
        {document + ".missing", "5550101", "Choose the document to fax."},
        {document, "", "Enter at least one fax number."},
        {document, "5550101, x1", "\"x1\" is no fax number."},
        {document, "5550101", ""},
    };
    for (const auto& c : sends) {
        Click(1221);
        DaxNetFaxSelectDlg* selection = DaxNetFaxSelectDlg::Find();
        ASSERT_NE(selection, nullptr);
        selection->SetDocument(c.document);
        selection->SetNumbers(c.numbers);
        const wxString session = selection->SendFax();
        // SendFax returns the session's id, or an empty string when the choice was refused, so
        // emptiness has to agree with whether a message is expected.
        EXPECT_EQ(session.empty(), *c.message != 0) << c.numbers;
        if (*c.message) {
            EXPECT_EQ(selection->GetMessage(), c.message);
            EXPECT_TRUE(selection->IsShown());
        } else {
            EXPECT_EQ(DaxNetFaxSelectDlg::Find(), nullptr) << "a sent fax closes the selection";
        }
    }
    // No fax store is configured here: the upload ends (failing) on its own.
    EXPECT_TRUE(NetFaxTransferManager::GetInstance()->StopAndWait(20000));
    wxRemoveFile(document);
    fax->SetNetFaxConfig(false);
    fax->SetSendRight(false);
}

TEST_F(MainActionsWindows, SecretaryStatesShowTheirButtonsAndTheRealignmentMovesThirtyNinePixels) {
    SkinButton* subject = Button(1121);
    SkinButton* on = Button(1219);
    SkinButton* off = Button(1220);
    SkinButton* mark = Button(1254);
    ASSERT_TRUE(subject && on && off && mark);
    const wxSize size = Panel()->GetSize();

    // The subject button shown: a secretary button on its row moves 39 down,
    // one elsewhere keeps its place.
    subject->Show(true);
    const wxRect row = subject->GetRect(size);
    // Puts the "on" button exactly on the subject button's row and the "off" button five pixels
    // below it. With the row at 200 they start at 200 and 205, and the realignment may move just
    // the first, to 239.
    wxRect onRect = on->GetRect(size);
    onRect.y = row.y;
    on->SetRect(onRect);
    wxRect offRect = off->GetRect(size);
    offRect.y = row.y + 5;
    off->SetRect(offRect);

    // Each reply completes the opening query tag written in the loop, which is why it starts with
    // an attribute. State 0 shows neither button, 2 the "on" button and 3 the "off" button; the
    // mark also needs a listed secretary.
    const struct {
        const char* reply;
        bool on, off, mark;
    } states[] = {
        {"state='0'/>", false, false, false},
        {"state='2'/>", true, false, false},  // on, nobody listed: no mark
        {"state='2'><secretary jid='bob@corp.example'/></query>", true, false, true},
        {"state='3'/>", false, true, false},
    };
    for (size_t k = 0; k < std::size(states); ++k) {
        const auto& c = states[k];
        SCOPED_TRACE(c.reply);
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(wxString("<query xmlns='jabber:iq:talvix:secretary' ") + c.reply));
        ASSERT_TRUE(MySecretaryManager::GetInstance()->TakeReply(doc.GetRoot()));
        JabberEvent come(jabEVT_JABBER_SECRETARY_COME, 0);
        Panel()->GetEventHandler()->ProcessEvent(come);
        EXPECT_EQ(on->IsShown(), c.on);
        EXPECT_EQ(off->IsShown(), c.off);
        EXPECT_EQ(mark->IsShown(), c.mark);
        // Checked after the first event alone, because the move happens there. The later rounds
        // only change which buttons are shown.
        if (k == 0) {
            EXPECT_EQ(on->GetRect(size).y, row.y + 39);
            EXPECT_EQ(off->GetRect(size).y, row.y + 5);
        }
    }
    // Moved off the subject button's row, it stays where it is.
    EXPECT_EQ(on->GetRect(size).y, row.y + 39);
    MySecretaryManager::GetInstance()->Clear();
}
