// Start-up of the client's windows on a real X display: the hidden top frame,
// the main window on its login page, the wait page, the tray with and
// without a tray host, docking under the real mouse, and the global hot keys.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/taskbar.h>
#include <wx/textctrl.h>

#include "ChatConfig.h"
#include "ChatWindowConfig.h"
#include "ClientEventTypes.h"
#include "DaxMainWorkPanel.h"
#include "wxFlatMenuBar.h"
#include "QBitmapButton.h"
#include "DAXCFrameSniffing.h"
#include "DAXCSniffingManager.h"
#include "DAXCframe.h"
#include "DaxAnimationCtrlEx.h"
#include "DAXLoginDlg.h"
#include "DAXSetFrm.h"
#include "DaxChatRoom.h"
#include "MessageBean.h"
#include "wxLinkText.h"
#include "DaxFrmLogin.h"
#include "DaxFrmMain.h"
#include "DaxHotKeyEvent.h"
#include "DaxHotKeyMonitor.h"
#include "DaxMainFrame.h"
#include "DaxSmsComposer.h"
#include "DaxSmsManager.h"
#include "DaxTaskBarManager.h"
#include "DaxWaitPanel.h"
#include "EdgeDocking.h"
#include "Interceptor.h"
#include "MessageManager.h"
#include "ShellEvents.h"
#include "SignInEvents.h"
#include "event_pump.h"
#include "shell_fixture.h"
#include "wxTaskEvent.h"

using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;
using talvix::test::ShellFixture;

namespace {
// Gives the same answer whatever point it is asked about. A test registers the address of a local
// object, so it has to unregister it before the object goes out of scope.
class FixedAnswer : public Interceptor {
public:
    explicit FixedAnswer(int answer) : m_answer(answer) {}
    int intercept(DefaultInterceptorPoint*) override { return m_answer; }

private:
    int m_answer;
};

// AddPendingEvent() queues a copy, so the local event may go when this returns, but the frame sees
// nothing until the test pumps events. The default id and kind are for the main icon, which
// belongs to no session.
void PostTaskEvent(DAXCframe* frame, bool session, const wxString& id = wxEmptyString, int kind = -1) {
    wxTaskEvent event(wxEVT_TASK_MSG);
    event.SetActivate(true);
    event.SetSession(session);
    event.SetSessionId(id);
    event.SetSessionKind(kind);
    frame->GetEventHandler()->AddPendingEvent(event);
}

// GTK reports a move once the X server has done it.
bool WaitForPosition(wxWindow* window, const wxPoint& expected, int timeoutMs = talvix::test::kSlowWaitMs) {
    // The position is polled while events are pumped, because a read straight after Move() could
    // still give the old place.
    return PumpUntil([&] { return window->GetPosition() == expected; }, timeoutMs);
}
}  // namespace

// Adds nothing to ShellFixture; the name only groups the tests. The other empty fixtures below do
// the same.
class StartUp : public ShellFixture {};

TEST_F(StartUp, MainWindowShowsCentredOnItsLoginPage) {
    StartClient();
    DAXCframe* frame = MainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(DaxMainFrame::GetTopFrame(), m_top);
    // The top frame stays hidden and acts as a hub: the main window registers with it, as the
    // count at the end of this test shows, and gets user activity passed on from it.
    EXPECT_FALSE(m_top->IsShown());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetLabel(), "Talvix");

    const wxSize display = wxGetDisplaySize();
    const wxSize size = frame->GetSize();
    // Centring is awaited, not read at once, since the window manager and X server take part in
    // it.
    EXPECT_TRUE(WaitForPosition(frame, wxPoint((display.x - size.x) / 2, (display.y - size.y) / 2)))
        << frame->GetPosition().x << "," << frame->GetPosition().y;

    EXPECT_TRUE(frame->GetLoginPanel()->IsShown());
    EXPECT_FALSE(frame->GetWaitPanel()->IsShown());
    EXPECT_FALSE(frame->GetFrmMain()->IsShown());
    EXPECT_EQ(frame->GetLoginPanel()->GetId(), 10053);
    EXPECT_EQ(frame->GetFrmMain()->GetId(), 10052);
    EXPECT_FALSE(frame->GetWorkPanel()->IsShown());
    // Menu bar across the top, the holder below it, each page filling the holder.
    PumpPending();
    const wxSize client = frame->GetClientSize();
    ASSERT_NE(frame->GetFlatMenuBar(), nullptr);
    const int mh = frame->GetFlatMenuBar()->GetSize().y;
    EXPECT_EQ(frame->GetFlatMenuBar()->GetRect(), wxRect(0, 0, client.x, mh));
    // The holder gets one pixel more than the bar leaves, as in ComputeReLayout: a client height
    // of 600 and a bar of 22 give 579.
    EXPECT_EQ(frame->GetMainPanel()->GetRect(), wxRect(0, mh, client.x, client.y - mh + 1));
    for (wxWindow* page : {static_cast<wxWindow*>(frame->GetLoginPanel()), static_cast<wxWindow*>(frame->GetWaitPanel()),
                           static_cast<wxWindow*>(frame->GetFrmMain())})
        EXPECT_EQ(page->GetRect(), wxRect(0, 0, client.x, client.y - mh + 1));
    EXPECT_EQ(m_top->GetRegisteredCount(), 1u);
}

TEST_F(StartUp, InterceptorAnsweringOneKeepsTheMainWindowHidden) {
    FixedAnswer hide(1);
    // Registered before StartClient() and removed right after it, so the answer counts during
    // start-up alone.
    ASSERT_TRUE(RegisterInerceptor("IsShowMainFrm", &hide));
    StartClient();
    UnRegisterInterceptor("IsShowMainFrm", &hide);
    // An answer of 1 stops the window from being shown, not from being created.
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_FALSE(MainWindow()->IsShown());
}

TEST_F(StartUp, UserActivityReachesEachRegisteredWindowOnce) {
    StartClient();
    int seen = 0;
    MainWindow()->Bind(talEVT_USER_ACTIVITY, [&](wxCommandEvent&) { ++seen; });
    wxCommandEvent activity(talEVT_USER_ACTIVITY);
    m_top->GetEventHandler()->ProcessEvent(activity);
    // Waits for the first delivery; the pump after it empties the queue, so that a second delivery
    // would be counted too.
    PumpUntil([&] { return seen > 0; }, kSlowWaitMs);
    PumpPending();
    EXPECT_EQ(seen, 1);

    m_top->UnRigister(MainWindow());
    m_top->UnRigister(MainWindow());  // not listed any more: ignored
    m_top->GetEventHandler()->ProcessEvent(activity);
    PumpPending();
    EXPECT_EQ(seen, 1);
}

namespace {
// A host that builds the main window's content itself and embeds it.
class EmbeddingHost : public DAXCFrameSniffing {
public:
    // Claims the content as done although nothing was created, which is why the panel getters are
    // expected to return null below.
    bool CreateControl(DAXCframe*) override { return true; }
    bool IsEmbedded() override { return true; }
};
}  // namespace

TEST_F(StartUp, EmbeddingHostLeavesPlacingShowingAndContentToTheHost) {
    DAXCSniffingManager::GetInstance()->SetDaxcframeSniffing(new EmbeddingHost);  // the manager owns it
    StartClient();
    // Taken out once start-up is over, because the manager is shared and the host would otherwise
    // still apply to clients started by later tests.
    DAXCSniffingManager::GetInstance()->SetDaxcframeSniffing(nullptr);
    DAXCframe* frame = MainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->GetMainPanel(), nullptr);
    EXPECT_EQ(frame->GetLoginPanel(), nullptr);
    EXPECT_EQ(frame->GetWaitPanel(), nullptr);
    EXPECT_EQ(frame->GetWorkPanel(), nullptr);
    // Only the windows that exist are touched.
    frame->ShowWaitPanel(true);
    // There is no result to compare here. The calls pass if they get through with the panels null,
    // and so does the move event after them.
    frame->ReLayout();
    wxMoveEvent move(wxPoint(5, 5));
    frame->GetEventHandler()->ProcessEvent(move);
    // The tray manager still knows the main window.
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetMainFrame(), frame);
}

class WaitPage : public ShellFixture {};

TEST_F(WaitPage, ShowsTheAccountAndCancelReturnsToLogin) {
    StartClient();
    DAXCframe* frame = MainWindow();
    DaxWaitPanel* wait = frame->GetWaitPanel();
    wait->SetAccount("alice\\40corp.example");
    // The C++ literal holds a single backslash. The label repeats the account exactly as given and
    // puts the status word on a second line.
    EXPECT_EQ(wait->GetAccountInfo()->GetLabel(), "alice\\40corp.example\nlogining");

    frame->ShowWaitPanel(true);
    // The three pages each fill the same holder, so showing the wait page has to hide the other
    // two.
    EXPECT_TRUE(wait->IsShown());
    EXPECT_FALSE(frame->GetLoginPanel()->IsShown());
    EXPECT_FALSE(frame->GetFrmMain()->IsShown());

    wxCommandEvent cancel(wxEVT_COMMAND_BUTTON_CLICKED, 20100);
    cancel.SetEventObject(wait->GetCancelButton());
    // ProcessEvent() runs the handlers before it returns, so the pages can be checked without
    // pumping events.
    wait->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_FALSE(wait->IsShown());
    EXPECT_TRUE(frame->GetLoginPanel()->IsShown());
}

TEST_F(WaitPage, AnimationPlaysOnlyWhileShown) {
    StartClient();
    DAXCframe* frame = MainWindow();
    DaxWaitPanel* wait = frame->GetWaitPanel();
    // The shipped animation lies in the install folder (beside the programs in the build tree).
    ASSERT_NE(wait->GetAnimation(), nullptr);
    EXPECT_FALSE(wait->GetAnimation()->IsPlaying());
    frame->ShowWaitPanel(true);
    EXPECT_TRUE(wait->GetAnimation()->IsPlaying());

    // Laid out around the middle: animation above, account text at half height.
    wait->SetAccount("bob");
    wait->SetSize(225, 480);
    // Sent by hand, so that the layout for 225x480 has surely run before the positions are read,
    // whatever GTK has delivered by then.
    wxSizeEvent size(wait->GetSize(), wait->GetId());
    wait->GetEventHandler()->ProcessEvent(size);
    // Half the height is 240. The animation starts 50 above that, at 190, and is centred across
    // the width by its own size.
    EXPECT_EQ(wait->GetAnimation()->GetPosition(), wxPoint((225 - wait->GetAnimation()->GetSize().x) / 2, 240 - 50));
    EXPECT_EQ(wait->GetAccountInfo()->GetPosition().y, 240);

    frame->ShowWaitPanel(false);
    EXPECT_FALSE(wait->GetAnimation()->IsPlaying());
}

// Needs no fixture, since the path is made from the folder handed in, without a window.
TEST(WaitPagePath, AnimationFileIsBuiltFromParts) {
    // Never with backslashes: they would be part of one file name here.
    EXPECT_EQ(DaxWaitPanel::GetAnimationPath("/opt/talvix"), "/opt/talvix/Images/Rovuvud/default/loginwait.gif");
}

class Tray : public ShellFixture {};

TEST_F(Tray, WithoutTrayHostTheWindowStaysReachable) {
    // The rest of the test depends on there being no tray, so a host that happens to run on the
    // display stops it here with a message.
    ASSERT_FALSE(wxTaskBarIcon::IsAvailable()) << "a tray host is running on the test display";
    StartClient();
    DAXCframe* frame = MainWindow();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    EXPECT_FALSE(tray->HasTaskBar());
    // The login page reaches the main window through the tray manager.
    EXPECT_EQ(tray->GetMainFrame(), frame);
    EXPECT_EQ(tray->GetLoginPanel(), frame->GetLoginPanel());
    // With neither a tray icon nor a task bar entry the user could not get the window back, so the
    // flag must be off here. The next test, which has a tray, expects it to be on.
    EXPECT_FALSE(frame->HasFlag(wxFRAME_NO_TASKBAR));

    wxIconizeEvent iconize(frame->GetId(), true);
    frame->GetEventHandler()->ProcessEvent(iconize);
    // Without a tray icon the iconise event must not hide the window, as nothing would be left to
    // click on.
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(Tray, WithTrayHostIconiseHidesAndActivationBringsBack) {
    // The host is started before the client, because the tray icon is expected to exist as soon as
    // StartClient() is done.
    ASSERT_TRUE(StartTrayHost()) << "trayer did not start";
    StartClient();
    DAXCframe* frame = MainWindow();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    EXPECT_TRUE(tray->HasTaskBar());
    EXPECT_EQ(tray->GetTip(), "Talvix Messenger");
    EXPECT_EQ(tray->GetMainFrame(), frame);
    EXPECT_TRUE(tray->HasFlashIcon(5));
    EXPECT_TRUE(tray->HasFlashIcon(9));
    EXPECT_FALSE(tray->HasFlashIcon(6));
    EXPECT_TRUE(frame->HasFlag(wxFRAME_NO_TASKBAR));

    wxIconizeEvent iconize(frame->GetId(), true);
    frame->GetEventHandler()->ProcessEvent(iconize);
    // The handler has already run inside ProcessEvent(), so hiding can be checked at once. Coming
    // back is awaited below, because activation need not finish within the call.
    EXPECT_FALSE(frame->IsShown());

    tray->LeftDClick();
    EXPECT_TRUE(PumpUntil([&] { return frame->IsShown(); }, kSlowWaitMs));
}

TEST_F(Tray, MainIconActivationPullsTheWindowInside) {
    StartClient();
    DAXCframe* frame = MainWindow();
    frame->Move(1200, -40);
    // The move has to arrive before the window is hidden: the expected place is worked out from
    // (1200, -40), not from where the window opened.
    ASSERT_TRUE(WaitForPosition(frame, wxPoint(1200, -40)));
    frame->Hide();
    PostTaskEvent(frame, false);
    // Uses the same function as the layout tests, with the real window and display sizes. On a
    // display 1280 wide, a window 300 wide would go to x = 1280 - 300 - 3 = 977, and y would
    // become 3.
    const wxPoint expected = talvix::shell::ComputeInsideDisplay(wxPoint(1200, -40), frame->GetSize(), wxGetDisplaySize());
    EXPECT_TRUE(WaitForPosition(frame, expected)) << frame->GetPosition().x << "," << frame->GetPosition().y;
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->TestIsHiding());
}

TEST_F(Tray, SessionIconOpensItsRoomAndStopsFlashing) {
    StartClient();
    DAXCframe* frame = MainWindow();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    // The room is created from an address with the resource "/desk", while the flash task and the
    // event below use the address without it. Both have to lead to the same room.
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@corp.example/desk");
    ASSERT_NE(room, nullptr);
    tray->StartFlashTask("bob", "bob@corp.example", 0);
    tray->StartFlashTask("odd", "odd-session", 6);
    // Two sessions are flashing: one with an open room, and one of kind 6, for which there is no
    // window to open.
    EXPECT_EQ(tray->GetFlashTaskCount(), 2u);

    PostTaskEvent(frame, true, "bob@corp.example", 0);
    EXPECT_TRUE(PumpUntil([&] { return room->IsShown(); }, kSlowWaitMs));
    EXPECT_FALSE(tray->IsFlashing("bob@corp.example"));

    // A kind without a window: nothing opens, the flashing still stops.
    PostTaskEvent(frame, true, "odd-session", 6);
    EXPECT_TRUE(PumpUntil([&] { return !tray->IsFlashing("odd-session"); }, kSlowWaitMs));

    // A session shown elsewhere stops its flashing too.
    tray->StartFlashTask("carol", "carol@corp.example", 3);
    wxCommandEvent shown(cltEVT_SHOW_SESSION);
    shown.SetString("carol@corp.example");
    frame->GetEventHandler()->ProcessEvent(shown);
    // The event was handled inside ProcessEvent(), so no wait is needed. A count of zero also
    // confirms that the two earlier sessions are gone from the list.
    EXPECT_EQ(tray->GetFlashTaskCount(), 0u);
    // The rooms belong to the shared manager and would otherwise live on into the next test.
    MessageManager::GetInstance()->DeleteAllPages();
}

class Docking : public ShellFixture {};

TEST_F(Docking, DocksAtTheLeftEdgeAndSlidesInUnderTheMouse) {
    // Set before StartClient(), so that auto-hide is on when the main window starts.
    ASSERT_TRUE(SetConfig_Int("Windows", "MainFrmAutoHide", 1));
    // The mouse is real here. It is parked away from the left edge, because a pointer over the
    // window would keep it from docking.
    ASSERT_TRUE(Run("xdotool mousemove 700 700"));
    StartClient();
    DAXCframe* frame = MainWindow();
    const int w = frame->GetSize().x;
    frame->Move(-10, 100);
    // The 300 ms timer docks it: a 2-pixel strip stays on the screen.
    ASSERT_TRUE(WaitForPosition(frame, wxPoint(2 - w, 100))) << frame->GetPosition().x;
    EXPECT_TRUE(frame->TestIsHiding());

    // Column 1 is on the visible strip, and 300 lies below the window's top at 100, so the next
    // tick finds the mouse on the docked window.
    ASSERT_TRUE(Run("xdotool mousemove 1 300"));
    EXPECT_TRUE(WaitForPosition(frame, wxPoint(0, 100))) << frame->GetPosition().x;
    EXPECT_FALSE(frame->TestIsHiding());
    Run("xdotool mousemove 700 700");
}

TEST_F(Docking, AutoHideOffLeavesTheWindowAtTheEdge) {
    ASSERT_TRUE(Run("xdotool mousemove 700 700"));
    StartClient();
    DAXCframe* frame = MainWindow();
    // The same move as in the docking test, but this test does not turn MainFrmAutoHide on, so the
    // window has to stay.
    frame->Move(-10, 100);
    ASSERT_TRUE(WaitForPosition(frame, wxPoint(-10, 100)));
    // The condition is never true, so this simply runs the event loop for 700 ms. Ticks come every
    // 300 ms, which gives the window two chances to dock wrongly.
    PumpUntil([] { return false; }, 700);  // two timer ticks
    EXPECT_EQ(frame->GetPosition(), wxPoint(-10, 100));
    EXPECT_FALSE(frame->TestIsHiding());
}

class HotKeys : public ShellFixture {};

TEST_F(HotKeys, ShowMainWindowKeyWorksWithNumLockOffAndOn) {
    StartClient();
    DAXCframe* frame = MainWindow();
    ASSERT_TRUE(DaxHotKeyMonitor::Get()->IsGrabbed(DaxHotKeyMonitor::HOTKEY_SHOWMAIN));
    // X11 treats Num Lock as a modifier, and a key grab matches only the exact set of modifiers.
    // Ctrl+Alt+Z with the lock on therefore needs a grab of its own, which the second pass checks.
    for (int numLock = 0; numLock < 2; ++numLock) {
        SCOPED_TRACE(numLock ? "Num Lock on" : "Num Lock off");
        if (numLock) {
            ASSERT_TRUE(Run("xdotool key Num_Lock"));
        }
        // Hidden again in each pass, or the window shown by the first pass would make the second
        // one succeed without the key.
        frame->Hide();
        ASSERT_TRUE(Run("xdotool key ctrl+alt+z"));
        EXPECT_TRUE(PumpUntil([&] { return frame->IsShown(); }, kSlowWaitMs));
    }
    // Num Lock is a state of the X server, not of the client, so it is toggled back for the tests
    // that follow.
    Run("xdotool key Num_Lock");
}

TEST_F(HotKeys, SessionKeysDoNothingBeforeSignIn) {
    StartClient();
    ASSERT_FALSE(MainWindow()->IsLoginSuccess());
    const int before = DaxSmsManager::GetComposerCount();
    ASSERT_TRUE(Run("xdotool key ctrl+alt+s"));
    // That nothing happens cannot be waited for, so the key press gets 300 ms to show an effect
    // before the count is compared.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(DaxSmsManager::GetComposerCount(), before);

    // Signed in, the same key opens the composer.
    MainWindow()->SetLoginSuccess(true);
    ASSERT_TRUE(Run("xdotool key ctrl+alt+s"));
    // Counted against the number from before, so exactly one composer must have come from the
    // second key press and none from the first.
    EXPECT_TRUE(PumpUntil([&] { return DaxSmsManager::GetComposerCount() == before + 1; }, kSlowWaitMs))
        << DaxSmsManager::GetComposerCount();
    MainWindow()->SetLoginSuccess(false);
    // The list holds all top-level windows, so the cast picks out the composers. Destroy() on a
    // wxWidgets top-level window puts the deletion off until idle time, so the list does not
    // change under the loop.
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<DaxSmsComposer*>(w)) w->Destroy();
}

TEST_F(HotKeys, SettingsRebindAKey) {
    StartClient();
    DaxHotKeyMonitor* keys = DaxHotKeyMonitor::Get();
    EXPECT_EQ(keys->GetHotKey(1002), "Ctrl+Alt+Z");
    ASSERT_TRUE(keys->SetHotKey(1002, "Ctrl+Shift+F9"));
    EXPECT_EQ(keys->GetHotKey(1002), "Ctrl+Shift+F9");
    // A key name that cannot be read is refused and leaves the earlier binding in place, which the
    // next line checks.
    EXPECT_FALSE(keys->SetHotKey(1002, "Ctrl+NoSuchKey"));
    EXPECT_EQ(keys->GetHotKey(1002), "Ctrl+Shift+F9");

    DAXCframe* frame = MainWindow();
    std::vector<int> pressed;
    // Skip() passes the event on to the frame's own handler. Without it this lambda would swallow
    // the key and the window would not be shown.
    frame->Bind(wxEVT_HOTKEY_MSG, [&](DaxHotKeyEvent& e) { pressed.push_back(e.GetHotKey()); e.Skip(); });
    frame->Hide();
    ASSERT_TRUE(Run("xdotool key ctrl+shift+F9"));
    EXPECT_TRUE(PumpUntil([&] { return frame->IsShown(); }, kSlowWaitMs));
    // Let the X server finish mapping it before it is hidden again.
    PumpUntil([] { return false; }, 300);
    // The old binding is free again.
    frame->Hide();
    ASSERT_TRUE(Run("xdotool key ctrl+alt+z"));
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(frame->IsShown());
    // One entry means that only the new combination arrived; the old one must not have produced an
    // event, even one that shows nothing.
    EXPECT_EQ(pressed, std::vector<int>{1002});
}

class LoginPage : public ShellFixture {};

TEST_F(LoginPage, ServerSettingsLinkOpensTheSystemPage) {
    StartClient();
    DaxFrmLogin* login = MainWindow()->GetLoginPanel();
    // With false, GetFrame() only looks for an open settings frame and returns null if there is
    // none, so the frame found later must come from the click.
    ASSERT_EQ(DAXSetFrm::GetFrame(wxEmptyString, false), nullptr);
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, 10083);
    login->GetEventHandler()->ProcessEvent(click);
    DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, false);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsShown());
    EXPECT_EQ(settings->GetShownPanel(), DAXSetFrm::PAGE_SYSTEM);
    delete settings;
    // Deleting the frame must also clear what GetFrame() looks up, or the next caller would get a
    // dangling pointer.
    EXPECT_EQ(DAXSetFrm::GetFrame(wxEmptyString, false), nullptr);
}

TEST_F(LoginPage, SystemPageSwitchesTheNextSignInToTheRemoteEntry) {
    StartClient();
    DaxFrmLogin* login = MainWindow()->GetLoginPanel();
    wxCommandEvent open(wxEVT_COMMAND_BUTTON_CLICKED, 10083);
    login->GetEventHandler()->ProcessEvent(open);
    DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, false);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->GetShownPanel(), DAXSetFrm::PAGE_SYSTEM);
    EXPECT_TRUE(settings->GetLocalServerChoice()->GetValue());
    auto* ok = dynamic_cast<wxButton*>(settings->FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    // Stands for a click on "OK". The event goes to the button, and as a command event it travels
    // up to its parents until one of them handles it.
    auto confirm = [&] {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
    };

    // A bad address is refused: nothing stored, the page stays open and says why.
    settings->GetRemoteServerChoice()->SetValue(true);
    // The space in the middle makes the address bad; the port is valid, so the refusal comes from
    // the address alone.
    settings->GetRemoteServerIpText()->SetValue("im example.org");
    settings->GetRemoteServerPortText()->SetValue("5223");
    confirm();
    EXPECT_EQ(DAXSetFrm::GetFrame(wxEmptyString, false), settings);
    EXPECT_FALSE(settings->GetServerError().empty());
    // 1 is the local entry and 2 the remote one. The choice on the page had already changed, so
    // this shows that a refused page stores none of its fields.
    EXPECT_EQ(GetConfig_SelectServer(), 1);
    EXPECT_EQ(GetConfig_RemoteServerIP(), "");

    // The unused local entry may stay empty.
    settings->GetRemoteServerIpText()->SetValue(" im.example.org ");
    // Blanks around the address, unlike those inside it, are no error: they are dropped, and the
    // bare name is expected in the configuration below.
    settings->GetRemoteServerPortText()->SetValue("5223");
    confirm();
    EXPECT_TRUE(settings->GetServerError().empty());
    // "OK" closes the frame; closed frames go at idle time.
    EXPECT_TRUE(PumpUntil([] {
        wxTheApp->ProcessIdle();
        return DAXSetFrm::GetFrame(wxEmptyString, false) == nullptr;
    }, kSlowWaitMs));

    // What the login panel's next sign-in reads.
    EXPECT_EQ(GetConfig_SelectServer(), 2);
    EXPECT_EQ(GetConfig_RemoteServerIP(), "im.example.org");
    EXPECT_EQ(GetConfig_RemoteServerPort(), "5223");
    EXPECT_EQ(GetConfig_ServerIP(), "");

    // Opened again, the page shows the stored choice.
    DAXSetFrm* again = DAXSetFrm::GetFrame(wxEmptyString, true);
    // A new frame is needed here, since the pointer in settings is dangling once the closed frame
    // has been deleted. Its values can only come from the configuration.
    EXPECT_TRUE(again->GetRemoteServerChoice()->GetValue());
    EXPECT_EQ(again->GetRemoteServerIpText()->GetValue(), "im.example.org");
    EXPECT_EQ(again->GetRemoteServerPortText()->GetValue(), "5223");
    // Back to the local entry: it must now be complete.
    again->GetLocalServerChoice()->SetValue(true);
    // The local address was left empty above. Apply() must refuse it and keep the stored choice at
    // 2, not switch to an entry that cannot be used.
    EXPECT_FALSE(again->Apply());
    EXPECT_EQ(GetConfig_SelectServer(), 2);
    again->GetServerIpText()->SetValue("127.0.0.1");
    again->GetServerPortText()->SetValue("5222");
    EXPECT_TRUE(again->Apply());
    EXPECT_EQ(GetConfig_SelectServer(), 1);
    EXPECT_EQ(GetConfig_ServerIP(), "127.0.0.1");
    // Switching to the local entry keeps the remote address, so that a user can switch back
    // without typing it again.
    EXPECT_EQ(GetConfig_RemoteServerIP(), "im.example.org");
    delete again;
}

TEST(ServerSettings, AddressAndPortValidation) {
    // The address test accepts letters, digits, dot, hyphen, underscore and colon, but no blanks,
    // slash, semicolon or plus. The port test wants digits alone, from 1 to 65535. That is why "0"
    // and "-1" pass as addresses but not as ports, while "+5222" is refused as both.
    const struct {
        const char* text;
        bool address;
        bool port;
    } cases[] = {
        {"", false, false},
        {"im.example.org", true, false},
        {"im-1_a.example", true, false},
        {"192.168.0.1", true, false},
        {"::1", true, false},
        {"im example.org", false, false},
        {"im.example.org\t", false, false},
        {"host/../x", false, false},
        {"host;rm", false, false},
        {"1", true, true},
        {"5222", true, true},
        {"65535", true, true},
        {"0", true, false},
        {"65536", true, false},
        {"99999", true, false},
        {"123456", true, false},
        {"-1", true, false},
        {"+5222", false, false},
        {"52 22", false, false},
        {"5222x", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DAXSetFrm::IsValidServerAddress(c.text), c.address) << c.text;
        EXPECT_EQ(DAXSetFrm::IsValidServerPort(c.text), c.port) << c.text;
    }
    // The longest address accepted is 253 characters; one more is refused. Letters outside ASCII
    // are refused as well, as the last line shows.
    EXPECT_TRUE(DAXSetFrm::IsValidServerAddress(wxString('a', 253)));
    EXPECT_FALSE(DAXSetFrm::IsValidServerAddress(wxString('a', 254)));
    EXPECT_FALSE(DAXSetFrm::IsValidServerAddress(wxString::FromUTF8("\xe4\xbe\x8b.example")));
}

TEST_F(LoginPage, LayoutFollowsTheClientSize) {
    StartClient();
    DaxFrmLogin* login = MainWindow()->GetLoginPanel();
    // Narrower than the login panel: the origin goes negative, unclamped.
    for (const int width : {225, 150}) {
        login->SetSize(width, 500);
        wxSizeEvent size(login->GetSize(), login->GetId());
        login->GetEventHandler()->ProcessEvent(size);
        // The origin is half of what the width leaves beside 190: 225 gives 35 / 2 = 17, and 150
        // gives -40 / 2 = -20. The y of 159 does not depend on the width.
        EXPECT_EQ(login->GetLoginDlg()->GetLayoutOrigin(), wxPoint((width - 190) / 2, 159)) << width;
        EXPECT_EQ(login->GetSettingsLink()->GetPosition().y, login->GetClientSize().y - 30) << width;
    }
}

class LoadComplete : public ShellFixture {
protected:
    // The event is handled before this returns, so callers can check sizes and timers straight
    // away.
    static void Send(DAXCframe* frame) {
        wxCommandEvent done(cltEVT_LOAD_COMPLETE, 0);
        frame->GetEventHandler()->ProcessEvent(done);
    }
};

TEST_F(LoadComplete, CallCentreModeLaysOutTheColumnAndTheWorkPanelGrowsTheWindowToTheWorkArea) {
    // Set before StartClient(), so that the client starts in call-centre mode.
    SetEnableCallCenter(true);
    StartClient();
    DAXCframe* frame = MainWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetFlatMenuBar(), nullptr);
    PumpPending();
    const wxSize display = wxDisplay(0u).GetGeometry().GetSize();
    // The main column opens at the main panel's own width, so that its menu
    // bar and tool bar show whole before the work panel opens beside it.
    const int width = std::max(GetMainFrmMinSize().x, GetConfig_Int(wxT("Windows"), wxT("MainFrmWidth"), 300));

    Send(frame);
    // The same rule as ComputeCallCenterWorkArea(): a display of 1280x1024 gives 1240x944.
    const wxSize workArea(std::max(display.x - 40, 1010), display.y - 80);
    EXPECT_EQ(frame->GetWorkAreaSize(), workArea);
    // While the work panel is hidden the window takes only the height of the work area and keeps
    // the width of the column.
    EXPECT_EQ(frame->GetSize(), wxSize(width, display.y - 80));
    EXPECT_FALSE(frame->GetWorkPanel()->IsShown());
    const int ch = frame->GetClientSize().y;
    const int mh = frame->GetFlatMenuBar()->GetSize().y;
    EXPECT_EQ(frame->GetFlatMenuBar()->GetRect(), wxRect(0, 0, width, mh));
    // The holder is exactly as high as the bar leaves it; the extra pixel of the plain page layout
    // is not added here.
    EXPECT_EQ(frame->GetMainPanel()->GetRect(), wxRect(0, mh, width, ch - mh));
    EXPECT_EQ(frame->GetFrmMain()->GetRect(), wxRect(0, 0, width, ch - mh));
    EXPECT_TRUE(frame->GetFrmMain()->IsShown());

    // The work panel beside the column: the window grows to the work area.
    frame->ShowCallCenterPanel(true);
    EXPECT_EQ(frame->GetSize(), workArea);
    EXPECT_TRUE(frame->GetWorkPanel()->IsShown());
    // The panel gets what the column leaves: with a work area 1240 wide and a column of 300 that
    // is 940.
    EXPECT_EQ(frame->GetWorkPanel()->GetSize().x, workArea.x - width);
}

TEST_F(LoadComplete, WorkPanelShownWithoutAWorkAreaKeepsTheWindowsSize) {
    StartClient();
    DAXCframe* frame = MainWindow();
    ASSERT_NE(frame, nullptr);
    Send(frame);  // not in call-centre mode: no work area
    PumpPending();
    // Read after the pending events have run, so that a late size change from start-up is not
    // taken for an effect of the panel.
    const wxSize size = frame->GetSize();
    frame->ShowCallCenterPanel(true);
    EXPECT_EQ(frame->GetSize(), size) << "the window never shrinks to nothing";
}

TEST_F(LoadComplete, AnotherLoadCompleteRestartsTheStatusTimerButNotARunningOfflineTimer) {
    StartClient();
    DAXCframe* frame = MainWindow();
    ASSERT_NE(frame, nullptr);
    Send(frame);
    ASSERT_TRUE(frame->IsStatusTimerRunning());
    ASSERT_TRUE(frame->IsOfflineTimerRunning());
    EXPECT_EQ(frame->GetOfflineTimer().GetInterval(), 20000);
    // Stands for an offline timer with a long way still to run.
    frame->GetOfflineTimer().StartOnce(3600000);
    Send(frame);
    EXPECT_TRUE(frame->IsOfflineTimerRunning());
    // The hour tells the two cases apart: a restart would have put the interval back to the usual
    // 20000 ms.
    EXPECT_EQ(frame->GetOfflineTimer().GetInterval(), 3600000);
    EXPECT_TRUE(frame->IsStatusTimerRunning());
    // Stopped by hand, so that the hour-long timer is not left pending after the test.
    frame->GetOfflineTimer().Stop();
}

class Chats : public ShellFixture {};

TEST_F(Chats, IncomingMessageLandsInItsRoomAndInputIsSent) {
    MessageManager* messages = MessageManager::GetInstance();
    std::vector<std::pair<wxString, wxString>> sent;
    // Stands in for the connection and reports each message as sent. It refers to the local
    // vector, so it has to be taken out again before the test ends.
    messages->SetSender([&](const wxString& room, bool, const wxString& text) {
        sent.emplace_back(room, text);
        return true;
    });
    MessageBean message;
    // The room is looked up below in small letters and without "/laptop", so both the case and the
    // resource must not matter.
    message.SetSender("Dana@corp.example/laptop");
    message.SetSenderName("Dana");
    message.SetBody("hello <there>");
    ASSERT_TRUE(messages->DoMessage(message));
    DaxChatRoom* room = messages->FindSingleRoom("dana@corp.example");
    ASSERT_NE(room, nullptr);
    ASSERT_FALSE(room->GetLines().empty());
    EXPECT_EQ(room->GetLines().back().senderName, "Dana");
    EXPECT_EQ(room->GetLines().back().text, "hello <there>");
    // The angle brackets must still be there in the transcript; treated as markup, the word
    // between them would vanish from view.
    EXPECT_NE(room->GetTranscript().Find("hello <there>"), wxNOT_FOUND);

    MessageBean empty;
    empty.SetSender("x@corp.example");
    // A message without a body is refused, and it must not leave an empty room behind for its
    // sender.
    EXPECT_FALSE(messages->DoMessage(empty));
    EXPECT_EQ(messages->FindSingleRoom("x@corp.example"), nullptr);

    room->SetInput("  ");
    EXPECT_FALSE(room->SendInput());
    room->SetInput("hi Dana");
    EXPECT_TRUE(room->SendInput());
    // Exactly one message went out, so the input made of blanks was not handed to the sender at
    // all.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "dana@corp.example");
    EXPECT_EQ(sent[0].second, "hi Dana");
    messages->DeleteAllPages();
    EXPECT_EQ(messages->GetRoomCount(), 0u);
    messages->SetSender(nullptr);
}
